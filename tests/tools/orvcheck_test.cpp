// orvcheck on small installation directories: one good installation, and
// cases that change one or two of its files. Each case gives the exit status
// and output lines that must be there; every FAILED line must be expected.
// Cases that only one host can show are registered for that host alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/guide.h"
#include "tests/support/harness.h"
#include "tests/support/stage_files.h"
#include "tests/support/tmux_pane.h"

using harness::TempDir;

namespace {

// A string rather than a char, so that it can be joined to the front, middle or end of file
// contents with +. The cases put this byte, Ctrl-Z, at the start of the taglines, between two runs
// of them and after the last one, because the three places have different outcomes: no lines at
// all, a text cut short with a warning, and no warning.
const std::string Z(1, '\x1a');
// The byte 0x01, which starts a colour code. The width cases rest on it: Ctrl-A with "H", "R" or
// "N" takes no column, so 65 letters with three such codes still fit, while two Ctrl-A in a row
// take two columns, so 2 + 64 letters make 66 and are too wide.
const std::string A(1, '\x01');
// Shows whether widths are counted in characters or in bytes. After 60 letters it makes 65
// characters in 70 bytes, which fits; after 61 letters it makes 66 characters, which is one too
// many.
const std::string e_acute_5 = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";  // five characters of two UTF-8 bytes

// The wrapper as the installer must write it, and the configuration of the
// usual stage directory (signatures in "sigs").
const std::string& wrapper = stage_files::expected_wrapper();
const std::string configuration = *stage_files::usual_stage_directory().at("orvand.cfg");

std::string numbered_taglines(int count, int first = 1) {
    std::string text;
    for (int i = first; i < first + count; ++i) text += "Tagline number " + std::to_string(i) + "\r\n";
    return text;
}

// Swaps the content of one line and keeps its CRLF, so the number of lines stays the same.
// `number` counts from 1, and the text must have at least that many lines ended by CRLF, because
// the positions come from searches that are not checked.
std::string replace_line(const std::string& text, int number, const std::string& line) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = text.find("\r\n", start) + 2;
    std::size_t end = text.find("\r\n", start);
    // The tail starts at the old CRLF, not after it, so `line` is given without a line end. An
    // empty `line` leaves an empty line behind instead of removing one.
    return text.substr(0, start) + line + text.substr(end);
}

// Used both for the names of the files made and for names in expected output, so that the two
// agree on either build. The tables themselves spell programs without extension.
std::string program_name(const std::string& stage) {
    return harness::testing_win32_build() ? stage + ".exe" : stage;
}

// Shared by good_installation, which makes a file for each name, and by make_installation, which
// recognises these names to add the host's extension and the execute permission.
const std::vector<std::string>& stages = stage_files::stage_programs();

// Files of the installation directory by name; nullopt for "absent". A name
// ending in "/" is a directory. A stage name stands for its program's name,
// a directory's too.
using stage_files::absent;
using stage_files::Files;

// The base that the cases change: orvcheck passes it with no warning, so whatever else a case
// reports comes from its changes. It has 250 taglines because that is the range of the draw: fewer
// give a warning about draws that append nothing, more give one about lines beyond reach. There is
// no nodes folder, so cases about nodes bring their own. It is returned by value, so a case cannot
// alter another's copy.
Files good_installation() {
    Files files = {
        {"orvand.cfg", configuration},
        {"orvwrap.bat", wrapper},
        {"taglines.orv", numbered_taglines(250)},
        {"sigs/", ""},
    };
    // The contents are plain text, not a program: the good installation passes with them, so a
    // stage's bytes do not matter to these cases. The keys carry no extension; make_installation
    // adds it.
    for (const std::string& stage : stages) files[stage] = "a stage program";
    // The node runner, and natively the interpreter it starts beside it.
    files["orvnode"] = "the node runner";
    // Left out on Win32, where the installation has no interpreter of its own.
    if (!harness::testing_win32_build()) files["doscmd"] = "the interpreter";
    return files;
}

// The good installation with `changes` put over it.
Files with(const Files& changes) { return stage_files::with(good_installation(), changes); }

// Decides which suite runs a row: cases_for compares for equality, so `both` goes to
// tools_orvcheck and `posix` to tools_orvcheck_posix, and no row runs in two suites. A row with
// names or links that need a POSIX file system has to say `posix`, or the Win32 build tries to
// make them.
enum class Host { both, posix };

// Links to make, by name, with the target each leads to: a symbolic link,
// or a hard link for a target "=NAME" (NAME of the installation directory).
using Links = std::map<std::string, std::string>;

// One row of the table, which check() turns into a directory, a run and comparisons. Rows are
// filled in by position, so a new field belongs at the end with a default, or existing rows shift.
// A row that needs `absent_lines` but no links writes the host and an empty {} before them.
struct CheckCase {
    // Becomes part of the GoogleTest test name, so it must be unique within its suite and made of
    // letters, digits and underscores.
    const char* name;
    Files files;
    int status;
    // An entry may hold "\n" to demand several lines in a row, and one that ends in "\n" fixes its
    // last line to the end. So all_passed + "\n" also says that there were no warnings, because
    // with some the line goes on with ", 1 warning". Each FAILED line needs an entry of its own,
    // as check() counts the entries that start with that word.
    std::vector<std::string> lines;  // each the start of a whole output line
    Host host = Host::both;
    Links links = {};
    // Mostly for "ok" and "warning" lines, since an unexpected FAILED line is already caught by
    // the count. "@DIR@" is not replaced in these, unlike in `lines`. They hold for both builds,
    // even where `win32` replaces the status and the lines.
    std::vector<std::string> absent_lines = {};  // starts of lines that must not be there
    struct Outcome {
        int status;
        std::vector<std::string> lines;
    };
    // When set, it replaces `status` and `lines` as a whole in the Win32 build; nothing is merged,
    // so lines common to both hosts are written twice.
    std::optional<Outcome> win32 = {};  // where the Win32 build's outcome differs
    // What files alone cannot make (modes, owners, a FIFO), done in the
    // directory after them; a case that changes owners needs root.
    void (*arrange)(const std::string& dir) = nullptr;
    // Without root the test is skipped, not failed, because chown to another user would be refused
    // and the expected report could not appear.
    bool needs_root = false;
};

// A scenario whose outcome differs by host: the row as the native build
// answers it, and the status and lines of the Win32 build instead.
CheckCase on_win32(CheckCase row, int status, std::vector<std::string> lines) {
    // The row keeps the native outcome and gains a second one beside it. This makes sense for rows
    // of Host::both alone: a posix row does not run in the Win32 build, so an outcome given here
    // would not be looked at.
    row.win32 = CheckCase::Outcome{status, std::move(lines)};
    return row;
}

