// The box model diagram as it is painted: the four bands in their colours
// at the places the layout gives, the labels and values inked inside them,
// read back from the GL renderer.
#include "platform_fonts.h"
#include "widget_render_fixture.h"
#include "zr/devtools/debug_info/pages/css_box_model_view.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/runtime/css_font_families.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace zr::test {
namespace {

const qk::Color kMargin(0xf6, 0xb2, 0x6b), kBorder(0xfd, 0xd8, 0xa8), kPadding(0xb7, 0xd6, 0xa0),
    kContent(0x8c, 0xb3, 0xdb), kBlack(0, 0, 0);

// A 300 x 200 viewport with the diagram view over it and a styled target
// widget beside it, text in DejaVu Sans from the fixed font set.
class CSSBoxModelViewTest : public WidgetRenderFixture {
protected:
    // The diagram has to be narrower than these 300 pixels at the fixed 12px font, because the
    // band test asserts that it fits and looks at pixels to the left of it.
    static constexpr int kW = 300, kH = 200;

    // The process-wide font state is put in place before the base fixture starts. The rest relies
    // on ctx and root, so a skipped or fatally failed base SetUp returns before either is touched.
    void SetUp() override {
        FontManager::instance().reset();
        installFixedFonts();
        installFontGlyphBaker();
        installCssFontFamilies();
        WidgetRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ProcessEnv::ms_processEnv.textureAtlas = ctx->atlas;
        root->setRect(0, 0, kW, kH);
        // With the framebuffer the same size as the viewport, one layout unit is one picture
        // pixel, so the tests can use layout coordinates directly as pixel positions.
        viewport().size = viewport().framebufferSize = {kW, kH};
        // The four margins all differ, so a swapped side shows up in the comparisons. The sheet's
        // 60 x 30 differs from the 80 x 50 rectangle the target is added with, which is the border
        // box the tests expect.
        useSheet("* { font-family: \"DejaVu Sans\"; font-size: 12px } "
                 ".target { margin: 5px 6px 7px 8px; border: 2px solid #000000; padding: 3px 4px; "
                 "width: 60px; height: 30px; max-width: 200px }");
        target = add<ZRWidget>({0, 0, 80, 50}, "target");
        view = add<CSSBoxModelView>({0, 0, kW, kH});
        runFrame();
    }
    // The base fixture goes first, while the fonts and the atlas pointer are still set. After that
    // each global set in SetUp is cleared, so a later test in the same process does not find a
    // pointer to this context's atlas.
    void TearDown() override {
        WidgetRenderFixture::TearDown();
        ProcessEnv::ms_processEnv.textureAtlas = nullptr;
        clearCssFontFamilies();
        FontManager::instance().reset();
        FontconfigMatcher::setConfiguration(nullptr);
    }

    // The diagram's boxes, outermost first, as the view lays them out.
    struct Boxes {
        qk::RectT<float> box[4];
        CSSBoxModelView::Layout layout;
    };
    // Each box is the previous one shrunk by one cell on every side. With a total of 200 x 100 and
    // cells of 30 x 12 in a view 300 wide at the origin, the boxes are {50, 0, 200, 100}, {80, 12,
    // 140, 76}, {110, 24, 80, 52} and {140, 36, 20, 28}.
    Boxes boxes() {
        Boxes b;
        b.layout = view->computeLayout(view->diagramFont());
        const qk::RectT<int> p = view->getPaddingRect();
        // The diagram is centred until it no longer fits. For a total of 180 in a width of 100 the
        // half difference is -40, and the clamp puts the left edge at the view's own edge instead.
        const float x = float(p.x) + std::max((float(p.w) - b.layout.totalWidth) / 2, 0.0f);
        b.box[0] = {x, float(p.y), b.layout.totalWidth, b.layout.totalHeight};
        for (int k = 1; k < 4; ++k) {
            const auto& o = b.box[k - 1];
            b.box[k] = {o.x + b.layout.cellWidth, o.y + b.layout.cellHeight, o.w - 2 * b.layout.cellWidth,
                        o.h - 2 * b.layout.cellHeight};
        }
        return b;
    }
    // Pixels darker than every band colour (text ink) inside a rectangle.
    int inkIn(float x, float y, float w, float h) const {
        int count = 0;
        // Rounding outwards takes in partly covered pixels: y = 10.4 with h = 5 scans rows 10 to
        // 15.
        for (int py = int(y); py < int(std::ceil(y + h)); ++py)
            for (int px = int(x); px < int(std::ceil(x + w)); ++px) {
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                const uint8_t* c = picture.at(px, py);
                // The lowest channel among the band colours is 0x6b, or 107, so a plain fill never
                // counts. The unpainted black background does count, so the rectangles passed in
                // must stay inside the diagram.
                if (c[0] < 100 && c[1] < 100 && c[2] < 100) ++count;
            }
        return count;
    }

