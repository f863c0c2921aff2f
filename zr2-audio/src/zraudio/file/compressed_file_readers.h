#pragma once

#include "zraudio/file/memory_audio_file_reader.h"

namespace zr {

// Readers that decode their whole file into memory when they are built.
class AiffFileReader : public MemoryAudioFileReader {
public:
    explicit AiffFileReader(File* file);
};

class FlacFileReader : public MemoryAudioFileReader {
public:
    explicit FlacFileReader(File* file);
};

class Mp3FileReader : public MemoryAudioFileReader {
public:
    explicit Mp3FileReader(File* file);
};

class VorbisFileReader : public MemoryAudioFileReader {
public:
    explicit VorbisFileReader(File* file);
};

} // namespace zr
