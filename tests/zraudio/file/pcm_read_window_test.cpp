#include "audio_test_files.h"
#include "zr/file/file_path.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zraudio/file/pcm_read_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using zr::PcmReadWindow;
using zr::test::AudioTempDir;

constexpr int64_t kDataStart = 13; // odd, as after a chunk of odd size
constexpr size_t kTrailingBytes = 5;

// A header, `frames` frames of bytes that differ from frame to frame, and a
// few bytes of a chunk after the data.
std::vector<uint8_t> fileBytes(uint32_t frameBytes, uint32_t frames) {
    std::vector<uint8_t> bytes(size_t(kDataStart) + size_t(frames) * frameBytes + kTrailingBytes);
    std::mt19937 random(frameBytes * 7919u + frames);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// The read system calls this thread has made so far, as the kernel counts them.
long readCalls() {
    FILE* io = std::fopen("/proc/thread-self/io", "r");
    if (!io) return -1;
    long count = -1, value = 0;
    char key[32];
    while (std::fscanf(io, "%31s %ld", key, &value) == 2)
        if (std::strcmp(key, "syscr:") == 0) count = value;
    std::fclose(io);
    return count;
}

// Read calls `run` makes, the counter's own reads taken off.
template <class Run> long readCallsOf(Run&& run) {
    long const first = readCalls(), unread = readCalls();
    run();
    long const after = readCalls();
    return first < 0 || after < 0 ? -1 : (after - unread) - (unread - first);
}

// The same bytes as a native file and as a file of the memory file system.
class BothKinds {
public:
    explicit BothKinds(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
        path_ = dir_.writeBytes("window.bin", bytes_);
        memory_->addFile("/mem/window.bin", bytes_.data(), bytes_.size());
        zr::VirtualFileSystem::instance().registerFileSystem(memory_, zr::VirtualFileSystem::kMemoryId);
    }
    ~BothKinds() {
        zr::VirtualFileSystem::instance().unregisterFileSystem(memory_);
        delete memory_;
    }
    BothKinds(BothKinds const&) = delete;
    BothKinds& operator=(BothKinds const&) = delete;

    std::unique_ptr<zr::File> open(bool inMemory) const {
        return zr::test::openForRead(inMemory ? "/mem/window.bin" : path_);
    }
    std::vector<uint8_t> const& bytes() const { return bytes_; }

private:
    AudioTempDir dir_;
    std::vector<uint8_t> bytes_;
    std::string path_;
    zr::MemoryFileSystem* memory_ = new zr::MemoryFileSystem;
};

// Frames handed out are the file's own bytes wherever a read starts and
// however the buffer and the blocks line up, never past the data, and never
// depend on where someone else left the file.
TEST(PcmReadWindow, FramesAreTheFileBytesForAnyBufferBlockAndOrder) {
    struct Case {
        char const* what;
        uint32_t frameBytes;
        size_t bufferBytes;
        uint32_t block; // frames asked for at a time
        bool jumps;     // blocks in a shuffled order instead of in sequence
    };
    Case const cases[] = {
        {"bytes, one-frame buffer", 1, 1, 7, false},
        {"3-byte frames, buffer not a multiple", 3, 3 * 7 + 2, 5, false},
        {"3-byte frames, blocks larger than the buffer", 3, 64, 100, false},
        {"stereo float, blocks across the buffer's end", 8, 8 * 64, 37, false},
        {"stereo float, one block a buffer", 8, 8 * 64, 64, false},
        {"stereo float, jumps", 8, 8 * 64, 37, true},
        {"6 channels 16-bit, jumps", 12, 12 * 50, 3, true},
        {"big buffer", 8, 1 << 20, 1000, false},
    };
    uint32_t const frames = 1001;
    for (auto const& c : cases) {
        BothKinds const files(fileBytes(c.frameBytes, frames));
        int64_t const dataEnd = kDataStart + int64_t(frames) * c.frameBytes;
        std::vector<uint32_t> starts;
        for (uint32_t s = 0; s < frames; s += c.block)
            starts.push_back(s);
        if (c.jumps) std::shuffle(starts.begin(), starts.end(), std::mt19937(5));
        for (bool const inMemory : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (inMemory ? ", in memory" : ", native"));
            auto file = files.open(inMemory);
            ASSERT_TRUE(file->opened());
            PcmReadWindow window(*file, c.frameBytes, kDataStart, dataEnd, c.bufferBytes);
            size_t mismatches = 0;
            for (uint32_t const start : starts) {
                uint32_t const wanted = std::min(c.block, frames - start);
                for (uint32_t done = 0; done < wanted;) {
                    int64_t const offset = kDataStart + int64_t(start + done) * c.frameBytes;
                    PcmReadWindow::Frames const got = window.frames(*file, offset, wanted - done);
                    ASSERT_NE(got.bytes, nullptr);
                    ASSERT_GE(got.count, 1u);
                    ASSERT_LE(got.count, wanted - done);
                    ASSERT_LE(offset + int64_t(got.count) * c.frameBytes, dataEnd);
                    if (std::memcmp(got.bytes, files.bytes().data() + offset, size_t(got.count) * c.frameBytes))
                        ++mismatches;
                    done += got.count;
                }
                file->seek(3, zr::File::SeekOrigin::Begin); // someone else moves the file
            }
            EXPECT_EQ(mismatches, 0u);
        }
    }
}

