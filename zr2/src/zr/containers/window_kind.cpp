/*
 * Turns a window kind and its flags into window settings and viewport flags, and opens windows
 * with them. A table indexed by WindowKind holds the defaults, and the caller's flags are laid
 * over them. openWindow configures the window first, then attaches it under a parent in the app or
 * creates a platform window for it, and last sends size limits and input behaviour to its
 * viewport, if it has one.
 */
#include "zr/containers/window_kind.h"

#include "zr/containers/zr_window.h"
#include "zr/platform/platform_window_props.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"

namespace zr {

using namespace window_setting;
using namespace window_flag;

namespace {

struct KindDefaults {
    WindowSettings settings;
    bool mayResize;
    uint32_t viewportFlags;
};

// Rows follow the numeric order of WindowKind, so a new kind must be added at the same position
// here.
constexpr KindDefaults kKinds[] = {
    {kTitleBar | kCloseButton | kMaximizeButton | kCanActivate | kMovable | kRaiseWithOwner, true, 0},
    {kTitleBar | kCloseButton | kCanActivate | kDockState | kMovable | kRaiseWithOwner, true, 0x08},
    {0, false, 0x3B},
    {0, false, 0x3F},
    {kTitleBar | kCloseButton | kCanActivate | kMovable | kStayOnTop | kRaiseWithOwner, true, 0x18},
    {0, false, 0x5F},
};

// A kind past the end of the table gets no settings and no viewport flags, but may be resized.
KindDefaults defaultsOf(WindowKind kind) {
    const auto index = size_t(kind);
    return index < std::size(kKinds) ? kKinds[index] : KindDefaults{0, true, 0};
}

// What each window flag adds to the viewport flags.
uint32_t viewportFlagsOf(WindowFlags flags) {
    uint32_t out = 0;
    if (flags & kFrameless) out |= 0x01;
    if (flags & kTransparent) out |= 0x40;
    if (flags & kOnTop) out |= 0x10;
    if (flags & kNoTaskbarIcon) out |= 0x08;
    if (flags & kNoFocus) out |= 0x02;
    if (flags & kMouseTransparent) out |= 0x04;
    return out;
}

// False whenever mgr is null, which lets the platform branch of openWindow use mgr without a
// check. With platformMode 1 even a popup gets a platform window if one can be made.
bool wantsPlatformWindow(const WindowOpenConfig& c, const ViewportMgr* mgr) {
    const bool can = mgr != nullptr && mgr->canCreatePlatformWindows();
    if (c.platformMode == 0) return can && kindDefaultsToOwnWindow(c.kind);
    return c.platformMode == 1 && can;
}

} // namespace

uint32_t viewportFlagsForKind(WindowKind kind, WindowFlags flags) {
    return defaultsOf(kind).viewportFlags | viewportFlagsOf(flags);
}

bool kindDefaultsToOwnWindow(WindowKind kind) {
    return kind != WindowKind::Popup && kind != WindowKind::PassivePopup;
}

// Framed alone gives 0x211D; with kFrameless the title bar and both buttons go, leaving 0x2110,
// which is still movable. kAllowResize has no effect on a kind whose mayResize is false, such as
// Popup.
WindowSettings windowSettingsForKind(WindowKind kind, WindowFlags flags) {
    const KindDefaults d = defaultsOf(kind);
    WindowSettings s = d.settings;
    if ((flags & kAllowResize) && d.mayResize) s |= kResizable;
    if (flags & kFrameless) s &= ~(kTitleBar | kCloseButton | kMaximizeButton);
    if (flags & kOnTop) s |= kStayOnTop;
    return s;
}

Viewport* openWindow(ZRBaseWindow* window, const WindowOpenConfig& c) {
    if (window == nullptr) return nullptr;
    ViewportMgr* mgr = ViewportMgr::current();
    const bool platform = wantsPlatformWindow(c, mgr);
    window->setWindowSettings(windowSettingsForKind(c.kind, c.flags));
    auto* framed = typedCast<ZRWindow>(window);
    if (c.kind == WindowKind::Overlay && framed != nullptr) framed->addCSSClass(makeZRID(kOverlayWindowClass));
    if (!c.title.empty() && framed != nullptr) framed->setText(qk::ImmutableString(c.title));
    if (c.content != nullptr) window->addChildRelative(c.content, WidgetZRel::Before, nullptr);

    if (platform) {
        qk::RectT<int> r = window->getRect();
        if (c.useSize) r.w = c.size.x, r.h = c.size.y;
        if (c.usePosition) r.x = c.position.x, r.y = c.position.y;
        window->setRect(r);
        ZRWidget* parent = c.parent;
        if (parent == nullptr)
            if (Viewport* main = mgr->getMainViewport()) parent = main->root;
        if (parent != nullptr) parent->addChildRelative(window, WidgetZRel::Before, nullptr);
        Viewport* owner = c.ownerWindow != nullptr ? c.ownerWindow->getOwnedViewport() : nullptr;
        if (owner == nullptr && c.parent != nullptr) owner = mgr->getContainingViewport(c.parent);
        mgr->platformCreateWindow(window, viewportFlagsForKind(c.kind, c.flags), owner, nullptr);
        // Creation can leave the window without a viewport; then the rectangle set above is all
        // that applies.
        if (window->getOwnedViewport() != nullptr) {
            if (c.useSize) window->setPlatformWindowSize(c.size);
            if (c.usePosition) window->setPlatformWindowPos(c.position);
        }
    } else {
        if (c.parent != nullptr) c.parent->addChildRelative(window, WidgetZRel::Before, nullptr);
        if (c.useSize || c.usePosition) {
            qk::RectT<int> r = window->getRect();
            if (c.useSize) r.w = c.size.x, r.h = c.size.y;
            if (c.usePosition) r.x = c.position.x, r.y = c.position.y;
            window->setRect(r);
        }
    }

    Viewport* own = window->getOwnedViewport();
    if (own != nullptr && mgr != nullptr) {
        // The shift moves kNoFocus (0x20) to 0x02 and kMouseTransparent (0x40) to 0x04, the two
        // bits tested below. The other flags do not line up with the viewport flags this way and
        // need viewportFlagsOf.
        const uint32_t bits = defaultsOf(c.kind).viewportFlags | (uint32_t(c.flags) >> 4);
        PlatformWindowProps props;
        props.minSize = c.minSize;
        props.maxSize = c.maxSize;
        props.focusable = (bits & 0x02) == 0;
        props.ignoreMouse = (bits & 0x04) != 0;
        props.owner = c.ownerWindow != nullptr ? c.ownerWindow->getOwnedViewport() : nullptr;
        mgr->platformSetWindowProps(own, props);
    }
    return own;
}

} // namespace zr
