#pragma once

#include "qk/math/color.h"
#include "zr/runtime/animation_manager.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_interpolation.h"
#include "zr/styling/css_paint/css_transition.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zr {
class ZRWidget;
} // namespace zr

namespace zr::css {

class CSSAnimationState;

// A running @keyframes animation of one box. Each frame maps the play time
// to an iteration and direction, finds the two stops around it, eases the
// fraction between them and keeps the interpolated values of at most
// kMaxCached properties.
class CSSAnimationInstance : public AnimationObject {
    ZR_TYPED_OBJECT(CSSAnimationInstance, AnimationObject)

public:
    static constexpr uint8_t kMaxCached = 16;

    CSSAnimationInstance();
    ~CSSAnimationInstance() override;

    void applyTo(ComputedStyle& style, CSSTransitionTarget target) const;
    bool changes(const ComputedStyle& style, CSSTransitionTarget target) const;
    void setPaused(bool paused);
    void setSuspended(bool suspended);
    void detachFromManager();
    void reattachToManager();
    void releaseStopStyles();
    void onAnimationStart() override;
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    struct Slot {
        PropertyID property = kPropertyCount;
        PropertyValueKind kind = kValueColor;
        uint8_t percent = 0;
        qk::Color color;
        float value = 0;
    };
    // What one stop knows of its keyframe: offset and own timing function.
    struct StopTiming {
        float offset = 0;
        uint8_t hasTimingFunction = 0;
        uint8_t easingKind = 0, easingPreset = 0, stepsPosition = 1;
        uint16_t steps = 0;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };

    CSSAnimationState* owner = nullptr;
    CSSAnimationInstance* next = nullptr;
    ZRWidget* widget = nullptr;
    uint8_t target = 0;
    uint32_t name = 0;
    int32_t duration = 0, delay = 0;
    uint32_t iterationCount = 256;
    uint8_t direction = 0, fillMode = 0, playState = 0;
    uint8_t easingPreset = kLinearEasingPreset, easingKind = kEasingCubicBezier, stepsPosition = kJumpEnd;
    uint16_t steps = 0;
    float x1 = 0.25f, y1 = 0.1f, x2 = 0.25f, y2 = 1;
    const StyleSheet* sheet = nullptr;
    const KeyframeRule* keyframes = nullptr;
    std::vector<ComputedStyle> stopStyles;
    std::vector<StopTiming> stopTimings;
    uint16_t stopCount = 0;
    uint8_t implicitFrom = 0, implicitTo = 0;
    // Four private shadow layers per stop, when a keyframe sets box-shadow.
    std::vector<ShadowSpec> stopShadowLayers;
    Slot values[kMaxCached];
    uint8_t valueCount = 0;
    std::unique_ptr<AnimatableShadowBuffer> shadowBuffer;
    Slot properties[kMaxCached];
    uint8_t propertyCount = 0;
    double activeDuration = 0;
    double iterationDuration = 0;
    uint8_t contributing = 1;
    uint8_t finished = 0;
    uint8_t reachedEnd = 0;
    uint8_t fillsForwards = 0;
    uint8_t paused = 0, suspended = 0;
    uint32_t lastSegment = 0xFFFFFFFFu;
    double lastEased = 0;
    double elapsed = 0;
    CSSAnimationInstance* prevLive = nullptr;
    CSSAnimationInstance* nextLive = nullptr;

private:
    double offsetOf(uint16_t stop) const;
    void computeValues(uint16_t lo, uint16_t hi, double eased);
};

// The animations of one widget in creation order; freed with its widget.
class CSSAnimationState : public WidgetListener {
public:
    CSSAnimationState() = default;
    ~CSSAnimationState() override;
    CSSAnimationState(const CSSAnimationState&) = delete;
    CSSAnimationState& operator=(const CSSAnimationState&) = delete;

    CSSAnimationInstance* find(CSSTransitionTarget target, uint32_t name) const;
    void cancelByName(CSSTransitionTarget target, uint32_t name);
    void cancelAll();
    void cancel(CSSAnimationInstance* instance);
    void applyTo(ComputedStyle& style, CSSTransitionTarget target) const;
    bool changes(const ComputedStyle& style, CSSTransitionTarget target) const;
    bool hasContributing() const;
    // Called on every paint: resumes what stopped while the widget was hidden.
    void resumeSuspended();
    void onInstanceStopped(CSSAnimationInstance* instance);
    void onWidgetDelete(ZRWidget* widget) override;

    ZRWidget* widget = nullptr;
    CSSAnimationInstance* instances = nullptr;
    uint8_t hasSuspended = 0;
    uint16_t handle = 0xFFFF;
};

// Starts and cancels the animations of one box for a style change.
void startAnimations(ZRWidget* widget, const ComputedStyle* oldStyle, const ComputedStyle* newStyle,
                     CSSTransitionTarget target);

uint16_t allocCSSAnimationState(ZRWidget* widget);
void freeCSSAnimationState(uint16_t handle);
CSSAnimationState* getCSSAnimationState(uint16_t handle);
CSSAnimationState* getOrCreateCSSAnimationState(ZRWidget* widget);
CSSAnimationState* findCSSAnimationState(const ZRWidget* widget);

// Ends every animation whose keyframes the sheet holds.
void forgetStyleSheetAnimations(const StyleSheet* sheet);

} // namespace zr::css
