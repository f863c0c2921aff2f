/*
 * Drives a VisualizerFeed by hand to check which restarts and chunks it passes to its client, then
 * checks that wireVisualizers gives one source to the visualizers of a widget tree. CountingSource
 * computes samples from frame numbers, so RecordingClient's chunks reveal where they were read.
 * Tests change the put index or the rate between polls: the poll that starts the feed only sets
 * the read position, and later polls deliver what lies between it and the put index. Reader counts
 * show whether a source was let go.
 */
#include "zr/widget/zr_widget.h"
#include "zraudio/device/visualizer_audio_source.h"
#include "zraudio/widgets/audio_visualizer.h"
#include "zraudio/widgets/visualizer_feed.h"
#include "zraudio/widgets/wire_visualizers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace zr {
namespace {

// Frame k holds valueOf(k) while it is among the newest 32768, so a chunk
// shows which frames it carries; other frames read as 0.
float valueOf(uint64_t frame) {
    // Results run from 1 to 2^20, which a float holds exactly, and are never 0, the value of a
    // frame no longer held. The sequence survives the 64-bit wrap: frame 2^64 - 1 gives 1 and
    // frame 0 gives 2.
    return float(((frame + 1) & 0xFFFFF) + 1);
}

// Stores no audio. Channel 1 is channel 0 negated, so a mix-up of the channels shows in the sign,
// and the public fields let a test move the source between polls.
class CountingSource : public VisualizerAudioSource {
public:
    double getSampleRate() const override { return rate; }
    unsigned getNumChannels() const override { return 2; }
    uint64_t putIndex() const override { return put; }
    void read(unsigned channel, float* dest, uint64_t start, uint64_t count) const override {
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t frame = start + i;
            // Unsigned arithmetic checks both ends at once, also across the wrap. With put = 100,
            // frame 99 gives 0 and is held, while frame 100 gives 2^64 - 1 and is not.
            const bool held = put - frame - 1 < 32768;
            dest[i] = held ? valueOf(frame) * (channel == 0 ? 1.0f : -1.0f) : 0.0f;
        }
    }
    void addReader() override { ++readers; }
    void removeReader() override { --readers; }
    bool setRecorder(AudioBlockSink*) override { return true; }
    bool setPlayback(AudioSource*) override { return true; }
    unsigned getMaxBlockFrames() const override { return 0; }

    double rate = 48000.0;
    uint64_t put = 0;
    int readers = 0;
};

// Copied out of a chunk during the callback, so nothing recorded points into the feed's buffers
// afterwards.
struct Chunk {
    float first0, first1;
    uint32_t frames;
};

class RecordingClient : public VisualizerFeedClient {
public:
    void onFeedRestart(double rate) override { restarts.push_back(rate); }
    void onFeedChunk(BufferView<float const> const& chunk) override {
        ASSERT_EQ(chunk.numChannels, 2u);
        const float* left = chunk.channels[0];
        // A value of 1 is allowed anywhere because the pattern starts over after 2^20; the last
        // two cases of the table test cross that point inside a chunk.
        for (uint32_t i = 1; i < chunk.numFrames; ++i)
            ASSERT_TRUE(left[i] == 0.0f || left[i] == left[i - 1] + 1.0f || left[i] == 1.0f) << "frames in order";
        chunks.push_back({left[0], chunk.channels[1][0], chunk.numFrames});
    }
    std::vector<double> restarts;
    std::vector<Chunk> chunks;
};

class VisualizerFeedTest : public ::testing::Test {
protected:
    // Polls once with the feed started at `from`; answers the chunks.
    std::vector<Chunk> pollAfter(uint64_t from, uint64_t to) {
        // The first poll takes `from` as the read position, so only the second can deliver frames.
        // Restarts are not cleared here; tests that compare them clear the list themselves.
        source.put = from;
        feed.setSource(&source);
        feed.poll(client);
        source.put = to;
        client.chunks.clear();
        feed.poll(client);
        return client.chunks;
    }

