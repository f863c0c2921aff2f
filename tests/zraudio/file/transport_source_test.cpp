#include "test_sources.h"
#include "zraudio/device/multi_client_thread.h"
#include "zraudio/file/audio_file_source.h"
#include "zraudio/file/audio_transport_source.h"
#include "zraudio/file/buffering_audio_source.h"
#include "support/thread_gate.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using zr::AudioFileSource;
using zr::AudioTransportSource;
using zr::BufferingAudioSource;
using zr::BufferView;
using zr::MultiClientThread;
using zr::test::StereoBlock;

// Frame n of the source holds n + 1, so silence (0) is never a source frame.
std::unique_ptr<AudioFileSource> rampSource(int frames) {
    return std::make_unique<AudioFileSource>(zr::test::memoryReader(zr::test::ramp(frames)), true);
}

// The worker's turns are run by hand: the thread is never started, so every
// read-ahead step happens exactly when the test says.
struct BufferedFixture {
    MultiClientThread thread;
    std::unique_ptr<AudioFileSource> source = rampSource(10000);
    BufferingAudioSource buffered{source.get(), false, thread, 100, 2};
    std::atomic<bool> stop{false};
    void workerTurn() { buffered.onProcess(stop); }
};

TEST(BufferingAudioSource, StarvedSourcePlaysSilenceThenContinuesAtTheNextFrame) {
    BufferedFixture f;
    EXPECT_EQ(f.buffered.getBufferSize(), 1024u); // 100 is raised to the minimum
    f.buffered.prepareToPlay(256, 48000);
    EXPECT_TRUE(f.thread.isClientAdded(&f.buffered));
    StereoBlock block(256);
    for (int b = 0; b < 4; ++b) {
        f.buffered.getNextAudioBlock(block.view);
        ASSERT_EQ(block.left[0], float(b * 256 + 1));
        ASSERT_EQ(block.right[255], float(b * 256 + 256));
    }
    f.buffered.getNextAudioBlock(block.view); // the worker has not run: underrun
    EXPECT_EQ(block.left[0], 0.0f);
    EXPECT_EQ(f.buffered.getNextReadPosition(), 1024);
    f.workerTurn();
    f.buffered.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[0], 1025.0f);
    EXPECT_TRUE(block.view.hasData);
    f.buffered.releaseResources();
    EXPECT_FALSE(f.thread.isClientAdded(&f.buffered));
}

TEST(BufferingAudioSource, SeekPlaysSilenceUntilTheWorkerRefilled) {
    BufferedFixture f;
    f.buffered.prepareToPlay(256, 48000);
    StereoBlock block(256);
    f.buffered.getNextAudioBlock(block.view);
    f.buffered.setNextReadPosition(5000);
    f.buffered.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[100], 0.0f);
    EXPECT_FALSE(block.view.hasData);
    EXPECT_EQ(f.buffered.getNextReadPosition(), 5000); // nothing consumed
    f.workerTurn();
    f.buffered.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[0], 5001.0f);
    EXPECT_EQ(f.buffered.getNextReadPosition(), 5256);
}

TEST(BufferingAudioSource, BoundedSourceMovesPastItsEndByWholeBlocks) {
    MultiClientThread thread;
    auto source = rampSource(300);
    BufferingAudioSource buffered(source.get(), false, thread, 1024, 1);
    buffered.prepareToPlay(256, 48000);
    StereoBlock block(256);
    buffered.getNextAudioBlock(block.view);
    buffered.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[43], 300.0f);
    EXPECT_EQ(block.left[44], 0.0f);
    EXPECT_EQ(buffered.getNextReadPosition(), 512);
    buffered.releaseResources();
}

