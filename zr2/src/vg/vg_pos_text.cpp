#include "vg/vg_pos_text.h"

#include "vg/atlas_image.h"
#include "vg/glyph_baker.h"
#include "vg/util/fons_atlas.h"
#include "vg/vg_context.h"
#include "vg/vg_context_detail.h"

namespace vg {

namespace {

constexpr uint16_t kNoGlyph = 0xFFFF;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kMaxAtlasRecoveriesPerFrame = 3;
constexpr int kGlyphPadding = 1;
constexpr int kMaxGlyphSide = 0x3FFF; // the glyph record keeps 14 bits a side

struct TextRun {
    Context* ctx;
    const GlyphBaker& baker;
    zr::Font* font;
    float x;
    float y;
    uint32_t color;      // of glyphs that carry no colours of their own
    uint32_t batchColor; // of the pending quads
    bool gaveUp;         // the atlas is full for the rest of the run
};

bool hasRect(const FontGlyph& g) {
    return (g.atlasRect & 0x8000) == 0;
}

// The glyph's pixels are in the atlas as it stands.
bool placedNow(const FonsAtlas& atlas, const FontGlyph& g) {
    return hasRect(g) && g.atlasGeneration == atlas.resetId && atlasquads::usable(atlas, g.atlasRect) &&
           atlas.rects[g.atlasRect].resetId == atlas.resetId;
}

void markFailed(FontGlyph& g, uint16_t generation) {
    g.resolved = 1;
    g.state |= FontGlyph::NoBitmap;
    g.atlasGeneration = generation;
}

void flushPending(TextRun& run) {
    TextQuadList& pending = run.ctx->textQuads;
    if (!pending.quads.empty())
        renderTextQuads(run.ctx, pending, static_cast<uint32_t>(pending.quads.size()), run.batchColor,
                        kInvalidImage);
}

// Queues the glyph's quad; a change of colour first draws what is pending.
void drawGlyph(TextRun& run, const FontGlyph& g, float glyphX, float glyphY, float scale) {
    const uint32_t quadColor = g.isColor ? kOpaqueWhite : run.color;
    if (quadColor != run.batchColor) {
        flushPending(run);
        run.batchColor = quadColor;
    }
    const FonsAtlas& atlas = *run.ctx->atlas;
    const FONSatlasRect& r = atlas.rects[g.atlasRect];
    const float x0 = run.x + glyphX + scale * static_cast<float>(g.offsetX);
    const float y0 = run.y + glyphY + scale * static_cast<float>(g.offsetY);
    run.ctx->textQuads.quads.push_back(
        {x0, y0, x0 + scale * static_cast<float>(r.w), y0 + scale * static_cast<float>(r.h),
         static_cast<float>(r.x) * atlas.invWidth, static_cast<float>(r.y) * atlas.invHeight,
         static_cast<float>(r.x + r.w) * atlas.invWidth, static_cast<float>(r.y + r.h) * atlas.invHeight});
}

// While a worker rasterises the glyph, the same glyph of the nearest size
// already in the atlas stands in, scaled.
void drawSubstitute(TextRun& run, const PositionedGlyph& pg) {
    const FonsAtlas& atlas = *run.ctx->atlas;
    const float size = run.baker.fontSize(run.font);
    zr::Font* other = run.baker.closestBakedFont(run.font, pg.glyph, size, atlas.resetId);
    if (other == nullptr) return;
    const FontGlyph* g = run.baker.fontGlyph(other, pg.glyph);
    const float otherSize = run.baker.fontSize(other);
    if (g == nullptr || !placedNow(atlas, *g) || !(otherSize > 0.0f)) return;
    drawGlyph(run, *g, pg.x, float(pg.y), size / otherSize);
}

bool atlasImageMatches(Context* ctx) {
    const ImageHandle h = getAtlasImage(ctx);
    if (h == kInvalidImage || h >= ctx->imageTableSize) return false;
    const Image& image = ctx->images[h];
    return image.width != 0 && image.height != 0 && image.width == ctx->atlas->width() &&
           image.height == ctx->atlas->height();
}

// A grown atlas needs an image of its new size in the same slot, filled
// from the atlas's pixels at the next upload.
void resizeAtlasImage(Context* ctx) {
    FonsAtlas& atlas = *ctx->atlas;
    ImageHandle& slot = ctx->atlasImages[ctx->currentAtlasImage];
    if (ctx->images[slot].width == atlas.width() && ctx->images[slot].height == atlas.height()) return;
    destroyImage(ctx, slot);
    slot = createImage(ctx, static_cast<uint16_t>(atlas.width()), static_cast<uint16_t>(atlas.height()),
                       ctx->config.fontAtlasImageFlags, static_cast<ImageFormat>(atlas.format), nullptr);
    updateAtlasHalfTexel(ctx);
    atlas.addDirtyRect(0, 0, atlas.width(), atlas.height());
}

// How a full atlas makes room at the given try of the frame.
FonsAtlas::AllocRetry recoveryMode(const FonsAtlas& atlas, uint32_t attempt) {
    if (atlas.canExpand() && atlas.liveCount < atlas.handleCapacity) return FonsAtlas::Expand;
    return attempt == 1 ? FonsAtlas::Repack : FonsAtlas::RepackExpand;
}

bool makeRoom(Context* ctx, FonsAtlas::AllocRetry mode) {
    if (!ctx->atlas->handleFailedAlloc(mode)) return false;
    resizeAtlasImage(ctx);
    return true;
}

// A layer drawing into a target of its own is open: its commands so far
// would go to the back end outside it.
bool insideTargetLayer(const Context* ctx) {
    for (uint32_t i = 0; i < ctx->numLayerScopes; ++i)
        if (ctx->layerScopes[i].direct == 0) return true;
    return false;
}

// Makes room in a full atlas by growing or repacking it, at most a few
// times a frame; false when the run has to give up on unbaked glyphs.
bool recoverFullAtlas(TextRun& run) {
    Context* ctx = run.ctx;
    if (ctx->currentAtlasImage >= 3) return false;
    flushPending(run);
    if (++ctx->atlasRetries > kMaxAtlasRecoveriesPerFrame) return false;
    FonsAtlas& atlas = *ctx->atlas;
    const FonsAtlas::AllocRetry mode = recoveryMode(atlas, ctx->atlasRetries);
    if (!atlas.canRepackOrExpand(mode) || !atlasImageMatches(ctx)) return false;
    // Inside a layer the frame cannot be handed over in two parts: room is
    // made before the next viewport draws, and this frame, without the
    // glyphs, is not one to show.
    if (insideTargetLayer(ctx)) {
        ctx->atlasRoomWanted = true;
        ctx->frameIncomplete = true;
        return false;
    }
    // What is drawn so far reads the atlas before its rects move; the
    // layers in it are done, and not drawn again with the rest.
    submitDrawCommands(ctx);
    ctx->numLayers = ctx->numLayerPasses = 0;
    return makeRoom(ctx, mode);
}

FONSatlasRectHandle allocGlyphRect(FonsAtlas& atlas, const FontGlyph& g) {
    int x = 0;
    int y = 0;
    return atlas.allocRect(static_cast<int>(g.width), static_cast<int>(g.height), kGlyphPadding,
                           FONS_RECT_TRANSIENT, &x, &y, FonsAtlas::None);
}

// Rasterises the glyph and records its size and kind; a glyph that gives
// no bitmap is marked failed and never tried again.
bool rasterise(TextRun& run, uint16_t glyph, GlyphRasterBuffer& buffer) {
    buffer = GlyphRasterBuffer{};
    const uint16_t generation = run.ctx->atlas->resetId;
    const bool rendered = run.baker.renderGlyph(run.font, glyph, buffer);
    FontGlyph* g = run.baker.fontGlyph(run.font, glyph);
    if (g == nullptr) return false;
    if (!rendered || g->noBitmap() || buffer.data == nullptr || buffer.width <= 0 || buffer.height <= 0 ||
        buffer.width > kMaxGlyphSide || buffer.height > kMaxGlyphSide) {
        markFailed(*g, generation);
        return false;
    }
    g->width = static_cast<uint32_t>(buffer.width);
    g->height = static_cast<uint32_t>(buffer.height);
    g->isColor = buffer.isColor ? 1 : 0;
    g->resolved = 1;
    return true;
}

void bakeNow(TextRun& run, const PositionedGlyph& pg) {
    FonsAtlas& atlas = *run.ctx->atlas;
    GlyphRasterBuffer buffer;
    FontGlyph* g = run.baker.fontGlyph(run.font, pg.glyph);
    const bool sizeKnown = g->resolved != 0 && g->width != 0 && g->height != 0;
    if (!sizeKnown && !rasterise(run, pg.glyph, buffer)) return;
    g = run.baker.fontGlyph(run.font, pg.glyph);
    FONSatlasRectHandle rect = allocGlyphRect(atlas, *g);
    if (rect == kInvalidAtlasRect) {
        if (!recoverFullAtlas(run)) {
            run.gaveUp = true;
            return;
        }
        rect = allocGlyphRect(atlas, *g);
        if (rect == kInvalidAtlasRect) return;
    }
    if (sizeKnown) {
        const uint32_t w = g->width;
        const uint32_t h = g->height;
        // A bitmap of another size than the one placed waits for the next draw.
        if (!rasterise(run, pg.glyph, buffer) || uint32_t(buffer.width) != w ||
            uint32_t(buffer.height) != h) {
            atlas.freeRect(rect);
            return;
        }
        g = run.baker.fontGlyph(run.font, pg.glyph);
    }
    atlas.copyData(rect, buffer.pitch, buffer.data, static_cast<FonsAtlas::InputFormat>(buffer.format),
                   false);
    g->atlasRect = rect;
    g->atlasGeneration = atlas.resetId;
    if (atlas.rects[rect].resetId == atlas.resetId) drawGlyph(run, *g, pg.x, float(pg.y), 1.0f);
}

void placeGlyph(TextRun& run, const PositionedGlyph& pg) {
    FonsAtlas& atlas = *run.ctx->atlas;
    FontGlyph* g = run.baker.fontGlyph(run.font, pg.glyph);
    if (g == nullptr || g->noBitmap()) return;
    if (placedNow(atlas, *g)) {
        drawGlyph(run, *g, pg.x, float(pg.y), 1.0f);
        return;
    }
    if (hasRect(*g) && atlas.inactiveData != nullptr) {
        uint16_t generation = g->atlasGeneration;
        if (atlas.tryCopyInactiveRect(g->atlasRect, generation) != nullptr) {
            g->atlasGeneration = generation;
            drawGlyph(run, *g, pg.x, float(pg.y), 1.0f);
            return;
        }
    }
    if (run.gaveUp) return;
    if (run.baker.bakeGlyphAsync(run.font, pg.glyph, atlas.resetId)) {
        drawSubstitute(run, pg);
        return;
    }
    bakeNow(run, pg);
}

} // namespace

void ctxPosText(Context* ctx, zr::Font* font, const PositionedGlyph* glyphs, uint32_t count, float x,
                float y, uint32_t color) {
    if (ctx == nullptr) return;
    const GlyphBaker& baker = glyphBaker();
    TextRun run{ctx, baker, font, x, y, color, color, false};
    if (font != nullptr && glyphs != nullptr && ctx->atlas != nullptr && baker.complete()) {
        ctx->textQuads.quads.reserve(ctx->textQuads.quads.size() + count);
        for (uint32_t i = 0; i < count; ++i)
            if (glyphs[i].glyph != kNoGlyph) placeGlyph(run, glyphs[i]);
    }
    flushPending(run);
}

void prepareGlyphAtlas(Context* ctx) {
    if (!ctx->atlasRoomWanted) return;
    ctx->atlasRoomWanted = false;
    if (ctx->currentAtlasImage >= 3 || !atlasImageMatches(ctx)) return;
    const FonsAtlas::AllocRetry mode = recoveryMode(*ctx->atlas, ++ctx->atlasRetries);
    if (ctx->atlas->canRepackOrExpand(mode)) makeRoom(ctx, mode);
}

} // namespace vg
