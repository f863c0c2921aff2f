/*
 * Keeps a context's viewports in a fixed table whose slots are the handles of an ownership tree.
 * Siblings in the tree run from back to front, ranked by the top-most flag and then by a serial
 * that a rising counter hands out on activation. Activating a viewport stamps it and its owners
 * and reorders them; the ordered list and the geometric hit test read the result. Freeing a
 * viewport clears its record before its handle is released. Closing the main viewport is turned
 * into a request to close the context.
 */
#include "zr/runtime/viewport_mgr.h"

#include "zr/input/input_state.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <utility>

namespace zr {

ViewportMgr::ViewportMgr(Context& context) : context(context) {
    for (Viewport& v : viewports)
        v = Viewport{};
}

ViewportMgr::~ViewportMgr() {
    freeAll();
}

ViewportMgr* ViewportMgr::current() {
    InputState* input = InputState::current();
    return input ? &input->viewports() : nullptr;
}

ViewportMgr* ViewportMgr::instance(Context* context) {
    InputState* input = InputState::of(context);
    return input ? &input->viewports() : nullptr;
}

void ViewportMgr::initialize() {
    // The tree's root has a slot in the table too, though it is no viewport: it is the parent of
    // those without an owner.
    viewports[tree.getRoot()].context = &context;
}

void ViewportMgr::finalize() {
    destroyAllViewports();
}

void ViewportMgr::destroyAllViewports() {
    forEachViewport([this](Viewport& v) {
        // Native windows go first, while their records are still filled in.
        if (v.hasPlatformWindow) platformDestroyWindow(&v);
    });
    freeAll();
    mainHandle = kNoViewport;
}

// ---- Records ---------------------------------------------------------------------------

bool ViewportMgr::isLive(ViewportHandle h) const {
    return h != kNoViewport && h != tree.getRoot() && tree.isLive(h);
}

Viewport* ViewportMgr::getViewport(ViewportHandle h) {
    return h != 0 && isLive(h) ? &viewports[h] : nullptr;
}

uint16_t ViewportMgr::getViewportCount() const {
    // Less one for the tree's root, which the store counts as live.
    return uint16_t(tree.getStore().getSize() - 1);
}

Viewport* ViewportMgr::alloc() {
    const uint16_t h = tree.allocHandle();
    // The fixed table has no handle left.
    if (h == qk::kInvalidHandle) return nullptr;
    tree.insertChildBefore(tree.getRoot(), h, Tree::kNone);
    Viewport& v = viewports[h];
    v = Viewport{};
    v.context = &context;
    v.handle = h;
    auto* root = new ZRViewportRoot(&v);
    // An unset size is no size: children that follow the root by gravity
    // would otherwise grow by the unset marker once the window is sized.
    const qk::Vec2T<int> fb = v.framebufferSize;
    root->setRect(0, 0, std::max(fb.x, 0), std::max(fb.y, 0));
    v.root = root;
    return &v;
}

void ViewportMgr::free(ViewportHandle h) {
    if (isLive(h)) free(&viewports[h]);
}

void ViewportMgr::free(Viewport* vp) {
    if (vp == nullptr || !isLive(vp->handle)) return;
    const ViewportHandle h = vp->handle;
    ZRSystem::getIO().forgetViewport(vp);
    InputState* input = InputState::of(&context);
    if (input != nullptr && input->hoverViewport == h) input->hoverViewport = kNoViewport;
    resetViewport(vp);
    if (mainHandle == h) mainHandle = kNoViewport;
    // Owned viewports outlive their owner: they go to its own owner.
    const uint16_t owner = tree.parentOf(h);
    // The first child is read anew each round, as removal changes the list. Adopted viewports are
    // appended with fresh serials and so keep their order among themselves: serials 7 and 9 with
    // the counter at 12 become 13 and 14.
    while (tree.firstChildOf(h) != Tree::kNone) {
        const uint16_t child = tree.firstChildOf(h);
        tree.removeChild(h, child);
        tree.insertChildBefore(owner, child, Tree::kNone);
        viewports[child].activationSerial = ++activationCounter;
    }
    tree.removeChild(owner, h);
    tree.getStore().free(h);
}

// Empties the record but leaves it its handle and context, so the slot still belongs to its tree
// node; releasing the handle is left to the caller.
void ViewportMgr::resetViewport(Viewport* vp) {
    const ViewportHandle h = vp->handle;
    // Cleared first: the root's teardown may look for its viewport.
    ZRWidget* root = std::exchange(vp->root, nullptr);
    delete root;
    if (context.drawLists.isLive(vp->drawList)) context.drawLists.free(vp->drawList);
    *vp = Viewport{};
    vp->handle = h;
    vp->context = &context;
    if (active == vp) active = nullptr;
    // If this viewport was active, the line above has made `active` null, so lastReportedActive
    // cannot go on pointing at it.
    if (lastReportedActive == vp) lastReportedActive = active;
}

void ViewportMgr::freeAll() {
    auto& store = tree.getStore();
    // The loop visits the root's slot too. No handle is released before tree.clear(), so the list
    // of live handles stays put while it is walked.
    for (uint16_t i = 0; i < store.getSize(); ++i) {
        Viewport* vp = &viewports[store.getLiveHandle(i)];
        ZRSystem::getIO().forgetViewport(vp);
        resetViewport(vp);
        // A pointer still kept to this record then fails isLive instead of passing for a viewport.
        vp->handle = kNoViewport;
        vp->context = nullptr;
    }
    tree.clear();
    // The loop wiped the context of the root's slot, which initialize had set.
    viewports[tree.getRoot()].context = &context;
    mainHandle = kNoViewport;
    active = nullptr;
    lastReportedActive = nullptr;
}

Viewport* ViewportMgr::getMainViewport() {
    return getViewport(mainHandle);
}

ZRViewportRoot* ViewportMgr::getMainRoot() {
    Viewport* vp = getMainViewport();
    return vp ? typedCast<ZRViewportRoot>(vp->root) : nullptr;
}

void ViewportMgr::setMainViewport(ViewportHandle h) {
    if (h == mainHandle) return;
    if (Viewport* old = getViewport(mainHandle)) old->isMain = false;
    mainHandle = h;
    if (Viewport* vp = getViewport(h)) vp->isMain = true;
}

void ViewportMgr::transferMainViewport(Viewport* vp) {
    Viewport* old = getMainViewport();
    if (vp == nullptr || old == nullptr || vp == old || vp->context != &context || mainHandle == 0) return;
    if (auto* root = typedCast<ZRViewportRoot>(vp->root)) root->detachOwnerWindow();
    // The flag goes with the main role, not with the record: false on the old main and true on vp
    // become true and false. destroyAllViewports goes by it.
    std::swap(old->hasPlatformWindow, vp->hasPlatformWindow);
    old->isMain = false;
    vp->isMain = true;
    mainHandle = vp->handle;
}

// ---- Ownership tree and stacking -------------------------------------------------------

Viewport* ViewportMgr::getOwnerViewport(Viewport* vp) {
    // A viewport without an owner gives null, since its parent is the tree's root, which
    // getViewport refuses.
    return vp ? getViewport(tree.parentOf(vp->handle)) : nullptr;
}
Viewport* ViewportMgr::getFirstChildViewport(Viewport* vp) {
    return vp ? getViewport(tree.firstChildOf(vp->handle)) : nullptr;
}
Viewport* ViewportMgr::getLastChildViewport(Viewport* vp) {
    return vp ? getViewport(tree.lastChildOf(vp->handle)) : nullptr;
}
Viewport* ViewportMgr::getNextSiblingViewport(Viewport* vp) {
    return vp ? getViewport(tree.nextSiblingOf(vp->handle)) : nullptr;
}
Viewport* ViewportMgr::getPrevSiblingViewport(Viewport* vp) {
    return vp ? getViewport(tree.prevSiblingOf(vp->handle)) : nullptr;
}
uint16_t ViewportMgr::getNumChildViewports(Viewport* vp) {
    return vp ? tree.childCountOf(vp->handle) : 0;
}

void ViewportMgr::setOwnerViewport(Viewport* owner, Viewport* vp) {
    if (vp == nullptr || !isLive(vp->handle)) return;
    const uint16_t h = vp->handle;
    tree.removeChild(tree.parentOf(h), h);
    // With kNone the viewport becomes the first child, at the back; updateOrderInOwner then moves
    // it forward past the siblings it outranks. A null owner puts it at the top level.
    tree.insertChildAfter(owner ? owner->handle : tree.getRoot(), h, Tree::kNone);
    updateOrderInOwner(h);
}

bool ViewportMgr::isOwnerAncestorOf(ViewportHandle ancestor, ViewportHandle h) const {
    if (!isLive(h)) return false;
    for (uint16_t up = tree.parentOf(h); up != Tree::kNone && up != tree.getRoot(); up = tree.parentOf(up))
        if (up == ancestor) return true;
    return false;
}

bool ViewportMgr::isGreaterThanSibling(ViewportHandle a, ViewportHandle b) const {
    if (b == kNoViewport) return true;
    if (a == kNoViewport) return false;
    const Viewport& va = viewports[a];
    const Viewport& vb = viewports[b];
    // The flag counts before activation: a top-most viewport with serial 3 outranks a normal one
    // with serial 8. With equal serials neither outranks the other, so such siblings keep their
    // places.
    if (va.staysOnTop() != vb.staysOnTop()) return va.staysOnTop();
    return vb.activationSerial < va.activationSerial;
}

// Moves h to its rank, given that its siblings are in order already: the walk stops at the first
// one that fits, and one direction is enough. Among serials 3, 5 and 9, raising the 3 to 10 walks
// past both others, ends on kNone and puts h last.
void ViewportMgr::updateOrderInOwner(ViewportHandle h) {
    if (!isLive(h)) return;
    const uint16_t parent = tree.parentOf(h);
    uint16_t prev = tree.prevSiblingOf(h);
    if (prev != Tree::kNone && isGreaterThanSibling(prev, h)) {
        while (prev != Tree::kNone && isGreaterThanSibling(prev, h))
            prev = tree.prevSiblingOf(prev);
        tree.removeChild(parent, h);
        tree.insertChildAfter(parent, h, prev);
        return;
    }
    uint16_t next = tree.nextSiblingOf(h);
    if (next == Tree::kNone || !isGreaterThanSibling(h, next)) return;
    while (next != Tree::kNone && isGreaterThanSibling(h, next))
        next = tree.nextSiblingOf(next);
    tree.removeChild(parent, h);
    tree.insertChildBefore(parent, h, next);
}

void ViewportMgr::markLastActive(Viewport* vp) {
    if (vp == nullptr || !isLive(vp->handle)) return;
    // Owners are stamped first and so rank below what they own: with the counter at 10 the owner
    // takes 11 and vp 12. The whole chain comes forward among its siblings.
    if (Viewport* owner = getOwnerViewport(vp)) markLastActive(owner);
    vp->activationSerial = ++activationCounter;
    updateOrderInOwner(vp->handle);
}

// Owners come before what they own, and the node itself is left out. `out` needs room for kHandles
// entries.
void ViewportMgr::visitTreeOrder(uint16_t node, uint16_t* out, int& n) {
    for (uint16_t c = tree.firstChildOf(node); c != Tree::kNone; c = tree.nextSiblingOf(c)) {
        out[n++] = c;
        visitTreeOrder(c, out, n);
    }
}

int ViewportMgr::getOrderedViewportList(uint16_t* out, bool treeOrder) {
    uint16_t order[kHandles];
    int n = 0;
    visitTreeOrder(tree.getRoot(), order, n);
    if (treeOrder) {
        std::copy(order, order + n, out);
        return n;
    }
    // Normal viewports fill `out` from the start and top-most ones from the end, both in tree
    // order; the top-most are then sorted by activation. For A, T1, B, T2, with T1 activated after
    // T2, the list is A, B, T2, T1.
    int front = 0, back = n;
    for (int i = 0; i < n; ++i) {
        if (!viewports[order[i]].staysOnTop()) out[front++] = order[i];
    }
    for (int i = n - 1; i >= 0; --i)
        if (viewports[order[i]].staysOnTop()) out[--back] = order[i];
    std::stable_sort(out + front, out + n, [&](uint16_t a, uint16_t b) {
        return viewports[a].activationSerial < viewports[b].activationSerial;
    });
    return n;
}

// ---- Lookups ---------------------------------------------------------------------------

Viewport* ViewportMgr::getContainingViewport(const ZRWidget* widget) {
    if (widget == nullptr) return nullptr;
    ZRWidget* root = widget->getParentRoot();
    if (auto* vr = typedCast<ZRViewportRoot>(root)) return vr->getViewport();
    auto& store = tree.getStore();
    for (uint16_t i = 0; i < store.getSize(); ++i) {
        Viewport& v = viewports[store.getLiveHandle(i)];
        if (v.root == root && v.handle != tree.getRoot()) return &v;
    }
    return nullptr;
}

namespace {
// Takes live handles in the store's order, which says nothing about stacking, and skips the tree's
// root.
template <typename Pred> Viewport* firstLive(const qk::FixedTreeHandleAllocatorT<ViewportMgr::kHandles>& store,
                                             Viewport* table, uint16_t rootHandle, Pred pred) {
    for (uint16_t i = 0; i < store.getSize(); ++i) {
        const uint16_t h = store.getLiveHandle(i);
        if (h != rootHandle && pred(table[h])) return &table[h];
    }
    return nullptr;
}
} // namespace

Viewport* ViewportMgr::findDraggedViewport() {
    return firstLive(tree.getStore(), viewports, tree.getRoot(),
                     [](const Viewport& v) { return v.moving || v.resizing; });
}

Viewport* ViewportMgr::findViewportById(ZRID id) {
    return firstLive(tree.getStore(), viewports, tree.getRoot(), [id](const Viewport& v) { return v.id == id; });
}

Viewport* ViewportMgr::findViewportByPlatformHandle(void* handle) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    return firstLive(tree.getStore(), viewports, tree.getRoot(),
                     [value](const Viewport& v) { return v.platformHandle == value; });
}

