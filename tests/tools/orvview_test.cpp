// orvview on small message files: the bytes that reach the terminal, from
// tables of cases. '\n' in an expected view stands for the host's line end.
//
// The terminal's character set is set for each run: natively by the locale
// (LC_ALL); under Wine, with standard output into a file, by the console's
// code page, which chcp sets in a cmd.exe that `script` gives a terminal of
// its own, and without a console (standard output a pipe) Wine's OEM code
// page 437 holds. A console itself takes Unicode whatever its code page:
// those cases run orvview in a tmux pane and read what reaches the pane.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tmux_pane.h"
#include "tests/support/harness.h"
#include "tests/support/stage_files.h"

using harness::TempDir;

namespace {

const std::string A(1, '\x01');
const std::string Z(1, '\x1a');
const std::string reset = "\x1b[0m";
const std::string high = "\x1b[1m";
const std::string red = "\x1b[31m";
const std::string& header = stage_files::tagline_header();

std::string with_host_line_ends(const std::string& view) {
    if (!harness::testing_win32_build()) return view;
    std::string text;
    for (char c : view) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

enum class Terminal { utf8, cp437, other };

// What `orvview FILE` writes in `dir` to a terminal of that character set.
std::string view_on(Terminal terminal, const TempDir& dir, const std::string& file) {
    if (!harness::testing_win32_build() || terminal == Terminal::cp437) {
        harness::RunOptions options;
        if (!harness::testing_win32_build())
            options.environment = {terminal == Terminal::utf8    ? "LC_ALL=C.UTF-8"
                                   : terminal == Terminal::cp437 ? "LC_ALL=en_US.IBM437"
                                                                 : "LC_ALL=C"};
        harness::RunResult result = harness::run_program("orvview", dir.path(), {file}, options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        return result.out;
    }
    std::filesystem::copy_file(harness::win32_bin_dir() + "/orvview.exe", dir / "orvview.exe");
    std::string code_page = terminal == Terminal::utf8 ? "65001" : "1252";
    harness::RunOptions options;
    options.dir = dir.path();
    options.environment = harness::wine_environment();
    harness::RunResult result = harness::run(
        {"script", "-qec", "wine cmd /c 'chcp " + code_page + " >nul & orvview.exe " + file + " >shown.txt'", "/dev/null"},
        options);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return harness::read_file(dir / "shown.txt");
}

// True when the terminal would obey nothing in `out` but line ends, tabs and
// the ANSI sequences of signature art: every other control is written out.
::testing::AssertionResult obeys_only_art(const std::string& out, Terminal terminal) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(out[i]);
        bool c1 = terminal == Terminal::other   ? byte >= 0x80 && byte <= 0x9f
                  : terminal == Terminal::utf8 ? byte == 0xc2 && i + 1 < out.size() &&
                                                     static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
                                                     static_cast<unsigned char>(out[i + 1]) <= 0x9f
                                               : false;
        if (c1) return ::testing::AssertionFailure() << "a C1 control at byte " << i;
        if (byte == '\n' || byte == '\r' || byte == '\t') continue;
        if (byte == 0x7f || (byte < 0x20 && byte != 0x1b))
            return ::testing::AssertionFailure() << "control byte " << int(byte) << " at byte " << i;
        if (byte != 0x1b) continue;
        std::size_t end = i + 1;
        if (end >= out.size() || out[end] != '[')
            return ::testing::AssertionFailure() << "ESC without [ at byte " << i;
        ++end;
        while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';')) ++end;
        std::string_view parameters(out.data() + i + 2, end - i - 2);
        bool erase = end < out.size() && (out[end] == 'J' || out[end] == 'K');
        if (end >= out.size() || std::string_view("mABCDHfJKsu").find(out[end]) == std::string_view::npos ||
            (erase && parameters != "" && parameters != "0" && parameters != "1" && parameters != "2"))
            return ::testing::AssertionFailure() << "sequence " << harness::visible(out.substr(i, end + 1 - i))
                                                 << " at byte " << i;
        i = end;
    }
    return ::testing::AssertionSuccess();
}

