// Feeds arbitrary bytes to the WAV reader (PCM, float, ADPCM, and the MPEG
// and Vorbis payloads it hands to their decoders): no read may leave the
// input or the destination views.
#include "audio_fuzz_input.h"
#include "zraudio/file/audio_file_formats.h"

// Frames read from the start of one input: a header may claim millions of
// frames of a few bytes, and reading them all would leave little time for
// other inputs. Reads around the middle and at the end cover the rest.
constexpr int64_t kWavFramesRead = 1 << 13;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    fuzz_audio::withInputFile(
        data, size, [](zr::File* file) { return zr::WavFileFormat().createReader(file); }, kWavFramesRead);
    return 0;
}
