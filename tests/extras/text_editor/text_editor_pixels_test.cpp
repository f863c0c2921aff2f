// What the code editor paints around its text: the gutter, the caret
// line, indent guides and search matches, read back from the GL renderer.
#include "glyph_ink.h"
#include "text_editor/search_box.h"
#include "text_editor/zr_text_editor.h"
#include "widget_render_fixture.h"
#include "zr/text/style_edit.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

constexpr qk::Color kGutter(0xff262223u), kLine(0xff00ff00u), kGuide(0xffff0000u), kMatch(0xff00ffffu);

class TextEditorPixels : public WidgetRenderFixture {
protected:
    void SetUp() override {
        fonts.start();
        WidgetRenderFixture::SetUp();
        if (ctx == nullptr) return;
        fonts.useAtlasOf(ctx);
        useSheet(":root { font-size: 14px } ZRTextEditor { --text-editor-line-highlight-background: #00ff00; "
                 "--text-editor-indent-guide-foreground: #0000ff; "
                 "--text-editor-find-highlight-background: #ffff00; }");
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

} // namespace
} // namespace zr::test
