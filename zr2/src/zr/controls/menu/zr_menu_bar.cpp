/*
 * Lays its children out in a row and moves the keyboard focus among the menu buttons in it.
 * onEvent acts only on key presses made while some widget has the focus; the search for a
 * neighbour passes over other widgets and dying buttons. Whatever it does not handle goes to the
 * box layout.
 */
#include "zr/controls/menu/zr_menu_bar.h"

#include "zr/controls/menu/zr_menu_button.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"

namespace zr {

namespace {

constexpr FocusReason kFocusByAlt = 4, kFocusByBarKey = 148;

// Walks the siblings in one direction, starting beside from, which is never returned itself.
ZRMenuButton* menuButtonAfter(const ZRWidget* from, bool forward) {
    const ZRWidget* start = forward ? from->getNextSibling() : from->getPrevSibling();
    for (const ZRWidget* w = start; w != nullptr; w = forward ? w->getNextSibling() : w->getPrevSibling()) {
        if (auto* button = typedCast<ZRMenuButton>(const_cast<ZRWidget*>(w)); button != nullptr && !button->isDying())
            return button;
    }
    return nullptr;
}

} // namespace

ZRMenuBar::ZRMenuBar() : ZRBoxLayout(LayoutAxis::X) {
    setIsFocusable(false);
    setIsGroupRoot(true);
    setMainAxisDistribution(LayoutDistribution::Gravity);
    setMainAxisAlign(MainAxisAlign::Start);
    setGravity(Gravity(7));
    setPaintParentBackground(true);
}

ZRMenuButton* ZRMenuBar::getFirstMenuButton() const {
    ZRWidget* first = getFirstChild();
    if (first == nullptr) return nullptr;
    if (auto* button = typedCast<ZRMenuButton>(first); button != nullptr && !button->isDying()) return button;
    return menuButtonAfter(first, true);
}

ZRMenuButton* ZRMenuBar::getNextMenuButton(const ZRMenuButton* button, bool wrap) const {
    // A button nested deeper is refused as well, since its siblings are not those of the bar.
    if (button == nullptr || button->getParent() != this) return nullptr;
    if (ZRMenuButton* next = menuButtonAfter(button, true)) return next;
    return wrap ? getFirstMenuButton() : nullptr;
}

ZRMenuButton* ZRMenuBar::getPrevMenuButton(const ZRMenuButton* button, bool wrap) const {
    if (button == nullptr || button->getParent() != this) return nullptr;
    if (ZRMenuButton* prev = menuButtonAfter(button, false)) return prev;
    if (!wrap) return nullptr;
    // Not null here, as the button just checked is itself a child of the bar.
    ZRWidget* last = getLastChild();
    if (auto* b = typedCast<ZRMenuButton>(last); b != nullptr && !b->isDying()) return b;
    return menuButtonAfter(last, false);
}

bool ZRMenuBar::onEvent(const WidgetEvent& event) {
    ZRWidget* focused = getFocusedWidget();
    if (event.type != EventType::KeyDown || focused == nullptr) return ZRBoxLayout::onEvent(event);
    if ((event.key == Key::LeftAlt || event.key == Key::RightAlt) && event.modifierKeys == modifier::kAlt) {
        setFocusedWidget(nullptr, kFocusByAlt);
        setFocusVisible(false);
        // The key is passed on even after the focus has been given up.
        return ZRBoxLayout::onEvent(event);
    }
    auto* button = typedCast<ZRMenuButton>(focused);
    if ((event.key == Key::Right || event.key == Key::Left) && button != nullptr && button->getParent() == this) {
        // With buttons A, B and C, Right on C goes to A unless the keyboard is restricted. A lone
        // button finds itself by wrapping, and the key is then left to the base class.
        const bool wrap = !ZRSystem::getOptions().menuKeyboardRestricted;
        ZRMenuButton* to =
            event.key == Key::Right ? getNextMenuButton(button, wrap) : getPrevMenuButton(button, wrap);
        if (to != nullptr && to != focused) {
            setFocusedWidget(to, kFocusByBarKey);
            return true;
        }
    }
    return ZRBoxLayout::onEvent(event);
}

void ZRMenuBar::onInflate(const InflateInfo& info) {
    // Inflating the base may replace the gravity set by the constructor, so it is put back unless
    // the node names one.
    const Gravity gravity = getGravity();
    ZRBoxLayout::onInflate(info);
    if (info.node != nullptr && info.node->getNodeInternal("gravity") == nullptr) setGravity(gravity);
}

} // namespace zr
