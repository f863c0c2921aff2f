/*
 * Checks how text is stored and addressed: its split into blocks, the cutting of a block into
 * fragments, and the conversion between global byte offsets and pairs of block and offset. Blocks
 * keep their line breaks, so joined together they give the text back byte for byte. A block's end
 * and the next block's start therefore share one global offset, and much of the offset and
 * selection checking is about which of the two is chosen.
 */
#include "recording_listener.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Blocks = std::vector<std::string>;

// textAfter is separate from text because a single-line editor drops everything from the first
// break on: "one\ntwo" reads back as "one".
struct SplitCase {
    const char* name;
    std::string text;
    bool multiline;
    Blocks blocks;
    std::string textAfter;
};

class StyleEditModel : public StyleEditFixture {};

TEST_F(StyleEditModel, SetTextKeepsEveryLineBreakAsFound) {
    // CR LF counts as one break, while LF CR counts as two and leaves a block holding only the CR.
    // Bytes that are not valid UTF-8 pass through unchanged.
    const SplitCase cases[] = {
        {"mixed breaks", "abc\r\ndef\nghi", true, {"abc\r\n", "def\n", "ghi"}, "abc\r\ndef\nghi"},
        {"lone CR splits", "a\rb", true, {"a\r", "b"}, "a\rb"},
        // A final break opens an empty last line.
        {"final CR stays", "a\r", true, {"a\r", ""}, "a\r"},
        {"final LF stays", "a\n", true, {"a\n", ""}, "a\n"},
        {"empty lines", "\n\n\r\n", true, {"\n", "\n", "\r\n", ""}, "\n\n\r\n"},
        {"LF CR is two breaks", "a\n\rb", true, {"a\n", "\r", "b"}, "a\n\rb"},
        {"single line keeps the first line", "one\ntwo", false, {"one"}, "one"},
        {"single line stops at CR", "x\r\ny", false, {"x"}, "x"},
        {"invalid UTF-8 bytes are kept", "\xC3(\xFF\xE2\x82\n\xF0\x9F", true, {"\xC3(\xFF\xE2\x82\n", "\xF0\x9F"},
         "\xC3(\xFF\xE2\x82\n\xF0\x9F"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setMultiline(c.multiline);
        set(c.text);
        EXPECT_EQ(blocks(), c.blocks);
        EXPECT_EQ(text(), c.textAfter);
        EXPECT_EQ(checkInvariants(*edit), "");
    }
}

TEST_F(StyleEditModel, EmptyMeansOneBlockWithoutVisibleText) {
    // Being empty is not the same as having no bytes: a single LF or CR LF still counts as empty,
    // but a lone CR, a space or two breaks do not.
    const std::pair<std::string, bool> cases[] = {
        {"", true}, {"\n", true}, {"\r\n", true}, {"\r", false}, {" ", false}, {"\n\n", false}};
    for (const auto& [t, want] : cases) {
        set(t);
        EXPECT_EQ(edit->empty(), want) << testing::PrintToString(t);
    }
}

// Fragment texts of the first block, tags marked with brackets.
std::vector<std::string> fragments(StyleEdit& e) {
    std::vector<std::string> out;
    TextBlock* b = e.firstBlock();
    // Offsets and lengths are bytes within this block's own string, not within the whole text.
    for (const TextFragment& f : b->fragments) {
        std::string s(b->str.view().substr(f.ofs, f.len));
        // Only a fragment that carries content gets brackets, which lets a case tell a working tag
        // from the same characters shown as text.
        out.push_back(f.content != nullptr ? "[" + s + "]" : s);
    }
    return out;
}

TEST_F(StyleEditModel, BlocksAreCutIntoWordsPunctuationWhiteSpaceAndTags) {
    struct Case {
        std::string text;
        bool styling;
        std::vector<std::string> want;
    };
    // A run of letters, digits and underscores is one fragment and "50%" stays whole, but each
    // dash stands alone. A block without text still has one empty fragment. The row with a NUL
    // passes its length, because the literal alone would end there, and it expects nothing after
    // "ab".
    const Case cases[] = {
        {"word, word", false, {"word", ",", " ", "word"}},
        {"50% off", false, {"50%", " ", "off"}},
        {"snake_case_name", false, {"snake_case_name"}},
        {"a--b", false, {"a", "-", "-", "b"}},
        {"\tx\r\n", false, {"\t", "x", "\r\n"}},
        {"", false, {""}},
        {"a<u>b", true, {"a", "[<u>]", "b"}},
        {"a<u>b", false, {"a", "<", "u", ">", "b"}},
        {"<a\tb>", true, {"<", "a", "\t", "b", ">"}},
        {"<\xC3\xA9>", true, {"<", "\xC3\xA9", ">"}},
        {"<>", true, {"<>"}}, // a tag length, but no content: one text fragment
        {"<x>y", true, {"<x>", "y"}}, // a tag without content shows as text
        {"</>q", true, {"[</>]", "q"}},
        {std::string("ab\0cd", 5), false, {"ab"}},
        {"caf\xC3\xA9 \xFF\xFE", false, {"caf\xC3\xA9", " ", "\xFF\xFE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // The setting outlives a case, so it is set again for every row: "a<u>b" gives three
        // fragments with styling and five without.
        edit->setStyling(c.styling);
        set(c.text);
        edit->reformat(true);
        EXPECT_EQ(fragments(*edit), c.want);
    }
}

TEST_F(StyleEditModel, LeadingAndTrailingWhiteSpaceFlags) {
    set("  a b  ");
    std::string flags;
    for (const TextFragment& f : edit->firstBlock()->fragments)
        flags += f.leadingWhiteSpace ? 'L' : (f.trailingWhiteSpace ? 'T' : '-');
    // Each space is a fragment of its own, seven in all with the two letters. The space between a
    // and b carries neither flag.
    EXPECT_EQ(flags, "LL---TT");
}

TEST_F(StyleEditModel, GlobalOffsetsAndBlockOffsetsConvertBothWays) {
    set("abcde\r\nfgh\nij");
    const Blocks b = blocks();
    ASSERT_EQ(b.size(), 3u);
    int gofs = 0;
    for (TextBlock* block = edit->firstBlock(); block != nullptr; block = block->nextBlock()) {
        // The blocks are 7, 4 and 2 bytes long. The bound includes length(), so shared offsets
        // such as 7 are visited twice, once as the end of the first block and once as the start of
        // the second.
        for (int ofs = 0; ofs <= block->length(); ++ofs) {
            TextOfs o;
            ASSERT_TRUE(edit->textOfsSetGlobalOfs(o, gofs + ofs, false));
            EXPECT_EQ(edit->textOfsGetGlobalOfs(o), gofs + ofs);
            // The last block is left out because no next block exists to prefer, so its end stays
            // its own.
            const bool blockEnd = ofs == block->length() && block->nextBlock() != nullptr;
            // Without preferNext a block start is the previous block's end.
            const bool start = ofs == 0 && block->prevBlock() != nullptr;
            EXPECT_EQ(o.block, start ? block->prevBlock() : block);
            EXPECT_EQ(o.ofs, start ? block->prevBlock()->length() : ofs);
            TextOfs n;
            edit->textOfsSetGlobalOfs(n, gofs + ofs, true);
            EXPECT_EQ(n.block, blockEnd ? block->nextBlock() : block);
        }
        gofs += block->length();
    }
    TextOfs beyond{edit->firstBlock(), 1};
    // gofs is now the text's length, 13, so 14 lies outside. The failed call must leave the offset
    // it was given as it was.
    EXPECT_FALSE(edit->textOfsSetGlobalOfs(beyond, gofs + 1, false));
    EXPECT_EQ(beyond.ofs, 1);
    TextOfs moved{edit->firstBlock(), 5};
    // Offset 5 plus 4 is global offset 9. The second block starts at 7, which gives offset 2 in
    // it.
    EXPECT_TRUE(edit->textOfsSetOffsetBy(moved, 4, false));
    EXPECT_EQ(moved.block, edit->firstBlock()->nextBlock());
    EXPECT_EQ(moved.ofs, 2);
    EXPECT_FALSE(edit->textOfsSetOffsetBy(moved, 100, false));
    EXPECT_EQ(edit->findBlockByLineNr(-1), nullptr);
    EXPECT_EQ(edit->findBlockByLineNr(3), nullptr);
    EXPECT_EQ(edit->findBlockByLineNr(2), edit->lastBlock());
}

TEST_F(StyleEditModel, SelectingByGlobalOffsetsKeepsTheEndsTheWalkFinds) {
    // Each end is (line, offset); a block end stays a block end.
    struct Case {
        int a, b;
        std::pair<int, int> start, stop; // {-1, -1}: nothing selected
    };
    const Case cases[] = {
        {0, 3, {0, 0}, {0, 3}}, {3, 0, {0, 0}, {0, 3}}, {2, 3, {0, 2}, {0, 3}},
        {3, 5, {0, 3}, {1, 2}}, {1, 4, {0, 1}, {1, 1}}, {3, 3, {-1, -1}, {-1, -1}},
    };
    auto lineOf = [&](const TextOfs& o) {
        if (o.block == nullptr) return std::pair(-1, -1);
        int line = 0;
        // The walk ends only at o.block, so that block must belong to this editor.
        for (const TextBlock* b = edit->firstBlock(); b != o.block; b = b->nextBlock())
            ++line;
        return std::pair(line, o.ofs);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "-" << c.b);
        set("ab\ncd");
        edit->selectionSelect(c.a, c.b);
        EXPECT_EQ(lineOf(edit->selection.start), c.start);
        EXPECT_EQ(lineOf(edit->selection.stop), c.stop);
    }
    // A block's end and the next block's start are one place: nothing is selected.
    set("ab\ncd");
    // The two ends differ as pairs but are both global offset 3, so comparing blocks alone would
    // wrongly see a selection.
    edit->selectionSelect(TextOfs{edit->firstBlock(), 3}, TextOfs{edit->lastBlock(), 0});
    EXPECT_FALSE(edit->selectionIsSelected());
    edit->selectionSelect(0, 3);
    qk::ImmutableString selected;
    edit->selectionGetText(selected);
    EXPECT_EQ(selected.toString(), "ab\n");
    // The selected range includes the line break, so deleting it also joins the two lines.
    edit->del();
    EXPECT_EQ(text(), "cd");
}

TEST_F(StyleEditModel, SetTextNotifiesAndClearsHistory) {
    type("abc");
    ASSERT_FALSE(edit->undoRedo.undos.empty());
    // Typing has already sent changes of its own, so the later checks count from here.
    const int before = listener.changes;
    set("x\ny", CaretPosEnd);
    EXPECT_TRUE(edit->undoRedo.undos.empty());
    EXPECT_EQ(listener.changes, before + 1);
    EXPECT_EQ(caret(), 3);
    // With the history cleared there is nothing to take back, and the new text must stay.
    edit->undo();
    EXPECT_EQ(text(), "x\ny");
    set("");
    set("");
    // One more than after the first set: emptying the text is reported once, the second empty set
    // not at all.
    EXPECT_EQ(listener.changes, before + 2); // an already empty text sends nothing
}

} // namespace
} // namespace zr::test