// A scenario that needs more than files: `arrange` does it.
CheckCase arranged(CheckCase row, void (*arrange)(const std::string& dir), bool needs_root = false) {
    // `arrange` is a plain function pointer, so the lambdas in the table may capture nothing and
    // must work from the directory path they are given.
    row.arrange = arrange;
    row.needs_root = needs_root;
    return row;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failure message would show the parameter as a dump of the object's
// bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// Owners that no entry of /etc/passwd names: the BBS's user, and a stranger.
constexpr uid_t bbs_user = 54320, stranger = 54321;

// Left without a line end on purpose: cases add "\n" to say that there are no warnings, or ", 1
// warning" and the like to give their number. Used bare, it accepts any number of warnings.
const std::string all_passed = "result  every check passed";
const std::string self_append =
    "FAILED  signature directory \"@CFG@\" is the checked directory itself: a caller named after one of its files "
    "(i.msg, orvand.cfg, orvwrap.bat) would get that file appended to the message";
// Starts with a blank because it follows the quoted file name, as in "FAILED  \"i.msg\"" +
// left_over.
const std::string left_over = " is left over from a chain that did not end: the next caller's message would carry its text";
const std::string runs_it = " for every message, and so runs this program";

// Varies the first line alone. The other three are what the check accepts, so a failure in such a
// case comes from the signature directory and not from the configuration's form.
std::string with_signature_directory(const std::string& line) {
    return line + "\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE\r\n";
}

// Replaces the five characters of the placeholder, which self_append holds once. When `line` is
// itself "@DIR@", the result still holds that placeholder, and check() later puts the real
// directory there, just as make_installation does in orvand.cfg.
std::string self_append_of(const std::string& line) {
    std::string text = self_append;
    std::size_t at = text.find("@CFG@");
    return text.replace(at, 5, line);
}
// Expected from 250 lines upwards, as the case with 300 lines shows too. Below that the cases
// expect a plain N/250, for example 249/250 (99.6 %), so the step from 249 to 250 lines changes
// the denominator as well.
const std::string full_chance = "report  a message gets a tagline with a chance of 499/500 (99.8 %)";

std::string with_line(int number, const std::string& line) { return replace_line(numbered_taglines(250), number, line); }

// Built at the first call and kept for the whole run, so the reference stays valid. A new row
// starts from good_installation() or with(), names each FAILED line it causes and, where it
// matters, the number of warnings through the result line. Some contents are cut to size:
// WrapperWithoutLastLine drops 15 bytes, the length of "del input.msg\r\n", and
// ManyEmptyTaglinesListedInPart joins 12 lone carriage returns to 238 lines to make 250.
const std::vector<CheckCase>& cases() {
    static const std::vector<CheckCase> table = {
        {"GoodInstallation", good_installation(), 0,
         {"orvcheck: checking .", "ok      orvand.cfg has its four lines", "ok      signature directory \"sigs\" exists (",
          "ok      orvwrap.bat is the installer's wrapper, byte for byte (18 lines)",
          "ok      the six stage programs are there: ", "ok      the node runner is there: orvnode",
          "ok      no nodes folder yet: orvnode makes it at its first run", "report  taglines.orv has 250 lines",
          "report  250 of them can ever be drawn: lines 1 to 250", full_chance,
          "ok      no empty tagline among lines 1 to 250", "ok      no repeated tagline among lines 1 to 250",
          "ok      no tagline among lines 1 to 250 is wider than 65 visible characters",
          "report  editor set-ups for Synchronet 3 and WWIV 5: see the sysop's guide, sysop-guide.txt\n" + all_passed + "\n"}},

        // The node runner, which the modern set-ups start.
        {"NodeRunnerMissing", with({{"orvnode", std::nullopt}}), 0,
         {"warning orvnode", all_passed + ", 1 warning\n"}},

        // The node runner's folders: nodes, and a folder nodes/N for each node.
        on_win32({"NodeFoldersOfTheExecDirectorysOwner", with({{"nodes/1/", ""}, {"nodes/2/", ""}, {"nodes/2/lock", ""},
                                                              {"nodes/2/orvnode.log", "a line\n"}}), 0,
                  {"ok      nodes and the folders of nodes 1 and 2 are folders of the exec directory's owner, no links, "
                   "that no other user may write\nok      no chain folder in nodes holds what a chain that did not end left\n",
                   all_passed + "\n"}},
                 0, {"ok      nodes and the folders of nodes 1 and 2 are folders, no links\n", all_passed + "\n"}),
        {"NodesFolderWithoutNodes", with({{"nodes/", ""}, {"nodes/orvnode.log", ""}, {"nodes/lost+found/", ""}}), 0,
         {"ok      nodes is a folder", all_passed + "\n"}, Host::both, {}, {"ok      no chain folder"}},
        {"NodesIsAFile", with({{"nodes", "x"}}), 1,
         {"FAILED  nodes is no folder: orvnode runs no chain on any node; move it away, and orvnode makes the folder at "
          "its next run\n"}},
        {"NodeFolderIsAFile", with({{"nodes/", ""}, {"nodes/3", "x"}, {"nodes/1/", ""}}), 1,
         {"FAILED  nodes/3 is no folder: orvnode runs no chain on node 3 (the editor still runs); move it away, and "
          "orvnode makes the folder at its next run\n"},
         Host::both, {}, {"ok      nodes and"}},
        {"NodeLockIsAFolder", with({{"nodes/4/lock/", ""}}), 1,
         {"FAILED  nodes/4/lock is no plain file (a folder, a pipe or a device): orvnode runs no chain on node 4 (the "
          "editor still runs); move it away, and orvnode makes the file at its next run\n"}},
        // What a chain that did not end left in its chain folder: a caller's text.
        {"LeftOverInAChainFolder", with({{"nodes/3/chain-7/exec/i.msg", "Dear all,\r\n"}, {"nodes/3/chain-7/chain.txt", "1\r\n"},
                                         {"nodes/3/chain-8/", ""}, {"nodes/1/", ""}}), 0,
         {"warning nodes/3/chain-7 holds what a chain that did not end left (chain.txt, exec/i.msg): a caller's text "
          "may be among it; orvnode removes it at its next run on node 3\n",
          all_passed + ", 1 warning\n"},
         Host::both, {}, {"warning nodes/3/chain-8", "ok      no chain folder"}},
        {"LeftOverNamesEscaped", with({{"nodes/2/chain-1/a\x1b]0;X\x07" "b", "x"}}), 0,
         {"warning nodes/2/chain-1 holds what a chain that did not end left (a\\x1b]0;X\\x07b)"}, Host::posix},
        {"NodesIsALink", with({{"elsewhere/1/", ""}}), 1,
         {"FAILED  nodes is a link, and orvnode opens nothing through a link: orvnode runs no chain on any node; remove "
          "the link, and orvnode makes the folder at its next run\n"},
         Host::posix, {{"nodes", "elsewhere"}}, {"ok      nodes", "FAILED  nodes/1"}},
        {"NodeFolderIsALink", with({{"nodes/1/", ""}, {"elsewhere/", ""}}), 1,
         {"FAILED  nodes/5 is a link, and orvnode opens nothing through a link: orvnode runs no chain on node 5 (the "
          "editor still runs); remove the link, and orvnode makes the folder at its next run\n"},
         Host::posix, {{"nodes/5", "../elsewhere"}}, {"ok      nodes"}},
        {"NodeLogIsALink", with({{"nodes/1/", ""}}), 1,
         {"FAILED  nodes/1/orvnode.log is a link, and orvnode opens nothing through a link: orvnode writes no log line "
          "there; remove the link, and orvnode makes the file at its next run\n"},
         Host::posix, {{"nodes/1/orvnode.log", "/etc/passwd"}}},
        // orvnode removes its chain log before each chain, a link of that name too.
        {"ChainLogIsALink", with({{"nodes/1/", ""}}), 0,
         {"warning nodes/1/chain.log is a link: orvnode removes it before its next chain on node 1\n",
          all_passed + ", 1 warning\n"},
         Host::posix, {{"nodes/1/chain.log", "/etc/passwd"}}},
        arranged({"NodeLogIsAFifo", with({{"nodes/1/", ""}}), 1,
                  {"FAILED  nodes/1/chain.log is no plain file (a folder, a pipe or a device): orvnode runs no chain on "
                   "node 1 (the editor still runs)",
                   "result  1 check failed"}, Host::posix},
                 [](const std::string& dir) { mkfifo((dir + "/nodes/1/chain.log").c_str(), 0600); }),
        arranged({"NodeFoldersOthersMayWrite", with({{"nodes/3/", ""}, {"nodes/4/", ""}, {"nodes/5/", ""}}), 1,
                  {"FAILED  nodes/3 may be written by other users, who could reach the callers' text there: orvnode runs "
                   "no chain on node 3 (the editor still runs); chmod 700 nodes/3\n",
                   "FAILED  nodes/4 may be written by other users", "result  2 checks failed"},
                  Host::posix},
                 [](const std::string& dir) {
                     // chmod sets exactly these bits, whereas the modes given when the folders
                     // were made went through the umask.
                     chmod((dir + "/nodes/3").c_str(), 0777);
                     chmod((dir + "/nodes/4").c_str(), 0770);  // the group's write bit
                     // The counterpart to the two above: others may read and enter this folder but
                     // not write to it. It must not be reported, which the expected "2 checks
                     // failed" and the count of FAILED lines make certain.
                     chmod((dir + "/nodes/5").c_str(), 0755);
                 }),
        // orvnode takes the write bits of others away from its own nodes folder.
        arranged({"NodesFolderOthersMayWrite", with({{"nodes/1/", ""}}), 0,
                  {"warning nodes may be written by other users: orvnode takes their write bits away at its next run "
                   "(chmod 700 nodes does it now)\n",
                   all_passed + ", 1 warning\n"},
                  Host::posix},
                 [](const std::string& dir) { chmod((dir + "/nodes").c_str(), 01777); }),
        // A sysop's first run of orvnode as root, in the exec directory of the
        // BBS's user: one chown of nodes mends its node folders as well.
        arranged({"NodesOfRootInTheBbsUsersExecDirectory", with({{"nodes/1/", ""}, {"nodes/1/lock", ""}}), 1,
                  {"FAILED  nodes belongs to root, not to user 54320, who owns the exec directory, as when orvnode first "
                   "ran as another user: when the BBS runs orvnode as user 54320, orvnode runs no chain on any node; "
                   "give it to the BBS's user: chown -R 54320 nodes\n",
                   "result  1 check failed"},
                  Host::posix, {}, {"FAILED  nodes/1"}},
                 [](const std::string& dir) {
                     // The empty entry is the exec directory itself, whose owner the check
                     // compares with. The nodes folder stays with root, who runs this case. -1
                     // leaves the group as it is. nodes/1 is root's too, but a single failure for
                     // the parent is expected, since the chown -R it advises covers what lies
                     // below.
                     for (const char* entry : {"", "/orvand.cfg", "/orvwrap.bat"}) chown((dir + entry).c_str(), bbs_user, -1);
                 },
                 true),
        arranged({"NodeFolderOfAStranger", with({{"nodes/1/", ""}, {"nodes/1/orvnode.log", ""}, {"nodes/1/chain.log", ""},
                                                 {"nodes/2/lock", ""}}), 1,
                  {"FAILED  nodes/2 belongs to user 54321, not to root, who owns the exec directory, as when orvnode "
                   "first ran as another user: when the BBS runs orvnode as root, orvnode runs no chain on node 2 (the editor "
                   "still runs); give it to the BBS's user: chown -R root nodes/2\n",
                   "FAILED  nodes/1/orvnode.log belongs to user 54321, not to root, who owns the exec directory, as when "
                   "orvnode first ran as another user: when the BBS runs orvnode as root, orvnode writes no log line there; "
                   "give it to the BBS's user: chown -R root nodes/1/orvnode.log\n",
                   "warning nodes/1/chain.log belongs to user 54321: orvnode removes it before its next chain on node 1\n",
                   "result  2 checks failed, 1 warning"},
                  Host::posix, {}, {"FAILED  nodes belongs", "FAILED  nodes/1 ", "FAILED  nodes/2/lock"}},
                 [](const std::string& dir) {
                     // Covers three outcomes at once. A foreign node folder fails, and its lock is
                     // not reported on its own; a foreign orvnode.log in root's own nodes/1 fails
                     // by itself; a foreign chain.log only warns, as orvnode removes that file
                     // anyway. That gives 2 failures and 1 warning.
                     for (const char* entry : {"/nodes/2", "/nodes/2/lock", "/nodes/1/orvnode.log", "/nodes/1/chain.log"})
                         chown((dir + entry).c_str(), stranger, -1);
                 },
                 true),

        // The configuration file.
        {"ConfigurationMissing", with({{"orvand.cfg", absent}}), 1,
         {"FAILED  orvand.cfg is missing or cannot be read", "result  1 check failed"}},
        {"ConfigurationOfThreeLines", with({{"orvand.cfg", "sigs\r\nreserved\r\nC:\\SBBS\r\n"}}), 1,
         {"FAILED  orvand.cfg has 3 lines; the stages need four: signature directory, reserved line, BBS "
          "directory, \"250 - Not NEGOTABLE\"",
          "ok      signature directory \"sigs\" exists"}},
        {"ConfigurationWithBareLineFeedsIsOneLine", with({{"orvand.cfg", "sigs\nreserved\nC:\\SBBS\n250 - Not NEGOTABLE\n"}}), 1,
         {"FAILED  orvand.cfg has 1 line; the stages need four",
          "FAILED  signature directory \"sigs\\nreserved\\nC:\\SBBS\\n250 - Not NEGOTABLE\\n\" on line 1 of orvand.cfg "
          "does not exist ("}},
        {"FourthLineInOtherCase", with({{"orvand.cfg", "sigs\r\nreserved\r\nC:\\SBBS\r\n250 - not negotable\r\n"}}), 1,
         {"FAILED  line 4 of orvand.cfg is \"250 - not negotable\", not \"250 - Not NEGOTABLE\""}},
        {"FourthLineWithTrailingBlank", with({{"orvand.cfg", "sigs\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE \r\n"}}), 1,
         {"FAILED  line 4 of orvand.cfg is \"250 - Not NEGOTABLE \", not"}},
        {"ConfigurationWithoutLastLineEndIsWhole", with({{"orvand.cfg", "sigs\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE"}}), 0,
         {"ok      orvand.cfg has its four lines", all_passed}},
        {"ConfigurationOfFiveLinesWarns", with({{"orvand.cfg", configuration + "extra\r\n"}}), 0,
         {"warning orvand.cfg has 5 lines; lines after the fourth are never read", all_passed + ", 1 warning\n"}},
        {"SignatureDirectoryMissing", with({{"sigs/", absent}}), 1,
         {"FAILED  signature directory \"sigs\" on line 1 of orvand.cfg does not exist (", "result  1 check failed\n"}},
        {"SignatureDirectoryIsAFile", with({{"sigs/", absent}, {"sigs", "not a directory"}}), 1,
         {"FAILED  signature directory \"sigs\" on line 1 of orvand.cfg does not exist ("}},
        {"SignatureDirectoryWithBackslashes",
         with({{"orvand.cfg", "data\\sigs\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE\r\n"}, {"data/sigs/", ""}}), 0,
         {"ok      signature directory \"data\\sigs\" exists (", all_passed}},
        {"SignatureDirectoryWithTrailingBackslashWarns",
         with({{"orvand.cfg", "sigs\\\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE\r\n"}}), 0,
         {"ok      signature directory \"sigs\\\" exists (",
          "warning signature directory \"sigs\\\" ends with a backslash; the stages add one of their own"}},
        {"SignatureDirectoryAbsolute", with({{"orvand.cfg", "@DIR@/sigs\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE\r\n"}}), 0,
         {"ok      signature directory \"@DIR@/sigs\" exists (", all_passed}},
        {"SignatureDirectoryEmpty", with({{"orvand.cfg", "\r\nreserved\r\nC:\\SBBS\r\n250 - Not NEGOTABLE\r\n"}}), 1,
         {"FAILED  line 1 of orvand.cfg names no signature directory"}},

        // The wrapper.
        {"WrapperMissing", with({{"orvwrap.bat", absent}}), 1, {"FAILED  orvwrap.bat is missing or cannot be read"}},
        {"WrapperWithBareLineFeeds", with({{"orvwrap.bat", "cd %1..\\exec\nSYNCEDIT %1 %2 %3 %4 %5 %6 %7\n"}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: line 1 is \"cd %1..\\exec\\n\", not "
          "\"cd %1..\\exec\\r\\n\""}},
        {"WrapperMoveInSmallLetters", with({{"orvwrap.bat", replace_line(wrapper, 3, "move %7 %1")}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: line 3 is \"move %7 %1\\r\\n\", not "
          "\"MOVE %7 %1\\r\\n\""}},
        {"WrapperLastMoveInCapitals", with({{"orvwrap.bat", replace_line(wrapper, 17, "MOVE input.msg %1..\\node%9")}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: line 17 is \"MOVE input.msg"}},
        {"WrapperWithoutLastLine", with({{"orvwrap.bat", wrapper.substr(0, wrapper.size() - 15)}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: it ends in line 18, which should be "
          "\"del input.msg\\r\\n\""}},
        {"WrapperWithoutLastLineEnd", with({{"orvwrap.bat", wrapper.substr(0, wrapper.size() - 2)}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: it ends in line 18"}},
        {"WrapperWithAnExtraLine", with({{"orvwrap.bat", wrapper + "echo hi\r\n"}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: it has 9 bytes more after line 18"}},
        {"WrapperEndingInCtrlZ", with({{"orvwrap.bat", wrapper + Z}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: it has 1 byte more after line 18"}},
        {"WrapperTwiceOver", with({{"orvwrap.bat", wrapper + wrapper}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: it has "}},
        {"WrapperEmpty", with({{"orvwrap.bat", ""}}), 1,
         {"FAILED  orvwrap.bat is not the wrapper that the installer writes: it ends in line 1, which should be "
          "\"cd %1..\\exec\\r\\n\""}},

        // The stage programs.
        {"OneStageMissing", with({{"orvmotto", absent}}), 1, {"FAILED  stage program orvmotto", "result  1 check failed"}},
        {"EveryFailureListed", with({{"orvpre", absent}, {"orvpen5", absent}, {"orvwrap.bat", absent}}), 1,
         {"FAILED  stage program orvpre", "FAILED  stage program orvpen5", "FAILED  orvwrap.bat is missing",
          "result  3 checks failed"}},
        {"StageThatIsADirectory", with({{"orvpen2", absent}, {"orvpen2/", ""}}), 1,
         {"FAILED  stage program " + program_name("orvpen2") + " is there but is no file"}},
        // The interpreter finds a program spelt in other letters, as the stages
        // find their files, unless several names differ from it in case alone.
        {"StageNamedInCapitals", with({{"orvpre", absent}, {"ORVPRE", "a stage program"}}), 0,
         {"ok      the six stage programs are there: orvpre", all_passed}},
        on_win32({"ComFileBesideAStage", with({{"ORVPEN5.COM", "an old stage"}}), 0,
                  {"ok      the six stage programs are there", all_passed + "\n"}},
                 0, {"warning \"ORVPEN5.COM\" lies beside orvpen5.exe: the interpreter runs it in the stage's place",
                     all_passed + ", 1 warning"}),
        {"StageWithCaseTwins", with({{"orvpre", absent}, {"ORVPRE", "a stage program"}, {"OrvPre", "a stage program"}}), 1,
         {"FAILED  stage program orvpre", "result  1 check failed"}, Host::posix},
        on_win32({"ProgramWithoutExtension", with({{"orvpen1", "x"}, {"sigs/orvpen3", "x"}}), 0,
                  {"warning \"orvpen1\" lies in the checked directory: the wrapper runs orvpen1" + runs_it,
                   "warning \"orvpen3\" lies in the signature directory: the wrapper runs orvpen3" + runs_it}},
                 0,
                 {"ok      no program orvpen1, orvpen3 or orvpen4 lies in the checked directory",
                  "ok      no program orvpen1, orvpen3 or orvpen4 lies in the signature directory", all_passed + "\n"}),

        // Links and names that only a POSIX file system holds.
        {"SignatureDirectoryLinkedToTheCheckedDirectory", with({{"orvand.cfg", with_signature_directory("here")}}), 1,
         {self_append_of("here")}, Host::posix, {{"here", "."}}},
        // Symbolic links made on the POSIX disk: under Wine a link to a file
        // looks like a plain file, and is found all the same.
        on_win32({"SignatureLinksLeadingOut", good_installation(), 0,
                  {"warning signature directory entry \"Ada Lovell\" is a link that leads out of it, to \"/etc/passwd\": "
                   "a caller of that name gets what it leads to appended",
                   "warning signature directory entry \"Bob.ans\" is a link that leads out of it, to \"@DIR@/orvand.cfg\"",
                   "ok      every signature file can be reached by a user name", all_passed + ", 2 warnings"},
                  Host::both, {{"sigs/Ada Lovell", "/etc/passwd"}, {"sigs/Bob.ans", "../orvand.cfg"}}},
                 0,
                 {"warning signature directory entry \"Ada Lovell\" is a link that leads out of it, to "
                  "\"\\\\?\\Z:\\etc\\passwd\": a caller of that name gets what it leads to appended",
                  "warning signature directory entry \"Bob.ans\" is a link that leads out of it, to \"\\\\?\\Z:",
                  all_passed + ", 2 warnings"}),
        // A link to a file that no user name names is the sysop's own; a link
        // to another entry gives one caller another's signature.
        {"SignatureLinksWithinTheDirectory", with({{"sigs/Ada Lovell.ans", "x"}, {"sigs/art/", ""}, {"sigs/art/ada.ans", "x"}}), 0,
         {"ok      no link in the signature directory leads out of it",
          "warning signature directory entries \"Ada\" and \"Ada Lovell.ans\" are one file: a caller named after one "
          "gets the signature of the other", all_passed + ", 1 warning\n"},
         Host::both, {{"sigs/Ada", "Ada Lovell.ans"}, {"sigs/Ada L.ans", "art/ada.ans"}, {"sigs/gone", "nowhere"}}},
        {"LinkToAnotherCallersSignature", with({{"sigs/Ada Lovell", "Ada's own"}}), 0,
         {"warning signature directory entries \"Ada Lovell\" and \"Eve\" are one file", all_passed + ", 1 warning\n"},
         Host::both, {{"sigs/Eve", "Ada Lovell"}}},
        // A hard link looks like a plain file wherever its other names are.
        {"HardLinkToAFileOutside", with({{"secret.txt", "the sysop's own"}, {"sigs/Bob", "x"}}), 0,
         {"warning signature file \"Mal\" has 2 names (hard links), 1 of them in the signature directory: a caller "
          "of that name gets the file of the others appended, wherever they lie",
          "ok      no link in the signature directory leads out of it", all_passed + ", 1 warning\n"},
         Host::both, {{"sigs/Mal", "=secret.txt"}}},
        {"HardLinksWithinTheDirectory", with({{"sigs/Bob", "x"}}), 0,
         {"warning signature directory entries \"Bob\" and \"Bobby\" are one file", all_passed + ", 1 warning\n"},
         Host::both, {{"sigs/Bobby", "=sigs/Bob"}}},
        // The names are those of the stages: UTF-8 bytes natively, the OEM
        // code page 437 on Win32 (0x94 is \u00f6); a name that code page cannot
        // spell no user name reaches there.
        on_win32({"NamesBeyondAscii", with({{"sigs/J\xc3\xb6rg", "x"}, {"sigs/J\xc3\xb6RG", "x"}, {"sigs/\xe2\x82\xacvil", "x"}}), 0,
                  {"warning signature directory entry \"J\xc3\xb6rg2\" is a link that leads out of it, to \"/etc/passwd\"",
                   "warning signature directory entry \"\xce\xa3vil2\" is a link that leads out of it, to \"@DIR@/orvand.cfg\"",
                   "warning signature files \"J\xc3\xb6RG\" and \"J\xc3\xb6rg\" differ only in letter case",
                   "ok      every signature file can be reached by a user name", all_passed + ", 3 warnings\n"},
                  Host::both, {{"sigs/J\xc3\xb6rg2", "/etc/passwd"}, {"sigs/\xce\xa3vil2", "../orvand.cfg"}}},
                 0,
                 {"warning signature directory entry \"J\x94rg2\" is a link that leads out of it, to \"\\\\?\\Z:\\etc\\passwd\"",
                  "warning signature directory entry \"\xe4vil2\" is a link that leads out of it, to \"\\\\?\\Z:",
                  "warning signature files \"J\x94RG\" and \"J\x94rg\" differ only in letter case",
                  "warning no user name reaches signature file \"?vil\" (orvpen5's file of user \"?vil\"): the stages' "
                  "code page has no letter for a character of its name", all_passed + ", 4 warnings\n"}),
        on_win32({"SignatureDirectorySpeltInCp437", with({{"orvand.cfg", with_signature_directory("sigs\x82")},
                                                         {"sigs\x82/", ""}, {"sigs\xc3\xa9/", ""}}), 0,
                  {"ok      signature directory \"sigs\xc3\xa9\" exists (", "warning signature directory entry \"Ada\" is a link "
                   "that leads out of it, to \"/etc/passwd\"", all_passed + ", 1 warning\n"},
                  Host::both, {{"sigs\x82/Ada", "/etc/passwd"}, {"sigs\xc3\xa9/Ada", "/etc/passwd"}}},
                 0, {"ok      signature directory \"sigs\x82\" exists (", "warning signature directory entry \"Ada\" is a link "
                     "that leads out of it, to \"\\\\?\\Z:\\etc\\passwd\"", all_passed + ", 1 warning\n"}),
        // Windows opens the device for such a name, and strips a tail of dots
        // and blanks: the stages' file layer finds no signature by them.
        on_win32({"NamesThatOpenAnotherFileOnWindows", with({{"sigs/CON", "x"}, {"sigs/nul.ans", "x"}, {"sigs/Ada Lovell.", "x"}}), 0,
                  {"ok      every signature file can be reached by a user name", all_passed + "\n"}},
                 0,
                 {"warning no user name reaches signature file \"Ada Lovell.\" (orvpen5's file of user \"Ada Lovell.\"): "
                  "the host opens a device by that name, or the name without its tail of dots and blanks",
                  "warning no user name reaches signature file \"CON\"", "warning no user name reaches signature file \"nul.ans\"",
                  all_passed + ", 3 warnings\n"}),
        {"SignatureNamesNoUserNameHolds", with({{"sigs/a\\b", "x"}, {"sigs/c:d.ans", "x"}, {"sigs/e\rf", "x"},
                                                {"sigs/g\x1a.ans", "x"}}), 0,
         {"warning no user name reaches signature file \"a\\b\" (orvpen5's file of user \"a\\b\"): a user name holding "
          "\"\\\", \"/\" or \":\" finds no signature",
          "warning no user name reaches signature file \"c:d.ans\" (orvpen2's file of user \"c:d\")",
          "warning no user name reaches signature file \"e\\rf\" (orvpen5's file of user \"e\\rf\"): a carriage return "
          "or a Ctrl-Z ends the user name's line in chain.txt",
          "warning no user name reaches signature file \"g\\x1a.ans\"", all_passed + ", 4 warnings"},
         Host::posix},

        // The signature directory must not be the checked directory, however it is named.
        {"SignatureDirectoryIsTheCheckedDirectory", with({{"orvand.cfg", with_signature_directory(".")}}), 1,
         {"ok      signature directory \".\" exists", self_append_of("."), "result  1 check failed"}},
        {"SignatureDirectoryLeadsBackToTheCheckedDirectory", with({{"orvand.cfg", with_signature_directory("sigs\\..")}}), 1,
         {self_append_of("sigs\\..")}},
        {"SignatureDirectoryIsTheCheckedDirectoryByFullName", with({{"orvand.cfg", with_signature_directory("@DIR@")}}), 1,
         {self_append_of("@DIR@")}},
        {"SignatureDirectoryBesideIsNotTheCheckedDirectory",
         with({{"orvand.cfg", with_signature_directory("sigs\\..\\data")}, {"data/", ""}}), 0,
         {"ok      signature directory \"sigs\\..\\data\" exists", all_passed}},

        // Left-overs of a chain that did not end.
        {"LeftOverWorkFile", with({{"i.msg", "Hi all,\r\n"}}), 1,
         {"FAILED  \"i.msg\"" + left_over, "result  1 check failed"}},
        {"LeftOverMessageInAnyCase", with({{"INPUT.MSG", "Hi all,\r\n"}, {"input.msg", ""}}), 1,
         {"FAILED  \"INPUT.MSG\"" + left_over, "FAILED  \"input.msg\"" + left_over, "result  2 checks failed"}},
        {"OtherMessagesAreNoLeftOvers", with({{"old.msg", "x"}, {"i.msg.bak", "x"}}), 0,
         {"ok      no i.msg or input.msg is left over from a chain", all_passed}},

        // Programs that the wrapper runs though the system has none of them.
        {"WrapperRunsOrvpen1Batch", with({{"orvpen1.bat", "echo hi"}}), 0,
         {"warning \"orvpen1.bat\" lies in the checked directory: the wrapper runs orvpen1" + runs_it,
          "ok      no program orvpen1, orvpen3 or orvpen4 lies in the signature directory", all_passed + ", 1 warning"}},
        {"WrapperRunsProgramsInAnyCase", with({{"ORVPEN3.EXE", "x"}, {"OrvPen4.Com", "x"}}), 0,
         {"warning \"ORVPEN3.EXE\" lies in the checked directory: the wrapper runs orvpen3" + runs_it,
          "warning \"OrvPen4.Com\" lies in the checked directory: the wrapper runs orvpen4" + runs_it}},
        {"WrapperRunsCommandFilesAndScripts", with({{"orvpen1.cmd", "@echo hi"}, {"sigs/Orvpen3.VBS", "x"}}), 0,
         {"warning \"orvpen1.cmd\" lies in the checked directory: the wrapper runs orvpen1" + runs_it,
          "warning \"Orvpen3.VBS\" lies in the signature directory: the wrapper runs orvpen3" + runs_it}},
        {"WrapperRunsProgramsOfTheSignatureDirectory", with({{"sigs/orvpen4.exe", "x"}}), 0,
         {"warning \"orvpen4.exe\" lies in the signature directory: the wrapper runs orvpen4" + runs_it,
          "ok      no program orvpen1, orvpen3 or orvpen4 lies in the checked directory"}},
        {"DirectoryNamedLikeAProgramIsNoProgram", with({{"orvpen1.exe/", ""}, {"sigs/ORVPEN3.BAT/", ""}}), 0,
         {"ok      no program orvpen1, orvpen3 or orvpen4 lies in the checked directory",
          "ok      no program orvpen1, orvpen3 or orvpen4 lies in the signature directory", all_passed + "\n"}},
        {"NamesTheWrapperDoesNotRun", with({{"orvpen1.txt", "x"}, {"orvpen2.bat", "x"}, {"orvpen13.exe", "x"}}), 0,
         {"ok      no program orvpen1, orvpen3 or orvpen4 lies in the checked directory", all_passed + "\n"}},

        // Names in the signature directory.
        {"SignaturesOfPlainUserNames", with({{"sigs/Ada Lovell.ans", "x"}, {"sigs/Ada Lovell", "x"}, {"sigs/J.R. Bob", "x"}}), 0,
         {"ok      every signature file can be reached by a user name",
          "ok      no two signature files differ only in letter case", all_passed + "\n"}},
        {"ColourSignatureOfNoName", with({{"sigs/.ans", "x"}, {"sigs/..ans", "x"}}), 0,
         {"warning no user name reaches signature file \".ans\" (orvpen2's file of user \"\"): a user name that is "
          "empty, \".\" or \"..\" finds no signature",
          "warning no user name reaches signature file \"..ans\" (orvpen2's file of user \".\")"}},
        {"SignaturesDifferingInCase", with({{"sigs/Ada.ans", "x"}, {"sigs/ADA.ANS", "x"}, {"sigs/ada.Ans", "x"}, {"sigs/Bob", "x"}}), 0,
         {"warning signature files \"ADA.ANS\", \"Ada.ans\" and \"ada.Ans\" differ only in letter case: a case-blind "
          "lookup of a user name in any other spelling finds neither",
          "ok      every signature file can be reached by a user name", all_passed + ", 1 warning"}},
        {"PlainAndColourSignatureAreNoCaseTwins", with({{"sigs/Ada", "x"}, {"sigs/Ada.ans", "x"}}), 0,
         {"ok      no two signature files differ only in letter case"}},

        // The drop file, when the directory holds one.
        {"DropFileShowsTheUserName", with({{"chain.txt", "1\r\nAda Lovell\r\n"}}), 0,
         {"ok      chain.txt has at least two lines", "report  user name on line 2 of chain.txt: \"Ada Lovell\"",
          all_passed + "\n"}},
        {"DropFileInCapitals", with({{"CHAIN.TXT", "1\r\nADA LOVELL\r\nSYSOP\r\n"}}), 0,
         {"ok      CHAIN.TXT has at least two lines", "report  user name on line 2 of CHAIN.TXT: \"ADA LOVELL\""}},
        {"DropFileOfOneLine", with({{"chain.txt", "1\r\n"}}), 1,
         {"FAILED  chain.txt has 1 line; the stages read the user name from line 2"}},
        {"DropFileWithBareLineFeeds", with({{"CHAIN.TXT", "1\nADA LOVELL\nSYSOP\n"}}), 1,
         {"warning CHAIN.TXT has 3 line feeds without a carriage return: line read keeps a bare line feed inside the "
          "line, so such lines run together",
          "FAILED  CHAIN.TXT has 1 line; the stages read the user name from line 2"}},
        {"DropFileBareLineFeedAfterTheNameOnly", with({{"chain.txt", "1\r\nAda\r\nx\ny\r\n"}}), 0,
         {"warning chain.txt has 1 line feed without a carriage return",
          "report  user name on line 2 of chain.txt: \"Ada\""}},
        {"DropFileUserNameEscaped", with({{"chain.txt", "1\r\n" + A + "RAda\x1b[2J\r\n"}}), 0,
         {"report  user name on line 2 of chain.txt: \"\\x01RAda\\x1b[2J\""}},
        // On a UTF-8 terminal a name that is no UTF-8 text shows in the CP437
        // glyphs of the caller's screen; into a CP437 pipe its bytes go as they are.
        on_win32({"DropFileUserNameC1BytesEscaped", with({{"chain.txt", "1\r\nJ\x85rg \x9b" "2J \xe9\r\n"}}), 0,
                  {"report  user name on line 2 of chain.txt: \"J\xc3\xa0rg \xc2\xa2" "2J \xce\x98\"\n"}},
                 0, {"report  user name on line 2 of chain.txt: \"J\x85rg \x9b" "2J \xe9\"\n"}),
        on_win32({"DropFileUserNameUtf8C1Escaped", with({{"chain.txt", "1\r\nJ\xc3\xb6rg \xc2\x9b" "2J\r\n"}}), 0,
                  {"report  user name on line 2 of chain.txt: \"J\xc3\xb6rg \\xc2\\x9b" "2J\"\n"}},
                 0, {"report  user name on line 2 of chain.txt: \"J\xc3\xb6rg \xc2\x9b" "2J\"\n"}),
        {"DropFileUserNameThatFindsNoSignature", with({{"chain.txt", "1\r\n..\\orvand.cfg\r\n"}}), 0,
         {"warning this caller gets no signature: a user name holding \"\\\", \"/\" or \":\" finds no signature"}},
        {"NoDropFileIsNotChecked", good_installation(), 0, {all_passed + "\n"}, Host::both, {},
         {"ok      chain.txt", "report  user name"}},

        // The tagline file.
        {"TaglinesMissing", with({{"taglines.orv", absent}}), 1,
         {"FAILED  taglines.orv is missing or cannot be read: no message would get a tagline"}},
        {"TaglinesEmpty", with({{"taglines.orv", ""}}), 1,
         {"report  taglines.orv has 0 lines",
          "FAILED  taglines.orv has no line that can be drawn: no message gets a tagline"}},
        {"TaglinesStartingWithCtrlZ", with({{"taglines.orv", Z + numbered_taglines(250)}}), 1,
         {"report  taglines.orv has 0 lines", "warning taglines.orv ends its text at a Ctrl-Z at byte 0",
          "FAILED  taglines.orv has no line that can be drawn"}},
        {"TenTaglines", with({{"taglines.orv", numbered_taglines(10)}}), 0,
         {"report  taglines.orv has 10 lines", "report  10 of them can ever be drawn: lines 1 to 10",
          "report  a message gets a tagline with a chance of 10/250 (4.0 %)",
          "warning taglines.orv has fewer than 250 lines: every draw above 10 appends no tagline",
          "ok      no empty tagline among lines 1 to 10", all_passed + ", 1 warning\n"}},
        {"OneTagline", with({{"taglines.orv", "Only one\r\n"}}), 0,
         {"report  a message gets a tagline with a chance of 1/250 (0.4 %)"}},
        {"TwoHundredFortyNineTaglines", with({{"taglines.orv", numbered_taglines(249)}}), 0,
         {"report  a message gets a tagline with a chance of 249/250 (99.6 %)"}},
        {"ThreeHundredTaglines", with({{"taglines.orv", numbered_taglines(300)}}), 0,
         {"report  taglines.orv has 300 lines", "report  250 of them can ever be drawn: lines 1 to 250", full_chance,
          "warning lines 251 to 300 of taglines.orv can never be drawn"}},
        {"CtrlZAfterLine100", with({{"taglines.orv", numbered_taglines(100) + Z + numbered_taglines(200, 101)}}), 0,
         {"report  taglines.orv has 100 lines", "warning taglines.orv ends its text at a Ctrl-Z at byte 1892;",
          "report  a message gets a tagline with a chance of 100/250 (40.0 %)"}},
        {"TrailingCtrlZIsNoWarning", with({{"taglines.orv", numbered_taglines(250) + Z}}), 0,
         {"report  taglines.orv has 250 lines", all_passed + "\n"}},
        {"LastTaglineWithoutLineEnd", with({{"taglines.orv", numbered_taglines(249) + "Last"}}), 0,
         {"report  taglines.orv has 250 lines", full_chance}},
        {"BareLineFeedsKeepTaglinesTogether", with({{"taglines.orv", "one\ntwo\nthree\r\nfour\r\n"}}), 0,
         {"report  taglines.orv has 2 lines"}},
        {"LoneCarriageReturnsEndTaglines", with({{"taglines.orv", "one\rtwo\rthree\r"}}), 0,
         {"report  taglines.orv has 3 lines"}},
        {"NulBytesAreDropped", with({{"taglines.orv", with_line(5, std::string("Tagline number 2\0", 17))}}), 0,
         {"warning 1 repeated tagline among lines 1 to 250: lines 5 (as 2)"}},
        {"EmptyTaglines", with({{"taglines.orv", replace_line(with_line(3, ""), 7, "")}}), 0,
         {"warning 2 empty taglines among lines 1 to 250: lines 3, 7", "ok      no repeated tagline among"}},
        {"ManyEmptyTaglinesListedInPart", with({{"taglines.orv", std::string(12, '\r') + numbered_taglines(238)}}), 0,
         {"warning 12 empty taglines among lines 1 to 250: lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, and 2 more\n"}},
        {"RepeatedTagline", with({{"taglines.orv", with_line(9, "Tagline number 2")}}), 0,
         {"warning 1 repeated tagline among lines 1 to 250: lines 9 (as 2)", "ok      no empty tagline"}},
        {"RepeatsDifferInCaseAreNotRepeats", with({{"taglines.orv", with_line(9, "TAGLINE NUMBER 2")}}), 0,
         {"ok      no repeated tagline among lines 1 to 250"}},
        {"RepeatBeyondTheRangeIsNotReported", with({{"taglines.orv", numbered_taglines(250) + "Tagline number 2\r\n"}}), 0,
         {"ok      no repeated tagline among lines 1 to 250"}},
        {"TaglineOf65CharactersFits", with({{"taglines.orv", with_line(4, std::string(65, 'x'))}}), 0,
         {"ok      no tagline among lines 1 to 250 is wider than 65 visible characters"}},
        {"TaglineOf66CharactersIsTooLong", with({{"taglines.orv", with_line(4, std::string(66, 'x'))}}), 0,
         {"warning 1 tagline among lines 1 to 250 wider than 65 visible characters (visible characters in "
          "brackets): lines 4 (66)"}},
        {"Utf8TaglineOf65CharactersFits", with({{"taglines.orv", with_line(4, std::string(60, 'x') + e_acute_5)}}), 0,
         {"ok      no tagline among lines 1 to 250 is wider than 65 visible characters"}},
        {"Utf8TaglineOf66CharactersIsTooLong", with({{"taglines.orv", with_line(4, std::string(61, 'x') + e_acute_5)}}), 0,
         {"warning 1 tagline among lines 1 to 250 wider than 65 visible characters (visible characters in "
          "brackets): lines 4 (66)\n"}},
        {"Cp437TaglineCountsBytes", with({{"taglines.orv", with_line(4, std::string(61, 'x') + "\x82\x82\xc3\xb6\x82")}}), 0,
         {"warning 1 tagline among lines 1 to 250 wider than 65 visible characters (visible characters in "
          "brackets): lines 4 (66)\n"}},
        {"ColourCodesTakeNoColumn",
         with({{"taglines.orv", with_line(4, A + "H" + A + "R" + std::string(65, 'x') + A + "N")}}), 0,
         {"ok      no tagline among lines 1 to 250 is wider than 65 visible characters"}},
        {"LiteralCtrlATakesTwoColumns", with({{"taglines.orv", with_line(4, A + A + std::string(64, 'x'))}}), 0,
         {"warning 1 tagline among lines 1 to 250 wider than 65 visible characters (visible characters in "
          "brackets): lines 4 (66)"}},
        {"OverlongLineEndsTheDraws", with({{"taglines.orv", replace_line(numbered_taglines(250), 5, std::string(32768, 'x'))}}), 0,
         {"report  taglines.orv has 4 lines",
          "warning line 5 of taglines.orv is longer than 32,767 bytes: no draw reaches it or a line after it",
          "report  a message gets a tagline with a chance of 4/250 (1.6 %)"}},
        {"LineOf32767BytesIsATagline", with({{"taglines.orv", replace_line(numbered_taglines(250), 5, std::string(32767, 'x'))}}), 0,
         {"report  taglines.orv has 250 lines", "warning 1 tagline among lines 1 to 250 wider than 65"}},
    };
    return table;
}

// GoogleTest appends this to the test name in place of an index, giving names such as
// Table/tools_orvcheck.ReportsEveryFailure/GoodInstallation, so a test filter keeps its meaning
// when rows are added or moved.
std::string case_name(const testing::TestParamInfo<CheckCase>& info) { return info.param.name; }

// Applied to file contents when they are written and to expected lines when they are compared, so
// both name the same temporary directory, whose path is unknown while the table is built.
std::string substituted(std::string text, const std::string& dir) {
    // Searches from the start again after each replacement, until none is left. It ends because
    // the directory's path does not itself hold "@DIR@".
    for (std::size_t at; (at = text.find("@DIR@")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

// Turns the table's description into real files in an empty directory: files and directories
// first, links last, because a hard link needs its target to exist already.
void make_installation(const TempDir& dir, const Files& files, const Links& links) {
    for (const auto& [entry, bytes] : files) {
        // An absent entry only has to be passed over, as the directory starts out empty. This lets
        // a case mark "sigs/" absent and give a plain file "sigs" without the two meeting.
        if (!bytes) continue;
        const bool is_directory = entry.back() == '/';
        const std::string name = is_directory ? entry.substr(0, entry.size() - 1) : entry;
        // Compares the whole entry without its trailing slash, so a directory "orvpen2/" gets the
        // program's name as well, while "sigs/orvpen3" is left as written. "ORVPRE" is listed
        // because the case that spells a stage in capitals needs the extension and the execute
        // permission too.
        bool is_stage = std::find(stages.begin(), stages.end(), name) != stages.end() || name == "ORVPRE" ||
                        name == "orvnode";
        std::string path = dir / (is_stage ? program_name(name) : name);
        // create_directories makes missing parents and accepts a directory that is already there,
        // so entries may overlap, such as "nodes/" and "nodes/1/".
        if (is_directory) {
            std::filesystem::create_directories(path);
            continue;
        }
        // Lets a row name a deep file such as "nodes/3/chain-7/exec/i.msg" without an entry for
        // each folder on the way.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The contents may hold "@DIR@", for an orvand.cfg that gives the signature directory by
        // its full path.
        harness::write_file(path, substituted(*bytes, dir.path()));
        // Writing a file does not make it executable, so the programs of an installation get that
        // permission here.
        if (is_stage) chmod(path.c_str(), 0755);
    }
    // A target "=NAME" is a hard link to NAME of the installation directory.
    for (const auto& [name, target] : links) {
        // A hard link's NAME is taken from the installation directory. A symbolic link's target is
        // stored as written and resolved from the folder that holds the link, hence
        // "../orvand.cfg" for one in sigs. It need not exist: the row with "sigs/gone" makes a
        // link to nothing.
        if (target.starts_with("=")) std::filesystem::create_hard_link(dir / target.substr(1), dir / name);
        else std::filesystem::create_symlink(target, dir / name);
    }
}

// Standard output with the host's line ends made LF.
std::string output_of(const harness::RunResult& result) {
    // Expected lines can then be written with "\n" for both builds. On Win32 all carriage returns
    // go, wherever they stand; natively the output stays untouched, so a stray one there still
    // makes a comparison fail.
    std::string out = result.out;
    if (harness::testing_win32_build()) std::erase(out, '\r');
    return out;
}

// Builds the directory, runs orvcheck once and compares status, standard error and lines. The
// ASSERT and GTEST_SKIP macros only return from this function, which is enough as the tests that
// call it do nothing afterwards.
void check(const CheckCase& c) {
    // Guards the registration: a posix row reaching the Win32 build is a mistake in how the suites
    // were registered, so it fails here instead of giving a confusing mismatch later.
    ASSERT_FALSE(c.host == Host::posix && harness::testing_win32_build()) << "registered for the other host";
    if (c.needs_root && geteuid() != 0) GTEST_SKIP() << "only root can give files to other users";
    TempDir dir;
    make_installation(dir, c.files, c.links);
    // Runs after files and links exist, since it changes their modes and owners or adds what the
    // table cannot describe. Any change of owner also comes too late to hinder the writing.
    if (c.arrange) c.arrange(dir.path());
    // Natively a UTF-8 terminal; the Win32 build's pipe is read in code page 437.
    harness::RunOptions options;
    options.environment = {"LC_ALL=C.UTF-8"};
    // Started in the directory and given ".", so the first line is "orvcheck: checking ." whatever
    // the temporary directory is called.
    harness::RunResult result = harness::run_program("orvcheck", dir.path(), {"."}, options);
    std::string out = output_of(result);
    // Attaches the whole output to each failure below, because a missing line is hard to judge
    // without seeing what was printed instead.
    SCOPED_TRACE(out);
    // Picks the second outcome only if the row has one; otherwise the Win32 build must answer
    // exactly as the native one.
    const bool host_differs = harness::testing_win32_build() && c.win32;
    EXPECT_EQ(result.status, host_differs ? c.win32->status : c.status);
    // Findings belong on standard output, even when checks fail, so anything on standard error is
    // a mistake in every row.
    EXPECT_EQ(result.err, "");
    std::size_t failures_expected = 0;
    for (const std::string& line : host_differs ? c.win32->lines : c.lines) {
        std::string wanted = substituted(line, dir.path());
        // The added "\n" ties the text to the start of a line and lets the very first line match
        // as well. Nothing is added at the end, so an entry is a prefix unless it brings its own
        // line end.
        EXPECT_NE(("\n" + out).find("\n" + wanted), std::string::npos) << "no line starting " << wanted;
        // rfind with position 0 can match at the very start only, so this asks whether the entry
        // begins with the word.
        if (wanted.rfind("FAILED", 0) == 0) ++failures_expected;
    }
    // Prefixes again, so their last character counts: "FAILED  nodes/1 " with its blank rules out
    // a report on the folder itself but still allows "FAILED  nodes/1/orvnode.log".
    for (const std::string& line : c.absent_lines)
        EXPECT_EQ(("\n" + out).find("\n" + line), std::string::npos) << "a line starting " << line;
    std::size_t failures_seen = 0;
    // ++at moves past the line end just found; without it the search would find the same one for
    // ever. Both positions refer to the output with one "\n" put in front, which is built anew
    // each time but does not change.
    for (std::size_t at = 0; (at = ("\n" + out).find("\nFAILED", at)) != std::string::npos; ++at) ++failures_seen;
    // The loop above shows that the expected failures are there; equal counts show that there are
    // no others. A row that names two failures is not satisfied by an output with three.
    EXPECT_EQ(failures_seen, failures_expected) << "a FAILED line that the case does not name";
}

// Copies the rows of one host. As each row has a single host value, the two calls below split the
// table without overlap or loss.
std::vector<CheckCase> cases_for(Host host) {
    std::vector<CheckCase> chosen;
    std::copy_if(cases().begin(), cases().end(), std::back_inserter(chosen), [&](const CheckCase& c) { return c.host == host; });
    return chosen;
}

// The cases of both hosts, and those that only a POSIX file system holds:
// a suite whose name ends in _posix is registered for the native build only.
class tools_orvcheck : public testing::TestWithParam<CheckCase> {};
// Adds nothing to its base. TEST_P takes the suite's name from the class, so a second name, by
// which the registration can tell the suites apart, needs a second class.
class tools_orvcheck_posix : public tools_orvcheck {};

// One test body for the whole table; the row is the parameter, so a new case needs a row and no
// code.
TEST_P(tools_orvcheck, ReportsEveryFailure) { check(GetParam()); }
TEST_P(tools_orvcheck_posix, ReportsEveryFailure) { check(GetParam()); }

// Both instantiations draw on cases(). They stand after the constants that the rows use, so those
// are initialised whenever the table is first built.
INSTANTIATE_TEST_SUITE_P(Table, tools_orvcheck, testing::ValuesIn(cases_for(Host::both)), case_name);
INSTANTIATE_TEST_SUITE_P(Table, tools_orvcheck_posix, testing::ValuesIn(cases_for(Host::posix)), case_name);

// What orvcheck shows of a caller's bytes reaches the sysop's terminal as
// visible text, whatever its character set: natively a pipe in the C locale
// (a terminal of one byte a character, which obeys 0x80-0x9F as C1
// controls), in a UTF-8 and in a CP437 locale, and a tmux pane; the Win32
// build into a pipe (read in the OEM code page 437) and on Wine's console in
// a tmux pane, which passes on whatever the console makes of the bytes. The
// user name of chain.txt is shown, and a link named after it in the
// signature directory is named in a warning.
struct ShownCase {
    // Part of the GoogleTest name, so letters and digits only and unique in its table.
    const char* name;
    std::string user_name;
    // Expected in the UTF-8 pipe and in the tmux pane alike. A "\\x9d" in these three fields is
    // four visible characters, the escaped form, whereas "\x9d" is the byte itself.
    std::string on_utf8;   // the user name as a UTF-8 terminal shows it
    std::string on_other;  // ... a terminal of another one-byte character set
    std::string on_cp437;  // ... a CP437 terminal
};

// Prints the name alone, so the control bytes of the user name do not reach the terminal or log of
// whoever runs the tests.
void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

// The first three are pipes that differ in the locale given to the program; `pane` is a real
// terminal, a UTF-8 one.
enum class Terminal { other, utf8, cp437, pane };

std::string terminal_name(Terminal terminal) {
    return terminal == Terminal::other ? "C locale" : terminal == Terminal::utf8 ? "UTF-8" : terminal == Terminal::cp437 ? "CP437" : "tmux pane";
}

// Standard output of `orvcheck .` in `dir` on that terminal.
std::string checked_on(Terminal terminal, const TempDir& dir) {
    // The three pipe variants need nothing but a locale. On Win32 none is set, as the output is
    // read in code page 437 there.
    if (terminal != Terminal::pane) {
        harness::RunOptions options;
        if (!harness::testing_win32_build())
            options.environment = {terminal == Terminal::utf8    ? "LC_ALL=C.UTF-8"
                                   : terminal == Terminal::cp437 ? "LC_ALL=en_US.IBM437"
                                                                 : "LC_ALL=C"};
        harness::RunResult result = harness::run_program("orvcheck", dir.path(), {"."}, options);
        // A failed expectation is recorded but does not stop the helper, so the caller still gets
        // the output to compare.
        EXPECT_EQ(result.err, "");
        return result.out;
    }
    // The program is started by the pane's shell, not by harness::run_program, so its locale is
    // set on the command line with env. LANG is set along with LC_ALL.
    std::string command = "env LC_ALL=C.UTF-8 LANG=C.UTF-8";
    if (harness::testing_win32_build())
        for (const std::string& entry : harness::wine_environment()) command += " " + entry;
    // Single quotes keep blanks in a path together for the shell. A word that held a single quote
    // itself would break out of them.
    for (const std::string& word : harness::program_command("orvcheck")) command += " '" + word + "'";
    // A directory of its own, so that the raw output and the start marker do not lie in the
    // directory being checked. It is declared before the pane and so destroyed after it: the tmux
    // server is ended before its files are removed.
    TempDir control;
    const std::string mark = "check-ended";
    // The shell receives the command as an argument and does not echo it, so the first
    // "check-ended" in the output is the one that echo prints after the check. The long sleep
    // keeps the pane open while the output is read; TmuxPane's destructor ends it.
    harness::TmuxPane pane(control.path(), "cd " + dir.path() + " && " + command + " .; echo " + mark + "; exec sleep 600");
    // The Win32 build runs under Wine inside the pane and is given six times as long.
    double patience = harness::testing_win32_build() ? 60 : 10;
    EXPECT_TRUE(pane.wait_until([&] { return pane.raw_output().find(mark) != std::string::npos; }, patience))
        << harness::visible(pane.raw_output());
    // Taken from the raw stream and not from the captured screen: on the screen a control sequence
    // would already have been obeyed, and the test could no longer see it.
    std::string out = pane.raw_output();
    // Cuts off the mark and what follows it. If the mark did not come in time, find gives npos and
    // the whole output is returned, so the caller's messages still show what there was.
    return out.substr(0, out.find(mark));
}

class tools_orvcheck_shown : public testing::TestWithParam<ShownCase> {};

// Runs the same directory on each terminal and asks two things: the name shows in the form
// expected there, closing quote included, and the output holds no byte or character which that
// terminal would obey as a control.
TEST_P(tools_orvcheck_shown, CallersBytesReachTheTerminalAsText) {
    const ShownCase& c = GetParam();
    TempDir dir;
    // The link leads out of the signature directory so that orvcheck warns of it and has to print
    // the name a second time, now read from the directory and not from chain.txt.
    make_installation(dir, with({{"chain.txt", "1\r\n" + c.user_name + "\r\n"}}), {{"sigs/" + c.user_name, "/etc/passwd"}});
    // These two exist on both builds. The C and UTF-8 locales are added natively alone, since
    // checked_on sets no locale for the Win32 build.
    std::vector<Terminal> terminals = {Terminal::cp437, Terminal::pane};
    if (!harness::testing_win32_build()) terminals.insert(terminals.end(), {Terminal::other, Terminal::utf8});
    for (Terminal terminal : terminals) {
        SCOPED_TRACE(terminal_name(terminal));
        std::string out = checked_on(terminal, dir);
        const bool cp437 = terminal == Terminal::cp437;
        // The pane takes the same form as the UTF-8 pipe, because it runs with a UTF-8 locale.
        const std::string& shown = terminal == Terminal::other ? c.on_other : cp437 ? c.on_cp437 : c.on_utf8;
        EXPECT_NE(out.find("report  user name on line 2 of chain.txt: \"" + shown + "\""), std::string::npos)
            << harness::visible(out);
        // Wine lists no Unix name that holds a C0 or C1 control.
        bool listed = !harness::testing_win32_build() || c.user_name.find_first_of("\x1b\x07\xc2") == std::string::npos;
        // The excluded names are those with ESC, BEL or 0xC2, the byte that leads the UTF-8 form
        // of U+0080 to U+009F. Only the start of the warning is looked for; that its bytes are
        // harmless to the terminal is left to the checks below.
        if (listed) {
            EXPECT_NE(out.find("warning signature directory entry \""), std::string::npos) << harness::visible(out);
        }
        // Raw output of a pane may hold escape sequences that are not orvcheck's, so a ban on all
        // control bytes would fail here. Only C1 controls are looked for, and the loop goes on to
        // the next terminal.
        if (terminal == Terminal::pane) {
            std::size_t c1 = harness::c1_control_at(out);
            EXPECT_EQ(c1, std::string::npos) << "a C1 control at byte " << c1 << " of " << harness::visible(out);
            continue;  // the pane's own sequences place the text
        }
        // Looks at the whole output, not just the line with the name, so the link warning is
        // covered as well.
        for (std::size_t i = 0; i < out.size(); ++i) {
            unsigned char byte = static_cast<unsigned char>(out[i]);
            // Control bytes below 0x20, line ends apart, and 0x7F are wrong on all of these pipes.
            // 0x80 to 0x9F count in the C locale only: in code page 437 they are letters, so 0x9B
            // goes out as it is there, while the C locale must show it as the text \x9b.
            bool control = (byte < 0x20 && byte != '\n' && byte != '\r') || byte == 0x7f ||
                           (terminal == Terminal::other && byte >= 0x80 && byte <= 0x9f);
            EXPECT_FALSE(control) << "control byte " << int(byte) << " at byte " << i << " of " << harness::visible(out);
        }
        // Single bytes cannot be judged in UTF-8. 0x9D is harmless as the second byte of C4 9D, a
        // letter, but C2 9D is the control U+009D, so the text has to be decoded.
        if (terminal == Terminal::utf8) {
            std::size_t c1 = harness::c1_control_at(out);
            EXPECT_EQ(c1, std::string::npos) << "a C1 control at byte " << c1 << " of " << harness::visible(out);
        }
    }
}

// Literals are split after a hex escape, as in "\xc4\x9d" "0;PWNED", because the escape would
// otherwise take in the following hex digits. The rows cover bytes in the C1 range inside letters,
// C1 controls spelt in UTF-8, code page 437 letters that are no UTF-8, and plain ESC and BEL
// sequences, which are escaped on all terminals.
INSTANTIATE_TEST_SUITE_P(Table, tools_orvcheck_shown, testing::Values(
    // U+011D U+011C U+011B in UTF-8: C4 9D, C4 9C, C4 9B; read a byte at a
    // time (Latin-1, as Wine's console reads a code page's bytes) the second
    // byte of each is OSC, ST or CSI.
    ShownCase{"C1BytesInsideUtf8Letters", "\xc4\x9d" "0;PWNED\xc4\x9c\xc4\x9b" "6n",
              "\xc4\x9d" "0;PWNED\xc4\x9c\xc4\x9b" "6n", "\xc4\\x9d0;PWNED\xc4\\x9c\xc4\\x9b6n",
              "\xc4\x9d" "0;PWNED\xc4\x9c\xc4\x9b" "6n"},
    // (Short enough for the line to fit the pane's 80 columns.)
    ShownCase{"Utf8FormsOfC1", "\xc2\x9d" "0;X\xc2\x9c\xc2\x9b?1049h",
              "\\xc2\\x9d0;X\\xc2\\x9c\\xc2\\x9b?1049h", "\xc2\\x9d0;X\xc2\\x9c\xc2\\x9b?1049h",
              "\xc2\x9d" "0;X\xc2\x9c\xc2\x9b?1049h"},
    ShownCase{"Cp437LettersOfTheC1Range", "J\x94rg \x9b" "6n", "J\xc3\xb6rg \xc2\xa2" "6n", "J\\x94rg \\x9b6n",
              "J\x94rg \x9b" "6n"},
    ShownCase{"EscapeSequences", "Ada\x1b]0;PWNED\x07\x1b[2J", "Ada\\x1b]0;PWNED\\x07\\x1b[2J",
              "Ada\\x1b]0;PWNED\\x07\\x1b[2J", "Ada\\x1b]0;PWNED\\x07\\x1b[2J"}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// cmd.exe runs a program named without extension by each extension that
// PATHEXT names, in the order named; real Windows names .MSC as well, which
// Wine's default leaves out. Wine sets PATHEXT from its registry, so the
// Win32 build gets the case's value through cmd.exe's "set". doscmd, the
// native interpreter, knows no PATHEXT.
struct PathextCase {
    // Shown as the test's name, with the same limits as in the other tables.
    const char* name;
    std::string pathext;  // empty: the host's own
    // Changes put over the good installation: files whose names the wrapper might run, with
    // different extensions.
    Files files;
    // File names exactly as spelt on disk. The list must be complete, as the test also compares
    // its length with the number of such warnings.
    std::vector<std::string> warned_natively;
    std::vector<std::string> warned_on_win32;
};

void PrintTo(const PathextCase& c, std::ostream* out) { *out << c.name; }

// Gives the program its PATHEXT in one of two ways and returns its result. An environment entry is
// enough natively, but under Wine the value has to be set from within cmd.exe.
harness::RunResult check_with_pathext(const TempDir& dir, const std::string& pathext) {
    harness::RunOptions options;
    // The native run gets the case's value too, to show that it changes nothing there: .msc is
    // named in the first row, yet no native warning is expected for it. An empty value takes this
    // way on Win32 as well, which leaves Wine its default.
    if (pathext.empty() || !harness::testing_win32_build()) {
        options.environment = {"PATHEXT=" + pathext};
        return harness::run_program("orvcheck", dir.path(), {"."}, options);
    }
    // The command may begin with the words that start Wine; the program's path is its last word.
    std::string program = harness::program_command("orvcheck").back();
    // cmd.exe takes "/" for the start of a switch, so the path has to be spelt with backslashes.
    std::replace(program.begin(), program.end(), '/', '\\');
    options.dir = dir.path();
    options.environment = harness::wine_environment();
    // No blank stands before "&&", because set would make it part of the value and so of the last
    // extension. Z: is the drive on which Wine shows the root of the Unix file system, which is
    // why the program's absolute path can follow it directly. The program inherits the variable
    // from this cmd.exe.
    return harness::run({"wine", "cmd", "/c", "set PATHEXT=" + pathext + "&& Z:" + program + " ."}, options);
}

class tools_orvcheck_pathext : public testing::TestWithParam<PathextCase> {};

// Compares the warnings in both directions: each expected name must appear in one, and their
// number must match, so an extension wrongly taken for runnable fails as well.
TEST_P(tools_orvcheck_pathext, WarnsOfWhatTheInterpreterRunsByName) {
    const PathextCase& c = GetParam();
    TempDir dir;
    make_installation(dir, with(c.files), {});
    harness::RunResult result = check_with_pathext(dir, c.pathext);
    std::string out = output_of(result);
    SCOPED_TRACE(out);
    // Programs that the wrapper would run are warnings, not failures, so the status stays 0
    // however many there are.
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string>& warned = harness::testing_win32_build() ? c.warned_on_win32 : c.warned_natively;
    for (const std::string& name : warned)
        EXPECT_NE(out.find("\nwarning \"" + name + "\" lies in "), std::string::npos) << name;
    // The search text starts with the quote that closes a file name. The line "ok      no program
    // orvpen1, orvpen3 or orvpen4 lies in ..." has no quote there and so is not counted.
    std::size_t warnings = 0;
    for (std::size_t at = 0; (at = out.find("\" lies in ", at)) != std::string::npos; ++at) ++warnings;
    EXPECT_EQ(warnings, warned.size());
}

// The second row has small and capital letters, an empty entry between two semicolons and one at
// the end: .PY and .Ps1 must still match orvpen3.py and orvpen4.ps1, while orvpen1.txt matches
// nothing. The third shows the difference without a set value: .msc is not run, .bat is.
INSTANTIATE_TEST_SUITE_P(Table, tools_orvcheck_pathext, testing::Values(
    PathextCase{"WindowsDefaultWithMsc", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC",
                {{"orvpen1.msc", "x"}, {"sigs/ORVPEN4.Msc", "x"}, {"orvpen3.vbs", "x"}},
                {"orvpen3.vbs"}, {"orvpen1.msc", "ORVPEN4.Msc", "orvpen3.vbs"}},
    PathextCase{"ExtensionsOfTheSysopsOwn", ".com;.exe;.PY;;.Ps1;", {{"orvpen3.py", "x"}, {"orvpen4.ps1", "x"}, {"orvpen1.txt", "x"}},
                {}, {"orvpen3.py", "orvpen4.ps1"}},
    PathextCase{"HostsOwnPathext", "", {{"orvpen1.msc", "x"}, {"orvpen4.bat", "x"}}, {"orvpen4.bat"}, {"orvpen4.bat"}}),
    [](const testing::TestParamInfo<PathextCase>& info) { return std::string(info.param.name); });

// Writes `head`, then `line` `count` times, without holding the file in
// memory: the test's own size must not count as the program's.
void write_big_file(const std::string& path, const std::string& head, const std::string& line, std::size_t count) {
    // Binary mode writes the CRLF in `head` and `line` as given, so the sizes that the test
    // computes are those on disk.
    std::ofstream file(path, std::ios::binary);
    file << head;
    for (std::size_t i = 0; i < count; ++i) file << line;
    // A stream remembers an earlier failure, so one look after the loop covers all the writes
    // before it, a full disk for instance. ASSERT returns from this helper only; the calling test
    // goes on.
    ASSERT_TRUE(file.good()) << path;
}

// The largest resident size in KB that a child of this process has had so
// far; at least this process's own size when it started one.
long children_peak_kilobytes() {
    struct rusage usage;
    // The figure covers children that have ended and been waited for, and it can only grow. -1
    // stands for a failed call, which the test's ASSERT_GT on the first measurement catches.
    return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? usage.ru_maxrss : -1;
}

// Files are read a block at a time: files far bigger than the memory that
// the check may take leave its peak resident size as it is on a small
// installation (which includes the test's own size and, under the
// sanitizers, theirs).
TEST(tools_orvcheck_memory, BigFilesTakeLittleMemory) {
    // 16 << 10 is 16,384 KB, or 16 MB. Holding a single one of the 48 MB files in memory would go
    // well past it.
    constexpr long most_kilobytes_more = 16 << 10;  // a third of one file
    TempDir small;
    make_installation(small, good_installation(), {});
    // Must run before the big files are checked: the peak does not fall again, so a small run made
    // afterwards could not serve as the measure to compare with.
    ASSERT_EQ(harness::run_program("orvcheck", small.path(), {"."}).status, 0);
    long small_peak = children_peak_kilobytes();
    ASSERT_GT(small_peak, 0);

    const std::string line = "A tagline of an ordinary length, repeated to fill up the file\r\n";
    // The line has 61 characters and a CRLF, 63 bytes. 48 << 20 is 50,331,648, and the division
    // gives 798,915 lines of 50,331,645 bytes in all. Expected counts are computed from `lines`,
    // so the wording of the line may change.
    const std::size_t lines = (48 << 20) / line.size();  // 48 MB
    TempDir dir;
    make_installation(dir, good_installation(), {});
    // Each big file starts with valid contents and goes on far beyond them, so the program has to
    // go through the excess to count or measure it. They replace the small files of the same names
    // made just before.
    write_big_file(dir / "orvand.cfg", configuration, line, lines);
    write_big_file(dir / "orvwrap.bat", wrapper, line, lines);
    write_big_file(dir / "chain.txt", "1\r\nAda Lovell\r\n", line, lines);
    write_big_file(dir / "taglines.orv", "", line, lines);
    harness::RunResult result = harness::run_program("orvcheck", dir.path(), {"."});
    // The status comes from the wrapper, where extra bytes are a failure. Extra lines in
    // orvand.cfg and surplus or repeated taglines are warnings only.
    EXPECT_EQ(result.status, 1);
    std::string out = output_of(result);
    // The four valid lines of the configuration count as well: 798,915 + 4 = 798,919.
    EXPECT_NE(out.find("\nwarning orvand.cfg has " + std::to_string(lines + 4) + " lines;"), std::string::npos) << out;
    EXPECT_NE(out.find("\nreport  taglines.orv has " + std::to_string(lines) + " lines\n"), std::string::npos) << out;
    // The number of bytes after the real wrapper, 50,331,645 for the present line, shows that the
    // file was measured to its end.
    EXPECT_NE(out.find("\nFAILED  orvwrap.bat is not the wrapper that the installer writes: it has " +
                       std::to_string(lines * line.size()) + " bytes more after line 18\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nreport  user name on line 2 of chain.txt: \"Ada Lovell\"\n"), std::string::npos) << out;
    // Compares the peak after both runs with the peak after the first. If the big run needed no
    // more than the small one, the two are equal and the difference is 0.
    EXPECT_LT(children_peak_kilobytes(), small_peak + most_kilobytes_more) << "peak resident size in KB";
}

// A node whose lock an orvnode holds runs its chain now: what lies in its
// chain folders is that chain's, not left over. The check takes the lock only
// to test it, without waiting, and leaves it to its holder. (Natively only:
// the lock is the host's, which no test of the Win32 build can hold.)
TEST(tools_orvcheck_running_posix, AChainThatRunsLeavesNothingOver) {
    TempDir dir;
    // Nodes 2 and 3 hold the same left-over file and differ only in whether their lock is held, so
    // a different report can come from nothing but the lock.
    make_installation(dir, with({{"nodes/2/chain-1/exec/i.msg", "Dear all,\r\n"}, {"nodes/2/lock", ""},
                                 {"nodes/3/chain-1/exec/i.msg", "Dear all,\r\n"}, {"nodes/3/lock", ""}}), {});
    // O_CLOEXEC keeps the descriptor out of the orvcheck started below; an inherited one would
    // share this very lock.
    int held = open((dir / "nodes/2/lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Plays the part of an orvnode that runs a chain. LOCK_NB makes a lock already held fail the
    // test at once instead of blocking it.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    harness::RunResult result = harness::run_program("orvcheck", dir.path(), {"."});
    std::string out = output_of(result);
    EXPECT_NE(out.find("\nreport  node 2 runs a chain now (an orvnode holds its lock): its chain folders are not looked at\n"),
              std::string::npos) << out;
    // The path must not appear in any line, not even in an "ok" one, as the report says that these
    // folders are not looked at.
    EXPECT_EQ(out.find("nodes/2/chain-1"), std::string::npos) << out;
    EXPECT_NE(out.find("\nwarning nodes/3/chain-1 holds what a chain that did not end left (exec/i.msg)"), std::string::npos)
        << out;
    // A lock of flock belongs to the open file, not to the process, so a second open of the same
    // file competes with the first even from here. Being refused shows that `held` still has the
    // lock after the check.
    int other = open((dir / "nodes/2/lock").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the check took the lock from its holder";
    close(other);
    close(held);
}

// The sysop's guide shows a run of orvcheck on an exec directory: that run
// is what orvcheck shows, line for line, on the installation the guide
// describes. (The guide's run is the Linux package's, with doscmd.)
TEST(tools_orvcheck_guide_posix, ShowsTheGuidesSampleRun) {
    // The marker by which the sample is recognised in the guide: a prompt, the program's name and
    // a blank, at the very start of a code block.
    const std::string sample_command = "$ orvcheck ";
    std::string sample;
    // If several blocks of the section start that way, the last one is compared. With none,
    // `sample` stays empty and the next line says where the guide was looked for.
    for (const std::string& block : guide::code_blocks(guide::section("## Sysop tools")))
        if (block.starts_with(sample_command)) sample = block;
    ASSERT_FALSE(sample.empty()) << guide::path() << " shows no run of orvcheck under \"## Sysop tools\"";
    // The block's first line is the command and the rest is the output expected.
    std::size_t command_end = sample.find('\n');
    // What follows the program's name is passed on as its one argument, so that the first line of
    // output can match. For "$ orvcheck ." it would be ".".
    const std::string checked = sample.substr(sample_command.size(), command_end - sample_command.size());

    // "An exec directory with an edited wrapper, a missing stage and a work
    // file left by a broken chain", whose nodes have run the chain before.
    TempDir dir;
    // Has to follow the guide's words: a change here, in the guide's sample or in a message of
    // orvcheck calls for the others to change too. The wrapper gets 12 bytes more, orvmotto is
    // missing and i.msg is left over, each of which is a failure, and the logs make the folders of
    // nodes 1 and 2.
    make_installation(dir, with({{"orvwrap.bat", wrapper + "echo hello\r\n"}, {"orvmotto", absent},
                                 {"i.msg", "A caller's text\r\n"}, {"chain.txt", "1\r\nADA LOVELL\r\n"},
                                 {"nodes/1/orvnode.log", "the chain ran\n"}, {"nodes/2/orvnode.log", "the chain ran\n"}}),
                      {});
    harness::RunOptions options;
    options.environment = {"LC_ALL=C.UTF-8"};
    harness::RunResult result = harness::run_program("orvcheck", dir.path(), {checked}, options);
    EXPECT_EQ(result.status, 1);
    // Compares the entire output and not just starts of lines, so the guide may neither shorten
    // nor reorder anything.
    EXPECT_EQ(result.out, sample.substr(command_end + 1)) << "the guide's sample run, " << guide::path();
}

// Expected results for one command line. A start left empty demands nothing of its stream by
// itself; a start that is given also demands that the other stream stay empty.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out_start;  // of standard output
    std::string err_start;  // of standard error
    // Texts looked for anywhere in standard output, in any order. Those with a line end and blanks
    // inside also fix where the help text breaks its lines.
    std::vector<std::string> also_in_out = {};
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class tools_orvcheck_usage : public testing::TestWithParam<UsageCase> {};

TEST_P(tools_orvcheck_usage, ExitStatusTwoForBadUsage) {
    const UsageCase& c = GetParam();
    TempDir dir;
    // Gives the directory one entry that exists but is a plain file. "no-such-dir" is deliberately
    // not made, so the two refusals can be told apart.
    harness::write_file(dir / "plain-file", "x");
    harness::RunResult result = harness::run_program("orvcheck", dir.path(), c.args);
    // Only standard output gets its line ends evened out, as its expected texts hold line ends;
    // those for standard error stop short of one.
    result.out = output_of(result);
    EXPECT_EQ(result.status, c.status);
    // Cuts the output to the length of the expected start before comparing. Output shorter than
    // that is taken whole and so differs, and an empty start compares equal to anything.
    EXPECT_EQ(result.out.substr(0, c.out_start.size()), c.out_start);
    EXPECT_EQ(result.err.substr(0, c.err_start.size()), c.err_start);
    // Help and version go to standard output alone, so that they can be piped on without stray
    // messages.
    if (!c.out_start.empty()) {
        EXPECT_EQ(result.err, "");
    }
    // A usage error must leave standard output empty: a script that reads it gets nothing that
    // looks like a report.
    if (!c.err_start.empty()) {
        EXPECT_EQ(result.out, "");
    }
    for (const std::string& text : c.also_in_out) EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

// Status 2 is kept for runs that checked nothing: a wrong number of arguments, or one that is no
// directory. "--version" with a further argument is bad usage too, not a request for the version.
// ORV_VERSION is joined to the literals around it, so it has to be defined as a string literal.
INSTANTIATE_TEST_SUITE_P(Table, tools_orvcheck_usage, testing::Values(
    UsageCase{"NoArgument", {}, 2, "", "usage: orvcheck DIR"},
    UsageCase{"TwoArguments", {".", "."}, 2, "", "usage: orvcheck DIR"},
    UsageCase{"NoSuchDirectory", {"no-such-dir"}, 2, "", "orvcheck: no-such-dir is no directory"},
    UsageCase{"AFileForADirectory", {"plain-file"}, 2, "", "orvcheck: plain-file is no directory"},
    UsageCase{"Help", {"--help"}, 0, "usage: orvcheck DIR", "",
              {"Exit status:\n  0  every check passed", "1  a check failed", "2  bad usage", "left-overs    no i.msg or input.msg",
               "orvpen1 orvpen3 orvpen4", "is not DIR itself", "lead out of it", "no user name can reach",
               "differ only\n                in letter case", "chain.txt     when DIR holds the drop file", "C1",
               "nodes         where DIR holds it", "the BBS set-ups that the sysop's\n                guide describes"}},
    UsageCase{"Version", {"--version"}, 0, "orvcheck " ORV_VERSION "\n", ""},
    UsageCase{"VersionAndMore", {"--version", "."}, 2, "", "usage: orvcheck DIR"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
