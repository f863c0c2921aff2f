#include "dock_drag_fixture.h"
#include "zr/containers/dock/zr_dock_region_indicator.h"
#include "zr/containers/dock/zr_dock_slot_button_container.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;
using DockDragTest = DockDragFixture;

TEST_F(DockDragTest, ReleasingOnAnEdgeButtonDocksThereAfterAQuarterPreview) {
    ZRDockWindow* d = makeWindow('d', {550, 40, 200, 150});
    press(titleOf(d));
    moveTo({640, 50});
    moveTo({250, 300});
    EXPECT_EQ(d->getDragState(), 1) << "past the drag threshold the window looks for targets";
    EXPECT_EQ(d->getDragTarget(), &dock->contentRoot) << "the empty content root takes the window";
    ZRDockSlotButtonContainer* cross = d->getSlotButtonContainer();
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->button(DockSlot::Center).getVisibility(), Visibility::Visible);
    EXPECT_EQ(cross->button(DockSlot::Left).getVisibility(), Visibility::Invisible);
    animate(0.3);
    ZRDockContainer::ZRDockSlotButton* left = dock->getEdgeButton(DockSlot::Left);
    ASSERT_NE(left, nullptr) << "the container shows its edge buttons";
    EXPECT_EQ(left->getID(), makeZRID("dock_button_side_left"));
    EXPECT_EQ(left->getRect(), (Rect{0, 276, 26, 48}));
    EXPECT_EQ(dock->getEdgeButton(DockSlot::Bottom)->getRect(), (Rect{226, 574, 48, 26}));

    moveTo({13, 300});
    EXPECT_EQ(d->getHoveredSlotButton(), left);
    auto* preview = typedCast<ZRDockRegionIndicator>(d->getDropPreview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getRect(), (Rect{0, 0, 125, 600})) << "an edge button previews a quarter";
    release({13, 300});
    EXPECT_EQ(tree(), "x[x13[d] root]");
    EXPECT_TRUE(d->isDocked());
    EXPECT_EQ(d->getDragState(), 0);
    EXPECT_EQ(dock->getEdgeButton(DockSlot::Left), nullptr) << "the release takes the targets down";
    EXPECT_EQ(d->getSlotButtonContainer(), nullptr);
}

} // namespace
} // namespace zr::test
