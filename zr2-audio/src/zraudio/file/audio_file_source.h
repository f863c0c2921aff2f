#pragma once

#include "zraudio/file/audio_source.h"

#include <cstdint>

namespace zr {

class AudioFileReader;

// Plays the frames of a reader, looping or not. A source over a streaming
// reader must be read ahead off the audio thread (requiresBufferedReads).
class AudioFileSource : public PositionableAudioSource {
public:
    AudioFileSource(AudioFileReader* reader, bool ownsReader);
    ~AudioFileSource() override;
    AudioFileSource(AudioFileSource const&) = delete;
    AudioFileSource& operator=(AudioFileSource const&) = delete;

    AudioFileReader* getReader() const { return reader; }

    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(BufferView<float>& block) override;

    void setNextReadPosition(int64_t frame) override { nextReadPosition = frame < 0 ? 0 : frame; }
    int64_t getNextReadPosition() const override;
    int64_t getTotalLength() const override;
    bool isLooping() const override { return looping; }
    void setLooping(bool shouldLoop) override { looping = shouldLoop; }
    bool requiresBufferedReads() const override;

private:
    // Reads `frames` frames at `position` into the block at `offset`; a
    // failed read leaves silence.
    void readPiece(BufferView<float>& block, uint32_t offset, uint32_t frames, int64_t position);

    AudioFileReader* reader = nullptr;
    int64_t nextReadPosition = 0;
    bool looping = false;
    bool ownsReader = false;
};

} // namespace zr
