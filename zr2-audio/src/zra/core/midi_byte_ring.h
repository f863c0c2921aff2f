#pragma once

#include <atomic>
#include <cstdint>

namespace zra {

struct MidiBuffer;

// Lock-free single-producer single-consumer queue of complete MIDI messages,
// each a record {u32 length, u32 sample offset, bytes} stored back to back in
// 64 KiB (records may wrap around the end). A record that does not fit is
// dropped and counted.
class MidiByteRing {
public:
    static constexpr uint32_t kBytes = 65536;
    static constexpr uint32_t kHeader = 8;

    // Producer. False (and dropped + 1) when the record does not fit or is empty.
    bool write(uint32_t sampleOffset, const uint8_t* bytes, uint32_t length);

    // Consumer: hands each record to `sink(offset, bytes, length)` in order
    // until the sink returns false (that record stays queued). Returns the
    // records taken.
    template <typename Sink> uint32_t drain(Sink&& sink);
    // Moves records into `buffer` until it is full; the rest waits.
    uint32_t drainInto(MidiBuffer& buffer);

    uint64_t droppedCount() const { return dropped.load(std::memory_order_relaxed); }
    bool empty() const { return writeCount.load(std::memory_order_acquire) == readCount.load(); }
    // Bytes written and taken so far: a record written before the writer
    // stood at `written()` has been taken once `taken()` reaches it.
    uint64_t written() const { return writeCount.load(std::memory_order_acquire); }
    uint64_t taken() const { return readCount.load(std::memory_order_acquire); }

private:
    void copyOut(uint64_t position, uint8_t* dest, uint32_t length) const;

    uint8_t data[kBytes] = {};
    uint8_t reassembly[kBytes] = {};
    std::atomic<uint64_t> readCount{0};
    std::atomic<uint64_t> writeCount{0};
    std::atomic<uint64_t> dropped{0};
};

template <typename Sink> uint32_t MidiByteRing::drain(Sink&& sink) {
    uint64_t read = readCount.load(std::memory_order_relaxed);
    uint64_t const end = writeCount.load(std::memory_order_acquire);
    uint32_t taken = 0;
    while (end - read >= kHeader) {
        uint8_t header[kHeader];
        copyOut(read, header, kHeader);
        uint32_t const length = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                                uint32_t(header[3]) << 24;
        uint32_t const offset = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                                uint32_t(header[7]) << 24;
        if (length == 0 || length > end - read - kHeader) break; // never written this way
        uint64_t const payload = read + kHeader;
        uint32_t const at = uint32_t(payload % kBytes);
        const uint8_t* bytes = data + at;
        if (at + length > kBytes) {
            copyOut(payload, reassembly, length);
            bytes = reassembly;
        }
        if (!sink(offset, bytes, length)) break;
        read = payload + length;
        ++taken;
    }
    readCount.store(read, std::memory_order_release);
    return taken;
}

} // namespace zra
