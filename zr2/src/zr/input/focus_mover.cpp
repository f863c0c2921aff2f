/*
 * Moves keyboard and gamepad focus in two ways: spatially, to the nearest widget in a direction,
 * and sequentially, through the widget tree in order. moveFocus turns a key into one or the other
 * and tries the spatial move first. The spatial search gathers candidates around the current
 * widget, ranks them by FocusDistance and opens containers as they reach the front, widening
 * outwards until it meets the scope. Both ways stay within the scope from scopeOf and do nothing
 * while focus changes are blocked. lastDirection and lastRect carry the result of a spatial move,
 * and a sequential move resets lastDirection.
 */
#include "zr/input/focus_mover.h"

#include "zr/input/input_state.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/base_activating_widget.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr {

namespace {

using Rect = qk::RectT<int>;

bool isArrow(Key k) {
    return k >= Key::Up && k <= Key::Right;
}
bool isGamepadDirection(Key k) {
    return k >= Key::GamepadUp && k <= Key::GamepadRight;
}

// Up, down, left, right in key order for both key groups.
FocusDirection tableDirection(Key k) {
    static constexpr FocusDirection kTable[4] = {FocusDirection::Up, FocusDirection::Down, FocusDirection::Left,
                                                 FocusDirection::Right};
    // The key must belong to one of the two groups, as it is turned into a table index without a
    // further check.
    return isArrow(k) ? kTable[int(k) - int(Key::Up)] : kTable[int(k) - int(Key::GamepadUp)];
}

bool isHorizontal(FocusDirection d) {
    return d == FocusDirection::Left || d == FocusDirection::Right;
}
bool isForward(FocusDirection d) {
    return d == FocusDirection::Right || d == FocusDirection::Down;
}

// Turns each direction into movement towards larger x, so the distance code needs one case only.
// Vertical movement swaps the axes; left and up mirror the result. For Up, a rectangle at (10, 20)
// sized 30 by 40 becomes x -60, y 10, width 40, height 30.
Rect normalise(FocusDirection d, Rect r) {
    if (!isHorizontal(d)) r = Rect(r.y, r.x, r.h, r.w);
    if (d == FocusDirection::Left || d == FocusDirection::Up) r.x = -r.x - r.w;
    return r;
}

// The shared length as a fraction of the shorter one: 0 to 40 against 30 to 50 shares 10 of 20 and
// gives 0.5. A length fully inside the other gives 1. The divisor is at least 1, so empty extents
// do not divide by zero.
double overlapRatio(int a0, int aLen, int b0, int bLen) {
    const int overlap = std::max(0, std::min(a0 + aLen, b0 + bLen) - std::max(a0, b0));
    const int m = std::min(aLen, bLen);
    return double(overlap) / double(m < 2 ? 1 : m);
}

// Extents that merely touch, such as 0 to 10 and 10 to 20, do not overlap.
bool extentsOverlap(int a0, int aLen, int b0, int bLen) {
    return std::min(a0 + aLen, b0 + bLen) > std::max(a0, b0);
}

int roundHalfAway(double v) {
    return v >= 0 ? int(v + 0.5) : int(v - 0.5);
}

bool isShown(const ZRWidget* w) {
    return w->getVisibility() == Visibility::Visible && w->getOpacity() > 0;
}

bool inScope(const ZRWidget* scope, const ZRWidget* w) {
    return w != nullptr && (scope == w || scope->isAncestorOf(w));
}

bool canScrollAlong(const ZRWidget* w, bool horizontal) {
    const ScrollInfo s = w->getScrollInfo();
    return horizontal ? s.x.isScrollable() : s.y.isScrollable();
}

// Whether w can still scroll in the direction of movement.
bool canScrollToward(const ZRWidget* w, FocusDirection d) {
    const ScrollInfo s = w->getScrollInfo();
    switch (d) {
    case FocusDirection::Left: return s.x.min < s.x.position;
    case FocusDirection::Up: return s.y.min < s.y.position;
    case FocusDirection::Right: return s.x.position < s.x.max;
    case FocusDirection::Down: return s.y.position < s.y.max;
    default: return false;
    }
}

struct Candidate {
    FocusDistance distance;
    ZRWidget* widget = nullptr;
    int index = 0;
    bool forward = false;
    bool strict = false;
};

// Sibling index, then z-order, in the direction of movement.
bool indexBefore(const ZRWidget* a, int ia, const ZRWidget* b, int ib, bool forward) {
    if (a->getParent() == b->getParent() && ia != ib) return forward ? ia < ib : ia > ib;
    return forward ? b->isInFrontOf(a) : a->isInFrontOf(b);
}

// Entries whose widget was cleared sort last, so a cleared front means the list is used up. The
// others go by score, then by distance along the movement, then by size along it, narrower first
// when moving forward and wider first when moving back. Sibling and z-order settle what remains.
bool candidateBefore(const Candidate& a, const Candidate& b) {
    if ((a.widget == nullptr) != (b.widget == nullptr)) return a.widget != nullptr;
    if (a.widget == nullptr) return false;
    if (a.distance.score != b.distance.score) return a.distance.score < b.distance.score;
    if (a.distance.primary != b.distance.primary) return a.distance.primary < b.distance.primary;
    if (a.distance.candidate.w != b.distance.candidate.w)
        return a.forward ? a.distance.candidate.w < b.distance.candidate.w
                         : a.distance.candidate.w > b.distance.candidate.w;
    return indexBefore(a.widget, a.index, b.widget, b.index, a.forward);
}

bool excludeCandidate(const Candidate& c, const ZRWidget* current, int currentIndex) {
    const FocusDistance& d = c.distance;
    // Drops a widget that starts behind the origin, and one that shares its extent along the
    // movement but lies entirely to the side. Moving right, that second case is a widget directly
    // above or below.
    if (d.primary < 0 || (d.mainOverlap > 0 && d.crossOverlap == 0)) return true;
    if (d.candidate.x != d.origin.x) return false;
    if (d.crossOverlap == 0) return true;
    // Both start at the same edge, so position cannot tell which comes next. Moving forward keeps
    // the wider, later or frontmost widget and moving back keeps the opposite. Without this order
    // two overlapping widgets could each be the next one after the other in the same direction.
    if (d.candidate.w != d.origin.w)
        return c.forward ? d.candidate.w < d.origin.w : d.candidate.w > d.origin.w;
    if (c.widget->getParent() == current->getParent() && c.index != currentIndex)
        return c.forward ? c.index < currentIndex : c.index > currentIndex;
    return c.widget->isInFrontOf(current) != c.forward;
}

// Containers count even when they cannot take focus themselves, because the search opens them
// later to reach their children.
bool isEligible(const ZRWidget* c) {
    if (!isShown(c) || !c->isEnabledCombined() || c->isDying()) return false;
    const bool focusable = c->isFocusable() && !c->getNoKeyFocus();
    const bool container = c->getChildCount() > 0 && !c->getNoKeyFocusChildren();
    return (focusable || container) && !c->getRectInRoot().empty();
}

struct Search {
    FocusDirection direction;
    Rect origin;
    const ZRWidget* current;
    int currentIndex;
    std::vector<Candidate> list;

