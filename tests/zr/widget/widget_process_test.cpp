/*
 * Runs the process pass over small trees and checks which widgets it visits, what they are told is
 * visible, and how layout levels and paint bits travel back up to the parents. The other tests
 * cover the UI scale update, the hover chain, the automatic widget state and the item index
 * lookup. Hover, capture and focus are set directly in the shared context state, without input
 * events, and the tests reset those pointers before they end.
 */
#include "frame_fixture.h"
#include "zr/widget/process_props.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Records what the process pass hands to a widget, and can raise a layout level in the middle of
// that pass to show how it reaches the parent.
class LevelWidget : public FrameWidget {
public:
    using FrameWidget::FrameWidget;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override {
        receivedLevel = level;
        // Returning the level unchanged passes it on in full, which is why the parent ends up with
        // the same level pending.
        return level;
    }
    void onProcess(const ProcessProps& props) override {
        lastVisible = props.visibleRect;
        FrameWidget::onProcess(props);
        // Raised during processing, so the parent can learn of it only once this child has run.
        // Zero means that nothing is raised.
        if (raiseLevel != 0) setPendingLayoutLevel(raiseLevel);
    }
    using ZRWidget::setPendingLayoutLevel;
    int receivedLevel = -1;
    int raiseLevel = 0;
    qk::RectT<int> lastVisible;
};