    ZRWidget* target = nullptr;
    CSSBoxModelView* view = nullptr;
};

TEST_F(CSSBoxModelViewTest, TakesTheWidgetsInsetsAndSizesInDesignUnits) {
    view->setWidget(target);
    EXPECT_TRUE(view->hasWidget());
    // EdgeInset takes left, top, right, bottom while the CSS shorthand runs top, right, bottom,
    // left, so 5 6 7 8 in the sheet becomes (8, 5, 6, 7).
    EXPECT_EQ(view->getMargin(), qk::EdgeInset(8, 5, 6, 7));
    EXPECT_EQ(view->getBorder(), qk::EdgeInset(2, 2, 2, 2));
    EXPECT_EQ(view->getPaddingValues(), qk::EdgeInset(4, 3, 4, 3));
    EXPECT_EQ(view->getBorderBoxSize(), (qk::Vec2T<int>(80, 50)));
    // Borders take 2 + 2 and paddings 4 + 4 across and 3 + 3 down, which leaves 68 x 40.
    EXPECT_EQ(view->getContentSize(), (qk::Vec2T<int>(80 - 4 - 8, 50 - 4 - 6)));
    const PreferredSize& ps = view->getMeasuredSize();
    // The sum is 226, the same number the text line below must show as the maximum width. A
    // missing maximum is shown as a dash instead.
    EXPECT_EQ(ps.maxWidth, 200 + 4 + 4 + 2 + 2 + 8 + 6) << "max-width, padding, border and margins";
    EXPECT_EQ(std::string(view->borderBoxLine().view()), "border box 80 x 50   dep 0");
    const std::string pref(view->preferredSizeLine().view());
    EXPECT_NE(pref.find(" / 226   h "), std::string::npos) << pref;
    EXPECT_NE(pref.find(" / -   (min / pref / max)"), std::string::npos) << "no max height: " << pref;

    // Clearing the widget must also drop the values taken from it, so the margin returns to zero
    // and the maximum width to its unlimited 10000.
    view->setWidget(nullptr);
    EXPECT_FALSE(view->hasWidget());
    EXPECT_EQ(view->getMargin(), qk::EdgeInset());
    EXPECT_EQ(view->getMeasuredSize().maxWidth, 10000);
}

TEST_F(CSSBoxModelViewTest, BandsAndLabelsArePaintedInTheirPlaces) {
    view->setWidget(target);
    render();
    ASSERT_GT(picture.width, 0);
    const Boxes b = boxes();
    ASSERT_GT(b.layout.cellHeight, 10.0f);
    ASSERT_LT(b.box[0].w, float(kW)) << "the diagram fits and is centred";
    EXPECT_NEAR(b.box[0].x, (kW - b.layout.totalWidth) / 2, 0.5f);
    const qk::Color fills[4] = {kMargin, kBorder, kPadding, kContent};
    const float cw = b.layout.cellWidth, ch = b.layout.cellHeight;
    // Only the three outer bands have corner cells. The content box is probed separately, 3 pixels
    // in from its corner to keep clear of the centred text.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto& o = b.box[k];
        // The top-right corner cell of each band holds no text.
        EXPECT_TRUE(near(int(o.right() - cw / 2), int(o.y + ch / 2), fills[k]));
        EXPECT_TRUE(near(int(o.x + cw / 2), int(o.bottom() - ch / 2), fills[k]));
    }
    const auto& content = b.box[3];
    EXPECT_TRUE(near(int(content.x + 3), int(content.y + 3), kContent));
    EXPECT_TRUE(near(int(b.box[0].x) - 3, int(b.box[0].y + ch), kBlack)) << "nothing left of the diagram";

