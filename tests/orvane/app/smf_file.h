#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::e2e {

// One channel message at a frame of a 48 kHz timeline.
struct TimedMidi {
    uint32_t frame = 0;
    std::vector<uint8_t> bytes;
};

// A format-0 Standard MIDI File whose tick is one millisecond (tempo
// 480000 us per quarter note, 480 ticks per quarter), so that 48 kHz frames
// map to whole ticks. Events must be ordered and on whole milliseconds.
bool writeMidiFile(const std::string& path, const std::vector<TimedMidi>& events);

// Reads back a file of that form (any tempo event before the first message
// is honoured); empty on a malformed file.
std::vector<TimedMidi> readMidiFile(const std::string& path, double rateHz = 48000.0);

} // namespace orvane::e2e
