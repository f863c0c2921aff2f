// Feeds arbitrary bytes to the WAV reader (PCM, float, ADPCM, and the MPEG
// and Vorbis payloads it hands to their decoders): no read may leave the
// input or the destination views.
#include "audio_fuzz_input.h"
#include "zraudio/file/audio_file_formats.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    fuzz_audio::withInputFile(data, size,
                              [](zr::File* file) { return zr::WavFileFormat().createReader(file); });
    return 0;
}
