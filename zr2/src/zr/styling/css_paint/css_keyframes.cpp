/*
 * Turns a box's animation specs into instances that blend between prebuilt stop styles, and lets a
 * paint overlay the result on a style. startAnimations compares the old and new specs, cancels
 * what is no longer named and builds an instance for each new name. The animation manager then
 * feeds progress to onAnimationUpdate, which stores blended values; applyTo later writes these
 * into a style without recomputing them. An instance hangs in two lists at once: the one of its
 * widget's state, which sets the order of application, and a global one, through which a vanishing
 * style sheet finds its users.
 */
#include "zr/styling/css_paint/css_keyframes.h"

#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css_paint/css_widget_state_pool.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>

namespace zr::css {

namespace {

constexpr uint8_t kFillForwards = 1, kFillBackwards = 2, kFillBoth = 3;

WidgetStatePool<CSSAnimationState>& states() {
    static WidgetStatePool<CSSAnimationState> pool;
    return pool;
}

// Head of the doubly linked list of all live instances, whichever state owns them. The constructor
// and destructor maintain it.
CSSAnimationInstance* s_liveHead = nullptr;

// One hidden or fully transparent ancestor is enough to hide the widget. The negated comparison
// also counts a NaN opacity as hidden.
bool shownChain(const ZRWidget* widget) {
    for (const ZRWidget* w = widget; w; w = w->getParent())
        if (w->getVisibility() != Visibility::Visible || !(w->getOpacity() > 0)) return false;
    return true;
}

// Puts an instance back into the manager at the play time kept in elapsed. The start time is set
// after startAnimation and moved back by elapsed: with 0.3 s already played it lies 0.3 s in the
// past. A negative elapsed is delay still to come, so -0.5 puts the start half a second ahead.
void restart(CSSAnimationInstance& a) {
    AnimationManager* manager = animationManagerFor(a.widget);
    if (!manager) return;
    manager->startAnimation(&a, qk::Easing::Linear, a.activeDuration, AnimationTimeStart::AfterDelay, 0);
    a.startTime = ZRSystem::getRenderTime() - a.elapsed;
}

void leaveManager(CSSAnimationInstance& a) {
    if (qk::LinkList* running = a.getList()) running->remove(&a);
}

bool namedIn(const AnimationSpec* list, uint8_t count, uint32_t name) {
    for (uint8_t i = 0; i < count; ++i)
        if (list[i].name == name) return true;
    return false;
}

// The caller's sheet is tried first, then the context's providers from last to first. On a hit
// among the providers, sheet is changed to the one that holds the rule, because the rule's index
// and declarations only make sense within that sheet.
const KeyframeRule* findKeyframes(const ZRWidget* widget, const StyleSheet*& sheet, uint32_t name) {
    if (sheet)
        if (const KeyframeRule* rule = sheet->getKeyframesByName(name)) return rule;
    const StyleContext* context = widget->getStyleContext();
    for (auto it = context->providers.rbegin(); it != context->providers.rend(); ++it) {
        if (!it->sheet) continue;
        if (const KeyframeRule* rule = it->sheet->getKeyframesByName(name)) {
            sheet = it->sheet;
            return rule;
        }
    }
    return nullptr;
}

// Fills the stop styles from the new style and the keyframe declarations;
// marks every animatable property a keyframe declares.
void buildStops(CSSAnimationInstance& a, const ComputedStyle& newStyle, std::span<const KeyframeStop> frames,
                bool declared[kPropertyCount]) {
    // Keyframes that don't reach 0 or 1 get an extra stop at that end, which shows the plain new
    // style. Frames at 0.25 and 0.75 thus give four stops at 0, 0.25, 0.75 and 1, with frame k
    // stored at stop k + 1.
    a.implicitFrom = frames.front().offset > 0;
    a.implicitTo = frames.back().offset < 1;
    a.stopCount = uint16_t(frames.size() + a.implicitFrom + a.implicitTo);
    // Each stop begins as a copy of the new style, so whatever its keyframe leaves out has the
    // style's own value there.
    a.stopStyles.assign(a.stopCount, newStyle);
    a.stopTimings.assign(a.stopCount, {});
    // Serves the implicit end stop. An explicit last frame overwrites it in the loop below.
    a.stopTimings.back().offset = 1;
    const std::vector<Declaration>& decls = a.sheet->declarations();
    bool haveCurrent = false;
    qk::Color current;
    for (size_t k = 0; k < frames.size(); ++k) {
        const KeyframeStop& frame = frames[k];
        const uint16_t stop = uint16_t(k + a.implicitFrom);
        CSSAnimationInstance::StopTiming& timing = a.stopTimings[stop];
        timing = {frame.offset,   frame.hasEasing,  frame.easingKind, frame.easingPreset, frame.stepsPosition,
                  frame.stepCount, frame.x1, frame.y1, frame.x2, frame.y2};
        ComputedStyle& style = a.stopStyles[stop];
        // The end is clamped to the declaration table, so a range that runs past it is cut short
        // instead of read out of bounds.
        const size_t end = std::min(decls.size(), size_t(frame.firstDeclaration) + frame.declarationCount);
        for (size_t d = frame.firstDeclaration; d < end; ++d) {
            const PropertyID p = PropertyID(decls[d].property);
            if (!isAnimatableProperty(p)) continue;
            declared[p] = true;
            CSSValue value = decls[d].value;
            if (p == kBoxShadow && value.kind == ValueKind::Integer) {
                const auto list = a.sheet->getShadowList(uint16_t(value.payload & 0xFFFF));
                style.boxShadows = list.empty() ? nullptr : list.data();
                // The count field has eight bits. Without the clamp a list of 300 layers would be
                // stored as 44; as 255 it still exceeds the layer limit and is refused later.
                style.boxShadowCount = uint8_t(std::min<size_t>(list.size(), 255));
                continue;
            }
            // currentColor is resolved when the animation is built, against the new style, and
            // looked up at most once for all stops. A later change of the inherited color doesn't
            // reach stops already built.
            if (value.kind == ValueKind::Keyword && value.payload == kKwCurrentColor) {
                if (!haveCurrent) {
                    const StyleContext* context = a.widget->getStyleContext();
                    current = context->inheritedCurrentColor(&newStyle, &a.widget->getCSSNode());
                    haveCurrent = true;
                }
                value = CSSValue::color(current.value);
            }
            style.applyDeclaration(p, value);
        }
    }
}

// Copies every stop's shadows into private storage; false when some list
// has more layers than interpolation takes.
bool snapshotStopShadows(CSSAnimationInstance& a, const ComputedStyle& newStyle) {
    bool fits = shadowsInterpolable(newStyle);
    bool anyLayers = false;
    for (const ComputedStyle& s : a.stopStyles) {
        fits &= shadowsInterpolable(s);
        anyLayers |= s.boxShadowCount != 0;
    }
    // With a list that is too long, or with no layers at all, nothing is copied. In the first case
    // the caller leaves box-shadow out of the animated properties.
    if (!fits || !anyLayers) return fits;
    // The storage gets its full size before any pointer into it is taken. Resizing it later would
    // leave the boxShadows pointers of the stops dangling.
    a.stopShadowLayers.assign(size_t(a.stopCount) * kMaxAnimatedShadows, ShadowSpec{});
    for (uint16_t i = 0; i < a.stopCount; ++i) {
        ComputedStyle& s = a.stopStyles[i];
        ShadowSpec* copy = &a.stopShadowLayers[size_t(i) * kMaxAnimatedShadows];
        const uint8_t n = snapshotShadows(s, copy);
        s.boxShadows = n ? copy : nullptr;
    }
    return true;
}

// Floats also differ when only the unit does: 50 and 50% hold the same number but are not the same
// value.
bool stopsDiffer(const ComputedStyle& x, const ComputedStyle& y, PropertyID p, PropertyValueKind kind) {
    switch (kind) {
    case kValueShadowList: return !shadowsEqual(x, y);
    case kValueFloat: return readFloat(x, p) != readFloat(y, p) || readFloatPercent(x, p) != readFloatPercent(y, p);
    default: return readColor(x, p) != readColor(y, p);
    }
}

void kickAnimation(ZRWidget* widget, CSSAnimationState& state, CSSTransitionTarget target, const AnimationSpec& spec,
                   const ComputedStyle& newStyle) {
    // With no duration and no forwards fill there would be no moment at which the animation shows,
    // so no instance is made.
    if (spec.durationMs <= 0 && spec.fillMode != kFillForwards && spec.fillMode != kFillBoth) return;
    if (!widget->getStyleContext()) return;
    const StyleSheet* sheet = newStyle.animationSheet;
    const KeyframeRule* rule = findKeyframes(widget, sheet, spec.name);
    if (!rule || rule->stopCount == 0) return;
    // The rule's index is its distance from the start of the sheet's rule array. This holds only
    // because findKeyframes has set sheet to the owner of the rule.
    const std::span<const KeyframeStop> frames =
        sheet->getKeyframeStops(uint16_t(rule - sheet->keyframeRules().data()));
    if (frames.empty()) return;
    auto* a = new CSSAnimationInstance;
    a->owner = &state;
    a->widget = widget;
    a->target = target;
    a->name = spec.name;
    a->duration = spec.durationMs, a->delay = spec.delayMs;
    a->iterationCount = spec.iterationCount;
    a->direction = spec.direction, a->fillMode = spec.fillMode, a->playState = spec.playState;
    a->easingPreset = spec.easingPreset, a->easingKind = spec.easingKind, a->stepsPosition = spec.stepsPosition;
    a->steps = spec.stepCount;
    a->x1 = spec.x1, a->y1 = spec.y1, a->x2 = spec.x2, a->y2 = spec.y2;
    // The sheet ends this animation when it goes.
    setStyleSheetGoneHook(&forgetStyleSheetAnimations);
    a->sheet = sheet;
    a->keyframes = rule;
    bool declared[kPropertyCount] = {};
    buildStops(*a, newStyle, frames, declared);
    const bool shadowsFit = !declared[kBoxShadow] || snapshotStopShadows(*a, newStyle);
    uint32_t dropped = 0;
    for (PropertyID p : animatableProperties()) {
        if (!declared[p] || (target == kTargetBox && mainTargetInert(widget, p))) continue;
        const PropertyValueKind kind = animatableKind(p);
        // A property is worth animating if the first stop differs from the plain style or any two
        // neighboring stops differ. The first test matters for constant keyframes: opacity 0.5 at
        // every stop over a style with opacity 1 must still be applied.
        bool varies = stopsDiffer(newStyle, a->stopStyles[0], p, kind);
        for (uint16_t s = 1; s < a->stopCount && !varies; ++s)
            varies = stopsDiffer(a->stopStyles[s - 1], a->stopStyles[s], p, kind);
        if (!varies) continue;
        if (kind == kValueShadowList && !shadowsFit) {
            ZRSystem::getLogger().logPrintf(LogLevel::Warning,
                                            "CSS @keyframes box-shadow has more than %u layers; not animated.",
                                            unsigned(kMaxAnimatedShadows));
            continue;
        }
        // The values array has the same capacity as this one, so the bound here also keeps
        // computeValues within its slots.
        if (a->propertyCount < CSSAnimationInstance::kMaxCached)
            a->properties[a->propertyCount++] = {p, kind, 0, {}, 0};
        else
            ++dropped;
    }
    if (dropped != 0)
        ZRSystem::getLogger().logPrintf(LogLevel::Warning,
                                        "CSS @keyframes animates more than %u properties; %u dropped. Raise "
                                        "CSSAnimationInstance::kMaxCached if this is intentional.",
                                        unsigned(CSSAnimationInstance::kMaxCached), dropped);
    // Durations are whole milliseconds, so zero covers 0 and negative values. Such an animation
    // counts as finite even with infinite iterations, as it ends at once.
    const bool zero = spec.durationMs < 1;
    a->iterationDuration = zero ? 0 : spec.durationMs / 1000.0;
    const bool finite = spec.iterationCount != kInfiniteIterations || zero;
    // Iteration counts are fixed point with 256 for one iteration: 640 means 2.5, so a 2 s
    // iteration gives 5 s of activity. Infinite animations get a span of 1e9 seconds instead.
    a->activeDuration = finite ? double(spec.iterationCount) / 256 * a->iterationDuration : 1e9;
    a->fillsForwards = (spec.fillMode == kFillForwards || spec.fillMode == kFillBoth) && finite;
    // Appending at the tail keeps creation order, on which the outcome depends when two animations
    // set the same property.
    CSSAnimationInstance** tail = &state.instances;
    while (*tail)
        tail = &(*tail)->next;
    *tail = a;
    // An instance with nothing to animate stays listed but never plays. startAnimations recognizes
    // it by its zero propertyCount and builds it anew on the next style change, when its stops may
    // differ.
    if (a->propertyCount == 0) {
        a->finished = 1;
        a->releaseStopStyles();
        return;
    }
    // A paused start never enters the manager; its first frame is computed right here. The delay
    // is kept as negative elapsed time, so a delay of 500 ms becomes -0.5 and is waited out once
    // restart runs.
    if (spec.playState == 1) {
        a->paused = 1;
        a->elapsed = -spec.delayMs / 1000.0;
        a->onAnimationUpdate(0);
        return;
    }
    AnimationManager* manager = animationManagerFor(widget);
    if (!zero) {
        if (manager)
            manager->startAnimation(a, qk::Easing::Linear, a->activeDuration, AnimationTimeStart::AfterDelay,
                                    spec.delayMs / 1000.0);
    } else if (spec.delayMs <= 0) {
        // Without duration or delay the end state is reached immediately, so the final update is
        // made by hand.
        a->onAnimationUpdate(1);
    } else if (manager) {
        // The delay itself serves as the length of the run, so progress reaches 1, the value at
        // which a zero-length animation takes effect, just when the delay is over.
        manager->startAnimation(a, qk::Easing::Linear, spec.delayMs / 1000.0, AnimationTimeStart::AfterDelay, 0);
    }
}

} // namespace

// ---- CSSAnimationInstance ---------------------------------------------------

CSSAnimationInstance::CSSAnimationInstance() {
    nextLive = s_liveHead;
    if (s_liveHead) s_liveHead->prevLive = this;
    s_liveHead = this;
}

CSSAnimationInstance::~CSSAnimationInstance() {
    if (prevLive)
        prevLive->nextLive = nextLive;
    else
        s_liveHead = nextLive;
    if (nextLive) nextLive->prevLive = prevLive;
}

double CSSAnimationInstance::offsetOf(uint16_t stop) const {
    return stopTimings[stop].offset;
}

// Frees the heavy per-stop data while the computed values stay, so applyTo keeps working for an
// animation that holds its end. The zero stopCount makes later updates return early.
void CSSAnimationInstance::releaseStopStyles() {
    stopStyles.clear();
    stopStyles.shrink_to_fit();
    stopShadowLayers.clear();
    stopShadowLayers.shrink_to_fit();
    stopCount = 0;
}

void CSSAnimationInstance::onAnimationStart() {
    // No real segment has this value, so the first update after a start can't be mistaken for a
    // repeat of the last one.
    lastSegment = 0xFFFFFFFFu;
}

void CSSAnimationInstance::computeValues(uint16_t lo, uint16_t hi, double e) {
    valueCount = 0;
    const ComputedStyle &a = stopStyles[lo], &b = stopStyles[hi];
    for (uint8_t i = 0; i < propertyCount; ++i) {
        const PropertyID p = properties[i].property;
        Slot& slot = values[valueCount++];
        slot.property = p;
        slot.kind = properties[i].kind;
        if (slot.kind == kValueShadowList) {
            if (!shadowBuffer) shadowBuffer = std::make_unique<AnimatableShadowBuffer>();
            AnimatableShadowBuffer& buffer = *shadowBuffer;
            // The end lists are copied only when the segment changes; within a segment just the
            // blend is redone.
            if (buffer.lastFromStop != lo || buffer.lastToStop != hi) {
                buffer.fromCount = snapshotShadows(a, buffer.fromLayers);
                buffer.toCount = snapshotShadows(b, buffer.toLayers);
                buffer.lastFromStop = lo, buffer.lastToStop = hi;
            }
            lerpShadows(buffer, e);
        } else if (slot.kind == kValueFloat) {
            double va = readFloat(a, p), vb = readFloat(b, p);
            const bool pa = readFloatPercent(a, p), pb = readFloatPercent(b, p);
            slot.percent = pb;
            // Mixed units are brought to plain lengths first. From 50% to 20 with a base of 200,
            // the ends become 100 and 20, and halfway the result is 60 with the percent flag off.
            if (pa != pb) {
                const float base = percentBaseDip(widget, CSSTransitionTarget(target), p, &b);
                if (base > 0) {
                    if (pa) va *= 0.01 * base;
                    if (pb) vb *= 0.01 * base;
                    slot.percent = 0;
                }
            }
            // Equal ends skip the arithmetic, since subtracting two equal infinities would give
            // NaN.
            slot.value = va == vb ? float(va) : float(va + (vb - va) * e);
        } else {
            const qk::Color ca = readColor(a, p), cb = readColor(b, p);
            slot.color = ca == cb ? ca : lerpColor(ca, cb, e);
        }
    }
}

void CSSAnimationInstance::onAnimationUpdate(double x) {
    if (!keyframes || stopCount == 0 || finished) return;
    const double now = ZRSystem::getRenderTime();
    // A hidden widget's animation takes itself out of the manager and remembers its play time. The
    // owner's flag lets the next paint bring it back through resumeSuspended.
    if (!shownChain(widget)) {
        if (!suspended && !paused) {
            suspended = 1;
            elapsed = now - startTime;
            leaveManager(*this);
            if (owner) owner->hasSuspended = 1;
        }
        return;
    }
    // During the delay only a backwards fill may show the first frame. Paused instances skip the
    // test because their startTime isn't kept current.
    if (!paused && now < startTime && fillMode != kFillBackwards && fillMode != kFillBoth) {
        contributing = 0;
        valueCount = 0;
        return;
    }
    contributing = 1;
    uint32_t iteration = 0;
    double p = 0;
    if (iterationDuration <= 0) {
        if (x < 1) {
            contributing = 0;
            valueCount = 0;
            return;
        }
        p = 1;
        finished = reachedEnd = 1;
        contributing = fillsForwards;
    } else {
        // f counts iterations played so far: 5 s of activity at x = 0.5 with 2 s iterations gives
        // 1.25, which is iteration 1 at p = 0.25.
        const double f = activeDuration * x / iterationDuration;
        const bool finite = iterationCount != kInfiniteIterations;
        // At the end the position must be the last one shown, not the start of another iteration.
        // A count of 768 (three) ends in iteration 2 at p = 1, while 640 (two and a half) ends in
        // iteration 2 at p = 0.5. A count of zero stays at the very beginning.
        if (finite && f >= double(iterationCount) / 256) {
            const uint32_t whole = iterationCount >> 8;
            const double part = double(iterationCount & 255) / 256;
            if (iterationCount == 0) {
                iteration = 0, p = 0;
            } else if (part > 0) {
                iteration = whole, p = part;
            } else {
                iteration = whole ? whole - 1 : 0, p = 1;
            }
            finished = reachedEnd = 1;
            contributing = fillMode == kFillForwards || fillMode == kFillBoth;
        } else {
            iteration = uint32_t(std::floor(f));
            p = f - std::floor(f);
        }
    }
    const bool odd = iteration & 1;
    // Direction 1 runs every iteration backwards, 2 the odd ones and 3 the even ones. With
    // direction 2, iteration 1 at p = 0.25 gives m = 0.75.
    const double m = direction == 1 ? 1 - p : direction == 2 ? (odd ? 1 - p : p) : direction == 3 ? (odd ? p : 1 - p) : p;
    // t becomes the first stop at or after m, and the segment runs from the stop before it. With
    // stops at 0, 0.25 and 1, m = 0.4 gives t = 2, so lo = 1, hi = 2 and a fraction of 0.15 / 0.75
    // = 0.2.
    uint16_t t = stopCount;
    if (m <= offsetOf(0)) {
        t = 0;
    } else {
        for (uint16_t s = 1; s < stopCount; ++s)
            if (m <= offsetOf(s)) {
                t = s;
                break;
            }
    }
    // Where several stops share an offset, the last one wins. With stops at 0, 0.5, 0.5 and 1, m =
    // 0.5 moves t from 1 to 2; the segment then has no length, and its fraction of 1 shows stop 2.
    if (t < stopCount && m == offsetOf(t))
        while (t + 1 < stopCount && offsetOf(t + 1) == offsetOf(t))
            ++t;
    uint16_t lo = uint16_t(t > 0 ? t - 1 : 0);
    uint16_t hi = std::min<uint16_t>(t, uint16_t(stopCount - 1));
    if (lo == hi && lo + 1 < stopCount) hi = uint16_t(lo + 1);
    const double span = offsetOf(hi) - offsetOf(lo);
    const double fraction = std::clamp(offsetOf(lo) < offsetOf(hi) ? (m - offsetOf(lo)) / span : 1.0, 0.0, 1.0);
    // Easing works on each segment separately, not on the whole iteration. The lower stop's own
    // timing function takes precedence over that of the animation.
    const StopTiming& own = stopTimings[lo];
    const double e = own.hasTimingFunction
                         ? remapEasingPreset(EasingKind(own.easingKind), own.easingPreset,
                                             StepsPosition(own.stepsPosition), own.steps, own.x1, own.y1, own.x2,
                                             own.y2, fraction)
                         : remapEasingPreset(EasingKind(easingKind), easingPreset, StepsPosition(stepsPosition),
                                             steps, x1, y1, x2, y2, fraction);
    const uint32_t segment = uint32_t(lo) << 16 | hi;
    // Frames that change nothing, such as those within one step of a stepped easing, are neither
    // computed nor repainted. The final frame is exempt: contributing may just have been turned
    // off, and the widget must repaint to lose the old values.
    if (!reachedEnd) {
        if (segment == lastSegment && e == lastEased) return;
        lastSegment = segment;
        lastEased = e;
    }
    computeValues(lo, hi, e);
    if (widget) widget->invalidate();
    // A filling animation needs no more updates, so it leaves the manager but stays in its owner's
    // list with its last values.
    if (reachedEnd && fillsForwards) {
        leaveManager(*this);
        releaseStopStyles();
    }
}

void CSSAnimationInstance::onAnimationStop(bool) {
    // Paused and suspended instances are out of the manager only for a while and must stay listed
    // with their owner.
    if (paused || suspended) return;
    if (widget) widget->invalidate();
    // An instance that fills forwards stays listed after its end; others are unlinked here, so
    // their values no longer reach the style.
    if (owner && !(fillsForwards && reachedEnd)) owner->onInstanceStopped(this);
}

void CSSAnimationInstance::applyTo(ComputedStyle& style, CSSTransitionTarget t) const {
    if (t != target || !contributing) return;
    for (uint8_t i = 0; i < valueCount; ++i) {
        const Slot& s = values[i];
        if (s.kind == kValueShadowList) {
            if (shadowBuffer && shadowBuffer->outCount != 0) {
                // The style borrows this instance's layers. The pointer is valid only while the
                // instance lives, and the next update rewrites the layers in place.
                style.boxShadows = shadowBuffer->outLayers;
                style.boxShadowCount = shadowBuffer->outCount;
            }
        } else if (s.kind == kValueFloat) {
            writeFloat(style, s.property, s.value);
            writeFloatPercent(style, s.property, s.percent != 0);
        } else {
            writeColor(style, s.property, s.color);
        }
    }
}

// Has to mirror applyTo: it tells whether applying the stored values would alter the style,
// without writing to it.
bool CSSAnimationInstance::changes(const ComputedStyle& style, CSSTransitionTarget t) const {
    if (t != target || !contributing) return false;
    for (uint8_t i = 0; i < valueCount; ++i) {
        const Slot& s = values[i];
        if (s.kind == kValueShadowList) {
            if (!shadowBuffer || shadowBuffer->outCount == 0) continue;
            if (style.boxShadowCount != shadowBuffer->outCount || !style.boxShadows) return true;
            // The counts are known to match here, so swapping the layer pointer in a copy is
            // enough for the comparison.
            ComputedStyle shown = style;
            shown.boxShadows = shadowBuffer->outLayers;
            if (!shadowsEqual(style, shown)) return true;
        } else if (s.kind == kValueFloat) {
            if (writeFloatWouldChange(style, s.property, s.value, s.percent != 0)) return true;
        } else if (writeColorWouldChange(style, s.property, s.color)) {
            return true;
        }
    }
    return false;
}

void CSSAnimationInstance::setPaused(bool p) {
    if (bool(paused) == p) return;
    paused = p;
    if (!p) {
        if (!finished) restart(*this);
        return;
    }
    // A suspended instance has already left the manager and stored its elapsed time. Recomputing
    // it from startTime would count the hidden period as played.
    if (suspended) {
        suspended = 0;
        return;
    }
    elapsed = ZRSystem::getRenderTime() - startTime;
    leaveManager(*this);
}

void CSSAnimationInstance::setSuspended(bool s) {
    if (bool(suspended) == s) return;
    if (!s) {
        suspended = 0;
        if (!paused && !finished) restart(*this);
        return;
    }
    // Pausing outranks suspension: a paused instance is never marked suspended, so showing the
    // widget again can't set it running.
    if (paused || finished) return;
    suspended = 1;
    elapsed = ZRSystem::getRenderTime() - startTime;
    leaveManager(*this);
    if (owner) owner->hasSuspended = 1;
}

void CSSAnimationInstance::detachFromManager() {
    leaveManager(*this);
}

void CSSAnimationInstance::reattachToManager() {
    restart(*this);
}

// ---- CSSAnimationState ------------------------------------------------------

CSSAnimationState::~CSSAnimationState() {
    cancelAll();
}

CSSAnimationInstance* CSSAnimationState::find(CSSTransitionTarget target, uint32_t name) const {
    for (CSSAnimationInstance* a = instances; a; a = a->next)
        if (a->target == target && a->name == name) return a;
    return nullptr;
}

// The instance is unlinked and loses its owner before the manager aborts it, so a stop callback
// can't reach back into this state. The caller must not use the pointer afterwards.
void CSSAnimationState::cancel(CSSAnimationInstance* instance) {
    onInstanceStopped(instance);
    instance->owner = nullptr;
    AnimationManager::abortOwnedAndDelete(instance);
}

void CSSAnimationState::cancelByName(CSSTransitionTarget target, uint32_t name) {
    if (CSSAnimationInstance* a = find(target, name)) cancel(a);
}

void CSSAnimationState::cancelAll() {
    // Ends because cancel unlinks the head each time.
    while (instances)
        cancel(instances);
}

void CSSAnimationState::applyTo(ComputedStyle& style, CSSTransitionTarget target) const {
    // Later instances write over earlier ones, so the most recently created animation wins a
    // shared property.
    for (const CSSAnimationInstance* a = instances; a; a = a->next)
        a->applyTo(style, target);
}

bool CSSAnimationState::changes(const ComputedStyle& style, CSSTransitionTarget target) const {
    for (const CSSAnimationInstance* a = instances; a; a = a->next)
        if (a->changes(style, target)) return true;
    return false;
}

bool CSSAnimationState::hasContributing() const {
    // Counts an instance as soon as it has properties to animate, even while it is waiting out its
    // delay and writes nothing.
    for (const CSSAnimationInstance* a = instances; a; a = a->next)
        if (a->propertyCount != 0) return true;
    return false;
}

void CSSAnimationState::resumeSuspended() {
    if (!hasSuspended) return;
    // Cleared before the walk, so that an instance suspended again from here on can raise it anew.
    hasSuspended = 0;
    for (CSSAnimationInstance* a = instances; a; a = a->next)
        if (a->suspended) a->setSuspended(false);
}

// Only unlinks the instance and deletes nothing. An instance that isn't in the list does no harm.
void CSSAnimationState::onInstanceStopped(CSSAnimationInstance* instance) {
    for (CSSAnimationInstance** p = &instances; *p; p = &(*p)->next)
        if (*p == instance) {
            *p = instance->next;
            break;
        }
    instance->next = nullptr;
}

void CSSAnimationState::onWidgetDelete(ZRWidget*) {
    stopListening();
    // Gives up the pool slot that holds this state, so no member may be used after this call.
    freeCSSAnimationState(handle);
}

// ---- Entry points -----------------------------------------------------------

uint16_t allocCSSAnimationState(ZRWidget* widget) {
    return states().alloc(widget);
}

void freeCSSAnimationState(uint16_t handle) {
    states().free(handle);
}

CSSAnimationState* getCSSAnimationState(uint16_t handle) {
    return states().get(handle);
}

CSSAnimationState* findCSSAnimationState(const ZRWidget* widget) {
    return states().find(widget);
}

CSSAnimationState* getOrCreateCSSAnimationState(ZRWidget* widget) {
    if (CSSAnimationState* state = findCSSAnimationState(widget)) return state;
    return getCSSAnimationState(allocCSSAnimationState(widget));
}

void startAnimations(ZRWidget* widget, const ComputedStyle* oldStyle, const ComputedStyle* newStyle,
                     CSSTransitionTarget target) {
    if (!widget || !newStyle) return;
    const uint8_t oldCount = oldStyle && oldStyle->animations ? oldStyle->animationCount : 0;
    const uint8_t newCount = newStyle->animations ? newStyle->animationCount : 0;
    // Widgets that have never had animations leave here, before a state is allocated for them.
    if (oldCount == 0 && newCount == 0 && !findCSSAnimationState(widget)) return;
    CSSAnimationState* state = getOrCreateCSSAnimationState(widget);
    if (!state) return;
    for (CSSAnimationInstance* a = state->instances; a;) {
        // Taken before cancel, which clears the link and gives the instance up for deletion.
        CSSAnimationInstance* next = a->next;
        if (a->target == target && !namedIn(newStyle->animations, newCount, a->name)) state->cancel(a);
        a = next;
    }
    for (uint8_t i = 0; i < newCount; ++i) {
        const AnimationSpec& spec = newStyle->animations[i];
        if (spec.name == 0) continue;
        CSSAnimationInstance* existing = state->find(target, spec.name);
        // A running animation, or one holding its end values, goes on undisturbed through style
        // changes and keeps the stops it was built with.
        if (existing && existing->propertyCount != 0) continue;
        if (existing)
            state->cancel(existing);
        else if (oldCount && namedIn(oldStyle->animations, oldCount, spec.name))
            continue; // ended already; it does not restart while its name stays
        kickAnimation(widget, *state, target, spec, *newStyle);
    }
    // Runs after the starts, so that instances kept from earlier styles also follow a changed play
    // state. For the new ones setPaused finds nothing to change.
    for (uint8_t i = 0; i < newCount; ++i) {
        const AnimationSpec& spec = newStyle->animations[i];
        if (spec.name == 0) continue;
        if (CSSAnimationInstance* a = state->find(target, spec.name)) {
            a->playState = spec.playState;
            a->setPaused(spec.playState == 1);
        }
    }
}

void forgetStyleSheetAnimations(const StyleSheet* sheet) {
    // Walks the global list because the sheet's users may belong to any widget. Animations that
    // have ended but still hold their end values are cancelled too.
    for (CSSAnimationInstance* a = s_liveHead; a;) {
        CSSAnimationInstance* next = a->nextLive;
        if (a->sheet == sheet) {
            // The pointers are cleared and the instance marked finished before it is cancelled, so
            // an update arriving in between returns early instead of reading the sheet.
            a->sheet = nullptr;
            a->keyframes = nullptr;
            a->finished = 1;
            if (a->owner)
                a->owner->cancel(a);
            else
                AnimationManager::abortOwnedAndDelete(a);
        }
        a = next;
    }
}

} // namespace zr::css
