// The analyzers' per-spectrum work against the same steps on FFTW (single
// precision, r2c plans made with FFTW_MEASURE): window the newest frame, run
// the real transform, turn the bins into dB. Then one spectrogram row at the
// widget's default settings, on its own. FFTW is linked here only.

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/noise_signal.h"
#include "common/paired_ratio.h"
#include "zraudio/dsp/analysis_window.h"
#include "zraudio/dsp/spectrogram_processor.h"
#include "zraudio/dsp/spectrum_analyzer_processor.h"

namespace {

// Builds two callable objects per transform size and times them against each other, then times a
// spectrogram row alone. Buffers, windows and transform setup are prepared in the constructors, so
// the timed calls hold only the per-frame work and FFTW's planning is never counted. Both sides
// request the same noise signal and Blackman window for a given size, which keeps their inputs
// comparable.
constexpr uint32_t kSizes[] = {1024, 2048, 4096, 8192, 16384, 32768};

std::vector<float> signal(size_t count) { return bench::noiseSignal(count); }

// A volatile store is an observable effect, so the compiler cannot drop the computation that leads
// to the stored value.
float volatile sink;

struct SpectrumOurs {
    std::vector<float> samples, window, frame, scratch;
    zr::dsp::RealFFT fft;
    zr::FFTResult result;
    explicit SpectrumOurs(uint32_t n) : samples(signal(n)), frame(n) {
        zr::dsp::buildBlackmanWindow(window, int(n), true);
        fft.init(n, zr::dsp::FFTEngine::Auto);
        result.fftSize = int(n);
        // A real transform of n samples has n / 2 + 1 distinct bins, from DC to Nyquist: 513 for
        // 1024.
        result.magnitudes.resize(n / 2 + 1);
    }
    void operator()() {
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = samples[i] * window[i];
        zr::SpectrumAnalyzerProcessor::computeSpectrum(result, frame.data(), fft, scratch);
        sink = result.magnitudes[1];
    }
};

struct SpectrumFftw {
    std::vector<float> samples, window, magnitudes;
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
    uint32_t n;
    explicit SpectrumFftw(uint32_t size) : samples(signal(size)), magnitudes(size / 2 + 1), n(size) {
        zr::dsp::buildBlackmanWindow(window, int(n), true);
        in = fftwf_alloc_real(n);
        out = fftwf_alloc_complex(n / 2 + 1);
        // FFTW_MEASURE overwrites both arrays while planning, so the input is filled only
        // afterwards, on each call. The plan stays bound to these two buffers, which must live as
        // long as it does.
        plan = fftwf_plan_dft_r2c_1d(int(n), in, out, FFTW_MEASURE);
    }
    // The plan and buffers are owned through raw pointers; a copy would free them twice.
    SpectrumFftw(SpectrumFftw const&) = delete;
    SpectrumFftw& operator=(SpectrumFftw const&) = delete;
    ~SpectrumFftw() {
        fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);
    }
    void operator()() {
        for (uint32_t i = 0; i < n; ++i) in[i] = samples[i] * window[i];
        fftwf_execute(plan);
        const float scale = 1.0f / float(n);
        // DC and Nyquist have no mirrored negative-frequency bin, so they are not doubled like the
        // others. Their imaginary part is zero for even n, so the real part is enough.
        magnitudes[0] = zr::dsp::magnitudeToDecibels(std::fabs(out[0][0] * scale));
        magnitudes[n / 2] = zr::dsp::magnitudeToDecibels(std::fabs(out[n / 2][0] * scale));
        for (uint32_t k = 1; k < n / 2; ++k) {
            // Without a window, a bin-centred sine of amplitude 1 gives a magnitude of n / 2;
            // scaling makes it 0.5 and the doubling below restores 1.
            const float re = out[k][0] * scale, im = out[k][1] * scale;
            magnitudes[k] = zr::dsp::magnitudeToDecibels(2.0f * std::sqrt(re * re + im * im));
        }
        sink = magnitudes[1];
    }
};

// One row per call: the audio for it arrives first and the row is drained.
struct SpectrogramRow {
    std::unique_ptr<zr::SpectrogramProcessor> processor = std::make_unique<zr::SpectrogramProcessor>();
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(2000) * 64 * 4);
    std::vector<float> block = signal(256);
    zr::BufferView<float const> view;
    SpectrogramRow() {
        processor->setFFTLength(1024);
        // Matches the length of one 256-sample block at 44100 Hz, about 5.8 ms, so each appended
        // block advances by one row.
        processor->rowInterval = 256.0 / 44100.0;
        processor->setDataBuffer(pixels.data(), 2000, 64);
        processor->worker.prepare();
        view.channels[0] = block.data();
        view.numChannels = 1;
        view.numFrames = uint32_t(block.size());
        // Appends 2048 samples, twice the FFT length, so the first timed call already has a full
        // frame of history.
        for (int i = 0; i < 8; ++i) processor->appendAudio(view);
    }
    void operator()() {
        processor->appendAudio(view);
        auto& bitmap = processor->bitmap;
        // Sets the consumed count to the written count, leaving no rows pending when the worker
        // updates.
        bitmap.rowsConsumed.store(bitmap.rowsWritten.load());
        processor->worker.update();
    }
};

} // namespace

int main() {
    for (uint32_t n : kSizes) {
        SpectrumOurs ours(n);
        SpectrumFftw peer(n);
        const bench::PairedRatio r = bench::comparePaired(ours, peer);
        const std::string name = "spectrum_step_fftw_" + std::to_string(n);
        bench::printPairedRatio(name.c_str(), r);
        std::printf("  %u points: ours %.2f us, FFTW %.2f us\n", n, r.ourSeconds * 1e6, r.peerSeconds * 1e6);
    }
    SpectrogramRow row;
    const uint64_t calls = bench::callsPerSlice(row, 0.2);
    // The batch time is divided by its call count to give seconds per row.
    const double seconds = bench::timeCalls(row, calls) / double(calls);
    std::printf("spectrogram row (1024 points, 2000 columns, stereo): %.2f us\n", seconds * 1e6);
    return 0;
}
