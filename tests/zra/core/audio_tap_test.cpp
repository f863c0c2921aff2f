/*
 * Drives a tap with samples whose value follows from the frame number, so each expected result can
 * be computed by hand. Blocks go in through writeFrames, which fills the rings and, while a
 * recorder is attached, hands it the same planes. The single-threaded cases check ring bounds,
 * channel counts, playback and a take on disk. The concurrent cases put the writer on its own
 * thread, with a reader trailing behind it or a recorder coming and going.
 */
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/audio_tap.h"
#include "zraudio/device/audio_block_sink.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/audio_recorder.h"
#include "zraudio/file/audio_source.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using zr::AudioTap;
using zr::BufferView;

// Channel c of frame f holds f + c * 0.5, small enough to stay exact.
void writeFrames(AudioTap& tap, uint64_t first, unsigned frames, unsigned channels) {
    // The argument first only sets the sample values. The tap places a block at its own put index,
    // so writing from 10 into an empty tap puts the value 10 at frame 0.
    std::vector<float> left(frames), right(frames);
    for (unsigned k = 0; k < frames; ++k) {
        left[k] = float(first + k);
        right[k] = float(first + k) + 0.5f;
    }
    float const* planes[2] = {left.data(), right.data()};
    tap.write(planes, channels, frames);
    // In the detaching test another thread may clear the recorder between these two calls, so
    // record has to cope with finding none.
    if (tap.hasRecorder()) tap.record(planes, channels, frames);
}

TEST(AudioTap, ReadsOutsideTheRingAreZero) {
    auto tap = std::make_unique<AudioTap>();
    writeFrames(*tap, 0, 50, 2);
    std::vector<float> out(100, -1.0f);
    tap->read(0, out.data(), 0, 100);
    EXPECT_EQ(out[49], 49.0f);
    EXPECT_EQ(out[50], 0.0f);
    // Steps of 1000 from 50 end at 39050, where the last block is cut to 950 frames so that the
    // put index lands exactly on 40000.
    for (uint64_t f = 50; f < 40000; f += 1000)
        writeFrames(*tap, f, unsigned(std::min<uint64_t>(1000, 40000 - f)), 2);
    EXPECT_EQ(tap->putIndex(), 40000u);
    // After 40000 frames the newest 32768 are still held, so frame 40000 - 32768 = 7232 is the
    // oldest one readable and 7231 comes back as zero.
    std::vector<float> old(7300, -1.0f);
    tap->read(1, old.data(), 0, 7300);
    EXPECT_EQ(old[7231], 0.0f);
    EXPECT_EQ(old[7232], 7232.5f);
}

TEST(AudioTap, MonoSourceFeedsBothRings) {
    auto tap = std::make_unique<AudioTap>();
    writeFrames(*tap, 10, 5, 1);
    float left[5], right[5];
    tap->read(0, left, 0, 5);
    tap->read(1, right, 0, 5);
    EXPECT_EQ(left[4], 14.0f);
    // The second plane holds 14.5 at this frame, so 14.0 here shows that a mono block puts the
    // first plane into both rings.
    EXPECT_EQ(right[4], 14.0f);
}

// sinkChannels tells the tap how many channels to hand over, so a two-channel block arrives here
// with one channel when the sink asks for one.
class CollectingSink : public zr::AudioBlockSink {
public:
    explicit CollectingSink(int channels) : channels(channels) {}
    int sinkChannels() const override { return channels; }
    void sinkBlock(BufferView<float const> const& block) override {
        lastChannels = block.numChannels;
        for (uint32_t k = 0; k < block.numFrames; ++k) {
            left.push_back(block.channels[0][k]);
            if (block.numChannels > 1) right.push_back(block.channels[1][k]);
        }
    }
    int channels;
    uint32_t lastChannels = 0;
    std::vector<float> left, right;
};

// A third channel would get 0.75 from this source, so a zero there shows that the tap passes on at
// most two channels.
class ConstantSource : public zr::AudioSource {
public:
    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(BufferView<float>& block) override {
        for (uint32_t c = 0; c < block.numChannels; ++c)
            for (uint32_t k = 0; k < block.numFrames; ++k)
                block.channels[c][k] = 0.25f * float(c + 1);
        pulls += 1;
    }
    int pulls = 0;
};

TEST(AudioTap, RecorderTakesTheBlocksAndPlaybackReplacesTheOutput) {
    auto tap = std::make_unique<AudioTap>();
    CollectingSink mono(1), stereo(2);
    EXPECT_TRUE(tap->setRecorder(&mono));
    writeFrames(*tap, 0, 4, 2);
    EXPECT_EQ(mono.lastChannels, 1u);
    // The mono sink receives the left channel as it is; an average of both would give 3.25.
    EXPECT_EQ(mono.left[3], 3.0f);
    tap->setRecorder(&stereo);
    writeFrames(*tap, 4, 4, 2);
    EXPECT_EQ(stereo.lastChannels, 2u);
    EXPECT_EQ(stereo.right[0], 4.5f);
    tap->setRecorder(nullptr);
    EXPECT_FALSE(tap->hasRecorder());

    ConstantSource source;
    std::vector<float> a(8, 9), b(8, 9), c(8, 9);
    float* planes[3] = {a.data(), b.data(), c.data()};
    EXPECT_FALSE(tap->play(planes, 3, 8));
    EXPECT_EQ(a[0], 9.0f);
    tap->setPlayback(&source);
    EXPECT_TRUE(tap->play(planes, 3, 8));
    EXPECT_EQ(a[7], 0.25f);
    EXPECT_EQ(b[7], 0.5f);
    EXPECT_EQ(c[7], 0.0f); // channels beyond two are silenced
    tap->setPlayback(nullptr);
    EXPECT_FALSE(tap->hasPlayback());
}

