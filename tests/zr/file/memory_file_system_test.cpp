/*
 * Exercises an in-memory file system through added files, lookups, listings and reads. Bytes go in
 * with addFile under a path, and openRead, getFileInfo and the listing helper must then agree on
 * what exists, however the path is spelled. Directories are never added: they exist because some
 * file's path runs through them. The fixture gives the first tests a small shared tree, while the
 * later tests build their own file system, since they depend on the order of additions, on
 * colliding hashes or on who frees the bytes.
 */
#include "file_system_reads.h"
#include "zr/file/memory_file_system.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr::FileInfo;
using zr::FilePath;
using zr::MemoryFileSystem;
using zr::test::listing;
using zr::test::readAll;

class MemoryFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Added out of order on purpose: y.svg comes before x.svg, so a listing that kept the
        // order of addition would fail the byte order test. The sizes leave out the literal's
        // closing NUL.
        fs.addFile("/r/a/y.svg", reinterpret_cast<uint8_t const*>("yy"), 2);
        fs.addFile("/r/b.txt", reinterpret_cast<uint8_t const*>("bee"), 3);
        fs.addFile("/r/a/x.svg", reinterpret_cast<uint8_t const*>("x"), 1);
        fs.addFile("/other/file", reinterpret_cast<uint8_t const*>("o"), 1);
    }
    MemoryFileSystem fs;
};

TEST_F(MemoryFileSystemTest, ListsEachFirstLevelNameOnceInByteOrder) {
    EXPECT_EQ(listing(fs, "/r"), (std::vector<std::string>{"/r/a", "/r/b.txt"}));
    EXPECT_EQ(listing(fs, "/r/a"), (std::vector<std::string>{"/r/a/x.svg", "/r/a/y.svg"}));
    EXPECT_EQ(listing(fs, "/"), (std::vector<std::string>{"/other", "/r"}));
    EXPECT_TRUE(listing(fs, "/missing").empty());
    // A path that runs on below a file is no directory, so it lists nothing rather than the file
    // itself.
    EXPECT_TRUE(listing(fs, "/r/b.txt/x").empty());
}

TEST_F(MemoryFileSystemTest, FileInfoAnswersFileDirectoryOrOther) {
    struct Case {
        char const* path;
        uint8_t type;
        uint64_t size;
    };
    // The last three rows guard against matching by bare prefix: "/r/ab" begins with the directory
    // "/r/a", and "/r/b" is the beginning of "/r/b.txt", yet neither exists. An unknown path
    // answers Other here, with size 0.
    Case const cases[] = {
        {"/r/a", FileInfo::Directory, 0}, {"/r", FileInfo::Directory, 0},
        {"/r/b.txt", FileInfo::File, 3},  {"r/b.txt", FileInfo::File, 3},
        {"/r//b.txt", FileInfo::File, 3}, {"/r/./a/../b.txt", FileInfo::File, 3},
        {"/r/ab", FileInfo::Other, 0},    {"/nobody", FileInfo::Other, 0},
        {"/r/b", FileInfo::Other, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        FileInfo info = fs.getFileInfo(c.path);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.size, c.size);
        EXPECT_EQ(info.modified, 0);
    }
}

TEST_F(MemoryFileSystemTest, OpensRelativeAndUnnormalisedPaths) {
    // The last spelling uses backslashes, which this file system takes as separators, so it names
    // the same three bytes as "/r/b.txt".
    for (char const* path : {"/r/b.txt", "r/b.txt", "/r//b.txt", "\\r\\b.txt"}) {
        SCOPED_TRACE(path);
        std::unique_ptr<zr::FileSystemFileI> file(fs.openRead(path));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(readAll(*file), "bee");
        EXPECT_EQ(file->getVirtualFileType(), zr::Memory);
    }
    // A directory cannot be opened, and the changing calls fail even for a file that exists:
    // addFile is what puts content in.
    EXPECT_EQ(fs.openRead("/r/a"), nullptr);
    EXPECT_EQ(fs.openWrite("/r/b.txt"), nullptr);
    EXPECT_FALSE(fs.makeDir("/r/new"));
    EXPECT_FALSE(fs.deleteFile("/r/b.txt"));
}

TEST(MemoryFileSystem, FilesAddedUnderAnySpellingAreFoundUnderTheRootedPath) {
    // Each file is added as written and must answer under its rooted,
    // normal path, under the spelling it was added with, and in listings.
    struct Case {
        char const* added;
        char const* rooted;
    };
    Case const cases[] = {
        {"rel/a.txt", "/rel/a.txt"},
        {"rel//b.txt", "/rel/b.txt"},
        {"/abs/./c.txt", "/abs/c.txt"},
        {"win\\d.txt", "/win/d.txt"},
    };
    MemoryFileSystem fs;
    // The content of each file is the spelling it was added with, so a read also proves which of
    // the entries was served.
    for (auto const& c : cases)
        fs.addFile(c.added, reinterpret_cast<uint8_t const*>(c.added), std::strlen(c.added));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.added);
        for (char const* path : {c.rooted, c.added}) {
            std::unique_ptr<zr::FileSystemFileI> file(fs.openRead(path));
            ASSERT_NE(file, nullptr) << path;
            EXPECT_EQ(readAll(*file), c.added);
            EXPECT_EQ(fs.getFileInfo(path).type, FileInfo::File);
        }
    }
    EXPECT_EQ(listing(fs, "/rel"), (std::vector<std::string>{"/rel/a.txt", "/rel/b.txt"}));
    EXPECT_EQ(listing(fs, "/"), (std::vector<std::string>{"/abs", "/rel", "/win"}));
}

