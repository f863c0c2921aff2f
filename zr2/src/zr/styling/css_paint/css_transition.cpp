/*
 * Starts, redirects and cancels CSS transitions when a widget's computed style changes.
 * startTransitions compares the old style with the new, and kickAnimation sets up one animation
 * per target and property in the widget's pooled CSSTransitionState. The animation manager then
 * drives onAnimationUpdate, which stores the current value and invalidates the widget; applyTo
 * later writes that value over a ComputedStyle. A finished animation unlinks itself, while a
 * cancelled one is detached and deleted. Animations and shadow buffers are recycled through two
 * free lists.
 */
#include "zr/styling/css_paint/css_transition.h"

#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_interpolation.h"
#include "zr/styling/css_paint/css_widget_state_pool.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace zr::css {

namespace {

// Released objects kept for reuse; the link is the object's first word.
struct FreeList {
    // Blocks in one list must all have the same size, since pop ignores size whenever it has a
    // block to reuse. They go back to the heap only when the list itself is destroyed.
    void* head = nullptr;
    ~FreeList() {
        while (head) {
            void* next = *static_cast<void**>(head);
            ::operator delete(head);
            head = next;
        }
    }
    void* pop(size_t size) {
        if (!head) return ::operator new(size);
        void* p = head;
        head = *static_cast<void**>(p);
        return p;
    }
    // The object must already be destroyed, because the link overwrites its first word.
    void push(void* p) {
        *static_cast<void**>(p) = head;
        head = p;
    }
};

FreeList s_transitionFreeList;
FreeList s_shadowFreeList;

AnimatableShadowBuffer* allocShadowData() {
    return ::new (s_shadowFreeList.pop(sizeof(AnimatableShadowBuffer))) AnimatableShadowBuffer();
}

void releaseShadowData(AnimatableShadowBuffer* buffer) {
    if (!buffer) return;
    buffer->~AnimatableShadowBuffer();
    s_shadowFreeList.push(buffer);
}

// Built on first use, normally after the free lists above, so at exit it is destroyed before them
// and they can still take back blocks.
WidgetStatePool<CSSTransitionState>& states() {
    static WidgetStatePool<CSSTransitionState> pool;
    return pool;
}

// The last "all" comparison, reused while the same two styles come again.
struct AllMemo {
    bool valid = false;
    uint8_t oldStyle[kComputedStyleContentSize];
    uint8_t newStyle[kComputedStyleContentSize];
    TransitionVisualFallback fallback;
    PropertyID list[64];
    uint8_t count = 0;
};

AllMemo s_allMemo;

// The transform shorthand stands for all of these, both when transitions are started and when
// covered checks a running one.
constexpr PropertyID kTransformParts[] = {kTransform, kTranslateX, kTranslateY, kScaleX,
                                          kScaleY,    kSkewX,      kSkewY};

bool isTransformPart(PropertyID p) {
    return std::find(std::begin(kTransformParts), std::end(kTransformParts), p) != std::end(kTransformParts);
}

bool covered(const ComputedStyle& style, PropertyID p) {
    for (uint8_t i = 0; i < style.transitionCount; ++i) {
        const uint8_t named = style.transitions[i].property;
        if (named == p || named == kAll || (named == kTransform && isTransformPart(p))) return true;
    }
    return false;
}

qk::Color contentColor(const ComputedStyle& s, PropertyID p, const TransitionVisualFallback& fb) {
    if (p == kColor) return s.colorExplicit ? s.color : fb.textColor;
    if (p == kIconColor) return s.iconColorExplicit ? s.iconColor : fb.iconColor;
    if (p == kTextDecorationColor)
        return (s.textDecoration & kTextDecorationLineBits) != 0 ? s.textDecorationColor : fb.decorationColor;
    return readColor(s, p);
}

// oldColor and newColor are written only for colours. For floats a change of unit alone counts, so
// 50 px and 50% differ although the numbers match.
bool transitionValueDiffers(PropertyID p, PropertyValueKind kind, const ComputedStyle& oldS,
                            const ComputedStyle& newS, const TransitionVisualFallback& fb, qk::Color& oldColor,
                            qk::Color& newColor) {
    switch (kind) {
    case kValueShadowList:
        return !shadowsEqual(oldS, newS);
    case kValueFloat:
        return readFloat(oldS, p) != readFloat(newS, p) || readFloatPercent(oldS, p) != readFloatPercent(newS, p);
    case kValueColor:
        oldColor = contentColor(oldS, p, fb);
        newColor = contentColor(newS, p, fb);
        return oldColor != newColor;
    default:
        return false;
    }
}

// Keeps at most one animation per target and property: a running one is redirected from its
// current value instead of being joined by a second. Where a changed value cannot or need not be
// animated, the running one is cancelled and the new style applies directly.
void kickAnimation(ZRWidget* widget, CSSTransitionState& state, CSSTransitionTarget target, PropertyID property,
                   const ComputedStyle& oldS, const ComputedStyle& newS, const TransitionSpec& spec,
                   const TransitionVisualFallback& fb) {
    const PropertyValueKind kind = animatableKind(property);
    if (target == kTargetBox && mainTargetInert(widget, property)) return;
    qk::Color oldColor, newColor;
    if (!transitionValueDiffers(property, kind, oldS, newS, fb, oldColor, newColor)) return;
    const int32_t duration = std::max(spec.durationMs, 0);
    // Widened to 64 bits so the sum cannot overflow. A duration of 200 ms with a delay of -200 ms
    // sums to 0, so the change takes effect at once.
    if (int64_t(duration) + spec.delayMs <= 0) {
        state.cancel(target, property);
        return;
    }
    const float oldV = readFloat(oldS, property), newV = readFloat(newS, property);
    const bool oldP = readFloatPercent(oldS, property), newP = readFloatPercent(newS, property);
    if (kind == kValueShadowList && (!shadowsInterpolable(oldS) || !shadowsInterpolable(newS))) {
        state.cancel(target, property);
        return;
    }
    CSSTransitionAnimation* r = state.find(target, property);
    const bool isNew = r == nullptr;
    bool reversal = false;
    float factor = 1;
    if (isNew) {
        r = new CSSTransitionAnimation;
        r->owner = &state;
        r->property = property;
        r->valueKind = kind;
        r->target = target;
    } else {
        if (kind == kValueColor) {
            // The running colour has already reached the new one, so nothing is left to animate.
            if (r->currentColor == newColor) {
                state.cancel(target, property);
                return;
            }
            reversal = newColor == r->reversingStartColor;
        } else if (kind == kValueFloat) {
            if (r->currentValue == newV && (r->currentPercent != 0) == newP) {
                state.cancel(target, property);
                return;
            }
            reversal = newV == r->reversingStart && (r->reversingStartPercent != 0) == newP;
        }
        // Going back to where the run began is shortened to the distance covered. Reversed at
        // progress 0.25 with factor 1, a 200 ms transition returns in 50 ms. Reversed again at
        // 0.5, the factor is 0.5 * 0.25 + 0.75 = 0.875.
        if (reversal) {
            const double p = r->hasLastProgress ? r->lastProgress : 0.0;
            const double f = r->shorteningFactor;
            factor = float(std::min(std::fabs(p * f + (1 - f)), 1.0));
            if (factor <= 0) {
                state.cancel(target, property);
                return;
            }
        }
        // Restarted below: leave the running list without a stop notice.
        if (qk::LinkList* running = r->getList()) running->remove(r);
    }
    r->shorteningFactor = factor;
    if (kind == kValueColor) {
        const qk::Color start = isNew ? oldColor : r->currentColor;
        // On a reversal the old end becomes the value a further reversal would return to, so it
        // must be read before toColor is overwritten.
        r->reversingStartColor = reversal ? r->toColor : start;
        r->fromColor = r->currentColor = start;
        r->toColor = newColor;
    } else if (kind == kValueFloat) {
        if (reversal) {
            r->reversingStart = r->specifiedTo;
            r->reversingStartPercent = r->specifiedToPercent;
        } else if (isNew) {
            r->reversingStart = oldV;
            r->reversingStartPercent = oldP;
        } else if (newV != r->specifiedTo || newP != (r->specifiedToPercent != 0)) {
            // Reached only when the end value changes; the same end again keeps the earlier
            // reversing start.
            r->reversingStart = r->currentValue;
            r->reversingStartPercent = r->currentPercent;
        }
        // Kept in the style's own unit, as toValue may be converted to pixels below and could then
        // no longer be matched against a later style.
        r->specifiedTo = newV;
        r->specifiedToPercent = newP;
        const float start = isNew ? oldV : r->currentValue;
        const bool startP = isNew ? oldP : r->currentPercent != 0;
        r->fromValue = r->currentValue = start;
        r->toValue = newV;
        r->currentPercent = startP;
        if (startP != newP) {
            // Mixed units: both ends in pixels when the percentage has a base.
            const float base = percentBaseDip(widget, target, property, &newS);
            // From 20 px to 50% with a base of 80, toValue becomes 40 and the run goes from 20 to
            // 40 in pixels. A base of -1 means none is known.
            if (base >= 0) {
                if (startP) r->fromValue *= 0.01f * base;
                if (newP) r->toValue *= 0.01f * base;
                r->currentValue = r->fromValue;
                r->currentPercent = 0;
            }
        }
    } else if (kind == kValueShadowList) {
        if (!r->shadows) r->shadows = allocShadowData();
        AnimatableShadowBuffer& b = *r->shadows;
        // A new run starts from the old style's shadows, a redirected one from the blended layers
        // last produced, so the shadows do not jump.
        if (isNew) {
            b.fromCount = snapshotShadows(oldS, b.fromLayers);
        } else {
            std::copy(b.outLayers, b.outLayers + b.outCount, b.fromLayers);
            b.fromCount = b.outCount;
        }
        b.toCount = snapshotShadows(newS, b.toLayers);
        // Seeds the output with the start layers, so applyTo has something valid to hand out
        // before the first update arrives.
        std::copy(b.fromLayers, b.fromLayers + b.fromCount, b.outLayers);
        b.outCount = b.fromCount;
    }
    // A redirected animation is still in the state's list; linking it a second time would close
    // the list into a loop.
    if (isNew) {
        r->next = state.transitions;
        state.transitions = r;
    }
    r->easingKind = spec.easingKind;
    r->stepsPosition = spec.stepsPosition;
    r->steps = spec.stepCount;
    r->x1 = spec.x1, r->y1 = spec.y1, r->x2 = spec.x2, r->y2 = spec.y2;
    // Only presets are passed to the manager as an easing. The other kinds run linear there and
    // get their shape from remapEasing in onAnimationUpdate.
    qk::Easing easing = spec.easingKind == kEasingPreset ? qk::Easing(spec.easingPreset) : qk::Easing::Linear;
    double seconds, delay;
    if (spec.durationMs >= 1) {
        seconds = duration / 1000.0 * factor;
        // A shortened reversal scales a negative delay as well, so it skips the same share of the
        // run: at factor 0.5, 200 ms with -100 ms becomes 100 ms with -50 ms. Positive delays are
        // kept whole.
        delay = spec.delayMs / 1000.0 * (spec.delayMs < 0 ? factor : 1.0);
    } else {
        // Only a delay: hold the old value, then jump.
        r->easingKind = kEasingSteps, r->stepsPosition = kJumpEnd, r->steps = 1;
        easing = qk::Easing::Linear;
        seconds = spec.delayMs / 1000.0 * factor;
        delay = 0;
    }
    // Lets the first update through even if it yields the same progress as the last one of the
    // previous run.
    r->hasLastProgress = 0;
    if (AnimationManager* manager = animationManagerFor(widget))
        manager->startAnimation(r, easing, seconds, AnimationTimeStart::AfterDelay, delay);
}

// Expands the all keyword into the properties whose values differ. Finding them means reading
// through the animatable properties, so the result is memoised for widgets that go through the
// same style change one after another.
void kickAll(ZRWidget* widget, CSSTransitionState& state, CSSTransitionTarget target, const ComputedStyle& oldS,
             const ComputedStyle& newS, const TransitionSpec& spec, const TransitionVisualFallback& fb) {
    if (oldS.contentEquals(newS)) return;
    AllMemo& memo = s_allMemo;
    const bool same = memo.valid && std::memcmp(memo.oldStyle, &oldS, kComputedStyleContentSize) == 0 &&
                      std::memcmp(memo.newStyle, &newS, kComputedStyleContentSize) == 0 &&
                      std::memcmp(&memo.fallback, &fb, sizeof(fb)) == 0;
    if (!same) {
        memo.count = 0;
        for (PropertyID p : animatableProperties()) {
            qk::Color a, b;
            if (memo.count < 64 && transitionValueDiffers(p, animatableKind(p), oldS, newS, fb, a, b))
                memo.list[memo.count++] = p;
        }
        std::memcpy(memo.oldStyle, &oldS, kComputedStyleContentSize);
        std::memcpy(memo.newStyle, &newS, kComputedStyleContentSize);
        memo.fallback = fb;
        memo.valid = true;
    }
    // The memo may be rebuilt by nothing below, but copy the list anyway.
    PropertyID list[64];
    const uint8_t count = memo.count;
    std::copy(memo.list, memo.list + count, list);
    for (uint8_t i = 0; i < count; ++i)
        kickAnimation(widget, state, target, list[i], oldS, newS, spec, fb);
}

} // namespace