class WidgetProcessTest : public FrameFixture {
protected:
    LevelWidget* addLevel(ZRWidget* parent, const char* name, qk::RectT<int> r) {
        auto* w = new LevelWidget(name, &log);
        w->setRect(r);
        parent->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
};

TEST_F(WidgetProcessTest, ChildrenAreCulledOutsideTheMarginAndGoneOnesNeverRun) {
    root->setRect(0, 0, 100, 100);
    auto* near = addLevel(root, "near", {150, 0, 10, 10});
    auto* far = addLevel(root, "far", {300, 0, 10, 10});
    auto* zero = addLevel(root, "zero", {500, 500, 0, 0});
    auto* gone = addLevel(root, "gone", {0, 0, 10, 10});
    gone->setVisibility(Visibility::Gone);
    for (ZRWidget* w : {(ZRWidget*)near, (ZRWidget*)far, (ZRWidget*)zero, (ZRWidget*)gone})
        w->setFlag(wflag::kNeedsPaint, true);
    // A parent that needs paint forces its subtree, as the next test shows. Clearing root's flag
    // leaves the decision to each child's own flags and position.
    root->setFlag(wflag::kNeedsPaint, false);
    root->invokeProcess();
    // At x = 150 the widget is 50 beyond the root's right edge and is still visited; at 300 it is
    // not.
    EXPECT_EQ(near->processed, 1);
    EXPECT_EQ(near->lastVisible.w, 0) << "visited with an empty visible part";
    EXPECT_EQ(far->processed, 0);
    EXPECT_EQ(zero->processed, 1) << "zero-size widgets are never culled";
    EXPECT_EQ(zero->lastVisible.w, 0);
    EXPECT_EQ(gone->processed, 0);
}

TEST_F(WidgetProcessTest, NeedsPaintOrATransformForcesTheWholeSubtree) {
    root->setRect(0, 0, 100, 100);
    auto* panel = addLevel(root, "panel", {0, 0, 100, 100});
    auto* clean = addLevel(panel, "clean", {10, 10, 10, 10});
    panel->setFlag(wflag::kNeedsPaint, true);
    root->invokeProcess();
    EXPECT_EQ(clean->processed, 1) << "forced by a parent that needs paint";

    RenderTransform t;
    t.scale = 0.1f;
    panel->setRenderTransform(t);
    auto* offscreen = addLevel(panel, "off", {5000, 5000, 10, 10});
    // With the panel's paint flag cleared, the render transform is what is left on the panel to
    // force the visit.
    panel->setFlag(wflag::kNeedsPaint, false);
    root->invokeProcess();
    EXPECT_EQ(offscreen->processed, 1) << "nothing inside a render transform is culled";
}

TEST_F(WidgetProcessTest, ChildLayoutLevelsReachTheParentAfterTheChildren) {
    root->setRect(0, 0, 100, 100);
    auto* parent = addLevel(root, "parent", {0, 0, 50, 50});
    auto* child = addLevel(parent, "child", {0, 0, 10, 10});
    child->raiseLevel = 2;
    child->setFlag(wflag::kNeedsPaint, true);
    root->invokeProcess();
    EXPECT_EQ(parent->receivedLevel, 2);
    EXPECT_EQ(parent->getPendingLayoutLevel(), 2);
    // The flag was set two levels down, on child, so it has passed through parent to arrive here.
    EXPECT_TRUE(root->getFlag(wflag::kChildNeedsPaint)) << "paint bits gathered upwards";
}

TEST_F(WidgetProcessTest, UIScaleUpdateSkipsAnUnchangedScale) {
    root->setFlag(wflag::kNeedsPaint, false);
    // The widget is already at 1.0 and the update is not forced, so it ends without marking
    // anything for repaint.
    root->invokeUIScaleUpdate(1.0f, false);
    EXPECT_FALSE(root->getFlag(wflag::kNeedsPaint));
}

TEST_F(WidgetProcessTest, HoverChainMarksOnlyWhatEntersOrLeaves) {
    auto* parent = addChild(root, "parent", {0, 0, 100, 100});
    auto* a = addChild(parent, "a", {0, 0, 10, 10});
    auto* b = addChild(parent, "b", {20, 0, 10, 10});
    state->hovered = a;
    ZRWidget::updateHoverChain(true);
    EXPECT_TRUE(a->getFlag(wflag::kHoverChain));
    EXPECT_TRUE(parent->getFlag(wflag::kHoverChain));
    // The first hover may have marked widgets too. Clearing the flags makes the checks below
    // describe just the move from a to b.
    for (ZRWidget* w : {(ZRWidget*)root, (ZRWidget*)parent, (ZRWidget*)a, (ZRWidget*)b})
        w->setFlag(wflag::kNeedsPaint, false);

    state->hovered = b;
    ZRWidget::updateHoverChain(true);
    EXPECT_FALSE(a->getFlag(wflag::kHoverChain));
    EXPECT_TRUE(a->getFlag(wflag::kNeedsPaint)) << "the widget that left is repainted";
    EXPECT_TRUE(b->getFlag(wflag::kHoverChain));
    EXPECT_FALSE(b->getFlag(wflag::kNeedsPaint)) << "the hovered widget itself is not marked by the chain";
    EXPECT_FALSE(parent->getFlag(wflag::kNeedsPaint)) << "common ancestors stay";
    // Clears the hover and updates the chain once more, so the shared state no longer refers to
    // widgets of this test.
    state->hovered = nullptr;
    ZRWidget::updateHoverChain(true);
}

TEST_F(WidgetProcessTest, AutomaticStateFromCaptureHoverAndFocus) {
    auto* w = addChild(root, "w", {0, 0, 10, 10});
    struct Case {
        uint32_t captureButton;
        uint32_t extraFlags;
        WidgetState expected;
    };
    const Case cases[] = {
        {1, 0, WidgetState::Pressed},
        {3, 0, WidgetState::PressedRight},
        {2, 0, WidgetState::PressedOther},
        {1, WidgetContextState::kNoPressedState, WidgetState::None},
    };
    state->captured = w;
    for (const Case& c : cases) {
        // The capture button shares the flags word with the option bits, so the two are combined
        // with OR: 1 gives Pressed, 3 PressedRight, 2 PressedOther.
        state->interactionFlags = c.captureButton | c.extraFlags;
        const uint32_t s = uint32_t(w->getAutoState());
        // The mask keeps the bits of the pressed states and drops the others, so a case that
        // expects None needs all masked bits to be zero.
        EXPECT_EQ(s & 0x320u, uint32_t(c.expected)) << c.captureButton;
    }
    state->captured = nullptr;
    // While this flag is set, the focused widget reports FocusVisible and neither of the other two
    // focus bits; with the flag cleared below, it reports ParentFocused.
    state->interactionFlags = WidgetContextState::kFocusVisible;
    state->focused = w;
    const uint32_t focused = uint32_t(w->getAutoState());
    EXPECT_TRUE(focused & uint32_t(WidgetState::FocusVisible));
    EXPECT_FALSE(focused & uint32_t(WidgetState::Focused));
    EXPECT_FALSE(focused & uint32_t(WidgetState::ParentFocused));
    state->interactionFlags = 0;
    EXPECT_TRUE(uint32_t(w->getAutoState()) & uint32_t(WidgetState::ParentFocused));
    state->focused = nullptr;
}

class RowWidget : public FrameWidget {
public:
    using FrameWidget::FrameWidget;
    ItemIndex onGetItemIndex() override { return index; }
    ItemIndex index;
};

TEST_F(WidgetProcessTest, ParentItemIndexIsTheFirstValidOneUpTheDestinations) {
    // Only the pointer's identity matters here; the source is never called.
    static char sourceStandIn = 0;
    const ItemIndex valid{7, reinterpret_cast<ItemSource*>(&sourceStandIn), 2, 0};
    auto* row = new RowWidget("row", &log);
    row->index = valid;
    root->addChildRelative(row, WidgetZRel::Before, nullptr);
    auto* cell = addChild(row, "cell", {0, 0, 5, 5});
    auto* inner = addChild(cell, "inner", {0, 0, 5, 5});
    // The search starts above inner, passes cell, which has no valid index, and stops at row. Once
    // row's index is invalid too, it runs out of parents and returns the invalid index.
    EXPECT_EQ(inner->getParentItemIndex(), valid);
    row->index = ItemIndex::kInvalidIndex;
    EXPECT_EQ(inner->getParentItemIndex(), ItemIndex::kInvalidIndex);
}

} // namespace
} // namespace zr::test
