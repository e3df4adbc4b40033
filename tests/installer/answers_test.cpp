// Answer reading, the yes/no test and the line editing of a typed answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "installer/answers.h"
#include "platform/console_line.h"

namespace {

// Tables pair typed input with the result expected of answer_in, means_no and platform::apply_key.
// answer_in turns a whole typed line into an answer or refuses it, and means_no judges an answer
// that answer_in has already taken. For the editing tests, text() and operator+ build lists of key
// presses, and type() feeds them to apply_key one at a time on a fresh TypedLine. The tests then
// compare the text, the cursor and the number of refused keys. Keys are plain values here, so no
// console is read.
struct AnswerCase {
    std::string typed;
    // An empty answer and no answer differ: a blank line gives an optional that holds "", while a
    // comma outside quotes gives nullopt.
    std::optional<std::string> answer;  // nothing: "Redo from start"
};

TEST(AnswerIn, TakesTheAnswerFromTheTypedLine) {
    // Unquoted, the blanks at both ends go, inner ones stay, and a comma refuses the line. A quote
    // opens a quoted answer only as the first nonblank character, so a"b"c keeps its quotes.
    // Inside quotes commas and blanks are kept, and after the closing quote only blanks may
    // follow. A quote never closed runs to the end of the line, trailing blanks included.
    const std::vector<AnswerCase> cases = {
        {"", ""},
        {"     ", ""},
        {"C:\\SBBS", "C:\\SBBS"},
        {"   C:\\SBBS   ", "C:\\SBBS"},
        {"two  inner  blanks ", "two  inner  blanks"},
        {"ends in a backslash\\", "ends in a backslash\\"},
        {"C:\\A,C:\\B", std::nullopt},
        {"trailing comma,", std::nullopt},
        {",", std::nullopt},
        {"  \"C:\\A,C:\\B\"", "C:\\A,C:\\B"},
        {"\"  blanks kept  \"", "  blanks kept  "},
        {"\"closed\"   ", "closed"},
        {"\"closed\" more", std::nullopt},
        {"\"closed\",", std::nullopt},
        {"\"closed\"\"again\"", std::nullopt},
        {"\"never closed, with a comma  ", "never closed, with a comma  "},
        {"\"", ""},
        {"\"\"", ""},
        {"a\"b\"c", "a\"b\"c"},
        {"tab\tkept", "tab\tkept"},
    };
    for (const AnswerCase& c : cases) {
        EXPECT_EQ(answer_in(c.typed), c.answer) << "typed [" << c.typed << "]";
    }
}

TEST(MeansNo, OnlyNAndNoInAnyCase) {
    // means_no compares the whole string and trims nothing, so " N" and "NO " are not a no; the
    // blanks have to be taken off by answer_in first. The byte 0xEE is 'n' (0x6E) with the top bit
    // set, so a comparison that dropped that bit would fail here.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"n", true},     {"N", true},     {"no", true},    {"No", true},     {"nO", true},   {"NO", true},
        {"", false},     {"Y", false},    {"YES", false},  {"NOPE", false},  {"0", false},   {"N O", false},
        {" N", false},   {"NO ", false},  {"NN", false},   {"ON", false},    {"n\r", false}, {"\xee", false},
    };
    for (const auto& [answer, no] : cases) EXPECT_EQ(means_no(answer), no) << "answer [" << answer << "]";
}

TEST(MeansNo, AnswersWithBlanksAroundMeanNoOnceTaken) {
    for (const char* typed : {"  n", "N  ", "  no  ", " No", "nO ", "\"NO\"", " \"n\"  "}) {
        std::optional<std::string> answer = answer_in(typed);
        // This has to stop the test, not just record a failure, because the next line dereferences
        // the optional.
        ASSERT_TRUE(answer) << typed;
        EXPECT_TRUE(means_no(*answer)) << "typed [" << typed << "]";
    }
}

using platform::Key;
using platform::KeyPress;

// Applies the keys in order and returns the line they leave. The finished and broken flags are
// ignored, so keys after Enter would still be applied. Refusals are added to *refused, which is
// not reset here: a test that reuses its counter must set it to 0 first.
platform::TypedLine type(const std::vector<KeyPress>& keys, std::size_t longest = 255, int* refused = nullptr,
                         bool utf8 = false) {
    platform::TypedLine line;
    line.longest = longest;
    line.utf8 = utf8;
    for (KeyPress key : keys) {
        platform::Edit edit = platform::apply_key(line, key);
        if (edit.refused && refused) ++*refused;
    }
    return line;
}