namespace {
template <typename Find> Viewport* searchContexts(Find find) {
    ProcessEnv* env = ZRSystem::getProcessEnv();
    for (uint16_t i = 0; i < env->contextTop; ++i) {
        Context* ctx = env->contexts[env->contextDense[i]];
        if (ViewportMgr* mgr = ctx ? ViewportMgr::instance(ctx) : nullptr)
            if (Viewport* vp = find(*mgr)) return vp;
    }
    return nullptr;
}
} // namespace

Viewport* ViewportMgr::allContextsFindViewportById(ZRID id) {
    return searchContexts([id](ViewportMgr& m) { return m.findViewportById(id); });
}

Viewport* ViewportMgr::allContextsFindViewportByPlatformHandle(void* handle) {
    return searchContexts([handle](ViewportMgr& m) { return m.findViewportByPlatformHandle(handle); });
}

Viewport* ViewportMgr::findViewportAtPoint(qk::Vec2T<int> point) {
    const uint32_t features = ZRSystem::getIO().platformFeatures;
    BackendViewportI* windows = getViewportsInterface();
    // Without bit 4 there is no answer at all; with it, bit 2 chooses the native layer over the
    // geometric search.
    if (windows == nullptr || (features & 4) == 0) return nullptr;
    // The native layer knows the real stacking when it can tell.
    if (features & 2) return windows->findViewportAtPoint(&context, point);
    return findViewportAtPointGeometric(point);
}

