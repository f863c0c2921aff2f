/*
 * Decodes an MP3 held in memory into interleaved floats through mpg123's feed interface. The loop
 * in decodeMp3 asks for output first and supplies the next piece of input only when the library
 * reports that it needs more. It stops when the input runs out, the layout changes, the size cap
 * is reached or an error occurs, and keeps what was decoded until then.
 */
#include "zraudio/file/mp3_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mpg123.h>
#include <mutex>

namespace zr {

namespace {

constexpr size_t kMaxValues = size_t(1) << 27;
constexpr size_t kChunkBytes = 16384;

// mpg123_init must run once per process before any handle exists.
bool initLibrary() {
    // The first result is remembered, so a failed initialisation is not tried again.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
    return ready;
}

struct HandleCloser {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

mpg123_handle* openFloatDecoder() {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) return nullptr;
    mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT, 0.0);
    // Clears the accepted formats before the loop adds its own; in the other order none would be
    // left. Output is thereby limited to float, mono or stereo, at the listed rates.
    mpg123_format_none(handle);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(handle) != MPG123_OK) {
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

} // namespace

int64_t decodeMp3(uint8_t const* data, size_t size, std::vector<float>& out, uint32_t& numChannels,
                  double& sampleRate) {
    out.clear();
    numChannels = 0;
    sampleRate = 0.0;
    if (data == nullptr || size == 0 || !initLibrary()) return 0;
    mpg123_handle* raw = openFloatDecoder();
    if (raw == nullptr) return 0;
    // From here on, every return closes and deletes the handle.
    std::unique_ptr<mpg123_handle, HandleCloser> handle(raw);

    std::vector<float> decoded;
    long rate = 0;
    int channels = 0;
    size_t fed = 0;
    unsigned char buffer[kChunkBytes];
    for (bool done = false; !done;) {
        size_t got = 0;
        int const result = mpg123_read(raw, buffer, sizeof(buffer), &got);
        if (result == MPG123_NEW_FORMAT) {
            int encoding = 0;
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(raw, &newRate, &newChannels, &encoding);
            // A stream that changes its layout midway keeps its first part.
            if (channels != 0 && (newChannels != channels || newRate != rate)) break;
            rate = newRate;
            channels = newChannels;
        }
        size_t const values = got / sizeof(float);
        // Samples are stored before a request for more input is handled, because the same call can
        // also have delivered output.
        if (values > 0) {
            if (decoded.size() + values > kMaxValues) break;
            size_t const start = decoded.size();
            decoded.resize(start + values);
            std::memcpy(decoded.data() + start, buffer, values * sizeof(float));
        }
        if (result == MPG123_NEED_MORE) {
            if (fed >= size) break;
            size_t const piece = std::min(kChunkBytes, size - fed);
            mpg123_feed(raw, data + fed, piece);
            fed += piece;
        } else if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            done = true;
        }
    }
    if (channels <= 0 || rate <= 0) return 0;
    int64_t const frames = int64_t(decoded.size() / size_t(channels));
    if (frames == 0) return 0;
    // Drops the values of an incomplete last frame: 4097 stereo values make 2048 frames, so 4096
    // values stay.
    decoded.resize(size_t(frames) * size_t(channels));
    out = std::move(decoded);
    numChannels = uint32_t(channels);
    sampleRate = double(rate);
    return frames;
}

} // namespace zr
