/*
 * Draws SVG text through the whole chain, from markup to gradients, text runs and filled glyph
 * outlines, and inspects the commands recorded by a DrawList. Positions are checked by measuring
 * the outline points, with tolerances where the font's own shapes decide the exact numbers.
 */
#include "zr/controls/zr_svg_draw_list.h"
#include "zr/controls/zr_svg_text_runs.h"

#include "zr/graphics/font/platform_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace zr {
namespace {

// Text runs drawn as glyph outlines of a real font into a list that keeps
// a record of its fills.
class SvgTextDraw : public test::PlatformFontFixture {
protected:
    // Gradients are parsed first because the run extraction looks up fills in them. The runs refer
    // to text in the pool, so pool and gradients go along to the drawing call. The returned
    // commands are a copy that outlives the local list.
    std::vector<DrawList::Command> draw(std::string_view svg, const char* hidden = nullptr) {
        parseSvgGradients(svg.data(), int(svg.size()), gradients);
        extractSvgTextRuns(svg.data(), int(svg.size()), runs, pool, gradients);
        SvgRenderParams params;
        params.hiddenClasses = hidden;
        DrawList list;
        svgTextRunsToDrawList(runs, pool, gradients, params, list);
        return list.commands;
    }
    // Box around the path's points. The start values are inverted, so the first point replaces
    // them; an empty path would give a negative size.
    static qk::RectT<float> bounds(const DrawList::Command& c) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const qk::Vec2T<float>& p : c.path) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // These are reused by repeated draw() calls in one test, so each parse has to replace the
    // earlier results instead of adding to them.
    std::vector<SvgGradient> gradients;
    std::vector<SvgTextRun> runs;
    SvgTextPool pool;
};

TEST_F(SvgTextDraw, RunsBecomeFilledOutlinesOnTheirBaseline) {
    const std::vector<DrawList::Command> list = draw(R"~(<text x="10" y="40" font-size="20" font-family="DejaVu Sans" fill="#ff0000">Hi</text>)~");
    // Both letters end up in a single fill command.
    ASSERT_EQ(list.size(), 1u);
    const DrawList::Command& fill = list[0];
    EXPECT_EQ(fill.kind, DrawList::Kind::FillPath);
    EXPECT_EQ(fill.color, qk::Color(255, 0, 0, 255));
    const qk::RectT<float> b = bounds(fill);
    EXPECT_GE(b.x, 10.0f);
    EXPECT_LT(b.x, 14.0f);
    EXPECT_NEAR(b.y + b.h, 40.0f, 0.5f); // capitals sit on the baseline
    EXPECT_GT(b.h, 12.0f);               // and reach up about a cap height
    EXPECT_LT(b.h, 17.0f);
}

TEST_F(SvgTextDraw, AnchorsShiftByTheAdvanceAndHiddenClassesSkip) {
    const std::vector<DrawList::Command> start = draw(R"~(<text x="100" y="40" font-size="20" font-family="DejaVu Sans">Hi</text>)~");
    const std::vector<DrawList::Command> middle =
        draw(R"~(<text x="100" y="40" font-size="20" font-family="DejaVu Sans" text-anchor="middle">Hi</text>)~");
    const std::vector<DrawList::Command> end =
        draw(R"~(<text x="100" y="40" font-size="20" font-family="DejaVu Sans" text-anchor="end">Hi</text>)~");
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(middle.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    // Comparing two drawings of the same text cancels the gap before the first letter. What
    // remains is the anchor's shift: half the advance for middle and the full advance for end,
    // hence the factor of two below.
    const float shiftMiddle = bounds(start[0]).x - bounds(middle[0]).x;
    const float shiftEnd = bounds(start[0]).x - bounds(end[0]).x;
    EXPECT_GT(shiftMiddle, 5.0f);
    EXPECT_NEAR(shiftEnd, 2 * shiftMiddle, 0.01f);
    // The class sits on the group, not on the text, so the run must carry its group's classes for
    // the filter to hide it.
    EXPECT_TRUE(draw(R"~(<g class="page-2"><text font-family="DejaVu Sans">x</text></g>)~", "page-2").empty());
}

} // namespace
} // namespace zr
