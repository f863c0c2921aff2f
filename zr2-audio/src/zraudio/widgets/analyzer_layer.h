#pragma once

#include "qk/math/vec2.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A panel floated over the analyzer stage. Its reveal runs from 0 (hidden:
// transparent, a little smaller and higher, shrunk towards its anchor) to 1
// (shown); fade-only layers change their opacity alone.
class ZRAnalyzerLayer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRAnalyzerLayer, ZRWidget)

public:
    ZRAnalyzerLayer(qk::Vec2T<float> anchor, bool fadeOnly);

    void setReveal(float r);
    float getReveal() const { return reveal; }

    qk::Vec2T<float> anchor;
    float reveal = 0.0f;
    bool fadeOnly = false;
};

// Moves a layer's reveal from one value to another.
class LayerRevealAnimation : public WidgetAnimationObject {
    ZR_TYPED_OBJECT(LayerRevealAnimation, WidgetAnimationObject)

public:
    LayerRevealAnimation(ZRAnalyzerLayer* layer, float from, float to)
        : WidgetAnimationObject(layer), from(from), to(to) {}
    void onAnimationStart() override;
    void onAnimationUpdate(double progress) override;
    void onAnimationStop(bool aborted) override;

    float from, to;
};

// Shows or hides a layer from wherever its reveal stands; a reversal
// half-way takes half the time.
void revealLayer(ZRAnalyzerLayer* layer, bool show, bool animate);

} // namespace zr
