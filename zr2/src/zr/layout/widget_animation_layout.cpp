/*
 * Animates the main-axis sizes of a box layout's children. Each child's layout data holds an index
 * into the processor's parallel refs and sizes arrays, and the gap-drag value that stood there is
 * kept in the slot and written back when the animation stops. Clock updates advance the processor
 * and invalidate the box; process() then measures the children again, sets the targets of the
 * running animations and evaluates the slot sizes. For distributions that hand out free space it
 * also asks the enclosing animating boxes how much room there will be when each animation ends.
 */
#include "zr/layout/widget_animation_layout.h"

#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"

#include <vector>

namespace zr {

namespace {

// Seconds the object stays alive past the planned end of its latest child
// animation. Normally the box drops it sooner, as soon as a layout pass
// finds nothing running.
constexpr double kLinger = 5.0;

// Runs as the processor's contract-end callback. It only queues the widget with the manager, and
// an action other than Unparent or Delete leaves the widget where it is.
void queueEndedChild(void*, ZRWidget* widget, ContractEndAction action) {
    WidgetAnimationManager* manager = WidgetAnimationManager::current();
    if (manager == nullptr) return;
    if (action == ContractEndAction::Unparent)
        manager->queueWidgetForUnparenting(widget);
    else if (action == ContractEndAction::Delete)
        manager->queueWidgetForDeletion(widget);
}

double mainLength(const qk::RectT<int>& r, LayoutAxis axis) {
    return axis == LayoutAxis::X ? r.w : r.h;
}

// Under these distributions a target size depends on the box's free space, so process() has to
// look that space up for the end of each expanding animation.
bool growsIntoFreeSpace(LayoutDistribution d) {
    return d == LayoutDistribution::Available || d == LayoutDistribution::Gravity ||
           d == LayoutDistribution::EqualAvailable;
}

} // namespace

WidgetAnimationLayout::WidgetAnimationLayout(ZRBoxLayout* box) : WidgetAnimationObject(box) {
    processor.onContractEnd = queueEndedChild;
    const bool dragging = gapDragOn();
    const double spacing = box->getCalculatedSpacing();
    for (ZRWidget* c = box->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        ZRValue& data = c->getLayoutData();
        LayoutAnimationProcessor::WidgetReference ref;
        ref.widget = c;
        ref.collapsed = c->getVisibility() == Visibility::Gone;
        // The gap-drag value must be read before setInt below replaces it with the slot index in
        // the same field.
        ref.gapDragScale = dragging ? data.getDouble() : 0.0;
        data.setInt(int(processor.refs.size()));
        processor.refs.push_back(ref);
        // Slot sizes include one spacing: a child 100 long with spacing 8 is stored as 108.
        processor.sizes.push_back(mainLength(c->getRect(), box->getAxis()) + spacing);
    }
    // Must follow the loop, because the calculation reads the gap-drag values through the slots
    // filled there.
    if (adaptive()) setInitialSizes(box);
}

ZRBoxLayout* WidgetAnimationLayout::getBox() const {
    return static_cast<ZRBoxLayout*>(widget);
}

bool WidgetAnimationLayout::gapDragOn() const {
    return getBox()->getGapDragMode() != LayoutGapDrag::Off;
}

bool WidgetAnimationLayout::adaptive() const {
    return getBox()->getGapDragMode() == LayoutGapDrag::Adaptive;
}

// ---- Slots -------------------------------------------------------------------

int32_t WidgetAnimationLayout::getWidgetSlot(const ZRWidget* w) const {
    if (w == nullptr) return -1;
    ZRValue& data = const_cast<ZRWidget*>(w)->getLayoutData();
    if (data.getType() != ZRValue::Int) return -1;
    const int slot = data.getInt();
    // An index counts only if its slot points back at this widget. That rejects stale numbers, the
    // -1 left by replaceWidget() and integers that another owner stored in the field.
    if (slot < 0 || size_t(slot) >= processor.refs.size() || processor.refs[size_t(slot)].widget != w) return -1;
    return slot;
}

int32_t WidgetAnimationLayout::addWidget(ZRWidget* w, double gapDragValue) {
    LayoutAnimationProcessor& p = processor;
    // Has to be taken before refs grows below. If prefs is not in step it is left alone, since the
    // next process() resizes and refills it.
    const bool prefsInStep = !p.prefs.empty() && p.prefs.size() == p.refs.size();
    LayoutAnimationProcessor::WidgetReference ref;
    ref.widget = w;
    ref.collapsed = w->getVisibility() == Visibility::Gone;
    ref.gapDragScale = gapDragValue;
    int32_t slot;
    if (!p.freeSlots.empty()) {
        // The slot freed last is reused first, so no other child's index moves. Its old size is
        // reset to 0 below.
        slot = p.freeSlots.back();
        p.freeSlots.pop_back();
        p.refs[size_t(slot)] = ref;
        p.sizes[size_t(slot)] = 0;
    } else {
        slot = int32_t(p.refs.size());
        p.refs.push_back(ref);
        p.sizes.push_back(0);
        if (prefsInStep) p.prefs.emplace_back();
    }
    if (prefsInStep) {
        if (auto* parentBox = typedCast<ZRBoxLayout>(w->getParent()))
            calcPreferredSizeGravity(p.prefs[size_t(slot)], w, gapDragValue, parentBox->makeParams());
    }
    w->getLayoutData().setInt(slot);
    return slot;
}

bool WidgetAnimationLayout::removeWidget(ZRWidget* w) {
    const int32_t slot = getWidgetSlot(w);
    if (slot < 0) return false;
    w->getLayoutData().setNull();
    LayoutAnimationProcessor::WidgetReference& ref = processor.refs[size_t(slot)];
    // The animation record stays in its array with slot -1, which process() skips. Erasing it here
    // would shift the indices that refs and order hold.
    if (ref.animation >= 0) {
        processor.needsSort = true;
        --processor.activeCount;
        processor.animations[size_t(ref.animation)].slot = -1;
    }
    // The emptied slot counts as collapsed and keeps its place, so the indices stored in the other
    // children remain valid.
    ref = {nullptr, -1, true, 0};
    processor.freeSlots.push_back(slot);
    return true;
}

void WidgetAnimationLayout::replaceWidget(ZRWidget* newWidget, ZRWidget* oldWidget) {
    const int32_t slot = getWidgetSlot(oldWidget);
    if (slot < 0 || newWidget == nullptr) return;
    // The abort comes first, while the slot still names the old widget. The -1 then makes lookups
    // for the old widget fail.
    processor.abortAnimation(slot);
    oldWidget->getLayoutData().setInt(-1);
    newWidget->getLayoutData().setInt(slot);
    processor.refs[size_t(slot)].widget = newWidget;
}

// ---- Animations ----------------------------------------------------------------

void WidgetAnimationLayout::startChildAnimation(ZRWidget* w, double duration, qk::Easing easing, bool contract,
                                                bool fromZero, ContractEndAction endAction) {
    if (AnimationManager* manager = AnimationManager::currentOrNull(); manager != nullptr && manager->isBlocked())
        duration = 0;
    const int32_t slot = getWidgetSlot(w);
    if (slot < 0) return;
    // The object's life is only ever extended here. With startTime 10, a 0.3 second animation
    // begun at 12 gives an end of 17.3, so the duration grows to 7.3 unless it is already longer.
    const double end = ZRSystem::getRenderTime() + kLinger + duration;
    if (end > startTime + this->duration) this->duration = end - startTime;
    processor.startAnimation(slot, duration, easing, contract, fromZero, endAction);
}

void WidgetAnimationLayout::abortAnimation(ZRWidget* w) {
    const int32_t slot = getWidgetSlot(w);
    if (slot >= 0) processor.abortAnimation(slot);
}

const LayoutAnimationProcessor::Animation* WidgetAnimationLayout::running(const ZRWidget* w) const {
    const int32_t slot = getWidgetSlot(w);
    return slot < 0 ? nullptr : processor.runningAnimation(slot);
}

bool WidgetAnimationLayout::isWidgetAnimating(const ZRWidget* w, bool& contracting) const {
    const LayoutAnimationProcessor::Animation* a = running(w);
    contracting = a != nullptr && a->contract;
    return a != nullptr;
}

bool WidgetAnimationLayout::isWidgetAnimating(const ZRWidget* w, bool& contracting, double& expansion) const {
    const LayoutAnimationProcessor::Animation* a = running(w);
    contracting = a != nullptr && a->contract;
    // A widget without a running animation reports 1.0, fully expanded.
    expansion = a != nullptr ? a->getExpansionValue(elapsedClock - a->startTime) : 1.0;
    return a != nullptr;
}

bool WidgetAnimationLayout::isWidgetAnimating(const ZRWidget* w, double& expansion) const {
    bool contracting = false;
    return isWidgetAnimating(w, contracting, expansion);
}

void WidgetAnimationLayout::getWidgetAnimationState(const ZRWidget* w, WidgetState& state) const {
    const int32_t slot = getWidgetSlot(w);
    if (slot < 0) return;
    // Filled in for idle children too; a widget without a slot leaves the whole state untouched.
    state.currentSize = processor.sizes[size_t(slot)];
    const LayoutAnimationProcessor::Animation* a = processor.runningAnimation(slot);
    if (a == nullptr) {
        state.elapsed = state.duration = 0;
        state.expansion = 1.0;
        state.startSize = state.targetSize = kUnset;
        state.animating = state.contracting = false;
        return;
    }
    state.elapsed = processor.currentTime - a->startTime;
    state.duration = a->duration;
    state.expansion = a->getExpansionValue(state.elapsed);
    state.startSize = a->startSize;
    state.targetSize = a->targetSize;
    state.animating = true;
    state.contracting = a->contract;
}

// ---- Gap-drag values -----------------------------------------------------------

bool WidgetAnimationLayout::setGapDragScale(ZRWidget* w, double value) {
    const int32_t slot = getWidgetSlot(w);
    if (slot < 0) return false;
    double& stored = processor.refs[size_t(slot)].gapDragScale;
    if (stored == value) return false;
    stored = value;
    return true;
}

double WidgetAnimationLayout::getGapDragScale(const ZRWidget* w) const {
    const int32_t slot = getWidgetSlot(w);
    return slot < 0 ? 0.0 : processor.refs[size_t(slot)].gapDragScale;
}

void WidgetAnimationLayout::resetGapDragScaleValues(double value) {
    for (LayoutAnimationProcessor::WidgetReference& ref : processor.refs)
        ref.gapDragScale = value;
}

// Replaces the slot indices in the children's layout data, after which getWidgetSlot() no longer
// finds them. It therefore belongs at the end of this object's life.
void WidgetAnimationLayout::setGapDragScaleInLayout() {
    if (!gapDragOn()) return;
    for (const LayoutAnimationProcessor::WidgetReference& ref : processor.refs)
        if (ref.widget != nullptr) ref.widget->getLayoutData().setDouble(ref.gapDragScale);
}

// ---- The layout pass -------------------------------------------------------------

void WidgetAnimationLayout::calcPreferredSizeGravity(PrefSizeGravity& out, ZRWidget* w, double value,
                                                     const Params& params) {
    // The measuring step of the one-axis layout applies the gap-drag value.
    const LayoutProcessor::Item item =
        LayoutProcessor::makeItem(w->getPreferredSize(params.sizeConstraints), int(w->getGravity()), value, params);
    out = {double(item.main.min), double(item.main.pref), double(item.main.max), item.gravity};
}

double WidgetAnimationLayout::process(const Params& params) {
    LayoutAnimationProcessor& p = processor;
    if (p.needsSort) p.update(params, elapsedClock);
    p.prefs.resize(p.refs.size());
    for (size_t s = 0; s < p.refs.size(); ++s) {
        LayoutAnimationProcessor::WidgetReference& ref = p.refs[s];
        // Visibility can change between passes, so it is read again each time. A collapsed slot is
        // not measured, and its prefs entry may be out of date.
        ref.collapsed = ref.widget == nullptr || ref.widget->getVisibility() == Visibility::Gone;
        if (!ref.collapsed) calcPreferredSizeGravity(p.prefs[s], ref.widget, ref.gapDragScale, params);
    }
    std::vector<double> availableAt;
    if (growsIntoFreeSpace(params.distribution)) {
        // Animations that end together share one look-up.
        availableAt.assign(p.animations.size(), 0.0);
        // Only neighbours in order are compared, so a look-up is shared when equal end times stand
        // next to each other.
        double previousEnd = kUnset, avail = 0;
        for (int32_t a : p.order) {
            const LayoutAnimationProcessor::Animation& anim = p.animations[size_t(a)];
            // Removed and contracting entries need no look-up and keep 0.
            if (anim.slot < 0 || anim.contract) continue;
            const double absEnd = startTime + anim.getEndTime();
            if (absEnd != previousEnd) avail = getAvailableSpaceAt(getBox(), params, absEnd);
            previousEnd = absEnd;
            availableAt[size_t(a)] = avail;
        }
        if (p.needsSort) p.update(params, elapsedClock);
    }
    // Targets come before evaluation, because the sizes at the current time depend on them.
    p.updateTargets(params, availableAt);
    return p.evaluateAt(p.currentTime, params, params.availMain, p.sizes);
}

// Climbs past boxes of the other axis to the nearest one of the same axis, with c ending as that
// box's direct child on the way. It recurses outwards from there, and a chain without such a box,
// or with one that is not animating, ends in the present padding length.
double WidgetAnimationLayout::getAvailableSpaceAt(ZRBoxLayout* box, const Params& params, double time) {
    const double fallback = mainLength(box->getPaddingRect(), params.axis);
    ZRWidget* c = box;
    ZRBoxLayout* a = typedCast<ZRBoxLayout>(box->getParent());
    while (a != nullptr && a->getAxis() != params.axis) {
        c = a;
        a = typedCast<ZRBoxLayout>(a->getParent());
    }
    if (a == nullptr || a->getAnimationLayout() == nullptr) return fallback;
    WidgetAnimationLayout* outer = a->getAnimationLayout();
    const double availA = getAvailableSpaceAt(a, params, time);
    const Params outerParams = a->makeParams();
    const int32_t slot = outer->getWidgetSlot(c);
    if (slot < 0) return fallback;
    // Each animation layout counts from its own start: time 20 is 5 for an outer one started at
    // 15.
    const double size = outer->processor.evaluateChildAt(slot, time - outer->startTime, outerParams, availA);
    const qk::EdgeInset& pad = c->getPadding();
    const double insets = params.axis == LayoutAxis::X ? pad.left + pad.right : pad.top + pad.bottom;
    // The slot size carries one spacing, and c's padding is not usable by its content: 208 with
    // spacing 8 and insets of 10 + 10 leaves 180.
    return size - a->getCalculatedSpacing() - insets;
}

void WidgetAnimationLayout::setInitialSizes(ZRBoxLayout* box) {
    const Params params = box->makeParams();
    struct SlotAction : WidgetLayoutAction {
        // Takes the gap-drag values from the slots, since the children's own data now holds slot
        // indices.
        const WidgetAnimationLayout* layout;
        double gapDragValue(WidgetRunIterator it) const { return layout->getGapDragScale(*it); }
    } action;
    action.layout = this;
    LayoutProcessor::SizeInfo info;
    LayoutProcessor::calcPrefSize(action, WidgetRunIterator(box->getFirstChild(), true), WidgetRunIterator(), params,
                                  info);
    const bool equal = params.distribution == LayoutDistribution::Equal ||
                       params.distribution == LayoutDistribution::EqualAvailable;
    for (ZRWidget* c = box->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getVisibility() == Visibility::Gone) continue;
        const int32_t slot = getWidgetSlot(c);
        const LayoutProcessor::Item item = LayoutProcessor::makeItem(
            c->getPreferredSize(params.sizeConstraints), int(c->getGravity()), getGapDragScale(c), params);
        // With an equal distribution every child is sized from the largest min, pref and max found
        // among them, not from its own measure.
        const LayoutProcessor::Range range =
            equal ? LayoutProcessor::Range{info.maxMainMin, info.maxMainPref, info.maxMainMax} : item.main;
        const int len = LayoutProcessor::calcChildWidth(range, item.gravity, params, info);
        if (slot >= 0) processor.sizes[size_t(slot)] = len + params.spacing;
    }
}

