/*
 * Checks the readers for AIFF, FLAC, Ogg Vorbis and MP3 against files encoded by libsndfile,
 * against AIFF bytes built by hand, and against damaged copies. The usual path is to write a file
 * into an AudioTempDir, open it through OpenReader, which lets createAudioFileReader pick the
 * decoder, and pull the whole content out with readInterleaved. Lossless formats are compared
 * sample by sample, lossy ones by length and energy. For damaged input the reader may be absent,
 * shorter or empty, but reading whatever it offers has to succeed.
 */
#include "audio_test_files.h"
#include "zraudio/file/aiff_decoder.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/memory_audio_file_reader.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

using zr::BufferView;
using zr::test::AudioTempDir;
using zr::test::ByteWriter;
using zr::test::openForRead;

// The reader borrows the file, and members are destroyed in reverse order, so file must stay
// declared before reader. The reader is null when no decoder accepts the content; tests that allow
// this check it first.
struct OpenReader {
    std::unique_ptr<zr::File> file;
    std::unique_ptr<zr::AudioFileReader> reader;
    explicit OpenReader(std::string const& path) : file(openForRead(path)) {
        reader.reset(zr::createAudioFileReader(file.get()));
    }
};

// Reads the whole file in one call. Two channels are requested even for a mono file, and the
// second is then left out of the result, so the output has lengthInSamples * numChannels values.
// An empty reader must still return true for a read of zero frames.
std::vector<float> readInterleaved(zr::AudioFileReader& reader) {
    std::vector<float> left(size_t(reader.lengthInSamples)), right(size_t(reader.lengthInSamples));
    BufferView<float> view;
    view.channels[0] = left.data();
    view.channels[1] = right.data();
    view.numChannels = 2;
    view.numFrames = uint32_t(reader.lengthInSamples);
    EXPECT_TRUE(reader.read(view, 0));
    std::vector<float> out;
    for (size_t i = 0; i < left.size(); ++i) {
        out.push_back(left[i]);
        if (reader.numChannels > 1) out.push_back(right[i]);
    }
    return out;
}

