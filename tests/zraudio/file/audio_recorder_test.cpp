/*
 * Drives an AudioRecorder by hand, as an audio device would, and checks the WAV files it leaves by
 * decoding them with libsndfile. A test announces the stream with onAudioStart, starts a take,
 * pushes blocks into sinkBlock and ends the take by a stop, a stream error or a new take. The file
 * is read back after that point, when its length has to match the recorder's own frame count.
 * Files live in an AudioTempDir declared before the recorder, so the folder outlives it.
 */
#include "audio_test_files.h"
#include "zr/file/file_path.h"
#include "zraudio/file/audio_recorder.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

namespace {

using zr::AudioRecorder;
using zr::BufferView;

struct Block {
    std::vector<float> left, right;
    BufferView<float const> view;
    // The view borrows the two vectors, so it is valid while this Block lives and is not copied
    // along with them.
    Block(uint32_t frames, float first) : left(frames), right(frames) {
        // Dividing by a power of two keeps these small frame numbers exact in a float, so tests
        // can compare with ==. The right channel is the negated left, which makes swapped channels
        // visible.
        for (uint32_t i = 0; i < frames; ++i)
            left[i] = (first + float(i)) / 65536.0f, right[i] = -left[i];
        view.channels[0] = left.data();
        view.channels[1] = right.data();
        view.numChannels = 2;
        view.numFrames = frames;
        view.hasData = true;
    }
};

TEST(AudioRecorder, TakeNeedsAStreamFormatFirst) {
    zr::test::AudioTempDir dir;
    AudioRecorder recorder;
    zr::FilePath path(dir.path("early.wav"));
    // No onAudioStart has come yet, so there is no rate or channel count to write into a header.
    EXPECT_FALSE(recorder.startRecording(path));
    EXPECT_FALSE(recorder.recording());
    EXPECT_STREQ(recorder.className(), "AudioRecorder");
    EXPECT_EQ(recorder.typeLevel(), 2);
}

TEST(AudioRecorder, RecordsA32BitFloatTakeIntoNewFolders) {
    zr::test::AudioTempDir dir;
    AudioRecorder recorder;
    recorder.onAudioStart(48000, 2);
    EXPECT_EQ(recorder.sinkChannels(), 2);
    zr::FilePath path(dir.path("takes/today/take-1.wav"));
    ASSERT_TRUE(recorder.startRecording(path));
    EXPECT_TRUE(recorder.recording());
    uint32_t const blockFrames = 480;
    for (uint32_t b = 0; b < 200; ++b) {
        Block const block(blockFrames, float(b * blockFrames));
        recorder.sinkBlock(block.view);
    }
    // 200 blocks of 480 frames are 96000. The loop runs faster than real time, so blocks may be
    // refused, and the sum is what must hold.
    EXPECT_EQ(recorder.currentFrames() + recorder.droppedFrames(), 96000u);
    // Taken before the stop, to be compared with the length of the finished file.
    uint64_t const written = recorder.currentFrames();
    EXPECT_DOUBLE_EQ(recorder.currentTime(), double(written) / 48000.0);
    recorder.stopRecording();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.sampleRate(), 48000); // kept for the next take

    zr::test::SndfileData const take = zr::test::readWithSndfile(path.c_str());
    EXPECT_EQ(take.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(take.sampleRate, 48000);
    EXPECT_EQ(take.channels, 2);
    ASSERT_EQ(uint64_t(take.frames), written);
    // Frames arrive whole blocks at a time: what was written is a prefix of
    // the blocks in order, minus any block the file thread refused.
    EXPECT_EQ(take.samples[0], 0.0f);
    // Samples are interleaved, so index 3 is the right channel of frame 1.
    EXPECT_EQ(take.samples[3], -1.0f / 65536.0f);

    recorder.onAudioStop();
    EXPECT_EQ(recorder.sampleRate(), 0);
    EXPECT_EQ(recorder.channels(), 0);
    zr::FilePath again(dir.path("take-2.wav"));
    EXPECT_FALSE(recorder.startRecording(again));
}

TEST(AudioRecorder, CurrentTimeFollowsTheStreamRate) {
    zr::test::AudioTempDir dir;
    AudioRecorder recorder;
    recorder.onAudioStart(8000, 1);
    zr::FilePath path(dir.path("mono.wav"));
    ASSERT_TRUE(recorder.startRecording(path));
    // Four blocks of 4000 frames are 16000, which is 2.0 seconds at 8000 Hz. The block has two
    // channels while the stream, and so the file, has one.
    Block const block(4000, 0);
    for (int b = 0; b < 4; ++b)
        recorder.sinkBlock(block.view); // fits in the ring
    EXPECT_EQ(recorder.currentFrames(), 16000u);
    EXPECT_EQ(recorder.droppedFrames(), 0u);
    EXPECT_DOUBLE_EQ(recorder.currentTime(), 2.0);
    // A device error ends the take like a stop does: the file is complete, with all 16000 frames.
    recorder.onAudioError(zr::AudioErrorType::DeviceDisconnected);
    EXPECT_FALSE(recorder.recording());
    zr::test::SndfileData const take = zr::test::readWithSndfile(path.c_str());
    EXPECT_EQ(take.channels, 1);
    EXPECT_EQ(take.frames, 16000);
}

TEST(AudioRecorder, NewTakeFinishesTheRunningOneAndAnUnwritablePathStartsNone) {
    zr::test::AudioTempDir dir;
    AudioRecorder recorder;
    recorder.onAudioStart(8000, 2);
    zr::FilePath first(dir.path("first.wav"));
    ASSERT_TRUE(recorder.startRecording(first));
    // The temporary Block lives until the end of this statement, so its view is valid for the
    // whole call.
    recorder.sinkBlock(Block(3000, 0).view); // fits in the ring
    zr::FilePath second(dir.path("second.wav"));
    ASSERT_TRUE(recorder.startRecording(second));
    EXPECT_EQ(recorder.currentFrames(), 0u); // counted per take
    // The first take is complete once the second has started.
    zr::test::SndfileData const done = zr::test::readWithSndfile(first.c_str());
    EXPECT_EQ(done.frames, 3000);
    EXPECT_EQ(done.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    // A folder cannot be made below a plain file: no take, and the running
    // one has ended all the same.
    dir.writeBytes("plain", {1, 2, 3});
    zr::FilePath blocked(dir.path("plain/take.wav"));
    EXPECT_FALSE(recorder.startRecording(blocked));
    EXPECT_FALSE(recorder.recording());
    recorder.sinkBlock(Block(100, 0).view); // nowhere to go, and harmless
    EXPECT_EQ(recorder.currentFrames(), 0u);
    EXPECT_EQ(zr::test::readWithSndfile(second.c_str()).frames, 0);
}

} // namespace
