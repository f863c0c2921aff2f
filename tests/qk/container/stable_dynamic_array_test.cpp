#include "qk/container/stable_dynamic_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct LiveCounted {
    static inline int live = 0;
    LiveCounted() : value(-1) { ++live; }
    explicit LiveCounted(int v) : value(v) { ++live; }
    LiveCounted(const LiveCounted& o) : value(o.value) { ++live; }
    LiveCounted& operator=(const LiveCounted&) = default;
    ~LiveCounted() { --live; }
    int value;
};

} // namespace

TEST(StableDynamicArray, IndicesMapToBlocksAndOffsets) {
    using Big = qk::StableDynamicArray<int, qk::BlockConfig{256, 9}>;
    using Small = qk::StableDynamicArray<int, qk::BlockConfig{8, 8}>;
    struct Case { uint64_t index; uint32_t block; uint64_t offset; };
    const Case big[] = {{0, 0, 0}, {255, 0, 255}, {256, 1, 0}, {511, 1, 255}, {512, 2, 0},
                        {1023, 2, 511}, {1024, 3, 0}, {65535, 8, 32767}};
    for (const Case& c : big) {
        const auto at = Big::locate(c.index);
        EXPECT_EQ(at.block, c.block) << c.index;
        EXPECT_EQ(at.offset, c.offset) << c.index;
    }
    const Case small[] = {{0, 0, 0}, {7, 0, 7}, {8, 1, 0}, {15, 1, 7}, {16, 2, 0}, {31, 2, 15},
                          {32, 3, 0}, {512, 7, 0}, {1023, 7, 511}};
    for (const Case& c : small) {
        const auto at = Small::locate(c.index);
        EXPECT_EQ(at.block, c.block) << c.index;
        EXPECT_EQ(at.offset, c.offset) << c.index;
    }
    EXPECT_EQ(Big::kCapacity, 65536u);
    EXPECT_EQ(Small::kCapacity, 1024u);
    EXPECT_EQ((qk::StableDynamicArray<int, qk::BlockConfig{512, 32}>::kCapacity), 1099511627776u);
    EXPECT_EQ(Small::blockLength(2), 16u);
}

TEST(StableDynamicArray, GrowthNeverMovesElements) {
    qk::StableDynamicArray<std::string, qk::BlockConfig{8, 16}> array;
    array.push_back("first");
    std::string* first = &array[0];
    const char* firstChars = first->data();
    std::vector<std::string*> addresses;
    for (int i = 1; i <= 10000; ++i) {
        array.push_back(std::to_string(i));
        if (i % 997 == 0) addresses.push_back(&array[static_cast<uint64_t>(i)]);
    }
    EXPECT_EQ(&array[0], first);
    EXPECT_EQ(array[0].data(), firstChars);
    EXPECT_EQ(*first, "first");
    for (size_t k = 0; k < addresses.size(); ++k) {
        const uint64_t index = (k + 1) * 997;
        EXPECT_EQ(&array[index], addresses[k]);
        EXPECT_EQ(*addresses[k], std::to_string(index));
    }
    EXPECT_EQ(array.size(), 10001u);
}

TEST(StableDynamicArray, ResizeDestroysFromTheBackAndReusesBlocks) {
    LiveCounted::live = 0;
    {
        qk::StableDynamicArray<LiveCounted, qk::BlockConfig{4, 6}> array;
        for (int i = 0; i < 20; ++i) array.push_back(LiveCounted(i));
        EXPECT_EQ(LiveCounted::live, 20);
        LiveCounted* slot = &array[15];
        array.resize(5);
        EXPECT_EQ(LiveCounted::live, 5);
        EXPECT_TRUE(array.hasBlock(3));  // blocks stay
        array.resize(18);
        EXPECT_EQ(LiveCounted::live, 18);
        EXPECT_EQ(&array[15], slot);
        EXPECT_EQ(array[15].value, -1);  // freshly default-constructed
        EXPECT_EQ(array[4].value, 4);
        array.pop_back();
        EXPECT_EQ(array.size(), 17u);
        EXPECT_EQ(LiveCounted::live, 17);
    }
    EXPECT_EQ(LiveCounted::live, 0);
}

TEST(StableDynamicArray, AssignmentCopiesAcrossBlocks) {
    qk::StableDynamicArray<int, qk::BlockConfig{4, 8}> plain, plainCopy;
    qk::StableDynamicArray<std::string, qk::BlockConfig{4, 8}> text, textCopy;
    for (int i = 0; i < 50; ++i) {
        plain.push_back(i * 3);
        text.push_back(std::to_string(i));
    }
    plainCopy.push_back(99);
    plainCopy = plain;
    textCopy.push_back("old");
    textCopy = text;
    ASSERT_EQ(plainCopy.size(), 50u);
    ASSERT_EQ(textCopy.size(), 50u);
    for (uint64_t i = 0; i < 50; ++i) {
        EXPECT_EQ(plainCopy[i], static_cast<int>(i) * 3);
        EXPECT_EQ(textCopy[i], std::to_string(i));
    }
    auto& alias = textCopy;
    textCopy = alias;  // self-assignment keeps the elements
    EXPECT_EQ(textCopy[49], "49");

    // Copy-assigning from an empty array clears the count; blocks stay allocated.
    qk::StableDynamicArray<std::string, qk::BlockConfig{4, 8}> empty;
    textCopy = empty;
    EXPECT_EQ(textCopy.size(), 0u);
    EXPECT_TRUE(textCopy.hasBlock(4));
}

TEST(StableDynamicArray, ZeroFilledStorageAndByteFilledGrowth) {
    qk::StableDynamicArray<uint64_t, qk::BlockConfig{8, 8}, qk::InitMode::ZeroFilled> zeroed;
    zeroed.growFilled(20, 0);
    for (uint64_t i = 0; i < 20; ++i) zeroed[i] = i + 1;
    zeroed.memsetZero();
    for (uint64_t i = 0; i < 20; ++i) EXPECT_EQ(zeroed[i], 0u);

    qk::StableDynamicArray<uint16_t, qk::BlockConfig{8, 8}> numbers;
    numbers.growFilled(5, 0);
    numbers.growFilled(40, 0xFF);  // crosses blocks 0 .. 3
    EXPECT_EQ(numbers.size(), 40u);
    for (uint64_t i = 0; i < 5; ++i) EXPECT_EQ(numbers[i], 0u);
    for (uint64_t i = 5; i < 40; ++i) EXPECT_EQ(numbers[i], 0xFFFFu) << i;
    numbers.memsetZero();
    EXPECT_EQ(numbers[39], 0u);
}
