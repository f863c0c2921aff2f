#pragma once

#include <cstdint>

namespace zra::ump {

// Reassembles one SysEx message from SysEx 7 packets (type 3). A start or
// complete packet always restarts it; a message longer than the buffer is
// swallowed whole. One reader thread.
class Sysex7Reader {
public:
    static constexpr unsigned kBufferSize = 4096;

    // True when the packet completed a message: buffer[0..length) holds it
    // framed by 0xF0 and 0xF7.
    bool feed(const uint32_t* packet);

    uint8_t buffer[kBufferSize] = {};
    uint32_t length = 0;
    uint8_t active = 0;
    uint8_t overflow = 0;
};

} // namespace zra::ump
