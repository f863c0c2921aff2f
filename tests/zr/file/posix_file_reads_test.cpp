// Reads, seeks and tells on a native file, step by step against plain stdio
// on the same bytes: large reads skip the stream, and nothing a caller can
// see may differ from what stdio does.
#include "temp_dir.h"
#include "zr/file/platform_file_system.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr::FileSystemFileI;
using zr::PlatformFileSystem;
using zr::test::TempDir;

// Not a multiple of the stream's block, so block-sized reads end mid-block.
constexpr int64_t kFileBytes = 3 * 32768 + 1234;

std::string patternBytes(size_t count) {
    std::string bytes(count, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct Step {
    enum Kind { Read, Seek, Tell } kind;
    int64_t a; // item size for reads, offset for seeks
    int64_t b; // item count for reads, origin for seeks
};

Step readOf(int64_t itemSize, int64_t count) { return {Step::Read, itemSize, count}; }
Step seekTo(int64_t offset, FileSystemFileI::SeekOrigin origin) { return {Step::Seek, offset, origin}; }
Step tell() { return {Step::Tell, 0, 0}; }

struct Sequence {
    char const* name;
    std::vector<Step> steps;
};

// What one step showed: the value returned, the bytes read, where the file
// then stands and whether it reports its end.
struct Seen {
    int64_t result;
    std::string bytes;
    int64_t position;
    bool atEnd;
    bool operator==(Seen const&) const = default;
};

Seen stepOurs(FileSystemFileI& file, Step const& step) {
    Seen seen{0, {}, 0, false};
    if (step.kind == Step::Read) {
        std::vector<char> buffer(size_t(step.a * step.b));
        size_t items = file.read(buffer.data(), size_t(step.a), size_t(step.b));
        seen.result = int64_t(items);
        seen.bytes.assign(buffer.data(), items * size_t(step.a));
    } else if (step.kind == Step::Seek) {
        seen.result = file.seek(step.a, FileSystemFileI::SeekOrigin(step.b));
    }
    seen.position = file.tell();
    seen.atEnd = file.atEnd();
    return seen;
}

Seen stepStdio(FILE* file, Step const& step) {
    Seen seen{0, {}, 0, false};
    if (step.kind == Step::Read) {
        std::vector<char> buffer(size_t(step.a * step.b));
        size_t items = std::fread(buffer.data(), size_t(step.a), size_t(step.b), file);
        seen.result = int64_t(items);
        seen.bytes.assign(buffer.data(), items * size_t(step.a));
    } else if (step.kind == Step::Seek) {
        int whence = step.b == FileSystemFileI::End ? SEEK_END : step.b == FileSystemFileI::Current ? SEEK_CUR : SEEK_SET;
        seen.result = fseeko(file, off_t(step.a), whence) == 0;
    }
    seen.position = ftello(file);
    seen.atEnd = std::feof(file) != 0;
    return seen;
}

std::string describe(Step const& step) {
    char const* kinds[] = {"read", "seek", "tell"};
    return std::string(kinds[step.kind]) + "(" + std::to_string(step.a) + ", " + std::to_string(step.b) + ")";
}

TEST(PosixFileReads, MixedReadsSeeksAndTellsMatchStdio) {
    using O = FileSystemFileI;
    Sequence const sequences[] = {
        {"a header, then blocks past the end",
         {readOf(1, 88), readOf(1, 32768), readOf(1, 32768), tell(), readOf(1, 32768), readOf(1, 32768),
          readOf(1, 10), tell()}},
        {"small reads between large ones",
         {readOf(1, 5000), readOf(1, 10), readOf(4, 2000), readOf(1, 1), readOf(2, 4096), tell(), readOf(1, 3)}},
        {"seeks between large reads",
         {readOf(1, 4096), seekTo(100, O::Begin), readOf(1, 8192), seekTo(-50, O::Current), readOf(1, 16),
          readOf(1, 4096), seekTo(7, O::Current), readOf(1, 20000), seekTo(-4096, O::End), readOf(1, 8192)}},
        {"seeks the file refuses keep the position",
         {readOf(1, 10000), seekTo(-20000, O::Current), tell(), seekTo(-1, O::Begin), readOf(1, 4096),
          seekTo(-kFileBytes - 1, O::End), readOf(1, 10)}},
        {"a partial item at the end",
         {seekTo(-4100, O::End), readOf(8, 1000), tell(), readOf(8, 1000), readOf(1, 1)}},
        {"reads past the end",
         {seekTo(kFileBytes + 100, O::Begin), readOf(1, 8192), readOf(1, 1), seekTo(0, O::Begin), readOf(1, 4096)}},
        {"the end stays reached until a seek",
         {readOf(1, kFileBytes + 10), readOf(1, 5), readOf(1, 8192), seekTo(0, O::Current), readOf(1, 5),
          seekTo(-3, O::End), readOf(1, 2), readOf(1, 8192), readOf(1, 8192)}},
        {"a large read ending exactly at the end",
         {seekTo(-8192, O::End), readOf(1, 8192), tell(), readOf(1, 4096), seekTo(-1, O::Current), readOf(1, 1)}},
        {"small reads only",
         {readOf(1, 88), readOf(3, 100), seekTo(5000, O::Begin), readOf(1, 4095), seekTo(-10, O::End),
          readOf(1, 100)}},
    };
    TempDir dir;
    dir.write("data.bin", patternBytes(size_t(kFileBytes)));
    PlatformFileSystem fs("/");
    for (Sequence const& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        std::unique_ptr<FileSystemFileI> ours(fs.openRead(dir / "data.bin"));
        FILE* reference = std::fopen((dir / "data.bin").c_str(), "rb");
        ASSERT_TRUE(ours && reference);
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i) + " " + describe(sequence.steps[i]));
            Seen const expected = stepStdio(reference, sequence.steps[i]);
            Seen const seen = stepOurs(*ours, sequence.steps[i]);
            EXPECT_EQ(seen.result, expected.result);
            EXPECT_TRUE(seen.bytes == expected.bytes) << seen.bytes.size() << " bytes against "
                                                      << expected.bytes.size();
            EXPECT_EQ(seen.position, expected.position);
            EXPECT_EQ(seen.atEnd, expected.atEnd);
        }
        std::fclose(reference);
    }
}

