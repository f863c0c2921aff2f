/*
 * Covers finding audio files and choosing a reader for them. Names are judged by suffix alone when
 * a folder is listed, while an open file is judged by its leading bytes, so the two can disagree
 * about the same file. Further tests check how interleaved samples are copied into a planar view
 * and what the format objects report about themselves. Files are created in a temporary folder,
 * and cases that find nothing must leave lists and file positions as they were.
 */
#include "audio_test_files.h"
#include "zraudio/file/audio_browse.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/audio_file_reader.h"
#include "zraudio/file/compressed_file_readers.h"
#include "zraudio/file/wav_file_reader.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr::BufferView;
using zr::test::AudioTempDir;
using zr::test::openForRead;

TEST(AudioBrowse, FileNameSuffixesIgnoreAsciiCaseOnly) {
    struct Case {
        char const* name;
        bool audio;
        bool image;
    };
    // Only the last suffix counts, and it needs its dot: ".wav" passes, "wav" and "pic.wav.txt" do
    // not. Bytes outside ASCII may stand in the stem, but in the suffix they are not folded to a
    // plain letter. "a.aifc" is refused by name although the reader choice below accepts AIFC
    // content.
    Case const cases[] = {
        {"take.wav", true, false},      {"TAKE.WAV", true, false},     {".wav", true, false},
        {"a.AiFf", true, false},        {"a.aif", true, false},        {"a.aifc", false, false},
        {"a.oga", false, false},        {"song.mp3", true, false},     {"x.ogg", true, false},
        {"x.flac", true, false},        {"wav", false, false},         {"", false, false},
        {"pic.PNG", false, true},       {"pic.jpeg", false, true},     {"p.psd", false, true},
        {"p.tga", false, true},         {"pic.wav.txt", false, false}, {"\xC3\x80.WAV", true, false},
        {"x.w\xC3\x81v", false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zr::isAudioFileName(c.name), c.audio);
        EXPECT_EQ(zr::isImageFileName(c.name), c.image);
    }
}

// Two channel buffers and a view that points into them. A copied object's view would still point
// into the original's vectors, so the tests construct it in place. The right buffer exists even
// for one channel, but the view then holds null for it; its fill value shows whether something
// wrote there.
struct Planar {
    std::vector<float> left, right;
    BufferView<float> view;
    Planar(uint32_t channels, uint32_t frames, float fill) : left(frames, fill), right(frames, fill) {
        view.channels[0] = left.data();
        view.channels[1] = channels > 1 ? right.data() : nullptr;
        view.numChannels = channels;
        view.numFrames = frames;
        view.hasData = true;
    }
};

