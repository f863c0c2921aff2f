/*
 * Ties each audio file type to its capability record and to its reader or writer class. The format
 * classes hold no data: they return a shared constant record or build a new object that the caller
 * must delete. createAudioFileReader sits on top, choosing a format from the file's leading bytes
 * instead of its name.
 */
#include "zraudio/file/audio_file_formats.h"

#include "zr/file/file.h"
#include "zraudio/file/compressed_file_readers.h"
#include "zraudio/file/wav_file_reader.h"
#include "zraudio/file/wav_file_writer.h"

#include <cstring>

namespace zr {

namespace {

using Capabilities = AudioFileFormat::Capabilities;

// Copies the lists in the order given without sorting or checking them, so the ascending order
// promised by Capabilities rests on the tables below. flag1 and flag2 keep their defaults.
Capabilities makeCapabilities(char const* name, std::vector<uint32_t> rates, std::vector<uint32_t> depths,
                              std::initializer_list<char const*> extensions) {
    Capabilities caps;
    caps.name = qk::ImmutableString(name);
    caps.sampleRates = std::move(rates);
    caps.bitDepths = std::move(depths);
    for (char const* extension : extensions)
        caps.extensions.emplace_back(extension);
    return caps;
}

// These records are built during static initialization, so another file's static initializer must
// not rely on them. Afterwards they stay constant, and references from getCapabilities remain
// valid while the program runs.
Capabilities const kWavCapabilities = makeCapabilities(
    "Wav",
    {8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000},
    {8, 16, 24, 32}, {"wav"});
Capabilities const kAiffCapabilities = makeCapabilities(
    "AIFF", {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000},
    {8, 16, 24, 32}, {"aif", "aiff", "aifc"});
Capabilities const kFlacCapabilities = makeCapabilities(
    "FLAC", {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000}, {32}, {"flac"});
Capabilities const kMp3Capabilities =
    makeCapabilities("MP3", {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}, {32}, {"mp3"});
Capabilities const kVorbisCapabilities = makeCapabilities(
    "Ogg Vorbis", {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 192000}, {32},
    {"ogg", "oga"});

// Shared guard for reader and writer creation, which is why a null or closed file gives null
// before any constructor sees it.
bool usable(File* file) {
    return file != nullptr && file->opened();
}

template <typename Reader> AudioFileReader* makeReader(File* file) {
    return usable(file) ? new Reader(file) : nullptr;
}

} // namespace

Capabilities const& WavFileFormat::getCapabilities() const {
    return kWavCapabilities;
}
AudioFileReader* WavFileFormat::createReader(File* file) {
    return makeReader<WavFileReader>(file);
}
// The rate, channel count and bit depth go to the writer as given; they are not compared with
// kWavCapabilities here.
AudioFileWriter* WavFileFormat::createWriter(File* file, double sampleRate, uint32_t numChannels,
                                             uint32_t bitsPerSample) {
    return usable(file) ? new WavFileWriter(file, sampleRate, numChannels, bitsPerSample) : nullptr;
}

Capabilities const& AiffFileFormat::getCapabilities() const {
    return kAiffCapabilities;
}
AudioFileReader* AiffFileFormat::createReader(File* file) {
    return makeReader<AiffFileReader>(file);
}

Capabilities const& FlacFileFormat::getCapabilities() const {
    return kFlacCapabilities;
}
AudioFileReader* FlacFileFormat::createReader(File* file) {
    return makeReader<FlacFileReader>(file);
}

Capabilities const& Mp3FileFormat::getCapabilities() const {
    return kMp3Capabilities;
}
AudioFileReader* Mp3FileFormat::createReader(File* file) {
    return makeReader<Mp3FileReader>(file);
}

Capabilities const& VorbisFileFormat::getCapabilities() const {
    return kVorbisCapabilities;
}
AudioFileReader* VorbisFileFormat::createReader(File* file) {
    return makeReader<VorbisFileReader>(file);
}

AudioFileReader* createAudioFileReader(File* file) {
    if (!usable(file)) return nullptr;
    // The peek starts at the current position, not at byte 0, and the position is restored before
    // any return that follows, so a rejected file is also left where it was.
    int64_t const position = file->tell();
    uint8_t head[12] = {};
    size_t const got = file->read(head, 1, sizeof(head));
    file->seek(position, File::SeekOrigin::Begin);
    if (got < 4) return nullptr;
    auto const is = [&](size_t offset, char const* tag) { return std::memcmp(head + offset, tag, 4) == 0; };
    if (is(0, "OggS")) return VorbisFileFormat().createReader(file);
    if (is(0, "fLaC")) return FlacFileFormat().createReader(file);
    // Only the outer tag is tested, so a RIFF file of another kind also goes to the WAV reader,
    // which reports length 0 for content it cannot parse.
    if (is(0, "RIFF") || is(0, "RF64")) return WavFileFormat().createReader(file);
    // The form type lies in bytes 8 to 11, so all 12 bytes must have been read.
    if (got >= 12 && is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC")))
        return AiffFileFormat().createReader(file);
    bool const id3 = std::memcmp(head, "ID3", 3) == 0;
    // An MPEG frame starts with 11 set bits: 0xFF followed by a byte whose top three bits are set.
    // 0xFB passes, 0xDF does not.
    bool const frameSync = head[0] == 0xFF && head[1] >= 0xE0;
    if (id3 || frameSync) return Mp3FileFormat().createReader(file);
    return nullptr;
}

} // namespace zr
