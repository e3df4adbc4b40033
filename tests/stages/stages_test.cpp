// The six stages as black boxes: files in, then the bytes of every file,
// the exit status and the silence of both output streams.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

using harness::TempDir;
using harness::visible;
using stage_files::absent;
using stage_files::Files;
using stage_files::put_files;
using stage_files::with;

namespace {

const std::string Z(1, '\x1a');
const std::string& header = stage_files::tagline_header();

// The stage directory of a normal message, with a drop file that goes on
// after the user name as the BBS's does.
const Files usual = with(stage_files::usual_stage_directory(), {{"chain.txt", "1\r\nBob\r\nmore lines\r\n"}});

// The usual stage directory with a tagline file from which every draw but 0
// appends a tagline.
const Files drawable = with(usual, {{"taglines.orv", stage_files::empty_taglines()}});

struct StageCase {
    const char* title;
    std::vector<const char*> programs;  // run one after another
    Files before;
    Files changed;          // files that differ afterwards; all others stay
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const StageCase& c, std::ostream* out) { *out << c.title; }

std::string sample_message() {
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + " of a message that spans several blocks.\r\n";
    return text;
}

const std::vector<StageCase>& cases() {
    static const std::vector<StageCase> table = {
        // The message copy stage.
        {"orvcopy appends the message", {"orvcopy"}, usual, {{"i.msg", "Hello\r\nWorld\r\n"}}},
        {"orvcopy without a message makes no work file", {"orvcopy"}, with(usual, {{"input.msg", absent}}), {}},
        {"orvcopy without a message leaves the work file", {"orvcopy"},
         with(usual, {{"input.msg", absent}, {"i.msg", "old\r\n"}}), {}},
        {"orvcopy of an empty message makes an empty work file", {"orvcopy"}, with(usual, {{"input.msg", ""}}),
         {{"i.msg", ""}}},
        {"orvcopy ends a last line", {"orvcopy"}, with(usual, {{"input.msg", "Hello\r\nWorld"}}),
         {{"i.msg", "Hello\r\nWorld\r\n"}}},
        {"orvcopy keeps empty lines in place", {"orvcopy"}, with(usual, {{"input.msg", "a\r\n\r\n\r\nb\r\n"}}),
         {{"i.msg", "a\r\n\r\n\r\nb\r\n"}}},
        {"orvcopy keeps bare LFs inside the line", {"orvcopy"}, with(usual, {{"input.msg", "a\nb\nc\n"}}),
         {{"i.msg", "a\nb\nc\n\r\n"}}},
        {"orvcopy turns a lone CR into CR LF and drops NUL", {"orvcopy"},
         with(usual, {{"input.msg", std::string("a\rb\0c\r\n", 7)}}), {{"i.msg", "a\r\nbc\r\n"}}},
        {"orvcopy stops at a Ctrl-Z", {"orvcopy"}, with(usual, {{"input.msg", "Hi\r\n" + Z + "junk\r\n"}}),
         {{"i.msg", "Hi\r\n"}}},
        {"orvcopy copies a long line whole", {"orvcopy"}, with(usual, {{"input.msg", std::string(300, 'x') + "\r\n"}}),
         {{"i.msg", std::string(300, 'x') + "\r\n"}}},
        {"orvcopy copies a message of several blocks", {"orvcopy"}, with(usual, {{"input.msg", sample_message()}}),
         {{"i.msg", sample_message()}}},
        {"orvcopy extends a work file after its text", {"orvcopy"}, with(usual, {{"i.msg", "old\r\n"}}),
         {{"i.msg", "old\r\nHello\r\nWorld\r\n"}}},
        {"orvcopy writes over a last Ctrl-Z", {"orvcopy"}, with(usual, {{"i.msg", "old\r\n" + Z}}),
         {{"i.msg", "old\r\nHello\r\nWorld\r\n"}}},
        {"orvcopy keeps the lines before one that is too long", {"orvcopy"},
         with(usual, {{"input.msg", "ok\r\n" + std::string(32768, 'L') + "\r\nnever\r\n"}}), {{"i.msg", "ok\r\n"}}},
        {"orvcopy appends to a work file spelt in capitals", {"orvcopy"}, with(usual, {{"I.MSG", "old\r\n"}}),
         {{"I.MSG", "old\r\nHello\r\nWorld\r\n"}}},
        {"orvcopy twice appends the message twice", {"orvcopy", "orvcopy"}, usual,
         {{"i.msg", "Hello\r\nWorld\r\nHello\r\nWorld\r\n"}}},

        // The work-file opener.
        {"orvtouch makes an empty work file", {"orvtouch"}, usual, {{"i.msg", ""}}},
        {"orvtouch leaves a work file as it is", {"orvtouch"}, with(usual, {{"i.msg", "text\r\n" + Z + "tail"}}), {}},
        {"orvtouch without a drop file", {"orvtouch"}, with(usual, {{"chain.txt", absent}}), {{"i.msg", ""}}},
        {"orvtouch with a one-line drop file", {"orvtouch"}, with(usual, {{"chain.txt", "1\r\n"}}), {{"i.msg", ""}}},
        {"orvtouch without a configuration file", {"orvtouch"}, with(usual, {{"orvand.cfg", absent}}),
         {{"i.msg", ""}}},

        // The first stage.
        {"orvpre changes nothing", {"orvpre"}, usual, {}},
        {"orvpre without a drop file", {"orvpre"}, with(usual, {{"chain.txt", absent}}), {}},
        {"orvpre with a three-line configuration", {"orvpre"}, with(usual, {{"orvand.cfg", "a\r\nb\r\nc\r\n"}}), {}},

        // The signature stages.
        {"orvpen2 appends the .ans signature", {"orvpen2"}, usual, {{"i.msg", "\x01" "CBob's colour sig\r\n"}}},
        {"orvpen5 appends the plain signature", {"orvpen5"}, usual, {{"i.msg", "Bob, plain\r\n"}}},
        {"orvpen2 then orvpen5 after the message", {"orvcopy", "orvpen2", "orvpen5"}, usual,
         {{"i.msg", "Hello\r\nWorld\r\n\x01" "CBob's colour sig\r\nBob, plain\r\n"}}},
        {"orvpen2 without a signature file", {"orvpen2"}, with(usual, {{"sigs/Bob.ans", absent}}), {{"i.msg", ""}}},
        {"orvpen5 keeps the work file when there is no signature", {"orvpen5"},
         with(usual, {{"sigs/Bob", absent}, {"i.msg", "msg\r\n"}}), {}},
        {"orvpen2 of an empty signature", {"orvpen2"}, with(usual, {{"sigs/Bob.ans", ""}}), {{"i.msg", ""}}},
        {"orvpen5 ends a last line and keeps blank lines", {"orvpen5"},
         with(usual, {{"sigs/Bob", "one\r\n\r\ntwo\r\nthree"}}), {{"i.msg", "one\r\n\r\ntwo\r\nthree\r\n"}}},
        {"orvpen5 stops at a Ctrl-Z", {"orvpen5"}, with(usual, {{"sigs/Bob", "one\r\ntw" + Z + "o\r\n"}}),
         {{"i.msg", "one\r\ntw\r\n"}}},
        {"orvpen2 keeps trailing blanks of the user name", {"orvpen2"},
         with(usual, {{"chain.txt", "1\r\nBob  \r\n"}, {"sigs/Bob  .ans", "blanks\r\n"}}), {{"i.msg", "blanks\r\n"}}},
        {"orvpen2 adds one backslash after a directory that ends in one", {"orvpen2"},
         with(usual, {{"orvand.cfg", "sigs\\\r\nr\r\nb\r\nn\r\n"}}), {{"i.msg", "\x01" "CBob's colour sig\r\n"}}},
        // An empty signature directory leaves the name "\" and the user name,
        // at the root of the drive, never in the stage directory: its files of
        // the user's name are no signatures. The caller's text stays.
        {"an empty signature directory appends no signature and keeps the text",
         {"orvpre", "orvcopy", "orvtouch", "orvpen2", "orvpen5"},
         with(usual, {{"orvand.cfg", "\r\nr\r\nb\r\nn\r\n"}, {"Bob.ans", "not a signature\r\n"},
                      {"Bob", "not a signature\r\n"}}),
         {{"i.msg", "Hello\r\nWorld\r\n"}}},
        {"orvpen2 finds nothing for an empty user name", {"orvpen2"},
         with(usual, {{"chain.txt", "1\r\n\r\n"}, {"sigs/.ans", "not a signature\r\n"}}), {{"i.msg", ""}}},
        {"orvpen5 finds nothing for an empty user name", {"orvpen5"}, with(usual, {{"chain.txt", "1\r\n\r\n"}}),
         {{"i.msg", ""}}},
        {"orvpen5 refuses a name that leaves the directory (backslash)", {"orvpen5"},
         with(usual, {{"chain.txt", "1\r\n..\\orvand.cfg\r\n"}}), {{"i.msg", ""}}},
        {"orvpen5 refuses a name that leaves the directory (slash)", {"orvpen5"},
         with(usual, {{"chain.txt", "1\r\n../orvand.cfg\r\n"}}), {{"i.msg", ""}}},
        // The signature directory holds a file of the name that the drive name
        // joins to, as a POSIX disk can; both hosts reach it by that name.
        {"orvpen5 refuses a drive name", {"orvpen5"},
         with(usual, {{"chain.txt", "1\r\nC:orvand.cfg\r\n"}, {"sigs/C:orvand.cfg", "not a signature\r\n"}}),
         {{"i.msg", ""}}},
        {"orvpen5 refuses the name ..", {"orvpen5"}, with(usual, {{"chain.txt", "1\r\n..\r\n"}}), {{"i.msg", ""}}},
        // orvpen5 joins "." and ".." to a directory, which is never read;
        // orvpen2's extension makes of them names that a file can have.
        {"orvpen2 refuses the name .", {"orvpen2"},
         with(usual, {{"chain.txt", "1\r\n.\r\n"}, {"sigs/..ans", "not a signature\r\n"}}), {{"i.msg", ""}}},
        {"orvpen2 refuses the name ..", {"orvpen2"},
         with(usual, {{"chain.txt", "1\r\n..\r\n"}, {"sigs/...ans", "not a signature\r\n"}}), {{"i.msg", ""}}},
        {"orvpen2 reads no device named by the caller", {"orvpen2"}, with(usual, {{"chain.txt", "1\r\nnul\r\n"}}),
         {{"i.msg", ""}}},
        {"orvpen2 with a one-line drop file", {"orvpen2"}, with(usual, {{"chain.txt", "1\r\n"}}), {{"i.msg", ""}}},
        {"orvpen2 without a configuration file", {"orvpen2"}, with(usual, {{"orvand.cfg", absent}}), {{"i.msg", ""}}},
        {"orvpen2 twice appends twice", {"orvpen2", "orvpen2"}, usual,
         {{"i.msg", "\x01" "CBob's colour sig\r\n\x01" "CBob's colour sig\r\n"}}},

        // The tagline stage, where the pick fails whatever the draw. A row whose
        // fault lies in another file, or in the tagline file's first byte, has
        // a tagline file of 250 lines behind it, so that a stage that got past
        // the fault would append a tagline on every draw but 0.
        {"orvmotto without a configuration file", {"orvmotto"}, with(drawable, {{"orvand.cfg", absent}}), {}},
        {"orvmotto with a three-line configuration", {"orvmotto"},
         with(drawable, {{"orvand.cfg", "a\r\nb\r\nc\r\n"}}), {}},
        {"orvmotto with a one-line drop file", {"orvmotto"}, with(drawable, {{"chain.txt", "1\r\n"}}), {}},
        {"orvmotto without a tagline file", {"orvmotto"}, usual, {}},
        {"orvmotto with an empty tagline file", {"orvmotto"}, with(usual, {{"taglines.orv", ""}, {"i.msg", "m\r\n"}}),
         {}},
        {"orvmotto with a tagline file that begins with Ctrl-Z", {"orvmotto"},
         with(drawable, {{"taglines.orv", Z + stage_files::empty_taglines()}}), {}},
    };
    return table;
}

std::map<std::string, std::string> expected_files(const StageCase& c) {
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : with(c.before, c.changed))
        if (bytes) expected[name] = *bytes;
    return expected;
}

