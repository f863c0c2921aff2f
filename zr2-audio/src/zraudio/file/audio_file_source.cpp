/*
 * Turns a random-access reader into a sequential source with a read position that can wrap. Each
 * block is filled through readPiece, in several pieces when a loop boundary falls inside it.
 */
#include "zraudio/file/audio_file_source.h"

#include "zraudio/file/audio_file_reader.h"

#include <algorithm>

namespace zr {

AudioFileSource::AudioFileSource(AudioFileReader* reader, bool ownsReader)
    : reader(reader), ownsReader(ownsReader) {}

AudioFileSource::~AudioFileSource() {
    if (ownsReader) delete reader;
}

int64_t AudioFileSource::getTotalLength() const {
    return reader ? reader->lengthInSamples : 0;
}

int64_t AudioFileSource::getNextReadPosition() const {
    int64_t const length = getTotalLength();
    // The stored position runs on unwrapped while looping, so it is reduced here and again when a
    // block is read.
    return (looping && length > 0) ? nextReadPosition % length : nextReadPosition;
}

bool AudioFileSource::requiresBufferedReads() const {
    return reader != nullptr && reader->isStreaming();
}

// Dereferences reader unchecked; callers get here only with a positive length, which a null reader
// never has.
void AudioFileSource::readPiece(BufferView<float>& block, uint32_t offset, uint32_t frames,
                                int64_t position) {
    BufferView<float> piece = block.subView(offset, frames);
    block.hasData = true;
    if (!reader->read(piece, position)) piece.zeroFrom(0);
}

void AudioFileSource::getNextAudioBlock(BufferView<float>& block) {
    uint32_t const n = block.numFrames;
    if (n == 0) return;
    int64_t const length = getTotalLength();
    if (length <= 0) {
        block.clearIfHasData();
        return;
    }
    if (looping) {
        // With length 100, position 250 and a block of 120, this starts at 50, reads 50 frames,
        // then 70 from 0. A loop shorter than the block simply repeats.
        int64_t position = nextReadPosition % length;
        for (uint32_t done = 0; done < n;) {
            uint32_t const piece = uint32_t(std::min<int64_t>(n - done, length - position));
            readPiece(block, done, piece, position);
            done += piece;
            position += piece;
            if (position >= length) position = 0;
        }
    } else {
        if (nextReadPosition >= length) {
            block.clearIfHasData();
            return;
        }
        uint32_t const frames = uint32_t(std::min<int64_t>(n, length - nextReadPosition));
        readPiece(block, 0, frames, nextReadPosition);
        block.zeroFrom(frames);
    }
    nextReadPosition += n;
}

} // namespace zr