// ------------------------------------------------------------ the view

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
        {"TabPasses", "a\tb\r\n", "a\tb\n" + reset},
        // ANSI art of signatures: colours, cursor moves and erases take effect.
        {"ColoursPass", "\x1b[1;33mgold\x1b[0m \x1b[m\x1b[0;1;5;37;44mx\r\n",
         "\x1b[1;33mgold\x1b[0m \x1b[m\x1b[0;1;5;37;44mx\n" + reset},
        {"CursorMovesPass", "\x1b[2A\x1b[B\x1b[10C\x1b[3D\x1b[5;10H\x1b[f\x1b[1;1f",
         "\x1b[2A\x1b[B\x1b[10C\x1b[3D\x1b[5;10H\x1b[f\x1b[1;1f" + reset},
        {"ErasesAndSavedPositionPass", "\x1b[2J\x1b[K\x1b[0K\x1b[s*\x1b[u", "\x1b[2J\x1b[K\x1b[0K\x1b[s*\x1b[u" + reset},
        {"ErasesOfScreenAndLinePass", "\x1b[J\x1b[0J\x1b[1J\x1b[2J\x1b[K\x1b[1K\x1b[2K",
         "\x1b[J\x1b[0J\x1b[1J\x1b[2J\x1b[K\x1b[1K\x1b[2K" + reset},
        // 3J wipes the sysop's scrollback; no other erase exists.
        {"ScrollbackEraseAndOtherErases", "\x1b[3J\x1b[3K\x1b[02J\x1b[1;2J\x1b[;K\x1b[22J",
         "\\x1b[3J\\x1b[3K\\x1b[02J\\x1b[1;2J\\x1b[;K\\x1b[22J" + reset},
        // Everything else a caller could make the sysop's terminal do is written out.
        {"WindowTitle", "a\x1b]0;owned\x07z", "a\\x1b]0;owned\\x07z" + reset},
        {"ClipboardWrite", "\x1b]52;c;cm0gLXJmIH4K\x07", "\\x1b]52;c;cm0gLXJmIH4K\\x07" + reset},
        {"Hyperlink", "\x1b]8;;http://x.test/\x1b\\link\x1b]8;;\x1b\\",
         "\\x1b]8;;http://x.test/\\x1b\\link\\x1b]8;;\\x1b\\" + reset},
        {"DeviceAttributesQuery", "\x1b[c\x1b[0c\x1b[>c", "\\x1b[c\\x1b[0c\\x1b[>c" + reset},
        {"WindowTitleReport", "\x1b[21t\x1b[8;1;1t", "\\x1b[21t\\x1b[8;1;1t" + reset},
        {"CursorPositionReport", "\x1b[6n", "\\x1b[6n" + reset},
        {"DeviceControlString", "\x1bP$q\"p\x1b\\", "\\x1bP$q\"p\\x1b\\" + reset},
        {"AlternateScreen", "\x1b[?1049h\x1b[?25l", "\\x1b[?1049h\\x1b[?25l" + reset},
        {"CursorStyle", "\x1b[2 q", "\\x1b[2 q" + reset},
        {"ColonParameters", "\x1b[38:2:1:2:3m", "\\x1b[38:2:1:2:3m" + reset},
        {"SavedPositionWithParameters", "\x1b[1;2s", "\\x1b[1;2s" + reset},
        {"OverlongSequence", "\x1b[" + std::string(70, '1') + "m", "\\x1b[" + std::string(70, '1') + "m" + reset},
        {"CharacterSetSwitch", "\x1b(0q\x1b)B\x0e\x0f", "\\x1b(0q\\x1b)B\\x0e\\x0f" + reset},
        {"EscapeAtTheEnd", "a\x1b", "a\\x1b" + reset},
        {"SequenceCutByTheEnd", "a\x1b[1;3", "a\\x1b[1;3" + reset},
        {"SequenceCutByCtrlZ", "a\x1b]0;" + Z + "\x07hidden", "a\\x1b]0;" + reset},
        {"EscapeBeforeAColour", "\x1b\x1b[31mx", "\\x1b\x1b[31mx" + reset},
        {"CtrlABeforeEscape", A + "\x1b]0;owned\x07" + A + "\x1b[?1049h" + A + "\x1b[1m",
         "\\x01\\x1b]0;owned\\x07\\x01\\x1b[?1049h\\x01\x1b[1m" + reset},
        {"CtrlABeforeOtherControls", A + "\x07" + A + "\x7f", "\\x01\\x07\\x01\\x7f" + reset},
        {"OtherControlBytes", std::string("\x07\x08\x0b\x0c\x7f\x00\x1f", 7) + "end",
         "\\x07\\x08\\x0b\\x0c\\x7f\\x00\\x1fend" + reset},
    };
    return table;
}

