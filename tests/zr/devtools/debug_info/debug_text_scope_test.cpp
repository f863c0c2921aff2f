/*
 * Writes debug text through a DebugTextScope into a DrawList and checks the commands that come
 * out. Each test keeps the scope in an inner block, looks at its line boxes while it is alive, and
 * reads the list only after the block has ended. Commands with glyphs are taken as text runs, and
 * those without glyphs but with a width as filled background.
 */
#include "log_widget_fixture.h"
#include "zr/devtools/debug_info/debug_text_scope.h"
#include "zr/graphics/render/draw_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr::test {
namespace {

// The scope over a widget of the styled frame, with the fixed fonts.
class DebugTextScopeTest : public LogWidgetFixture {
protected:
    // The returned pointers refer to commands inside the list, so they are good only while the
    // list lives and its commands stay unchanged.
    std::vector<const DrawList::Command*> quads(const DrawList& list) {
        std::vector<const DrawList::Command*> out;
        for (const DrawList::Command& c : list.commands)
            if (c.glyphs.empty() && c.w > 0) out.push_back(&c);
        return out;
    }
    int glyphRuns(const DrawList& list) {
        int n = 0;
        for (const DrawList::Command& c : list.commands) n += c.glyphs.empty() ? 0 : 1;
        return n;
    }
    // Sum of the filled area; overlaps would count twice.
    float filledArea(const DrawList& list) {
        float area = 0;
        for (const DrawList::Command* q : quads(list)) area += q->w * q->h;
        return area;
    }
};

TEST_F(DebugTextScopeTest, LinesStackOnBoxesFilledOnce) {
    DrawList list;
    float unionArea = 0;
    {
        DebugTextScope scope(&list, widget);
        ASSERT_TRUE(scope.hasFont());
        scope.printf("one");
        scope.printf("two %d", 2);
        scope.printf("three");
        ASSERT_EQ(scope.boxes().size(), 3u);
        const auto& b = scope.boxes();
        EXPECT_EQ(b[1].y - b[0].y, b[2].y - b[1].y) << "one line height apart";
        EXPECT_LT(b[1].y, b[0].y + b[0].h) << "neighbouring boxes overlap by the pads";
        // The union of the three boxes, from their rows.
        int covered = 0;
        // Each row adds the span from the leftmost to the rightmost box that covers it. Where
        // boxes spanning 0 to 30 and 0 to 50 overlap, the row adds 50, not 80, which is what a
        // single fill should paint.
        for (int y = b[0].y; y < b[2].y + b[2].h; ++y) {
            int left = INT32_MAX, right = INT32_MIN;
            for (const auto& r : b)
                if (y >= r.y && y < r.y + r.h) left = std::min(left, r.x), right = std::max(right, r.x + r.w);
            // A row without a box keeps its starting limits, with left above right, and adds
            // nothing.
            if (left < right) covered += right - left;
        }
        unionArea = float(covered);
    }
    EXPECT_EQ(glyphRuns(list), 3);
    EXPECT_NEAR(filledArea(list), unionArea, unionArea * 0.02f) << "no overlap painted twice";
}

TEST_F(DebugTextScopeTest, TransparentBackgroundMakesNoBoxes) {
    DrawList list;
    {
        DebugTextScope scope(&list, widget);
        scope.backgroundColor = qk::Color(0u);
        scope.printf("plain");
        EXPECT_TRUE(scope.boxes().empty());
    }
    EXPECT_TRUE(quads(list).empty());
    EXPECT_EQ(glyphRuns(list), 1);
}

TEST_F(DebugTextScopeTest, BottomRightKeepsTheMarginFromTheEdges) {
    DrawList list;
    const qk::RectT<int> area{0, 0, 300, 200};
    {
        // A scope made from a plain rectangle has no font yet, so the first printf adds no line.
        // Text counts only once a font spec is set.
        DebugTextScope scope(&list, area);
        scope.printf("nothing without a font");
        EXPECT_EQ(scope.lineCount(), 0u);
        FontSpec spec;
        spec.setSize(12);
        scope.setFontSpec(spec);
        ASSERT_TRUE(scope.hasFont());
        scope.setAlign(DebugTextScope::Align::BottomRight, {4, 4});
        scope.printf("short");
        scope.printf("a longer line");
    }
    float right = 0, bottom = 0;
    for (const DrawList::Command* q : quads(list)) {
        right = std::max(right, q->x + q->w);
        bottom = std::max(bottom, q->y + q->h);
    }
    // The 4 unit margin is measured from the outer edge of the background, not from the glyphs:
    // 300 - 4 = 296 across and 200 - 4 = 196 down.
    EXPECT_FLOAT_EQ(right, 296.0f);
    EXPECT_FLOAT_EQ(bottom, 196.0f);
}

} // namespace
} // namespace zr::test
