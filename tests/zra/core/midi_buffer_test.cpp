/*
 * Fills a fixed-capacity MIDI buffer to both of its limits, message slots and bytes, and checks
 * its stable sort. A message that does not fit is refused whole and counted.
 */
#include "zra/core/midi_buffer.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zra {
namespace {

TEST(MidiBuffer, MessagesThatDoNotFitAreCountedNotStored) {
    auto buffer = std::make_unique<MidiBuffer>();
    const uint8_t note[3] = {0x90, 60, 100};
    // Short messages use up the slots before the bytes, so the next refusal is due to the slot
    // limit alone.
    for (uint32_t k = 0; k < MidiBuffer::kMaxMessages; ++k)
        ASSERT_TRUE(buffer->append(k, note, 3));
    EXPECT_FALSE(buffer->append(0, note, 3)); // no message slot left
    EXPECT_EQ(buffer->count, MidiBuffer::kMaxMessages);
    EXPECT_EQ(buffer->bytesUsed, 3 * MidiBuffer::kMaxMessages);
    EXPECT_EQ(buffer->dropped, 1u);
    // Each message points at its own copy of the bytes.
    EXPECT_EQ(buffer->messages[5].data, buffer->bytes + 15);
    EXPECT_EQ(buffer->messages[5].sampleOffset, 5u);

    buffer->clear();
    EXPECT_EQ(buffer->count, 0u);
    EXPECT_EQ(buffer->bytesUsed, 0u);
    EXPECT_EQ(buffer->dropped, 1u); // counts over the buffer's whole life

    // Leaves exactly 10 bytes free while nearly all slots are empty, so now the byte limit
    // decides.
    std::vector<uint8_t> sysex(MidiBuffer::kMaxBytes - 10, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    ASSERT_TRUE(buffer->append(0, sysex.data(), uint32_t(sysex.size())));
    EXPECT_FALSE(buffer->append(1, sysex.data(), 11)); // one byte too many
    EXPECT_TRUE(buffer->append(2, sysex.data(), 10));  // exactly the rest
    EXPECT_EQ(buffer->bytesUsed, MidiBuffer::kMaxBytes);
    EXPECT_EQ(buffer->count, 2u);
    EXPECT_EQ(buffer->dropped, 2u);
    EXPECT_EQ(buffer->messages[1].data[0], 0xF0);
}

TEST(MidiBuffer, SortByOffsetKeepsTheOrderOfEqualOffsets) {
    auto buffer = std::make_unique<MidiBuffer>();
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // Offset 0 belongs to byte 4, offset 3 to bytes 2 and 5, and offset 7 to bytes 1 and 3.
    // Keeping arrival order within each offset gives 4, 2, 5, 1, 3.
    const uint32_t offsets[5] = {7, 3, 7, 0, 3};
    for (int k = 0; k < 5; ++k)
        buffer->append(offsets[k], bytes + k, 1);
    buffer->sortByOffset();
    std::vector<uint8_t> order;
    for (uint32_t k = 0; k < buffer->count; ++k)
        order.push_back(buffer->messages[k].data[0]);
    EXPECT_EQ(order, (std::vector<uint8_t>{4, 2, 5, 1, 3}));
}

} // namespace
} // namespace zra
