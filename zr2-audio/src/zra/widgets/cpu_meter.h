#pragma once

#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"

namespace zra {
class PluginInstance;
}

namespace kvui {

// The strip's DSP-load readout ("CPU 42%"), in the alert colour from three
// quarters of the block deadline on. Switches the instance's load
// measurement off when it goes (its creator switches it on).
class CpuMeter : public zr::ZRWidget {
    ZR_TYPED_OBJECT(CpuMeter, zr::ZRWidget)

public:
    CpuMeter() = default;
    ~CpuMeter() override;

    std::string_view cssTypeName() const override { return "CpuMeter"; }
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;

    // Reads the load at most once a second (at once while nothing is shown)
    // and repaints when the shown value or the alert changed; true then.
    bool updateText(double now);
    const char* text() const { return text_; }
    bool alert() const { return alert_; }
    int shownValue() const { return shown; }
    // The font size used for a widget height.
    float fontSizeFor(int height) const;

    zra::PluginInstance* instance = nullptr;
    qk::Color normalColor{0xFFC8D4D8u};
    qk::Color alertColor{0xFF3C50E8u};
    float textSizeFactor = 0.52f;
    float textSize = 0; // > 0 overrides the factor

private:
    char text_[16] = {};
    int shown = -1;
    double lastUpdate = 0;
    bool alert_ = false;
};

} // namespace kvui