    // The band names at the left of their top rows, the values in the
    // middle of each side, the content size in the centre.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto& o = b.box[k];
        EXPECT_GT(inkIn(o.x + 4, o.y + 2, 30, ch - 4), 8) << "name";
        // The 12 pixel window straddles the middle of the side, so a value drawn off centre leaves
        // too little ink in it. The 2 pixel inset keeps the neighbouring band out of the count.
        EXPECT_GT(inkIn(o.x + o.w / 2 - 6, o.y + 2, 12, ch - 4), 3) << "top value";
        EXPECT_GT(inkIn(o.x + o.w / 2 - 6, o.bottom() - ch + 2, 12, ch - 4), 3) << "bottom value";
        EXPECT_GT(inkIn(o.x + 1, o.y + o.h / 2 - 6, cw - 2, 12), 3) << "left value";
        EXPECT_GT(inkIn(o.right() - cw + 1, o.y + o.h / 2 - 6, cw - 2, 12), 3) << "right value";
        EXPECT_EQ(inkIn(o.right() - cw + 2, o.y + 2, cw - 4, ch - 4), 0) << "corner";
    }
    EXPECT_GT(inkIn(content.x + 2, content.y + 2, content.w - 4, content.h - 4), 15) << "content size";
    // The two info lines below the diagram, lighter than the band text.
    int light = 0;
    // These lines lie on the black background, so here light pixels are counted rather than dark
    // ones. With the diagram ending at 100 and cells 14 high, rows 103 to 132 are scanned, cut off
    // at the view's height.
    for (int y = int(b.box[0].bottom()) + 3; y < int(b.box[0].bottom() + 2 * ch + 5) && y < kH; ++y)
        for (int x = int(b.box[0].x); x < int(b.box[0].right()); ++x)
            if (picture.at(x, y)[0] > 60) ++light;
    EXPECT_GT(light, 30);
}

TEST_F(CSSBoxModelViewTest, WithoutAWidgetOnlyThePlaceholderShows) {
    view->setWidget(nullptr);
    render();
    ASSERT_GT(picture.width, 0);
    int grey = 0, coloured = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* c = picture.at(x, y);
            // Grey means that red and blue nearly agree and the pixel is brighter than the
            // background. The margin, border and content fills have red and blue 139, 85 and 79
            // apart, so painting one of them would raise the coloured count.
            if (c[0] > 40 && std::abs(c[0] - c[2]) < 16) ++grey;
            if (std::abs(c[0] - c[2]) > 40) ++coloured;
        }
    EXPECT_GT(grey, 20) << "\"(no selection)\"";
    EXPECT_EQ(coloured, 0) << "no bands";
    const CSSBoxModelView::Layout layout = view->computeLayout(view->diagramFont());
    const PreferredSize ps = view->onCalculatePreferredContentSize(SizeConstraints{});
    EXPECT_EQ(ps.prefHeight, int(30 + layout.totalHeight)) << "room for the whole diagram";
    EXPECT_EQ(ps.maxWidth, 10000);
}

TEST_F(CSSBoxModelViewTest, WideValuesWidenTheCellsAndANarrowViewStartsAtItsEdge) {
    view->setWidget(target);
    const float narrowCell = view->computeLayout(view->diagramFont()).cellWidth;
    useSheet(".target { margin-left: 1000px }");
    // The frame applies the new sheet to the target, and the widget is then set again so that the
    // layout is measured with the four-digit margin.
    runFrame();
    view->setWidget(target);
    const CSSBoxModelView::Layout wide = view->computeLayout(view->diagramFont());
    EXPECT_GT(wide.cellWidth, narrowCell);
    EXPECT_EQ(view->onCalculatePreferredContentSize(SizeConstraints{}).prefWidth, int(wide.totalWidth));

    view->setRect(0, 0, 100, kH);
    render();
    ASSERT_GT(picture.width, 0);
    // This makes sure the view really is too narrow, since a diagram that fitted would be centred
    // and the edge probe would prove nothing.
    ASSERT_GT(wide.totalWidth, 100.0f);
    EXPECT_TRUE(near(1, int(wide.cellHeight / 2), kMargin)) << "drawn from the left edge";
}

} // namespace
} // namespace zr::test