// ---- CSSTransitionAnimation -------------------------------------------------

CSSTransitionAnimation::~CSSTransitionAnimation() {
    releaseShadowData(shadows);
}

void* CSSTransitionAnimation::operator new(size_t size) {
    return s_transitionFreeList.pop(std::max(size, sizeof(CSSTransitionAnimation)));
}

void CSSTransitionAnimation::operator delete(void* p) {
    if (p) s_transitionFreeList.push(p);
}

void CSSTransitionAnimation::applyTo(ComputedStyle& style) const {
    switch (valueKind) {
    case kValueColor:
        writeColor(style, PropertyID(property), currentColor);
        break;
    case kValueFloat:
        writeFloat(style, PropertyID(property), currentValue);
        writeFloatPercent(style, PropertyID(property), currentPercent != 0);
        break;
    case kValueShadowList:
        if (shadows) {
            // The style borrows the animation's layers rather than copying them, so its shadows
            // must not be read once the animation is gone.
            style.boxShadows = shadows->outLayers;
            style.boxShadowCount = shadows->outCount;
        }
        break;
    default:
        break;
    }
}

void CSSTransitionAnimation::onAnimationStart() {
    hasLastProgress = 0;
}

void CSSTransitionAnimation::onAnimationUpdate(double progress) {
    // Before startTime the progress is held at 0, so the start value stays in place during the
    // delay.
    const double eased = ZRSystem::getRenderTime() < startTime
                             ? 0.0
                             : remapEasing(EasingKind(easingKind), StepsPosition(stepsPosition), steps, x1, y1, x2,
                                           y2, progress);
    // Step easings give the same result for many frames in a row, and those frames need neither a
    // new value nor a repaint.
    if (hasLastProgress && eased == lastProgress) return;
    lastProgress = eased;
    hasLastProgress = 1;
    switch (valueKind) {
    case kValueColor:
        currentColor = lerpColor(fromColor, toColor, eased);
        break;
    case kValueFloat:
        // From 10 to 30 at 0.25 gives 15. Progress is not clamped here, so an eased value above 1
        // carries the result past the end value.
        currentValue = float(double(fromValue) + (double(toValue) - double(fromValue)) * eased);
        break;
    case kValueShadowList:
        if (shadows) lerpShadows(*shadows, eased);
        break;
    default:
        break;
    }
    if (owner && owner->widget) {
        if (property == kFontSize)
            owner->widget->invalidateCSS();
        else
            owner->widget->invalidate();
    }
}

