#pragma once

#include "zraudio/dsp/oscilloscope_processor.h"
#include "zraudio/widgets/audio_visualizer.h"
#include "zraudio/widgets/plot_layer_graticule.h"
#include "zraudio/widgets/plot_layer_phosphor.h"
#include "zraudio/widgets/visualizer_feed.h"
#include "zraudio/widgets/zr_waveform_plot.h"

namespace zr {

class AudioListenerRegistry;

// The live oscilloscope: the newest samples of two channels anchored by a
// sync kind, drawn as a phosphor trace over a 10 by 8 graticule, with manual
// or automatic gain, wheel zoom, freezing and an XY mode.
class ZROscilloscope : public ZRWaveformPlot, public IAudioVisualizer, private VisualizerFeedClient {
    ZR_TYPED_OBJECT(ZROscilloscope, ZRWaveformPlot)
    ZR_IMPLEMENTS_INTERFACE(ZROscilloscope, IAudioVisualizer)

public:
    using SyncKind = OscilloscopeProcessor::SyncKind;
    static constexpr float kMinGain = 0.0625f, kMaxGain = 64.0f;

    ZROscilloscope();
    ~ZROscilloscope() override;

    std::string_view cssTypeName() const override { return "ZROscilloscope"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }
    void setAudioSource(VisualizerAudioSource* source) override { feed.setSource(source); }
    // Audio from a device stream instead, on the audio thread.
    void startListenInput(AudioListenerRegistry& registry) { listenToRegistry(processor, registry, true); }
    void startListenOutput(AudioListenerRegistry& registry) { listenToRegistry(processor, registry, false); }
    void removeFromManager() { processor.removeFromManager(); }

    void setSyncKind(SyncKind kind) { processor.setSyncKind(kind); }
    SyncKind getSyncKind() const { return processor.getSyncKind(); }
    void setViewWindowSeconds(double seconds);
    void setVerticalScale(float gain);
    void setAutoScale(bool on);
    void applyVerticalScale();
    void reconcileScrollOnFreeze();
    void restoreLiveScroll();
    // The anchor the plot would use for a visible width of that many samples.
    double computeSyncCenter(double width) const;
    void feedPhosphorXy();

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> pivot, bool animate, bool& adjusted) override;

    void updatePlot();
    void updateGraticule();
    void updateAutoScale();
    void applyViewWindowZoom();

    OscilloscopeProcessor processor;
    PlotLayerPhosphor phosphor;
    PlotLayerGraticule graticule;
    VisualizerFeed feed;
    uint64_t xyReadIndex = 0;
    double viewWindowSeconds = 0.05;
    uint32_t viewChangeCount = 0;
    int zoomGuard = 0;
    float verticalScale = 1.0f;
    bool autoScale = false;
    float autoGain = 1.0f;
    float autoTarget = 0.9f;
    float autoMinGain = kMinGain, autoMaxGain = kMaxGain;
    float autoAttack = 0.05f, autoRelease = 0.5f;

private:
    void onFeedRestart(double sampleRate) override;
    void onFeedChunk(BufferView<float const> const& chunk) override;
    void showGain(float gain);
    // Keeps the same samples in view while moving the frame shift to base.
    void rebase(int shift, qk::RangeT<double> range);
    bool hasAudio() const { return feed.source != nullptr || processor.registry != nullptr; }
    void feedPhosphor();
};

} // namespace zr