// Makes one key press per byte, not per character: é becomes two presses, 0xC3 and then 0xA9.
std::vector<KeyPress> text(const std::string& s) {
    std::vector<KeyPress> keys;
    for (char c : s) keys.push_back({Key::character, c});
    return keys;
}

// Joins key lists so that a case reads in typing order. Special keys must be spelled as a
// std::vector<KeyPress> in the tables, since a bare braced list cannot be an operand of +.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EditCase {
    const char* name;
    std::vector<KeyPress> keys;
    std::string text;
    std::size_t cursor;
};

TEST(LineEditing, KeysWorkAtTheCursor) {
    // The cursor is the index where the next character goes in, from 0 to the length of the text.
    // In "insert after left", "abd" leaves it at 3, Left moves it to 2, and c goes in there,
    // giving "abcd" with the cursor at 3. Key::erase removes the character at the cursor, while
    // Key::clear empties the whole line.
    const std::vector<EditCase> cases = {
        {"typing", text("abc"), "abc", 3},
        {"insert after left", text("abd") + std::vector<KeyPress>{{Key::left}} + text("c"), "abcd", 3},
        {"home then insert", text("bc") + std::vector<KeyPress>{{Key::home}} + text("a"), "abc", 1},
        {"end after home", text("ab") + std::vector<KeyPress>{{Key::home}, {Key::end}} + text("c"), "abc", 3},
        {"backspace at end", text("abc") + std::vector<KeyPress>{{Key::backspace}}, "ab", 2},
        {"backspace in the middle", text("abc") + std::vector<KeyPress>{{Key::left}, {Key::backspace}}, "ac", 1},
        {"backspace at start does nothing", text("ab") + std::vector<KeyPress>{{Key::home}, {Key::backspace}}, "ab", 0},
        {"delete at cursor", text("abc") + std::vector<KeyPress>{{Key::home}, {Key::erase}}, "bc", 0},
        {"delete at end does nothing", text("abc") + std::vector<KeyPress>{{Key::erase}}, "abc", 3},
        {"left stops at start", text("a") + std::vector<KeyPress>{{Key::left}, {Key::left}} + text("b"), "ba", 1},
        {"right stops at end", text("a") + std::vector<KeyPress>{{Key::right}} + text("b"), "ab", 2},
        {"escape empties the line", text("abc") + std::vector<KeyPress>{{Key::clear}} + text("d"), "d", 1},
        {"other keys change nothing", text("a") + std::vector<KeyPress>{{Key::ignored}} + text("b"), "ab", 2},
    };
    for (const EditCase& c : cases) {
        platform::TypedLine line = type(c.keys);
        EXPECT_EQ(line.text, c.text) << c.name;
        EXPECT_EQ(line.cursor, c.cursor) << c.name;
    }
}

TEST(LineEditing, The256thCharacterIsRefusedWhereverItIsTyped) {
    int refused = 0;
    platform::TypedLine line = type(text(std::string(255, 'x')) + text("y"), 255, &refused);
    EXPECT_EQ(line.text, std::string(255, 'x'));
    EXPECT_EQ(refused, 1);

    refused = 0;
    // With the cursor at the start of a full line, the new character must be refused rather than
    // push the last one off the end.
    line = type(text(std::string(255, 'x')) + std::vector<KeyPress>{{Key::home}} + text("y"), 255, &refused);
    EXPECT_EQ(line.text, std::string(255, 'x'));
    EXPECT_EQ(refused, 1);

    refused = 0;
    // Backspace leaves 254 characters, so y fits as the 255th and z is the one refused.
    line = type(text(std::string(255, 'x')) + std::vector<KeyPress>{{Key::backspace}} + text("yz"), 255, &refused);
    EXPECT_EQ(line.text, std::string(254, 'x') + "y");
    EXPECT_EQ(refused, 1);
}

TEST(LineEditing, EnterAndBreakEndTheLine) {
    platform::TypedLine line;
    platform::apply_key(line, {Key::character, 'a'});
    // Enter and break are only reported through the returned Edit; the text stays "a", with no
    // line end added.
    EXPECT_TRUE(platform::apply_key(line, {Key::enter}).finished);
    EXPECT_TRUE(platform::apply_key(line, {Key::break_key}).broken);
    EXPECT_EQ(line.text, "a");
}

