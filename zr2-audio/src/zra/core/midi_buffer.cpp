/*
 * Packs a block's messages one after another into fixed storage and orders them by sample offset.
 */
#include "zra/core/midi_buffer.h"

#include <cstring>

namespace zra {

bool MidiBuffer::append(uint32_t sampleOffset, const uint8_t* data, uint32_t size) {
    // Written as a subtraction so that a huge size cannot wrap the sum.
    if (count >= kMaxMessages || size > kMaxBytes - bytesUsed) {
        dropped += 1;
        return false;
    }
    uint8_t* at = bytes + bytesUsed;
    if (size > 0) std::memcpy(at, data, size);
    messages[count++] = {sampleOffset, size, at};
    bytesUsed += size;
    return true;
}

void MidiBuffer::sortByOffset() {
    for (uint32_t i = 1; i < count; ++i) {
        MidiMessage m = messages[i];
        uint32_t k = i;
        // The strict comparison keeps equal offsets in arrival order: 5, 3a, 3b becomes 3a, 3b, 5.
        while (k > 0 && messages[k - 1].sampleOffset > m.sampleOffset) {
            messages[k] = messages[k - 1];
            --k;
        }
        messages[k] = m;
    }
}

} // namespace zra
