// Feeds arbitrary bytes to the AIFF/AIFF-C reader and to the format sniffing
// in front of every reader.
#include "audio_fuzz_input.h"
#include "zraudio/file/aiff_decoder.h"
#include "zraudio/file/audio_file_formats.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    fuzz_audio::withInputFile(data, size,
                              [](zr::File* file) { return zr::AiffFileFormat().createReader(file); });
    std::vector<float> out;
    uint32_t channels = 0;
    double rate = 0;
    zr::decodeAiff(data, size, out, channels, rate);
    return 0;
}
