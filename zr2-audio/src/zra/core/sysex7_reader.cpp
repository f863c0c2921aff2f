#include "zra/core/sysex7_reader.h"

#include "zra/core/ump.h"

namespace zra::ump {

bool Sysex7Reader::feed(const uint32_t* packet) {
    if (packet == nullptr) return false;
    const unsigned status = (packet[0] >> 20) & 0x0F;
    if (status == 0 || status == 1) {
        active = 1;
        overflow = 0;
        buffer[0] = 0xF0;
        length = 1;
    } else if (!active) {
        return false;
    }
    unsigned char bytes[8];
    const unsigned n = sysex7Bytes(packet, bytes);
    // sysex7Bytes frames the data with 0xF0/0xF7 by status; take only the data.
    const unsigned first = (status == 0 || status == 1) ? 1 : 0;
    const unsigned last = (status == 0 || status == 3) ? n - 1 : n;
    for (unsigned k = first; k < last; ++k) {
        // One byte stays free for the closing 0xF7.
        if (length + 1 < kBufferSize) {
            buffer[length++] = bytes[k] & 0x7F;
        } else {
            overflow = 1;
        }
    }
    if (status != 0 && status != 3) return false;
    active = 0;
    if (overflow) return false;
    buffer[length++] = 0xF7;
    return true;
}

} // namespace zra::ump
