/*
 * Turns one reveal number into a floating panel's opacity, scale and lift, and animates it between
 * hidden and shown. revealLayer stops a running reveal, then either jumps to the target or starts
 * a LayerRevealAnimation, whose callbacks all go through setReveal. The reveal stored in the layer
 * is the shared state, so an interrupted run is picked up where it stood.
 */
#include "zraudio/widgets/analyzer_layer.h"

#include "zr/graphics/font/font.h"
#include "zr/widget/widget_animation_manager.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr double kShowSeconds = 0.22, kHideSeconds = 0.14;
constexpr float kHiddenShrink = 0.08f, kHiddenLiftEm = 0.6f, kMinOpacity = 0.001f;

ZRAnalyzerLayer* layerOf(WidgetAnimationObject& animation) {
    return static_cast<ZRAnalyzerLayer*>(animation.widget);
}

} // namespace

ZRAnalyzerLayer::ZRAnalyzerLayer(qk::Vec2T<float> anchor, bool fadeOnly) : anchor(anchor), fadeOnly(fadeOnly) {
    setOpacity(0.0f);
    setGroupOpacity(true);
}

void ZRAnalyzerLayer::setReveal(float r) {
    reveal = std::clamp(r, 0.0f, 1.0f);
    // Any reveal above 0 keeps an opacity of at least 0.001; only exactly 0 makes the layer fully
    // transparent.
    setOpacity(reveal > 0.0f ? std::max(reveal, kMinOpacity) : 0.0f);
    if (fadeOnly) return;
    FontPtr font = getFont();
    const float fontSize = font ? font->spec.getSize() : 0.0f;
    RenderTransform t;
    // At reveal 0.5 the scale is 0.96 and the lift 0.3 of the font size; without a font there is
    // no lift.
    t.setScale(1.0f - kHiddenShrink * (1.0f - reveal));
    t.setRotation(0.0f);
    t.setTranslation({0.0f, -kHiddenLiftEm * fontSize * (1.0f - reveal)});
    t.setRelativeCenterPoint(anchor);
    setRenderTransform(t);
}

void LayerRevealAnimation::onAnimationStart() {
    layerOf(*this)->setReveal(from);
}

void LayerRevealAnimation::onAnimationUpdate(double progress) {
    layerOf(*this)->setReveal(from + (to - from) * float(progress));
}

void LayerRevealAnimation::onAnimationStop(bool aborted) {
    // An aborted run must not jump to its target, since the next one starts from the current
    // reveal.
    if (!aborted) layerOf(*this)->setReveal(to);
}

void revealLayer(ZRAnalyzerLayer* layer, bool show, bool animate) {
    if (layer == nullptr) return;
    const float from = layer->getReveal();
    if (WidgetAnimationManager* widgets = WidgetAnimationManager::current())
        widgets->abortAnimations(layer, LayerRevealAnimation::staticTypeId());
    layer->setReveal(from);
    const float to = show ? 1.0f : 0.0f;
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (!animate || from == to || manager == nullptr) {
        layer->setReveal(to);
        return;
    }
    // The time shrinks with the distance left: showing from 0.5 takes 0.11 s.
    const double distance = std::abs(double(to - from));
    manager->startAnimation(new LayerRevealAnimation(layer, from, to),
                            show ? qk::Easing::EaseOutCubic : qk::Easing::EaseInQuad,
                            (show ? kShowSeconds : kHideSeconds) * distance, AnimationTimeStart::FirstUpdate);
}

} // namespace zr