TEST(CompressedFileReaders, FilesOfOtherToolsDecodeLikeLibsndfileDecodesThem) {
    struct Case {
        char const* what;
        char const* name;
        int format;
        int channels;
        int rate;
        bool lossy;
    };
    Case const cases[] = {
        {"aiff s8", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 22050, false},
        {"aiff s16", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 44100, false},
        {"aiff s24", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 48000, false},
        {"aiff s32", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 1, 96000, false},
        {"flac 16", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, false},
        {"flac 24", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 48000, false},
        {"ogg vorbis", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, true},
        {"mp3 mono", "a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 32000, true},
        {"mp3 stereo", "a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 48000, true},
    };
    AudioTempDir dir;
    int const frames = 12000;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases of the same format reuse one file name. The previous reader is gone by then, as it
        // lives for one iteration.
        std::string const path = dir.path(c.name);
        std::vector<float> const signal = zr::test::testSignal(frames, c.channels, c.rate);
        ASSERT_TRUE(zr::test::writeWithSndfile(path, c.format, signal, c.channels, c.rate));
        OpenReader open(path);
        ASSERT_NE(open.reader, nullptr);
        EXPECT_FALSE(open.reader->isStreaming());
        EXPECT_EQ(open.reader->numChannels, uint32_t(c.channels));
        EXPECT_EQ(open.reader->sampleRate, double(c.rate));
        std::vector<float> const got = readInterleaved(*open.reader);
        if (!c.lossy) {
            // Lossless formats must keep the exact length, with no padding.
            ASSERT_EQ(open.reader->lengthInSamples, frames);
            zr::test::SndfileData const expected = zr::test::readWithSndfile(path);
            // Has to stop the test on failure, because the loop below indexes both vectors by the
            // size of one.
            ASSERT_EQ(expected.samples.size(), got.size());
            // Differences are counted so that a broken decoder gives one failure and not
            // thousands. The tolerance lies below one 24-bit step, about 1.19e-7, so an error in
            // the last bit of a 24-bit sample counts, while float rounding of 32-bit samples near
            // 0.5, about 3e-8, passes.
            size_t mismatches = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (std::fabs(got[i] - expected.samples[i]) > 1e-7f) ++mismatches;
            EXPECT_EQ(mismatches, 0u);
            continue;
        }
        // Lossy codecs add encoder delay and padding; the tone's energy must
        // come through (0.5 amplitude: mean square 0.125).
        EXPECT_GE(open.reader->lengthInSamples, frames);
        EXPECT_LE(open.reader->lengthInSamples, frames + 4096);
        double energy = 0;
        for (float v : got)
            energy += double(v) * v;
        // Divided by the encoded frame count, not the decoded one, so that silent padding does not
        // lower the mean. For 12000 stereo frames the energy should be 3000, and 2640 to 3360 is
        // accepted.
        EXPECT_NEAR(energy / double(frames * c.channels), 0.125, 0.015);
    }
}

TEST(CompressedFileReaders, MonoFileFillsBothChannelsAndOutsideReadsAreSilent) {
    AudioTempDir dir;
    std::string const path = dir.path("m.flac");
    ASSERT_TRUE(zr::test::writeWithSndfile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                           zr::test::testSignal(100, 1, 8000), 1, 8000));
    OpenReader open(path);
    ASSERT_EQ(open.reader->lengthInSamples, 100);
    float left[8], right[8];
    BufferView<float> view;
    view.channels[0] = left;
    view.channels[1] = right;
    view.numChannels = 2;
    view.numFrames = 8;
    // Frames 96 to 99 exist and fill the first four places; the other four lie past the end and
    // must be zeroed.
    EXPECT_TRUE(open.reader->read(view, 96));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(left[i], right[i]);
    // Without this, two silent channels would pass the equality check above.
    EXPECT_NE(left[0], 0.0f);
    EXPECT_EQ(left[4], 0.0f);
    // A read that starts before the file is silent throughout. If it were merely shifted, index 7
    // would hold frame 2 of the tone, which is not zero.
    EXPECT_TRUE(open.reader->read(view, -5));
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(right[7], 0.0f);
}

// AIFF / AIFF-C files made by hand: 16-bit samples in the given byte order.
std::vector<uint8_t> makeAiff(char const* formType, char const* compression,
                              std::vector<int16_t> const& samples, int channels, uint32_t commFrames,
                              bool littleEndian) {
    ByteWriter w;
    // The FORM size is a placeholder until the length is known.
    w.tag("FORM").be32(0).tag(formType);
    bool const aifc = std::string(formType) == "AIFC";
    // The COMM payload is 2 + 4 + 2 bytes plus the 10-byte rate, 18 in all. AIFC adds a 4-byte
    // compression tag and 2 bytes for an empty name, giving 24.
    w.tag("COMM").be32(aifc ? 24 : 18).be16(uint16_t(channels)).be32(commFrames).be16(16);
    // 44100 as an 80-bit extended: exponent 16398, mantissa 0xAC44 << 48.
    w.be16(16398).be32(0xAC440000).be32(0);
    if (aifc) w.tag(compression).be16(0);
    // The chunk size includes the two 32-bit fields, offset and block size, that precede the
    // samples: six samples give 8 + 12 = 20.
    w.tag("SSND").be32(uint32_t(8 + samples.size() * 2)).be32(0).be32(0);
    for (int16_t s : samples) {
        if (littleEndian)
            w.u16(uint16_t(s));
        else
            w.be16(uint16_t(s));
    }
    // Patched by hand because patchU32 writes little-endian and AIFF sizes are big-endian. Six
    // samples in a plain AIFF make 66 bytes, so the size is 58.
    uint32_t const formSize = uint32_t(w.size() - 8);
    for (int i = 0; i < 4; ++i)
        w.bytes[4 + i] = uint8_t(formSize >> (24 - 8 * i));
    return w.bytes;
}

