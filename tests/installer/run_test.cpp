// The installer driven by a script on either host (installer_run.h): what
// it prints, what it makes and removes, and the bytes of orvand.cfg,
// install.bat and orvwrap.bat. Natively the logging interpreter's record
// shows the commands as well.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/installer/dialogue.h"
#include "tests/installer/installer_run.h"
#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

namespace {

using harness::read_file;
using harness::visible;
using namespace installer_test;
using namespace stage_files;

// Runs the installer with scripted answers and compares its output, the directories it makes and
// the bytes of its files with what the same answers should give. Tests that loop over independent
// cases call start_afresh() first, so that nothing left by one case can satisfy the next; the
// second-run test leaves that out because it needs the earlier files. Commands are compared only
// where logs_commands() is true, and elsewhere the effects on disk must show what ran.
// is_directory is false for a missing path as well as for a plain file, so it serves both kinds of
// check.
bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(InstallerRun, MakesTheSignatureDirectoryRemovesOlderWrappersAndWritesTheFiles) {
    // The parent comes first, since mkdir makes one level only. The path matches the answer "bbs"
    // below, under which the installer looks for exec\orvwrap.bat.
    mkdir(at("bbs").c_str(), 0777);
    mkdir(at("bbs/exec").c_str(), 0777);
    harness::write_file(at("bbs/exec/orvwrap.bat"), "old wrapper\r\n");
    harness::write_file(at("orvwrap.bat"), "older wrapper\r\n");
    // Each file starts with old content because each is treated differently: the configuration and
    // the wrapper must lose theirs, while install.bat must keep its line and gain a block after
    // it.
    harness::write_file(at("orvand.cfg"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
    harness::write_file(at("install.bat"), "rem kept\r\n");

    harness::RunResult result = run_installer("y\r\nsigs\r\nbbs\r\nn\r\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(is_directory(at("sigs"))) << visible(result.out);
    EXPECT_FALSE(harness::exists(at("bbs/exec/orvwrap.bat")));
    EXPECT_EQ(visible(read_file(at("orvand.cfg"))), visible(expected_configuration("sigs", "bbs")));
    EXPECT_EQ(visible(read_file(at("install.bat"))), visible("rem kept\r\n" + expected_install_block("bbs", true)));
    EXPECT_EQ(visible(read_file(at("orvwrap.bat"))), visible(expected_wrapper()));
    // Without a terminal the progress row's placements show as line ends.
    const std::string nl = line_end();
    // After the text's own two dots come five more pairs, the same ten dots that a terminal shows
    // side by side in one row.
    EXPECT_NE(result.out.find("Storing information to configuration file.." + nl + ".." + nl + ".." + nl + ".." + nl +
                              ".." + nl + ".." + nl + "Done!" + nl),
              std::string::npos)
        << visible(result.out);
}

TEST_F(InstallerRun, ASecondRunAppendsToTheInstallScriptAndReplacesTheRest) {
    harness::write_file(at("install.bat"), "rem kept\r\n");
    // The runs share one directory, so each meets the files of the run before. The last answers
    // vary in form as well: "yes" counts as registered, "NO" as not.
    for (const std::vector<std::string>& answers : std::vector<std::vector<std::string>>{
             {"y", "sigs", "C:\\SBBS", "n"}, {"y", "other", "D:\\BBS", "yes"}, {"y", "sigs", "bbs", "NO"}})
        EXPECT_EQ(run_installer(lines(answers)).status, 0);
    // The blocks stand in the order of the runs, after the line that was there before. The flag is
    // true for "n" and "NO", false for "yes".
    EXPECT_EQ(visible(read_file(at("install.bat"))),
              visible("rem kept\r\n" + expected_install_block("C:\\SBBS", true) +
                      expected_install_block("D:\\BBS", false) + expected_install_block("bbs", true)));
    // The older wrapper is removed first: eighteen lines, not three times as many.
    EXPECT_EQ(visible(read_file(at("orvwrap.bat"))), visible(expected_wrapper()));
    // Only the third run's answers remain here, with no trace of the other two.
    EXPECT_EQ(visible(read_file(at("orvand.cfg"))), visible(expected_configuration("sigs", "bbs")));
}

TEST_F(InstallerRun, EndsAtOnceWhenTheReadyAnswerMeansNo) {
    for (const char* no : {"n", "N", "no", "No", "nO", "NO", "  n", "N   ", "  no  ", "\"No\"", "NO\r"}) {
        SCOPED_TRACE(std::string("typed [") + no + "]");
        start_afresh();
        // The answers after the no are there to be left unread: if the no were not recognised, the
        // run would go on with them and make "sigs".
        harness::RunResult result = run_installer(lines({no, "sigs", "bbs", "n"}));
        EXPECT_EQ(result.status, 0);
        if (logs_commands()) {
            EXPECT_TRUE(commands().empty());
        }
        EXPECT_FALSE(is_directory(at("sigs")));
        EXPECT_TRUE(installed_files().empty());
        std::string typed = no;
        // The output shows the answer with its blanks and quotes as typed, but without the CR that
        // ends "NO\r", so the expected text drops it too.
        if (!typed.empty() && typed.back() == '\r') typed.pop_back();
        // The whole output is compared, not searched, which also proves that no further question
        // or message follows the no.
        EXPECT_EQ(visible(result.out),
                  visible(joined(screen_1_opening, line_end()) + "Ready to proceed? " + typed + line_end()));
    }
}

TEST_F(InstallerRun, TheEndOfTheInputBeforeAnAnswerEndsLikeTheBreakKey) {
    const std::vector<std::string> all = {"y", "sigs", "bbs", "n"};
    // Indexed by the number of answers given: commands run as soon as their answer is in, mkdir
    // after the second and del after the third. With three answers both have run, yet no file is
    // written, as the last question is still open.
    const std::vector<std::vector<std::string>> ran = {
        {}, {}, {"mkdir sigs"}, {"mkdir sigs", "del bbs\\exec\\orvwrap.bat"}};
    for (std::size_t given = 0; given < all.size(); ++given) {
        SCOPED_TRACE(std::to_string(given) + " answers given");
        start_afresh();
        harness::RunResult result =
            run_installer(lines(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(given))));
        EXPECT_EQ(result.status, 0);
        if (logs_commands()) {
            EXPECT_EQ(commands(), ran[given]);
        }
        EXPECT_EQ(is_directory(at("sigs")), !ran[given].empty());
        EXPECT_TRUE(installed_files().empty());
        const std::string ending = "Break" + line_end() + "Press any key to end." + line_end();
        // Must stop the test here: on a shorter output the subtraction below would wrap round and
        // substr would throw.
        ASSERT_GE(result.out.size(), ending.size()) << visible(result.out);
        EXPECT_EQ(result.out.substr(result.out.size() - ending.size()), ending) << visible(result.out);
        // Running out of input must not be taken for an empty or malformed line, which would ask
        // again.
        EXPECT_EQ(result.out.find("Redo from start"), std::string::npos);
    }
}

// A directory answer with a character that the host's interpreter reads as
// more than text would give commands and an install script that do not do
// what they say: cmd.exe splits "del BBS&Tools\exec\orvwrap.bat" at the
// "&", and still shows "Installation is complete!"; it splits
// "del C:\A,B\exec\orvwrap.bat" at the comma, and del asks whether to
// delete all of C:\A; a CR from a script makes mkdir create "secret\rjunk"
// while the stages read "secret". Such an answer is refused with a line that
// says why, and the question comes again. doscmd, the native interpreter,
// reads only "%" (in install.bat) and the control bytes so.
TEST_F(InstallerRun, RefusesADirectoryThatTheInterpreterWouldMisread) {
    struct DirectoryCase {
        const char* name;
        std::string typed;
        bool signatures;           // typed for the signature directory, else for the BBS directory
        bool refused_natively;
        bool refused_on_win32;
        std::string answer = "";   // the answer in the typed line, when not the line itself
    };
    const std::vector<DirectoryCase> cases = {
        {"ampersand", "BBS&Tools", false, false, true},
        {"pipe", "sigs|x", true, false, true},
        {"redirections", "a<b>c", false, false, true},
        {"caret", "sigs^2", true, false, true},
        {"percent", "bbs%PATH%", false, true, true},
        {"comma, in quotes", "\"C:\\A,B\"", false, false, true, "C:\\A,B"},
        {"semicolon", "sigs;old", true, false, true},
        {"equals sign", "C:\\A=B", false, false, true},
        {"plus sign", "C:\\BBS+old", false, false, true},
        {"parentheses", "C:\\BBS (old)", true, false, true},
        {"carriage return", "secret\rjunk", true, true, true},
        {"tab", "a\tb", false, true, true},
        {"escape", "sigs\x1b[2J", true, true, true},
        {"blanks, dots, quotes and brackets", "My BBS.1 [x] !$#@'~{}", false, false, false},
    };
    const std::string refusal = harness::testing_win32_build()
                                    ? "A directory name must not hold , ; = + ( ) & | < > ^ % or a control character."
                                    : "A directory name must not hold % or a control character.";
    const std::string nl = line_end();
    for (const DirectoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        start_afresh();
        const bool refused = harness::testing_win32_build() ? c.refused_on_win32 : c.refused_natively;
        const std::string prompt = c.signatures ? "Enter the user directory name now: " : "Enter directory now: ";
        const std::string answer = c.answer.empty() ? c.typed : c.answer;
        std::vector<std::string> answers = {"y", c.signatures ? c.typed : "sigs"};
        if (!c.signatures) answers.push_back(c.typed);
        if (refused) answers.push_back(c.signatures ? "sigs" : "bbs");
        if (c.signatures) answers.push_back("bbs");
        answers.push_back("y");
        harness::RunResult result = run_installer(lines(answers));
        EXPECT_EQ(result.status, 0);
        std::string asked = prompt + c.typed + nl;
        std::string asked_again = asked + refusal + nl + prompt + (c.signatures ? "sigs" : "bbs") + nl;
        if (refused) {
            EXPECT_NE(result.out.find(asked_again), std::string::npos) << visible(result.out);
            EXPECT_EQ(visible(read_file(at("orvand.cfg"))), visible(expected_configuration("sigs", "bbs")));
            EXPECT_EQ(visible(read_file(at("install.bat"))), visible(expected_install_block("bbs", false)));
            if (logs_commands()) {
                EXPECT_EQ(commands(), expected_commands("sigs", "bbs"));
            }
        } else {
            EXPECT_NE(result.out.find(asked), std::string::npos) << visible(result.out);
            EXPECT_EQ(result.out.find(refusal), std::string::npos) << visible(result.out);
            std::string signatures = c.signatures ? answer : "sigs", bbs = c.signatures ? "bbs" : answer;
            EXPECT_EQ(visible(read_file(at("orvand.cfg"))), visible(expected_configuration(signatures, bbs)));
        }
    }
}

// The longest commands are "mkdir " and the signature directory, and "del ",
// the BBS directory and "\exec\orvwrap.bat"; the interpreter takes 124
// characters after "/C ". Natively, as under DOS, a longer one ends the
// installer when it comes: a signature directory of 119 characters before
// any file is written, a BBS directory of 104 after the signature directory
// was made. On Win32 such an answer is refused when it is typed, with the
// longest length it may have, and the question comes again: the sysop's
// 110-character BBS directory no longer ends the installer half-way.
TEST_F(InstallerRun, ADirectoryTooLongForItsCommandIsRefusedOnWin32AndEndsTheInstallerNatively) {
    struct LongCase {
        std::string signatures;
        std::string bbs;
        const char* refusal;  // empty: the answers fit
    };
    const std::string s118(118, 's'), s119(119, 's'), b103(103, 'b'), b104(104, 'b');
    const std::vector<LongCase> cases = {
        {s118, "bbs", ""},
        {s119, "bbs", "A directory name must not be longer than 118 characters."},
        {"sigs", b103, ""},
        {"sigs", b104, "A directory name must not be longer than 103 characters."},
        {"sigs", "C:\\" + std::string(107, 'b'), "A directory name must not be longer than 103 characters."},
    };
    const std::string nl = line_end();
    for (const LongCase& c : cases) {
        SCOPED_TRACE("signatures " + std::to_string(c.signatures.size()) + ", bbs " + std::to_string(c.bbs.size()));
        start_afresh();
        const bool too_long = *c.refusal != '\0';
        const bool signatures_too_long = too_long && c.signatures.size() > 100;
        std::vector<std::string> answers = {"y", c.signatures};
        if (signatures_too_long) answers.push_back("sigs");
        answers.push_back(c.bbs);
        if (too_long && !signatures_too_long) answers.push_back("bbs");
        answers.push_back("n");
        harness::RunResult result = run_installer(lines(answers));
        EXPECT_EQ(result.status, 0);
        auto files = installed_files();
        if (!too_long) {
            EXPECT_TRUE(is_directory(at(c.signatures)));
            EXPECT_EQ(files["orvand.cfg"], expected_configuration(c.signatures, c.bbs));
            if (logs_commands()) {
                EXPECT_EQ(commands(), expected_commands(c.signatures, c.bbs));
            }
            EXPECT_EQ(result.out.find("must not be longer"), std::string::npos) << visible(result.out);
        } else if (harness::testing_win32_build()) {
            const std::string prompt = signatures_too_long ? "Enter the user directory name now: " : "Enter directory now: ";
            const std::string fitting = signatures_too_long ? "sigs" : "bbs";
            EXPECT_NE(result.out.find(prompt + (signatures_too_long ? c.signatures : c.bbs) + nl + c.refusal + nl + prompt +
                                      fitting + nl),
                      std::string::npos)
                << visible(result.out);
            EXPECT_EQ(files["orvand.cfg"], expected_configuration("sigs", "bbs"));
            EXPECT_EQ(files["install.bat"], expected_install_block("bbs", true));
        } else {
            if (logs_commands()) {
                EXPECT_EQ(commands(), signatures_too_long ? std::vector<std::string>{} : std::vector<std::string>{"mkdir sigs"});
            }
            EXPECT_EQ(is_directory(at("sigs")), !signatures_too_long);
            EXPECT_TRUE(files.empty()) << "no file may be written before the error";
            EXPECT_NE(result.out.find(nl + "Error: command too long: more than 124 characters" + nl +
                                      "Press any key to end." + nl),
                      std::string::npos)
                << visible(result.out);
        }
    }
}

}  // namespace
