// Switching the live windows from one window set to another.
#include "window_manager/zr_window_manager.h"

#include "window_manager/zr_windowset_loader.h"
#include "window_manager/zr_windowset_matcher.h"

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/zr_window.h"
#include "zr/widget/base_activating_widget.h"
#include "zr/widget/widget_animation_manager.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace zr {

using Kind = WindowSetNodeKind;
namespace match = windowset_match;

// An id that names no set ends here, without windowSetsLoaded being emitted.
void WindowManager::loadWindowSet(ZRID id) {
    WindowSet* set = getWindowSet(id);
    if (set == nullptr) return;
    applyWindowSet(*set);
    windowSetsLoaded.emit();
}

// The order is fixed: capture the live windows in current, take them off their parents, match
// current against target into output, then let the loader put one of the two sets in place.
// Without a root, or while an earlier call is still running, nothing happens.
void WindowManager::applyWindowSet(const WindowSet& target) {
    if (root.get() == nullptr || applying) return;
    // Refused before anything moves: a set the matcher cannot take changes
    // nothing, not even the last applied id.
    if (!WindowSetMatcher::accepts(target)) return;
    // Stays set while widgets are being moved, so that a call arriving from inside the loading
    // returns at once. A return added below this line has to clear it.
    applying = true;
    WindowSet current, output;
    buildWindowSetFromCurrent(current, false);
    if (!WindowSetMatcher::accepts(current)) {
        applying = false;
        return;
    }
    // Written once both sets have passed the matcher's check, so a refusal up to here keeps the
    // previous id.
    lastWindowSetId = target.getId();
    // Held as safe pointers because loading can delete either widget; both are looked at again
    // before they are used.
    WidgetSafePtrT<ZRWidget> focused(ZRWidget::getFocusedWidget());
    WidgetSafePtrT<ZRWidget> active(ZRBaseActivatingWidget::getActiveWindow());
    {
        WindowSetLoader loader(*this);
        // Has to come before matchWindowSets, which takes nodes out of current while pairing them;
        // after a successful match current no longer lists the whole live arrangement.
        loader.removeWidgetsFromParents(current);
        // Refused after all, the captured arrangement goes back as it was.
        loader.applyWindowSet(matchWindowSets(current, target, output) ? output : current);
        if (ZRDockContainer* dock = dockContainer.get()) dock->invokeProcess();
        if (auto* window = typedCast<ZRBaseActivatingWidget>(active.get()))
            window->activate(activation::kNoRaise | activation::kFocus, 0);
        // Focus is put back after the activation, which itself asks for focus and would otherwise
        // have the last word.
        if (focused.get() != nullptr) ZRWidget::setFocusedWidget(focused.get(), 0);
    }
    applying = false;
}

// Docked nodes go through the matcher, while top-level windows are paired by type and distance in
// matchBetween. On false, output has not been filled and the windows of current are under its
// root. On true, output is the set to load and current has lost its top-level windows.
bool WindowManager::matchWindowSets(WindowSet& current, const WindowSet& target, WindowSet& output) {
    // A holder from current's own nodes that is not linked under the root, so windows moved below
    // it are no longer in the tree that starts there.
    WindowSetNode floating(&current, current.allocNode());
    if (!floating.isValid()) return false;
    current.getData(floating.getHandle()) = WindowSetNodeData();
    for (WindowSetNode c = current.rootNode().first(); c.isValid();) {
        // Read before the move, since relinking c under floating changes its siblings.
        const WindowSetNode following = c.next();
        if (c.kind() == Kind::Window) {
            current.removeChild(current.getRoot(), c.getHandle());
            current.insertChildBefore(floating.getHandle(), c.getHandle(), WindowSet::kNone);
            c.data().matchFlags &= uint8_t(~match::kNew);
        }
        c = following;
    }
    {
        WindowSetMatcher matcher(current, target, registry);
        if (!matcher.isAccepted()) {
            // The windows go back under the root before floating is deleted, because deleteSubtree
            // would take them along.
            while (floating.last().isValid()) {
                const WindowSetNode window = floating.last();
                current.removeChild(floating.getHandle(), window.getHandle());
                current.insertChildAfter(current.getRoot(), window.getHandle(), WindowSet::kNone);
            }
            current.deleteSubtree(floating);
            return false;
        }
        matcher.computeTransform(output, false);
    }
    // Remembered before the target's windows are appended: it marks the end of the matcher's part,
    // and the leftover windows are later inserted right behind it.
    const WindowSetNode last = output.rootNode().last();
    // The cast only serves the walk; the loop reads target and writes to output.
    WindowSet& t = const_cast<WindowSet&>(target);
    for (WindowSetNode c = t.rootNode().first(); c.isValid(); c = c.next()) {
        if (c.kind() != Kind::Window) continue;
        const uint16_t h = output.allocNode();
        if (h == WindowSet::kNone) break;
        output.getData(h) = c.data();
        WindowSetNodeData& d = output.getData(h);
        // An empty widget is what matchBetween looks for. A node that finds no live window keeps
        // kNew and counts as one to create.
        d.widget = nullptr;
        d.matchFlags = uint8_t((d.matchFlags | match::kNew) & ~(match::kDeleted | match::kReconstructed));
        output.insertChildBefore(output.getRoot(), h, WindowSet::kNone);
    }
    // The target's viewport windows choose first and the others pick from what remains. The
    // viewport flag of the live window is not compared, so a window may change from one sort to
    // the other.
    matchBetween(floating, output, MatchMode::Viewport);
    matchBetween(floating, output, MatchMode::NoViewport);
    matchBetween(floating, output, MatchMode::All);
    // What is still under floating found no partner. It enters output marked kDeleted, where
    // checkInstanceLimits can still reuse its window. With D as the matcher's last node, target
    // windows T1 and T2 and leftovers A and B, the order becomes D, B, A, T1, T2.
    for (WindowSetNode f = floating.first(); f.isValid(); f = f.next()) {
        const uint16_t h = output.allocNode();
        if (h == WindowSet::kNone) break;
        output.getData(h) = f.data();
        WindowSetNodeData& d = output.getData(h);
        d.matchFlags = uint8_t((d.matchFlags | match::kDeleted) & ~match::kNew);
        output.insertChildAfter(output.getRoot(), h, last.isValid() ? last.getHandle() : WindowSet::kNone);
    }
    current.deleteSubtree(floating);
    checkInstanceLimits(output);
    return true;
}

