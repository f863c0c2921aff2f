#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <vector>

namespace zr {

class AudioFileReader;
class AudioFileWriter;
class File;

// Creates readers and writers for one file type. Has no state, so callers
// just construct one locally when they need it.
class AudioFileFormat {
public:
    // One static record per format class.
    struct Capabilities {
        qk::ImmutableString name;
        std::vector<uint32_t> sampleRates; // ascending
        std::vector<uint32_t> bitDepths;   // ascending
        bool flag1 = true;
        bool flag2 = true;
        std::vector<qk::ImmutableString> extensions; // lower case, no dot
    };

    virtual ~AudioFileFormat() = default;
    virtual Capabilities const& getCapabilities() const = 0;
    // New reader, deleted by the caller. Null only for a null or closed
    // `file`; content this format cannot parse gives a reader of length 0.
    virtual AudioFileReader* createReader(File* file) = 0;
    // New writer, deleted by the caller. Null for a read-only format or a
    // null or closed `file`.
    virtual AudioFileWriter* createWriter(File* file, double sampleRate, uint32_t numChannels,
                                          uint32_t bitsPerSample) = 0;
};

} // namespace zr
