#include "zr/containers/dock/zr_dock_slot_button_container.h"

#include "zr/containers/dock/zr_dock_window.h"
#include "zr/list/zr_list_row.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

namespace zr {

namespace {

constexpr DockSlot kSlots[] = {DockSlot::Left, DockSlot::Top, DockSlot::Right, DockSlot::Bottom, DockSlot::Center};
constexpr const char* kIds[] = {"dock_button_left", "dock_button_top", "dock_button_right", "dock_button_bottom",
                                "dock_button_middle"};
// Until a style sheet sizes them, in design units.
constexpr int kButtonSize = 32;

int slotIndex(DockSlot slot) {
    for (int i = 0; i < 5; ++i)
        if (kSlots[i] == slot) return i;
    return 4;
}

} // namespace

ZRDockSlotButtonContainer::ZRDockSlotButtonContainer(ZRDockWindow* window, ZRWidget* target)
    : draggedWindow(window), target(target) {
    addCSSClass(makeZRID("dock-slot-buttons"));
    LayoutParams params;
    params.setWidth(kButtonSize);
    params.setHeight(kButtonSize);
    for (int i = 0; i < 5; ++i) {
        buttons[i].target = target;
        buttons[i].slot = kSlots[i];
        buttons[i].setID(makeZRID(kIds[i]));
        buttons[i].setLayoutParams(params);
    }
    // Rows: gap, top, gap; left, centre, right; gap, bottom, gap.
    ZRWidget* grid[3][3] = {{nullptr, &button(DockSlot::Top), nullptr},
                            {&button(DockSlot::Left), &button(DockSlot::Center), &button(DockSlot::Right)},
                            {nullptr, &button(DockSlot::Bottom), nullptr}};
    for (auto& cells : grid) {
        auto* row = new ZRListRow();
        for (ZRWidget* cell : cells) {
            if (cell == nullptr) {
                cell = new ZRWidget();
                cell->setLayoutParams(params);
            }
            row->addChildRelative(cell, WidgetZRel::Before, nullptr);
        }
        getListLayout().addChildRelative(row, WidgetZRel::Before, nullptr);
    }
    setColumnDistribution(LayoutDistribution::Preferred);
    const ScrollAxisOptions fit = ScrollAxisOptions{}
                                      .withScrollbar(ScrollbarMode::Off)
                                      .withAlignContent(AlignContent::Center)
                                      .withAdaptContent(AdaptContent::None)
                                      .withAdaptToContent(AdaptToContent::All)
                                      .withOverlay(false)
                                      .withAutoHide(false);
    setScrollAxisOptionsX(fit);
    setScrollAxisOptionsY(fit);
    applySlotSpacing();
}

ZRDockSlotButtonContainer::~ZRDockSlotButtonContainer() {
    // The buttons are members; their rows must not delete them.
    for (SlotButton& b : buttons)
        if (ZRWidget* row = b.getParent()) row->removeChild(&b, InvokeInfo::Internal);
}

ZRDockSlotButtonContainer::SlotButton& ZRDockSlotButtonContainer::button(DockSlot slot) {
    return buttons[slotIndex(slot)];
}

void ZRDockSlotButtonContainer::setButtonVisibility(DockSlot slot, bool visible) {
    button(slot).setVisibility(visible ? Visibility::Visible : Visibility::Invisible);
}

void ZRDockSlotButtonContainer::setButtonVisibility(DockSlotFlags shown) {
    for (DockSlot slot : kSlots) setButtonVisibility(slot, (shown & uint32_t(slot)) != 0);
}

void ZRDockSlotButtonContainer::applySlotSpacing() {
    const int px = dimConv().dipToPx(qk::Vec2T<int>{5, 0}).x;
    setRowSpacing(px);
    setColumnSpacing(px);
}

void ZRDockSlotButtonContainer::onUIScaleChanged(float scale) {
    ZRListBox::onUIScaleChanged(scale);
    applySlotSpacing();
}

void ZRDockSlotButtonContainer::checkPostNewDragMessage(double delay) {
    deleteAllMessages();
    postNewMessageDelayed(ZRID(), nullptr, delay);
}

void ZRDockSlotButtonContainer::onMessageReceived(Message*) { invalidate(); }

void ZRDockSlotButtonContainer::offsetContainer(qk::Vec2T<int> delta) {
    qk::RectT<int> r = getRect();
    r.x += delta.x;
    r.y += delta.y;
    setRect(r);
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    if (animations == nullptr) return;
    auto* moving = static_cast<WidgetAnimationRect*>(
        animations->getFirstWidgetAnimation(this, WidgetAnimationRect::staticTypeId()));
    if (moving == nullptr) return;
    for (qk::RectT<int>* end : {&moving->from, &moving->to}) {
        end->x += delta.x;
        end->y += delta.y;
    }
}

void ZRDockSlotButtonContainer::onDie() {
    ZRListBox::onDie();
    draggedWindow = nullptr;
    target = nullptr;
    deleteAllMessages();
}

} // namespace zr
