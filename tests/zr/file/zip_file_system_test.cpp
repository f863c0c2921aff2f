/*
 * Exercises a file system that serves zip entries below mount points. Tests build archives with
 * ZipWriter, mount them through addZipArchiveMem and compare what openRead, getFileInfo and
 * listing answer for the mounted paths. A borrowed buffer has to outlive the file system reading
 * it, whereas one passed with the ownership flag is left to the file system even when the mount
 * fails. The last test mounts archive files from disk through the shared virtual file system,
 * which is initialized first and shut down at the end.
 */
#include "file_system_reads.h"
#include "temp_dir.h"
#include "zip_writer.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/file/zip_file_system.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr::FileInfo;
using zr::FilePath;
using zr::ZipFileSystem;
using zr::test::ZipWriter;
using zr::test::listing;
using zr::test::readAll;

// Keeps archive bytes alive for the file system, which does not own them.
struct Archive {
    // Tests declare the Archive ahead of the ZipFileSystem: locals are destroyed in reverse order,
    // so the bytes go after the file system that points into them.
    explicit Archive(ZipWriter const& writer) : bytes(writer.build()) {}
    std::vector<uint8_t> bytes;
};

TEST(ZipFileSystem, ServesStoredDeflatedAndNonAsciiEntries) {
    ZipWriter writer;
    writer.add("a/x.txt", "stored x", ZipWriter::Method::Stored);
    writer.add("b.txt", std::string(3000, 'b'));
    writer.add("\xC3\xA9t\xC3\xA9/\xE6\x97\xA5.txt", "summer");
    Archive archive(writer);
    ZipFileSystem fs;
    ASSERT_TRUE(fs.addZipArchiveMem("/m", archive.bytes.data(), archive.bytes.size()));
    EXPECT_EQ(readAll(fs.openRead("/m/a/x.txt")), "stored x");
    // A path may lack its leading slash or hold empty and "." components: "/m//./x" means "/m/x".
    EXPECT_EQ(readAll(fs.openRead("m/b.txt")), std::string(3000, 'b'));
    EXPECT_EQ(readAll(fs.openRead("/m//./\xC3\xA9t\xC3\xA9/\xE6\x97\xA5.txt")), "summer");
    EXPECT_EQ(fs.openRead("/m/nothing"), nullptr);
    EXPECT_EQ(fs.openWrite("/m/b.txt"), nullptr);
    FileInfo info = fs.getFileInfo("/m/b.txt");
    EXPECT_EQ(info.type, FileInfo::File);
    EXPECT_EQ(info.size, 3000u);
    EXPECT_EQ(fs.getFileInfo("/m/zzz").type, FileInfo::Other);
}

TEST(ZipFileSystem, EntriesCannotEscapeTheirMountPoint) {
    ZipWriter writer;
    // Joined naively to /mnt/zip, "../outside.txt" would land at /mnt/outside.txt, and the
    // backslash name at /win.txt once backslashes count as separators. "ok/../fine.txt" also holds
    // a "..", but does not climb above its start, so it has to stay reachable as fine.txt.
    writer.add("../outside.txt", "escape 1");
    writer.add("a/../../outside2.txt", "escape 2");
    writer.add("..\\..\\win.txt", "escape 3");
    writer.add("/etc/passwd", "absolute");
    writer.add("C:/drive.txt", "drive");
    writer.add("ok/../fine.txt", "fine");
    Archive archive(writer);
    ZipFileSystem fs;
    ASSERT_TRUE(fs.addZipArchiveMem("/mnt/zip", archive.bytes.data(), archive.bytes.size()));
    for (char const* outside : {"/mnt/outside.txt", "/outside2.txt", "/mnt/outside2.txt", "/win.txt",
                                "/mnt/win.txt", "/etc/passwd", "/outside.txt"}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(fs.openRead(outside), nullptr);
        EXPECT_EQ(fs.getFileInfo(outside).type, FileInfo::Other);
    }
    // Absolute names are taken as relative to the mount point.
    EXPECT_EQ(readAll(fs.openRead("/mnt/zip/etc/passwd")), "absolute");
    EXPECT_EQ(readAll(fs.openRead("/mnt/zip/C:/drive.txt")), "drive");
    EXPECT_EQ(readAll(fs.openRead("/mnt/zip/fine.txt")), "fine");
    // A listing of the root may show /mnt, the parent folder of the mount point; other names have
    // to lie within /mnt/zip.
    for (std::string const& name : listing(fs, "/"))
        EXPECT_TRUE(FilePath("/mnt/zip").containsPath(FilePath(name)) || name == "/mnt") << name;
}