void CSSTransitionAnimation::onAnimationStop(bool) {
    // detachAndAbort clears owner first, so an animation stopped that way leaves here without
    // touching the state it no longer belongs to.
    if (!owner) return;
    if (owner->widget) owner->widget->invalidate();
    owner->onAnimationStopped(this);
}

// ---- CSSTransitionState -----------------------------------------------------

CSSTransitionState::~CSSTransitionState() {
    cancelAll();
}

CSSTransitionAnimation* CSSTransitionState::find(CSSTransitionTarget target, PropertyID property) const {
    for (CSSTransitionAnimation* a = transitions; a; a = a->next)
        if (a->target == target && a->property == property) return a;
    return nullptr;
}

bool CSSTransitionState::hasTarget(CSSTransitionTarget target) const {
    for (CSSTransitionAnimation* a = transitions; a; a = a->next)
        if (a->target == target) return true;
    return false;
}

void CSSTransitionState::unlink(CSSTransitionAnimation* animation) {
    for (CSSTransitionAnimation** p = &transitions; *p; p = &(*p)->next)
        if (*p == animation) {
            *p = animation->next;
            break;
        }
    animation->next = nullptr;
}

void CSSTransitionState::detachAndAbort(CSSTransitionAnimation* animation) {
    // Both links are cut before the abort deletes the animation: the list must not keep a dangling
    // entry, and a stop callback must not find its way back to this state.
    unlink(animation);
    animation->owner = nullptr;
    AnimationManager::abortOwnedAndDelete(animation);
}