    // Declared before feed and so destroyed after it, because the feed withdraws its reader from
    // the source on destruction.
    CountingSource source;
    VisualizerFeed feed;
    RecordingClient client;
};

TEST_F(VisualizerFeedTest, HandsOnWhatArrivedInChunksAndNeverTrailsTooFar) {
    struct Case {
        uint64_t from, to;
        std::vector<uint32_t> sizes;
        uint64_t firstFrame;
    };
    // The put index wraps in this case: 2^64 - 501 plus 1000 is 499, yet the unsigned difference
    // is still 1000 frames.
    const uint64_t wrapped = std::numeric_limits<uint64_t>::max() - 500;
    // One poll hands on at most 8192 frames, in chunks of up to 1024. From 100 to 1600 there are
    // 1500 frames, so 1024 + 476. From 0 to 20000 the oldest 11808 are skipped, while exactly 8192
    // pending frames lose nothing.
    const Case cases[] = {
        {100, 100, {}, 0},
        {100, 1600, {1024, 476}, 100},
        {0, 20000, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}, 20000 - 8192},
        {5000, 5000 + 8192, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}, 5000},
        // The source was reset below the read position: that reads as a
        // stall, and the newest 8192 frames (modulo 2^64) are read.
        {30000, 100, {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}, uint64_t(100) - 8192},
        {wrapped, wrapped + 1000, {1000}, wrapped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const std::vector<Chunk> chunks = pollAfter(c.from, c.to);
        std::vector<uint32_t> sizes;
        for (const Chunk& chunk : chunks) sizes.push_back(chunk.frames);
        EXPECT_EQ(sizes, c.sizes);
        if (!chunks.empty()) {
            EXPECT_EQ(chunks[0].first0, valueOf(c.firstFrame));
            EXPECT_EQ(chunks[0].first1, -valueOf(c.firstFrame)) << "both channels of the same frames";
        }
        // The read position ends at the put index even when older frames were skipped.
        EXPECT_EQ(feed.readIndex, c.to);
        // Detaching makes the next case start anew at its own `from`.
        feed.setSource(nullptr);
    }
}

TEST_F(VisualizerFeedTest, TheFirstPollAfterAStartReadsNothing) {
    source.put = 700;
    feed.setSource(&source);
    feed.poll(client);
    EXPECT_EQ(client.restarts, std::vector<double>{48000.0});
    EXPECT_TRUE(client.chunks.empty());
    // The 700 frames from before the start are never delivered, which leaves one chunk with frames
    // 700 to 799.
    source.put = 800;
    feed.poll(client);
    ASSERT_EQ(client.chunks.size(), 1u);
    EXPECT_EQ(client.chunks[0].first0, valueOf(700));
    EXPECT_EQ(client.chunks[0].frames, 100u);
}

TEST_F(VisualizerFeedTest, AnInvalidRateStopsReadingAndAValidOneRestartsAtTheNewestFrame) {
    // 10 MHz is finite and positive, so it is only rejected by an upper limit on the rate.
    const double invalid[] = {0.0, -44100.0, std::nan(""), 10'000'000.0, std::numeric_limits<double>::infinity()};
    for (double rate : invalid) {
        SCOPED_TRACE(rate);
        pollAfter(0, 10);
        client.restarts.clear();
        client.chunks.clear();
        source.rate = rate;
        source.put = 500;
        feed.poll(client);
        EXPECT_FALSE(feed.started);
        EXPECT_TRUE(client.chunks.empty());
        EXPECT_TRUE(client.restarts.empty());
        source.rate = 44100.0;
        // The restart takes 900 as the read position, so the poll at 950 brings frames 900 to 949.
        source.put = 900;
        feed.poll(client);
        EXPECT_EQ(client.restarts, std::vector<double>{44100.0});
        EXPECT_TRUE(client.chunks.empty()) << "frames from before the restart are dropped";
        source.put = 950;
        feed.poll(client);
        ASSERT_EQ(client.chunks.size(), 1u);
        EXPECT_EQ(client.chunks[0].first0, valueOf(900));
        source.rate = 48000.0;
        feed.setSource(nullptr);
    }
}

