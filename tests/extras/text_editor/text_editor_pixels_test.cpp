// What the code editor paints around its text: the gutter, the caret
// line, indent guides and search matches, read back from the GL renderer.
#include "glyph_ink.h"
#include "text_editor/error_decorator.h"
#include "text_editor/search_box.h"
#include "text_editor/zr_text_editor.h"
#include "widget_render_fixture.h"
#include "zr/text/style_edit.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr::test {
namespace {

constexpr qk::Color kGutter(0xff262223u), kLine(0xff00ff00u), kGuide(0xffff0000u), kMatch(0xff00ffffu),
    kActiveMatch(0xffff00ffu), kActiveGuide(0xff0000ffu);

class TextEditorPixels : public WidgetRenderFixture {
protected:
    void SetUp() override {
        fonts.start();
        WidgetRenderFixture::SetUp();
        if (ctx == nullptr) return;
        fonts.useAtlasOf(ctx);
        useSheet(":root { font-size: 14px } ZRTextEditor { --text-editor-line-highlight-background: #00ff00; "
                 "--text-editor-indent-guide-foreground: #0000ff; "
                 "--text-editor-find-highlight-background: #ffff00; "
                 "--text-editor-find-highlight-background-active: #ff00ff; }");
        editor = add<ZRTextEditor>({0, 0, kWidth, kHeight});
        editor->setText(qk::ImmutableString("top\n\tone\n\ttwo\nend"), CaretPosBegin);
    }
    void TearDown() override {
        WidgetRenderFixture::TearDown();
        fonts.stop();
    }
    // Whether some pixel of row y between x0 and x1 has the colour.
    bool rowHas(int y, int x0, int x1, qk::Color c) const {
        for (int x = x0; x < x1; ++x)
            if (near(x, y, c, 8)) return true;
        return false;
    }
    struct Run {
        qk::Color color;
        int width;
    };
    // The runs of match colours along row y, left to right.
    std::vector<Run> matchRuns(int y) const {
        std::vector<Run> runs;
        bool inRun = false;
        for (int x = editor->engine().gutterWidth; x < kWidth; ++x) {
            const qk::Color* hit = near(x, y, kMatch, 8) ? &kMatch : near(x, y, kActiveMatch, 8) ? &kActiveMatch : nullptr;
            if (hit != nullptr && inRun && runs.back().color == *hit) ++runs.back().width;
            else if (hit != nullptr) runs.push_back({*hit, 1});
            inRun = hit != nullptr;
        }
        return runs;
    }
    int lineMiddle(int line) const { return line * editor->lineHeight() + editor->lineHeight() / 2; }

