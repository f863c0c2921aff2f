/*
 * The worker polls stepAnalysis, which decides by itself whether enough new samples have arrived,
 * and sleeps briefly when they have not. The analysis state lives on the worker's stack frame, so
 * a restart forgets the last position and rebuilds the transform. The ring's index is put back to
 * 0 only after the worker is joined.
 */
#include "zraudio/dsp/spectrum_analyzer_processor.h"

#include "zraudio/dsp/analysis_window.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

namespace zr {

namespace {

// A floor under hopInterval, so that a tiny or zero setting cannot make the worker analyse at
// every new sample.
constexpr double kMinHopSeconds = 1.0 / 60.0;

} // namespace

SpectrumAnalyzerProcessor::SpectrumAnalyzerProcessor() : ring(std::make_unique<dsp::AnalysisRing>()) {}

// Destroying a std::thread that is still joinable ends the program, so the worker is joined here,
// while the ring and the results it uses still exist.
SpectrumAnalyzerProcessor::~SpectrumAnalyzerProcessor() { worker.stop(); }

void SpectrumAnalyzerProcessor::onAudioData(BufferView<float const> const& block, double, AudioStreamStatus) {
    if (block.numChannels == 0 || block.channels[0] == nullptr) return;
    ring->append(block.channels[0], block.numFrames);
}

void SpectrumAnalyzerProcessor::onAudioStart(int rate, int) {
    sampleRate.store(double(rate));
    worker.start();
}

void SpectrumAnalyzerProcessor::onAudioStop() {
    worker.stop();
    // With the worker joined, it cannot see the index jump back. The next one waits until a full
    // frame has come in again.
    ring->put.store(0, std::memory_order_relaxed);
}

void SpectrumAnalyzerProcessor::setFFTLength(int n) {
    // Clamping first keeps negative values out of the unsigned cast; 1000 becomes 512.
    fftLength.store(int(std::bit_floor(unsigned(std::clamp(n, kMinFFTLength, kMaxFFTLength)))));
}

bool SpectrumAnalyzerProcessor::stepAnalysis(SpectrumAnalysisState& state) {
    const double rate = sampleRate.load();
    const int n = fftLength.load();
    const double hop = hopInterval.load();
    const int64_t put = int64_t(ring->written());
    const int64_t start = put - n;
    if (start < 0) return false;
    // The frame must start more than one hop after the last: about 1600 samples at 48000 Hz and
    // 1/30 s. A lastPosition of -1 lets the first frame through at once.
    if (state.lastPosition >= 0 && start <= state.lastPosition + int64_t(std::max(hop, kMinHopSeconds) * rate))
        return false;
    if (!state.fft) {
        state.fft = std::make_unique<dsp::RealFFT>();
        state.fft->init(uint32_t(n), dsp::FFTEngine::Auto);
    }
    // The window's size records the length last prepared, so a new fftLength renews window, frame
    // and transform together.
    if (state.window.size() != size_t(n)) {
        dsp::buildBlackmanWindow(state.window, n, true);
        state.frame.resize(size_t(n));
        state.fft->init(uint32_t(n), dsp::FFTEngine::Auto);
    }
    FFTResult& result = results.writeSlot();
    result.magnitudes.resize(size_t(n / 2 + 1));
    result.fftSize = n;
    result.sampleRate = rate;
    for (int i = 0; i < n; ++i) state.frame[size_t(i)] = ring->at(uint64_t(start + i)) * state.window[size_t(i)];
    computeSpectrum(result, state.frame.data(), *state.fft, state.scratch);
    results.publishWriteBuffer();
    state.lastPosition = start;
    return true;
}

void SpectrumAnalyzerProcessor::computeSpectrum(FFTResult& result, const float* frame, dsp::RealFFT& fft,
                                                std::vector<float>& scratch) {
    const size_t n = size_t(result.fftSize), half = n / 2;
    scratch.resize(n);
    float* re = scratch.data();
    float* im = re + half;
    fft.forward(frame, re, im);
    const float scale = 1.0f / float(n);
    for (float& v : scratch) v *= scale;
    result.magnitudes[0] = dsp::magnitudeToDecibels(std::fabs(re[0]));
    // The packed transform keeps the Nyquist value in im[0]. It and DC have no mirror bin, so
    // unlike the bins below they are not doubled.
    result.magnitudes[half] = dsp::magnitudeToDecibels(std::fabs(im[0]));
    for (size_t k = 1; k < half; ++k)
        result.magnitudes[k] = dsp::magnitudeToDecibels(2.0f * std::sqrt(re[k] * re[k] + im[k] * im[k]));
}

void SpectrumAnalyzerProcessor::ProcessorThread::start() {
    std::lock_guard lock(mutex);
    // Joining any earlier worker first means two never read the ring or fill the write slot at
    // once.
    joinLocked();
    stopFlag.store(false);
    thread = std::make_unique<std::thread>([this] { threadFunc(); });
}

void SpectrumAnalyzerProcessor::ProcessorThread::stop() {
    std::lock_guard lock(mutex);
    joinLocked();
}

bool SpectrumAnalyzerProcessor::ProcessorThread::running() {
    std::lock_guard lock(mutex);
    return thread != nullptr;
}

void SpectrumAnalyzerProcessor::ProcessorThread::joinLocked() {
    if (!thread) return;
    stopFlag.store(true);
    thread->join();
    thread.reset();
    stopFlag.store(false);
}

void SpectrumAnalyzerProcessor::ProcessorThread::threadFunc() {
    using std::chrono::milliseconds;
    auto state = std::make_unique<SpectrumAnalysisState>();
    while (!stopFlag.load()) {
        if (processor.freeze.load()) {
            // The stop flag is looked at between sleeps, so stopping a frozen analyzer can block
            // for about 50 ms.
            std::this_thread::sleep_for(milliseconds(50));
            continue;
        }
        if (!processor.stepAnalysis(*state)) std::this_thread::sleep_for(milliseconds(1));
    }
}

} // namespace zr
