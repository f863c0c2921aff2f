#include "qk/memory/temp_buffer.h"

#include "zr/file/memory_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Files served from memory through the process-wide virtual file system.
class TempBufferFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.addFile("/t/ten.bin", reinterpret_cast<const uint8_t*>("0123456789"), 10);
        files.addFile("/t/empty", reinterpret_cast<const uint8_t*>(""), 0);
        zr::VirtualFileSystem::instance().registerFileSystem(&files, zr::VirtualFileSystem::kMemoryId);
    }
    void TearDown() override { zr::VirtualFileSystem::instance().unregisterFileSystem(&files); }

    zr::MemoryFileSystem files;
};

} // namespace

TEST_F(TempBufferFileTest, AppendsTheWholeFileAndATerminator) {
    qk::TempBuffer buffer;
    ASSERT_TRUE(buffer.appendString("head:"));
    ASSERT_TRUE(buffer.appendFile("/t/ten.bin"));
    EXPECT_EQ(buffer.getAppendPos(), 15);
    EXPECT_STREQ(buffer.getData(), "head:0123456789");
    ASSERT_TRUE(buffer.appendFile("/t/ten.bin"));
    EXPECT_EQ(buffer.getAppendPos(), 25);
    EXPECT_EQ(buffer.getData()[25], '\0');
}

TEST_F(TempBufferFileTest, SizesAnEmptyBufferExactlyOnce) {
    qk::TempBuffer buffer;
    ASSERT_TRUE(buffer.appendFile("/t/ten.bin"));
    EXPECT_EQ(buffer.getCapacity(), 11);
    EXPECT_EQ(std::string(buffer.getData()), "0123456789");
}

TEST_F(TempBufferFileTest, MissingAndEmptyFilesAppendNothing) {
    for (const char* path : {"/t/empty", "/t/missing", ""}) {
        SCOPED_TRACE(path);
        qk::TempBuffer buffer;
        ASSERT_TRUE(buffer.appendString("x"));
        EXPECT_FALSE(buffer.appendFile(path));
        EXPECT_EQ(buffer.getAppendPos(), 1);
        EXPECT_STREQ(buffer.getData(), "x");
    }
}
