/*
 * Checks the byte copy, move, fill and compare helpers against small arrays whose results can be
 * worked out by hand. It covers the returned pointer, overlapping ranges, zero counts and unsigned
 * ordering.
 */
#include "qk/core/memory.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(Memory, CopyMoveAndSetReturnDestinationAndWriteBytes) {
    std::array<unsigned char, 8> buf{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<unsigned char, 8> dst{};
    EXPECT_EQ(qk::memCopy(dst.data(), buf.data(), 8), dst.data());
    EXPECT_EQ(dst, buf);

    // Overlapping in both directions.
    EXPECT_EQ(qk::memMove(buf.data() + 2, buf.data(), 5), buf.data() + 2);
    // The destination starts two bytes after the source, so a plain forward copy would overwrite
    // bytes 3 to 5 before reading them.
    EXPECT_EQ(buf, (std::array<unsigned char, 8>{1, 2, 1, 2, 3, 4, 5, 8}));
    qk::memMove(buf.data(), buf.data() + 3, 5);
    EXPECT_EQ(buf, (std::array<unsigned char, 8>{2, 3, 4, 5, 8, 4, 5, 8}));

    // The result is the pointer passed in, not the start of the array.
    EXPECT_EQ(qk::memSet(buf.data() + 1, 0xAB, 3), buf.data() + 1);
    EXPECT_EQ(buf, (std::array<unsigned char, 8>{2, 0xAB, 0xAB, 0xAB, 8, 4, 5, 8}));
}

TEST(Memory, ZeroCountsAcceptNullPointers) {
    EXPECT_EQ(qk::memCopy(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(qk::memMove(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(qk::memSet(nullptr, 1, 0), nullptr);
    EXPECT_EQ(qk::memCmp(nullptr, nullptr, 0), 0);
}

TEST(Memory, CompareOrdersByFirstDifferingByteAsUnsigned) {
    unsigned char const a[] = {1, 0x80, 3};
    unsigned char const b[] = {1, 0x7F, 9};
    EXPECT_GT(qk::memCmp(a, b, 3), 0) << "0x80 is above 0x7F, not a negative char";
    EXPECT_LT(qk::memCmp(b, a, 3), 0);
    // The arrays first differ at index 1, which a count of 1 never reaches.
    EXPECT_EQ(qk::memCmp(a, b, 1), 0);
}

} // namespace
