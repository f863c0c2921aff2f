#pragma once

#include "zraudio/device/audio_listener.h"
#include "zraudio/dsp/analysis_ring.h"
#include "zraudio/dsp/fft/real_fft.h"
#include "zraudio/dsp/triple_buffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zr {

// What one analysis worker keeps between steps; made afresh at each start.
struct SpectrumAnalysisState {
    std::unique_ptr<dsp::RealFFT> fft;
    std::vector<float> frame;
    std::vector<float> scratch;
    std::vector<float> window;
    int64_t lastPosition = -1;
};

// Magnitude spectra of the first channel of a stream. Samples come in on
// the UI thread (or a registry's audio thread) through onAudioData; a worker
// of its own, running from onAudioStart to onAudioStop, takes the newest N
// samples about thirty times a second and publishes the spectrum in dB
// through the triple buffer, which the UI thread swaps and reads. Settings
// are atomics read once at the start of each step.
class SpectrumAnalyzerProcessor : public AudioListener {
    ZR_TYPED_OBJECT(SpectrumAnalyzerProcessor, AudioListener)

public:
    static constexpr int kMinFFTLength = 4;
    static constexpr int kMaxFFTLength = 65536;

    SpectrumAnalyzerProcessor();
    ~SpectrumAnalyzerProcessor() override;

    void onAudioData(BufferView<float const> const& block, double streamTime, AudioStreamStatus status) override;
    // Stores the rate and (re)starts the worker.
    void onAudioStart(int sampleRate, int numChannels) override;
    // Stops the worker; the ring starts again at index 0.
    void onAudioStop() override;
    void onAudioError(AudioErrorType) override {}

    // Clamped to 4..65536 and rounded down to a power of two.
    void setFFTLength(int n);
    int getFFTLength() const { return fftLength.load(); }
    double getSampleRate() const { return sampleRate.load(); }
    // A frozen analyzer publishes no new spectra.
    void setFreeze(bool on) { freeze.store(on, std::memory_order_release); }
    bool getFreeze() const { return freeze.load(std::memory_order_acquire); }

    // One analysis on the calling thread: true when a spectrum was published.
    bool stepAnalysis(SpectrumAnalysisState& state);
    static void computeSpectrum(FFTResult& result, const float* frame, dsp::RealFFT& fft,
                                std::vector<float>& scratch);

    class ProcessorThread {
    public:
        explicit ProcessorThread(SpectrumAnalyzerProcessor& owner) : processor(owner) {}
        void start();
        void stop();
        bool running();

    private:
        void joinLocked();
        void threadFunc();

        SpectrumAnalyzerProcessor& processor;
        std::mutex mutex;
        std::unique_ptr<std::thread> thread;
        std::atomic<bool> stopFlag{false};
    };

    std::unique_ptr<dsp::AnalysisRing> ring;
    TripleBuffer results;
    std::atomic<double> sampleRate{44100.0};
    std::atomic<int> fftLength{8192};
    std::atomic<double> hopInterval{1.0 / 30.0};
    std::atomic<bool> freeze{false};
    ProcessorThread worker{*this};
};

} // namespace zr
