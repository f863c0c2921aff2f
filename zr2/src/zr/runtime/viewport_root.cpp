#include "zr/runtime/viewport_root.h"

#include "zr/runtime/viewport.h"

namespace zr {

ZRViewportRoot::ZRViewportRoot(Viewport* viewport) : viewport(viewport) {
    contentPanel.setGravity(Gravity::All);
    contentPanel.setRect(0, 0, rect.w, rect.h);
    // The panel only holds the content; input goes to its children.
    contentPanel.setIgnoreDirectInput(true);
    addChildRelative(&contentPanel, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
}

ZRViewportRoot::~ZRViewportRoot() {
    // The panel is a member: it must leave the tree before the base class
    // deletes the remaining children.
    if (contentPanel.getParent() != nullptr) contentPanel.getParent()->removeChild(&contentPanel, InvokeInfo::Internal);
    refocusWidget = nullptr;
    lastFocus = nullptr;
}

ZRWidget* ZRViewportRoot::getContentRoot() {
    return contentPanel.getParent() == this ? &contentPanel : this;
}

ZRWidget* ZRViewportRoot::getFirstPaintable() const {
    return getFirstChild();
}

bool ZRViewportRoot::rootNeedsRepaint() const {
    for (const ZRWidget* c = getFirstPaintable(); c; c = c->getNextSibling()) {
        const bool dirty = c->getFlag(wflag::kNeedsPaint) || c->getFlag(wflag::kChildNeedsPaint);
        if (c->getVisibility() == Visibility::Visible && dirty && c->getOpacity() > 0) return true;
    }
    return false;
}

void ZRViewportRoot::setLastFocus(ZRWidget* widget) {
    if (lastFocus.get() != widget) lastFocus = widget;
}

ZRWidget* ZRViewportRoot::getLiveRefocusWidget() const {
    ZRWidget* w = refocusWidget.get();
    return w != nullptr && !w->isDying() ? w : nullptr;
}

} // namespace zr
