// The colour languages: Ctrl-A codes said as WWIV reads them, a signature
// kept to its BBS's colour codes, and a text shown on an ANSI terminal.
#include <gtest/gtest.h>

#include <string>

#include "common/colour_codes.h"
#include "common/tagline_header.h"
#include "tests/support/harness.h"

namespace {

using colours::Language;

// A std::string, so that the rows below can join a tagline to it with +.
const std::string header(tagline_header);

// A text with each ^ a Ctrl-A, the tables' way of writing the codes.
std::string a(std::string text) {
    // Works on its own copy of the text and turns each ^ into the byte 1, so no text passed
    // through here can hold a real caret: "^^" is two Ctrl-A bytes.
    for (char& c : text) c = c == '^' ? '\x01' : c;
    return text;
}

// A colour is held back until a character shows it, so "^H^Rab^N^Gcd" gives one pipe code per run:
// |12ab|02cd. Pipe numbers count black, blue, green, cyan, red, magenta, yellow, white from 0, and
// high intensity adds 8: red is |04, bright red |12. Backgrounds and blink come out as escape
// sequences instead.
TEST(ColourTranslation, CtrlACodesBecomeWwivCodesBeforeWhatTheyColour) {
    struct Case {
        const char* title;
        // Literals such as "\x03" "5x" are split because a hex escape takes in all hex digits that
        // follow, and would swallow the 5.
        std::string text, wwiv;
    } cases[] = {
        {"the tagline header: normal ---, bright red ORVD, red *, a bright red tagline", header + "Keep it short.",
         "|07---|12ORVD v1.1 |04* |12Keep it short."},
        {"an empty tagline: the header's last codes colour nothing", header, "|07---|12ORVD v1.1 |04* "},
        {"high intensity before or after the colour", "^H^Rab^N^Gcd^N^R^Hef", "|12ab|02cd|12ef"},
        {"lower-case codes as upper-case ones", "^r^hx^g^ny", "|12x|07y"},
        {"a colour set again shows no code", "^Rred ^Rstill red", "|04red still red"},
        {"codes with nothing after them on their line", "^Rtext^G^N", "|04text"},
        {"every foreground", "^Kk^Rr^Gg^Yy^Bb^Mm^Cc^Ww", "|00k|04r|02g|06y|01b|05m|03c|07w"},
        {"every bright foreground", "^H^Kk^Rr^Gg^Yy^Bb^Mm^Cc^Ww",
         "|08k|12r|10g|14y|09b|13m|11c|15w"},
        {"a line's colour again at its first visible character", "^H^Bblue\r\nstill\r\n\r\n  two",
         "|09blue\r\n|09still\r\n\r\n|09  two"},
        {"a background, as an escape sequence, and back to black", "^W^4on blue^N plain",
         "\x1b[0;37;44mon blue\x1b[0;37m plain"},
        {"blink", "^H^Y^Iwarn", "\x1b[0;1;5;33mwarn"},
        {"codes that colour nothing are dropped", "a^Lb^Pc^^d^", "abcd"},
        {"plain text stays as it is", "-- Bob\r\n   14.4k external\r\n", "-- Bob\r\n   14.4k external\r\n"},
        {"WWIV's own codes pass, and the next Ctrl-A code is said again", "^R|14yellow^Rred\x03" "5x^Rred",
         "|14yellow|04red\x03" "5x|04red"},
        {"an escape sequence passes, and the next Ctrl-A code is said again", "^Gg\x1b[31mred^Gg",
         "|02g\x1b[31mred|02g"},
        {"a pipe that is no code is text", "a | b |7 c", "a | b |7 c"},
    };
    for (const Case& c : cases) {
        // Only the input goes through a(); a ^ in the expected text would stay a caret.
        EXPECT_EQ(harness::visible(colours::translated(a(c.text), Language::wwiv)), harness::visible(c.wwiv)) << c.title;
        // For Ctrl-A the text must come back byte for byte, even codes that colour nothing, which
        // the WWIV translation drops.
        EXPECT_EQ(colours::translated(a(c.text), Language::ctrl_a), a(c.text)) << c.title << ": Synchronet reads Ctrl-A";
    }
}

// Names match in their exact case, so "WWIV" is refused, and two names lead to the same language,
// ctrl_a.
TEST(ColourLanguage, IsNamedOnTheCommandLine) {
    struct Case {
        const char* name;
        bool known;
        // Counts only where known is true; in the other rows it just fills the field.
        Language language;
    } cases[] = {{"wwiv", true, Language::wwiv},    {"ctrl-a", true, Language::ctrl_a},
                 {"synchronet", true, Language::ctrl_a}, {"WWIV", false, Language::ctrl_a},
                 {"", false, Language::ctrl_a},     {"pipe", false, Language::ctrl_a}};
    for (const Case& c : cases) {
        // Set anew for each row, so no answer carries over from the row before.
        Language language = Language::ctrl_a;
        EXPECT_EQ(colours::language_named(c.name, language), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(language, c.language) << c.name;
        }
    }
}

// What goes with a dropped code depends on the language. Under ctrl_a, Ctrl-A and the letter after
// it go together, so "a^Lb" leaves "ab"; under wwiv only the Ctrl-A byte goes, so "^Rz" leaves
// "Rz". An ESC [ sequence goes whole, but after the single byte \x9b its "2J" stays as text.
TEST(ColourCleaning, KeepsOnlyTheBbssColourCodes) {
    struct Case {
        const char* title;
        Language language;
        std::string text, kept;
    } cases[] = {
        {"Ctrl-A colours kept, an escape sequence dropped whole", Language::ctrl_a, "^H^Rred\x1b[2J\x1b[1;1Hx",
         "^H^Rredx"},
        {"Ctrl-A codes that are no colour dropped", Language::ctrl_a, "a^Lb^Pc^^d^", "abcd"},
        {"heart codes are no Synchronet colour", Language::ctrl_a, "\x03" "5x|12y", "5x|12y"},
        {"WWIV: heart and pipe codes kept, Ctrl-A dropped", Language::wwiv, "\x03" "5x|12y^Rz", "\x03" "5x|12yRz"},
        {"a heart without its digit dropped", Language::wwiv, "a\x03\x07" "b\x03", "ab"},
        {"other control bytes dropped, a tab a blank", Language::wwiv, "a\x07\x08\x0c\x1a\x7f" "b\tc", "ab c"},
        {"line ends made CR LF", Language::ctrl_a, "one\ntwo\r\nthree\rfour", "one\r\ntwo\r\nthree\r\nfour"},
        {"8-bit sequence starts dropped, PC letters kept", Language::wwiv, "\x9b" "2J\x90x\x9d\x9e\x9f\x80\xb3\xdb",
         "2Jx\x80\xb3\xdb"},
        {"an escape at the end", Language::wwiv, "x\x1b", "x"},
        {"an escape sequence cut short", Language::ctrl_a, "x\x1b[31", "x"},
    };
    for (const Case& c : cases) {
        // Here the expected text passes through a() too, as kept Ctrl-A codes are part of the
        // result.
        EXPECT_EQ(harness::visible(colours::cleaned(a(c.text), c.language)), harness::visible(a(c.kept))) << c.title;
    }
}

// Each sequence starts with 0, a reset, so that bright does not linger: |12 becomes 0;1;31 and |07
// then 0;37. Codes are not merged as in the translation: ^H and ^R give a sequence each. A text
// that ends in another colour gets a closing 0;37, one already back to normal does not.
TEST(ColourPreview, ShowsEachBbssCodesAsAnsi) {
    struct Case {
        const char* title;
        Language language;
        std::string text, shown;
    } cases[] = {
        {"Ctrl-A codes", Language::ctrl_a, "^H^Rred^N.", "\x1b[0;1;37m\x1b[0;1;31mred\x1b[0;37m."},
        {"pipe codes", Language::wwiv, "|12red|07.", "\x1b[0;1;31mred\x1b[0;37m."},
        {"a heart code in normal colour", Language::wwiv, "|12a\x03" "5b", "\x1b[0;1;31ma\x1b[0;37mb"},
        {"back to normal at the end", Language::wwiv, "|02g", "\x1b[0;32mg\x1b[0;37m"},
        {"nothing else of control reaches the terminal", Language::ctrl_a, "a\x1b[2Jb\x07\r\n",
         "a[2Jb\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(harness::visible(colours::as_ansi(a(c.text), c.language)), harness::visible(c.shown)) << c.title;
    }
}

}  // namespace
