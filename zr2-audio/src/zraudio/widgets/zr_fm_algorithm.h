#pragma once

#include "zraudio/widgets/widget_color_cache.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// The routing diagram of a four-operator FM voice: numbered operator boxes
// on a grid, arrows from modulators to what they modulate, the carriers'
// bus with its output arrow and operator 1's feedback loop. Display only:
// the pointer passes through it.
class ZRFmAlgorithm : public ZRWidget {
    ZR_TYPED_OBJECT(ZRFmAlgorithm, ZRWidget)

public:
    // Where the diagram's parts lie in the padding rectangle.
    struct Geometry {
        float cell = 0, x0 = 0, y0 = 0, lineWidth = 0, box = 0;
        int columns = 0;
        float rows = 0;
        float centreX[4] = {}, centreY[4] = {};
        bool valid = false;
    };

    ZRFmAlgorithm();
    ~ZRFmAlgorithm() override;

    std::string_view cssTypeName() const override { return "ZRFmAlgorithm"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    HitStatus getHitStatus(qk::Vec2T<int>, bool) const override { return HitStatus::None; }
    // Keeps the low three bits: 8 shows algorithm 0.
    void setValue(int value) override;
    int getValue() const override { return algorithm; }

    void setFeedback(bool on);
    bool getFeedback() const { return feedback; }
    static int carriers(int algorithm);
    Geometry geometry() const;

private:
    int algorithm = 0;
    bool feedback = true;
    WidgetColorCache colorCache;
    qk::Color carrierFill, modulatorFill, carrierDigit;
};

} // namespace zr
