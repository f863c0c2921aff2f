#pragma once

#include <cstdint>

namespace zra {

// Reassembles MIDI 1.0 messages from a byte stream: running status,
// real-time bytes interleaved anywhere, SysEx up to 4096 bytes (longer
// SysEx is swallowed whole). One reader thread.
class MidiStreamParser {
public:
    static constexpr unsigned kBufferSize = 4096;

    void reset();
    // Length of the message completed by this byte, 0 while incomplete. A
    // completed real-time byte is in `realtime` (realtimeReady set), every
    // other message in buffer[0..length).
    unsigned long feed(unsigned char byte);

    uint8_t buffer[kBufferSize] = {};
    uint64_t pos = 0;
    uint64_t expected = 0;
    uint8_t runningStatus = 0;
    uint8_t realtime = 0;
    uint8_t inSysex = 0;
    uint8_t sysexOverflow = 0;
    uint8_t realtimeReady = 0;

private:
    unsigned long feedSysex(unsigned char byte);
    unsigned long feedData(unsigned char byte);
    unsigned long feedStatus(unsigned char byte);
};

} // namespace zra
