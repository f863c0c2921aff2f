#pragma once

#include <cstdint>

namespace zra {

// One raw MIDI message of a block; data points into the owning buffer.
struct MidiMessage {
    uint32_t sampleOffset = 0;
    uint32_t size = 0;
    const uint8_t* data = nullptr;
};

// One block of raw MIDI with fixed storage, so the audio thread can fill it
// without allocating. Overflow is counted, never waited on.
struct MidiBuffer {
    static constexpr uint32_t kMaxMessages = 1024;
    static constexpr uint32_t kMaxBytes = 65536;

    MidiMessage messages[kMaxMessages];
    uint8_t bytes[kMaxBytes];
    uint32_t count = 0;
    uint32_t bytesUsed = 0;
    uint64_t dropped = 0;

    // Copies the bytes; false (and dropped + 1) when the message or its bytes
    // do not fit.
    bool append(uint32_t sampleOffset, const uint8_t* data, uint32_t size);
    // Keeps the dropped count: it reports over the buffer's whole life.
    void clear() {
        count = 0;
        bytesUsed = 0;
    }
    // Stable by offset; linear for the ordered lists hosts deliver.
    void sortByOffset();
};

} // namespace zra