// Gives each top-level window of output that has no widget the nearest live window with the same
// regId. The choice is greedy in output order: an earlier node may take a window that lies closer
// to a later one.
void WindowManager::matchBetween(WindowSetNode& floating, WindowSet& output, MatchMode mode) {
    auto centre = [](const WindowSetNodeData::Rect& r) {
        // Widened before the addition, so that a position near the int32 limit plus half the size
        // cannot overflow.
        return std::pair<int64_t, int64_t>(int64_t(r.x) + r.width / 2, int64_t(r.y) + r.height / 2);
    };
    for (WindowSetNode n = output.rootNode().first(); n.isValid(); n = n.next()) {
        WindowSetNodeData& d = n.data();
        if (d.kind != Kind::Window || d.widget.get() != nullptr) continue;
        if ((mode == MatchMode::Viewport && !d.viewport) || (mode == MatchMode::NoViewport && d.viewport)) continue;
        const auto [cx, cy] = centre(d.rect);
        WindowSetNode best;
        // Squares of stored coordinates can pass the range of int64; a
        // double holds every distance between real windows exactly.
        double bestDistance = std::numeric_limits<double>::infinity();
        for (WindowSetNode f = floating.first(); f.isValid(); f = f.next()) {
            if (f.data().regId != d.regId) continue;
            const auto [fx, fy] = centre(f.data().rect);
            const double dx = double(fx - cx), dy = double(fy - cy);
            const double distance = dx * dx + dy * dy;
            // From a centre of (200, 150), a window centred on (230, 190) scores 900 + 1600 = 2500
            // and beats one on (200, 210) with 3600. At equal distance the earlier window stays.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = f;
            }
        }
        if (!best.isValid()) continue;
        d.widget = best.data().widget.get();
        d.matchFlags &= uint8_t(~match::kNew);
        // Removing the node keeps a later one from taking the same window. The widget has to be
        // read before this, as the record goes with the node.
        best.getTree()->deleteSubtree(best);
    }
}

