#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace vg {
struct Context;
}

namespace e2e {

// The fonts of an application window as the process start-up sets them up:
// the font manager with the platform's fonts and its default fonts, the
// glyph baker and style sheets naming families through it; then,
// once the window's renderer exists, its atlas for glyph pictures. stop
// undoes what start did.
class ApplicationFonts {
public:
    void start();
    void useAtlasOf(vg::Context* vgContext);
    void stop();

private:
    bool startedManager = false;
};

// Where fontconfig keeps a family's file; empty when the family is not
// installed under exactly that name.
std::string fontFileOf(const char* family);

// Ink of a picture as a mask of pixels at least half covered, cut to its
// bounds; left and top say where the bounds start in the picture.
struct InkMask {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<bool> ink;

    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * size_t(width) + size_t(x)];
    }
    int count() const { return int(std::count(ink.begin(), ink.end(), true)); }
    // Inked pixels in the columns [from, to) of the mask.
    int countColumns(int from, int to) const;
};

template <class Covered> InkMask inkWithin(int width, int height, Covered covered) {
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (covered(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    InkMask mask;
    if (right < 0) return mask;
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    mask.left = left;
    mask.top = top;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            mask.ink.push_back(covered(x, y));
    return mask;
}

// The glyph of a code point as FreeType renders it by itself at a pixel size.
InkMask freeTypeInk(const std::string& file, uint32_t codePoint, int pixelSize);

// A line of ASCII text as FreeType renders it by itself, each glyph at the
// pen rounded to whole pixels, without kerning; cellStarts receives each
// glyph's pen position in the mask's columns.
InkMask freeTypeLineInk(const std::string& file, const std::string& text, int pixelSize, std::vector<int>* cellStarts);

// Pixels set in exactly one of two masks laid over each other at their
// top-left corners.
int differingPixels(const InkMask& a, const InkMask& b);
// The same, but a pixel counts as matched when the other mask has ink
// within `reach` pixels of it, so glyphs a pixel apart still match.
int unmatchedPixels(const InkMask& a, const InkMask& b, int reach);

} // namespace e2e
