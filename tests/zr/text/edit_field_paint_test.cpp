/*
 * Checks what an edit field paints without a real draw list, by using a field whose draw calls are
 * overridden to store shapes and strings. Tests set colours, focus or style, call one paint method
 * directly, and compare what was stored. Stored shapes pile up over calls, so tests that loop
 * clear them before each paint. The last test paints nothing and checks that the scroll position
 * holds while the wheel zooms. Colours are 32-bit values with alpha in the top byte.
 */
#include "edit_field_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// A field that keeps the rectangles it would draw.
class RecordingField : public ZREditField {
public:
    // Filled and outlined rectangles go into one list in call order; stroked tells them apart.
    struct Shape {
        qk::RectT<int> rect;
        qk::Color color;
        bool stroked;
    };
    // The draw list is never touched by these overrides, which is what lets the tests pass a null
    // one. The line thickness is dropped.
    void drawRect(DrawList*, const qk::RectT<int>& r, qk::Color c, float) override { shapes.push_back({r, c, true}); }
    void drawRectFill(DrawList*, const qk::RectT<int>& r, qk::Color c) override { shapes.push_back({r, c, false}); }
    // The text is copied into a string, since a string_view may not outlive the call. Position and
    // font are not kept.
    void drawString(DrawList*, qk::Vec2T<float>, Font*, qk::Color color, std::string_view text) override {
        strings.emplace_back(std::string(text), color.value);
    }
    std::vector<Shape> shapes;
    std::vector<std::pair<std::string, uint32_t>> strings;
};

class EditFieldPaint : public EditFieldFixture {
protected:
    // The recording field is made after the base set-up, beside the fixture's ordinary field.
    void SetUp() override {
        EditFieldFixture::SetUp();
        rec = makeField<RecordingField>({10, 60, 200, 30});
        rec->setText("abc");
    }
    RecordingField* rec = nullptr;
};