TEST(ZipFileSystem, FirstArchiveAndFirstEntryWin) {
    ZipWriter first, second;
    first.add("a.txt", "first archive");
    first.add("dup.txt", "first entry");
    first.add("dup.txt", "second entry");
    second.add("a.txt", "second archive");
    second.add("only2.txt", "two");
    Archive one(first), two(second);
    ZipFileSystem fs;
    // Mount order decides here: both archives hold a.txt, and the one mounted first keeps it.
    // Within one archive the earlier of two equal names wins, and a listing shows such a name
    // once.
    ASSERT_TRUE(fs.addZipArchiveMem("/m", one.bytes.data(), one.bytes.size()));
    ASSERT_TRUE(fs.addZipArchiveMem("/m", two.bytes.data(), two.bytes.size()));
    EXPECT_EQ(readAll(fs.openRead("/m/a.txt")), "first archive");
    EXPECT_EQ(readAll(fs.openRead("/m/dup.txt")), "first entry");
    EXPECT_EQ(readAll(fs.openRead("/m/only2.txt")), "two");
    EXPECT_EQ(listing(fs, "/m"), (std::vector<std::string>{"/m/a.txt", "/m/dup.txt", "/m/only2.txt"}));
}

TEST(ZipFileSystem, RefusesBadMountsAndReleasesOwnedBytes) {
    ZipWriter writer;
    writer.add("a", "a");
    std::vector<uint8_t> good = writer.build();
    // Hands out a malloc block for calls whose last argument is true, which passes ownership on.
    // The test does not free these blocks itself, not even after a refused mount.
    auto ownedCopy = [](std::vector<uint8_t> const& bytes) {
        auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(copy, bytes.data(), bytes.size());
        return copy;
    };
    ZipFileSystem fs;
    // Under the sanitizers a missing release shows as a leak.
    EXPECT_FALSE(fs.addZipArchiveMem("relative/mount", ownedCopy(good), good.size(), true));
    std::vector<uint8_t> notZip(200, 'n');
    EXPECT_FALSE(fs.addZipArchiveMem("/m", ownedCopy(notZip), notZip.size(), true));
    // The end record takes the last 22 bytes of this archive, so cutting 10 leaves 12 bytes of it
    // and no complete record to find.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
    EXPECT_FALSE(fs.addZipArchiveMem("/m", ownedCopy(truncated), truncated.size(), true));
    EXPECT_EQ(fs.archiveCount(), 0u);
    EXPECT_EQ(fs.getFileInfo("/m/a").type, FileInfo::Other);
    EXPECT_TRUE(fs.addZipArchiveMem("/m", ownedCopy(good), good.size(), true));
    EXPECT_EQ(fs.archiveCount(), 1u);
    EXPECT_EQ(readAll(fs.openRead("/m/a")), "a");
}

