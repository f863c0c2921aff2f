#pragma once

#include "qk/container/fixed_tree_handle_allocator.h"
#include "qk/container/tree_of.h"
#include "qk/math/rect.h"
#include "zr/runtime/viewport.h"

#include <cstdint>
#include <string_view>

namespace zr {

class BackendViewportI;
struct PlatformMonitor;
struct PlatformWindowProps;
class Context;
class ZRBaseWindow;
class ZRViewportRoot;
class ZRWidget;

// Owns the viewports of one context: a fixed table addressed by handle, an
// ownership tree (a window opened from another is owned by it) with the
// stacking order among owned siblings, the main and the active viewport, and
// lookups by id, native handle and screen point.
class ViewportMgr {
public:
    static constexpr uint16_t kHandles = 65;

    explicit ViewportMgr(Context& context);
    ~ViewportMgr();
    ViewportMgr(const ViewportMgr&) = delete;
    ViewportMgr& operator=(const ViewportMgr&) = delete;

    static ViewportMgr* current();
    static ViewportMgr* instance(Context* context);

    void initialize();
    void finalize();
    void destroyAllViewports();
    void freeAll();

    Viewport* alloc();
    void free(ViewportHandle handle);
    void free(Viewport* viewport);
    void resetViewport(Viewport* viewport);
    Viewport* getViewport(ViewportHandle handle);
    bool isLive(ViewportHandle handle) const;
    Viewport* getMainViewport();
    ZRViewportRoot* getMainRoot();
    void setMainViewport(ViewportHandle handle);
    void transferMainViewport(Viewport* viewport);
    Viewport* getActiveViewport() const { return active; }
    uint16_t getViewportCount() const;

    Viewport* getOwnerViewport(Viewport* viewport);
    Viewport* getFirstChildViewport(Viewport* viewport);
    Viewport* getLastChildViewport(Viewport* viewport);
    Viewport* getNextSiblingViewport(Viewport* viewport);
    Viewport* getPrevSiblingViewport(Viewport* viewport);
    uint16_t getNumChildViewports(Viewport* viewport);
    void setOwnerViewport(Viewport* owner, Viewport* viewport);
    bool isOwnerAncestorOf(ViewportHandle ancestor, ViewportHandle handle) const;
    bool isGreaterThanSibling(ViewportHandle a, ViewportHandle b) const;
    void updateOrderInOwner(ViewportHandle handle);
    void markLastActive(Viewport* viewport);
    // Bottom of the screen stack first; returns the number written (room for
    // one entry per viewport is needed).
    int getOrderedViewportList(uint16_t* out, bool treeOrder);

    Viewport* getContainingViewport(const ZRWidget* widget);
    Viewport* findDraggedViewport();
    Viewport* findViewportById(ZRID id);
    Viewport* findViewportByPlatformHandle(void* handle);
    Viewport* findViewportAtPoint(qk::Vec2T<int> point);
    // By the records alone; `skip` is passed over (a window moved under
    // the pointer, which looks for what lies beneath it).
    Viewport* findViewportAtPointGeometric(qk::Vec2T<int> point, const Viewport* skip = nullptr);
    static Viewport* allContextsFindViewportById(ZRID id);
    static Viewport* allContextsFindViewportByPlatformHandle(void* handle);

    void invalidateViewport(Viewport* viewport);
    void invalidateAllViewports();
    void setActiveViewport(Viewport* viewport, bool active);
    void destroyViewport(Viewport* viewport);
    void scheduleDestruction(Viewport* viewport);
    bool hasPlatformWindows() const;
    bool canCreatePlatformWindows() const;
    bool canResizeWindow() const;