std::string describe(const std::map<std::string, std::string>& files) {
    std::string text;
    for (const auto& [name, bytes] : files) text += name + " = \"" + visible(bytes) + "\"\n";
    return text;
}

void run_quietly(const char* program, const TempDir& dir, const std::string& title) {
    harness::RunResult result = harness::run_program(program, dir.path());
    EXPECT_EQ(result.status, 0) << title << ": " << program;
    EXPECT_EQ(result.out, "") << title << ": " << program;
    EXPECT_EQ(result.err, "") << title << ": " << program;
}

class StageTable : public testing::TestWithParam<StageCase> {};

TEST_P(StageTable, FilesAfterwards) {
    const StageCase& c = GetParam();
    TempDir dir;
    put_files(dir, c.before);
    for (const char* program : c.programs) run_quietly(program, dir, c.title);
    EXPECT_EQ(describe(harness::snapshot(dir.path())), describe(expected_files(c))) << c.title;
}

std::string case_name(const testing::TestParamInfo<StageCase>& info) {
    std::string name;
    for (const char* p = info.param.title; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Stages, StageTable, testing::ValuesIn(cases()), case_name);

// The list that the tests run and look for is the chain's; each of its
// stages is a line of the tests' own wrapper text, in the wrapper's order.
TEST(Stages, TheStageProgramsAreLinesOfTheWrapperInItsOrder) {
    const std::string& wrapper = stage_files::expected_wrapper();
    std::size_t after = 0;
    for (const std::string& stage : stage_files::stage_programs()) {
        std::size_t at = wrapper.find("\r\n" + stage + "\r\n", after);
        ASSERT_NE(at, std::string::npos) << stage << " is no line of the wrapper after the stage before it";
        after = at + 2;
    }
}

TEST(Stages, ReadOnlyWorkFileIsLeftAlone) {
    for (const char* program : {"orvcopy", "orvpen2", "orvtouch"}) {
        TempDir dir;
        put_files(dir, with(usual, {{"i.msg", "kept\r\n"}}));
        ASSERT_EQ(chmod((dir / "i.msg").c_str(), 0444), 0);
        run_quietly(program, dir, "read-only work file");
        EXPECT_EQ(harness::read_file(dir / "i.msg"), "kept\r\n") << program;
    }
}

TEST(Stages, SignatureThatIsNoFileIsNeverRead) {
    struct Case {
        const char* title;
        int (*make)(const std::string& path);  // a descriptor to close after the run, or -1
        bool posix_only;
    } cases[] = {
        {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0755); return -1; }, false},
        {"a link to /dev/zero", [](const std::string& p) { symlink("/dev/zero", p.c_str()); return -1; }, false},
        // Held open for writing with a line in it, which a stage that read
        // the FIFO would append.
        {"a FIFO with a line in it", [](const std::string& p) {
             EXPECT_EQ(mkfifo(p.c_str(), 0644), 0);
             int fd = open(p.c_str(), O_RDWR | O_NONBLOCK);
             EXPECT_EQ(write(fd, "leaked\r\n", 8), 8);
             return fd;
         }, true},
    };
    for (const Case& c : cases) {
        if (c.posix_only && harness::testing_win32_build()) continue;
        TempDir dir;
        put_files(dir, with(usual, {{"sigs/Bob.ans", absent}, {"i.msg", "msg\r\n"}}));
        int held = c.make(dir / "sigs/Bob.ans");
        // A stage that read the FIFO would wait on it: the harness's time
        // limit ends it. Wine's start alone takes seconds when the suite
        // loads the machine, so the limit is the harness's own.
        harness::RunResult result = harness::run_program("orvpen2", dir.path());
        if (held >= 0) close(held);
        EXPECT_EQ(result.status, 0) << c.title;
        EXPECT_EQ(result.out + result.err, "") << c.title;
        EXPECT_EQ(harness::read_file(dir / "i.msg"), "msg\r\n") << c.title;
    }
}

