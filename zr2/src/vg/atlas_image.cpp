/*
 * Turns pictures from the texture atlas into textured quads, and the quads into draw commands. A
 * picture call checks the rect, has atlasquads append to the pending list, and draws that list
 * when asked to flush. The builders work in untransformed coordinates and texels; makeQuad scales
 * the texels to 0..1. Pending quads carry no colour, so the one given at the flush applies to all
 * of them, and a caller has to flush before changing it. The state's transform and global alpha
 * are read at the draw, not when a quad is added.
 */
#include "vg/atlas_image.h"

#include "vg/util/fons_atlas.h"
#include "vg/vg_buffers.h"
#include "vg/vg_context.h"
#include "vg/vg_util.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vg {

namespace atlasquads {

namespace {

// Factors from texels to 0..1: with invW at 1/512, texel 128 becomes 0.25.
struct Texels {
    float invW, invH;
};

Texels texelsOf(const FonsAtlas& atlas) {
    return {atlas.invWidth, atlas.invHeight};
}

TextQuad makeQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Texels t) {
    return {x0, y0, x1, y1, u0 * t.invW, v0 * t.invH, u1 * t.invW, v1 * t.invH};
}

// Mirrors by swapping the texture ends and leaves the screen corners in order. That is enough for
// a single quad; the sliced boxes reverse their screen positions instead, see slicesAlong.
void flipTexture(TextQuad& quad, uint16_t flip) {
    if ((flip & FlipFlags::Horizontal) != 0) std::swap(quad.texU0, quad.texU1);
    if ((flip & FlipFlags::Vertical) != 0) std::swap(quad.texV0, quad.texV1);
}

// Padding that a stretched side gets: none when it grows, else the rect's
// padding on screen and its share of texels in the texture.
void sidePadding(float destination, int size, int padding, float& screen, float& texels) {
    screen = 0.0f;
    texels = 0.0f;
    // Equal sizes do not count as growing, so a picture stretched to its own size keeps its full
    // padding and gets the same quad as plain. The size test also keeps zero out of the division
    // below.
    if (destination > static_cast<float>(size) || size <= 0) return;
    screen = static_cast<float>(padding);
    texels = destination * static_cast<float>(padding) / static_cast<float>(size);
}

// Slice lines along one axis: four screen positions (mirrored when flipped)
// and four texture positions.
struct Slices {
    float screen[4];
    float texture[4];
};

// first and second are the insets on screen, texFirst and texSecond those in the texture. Adding
// the padding to an inset puts the inner lines at start + first and end - second; only the outer
// lines reach into the padding. With start 100, length 50, padding 1 and insets 10 and 5, the
// screen lines are 99, 110, 145 and 151.
Slices slicesAlong(float start, float length, int padding, float first, float second, float texStart, int texSize,
                   float texFirst, float texSecond, bool mirrored) {
    const float p = static_cast<float>(padding);
    Slices s;
    const float outerStart = start - p;
    const float outerEnd = start + length + p;
    const float a = first + p;
    const float b = second + p;
    if (!mirrored) {
        s.screen[0] = outerStart;
        s.screen[1] = outerStart + a;
        s.screen[2] = outerEnd - b;
        s.screen[3] = outerEnd;
    } else {
        // Mirrored, the same example gives 151, 140, 105 and 99. The texture lines keep their
        // order, so the slice with the first inset lands at the far end with its own width.
        s.screen[0] = outerEnd;
        s.screen[1] = outerEnd - a;
        s.screen[2] = outerStart + b;
        s.screen[3] = outerStart;
    }
    s.texture[0] = texStart - p;
    s.texture[1] = texStart + texFirst;
    s.texture[2] = texStart + static_cast<float>(texSize) - texSecond;
    s.texture[3] = texStart + static_cast<float>(texSize) + p;
    return s;
}

void addCell(const Slices& across, const Slices& down, int i, int j, Texels t, std::vector<TextQuad>& out) {
    out.push_back(makeQuad(across.screen[i], down.screen[j], across.screen[i + 1], down.screen[j + 1],
                           across.texture[i], down.texture[j], across.texture[i + 1], down.texture[j + 1], t));
}

} // namespace

