/*
 * Checks WAV reading and writing from both sides. The reading tests put bytes on disk or in a
 * memory file system, written by libsndfile or assembled chunk by chunk, open them with OpenReader
 * or MemoryWav, and compare the frames with libsndfile's decoding or with values worked out by
 * hand. The writing tests go the other way and inspect the result with libsndfile, sox or byte by
 * byte. Readers and writers work on a file owned elsewhere, so the file has to outlive them, and a
 * written file is complete only after a flush or once its writer is gone.
 */
#include "audio_test_files.h"
#include "zr/file/file_path.h"
#include "zr/file/memory_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/wav_file_reader.h"
#include "zraudio/file/wav_file_writer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

using zr::BufferView;
using zr::WavFileReader;
using zr::test::AudioTempDir;
using zr::test::ByteWriter;
using zr::test::makeRiff;
using zr::test::openForRead;
using zr::test::pcmFormat;

// Reads every frame of a reader into interleaved floats of its channel count.
std::vector<float> readAll(zr::AudioFileReader& reader, uint32_t blockFrames = 1000) {
    // Files with three or more channels are read as two, so the stride of the result is
    // min(numChannels, 2) and not the file's own channel count. A six-channel file of 3000 frames
    // gives 6000 floats.
    uint32_t const channels = std::min(reader.numChannels, 2u);
    std::vector<float> out;
    std::vector<float> left(blockFrames), right(blockFrames);
    // A reader of length 0 never enters the loop and gives an empty vector, which lets callers
    // pass in readers of damaged files.
    for (int64_t start = 0; start < reader.lengthInSamples; start += blockFrames) {
        BufferView<float> view;
        view.channels[0] = left.data();
        view.channels[1] = channels > 1 ? right.data() : nullptr;
        view.numChannels = channels;
        // The last block is cut to what is left: 3000 frames in blocks of 700 start at 0, 700,
        // 1400, 2100 and 2800, and the last read asks for 200.
        view.numFrames = uint32_t(std::min<int64_t>(blockFrames, reader.lengthInSamples - start));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
        // compile in a function that returns a vector. It makes each call of readAll also a check
        // that reads within the stated length succeed.
        EXPECT_TRUE(reader.read(view, start));
        for (uint32_t i = 0; i < view.numFrames; ++i) {
            out.push_back(left[i]);
            if (channels > 1) out.push_back(right[i]);
        }
    }
    return out;
}

// Keeps a file and its reader together. The reader is created from a bare pointer to the file, so
// the file is declared first: members are destroyed in reverse order, and the reader goes before
// the file it uses.
struct OpenReader {
    std::unique_ptr<zr::File> file;
    std::unique_ptr<zr::AudioFileReader> reader;
    explicit OpenReader(std::string const& path) : file(openForRead(path)) {
        reader.reset(zr::createAudioFileReader(file.get()));
    }
    // Null when there is no reader or when it is of another class, so one ASSERT_NE on the result
    // covers both before fields such as encoding are used.
    WavFileReader* wav() const { return dynamic_cast<WavFileReader*>(reader.get()); }
};