TEST(BufferingAudioSource, LoopingSourceIsReadAheadAcrossItsEnd) {
    MultiClientThread thread; // never started: the turns are run by hand
    auto source = rampSource(3000);
    source->setLooping(true);
    BufferingAudioSource buffered(source.get(), false, thread, 1024, 1);
    buffered.prepareToPlay(256, 48000);
    EXPECT_TRUE(buffered.isLooping());
    std::atomic<bool> stop{false};
    StereoBlock block(256);
    float expected = 1.0f;
    size_t wrong = 0;
    // 10240 frames: the ring and the source wrap at different places, more
    // than three times over.
    for (int b = 0; b < 40; ++b) {
        buffered.getNextAudioBlock(block.view);
        for (uint32_t k = 0; k < 256; ++k) {
            if (block.left[k] != expected || block.right[k] != expected) ++wrong;
            expected = expected == 3000.0f ? 1.0f : expected + 1.0f;
        }
        buffered.onProcess(stop);
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(buffered.getNextReadPosition(), 10240); // positions count on past the loop
}

TEST(BufferingAudioSourceConcurrent, WorkerKeepsAPacedAudioThreadFedInOrder) {
    MultiClientThread thread;
    auto source = rampSource(200000);
    BufferingAudioSource buffered(source.get(), false, thread, 4096, 2);
    buffered.prepareToPlay(128, 48000);
    thread.start();
    // Frames must come in order; an underrun may insert silence but never
    // skip a source frame. How long an underrun lasts is up to the
    // scheduler, so blocks are pulled until the source has come far enough;
    // the limit only ends a run whose worker never delivers.
    StereoBlock block(128);
    float expected = 1.0f;
    size_t outOfOrder = 0;
    auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto const playUntil = [&](float reached) {
        while (expected < reached && std::chrono::steady_clock::now() < giveUp) {
            buffered.getNextAudioBlock(block.view);
            for (float v : block.left) {
                if (v == 0.0f) continue;
                if (v != expected) ++outOfOrder;
                expected = v + 1.0f;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };
    playUntil(64001.0f);
    // A seek: silence until the worker has refilled, then the new place.
    buffered.setNextReadPosition(100000);
    expected = 100001.0f;
    playUntil(164001.0f);
    thread.stop();
    buffered.releaseResources();
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_GE(expected, 164001.0f);
}

TEST(AudioTransportSource, PositionsAndLengthsConvertBetweenRates) {
    auto source = rampSource(96000);
    AudioTransportSource transport;
    transport.setSource(source.get(), 0, nullptr, 48000, 2);
    transport.prepareToPlay(512, 44100);
    EXPECT_EQ(transport.getTotalLength(), 88200);
    EXPECT_DOUBLE_EQ(transport.getLengthInSeconds(), 2.0);
    transport.setPosition(1.5);
    EXPECT_EQ(source->getNextReadPosition(), 72000);
    EXPECT_EQ(transport.getNextReadPosition(), 66150);
    EXPECT_DOUBLE_EQ(transport.getCurrentPosition(), 1.5);
    transport.setNextReadPosition(-10);
    EXPECT_EQ(source->getNextReadPosition(), 0);
}

TEST(AudioTransportSource, GainRampsAcrossTheBlockAndStopFadesToSilence) {
    auto source = rampSource(100000);
    AudioTransportSource transport;
    transport.setSource(source.get());
    transport.prepareToPlay(256, 48000);
    StereoBlock block(256);
    transport.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[0], 0.0f); // stopped: silent
    transport.start();
    transport.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[0], 1.0f);
    transport.setGain(0.5f);
    transport.getNextAudioBlock(block.view);
    // From gain 1 at frame 0 toward 0.5: frame 128 is at 0.75.
    EXPECT_FLOAT_EQ(block.left[0], 257.0f);
    EXPECT_FLOAT_EQ(block.left[128], (257.0f + 128.0f) * 0.75f);
    transport.getNextAudioBlock(block.view);
    EXPECT_FLOAT_EQ(block.left[0], 513.0f * 0.5f);

    std::thread stopper([&] { transport.stop(); });
    while (transport.isPlaying())
        std::this_thread::yield();
    transport.getNextAudioBlock(block.view); // the faded last block
    EXPECT_FLOAT_EQ(block.left[0], 769.0f * 0.5f);
    EXPECT_FLOAT_EQ(block.left[128], (769.0f + 128.0f) * 0.25f);
    stopper.join(); // returns once that block was played
    transport.getNextAudioBlock(block.view);
    EXPECT_EQ(block.left[0], 0.0f);
    EXPECT_FALSE(block.view.hasData);
}

TEST(AudioTransportSource, BoundedSourceEndsPlaybackByItself) {
    auto source = rampSource(800);
    AudioTransportSource transport;
    transport.setSource(source.get());
    transport.prepareToPlay(256, 48000);
    transport.start();
    StereoBlock block(256);
    for (int b = 0; b < 3; ++b)
        transport.getNextAudioBlock(block.view);
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_FALSE(transport.hasStreamFinished());
    transport.getNextAudioBlock(block.view); // position 1024 > 801
    EXPECT_TRUE(transport.hasStreamFinished());
    EXPECT_FALSE(transport.isPlaying());
    transport.stop(); // not playing: returns at once
}

// A source that must not be pulled on the audio thread.
class StreamingSource : public AudioFileSource {
public:
    using AudioFileSource::AudioFileSource;
    bool requiresBufferedReads() const override { return true; }
};

TEST(AudioTransportSource, StreamingSourceNeedsReadAheadToPlay) {
    std::vector<float> samples(2000, 0.25f);
    auto* reader = new zr::MemoryAudioFileReader(nullptr);
    reader->setDecoded(std::move(samples), 1, 48000, 2000);
    StreamingSource source(reader, true);
    AudioTransportSource transport;
    transport.setSource(&source);
    transport.prepareToPlay(128, 48000);
    transport.start();
    EXPECT_FALSE(transport.isPlaying()); // no chain: silent transport

    MultiClientThread thread;
    thread.start();
    transport.setSource(&source, 32768, &thread, 48000, 2);
    EXPECT_EQ(thread.getNumClients(), 0); // the same source again changes nothing
    transport.setSource(nullptr);
    transport.setSource(&source, 32768, &thread, 48000, 2);
    EXPECT_EQ(thread.getNumClients(), 1);
    transport.start();
    StereoBlock block(128);
    transport.getNextAudioBlock(block.view);
    EXPECT_FLOAT_EQ(block.left[5], 0.25f); // read ahead when prepared
    EXPECT_FLOAT_EQ(block.right[5], 0.25f);
    transport.setSource(nullptr);
    EXPECT_EQ(thread.getNumClients(), 0);
    thread.stop();
}

// A file source whose preparation waits, inside the transport's lock, until
// the test lets it go.
class GatedSource : public AudioFileSource, public zr::test::ThreadGate {
public:
    GatedSource() : AudioFileSource(zr::test::memoryReader(zr::test::ramp(10000)), true) {}
    void prepareToPlay(int, double) override { holdHere(); }
};

TEST(AudioTransportSourceConcurrent, AudioThreadPlaysSilenceWhileTheOwnerHoldsTheTransport) {
    GatedSource source;
    AudioTransportSource transport;
    transport.setSource(&source);
    transport.start();
    std::thread owner([&] { transport.prepareToPlay(256, 48000); });
    source.waitUntilInside();
    // Returns at once (a waiting audio thread would never get here) with a
    // silent block, and pulls nothing from the source.
    StereoBlock busy(256);
    transport.getNextAudioBlock(busy.view);
    EXPECT_FALSE(busy.view.hasData);
    EXPECT_EQ(busy.left[0], 0.0f);
    EXPECT_EQ(busy.right[255], 0.0f);
    EXPECT_EQ(source.getNextReadPosition(), 0);
    source.release();
    owner.join();
    StereoBlock after(256);
    transport.getNextAudioBlock(after.view);
    EXPECT_EQ(after.left[0], 1.0f); // playback starts at the first frame
    EXPECT_EQ(after.left[255], 256.0f);
}

} // namespace