bool usable(const FonsAtlas& atlas, uint16_t rect) {
    return atlas.isValid(rect);
}

// The builders index rects without a check, so usable has to hold first. Quad and source both grow
// by the padding on every side, which keeps one texel to one unit: a rect 20 wide with padding 2
// gives a quad 24 wide.
void plain(const FonsAtlas& atlas, uint16_t rect, float x, float y, uint16_t flip, std::vector<TextQuad>& out) {
    const FONSatlasRect& r = atlas.rects[rect];
    const int p = r.padding();
    TextQuad quad = makeQuad(x - p, y - p, x - p + r.w + 2 * p, y - p + r.h + 2 * p, static_cast<float>(r.x - p),
                             static_cast<float>(r.y - p), static_cast<float>(r.x + r.w + p),
                             static_cast<float>(r.y + r.h + p), texelsOf(atlas));
    flipTexture(quad, flip);
    out.push_back(quad);
}

void stretch(const FonsAtlas& atlas, uint16_t rect, float x, float y, float w, float h, uint16_t flip,
             std::vector<TextQuad>& out) {
    const FONSatlasRect& r = atlas.rects[rect];
    float dp, sp, dq, sq;
    sidePadding(w, r.w, r.padding(), dp, sp);
    sidePadding(h, r.h, r.padding(), dq, sq);
    TextQuad quad = makeQuad(x - dp, y - dq, x - dp + w + 2 * dp, y - dq + h + 2 * dq, r.x - sp, r.y - sq,
                             r.x + r.w + sp, r.y + r.h + sq, texelsOf(atlas));
    flipTexture(quad, flip);
    out.push_back(quad);
}

void stretchPart(const FonsAtlas& atlas, uint16_t rect, float x, float y, float w, float h, float sx, float sy,
                 float sw, float sh, uint16_t flip, std::vector<TextQuad>& out) {
    const FONSatlasRect& r = atlas.rects[rect];
    float dp = 0, sp = 0, dq = 0, sq = 0;
    // Padding is added only where the part takes in the full side of the rect and does not grow.
    // Beside a smaller part lie texels of the same picture, which must not show.
    if (sw >= r.w && w <= r.w) sidePadding(w, r.w, r.padding(), dp, sp);
    if (sh >= r.h && h <= r.h) sidePadding(h, r.h, r.padding(), dq, sq);
    TextQuad quad = makeQuad(x - dp, y - dq, x - dp + w + 2 * dp, y - dq + h + 2 * dq, r.x + sx - sp, r.y + sy - sq,
                             r.x + sx - sp + sw + 2 * sp, r.y + sy - sq + sh + 2 * sq, texelsOf(atlas));
    flipTexture(quad, flip);
    out.push_back(quad);
}

void box(const FonsAtlas& atlas, uint16_t rect, float x, float y, float w, float h, uint16_t left, uint16_t top,
         uint16_t right, uint16_t bottom, bool border, uint16_t flip, std::vector<TextQuad>& out) {
    const FONSatlasRect& r = atlas.rects[rect];
    const int p = r.padding();
    // Half the box is the most an inset may take. At w 12 with left and right 8, both become 6 and
    // the corners meet in the middle. The texture insets shrink too, so corners are cut, not
    // squeezed.
    const float l = std::min<float>(left, w / 2);
    const float rr = std::min<float>(right, w / 2);
    const float t = std::min<float>(top, h / 2);
    const float b = std::min<float>(bottom, h / 2);
    const Slices across =
        slicesAlong(x, w, p, l, rr, r.x, r.w, l, rr, (flip & FlipFlags::Horizontal) != 0);
    const Slices down = slicesAlong(y, h, p, t, b, r.y, r.h, t, b, (flip & FlipFlags::Vertical) != 0);
    const Texels texels = texelsOf(atlas);
    addCell(across, down, 0, 0, texels, out);
    addCell(across, down, 2, 0, texels, out);
    addCell(across, down, 0, 2, texels, out);
    addCell(across, down, 2, 2, texels, out);
    // These compare with the insets as given, not the clamped ones: 12 is not above 8 + 8, so that
    // box has no middle column. A box neither tall nor wide is four corner quads, a full one nine.
    const bool tall = h > static_cast<float>(top + bottom);
    const bool wide = w > static_cast<float>(left + right);
    if (tall) {
        addCell(across, down, 0, 1, texels, out);
        addCell(across, down, 2, 1, texels, out);
    }
    if (wide) {
        addCell(across, down, 1, 0, texels, out);
        addCell(across, down, 1, 2, texels, out);
    }
    if (wide && tall && !border) addCell(across, down, 1, 1, texels, out);
}