TEST(ZipFileSystem, RefusesDamagedDirectoryAndOversizedEntries) {
    ZipWriter writer;
    // The fourth value spoils the CRC, and a nonzero fifth value replaces the uncompressed size
    // the archive claims. The archive still mounts; the refusal comes when the single entry is
    // opened.
    writer.add({"crc.txt", "payload", ZipWriter::Method::Deflated, true, 0, 0});
    // 0x80000001 is 2^31 + 1, above the signed 32-bit range. The 0x7FFFFFFF of the next entry just
    // fits that range, but its tiny stream cannot expand that far.
    writer.add({"huge.bin", "tiny", ZipWriter::Method::Stored, false, 0x80000001ull, 0});
    writer.add({"claims.bin", "tiny", ZipWriter::Method::Deflated, false, 0x7FFFFFFFull, 0});
    writer.addDirectory("dir/");
    writer.add("dir/inside", "in");
    Archive archive(writer);
    ZipFileSystem fs;
    ASSERT_TRUE(fs.addZipArchiveMem("/m", archive.bytes.data(), archive.bytes.size()));
    for (char const* refused : {"/m/crc.txt", "/m/huge.bin", "/m/claims.bin", "/m/dir/", "/m/dir"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(fs.openRead(refused), nullptr);
    }
    EXPECT_EQ(fs.getFileInfo("/m/huge.bin").size, 0x80000001ull);
    EXPECT_EQ(fs.getFileInfo("/m/dir/").type, FileInfo::Directory);
    // The trailing slash counts in this lookup: "/m/dir/" is found as a directory, "/m/dir" is
    // not.
    EXPECT_EQ(fs.getFileInfo("/m/dir").type, FileInfo::Other);
    EXPECT_EQ(readAll(fs.openRead("/m/dir/inside")), "in");
}

TEST(ZipFileSystem, OpenEntriesShareOneExtraction) {
    ZipWriter writer;
    writer.add("shared.txt", std::string(5000, 's'));
    Archive archive(writer);
    ZipFileSystem fs;
    ASSERT_TRUE(fs.addZipArchiveMem("/m", archive.bytes.data(), archive.bytes.size()));
    std::unique_ptr<zr::FileSystemFileI> a(fs.openRead("/m/shared.txt"));
    std::unique_ptr<zr::FileSystemFileI> b(fs.openRead("m/shared.txt"));
    ASSERT_TRUE(a && b);
    // Equal data pointers show that the second open reused the buffer of the first instead of
    // inflating the entry again.
    EXPECT_EQ(a->getMemoryFileData().first, b->getMemoryFileData().first);
    EXPECT_EQ(a->getVirtualFileType(), zr::ZipEntry);
    a.reset();
    // The bytes stay valid for the remaining file (the sanitizers check this read).
    EXPECT_EQ(readAll(b.release()), std::string(5000, 's'));
    EXPECT_EQ(readAll(fs.openRead("/m/shared.txt")), std::string(5000, 's'));
}

TEST(ZipFileSystem, ReadConsumesPartialItemsAndSeeksWithinBounds) {
    ZipWriter writer;
    writer.add("ten", "0123456789", ZipWriter::Method::Stored);
    Archive archive(writer);
    ZipFileSystem fs;
    ASSERT_TRUE(fs.addZipArchiveMem("/m", archive.bytes.data(), archive.bytes.size()));
    std::unique_ptr<zr::FileSystemFileI> file(fs.openRead("/m/ten"));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->seek(4, zr::FileSystemFileI::Begin));
    char items[8] = {};
    // Six bytes remain from offset 4. Two items of 4 bytes are asked for and one is complete, so 1
    // is returned, yet the two bytes of the partial item are copied and consumed too, which puts
    // tell() at 10.
    EXPECT_EQ(file->read(items, 4, 2), 1u);
    EXPECT_EQ(file->tell(), 10);
    EXPECT_TRUE(file->atEnd());
    EXPECT_EQ(std::string(items, 6), "456789");
    EXPECT_FALSE(file->seek(1, zr::FileSystemFileI::End));
    // An item count whose byte total overflows reads what is left, no more.
    EXPECT_TRUE(file->seek(-2, zr::FileSystemFileI::End));
    // SIZE_MAX * SIZE_MAX wraps round to 1 in size_t, so a plain product would read one byte and
    // stop at 9. Both remaining bytes are expected, with 0 returned because no whole item was
    // read.
    EXPECT_EQ(file->read(items, SIZE_MAX, SIZE_MAX), 0u);
    EXPECT_EQ(file->tell(), 10);
    EXPECT_EQ(std::string(items, 2), "89");
}