// Each case is written by libsndfile, then decoded twice: by libsndfile as the reference and by
// the reader under test. The frames must agree within the case's tolerance after the integer
// scales have been brought together.
TEST(WavFileReader, EveryEncodingReadsWhatLibsndfileReads) {
    struct Case {
        char const* what;
        int format;
        int channels;
        // Integer codes: ours are scaled by 1/(2^(n-1) - 1), libsndfile's by
        // 1/2^(n-1); 0 for formats both decode the same way.
        int integerBits;
        // Largest difference allowed per sample. 0 demands the very same float, for float data and
        // for ADPCM; 1e-7 leaves room for rounding doubles to float, and 1e-6 for the rescaling of
        // integer codes.
        float tolerance;
        uint32_t encoding;
    };
    Case const cases[] = {
        {"u8 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8, 1e-6f, WavFileReader::Pcm},
        {"s16 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 16, 1e-6f, WavFileReader::Pcm},
        {"s24 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 24, 1e-6f, WavFileReader::Pcm},
        {"s32 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 32, 1e-6f, WavFileReader::Pcm},
        {"float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 0, 0.0f, WavFileReader::Pcm},
        {"double mono", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 0, 1e-7f, WavFileReader::Pcm},
        {"extensible s16", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 16, 1e-6f, WavFileReader::Pcm},
        {"extensible float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 0, 0.0f, WavFileReader::Pcm},
        {"rf64 s16", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 16, 1e-6f, WavFileReader::Pcm},
        {"ms adpcm mono", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 0, 0.0f, WavFileReader::MsAdpcm},
        {"ms adpcm stereo", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 0, 0.0f, WavFileReader::MsAdpcm},
        {"ima adpcm mono", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 0, 0.0f, WavFileReader::ImaAdpcm},
        {"ima adpcm stereo", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 0, 0.0f, WavFileReader::ImaAdpcm},
    };
    AudioTempDir dir;
    int const frames = 5000;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses this name. The OpenReader lives inside the loop body, so the file is
        // closed before the next case overwrites it.
        std::string const path = dir.path("enc.wav");
        ASSERT_TRUE(zr::test::writeWithSndfile(
            path, c.format, zr::test::testSignal(frames, c.channels, 44100), c.channels, 44100));
        zr::test::SndfileData const expected = zr::test::readWithSndfile(path);
        ASSERT_FALSE(expected.samples.empty());
        OpenReader open(path);
        ASSERT_NE(open.wav(), nullptr);
        EXPECT_EQ(open.wav()->encoding, c.encoding);
        EXPECT_EQ(open.reader->numChannels, uint32_t(c.channels));
        EXPECT_EQ(open.reader->sampleRate, 44100.0);
        // ADPCM files hold whole blocks and a "fact" chunk that limits the
        // frames read; libsndfile ignores it and reports whole blocks. (Its
        // IMA writer also puts a count of its own in "fact", so only the
        // Microsoft files give back exactly the frames written.)
        if (c.encoding != WavFileReader::ImaAdpcm) {
            EXPECT_EQ(open.reader->lengthInSamples, frames);
        }
        ASSERT_GT(open.reader->lengthInSamples, 0);
        // The comparison below indexes the reference with positions from our own frames, so the
        // reference must be at least as long; otherwise it would read past the end of
        // expected.samples.
        ASSERT_GE(expected.frames, open.reader->lengthInSamples);
        std::vector<float> const got = readAll(*open.reader);
        // Turns libsndfile's scale into ours, 2^(n-1) / (2^(n-1) - 1). For 16 bits the code 16384
        // is 0.5 in libsndfile; times 32768/32767 it becomes 16384/32767, about 0.500015. Without
        // it loud samples would miss the tolerance.
        double const rescale =
            c.integerBits ? std::ldexp(1.0, c.integerBits - 1) / (std::ldexp(1.0, c.integerBits - 1) - 1)
                          : 1.0;
        // Mismatches are counted and checked once, so a broken decoder gives one failure per case
        // and not thousands.
        size_t mismatches = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::fabs(got[i] - float(expected.samples[i] * rescale)) > c.tolerance) ++mismatches;
        EXPECT_EQ(mismatches, 0u);
    }
}

TEST(WavFileReader, FilesWithMoreThanTwoChannelsGiveTheirFirstTwo) {
    struct Case {
        char const* what;
        int format;
        int channels;
        int integerBits; // 0 for float data
    };
    Case const cases[] = {
        {"u8 x3", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 3, 8},
        {"s16 x3", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 16},
        {"s24 x6", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 24},
        {"s32 x4", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 4, 32},
        {"float x6", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 6, 0},
        {"double x3", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 3, 0},
    };
    AudioTempDir dir;
    int const frames = 3000;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const path = dir.path("multi.wav");
        ASSERT_TRUE(zr::test::writeWithSndfile(
            path, c.format, zr::test::testSignal(frames, c.channels, 44100), c.channels, 44100));
        zr::test::SndfileData const expected = zr::test::readWithSndfile(path);
        ASSERT_EQ(expected.frames, frames);
        OpenReader open(path);
        ASSERT_NE(open.reader, nullptr);
        EXPECT_EQ(open.reader->numChannels, uint32_t(c.channels));
        ASSERT_EQ(open.reader->lengthInSamples, frames);
        std::vector<float> const got = readAll(*open.reader, 700); // pieces across frame boundaries
        // Two floats per frame whatever the file holds. The reference keeps all its channels, so
        // the two sides are indexed with different strides below.
        ASSERT_EQ(got.size(), size_t(2 * frames));
        double const rescale =
            c.integerBits ? std::ldexp(1.0, c.integerBits - 1) / (std::ldexp(1.0, c.integerBits - 1) - 1)
                          : 1.0;
        size_t mismatches = 0;
        // Frame i, channel k is at 2 * i + k in our frames but at i * channels + k in the
        // reference. With six channels, frame 10 on the right is element 21 here and element 61
        // there.
        for (int i = 0; i < frames; ++i)
            for (int k = 0; k < 2; ++k)
                if (std::fabs(got[size_t(2 * i + k)] -
                              float(expected.samples[size_t(i * c.channels + k)] * rescale)) > 1e-6f)
                    ++mismatches;
        EXPECT_EQ(mismatches, 0u);
    }
}

// A WAV file may carry a whole compressed stream in its data chunk, named by the format tag. The
// test encodes one second with libsndfile, wraps those bytes unchanged in a RIFF and expects the
// reader to pick the decoder from the tag.
TEST(WavFileReader, CompressedPayloadTagsDecodeMpegAndVorbis) {
    struct Case {
        char const* what;
        int format;
        uint16_t tag;
        uint32_t encoding;
    };
    Case const cases[] = {
        {"mpeg", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0x55, WavFileReader::Mpeg},
        {"vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0x674F, WavFileReader::Vorbis},
    };
    AudioTempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const inner = dir.path("inner.bin");
        ASSERT_TRUE(
            zr::test::writeWithSndfile(inner, c.format, zr::test::testSignal(44100, 2, 44100), 2, 44100));
        std::vector<uint8_t> const payload = dir.readBytes("inner.bin");
        // The inner file goes in as it is, container pages or frame headers included; only the tag
        // in the fmt chunk tells the reader what the bytes are.
        auto const bytes = makeRiff({{"fmt ", pcmFormat(c.tag, 2, 44100, 0, 1)}, {"data", payload}});
        OpenReader open(dir.writeBytes("wrapped.wav", bytes));
        ASSERT_NE(open.wav(), nullptr);
        EXPECT_EQ(open.wav()->encoding, c.encoding);
        EXPECT_TRUE(open.wav()->decodedToMemory);
        EXPECT_EQ(open.reader->numChannels, 2u);
        EXPECT_EQ(open.reader->sampleRate, 44100.0);
        // Lossy codecs add priming frames; the tone must be there.
        EXPECT_GE(open.reader->lengthInSamples, 44100);
        // Together with the line above this accepts 44100 to 48196 frames, so extra frames from
        // the codec pass but a lost part of the tone does not.
        EXPECT_LE(open.reader->lengthInSamples, 44100 + 4096);
        std::vector<float> const got = readAll(*open.reader);
        double energy = 0;
        for (float v : got)
            energy += double(v) * v;
        // A lossy codec cannot be compared sample by sample, so the mean square is. A sine of
        // amplitude 0.5 has 0.5 * 0.5 / 2 = 0.125; silence, noise at full scale or a wrong gain
        // falls outside 0.105 to 0.145.
        EXPECT_NEAR(energy / double(got.size()), 0.125, 0.02);
    }
}

// Hand-made 16-bit stereo payload: frame i is (i, -i).
std::vector<uint8_t> rampPayload(int frames) {
    // Each frame takes 4 bytes, so rampPayload(100) is a 400-byte chunk. The frame's number is its
    // value, which shows a shifted read at once, and the opposite signs show swapped channels.
    ByteWriter w;
    for (int i = 0; i < frames; ++i)
        w.i16(int16_t(i)).i16(int16_t(-i));
    return w.bytes;
}

// The same 100 frames are placed among other chunks in different orders, and each layout must give
// the same length, rate and last frame.
TEST(WavFileReader, ChunkOrderAndUnknownChunksDoNotMatter) {
    auto const fmt = pcmFormat(1, 2, 48000, 16);
    auto const data = rampPayload(100);
    // Three bytes long on purpose: RIFF chunks start at even offsets, so an odd one is followed by
    // a pad byte that its size does not count. A reader that forgets the pad looks for the next
    // tag one byte too early.
    std::vector<uint8_t> const odd = {1, 2, 3};
    struct Case {
        char const* what;
        std::vector<zr::test::WavChunk> chunks;
    };
    // With fmt after data the reader meets the samples before it knows their frame size, so it has
    // to remember where they are and work out the length later. The fact chunk's 100 agrees with
    // the 400 bytes of data.
    Case const cases[] = {
        {"canonical", {{"fmt ", fmt}, {"data", data}}},
        {"fmt after data", {{"data", data}, {"fmt ", fmt}}},
        {"list between", {{"fmt ", fmt}, {"LIST", {'I', 'N', 'F', 'O'}}, {"data", data}}},
        {"odd chunk padded", {{"junk", odd}, {"fmt ", fmt}, {"data", data}}},
        {"fact and trailing chunk", {{"fmt ", fmt}, {"fact", {100, 0, 0, 0}}, {"data", data}, {"id3 ", odd}}},
    };
    AudioTempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        OpenReader open(dir.writeBytes("order.wav", makeRiff(c.chunks)));
        ASSERT_NE(open.wav(), nullptr);
        EXPECT_EQ(open.reader->lengthInSamples, 100);
        EXPECT_EQ(open.reader->sampleRate, 48000.0);
        // Blocks of 7 do not divide 100 frames: fourteen full blocks are followed by one of 2, so
        // the last frame checked below comes from a short block.
        std::vector<float> const got = readAll(*open.reader, 7);
        ASSERT_EQ(got.size(), 200u);
        EXPECT_FLOAT_EQ(got[2 * 99], 99.0f / 32767.0f);
        EXPECT_FLOAT_EQ(got[2 * 99 + 1], -99.0f / 32767.0f);
    }
}

TEST(WavFileReader, IntegerExtremesAndChannelMapping) {
    struct Case {
        char const* what;
        uint16_t bits;
        std::vector<uint8_t> sample;
        float expected;
    };
    // The scale is 1/(2^(n-1) - 1), so the largest code gives exactly 1 and the smallest lies
    // slightly below -1 without being clamped. Eight-bit samples are unsigned around 128: byte
    // 0x00 is -128, giving -128/127, about -1.008. Wider samples are signed with the low byte
    // first, so 00 00 80 is -8388608.
    Case const cases[] = {
        {"8-bit zero byte", 8, {0x00}, -128.0f / 127.0f},
        {"8-bit midpoint", 8, {0x80}, 0.0f},
        {"16-bit most negative", 16, {0x00, 0x80}, -32768.0f / 32767.0f},
        {"24-bit most negative", 24, {0x00, 0x00, 0x80}, -8388608.0f / 8388607.0f},
        {"24-bit positive", 24, {0x01, 0x00, 0x00}, 1.0f / 8388607.0f},
        {"32-bit most positive", 32, {0xFF, 0xFF, 0xFF, 0x7F}, 1.0f},
    };
    AudioTempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        OpenReader open(
            dir.writeBytes("x.wav", makeRiff({{"fmt ", pcmFormat(1, 1, 8000, c.bits)}, {"data", c.sample}})));
        ASSERT_EQ(open.reader->lengthInSamples, 1);
        // The start value 7 is none of the expected results, so an output that was left alone
        // shows up as a failure.
        float left = 7, right = 7;
        BufferView<float> view;
        view.channels[0] = &left;
        view.channels[1] = &right;
        view.numChannels = 2;
        view.numFrames = 1;
        EXPECT_TRUE(open.reader->read(view, 0));
        EXPECT_FLOAT_EQ(left, c.expected);
        EXPECT_FLOAT_EQ(right, c.expected); // a mono file fills both channels
        EXPECT_TRUE(view.hasData);
    }
}

TEST(WavFileReader, ReadsOutsideTheDataGiveSilence) {
    AudioTempDir dir;
    auto bytes = makeRiff({{"fmt ", pcmFormat(1, 2, 44100, 16)}, {"data", rampPayload(10)}});
    OpenReader open(dir.writeBytes("short.wav", bytes));
    ASSERT_EQ(open.reader->lengthInSamples, 10);
    std::vector<float> left(8, 5), right(8, 5);
    BufferView<float> view;
    view.channels[0] = left.data();
    view.channels[1] = right.data();
    view.numChannels = 1; // a stereo file into one channel gives the left one
    view.numFrames = 8;
    // Frames 6 to 9 exist and fill left[0] to left[3]; the four places after them must be written
    // with zeros, not left at 5. The read still counts as successful.
    EXPECT_TRUE(open.reader->read(view, 6));
    EXPECT_FLOAT_EQ(left[3], 9.0f / 32767.0f);
    EXPECT_EQ(left[4], 0.0f);
    // With numChannels at 1 the second pointer must not be written through, even though it is set.
    EXPECT_EQ(right[0], 5.0f);
    // Starting exactly at the end gives pure silence and still returns true. A start before the
    // first frame is accepted too, while a request for zero frames returns false.
    EXPECT_TRUE(open.reader->read(view, 10));
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_TRUE(open.reader->read(view, -3));
    view.numFrames = 0;
    EXPECT_FALSE(open.reader->read(view, 0));

    // A data chunk that claims more than the file holds is as long as its bytes.
    ByteWriter lying;
    lying.tag("RIFF").u32(0).tag("WAVE").tag("fmt ").u32(16).raw(pcmFormat(1, 2, 44100, 16));
    // The header claims 400 bytes, which would be 100 frames, but only 40 bytes follow. The length
    // must come out as 10.
    lying.tag("data").u32(400).raw(rampPayload(10));
    // The RIFF size at offset 4 was written as 0 and is filled in now that the total is known. It
    // leaves out the 8 bytes of the tag and of the size itself, so that only the data size is
    // wrong in this file.
    lying.patchU32(4, uint32_t(lying.size() - 8));
    OpenReader truncated(dir.writeBytes("lying.wav", lying.bytes));
    ASSERT_EQ(truncated.reader->lengthInSamples, 10);
    view.numFrames = 8;
    EXPECT_TRUE(truncated.reader->read(view, 6));
    EXPECT_FLOAT_EQ(left[3], 9.0f / 32767.0f);
    EXPECT_EQ(left[4], 0.0f);
}

// Blocks read in sequence, backwards, overlapping or after a seek by someone
// else give the same frames: a reader that skips the seek for the next block
// must notice when the file no longer stands there.
TEST(WavFileReader, BlocksInAnyOrderGiveTheSameFrames) {
    AudioTempDir dir;
    int const frames = 30000; // several pieces of the read buffer
    std::string const path = dir.path("order.wav");
    ASSERT_TRUE(zr::test::writeWithSndfile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                           zr::test::testSignal(frames, 2, 44100), 2, 44100));
    OpenReader open(path);
    // One read of the whole file is the reference for the smaller blocks. Both come from the same
    // reader and float data, so the comparisons below are exact.
    std::vector<float> const whole = readAll(*open.reader, uint32_t(frames));
    ASSERT_EQ(whole.size(), size_t(2 * frames));
    std::vector<float> left(5000), right(5000);
    BufferView<float> view;
    view.channels[0] = left.data();
    view.channels[1] = right.data();
    view.numChannels = 2;
    view.numFrames = 5000;
    // 0, 5000 and 10000 follow each other, 2500 goes back into frames already read, 25000 ends
    // exactly at the last frame, and 24999 repeats that block one frame earlier. All blocks stay
    // within the 30000 frames.
    for (int64_t start : {0, 5000, 10000, 2500, 25000, 24999, 0}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(open.reader->read(view, start));
        EXPECT_EQ(left[7], whole[size_t(2 * (start + 7))]);
        EXPECT_EQ(right[4999], whole[size_t(2 * (start + 4999) + 1)]);
        // Moves the shared file position behind the reader's back after every block, so a reader
        // that trusts the place where it last stopped would decode from byte 3.
        open.file->seek(3, zr::File::SeekOrigin::Begin);
    }
}

