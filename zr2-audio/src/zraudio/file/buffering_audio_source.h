#pragma once

#include "zradevice/sample_buffer.h"
#include "zraudio/device/thread_client.h"
#include "zraudio/file/audio_source.h"

#include <atomic>
#include <cstdint>

namespace zr {

class MultiClientThread;

// Prefetches a (possibly slow) source on a MultiClientThread into a ring
// addressed by source frame % ring size; the audio thread just copies out.
// Audio-side state is atomics only. Frames not yet loaded come out as
// silence and are not skipped over, so playback resumes where it stalled; right
// after a seek, output is silent until the worker has read the new region.
class BufferingAudioSource : public PositionableAudioSource, public ThreadClient {
public:
    static constexpr int kMinBufferFrames = 1024;

    BufferingAudioSource(PositionableAudioSource* source, bool ownsSource, MultiClientThread& thread,
                         int bufferSize, uint32_t maxNumChannels);
    ~BufferingAudioSource() override;
    BufferingAudioSource(BufferingAudioSource const&) = delete;
    BufferingAudioSource& operator=(BufferingAudioSource const&) = delete;

    // Owner's thread: fills the ring once, then reads ahead on the thread.
    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    // Audio thread.
    void getNextAudioBlock(BufferView<float>& block) override;

    // Any thread.
    void setNextReadPosition(int64_t frame) override;
    int64_t getNextReadPosition() const override { return readPosition.load(); }
    int64_t getTotalLength() const override;
    bool isLooping() const override;
    void setLooping(bool shouldLoop) override;

    // Worker turn.
    double onProcess(std::atomic<bool>& stop) override;

    uint32_t getBufferSize() const { return bufferSize; }

private:
    void reposition();
    int64_t fillAhead();
    void leaveThread();

    PositionableAudioSource* source = nullptr;
    bool ownsSource = false;
    MultiClientThread& thread;
    uint32_t numChannels = 1;
    uint32_t bufferSize = kMinBufferFrames;
    SampleBuffer<float> ring;
    std::atomic<int64_t> readPosition{0};
    std::atomic<int64_t> validEnd{0};
    std::atomic<int32_t> seekRequests{0};
    std::atomic<int32_t> seeksHandled{0};
    std::atomic<int64_t> totalLength{-1};
    int64_t writePosition = 0;
    bool isClient = false;
};

} // namespace zr
