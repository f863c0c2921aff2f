/*
 * Each block pulls just enough frames from the wrapped source into a buffer, reads them at
 * fractional steps of the ratio, and moves what is left to the front for the next block. The
 * leftover frames and the fractional position belong together, so a flush resets both. The buffer
 * is sized in prepareToPlay; with no capacity or no source, a block comes out silent. Position,
 * length and looping calls pass through to the source.
 */
#include "zraudio/file/resampling_audio_source.h"

#include <algorithm>
#include <cstring>

namespace zr {

namespace {
// Input frames held per output frame of a block at the largest ratio, plus
// the interpolation's look-ahead.
constexpr int kBufferFramesPerBlockFrame = 8;
constexpr int kBufferExtraFrames = 4;
} // namespace

// Holds one or two channels; a request for 0 becomes 1, so numChannels - 1 cannot wrap.
ResamplingAudioSource::ResamplingAudioSource(PositionableAudioSource* source, bool ownsSource,
                                             uint32_t maxNumChannels)
    : source(source), ownsSource(ownsSource),
      numChannels(maxNumChannels == 0 ? 1 : std::min(maxNumChannels, 2u)) {}

ResamplingAudioSource::~ResamplingAudioSource() {
    if (ownsSource) delete source;
}

void ResamplingAudioSource::setResamplingRatio(double newRatio) {
    ratio.store(std::clamp(newRatio, kMinRatio, kMaxRatio));
}

void ResamplingAudioSource::flushBuffers() {
    subSamplePosition = 0.0;
    bufferedFrames = 0;
}

void ResamplingAudioSource::prepareToPlay(int blockSize, double sampleRate) {
    // A block of 512 gives 4100 frames; a negative size counts as 0 and leaves 4.
    int const frames = std::max(blockSize, 0) * kBufferFramesPerBlockFrame + kBufferExtraFrames;
    buffer.allocData(numChannels, uint32_t(frames), true);
    flushBuffers();
    if (source) source->prepareToPlay(blockSize, sampleRate);
}

void ResamplingAudioSource::releaseResources() {
    if (source) source->releaseResources();
}

void ResamplingAudioSource::setNextReadPosition(int64_t frame) {
    if (source) source->setNextReadPosition(std::max<int64_t>(frame, 0));
    // Frames buffered from the old position must not be blended with those from the new one.
    flushBuffers();
}

int64_t ResamplingAudioSource::getNextReadPosition() const {
    return source ? source->getNextReadPosition() : 0;
}
int64_t ResamplingAudioSource::getTotalLength() const {
    return source ? source->getTotalLength() : 0;
}
bool ResamplingAudioSource::isLooping() const {
    return source && source->isLooping();
}
void ResamplingAudioSource::setLooping(bool shouldLoop) {
    if (source) source->setLooping(shouldLoop);
}

void ResamplingAudioSource::getNextAudioBlock(BufferView<float>& block) {
    uint32_t const n = block.numFrames;
    int32_t const capacity = int32_t(buffer.numFrames);
    if (n == 0) return;
    if (capacity == 0 || source == nullptr) {
        block.zeroFrom(0);
        return;
    }
    // Loaded once, so a change from another thread takes effect at the next block.
    double const r = ratio.load();
    // The last output frame interpolates between two inputs, hence + 2: position 0.5, ratio 2 and
    // 4 frames reach 6.5, which needs frames 0 to 7.
    int32_t const needed = int32_t(std::min<int64_t>(int64_t(subSamplePosition + r * (n - 1)) + 2, capacity));
    if (bufferedFrames < needed) {
        BufferView<float> fresh = buffer.subView(uint32_t(bufferedFrames), uint32_t(needed - bufferedFrames));
        buffer.hasData = true;
        source->getNextAudioBlock(fresh);
        bufferedFrames = needed;
    }
    for (uint32_t c = 0; c < block.numChannels && c < 2; ++c) {
        float* out = block.channels[c];
        float const* in = buffer.channels[std::min(c, numChannels - 1)];
        if (out == nullptr || in == nullptr) continue;
        for (uint32_t k = 0; k < n; ++k) {
            double const x = subSamplePosition + double(k) * r;
            int32_t const i = std::min(int32_t(x), capacity - 1);
            float const f = float(x - double(i));
            // At the buffer's end both inputs are the same frame, so its value is held.
            int32_t const j = i + 1 < capacity ? i + 1 : i;
            out[k] = in[i] * (1.0f - f) + in[j] * f;
        }
    }
    double const end = subSamplePosition + double(n) * r;
    int32_t const consumed = std::min(bufferedFrames, int32_t(end));
    int32_t const remaining = bufferedFrames - consumed;
    if (remaining > 0 && consumed > 0)
        for (uint32_t c = 0; c < numChannels; ++c)
            std::memmove(buffer.channels[c], buffer.channels[c] + consumed,
                         size_t(remaining) * sizeof(float));
    bufferedFrames = remaining;
    // May exceed 1 at high ratios: from 0, ratio 8 and 4 frames end at 32 with 26 consumed, so the
    // next block starts 6 frames in.
    subSamplePosition = end - consumed;
}

} // namespace zr
