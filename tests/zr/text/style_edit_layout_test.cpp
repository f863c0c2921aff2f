/*
 * Checks where the editor places blocks and fragments: advances, wrapping, hanging indents,
 * alignment and the gutter. Expected positions are built from the fixture's width() instead of
 * fixed pixels, so they follow the font in use. The later tests guard the incremental layout: a
 * snapshot taken after an edit has to equal one taken after a full reformat, and a counting
 * highlighter shows how few blocks an edit rebuilds.
 */
#include "recording_listener.h"

#include <gtest/gtest.h>
#include <random>

namespace zr::test {
namespace {

class StyleEditLayout : public StyleEditFixture {
protected:
    // Line tops of the first block's fragments, one letter per fragment.
    std::vector<std::string> lines(TextBlock* b) {
        std::vector<std::string> out;
        int lastY = -1;
        for (const TextFragment& f : b->fragments) {
            // A change of lineY opens a new string. Because lastY starts at -1, the first fragment
            // opens one even at lineY 0, and out.back() never meets an empty vector.
            if (f.lineY != lastY) out.emplace_back();
            lastY = f.lineY;
            out.back() += b->str.view().substr(f.ofs, f.len);
        }
        return out;
    }
    // Holds copies of the numbers and no pointers, so it stays valid after the blocks are laid out
    // again. Floats are compared exactly, so even a tiny drift counts as a difference.
    struct Snapshot {
        std::vector<std::tuple<int, int, int, int>> blocks;
        std::vector<std::tuple<float, int, int, int>> fragments;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        Snapshot s;
        for (TextBlock* b = edit->firstBlock(); b != nullptr; b = b->nextBlock()) {
            s.blocks.emplace_back(b->ypos, b->height, b->width, b->lineNr);
            for (const TextFragment& f : b->fragments)
                s.fragments.emplace_back(f.x, f.y, f.lineY, f.lineHeight);
        }
        return s;
    }
};

TEST_F(StyleEditLayout, FragmentsSitAtTheirMeasuredAdvances) {
    set("Hello, world\tx");
    const TextBlock* b = edit->firstBlock();
    // The space is rounded before it is multiplied: a space of 4.4 pixels gives a tab of 4 * 4 =
    // 16, not 17.6.
    const float tab = 4.0f * std::round(width(" "));
    float x = 0.0f;
    // x adds up the advances, so each fragment must start exactly where the one before it ended.
    // After the loop it is the width of the whole line.
    for (const TextFragment& f : b->fragments) {
        EXPECT_FLOAT_EQ(f.x, x);
        x += f.kind == FragmentKind::Tab ? tab : width(b->str.view().substr(f.ofs, f.len));
    }
    EXPECT_EQ(b->height, edit->calculateLineHeight(edit->font.get()));
    EXPECT_EQ(b->width, int(std::ceil(x)));
    // Tabs have no stops: the same width wherever they stand.
    set("\tab\t");
    EXPECT_FLOAT_EQ(edit->firstBlock()->fragments[0].cachedWidth, edit->firstBlock()->fragments[2].cachedWidth);
}

TEST_F(StyleEditLayout, WrappingBreaksOnlyWhereTheRulesAllow) {
    edit->setWrapping(true);
    const int word = int(width("wwww"));
    const int space = int(std::ceil(width(" ")));
    struct Case {
        std::string text;
        int layoutWidth;
        std::vector<std::string> lines;
    };
    // Line breaks fall after the space, which stays on the upper line. An opening bracket or a
    // dollar sign goes with the word after it, and a period or closing bracket with the word
    // before it. A word wider than the layout runs over the edge whole.
    const Case cases[] = {
        {"wwwwwwwwwwwwwwwwwwww", word, {"wwwwwwwwwwwwwwwwwwww"}}, // too long: never split
        {"wwww wwww", word + space + 2, {"wwww ", "wwww"}},
        {"wwww wwww.", word + space + 2 + word / 2, {"wwww ", "wwww."}},
        {"(wwww wwww)", word + 2, {"(wwww ", "wwww)"}},
        {"wwww $wwww", word + space + 4, {"wwww ", "$wwww"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->setLayoutSize(c.layoutWidth, 300);
        set(c.text);
        EXPECT_EQ(lines(edit->firstBlock()), c.lines);
    }
}

TEST_F(StyleEditLayout, WrappedLinesHangUnderLeadingTabsAndBullets) {
    edit->setWrapping(true);
    edit->setLayoutSize(int(width("wwww")) + 60, 300);
    const float tab = 4.0f * std::round(width(" "));
    set("\t\twwww wwww wwww");
    TextBlock* b = edit->firstBlock();
    // Proves that the text did wrap. On an unwrapped line the last fragment's x would say nothing
    // about the hanging indent.
    ASSERT_GT(b->fragments.back().lineY, 0);
    EXPECT_FLOAT_EQ(b->fragments.back().x, 2 * tab);
    set("- wwww wwww wwww");
    b = edit->firstBlock();
    ASSERT_GT(b->fragments.back().lineY, 0);
    // The continuation lines up with the text behind the bullet, so the indent is the dash plus
    // one space, rounded as in a tab.
    EXPECT_FLOAT_EQ(b->fragments.back().x, width("-") + std::round(width(" ")));
}

TEST_F(StyleEditLayout, AlignmentCentresAndRightAlignsLines) {
    edit->setLayoutSize(300, 200);
    set("abc");
    const float w = width("abc");
    // No reformat follows, so setAlign() has to move the fragments itself. For a text 30 pixels
    // wide they would start at 135 when centred and at 270 when right-aligned.
    edit->setAlign(TextAlign::Center);
    EXPECT_FLOAT_EQ(edit->firstBlock()->fragments[0].x, (300.0f - w) / 2.0f);
    edit->setAlign(TextAlign::Right);
    EXPECT_FLOAT_EQ(edit->firstBlock()->fragments[0].x, 300.0f - w);
}

TEST_F(StyleEditLayout, SettingsClampAndStore) {
    // Sizes below 1 are raised to 1. Line spacing is held between -1 and 10, so 20 is stored as 10
    // and -3 as -1.
    edit->setLayoutSize(0, 0);
    EXPECT_EQ(edit->layoutWidth, 1);
    EXPECT_EQ(edit->layoutHeight, 1);
    edit->setLineSpacing(20);
    EXPECT_EQ(edit->lineSpacing, 10.0f);
    edit->setLineSpacing(-3);
    EXPECT_EQ(edit->lineSpacing, -1.0f);
}

TEST_F(StyleEditLayout, GutterAsWideAsTheAreaKeepsTheLastLayout) {
    struct Wide : GutterDecorator {
        int getColumnWidth(StyleEdit*) override { return 500; }
        void onBeginPaint(DrawList*, StyleEdit*, TextBlock*, int, const qk::RectT<int>&, qk::Vec2T<int>,
                          TextProps*) override {}
    } wide;
    edit->setWrapping(true);
    set("one two three");
    // Taken before the gutter is added, since the point is that the old positions survive although
    // gutterWidth itself does change to 500.
    const Snapshot before = snapshot();
    edit->addGutterDecorator(&wide, false);
    EXPECT_EQ(edit->gutterWidth, 500);
    EXPECT_EQ(snapshot(), before);
    // The decorator lives on this function's stack while the editor belongs to the fixture, so it
    // has to be taken out before the function returns.
    edit->removeGutterDecorator(&wide);
}

// Whatever the edits, the incremental layout must equal a full layout.
TEST_F(StyleEditLayout, EditsLayOutLikeAFreshReformat) {
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "no wrapping");
        edit->setWrapping(wrap);
        edit->setLayoutSize(160, 300);
        set("first line of text\r\nsecond\n\n\tthird, with (brackets) and more words\nlast");
        // The fixed seed makes each run repeat the same edits, so a failing step number can be
        // reproduced.
        std::mt19937 rng(7);
        const char* pieces[] = {"x", " ", "\n", "word ", "\r\n", "\t", "(", "long-word-here"};
        for (int step = 0; step < 200; ++step) {
            const int size = int(text().size());
            // The modulus is size + 1, so the end of the text can be drawn too and an empty text
            // is no special case. The two offsets may come in either order or be equal.
            const int a = int(rng() % unsigned(size + 1)), b = int(rng() % unsigned(size + 1));
            switch (rng() % 3) {
            case 0:
                moveTo(a);
                type(pieces[rng() % 8]);
                break;
            case 1:
                edit->selectionSelect(a, b);
                edit->del();
                break;
            // Acts wherever the earlier steps left the caret, including at the very start or end
            // of the text.
            default: edit->keyDown(rng() % 2 ? Key::Backspace : Key::Delete, 0, 0); break;
            }
            // These three values must be read before reformat() replaces the layout. As the full
            // layout then stays in place, each step starts from a correct one and a mismatch
            // belongs to the edit just made.
            const Snapshot incremental = snapshot();
            const int height = edit->contentHeight;
            const int widest = edit->getContentSize().x;
            edit->reformat(false);
            ASSERT_EQ(incremental, snapshot()) << "step " << step;
            ASSERT_EQ(height, edit->contentHeight);
            ASSERT_EQ(widest, edit->contentWidth);
        }
    }
}

TEST_F(StyleEditLayout, AnEditLaysOutOnlyTheBlocksItTouched) {
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "line " + std::to_string(i) + "\n";
    set(many);
    struct Counter : SyntaxHighlighter {
        void onFragmentsUpdated(TextBlock*) override { ++rebuilt; }
        int rebuilt = 0;
    } counter;
    edit->addSyntaxHighlighter(&counter, false);
    // Building the text and adding the highlighter may already have counted, so only what follows
    // is measured.
    counter.rebuilt = 0;
    moveTo(int(many.size() / 2));
    type("x");
    EXPECT_EQ(counter.rebuilt, 1);
    edit->keyDown(Key::Enter, 0, 0);
    // The count still includes the 1 from typing, so Enter may rebuild at most two more blocks,
    // enough for the two halves of the split line.
    EXPECT_LE(counter.rebuilt, 3);
    edit->removeSyntaxHighlighter(&counter);
}

} // namespace
} // namespace zr::test
