// The rules that make callers' bytes safe to show: control bytes written
// visibly, CP437 glyphs, UTF-8 text and widths, from tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tools/attribute_codes.h"
#include "tools/visible_text.h"

namespace {

using namespace std::string_literals;

// One text, the way its reader will take the bytes, and the expected result. The expected strings
// are mostly raw literals, so \x1b there means four visible characters, not one byte.
struct EscapeCase {
    const char* name;
    std::string text;
    // Decides what 0x80 to 0x9f mean: the byte 0x9b comes out as the escape \x9b under bytes, as
    // the letter ¢ under cp437_glyphs, and unchanged under cp437_bytes.
    ShownAs as;
    std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

class visible_text_escaped : public testing::TestWithParam<EscapeCase> {};

TEST_P(visible_text_escaped, WritesControlsVisibly) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(harness::visible(escaped(c.text, c.as)), harness::visible(c.shown));
}

// Some literals are split, as in "\x9b" "2J", because a hex escape takes in all the hex digits
// that follow it. C1BytesAsBytes holds the upper edge of the range: 0x9f is escaped, while 0xa0
// and 0xff stay raw. CR and LF get the short forms \r and \n, but a tab becomes \x09.
INSTANTIATE_TEST_SUITE_P(Table, visible_text_escaped, testing::Values(
    EscapeCase{"C0BytesAsBytes", "a\x01\x07\x1b[c\tz"s + '\0', ShownAs::bytes, R"(a\x01\x07\x1b[c\x09z\x00)"},
    EscapeCase{"LineEnds", "a\r\nb", ShownAs::bytes, R"(a\r\nb)"},
    EscapeCase{"Delete", "a\x7f", ShownAs::utf8, R"(a\x7f)"},
    EscapeCase{"C0InCp437Glyphs", "\x1b]0;t\x07", ShownAs::cp437_glyphs, R"(\x1b]0;t\x07)"},
    EscapeCase{"C1BytesAsBytes", "\x80x\x9b" "2J\x9f\xa0\xff", ShownAs::bytes, "\\x80x\\x9b2J\\x9f\xa0\xff"},
    EscapeCase{"C1BytesAreLettersInCp437Glyphs", "\x80\x9b\x9f", ShownAs::cp437_glyphs, "Ç¢ƒ"},
    EscapeCase{"C1BytesAreLettersToACp437Terminal", "\x80\x9b\x9f", ShownAs::cp437_bytes, "\x80\x9b\x9f"},
    EscapeCase{"Utf8FormsOfC1", "a\xc2\x80" "b\xc2\x9b" "c\xc2\x9f", ShownAs::utf8, R"(a\xc2\x80b\xc2\x9bc\xc2\x9f)"},
    EscapeCase{"Utf8LettersStay", "J\xc3\xb6rg \xc2\xa0\xe2\x95\x94 \xf0\x9f\x90\x89", ShownAs::utf8,
               "J\xc3\xb6rg \xc2\xa0\xe2\x95\x94 \xf0\x9f\x90\x89"},
    EscapeCase{"BoxDrawingInCp437Glyphs", "\xc9\xcd\xbb\r\n\xba\xb0\xb1\xb2\xdb\xba", ShownAs::cp437_glyphs,
               R"(╔═╗\r\n║░▒▓█║)"},
    EscapeCase{"LastByteIsNoBreakSpace", "\xff", ShownAs::cp437_glyphs, "\xc2\xa0"},
    EscapeCase{"PrintableAsciiStays", "Ada ~ [1;33m {}", ShownAs::cp437_glyphs, "Ada ~ [1;33m {}"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(visible_text, Cp437GlyphsOfTheUpperHalf) {
    // In byte order from 0x80 to 0xff, so a glyph's place is its byte minus 0x80. The last one is
    // written as an escape because a no-break space cannot be told from a blank in the source.
    const std::string expected =
        "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
    std::string glyphs;
    // The counter is an int because an unsigned char would wrap from 0xff to 0 and the loop would
    // not end.
    for (int byte = 0x80; byte <= 0xff; ++byte) glyphs += cp437_glyph(static_cast<unsigned char>(byte));
    EXPECT_EQ(glyphs, expected);
    EXPECT_EQ(cp437_glyph('A'), "A");
}

struct ControlCase {
    const char* name;
    std::string text;
    // The expected length in bytes of a control at the very start, one number for each way of
    // reading the text; 0 means that the text does not start with one. EightBitCsi is 1, 0, 0, 0,
    // since a lone 0x9b is a control under bytes alone.
    std::size_t bytes, utf8, cp437_glyphs, cp437_bytes;
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

class visible_text_control_length : public testing::TestWithParam<ControlCase> {};

TEST_P(visible_text_control_length, CountsTheControlAtTheStart) {
    const ControlCase& c = GetParam();
    EXPECT_EQ(control_length(c.text, ShownAs::bytes), c.bytes);
    EXPECT_EQ(control_length(c.text, ShownAs::utf8), c.utf8);
    EXPECT_EQ(control_length(c.text, ShownAs::cp437_glyphs), c.cp437_glyphs);
    EXPECT_EQ(control_length(c.text, ShownAs::cp437_bytes), c.cp437_bytes);
}

// Nul needs the s suffix: without it the string would end at the NUL and be empty, and the count
// would be 0. Utf8Csi counts 0 under bytes because its first byte, 0xc2, is no control there;
// Letter counts 0 because the escape comes second.
INSTANTIATE_TEST_SUITE_P(Table, visible_text_control_length, testing::Values(
    ControlCase{"Empty", "", 0, 0, 0, 0},
    ControlCase{"Letter", "a\x1b", 0, 0, 0, 0},
    ControlCase{"Escape", "\x1b[m", 1, 1, 1, 1},
    ControlCase{"Nul", "\0x"s, 1, 1, 1, 1},
    ControlCase{"UnitSeparator", "\x1f", 1, 1, 1, 1},
    ControlCase{"Delete", "\x7f", 1, 1, 1, 1},
    ControlCase{"EightBitCsi", "\x9b" "c", 1, 0, 0, 0},
    ControlCase{"Utf8Csi", "\xc2\x9b" "c", 0, 2, 0, 0},
    ControlCase{"Utf8FirstAndLastC1", "\xc2\x80", 0, 2, 0, 0},
    ControlCase{"Utf8NoBreakSpaceIsNoControl", "\xc2\xa0", 0, 0, 0, 0},
    ControlCase{"Utf8CsiCutShort", "\xc2", 0, 0, 0, 0},
    ControlCase{"NoBreakSpaceByte", "\xa0", 0, 0, 0, 0}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

struct Utf8Case {
    const char* name;
    std::string text;
    // False for plain ASCII and for empty text too: a true answer takes at least one well-formed
    // multi-byte character and no malformed one.
    bool utf8;
    // Where utf8 is false, this is the number of bytes: "ab" followed by two bytes of an
    // unfinished character counts 4, not 3.
    std::size_t characters;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class visible_text_utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(visible_text_utf8, TellsUtf8TextAndCountsCharacters) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(is_utf8_text(c.text), c.utf8);
    EXPECT_EQ(character_count(c.text), c.characters);
}

// The answer does not depend on where the text is cut into pieces.
TEST_P(visible_text_utf8, PiecesGiveTheSameAnswer) {
    const Utf8Case& c = GetParam();
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
        // Starting at the first cut lets any of the three pieces be empty. A text of 3 bytes is
        // tried in 10 ways, among them one byte at a time, which splits a three-byte character
        // across all the calls.
        for (std::size_t second = cut; second <= c.text.size(); ++second) {
            // The check carries an unfinished character from one add to the next, so each pair of
            // cuts needs a new one.
            Utf8Check check;
            check.add(std::string_view(c.text).substr(0, cut));
            check.add(std::string_view(c.text).substr(cut, second - cut));
            check.add(std::string_view(c.text).substr(second));
            EXPECT_EQ(check.is_utf8_text(), c.utf8) << "cut at " << cut << " and " << second;
        }
    }
}

// The rows come in pairs around the limits of UTF-8: f4 8f bf bf is U+10FFFF, the last code point,
// and f4 90 80 80 lies just above it; e0 a0 80 is U+0800, the lowest that needs three bytes, and
// e0 80 af is a shorter form padded out.
INSTANTIATE_TEST_SUITE_P(Table, visible_text_utf8, testing::Values(
    Utf8Case{"Empty", "", false, 0},
    Utf8Case{"AsciiIsNotTakenForUtf8", "Ada Lovell\x1b[0m", false, 14},
    Utf8Case{"TwoBytes", "J\xc3\xb6rg", true, 4},
    Utf8Case{"ThreeBytesBoxDrawing", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", true, 3},
    Utf8Case{"FourBytes", "\xf0\x9f\x90\x89!", true, 2},
    Utf8Case{"HighestCodePoints", "\xef\xbf\xbf\xf4\x8f\xbf\xbf", true, 2},
    Utf8Case{"LowestThreeAndFourByteForms", "\xe0\xa0\x80\xf0\x90\x80\x80", true, 2},
    Utf8Case{"Cp437BoxDrawingBytes", "\xc9\xcd\xbb", false, 3},
    Utf8Case{"Cp437Accents", "J\x94rg", false, 4},
    Utf8Case{"OverlongTwoBytes", "\xc0\xaf", false, 2},
    Utf8Case{"OverlongC1", "\xc1\xbf", false, 2},
    Utf8Case{"OverlongThreeBytes", "\xe0\x80\xaf", false, 3},
    Utf8Case{"OverlongFourBytes", "\xf0\x8f\xbf\xbf", false, 4},
    Utf8Case{"Surrogate", "\xed\xa0\x80", false, 3},
    Utf8Case{"AboveTheLastCodePoint", "\xf4\x90\x80\x80", false, 4},
    Utf8Case{"NoSuchLeadByte", "a\xf8\x88\x80\x80\x80", false, 6},
    Utf8Case{"LoneContinuation", "a\x80", false, 2},
    Utf8Case{"CutShortAtTheEnd", "ab\xe2\x95", false, 4},
    Utf8Case{"CutShortByAnAsciiByte", "\xe2\x95" "a", false, 3},
    Utf8Case{"Utf8FormOfC1IsValid", "\xc2\x9b" "c", true, 2}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

// What of a piece of UTF-8 text can go out whole when the rest is still to come.
struct WholeCase {
    const char* name;
    std::string text;
    // The number of bytes from the start that can go out now; the rest must wait for more input.
    // For "a\xe2\x95" it is 1, so two bytes are held back.
    std::size_t whole;
};

void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.name; }

class visible_text_whole_utf8 : public testing::TestWithParam<WholeCase> {};

TEST_P(visible_text_whole_utf8, LeavesOutTheCharacterCutShortAtTheEnd) {
    const WholeCase& c = GetParam();
    EXPECT_EQ(whole_utf8_length(c.text), c.whole);
}

// Malformed bytes are not held back, or they would wait for an ending that cannot come: four stray
// continuations after a whole character still give 7. Earlier damage does not matter either, as in
// \xe2\x95\xc3, where just the final lead byte waits.
INSTANTIATE_TEST_SUITE_P(Table, visible_text_whole_utf8, testing::Values(
    WholeCase{"Empty", "", 0},
    WholeCase{"Ascii", "ab\x1b[m", 5},
    WholeCase{"WholeTwoBytes", "J\xc3\xb6", 3},
    WholeCase{"LeadOfTwoBytes", "J\xc3", 1},
    WholeCase{"WholeThreeBytes", "a\xe2\x95\x94", 4},
    WholeCase{"ThreeBytesCutAfterOne", "a\xe2", 1},
    WholeCase{"ThreeBytesCutAfterTwo", "a\xe2\x95", 1},
    WholeCase{"WholeFourBytes", "\xf0\x9f\x90\x89", 4},
    WholeCase{"FourBytesCutAfterThree", "\xc3\xa9\xf0\x9f\x90", 2},
    WholeCase{"OnlyTheLastCharacterCounts", "\xe2\x95\xc3", 2},
    WholeCase{"LoneContinuationIsNoCutCharacter", "a\x80", 2},
    WholeCase{"MoreContinuationsThanACharacterHolds", "\xe2\x95\x94\x80\x80\x80\x80", 7}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// A tagline of 65 visible characters that needs 74 bytes in UTF-8.
TEST(visible_text, Utf8TaglineCountsItsCharactersNotItsBytes) {
    // The start has 20 characters in 29 bytes: three letters of two bytes and three box characters
    // of three add 9. The loop then adds 45 single-byte letters, giving 65 characters and 74
    // bytes.
    std::string tagline = "Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln, \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 ";
    while (character_count(tagline) < 65) tagline += 'x';
    EXPECT_EQ(tagline.size(), 74u);
    EXPECT_EQ(character_count(tagline), 65u);
}

// Ctrl-A codes take no column; the rest counts in characters.
TEST(visible_text, VisibleLengthOfCodedLines) {
    const std::string A = "\x01";
    // Three Ctrl-A pairs drop out and K, ö, l, n remain. In the next line \x94 is not valid UTF-8,
    // so the bytes are counted, again 4.
    EXPECT_EQ(visible_length(A + "R" + A + "hK\xc3\xb6ln" + A + "N"), 4u);
    EXPECT_EQ(visible_length(A + "R" + "K\x94ln"), 4u);
    EXPECT_EQ(visible_length("a" + A + A + "\xe2\x95\x90"), 4u);
    // A Ctrl-A with no code after it takes no column either.
    EXPECT_EQ(visible_length("ab" + A), 2u);
}

}  // namespace
