/*
 * Stores messages as length-prefixed records in a circular byte array, splitting a copy in two
 * where it crosses the end. The producer advances writeCount and the consumer readCount; both only
 * grow, and a count modulo kBytes gives the place in the array.
 */
#include "zra/core/midi_byte_ring.h"

#include "zra/core/midi_buffer.h"

#include <cstring>

namespace zra {

bool MidiByteRing::write(uint32_t sampleOffset, const uint8_t* bytes, uint32_t length) {
    uint64_t const w = writeCount.load(std::memory_order_relaxed);
    uint64_t const space = kBytes - (w - readCount.load(std::memory_order_acquire));
    if (length == 0 || !bytes || uint64_t(length) + kHeader > space) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    uint8_t header[kHeader];
    for (int i = 0; i < 4; ++i) {
        header[i] = uint8_t(length >> (8 * i));
        header[4 + i] = uint8_t(sampleOffset >> (8 * i));
    }
    auto put = [this](uint64_t position, const uint8_t* src, uint32_t n) {
        uint32_t const at = uint32_t(position % kBytes);
        // For a header at position 65532, 4 bytes go to the end of data and 4 to its start.
        uint32_t const first = n < kBytes - at ? n : kBytes - at;
        std::memcpy(data + at, src, first);
        std::memcpy(data, src + first, n - first);
    };
    put(w, header, kHeader);
    put(w + kHeader, bytes, length);
    // One store publishes header and payload together, so the consumer never meets a half-copied
    // record.
    writeCount.store(w + kHeader + length, std::memory_order_release);
    return true;
}

void MidiByteRing::copyOut(uint64_t position, uint8_t* dest, uint32_t length) const {
    uint32_t const at = uint32_t(position % kBytes);
    uint32_t const first = length < kBytes - at ? length : kBytes - at;
    std::memcpy(dest, data + at, first);
    std::memcpy(dest + first, data, length - first);
}

uint32_t MidiByteRing::drainInto(MidiBuffer& buffer) {
    return drain([&buffer](uint32_t offset, const uint8_t* bytes, uint32_t length) {
        // Tested before append, which would count a drop in the buffer; this way the record stays
        // queued for a later drain.
        if (buffer.count >= MidiBuffer::kMaxMessages || MidiBuffer::kMaxBytes - buffer.bytesUsed < length)
            return false;
        return buffer.append(offset, bytes, length);
    });
}

} // namespace zra