// Serves bytes as a file of the virtual file system held in memory, whose
// seeks past the end fail (a disk file would let them pass).
class MemoryWav {
public:
    // The order matters: the bytes are stored and added, the file system is registered, and only
    // then can the path be opened through it and the reader parse the header.
    explicit MemoryWav(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
        memory_->addFile("/mem/in.wav", bytes_.data(), bytes_.size());
        zr::VirtualFileSystem::instance().registerFileSystem(memory_, zr::VirtualFileSystem::kMemoryId);
        EXPECT_TRUE(file_.openRead(zr::FilePath("/mem/in.wav")));
        reader_ = std::make_unique<WavFileReader>(&file_);
    }
    // Takes things down in the opposite order: the reader lets go of the file, the file is closed,
    // and the file system is unregistered before it is deleted, so the process-wide instance is
    // not left with a pointer to it.
    ~MemoryWav() {
        reader_.reset();
        file_.close();
        zr::VirtualFileSystem::instance().unregisterFileSystem(memory_);
        delete memory_;
    }
    // The class owns memory_ through a bare pointer, so a copy would unregister and delete the
    // same file system twice.
    MemoryWav(MemoryWav const&) = delete;
    MemoryWav& operator=(MemoryWav const&) = delete;
    WavFileReader& reader() { return *reader_; }

private:
    std::vector<uint8_t> bytes_;
    zr::MemoryFileSystem* memory_ = new zr::MemoryFileSystem;
    zr::File file_;
    std::unique_ptr<WavFileReader> reader_;
};