TEST(LineEditing, TellsWhereTheTextChanged) {
    platform::TypedLine line = type(text("abcd"));
    platform::apply_key(line, {Key::left});
    platform::apply_key(line, {Key::left});
    // The cursor went from 4 to 2, so Backspace removes the b at index 1. changed_from is the
    // first index whose content differs, and old_length is the length before the key, 4 against 3
    // now.
    platform::Edit edit = platform::apply_key(line, {Key::backspace});
    EXPECT_TRUE(edit.changed);
    EXPECT_EQ(edit.changed_from, 1u);
    EXPECT_EQ(edit.old_length, 4u);
    edit = platform::apply_key(line, {Key::right});
    EXPECT_FALSE(edit.changed);
    // old_cursor is the position before this key: Backspace had left the cursor at 1.
    EXPECT_EQ(edit.old_cursor, 1u);
}

// The same keys on a UTF-8 terminal and on one where every byte is a character.
struct Utf8Case {
    const char* name;
    std::vector<KeyPress> keys;
    std::string utf8_text;
    // Cursors count bytes in both modes: after "sig" and é it is 5, not 4.
    std::size_t utf8_cursor;
    std::string byte_text;
    std::size_t byte_cursor;
};

// Characters of two, three and four bytes, one for each length of a multibyte UTF-8 sequence.
const std::string e_acute = "\xc3\xa9";
const std::string euro = "\xe2\x82\xac";
const std::string clef = "\xf0\x9d\x84\x9e";

TEST(LineEditing, OnAUtf8TerminalTheBytesOfACharacterAreOne) {
    const std::vector<KeyPress> left = {{Key::left}}, right = {{Key::right}}, home = {{Key::home}};
    const std::vector<KeyPress> backspace = {{Key::backspace}}, erase = {{Key::erase}}, enter = {{Key::enter}};
    // Some literals are split, as in "\x82" "b", because a hex escape would otherwise swallow the
    // b as another digit. In "a sequence cut short by a key", Left first puts the two waiting
    // bytes into the text, then steps back over both as one character, from 2 to 0, so x lands in
    // front and the cursor ends at 1. Byte by byte, Left goes from 2 to 1 and x splits them.
    const std::vector<Utf8Case> cases = {
        {"typing", text("sig" + e_acute), "sig" + e_acute, 5, "sig" + e_acute, 5},
        {"insert after left over é", text("sig" + e_acute) + left + text("x"),
         "sigx" + e_acute, 4, "sig\xc3x\xa9", 5},
        {"left over two characters", text("a" + e_acute + euro) + left + left + text("x"),
         "ax" + e_acute + euro, 2, "a" + e_acute + "\xe2x\x82\xac", 5},
        {"right over four bytes", text(clef + "a") + home + right + text("x"), clef + "xa", 5,
         "\xf0x\x9d\x84\x9e" "a", 2},
        {"backspace of é", text("a" + e_acute) + backspace, "a", 1, "a\xc3", 2},
        {"backspace of € in the middle", text(euro + "b") + left + backspace, "b", 0, "\xe2\x82" "b", 2},
        {"delete of é", text(e_acute + "b") + home + erase, "b", 0, "\xa9" "b", 0},
        {"delete of the last character", text("a" + euro) + left + erase, "a", 1, "a\xe2\x82", 3},
        {"stray continuation bytes are a character each", text("a\xa9\xa9") + left + backspace, "a\xa9", 1,
         "a\xa9", 1},
        {"a stray continuation after é is not part of it", text(e_acute + "\xa9") + left + text("x"),
         e_acute + "x\xa9", 3, e_acute + "x\xa9", 3},
        {"a lone 0xFF is a character", text("\xff" + e_acute) + left + backspace, e_acute, 0, "\xff\xa9", 1},
        {"a lead byte cut short by a byte", text("\xc3" "a") + left + left + text("x"), "x\xc3" "a", 1,
         "x\xc3" "a", 1},
        {"a sequence cut short by a key", text("\xe2\x82") + left + text("x"), "x\xe2\x82", 1, "\xe2x\x82", 2},
        {"enter takes a sequence cut short", text("a\xc3") + enter, "a\xc3", 2, "a\xc3", 2},
    };
    for (const Utf8Case& c : cases) {
        platform::TypedLine line = type(c.keys, 255, nullptr, true);
        EXPECT_EQ(line.text, c.utf8_text) << "UTF-8: " << c.name;
        EXPECT_EQ(line.cursor, c.utf8_cursor) << "UTF-8: " << c.name;
        // Bytes of an unfinished sequence wait in pending. A later key, Enter included, must move
        // them into the text, or the last bytes typed would be missing from the answer.
        EXPECT_TRUE(line.pending.empty()) << "UTF-8: " << c.name;
        line = type(c.keys, 255, nullptr, false);
        EXPECT_EQ(line.text, c.byte_text) << "bytes: " << c.name;
        EXPECT_EQ(line.cursor, c.byte_cursor) << "bytes: " << c.name;
    }
}

