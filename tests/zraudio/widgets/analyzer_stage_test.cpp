/*
 * Takes the analyzer's panels through reveal, measuring and placement without a frame loop: the
 * tests set the render time and call update, setRect, place and onProcess themselves. Panels start
 * as children of the stage, which places them in its own coordinates; once floatLayers has moved
 * them to a card layer on the root, the same place call puts them in root coordinates. Blocks of
 * fixed size stand in for chips and content, so expected rectangles are plain sums. Margins and
 * gaps can vary with the font and therefore enter the sums as variables.
 */
#include "widget_fixture.h"
#include "zr/graphics/font/font.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/process_props.h"
#include "zraudio/widgets/analyzer_backdrop.h"
#include "zraudio/widgets/analyzer_card.h"
#include "zraudio/widgets/analyzer_card_layer.h"
#include "zraudio/widgets/analyzer_overlay.h"
#include "zraudio/widgets/analyzer_stage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::test {
namespace {

// A widget that asks for a fixed size.
class Block : public ZRWidget {
public:
    Block(int w, int h) : size{w, h} {}
    // Ignores the constraints and gives the minimum as large as the preferred size, so any
    // shrinking in a test is the parent's doing. A test that changes size later has to invalidate
    // the layout itself.
    PreferredSize onCalculatePreferredContentSize(SizeConstraints) override {
        PreferredSize p;
        p.minWidth = p.prefWidth = size.x;
        p.minHeight = p.prefHeight = size.y;
        return p;
    }
    qk::Vec2T<int> size;
};

template <class W> W* addTo(ZRWidget* parent, W* child) {
    parent->addChildRelative(child, WidgetZRel::Before, nullptr);
    return child;
}

using AnalyzerLayers = WidgetFixture;

TEST_F(AnalyzerLayers, RevealFadesScalesAndLiftsTowardsTheAnchor) {
    ZRAnalyzerOverlay overlay;
    EXPECT_EQ(overlay.getOpacity(), 0.0f) << "created hidden";
    // Any reveal above zero keeps an opacity of at least 0.001; only an exact zero gives 0.
    overlay.setReveal(0.0001f);
    EXPECT_EQ(overlay.getOpacity(), 0.001f);
    overlay.setReveal(0.0f);
    EXPECT_EQ(overlay.getOpacity(), 0.0f);
    overlay.setReveal(0.5f);
    const RenderTransform* t = overlay.getRenderTransform();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->scale, 0.96f);
    // Without a font there is no size to derive the lift from, and it is expected to be 0.
    FontPtr font = overlay.getFont();
    EXPECT_FLOAT_EQ(t->translation.y, font ? -0.3f * font->spec.getSize() : 0.0f);
    EXPECT_EQ(t->relativeCenterPoint.x, 1.0f) << "the top right corner";
    EXPECT_EQ(t->relativeCenterPoint.y, 0.0f);
    overlay.setReveal(3.0f);
    EXPECT_EQ(overlay.getReveal(), 1.0f);
    EXPECT_EQ(overlay.getOpacity(), 1.0f);
    ZRAnalyzerBackdrop backdrop;
    backdrop.setReveal(0.5f);
    EXPECT_EQ(backdrop.getOpacity(), 0.5f);
    EXPECT_EQ(backdrop.getRenderTransform(), nullptr) << "the backdrop only fades";
}

TEST_F(AnalyzerLayers, AReversalHalfWayContinuesFromTheRevealReached) {
    ZRAnalyzerCard card;
    AnimationManager& animations = AnimationManager::current();
    // Sets the clock and runs one animation update, as a frame would.
    auto at = [&](double seconds) {
        context->renderTime = seconds;
        animations.update();
    };
    revealLayer(&card, true, true);
    at(10.0); // the first update starts the clock
    at(10.11);
    // Eased out by a cube: 1 - 0.5^3 = 0.875.
    EXPECT_NEAR(card.getReveal(), 0.875f, 1e-4) << "half of 0.22 s, eased out";
    revealLayer(&card, false, true);
    EXPECT_NEAR(card.getReveal(), 0.875f, 1e-4) << "no jump";
    // The reversed animation also takes its start time from its first update, so the same time is
    // passed once more.
    at(10.11);
    // The hide lasts 0.14 s in proportion to the reveal left, here 0.14 * 0.875 = 0.1225 s.
    // Halfway, the squared ease has covered 0.5^2 = 0.25 of the way down, which leaves 0.75 of
    // 0.875.
    at(10.11 + 0.14 * 0.875 / 2.0);
    EXPECT_NEAR(card.getReveal(), 0.875f * 0.75f, 1e-4) << "half of the shorter hide, eased in";
    at(11.0);
    EXPECT_EQ(card.getReveal(), 0.0f);
    EXPECT_FALSE(animations.hasRunningAnimations());
    revealLayer(&card, true, false);
    EXPECT_EQ(card.getReveal(), 1.0f) << "at once without animation";
}

