// The SYNCEDIT stand-in: it leaves the text named by SYNCEDIT_TEXT in
// input.msg, byte for byte, or no input.msg at all; it ignores its
// arguments and prints nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/harness.h"

using harness::TempDir;

namespace {

// The wrapper's seven editor arguments, as the BBS might pass them.
const std::vector<std::string> editor_arguments = {"C:\\SBBS\\NODE1\\", "/x", "80", "25", "Re: dragons", "0",
                                                   "C:\\SBBS\\NODE1\\EDITOR.INF"};

// The length is spelled out because a NUL sits in the middle: built from the literal alone, the
// string would stop after 19 bytes. Whoever edits the text must recount the 43.
const std::string odd_bytes = std::string("line\r\nbare\nlone\rnul\0ctrl-a\x01R ctrl-z\x1a after\xff", 43);

struct EditorCase {
    const char* name;
    std::optional<std::string> text;         // the file that SYNCEDIT_TEXT names; nullopt: none there
    // May hold the placeholders @TEXT@ and @DIR@, which the test replaces with real paths, since
    // the temporary directory is not known when the table is built.
    std::string variable;                    // "SYNCEDIT_TEXT=...", "SYNCEDIT_TEXT" to unset it
    std::optional<std::string> old_message;  // input.msg before the editor runs
    std::optional<std::string> message;      // input.msg afterwards; nullopt: absent
};

// Found by GoogleTest through the argument's type, so a failing case is reported by name instead
// of as a dump of the struct's bytes.
void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.name; }

const std::vector<EditorCase>& cases() {
    // The old message in ReplacesAnOlderMessage is 29 bytes against 5 new ones, so a write that
    // did not cut the file first would leave 24 stale bytes behind. LongText, at 70000 bytes, is
    // more than a 16-bit count can hold.
    static const std::vector<EditorCase> table = {
        {"WritesTheText", "Hello\r\nWorld\r\n", "SYNCEDIT_TEXT=@TEXT@", std::nullopt, "Hello\r\nWorld\r\n"},
        {"CopiesEveryByte", odd_bytes, "SYNCEDIT_TEXT=@TEXT@", std::nullopt, odd_bytes},
        {"EmptyTextGivesEmptyMessage", "", "SYNCEDIT_TEXT=@TEXT@", std::nullopt, ""},
        {"ReplacesAnOlderMessage", "new\r\n", "SYNCEDIT_TEXT=@TEXT@", "an older and longer message\r\n", "new\r\n"},
        {"LongText", std::string(70000, 'x'), "SYNCEDIT_TEXT=@TEXT@", std::nullopt, std::string(70000, 'x')},
        {"UnsetVariableWritesNothing", "Hello\r\n", "SYNCEDIT_TEXT", std::nullopt, std::nullopt},
        {"EmptyVariableWritesNothing", "Hello\r\n", "SYNCEDIT_TEXT=", std::nullopt, std::nullopt},
        {"MissingFileWritesNothing", std::nullopt, "SYNCEDIT_TEXT=@TEXT@", std::nullopt, std::nullopt},
        {"DirectoryWritesNothing", std::nullopt, "SYNCEDIT_TEXT=@DIR@", std::nullopt, std::nullopt},
        {"AbortLeavesAnOlderMessage", std::nullopt, "SYNCEDIT_TEXT", "old\r\n", "old\r\n"},
    };
    return table;
}

// GoogleTest builds the test's name from this, so the names in the table must be unique and made
// of letters, digits or underscores.
std::string case_name(const testing::TestParamInfo<EditorCase>& info) { return info.param.name; }

// Each round searches again from the start of the text, so the value must not contain the name it
// replaces, or the loop would not end.
std::string substituted(std::string text, const std::string& name, const std::string& value) {
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    return text;
}

class tools_syncedit : public testing::TestWithParam<EditorCase> {};

TEST_P(tools_syncedit, LeavesTheMessageOrNone) {
    const EditorCase& c = GetParam();
    // The source text gets a directory of its own, so that the snapshot of the exec directory
    // holds just what the editor was given or left there.
    TempDir source, exec;
    std::string text_path = source / "message.txt";
    if (c.text) harness::write_file(text_path, *c.text);
    if (c.old_message) harness::write_file(exec / "input.msg", *c.old_message);
    // A row without placeholders passes through unchanged. For MissingFileWritesNothing the path
    // is filled in although no file was written there.
    std::string variable = substituted(substituted(c.variable, "@TEXT@", text_path), "@DIR@", source.path());

    harness::RunOptions options;
    options.environment = {variable};
    harness::RunResult result = harness::run_program("SYNCEDIT", exec.path(), editor_arguments, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    std::map<std::string, std::string> expected;
    if (c.message) expected["input.msg"] = *c.message;
    std::map<std::string, std::string> after = harness::snapshot(exec.path());
    // Comparing counts catches stray files as well as a missing message. It is an ASSERT so that
    // the lookup by name below, which would insert an empty entry for an absent file, is not
    // reached with the wrong number of files.
    ASSERT_EQ(after.size(), expected.size()) << "files left in the exec directory";
    if (c.message) {
        EXPECT_EQ(harness::visible(after["input.msg"]), harness::visible(*c.message));
    }
    if (c.text) {
        EXPECT_EQ(harness::read_file(text_path), *c.text) << "the source text changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, tools_syncedit, testing::ValuesIn(cases()), case_name);

}  // namespace
