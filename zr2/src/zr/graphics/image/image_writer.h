#pragma once

#include <vector>

namespace zr {

enum class PngSpeed : int { Default = 0, Fast = 1 };

// PNG through stb_image_write: Default lets the encoder choose a filter per
// row at zlib level 8, Fast uses no filter at level 5. Pixels are rows of
// width x components bytes, top row first. False for bad arguments or when
// nothing was encoded (out is then empty). Any thread.
bool encodePng(const unsigned char* pixels, int width, int height, std::vector<char>& out, PngSpeed speed);
bool encodePng(const unsigned char* pixels, int width, int height, int components, std::vector<char>& out,
               PngSpeed speed);
bool writePngFile(const char* path, const unsigned char* pixels, int width, int height, PngSpeed speed);
// The PNG encoder's zlib level and filter choice as they stand between calls.
void pngEncoderSettings(int& level, int& filter);

// Baseline JPEG (JFIF) of RGBA pixels composited over white, no chroma
// subsampling, quality 1..100 scaling the standard tables. False, with out
// untouched, for null pixels or a side outside 1..16384. Any thread.
bool encodeJpeg(const unsigned char* rgba, int width, int height, int quality, std::vector<char>& out);

} // namespace zr
