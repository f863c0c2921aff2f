/*
 * Pins the ids of a few ASCII and non-ASCII names and checks that both hashing functions return
 * them.
 */
#include "zr/file/memory_file_system.h"
#include "zr/file/zr_id.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(ZRIDHash, BytesAboveSevenBitsAreSignExtendedAndEveryHasherAgrees) {
    struct Case {
        const char* name;
        ZRID id;
    };
    // Sign extension turns 0xE9 into 0xFFFFFFE9, so bits above the low eight enter the hash too.
    const Case cases[] = {
        {"", 0u},
        {"a", 0xe40c292cu},
        {"axis-x", 0x71762959u},
        {"\xE9", 0xebf38b44u},              // unsigned bytes would give 0x6c0b6c44
        {"caf\xC3\xA9", 0x7572c049u},       // 0xa82b5049
        {"\xC3\xB8-\xC3\x9F", 0x392270d3u}, // 0x6496bad3
    };
    for (const Case& c : cases) {
        EXPECT_EQ(makeZRID(c.name), c.id) << c.name;
        EXPECT_EQ(MemoryFileSystem::hashPath(c.name), c.id) << c.name;
    }
}

} // namespace
} // namespace zr