    ZRTextEditor* editor = nullptr;
    e2e::ApplicationFonts fonts;
};

TEST_F(TextEditorPixels, GutterCaretLineAndGuides) {
    render();
    const int gutter = editor->engine().gutterWidth;
    ASSERT_GT(gutter, 20);
    EXPECT_TRUE(near(2, kHeight - 4, kGutter)); // the gutter reaches below the last line
    EXPECT_TRUE(near(kWidth - 20, lineMiddle(0), kLine)); // the caret's line
    EXPECT_FALSE(rowHas(lineMiddle(1), gutter, kWidth - 10, kLine));
    // One guide down the left of the two indented lines, none beside the others.
    EXPECT_TRUE(rowHas(lineMiddle(1), gutter, gutter + 12, kGuide));
    EXPECT_TRUE(rowHas(lineMiddle(2), gutter, gutter + 12, kGuide));
    EXPECT_FALSE(rowHas(lineMiddle(3), gutter, gutter + 12, kGuide));
}

TEST_F(TextEditorPixels, SearchMatchesArePaintedBehindTheText) {
    editor->setCurrentLineHighlight(false);
    editor->showHideSearchWindow(true);
    editor->getSearchBox()->getSearcher().findText(qk::ImmutableString("end"));
    editor->engine().caretSetGlobalOfs(0, false, false);
    render();
    const int gutter = editor->engine().gutterWidth;
    EXPECT_TRUE(rowHas(lineMiddle(3), gutter, gutter + 30, kMatch));
    EXPECT_FALSE(rowHas(lineMiddle(0), gutter, gutter + 30, kMatch));
}

TEST_F(TextEditorPixels, EachMatchOfALineIsPaintedOverEveryFragmentItCovers) {
    editor->setCurrentLineHighlight(false);
    editor->setText(qk::ImmutableString("ab ab ab ab\nxb ay\nend"), CaretPosBegin);
    editor->showHideSearchWindow(true);
    Searcher& searcher = editor->getSearchBox()->getSearcher();
    // Rows near the bottom of a line, below the letters' ink.
    const auto rowOf = [this](int line) { return (line + 1) * editor->lineHeight() - 2; };

    // Several matches on one line, the one holding the caret active.
    searcher.findText(qk::ImmutableString("ab"));
    editor->engine().caretSetGlobalOfs(4, false, false);
    render();
    const std::vector<Run> line0 = matchRuns(rowOf(0));
    ASSERT_EQ(line0.size(), 4u);
    const qk::Color colors[] = {kMatch, kActiveMatch, kMatch, kMatch};
    for (size_t i = 0; i < line0.size(); ++i)
        EXPECT_EQ(line0[i].color, colors[i]) << "match " << i;

    // One match over a word's end, a space and a word's start: one run,
    // wider than the two letters "ab".
    searcher.findText(qk::ImmutableString("b a"));
    editor->engine().caretSetGlobalOfs(0, false, false);
    render();
    const std::vector<Run> line1 = matchRuns(rowOf(1));
    ASSERT_EQ(line1.size(), 1u);
    EXPECT_EQ(line1[0].color, kMatch);
    EXPECT_GT(line1[0].width, line0[0].width);
}

TEST_F(TextEditorPixels, TheActiveLevelsGuideRunsAlongTheAnchorsChildren) {
    editor->setCurrentLineHighlight(false);
    editor->setActiveIndentLevel(1);
    editor->indentGuides.activeAnchorOffset = 0; // the line "top"
    render();
    const int gutter = editor->engine().gutterWidth;
    EXPECT_TRUE(rowHas(lineMiddle(1), gutter, gutter + 12, kActiveGuide));
    EXPECT_FALSE(rowHas(lineMiddle(1), gutter, gutter + 12, kGuide));
    editor->setActiveIndentLevel(-1);
    render();
    EXPECT_TRUE(rowHas(lineMiddle(1), gutter, gutter + 12, kGuide));
    EXPECT_FALSE(rowHas(lineMiddle(1), gutter, gutter + 12, kActiveGuide));
}

TEST_F(TextEditorPixels, ErrorLinesAreTintedOnce) {
    editor->setCurrentLineHighlight(false);
    render();
    const int x = kWidth - 20, y = lineMiddle(3);
    const uint32_t plain = pixel(x, y);
    const uint32_t otherLine = pixel(x, lineMiddle(2));
    decorators::ErrorDecorator errors;
    errors.records = {{3, 0, 0}, {3, 0, 0}}; // two errors on one line
    editor->engine().addSyntaxHighlighter(&errors, false);
    render();
    const uint32_t tinted = pixel(x, y);
    const uint32_t untouched = pixel(x, lineMiddle(2));
    editor->engine().removeSyntaxHighlighter(&errors);
    EXPECT_GT(tinted & 0xFFu, plain & 0xFFu);         // more red
    EXPECT_LT((tinted >> 8) & 0xFFu, ((plain >> 8) & 0xFFu) + 1u);
    // Painted once: alpha 0x4d over the background, not twice that.
    const int once = int(plain & 0xFFu) + (0xFF - int(plain & 0xFFu)) * 0x4d / 0xFF;
    EXPECT_NEAR(int(tinted & 0xFFu), once, 4);
    EXPECT_EQ(untouched, otherLine);
}

} // namespace
} // namespace zr::test