Viewport* ViewportMgr::findViewportAtPointGeometric(qk::Vec2T<int> p, const Viewport* skip) {
    uint16_t order[kHandles];
    int n = 0;
    visitTreeOrder(tree.getRoot(), order, n);
    Viewport* best = nullptr;
    for (int i = 0; i < n; ++i) {
        Viewport& c = viewports[order[i]];
        // A window being dragged lies under the pointer itself and would hide the one beneath it.
        if (&c == skip || c.root == nullptr || (c.flags & viewport_flag::kClickThrough) || c.moving || c.resizing)
            continue;
        // Root rectangles are in framebuffer pixels. At ratio 2, point 150 in a window at 100 is
        // 50 points in, or pixel 100.
        const qk::Vec2T<int> px = c.pointsToPixels({p.x - c.pos.x, p.y - c.pos.y});
        if (!c.root->getRect().contains(px)) continue;
        // An owned viewport beats its owner whatever their flags and serials; the test below
        // covers the pair met in the other order. Unrelated ones are compared by the top-most
        // flag, then by serial.
        if (best == nullptr || isOwnerAncestorOf(best->handle, c.handle)) {
            best = &c;
            continue;
        }
        if (isOwnerAncestorOf(c.handle, best->handle)) continue;
        if (c.staysOnTop() != best->staysOnTop()) {
            if (c.staysOnTop()) best = &c;
        } else if (c.activationSerial > best->activationSerial) {
            best = &c;
        }
    }
    return best;
}