// A tagline file whose line n is "Tagline n", with `count` lines.
std::string numbered_taglines(int count) { return stage_files::numbered_lines(count, "Tagline"); }

// The tagline stage's test build with its clock set to `time` (HH:MM:SS.hh).
void run_tagline_stage_at(const char* time, const TempDir& dir, const std::string& title) {
    harness::RunOptions options;
    options.environment = {std::string("ORV_TIME_OF_DAY=") + time};
    harness::RunResult result = harness::run_program("test_orvmotto", dir.path(), {}, options);
    EXPECT_EQ(result.status, 0) << title << " at " << time;
    EXPECT_EQ(result.out + result.err, "") << title << " at " << time;
}

// `count` different times of day spread over the whole day, so that each
// run at one of them makes a draw of its own, as runs minutes apart do.
// Runs by the host's clock would follow one another within a few
// hundredths of a second and share their draws, and a draw of 0 in a
// shared hundredth would take about ten blocks with it. None of the first
// 40 of these times draws 0, so every run at them appends its block.
std::vector<std::string> times_over_the_day(int count) {
    std::vector<std::string> times;
    for (int i = 0; i < count; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.%02d", (i * 7 + 5) % 24, (i * 13 + 11) % 60, (i * 29 + 3) % 60,
                      (i * 37 + 17) % 100);
        times.push_back(time);
    }
    return times;
}