void boxAxis(const FonsAtlas& atlas, uint16_t rect, float x, float y, float w, float h, uint16_t first,
             uint16_t second, bool vertical, uint16_t flip, std::vector<TextQuad>& out) {
    const FONSatlasRect& r = atlas.rects[rect];
    const int p = r.padding();
    const float length = vertical ? h : w;
    const float a = std::min<float>(first, length / 2);
    const float c = std::min<float>(second, length / 2);
    // The other axis spans the whole picture: slices with no insets.
    const Slices along = vertical ? slicesAlong(y, h, p, a, c, r.y, r.h, a, c, (flip & FlipFlags::Vertical) != 0)
                                  : slicesAlong(x, w, p, a, c, r.x, r.w, a, c, (flip & FlipFlags::Horizontal) != 0);
    const bool acrossMirrored = (flip & (vertical ? FlipFlags::Horizontal : FlipFlags::Vertical)) != 0;
    Slices whole = vertical ? slicesAlong(x, w, p, 0, 0, r.x, r.w, 0, 0, acrossMirrored)
                            : slicesAlong(y, h, p, 0, 0, r.y, r.h, 0, 0, acrossMirrored);
    // One cell from the outer edges: slice lines 0 and 3.
    whole.screen[1] = whole.screen[3];
    whole.texture[1] = whole.texture[3];
    const Texels texels = texelsOf(atlas);
    const bool middle = length > static_cast<float>(first + second);
    for (int i : {0, 2, 1}) {
        if (i == 1 && !middle) continue;
        if (vertical) {
            addCell(whole, along, 0, i, texels, out);
        } else {
            addCell(along, whole, i, 0, texels, out);
        }
    }
}

} // namespace atlasquads

namespace {

void finish(Context* ctx, TextQuadList& pending, uint32_t color, bool flush) {
    if (flush) renderTextQuads(ctx, pending, static_cast<uint32_t>(pending.quads.size()), color, kInvalidImage);
}

bool atlasHolds(Context* ctx, uint16_t rect) {
    return ctx->atlas != nullptr && atlasquads::usable(*ctx->atlas, rect);
}

} // namespace

// A rect the atlas does not hold returns before finish, so pending quads stay in the list even
// with flush set. The other four picture calls follow the same steps.
void ctxAtlasImage(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, uint32_t color,
                   uint16_t flip, bool flush) {
    if (!atlasHolds(ctx, rect)) return;
    atlasquads::plain(*ctx->atlas, rect, x, y, flip, pending.quads);
    finish(ctx, pending, color, flush);
}

void ctxAtlasImageStretch(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, float w, float h,
                          uint32_t color, uint16_t flip, bool flush) {
    if (!atlasHolds(ctx, rect)) return;
    atlasquads::stretch(*ctx->atlas, rect, x, y, w, h, flip, pending.quads);
    finish(ctx, pending, color, flush);
}

void ctxAtlasImageStretchPart(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, float w,
                              float h, float sx, float sy, float sw, float sh, uint32_t color, uint16_t flip,
                              bool flush) {
    if (!atlasHolds(ctx, rect)) return;
    atlasquads::stretchPart(*ctx->atlas, rect, x, y, w, h, sx, sy, sw, sh, flip, pending.quads);
    finish(ctx, pending, color, flush);
}

