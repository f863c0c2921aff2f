/*
 * Turns a pointer position on a box's axis into new gap-drag values for the two children beside a
 * gap. hitTestGap names a gap by the child before it, and gapDragMove measures both neighbours
 * with a trial layout that moves no widget, then limits the wanted length. Fixed mode stores that
 * length; otherwise adaptiveGapDragMove searches for factors whose trial layout reaches it. The
 * drag's owner then passes the pointer on to the crossing inner gaps kept in GapDragState.
 */
#include "zr/layout/gap_drag_state.h"
#include "zr/layout/gap_hit_size.h"
#include "zr/layout/zr_box_layout.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// What a trial layout found for one of the two children beside the gap.
struct TrialResult {
    int mainPos = 0;
    int mainLen = 0;
    double advance = 0;
};

// Lays the children out like the widget adaptor but moves nothing: records
// the two children beside the gap and may try other gap-drag values for them
// (a negative substitute means none).
struct GapDragTrialAction : WidgetLayoutAction {
    const ZRBoxLayout* box = nullptr;
    const ZRWidget* a = nullptr;
    const ZRWidget* b = nullptr;
    double substituteA = -1, substituteB = -1;
    TrialResult resultA, resultB;

    // A substitute of 0 or more replaces the stored value for that one child during the run; the
    // widget's own value stays untouched.
    double gapDragValue(WidgetRunIterator it) const {
        if (*it == a && substituteA >= 0) return substituteA;
        if (*it == b && substituteB >= 0) return substituteB;
        return box->getGapDragScale(*it);
    }
    void place(WidgetRunIterator it, const qk::RectT<int>& r) {
        const bool x = box->getAxis() == LayoutAxis::X;
        if (TrialResult* t = find(*it)) *t = {x ? r.x : r.y, x ? r.w : r.h, t->advance};
    }
    void advance(WidgetRunIterator it, double adv) {
        if (TrialResult* t = find(*it)) t->advance = adv;
    }
    TrialResult* find(const ZRWidget* w) { return w == a ? &resultA : w == b ? &resultB : nullptr; }

    void run(const LayoutProcessor::Params& params, const qk::RectT<int>& local, WidgetRunIterator begin) {
        LayoutProcessor::SizeInfo info;
        LayoutProcessor::calcPrefSize(*this, begin, WidgetRunIterator(), params, info);
        LayoutProcessor::performLayout(*this, begin, WidgetRunIterator(), box, local, params, info);
    }
};

int mainMin(const PreferredSize& s, LayoutAxis axis) {
    return axis == LayoutAxis::X ? s.minWidth : s.minHeight;
}
int mainPref(const PreferredSize& s, LayoutAxis axis) {
    return axis == LayoutAxis::X ? s.prefWidth : s.prefHeight;
}
int mainMax(const PreferredSize& s, LayoutAxis axis) {
    return axis == LayoutAxis::X ? s.maxWidth : s.maxHeight;
}

} // namespace

// Splits just the part of the hit width that exceeds the spacing: width 10 with spacing 4 adds 3
// pixels on each side, and a spacing of 10 or more adds none.
int ZRBoxLayout::gapHitHalf(bool touch) const {
    return std::max(0, gapHitSizePx(touch, dimConv()) - getCalculatedSpacing()) / 2;
}

// The point is in the children's coordinates, with the child translation already taken off.
// Overlapping hit ranges go to the earlier child, and the last child has no gap after it.
ZRWidget* ZRBoxLayout::hitTestGap(qk::Vec2T<int> point, bool touch) const {
    const bool x = settings.axis == LayoutAxis::X;
    const int p = x ? point.x : point.y;
    const int half = gapHitHalf(touch);
    const int space = getCalculatedSpacing();
    for (ZRWidget* c = getFirstNonCollapsedWidget(); c != nullptr; c = getNextNonCollapsedWidget(c)) {
        if (getNextNonCollapsedWidget(c) == nullptr) break;
        const int end = gapStart(c);
        // Both ends count: a gap from 100 with spacing 4 and half 3 is hit from 97 to 107.
        if (end - half <= p && p <= end + space + half) return c;
    }
    return nullptr;
}