// Files longer than the reader's window, of odd lengths, read in blocks that
// do and do not line up with it, from disk and from memory, give what
// libsndfile reads.
TEST(WavFileReader, BlocksAcrossTheReadWindowGiveWhatLibsndfileReads) {
    struct Case {
        char const* what;
        int format;
        int channels;
        int integerBits; // 0 for float data
        int frames;
    };
    // The payloads are 320008, 280002, 300015 and 360012 bytes. The 24-bit case has frames of 9
    // bytes and an odd total, so frames can straddle a refill and the chunk ends on an odd offset.
    Case const cases[] = {
        {"float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 0, 40001},
        {"s16 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 16, 140001},
        {"s24 x3, frames that do not divide the window", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 3, 24, 33335},
        {"s16 x6", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, 16, 30001},
    };
    AudioTempDir dir;
    for (auto const& c : cases) {
        std::string const path = dir.path("long.wav");
        ASSERT_TRUE(zr::test::writeWithSndfile(
            path, c.format, zr::test::testSignal(c.frames, c.channels, 44100), c.channels, 44100));
        zr::test::SndfileData const expected = zr::test::readWithSndfile(path);
        ASSERT_EQ(expected.frames, c.frames);
        int const used = std::min(c.channels, 2);
        double const rescale =
            c.integerBits ? std::ldexp(1.0, c.integerBits - 1) / (std::ldexp(1.0, c.integerBits - 1) - 1)
                          : 1.0;
        MemoryWav memory(dir.readBytes("long.wav"));
        OpenReader disk(path);
        for (bool const inMemory : {false, true}) {
            // The cast gives both branches the type AudioFileReader&, so the conditional yields a
            // reference to the existing reader.
            zr::AudioFileReader& reader = inMemory ? static_cast<zr::AudioFileReader&>(memory.reader()) : *disk.reader;
            ASSERT_EQ(reader.lengthInSamples, c.frames);
            // 4095 and 4096 differ by one frame to shift the block edges. 100000 is longer than
            // three of the files, which then arrive in one read, while the mono file takes two, of
            // 100000 and 40001 frames. The same reader serves all four sizes, so each pass also
            // starts with a jump back from the end.
            for (uint32_t const block : {4095u, 4096u, 32769u, 100000u}) {
                SCOPED_TRACE(std::string(c.what) + (inMemory ? ", in memory, " : ", on disk, ") +
                             std::to_string(block));
                std::vector<float> const got = readAll(reader, block);
                ASSERT_EQ(got.size(), size_t(used) * size_t(c.frames));
                size_t mismatches = 0;
                for (int i = 0; i < c.frames; ++i)
                    for (int k = 0; k < used; ++k)
                        if (std::fabs(got[size_t(used * i + k)] -
                                      float(expected.samples[size_t(i * c.channels + k)] * rescale)) > 1e-6f)
                            ++mismatches;
                EXPECT_EQ(mismatches, 0u);
            }
        }
    }
}

// Sizes in a header are only claims: lengths come from the bytes present, so
// no offset overflows and no read lands on bytes that are not its frames.
TEST(WavFileReader, HeaderSizesBeyondTheFileAreCutToIt) {
    struct Case {
        char const* what;
        bool rf64;
        // Goes into the 32-bit RIFF field for plain files. RF64 files have 0xFFFFFFFF there and
        // carry this value in ds64, which is why it is 64 bits wide.
        uint64_t riffSize;
        uint32_t dataChunkSize;
        uint64_t ds64DataSize;
    };
    // Every case holds the same 4000 bytes of samples, 1000 frames. The claims range from one byte
    // too many, 4001, up to 2^64 - 1, which would turn negative if stored in a signed 64-bit
    // length.
    Case const cases[] = {
        {"recorder placeholder", false, 0xFFFFFFFF, 0xFFFFFFFF, 0},
        {"data one byte long", false, 0xFFFFFFFF, 4001, 0},
        {"rf64 data size near 2^63", true, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFF, 0x7FFFFFFFFFFFFFF0ull},
        {"rf64 data size of 2^64 - 1", true, 0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFFull},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ByteWriter w;
        w.tag(c.rf64 ? "RF64" : "RIFF").u32(c.rf64 ? 0xFFFFFFFF : uint32_t(c.riffSize)).tag("WAVE");
        if (c.rf64) w.tag("ds64").u32(28).u64(c.riffSize).u64(c.ds64DataSize).u64(0).u32(0);
        w.tag("fmt ").u32(16).raw(pcmFormat(1, 2, 44100, 16));
        w.tag("data").u32(c.dataChunkSize).raw(rampPayload(1000));
        MemoryWav wav(w.bytes);
        ASSERT_EQ(wav.reader().lengthInSamples, 1000);

        std::vector<float> left(4, 5.0f), right(4, 5.0f);
        BufferView<float> view;
        view.channels[0] = left.data();
        view.channels[1] = right.data();
        view.numChannels = 2;
        view.numFrames = 4;
        // Only frames 998 and 999 exist from here, so the third and fourth places must be silent.
        EXPECT_TRUE(wav.reader().read(view, 998));
        EXPECT_FLOAT_EQ(left[0], 998.0f / 32767.0f);
        EXPECT_FLOAT_EQ(right[1], -999.0f / 32767.0f);
        EXPECT_EQ(left[2], 0.0f);
        // The starts are the first frame past the end, then far ones. At 4 bytes a frame 2^61
        // becomes a byte offset of 2^63, one more than int64_t can hold, so the reader has to
        // compare in frames before it multiplies.
        for (int64_t start : {int64_t(1000), int64_t(1) << 40, int64_t(1) << 61}) {
            // Refilled for each start, since the zeros of the previous pass would otherwise hide a
            // read that writes nothing.
            std::fill(left.begin(), left.end(), 5.0f);
            wav.reader().read(view, start);
            EXPECT_EQ(left, std::vector<float>(4, 0.0f)) << start;
        }
    }
}

// Builds the 40-byte extensible form of the fmt chunk. The 22 counts the bytes after it: 2 for the
// valid bits, 4 for the channel mask and 16 for the GUID, which is data1 followed by the 12 bytes
// of guidRest.
std::vector<uint8_t> extensibleFormat(uint16_t bits, uint32_t data1, std::vector<uint8_t> const& guidRest) {
    ByteWriter w;
    w.raw(pcmFormat(0xFFFE, 1, 44100, bits)).u16(22).u16(bits).u32(4).u32(data1).raw(guidRest);
    return w.bytes;
}

// A format the reader cannot decode still gives a reader object, but one of length 0 whose reads
// return false and write silence. Two valid formats are in the table to show that the rest fail
// for their format and not for the way the file is built.
TEST(WavFileReader, UnsupportedFormatsGiveAnEmptyReader) {
    std::vector<uint8_t> const standard = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                           0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    std::vector<uint8_t> const ambisonic = {0x21, 0x07, 0xD3, 0x11, 0x86, 0x44,
                                            0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
    std::vector<uint8_t> unknown = standard;
    // Changes only the last byte, so the reader must compare the whole GUID and not just its first
    // field.
    unknown[11] = 0x72;
    // The same four bytes serve every case and tell which decoder ran: as a float they are 2.5, as
    // a 32-bit integer 0x40200000 / 2147483647, about 0.501.
    std::vector<uint8_t> const floatSample = ByteWriter().f32(2.5f).bytes;
    struct Case {
        char const* what;
        std::vector<uint8_t> fmt;
        int64_t length;
        float value = 0.0f;
    };
    Case const cases[] = {
        {"extensible float", extensibleFormat(32, 3, standard), 1, 2.5f},
        {"extensible ambisonic pcm", extensibleFormat(32, 1, ambisonic), 1, float(0x40200000 / 2147483647.0)},
        {"extensible unknown guid", extensibleFormat(32, 3, unknown), 0},
        {"extensible ambisonic float", extensibleFormat(32, 3, ambisonic), 0},
        {"extensible too short", pcmFormat(0xFFFE, 1, 44100, 32), 0},
        {"pcm 12 bits", pcmFormat(1, 1, 44100, 12, 4), 0},
        {"float 16 bits", pcmFormat(3, 1, 44100, 16, 4), 0},
        {"pcm no channels", pcmFormat(1, 0, 44100, 32, 4), 0},
        {"unknown tag", pcmFormat(0x31, 1, 44100, 32), 0},
        {"fmt too short", {1, 0, 1, 0}, 0},
    };
    AudioTempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        OpenReader open(dir.writeBytes("u.wav", makeRiff({{"fmt ", c.fmt}, {"data", floatSample}})));
        ASSERT_NE(open.reader, nullptr);
        EXPECT_EQ(open.reader->lengthInSamples, c.length);
        // Starts at 9, so the expected 0 proves that a refused read also clears the block.
        float value = 9;
        BufferView<float> view;
        view.channels[0] = &value;
        view.numChannels = 1;
        view.numFrames = 1;
        EXPECT_EQ(open.reader->read(view, 0), c.length > 0);
        EXPECT_FLOAT_EQ(value, c.value);
    }
}

TEST(WavFileReader, Rf64TakesDataSizeFromDs64) {
    ByteWriter w;
    w.tag("RF64").u32(0xFFFFFFFF).tag("WAVE");
    // ds64 gives 8 bytes of data, two frames, while three frames follow. The 32-bit size of
    // 0xFFFFFFFF in the data chunk only refers to ds64, so a length of 3 would mean that the
    // reader used the bytes present instead.
    w.tag("ds64").u32(28).u64(0).u64(8).u64(2).u32(0);
    w.tag("fmt ").u32(16).raw(pcmFormat(1, 2, 44100, 16));
    w.tag("data").u32(0xFFFFFFFF).raw(rampPayload(3));
    AudioTempDir dir;
    OpenReader open(dir.writeBytes("rf.wav", w.bytes));
    ASSERT_NE(open.wav(), nullptr);
    EXPECT_TRUE(open.wav()->isRF64);
    EXPECT_EQ(open.reader->lengthInSamples, 2); // ds64 says 8 bytes

    ByteWriter shortDs64;
    // Here ds64 is 20 bytes long, 8 less than the 28 used above. The reader must end up empty and
    // leave the file at position 0, as the tell() below checks.
    shortDs64.tag("RF64").u32(0xFFFFFFFF).tag("WAVE").tag("ds64").u32(20).u64(0).u64(8).u32(0);
    OpenReader broken(dir.writeBytes("rf-bad.wav", shortDs64.bytes));
    EXPECT_EQ(broken.reader->lengthInSamples, 0);
    EXPECT_EQ(broken.file->tell(), 0);
}

TEST(WavFileReader, TruncatedAndGarbageFilesNeverReadBeyondWhatIsValid) {
    AudioTempDir dir;
    std::string const path = dir.path("full.wav");
    ASSERT_TRUE(zr::test::writeWithSndfile(path, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM,
                                           zr::test::testSignal(3000, 2, 22050), 2, 22050));
    std::vector<uint8_t> const full = dir.readBytes("full.wav");
    int64_t fullLength = 0;
    {
        OpenReader open(path);
        fullLength = open.reader->lengthInSamples;
    }
    ASSERT_GT(fullLength, 0);
    // Steps of 37 bytes put the cut inside tags, sizes, the fmt chunk and compressed blocks in
    // turn, starting with an empty file. A shortened file may give fewer frames than the full one
    // but never more.
    for (size_t cut = 0; cut < full.size(); cut += 37) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> const part(full.begin(), full.begin() + long(cut));
        OpenReader open(dir.writeBytes("cut.wav", part));
        // No reader at all is an accepted answer here, for example when the cut leaves too little
        // to recognise the format.
        if (!open.reader) continue;
        EXPECT_LE(open.reader->lengthInSamples, fullLength);
        readAll(*open.reader, 512);
    }
    // A fixed seed makes the 200 damaged files the same on every run, so a failure can be
    // repeated.
    uint32_t state = 12345;
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> noisy = full;
        for (int flips = 0; flips < 8; ++flips) {
            state = state * 1664525u + 1013904223u;
            // One step of the generator supplies both the place, from the bits above the lowest 8,
            // and the new byte, from the top 8. Header and sample bytes are hit alike, and each
            // round starts from an undamaged copy.
            noisy[(state >> 8) % noisy.size()] = uint8_t(state >> 24);
        }
        OpenReader open(dir.writeBytes("noisy.wav", noisy));
        // The frames themselves are not judged. What counts is that parsing and decoding come to
        // an end and that reads within the length the reader reports succeed.
        if (open.reader) readAll(*open.reader, 777);
    }
}

