#pragma once

#include "qk/math/range.h"
#include "zraudio/dsp/spectrum_analyzer_processor.h"
#include "zraudio/widgets/audio_visualizer.h"
#include "zraudio/widgets/plot_layer_log_freq_grid.h"
#include "zraudio/widgets/plot_layer_peak_labels.h"
#include "zraudio/widgets/piano_keyboard_layer.h"
#include "zraudio/widgets/visualizer_feed.h"
#include "zraudio/widgets/zr_waveform_plot.h"

#include <cstddef>
#include <vector>

namespace zr {

class AudioListenerRegistry;

// The live spectrum: the analyzer processor's spectra on a logarithmic
// frequency axis in dB, with optional fall-off and peak hold, a tilt in dB
// per octave about middle C, the frequency grid with its crosshair, and on
// request a keyboard strip and labels on the loudest peaks.
// UI thread only; the processor's worker runs from the feed's first valid
// sample rate on and restarts when the rate changes.
class ZRSpectrumAnalyzer : public ZRWaveformPlot, public IAudioVisualizer, private VisualizerFeedClient {
    ZR_TYPED_OBJECT(ZRSpectrumAnalyzer, ZRWaveformPlot)
    ZR_IMPLEMENTS_INTERFACE(ZRSpectrumAnalyzer, IAudioVisualizer)

public:
    ZRSpectrumAnalyzer();
    ~ZRSpectrumAnalyzer() override;

    std::string_view cssTypeName() const override { return "ZRSpectrumAnalyzer"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }
    void setAudioSource(VisualizerAudioSource* source) override { feed.setSource(source); }
    void startListenInput(AudioListenerRegistry& registry) { listenToRegistry(processor, registry, true); }
    void startListenOutput(AudioListenerRegistry& registry) { listenToRegistry(processor, registry, false); }
    void removeFromManager() { processor.removeFromManager(); }

    void setShowPiano(bool on);
    void setPeakLabels(bool on);
    void setMaxPeakLabels(int n);
    void setFalloff(double dbPerSecond);
    void setPeakHold(bool on);
    void setFreqLimits(const qk::RangeT<double>& limits);
    void setTiltDbOct(double dbPerOctave);
    void updateTiltCallback();

    void onProcess(const ProcessProps& props) override;
    void updatePlot();

    // Each bin falls by at most fallDb, never below the live value; a new
    // bin count starts over from the live values.
    static void fallSpectrum(std::vector<float>& state, const float* values, size_t count, float fallDb);
    // The running maximum, restarted from the live values once timer
    // reaches holdTime.
    static void holdPeaks(std::vector<float>& state, float& timer, const float* values, size_t count, float dt,
                          float holdTime);
    // Peaks of the columns' upper values, loudest first; returns how many.
    static int findPeaks(const qk::RangeT<float>* columns, int count, float minLevel, float minProminence,
                         int maxPeaks, int* out);
    // The frequency of the highest bin in [lo, hi], refined between bins.
    static double refinePeakFreq(const float* values, int count, int lo, int hi, double sampleRate);
    // "440 Hz" and "A4" ("-" at or below 0 Hz).
    static void formatPeakLabel(double freq, char* freqOut, size_t freqSize, char* noteOut, size_t noteSize);
    static void formatCrosshairFreqLabel(double freq, char* out, size_t size) {
        PlotLayerLogFreqGrid::formatCrosshairFreqLabel(freq, out, size);
    }

    SpectrumAnalyzerProcessor processor;
    PlotLayerLogFreqGrid grid;
    PianoKeyboardLayer piano;
    PlotLayerPeakLabels peakLabels;
    VisualizerFeed feed;
    double tilt = 0.0;
    qk::RangeT<double> freqLimits{20.0, 24000.0};
    std::vector<float> fallState;
    std::vector<float> holdState;
    float holdTimer = 0.0f;
    bool peakHold = false;
    double falloff = 0.0;
    double holdTime = 4.0;
    double elapsed = 0.0;

private:
    void onFeedRestart(double sampleRate) override;
    void onFeedChunk(BufferView<float const> const& chunk) override;
    bool hasAudio() const { return feed.source != nullptr || processor.registry != nullptr; }

    // Live and held curves side by side, so the plot can show both.
    std::vector<float> plotted;
};

} // namespace zr
