#pragma once

#include <cstdint>

namespace zr {

// Where complete MIDI messages go as they come in, each with its frame
// offset in the period: the producer's end of a queue. Called on the
// thread that reads the input, which may be a process callback, so it
// never blocks or allocates.
class MidiMessageSink {
public:
    virtual void put(uint32_t sampleOffset, const uint8_t* bytes, uint32_t length) = 0;

protected:
    ~MidiMessageSink() = default;
};

} // namespace zr