std::string case_name(const testing::TestParamInfo<ViewCase>& info) { return info.param.name; }

class tools_orvview : public testing::TestWithParam<ViewCase> {};

// Natively on a UTF-8 locale, under Wine without a console: all these
// messages are ASCII, shown the same whatever the character set.
TEST_P(tools_orvview, ShowsWhatTheCallerSees) {
    const ViewCase& c = GetParam();
    TempDir dir;
    harness::write_file(dir / "input.msg", c.message);
    Terminal terminal = harness::testing_win32_build() ? Terminal::cp437 : Terminal::utf8;
    std::string out = view_on(terminal, dir, "input.msg");
    EXPECT_EQ(harness::visible(out), harness::visible(with_host_line_ends(c.view)));
    EXPECT_TRUE(obeys_only_art(out, terminal));
}

INSTANTIATE_TEST_SUITE_P(Table, tools_orvview, testing::ValuesIn(cases()), case_name);

// ------------------------------------------------------------ character sets

struct CharsetCase {
    const char* name;
    Terminal terminal;
    std::string message;
    std::string view;
};

void PrintTo(const CharsetCase& c, std::ostream* out) { *out << c.name; }

class tools_orvview_charset : public testing::TestWithParam<CharsetCase> {};

TEST_P(tools_orvview_charset, ShowsTheCharactersOfTheCallersScreen) {
    const CharsetCase& c = GetParam();
    TempDir dir;
    harness::write_file(dir / "sig.ans", c.message);
    std::string out = view_on(c.terminal, dir, "sig.ans");
    EXPECT_EQ(harness::visible(out), harness::visible(with_host_line_ends(c.view)));
    EXPECT_TRUE(obeys_only_art(out, c.terminal));
}

