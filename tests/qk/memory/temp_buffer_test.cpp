#include "qk/memory/temp_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using qk::TempBuffer;

TEST(TempBuffer, GrowthSizeStartsAt32ThenDoubles) {
    struct Case { int32_t needed; int32_t size; };
    const Case cases[] = {{0, 32}, {15, 32}, {16, 32}, {40, 80}, {0x3FFFFFFF, 0x7FFFFFFE}, {0x40000000, 0x7FFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(TempBuffer::getAppendReserveSize(c.needed), c.size) << c.needed;
}

TEST(TempBuffer, AppendGrowsGeometrically) {
    TempBuffer buffer;
    const char bytes[64] = "0123456789012345678901234567890123456789";
    ASSERT_TRUE(buffer.append(bytes, 10));
    EXPECT_EQ(buffer.getCapacity(), 32);
    ASSERT_TRUE(buffer.append(bytes, 30));  // 40 needed
    EXPECT_EQ(buffer.getCapacity(), 80);
    EXPECT_EQ(buffer.getAppendPos(), 40);
    EXPECT_EQ(std::memcmp(buffer.getData(), bytes, 10), 0);
    EXPECT_EQ(std::memcmp(buffer.getData() + 10, bytes, 30), 0);
}

TEST(TempBuffer, RefusedAppendsChangeNothing) {
    TempBuffer empty;
    EXPECT_FALSE(empty.append("x", 0));  // nothing to grow and no storage yet
    EXPECT_EQ(empty.getData(), nullptr);

    TempBuffer buffer;
    ASSERT_TRUE(buffer.append("abc", 3));
    struct Case { const char* name; bool (*op)(TempBuffer&); };
    const Case cases[] = {
        {"negative append", [](TempBuffer& b) { return b.append("x", -1); }},
        {"negative space", [](TempBuffer& b) { return b.appendSpace(-5); }},
        {"append past 2^31", [](TempBuffer& b) { return b.append("x", 0x7FFFFFFF); }},
        {"space past 2^31", [](TempBuffer& b) { return b.appendSpace(0x7FFFFFFE); }},
        {"string past 2^31",
         [](TempBuffer& b) { return b.appendString(std::string_view("x", 0x7FFFFFFF)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.op(buffer));
        EXPECT_EQ(buffer.getAppendPos(), 3);
        EXPECT_EQ(buffer.getCapacity(), 32);
        EXPECT_EQ(std::memcmp(buffer.getData(), "abc", 3), 0);
    }
}

TEST(TempBuffer, StringsConcatenateIntoOneCString) {
    TempBuffer buffer;
    ASSERT_TRUE(buffer.appendString("ab"));
    ASSERT_TRUE(buffer.appendString("cd"));
    EXPECT_EQ(buffer.getAppendPos(), 4);
    EXPECT_STREQ(buffer.getData(), "abcd");
    ASSERT_TRUE(buffer.appendString(""));
    EXPECT_STREQ(buffer.getData(), "abcd");
}

TEST(TempBuffer, AppendSpaceAdvancesWithoutWriting) {
    TempBuffer buffer;
    ASSERT_TRUE(buffer.append("xy", 2));
    ASSERT_TRUE(buffer.appendSpace(20));
    EXPECT_EQ(buffer.getAppendPos(), 22);
    EXPECT_GE(buffer.getCapacity(), 22);
    EXPECT_EQ(buffer.getData()[1], 'y');
}

TEST(TempBuffer, AppendPathKeepsTheDirectoryPart) {
    struct Case { const char* path; const char* appended; };
    const Case cases[] = {
        {"dir/sub/file.txt", "dir/sub/"}, {"dir\\sub\\file.txt", "dir\\sub\\"}, {"a/b\\c", "a/b\\"},
        {"file.txt", "./"}, {"", "./"}, {"/", "/"}, {"dir/", "dir/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TempBuffer buffer;
        ASSERT_TRUE(buffer.appendString("pre:"));
        ASSERT_TRUE(buffer.appendPath(c.path));
        EXPECT_EQ(buffer.getAppendPos(), static_cast<int32_t>(4 + std::strlen(c.appended)));
        EXPECT_EQ(std::string(buffer.getData()), std::string("pre:") + c.appended);
    }
}

TEST(TempBuffer, AppendPathIntoAnEmptyBufferSizesExactly) {
    TempBuffer buffer;
    ASSERT_TRUE(buffer.appendPath("dir/sub/file.txt"));
    EXPECT_EQ(buffer.getCapacity(), 9);  // "dir/sub/" and its terminator
    TempBuffer bare;
    ASSERT_TRUE(bare.appendPath("name"));
    EXPECT_EQ(bare.getCapacity(), 3);
    EXPECT_STREQ(bare.getData(), "./");
}

TEST(TempBuffer, ReserveGrowsToExactlyTheSizeAndNeverShrinks) {
    TempBuffer buffer;
    ASSERT_TRUE(buffer.reserve(100));
    EXPECT_EQ(buffer.getCapacity(), 100);
    ASSERT_TRUE(buffer.reserve(10));
    EXPECT_EQ(buffer.getCapacity(), 100);
    EXPECT_EQ(buffer.getAppendPos(), 0);
}

TEST(TempBuffer, CopyIsIndependentAndTerminated) {
    TempBuffer source;
    ASSERT_TRUE(source.append("abc", 3));
    TempBuffer copy(source);
    EXPECT_EQ(copy.getCapacity(), 32);
    EXPECT_EQ(copy.getAppendPos(), 3);
    EXPECT_STREQ(copy.getData(), "abc");
    copy.getData()[0] = 'X';
    EXPECT_EQ(source.getData()[0], 'a');

    TempBuffer full;
    ASSERT_TRUE(full.reserve(4));
    ASSERT_TRUE(full.append("abcd", 4));  // position equals capacity
    TempBuffer fullCopy(full);
    EXPECT_EQ(fullCopy.getCapacity(), 5);
    EXPECT_STREQ(fullCopy.getData(), "abcd");

    TempBuffer none;
    TempBuffer noneCopy(none);
    EXPECT_EQ(noneCopy.getData(), nullptr);
    EXPECT_EQ(noneCopy.getCapacity(), 0);
}

TEST(TempBuffer, MoveLeavesTheSourceEmpty) {
    TempBuffer source;
    ASSERT_TRUE(source.appendString("hello"));
    char* storage = source.getData();
    TempBuffer target(std::move(source));
    EXPECT_EQ(target.getData(), storage);
    EXPECT_EQ(target.getAppendPos(), 5);
    EXPECT_EQ(source.getData(), nullptr);
    EXPECT_EQ(source.getCapacity(), 0);
    EXPECT_EQ(source.getAppendPos(), 0);
}

TEST(TempBuffer, RewindingThePositionReusesTheStorage) {
    TempBuffer buffer;
    ASSERT_TRUE(buffer.appendString("first line"));
    char* storage = buffer.getData();
    buffer.setAppendPos(0);
    ASSERT_TRUE(buffer.appendString("x"));
    EXPECT_EQ(buffer.getData(), storage);
    EXPECT_STREQ(buffer.getData(), "x");
}
