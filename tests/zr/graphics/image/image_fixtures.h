#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zr::test {

using Bytes = std::vector<unsigned char>;

// A folder of fixtures made while the test runs, removed afterwards.
class FixtureDir {
public:
    FixtureDir();
    ~FixtureDir();
    std::string path(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// Runs ImageMagick's convert with the arguments; true on success.
bool runConvert(const std::string& arguments);
bool writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

// width x height RGBA pixels: a smooth pattern with varied alpha.
Bytes patternRgba(int width, int height, bool opaque);
// Peak signal-to-noise ratio in dB over every channel (99 for equal data).
double psnr(const Bytes& a, const Bytes& b);

// GIF files written byte by byte: every frame as raw 8-bit codes with a
// clear code before the table would grow, so nothing needs compressing.
struct GifFrame {
    int x = 0, y = 0, w = 1, h = 1;
    int disposal = 0;
    int delayCs = 0;
    int transparentIndex = -1;
    std::vector<uint8_t> indices; // w x h into the global palette
};
Bytes makeGif(int width, int height, const std::vector<uint32_t>& paletteRgb, const std::vector<GifFrame>& frames);

// BMP files of 1, 4, 8, 24 or 32 bits per pixel; top-down rows when asked.
// Palette formats take indices, the others take pixels as RGBA.
Bytes makeBmp(int width, int height, int bitsPerPixel, bool topDown, const std::vector<uint32_t>& paletteRgb,
              const std::vector<uint32_t>& pixels);

} // namespace zr::test