TEST(LineEditing, ACharacterGoesInWhenItIsWhole) {
    platform::TypedLine line = type(text("a"), 255, nullptr, true);
    // A lead byte alone is held back: it is neither a change nor a refusal, and the text does not
    // show it yet. The next byte completes é, and both go in at index 1, which moves the cursor
    // from 1 to 3.
    platform::Edit edit = platform::apply_key(line, {Key::character, '\xc3'});
    EXPECT_FALSE(edit.changed);
    EXPECT_FALSE(edit.refused);
    EXPECT_EQ(line.text, "a");
    edit = platform::apply_key(line, {Key::character, '\xa9'});
    EXPECT_TRUE(edit.changed);
    EXPECT_EQ(edit.changed_from, 1u);
    EXPECT_EQ(line.text, "a" + e_acute);
    EXPECT_EQ(line.cursor, 3u);
}

struct LimitCase {
    const char* name;
    std::vector<KeyPress> keys;
    bool utf8;
    std::string text;
    // On a UTF-8 line a refused character counts once, however many bytes it has.
    int refused;
};

TEST(LineEditing, The255ByteLimitTakesACharacterWholeOrNotAtAll) {
    // The limit counts bytes. At 252 the four-byte clef would make 256 and is refused whole, yet
    // the two bytes of é still fit after it, making 254. Without UTF-8 each byte is judged alone,
    // so at 254 the first byte of é goes in as the 255th and the second is refused.
    const std::vector<LimitCase> cases = {
        {"é as the 254th and 255th bytes", text(std::string(253, 'x') + e_acute), true,
         std::string(253, 'x') + e_acute, 0},
        {"é refused whole at 254 bytes", text(std::string(254, 'x') + e_acute + "y"), true,
         std::string(254, 'x') + "y", 1},
        {"four bytes refused whole at 252", text(std::string(252, 'x') + clef + e_acute), true,
         std::string(252, 'x') + e_acute, 1},
        {"é refused whole before the line",
         text(std::string(254, 'x')) + std::vector<KeyPress>{{Key::home}} + text(e_acute), true,
         std::string(254, 'x'), 1},
        {"bytes one by one split é at 254", text(std::string(254, 'x') + e_acute), false,
         std::string(254, 'x') + "\xc3", 1},
    };
    for (const LimitCase& c : cases) {
        int refused = 0;
        platform::TypedLine line = type(c.keys, 255, &refused, c.utf8);
        EXPECT_EQ(line.text, c.text) << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
    }
}

TEST(LineEditing, ACharacterTakesOneScreenColumn) {
    // The characters take 1, 2, 3, 4 and 1 bytes, so they start at 0, 1, 3, 6 and 10, and the text
    // ends at 11. Index 6 has a, é and € before it: three columns on a UTF-8 terminal, six byte by
    // byte. 0xFF can begin no UTF-8 sequence, so it goes in at once and takes a column of its own.
    const std::string typed = "a" + e_acute + euro + clef + "\xff";
    const std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> cases = {
        // index, columns on a UTF-8 terminal, columns byte by byte
        {0, 0, 0}, {1, 1, 1}, {3, 2, 3}, {6, 3, 6}, {10, 4, 10}, {11, 5, 11},
    };
    for (bool utf8 : {true, false}) {
        platform::TypedLine line = type(text(typed), 255, nullptr, utf8);
        for (const auto& [index, utf8_columns, byte_columns] : cases) {
            EXPECT_EQ(platform::columns(line, index), utf8 ? utf8_columns : byte_columns)
                << "index " << index << (utf8 ? " UTF-8" : " bytes");
        }
    }
}

}  // namespace
