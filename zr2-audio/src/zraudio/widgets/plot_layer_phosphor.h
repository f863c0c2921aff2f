#pragma once

#include "qk/math/color.h"
#include "qk/math/gradient.h"
#include "qk/math/range.h"
#include "zraudio/widgets/plot_layer.h"

#include <cstdint>
#include <vector>

namespace zr {

// The oscilloscope's trace as a tube shows it: a Gaussian beam swept along
// the signal into a floating-point phosphor image that fades with its
// persistence, normalised to its brightest point, tone-mapped through a
// colour ramp, bloomed, then passed through a screen stage (face, grid,
// curvature, scan lines, vignette, glass, grain, dust). All on the GPU;
// without programs for the renderer's language the layer draws nothing and
// the plot draws its curve instead.
class PlotLayerPhosphor : public PlotLayer {
    ZR_TYPED_OBJECT(PlotLayerPhosphor, PlotLayer)

public:
    static constexpr uint16_t kNone = 0xFFFF;

    struct Screen {
        qk::Color face = qk::Color(0xFF000000u);
        float faceLight = 0.0f;
        float vignette = 0.0f, scanlines = 0.0f, grain = 0.0f, glass = 0.0f, bend = 0.0f, dust = 0.0f;
        bool ink = false;

        bool neutral() const;
    };

    // The block every program but the screen stage reads.
    struct Uniforms {
        float transform[12];
        uint32_t resolution[2];
        float beamRadius, intensity, gamma, decayPerSample;
        uint32_t numSamples;
        float screenDecay, bloom, bloomSize, persistBlur, coverage;
    };
    static_assert(sizeof(Uniforms) == 96);

    struct ScreenUniforms {
        float face[4];
        float resolution[2];
        float time, vignette, scanlines, pitch, grain, glass, gridFlip, bend, dust, ink;
    };
    static_assert(sizeof(ScreenUniforms) == 64);

    PlotLayerPhosphor();
    ~PlotLayerPhosphor() override;

    void paintBackground(DrawList* list, const qk::RectT<int>& rect) override;
    void paintForeground(DrawList* list, const qk::RectT<int>& rect) override;

    void setTraceGradient(int index, qk::Gradient const& gradient);
    qk::Gradient shownTraceGradient(int index) const;
    static qk::Gradient glowGradient(qk::Color c);
    static float stackedValue(float v, int second, qk::RangeT<float> range);
    // One frame: beam, decay, peak, composite, bloom and screen stage.
    void renderOffscreen();
    // Whether the layer can show a trace (its composite path exists).
    bool canRender() const { return compositeTarget != kNone && shaders[kComposite] != kNone; }
    void buildUniforms(Uniforms& u, int width, int height, uint32_t n) const;

    float intensity = 1.0f;
    float gamma = 0.5f;
    float beamWidth = 15.0f;
    float persistence = 0.01f;
    bool autoNormalize = true;
    bool xyMode = false;
    float valueLimit = 1.0f;
    bool frozen = false;
    // Which traces: left, right, their mean, both overlaid, both stacked.
    int channelMode = 0;
    bool bloomEnabled = true;
    float bloom = 0.6f;
    float bloomSize = 24.0f;
    float persistBlur = 0.8f;
    Screen screen;

    std::vector<float> traceValues[2];
    std::vector<float> xyPoints; // x, y pairs
    uint16_t accumulation[2] = {kNone, kNone};
    uint16_t scratch[2] = {kNone, kNone};
    uint16_t compositeTarget = kNone;
    uint16_t screenTarget = kNone;
    bool resourcesCreated = false;
    enum Shader { kDecay, kTimeTrace, kXyTrace, kComposite, kAfterglow, kBloomH, kBloomV, kScreen, kShaderCount };
    uint16_t shaders[kShaderCount] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    uint16_t presented = kNone;
    float time = 0.0f;
    uint16_t gridTexture = kNone;
    uint16_t emptyTexture = kNone;
    uint16_t peakShader = kNone;
    uint16_t waveformBuffer[2] = {kNone, kNone};
    uint16_t peakBuffers[3] = {kNone, kNone, kNone};
    uint32_t frameCounter = 0;
    uint32_t capacity[2] = {4096, 4096};
    uint16_t colorTable = kNone;
    int width = 0, height = 0;
    bool needsClear = false;
    bool rampDirty = true;
    qk::Gradient traceGradient[2];
    bool customGradient[2] = {false, false};

private:
    void ensureResources(int w, int h);
    void createPrograms();
    void destroyPrograms();
    void destroyTargets();
    void loadLut();
    void updatePoints(int columns);
    void uploadWaveform();
    void upload(int index, const std::vector<float>& data);
    void renderTrail(int index, uint16_t shader, uint32_t vertices, const Uniforms& u, bool clear);
    void renderPeak(uint16_t buffer);
    void renderScreen(float dt);
};

} // namespace zr