TEST(Tagline, AppendsOneBlockWithALineOfTheFirst250) {
    TempDir dir;
    put_files(dir, with(usual, {{"taglines.orv", numbered_taglines(300)}}));
    const int runs = harness::testing_win32_build() ? 12 : 40;
    const std::vector<std::string> times = times_over_the_day(runs);
    for (const std::string& time : times) run_tagline_stage_at(time.c_str(), dir, "numbered taglines");
    // Every block is an empty line and the header with one tagline, each
    // appended after the blocks before it.
    std::string work = harness::read_file(dir / "i.msg");
    std::regex block("\r\n" + std::regex_replace(header, std::regex(R"([.*])"), R"(\$&)") + "Tagline ([0-9]+)\r\n");
    int blocks = 0;
    std::set<int> drawn;
    std::string rest = work;
    std::smatch m;
    while (std::regex_search(rest, m, block) && m.position(0) == 0) {
        int n = std::stoi(m[1]);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 250) << "lines after the 250th are never drawn; drawn at " << times[static_cast<std::size_t>(blocks)];
        drawn.insert(n);
        rest = m.suffix();
        ++blocks;
    }
    EXPECT_EQ(visible(rest), "") << "only whole tagline blocks";
    EXPECT_EQ(blocks, runs) << "one block for every run";
    // Different times of day draw different lines.
    EXPECT_GE(drawn.size(), static_cast<std::size_t>(runs * 3 / 4));
}