namespace {

struct LimitNode {
    WindowSetNode node;
    double area;
};

// Sort key that puts the least visible window first. A size of 300 by 200 gives 60000, while 40 by
// -5 gives -200 and sorts ahead of it; the abs keeps two negative sides from passing as a real
// area.
double areaOf(const WindowSetNode& n) {
    const ZRWidget* w = n.data().widget.get();
    if (w == nullptr) return -100000;
    const double area = double(w->getRect().w) * double(w->getRect().h);
    return w->getRect().w < 1 || w->getRect().h < 1 ? -std::abs(area) : std::abs(area);
}

// Rejecting placeholders also makes a node drop out of the later passes once its window has been
// handed over.
bool liveWindow(const WindowSetNode& n) {
    const ZRWidget* w = n.data().widget.get();
    return w != nullptr && typedCast<ZRWindow>(w) != nullptr &&
           typedCast<WindowManager::PlaceholderWindow>(w) == nullptr && !w->isDying();
}

// Sorts the window nodes of registered types into those still needing a window and those whose
// window is leaving, indexed by registry handle. The dying state is inherited: below a kDeleted
// node a window counts as leaving even without that flag of its own.
void collectLimits(const WindowSetNode& node, bool dying, const WindowRegistry& registry,
                   std::vector<std::vector<WindowSetNode>>& fresh, std::vector<std::vector<LimitNode>>& leaving,
                   std::vector<WindowSetNode>& allFresh, std::vector<WindowSetNode>& allLeaving) {
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        const bool below = dying || (c.data().matchFlags & match::kDeleted) != 0;
        collectLimits(c, below, registry, fresh, leaving, allFresh, allLeaving);
        WindowSetNodeData& d = c.data();
        const WindowRegistry::Handle h = registry.getHandle(d.regId);
        if (d.kind != Kind::Window || h == WindowRegistry::kInvalid) continue;
        if (!below) {
            // The widget is read again after the delete, so a staying node that held just a
            // placeholder counts as fresh.
            if (auto* placeholder = typedCast<WindowManager::PlaceholderWindow>(d.widget.get())) delete placeholder;
            if (d.widget.get() == nullptr) {
                fresh[h].push_back(c);
                allFresh.push_back(c);
            }
        } else if (liveWindow(c)) {
            leaving[h].push_back({c, areaOf(c)});
            allLeaving.push_back(c);
        }
    }
}

// The dying node's window moves to the new node; a placeholder takes its
// old place so that the removal still animates there.
void handOver(const WindowSetNode& from, const WindowSetNode& to) {
    // Used without a null test: callers pass nodes that liveWindow has accepted.
    ZRWidget* window = from.data().widget.get();
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current()) animations->abortAnimations(window);
    to.data().widget = window;
    auto* placeholder = new WindowManager::PlaceholderWindow();
    placeholder->setID(from.data().regId);
    placeholder->setGravity(window->getGravity());
    placeholder->setRect(window->getRect());
    from.data().widget = placeholder;
}

} // namespace

// Saves creations in three steps: reuse within types over their own limit, then reuse within a
// type while the total is too high, and finally the early death of leaving windows.
void WindowManager::checkInstanceLimits(WindowSet& set) {
    std::vector<std::vector<WindowSetNode>> fresh(WindowRegistry::kMaxTypes);
    std::vector<std::vector<LimitNode>> leaving(WindowRegistry::kMaxTypes);
    std::vector<WindowSetNode> allFresh, allLeaving;
    collectLimits(set.rootNode(), false, registry, fresh, leaving, allFresh, allLeaving);
    for (auto& list : leaving) {
        std::stable_sort(list.begin(), list.end(), [](const LimitNode& a, const LimitNode& b) { return a.area < b.area; });
    }
    int toCreate = 0;
    for (int i = 0; i < registry.getCount(); ++i) {
        const WindowRegistry::Handle h = registry.getHandleAt(i);
        toCreate += int(fresh[h].size());
        const int limit = registry.getEntry(h).params.maxInstances;
        const int total = int(fresh[h].size() + leaving[h].size());
        if (limit <= 0 || limit >= total) continue;
        // With a limit of 2, two fresh nodes and one leaving window, the total is 3 and one window
        // is handed over, which leaves one to create.
        const int hand = std::min({int(leaving[h].size()), int(fresh[h].size()), total - limit});
        for (int k = 0; k < hand; ++k) {
            handOver(leaving[h][size_t(k)].node, fresh[h][size_t(k)]);
            --toCreate;
        }
    }
    // With 5 windows to create and an instance count 3 below kMaxInstances, overflow is 2.
    int overflow = toCreate + getInstanceCount() - kMaxInstances;
    for (int i = 0; i < registry.getCount() && overflow > 0; ++i) {
        const WindowRegistry::Handle h = registry.getHandleAt(i);
        size_t next = 0;
        for (const WindowSetNode& n : fresh[h]) {
            if (overflow <= 0 || n.data().widget.get() != nullptr) continue;
            while (next < leaving[h].size() && !liveWindow(leaving[h][next].node)) ++next;
            if (next == leaving[h].size()) break;
            handOver(leaving[h][next++].node, n);
            --overflow;
        }
    }
    // Reuse within a type is exhausted if overflow is still positive here. A leaving window of
    // whatever type then dies for each window still to be created, until the count fits or none is
    // left.
    size_t next = 0;
    for (const WindowSetNode& n : allFresh) {
        if (overflow <= 0) break;
        if (n.data().widget.get() != nullptr) continue;
        while (next < allLeaving.size() && !liveWindow(allLeaving[next])) ++next;
        if (next == allLeaving.size()) break;
        allLeaving[next++].data().widget->die();
        --overflow;
    }
}

} // namespace zr