    void addChildrenOf(const ZRWidget* level, const ZRWidget* except) {
        const bool horizontal = isHorizontal(direction);
        int index = 0;
        for (ZRWidget* c = level->getFirstChild(); c; c = c->getNextSibling(), ++index) {
            if (c == except || !isEligible(c)) continue;
            Candidate entry;
            entry.distance = FocusDistance(direction, origin, c->getRectInRoot());
            // Skips what ends before the origin begins, as it lies wholly behind the movement.
            if (entry.distance.candidate.right() < entry.distance.origin.x) continue;
            entry.widget = c;
            entry.index = index;
            entry.forward = isForward(direction);
            // A plain container escapes the strict test: it may start behind the origin and still
            // hold children that lie ahead. The test also needs a current widget to compare with,
            // so it does not apply when a container is entered from its edge.
            entry.strict = current != nullptr && (c->isFocusable() || canScrollAlong(c, horizontal));
            if (entry.strict && excludeCandidate(entry, current, currentIndex)) continue;
            list.push_back(entry);
        }
    }
};

// The entry line at a container's edge on the side the movement comes from.
Rect entryLine(const ZRWidget* container, FocusDirection d, const Rect* origin) {
    const Rect r = container->getRectInRoot();
    const ZRWidget* scrollRoot = const_cast<ZRWidget*>(container)->getScrollRoot();
    Rect s = scrollRoot ? scrollRoot->getRectInRoot() : r;
    // Along the movement the area covers the whole scrollable content.
    const ScrollInfo info = container->getScrollInfo();
    const ScrollInfo::Axis& axis = isHorizontal(d) ? info.x : info.y;
    // Shifts the area back by the scrolled distance and extends it by the scroll range. A view at
    // y 50 and 100 high, scrolled to 30 in a range of 0 to 200, covers y 20 to 320, so moving down
    // enters at y 19 and content scrolled out of view can be reached.
    const int start = int(axis.position - axis.min), extra = int(axis.max - axis.min);
    if (isHorizontal(d)) s.x -= start, s.w += extra;
    else s.y -= start, s.h += extra;
    const Rect e = !s.empty() && !r.empty() ? s.rectUnion(r) : r;
    Rect line;
    switch (d) {
    case FocusDirection::Right: line = Rect(e.x - 1, e.y, 1, e.h); break;
    case FocusDirection::Left: line = Rect(e.x + e.w, e.y, 1, e.h); break;
    case FocusDirection::Down: line = Rect(e.x, e.y - 1, e.w, 1); break;
    default: line = Rect(e.x, e.y + e.h, e.w, 1); break;
    }
    // Keeping the origin's extent across the movement makes the search enter a container in the
    // row or column it came from, not along the whole edge.
    if (origin != nullptr) {
        if (isHorizontal(d)) line.y = origin->y, line.h = origin->h;
        else line.x = origin->x, line.w = origin->w;
    }
    return line;
}

// The widget's focus scope, else its window (the outermost one that is not
// restored on its own), else its root.
ZRWidget* scopeOf(ZRWidget* widget) {
    for (ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (w->isFocusScope()) return w;
    auto parentWindow = [](ZRWidget* w) { return w ? w->getParentWindow(false) : nullptr; };
    ZRWidget* w = parentWindow(widget);
    if (w == nullptr) return widget->getParentRoot();
    // Climbs from window to enclosing window and stops at the outermost, or earlier at one that is
    // restored.
    while (w->getParent() != nullptr) {
        const auto* window = typedCast<ZRBaseActivatingWidget>(w);
        if (window && window->isRestoredWindow()) break;
        ZRWidget* next = parentWindow(w->getParent());
        if (next == nullptr) break;
        w = next;
    }
    return w;
}

constexpr FindDeepFlags kWalkFlags = 11;

// A widget that takes text may type Tab itself; Tab with the command key
// (physical Ctrl sets the Super bit) leaves it, Shift going back.
bool keyLeavesText(const ZRWidget* from, ModifierKeys modifiers, bool& forward) {
    constexpr ModifierKeys kCommand = modifier::kCtrl | modifier::kSuper;
    if (from == nullptr || !from->wantsTextInput() || (modifiers & kCommand) == 0 ||
        (modifiers & ~(kCommand | modifier::kShift)) != 0)
        return false;
    forward = (modifiers & modifier::kShift) == 0;
    return true;
}

} // namespace

// ---- Distance -------------------------------------------------------------------------

FocusDistance::FocusDistance(FocusDirection direction, const Rect& o, const Rect& c)
    : origin(normalise(direction, o)), candidate(normalise(direction, c)) {
    mainOverlap = overlapRatio(origin.x, origin.w, candidate.x, candidate.w);
    crossOverlap = overlapRatio(origin.y, origin.h, candidate.y, candidate.h);
    // The unit for distances is the larger side of the origin, at least 10, so that tiny origins
    // do not flatten the differences.
    const int u = std::max({origin.w, origin.h, 10});
    primary = candidate.x - origin.x;
    if (primary > 0) {
        // Overlapping candidates get at most u and separate ones at least u, so overlap ranks
        // nearer. From an origin 40 by 20 at (0, 0) moving right, a candidate 30 by 20 at (50, 0)
        // gets primary 50, secondary 0 and score 2500. Moved down to y 40 its secondary is 60 and
        // its score 6100. A negative primary is kept, as excludeCandidate tests its sign.
        primary = extentsOverlap(origin.x, origin.w, candidate.x, candidate.w)
                      ? roundHalfAway(u * (1.0 - mainOverlap))
                      : candidate.x + u - (origin.x + origin.w);
    }
    if (extentsOverlap(origin.y, origin.h, candidate.y, candidate.h))
        secondary = roundHalfAway(u * (1.0 - crossOverlap));
    else if (candidate.y >= origin.y + origin.h)
        secondary = u + candidate.y - origin.y - origin.h;
    else
        secondary = u + origin.y - candidate.y - candidate.h;
    // Squared in 64 bits and then capped, so far-off widgets do not overflow the score.
    const int64_t s = int64_t(primary) * primary + int64_t(secondary) * secondary;
    score = int32_t(std::min<int64_t>(s, INT32_MAX));
}

bool FocusDistance::operator<(const FocusDistance& other) const {
    if (primary == other.primary) return candidate.w < other.candidate.w;
    if (score == other.score) return primary < other.primary;
    return score < other.score;
}

// ---- Key tests ------------------------------------------------------------------------

FocusMover* FocusMover::current() {
    // The mover is a member of the input state, so the pointer is valid no longer than that state.
    // Without an input state the result is null.
    InputState* input = InputState::current();
    return input ? &input->focusMover : nullptr;
}

FocusMover* FocusMover::instance(Context* context) {
    InputState* input = InputState::of(context);
    return input ? &input->focusMover : nullptr;
}

FocusDirection FocusMover::keyToDirection(Key key, ModifierKeys modifiers) {
    if (modifiers != 0) return FocusDirection::None;
    const ContextOptions& o = ZRSystem::getOptions();
    if (isGamepadDirection(key) && !o.gamepadChangesTabFocus) return tableDirection(key);
    if (isArrow(key) && o.arrowKeysChangeFocus) return tableDirection(key);
    return FocusDirection::None;
}

FocusReason FocusMover::keyToFocusReason(Key key) {
    if (isArrow(key)) return kReasonArrow;
    if (isGamepadDirection(key)) return kReasonGamepad;
    return key == Key::Tab ? kReasonTab : 0;
}

bool FocusMover::keyMovesFocus(Key key, ModifierKeys modifiers) {
    // Tab counts here whatever modifiers are held, while keyMovesFocusSequential accepts it with
    // Shift alone or with none.
    if (key == Key::Tab) return true;
    if (modifiers != 0) return false;
    const ContextOptions& o = ZRSystem::getOptions();
    return (isGamepadDirection(key) && !o.gamepadChangesTabFocus) || (isArrow(key) && o.arrowKeysChangeFocus);
}

bool FocusMover::eventMovesFocus(const WidgetEvent& event) {
    return event.type == EventType::KeyDown && keyMovesFocus(event.key, event.modifierKeys);
}

bool FocusMover::keyMovesFocusSequential(Key key, ModifierKeys modifiers) {
    bool forward = false;
    return keyMovesFocusSequential(key, modifiers, forward);
}

// Leaves forward untouched when it answers false. Shift reverses Tab but has no effect on the
// gamepad keys, whose direction comes from the key itself.
bool FocusMover::keyMovesFocusSequential(Key key, ModifierKeys modifiers, bool& forward) {
    if ((modifiers & ~modifier::kShift) != 0) return false;
    if (key == Key::Tab) {
        forward = modifiers != modifier::kShift;
        return true;
    }
    if ((key == Key::GamepadUp || key == Key::GamepadDown) && ZRSystem::getOptions().gamepadChangesTabFocus) {
        forward = key == Key::GamepadDown;
        return true;
    }
    return false;
}

bool FocusMover::keyMovesFocusSequential(Key key, ModifierKeys modifiers, const ZRWidget* from,
                                         bool& forward) {
    // The plain test comes first; the command key variant is tried only for Tab and depends on
    // from taking text.
    return keyMovesFocusSequential(key, modifiers, forward) ||
           (key == Key::Tab && keyLeavesText(from, modifiers, forward));
}

bool FocusMover::eventMovesFocusSequential(const WidgetEvent& event) {
    return event.type == EventType::KeyDown && keyMovesFocusSequential(event.key, event.modifierKeys);
}

bool FocusMover::eventMovesFocusSequential(const WidgetEvent& event, bool& forward) {
    return event.type == EventType::KeyDown && keyMovesFocusSequential(event.key, event.modifierKeys, forward);
}

// ---- Moves ----------------------------------------------------------------------------

bool FocusMover::moveFocus(ZRWidget* widget, const WidgetEvent& event) {
    if (ZRWidget::isFocusChangeBlocked() || event.type != EventType::KeyDown) return false;
    return moveFocus(widget, event.key, event.modifierKeys);
}

bool FocusMover::moveFocus(ZRWidget* widget, Key key, ModifierKeys modifiers) {
    if (ZRWidget::isFocusChangeBlocked()) return false;
    const ContextOptions& o = ZRSystem::getOptions();
    FocusDirection direction = FocusDirection::None;
    FocusReason reason = keyToFocusReason(key);
    if (modifiers == 0) {
        if (isGamepadDirection(key) && !o.gamepadChangesTabFocus) direction = tableDirection(key);
        else if (o.arrowKeysChangeFocus && isArrow(key)) direction = tableDirection(key);
    }
    // Tab leaves direction at None, so this call returns at once and the sequential move follows.
    // An arrow key that finds no target spatially ends there, since the sequential test rejects
    // arrows.
    if (moveFocusSpatial(widget, direction, reason)) return true;
    bool forward = true;
    return keyMovesFocusSequential(key, modifiers, widget, forward) && moveFocusSequential(widget, forward, kReasonTab);
}

bool FocusMover::moveFocusSpatial(ZRWidget* widget, FocusDirection direction, FocusReason reason) {
    if (ZRWidget::isFocusChangeBlocked() || widget == nullptr || direction == FocusDirection::None) return false;
    lastDirection = direction;
    const Rect origin = widget->getRectInRoot();
    const bool result =
        setFocusedWidgetSpatial(widget->getParent(), widget, direction, scopeOf(widget), &origin, true, reason);
    // Recorded from whatever holds the focus after the search, even when the search failed. With
    // nothing focused lastRect keeps its old value and only lastDirection is cleared.
    if (ZRWidget* focused = ZRWidget::getFocusedWidget()) {
        lastRect = focused->getRectInRoot();
        lastDirection = direction;
    } else {
        lastDirection = FocusDirection::None;
    }
    return result;
}

// With a current widget the search looks inside it first, then among its siblings and outwards.
// Without one it enters container from the edge the movement comes from. A true result means that
// setFocusedWidget accepted a widget.
bool FocusMover::setFocusedWidgetSpatial(ZRWidget* container, ZRWidget* current, FocusDirection direction,
                                         const ZRWidget* scope, const Rect* origin, bool flag, FocusReason reason) {
    if (direction == FocusDirection::None || ZRWidget::isFocusChangeBlocked()) return false;
    Search search{direction, {}, current, 0, {}};
    if (current != nullptr) {
        // The current widget becomes both container and scope of the inner search, so that search
        // cannot climb out of it.
        if (setFocusedWidgetSpatial(current, nullptr, direction, current, origin, flag, reason)) return true;
        if (container == nullptr) return false;
        search.origin = origin ? *origin : current->getRectInRoot();
        search.currentIndex = current->getParent() ? current->getParent()->getIndexOfChild(current) : 0;
    } else {
        if (container == nullptr) return false;
        search.origin = entryLine(container, direction, origin);
    }
    search.list.reserve(128);
    const bool horizontal = isHorizontal(direction);
    ZRWidget* level = container;
    const ZRWidget* cameFrom = current;
    while (true) {
        // The nearest widget that can still scroll this way bounds the search.
        const ZRWidget* limit = scope;
        for (ZRWidget* w = level; w && w != scope; w = w->getParent())
            if (canScrollToward(w, direction)) {
                limit = w;
                break;
            }
        // Collects the siblings at each level up to the limit, leaving out the branch just climbed
        // from, which has already been covered.
        bool endedWithoutContainer = false;
        while (true) {
            search.addChildrenOf(level, cameFrom);
            if (level == limit) break;
            cameFrom = level;
            level = level->getParent();
            if (level == nullptr) {
                endedWithoutContainer = true;
                break;
            }
        }
        auto sortList = [&] { std::stable_sort(search.list.begin(), search.list.end(), candidateBefore); };
        sortList();
        while (!search.list.empty() && search.list.front().widget != nullptr) {
            ZRWidget* w = search.list.front().widget;
            // A widget may refuse the focus; the search then goes on into its children.
            if (w->isFocusable() && ZRWidget::setFocusedWidget(w, reason)) return true;
            if (canScrollAlong(w, horizontal)) {
                // A scrollable container gets a search of its own, with its own entry line and
                // scope. The children of a plain container join the present list instead and
                // compete by their distance from the same origin.
                if (setFocusedWidgetSpatial(w, nullptr, direction, w, &search.origin, flag, reason)) return true;
            } else {
                search.addChildrenOf(w, nullptr);
            }
            // Entries were appended, so the front is looked up again.
            for (Candidate& c : search.list)
                if (c.widget == w) c.widget = nullptr;
            // Tried entries are cleared, not erased, and sorting moves them behind the new ones.
            // The loop ends once a cleared entry reaches the front.
            sortList();
        }
        // The candidates found are tried before this test, so running out of parents or reaching
        // the scope ends the move only after they have all failed.
        if (endedWithoutContainer || level == scope || level == nullptr) return false;
        // Nothing inside the scrollable limit took the focus, so the search starts afresh one
        // level above it and leaves that subtree out.
        search.list.clear();
        cameFrom = level;
        level = level->getParent();
        if (level == nullptr) return false;
    }
}

bool FocusMover::moveFocusSequential(ZRWidget* widget, bool forward, FocusReason reason) {
    if (ZRWidget::isFocusChangeBlocked()) return false;
    lastDirection = FocusDirection::None;
    if (widget == nullptr) return false;
    ZRWidget* scope = scopeOf(widget);
    // Ends up as the outermost widget on the path that is not shown or whose parent bars key focus
    // for its children. The walk starts from its parent, because a position inside such a subtree
    // is no useful starting point.
    ZRWidget* hidden = nullptr;
    for (ZRWidget* w = widget; w && w->getParent(); w = w->getParent())
        if (!isShown(w) || w->getParent()->getNoKeyFocusChildren()) hidden = w;
    ZRWidget* start = widget;
    if (hidden != nullptr) {
        start = hidden->getParent();
        if (!inScope(scope, start)) return false;
    }
    auto offer = [&](ZRWidget* w) { return !w->getNoKeyFocus() && ZRWidget::setFocusedWidget(w, reason); };
    ZRWidget* first = nullptr;
    int wraps = 0;
    ZRWidget* w = start;
    // Going back from inside the hidden subtree, its parent is the nearest earlier stop, and the
    // walk itself would step past it.
    if (!forward && hidden != nullptr && offer(start)) return true;
    while (true) {
        w = forward ? w->findNextDeep(scope, kWalkFlags) : w->findPrevDeep(kWalkFlags);
        if (w == nullptr || !inScope(scope, w)) {
            // The first run off the end wraps to the other end of the scope. A second one means a
            // full round without success, which also ends the walk when start is never met again.
            if (++wraps == 2) return false;
            w = forward ? scope : scope->findLastLeaf(kWalkFlags);
            if (w == nullptr) return false;
        }
        // A focus scope passes the focus on among its widgets, never taking it.
        if (w == scope && scope->isFocusScope()) continue;
        // Meeting the start or the first widget offered closes the circle. The second test is
        // needed because start may be a widget that the walk does not visit.
        if (w == start || w == first) return false;
        if (first == nullptr) first = w;
        if (offer(w)) return true;
    }
}

} // namespace zr