HitStatus ZRBoxLayout::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < rect.w && point.y < rect.h;
    if (settings.gapDrag != LayoutGapDrag::Off && inside) {
        const qk::Vec2T<int> shift = getChildTranslation();
        if (hitTestGap({point.x - shift.x, point.y - shift.y}, touch)) return HitStatus::HitNoChildren;
    }
    return ZRWidgetArrayBased::getHitStatus(point, touch);
}

int ZRBoxLayout::gapStart(const ZRWidget* child) const {
    const qk::RectT<int>& r = child->getRect();
    const qk::EdgeInset outer = child->getOuterInset();
    return settings.axis == LayoutAxis::X ? r.x + r.w + outer.right : r.y + r.h + outer.bottom;
}

// Kept from the start of a drag and subtracted on each move, so the gap doesn't jump to the
// pointer.
int ZRBoxLayout::gapDragOffset(qk::Vec2T<int> point, const ZRWidget* gapChild) const {
    return (settings.axis == LayoutAxis::X ? point.x : point.y) - gapStart(gapChild);
}

void ZRBoxLayout::gapDragMove(ZRWidget* gapChild, qk::Vec2T<int> point, int offset, bool touch) {
    if (settings.gapDrag == LayoutGapDrag::Off || gapChild == nullptr || gapChild->getParent() != this) return;
    ZRWidget* next = getNextNonCollapsedWidget(gapChild);
    if (next == nullptr) return;

    const LayoutAxis axis = settings.axis;
    const LayoutProcessor::Params params = makeParams();
    GapDragTrialAction trial;
    trial.box = this;
    trial.a = gapChild;
    trial.b = next;
    // No substitutes are set here, so this measures what the stored values give.
    trial.run(params, localPaddingRect(), beginLayoutOrder());

    const PreferredSize sizeA = gapChild->getPreferredSize(params.sizeConstraints);
    const int minA = std::max(1, mainMin(sizeA, axis));
    const int p = axis == LayoutAxis::X ? point.x : point.y;
    const int maxA = std::max(minA, mainMax(sizeA, axis));
    // Pointer 250, offset 3 and child start 40 ask for 207 pixels, which then has to fit the
    // child's limits.
    const int target = std::max(std::min(p - offset - trial.resultA.mainPos, maxA), minA);

    // Fixed mode stores pixels on the child before the gap alone; the next child's value is not
    // touched.
    if (settings.gapDrag == LayoutGapDrag::Fixed) {
        // The crossing gaps stay where they are in fixed mode.
        if (target != trial.resultA.mainLen) setGapDragScale(gapChild, target);
        return;
    }
    const GapPair measured{trial.resultA.mainLen, trial.resultB.mainLen, trial.resultA.advance,
                           trial.resultB.advance};
    adaptiveGapDragMove(gapChild, next, target, params, measured);

    // Inner boxes reached through moveInner don't own the drag, so forwarding stops after one
    // level.
    if (!settings.gapDragOwner) return;
    const GapDragState* state = GapDragState::current();
    const auto moveInner = [&](ZRWidget* inner, int innerOffset) {
        // A deleted inner child reads null and is skipped. Its offset was measured in the inner
        // box's coordinates, hence the conversion of the point.
        auto* innerBox = inner != nullptr ? typedCast<ZRBoxLayout>(inner->getParent()) : nullptr;
        if (innerBox != nullptr)
            innerBox->gapDragMove(inner, innerBox->convertFromAncestor(point, this), innerOffset, touch);
    };
    moveInner(state->dragInnerBefore, state->dragInnerBeforeOffset);
    moveInner(state->dragInnerAfter, state->dragInnerAfterOffset);
}