// ---- The clock ---------------------------------------------------------------------

void WidgetAnimationLayout::onAnimationStart() {
    elapsedClock = ZRSystem::getRenderTime() - startTime;
    getBox()->invalidateLayout(3, true);
}

void WidgetAnimationLayout::onAnimationUpdate(double) {
    const double t = ZRSystem::getRenderTime() - startTime;
    if (frozen) {
        duration += t - elapsedClock; // cannot run out while frozen
        return;
    }
    elapsedClock = t;
    processor.update(Params{}, t);
    getBox()->invalidateLayout(3, true);
}

void WidgetAnimationLayout::unfreeze() {
    if (!frozen) return;
    frozen = false;
    // Not started yet, so there is no clock to correct.
    if (startTime == 0) return;
    const double t = ZRSystem::getRenderTime() - startTime;
    const double pause = t - elapsedClock;
    elapsedClock = t;
    if (pause <= 0) return;
    // Start times move by the length of the pause so that each animation resumes where it stood.
    // If the clock stopped at 2 and is now 5, a start of 1.5 becomes 4.5 and the elapsed time is
    // still 0.5.
    for (LayoutAnimationProcessor::Animation& anim : processor.animations)
        anim.startTime += pause;
}

void WidgetAnimationLayout::onAnimationStop(bool) {
    setGapDragScaleInLayout();
    ZRBoxLayout* box = getBox();
    // The box holds the only pointer to this object, so forgetting it can end the object's life.
    // The box is kept in a local for the call that follows, and no member is used after this
    // point.
    box->forgetAnimationLayout(this);
    box->invalidateLayout(3, true);
}

} // namespace zr
