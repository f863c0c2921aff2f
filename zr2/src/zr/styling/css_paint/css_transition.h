#pragma once

#include "qk/math/color.h"
#include "zr/runtime/animation_manager.h"
#include "zr/styling/css/css_vocabulary.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>

namespace zr {
class ZRWidget;
} // namespace zr

namespace zr::css {

struct ComputedStyle;
struct AnimatableShadowBuffer;
class CSSTransitionState;

// Which box of a widget a transition or animation belongs to.
enum CSSTransitionTarget : uint8_t { kTargetBox = 0, kTargetBefore = 1, kTargetAfter = 2 };

// The colours a widget paints its content with when its style sets none.
struct TransitionVisualFallback {
    qk::Color textColor;
    qk::Color iconColor;
    qk::Color decorationColor;
};

// One property of one box moving from its old to its new value.
class CSSTransitionAnimation : public AnimationObject {
    ZR_TYPED_OBJECT(CSSTransitionAnimation, AnimationObject)

public:
    CSSTransitionAnimation() = default;
    ~CSSTransitionAnimation() override;
    // Recycled through a free list.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    void applyTo(ComputedStyle& style) const;
    void onAnimationStart() override;
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    CSSTransitionState* owner = nullptr;
    CSSTransitionAnimation* next = nullptr;
    uint8_t property = 0;
    uint8_t valueKind = 0;
    uint8_t target = 0;
    // Colours keep their word in the value's bits.
    float fromValue = 0, toValue = 0;
    qk::Color fromColor, toColor;
    float specifiedTo = 0;
    float currentValue = 0;
    qk::Color currentColor;
    AnimatableShadowBuffer* shadows = nullptr;
    uint8_t easingKind = 0, stepsPosition = 1;
    uint16_t steps = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t currentPercent = 0;
    uint8_t hasLastProgress = 0;
    uint8_t reversingStartPercent = 0, specifiedToPercent = 0;
    double lastProgress = 0;
    float reversingStart = 0;
    qk::Color reversingStartColor;
    float shorteningFactor = 1;
};

// The transitions of one widget, newest first, one per (box, property).
// Freed with its widget.
class CSSTransitionState : public WidgetListener {
public:
    CSSTransitionState() = default;
    ~CSSTransitionState() override;
    CSSTransitionState(const CSSTransitionState&) = delete;
    CSSTransitionState& operator=(const CSSTransitionState&) = delete;

    CSSTransitionAnimation* find(CSSTransitionTarget target, PropertyID property) const;
    bool hasTarget(CSSTransitionTarget target) const;
    void cancel(CSSTransitionTarget target, PropertyID property);
    void cancelAll();
    void cancelAllForTarget(CSSTransitionTarget target);
    void invalidateForCancelled(PropertyID property);
    // Writes the current values of the box's transitions into the style.
    void applyTo(ComputedStyle& style, CSSTransitionTarget target) const;
    void onAnimationStopped(CSSTransitionAnimation* animation);
    void onWidgetDelete(ZRWidget* widget) override;

    ZRWidget* widget = nullptr;
    CSSTransitionAnimation* transitions = nullptr;
    uint16_t handle = 0xFFFF;

private:
    void unlink(CSSTransitionAnimation* animation);
    void detachAndAbort(CSSTransitionAnimation* animation);
};

// Starts, reverses, restarts or cancels the transitions of one box for a
// style change. Does nothing when a pointer is null.
void startTransitions(ZRWidget* widget, const ComputedStyle* oldStyle, const ComputedStyle* newStyle,
                      CSSTransitionTarget target, const TransitionVisualFallback& fallback);

uint16_t allocCSSTransitionState(ZRWidget* widget);
void freeCSSTransitionState(uint16_t handle);
CSSTransitionState* getCSSTransitionState(uint16_t handle);
// The widget's state, found or made; null when the pool is full.
CSSTransitionState* getOrCreateCSSTransitionState(ZRWidget* widget);
CSSTransitionState* findCSSTransitionState(const ZRWidget* widget);

AnimationManager* animationManagerFor(const ZRWidget* widget);
// Properties that layout owns on the widget's own box.
bool mainTargetInert(const ZRWidget* widget, PropertyID property);
// The base of a percentage in design units, or -1 when there is none.
float percentBaseDip(const ZRWidget* widget, CSSTransitionTarget target, PropertyID property,
                     const ComputedStyle* style);

} // namespace zr::css