TEST_F(AnalyzerLayers, OverlayFillsColumnsOfAsManyRowsAsFit) {
    ZRAnalyzerOverlay overlay;
    const int widths[7] = {30, 50, 40, 20, 60, 10, 70};
    Block* chips[7];
    for (int i = 0; i < 7; ++i) chips[i] = addTo(&overlay, new Block(widths[i], 20));
    // 70 / 20 gives three whole rows, so the columns hold the widths {30, 50, 40}, {20, 60, 10}
    // and {70}, each as wide as its widest chip. The height is the 3 * 20 used, not the 70
    // offered.
    const ZRAnalyzerOverlay::Layout l = overlay.measure(70);
    EXPECT_EQ(l.rows, 3);
    EXPECT_EQ(l.rowHeight, 20);
    EXPECT_EQ(l.width, 50 + 60 + 70 + 2 * l.gap) << "columns of 3, 3 and 1";
    EXPECT_EQ(l.height, 60);
    EXPECT_EQ(overlay.measure(1000).rows, 7) << "one column when all fit";
    EXPECT_EQ(overlay.measure(5).rows, 1) << "at least one row";
    overlay.setRect(0, 0, l.width, 70);
    // Chip 4 is the second in column two; chip 6 starts column three, after 50 + 60 and two gaps.
    EXPECT_EQ(chips[4]->getRect(), (qk::RectT<int>(50 + l.gap, 20, 60, 20)));
    EXPECT_EQ(chips[6]->getRect(), (qk::RectT<int>(110 + 2 * l.gap, 0, 70, 20)));
}

TEST_F(AnalyzerLayers, OverlayContentSitsBelowTheGridAndCountsAlone) {
    ZRAnalyzerOverlay overlay;
    Block* chip = addTo(&overlay, new Block(40, 20));
    auto* box = addTo(&overlay, new Block(120, 35));
    addTo(box, new Block(10, 10));
    // The box is a child like the chip, but naming it as content takes it out of the grid.
    overlay.content = box;
    ZRAnalyzerOverlay::Layout l = overlay.measure(100);
    EXPECT_EQ(l.contentHeight, 35);
    EXPECT_EQ(l.width, 120) << "the content is wider than the grid";
    EXPECT_EQ(l.height, 20 + l.contentHeight);
    overlay.setRect(0, 0, 200, 100);
    EXPECT_EQ(box->getRect().y, 20) << "below the one row";
    chip->setVisibility(Visibility::Gone);
    l = overlay.measure(100);
    EXPECT_EQ(l.height, l.contentHeight) << "gone chips take no row";
}

// Sets up an 800 x 600 root with a view at (100, 350) and a stage inside it. The view's lower edge
// is at 550, which leaves little room below for a floating panel. m is the expected panel margin:
// half the font size rounded up, or 0 without a font.
class AnalyzerStagePlacing : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        root = new ZRWidget();
        root->setRect(0, 0, 800, 600);
        view = addTo(root, new ZRWidget());
        view->setRect(100, 350, 400, 200);
        stage = addTo(view, new ZRAnalyzerStage());
        FontPtr font = stage->getFont();
        m = font ? int(std::ceil(0.5 * font->spec.getSize())) : 0;
    }
    void TearDown() override {
        // The tests delete none of the widgets they add; the root goes here, while the base
        // fixture is still set up.
        delete root;
        WidgetFixture::TearDown();
    }
    // Moves the stage's layers into a card layer on the root.
    ZRAnalyzerCardLayer* floatLayers() {
        auto* layer = addTo(root, new ZRAnalyzerCardLayer(view));
        // Stage and layer refer to each other; both links are set before a test calls place.
        layer->stage = stage;
        stage->cardLayer = layer;
        for (ZRWidget* child = stage->getFirstChild(); child != nullptr;) {
            // Read before the move, since the child's sibling links change with its parent.
            ZRWidget* next = child->getNextSibling();
            if (typedCast<ZRAnalyzerLayer>(child) != nullptr) {
                stage->removeChild(child);
                addTo(layer, child);
            }
            child = next;
        }
        return layer;
    }

    ZRWidget* root = nullptr;
    ZRWidget* view = nullptr;
    ZRAnalyzerStage* stage = nullptr;
    int m = 0;
};