// ---- State -----------------------------------------------------------------------------

void ViewportMgr::invalidateViewport(Viewport* vp) {
    if (vp == nullptr || vp->needsPaint) return;
    vp->needsPaint = true;
    context.needPaint = true;
}

void ViewportMgr::invalidateAllViewports() {
    forEachViewport([](Viewport& v) { v.needsPaint = true; });
    context.needPaint = true;
}

void ViewportMgr::deactivate(Viewport* vp) {
    // Done while the focus is still in place, because the last step takes it away from widgets
    // under this viewport's root. Focus in another viewport is left alone.
    context.setRefocusWidget(vp);
    PlatformIO& io = ZRSystem::getIO();
    io.invokeAllKeysUp(vp);
    io.invokeTouchCancel(vp);
    io.invokeMouseCancel(vp);
    ZRWidget* focused = ZRWidget::getFocusedWidget();
    if (focused != nullptr && vp->root != nullptr && vp->root->isAncestorOf(focused))
        ZRWidget::setFocusedWidget(nullptr, 1);
}

void ViewportMgr::setActiveViewport(Viewport* vp, bool makeActive) {
    if (vp == nullptr && !makeActive) return;
    // Tooltips go even when the viewport is active already, as that test comes later.
    if (InputState* input = InputState::of(&context)) {
        input->tooltips().killTooltips();
        input->tooltips().deleteShowMessages();
    }
    if (makeActive && vp == active) return;
    if (makeActive) {
        if (active != nullptr && active != vp) {
            Viewport* old = active;
            // Cleared before deactivate, so that code called from there does not see the old
            // viewport as active.
            active = nullptr;
            deactivate(old);
        }
        active = vp;
        if (vp != nullptr) {
            markLastActive(vp);
            auto* root = typedCast<ZRViewportRoot>(vp->root);
            if (ZRWidget* w = root ? root->getLiveRefocusWidget() : nullptr) ZRWidget::setFocusedWidget(w, 1);
        }
        return;
    }
    if (vp == active) active = nullptr;
    deactivate(vp);
}