    // ---- Platform windows ----------------------------------------------------------------
    // The native layer's windows interface, null without one.
    BackendViewportI* getViewportsInterface() const;
    // Gives content (moved out of its parent) a viewport of its own with a
    // platform window, placed where content is now, or at rect (pixels of
    // content's root) when given; shown before it returns. Null when no
    // viewport is free. Callers check canCreatePlatformWindows() first.
    Viewport* platformCreateWindow(ZRWidget* content, uint32_t flags, Viewport* owner, const qk::RectT<int>* rect,
                                   PlatformWindowType type = PlatformWindowType::Normal);
    // Gives the windows owned by window that want a platform window of
    // their own one each, owned by viewport.
    void createViewportsForOwnedWindows(ZRBaseWindow* window, Viewport* viewport);
    // Destroys the windows of the owned viewports first.
    void platformDestroyWindow(Viewport* viewport);
    void platformCloseWindow(Viewport* viewport);
    void platformStartWindowMove(Viewport* viewport);
    void platformStartWindowMove(Viewport* viewport, qk::Vec2T<int> rootPosition);
    void platformStopWindowMove(Viewport* viewport);
    // The held pointer is reported to this viewport until released.
    void platformHoldPointer(Viewport* viewport);
    void platformStartWindowResize(Viewport* viewport);
    void platformStopWindowResize(Viewport* viewport);
    // Maximises the window, or restores a maximised one.
    void platformTitleBarDoubleClick(Viewport* viewport);
    // The window buttons in root pixels, empty without any.
    qk::RectT<int> platformGetWindowButtonsRect(Viewport* viewport);
    uint8_t platformGetWindowTitleBar(Viewport* viewport) const;
    void platformSetWindowTitleBar(Viewport* viewport, uint8_t titleBar);
    void platformSetWindowTopMost(Viewport* viewport, bool on);
    void platformSetWindowTitle(Viewport* viewport, std::string_view title);
    void platformSetWindowOpacity(Viewport* viewport, float alpha);
    // Size limits, mouse pass-through, focusability, owner, title and
    // opacity of the window at once.
    void platformSetWindowProps(Viewport* viewport, const PlatformWindowProps& props);
    PlatformWindowMode platformGetWindowMode(Viewport* viewport);
    void platformSetWindowMode(Viewport* viewport, PlatformWindowMode mode);
    void platformSetWindowSizeConstraint(Viewport* viewport, void* user, void (*callback)(void*, int*, int*));
    void platformSetWindowFocus(Viewport* viewport);
    void platformSetWindowPos(Viewport* viewport, qk::Vec2T<int> pos);
    void platformSetWindowSize(Viewport* viewport, qk::Vec2T<int> size);
    void platformSetWindowRect(Viewport* viewport, qk::Vec2T<int> pos, qk::Vec2T<int> size);
    void platformSetWindowRect(Viewport* viewport, const qk::RectT<int>& rect);
    qk::Vec2T<int> platformGetWindowPos(Viewport* viewport);
    qk::Vec2T<int> platformGetWindowSize(Viewport* viewport);
    // While true, the size above predates the last platformSetWindowSize.
    bool platformIsWindowSizePending(Viewport* viewport);
    // The monitor the window is on: the only one when there is one, else
    // the native layer's answer; null without monitors.
    const PlatformMonitor* platformGetMonitor(Viewport* viewport);

    // Calls fn with every live viewport, in handle-list order. fn must not
    // free viewports.
    template <typename Fn> void forEachViewport(Fn&& fn) {
        for (uint16_t i = 0; i < tree.getStore().getSize(); ++i)
            if (const uint16_t h = tree.getStore().getLiveHandle(i); h != tree.getRoot()) fn(viewports[h]);
    }
    template <typename Fn> void forEachViewport(Fn&& fn) const {
        for (uint16_t i = 0; i < tree.getStore().getSize(); ++i)
            if (const uint16_t h = tree.getStore().getLiveHandle(i); h != tree.getRoot()) fn(viewports[h]);
    }

    bool resizeLocked = false;
    // The active viewport the context's frame last reported.
    Viewport* lastReportedActive = nullptr;

private:
    struct NoView {
        NoView(void*, uint16_t) {}
    };
    struct Tree : qk::TreeOf<Tree, NoView, qk::FixedTreeHandleAllocatorT<kHandles>> {};

    void deactivate(Viewport* viewport);
    void visitTreeOrder(uint16_t node, uint16_t* out, int& n);
    void placeNewWindow(Viewport* v, ZRWidget* content, const qk::RectT<int>* rect);
    void settleBeforeShow(Viewport* v);
    void scheduleSubtree(uint16_t node);

    Context& context;
    Tree tree;
    Viewport viewports[kHandles];
    ViewportHandle mainHandle = kNoViewport;
    Viewport* active = nullptr;
    int32_t activationCounter = 0;
};

} // namespace zr