TEST_F(VisualizerFeedTest, ARateChangeRestarts) {
    pollAfter(0, 100);
    client.restarts.clear();
    client.chunks.clear();
    source.rate = 44100.0;
    // Frames 100 to 399 are pending when the rate changes; the read position jumps over them to
    // 400.
    source.put = 400;
    feed.poll(client);
    EXPECT_EQ(client.restarts, std::vector<double>{44100.0});
    EXPECT_TRUE(client.chunks.empty());
    EXPECT_EQ(feed.readIndex, 400u);
}

TEST_F(VisualizerFeedTest, HoldsOneReaderOnItsSourceAndReleasesItWhenDestroyed) {
    // Outlives own, whose destructor still has to reach it.
    CountingSource other;
    {
        VisualizerFeed own;
        own.setSource(&source);
        own.setSource(&source);
        EXPECT_EQ(source.readers, 1);
        // Starts the feed, as otherwise the check of own.started below would hold without the
        // change of source.
        own.poll(client);
        own.setSource(&other);
        EXPECT_EQ(source.readers, 0);
        EXPECT_EQ(other.readers, 1);
        EXPECT_FALSE(own.started) << "a new source restarts at the next poll";
    }
    EXPECT_EQ(other.readers, 0);
}

// A widget that shows audio, as the visualizers do.
class FakeVisualizer : public ZRWidget, public IAudioVisualizer {
    ZR_TYPED_OBJECT(FakeVisualizer, ZRWidget)
    ZR_IMPLEMENTS_INTERFACE(FakeVisualizer, IAudioVisualizer)

public:
    void setAudioSource(VisualizerAudioSource* source) override { feed.setSource(source); }
    VisualizerFeed feed;
};

TEST(WireVisualizers, ReachesEveryVisualizerOfTheTreeAndDisconnectsThem) {
    EXPECT_EQ(wireVisualizers(nullptr, nullptr), 0);
    auto root = std::make_unique<ZRWidget>();
    auto* plain = new ZRWidget();
    root->addChildRelative(plain, WidgetZRel::Before, nullptr);
    EXPECT_EQ(wireVisualizers(root.get(), nullptr), 0) << "no visualizers yet";

    // The visualizers sit under the root, under a plain widget and under another visualizer, so
    // the walk has to go on below both kinds.
    auto* top = new FakeVisualizer();
    auto* nested = new FakeVisualizer();
    auto* deeper = new FakeVisualizer();
    root->addChildRelative(top, WidgetZRel::Before, nullptr);
    plain->addChildRelative(nested, WidgetZRel::Before, nullptr);
    nested->addChildRelative(deeper, WidgetZRel::Before, nullptr);

    CountingSource tap;
    EXPECT_EQ(wireVisualizers(root.get(), &tap), 3);
    EXPECT_EQ(tap.readers, 3);
    EXPECT_EQ(deeper->feed.source, &tap);
    // The result counts the visualizers reached, not those that changed, so the repeat answers 3
    // as well.
    EXPECT_EQ(wireVisualizers(root.get(), &tap), 3);
    EXPECT_EQ(tap.readers, 3) << "the same source again adds no reader";
    EXPECT_EQ(wireVisualizers(root.get(), nullptr), 3);
    EXPECT_EQ(tap.readers, 0);
    EXPECT_EQ(top->feed.source, nullptr);

    wireVisualizers(root.get(), &tap);
    // tap is declared after root and would be destroyed first, so the tree, whose feeds hold
    // readers on it, has to go before the test returns.
    root.reset();
    EXPECT_EQ(tap.readers, 0) << "destroyed visualizers withdraw their readers";
}

} // namespace
} // namespace zr
