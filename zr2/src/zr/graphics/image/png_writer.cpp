/*
 * Encodes pixels to PNG with stb_image_write, into a vector or a file. Both ways take the same
 * path: EncoderSettings locks a mutex and sets the library's global level and filter, the library
 * encodes into a buffer that EncodedPng owns, and the settings are put back before the result is
 * copied or written. Any new use of those globals must hold the same mutex.
 */
#include "zr/graphics/image/image_writer.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

// The one place stb_image_write is compiled; nothing is exported.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#elif defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#elif defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace zr {

namespace {

// The encoder's level and filter are process globals in this build of the
// library: one encoding at a time holds them.
std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Applies a speed for its own lifetime. The member order matters: lock comes first, so the mutex
// is held before level and filter read the globals, and it is released only after the destructor
// body has restored them. The mutex is not recursive, so a thread must not nest two of these.
class EncoderSettings {
public:
    explicit EncoderSettings(PngSpeed speed)
        : lock(settingsMutex()), level(stbi_write_png_compression_level), filter(stbi_write_force_png_filter) {
        if (speed == PngSpeed::Fast) {
            stbi_write_png_compression_level = 5;
            stbi_write_force_png_filter = 0;
        }
    }
    ~EncoderSettings() {
        stbi_write_png_compression_level = level;
        stbi_write_force_png_filter = filter;
    }
    EncoderSettings(const EncoderSettings&) = delete;
    EncoderSettings& operator=(const EncoderSettings&) = delete;

private:
    std::lock_guard<std::mutex> lock;
    int level;
    int filter;
};

// Frees the library's buffer on every return path. It must not be copied, as both copies would
// free the same bytes.
struct EncodedPng {
    unsigned char* bytes = nullptr;
    int length = 0;
    ~EncodedPng() { STBIW_FREE(bytes); }
};

} // namespace

bool encodePng(const unsigned char* pixels, int width, int height, int components, std::vector<char>& out,
               PngSpeed speed) {
    // Cleared before the checks, so that out is empty on every false return.
    out.clear();
    if (pixels == nullptr || width < 1 || height < 1 || components < 1 || components > 4) return false;
    const size_t raw = static_cast<size_t>(width) * static_cast<size_t>(height) * components;
    if (out.capacity() < raw / 8) out.reserve(raw / 8);
    EncodedPng encoded;
    {
        // The inner scope ends the lock with the encoding; the copy into out runs without it.
        EncoderSettings settings(speed);
        encoded.bytes = stbi_write_png_to_mem(pixels, width * components, width, height, components, &encoded.length);
    }
    if (encoded.bytes == nullptr) return false;
    out.assign(encoded.bytes, encoded.bytes + encoded.length);
    return true;
}

bool encodePng(const unsigned char* pixels, int width, int height, std::vector<char>& out, PngSpeed speed) {
    return encodePng(pixels, width, height, 4, out, speed);
}

bool writePngFile(const char* path, const unsigned char* pixels, int width, int height, PngSpeed speed) {
    if (path == nullptr || pixels == nullptr || width < 1 || height < 1) return false;
    EncodedPng encoded;
    {
        EncoderSettings settings(speed);
        encoded.bytes = stbi_write_png_to_mem(pixels, width * 4, width, height, 4, &encoded.length);
    }
    if (encoded.bytes == nullptr) return false;
    // Opened only once the encoding has worked, since "wb" empties an existing file.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fwrite(encoded.bytes, 1, static_cast<size_t>(encoded.length), file);
    std::fclose(file);
    return true;
}

// For tests: the settings as they are between encodings.
void pngEncoderSettings(int& level, int& filter) {
    // Waits for a running encoding, so the values set for a Fast one are not seen here.
    std::lock_guard<std::mutex> lock(settingsMutex());
    level = stbi_write_png_compression_level;
    filter = stbi_write_force_png_filter;
}

} // namespace zr