// Playing through costs one read a buffer; a jump reads only the frames it
// asks for, and the blocks after it fill whole buffers again. (Blocks of at
// least 4 KiB, which the native file reads without its stream's buffer.)
TEST(PcmReadWindow, ReadingOnFillsTheBufferAndAJumpFetchesOnlyItsFrames) {
    uint32_t const frameBytes = 8, frames = 16384, bufferFrames = 2048, block = 512;
    BothKinds const files(fileBytes(frameBytes, frames));
    int64_t const dataEnd = kDataStart + int64_t(frames) * frameBytes;
    auto file = files.open(false);
    PcmReadWindow window(*file, frameBytes, kDataStart, dataEnd, size_t(bufferFrames) * frameBytes);
    auto const readBlocks = [&](uint32_t from, uint32_t to) {
        for (uint32_t s = from; s < to; s += block) {
            PcmReadWindow::Frames const got = window.frames(*file, kDataStart + int64_t(s) * frameBytes, block);
            ASSERT_EQ(got.count, block);
        }
    };
    if (readCalls() < 0) GTEST_SKIP() << "the kernel does not count read calls here";
    // Where the data starts, as a reader leaves it (stdio reads the block up
    // to a position it seeks to).
    ASSERT_TRUE(file->seek(kDataStart, zr::File::SeekOrigin::Begin));
    EXPECT_EQ(readCallsOf([&] { readBlocks(0, 4 * bufferFrames); }), 4);

    uint32_t const jump = 12000;
    EXPECT_EQ(readCallsOf([&] { readBlocks(jump, jump + block); }), 1);
    // The jump fetched only its block: the next one is read, with a whole
    // buffer, since it carries on.
    EXPECT_EQ(readCallsOf([&] { readBlocks(jump + block, jump + block + bufferFrames); }), 1);

    // An in-memory file is never read.
    auto memory = files.open(true);
    PcmReadWindow inPlace(*memory, frameBytes, kDataStart, dataEnd, size_t(bufferFrames) * frameBytes);
    PcmReadWindow::Frames all;
    EXPECT_EQ(readCallsOf([&] { all = inPlace.frames(*memory, kDataStart, frames); }), 0);
    EXPECT_EQ(all.count, frames);
    EXPECT_EQ(all.bytes, memory->getMemoryFileData().first + kDataStart);
}

// Data that claims more bytes than the file holds: the missing frames, and
// the missing part of a cut frame, are zeros; once the file has them they
// are read, since zeros are never kept.
TEST(PcmReadWindow, BytesTheFileLacksAreZerosForThatCallOnly) {
    uint32_t const frameBytes = 6, frames = 100;
    AudioTempDir dir;
    std::vector<uint8_t> whole = fileBytes(frameBytes, frames);
    whole.resize(whole.size() - kTrailingBytes);
    size_t const cut = size_t(kDataStart) + 90 * frameBytes + 4; // frame 90 holds four of its six bytes
    std::string const path = dir.writeBytes("cut.bin", std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
    int64_t const dataEnd = kDataStart + int64_t(frames) * frameBytes;
    for (size_t const bufferBytes : {size_t(6 * 16), size_t(6 * 1000)}) {
        SCOPED_TRACE(bufferBytes);
        auto file = zr::test::openForRead(path);
        PcmReadWindow window(*file, frameBytes, kDataStart, dataEnd, bufferBytes);
        int64_t const at = kDataStart + 88 * int64_t(frameBytes);
        PcmReadWindow::Frames const got = window.frames(*file, at, 12);
        ASSERT_EQ(got.count, 12u);
        std::vector<uint8_t> expected(whole.begin() + at, whole.begin() + long(cut));
        expected.resize(12 * frameBytes, 0);
        EXPECT_EQ(std::vector<uint8_t>(got.bytes, got.bytes + expected.size()), expected);

        FILE* grow = std::fopen(path.c_str(), "ab");
        ASSERT_NE(grow, nullptr);
        std::fwrite(whole.data() + cut, 1, whole.size() - cut, grow);
        std::fclose(grow);
        PcmReadWindow::Frames const again = window.frames(*file, at, 12);
        ASSERT_EQ(again.count, 12u);
        EXPECT_EQ(0, std::memcmp(again.bytes, whole.data() + at, 12 * frameBytes));
        // Cut back for the next buffer size.
        ASSERT_EQ(0, truncate(path.c_str(), off_t(cut)));
    }
}

} // namespace
