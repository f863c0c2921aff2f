#pragma once

#include "zraudio/device/audio_listener.h"
#include "zraudio/dsp/analysis_ring.h"
#include "zraudio/dsp/fft/real_fft.h"
#include "zraudio/dsp/spectrogram_axis.h"
#include "zraudio/dsp/spectrogram_reassign.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace zr {

// Stereo spectrogram rows. Samples land in two rings from the UI thread;
// while anyone uses the processor, its worker analyses one frame per row
// and writes 16-bit levels, left and right, for every column of the image
// into the pixel ring the widget owns and drains. The reassigned mode moves
// each bin's power to where its phase says it really is, in frequency and
// in time, before it is summed into columns: lines come out much thinner.
//
// Users, the buffer and the worker's start and stop belong to the UI thread.
class SpectrogramProcessor : public AudioListener {
    ZR_TYPED_OBJECT(SpectrogramProcessor, AudioListener)

public:
    static constexpr int kMaxFFTLength = 65536;
    static constexpr double kLowestHz = 100.0;

    // A single-producer, single-consumer ring of pixel rows. A pixel is the
    // left level's high byte, its low byte, then the right level's two: so a
    // texture sampler may filter the bytes and still rebuild the level.
    struct BitmapBuffer {
        int width = 0;
        int rows = 0;
        uint8_t* data = nullptr;
        std::atomic<int64_t> rowsWritten{0};
        std::atomic<int64_t> rowsConsumed{0};
    };

    class ProcessorThread {
    public:
        explicit ProcessorThread(SpectrogramProcessor& owner);
        ~ProcessorThread();
        void startThread();
        void stopThread();
        bool running() const { return thread != nullptr; }

        // The worker's own steps, public so a test can drive them without the
        // thread: prepare once, then update while canWriteRow holds. update
        // returns how long the worker may sleep before the next frame is due.
        void prepare();
        bool canWriteRow() const;
        double update();

        int64_t lastPosition = -1;

    private:
        void threadFunc();
        void rebuildForLength(int n);
        void computePlainLevels(int channel, int64_t start, int bins);
        void setGuardLevels(int channel, int bins);
        void encodeInBitmap(int bins, double rate);
        void writeRow(const float* columnLevels);
        // Reassigned rows (spectrogram_reassign.cpp).
        void ensureReassignScratch(int n, double rate, bool reset);
        void updateReassigned(int64_t start, int bins, double rate);
        void scatterChannel(int channel, double rate, int bins);
        void commitAccumRow(int64_t row);
        float& level(int bin, int channel) { return levels[size_t((bin + kGuardBins) * 2 + channel)]; }

        static constexpr int kGuardBins = 10;

        SpectrogramProcessor& processor;
        std::unique_ptr<std::thread> thread;
        std::atomic<bool> stopFlag{false};
        dsp::RealFFT fft;
        int fftSize = 0;
        std::vector<float> window;
        std::vector<float> frames[2];
        std::vector<float> spectra[2];
        std::vector<float> levels;
        std::vector<float> rowLevels;
        bool reassignSeen = false;
        std::unique_ptr<SpectrogramReassignScratch> scratch;
    };

    SpectrogramProcessor();
    ~SpectrogramProcessor() override;

    void onAudioData(BufferView<float const> const& block, double streamTime, AudioStreamStatus status) override;
    void onAudioStart(int rate, int numChannels) override;
    void onAudioStop() override {}
    void onAudioError(AudioErrorType) override {}

    // Appends the block while the worker runs; otherwise only rewinds both rings.
    void pushAudio(BufferView<float const> const& block);
    // Appends unconditionally: channel 1, or 0 again for mono, goes right.
    void appendAudio(BufferView<float const> const& block);

    void setSampleRate(double rate);
    // Clamped to 2..65536 and rounded to the nearer power of two, ties up.
    void setFFTLength(int n);
    int getFFTLength() const { return fftLength.load(); }
    double getSampleRate() const { return sampleRate.load(); }
    void setFreeze(bool on) { freeze.store(on); }
    bool getFreeze() const { return freeze.load(); }
    void setLogScale(bool on) { logScale.store(on); }

    // Restarts a running worker around the change; the counters stay.
    void setDataBuffer(uint8_t* data, int width, int rows);
    void addUser();
    void removeUser();
    void startThread() { worker.startThread(); }
    void stopThread() { worker.stopThread(); }

    // 0 stands for -180 dB, 65535 for +12 dB and above.
    static uint16_t encodeLevel(float decibels);

    std::unique_ptr<dsp::AnalysisRing> rings[2];
    BitmapBuffer bitmap;
    int users = 0;
    std::atomic<bool> freeze{false};
    std::atomic<bool> logScale{true};
    std::atomic<double> sampleRate{44100.0};
    std::atomic<int> fftLength{512};
    std::atomic<double> rowInterval{1.0 / 600.0};
    std::atomic<bool> reassign{false};
    std::atomic<bool> settingsChanged{true};
    ProcessorThread worker{*this};
};

} // namespace zr
