// orvview on small message files: the bytes that reach the terminal, from a
// table of cases. '\n' in an expected view stands for the host's line end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.h"

using harness::TempDir;

namespace {

const std::string A(1, '\x01');
const std::string Z(1, '\x1a');
const std::string reset = "\x1b[0m";
const std::string high = "\x1b[1m";
const std::string red = "\x1b[31m";
const std::string header = A + "N---" + A + "R" + A + "HORVD v1.1 " + A + "N" + A + "R* " + A + "N" + A + "R" + A + "h";

struct ViewCase {
    const char* name;
    std::string message;
    std::string view;  // what reaches the terminal, the final reset included
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

std::string each_code(const std::string& codes) {
    std::string text;
    for (char code : codes) text += A + code + "x";
    return text;
}

std::string each_sequence(int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i) text += "\x1b[" + std::to_string(i) + "mx";
    return text;
}

const std::vector<ViewCase>& cases() {
    static const std::vector<ViewCase> table = {
        {"PlainLines", "Hello\r\nWorld\r\n", "Hello\nWorld\n" + reset},
        {"EmptyFile", "", reset},
        {"LastLineWithoutLineEnd", "abc", "abc" + reset},
        {"EmptyLinesStay", "a\r\n\r\n\r\nb\r\n", "a\n\n\nb\n" + reset},
        {"LoneCarriageReturnAndLineFeedEndLines", "a\rb\nc\r\n", "a\nb\nc\n" + reset},
        {"TaglineHeader", "\r\n" + header + "Tagline\r\n",
         "\n" + reset + "---" + red + high + "ORVD v1.1 " + reset + red + "* " + reset + red + high + "Tagline\n" + reset},
        {"Foregrounds", each_code("KRGYBMCW"), each_sequence(30, 8) + reset},
        {"ForegroundsInSmallLetters", each_code("krgybmcw"), each_sequence(30, 8) + reset},
        {"Backgrounds", each_code("01234567"), each_sequence(40, 8) + reset},
        {"NormalHighAndBlink", each_code("NHInhi"),
         reset + "x" + high + "x\x1b[5mx" + reset + "x" + high + "x\x1b[5mx" + reset},
        {"LiteralCtrlA", "a" + A + A + "b\r\n", "a^Ab\n" + reset},
        {"OtherCodesAreDropped", "a" + A + "Lb" + A + "8c" + A + "<d" + A + "Ze" + A + " f", "abcdef" + reset},
        {"CtrlAAtTheEndOfALineIsDropped", "a" + A + "\r\nb" + A, "a\nb" + reset},
        {"CodesCarryOverLineEnds", A + "Rred\r\nstill red" + A + "N\r\n", red + "red\nstill red" + reset + "\n" + reset},
        {"TextEndsAtCtrlZ", "shown\r\n" + Z + "hidden\r\n", "shown\n" + reset},
        {"AnsiSequencesPassUnchanged", "\x1b[1;33mgold\x1b[0m\r\n", "\x1b[1;33mgold\x1b[0m\n" + reset},
        {"OtherBytesPassUnchanged", std::string("\xb0\xdb\t\x07 end\r\n"), std::string("\xb0\xdb\t\x07 end\n") + reset},
    };
    return table;
}

std::string case_name(const testing::TestParamInfo<ViewCase>& info) { return info.param.name; }

std::string with_host_line_ends(const std::string& view) {
    if (!harness::testing_win32_build()) return view;
    std::string text;
    for (char c : view) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

class tools_orvview : public testing::TestWithParam<ViewCase> {};

TEST_P(tools_orvview, ShowsWhatTheCallerSees) {
    const ViewCase& c = GetParam();
    TempDir dir;
    harness::write_file(dir / "input.msg", c.message);
    harness::RunResult result = harness::run_program("orvview", dir.path(), {"input.msg"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(harness::visible(result.out), harness::visible(with_host_line_ends(c.view)));
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, tools_orvview, testing::ValuesIn(cases()), case_name);

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out_start;
    std::string err_start;
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class tools_orvview_usage : public testing::TestWithParam<UsageCase> {};

TEST_P(tools_orvview_usage, SaysWhyNothingIsShown) {
    const UsageCase& c = GetParam();
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    harness::RunResult result = harness::run_program("orvview", dir.path(), c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.substr(0, c.out_start.size()), c.out_start);
    EXPECT_EQ(result.err.substr(0, c.err_start.size()), c.err_start);
    if (c.out_start.empty()) {
        EXPECT_EQ(result.out, "");
    }
    if (c.err_start.empty()) {
        EXPECT_EQ(result.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, tools_orvview_usage, testing::Values(
    UsageCase{"NoArgument", {}, 2, "", "usage: orvview FILE"},
    UsageCase{"TwoArguments", {"a", "b"}, 2, "", "usage: orvview FILE"},
    UsageCase{"MissingFile", {"no-such.msg"}, 1, "", "orvview: cannot read no-such.msg"},
    UsageCase{"Directory", {"folder"}, 1, "", "orvview: cannot read folder"},
    UsageCase{"Help", {"--help"}, 0, "usage: orvview FILE", ""}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