// path is built by calling dir, so dir has to be declared first.
struct WrittenFile {
    AudioTempDir dir;
    std::string path = dir.path("out.wav");
};

// Splits interleaved samples into left and right. The right side takes the last channel: for
// stereo that is element 2 * i + 1, for mono it is element i again, so both sides are equal.
std::vector<float> planarTestBlock(std::vector<float> const& interleaved, int channels,
                                   std::vector<float>& left, std::vector<float>& right) {
    size_t const frames = interleaved.size() / size_t(channels);
    left.resize(frames);
    right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = interleaved[i * channels];
        right[i] = interleaved[i * channels + channels - 1];
    }
    return interleaved;
}

TEST(WavFileWriter, WrittenFilesReadBackInOtherTools) {
    struct Case {
        uint16_t bits;
        int channels;
        int expectedSubtype;
        // Covers rounding and the writer's integer scale, which differs from libsndfile's. One
        // 8-bit step is about 1/127, below the 1/100 allowed; 32 bits means float samples, which
        // must come back unchanged.
        float tolerance;
    };
    Case const cases[] = {
        {8, 1, SF_FORMAT_PCM_U8, 1.0f / 100.0f},
        {16, 2, SF_FORMAT_PCM_16, 1.0f / 30000.0f},
        {24, 2, SF_FORMAT_PCM_24, 1e-6f},
        {32, 2, SF_FORMAT_FLOAT, 0.0f},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bits);
        WrittenFile out;
        std::vector<float> const signal = zr::test::testSignal(3001, c.channels, 48000);
        std::vector<float> left, right;
        planarTestBlock(signal, c.channels, left, right);
        {
            // The inner scope ends before the file is read back. The writer is declared after the
            // file and so destroyed first, which completes the header while the file is still
            // open; no flush is called here.
            zr::File file;
            ASSERT_TRUE(file.openWrite(zr::FilePath(out.path)));
            std::unique_ptr<zr::AudioFileWriter> writer(
                zr::WavFileFormat().createWriter(&file, 48000, uint32_t(c.channels), c.bits));
            ASSERT_NE(writer, nullptr);
            // 3001 frames in blocks of 1000 leave a last block of a single frame.
            for (uint32_t start = 0; start < left.size(); start += 1000) {
                BufferView<float const> block;
                block.channels[0] = left.data() + start;
                block.channels[1] = right.data() + start;
                block.numChannels = 2;
                block.numFrames = std::min<uint32_t>(1000, uint32_t(left.size()) - start);
                ASSERT_TRUE(writer->write(block));
            }
        }
        zr::test::SndfileData const back = zr::test::readWithSndfile(out.path);
        EXPECT_EQ(back.format & SF_FORMAT_SUBMASK, c.expectedSubtype);
        EXPECT_EQ(back.sampleRate, 48000);
        ASSERT_EQ(back.frames, 3001);
        float worst = 0;
        for (size_t i = 0; i < signal.size(); ++i)
            worst = std::max(worst, std::fabs(back.samples[i] - signal[i]));
        EXPECT_LE(worst, c.tolerance);
        EXPECT_TRUE(zr::test::runCommand("sox " + out.path + " -n stat"));
    }
}

