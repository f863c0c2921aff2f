/*
 * Maximizes windows inside the interface, scrolls widgets, changes the mode of the platform
 * window, and lists or selects viewports. The widget commands find their target through
 * resolveTargetWidget(), which answers failures itself. The viewport commands share
 * targetViewportHandle: cmdSelectViewport() sets it, and targetViewport() supplies the viewport
 * that cmdOsWindow() starts from and that viewportJson() marks as target. viewportJson() describes
 * a viewport for both listing and selecting.
 */
#include "qk/string/format.h"
#include "zr/containers/zr_window.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <cmath>

// The window commands: maximising windows, scrolling, the platform window's
// mode and the viewports that commands address.

namespace zr {

namespace {

// These words are part of the answers and are also accepted as state= by OS_WINDOW, so both places
// must change together.
const char* modeName(PlatformWindowMode mode) {
    switch (mode) {
    case PlatformWindowMode::Minimised: return "minimized";
    case PlatformWindowMode::Maximised: return "maximized";
    case PlatformWindowMode::FullScreen: return "fullscreen";
    default: return "normal";
    }
}

// Leaves out the main viewport even though it has a platform window, so callers that want either
// kind test isMain as well.
bool ownsWindow(const Viewport& v) {
    return v.hasPlatformWindow && !v.isMain;
}

// The viewport whose platform window OS_WINDOW acts on.
Viewport* platformWindowViewport(Viewport* target) {
    // A target without a platform window of its own falls back to the main viewport, so OS_WINDOW
    // then acts on the main window.
    if (target != nullptr && target->hasPlatformWindow && (target->isMain || ownsWindow(*target))) return target;
    Viewport* main = ZRSystem::getMainViewport();
    return main != nullptr && main->hasPlatformWindow ? main : nullptr;
}

// Searches depth first for a ZRWindow with a title. The text is copied into storage and the result
// points into it, so storage must outlive the use of the pointer. A window with an empty title
// ends the search of its own subtree.
const char* firstWindowTitle(const ZRWidget* w, std::string& storage) {
    if (w == nullptr) return "";
    if (w->isOfTypeId(ZRWindow::staticTypeId())) {
        storage = std::string(w->getText().view());
        return storage.c_str();
    }
    for (const ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        // The call reports through storage; if that is still empty, the next sibling gets its
        // turn.
        firstWindowTitle(c, storage);
        if (!storage.empty()) return storage.c_str();
    }
    return "";
}

// Expresses the combined scale in steps of 1/96: 1.25 from the system times a user scale of 1
// gives 120 steps, which viewportJson() prints as 120 / 96 = 1.25. The range is 1 to 12288, which
// is 128 * 96.
int uiScaleSteps(float os, float user) {
    const float p = os * user;
    // Large products leave before lround(), so the conversion to int can't overflow.
    if (p > 128.0f) return 12288;
    const int steps = int(std::lround(std::max(p, 1.0f / 128.0f) * 96.0f));
    return std::clamp(steps, 1, 12288);
}

} // namespace

// Appends to out without clearing it, so a caller can build a list. A null viewport becomes the
// JSON word null.
void GUIDriver::viewportJson(std::string& out, Viewport* v) const {
    if (v == nullptr) {
        out += "null";
        return;
    }
    char piece[160];
    qk::snPrintf(piece, sizeof(piece), "{\"handle\":%u,\"id_hash\":%u", unsigned(v->handle), unsigned(v->id));
    out += piece;
    out += ",\"id\":";
    // Just the hash of the id is used here, so the text merely tells whether there is an id;
    // clients can select by id_hash.
    jsonString(out, v->id != 0 ? "(unavailable)" : "");
    std::string title;
    out += ",\"title\":";
    jsonString(out, firstWindowTitle(v->root, title));
    qk::snPrintf(piece, sizeof(piece), ",\"pos\":{\"x\":%d,\"y\":%d}", v->pos.x, v->pos.y);
    out += piece;
    qk::snPrintf(piece, sizeof(piece), ",\"logical_width\":%d,\"logical_height\":%d", v->size.x, v->size.y);
    out += piece;
    // A framebuffer 2560 wide for 1280 logical units gives 2.0. A width below 1 on either side
    // gives 1.0.
    const float dpr = v->size.x < 1 || v->framebufferSize.x < 1 ? 1.0f : float(v->framebufferSize.x) / float(v->size.x);
    qk::snPrintf(piece, sizeof(piece), ",\"width\":%d,\"height\":%d,\"dpr\":%.3f", v->framebufferSize.x,
                 v->framebufferSize.y, double(dpr));
    out += piece;
    const int steps = uiScaleSteps(v->dpiScale, v->userScale);
    qk::snPrintf(piece, sizeof(piece), ",\"ui_scale\":%.5f,\"ui_scale_steps\":%d,\"os_scale\":%.5f,\"user_scale\":%.5f",
                 double(steps) / 96.0, steps, double(v->dpiScale), double(v->userScale));
    out += piece;
    qk::snPrintf(piece, sizeof(piece), ",\"is_main\":%s,\"is_target\":%s,\"owns_window\":%s",
                 v == ZRSystem::getMainViewport() ? "true" : "false", v == targetViewport() ? "true" : "false",
                 ownsWindow(*v) ? "true" : "false");
    out += piece;
    PlatformWindowMode mode = PlatformWindowMode::Normal;
    ViewportMgr* mgr = ViewportMgr::current();
    // The mode is asked for only where the viewport has a platform window; others are reported as
    // "normal".
    if (mgr != nullptr && v->hasPlatformWindow && (v->isMain || ownsWindow(*v))) mode = mgr->platformGetWindowMode(v);
    out += ",\"os_mode\":";
    jsonString(out, modeName(mode));
    out += ",\"flags\":[";
    // Entry i names bit 1 << i of the flags, so the order must follow the flag values: flags of 17
    // give NoDecoration and TopMost.
    static const char* const kFlagNames[] = {"NoDecoration", "NoActivate", "NoInputs", "NoTaskBarIcon", "TopMost",
                                             "PopupWindow", "Transparency", "Modal", "ChildWindow"};
    bool first = true;
    for (size_t bit = 0; bit < std::size(kFlagNames); ++bit) {
        if ((v->flags & (1u << bit)) == 0) continue;
        if (!first) out += ',';
        first = false;
        jsonString(out, kFlagNames[bit]);
    }
    out += "]}";
}

void GUIDriver::cmdWindowMaximize(std::string_view args) {
    ZRWidget* w = resolveTargetWidget(args, "WINDOW_MAXIMIZE");
    if (w == nullptr) return;
    auto* window = typedCast<ZRWindow>(w);
    // The lookup accepts any kind of widget, so the type is checked here.
    if (window == nullptr) {
        writeResponse("ERROR widget is not a ZRWindow");
        return;
    }
    const bool was = window->isMaximizedWindow();
    const std::string_view state = findArg(args, "state");
    bool now;
    // Without state= the command maximizes.
    if (state.empty() || equalsIgnoreCase(state, "true") || equalsIgnoreCase(state, "1") ||
        equalsIgnoreCase(state, "maximized")) {
        now = true;
    } else if (equalsIgnoreCase(state, "false") || equalsIgnoreCase(state, "0") ||
               equalsIgnoreCase(state, "restored") || equalsIgnoreCase(state, "normal")) {
        now = false;
    } else if (equalsIgnoreCase(state, "toggle")) {
        now = !was;
    } else {
        writeResponse("ERROR state must be true|false|toggle");
        return;
    }
    // Asking for the state the window is already in changes nothing, and the answer then shows was
    // equal to maximized.
    if (now != was) window->setMaximized(now);
    // Read after the change, then moved by the root's own position, since getRectInRoot() is
    // relative to the root.
    qk::RectT<int> r = window->getRectInRoot();
    if (const ZRWidget* root = window->getParentRoot()) r.x += root->getRect().x, r.y += root->getRect().y;
    char text[160];
    qk::snPrintf(text, sizeof(text), "OK {\"maximized\":%s,\"was\":%s,\"rect\":{\"x\":%d,\"y\":%d,\"w\":%d,\"h\":%d}}",
                 now ? "true" : "false", was ? "true" : "false", r.x, r.y, r.w, r.h);
    writeResponse(text);
}

// An axis that is left out keeps its current position, so y=200 alone scrolls just vertically.
void GUIDriver::cmdScrollTo(std::string_view args) {
    ZRWidget* w = resolveTargetWidget(args, "SCROLL_TO");
    if (w == nullptr) return;
    ScrollInfo info = w->getScrollInfo();
    const std::string_view x = findArg(args, "x"), y = findArg(args, "y");
    const int64_t tx = x.empty() ? info.x.position : parseInt(x);
    const int64_t ty = y.empty() ? info.y.position : parseInt(y);
    w->scrollTo({tx, ty}, true);
    // Read again so that the answer shows where the widget ended up, which need not be what was
    // asked for.
    info = w->getScrollInfo();
    char text[160];
    qk::snPrintf(text, sizeof(text), "OK {\"x\":%lld,\"y\":%lld,\"max_x\":%lld,\"max_y\":%lld}",
                 static_cast<long long>(info.x.position), static_cast<long long>(info.y.position),
                 static_cast<long long>(info.x.max), static_cast<long long>(info.y.max));
    writeResponse(text);
}

void GUIDriver::cmdOsWindow(std::string_view args) {
    Viewport* v = platformWindowViewport(targetViewport());
    ViewportMgr* mgr = ViewportMgr::current();
    if (v == nullptr || mgr == nullptr) {
        writeResponse("ERROR no platform window");
        return;
    }
    // Taken before any change, because both toggle and the "was" field need the earlier mode.
    const PlatformWindowMode old = mgr->platformGetWindowMode(v);
    std::string_view state = findArg(args, "state");
    // A bare OS_WINDOW maximizes; reading the mode without changing it takes state=query.
    if (state.empty()) state = "maximized";
    const char* newName;
    PlatformWindowMode mode;
    if (equalsIgnoreCase(state, "query") || equalsIgnoreCase(state, "get")) {
        std::string out = std::string("OK {\"mode\":");
        jsonString(out, modeName(old));
        out += ",\"was\":";
        jsonString(out, modeName(old));
        writeResponse(out + "}");
        return;
    }
    if (equalsIgnoreCase(state, "toggle")) {
        // Any mode other than maximized, minimized and full screen included, toggles to maximized.
        mode = old == PlatformWindowMode::Maximised ? PlatformWindowMode::Normal : PlatformWindowMode::Maximised;
    } else if (equalsIgnoreCase(state, "normal") || equalsIgnoreCase(state, "restore") ||
               equalsIgnoreCase(state, "restored")) {
        mode = PlatformWindowMode::Normal;
    } else if (equalsIgnoreCase(state, "minimized") || equalsIgnoreCase(state, "minimize")) {
        mode = PlatformWindowMode::Minimised;
    } else if (equalsIgnoreCase(state, "maximized") || equalsIgnoreCase(state, "maximize")) {
        mode = PlatformWindowMode::Maximised;
    } else if (equalsIgnoreCase(state, "fullscreen")) {
        mode = PlatformWindowMode::FullScreen;
    } else {
        char text[128];
        // A string_view need not end in a zero byte, so the length is passed with it.
        qk::snPrintf(text, sizeof(text), "ERROR unknown state: %.*s", int(state.size()), state.data());
        writeResponse(text);
        return;
    }
    // The answer names the requested mode; it is not read back from the platform after the call.
    newName = modeName(mode);
    mgr->platformSetWindowMode(v, mode);
    std::string out = "OK {\"mode\":";
    jsonString(out, newName);
    out += ",\"was\":";
    jsonString(out, modeName(old));
    writeResponse(out + "}");
}

// Without a viewport manager this is still an OK answer, with a count of 0 and an empty list.
void GUIDriver::cmdListViewports(std::string_view) {
    ViewportMgr* mgr = ViewportMgr::current();
    char head[64];
    qk::snPrintf(head, sizeof(head), "OK {\"count\":%u,\"viewports\":[", unsigned(mgr ? mgr->getViewportCount() : 0));
    std::string out = head;
    bool first = true;
    if (mgr != nullptr) {
        mgr->forEachViewport([&](Viewport& v) {
            if (!first) out += ',';
            first = false;
            viewportJson(out, &v);
        });
    }
    out += "]}\n";
    writeResponseBytes(out.data(), out.size(), requestId);
}

// The first key present out of handle, id_hash and id decides, and a plain word is read as a
// handle. A failed lookup leaves the earlier target in place.
void GUIDriver::cmdSelectViewport(std::string_view args) {
    ViewportMgr* mgr = ViewportMgr::current();
    const auto byHandle = [&](std::string_view token) -> Viewport* {
        // Handles are 16 bits wide, so higher bits are cut off: 65537 addresses handle 1. The
        // value 0xFFFF is refused without a lookup.
        const uint16_t handle = uint16_t(parseInt(token) & 0xFFFF);
        return handle != 0xFFFF && mgr != nullptr ? mgr->getViewport(handle) : nullptr;
    };
    Viewport* found = nullptr;
    if (const std::string_view handle = findArg(args, "handle"); !handle.empty()) {
        found = byHandle(handle);
    } else if (const std::string_view idHash = findArg(args, "id_hash"); !idHash.empty()) {
        found = mgr != nullptr ? mgr->findViewportById(uint32_t(parseInt(idHash))) : nullptr;
    } else if (const std::string_view id = findArg(args, "id"); !id.empty()) {
        found = mgr != nullptr ? mgr->findViewportById(makeZRID(id)) : nullptr;
    } else {
        const std::string_view token = nextToken(args);
        if (token.empty() || equalsIgnoreCase(token, "main") || token == "0") {
            // Stores 0 without looking anything up, so going back to the main viewport works even
            // without a manager.
            targetViewportHandle = 0;
            std::string out = "OK ";
            viewportJson(out, targetViewport());
            writeResponse(out);
            return;
        }
        found = byHandle(token);
    }
    if (found == nullptr) {
        writeResponse("ERROR viewport not found");
        return;
    }
    // Keeping the handle rather than the pointer means that no dangling pointer stays behind when
    // the viewport is destroyed.
    targetViewportHandle = found->handle;
    std::string out = "OK ";
    viewportJson(out, found);
    writeResponse(out);
}

} // namespace zr