INSTANTIATE_TEST_SUITE_P(Table, tools_orvview_charset, testing::Values(
    CharsetCase{"BoxDrawingAsCp437GlyphsOnUtf8", Terminal::utf8,
                "\xc9\xcd\xcd\xbb\r\n\xba\xb0\xb1\xb2\xdb\xba\r\n\xc8\xcd\xcd\xbc\r\n",
                "╔══╗\n║░▒▓█║\n╚══╝\n" + reset},
    CharsetCase{"AccentsAndC1RangeAsCp437GlyphsOnUtf8", Terminal::utf8, A + "HJ\x94rg \x9b" "2J \x85\x90\xff.",
                high + "Jörg ¢2J àÉ\u00a0." + reset},
    CharsetCase{"Utf8FileAsUtf8", Terminal::utf8, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xf0\x9f\x90\x89\r\n",
                "Gr\xc3\xbc\xc3\x9f" "e \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xf0\x9f\x90\x89\n" + reset},
    CharsetCase{"Utf8FormsOfC1WrittenOut", Terminal::utf8, "\xc3\xa9\xc2\x9b" "21t \xc2\x9d" "0;x\x07 \xc2\x85\xc2\xa0",
                "\xc3\xa9\\xc2\\x9b21t \\xc2\\x9d0;x\\x07 \\xc2\\x85\xc2\xa0" + reset},
    CharsetCase{"InvalidUtf8AsCp437", Terminal::utf8, "\xc3\xa9 \xc9\xcd", "├⌐ ╔═" + reset},
    CharsetCase{"OnlyTheTextBeforeCtrlZCounts", Terminal::utf8, "\xc3\xa9" + Z + "\xc9", "\xc3\xa9" + reset},
    CharsetCase{"OtherCharsetGetsTheBytes", Terminal::other, "\xc9\xcd\xbb \xe9\xa0\xff", "\xc9\xcd\xbb \xe9\xa0\xff" + reset},
    CharsetCase{"OtherCharsetC1BytesWrittenOut", Terminal::other, "\x9b" "21t\x85\x90q\x9d" "0;x\x07 \xc2\x9b",
                "\\x9b21t\\x85\\x90q\\x9d0;x\\x07 \xc2\\x9b" + reset},
    CharsetCase{"Cp437TerminalGetsTheBytes", Terminal::cp437, "\xc9\xcd\xbb\x9b\x85 \xc3\xa9",
                "\xc9\xcd\xbb\x9b\x85 \xc3\xa9" + reset}),
    [](const testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

// The locale's character set, from the C library for an installed locale,
// from the locale's name for one the host lacks, in the C library's order.
struct LocaleCase {
    const char* name;
    std::vector<std::string> environment;
    std::string view;  // of a C1 byte, then a CP437 corner: no UTF-8 text
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class tools_orvview_locale_posix : public testing::TestWithParam<LocaleCase> {};

TEST_P(tools_orvview_locale_posix, TakesTheCharsetOfTheLocale) {
    const LocaleCase& c = GetParam();
    TempDir dir;
    harness::write_file(dir / "sig.ans", "\x9b\xc9");
    harness::RunOptions options;
    options.environment = {"LC_ALL", "LC_CTYPE", "LANG"};  // unset, then set as the case says
    options.environment.insert(options.environment.end(), c.environment.begin(), c.environment.end());
    harness::RunResult result = harness::run_program("orvview", dir.path(), {"sig.ans"}, options);
    EXPECT_EQ(harness::visible(result.out), harness::visible(c.view + reset));
}

INSTANTIATE_TEST_SUITE_P(Table, tools_orvview_locale_posix, testing::Values(
    LocaleCase{"InstalledUtf8", {"LANG=C.UTF-8"}, "¢╔"},
    LocaleCase{"MissingUtf8LocaleWithModifier", {"LC_CTYPE=xx_XX.utf8@euro"}, "¢╔"},
    LocaleCase{"MissingCp437Locale", {"LANG=xx_XX.IBM437"}, "\x9b\xc9"},
    LocaleCase{"MissingLocaleWithoutCharset", {"LANG=xx_XX"}, "\\x9b\xc9"},
    LocaleCase{"NoLocaleAtAll", {}, "\\x9b\xc9"},
    LocaleCase{"AllBeforeCtype", {"LC_ALL=C", "LC_CTYPE=C.UTF-8"}, "\\x9b\xc9"},
    LocaleCase{"CtypeBeforeLang", {"LC_CTYPE=xx_XX.ISO-8859-1", "LANG=C.UTF-8"}, "\\x9b\xc9"},
    LocaleCase{"EmptyAllIsNotSet", {"LC_ALL=", "LANG=xx_XX.UTF-8"}, "¢╔"}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ a real terminal

struct TerminalCase {
    const char* name;
    std::string message;
    // reach the terminal in this order, the final reset after them; Wine's
    // console may put its own sequences between what two writes give it
    std::vector<std::string> lines;
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class tools_orvview_terminal : public testing::TestWithParam<TerminalCase> {};

// orvview with standard output on a UTF-8 terminal, a tmux pane: natively
// in a UTF-8 locale; the Win32 build on Wine's console, which reaches the
// pane through Wine as UTF-8 whatever the console's code page. The pane's
// raw output is read once the shell has written its mark after orvview.
TEST_P(tools_orvview_terminal, DrawsTheGlyphsAndPassesNoC1Control) {
    const TerminalCase& c = GetParam();
    TempDir dir;
    harness::write_file(dir / "sig.ans", c.message);
    std::string command = "env -u COMSPEC LC_ALL=C.UTF-8 LANG=C.UTF-8";
    if (harness::testing_win32_build())
        for (const std::string& entry : harness::wine_environment()) command += " " + entry;
    for (const std::string& word : harness::program_command("orvview")) command += " '" + word + "'";
    const std::string mark = "view-ended";
    harness::TmuxPane pane(dir.path(), "cd " + dir.path() + " && " + command + " sig.ans; echo $? > " +
                                                  dir.path() + "/status; echo " + mark + "; exec sleep 600");
    double patience = harness::testing_win32_build() ? 60 : 10;
    ASSERT_TRUE(pane.wait_until([&] { return pane.raw_output().find(mark) != std::string::npos; }, patience))
        << harness::visible(pane.raw_output());
    EXPECT_EQ(pane.control_file("status"), "0\n");
    std::string out = pane.raw_output();
    out.erase(out.find(mark));
    std::size_t c1 = harness::c1_control_at(out);
    EXPECT_EQ(c1, std::string::npos) << "a C1 control at byte " << c1 << " of " << harness::visible(out);
    std::size_t at = 0;
    std::vector<std::string> lines = c.lines;
    lines.push_back(reset);
    for (const std::string& line : lines) {
        std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << harness::visible(line) << " after byte " << at << " of "
                                            << harness::visible(out);
        at = found + line.size();
    }
}

// A UTF-8 character at the edge of the 64 KiB blocks orvview reads: codes
// the view leaves out fill the first block but for one byte.
std::string character_across_the_block_edge() {
    std::string message;
    for (int i = 0; i < 32767; ++i) message += A + "L";
    return message + "x\xc3\xa9\xe2\x95\x94\r\n";
}

INSTANTIATE_TEST_SUITE_P(Table, tools_orvview_terminal, testing::Values(
    TerminalCase{"Cp437ArtAndThe8BitCsi", "8bit \x9b" "6n\r\n\xc9\xcd\xbb\r\n", {"8bit ¢6n", "╔═╗"}},
    TerminalCase{"Cp437LettersOfTheC1Range", A + "HJ\x94rg \x85\x90\x9f\x9b" "21t", {high + "Jörg àÉƒ¢21t"}},
    TerminalCase{"Utf8FileWithItsC1FormsWrittenOut", "Gr\xc3\xbc\xc3\x9f" "e \xc2\x9b" "6n \xe2\x95\x94\xe2\x95\x90\r\n",
                 {"Grüße \\xc2\\x9b6n ╔═"}},
    TerminalCase{"ArtSequencesPassOthersAreWrittenOut",
                 A + "Rred" + A + "N \x1b[1;33mgold\x1b[0m \x1b]0;owned\x07 \x1b[2Cx\x1b[6n",
                 {red + "red" + reset + " \x1b[1;33mgold\x1b[0m \\x1b]0;owned\\x07 \x1b[2Cx\\x1b[6n"}},
    TerminalCase{"Utf8CharacterAcrossTheBlockEdge", character_across_the_block_edge(), {"x", "é╔"}}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ whole files

// Many blocks' worth of lines of an odd length, so that block edges fall
// inside codes, sequences and line ends alike; the text after the Ctrl-Z
// is not shown.
TEST(tools_orvview_large, ShowsAFileOfManyBlocksWhole) {
    const std::string line = A + "R\x1b[1;33mAda!\x1b]0;x\x07" + A + "N\r\n";
    const std::string line_view = red + "\x1b[1;33mAda!\\x1b]0;x\\x07" + reset + "\n";
    ASSERT_EQ(line.size() % 2, 1u);
    const std::size_t lines = 3 * 1024 * 1024 / line.size();
    std::string message, view;
    message.reserve(lines * line.size() + 16);
    for (std::size_t i = 0; i < lines; ++i) message += line, view += line_view;
    message += Z + "hidden";
    view += reset;
    TempDir dir;
    harness::write_file(dir / "input.msg", message);
    Terminal terminal = harness::testing_win32_build() ? Terminal::cp437 : Terminal::utf8;
    std::string out = view_on(terminal, dir, "input.msg");
    std::string expected = with_host_line_ends(view);
    ASSERT_EQ(out.size(), expected.size());
    auto [at, _] = std::mismatch(out.begin(), out.end(), expected.begin());
    EXPECT_TRUE(at == out.end()) << "differs from byte " << (at - out.begin());
}

// A file far larger than a block is shown in the memory a small one takes.
// The peak is measured against a run on a small file, because a forked child
// starts with the resident size of the test itself (large under a sanitizer).
static long peak_kilobytes_showing(const std::string& file) {
    std::string program = harness::program_command("orvview").back();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || status != 0) return -1;
    return usage.ru_maxrss;
}

TEST(tools_orvview_posix, MemoryDoesNotGrowWithTheFile) {
    TempDir dir;
    std::string line = A + "Hbox \xc9\xcd\xbb \x1b[1mx\x1b]0;t\x07\r\n";
    harness::write_file(dir / "small.msg", line);
    std::string block;
    while (block.size() < 1024 * 1024) block += line;
    {
        std::FILE* file = std::fopen((dir / "big.msg").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < 64; ++i) std::fwrite(block.data(), 1, block.size(), file);
        std::fclose(file);
    }
    long small_peak = peak_kilobytes_showing(dir / "small.msg");
    ASSERT_GT(small_peak, 0);
    long big_peak = peak_kilobytes_showing(dir / "big.msg");
    ASSERT_GT(big_peak, 0);
    EXPECT_LT(big_peak, small_peak + 4 * 1024) << "peak resident size in KiB for a 64 MiB file";
}

// ------------------------------------------------------------ options

TEST(tools_orvview_raw, GivesTheFileBytesAsTheyAre) {
    const std::string message = "a\x1b]0;t\x07\r\n\x9b" "c\xc9\xcd\xbb\xc2\x9b" + A + "R\n\r" + Z + "after\r\n";
    TempDir dir;
    harness::write_file(dir / "input.msg", message);
    harness::RunResult result = harness::run_program("orvview", dir.path(), {"--raw", "input.msg"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(harness::visible(result.out), harness::visible(message));
    EXPECT_EQ(result.err, "");
}

TEST(tools_orvview_options, VersionAndHelp) {
    TempDir dir;
    harness::RunResult version = harness::run_program("orvview", dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, with_host_line_ends("orvview " ORV_VERSION "\n"));
    harness::RunResult help = harness::run_program("orvview", dir.path(), {"--help"});
    EXPECT_NE(help.out.find("orvview --raw FILE"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("orvview --version"), std::string::npos) << help.out;
}

// Output that cannot be written fails with a message, whether the C library
// meets the failure amid the file or only when it flushes what it kept (a
// small file, the help, the version). The large file is four whole blocks:
// written raw, it leaves nothing in the C library's buffer, so that a flush
// at the end has nothing to fail on.
TEST(tools_orvview_output, ThatCannotBeWrittenFailsWithAMessage) {
    if (!harness::exists("/dev/full")) GTEST_SKIP() << "this host has no /dev/full to write to";
    TempDir dir;
    std::string big;
    while (big.size() < 4 * 64 * 1024) big += A + "Rred" + A + "N and plain text\r\n";
    big.resize(4 * 64 * 1024);
    harness::write_file(dir / "big.msg", big);
    harness::write_file(dir / "small.msg", "Hello\r\n");
    const std::vector<std::string> cases[] = {{"--raw", "big.msg"}, {"--raw", "small.msg"}, {"big.msg"},
                                              {"small.msg"},         {"--help"},              {"--version"}};
    for (const std::vector<std::string>& args : cases) {
        std::vector<std::string> command = {"sh", "-c", "exec \"$@\" >/dev/full", "sh"};
        for (const std::string& part : harness::program_command("orvview")) command.push_back(part);
        std::string title = "orvview";
        for (const std::string& arg : args) command.push_back(arg), title += " " + arg;
        harness::RunOptions options;
        options.dir = dir.path();
        options.environment = harness::testing_win32_build() ? harness::wine_environment()
                                                             : std::vector<std::string>{"LC_ALL=C.UTF-8"};
        harness::RunResult result = harness::run(command, options);
        EXPECT_EQ(result.status, 1) << title;
        EXPECT_EQ(result.err, with_host_line_ends("orvview: cannot write the output\n")) << title;
    }
}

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
    UsageCase{"RawWithoutFile", {"--raw"}, 2, "", "usage: orvview FILE"},
    UsageCase{"RawWithTwoFiles", {"--raw", "a", "b"}, 2, "", "usage: orvview FILE"},
    UsageCase{"MissingFile", {"no-such.msg"}, 1, "", "orvview: cannot read no-such.msg"},
    UsageCase{"RawMissingFile", {"--raw", "no-such.msg"}, 1, "", "orvview: cannot read no-such.msg"},
    UsageCase{"Directory", {"folder"}, 1, "", "orvview: cannot read folder"},
    UsageCase{"Help", {"--help"}, 0, "usage: orvview FILE", ""}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
