#pragma once

#include "zradevice/sample_buffer.h"
#include "zraudio/file/audio_source.h"

#include <atomic>
#include <cstdint>

namespace zr {

// Converts another source's sample rate by linear interpolation. The ratio
// (input frames per output frame, within [1/16, 8]) may be set from any
// thread; everything else belongs to the pulling thread. Positions are in
// source frames. Once prepared it does not allocate.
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
