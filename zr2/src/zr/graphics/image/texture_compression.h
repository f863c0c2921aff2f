#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr {

class BitmapData;

enum class TextureCompression : uint32_t { Off = 0, Fast = 1, Balanced = 2, Best = 3 };

// BC7 blocks, row by row from the top, 16 bytes per 4 x 4 pixels; the padded
// size is the picture's rounded up to multiples of 4.
struct CompressedImage {
    std::vector<unsigned char> blocks;
    uint16_t paddedWidth = 0;
    uint16_t paddedHeight = 0;
};

// BC7 compression and the framework's texture files: a 24-byte header with
// the magic "ZRTX" followed by BC7 blocks.
namespace texcomp {

inline constexpr size_t kTextureFileHeaderSize = 24;

// The process preset: the environment's ZR2_TEXTURE_COMPRESSION (read once)
// over the runtime option; Off when the renderer cannot sample BC7.
TextureCompression activeMode();
// The preset from a value of the environment variable; false when the value
// is unset or not one of the four names.
bool parseCompressionOverride(const char* value, TextureCompression& preset);
// The preset the runtime options ask for; Off until set.
void setConfiguredMode(TextureCompression preset);

// Encodes on the calling thread plus pool workers for tall pictures. False
// only for refused arguments (Off, no pixels, sides outside 1..65532, a
// stride below 4 x width); out is then untouched.
bool encodeBC7(const unsigned char* rgba, unsigned width, unsigned height, size_t stride,
               TextureCompression preset, CompressedImage& out);
// width and height are multiples of 4; rgba receives width x height pixels.
void decodeBC7(const unsigned char* blocks, unsigned width, unsigned height, unsigned char* rgba);
void decodeBC7Block(const unsigned char* block, unsigned char pixels[64]);

bool isTextureFile(const unsigned char* data, size_t length);
// The payload inside data for a valid file, with the picture's size.
const unsigned char* textureFileBlocks(const unsigned char* data, size_t length, unsigned& width,
                                       unsigned& height);
bool loadTextureFile(const unsigned char* data, size_t length, bool keepCompressed, BitmapData& out);

} // namespace texcomp

} // namespace zr