void CSSTransitionState::cancel(CSSTransitionTarget target, PropertyID property) {
    CSSTransitionAnimation* a = find(target, property);
    if (!a) return;
    detachAndAbort(a);
    invalidateForCancelled(property);
}

void CSSTransitionState::cancelAll() {
    while (transitions)
        detachAndAbort(transitions);
}

void CSSTransitionState::cancelAllForTarget(CSSTransitionTarget target) {
    for (CSSTransitionAnimation* a = transitions; a;) {
        // The abort deletes a, so its successor and its property have to be read beforehand.
        CSSTransitionAnimation* next = a->next;
        if (a->target == target) {
            const PropertyID property = PropertyID(a->property);
            detachAndAbort(a);
            invalidateForCancelled(property);
        }
        a = next;
    }
}

void CSSTransitionState::invalidateForCancelled(PropertyID property) {
    if (property == kFontSize && widget) widget->invalidateCSS();
}

void CSSTransitionState::applyTo(ComputedStyle& style, CSSTransitionTarget target) const {
    for (const CSSTransitionAnimation* a = transitions; a; a = a->next)
        if (a->target == target) a->applyTo(style);
}

void CSSTransitionState::onAnimationStopped(CSSTransitionAnimation* animation) {
    unlink(animation);
}

void CSSTransitionState::onWidgetDelete(ZRWidget*) {
    // Listening has to end first, because freeing the handle gives up this very state; no member
    // may be used after that.
    stopListening();
    freeCSSTransitionState(handle);
}