TEST(MemoryFileSystem, LaterAdditionShadowsAndIsListedOnce) {
    MemoryFileSystem fs;
    fs.addFile("/f", reinterpret_cast<uint8_t const*>("first"), 5);
    // The second addition has another length, so a stale size from the first would show up as cut
    // content.
    fs.addFile("/f", reinterpret_cast<uint8_t const*>("second"), 6);
    std::unique_ptr<zr::FileSystemFileI> file(fs.openRead("/f"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(*file), "second");
    EXPECT_EQ(listing(fs, "/"), (std::vector<std::string>{"/f"}));
}

TEST(MemoryFileSystem, PathsSharingAHashAreToldApartByText) {
    // "/c/63a" and "/c/7eab1" have the same 32-bit path hash.
    ASSERT_EQ(MemoryFileSystem::hashPath("/c/63a"), MemoryFileSystem::hashPath("/c/7eab1"));
    MemoryFileSystem fs;
    fs.addFile("/c/63a", reinterpret_cast<uint8_t const*>("first"), 5);
    // Only one of the two exists: the other is not served in its place.
    EXPECT_EQ(fs.openRead("/c/7eab1"), nullptr);
    EXPECT_EQ(fs.getFileInfo("/c/7eab1").type, FileInfo::Other);

    // Both paths now sit under one hash, and "/c/63a" has two entries. A lookup has to compare the
    // text to pass over the other path, and still has to prefer the newest entry of its own path.
    // The second lookup also lacks its leading slash.
    fs.addFile("/c/7eab1", reinterpret_cast<uint8_t const*>("second"), 6);
    fs.addFile("/c/63a", reinterpret_cast<uint8_t const*>("newer first"), 11);
    for (auto [path, content] : {std::pair{"/c/63a", "newer first"}, std::pair{"c/7eab1", "second"}}) {
        SCOPED_TRACE(path);
        std::unique_ptr<zr::FileSystemFileI> file(fs.openRead(path));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(readAll(*file), content);
        EXPECT_EQ(fs.getFileInfo(path).size, std::strlen(content));
    }
}

TEST(MemoryFileSystem, OwnedBytesAreReleasedWithTheFileSystem) {
    // Runs under the sanitizers: a leak or a double release fails the suite.
    auto fs = std::make_unique<MemoryFileSystem>();
    for (int i = 0; i < 3; ++i) {
        auto* bytes = static_cast<uint8_t*>(std::malloc(16));
        std::memset(bytes, 'a' + i, 16);
        // The last argument hands the block over to the file system, so the test must not free it.
        // The other tests leave it out, because their bytes are string literals that nobody may
        // free.
        fs->addFile("/owned/" + std::to_string(i), bytes, 16, true);
    }
    std::unique_ptr<zr::FileSystemFileI> file(fs->openRead("/owned/2"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(*file), std::string(16, 'c'));
    // The open file goes before the file system, so that no reader outlives the bytes it was
    // opened on.
    file.reset();
    fs.reset();
}

TEST(MemoryFileSystem, ReadsWholeItemsAndSeeksWithinBounds) {
    MemoryFileSystem fs;
    fs.addFile("/ten", reinterpret_cast<uint8_t const*>("0123456789"), 10);
    std::unique_ptr<zr::FileSystemFileI> file(fs.openRead("/ten"));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->seek(4, zr::FileSystemFileI::Begin));
    char items[8] = {};
    // From position 4 there are 6 bytes left, which hold one whole item of 4. The remaining 2
    // bytes are not consumed, so the position ends at 8 and not at 10.
    EXPECT_EQ(file->read(items, 4, 2), 1u);
    EXPECT_EQ(std::string(items, 4), "4567");
    EXPECT_EQ(file->tell(), 8);
    EXPECT_EQ(file->read(items, 0, 5), 0u);

    struct Case {
        int64_t offset;
        zr::FileSystemFileI::SeekOrigin origin;
        bool ok;
        int64_t position;
    };
    // The rows run in order on one file and build on each other, starting at 8. A refused seek
    // keeps the position: 1 past the end stays at 10, and -1 from 0 stays at 0. INT64_MAX from the
    // end would overflow if simply added to 10, and an unknown origin succeeds without moving.
    Case const cases[] = {
        {0, zr::FileSystemFileI::End, true, 10},
        {1, zr::FileSystemFileI::End, false, 10},
        {-10, zr::FileSystemFileI::Current, true, 0},
        {-1, zr::FileSystemFileI::Current, false, 0},
        {10, zr::FileSystemFileI::Begin, true, 10},
        {11, zr::FileSystemFileI::Begin, false, 10},
        {INT64_MAX, zr::FileSystemFileI::End, false, 10},
        {3, static_cast<zr::FileSystemFileI::SeekOrigin>(7), true, 10},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(file->seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(file->tell(), c.position);
    }
    EXPECT_TRUE(file->atEnd());
    EXPECT_EQ(file->read(items, 1, 1), 0u);
    auto [data, size] = file->getMemoryFileData();
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::memcmp(data, "0123456789", 10), 0);
}

TEST(MemoryFileSystem, PathHashTreatsBytesAsSigned) {
    // Empty text hashes to 0, not to the start value 0x811c9dc5 that enters the calculation below.
    EXPECT_EQ(MemoryFileSystem::hashPath(""), 0u);
    EXPECT_EQ(MemoryFileSystem::hashPath("a"), 0xe40c292cu);
    // A byte above 0x7F is sign-extended before the exclusive-or.
    uint32_t expected = (0x811c9dc5u ^ 0xFFFFFFE9u) * 0x01000193u;
    // As a signed byte 0xE9 is -23, which widens to 0xFFFFFFE9. Taken as unsigned it would be
    // 0x000000E9, and the hash would differ for every path with such a byte.
    EXPECT_EQ(MemoryFileSystem::hashPath("\xE9"), expected);
}

} // namespace
