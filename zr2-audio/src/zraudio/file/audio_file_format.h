#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <vector>

namespace zr {

class AudioFileReader;
class AudioFileWriter;
class File;

// The stateless factory of one audio file format; code creates one on the
// stack whenever it needs a reader or writer.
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
    // Owned by the caller; null when `file` is null or not open. A reader is
    // made whatever the file holds; one that cannot parse it has length 0.
    virtual AudioFileReader* createReader(File* file) = 0;
    // Owned by the caller; null when the format cannot write or `file` is
    // null or not open.
    virtual AudioFileWriter* createWriter(File* file, double sampleRate, uint32_t numChannels,
                                          uint32_t bitsPerSample) = 0;
};

} // namespace zr
