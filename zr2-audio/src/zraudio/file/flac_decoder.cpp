/*
 * Decodes a FLAC stream held in memory into interleaved floats by driving libFLAC through
 * callbacks. onRead hands out the input piece by piece, onWrite converts and appends each decoded
 * frame, and both share one FlacMemory passed as the user pointer. decodeFlac collects into a
 * local vector and moves it to the caller only when there are frames to return, so a failure
 * leaves the outputs empty.
 */
#include "zraudio/file/flac_decoder.h"

#include <FLAC/stream_decoder.h>
#include <cstring>

namespace zr {

namespace {

// Bounds what a lying stream can make us allocate: 2^27 values (512 MiB),
// as for the Vorbis decoder.
constexpr size_t kMaxValues = size_t(1) << 27;

// position never exceeds size, and channels stays 0 until the first frame has arrived.
struct FlacMemory {
    uint8_t const* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    std::vector<float>* out = nullptr;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    bool failed = false;
};

FLAC__StreamDecoderReadStatus onRead(FLAC__StreamDecoder const*, FLAC__byte buffer[], size_t* bytes,
                                     void* user) {
    auto& memory = *static_cast<FlacMemory*>(user);
    size_t const left = memory.size - memory.position;
    if (left == 0) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    // *bytes comes in as the buffer's capacity and goes out as the count delivered.
    size_t const n = *bytes < left ? *bytes : left;
    std::memcpy(buffer, memory.data + memory.position, n);
    memory.position += n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus onWrite(FLAC__StreamDecoder const*, FLAC__Frame const* frame,
                                       FLAC__int32 const* const buffer[], void* user) {
    auto& memory = *static_cast<FlacMemory*>(user);
    uint32_t const channels = frame->header.channels;
    uint32_t const bits = frame->header.bits_per_sample;
    if (memory.channels == 0) {
        memory.channels = channels;
        memory.sampleRate = frame->header.sample_rate;
    }
    // A stream whose frames change their channel count cannot be interleaved.
    if (channels != memory.channels || bits == 0 || bits > 32) {
        memory.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    size_t const blocksize = frame->header.blocksize;
    std::vector<float>& out = *memory.out;
    if (out.size() + blocksize * channels > kMaxValues) {
        memory.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Maps signed integers to the range from -1 to just below 1: with 16 bits the scale is
    // 1/32768, so -32768 becomes -1. A bit depth of 0 had to be rejected above because bits - 1
    // would wrap.
    float const scale = float(1.0 / double(uint64_t(1) << (bits - 1)));
    size_t const start = out.size();
    out.resize(start + blocksize * channels);
    // libFLAC delivers one array per channel; in stereo, sample 3 of channel 1 lands at start + 7.
    for (uint32_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < blocksize; ++i)
            out[start + i * channels + c] = float(buffer[c][i]) * scale;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC refuses to initialise without an error callback. Doing nothing here lets it carry on to
// the next frame it can find.
void onError(FLAC__StreamDecoder const*, FLAC__StreamDecoderErrorStatus, void*) {}

} // namespace

int64_t decodeFlac(uint8_t const* data, size_t size, std::vector<float>& out, uint32_t& numChannels,
                   double& sampleRate) {
    out.clear();
    numChannels = 0;
    sampleRate = 0.0;
    if (data == nullptr || size == 0) return 0;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr) return 0;
    std::vector<float> decoded;
    FlacMemory memory{data, size, 0, &decoded, 0, 0, false};
    bool ok =
        FLAC__stream_decoder_init_stream(decoder, onRead, nullptr, nullptr, nullptr, nullptr, onWrite,
                                         nullptr, onError, &memory) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    if (ok) ok = FLAC__stream_decoder_process_until_end_of_stream(decoder);
    FLAC__stream_decoder_delete(decoder);
    // A stream cut short keeps the frames decoded before the damage.
    if (memory.channels == 0 || decoded.empty()) return 0;
    (void)ok;
    int64_t const frames = int64_t(decoded.size() / memory.channels);
    if (frames == 0) return 0;
    out = std::move(decoded);
    numChannels = memory.channels;
    sampleRate = double(memory.sampleRate);
    return frames;
}

} // namespace zr
