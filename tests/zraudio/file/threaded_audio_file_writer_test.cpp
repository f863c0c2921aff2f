#include "audio_test_files.h"
#include "zr/file/file_path.h"
#include "zraudio/device/multi_client_thread.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/threaded_audio_file_writer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sndfile.h>
#include <thread>
#include <vector>

namespace {

using zr::BufferView;
using zr::MultiClientThread;
using zr::ThreadedAudioFileWriter;

// Remembers every frame it is given and counts flushes.
class MemoryWriter : public zr::AudioFileWriter {
public:
    explicit MemoryWriter(uint32_t channels) : AudioFileWriter(nullptr, 48000, channels, 32) {}
    bool write(BufferView<float const> const& block) override {
        for (uint32_t i = 0; i < block.numFrames; ++i)
            left.push_back(block.channels[0][i]);
        return true;
    }
    bool flush() override {
        ++flushes;
        return flushResult;
    }
    uint32_t numChannels() const override { return channels; }
    std::vector<float> left;
    int flushes = 0;
    bool flushResult = true;
};

struct Block {
    std::vector<float> left, right;
    BufferView<float const> view;
    explicit Block(uint32_t frames, float first = 0) : left(frames), right(frames) {
        // Frame n holds n / 32768: exact in a float and within the float
        // writer's range.
        for (uint32_t i = 0; i < frames; ++i)
            left[i] = (first + float(i)) / 32768.0f, right[i] = -left[i];
        view.channels[0] = left.data();
        view.channels[1] = right.data();
        view.numChannels = 2;
        view.numFrames = frames;
    }
};

TEST(ThreadedAudioFileWriter, BlocksAreTakenWholeOrNotAtAll) {
    MultiClientThread thread; // never started: nothing drains the ring
    auto writer = std::make_unique<MemoryWriter>(2);
    MemoryWriter* memory = writer.get();
    ThreadedAudioFileWriter::Buffer buffer(thread, std::move(writer), 32768);
    Block const big(8192), rest(8191), small(100);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(buffer.write(big.view));
    EXPECT_FALSE(buffer.write(big.view)); // 8192 more would exceed 32767
    EXPECT_TRUE(buffer.write(rest.view)); // exactly 32767 pending
    EXPECT_FALSE(buffer.write(small.view));
    EXPECT_TRUE(buffer.write(Block(0).view));

    EXPECT_EQ(buffer.writeToFile(), 0.0); // a quarter of the ring per turn
    EXPECT_EQ(memory->left.size(), 8192u);
    while (buffer.writeToFile() == 0.0) {
    }
    EXPECT_EQ(memory->left.size(), 32767u);
    EXPECT_EQ(buffer.writeToFile(), 0.01); // idle turns come 10 ms apart
    EXPECT_EQ(buffer.getTotalFrames(), 32767u);
}

TEST(ThreadedAudioFileWriter, HeaderPatchesFollowTheFlushInterval) {
    struct Case {
        uint32_t interval;
        bool flushSucceeds;
        int flushes;
    };
    Case const cases[] = {{1024, true, 2}, {0, true, 0}, {1024, false, 4}, {3000, true, 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.interval);
        MultiClientThread thread;
        auto writer = std::make_unique<MemoryWriter>(1);
        MemoryWriter* memory = writer.get();
        memory->flushResult = c.flushSucceeds;
        ThreadedAudioFileWriter::Buffer buffer(thread, std::move(writer), 4096);
        buffer.setFlushInterval(c.interval);
        // Five turns of 600 frames each.
        for (int turn = 0; turn < 5; ++turn) {
            EXPECT_TRUE(buffer.write(Block(600).view));
            buffer.writeToFile();
        }
        EXPECT_EQ(memory->flushes, c.flushes);
    }
}

TEST(ThreadedAudioFileWriterConcurrent, AudioRateProducerLosesNoFrame) {
    zr::test::AudioTempDir dir;
    std::string const path = dir.path("take.wav");
    zr::File file;
    ASSERT_TRUE(file.openWrite(zr::FilePath(path)));
    MultiClientThread thread;
    thread.start();
    constexpr uint32_t kBlock = 256;
    // 1.5 s at 48 kHz through a ring of a third of a second, so the ring
    // wraps many times while the worker drains it. How far the worker falls
    // behind is up to the scheduler: a refused block is offered again after
    // a pause, so that every frame must arrive whatever the machine's load.
    constexpr uint32_t kBlocks = 288;
    {
        std::unique_ptr<zr::AudioFileWriter> wav(zr::WavFileFormat().createWriter(&file, 48000, 2, 32));
        ThreadedAudioFileWriter writer(std::move(wav), thread, 16384);
        std::thread audio([&] {
            auto next = std::chrono::steady_clock::now();
            // Only a worker that never drains reaches this; the frame count
            // below then tells.
            auto const giveUp = next + std::chrono::seconds(60);
            for (uint32_t b = 0; b < kBlocks; ++b) {
                Block const block(kBlock, float(b * kBlock));
                while (!writer.write(block.view) && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                next += std::chrono::microseconds(kBlock * 1000000 / 48000);
                std::this_thread::sleep_until(next);
            }
        });
        audio.join();
        // Deleting right after the last write still writes every frame.
    }
    thread.stop();
    zr::test::SndfileData const back = zr::test::readWithSndfile(path);
    ASSERT_EQ(back.frames, int64_t(kBlock * kBlocks));
    EXPECT_EQ(back.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    size_t wrong = 0;
    for (int64_t i = 0; i < back.frames; ++i)
        if (back.samples[size_t(2 * i)] != float(i) / 32768.0f ||
            back.samples[size_t(2 * i + 1)] != -float(i) / 32768.0f)
            ++wrong;
    EXPECT_EQ(wrong, 0u);
}

TEST(ThreadedAudioFileWriterConcurrent, HeaderIsValidWhileTheTakeIsStillRunning) {
    zr::test::AudioTempDir dir;
    std::string const path = dir.path("growing.wav");
    zr::File file;
    ASSERT_TRUE(file.openWrite(zr::FilePath(path)));
    MultiClientThread thread;
    thread.start();
    std::unique_ptr<zr::AudioFileWriter> wav(zr::WavFileFormat().createWriter(&file, 44100, 2, 32));
    ThreadedAudioFileWriter writer(std::move(wav), thread, 32768);
    ASSERT_TRUE(writer.write(Block(5000).view));
    // Wait until the worker has patched the header past 1024 frames; the
    // limit is only there to end a broken run, no loaded machine comes near.
    int64_t seen = 0;
    auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (seen < 5000 && std::chrono::steady_clock::now() < giveUp) {
        thread.sleepFor(0.001);
        seen = zr::test::readWithSndfile(path).frames;
    }
    EXPECT_EQ(seen, 5000);
    thread.stop();
}

} // namespace