TEST(WavFileWriter, HeaderIsPatchedAtItsOwnPositionWithPadByte) {
    WrittenFile out;
    zr::File file;
    ASSERT_TRUE(file.openWrite(zr::FilePath(out.path)));
    // Bytes ahead of the WAV data show whether the writer remembers where its header began.
    // Patching at fixed offsets from the start of the file would overwrite them.
    std::vector<uint8_t> const prefix(100, 0xEE);
    file.write(prefix.data(), 1, prefix.size());
    float const samples[3] = {-1.0f, 0.0f, 2.0f};
    {
        zr::WavFileWriter writer(&file, 8000, 1, 8);
        EXPECT_EQ(writer.headerPosition, 100);
        BufferView<float const> block;
        block.channels[0] = samples;
        block.numChannels = 1;
        block.numFrames = 3;
        EXPECT_TRUE(writer.write(block));
        EXPECT_TRUE(writer.flush());
    }
    std::vector<uint8_t> const bytes = out.dir.readBytes("out.wav");
    // 100 bytes of prefix, a 44-byte header, 3 one-byte samples and 1 pad byte make 148.
    ASSERT_EQ(bytes.size(), 100u + 44 + 3 + 1);
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    EXPECT_EQ(bytes[99], 0xEE);
    EXPECT_EQ(std::string(bytes.begin() + 100, bytes.begin() + 104), "RIFF");
    // The RIFF size counts the pad byte: 148 - 100 - 8 = 40. The data size 36 bytes further on
    // does not, and stays at 3.
    EXPECT_EQ(u32(104), 40u);
    EXPECT_EQ(u32(140), 3u);
    EXPECT_EQ(bytes[144], 0x01); // -1 -> -127 stored XOR 0x80
    EXPECT_EQ(bytes[145], 0x80);
    EXPECT_EQ(bytes[146], 0xFF); // above 1 saturates
    EXPECT_EQ(bytes[147], 0x00);
}

