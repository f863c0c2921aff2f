#pragma once

#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// Shows how a filter type shapes the audible band: gain against a log
// frequency axis, optionally a second curve for modulation, wet/dry
// blending, phase, and a measured spectrum underneath. Takes no input.
class ZRFilterResponse : public ZRWidget {
    ZR_TYPED_OBJECT(ZRFilterResponse, ZRWidget)

public:
    static constexpr int kPoints = 256;
    static constexpr int kTypes = 47;
    static constexpr float kMinDb = -42, kMaxDb = 18;

    ZRFilterResponse();
    ~ZRFilterResponse() override = default;

    // The frequency of point i: 20 Hz times 1000^(i / 255).
    static float pointFrequency(int i);
    static float magnitudeDb(int type, float freq, float cutoff, float resonance, float param);
    static float phaseDegrees(int type, float freq, float cutoff, float resonance, float param);
    static bool hasPhaseResponse(int type);
    static float mixedDb(float db, float mix);

    // Types outside 0..46 are refused.
    void setResponse(float cutoff, float resonance, int filterType, float param);
    void setMix(float mix);
    void setModCutoff(float cutoff);
    void setSpectrum(const float* valuesDb, int count, float maxFreq);
    void regenInto(float cutoff, float* out) const;
    void regenPhase();

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

    qk::Color curveColor{200, 200, 200};
    qk::Color modCurveColor{112, 112, 128};
    qk::Color gridColor{64, 64, 80};
    qk::Color spectrumColor{96, 112, 128, 144};
    float lineWidth = 1.6f;
    float cutoff = -1;
    float resonance = -1;
    int filterType = -1;
    float param = 0.5f;
    float mix = 1;
    bool responseValid = false;
    float modCutoff = -1;
    bool modValid = false;
    float magnitudes[kPoints] = {};
    float modMagnitudes[kPoints] = {};
    int displayMode = 0;
    bool phaseValid = false;
    float phases[kPoints] = {};
    bool spectrumValid = false;
    float spectrum[kPoints] = {};

private:
    void paintGrid(DrawList* list, const qk::RectT<int>& plot) const;
    void paintSpectrum(DrawList* list, const qk::RectT<int>& plot) const;
    void paintPhase(DrawList* list, const qk::RectT<int>& plot, float width) const;
};

} // namespace zr