// ---- Pool and widget queries ----------------------------------------------

uint16_t allocCSSTransitionState(ZRWidget* widget) {
    return states().alloc(widget);
}

void freeCSSTransitionState(uint16_t handle) {
    states().free(handle);
}

CSSTransitionState* getCSSTransitionState(uint16_t handle) {
    return states().get(handle);
}

CSSTransitionState* findCSSTransitionState(const ZRWidget* widget) {
    return states().find(widget);
}

CSSTransitionState* getOrCreateCSSTransitionState(ZRWidget* widget) {
    if (CSSTransitionState* state = findCSSTransitionState(widget)) return state;
    return getCSSTransitionState(allocCSSTransitionState(widget));
}

AnimationManager* animationManagerFor(const ZRWidget*) {
    return AnimationManager::currentOrNull();
}

// Tells which properties are not animated on the widget's own box: sizes in every case, offsets
// unless its current style is position relative. A widget without a current style counts as inert
// for offsets.
bool mainTargetInert(const ZRWidget* widget, PropertyID property) {
    switch (property) {
    case kMinWidth:
    case kMinHeight:
    case kMaxWidth:
    case kMaxHeight:
    case kWidth:
    case kHeight:
        return true;
    case kTop:
    case kLeft:
    case kRight:
    case kBottom: {
        const ComputedStyle* style = widget ? widget->cssCurrentStyle() : nullptr;
        return !style || style->position != kKwRelative;
    }
    default:
        return false;
    }
}

