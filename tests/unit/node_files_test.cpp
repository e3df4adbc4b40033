// The node runner's own byte work: the caller's text as the message copy
// stage appends it, made a block at a time, and what the runner reads from
// it, at every place a block may end.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/stage_files.h"
#include "noderunner/copied_text.h"
#include "noderunner/node_files.h"
#include "tests/support/harness.h"

namespace {

using harness::TempDir;
using harness::visible;
using harness::write_file;

// The copied text of `file`, fed in two parts split at `split`.
std::string copied_split_at(const std::string& file, std::size_t split) {
    // One object takes both parts, since it must remember across the calls whether a CR was the
    // last byte seen; out gathers what each call appends.
    node::CopiedText copied;
    std::string out;
    copied.feed(file.data(), split, out);
    // Either part may be empty: at split 0 the first has no bytes, at split file.size() the second
    // has none.
    copied.feed(file.data() + split, file.size() - split, out);
    // Comes once, after the last part: only then is it known that a last line such as "b" has no
    // line end and needs its CR LF.
    copied.finish(out);
    return out;
}

// CR is what ends a line, and an LF after it, even with a NUL between, belongs to the same line
// end. So "\r\r\n\r" is three empty lines: CR, CR LF, CR. An LF with no CR before it stays in the
// line as it is.
TEST(CopiedText, IsWhatTheMessageCopyStageAppendsWhereverABlockEnds) {
    struct Case {
        const char* title;
        // Texts with a NUL inside give their length, 5, as a string made from the bare literal
        // would stop at the NUL.
        std::string file, copied;
    } cases[] = {
        {"CR LF lines", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"a last line without a line end", "a\r\nb", "a\r\nb\r\n"},
        {"bare CR ends a line", "a\rb\r", "a\r\nb\r\n"},
        {"a lone LF is a byte of the line", "a\nb\r\n", "a\nb\r\n"},
        {"LF CR: both bytes of the line", "a\n\rb\r\n", "a\n\rb\r\n"},
        {"CR NUL LF is one line end", std::string("a\r\0\nb", 5), "a\r\nb\r\n"},
        {"NUL bytes are dropped", std::string("a\0b\r\n", 5), "ab\r\n"},
        {"Ctrl-Z ends the text", "a\r\nb\x1a" "c\r\n", "a\r\nb\r\n"},
        {"Ctrl-Z right after a line end", "a\r\n\x1a" "rest", "a\r\n"},
        {"empty lines", "\r\r\n\r", "\r\n\r\n\r\n"},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases) {
        // Includes both ends, so the 6 bytes of "a\r\nb\r\n" are tried at 7 places; split 2 parts
        // the first CR from its LF. The empty file still gets one run.
        for (std::size_t split = 0; split <= c.file.size(); ++split) {
            EXPECT_EQ(visible(copied_split_at(c.file, split)), visible(c.copied)) << c.title << ", split at " << split;
        }
    }
}

// The runner reads the BBS's message in blocks of 64 KiB, after a bare LF
// has become CR LF: a CR that ends one block and its LF that begins the
// next are one line end, and a tagline header across two blocks is found.
TEST(NodeFiles, CallersTextAcrossTheRunnersBlocks) {
    // The rows count their x's from this size. With block - 1 of them the CR is byte 65535, the
    // last of the first block, and its LF opens the second; with block - 10 and a CR LF, 8 bytes
    // of the header fall in the first block and the rest in the second.
    constexpr std::size_t block = 65536;
    TempDir dir;
    const std::string message = dir / "INPUT.MSG", finished = dir / "finished";
    struct Case {
        const char* title;
        std::string text, copied;
        // True where a line begins with the header, in whichever codes it is written; a header
        // behind "AL> " or inside a sentence does not count.
        bool signed_once;
    } cases[] = {
        {"CR the last byte of a block", std::string(block - 1, 'x') + "\r\nend", std::string(block - 1, 'x') + "\r\nend\r\n",
         false},
        {"a bare LF the first byte of a block", std::string(block, 'x') + "\nend", std::string(block, 'x') + "\r\nend\r\n",
         false},
        {"the tagline header across two blocks",
         std::string(block - 10, 'x') + "\r\n" + stage_files::tagline_header() + "A tagline\r\n",
         std::string(block - 10, 'x') + "\r\n" + stage_files::tagline_header() + "A tagline\r\n", true},
        {"Ctrl-Z ends the text", "text\r\n\x1a" + std::string(block, 'y'), "text\r\n", false},
        {"the header as it went back to WWIV", "Hi\r\n\r\n|07---|12ORVD v1.1 |04* |12A tagline\r\n",
         "Hi\r\n\r\n|07---|12ORVD v1.1 |04* |12A tagline\r\n", true},
        {"the header at the very start", stage_files::tagline_header() + "A tagline\r\n",
         stage_files::tagline_header() + "A tagline\r\n", true},
        {"the header as an editor wrote its codes back, in its own order",
         "Hi\r\n\r\n---\x01H\x01RORVD v1.1 \x01N\x01R* \x01HA tagline\r\n",
         "Hi\r\n\r\n---\x01H\x01RORVD v1.1 \x01N\x01R* \x01HA tagline\r\n", true},
        {"the header's words in a line of the caller's own", "I saw ---ORVD v1.1 * on a board\r\n",
         "I saw ---ORVD v1.1 * on a board\r\n", false},
        {"a reply that quotes a signed message", "AL> " + stage_files::tagline_header() + "A tagline\r\nMy reply\r\n",
         "AL> " + stage_files::tagline_header() + "A tagline\r\nMy reply\r\n", false},
    };
    for (const Case& c : cases) {
        write_file(message, c.text);
        node::CallersText text;
        std::string why_not;
        // Ends the whole test on failure, as the checks after it read what this call fills in.
        ASSERT_TRUE(node::look_at_callers_text(message, text, why_not)) << why_not;
        // The size is that of the copied form, not of the file on disk: the bare LF row has 65540
        // bytes on disk and 65543 once copied, one CR more for the LF and a CR LF after "end".
        EXPECT_EQ(text.size, c.copied.size()) << c.title;
        EXPECT_EQ(text.signed_once, c.signed_once) << c.title;
        EXPECT_FALSE(text.blank) << c.title;
        // Whatever follows the caller's text must not matter, only that the finished message
        // starts with it.
        write_file(finished, c.copied + "\r\nSIGNATURE\r\n");
        EXPECT_TRUE(node::begins_with_callers_text(finished, message)) << c.title;
        // Cuts the final LF. No row's copied text is empty, so size() - 1 cannot wrap round.
        write_file(finished, c.copied.substr(0, c.copied.size() - 1));
        EXPECT_FALSE(node::begins_with_callers_text(finished, message)) << c.title << ": a byte short";
    }
}

TEST(NodeFiles, TheDropFileIsCopiedUpToTheUserNameOnly) {
    TempDir dir;
    struct Case {
        const char* title;
        std::string drop;
        bool copied;
        std::string lines, user_name;
    } cases[] = {
        {"DOS lines", "7\r\nADA LOVELL\r\nAda\r\n", true, "7\r\nADA LOVELL\r\n", "ADA LOVELL"},
        {"Unix lines", "7\nADA LOVELL\nAda\n", true, "7\r\nADA LOVELL\r\n", "ADA LOVELL"},
        {"no line 2", "7", true, "7\r\n", ""},
        {"a name of 255 bytes", "7\r\n" + std::string(255, 'A') + "\r\n", true, "7\r\n" + std::string(255, 'A') + "\r\n",
         std::string(255, 'A')},
        {"a name of 256 bytes", "7\r\n" + std::string(256, 'A') + "\r\n", false, "", ""},
        {"a first line of 40,000 bytes", std::string(40000, '7') + "\r\nADA\r\n", false, "", ""},
    };
    for (const Case& c : cases) {
        write_file(dir / "CHAIN.TXT", c.drop);
        std::string user_name, why_not;
        EXPECT_EQ(node::copy_drop_file(dir / "CHAIN.TXT", dir / "copy", user_name, why_not), c.copied) << c.title;
        // All rows write to the same "copy", so after a refusal it may still hold an earlier row's
        // lines; its content and the name are compared only after a success.
        if (!c.copied) continue;
        EXPECT_EQ(harness::read_file(dir / "copy"), c.lines) << c.title;
        EXPECT_EQ(user_name, c.user_name) << c.title;
    }
}

}  // namespace
