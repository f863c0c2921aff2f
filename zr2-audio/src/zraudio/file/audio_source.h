#pragma once

#include "zradevice/buffer_view.h"

#include <cstdint>

namespace zr {

// Audio pulled block by block by whoever plays it.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void prepareToPlay(int blockSize, double sampleRate) = 0;
    virtual void releaseResources() = 0;
    // Fills every frame of every channel of `block`.
    virtual void getNextAudioBlock(BufferView<float>& block) = 0;
};

// A source with a read position, a length and looping.
class PositionableAudioSource : public AudioSource {
public:
    virtual void setNextReadPosition(int64_t frame) = 0;
    virtual int64_t getNextReadPosition() const = 0;
    virtual int64_t getTotalLength() const = 0;
    virtual bool isLooping() const = 0;
    virtual void setLooping(bool) {}
    // True when the source must not be pulled on the audio thread.
    virtual bool requiresBufferedReads() const { return false; }
};

} // namespace zr