// Times of day and the draw each gives, found once from the generator that
// the tagline stage documents (SplitMix64 of the hundredths since midnight,
// its top 53 bits as the fraction, times 250 rounded half to even) and
// checked by a separate computation in exact fractions.
struct PinnedTime {
    const char* time;
    int draw;
};
constexpr PinnedTime noon{"12:00:00.00", 193};
constexpr PinnedTime midnight{"00:00:00.00", 221};
constexpr PinnedTime last_hundredth{"23:59:59.99", 139};
constexpr PinnedTime draws_0{"12:00:00.91", 0};
constexpr PinnedTime draws_1{"12:00:04.37", 1};
constexpr PinnedTime draws_100{"12:00:02.82", 100};
constexpr PinnedTime draws_101{"12:00:00.30", 101};
constexpr PinnedTime draws_250{"12:00:07.79", 250};

std::string block_of(const std::string& tagline) { return "\r\n" + header + tagline + "\r\n"; }

TEST(Tagline, TheTimeOfDayPicksItsLine) {
    struct Case {
        const char* title;
        PinnedTime at;
        std::string taglines;
        std::optional<std::string> work_before;
        std::optional<std::string> work_after;  // absent: no work file afterwards
    } cases[] = {
        {"noon", noon, numbered_taglines(300), absent, block_of("Tagline 193")},
        {"midnight", midnight, numbered_taglines(300), absent, block_of("Tagline 221")},
        {"the last hundredth of a day", last_hundredth, numbered_taglines(300), absent, block_of("Tagline 139")},
        {"a draw of 1 takes the first line", draws_1, numbered_taglines(300), absent, block_of("Tagline 1")},
        {"a draw of 250 takes line 250", draws_250, numbered_taglines(300), absent, block_of("Tagline 250")},
        {"a draw of 250 in a file of exactly 250 lines", draws_250, numbered_taglines(250), absent,
         block_of("Tagline 250")},
        {"an old work file is appended to", noon, numbered_taglines(250), "old\r\n" + Z,
         "old\r\n" + block_of("Tagline 193")},
        {"a draw of 0 makes no work file", draws_0, numbered_taglines(300), absent, absent},
        {"a draw of 0 leaves the work file", draws_0, numbered_taglines(300), "msg\r\n", "msg\r\n"},
        {"a draw of 1 in a one-line file", draws_1, "only\r\n", absent, block_of("only")},
        {"a draw of 250 in a file of 249 lines", draws_250, numbered_taglines(249), "msg\r\n", "msg\r\n"},
        {"a draw beyond a short file makes no work file", noon, numbered_taglines(10), absent, absent},
        {"a draw of 1 in an empty file", draws_1, "", "msg\r\n", "msg\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        put_files(dir, with(usual, {{"taglines.orv", c.taglines}, {"i.msg", c.work_before}}));
        run_tagline_stage_at(c.at.time, dir, c.title);
        std::string shown = harness::exists(dir / "i.msg") ? visible(harness::read_file(dir / "i.msg")) : "absent";
        EXPECT_EQ(shown, c.work_after ? visible(*c.work_after) : "absent") << c.title << ": draw " << c.at.draw;
    }
}

TEST(Tagline, TheSameTimeOfDayPicksTheSameLineAgain) {
    TempDir dir;
    put_files(dir, with(usual, {{"taglines.orv", numbered_taglines(250)}}));
    for (int run = 0; run < 2; ++run) run_tagline_stage_at(midnight.time, dir, "two runs at one time");
    EXPECT_EQ(visible(harness::read_file(dir / "i.msg")), visible(block_of("Tagline 221") + block_of("Tagline 221")));
}

TEST(Tagline, WritesTheChosenLineUnchanged) {
    struct Case {
        const char* title;
        std::string tagline;
    } cases[] = {{"an empty tagline", ""},
                 {"a tagline with its own codes", "\x01" "Ccyan\x01N text  "},
                 {"a tagline with a bare LF inside", "two\nparts"}};
    for (const Case& c : cases) {
        // Line 193 is the one that noon draws; the others differ from it.
        std::string file;
        for (int n = 1; n <= 250; ++n) file += (n == noon.draw ? c.tagline : "other " + std::to_string(n)) + "\r\n";
        TempDir dir;
        put_files(dir, with(usual, {{"taglines.orv", file}}));
        run_tagline_stage_at(noon.time, dir, c.title);
        ASSERT_TRUE(harness::exists(dir / "i.msg")) << c.title;
        EXPECT_EQ(visible(harness::read_file(dir / "i.msg")), visible(block_of(c.tagline))) << c.title;
    }
}

TEST(Tagline, ShortFileAppendsOnlyItsOwnLines) {
    // 100 lines before a Ctrl-Z: the file is 100 lines long, whatever follows.
    const std::string taglines = numbered_taglines(100) + Z + numbered_taglines(250);
    struct Case {
        PinnedTime at;
        std::string appended;
    } cases[] = {
        {draws_1, block_of("Tagline 1")},
        {draws_100, block_of("Tagline 100")},
        {draws_101, ""},
        {noon, ""},
        {draws_250, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        put_files(dir, with(usual, {{"taglines.orv", taglines}, {"i.msg", "msg\r\n"}}));
        run_tagline_stage_at(c.at.time, dir, "short tagline file");
        EXPECT_EQ(visible(harness::read_file(dir / "i.msg")), visible("msg\r\n" + c.appended)) << "draw " << c.at.draw;
    }
}

// The signature stages over the caller Ada's two signatures, and the user
// name that the drop file gives them. The runs get LC_ALL=C.UTF-8,
// which gives Wine the OEM code page 437 and UTF-8 host names whatever the
// machine's locale (de_DE gives 850, ru_RU 866).
const Files ada = with(usual, {{"sigs/Ada Lovell.ans", "colour\r\n"}, {"sigs/Ada Lovell", "plain\r\n"},
                               {"i.msg", "msg\r\n"}});

// Runs `program` with `user_name` on line 2 of the drop file; the work file
// afterwards. `make` may lay out more before the run. A stage that appended
// without end would meet a file-size limit natively; under Wine the limit
// would reach a wineserver that the run starts, so there only the timeout
// ends it, a long one, since a Wine start can take many seconds.
std::string work_file_after(const char* program, const std::string& user_name, const Files& files,
                            const std::string& title, void (*make)(const TempDir& dir) = nullptr) {
    TempDir dir;
    put_files(dir, with(files, {{"chain.txt", "1\r\n" + user_name + "\r\n"}}));
    if (make) make(dir);
    std::vector<std::string> command = harness::program_command(program);
    if (!harness::testing_win32_build()) command.insert(command.begin(), {"prlimit", "--fsize=1000000", "--"});
    harness::RunOptions options;
    options.dir = dir.path();
    options.environment = {"LC_ALL=C.UTF-8"};
    if (harness::testing_win32_build())
        for (const std::string& entry : harness::wine_environment()) options.environment.push_back(entry);
    harness::RunResult result = harness::run(command, options);
    EXPECT_EQ(result.status, 0) << title;
    EXPECT_EQ(result.out + result.err, "") << title;
    return harness::exists(dir / "i.msg") ? harness::read_file(dir / "i.msg") : "absent";
}

// Which file a user name reaches: the caller's own signature, spelt as the
// name is in any letter case, and no other. Win32 strips a tail of dots and
// blanks and knows short names, so its expectation may differ.
TEST(SignatureNames, ReachTheCallersOwnFileOnly) {
    struct Case {
        const char* title;
        const char* program;
        std::string user_name;
        Files more;
        std::string posix;  // appended natively
        std::string win32;  // appended under Wine
    } cases[] = {
        {"the colour signature", "orvpen2", "Ada Lovell", {}, "colour\r\n", "colour\r\n"},
        {"the plain signature", "orvpen5", "Ada Lovell", {}, "plain\r\n", "plain\r\n"},
        {"a capital user name, colour", "orvpen2", "ADA LOVELL", {}, "colour\r\n", "colour\r\n"},
        {"a capital user name, plain", "orvpen5", "ADA LOVELL", {}, "plain\r\n", "plain\r\n"},
        {"a capital user name with both ends of the alphabet", "orvpen5", "LIZ ZANE", {{"sigs/Liz Zane", "liz\r\n"}},
         "liz\r\n", "liz\r\n"},
        {"a name with the colour extension", "orvpen5", "Ada Lovell.ans", {}, "", ""},
        {"a name with the colour extension in capitals", "orvpen5", "ADA LOVELL.ANS", {}, "", ""},
        {"a tail dot", "orvpen5", "Ada Lovell.", {}, "", ""},
        {"a tail of dots and blanks", "orvpen5", "Ada Lovell. .", {}, "", ""},
        {"the colour extension and a tail dot", "orvpen5", "Ada Lovell.ans.", {}, "", ""},
        {"a tail blank names the caller's own file", "orvpen5", "Ada Lovell ",
         {{"sigs/Ada Lovell ", "own\r\n"}}, "own\r\n", ""},
        {"a byte above 127: OEM on Win32, the byte itself on POSIX", "orvpen5", "J\x94rg",
         {{"sigs/J\x94rg", "byte\r\n"}, {"sigs/J\xc3\xb6rg", "oem\r\n"}, {"sigs/J\xe2\x80\x9drg", "ansi\r\n"}},
         "byte\r\n", "oem\r\n"},
    };
    for (const Case& c : cases) {
        const std::string& appended = harness::testing_win32_build() ? c.win32 : c.posix;
        EXPECT_EQ(visible(work_file_after(c.program, c.user_name, with(ada, c.more), c.title)),
                  visible("msg\r\n" + appended))
            << c.title;
    }
}

// Names that differ only in case, laid out on a POSIX disk (under Wine the
// choice among them would be Wine's own). None of them is taken unless one
// is spelt exactly as asked: a caller never gets another caller's file, and
// a stage makes its own work file beside twins it cannot tell apart.
TEST(CaseTwins_posix, AreNoneOfThemUnlessOneIsExact) {
    const Files twins = with(ada, {{"sigs/ADA", "upper\r\n"}, {"sigs/ada", "lower\r\n"}});
    EXPECT_EQ(visible(work_file_after("orvpen5", "Ada", twins, "none exact")), visible("msg\r\n"));
    EXPECT_EQ(visible(work_file_after("orvpen5", "ada", twins, "one exact")), visible("msg\r\nlower\r\n"));

    TempDir dir;
    const Files work_twins = {{"I.MSG", "one\r\n"}, {"I.Msg", "two\r\n"}};
    put_files(dir, with(usual, work_twins));
    run_quietly("orvcopy", dir, "work file twins");
    Files after = with(usual, with(work_twins, {{"i.msg", "Hello\r\nWorld\r\n"}}));
    EXPECT_EQ(describe(harness::snapshot(dir.path())), describe(expected_files({"work file twins", {}, after, {}})));
}

// The work file is never read as a signature, by whatever name or link it
// is reached; it would be appended to itself until the disk is full. Other
// files of the stage directory are not refused: a signature directory that
// is the stage directory is the sysop's slip, and orvcheck fails it.
TEST(SignatureNames, TheWorkFileIsNeverItsOwnSignature) {
    const Files here = with(ada, {{"orvand.cfg", ".\r\nr\r\nb\r\nn\r\n"}});
    struct Case {
        const char* title;
        const char* program;
        std::string user_name;
        Files files;
        void (*make)(const TempDir& dir);
        std::string appended;
    } cases[] = {
        {"signature directory . and user i.msg", "orvpen5", "i.msg", here, nullptr, ""},
        {"the same in capitals", "orvpen5", "I.MSG", here, nullptr, ""},
        {"a signature directory that leads back", "orvpen5", "i.msg",
         with(ada, {{"orvand.cfg", "sigs\\..\r\nr\r\nb\r\nn\r\n"}}), nullptr, ""},
        {"a hard link to the work file", "orvpen5", "Bob", ada,
         [](const TempDir& dir) { ASSERT_EQ(link((dir / "i.msg").c_str(), (dir / "sigs/Bob").c_str()), 0); }, ""},
        {"a symbolic link to the work file", "orvpen2", "Bob", ada,
         [](const TempDir& dir) { ASSERT_EQ(symlink("../i.msg", (dir / "sigs/Bob.ans").c_str()), 0); }, ""},
        // Under Wine the stage takes a link of another name for another
        // name's file, as it does a short name; a link of the work file's own
        // name is left to the file's identity.
        {"a symbolic link of the work file's name", "orvpen5", "i.msg", ada,
         [](const TempDir& dir) { ASSERT_EQ(symlink("../i.msg", (dir / "sigs/i.msg").c_str()), 0); }, ""},
        {"the configuration file is read as any signature", "orvpen5", "orvand.cfg", here, nullptr,
         ".\r\nr\r\nb\r\nn\r\n"},
    };
    for (const Case& c : cases) {
        Files files = with(c.files, {{"sigs/Bob", absent}, {"sigs/Bob.ans", absent}});
        EXPECT_EQ(visible(work_file_after(c.program, c.user_name, files, c.title, c.make)),
                  visible("msg\r\n" + c.appended))
            << c.title;
    }
}

// Wine's 8.3 short name of `name` in the folder `sub` of `dir`: the short
// name column of "dir /x"; empty when it shows none.
std::string short_name_of(const TempDir& dir, const std::string& sub, const std::string& name) {
    harness::RunOptions options;
    options.dir = dir.path();
    options.environment = harness::wine_environment();
    std::string listing = harness::run({"wine", "cmd", "/c", "dir", "/x", sub}, options).out;
    std::size_t start = 0;
    for (std::size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = listing.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() <= name.size() || line.compare(line.size() - name.size() - 1, std::string::npos, " " + name) != 0)
            continue;
        std::string before = line.substr(0, line.find_last_not_of(' ', line.size() - name.size() - 1) + 1);
        std::string column = before.substr(before.rfind(' ') + 1);
        return column.find('~') != std::string::npos ? column : "";
    }
    return "";
}

// Win32 opens a file by its short name too; the stage asked for another name
// and finds nothing. "type" shows that the host does take the short name.
TEST(SignatureNames_win32, AShortNameFindsNothing) {
    struct Case {
        const char* program;
        const char* file;
        std::string user_name(const std::string& alias) const {
            return std::string(program) == "orvpen2" ? alias.substr(0, alias.rfind('.')) : alias;
        }
    } cases[] = {{"orvpen5", "Ada Lovell"}, {"orvpen2", "Ada Lovell.ans"}};
    for (const Case& c : cases) {
        TempDir dir;
        put_files(dir, ada);
        std::string alias = short_name_of(dir, "sigs", c.file);
        ASSERT_NE(alias, "") << c.file << ": Wine shows no short name";
        harness::RunOptions options;
        options.dir = dir.path();
        options.environment = harness::wine_environment();
        EXPECT_EQ(harness::run({"wine", "cmd", "/c", "type", "sigs\\" + alias}, options).out,
                  harness::read_file(dir / (std::string("sigs/") + c.file)))
            << alias;
        EXPECT_EQ(visible(work_file_after(c.program, c.user_name(alias), ada, alias)), visible("msg\r\n")) << alias;
    }
}

// Wine gives one file a volume serial number for each drive letter it is
// reached by. A hard link to the work file, in a signature directory that
// lies outside the drive of the stage directory, is still the work file, and
// nothing is appended to it.
TEST(SignatureNames_win32, AHardLinkOnAnotherDriveIsTheWorkFile) {
    std::string prefix;
    for (const std::string& entry : harness::wine_environment())
        if (entry.rfind("WINEPREFIX=", 0) == 0) prefix = entry.substr(entry.find('=') + 1);
    // Both folders in the Wine prefix, so that one file system holds them:
    // the stage directory on drive C:, the signature directory only on Z:.
    std::string stage = prefix + "/drive_c/orv-stage-XXXXXX", signatures = prefix + "/orv-sigs-XXXXXX";
    ASSERT_TRUE(mkdtemp(stage.data()) && mkdtemp(signatures.data()));
    std::string dos_signatures = "Z:" + signatures;
    for (char& c : dos_signatures) if (c == '/') c = '\\';
    put_files(stage, with(ada, {{"orvand.cfg", dos_signatures + "\r\nr\r\nb\r\nn\r\n"},
                                {"chain.txt", "1\r\nAda\r\n"}, {"sigs/Ada Lovell", absent},
                                {"sigs/Ada Lovell.ans", absent}}));
    ASSERT_EQ(link((stage + "/i.msg").c_str(), (signatures + "/Ada").c_str()), 0);
    harness::RunOptions options;
    options.dir = stage;
    options.environment = harness::wine_environment();
    // The limit ends a stage that would append without end; the suite's
    // wineserver runs already, so the limit reaches the stage's process alone.
    std::vector<std::string> command = harness::program_command("orvpen5");
    command.insert(command.begin(), {"prlimit", "--fsize=1000000", "--"});
    harness::RunResult result = harness::run(command, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(visible(harness::read_file(stage + "/i.msg")), visible("msg\r\n"));
    std::filesystem::remove_all(stage);
    std::filesystem::remove_all(signatures);
}

}  // namespace