TEST(ZipFileSystem, ListingShowsFirstLevelThenStoredChildren) {
    ZipWriter plain;
    plain.add("a/x", "x");
    plain.add("b.txt", "b");
    Archive plainArchive(plain);
    ZipFileSystem fs;
    ASSERT_TRUE(fs.addZipArchiveMem("/m", plainArchive.bytes.data(), plainArchive.bytes.size()));
    EXPECT_EQ(listing(fs, "/m"), (std::vector<std::string>{"/m/a", "/m/b.txt"}));
    EXPECT_EQ(listing(fs, "/m/a"), (std::vector<std::string>{"/m/a/x"}));
    EXPECT_TRUE(listing(fs, "/none").empty());

    ZipWriter withDirs;
    withDirs.addDirectory("d/");
    withDirs.add("d/f", "f");
    withDirs.addDirectory("d/sub/");
    withDirs.add("d/sub/deep", "deep");
    Archive dirArchive(withDirs);
    ZipFileSystem fs2;
    ASSERT_TRUE(fs2.addZipArchiveMem("/w", dirArchive.bytes.data(), dirArchive.bytes.size()));
    // Listing d gives its direct children: neither d itself nor "deep", which lies one level
    // further down.
    EXPECT_EQ(listing(fs2, "/w/d"), (std::vector<std::string>{"/w/d/f", "/w/d/sub/"}));
}

TEST(ZipFileSystem, FoldersAreListedWhetherOrNotTheArchiveStoresThem) {
    ZipWriter stored;
    stored.addDirectory("d/");
    stored.add("d/f", "f");
    stored.addDirectory("d/sub/");
    stored.add("d/sub/deep", "deep");
    stored.add("top.txt", "t");
    ZipWriter bare;  // as zip -D writes it
    bare.add("d/sub/deep", "deep");
    bare.add("d/f", "f");
    bare.add("top.txt", "t");
    struct Case {
        const char* folder;
        std::vector<std::string> listed;
    };
    // A folder directly below the mount point is listed without a trailing slash, as /w/d, and a
    // deeper one with it, as /w/d/sub/. Code comparing listed names has to allow for both forms.
    const Case cases[] = {
        {"/w", {"/w/d", "/w/top.txt"}},
        {"/w/d", {"/w/d/f", "/w/d/sub/"}},
        {"/w/d/sub", {"/w/d/sub/deep"}},
    };
    for (ZipWriter const* writer : {&stored, &bare}) {
        Archive archive(*writer);
        ZipFileSystem fs;
        ASSERT_TRUE(fs.addZipArchiveMem("/w", archive.bytes.data(), archive.bytes.size()));
        for (const Case& c : cases)
            EXPECT_EQ(listing(fs, c.folder), c.listed) << c.folder << (writer == &bare ? " (bare)" : "");
        // In the bare archive this folder exists only as a prefix of "d/sub/deep", and still has
        // to be reported as a directory.
        EXPECT_EQ(fs.getFileInfo("/w/d/sub/").type, FileInfo::Directory);
        EXPECT_EQ(fs.openRead("/w/d/sub/"), nullptr);
        EXPECT_EQ(readAll(fs.openRead("/w/d/sub/deep")), "deep");
    }
}

TEST(ZipFileSystem, MountsAnArchiveFileReadThroughTheVirtualFileSystem) {
    zr::test::TempDir dir;
    ZipWriter writer;
    writer.add("inside.css", "body{}");
    std::vector<uint8_t> bytes = writer.build();
    dir.write("svg.zip", std::string(bytes.begin(), bytes.end()));
    dir.write("empty.zip", "");

    // initialize() and shutdown() bracket the mounts on the shared instance. The checks between
    // them are EXPECTs, which let the test run on to shutdown() after a failure.
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    vfs.initialize();
    EXPECT_TRUE(vfs.addZipArchiveFile(dir / "svg.zip", "/resources/default_css"));
    EXPECT_FALSE(vfs.addZipArchiveFile(dir / "empty.zip", "/e"));
    EXPECT_FALSE(vfs.addZipArchiveFile(dir / "missing.zip", "/e"));
    EXPECT_EQ(readAll(vfs.openRead("/resources/default_css/inside.css")), "body{}");
    EXPECT_EQ(vfs.getFileInfo("/resources/default_css/inside.css").type, FileInfo::File);
    vfs.shutdown();
}

} // namespace
