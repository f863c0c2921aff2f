#pragma once

#include "zraudio/file/audio_file_format.h"
#include "zraudio/file/audio_file_reader.h"
#include "zraudio/file/audio_file_writer.h"

namespace zr {

class WavFileFormat : public AudioFileFormat {
public:
    Capabilities const& getCapabilities() const override;
    AudioFileReader* createReader(File* file) override;
    AudioFileWriter* createWriter(File* file, double sampleRate, uint32_t numChannels,
                                  uint32_t bitsPerSample) override;
};

// The read-only formats: their writers are always null.
class ReadOnlyAudioFileFormat : public AudioFileFormat {
public:
    AudioFileWriter* createWriter(File*, double, uint32_t, uint32_t) override { return nullptr; }
};

class AiffFileFormat : public ReadOnlyAudioFileFormat {
public:
    Capabilities const& getCapabilities() const override;
    AudioFileReader* createReader(File* file) override;
};

class FlacFileFormat : public ReadOnlyAudioFileFormat {
public:
    Capabilities const& getCapabilities() const override;
    AudioFileReader* createReader(File* file) override;
};

class Mp3FileFormat : public ReadOnlyAudioFileFormat {
public:
    Capabilities const& getCapabilities() const override;
    AudioFileReader* createReader(File* file) override;
};

class VorbisFileFormat : public ReadOnlyAudioFileFormat {
public:
    Capabilities const& getCapabilities() const override;
    AudioFileReader* createReader(File* file) override;
};

// Picks a reader by the first bytes of an open file; the position is
// restored before the chosen reader starts. Null for a null or closed file,
// fewer than 4 bytes or an unknown signature.
AudioFileReader* createAudioFileReader(File* file);

} // namespace zr
