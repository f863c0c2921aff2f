/*
 * Switches buttons on and off by click and keeps a group to one choice by switching the others
 * off. setValue reports Changed first and then, when turning on with a nonzero group ID, has
 * updateGroupWidgets walk the group. Event handlers run during both steps and may delete widgets,
 * so safe pointers are checked after each.
 */
#include "zr/controls/zr_toggle_button.h"

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_check_box.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"

namespace zr {

namespace {

// The widget after w in depth-first order within root's subtree, or null.
ZRWidget* nextInTree(ZRWidget* w, const ZRWidget* root) {
    if (ZRWidget* child = w->getFirstChild()) return child;
    // Climbs until some ancestor has a next sibling, and stops at root so that root's own siblings
    // are not reached. With children A and C under root and B under A, the order is root, A, B, C,
    // null.
    for (; w != nullptr && w != root; w = w->getParent())
        if (ZRWidget* sibling = w->getNextSibling()) return sibling;
    return nullptr;
}

// A radio button always gives way, a toggle button only when it is click-on-only, and a plain
// button only in toggle mode. Other widgets sharing the group ID keep their value.
bool switchesOffInNamedGroup(ZRWidget* w) {
    if (typedCast<ZRRadioButton>(w) != nullptr) return true;
    if (auto* toggle = typedCast<ZRToggleButton>(w)) return toggle->getClickOnOnly();
    auto* button = typedCast<ZRButton>(w);
    return button != nullptr && button->getToggleMode();
}

// Narrower than the named-group rule: a plain button in toggle mode is left alone here.
bool switchesOffAmongSiblings(ZRWidget* w) {
    if (typedCast<ZRRadioButton>(w) != nullptr) return true;
    auto* toggle = typedCast<ZRToggleButton>(w);
    return toggle != nullptr && toggle->getClickOnOnly();
}

} // namespace

ZRToggleButton::ZRToggleButton() {
    setIsFocusable(true);
    setClickByKey(true);
}

void ZRToggleButton::setValue(int v) {
    if (v == getValue()) return;
    setState(WidgetState::Active, v != 0);
    invalidate();
    WidgetSafePtr alive(this);
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
    // A handler may have deleted this button, so alive is tested before any member is used.
    // Turning off does not walk the group, so the setValue(0) calls on other toggle buttons start
    // no further walks.
    if (alive && v != 0 && getGroupID() != 0) updateGroupWidgets(this);
}

bool ZRToggleButton::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Click || event.target != this) return false;
    const bool on = getValue() != 0;
    // A click cannot turn off a grouped button that is on, so the group keeps its choice; the
    // click still counts as handled.
    if (getGroupID() != 0 && on) return true;
    // For a button that is on, clickOnOnly serves as the new value: set, the button stays on;
    // clear, it goes off.
    setValue(on ? clickOnOnly : 1);
    return true;
}

PreferredSize ZRToggleButton::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize s = ZRWidget::onCalculatePreferredSize(constraints);
    s.minWidth = s.maxWidth = s.prefWidth;
    s.minHeight = s.maxHeight = s.prefHeight;
    return s;
}

// Does not look at widget's own value, so call it only for one that has just been turned on. A
// group ID reaches as far as the nearest group root above, or the top of the tree if there is
// none.
void ZRToggleButton::updateGroupWidgets(ZRWidget* widget) {
    if (widget == nullptr) return;
    const ZRID group = widget->getGroupID();
    if (group != 0) {
        ZRWidget* root = widget;
        while (!root->isGroupRoot() && root->getParent() != nullptr) root = root->getParent();
        // Owners reacting to a Changed may delete widgets: the walk goes on
        // from a safe pointer and ends when the next one is gone.
        WidgetSafePtr next(root);
        while (ZRWidget* w = next.get()) {
            // The successor is found before setValue, since afterwards w may no longer exist.
            next = nextInTree(w, root);
            if (w != widget && w->getGroupID() == group && switchesOffInNamedGroup(w)) {
                w->setValue(0);
                if (!next) return;
            }
        }
        return;
    }
    // Without a group ID only direct siblings are grouped, and only under a parent that is a group
    // root.
    ZRWidget* parent = widget->getParent();
    if (parent == nullptr || !parent->isGroupRoot()) return;
    WidgetSafePtr next(parent->getFirstChild());
    while (ZRWidget* c = next.get()) {
        next = c->getNextSibling();
        if (c != widget && c->getGroupID() == 0 && switchesOffAmongSiblings(c)) {
            c->setValue(0);
            if (!next) return;
        }
    }
}

void ZRCheckmark::onInflate(const InflateInfo& info) {
    // The current setting is the default, so a missing attribute leaves it unchanged.
    if (ZRNode* node = info.node) setClickOnOnly(node->getValueBool("click-on-only", getClickOnOnly(), inflateLogger(info)));
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRCheckmark::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        // A copy, so the bool kind and the added property stay out of ZRWidget's own set.
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Bool;
        // The toggle button's own switch; that class has no set of its own.
        static auto onOnly = makeProperty("click-on-only", &ZRToggleButton::setClickOnOnly,
                                          &ZRToggleButton::getClickOnOnly, "ZRToggleButton");
        describeLayoutProperty(built, onOnly, "Click On Only",
                               "Only allow setting the button to the on state when clicking.");
        return built;
    }();
    return properties;
}

} // namespace zr