void ZRBoxLayout::adaptiveGapDragMove(ZRWidget* gapChild, ZRWidget* next, int target,
                                      const LayoutProcessor::Params& params, const GapPair& measured) {
    // Find the two size factors that give gapChild the target length,
    // guessing and correcting with trial layouts.
    const LayoutAxis axis = settings.axis;
    const qk::RectT<int> local = localPaddingRect();
    GapDragTrialAction trial;
    trial.box = this;
    trial.a = gapChild;
    trial.b = next;
    const TrialResult a{0, measured.lenA, measured.advA}, b{0, measured.lenB, measured.advB};

    const double valueA = getGapDragScale(gapChild), valueB = getGapDragScale(next);
    const PreferredSize sizeB = next->getPreferredSize(params.sizeConstraints);
    const int minB = std::max(1, mainMin(sizeB, axis));
    const int maxB = std::max({minB, mainPref(sizeB, axis), mainMax(sizeB, axis)});
    // The factors are scaled by ratios of advances, so a zero value or a tiny advance gives
    // nothing to scale.
    if (valueA <= 0 || valueB <= 0 || a.advance < 1.0 || b.advance < 1.0) return;
    const int total = a.mainLen + b.mainLen;
    // With total 300, minB 50 and maxB 200 the target must lie in 100 to 250, or next would leave
    // its limits.
    target = std::min(std::max(target, total - maxB), total - minB);
    if (target == a.mainLen) return;

    const int gravityA = LayoutProcessor::localGravity(int(gapChild->getGravity()), axis);
    const int gravityB = LayoutProcessor::localGravity(int(next->getGravity()), axis);
    const bool growsA = LayoutProcessor::takesFreeSpace(gravityA, params.distribution);
    const bool growsB = LayoutProcessor::takesFreeSpace(gravityB, params.distribution);
    // If exactly one child takes free space, it keeps its factor and only the other's changes;
    // otherwise both change.
    const bool changeA = !(growsA && !growsB);
    const bool changeB = !(growsB && !growsA);

    const double minAdv = std::max(params.spacing, 1) + 1;
    // With both values 1 and advances 110, growing by 30 gives 140 / 110 = 1.27 for gapChild and
    // 80 / 110 = 0.73 for next.
    const auto valuesFor = [&](double guess, double& newA, double& newB) {
        const double grown = guess - a.mainLen;
        newA = std::clamp(valueA * std::max(grown + a.advance, minAdv) / a.advance, 0.000001, 100000.0);
        newB = std::clamp(valueB * std::max(b.advance - grown, minAdv) / b.advance, 0.000001, 100000.0);
    };
    const auto trialLength = [&](double newA, double newB) {
        trial.substituteA = changeA ? newA : -1;
        trial.substituteB = changeB ? newB : -1;
        trial.run(params, local, beginLayoutOrder());
        return double(trial.resultA.mainLen);
    };

    double guess = target, newA = valueA, newB = valueB;
    valuesFor(guess, newA, newB);
    double result = trialLength(newA, newB);
    double prevGuess = a.mainLen, prevResult = a.mainLen;
    const double span = a.mainLen + params.spacing + b.mainLen;
    // Secant steps: from guess 100 with result 100 and guess 140 with result 130, a target of 140
    // leads to 140 + 40 * 10 / 30 = 153.3.
    for (int i = 0; i < 8; ++i) {
        // The second test also keeps the division below from a near-zero difference, as when a
        // limit holds the length.
        if (std::abs(result - target) <= 0.5 || std::abs(result - prevResult) < 0.01) break;
        double nextGuess = guess + (guess - prevGuess) * (target - result) / (result - prevResult);
        nextGuess = std::clamp(nextGuess, target - span, target + span);
        prevGuess = guess;
        prevResult = result;
        guess = nextGuess;
        valuesFor(guess, newA, newB);
        result = trialLength(newA, newB);
    }
    // The last tried values are stored, even if eight steps did not reach the target.
    if (changeA) setGapDragScale(gapChild, newA);
    if (changeB) setGapDragScale(next, newB);
}

} // namespace zr