// Gives the length that 100% stands for, in unscaled units, or -1 when there is none. A base of
// zero counts as none too.
float percentBaseDip(const ZRWidget* widget, CSSTransitionTarget target, PropertyID property,
                     const ComputedStyle* style) {
    if (!widget) return -1;
    float w = float(widget->getRect().w), h = float(widget->getRect().h);
    if (target == kTargetBox) {
        const qk::EdgeInset border = widget->getBorderWidthInset();
        w += float(border.left + border.right);
        h += float(border.top + border.bottom);
    } else if (target == kTargetBefore && !(style && (style->position == kKwAbsolute || style->position == kKwFixed))) {
        // Zero turns into -1 at the end, so a ::before box that is neither absolute nor fixed has
        // no base for horizontal percentages.
        w = 0;
    }
    const ZRWidget* parent = widget->getParent();
    float base = -1;
    switch (property) {
    case kBorderTopLeftRadius:
    case kBorderTopRightRadius:
    case kBorderBottomRightRadius:
    case kBorderBottomLeftRadius:
        if (target == kTargetBox) base = std::min(w, h);
        break;
    case kTransformOriginX:
        if (target == kTargetBox) base = w;
        break;
    case kTransformOriginY:
        if (target == kTargetBox) base = h;
        break;
    case kTop:
    case kBottom:
        // Pseudo-elements are placed within the widget, so its own rect is the base; the widget
        // itself is offset within its parent's padding rect.
        if (target != kTargetBox)
            base = h;
        else if (parent)
            base = float(parent->getPaddingRect().h);
        break;
    case kLeft:
    case kRight:
        if (target != kTargetBox)
            base = w;
        else if (parent)
            base = float(parent->getPaddingRect().w);
        break;
    case kWidth:
        if (target != kTargetBox) base = w;
        break;
    case kHeight:
        if (target != kTargetBox) base = h;
        break;
    default:
        break;
    }
    // Rects are in scaled pixels while style lengths are not: a base of 200 at scale 2 gives 100.
    const float scale = widget->childUIScale();
    return base > 0 && scale > 0 ? base / scale : -1;
}

void startTransitions(ZRWidget* widget, const ComputedStyle* oldStyle, const ComputedStyle* newStyle,
                      CSSTransitionTarget target, const TransitionVisualFallback& fallback) {
    if (!widget || !oldStyle || !newStyle) return;
    CSSTransitionState* existing = findCSSTransitionState(widget);
    const bool any = newStyle->transitionCount != 0 && newStyle->transitions;
    if (!any) {
        if (existing) existing->cancelAllForTarget(target);
        return;
    }
    if (existing)
        for (CSSTransitionAnimation* a = existing->transitions; a;) {
            CSSTransitionAnimation* next = a->next;
            // A running transition lives on only while the new style still names its property,
            // directly or through all or transform.
            if (a->target == target && !covered(*newStyle, PropertyID(a->property)))
                existing->cancel(target, PropertyID(a->property));
            a = next;
        }
    CSSTransitionState* state = existing ? existing : getOrCreateCSSTransitionState(widget);
    if (!state) return;
    // Later entries win: with all followed by opacity, all starts the opacity animation and the
    // second entry then restarts that same animation with its own timing.
    for (uint8_t i = 0; i < newStyle->transitionCount; ++i) {
        const TransitionSpec& spec = newStyle->transitions[i];
        const PropertyID p = PropertyID(spec.property);
        if (p == kAll) {
            kickAll(widget, *state, target, *oldStyle, *newStyle, spec, fallback);
        } else if (p == kTransform) {
            for (PropertyID part : kTransformParts)
                kickAnimation(widget, *state, target, part, *oldStyle, *newStyle, spec, fallback);
        } else if (isAnimatableProperty(p)) {
            kickAnimation(widget, *state, target, p, *oldStyle, *newStyle, spec, fallback);
        }
    }
}

} // namespace zr::css
