#pragma once

#include "zradevice/sample_buffer.h"
#include "zraudio/file/audio_source.h"

#include <atomic>
#include <cstdint>

namespace zr {

// Linear-interpolation rate converter wrapped around another source.
// setResamplingRatio (source frames consumed per output frame, clamped to
// kMinRatio..kMaxRatio) is safe from any thread; all other calls come from
// the thread pulling audio. Positions count source frames. No allocation
// after prepareToPlay.
class ResamplingAudioSource : public PositionableAudioSource {
public:
    static constexpr double kMinRatio = 0.0625;
    static constexpr double kMaxRatio = 8.0;

    ResamplingAudioSource(PositionableAudioSource* source, bool ownsSource, uint32_t maxNumChannels);
    ~ResamplingAudioSource() override;
    ResamplingAudioSource(ResamplingAudioSource const&) = delete;
    ResamplingAudioSource& operator=(ResamplingAudioSource const&) = delete;

    void setResamplingRatio(double ratio);
    double getResamplingRatio() const { return ratio.load(); }
    void flushBuffers();

    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(BufferView<float>& block) override;

    void setNextReadPosition(int64_t frame) override;
    int64_t getNextReadPosition() const override;
    int64_t getTotalLength() const override;
    bool isLooping() const override;
    void setLooping(bool shouldLoop) override;

private:
    PositionableAudioSource* source = nullptr;
    bool ownsSource = false;
    uint32_t numChannels = 1;
    std::atomic<double> ratio{1.0};
    SampleBuffer<float> buffer;
    double subSamplePosition = 0.0;
    int32_t bufferedFrames = 0;
};

} // namespace zr
