/*
 * Gives a platform window minimize, maximize and close buttons drawn by the app. The
 * ZRWindowButtons row asks windowNeedsOwnButtons on each process pass and shows or hides its
 * buttons to match. A click looks up the viewport containing the button and hands the request to
 * ViewportMgr. The maximize button learns the outcome by polling the window mode, not from the
 * click.
 */
#include "zr/containers/zr_window_buttons.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr uint32_t kFeatureOwnButtons = 0x2000, kFeatureSystemButtons = 0x4000;
constexpr ZRID kRestoreClass = makeZRID("restore");

ZRID classOf(ZRWindowButton::Kind kind) {
    switch (kind) {
    case ZRWindowButton::Kind::Minimize: return makeZRID("minimize");
    case ZRWindowButton::Kind::Maximize: return makeZRID("maximize");
    case ZRWindowButton::Kind::Close: break;
    }
    return makeZRID("close");
}

Viewport* viewportOf(const ZRWidget* w) {
    ViewportMgr* mgr = ViewportMgr::current();
    return mgr != nullptr ? mgr->getContainingViewport(w) : nullptr;
}

} // namespace

bool windowNeedsOwnButtons(Viewport* viewport) {
    ViewportMgr* mgr = ViewportMgr::current();
    if (viewport == nullptr || mgr == nullptr) return false;
    const uint8_t mode = mgr->platformGetWindowTitleBar(viewport);
    const uint32_t features = ZRSystem::getIO().platformFeatures;
    // With both feature bits set, mode 1 still needs own buttons and mode 2 doesn't. With
    // kFeatureOwnButtons alone, any mode but 0 does.
    return mode != 0 && (features & kFeatureOwnButtons) != 0 && (mode == 1 || (features & kFeatureSystemButtons) == 0);
}

ZRWindowButton::ZRWindowButton(Kind k) : kind(k) {
    setIsFocusable(false);
    addCSSClass(classOf(kind));
}

void ZRWindowButton::setKind(Kind k) {
    if (k == kind) return;
    // The old class has to go before kind changes, since classOf works it out from kind.
    removeCSSClass(classOf(kind));
    kind = k;
    addCSSClass(classOf(kind));
    invalidate();
}

int ZRWindowButton::glyphSize() {
    // Half the font size, rounded, but at least 4: size 15 gives 8 and size 6 gives 4. Without a
    // font it is 8, scaled.
    if (FontPtr font = getFont()) return std::max(4, int(std::lround(font->spec.getSize() * 0.5f)));
    return dimConv().scaleInt(8);
}

bool ZRWindowButton::onEvent(const WidgetEvent& event) {
    if (event.type != EventType::Click) return ZRButton::onEvent(event);
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* vp = viewportOf(this);
    // The click counts as handled even when there is no window to act on.
    if (mgr == nullptr || vp == nullptr) return true;
    switch (kind) {
    case Kind::Close: mgr->platformCloseWindow(vp); break;
    case Kind::Minimize: mgr->platformSetWindowMode(vp, PlatformWindowMode::Minimised); break;
    // Goes out as a double click on the title bar, so the button itself doesn't choose between
    // maximizing and restoring.
    case Kind::Maximize: mgr->platformTitleBarDoubleClick(vp); break;
    }
    return true;
}

void ZRWindowButton::onProcess(const ProcessProps& props) {
    ZRButton::onProcess(props);
    if (kind != Kind::Maximize) return;
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* vp = viewportOf(this);
    // The mode can change without this button being pressed, so it is read on each pass; the class
    // and the repaint follow only when the answer differs from showsRestore.
    const bool restore =
        mgr != nullptr && vp != nullptr && mgr->platformGetWindowMode(vp) == PlatformWindowMode::Maximised;
    if (restore == showsRestore) return;
    showsRestore = restore;
    if (restore)
        addCSSClass(kRestoreClass);
    else
        removeCSSClass(kRestoreClass);
    invalidate();
}

PreferredSize ZRWindowButton::onCalculatePreferredContentSize(SizeConstraints) {
    const int e = glyphSize();
    PreferredSize s;
    s.minWidth = s.prefWidth = s.maxWidth = e;
    s.minHeight = s.prefHeight = s.maxHeight = e;
    return s;
}

void ZRWindowButton::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    const qk::RectT<int> p = getPaddingRect();
    // The glyph shrinks to fit the padding area and is centred in it: a glyph of 8 in a 20 by 16
    // area starts at 6,4.
    const float e = float(std::min({glyphSize(), p.w, p.h}));
    if (e <= 0) return;
    const float x = float(p.x) + (float(p.w) - e) * 0.5f, y = float(p.y) + (float(p.h) - e) * 0.5f;
    const float width = std::max(1.0f, dimConv().scaleFloat(1.0f));
    const qk::Color colour(props.textColor);
    list->beginPath();
    switch (kind) {
    case Kind::Close:
        list->moveTo(x, y), list->lineTo(x + e, y + e);
        list->moveTo(x + e, y), list->lineTo(x, y + e);
        break;
    case Kind::Minimize: list->moveTo(x, y + e * 0.5f), list->lineTo(x + e, y + e * 0.5f); break;
    case Kind::Maximize:
        if (!showsRestore) {
            list->moveTo(x, y), list->lineTo(x + e, y), list->lineTo(x + e, y + e), list->lineTo(x, y + e);
            list->lineTo(x, y);
            break;
        }
        {
            // The front window at the bottom left, the back one's corner
            // peeking out at the top right.
            const float s = e * 0.75f, top = y + e - s;
            // With e at 8 the front square is 6 wide and starts 2 below y. The back outline runs
            // from x + 2 along the top to x + 8, down to y + 6, then left to x + 6, where it meets
            // the front square's right edge without crossing it.
            list->moveTo(x, top), list->lineTo(x + s, top), list->lineTo(x + s, y + e), list->lineTo(x, y + e);
            list->lineTo(x, top);
            list->moveTo(x + e * 0.25f, y), list->lineTo(x + e, y), list->lineTo(x + e, y + e * 0.75f);
            list->lineTo(x + e - e * 0.25f, y + e * 0.75f);
        }
        break;
    }
    list->strokePath(colour, width, 0);
}

ZRWindowButtons::ZRWindowButtons() : ZRBoxLayout(LayoutAxis::X) {
    closeButton = new ZRWindowButton(ZRWindowButton::Kind::Close);
    minimizeButton = new ZRWindowButton(ZRWindowButton::Kind::Minimize);
    maximizeButton = new ZRWindowButton(ZRWindowButton::Kind::Maximize);
    for (ZRWidget* b : {static_cast<ZRWidget*>(closeButton), static_cast<ZRWidget*>(minimizeButton),
                        static_cast<ZRWidget*>(maximizeButton)})
        addChildRelative(b, WidgetZRel::Before, nullptr);
}

void ZRWindowButtons::onProcess(const ProcessProps& props) {
    ZRBoxLayout::onProcess(props);
    // Asked again on each pass because the containing viewport and its title bar mode can change.
    const Visibility v = windowNeedsOwnButtons(viewportOf(this)) ? Visibility::Visible : Visibility::Gone;
    for (ZRWidget* b : {static_cast<ZRWidget*>(closeButton), static_cast<ZRWidget*>(minimizeButton),
                        static_cast<ZRWidget*>(maximizeButton)})
        b->setVisibility(v);
}

} // namespace zr