// A file that grows after a read met its end: stdio's small reads find the
// end kept until a seek, its large ones read what was added.
TEST(PosixFileReads, TheEndStaysReachedWhenTheFileGrows) {
    TempDir dir;
    dir.write("data.bin", patternBytes(size_t(kFileBytes)));
    PlatformFileSystem fs("/");
    std::unique_ptr<FileSystemFileI> ours(fs.openRead(dir / "data.bin"));
    FILE* reference = std::fopen((dir / "data.bin").c_str(), "rb");
    ASSERT_TRUE(ours && reference);
    Step const toEnd = readOf(1, kFileBytes + 10);
    EXPECT_EQ(stepOurs(*ours, toEnd), stepStdio(reference, toEnd));
    FILE* appender = std::fopen((dir / "data.bin").c_str(), "ab");
    ASSERT_TRUE(appender);
    std::fputs(patternBytes(9000).c_str() + 1, appender); // the text stops at any zero byte
    std::fclose(appender);
    using O = FileSystemFileI;
    for (Step const& step : {readOf(1, 5), readOf(1, 8192), readOf(1, 5), seekTo(-50, O::Current), readOf(1, 8), readOf(1, 8192)}) {
        SCOPED_TRACE(describe(step));
        EXPECT_EQ(stepOurs(*ours, step), stepStdio(reference, step));
    }
    std::fclose(reference);
}

// A file opened for reading and writing: writes land where the reads
// stopped, and reads see what was written, whichever path each took.
TEST(PosixFileReads, WritesAfterLargeReadsLandAtTheReadPosition) {
    TempDir dir;
    std::string expected = patternBytes(20000);
    dir.write("data.bin", expected);
    PlatformFileSystem fs("/");
    std::unique_ptr<FileSystemFileI> file(fs.openReadWrite(dir / "data.bin"));
    ASSERT_TRUE(file);
    std::vector<char> buffer(8192);
    ASSERT_EQ(file->read(buffer.data(), 1, 8192), 8192u);
    ASSERT_EQ(file->write("XYZ", 1, 3), 3u);
    expected.replace(8192, 3, "XYZ");
    EXPECT_EQ(file->tell(), 8195);
    // Bytes not yet flushed must be read back from the stream, not the disk.
    ASSERT_TRUE(file->seek(8000, FileSystemFileI::Begin));
    ASSERT_EQ(file->read(buffer.data(), 1, 8192), 8192u);
    EXPECT_EQ(std::string(buffer.data(), 8192), expected.substr(8000, 8192));
    EXPECT_EQ(file->size(), 20000u);
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(dir.read("data.bin"), expected);
}

// Large reads at any position keep the size of an unwritten file and leave
// the stream where a later small read expects it after a seek from the end.
TEST(PosixFileReads, SizeAndSmallReadsAfterLargeOnes) {
    TempDir dir;
    std::string const bytes = patternBytes(50000);
    dir.write("data.bin", bytes);
    PlatformFileSystem fs("/");
    std::unique_ptr<FileSystemFileI> file(fs.openRead(dir / "data.bin"));
    ASSERT_TRUE(file);
    std::vector<char> buffer(40000);
    ASSERT_EQ(file->read(buffer.data(), 1, 40000), 40000u);
    EXPECT_EQ(file->size(), 50000u);
    ASSERT_TRUE(file->seek(-100, FileSystemFileI::End));
    char small[10];
    ASSERT_EQ(file->read(small, 1, 10), 10u);
    EXPECT_EQ(std::string(small, 10), bytes.substr(49900, 10));
    EXPECT_EQ(file->tell(), 49910);
}

} // namespace
