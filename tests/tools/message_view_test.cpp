// The view of a message file given in pieces: wherever the file is cut into
// blocks, even inside a sequence, a code or a character, the terminal gets
// the same bytes as from the file in one piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tools/message_view.h"

namespace {

// Feeds message texts to MessageView and compares the bytes that come out with a table. view_of
// drives the table's cases: add takes the pieces in order and appends to one output string, then
// finish closes it, so an unfinished sequence has to carry over from piece to piece. Each row is
// tried whole, cut in two at each position and one byte at a time, against the same expected view.
// A second test looks at what add returns around a Ctrl-Z.
struct PiecesCase {
    const char* name;
    std::string message;
    ShownAs as;
    std::string view;  // of the whole file, the final reset included
};

void PrintTo(const PiecesCase& c, std::ostream* out) { *out << c.name; }

// A false from add means that the text has ended, so the pieces left are not given; finish still
// runs and supplies the closing reset.
std::string view_of(const std::vector<std::string_view>& pieces, ShownAs as) {
    MessageView view(as);
    std::string out;
    for (std::string_view piece : pieces)
        if (!view.add(piece, out)) break;
    view.finish(out);
    return out;
}

class message_view : public testing::TestWithParam<PiecesCase> {};

TEST_P(message_view, AnyCutGivesTheSameView) {
    const PiecesCase& c = GetParam();
    std::string_view message = c.message;
    EXPECT_EQ(harness::visible(view_of({message}, c.as)), harness::visible(c.view));
    // Cuts 0 and size() leave one piece empty, so an empty block is covered too; a message of n
    // bytes gets n + 1 cuts.
    for (std::size_t cut = 0; cut <= message.size(); ++cut) {
        EXPECT_EQ(harness::visible(view_of({message.substr(0, cut), message.substr(cut)}, c.as)),
                  harness::visible(c.view))
            << "cut at " << cut;
    }
    // These views point into the case's own string, which outlives the test body.
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < message.size(); ++i) bytes.push_back(message.substr(i, 1));
    EXPECT_EQ(harness::visible(view_of(bytes, c.as)), harness::visible(c.view)) << "a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Table, message_view, testing::Values(
    PiecesCase{"ArtSequencesPass", "\x1b[1;33mA\x1b[2;10H\x1b[K\x1b[s\x1b[u\x1b[m", ShownAs::bytes,
               "\x1b[1;33mA\x1b[2;10H\x1b[K\x1b[s\x1b[u\x1b[m\x1b[0m"},
    PiecesCase{"OtherSequencesWrittenOut", "\x1b]0;t\x07|\x1b[?1049h|\x1b[21t|\x1b[1s", ShownAs::bytes,
               "\\x1b]0;t\\x07|\\x1b[?1049h|\\x1b[21t|\\x1b[1s\x1b[0m"},
    PiecesCase{"CodesAndLineEnds", "\x01R\x01\x01x\r\n\ry\n\x01\x1b[c\x01", ShownAs::bytes,
               "\x1b[31m^Ax\n\ny\n\\x01\\x1b[c\x1b[0m"},
    PiecesCase{"CrLfCutBetween", "a\r\nb\r\r\nc", ShownAs::bytes, "a\nb\n\nc\x1b[0m"},
    PiecesCase{"UnfinishedSequenceAtTheEnd", "a\x1b[1;3", ShownAs::bytes, "a\\x1b[1;3\x1b[0m"},
    PiecesCase{"EndsAtCtrlZInsideASequence", "a\x1b[1\x1a" "b", ShownAs::bytes, "a\\x1b[1\x1b[0m"},
    PiecesCase{"C1BytesWrittenOut", "\x9b" "21t\x90q", ShownAs::bytes, "\\x9b21t\\x90q\x1b[0m"},
    PiecesCase{"Cp437Glyphs", "\xc9\xcd\xbb\x9b", ShownAs::cp437_glyphs, "╔═╗¢\x1b[0m"},
    PiecesCase{"Utf8C1FormsWrittenOut", "\xc3\xa9\xc2\x9b" "c\xc2\xa0\xc2", ShownAs::utf8,
               "\xc3\xa9\\xc2\\x9bc\xc2\xa0\xc2\x1b[0m"},
    PiecesCase{"Utf8CodeCharacterDroppedWhole", "\x01\xe2\x95\x94x\x01\xc2\x9by", ShownAs::utf8, "xy\x1b[0m"}),
    [](const testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

// The pieces after the Ctrl-Z are not looked at.
TEST(message_view_end, TellsWhereTheTextEnds) {
    // The second piece is "d", Ctrl-Z and "e": the "d" is shown, the rest is dropped and add
    // returns false. It goes on returning false for a later piece.
    MessageView view(ShownAs::bytes);
    std::string out;
    EXPECT_TRUE(view.add("abc", out));
    EXPECT_FALSE(view.add("d\x1a" "e", out));
    EXPECT_FALSE(view.add("f", out));
    view.finish(out);
    EXPECT_EQ(out, "abcd\x1b[0m");
}

}  // namespace
