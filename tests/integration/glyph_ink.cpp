/*
 * Gives tests fonts to draw with and reference shapes to compare the drawing against.
 * ApplicationFonts sets up process-wide font services and takes them down again. The free
 * functions find a font file through fontconfig, render a glyph or a line with FreeType alone, and
 * reduce it to a mask of inked pixels. Two masks can then be compared pixel by pixel or with some
 * reach for small shifts.
 */
#include "glyph_ink.h"

#include "vg/vg_context.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/css_font_families.h"
#include "zr/runtime/process_env.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace e2e {

void ApplicationFonts::start() {
    if (!zr::FontManager::instance().initialized) {
        zr::FontManager::instance().initialize();
        // Remembers that the manager was started here, so that stop() leaves alone one that was
        // already running.
        startedManager = true;
    }
    zr::installFontGlyphBaker();
    zr::installCssFontFamilies();
    // A context's start-up makes the system's UI fonts the defaults; the
    // harness never starts its context, and a style without a family of
    // its own would get the dummy face's boxes.
    zr::FontManager::instance().resolveDefaultFontSpecs();
}

// Stores a borrowed pointer in the process environment; it has to be dropped through stop().
void ApplicationFonts::useAtlasOf(vg::Context* vgContext) { zr::ProcessEnv::ms_processEnv.textureAtlas = vgContext->atlas; }

void ApplicationFonts::stop() {
    zr::clearCssFontFamilies();
    zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    if (startedManager) zr::FontManager::instance().finalize();
    // Cleared so that a second stop() does not finalize the manager again.
    startedManager = false;
}

// Returns an empty string when the family is not installed. Fontconfig answers with the nearest
// font it has, so the name of the match is compared with the one asked for, exactly and with case.
std::string fontFileOf(const char* family) {
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* matched = nullptr;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(matched)) == family &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    // The strings belong to the match, so the path was copied out before this.
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

int InkMask::countColumns(int from, int to) const {
    // The range is half open and clipped to the mask: from -3 to 5 on a mask 4 wide counts columns
    // 0 to 3.
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = std::max(from, 0); x < std::min(to, width); ++x)
            n += at(x, y);
    return n;
}

InkMask freeTypeInk(const std::string& file, uint32_t codePoint, int pixelSize) {
    InkMask mask;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return mask;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        // Glyph index 0 means the font lacks the character; without this test its placeholder box
        // would pass for the shape. Failures here return the empty mask.
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) == 0 && FT_Get_Char_Index(face, codePoint) != 0 &&
            FT_Load_Char(face, codePoint, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // Must run before FT_Done_Face, which frees the bitmap. Rows are pitch bytes apart,
            // and a pixel is ink from half coverage, 128 of 255.
            mask = inkWithin(int(bitmap.width), int(bitmap.rows), [&](int x, int y) {
                return bitmap.buffer[y * bitmap.pitch + x] >= 128;
            });
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return mask;
}

InkMask freeTypeLineInk(const std::string& file, const std::string& text, int pixelSize, std::vector<int>* cellStarts) {
    InkMask mask;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return mask;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        FT_Done_FreeType(library);
        return mask;
    }
    // A canvas with room above and below the baseline and a margin left.
    const int margin = pixelSize, height = pixelSize * 3, baseline = pixelSize * 2;
    // Two pixel sizes per character plus both margins: 3 characters at size 10 give 20 + 60 = 80.
    const int width = margin * 2 + int(text.size()) * pixelSize * 2;
    std::vector<uint8_t> canvas(size_t(width) * size_t(height), 0);
    std::vector<int> pens;
    int pen = margin;
    for (char c : text) {
        pens.push_back(pen);
        // A character that fails to load keeps its pen entry but adds no advance, so its cell is
        // empty and later indices still fit the text.
        if (FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        for (unsigned y = 0; y < slot->bitmap.rows; ++y)
            for (unsigned x = 0; x < slot->bitmap.width; ++x) {
                // bitmap_top counts upwards from the baseline: with the baseline at 20 and a top
                // of 7, the first row lands at 13.
                const int cx = pen + slot->bitmap_left + int(x), cy = baseline - slot->bitmap_top + int(y);
                if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
                uint8_t& dst = canvas[size_t(cy) * size_t(width) + size_t(cx)];
                // The larger value wins, so an overlapping neighbour's blank pixels do not erase
                // ink.
                dst = std::max(dst, slot->bitmap.buffer[y * unsigned(slot->bitmap.pitch) + x]);
            }
        // Advances are in 64ths of a pixel, rounded to the nearest: 600 gives 9, 620 gives 10.
        pen += int((slot->advance.x + 32) >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    mask = inkWithin(width, height, [&](int x, int y) { return canvas[size_t(y) * size_t(width) + size_t(x)] >= 128; });
    if (cellStarts != nullptr) {
        cellStarts->clear();
        // Relative to the mask, so a start can be negative: a pen at 10 with ink from column 12
        // gives -2.
        for (int p : pens) cellStarts->push_back(p - mask.left);
        // The closing entry makes cell i reach from entry i up to entry i + 1, the last one
        // included.
        cellStarts->push_back(pen - mask.left);
    }
    return mask;
}

int differingPixels(const InkMask& a, const InkMask& b) {
    int differing = 0;
    // Runs over the larger of both sizes, so ink beyond the smaller mask's edge is compared too.
    for (int y = 0; y < std::max(a.height, b.height); ++y)
        for (int x = 0; x < std::max(a.width, b.width); ++x)
            differing += a.at(x, y) != b.at(x, y);
    return differing;
}

namespace {

int unmatchedIn(const InkMask& a, const InkMask& b, int reach) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.at(x, y)) continue;
            bool near = false;
            // A reach of 1 searches the 3 by 3 square around the pixel and stops at the first ink
            // found.
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = b.at(x + dx, y + dy);
            n += !near;
        }
    return n;
}

} // namespace

int unmatchedPixels(const InkMask& a, const InkMask& b, int reach) {
    // Both directions are needed: if b has all of a's ink plus a distant dot, the first count is 0
    // and only the second finds the dot.
    return unmatchedIn(a, b, reach) + unmatchedIn(b, a, reach);
}

} // namespace e2e