TEST(WavFileWriter, FloatTakesKeepOverdriveAndFlushMakesAReadableFile) {
    WrittenFile out;
    zr::File file;
    ASSERT_TRUE(file.openWrite(zr::FilePath(out.path)));
    zr::WavFileWriter writer(&file, 44100, 2, 32);
    // Float output may go above 1, so 2.5 is kept, but a NaN is stored as 0 and values are limited
    // to the range -1000 to 1000.
    float const left[4] = {2.5f, NAN, 5000.0f, -5000.0f};
    float const right[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    BufferView<float const> block;
    block.channels[0] = left;
    block.channels[1] = right;
    block.numChannels = 2;
    block.numFrames = 4;
    ASSERT_TRUE(writer.write(block));
    ASSERT_TRUE(writer.flush());
    // Written after the flush and not yet described by the header, so the file read next must
    // still show 4 frames.
    ASSERT_TRUE(writer.write(block));
    zr::test::SndfileData const midway = zr::test::readWithSndfile(out.path);
    EXPECT_EQ(midway.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    ASSERT_EQ(midway.frames, 4); // the header describes the data up to the flush
    // Samples are interleaved, so left frame n is at index 2 * n: the four left values are at 0,
    // 2, 4 and 6.
    EXPECT_EQ(midway.samples[0], 2.5f);
    EXPECT_EQ(midway.samples[2], 0.0f);
    EXPECT_EQ(midway.samples[4], 1000.0f);
    EXPECT_EQ(midway.samples[6], -1000.0f);
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(zr::test::readWithSndfile(out.path).frames, 8);
}

TEST(WavFileWriter, ShortWriteRefusesLaterBlocksAndKeepsHeaderConsistent) {
    // A file open for reading refuses every byte written to it.
    AudioTempDir dir;
    std::string const path = dir.writeBytes("readonly.wav", std::vector<uint8_t>(44, 0));
    auto file = openForRead(path);
    zr::WavFileWriter writer(file.get(), 44100, 1, 16);
    float const samples[2] = {0.1f, 0.2f};
    BufferView<float const> block;
    block.channels[0] = samples;
    block.numChannels = 1;
    block.numFrames = 2;
    EXPECT_FALSE(writer.write(block));
    // The failure sticks: the second write below is refused as well. Were later blocks accepted
    // after a short one, their samples would follow a gap or a partial frame.
    EXPECT_TRUE(writer.failed);
    EXPECT_FALSE(writer.write(block));
    // A block that was not fully written is not counted, so a header made from this number claims
    // no frames that are not in the file.
    EXPECT_EQ(writer.framesWritten, 0u);
}

} // namespace