TEST(AudioTapConcurrent, ReaderFollowsWhileTheAudioThreadWrites) {
    auto tap = std::make_unique<AudioTap>();
    tap->addReader();
    constexpr uint64_t kTotal = 1 << 18;
    constexpr size_t kWantedReads = 16;
    std::atomic<size_t> checkedReads{0};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        // Paced like a device: one block of 128 frames at a time, with a
        // pause after each (a device at 48 kHz waits 2.7 ms).
        for (uint64_t f = 0; f < kTotal; f += 128) {
            writeFrames(*tap, f, 128, 2);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        // However the two threads were scheduled, the reader gets to check
        // some windows before the end.
        while (checkedReads.load() < kWantedReads)
            std::this_thread::yield();
        // After the last write the put index rests at 262144, so the window at 253952 stays
        // readable and the reader can still reach its 16 checks. The wait above relies on that to
        // end.
        done = true;
    });
    // The reader stays 8192 frames behind the put index, as visualizers do,
    // and every frame it sees must be the one written there. A window that
    // the writer overtook while it was copied (a reader descheduled for a
    // whole ring) is outside the tap's promise and is not judged.
    size_t wrong = 0;
    std::vector<float> window(1024);
    while (!done.load()) {
        uint64_t const put = tap->putIndex();
        // Smaller indices could make put - 8192 wrap around, as both are unsigned.
        if (put < 8192 + 1024) continue;
        uint64_t const start = put - 8192;
        tap->read(1, window.data(), start, window.size());
        // The index is read again after the copy. With 32768 frames held and a start 8192 behind,
        // the writer may move on 24576 frames, or 192 blocks, before the window's first frame is
        // overwritten.
        if (tap->putIndex() - start > AudioTap::kRingFrames) continue;
        for (size_t k = 0; k < window.size(); ++k)
            if (window[k] != float(start + k) + 0.5f) ++wrong;
        checkedReads.fetch_add(1);
    }
    audio.join();
    tap->removeReader();
    EXPECT_GE(checkedReads.load(), kWantedReads);
    EXPECT_EQ(wrong, 0u);
}

TEST(AudioTapConcurrent, DetachingWaitsUntilTheAudioThreadLeftTheRecorder) {
    auto tap = std::make_unique<AudioTap>();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        uint64_t frame = 0;
        while (!stop.load()) {
            writeFrames(*tap, frame, 64, 2);
            frame += 64;
        }
    });
    for (int round = 0; round < 200; ++round) {
        auto sink = std::make_unique<CollectingSink>(2);
        tap->setRecorder(sink.get());
        std::this_thread::yield();
        // This call must not return while a record call is still inside the sink, because the sink
        // is destroyed right after it. No expectation covers this; a late access can only show as
        // a crash or in a memory or thread checker.
        tap->setRecorder(nullptr);
        sink.reset(); // the audio thread must not touch it any more
    }
    stop = true;
    audio.join();
}

TEST(AudioTap, RecorderBehindTheTapWritesAFloatTake) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zratap-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so path can only be built after
    // this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::string const path = pattern + "/take.wav";
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    if (vfs.getFileSystems().empty())
        vfs.registerFileSystem(new zr::PlatformFileSystem("./"), zr::VirtualFileSystem::kPlatformId);
    auto tap = std::make_unique<AudioTap>();
    {
        zr::AudioRecorder recorder;
        recorder.onAudioStart(48000, 2);
        zr::FilePath take(path);
        ASSERT_TRUE(recorder.startRecording(take));
        tap->setRecorder(&recorder);
        for (uint64_t f = 0; f < 4800; f += 480)
            writeFrames(*tap, f, 480, 2);
        // The tap lets go of the recorder before recording stops, so no block can reach a take
        // that is being closed.
        tap->setRecorder(nullptr);
        recorder.stopRecording();
        EXPECT_EQ(recorder.currentFrames(), 4800u);
    }
    // file is declared before reader, so the reader, which was given its address, is destroyed
    // first on every way out.
    zr::File file;
    ASSERT_TRUE(file.openRead(zr::FilePath(path)));
    std::unique_ptr<zr::AudioFileReader> reader(zr::createAudioFileReader(&file));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->bitsPerSample, 32u);
    EXPECT_TRUE(reader->usesFloatingPointData);
    ASSERT_EQ(reader->lengthInSamples, 4800);
    std::vector<float> left(4800), right(4800);
    BufferView<float> view;
    view.channels[0] = left.data();
    view.channels[1] = right.data();
    view.numChannels = 2;
    view.numFrames = 4800;
    ASSERT_TRUE(reader->read(view, 0));
    EXPECT_EQ(left[999], 999.0f); // float takes keep values beyond 1, up to 1000
    EXPECT_EQ(left[4799], 1000.0f);
    EXPECT_EQ(right[500], 500.5f);
    reader.reset();
    std::filesystem::remove_all(pattern);
}

} // namespace
