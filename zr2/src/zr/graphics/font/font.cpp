/*
 * Keeps one atlas record per face glyph and fills it on demand. A string is decoded to glyph
 * handles, and a glyph without a current bitmap is first offered to a worker and, if no job
 * starts, rasterised on the spot. Worker results return to the main thread, where they are checked
 * against the font and glyph they were made for before being copied into the atlas. Records carry
 * the atlas generation, so an atlas reset makes them stale without visiting them.
 */
#include "zr/graphics/font/font.h"

#include "qk/string/utf8.h"
#include "vg/util/fons_atlas.h"
#include "zr/async/event_loop.h"
#include "zr/async/thread_pool.h"
#include "zr/graphics/font/glyph_jobs.h"
#include "zr/graphics/font/shaped_glyph_cache.h"
#include "zr/graphics/font/shaped_line_cache.h"
#include "zr/runtime/zr_system.h"

#include <cstdlib>

namespace zr {

namespace {

// Baked glyphs are stamped with this value, and a bitmap counts as present only while its stamp
// equals the atlas's current one. Without an atlas it is 0.
uint16_t atlasGeneration() {
    const FonsAtlas* atlas = ZRSystem::getTextureAtlas();
    return atlas != nullptr ? atlas->resetId : 0;
}

// Setting resolved with no rect marks the glyph as finished, so bakeStringGlyphs skips it on later
// passes.
void markEmpty(FontGlyph& g) {
    g.resolved = 1;
    g.state |= FontGlyph::NoBitmap;
}

} // namespace

// The face is used at once, so f must not be null. The use taken here is given back in the
// destructor.
Font::Font(Face* f, float size) : face(f) {
    face->addUse();
    spec.set(face->spec);
    spec.setSize(size);
}

Font::~Font() {
    if (ZRSystem::ms_currentVgContext != nullptr) clearFragmentCache();
    // Jobs still running hold this pointer, so the font is struck from the record that
    // applyAsyncGlyphResult consults before following it.
    glyph_jobs::forgetFont(this);
    // A later font at this address must not be served this one's shaped runs.
    ShapedGlyphCache::instance().forgetFont(this);
    ShapedLineCache::instance().forgetFont(this);
    face->releaseUse();
}

// Growing may reallocate, so a reference into glyphs taken earlier must not be used after this
// call. The table never shrinks here.
void Font::syncGlyphs() {
    const size_t count = face->glyphCache.glyphs.size();
    if (glyphs.size() < count) glyphs.resize(count);
}

// A cache miss creates the glyph in the face, which can outgrow this font's table. Syncing before
// the return lets callers index glyphs with the handle.
GlyphHandle Font::getGlyphFromCodepoint(uint32_t cp) {
    GlyphHandle h = cp == 0xFFFFFFFF ? kInvalidGlyph : face->glyphCache.handleForCodepoint(cp);
    if (h == kInvalidGlyph) h = face->createCacheGlyphFromCodepoint(cp);
    if (h == kInvalidGlyph) return kInvalidGlyph;
    syncGlyphs();
    return h;
}

GlyphHandle Font::getGlyphFromGlyphIndex(GlyphIndex gi) {
    if (gi == 0xFFFFFFFF) return kInvalidGlyph;
    const GlyphHandle h = face->glyphCache.handleForGlyphIndex(gi);
    if (h != kInvalidGlyph) syncGlyphs();
    return h;
}

bool Font::renderGlyph(GlyphRasterBuffer& buffer, FontGlyph& fontGlyph, const FaceGlyph& faceGlyph) {
    if (isWhitespaceCodepoint(faceGlyph.codepoint)) {
        markEmpty(fontGlyph);
        return true;
    }
    return face->renderer != nullptr && face->renderer->renderGlyph(this, buffer, fontGlyph, faceGlyph);
}

// The record is written only after a rect has been allocated, so a false return leaves the glyph
// as it was.
bool Font::createGlyphFragment(FontGlyph* glyph, qk::Vec2T<int> size, int pitch, const uint8_t* data,
                               GlyphRasterBufferFormat format) {
    FonsAtlas* atlas = ZRSystem::getTextureAtlas();
    if (atlas == nullptr) return false;
    int x = 0, y = 0;
    const FONSatlasRectHandle rect =
        atlas->allocRect(size.x, size.y, 1, FONS_RECT_TRANSIENT, &x, &y, FonsAtlas::None);
    if (rect == kInvalidAtlasRect) return false;
    atlas->copyData(rect, pitch, data, FonsAtlas::InputFormat(uint32_t(format)), false);
    glyph->atlasRect = rect;
    return true;
}

bool Font::bakeGlyph(GlyphHandle h, uint16_t generation) {
    syncGlyphs();
    FontGlyph& g = glyphs[h];
    const FaceGlyph& faceGlyph = face->glyphCache.glyphs[h];
    if (faceGlyph.isWhitespace) {
        markEmpty(g);
        return true;
    }
    g.atlasGeneration = generation;
    GlyphRasterBuffer buffer;
    if (!renderGlyph(buffer, g, faceGlyph)) {
        markEmpty(g);
        return false;
    }
    // Only 14 bits are kept, so sizes up to 16383 are stored unchanged.
    g.width = uint32_t(buffer.width) & 0x3FFF;
    g.height = uint32_t(buffer.height) & 0x3FFF;
    if (buffer.data == nullptr) {
        markEmpty(g);
        return false;
    }
    g.isColor = buffer.isColor;
    if (!createGlyphFragment(&g, {buffer.width, buffer.height}, buffer.pitch, buffer.data, buffer.format))
        return false;
    g.resolved = 1;
    return true;
}

// True means a result is on its way, from this call or an earlier one. False means no job is
// running for the glyph, and bakeStringGlyphs then bakes it directly.
bool Font::bakeGlyphAsync(GlyphHandle h, uint16_t generation) {
    syncGlyphs();
    FontGlyph& g = glyphs[h];
    if (g.pending()) return true;
    // A glyph stamped 5 falls through once the atlas is at 6 and is baked again; one known to have
    // no bitmap does not.
    if (g.noBitmap() || (g.resolved && g.atlasGeneration == generation)) return false;
    if (face->glyphCache.glyphs.empty() || face->glyphCache.glyphs[h].isWhitespace) return false;
    const FaceGlyph& faceGlyph = face->glyphCache.glyphs[h];
    FontRendererI::AsyncGlyphJob job;
    if (face->renderer == nullptr || !face->renderer->createAsyncGlyphJob(job, this, faceGlyph)) return false;
    // Copied into the task so that the result can be matched against the handle when it comes
    // back.
    const uint32_t codepoint = faceGlyph.codepoint;
    Font* font = this;
    auto task = [job = std::move(job), font, h, codepoint]() mutable {
        const AsyncGlyphResult result = job ? job() : AsyncGlyphResult{};
        async::EventLoop::postToMainThread(
            [font, h, codepoint, result] { applyAsyncGlyphResult(font, h, codepoint, result); });
        ZRSystem::wakeMsgLoop();
    };
    if (!ZRSystem::getThreadPool().enqueue(async::MoveOnlyFunction<void()>(std::move(task)))) return false;
    // Registering after the enqueue works because the result is applied from the main thread's
    // queue, which cannot run before this call on the same thread returns.
    glyph_jobs::addFont(this);
    g.state |= FontGlyph::Pending;
    return true;
}

// Owns result.data from here on: each path that has data ends by freeing it.
void Font::applyAsyncGlyphResult(Font* font, GlyphHandle h, uint32_t codepoint,
                                 const AsyncGlyphResult& result) {
    // This test comes first because a destroyed font leaves only a stale address, which may be
    // looked up but not followed.
    if (!glyph_jobs::takeFont(font)) {
        std::free(result.data);
        return;
    }
    const auto& faceGlyphs = font->face->glyphCache.glyphs;
    if (h == kInvalidGlyph || h >= faceGlyphs.size() || faceGlyphs[h].codepoint != codepoint) {
        std::free(result.data);
        return;
    }
    font->syncGlyphs();
    FontGlyph& g = font->glyphs[h];
    if (!g.pending()) {
        std::free(result.data);
        return;
    }
    g.state &= uint8_t(~FontGlyph::Pending);
    g.resolved = 1;
    if (result.data == nullptr) {
        g.state |= FontGlyph::NoBitmap;
        return;
    }
    g.offsetX = result.offsetX;
    g.offsetY = result.offsetY;
    g.width = result.width & 0x3FFF;
    g.height = result.height & 0x3FFF;
    g.isColor = result.isColor;
    // The stamp is read now, not when the job began, because the atlas may have been reset while
    // the worker ran.
    g.atlasGeneration = atlasGeneration();
    createGlyphFragment(&g, {int(result.width), int(result.height)}, result.pitch, result.data,
                        GlyphRasterBufferFormat(result.format));
    std::free(result.data);
    ZRSystem::requestImmediateFrames(1);
}

bool Font::bakeStringGlyphs(std::string_view utf8) {
    const uint16_t generation = atlasGeneration();
    bool all = true;
    const int length = int(utf8.size());
    int pos = 0;
    while (pos < length && utf8[size_t(pos)] != '\0') {
        const uint32_t cp = qk::utf8::decodeNext(utf8.data(), &pos, length);
        const GlyphHandle h = getGlyphFromCodepoint(cp);
        if (h == kInvalidGlyph) {
            all = false;
            continue;
        }
        FontGlyph& g = glyphs[h];
        if (g.pending()) {
            all = false;
            continue;
        }
        // Nothing to do for a glyph that resolved without a rect, which an atlas reset cannot
        // affect, or for one baked into the current atlas.
        if (g.resolved && (g.atlasRect == 0xFFFF || g.atlasGeneration == generation)) continue;
        if (bakeGlyphAsync(h, generation)) {
            all = false;
            continue;
        }
        // bakeGlyph stands on the left so that it still runs when all is already false.
        all = bakeGlyph(h, generation) && all;
    }
    return all;
}

void Font::clearFragmentCache() {
    FonsAtlas* atlas = ZRSystem::getTextureAtlas();
    for (FontGlyph& g : glyphs) {
        if (g.atlasRect == 0xFFFF) continue;
        // A rect from before a reset is only forgotten, since its handle could by now stand for
        // another allocation.
        if (atlas != nullptr && g.atlasGeneration == atlas->resetId) atlas->freeRect(g.atlasRect);
        g.resolved = 0;
        g.atlasRect = 0xFFFF;
    }
}

TextLayout* Font::createTextLayout(std::string_view text, qk::Vec2T<int> maxSize) {
    if (face->renderer == nullptr) return nullptr;
    TextLayout* layout = face->renderer->createTextLayout(this, text, maxSize);
    // The returned layout carries one use taken on the caller's behalf.
    if (layout != nullptr) ++layout->useCount;
    return layout;
}

} // namespace zr