TEST_F(AnalyzerStagePlacing, AnalyzersFillTheStageAndPanelsKeepTheirMargin) {
    auto* analyzer = addTo(stage, new ZRWidget());
    auto* card = addTo(stage, new ZRAnalyzerCard());
    addTo(card, new Block(100, 60));
    auto* overlay = addTo(stage, new ZRAnalyzerOverlay());
    addTo(overlay, new Block(80, 20));
    auto* backdrop = addTo(stage, new ZRAnalyzerBackdrop());
    stage->setRect(0, 30, 400, 170);
    EXPECT_EQ(analyzer->getRect(), (qk::RectT<int>(0, 0, 400, 170)));
    EXPECT_EQ(backdrop->getRect(), (qk::RectT<int>(0, 0, 400, 170)));
    // (400 - 100) / 2 = 150 and (170 - 60) / 2 = 55.
    EXPECT_EQ(card->getRect(), (qk::RectT<int>(150, 55, 100, 60))) << "centred";
    EXPECT_EQ(card->lastMeasuredHeight, 60);
    EXPECT_EQ(card->getFirstChild()->getRect().w, 100) << "its child fills it";
    EXPECT_EQ(overlay->getRect(), (qk::RectT<int>(400 - 80 - m, m, 80, 20))) << "top right";
    static_cast<Block*>(card->getFirstChild())->size = {1000, 1000};
    // The block's size was written directly, so block and card both have to drop their measured
    // sizes before place.
    card->getFirstChild()->invalidateLayout(2);
    card->invalidateLayout(2);
    stage->place();
    EXPECT_EQ(card->getRect(), (qk::RectT<int>(m, m, 400 - 2 * m, 170 - 2 * m))) << "shrunk into the margins";
    EXPECT_EQ(stage->getPreferredSize({}).prefWidth, 0);
}

TEST_F(AnalyzerStagePlacing, AFloatingOverlayOpensAboveTheViewWhenItWouldLeaveTheWindow) {
    auto* overlay = addTo(stage, new ZRAnalyzerOverlay());
    auto* chip = addTo(overlay, new Block(80, 250));
    stage->setRect(0, 30, 400, 170);
    ZRAnalyzerCardLayer* layer = floatLayers();
    stage->place();
    EXPECT_EQ(layer->getRect(), (qk::RectT<int>(0, 0, 800, 600)));
    // The view's (100, 350) plus the stage's (0, 30).
    EXPECT_EQ(layer->stagePosition, (qk::Vec2T<int>{100, 380}));
    // Below the stage's top the chip would end at 380 + m + 250, past the window's 600. It
    // therefore ends m above the view's top at 350, with its right edge m inside the view's at
    // 500.
    EXPECT_EQ(overlay->getRect(), (qk::RectT<int>(500 - 80 - m, 350 - m - 250, 80, 250))) << "ends above the view";
    view->setRect(100, 100, 400, 200);
    // 560 fits neither below the stage's top at 130 nor above the view's at 100.
    chip->size = {80, 560};
    chip->invalidateLayout(2);
    stage->place();
    EXPECT_EQ(overlay->getRect().y, 600 - m - overlay->getRect().h) << "no room above: clamped into the window";
    EXPECT_LE(overlay->getRect().h, 600 - 2 * m);
}

TEST_F(AnalyzerStagePlacing, TheCardLayerFollowsAMovedViewOnlyWhileAPanelShows) {
    auto* card = addTo(stage, new ZRAnalyzerCard());
    addTo(card, new Block(100, 60));
    stage->setRect(0, 30, 400, 170);
    ZRAnalyzerCardLayer* layer = floatLayers();
    stage->place();
    const qk::RectT<int> placed = card->getRect();
    EXPECT_EQ(layer->getEventDestination(), view);
    EXPECT_TRUE(layer->getIgnoreDirectInput());
    view->setRect(200, 350, 400, 200);
    // Called by hand in place of a frame. The card's reveal is still 0, so the move of the view is
    // not followed yet.
    layer->onProcess(ProcessProps{});
    EXPECT_EQ(card->getRect(), placed) << "hidden panels stay put";
    card->setReveal(1.0f);
    layer->onProcess(ProcessProps{});
    EXPECT_EQ(card->getRect().x, placed.x + 100);
}

} // namespace
} // namespace zr::test