// Each row other than the style ones takes away one condition for drawing a caret: focus, write
// access or a visible colour. The last differs from the first only in its alpha byte, 00 instead
// of FF.
TEST_F(EditFieldPaint, CaretOnlyInAFocusedWritableFieldWithAColour) {
    const qk::RectT<int> r{5, 2, 2, 18};
    struct Case {
        const char* name;
        bool focused, readOnly;
        uint32_t color;
        CaretStyle style;
        int shapes;
        bool stroked;
    };
    const Case cases[] = {
        {"focused line caret fills", true, false, 0xFF0000FFu, CaretStyle::Line, 1, false},
        {"block fills", true, false, 0xFF0000FFu, CaretStyle::Block, 1, false},
        {"block outline strokes", true, false, 0xFF0000FFu, CaretStyle::BlockOutline, 1, true},
        {"unfocused: none", false, false, 0xFF0000FFu, CaretStyle::Line, 0, false},
        {"read-only: none", true, true, 0xFF0000FFu, CaretStyle::Line, 0, false},
        {"transparent colour: none", true, false, 0x000000FFu, CaretStyle::Line, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus is set in every row, to null where none is wanted, so it cannot linger from the
        // row before.
        ZRWidget::setFocusedWidget(c.focused ? rec : nullptr, 0x02);
        rec->setReadOnly(c.readOnly);
        rec->engine().caret.color = qk::Color(c.color);
        rec->engine().caret.style = c.style;
        rec->shapes.clear();
        rec->drawCaret(nullptr, r);
        // Has to stop the test on a mismatch, because the lines below index the first shape.
        ASSERT_EQ(int(rec->shapes.size()), c.shapes);
        if (c.shapes == 1) {
            EXPECT_EQ(rec->shapes[0].rect, r);
            EXPECT_EQ(rec->shapes[0].stroked, c.stroked);
        }
    }
}

// Here given is the colour passed to the call, and field is the one stored as the engine's
// selectionColor. Only the alpha of the first decides whether the second is used.
TEST_F(EditFieldPaint, SelectionBackgroundFallsBackToTheFieldColour) {
    const qk::RectT<int> r{0, 0, 10, 10};
    struct Case {
        uint32_t given, field;
        int shapes;
        uint32_t painted;
    };
    const Case cases[] = {
        {0xFF00FF00u, 0xFFFF0000u, 1, 0xFF00FF00u}, // the engine's colour wins
        {0x00000000u, 0xFFFF0000u, 1, 0xFFFF0000u}, // transparent: the field's
        {0x00000000u, 0x00000000u, 0, 0},           // both transparent: nothing
    };
    for (const Case& c : cases) {
        rec->engine().selectionColor = qk::Color(c.field);
        rec->shapes.clear();
        rec->drawTextSelectionBg(nullptr, r, qk::Color(c.given));
        ASSERT_EQ(int(rec->shapes.size()), c.shapes);
        if (c.shapes == 1) {
            EXPECT_EQ(rec->shapes[0].color.value, c.painted);
        }
    }
}

// The alpha is scaled and rounded to the nearest whole number while the colour bytes stay: 30 % of
// 255 is 76.5, giving 77, and 30 % of 128 is 38.4, giving 38.
TEST_F(EditFieldPaint, PlaceholderIsTheTextColourAtTheRootOpacity) {
    PaintProps props;
    props.textColor = 0xFF102030u;
    // No style sets a placeholder colour: 30 % of the text's alpha.
    EXPECT_EQ(rec->placeholderColor(props).value, (uint32_t(77) << 24) | 0x102030u);
    props.textColor = 0x80102030u;
    EXPECT_EQ(rec->placeholderColor(props).value, (uint32_t(38) << 24) | 0x102030u);
}

// Half of alpha FF is rounded up to 80, with the colour bytes unchanged.
TEST_F(EditFieldPaint, WhitespaceMarkersTakeHalfThePaintAlpha) {
    rec->setText("a b");
    rec->setWhitespaceVisibility(WhiteSpaceVisibility::All);
    settle(rec);
    PaintProps props;
    props.textColor = 0xFF204060u;
    rec->viewport().paintStyleEdit(nullptr, props, {0, 0, 200, 30});
    bool marker = false;
    for (const auto& [text, color] : rec->strings) {
        // The text may arrive whole or in pieces, so several splits count as text; any other
        // non-empty string is taken for a marker.
        if (text == "a" || text == "b" || text == "a " || text == "a b") {
            EXPECT_EQ(color, 0xFF204060u) << "the text in the paint colour";
        } else if (!text.empty()) {
            marker = true;
            EXPECT_EQ(color, 0x80204060u) << text;
        }
    }
    EXPECT_TRUE(marker) << "the space got a marker";
    EXPECT_EQ(rec->engine().whitespaceColor.value, 0u) << "left transparent for the next paint";
}

TEST_F(EditFieldPaint, WheelZoomKeepsTheTopLineInView) {
    rec->setRect(10, 60, 200, 100);
    rec->setMultiline(true);
    rec->setEnableWheelZoom(true);
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "\n";
    rec->setText(lines.c_str());
    settle(rec);
    const TextBlock* ten = rec->engine().findBlockByLineNr(10);
    ASSERT_NE(ten, nullptr);
    rec->scrollTo({0, ten->ypos}, true);
    ASSERT_EQ(rec->getScrollInfo().y.position, ten->ypos);
    for (float dy : {24.0f, -48.0f}) {
        SCOPED_TRACE(dy);
        WidgetEvent wheel(EventType::Wheel);
        wheel.modifierKeys = modifier::kSuper;
        wheel.wheelDeltaY = dy;
        EXPECT_TRUE(rec->invokeEvent(wheel));
        settle(rec);
        // The top block is looked up again after settling, because a new font size moves every
        // line and the old ypos no longer applies.
        const TextBlock* top = rec->engine().findBlock(int(rec->getScrollInfo().y.position));
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->lineNr, 10);
        EXPECT_EQ(rec->getScrollInfo().y.position, top->ypos);
    }
    EXPECT_FLOAT_EQ(rec->getFontZoom(), 2.0f);
}

} // namespace
} // namespace zr::test
