#pragma once

#include "qk/math/vec2.h"

#include <string_view>

namespace zr {

class BitmapData;

// Turns a file or encoded bytes into a bitmap: texture files by their magic,
// names ending in ".svg" through the SVG rasteriser, everything else through
// the JPEG/PNG/BMP/GIF decoder. Results: 0 success, 1 the file could not be
// read, 2 not decodable. No state; any thread. out is undefined unless 0.
class BitmapLoader {
public:
    static constexpr int kOk = 0;
    static constexpr int kReadFailed = 1;
    static constexpr int kUndecodable = 2;

    // The part of the path from its last '.' equals extension, byte for byte.
    static bool fileHasExtension(std::string_view path, std::string_view extension);
    static bool isScalableFormat(std::string_view path);

    // maxSize matters only for SVG, keepCompressed only for texture files
    // (held-in-memory files are then borrowed in place).
    static int loadFromFile(std::string_view path, unsigned short dpi, BitmapData& out, qk::Vec2T<int> maxSize,
                            bool keepCompressed);
    static int loadFromMemory(const unsigned char* data, int size, unsigned short dpi, std::string_view name,
                              BitmapData& out, qk::Vec2T<int> maxSize, bool keepCompressed);
};

} // namespace zr
