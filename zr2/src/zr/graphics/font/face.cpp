/*
 * Maps code points and glyph indices to 16-bit handles, which are positions in one glyph table,
 * and keeps the sized fonts of a face. Small keys go through arrays and the rest through hash
 * maps. Slot 0 holds the missing glyph, placed there when the face is constructed, and code points
 * without a glyph are mapped to it. Entries are added on demand and their metrics come from the
 * renderer.
 */
#include "zr/graphics/font/face.h"

#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_ligatures.h"
#include "zr/graphics/font/glyph_jobs.h"

#include <cmath>
#include <cstring>

namespace zr {

// ---- FaceGlyphCache -----------------------------------------------------------

FaceGlyphCache::FaceGlyphCache() {
    // Filling with 0xFF bytes makes each 16-bit entry 0xFFFF, which is kInvalidGlyph.
    std::memset(asciiHandles, 0xFF, sizeof(asciiHandles));
    std::memset(glyphIndexHandles, 0xFF, sizeof(glyphIndexHandles));
}

GlyphHandle FaceGlyphCache::handleForCodepoint(uint32_t cp) const {
    // The 95 printable characters start at 32, so 'A' (65) is entry 33. Getter and setter must use
    // the same bounds, or a handle is stored where it is not looked up.
    if (cp >= 32 && cp <= 126) return asciiHandles[cp - 32];
    const auto bucket = codepointMap.find(cp);
    return bucket ? codepointMap.valueAt(*bucket) : kInvalidGlyph;
}

GlyphHandle FaceGlyphCache::handleForGlyphIndex(GlyphIndex gi) const {
    // Index 96 is included, which makes 97 entries.
    if (gi <= 96) return glyphIndexHandles[gi];
    const auto bucket = glyphIndexMap.find(gi);
    return bucket ? glyphIndexMap.valueAt(*bucket) : kInvalidGlyph;
}

void FaceGlyphCache::setGlyphHandleForCodepoint(uint32_t cp, GlyphHandle h) {
    if (cp >= 32 && cp <= 126)
        asciiHandles[cp - 32] = h;
    else
        codepointMap.insert(cp, h);
}

void FaceGlyphCache::setGlyphHandleForGlyphIndex(GlyphIndex gi, GlyphHandle h) {
    if (gi <= 96)
        glyphIndexHandles[gi] = h;
    else
        glyphIndexMap.insert(gi, h);
}

GlyphHandle FaceGlyphCache::append(const FaceGlyph& glyph) {
    // Handles are 16 bits and 0xFFFF names no glyph: a full table takes no more.
    if (glyphs.size() >= kInvalidGlyph) return kInvalidGlyph;
    glyphs.push_back(glyph);
    return GlyphHandle(glyphs.size() - 1);
}

GlyphHandle FaceGlyphCache::addGlyphFromCodepoint(uint32_t cp) {
    FaceGlyph glyph;
    glyph.codepoint = cp;
    const GlyphHandle h = append(glyph);
    if (h != kInvalidGlyph) setGlyphHandleForCodepoint(cp, h);
    return h;
}

GlyphHandle FaceGlyphCache::addGlyphFromGlyphIndex(GlyphIndex gi) {
    FaceGlyph glyph;
    glyph.glyphIndex = gi;
    const GlyphHandle h = append(glyph);
    if (h != kInvalidGlyph) setGlyphHandleForGlyphIndex(gi, h);
    return h;
}

// Handles given out before become stale, and the missing glyph in slot 0 goes too.
void FaceGlyphCache::clearCache() {
    glyphs.clear();
    codepointMap.clear();
    glyphIndexMap.clear();
    std::memset(asciiHandles, 0xFF, sizeof(asciiHandles));
    std::memset(glyphIndexHandles, 0xFF, sizeof(glyphIndexHandles));
}

// ---- Face ----------------------------------------------------------------------

Face::Face(FontRendererI* r, const FaceSpec& s) : spec(s), renderer(r) {
    // Must be the first entry, since handle 0 stands for it. It is not entered in the glyph index
    // array.
    FaceGlyph missing;
    missing.glyphIndex = 0;
    missing.codepoint = 0xFFFFFFFF;
    glyphCache.glyphs.push_back(missing);
}

Face::~Face() {
    // A ligature result may still be on its way; applyLigatureResult asks glyph_jobs for the face
    // and drops the result once it is forgotten.
    glyph_jobs::forgetFace(this);
    ligatures.reset();
    fonts.clear();
    glyphCache.clearCache();
    renderer = nullptr;
}

GlyphHandle Face::createCacheGlyphFromCodepoint(uint32_t cp) {
    const GlyphIndex gi = renderer->getGlyphIndex(this, cp);
    const bool ws = isWhitespaceCodepoint(cp);
    // Whitespace without a glyph goes on below to an entry marked isWhitespace instead of slot 0.
    if (!ws && glyphIdOf(gi) == 0) {
        glyphCache.setGlyphHandleForCodepoint(cp, 0);
        FaceGlyph& missing = glyphCache.glyphs[0];
        // The missing glyph gets its metrics on first use, not in the constructor.
        if (missing.advance == 0) renderer->getGlyphMetrics(this, &missing);
        return 0;
    }
    // Code points with the same glyph index share one entry, so its metrics are loaded once.
    const GlyphHandle shared = glyphCache.handleForGlyphIndex(gi);
    if (shared != kInvalidGlyph) {
        glyphCache.glyphs[shared].isWhitespace = ws;
        glyphCache.setGlyphHandleForCodepoint(cp, shared);
        return shared;
    }
    FaceGlyph glyph;
    glyph.glyphIndex = gi;
    glyph.codepoint = cp;
    glyph.isWhitespace = ws;
    // A full table leaves the code point unmapped, and the caller gets kInvalidGlyph.
    if (glyphCache.glyphs.size() >= kInvalidGlyph) return kInvalidGlyph;
    glyphCache.glyphs.push_back(glyph);
    const auto h = GlyphHandle(glyphCache.glyphs.size() - 1);
    glyphCache.setGlyphHandleForCodepoint(cp, h);
    glyphCache.setGlyphHandleForGlyphIndex(gi, h);
    // Filled in place after the push, because the table may have moved its entries while growing.
    renderer->getGlyphMetrics(this, &glyphCache.glyphs[h]);
    return h;
}

// Remembers its outcome in spaceState: 0 not tried, 1 found, -1 failed. A failure is not tried
// again.
bool Face::resolveSpaceGlyph() {
    if (spaceState != 0) return spaceState == 1;
    GlyphHandle h = glyphCache.handleForCodepoint(32);
    if (h == kInvalidGlyph && renderer != nullptr) h = createCacheGlyphFromCodepoint(32);
    if (h == kInvalidGlyph || glyphCache.glyphs.empty()) {
        spaceAdvance = 0.0f;
        spaceState = -1;
        return false;
    }
    spaceAdvance = float(glyphCache.glyphs[h].advance);
    spaceState = 1;
    return true;
}

// Advance of a, plus the kerning towards b. Pass kInvalidGlyph as b when nothing follows; any
// other handle must be in the table.
int Face::getAdvance(GlyphHandle a, GlyphHandle b) {
    if (a == kInvalidGlyph) return 0;
    FaceGlyph& left = glyphCache.glyphs[a];
    if (b == kInvalidGlyph || !hasKerning) return int(left.advance);
    return int(left.advance) + renderer->getGlyphKernAdvance(this, &left, &glyphCache.glyphs[b]);
}

Font* Face::getFont(float size) const {
    // From size 1 up, different floats are at least this far apart, so the test amounts to
    // equality there.
    for (const FontEntry& entry : fonts)
        if (std::fabs(entry.size - size) < 1.1920929e-7f) return entry.font.get();
    return nullptr;
}

// Takes ownership of font. An entry whose font was released is reused before the list grows.
void Face::addFont(Font* font) {
    const float size = font->spec.getSize();
    for (FontEntry& entry : fonts) {
        if (entry.font == nullptr) {
            entry.font.reset(font);
            entry.size = size;
            entry.unusedSinceFrame = -1;
            return;
        }
    }
    fonts.push_back({std::unique_ptr<Font>(font), size, -1});
}

Font* Face::findClosestBakedGlyphFont(GlyphHandle h, float size, uint16_t generation) const {
    Font* best = nullptr;
    float bestDistance = 0.0f;
    for (const FontEntry& entry : fonts) {
        Font* font = entry.font.get();
        if (font == nullptr || h >= font->glyphs.size()) continue;
        const FontGlyph& g = font->glyphs[h];
        // Skips glyphs without a usable place in the atlas of this generation, whose rectangles
        // would point at other contents.
        if (!g.resolved || g.noBitmap() || g.atlasRect == 0xFFFF || g.atlasGeneration != generation) continue;
        const float distance = std::fabs(entry.size - size);
        // For size 15, a font of 12 (distance 3) beats one of 20 (distance 5); on a tie the
        // earlier entry stays.
        if (best == nullptr || distance < bestDistance) {
            best = font;
            bestDistance = distance;
        }
    }
    return best;
}

bool Face::copyFontTable(uint32_t tag, std::vector<uint8_t>& out) {
    out.clear();
    return renderer != nullptr && renderer->copyFontTable(this, tag, out);
}

} // namespace zr
