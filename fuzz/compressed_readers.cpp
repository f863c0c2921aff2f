// Feeds arbitrary bytes to the FLAC, MP3 and Ogg Vorbis whole-buffer decoders
// (the first byte picks one, the rest is the stream) and the whole input to
// the reader picked by sniffing: no decoder may read outside its input, and
// every reader must serve reads within what it decoded.
#include "audio_fuzz_input.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/flac_decoder.h"
#include "zraudio/file/mp3_decoder.h"
#include "zraudio/file/vorbis_decoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size == 0) return 0;
    using Decoder = int64_t (*)(uint8_t const*, size_t, std::vector<float>&, uint32_t&, double&);
    Decoder const decoders[] = {zr::decodeFlac, zr::decodeMp3, zr::decodeVorbis};
    // A copy of exactly the stream's bytes, so that a read past its end is
    // caught rather than landing in the rest of the input.
    std::vector<uint8_t> const stream(data + 1, data + size);
    std::vector<float> out;
    uint32_t channels = 0;
    double rate = 0;
    int64_t const frames = decoders[data[0] % 3](stream.data(), stream.size(), out, channels, rate);
    if (frames > 0 && out.size() != size_t(frames) * channels) __builtin_trap();
    fuzz_audio::withInputFile(data + 1, size - 1,
                              [](zr::File* file) { return zr::createAudioFileReader(file); });
    return 0;
}
