/*
 * Turns two channels of audio into rows of a circular spectrogram bitmap on a worker thread.
 * Incoming blocks go into two rings; the worker waits until a full frame is available, transforms
 * it, maps bins to columns and writes one encoded row. Settings reach it through atomics that it
 * reads as it goes, while the bitmap's fields change only with the worker stopped. The reader's
 * consumed-row count holds the worker back when the bitmap is full.
 */
#include "zraudio/dsp/spectrogram_processor.h"

#include "zraudio/dsp/analysis_window.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

namespace zr {

namespace {

constexpr double kWakeEarlySeconds = 0.005;
constexpr int kMaxLagRows = 5;
constexpr int kMaxBins = SpectrogramProcessor::kMaxFFTLength / 2 + 1;

} // namespace

SpectrogramProcessor::SpectrogramProcessor()
    : rings{std::make_unique<dsp::AnalysisRing>(), std::make_unique<dsp::AnalysisRing>()} {}

// The worker reads the rings and the bitmap, so it has to be joined before the members are
// destroyed.
SpectrogramProcessor::~SpectrogramProcessor() { worker.stopThread(); }

void SpectrogramProcessor::onAudioData(BufferView<float const> const& block, double, AudioStreamStatus) {
    pushAudio(block);
}

void SpectrogramProcessor::onAudioStart(int rate, int) { setSampleRate(double(rate)); }

void SpectrogramProcessor::pushAudio(BufferView<float const> const& block) {
    if (worker.running()) {
        appendAudio(block);
        return;
    }
    // Without a worker the rings are emptied on each block, so a later start does not draw old
    // audio.
    for (auto& ring : rings) ring->put.store(0, std::memory_order_release);
}

void SpectrogramProcessor::appendAudio(BufferView<float const> const& block) {
    if (block.numChannels == 0 || block.channels[0] == nullptr) return;
    // Mono input, or a missing second channel, repeats the first so that both rings advance
    // equally.
    const float* right = block.numChannels > 1 && block.channels[1] ? block.channels[1] : block.channels[0];
    rings[0]->append(block.channels[0], block.numFrames);
    rings[1]->append(right, block.numFrames);
}

void SpectrogramProcessor::setSampleRate(double rate) {
    if (sampleRate.exchange(rate) != rate) settingsChanged.store(true);
}

void SpectrogramProcessor::setFFTLength(int n) {
    const unsigned clamped = unsigned(std::clamp(n, 2, kMaxFFTLength));
    const unsigned below = std::bit_floor(clamped), above = std::bit_ceil(clamped);
    // Rounds to the nearer power of two, with ties going up: 3000 becomes 2048 and 3072 becomes
    // 4096.
    const int rounded = int(clamped - below < above - clamped ? below : above);
    if (fftLength.exchange(rounded) != rounded) settingsChanged.store(true);
}

void SpectrogramProcessor::setDataBuffer(uint8_t* data, int width, int rows) {
    const bool wasRunning = worker.running();
    // Joining first ensures no row is written through the old pointer or with mismatched
    // dimensions.
    worker.stopThread();
    bitmap.data = data;
    bitmap.width = width;
    bitmap.rows = rows;
    if (wasRunning) worker.startThread();
}

void SpectrogramProcessor::addUser() {
    // Calls to addUser and removeUser must balance, since the worker stops only when the count
    // falls from 1 to 0.
    if (users++ >= 0 && !worker.running()) worker.startThread();
}

void SpectrogramProcessor::removeUser() {
    if (users-- == 1) worker.stopThread();
}

uint16_t SpectrogramProcessor::encodeLevel(float decibels) {
    // Maps -180 to +12 dB onto 0 to 65535: -84 dB lands halfway and encodes as 32768. Levels
    // outside the range are clamped.
    const double unit = std::clamp((double(decibels) + 180.0) / 192.0, 0.0, 1.0);
    return uint16_t(std::min(65535.0, std::trunc(65535.0 * unit + 0.5)));
}

SpectrogramProcessor::ProcessorThread::ProcessorThread(SpectrogramProcessor& owner)
    : processor(owner), levels(size_t(kMaxBins + 2 * kGuardBins) * 2) {
    for (int c = 0; c < 2; ++c) {
        // Sized for the longest transform once, so changing the length does not reallocate these
        // buffers.
        frames[c].resize(kMaxFFTLength);
        spectra[c].resize(kMaxFFTLength);
    }
}

SpectrogramProcessor::ProcessorThread::~ProcessorThread() { stopThread(); }

void SpectrogramProcessor::ProcessorThread::startThread() {
    if (thread) return;
    stopFlag.store(false);
    thread = std::make_unique<std::thread>([this] { threadFunc(); });
}

void SpectrogramProcessor::ProcessorThread::stopThread() {
    if (!thread) return;
    stopFlag.store(true);
    // Blocks until the worker finishes its current row or sleep, so it must not be called from the
    // worker itself.
    thread->join();
    thread.reset();
}

void SpectrogramProcessor::ProcessorThread::prepare() {
    rebuildForLength(processor.fftLength.load());
}

void SpectrogramProcessor::ProcessorThread::rebuildForLength(int n) {
    fftSize = n;
    fft.init(uint32_t(n), dsp::FFTEngine::Auto);
    dsp::buildBlackmanWindow(window, n, false);
    // Frame positions restart, so the next frame is chosen afresh for the new length.
    lastPosition = -1;
}

bool SpectrogramProcessor::ProcessorThread::canWriteRow() const {
    BitmapBuffer const& bitmap = processor.bitmap;
    // A width of at least 2 is required because the axis divides by width - 1.
    if (processor.freeze.load() || bitmap.data == nullptr || bitmap.width < 2 || bitmap.rows < 1) return false;
    const int64_t pending = bitmap.rowsWritten.load() - bitmap.rowsConsumed.load(std::memory_order_acquire);
    // Once the unread rows fill the bitmap, writing pauses, so rows the reader has not consumed
    // are not overwritten.
    return pending >= 0 && pending < bitmap.rows;
}

void SpectrogramProcessor::ProcessorThread::threadFunc() {
    prepare();
    while (!stopFlag.load()) {
        if (!canWriteRow()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // After drawing a row update returns 0, so a worker that is behind continues without
        // sleeping.
        const double wait = update();
        if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

double SpectrogramProcessor::ProcessorThread::update() {
    const int n = processor.fftLength.load();
    if (n != fftSize) rebuildForLength(n);
    const double rate = processor.sampleRate.load();
    // At least one sample a row, or the worker would draw one frame forever.
    const int64_t every = std::max<int64_t>(1, int64_t(rate * processor.rowInterval.load()));
    const int64_t next = lastPosition + every;
    // Both rings must hold the frame: the right one is written just after the left.
    const int64_t latest = int64_t(std::min(processor.rings[0]->written(), processor.rings[1]->written())) - n;
    if (next >= latest) {
        const double ahead = rate > 0.0 ? double(next - latest) / rate : 0.0;
        // Sleeps until shortly before the samples are due: 960 samples ahead at 48000 Hz is 20 ms,
        // so it waits 15 ms.
        return ahead > kWakeEarlySeconds ? ahead - kWakeEarlySeconds : 0.0;
    }
    // When more than five rows behind, it jumps to the newest frame and drops the rows between.
    // With 480 samples a row, that means a lag above 2400 samples.
    const int64_t start = kMaxLagRows * every < latest - next ? latest - 1 : next;
    const bool reassign = processor.reassign.load();
    // The call with true happens only on the pass where reassignment switches on; later passes use
    // the call with false.
    if (reassign && !reassignSeen) ensureReassignScratch(n, rate, true);
    reassignSeen = reassign;
    const int bins = n / 2 + 1;
    if (reassign) {
        ensureReassignScratch(n, rate, false);
        updateReassigned(start, bins, rate);
    } else {
        for (int channel = 0; channel < 2; ++channel) computePlainLevels(channel, start, bins);
        encodeInBitmap(bins, rate);
    }
    lastPosition = start;
    return 0.0;
}

void SpectrogramProcessor::ProcessorThread::computePlainLevels(int channel, int64_t start, int bins) {
    const int n = fftSize, half = n / 2;
    float* frame = frames[channel].data();
    float* re = spectra[channel].data();
    float* im = re + half;
    dsp::AnalysisRing const& ring = *processor.rings[channel];
    for (int k = 0; k < n; ++k) frame[k] = window[size_t(k)] * ring.at(uint64_t(start + k));
    fft.forward(frame, re, im);
    const float scale = 1.0f / float(n);
    // The imaginary half directly follows the real half, so one loop over n scales both.
    for (int k = 0; k < n; ++k) re[k] *= scale;
    level(0, channel) = dsp::magnitudeToDecibels(std::fabs(re[0]));
    for (int k = 1; k < half; ++k) level(k, channel) = dsp::magnitudeToDecibels(std::sqrt(re[k] * re[k] + im[k] * im[k]));
    // The transform packs the Nyquist bin, which is purely real, into im[0]; the loop above
    // therefore starts at 1.
    level(half, channel) = dsp::magnitudeToDecibels(std::fabs(im[0]));
    setGuardLevels(channel, bins);
}

void SpectrogramProcessor::ProcessorThread::setGuardLevels(int channel, int bins) {
    // Repeating the edge levels into the guard bins lets interpolation read just outside the
    // spectrum without special cases.
    for (int g = 1; g <= kGuardBins; ++g) {
        level(-g, channel) = level(0, channel);
        level(bins - 1 + g, channel) = level(bins - 1, channel);
    }
}

void SpectrogramProcessor::ProcessorThread::encodeInBitmap(int bins, double rate) {
    if (processor.freeze.load()) return;
    const int width = processor.bitmap.width;
    const SpectrogramAxis axis(processor.logScale.load(), rate, bins, width);
    // Grows only when the worker restarts on a wider buffer.
    if (rowLevels.size() < size_t(width) * 2) rowLevels.resize(size_t(width) * 2);
    float* out = rowLevels.data();
    for (int column = 0; column < width; ++column) {
        double lo = axis.positionToBin(column * axis.columnSpan());
        double hi = axis.positionToBin((column + 1) * axis.columnSpan());
        if (hi < lo) std::swap(lo, hi);
        const int first = int(lo), last = int(std::ceil(hi));
        for (int channel = 0; channel < 2; ++channel) {
            float value;
            // A column covering several bins shows their maximum, so a narrow peak is not averaged
            // away: 10.2 to 13.5 takes bins 10 to 13.
            if (first + 1 < last) {
                const int from = std::min(std::max(first, 0), bins - 1), to = std::min(last, bins) - 1;
                value = level(from, channel);
                for (int b = from + 1; b <= to; ++b) value = std::max(value, level(b, channel));
            } else {
                // A narrower column interpolates at its centre: 3.2 to 3.6 gives 3.4, which is 0.6
                // of bin 3 plus 0.4 of bin 4.
                const double u = (lo + hi) / 2.0;
                // The upper limit leaves room for b + 1 to be the last guard bin.
                const int b = std::clamp(int(u), -kGuardBins, bins + kGuardBins - 2);
                const float t = float(u - b);
                value = (1.0f - t) * level(b, channel) + t * level(b + 1, channel);
            }
            out[column * 2 + channel] = value;
        }
    }
    writeRow(out);
}

void SpectrogramProcessor::ProcessorThread::writeRow(const float* columnLevels) {
    BitmapBuffer& bitmap = processor.bitmap;
    const int64_t written = bitmap.rowsWritten.load();
    uint8_t* pixel = bitmap.data + size_t(written % bitmap.rows) * size_t(bitmap.width) * 4;
    for (int column = 0; column < bitmap.width; ++column, pixel += 4) {
        const uint16_t left = encodeLevel(columnLevels[column * 2]), right = encodeLevel(columnLevels[column * 2 + 1]);
        // Each channel takes two bytes, high byte first, so 61439 is stored as 239 and 255.
        pixel[0] = uint8_t(left >> 8);
        pixel[1] = uint8_t(left);
        pixel[2] = uint8_t(right >> 8);
        pixel[3] = uint8_t(right);
    }
    // The count rises only after the pixels are written, so a reader that sees the new count finds
    // a finished row.
    bitmap.rowsWritten.store(written + 1);
}

} // namespace zr