void ctxAtlasImageBox(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, float w, float h,
                      uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, uint32_t color, bool border,
                      uint16_t flip, bool flush) {
    if (!atlasHolds(ctx, rect)) return;
    atlasquads::box(*ctx->atlas, rect, x, y, w, h, left, top, right, bottom, border, flip, pending.quads);
    finish(ctx, pending, color, flush);
}

void ctxAtlasImageBoxAxis(Context* ctx, TextQuadList& pending, uint16_t rect, float x, float y, float w, float h,
                          uint16_t first, uint16_t second, uint32_t color, bool vertical, uint16_t flip, bool flush) {
    if (!atlasHolds(ctx, rect)) return;
    atlasquads::boxAxis(*ctx->atlas, rect, x, y, w, h, first, second, vertical, flip, pending.quads);
    finish(ctx, pending, color, flush);
}

void renderTextQuads(Context* ctx, TextQuadList& pending, uint32_t count, uint32_t color, ImageHandle image) {
    count = std::min<uint32_t>(count, static_cast<uint32_t>(pending.quads.size()));
    // The top byte of color is its alpha, and the product is truncated: 255 at global alpha 0.5
    // gives 127. 1 at 0.5 gives 0, which draws nothing but still removes the quads.
    const uint32_t alpha = static_cast<uint32_t>(ctx->state().globalAlpha * static_cast<float>(color >> 24));
    if (alpha == 0 || count == 0) {
        pending.quads.erase(pending.quads.begin(), pending.quads.begin() + count);
        return;
    }
    // The cap keeps a global alpha above 1 from pushing bits out of the top byte.
    const uint32_t drawColor = (color & 0x00FFFFFFu) | (std::min<uint32_t>(alpha, 255) << 24);
    if (image == kInvalidImage) image = getAtlasImage(ctx);
    // A chunk is as many quads as maxVBVertices holds at four vertices each: 65536 allows 16384.
    // The minimum of 1 keeps the loop advancing.
    const uint32_t chunkQuads = std::max<uint32_t>(1, ctx->config.maxVBVertices / 4);
    pending.vertexScratch.resize(static_cast<size_t>(std::min(count, chunkQuads)) * 8);
    for (uint32_t first = 0; first < count; first += chunkQuads) {
        const uint32_t quads = std::min(chunkQuads, count - first);
        const TextQuad* source = pending.quads.data() + first;
        vgutil::batchTransformTextQuads(reinterpret_cast<const float*>(source), quads, ctx->state().transform,
                                        pending.vertexScratch.data());
        DrawCommand* cmd = allocDrawCommand(ctx, quads * 4, quads * 6, DrawCommand::Type::Textured, image);
        // Quads left over when no command can be had are dropped: the erase below removes all
        // count of them.
        if (cmd == nullptr) break;
        VertexBuffer* vb = commandVertexBuffer(ctx, cmd);
        // numVertices is not zero when the command already holds quads. Positions in the buffer
        // therefore start at firstVertex + numVertices, while the 16-bit indices start at
        // numVertices alone, counting from the command's first vertex.
        const uint32_t at = cmd->firstVertex + cmd->numVertices;
        std::memcpy(vb->positions + size_t(at) * 2, pending.vertexScratch.data(), size_t(quads) * 32);
        vgutil::memset32(vb->colors + at, quads * 4, &drawColor);
        float* uv = vb->uvs + size_t(at) * 2;
        for (uint32_t q = 0; q < quads; ++q) {
            const TextQuad& t = source[q];
            // Corners go round the quad from u0, v0 and must follow the order in which the
            // transformed positions were written.
            const float corners[8] = {t.texU0, t.texV0, t.texU1, t.texV0, t.texU1, t.texV1, t.texU0, t.texV1};
            std::memcpy(uv + q * 8, corners, sizeof(corners));
        }
        vgutil::genQuadIndices_unaligned(commandIndexCursor(ctx, cmd), quads, static_cast<uint16_t>(cmd->numVertices));
        // Advanced last, since at and the index base above are taken from the old count.
        cmd->numVertices += quads * 4;
        cmd->numIndices += quads * 6;
    }
    pending.quads.erase(pending.quads.begin(), pending.quads.begin() + count);
}

} // namespace vg
