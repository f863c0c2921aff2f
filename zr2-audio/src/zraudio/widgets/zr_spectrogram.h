#pragma once

#include "qk/math/filter.h"
#include "zraudio/dsp/spectrogram_processor.h"
#include "zraudio/widgets/audio_visualizer.h"
#include "zraudio/widgets/visualizer_feed.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zr {

class AudioListenerRegistry;

// The scrolling spectrogram. Its processor's worker writes 16-bit level rows
// into a pixel ring the widget owns; each frame the new rows go up into a
// ring texture, and a post program maps the visible stretch of it through a
// 256-entry colour scale into an offscreen target, which is what the widget
// paints. Two smoothing filters turn the bursty arrival of rows into steady
// scrolling. Optionally a vertical keyboard runs along the right edge.
// UI thread only; the worker runs from construction to destruction.
class ZRSpectrogram : public ZRWidget, public IAudioVisualizer, private VisualizerFeedClient {
    ZR_TYPED_OBJECT(ZRSpectrogram, ZRWidget)
    ZR_IMPLEMENTS_INTERFACE(ZRSpectrogram, IAudioVisualizer)

public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr int kRingWidth = 2000, kRingRows = 2000;
    static constexpr int kKeyboardUnits = 34;
    static constexpr double kDefaultRowSeconds = 1.0 / 1155.0;

    // Twelve floats, in the order the program declares them.
    struct Uniforms {
        float v0, winFrac, vmin, vrange, tilt, encFloor, encRange, stereo, direction, pad0, pad1, pad2;
    };
    static_assert(sizeof(Uniforms) == 48);

    using SmoothingFilter = qk::Filter<4, 8, double, qk::FilterLerp<double>, double>;

    ZRSpectrogram();
    ~ZRSpectrogram() override;

    ZRValue::Type getSyncType() const override { return ZRValue::Null; }
    void setAudioSource(VisualizerAudioSource* source) override { feed.setSource(source); }
    void startListenInput(AudioListenerRegistry& registry);
    void startListenOutput(AudioListenerRegistry& registry);
    void removeFromManager() { processor.removeFromManager(); }

    void setColormapIndex(int index);
    void setScrollSeconds(double seconds);
    void configureForSampleRate(double rate);

    // Replaces the ring by a zeroed one and makes a texture of its size.
    void createBufferBitmap(int width, int rows);
    void loadColormap();
    // Rows from..to inclusive, only the newest ring-full when more are pending.
    void uploadRows(int64_t from, int64_t to);

    void ensureResources(int width, int height);
    void renderOffscreen();
    // The window's end position in rows, never past the newest row.
    double processPositionFilter(double dt);
    double processPositionFilter(double dt, double now);
    void fillUniforms(Uniforms& u, double position) const;
    // The note under a y inside the padding rect, for the keyboard.
    std::optional<int> noteAtY(int y) const;

    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& rect) override;
    void onResized(qk::Vec2T<int> oldSize) override;

    double displayMin = -120.0;
    double displayRange = 90.0;
    double tiltPerOctave = 0.0;
    double octaveSpan = 0.0;
    bool continuous = true;
    bool stereo = false;
    bool displayFreeze = false;
    bool showKeyboard = false;
    int direction = 0;
    int resetCount = 2;
    double rowSeconds = 0.0;
    double windowFraction = 1.0;
    int64_t newestRow = 0;
    double predictedPosition = 0.0;
    double lastRenderTime = 0.0;
    bool smooth = true;
    std::unique_ptr<uint8_t[]> ring;
    int ringWidth = kRingWidth, ringRows = kRingRows;
    SpectrogramProcessor processor;
    VisualizerFeed feed;
    double scrollSeconds = 0.0;
    double sampleRate = 0.0;
    int colormapIndex = 0;
    uint16_t ringTexture = kNone, colormapTexture = kNone, renderTarget = kNone, postShader = kNone;
    bool postShaderCreated = false;
    int targetWidth = 0, targetHeight = 0;
    SmoothingFilter correctionFilter, positionFilter;
    int64_t wrapOffset = 0;

private:
    void onFeedRestart(double rate) override;
    void onFeedChunk(BufferView<float const> const& chunk) override;
    void reconfigure();
    void uploadPending(int64_t from, int64_t to);
    void paintKeyboard(DrawList* list, const qk::RectT<int>& padding);
};

} // namespace zr