TEST(AiffDecoder, ByteOrderCompressionAndFrameCount) {
    // The values cover the negative limit, which maps to exactly -1, and patterns such as 0x1234
    // that change when their bytes are swapped, so a wrong byte order cannot pass.
    std::vector<int16_t> const samples = {int16_t(0x8000), 0x4000, 0x1234, -2, 100, 7};
    std::vector<float> const expected = {
        -1.0f, 0.5f, float(0x1234) / 32768.0f, -2.0f / 32768.0f, 100.0f / 32768.0f, 7.0f / 32768.0f};
    struct Case {
        char const* what;
        std::vector<uint8_t> bytes;
        int64_t frames;
    };
    Case const cases[] = {
        {"aiff big endian", makeAiff("AIFF", "", samples, 2, 3, false), 3},
        {"aifc sowt", makeAiff("AIFC", "sowt", samples, 2, 3, true), 3},
        {"aifc NONE", makeAiff("AIFC", "NONE", samples, 2, 3, false), 3},
        {"aifc twos", makeAiff("AIFC", "twos", samples, 2, 3, false), 3},
        {"comm count smaller", makeAiff("AIFF", "", samples, 2, 2, false), 2},
        {"aifc float", makeAiff("AIFC", "fl32", samples, 2, 3, false), 0},
        {"three channels", makeAiff("AIFF", "", samples, 3, 2, false), 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The outputs start with leftover values, which shows that a rejected file clears them and
        // does not just leave them alone.
        std::vector<float> out = {1.0f};
        uint32_t channels = 9;
        double rate = 9;
        int64_t const frames = zr::decodeAiff(c.bytes.data(), c.bytes.size(), out, channels, rate);
        ASSERT_EQ(frames, c.frames);
        // Zero frames is the decoder's answer for a file it rejects, here float samples and a
        // third channel.
        if (frames == 0) {
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(channels, 0u);
            EXPECT_EQ(rate, 0.0);
            continue;
        }
        EXPECT_EQ(channels, 2u);
        EXPECT_EQ(rate, 44100.0);
        // When COMM announces fewer frames than the data holds, COMM wins: 2 frames compare the
        // first 4 of the 6 samples.
        EXPECT_EQ(out, std::vector<float>(expected.begin(), expected.begin() + frames * 2));
    }
    std::vector<uint8_t> small = makeAiff("AIFF", "", samples, 2, 3, false);
    // In this file the samples start at byte 54: 12 for FORM, 26 for COMM and 16 for the SSND
    // header and its two fields. Cutting at 53 ends inside that header, so no sample is left.
    small.resize(53);
    std::vector<float> out;
    uint32_t channels = 0;
    double rate = 0;
    EXPECT_EQ(zr::decodeAiff(small.data(), small.size(), out, channels, rate), 0);
}

TEST(CompressedFileReaders, TruncatedAndDamagedFilesGiveWhatIsValidOrNothing) {
    struct Case {
        char const* name;
        int format;
    };
    Case const cases[] = {
        {"t.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"t.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"t.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"t.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    AudioTempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = dir.path(c.name);
        ASSERT_TRUE(
            zr::test::writeWithSndfile(path, c.format, zr::test::testSignal(20000, 2, 44100), 2, 44100));
        std::vector<uint8_t> const full = dir.readBytes(c.name);
        int64_t fullLength = 0;
        {
            // The scope closes the intact file once its length is known; that length is the
            // yardstick for the cut copies.
            OpenReader open(path);
            fullLength = open.reader->lengthInSamples;
        }
        // The cuts run from inside the first header, through the middle of the data, to a single
        // missing byte.
        for (size_t cut :
             {size_t(4), size_t(12), size_t(60), full.size() / 3, full.size() / 2, full.size() - 1}) {
            SCOPED_TRACE(cut);
            OpenReader open(
                dir.writeBytes(std::string("cut-") + c.name, {full.begin(), full.begin() + long(cut)}));
            // A null reader is a valid answer to a file cut this short or damaged.
            if (!open.reader) continue;
            EXPECT_LE(open.reader->lengthInSamples, fullLength + 1152);
            // The decoded values are not compared. What counts is that the read reports success
            // and returns for the full announced length.
            readInterleaved(*open.reader);
        }
        // A fixed seed damages the same bytes on each run, so a failure can be repeated. It
        // restarts for each format and carries on across the rounds; the unsigned arithmetic wraps
        // by definition.
        uint32_t state = 777;
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> noisy = full;
            for (int flips = 0; flips < 6; ++flips) {
                state = state * 1664525u + 1013904223u;
                // Position and new value come from different bits of the state. Positions can
                // repeat, so a round changes at most six bytes.
                noisy[(state >> 8) % noisy.size()] = uint8_t(state >> 24);
            }
            OpenReader open(dir.writeBytes(std::string("noisy-") + c.name, noisy));
            if (open.reader) readInterleaved(*open.reader);
        }
    }
}

TEST(CompressedFileReaders, VorbisCommentHeaderWithLyingLengthsGivesAnEmptyReader) {
    AudioTempDir dir;
    std::string const path = dir.path("c.ogg");
    ASSERT_TRUE(zr::test::writeWithSndfile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                                           zr::test::testSignal(4410, 1, 44100), 1, 44100));
    std::vector<uint8_t> const full = dir.readBytes("c.ogg");
    // The comment header: packet type 3 and "vorbis", then the vendor's
    // length and text, then the number of comments.
    uint8_t const magic[7] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    // The leading 3 matters: other Vorbis headers carry the same six letters after a different
    // type byte, and the first one would match otherwise.
    auto const found = std::search(full.begin(), full.end(), std::begin(magic), std::end(magic));
    ASSERT_NE(found, full.end());
    size_t const vendorAt = size_t(found - full.begin()) + 7;
    // Ogg Vorbis stores these lengths little-endian, so they are assembled byte by byte, whatever
    // the byte order of the machine.
    uint32_t const vendorLength = uint32_t(full[vendorAt]) | uint32_t(full[vendorAt + 1]) << 8 |
                                  uint32_t(full[vendorAt + 2]) << 16 | uint32_t(full[vendorAt + 3]) << 24;
    // Skips the 4 length bytes and the vendor text: a vendor of 20 characters puts the count 24
    // bytes after vendorAt.
    size_t const countAt = vendorAt + 4 + vendorLength;
    // Keeps the 4-byte patch at countAt inside the file.
    ASSERT_LT(countAt + 4, full.size());
    {
        // The unpatched file must decode fully, so that an empty result below can be put down to
        // the patched field.
        OpenReader intact(path);
        ASSERT_NE(intact.reader, nullptr);
        EXPECT_EQ(intact.reader->lengthInSamples, 4410);
    }
    struct Case {
        char const* name;
        // Offset of the 32-bit field to overwrite, either the vendor length or the comment count.
        size_t at;
        uint32_t value;
    };
    Case const cases[] = {
        {"vendor length wraps below the buffer", vendorAt, 0xFFFFFFF8u},
        {"vendor beyond the packet", vendorAt, 0x00100000u},
        {"comment list too large to hold", countAt, 0x10000000u},
        {"more comments than the packet holds", countAt, 1000u},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the intact bytes each time, so one field at a time is wrong.
        std::vector<uint8_t> lying = full;
        for (int b = 0; b < 4; ++b)
            lying[c.at + size_t(b)] = uint8_t(c.value >> (8 * b));
        OpenReader open(dir.writeBytes("lying.ogg", lying));
        // Here a reader must exist and be empty; unlike in the truncation test, null is not
        // accepted.
        ASSERT_NE(open.reader, nullptr);
        EXPECT_EQ(open.reader->lengthInSamples, 0);
        EXPECT_TRUE(readInterleaved(*open.reader).empty());
    }
}

} // namespace
