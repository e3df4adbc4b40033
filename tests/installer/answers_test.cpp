// Answer reading, the yes/no test and the line editing of a typed answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/answers.h"
#include "platform/console_line.h"

namespace {

struct AnswerCase {
    std::string typed;
    std::optional<std::string> answer;  // nothing: "Redo from start"
};

TEST(AnswerIn, TakesTheAnswerFromTheTypedLine) {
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
        ASSERT_TRUE(answer) << typed;
        EXPECT_TRUE(means_no(*answer)) << "typed [" << typed << "]";
    }
}

using platform::Key;
using platform::KeyPress;

platform::TypedLine type(const std::vector<KeyPress>& keys, std::size_t longest = 255, int* refused = nullptr) {
    platform::TypedLine line;
    line.longest = longest;
    for (KeyPress key : keys) {
        platform::Edit edit = platform::apply_key(line, key);
        if (edit.refused && refused) ++*refused;
    }
    return line;
}

std::vector<KeyPress> text(const std::string& s) {
    std::vector<KeyPress> keys;
    for (char c : s) keys.push_back({Key::character, c});
    return keys;
}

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
    line = type(text(std::string(255, 'x')) + std::vector<KeyPress>{{Key::home}} + text("y"), 255, &refused);
    EXPECT_EQ(line.text, std::string(255, 'x'));
    EXPECT_EQ(refused, 1);

    refused = 0;
    line = type(text(std::string(255, 'x')) + std::vector<KeyPress>{{Key::backspace}} + text("yz"), 255, &refused);
    EXPECT_EQ(line.text, std::string(254, 'x') + "y");
    EXPECT_EQ(refused, 1);
}

TEST(LineEditing, EnterAndBreakEndTheLine) {
    platform::TypedLine line;
    platform::apply_key(line, {Key::character, 'a'});
    EXPECT_TRUE(platform::apply_key(line, {Key::enter}).finished);
    EXPECT_TRUE(platform::apply_key(line, {Key::break_key}).broken);
    EXPECT_EQ(line.text, "a");
}

TEST(LineEditing, TellsWhereTheTextChanged) {
    platform::TypedLine line = type(text("abcd"));
    platform::apply_key(line, {Key::left});
    platform::apply_key(line, {Key::left});
    platform::Edit edit = platform::apply_key(line, {Key::backspace});
    EXPECT_TRUE(edit.changed);
    EXPECT_EQ(edit.changed_from, 1u);
    EXPECT_EQ(edit.old_length, 4u);
    edit = platform::apply_key(line, {Key::right});
    EXPECT_FALSE(edit.changed);
    EXPECT_EQ(edit.old_cursor, 1u);
}

}  // namespace
