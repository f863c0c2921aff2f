/*
 * Checks the overlay that marks an inspected widget: the rectangle subtraction, the palette read
 * from CSS variables, and the placement over a target. Following a target puts the overlay into
 * that widget's root as the last child, sizes it to the target and updates its label. Widget trees
 * are built by hand, so the expected rectangles follow from adding up parent offsets.
 */
#include "widget_fixture.h"
#include "zr/devtools/debug_info/pages/inspect_overlay.h"
#include "zr/styling/css/css_variables.h"
#include "zr/styling/css_paint/css_widget_inspection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;

class InspectOverlayTest : public WidgetFixture {
protected:
    // A new widget at r, appended to parent.
    static ZRWidget* addAt(ZRWidget* parent, Rect r) {
        // Inserting before a null sibling appends, so the new widget lies on top of its siblings.
        // The parent takes it over, and callers keep only a plain pointer.
        auto* w = new ZRWidget();
        w->setRect(r);
        parent->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
};

TEST_F(InspectOverlayTest, SubtractCutsUpToFourPieces) {
    struct Case {
        const char* what;
        Rect b;
        std::vector<Rect> pieces;
    };
    // The pieces are compared in order: top, bottom, left, right. For the hole {40, 20, 20, 10}
    // the top and bottom strips span the full width, and the side pieces cover only rows 20 to 30,
    // so no two pieces overlap.
    const Rect a(0, 0, 100, 50);
    const Case cases[] = {
        {"apart", {200, 0, 10, 10}, {a}},
        {"touching only", {100, 0, 10, 50}, {a}},
        {"covering", {-5, -5, 200, 200}, {}},
        {"in the middle",
         {40, 20, 20, 10},
         {{0, 0, 100, 20}, {0, 30, 100, 20}, {0, 20, 40, 10}, {60, 20, 40, 10}}},
        {"over the right half", {50, -10, 100, 100}, {{0, 0, 50, 50}}},
        {"across the top", {-10, -10, 200, 30}, {{0, 20, 100, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four entries are the most a cut can give, one for each side, and the returned count
        // tells how many are filled.
        Rect out[4];
        const int n = InspectOverlay::subtract(a, c.b, out);
        EXPECT_EQ(std::vector<Rect>(out, out + n), c.pieces);
    }
}

TEST_F(InspectOverlayTest, PaletteTakesColoursAndFollowsOneReference) {
    InspectOverlay overlay;
    // The default is read before the palette is applied, so the integer given for the margin can
    // be shown to leave it unchanged.
    const qk::Color margin = overlay.getMarginColor();
    css::CSSVariables vars;
    vars.set(makeZRID("--accent"), css::CSSValue::color(qk::Color(1, 2, 3, 4).value), 0);
    vars.set(makeZRID("--inspect-border"), css::CSSValue::varRef(makeZRID("--accent"), 0), 0);
    vars.set(makeZRID("--inspect-padding"), css::CSSValue::color(qk::Color(9, 8, 7, 6).value), 0);
    vars.set(makeZRID("--inspect-margin"), css::CSSValue::integer(5), 0);
    overlay.setPalette(vars);
    EXPECT_EQ(overlay.getBorderColor(), qk::Color(1, 2, 3, 4));
    EXPECT_EQ(overlay.getPaddingColor(), qk::Color(9, 8, 7, 6));
    EXPECT_EQ(overlay.getMarginColor(), margin) << "not a colour: kept";
    EXPECT_EQ(overlay.getContentColor(), qk::Color(111, 168, 220, 46)) << "missing: kept";
}

TEST_F(InspectOverlayTest, FollowLiesOverTheTargetOnTopOfItsRoot) {
    auto root = std::make_unique<ZRWidget>();
    root->setRect(0, 0, 400, 300);
    ZRWidget* holder = addAt(root.get(), {20, 30, 200, 100});
    ZRWidget* target = addAt(holder, {10, 5, 112, 32});
    target->setPadding(qk::EdgeInset(6, 6, 6, 6));
    target->setID(makeZRID("play"));
    // This later sibling lies above the holder, so the overlay has to go behind it in child order
    // to end up on top.
    addAt(root.get(), {});

    auto* overlay = new InspectOverlay();
    EXPECT_TRUE(overlay->getIgnoreInput()) << "the pointer passes through";
    overlay->follow(target, nullptr);
    EXPECT_EQ(overlay->getParent(), root.get());
    EXPECT_EQ(root->getLastChild(), overlay);
    EXPECT_EQ(overlay->getVisibility(), Visibility::Visible);
    // The position is relative to the root: 20 + 10 = 30 across and 30 + 5 = 35 down.
    EXPECT_EQ(overlay->getRect(), Rect(30, 35, 112, 32)) << "no margins: the widget's own box";
    const std::string identity(css::cssFormatWidgetIdentity(*target).view());
    // The label gives the content size, not the box: 112 - 12 = 100 and 32 - 12 = 20 after the
    // padding of 6 on each side.
    EXPECT_EQ(std::string(overlay->getLabel().view()), identity + "  100 x 20");

    // Something added on top later is covered again on the next follow.
    addAt(root.get(), {});
    overlay->follow(target, nullptr);
    EXPECT_EQ(root->getLastChild(), overlay);

    overlay->follow(nullptr, nullptr);
    EXPECT_EQ(overlay->getVisibility(), Visibility::Gone);
    EXPECT_EQ(overlay->getParent(), root.get()) << "stays in place, hidden";
}

TEST_F(InspectOverlayTest, ExcludedAreaIsInOverlayCoordinatesAndOnlyInItsRoot) {
    auto root = std::make_unique<ZRWidget>();
    root->setRect(0, 0, 400, 300);
    ZRWidget* target = addAt(root.get(), {50, 40, 100, 100});
    ZRWidget* window = addAt(root.get(), {120, 60, 200, 200});
    auto* overlay = new InspectOverlay();
    overlay->follow(target, window);
    // The window's position is taken relative to the overlay, 120 - 50 = 70 and 60 - 40 = 20, and
    // its size is kept whole even where it reaches past the overlay's 100 x 100.
    EXPECT_EQ(overlay->excludedRect(), Rect(70, 20, 200, 200));

    // Without a parent this widget is a root of its own, so its coordinates have no relation to
    // the overlay's and the excluded area becomes empty.
    ZRWidget elsewhere;
    elsewhere.setRect(0, 0, 50, 50);
    overlay->follow(target, &elsewhere);
    EXPECT_EQ(overlay->excludedRect(), Rect()) << "another root";
    overlay->follow(target, nullptr);
    EXPECT_EQ(overlay->excludedRect(), Rect());
}

} // namespace
} // namespace zr::test