TEST(AudioBrowse, CopyInterleavedFloatMapsChannelsAndZeroesOutside) {
    std::vector<float> const stereo = {1, -1, 2, -2, 3, -3};
    std::vector<float> const mono = {5, 6, 7};
    struct Case {
        char const* what;
        std::vector<float> const* source;
        uint32_t sourceChannels;
        int64_t start;
        uint32_t viewChannels;
        std::vector<float> left, right;
    };
    // Three source frames go into four view frames, so the last one at least must be zeroed.
    // Starting at 1 leaves frames 2 and 3, then two zeros. The fill of 9 makes a skipped zero
    // visible, and in the mono view the right buffer must keep its 9s.
    Case const cases[] = {
        {"stereo into stereo from 1", &stereo, 2, 1, 2, {2, 3, 0, 0}, {-2, -3, 0, 0}},
        {"mono fills both", &mono, 1, 0, 2, {5, 6, 7, 0}, {5, 6, 7, 0}},
        {"stereo into mono uses first", &stereo, 2, 0, 1, {1, 2, 3, 0}, {9, 9, 9, 9}},
        {"start at total zeroes", &stereo, 2, 3, 2, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"negative start zeroes", &stereo, 2, -1, 2, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"no source channels zeroes", &stereo, 0, 0, 2, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Planar out(c.viewChannels, 4, 9.0f);
        // The lower limit of 1 avoids a division by zero in the case without source channels; the
        // total is then 6, so the zeros must come from the channel count and not from an empty
        // source.
        int64_t const total = int64_t(c.source->size() / std::max(c.sourceChannels, 1u));
        zr::copyInterleavedFloat(out.view, c.source->data(), c.sourceChannels, total, c.start);
        EXPECT_EQ(out.left, c.left);
        EXPECT_EQ(out.right, c.right);
        // The flag was already set by Planar; the point is that zeroing the view does not clear
        // it.
        EXPECT_TRUE(out.view.hasData);
    }
}

TEST(AudioBrowse, ListAudioFolderAppendsSortedPerCall) {
    AudioTempDir dir;
    for (char const* name : {"b.wav", "A.WAV", "c.png", "notes.txt", "a.flac"})
        dir.writeBytes(name, {1});
    std::filesystem::create_directories(dir.path("sub"));
    std::filesystem::create_directories(dir.path("Sub2"));

    // An entry that would sort last stands first beforehand: it stays in front only if the call
    // sorts just what it appends.
    std::vector<qk::ImmutableString> folders{qk::ImmutableString("zz-kept-first")};
    std::vector<qk::ImmutableString> files;
    zr::listAudioFolder(dir.root().c_str(), folders, files, zr::list_audio_folder::kAudioFiles);
    auto names = [](std::vector<qk::ImmutableString> const& list) {
        std::vector<std::string> out;
        for (auto const& item : list)
            out.emplace_back(item.view());
        return out;
    };
    std::string const r = dir.root() + "/";
    // The order is by byte value, capitals first. Ignoring case would put "sub" before "Sub2".
    EXPECT_EQ(names(folders), (std::vector<std::string>{"zz-kept-first", r + "Sub2", r + "sub"}));
    EXPECT_EQ(names(files), (std::vector<std::string>{r + "A.WAV", r + "a.flac", r + "b.wav"}));

    zr::listAudioFolder(dir.root().c_str(), folders, files,
                        zr::list_audio_folder::kAudioFiles | zr::list_audio_folder::kImageFiles);
    // The three files of the first call stay and four are appended, the same three and c.png;
    // nothing is merged. notes.txt matches neither flag.
    EXPECT_EQ(files.size(), 7u);
    EXPECT_EQ(std::string(files.back().view()), r + "c.png");

    std::vector<qk::ImmutableString> onlyFolders, noFiles;
    // Without flags no file is listed, but subfolders still are.
    zr::listAudioFolder(dir.root().c_str(), onlyFolders, noFiles, 0);
    EXPECT_EQ(onlyFolders.size(), 2u);
    EXPECT_TRUE(noFiles.empty());
    // A null path appends nothing, so the two folders from the call before remain.
    zr::listAudioFolder(nullptr, onlyFolders, noFiles, 1);
    EXPECT_EQ(onlyFolders.size(), 2u);
}

enum class Kind { None, Wav, Aiff, Flac, Mp3, Vorbis };

// Names the concrete type behind the base pointer so that a table can state it. A null pointer and
// a reader of a type not tried here both give None.
Kind kindOf(zr::AudioFileReader* reader) {
    if (reader == nullptr) return Kind::None;
    if (dynamic_cast<zr::WavFileReader*>(reader)) return Kind::Wav;
    if (dynamic_cast<zr::AiffFileReader*>(reader)) return Kind::Aiff;
    if (dynamic_cast<zr::FlacFileReader*>(reader)) return Kind::Flac;
    if (dynamic_cast<zr::Mp3FileReader*>(reader)) return Kind::Mp3;
    if (dynamic_cast<zr::VorbisFileReader*>(reader)) return Kind::Vorbis;
    return Kind::None;
}

TEST(AudioFileFormats, ReaderIsPickedByLeadingBytesAndPositionRestored) {
    struct Case {
        char const* what;
        std::vector<uint8_t> bytes;
        Kind kind;
    };
    auto text = [](std::string s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // "FORM" alone does not decide: the type stands in bytes 8 to 11, after the size, so 11 bytes
    // are too few and WAVE is refused there. An MP3 frame starts with eleven set bits: FF FB has
    // them, while DF = 1101 1111 breaks the run at its third bit.
    Case const cases[] = {
        {"three bytes", text("RIF"), Kind::None},
        {"riff garbage", text("RIFFgarbage!!"), Kind::Wav},
        {"rf64", text("RF64...."), Kind::Wav},
        {"short form", text("FORM1234AIF"), Kind::None},
        {"form aiff", text("FORM1234AIFF"), Kind::Aiff},
        {"form aifc", text("FORM1234AIFC"), Kind::Aiff},
        {"form other", text("FORM1234WAVE"), Kind::None},
        {"ogg", text("OggS...."), Kind::Vorbis},
        {"flac", text("fLaC...."), Kind::Flac},
        {"id3", text("ID3\x04...."), Kind::Mp3},
        {"frame sync", {0xFF, 0xFB, 0x90, 0x00}, Kind::Mp3},
        {"no sync", {0xFF, 0xDF, 0x90, 0x00}, Kind::None},
        {"text", text("hello world"), Kind::None},
    };
    AudioTempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = openForRead(dir.writeBytes("sniff.bin", c.bytes));
        // The caller owns the returned reader. The file is declared first and so is destroyed
        // after the reader that was created on it.
        std::unique_ptr<zr::AudioFileReader> reader(zr::createAudioFileReader(file.get()));
        EXPECT_EQ(kindOf(reader.get()), c.kind);
        if (reader) {
            // The signature alone picks the reader; the rest of these files is no valid audio, so
            // the reader exists but reports no samples.
            EXPECT_EQ(reader->lengthInSamples, 0);
        } else {
            // With no match the file must be back at its start, so that the caller can try
            // something else with it.
            EXPECT_EQ(file->tell(), 0);
        }
    }
    EXPECT_EQ(zr::createAudioFileReader(nullptr), nullptr);
    zr::File closed;
    EXPECT_EQ(zr::createAudioFileReader(&closed), nullptr);
    // Writers follow the same rule as readers: a closed or null file gives null.
    EXPECT_EQ(zr::WavFileFormat().createWriter(&closed, 44100, 2, 16), nullptr);
    EXPECT_EQ(zr::AiffFileFormat().createWriter(nullptr, 44100, 2, 16), nullptr);
}

TEST(AudioFileFormats, CapabilityRecordsNameEachFormat) {
    EXPECT_EQ(zr::WavFileFormat().getCapabilities().name.view(), "Wav");
    EXPECT_EQ(zr::AiffFileFormat().getCapabilities().extensions.size(), 3u);
    EXPECT_EQ(zr::VorbisFileFormat().getCapabilities().name.view(), "Ogg Vorbis");
    auto const& rates = zr::WavFileFormat().getCapabilities().sampleRates;
    EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
    // Since the list is sorted, its last entry is the highest rate offered.
    EXPECT_EQ(rates.back(), 384000u);
}

} // namespace