void ViewportMgr::destroyViewport(Viewport* vp) {
    if (vp == nullptr) return;
    // The main viewport is not destroyed here: the context is asked to close, and the loop is
    // woken to notice.
    if (vp->isMain || vp->handle == mainHandle) {
        context.closeRequested = true;
        ZRSystem::wakeMsgLoop();
        return;
    }
    // The window goes first, as free wipes the record. Owned viewports live on under the next
    // owner, unlike in scheduleDestruction.
    platformDestroyWindow(vp);
    free(vp);
}

void ViewportMgr::scheduleSubtree(uint16_t node) {
    for (uint16_t c = tree.firstChildOf(node); c != Tree::kNone; c = tree.nextSiblingOf(c)) {
        scheduleSubtree(c);
        viewports[c].destroyScheduled = true;
    }
}

void ViewportMgr::scheduleDestruction(Viewport* vp) {
    if (vp == nullptr) return;
    if (vp->handle == mainHandle) {
        context.closeRequested = true;
    } else {
        // Owned viewports are marked along with it, at any depth. Nothing is freed here; the flags
        // wait for the loop that is woken below.
        scheduleSubtree(vp->handle);
        vp->destroyScheduled = true;
    }
    ZRSystem::wakeMsgLoop();
}

bool ViewportMgr::hasPlatformWindows() const {
    const InputState* input = InputState::of(&context);
    return input && input->options.enableViewports && canCreatePlatformWindows();
}

bool ViewportMgr::canCreatePlatformWindows() const {
    const ProcessEnv* env = ZRSystem::getProcessEnv();
    return env->viewportsInterface != nullptr;
}

bool ViewportMgr::canResizeWindow() const {
    return !resizeLocked && canCreatePlatformWindows();
}

} // namespace zr
