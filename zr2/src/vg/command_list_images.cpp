/*
 * Replays the picture commands of a list as textured quads, reading each field at a fixed byte
 * offset of the payload. replayImageCommand is the way in: atlas pictures go on to the context's
 * atlas functions with a flush flag, while texture pictures are cut into quads here and handed to
 * renderTextQuads. Both kinds gather in the same pending list, and runContinues looks one command
 * ahead to tell when it must be drawn. Commands therefore have to be replayed in list order.
 */
#include "vg/command_list_images.h"

#include "vg/atlas_image.h"
#include "vg/vg_context.h"

#include <algorithm>

// Replay of atlas and texture pictures. Consecutive pictures of one colour
// (and, for textures, one image) collect in the context's pending quads and
// are drawn as one batch when the run ends.

namespace vg {

namespace {

// Works on raw values, so the atlas picture types must stay together in this range, and the
// texture types in the one below.
bool isAtlasImage(uint32_t type) {
    return type >= 24 && type <= 29;
}
bool isTexImage(uint32_t type) {
    return type >= 30 && type <= 36;
}

// The run continues when the next command is a picture of the same kind
// and colour (and image, for textures).
bool runContinues(const CommandList* list, uint32_t offset, bool texture) {
    // Only the directly following command counts. Anything in between, such as a change of state,
    // ends the run, so the pending quads are drawn before it takes effect.
    const uint8_t* here = list->commandBuffer + offset;
    const uint32_t next = offset + kCommandHeaderSize + getAt<uint32_t>(here, 4);
    if (next >= list->commandBufferPos) return false;
    const uint8_t* there = list->commandBuffer + next;
    const uint32_t type = getAt<uint32_t>(there, 0);
    if (!(texture ? isTexImage(type) : isAtlasImage(type))) return false;
    const uint8_t* a = here + kCommandHeaderSize;
    const uint8_t* b = there + kCommandHeaderSize;
    // Both kinds of picture hold their colour in the first four payload bytes; textures follow it
    // with a 16-bit image handle.
    if (getAt<uint32_t>(a, 0) != getAt<uint32_t>(b, 0)) return false;
    return !texture || getAt<uint16_t>(a, 4) == getAt<uint16_t>(b, 4);
}

// Four cuts along one axis: the outer edges at 0 and 3, the inset lines at 1 and 2.
struct Lines {
    float at[4];
};

// The nine cells between four screen lines and four texture lines each way;
// the edges and the centre only where the unclamped insets leave room.
void nineSlices(std::vector<TextQuad>& out, const Lines& sx, const Lines& sy, const Lines& tu, const Lines& tv,
                bool edgesX, bool edgesY, bool centre) {
    auto cell = [&](int i, int j) {
        out.push_back({sx.at[i], sy.at[j], sx.at[i + 1], sy.at[j + 1], tu.at[i], tv.at[j], tu.at[i + 1],
                       tv.at[j + 1]});
    };
    // The corners are always emitted. The middle row adds the left and right edges, the middle
    // column the top and bottom ones.
    cell(0, 0), cell(2, 0), cell(0, 2), cell(2, 2);
    if (edgesY) cell(0, 1), cell(2, 1);
    if (edgesX) cell(1, 0), cell(1, 2);
    if (centre) cell(1, 1);
}

// Start corner, direction and end corner of a rectangle; insets are measured from the start along
// the direction, and from the end against it.
struct Frame {
    float sx, sy, dx, dy, ex, ey;
};

// The geometry is mirrored by the flips; the texture is not.
Frame frameOf(float x, float y, float w, float h, uint16_t flip) {
    Frame f;
    f.dx = (flip & FlipFlags::Horizontal) != 0 ? -1.0f : 1.0f;
    f.dy = (flip & FlipFlags::Vertical) != 0 ? -1.0f : 1.0f;
    // A flipped axis starts at the far side and runs back: x = 10 and w = 50 give sx = 60, dx = -1
    // and ex = 10.
    f.sx = x + (f.dx < 0 ? w : 0);
    f.sy = y + (f.dy < 0 ? h : 0);
    f.ex = f.sx + f.dx * w;
    f.ey = f.sy + f.dy * h;
    return f;
}

// Keeps the screen rectangle as it is and flips by swapping texture coordinates, unlike frameOf,
// which moves the geometry.
void flippedQuad(std::vector<TextQuad>& out, float x, float y, float w, float h, float u0, float v0, float u1,
                 float v1, uint16_t flip) {
    if ((flip & FlipFlags::Horizontal) != 0) std::swap(u0, u1);
    if ((flip & FlipFlags::Vertical) != 0) std::swap(v0, v1);
    out.push_back({x, y, x + w, y + h, u0, v0, u1, v1});
}

void texBox(std::vector<TextQuad>& out, float W, float H, float x, float y, float w, float h, const uint16_t* tex,
            const uint16_t* screen, bool centre, uint16_t flip) {
    // Insets run left, top, right, bottom. Each is held to half the size, so opposite cuts can
    // meet but not cross.
    const float tl = std::min<float>(tex[0], W / 2), tt = std::min<float>(tex[1], H / 2);
    const float tr = std::min<float>(tex[2], W / 2), tb = std::min<float>(tex[3], H / 2);
    const float L = std::min<float>(screen[0], w / 2), T = std::min<float>(screen[1], h / 2);
    const float R = std::min<float>(screen[2], w / 2), B = std::min<float>(screen[3], h / 2);
    const Frame f = frameOf(x, y, w, h, flip);
    const Lines sx{{f.sx, f.sx + f.dx * L, f.ex - f.dx * R, f.ex}};
    const Lines sy{{f.sy, f.sy + f.dy * T, f.ey - f.dy * B, f.ey}};
    // Pixel insets become fractions of the image: 16 on both sides of a 64-pixel width give 0,
    // 0.25, 0.75 and 1.
    const Lines tu{{0, tl / W, (W - tr) / W, 1}};
    const Lines tv{{0, tt / H, (H - tb) / H, 1}};
    // Tested with the insets as given. For a width of 30 and insets of 20 each, the cuts meet at
    // 15 and the middle column, which would have no width, is left out.
    const bool wide = w > float(screen[0]) + float(screen[2]);
    const bool tall = h > float(screen[1]) + float(screen[3]);
    nineSlices(out, sx, sy, tu, tv, wide, tall, centre && wide && tall);
}

// Cuts the picture into three along one axis and spans it whole along the other. An extent of 100
// with insets 20 and 30 is cut at 0, 20, 70 and 100.
void texBoxAxis(std::vector<TextQuad>& out, float W, float H, float x, float y, float w, float h, uint16_t first,
                uint16_t second, bool vertical, uint16_t flip) {
    const Frame f = frameOf(x, y, w, h, flip);
    const float extent = vertical ? h : w, size = vertical ? H : W;
    const float a = std::min<float>(first, extent / 2), b = std::min<float>(second, extent / 2);
    const float s = vertical ? f.sy : f.sx, e = vertical ? f.ey : f.ex, d = vertical ? f.dy : f.dx;
    const float lines[4] = {s, s + d * a, e - d * b, e};
    const float tex[4] = {0, a / size, (size - b) / size, 1};
    for (int i = 0; i < 3; ++i) {
        // The two ends are always drawn; the middle needs room left between the unclamped insets.
        if (i == 1 && !(float(first) + float(second) < extent)) continue;
        if (vertical) {
            out.push_back({f.sx, lines[i], f.ex, lines[i + 1], 0, tex[i], 1, tex[i + 1]});
        } else {
            out.push_back({lines[i], f.sy, lines[i + 1], f.ey, tex[i], 0, tex[i + 1], 1});
        }
    }
}

void appendTexQuads(Context* ctx, CommandType type, const uint8_t* p, std::vector<TextQuad>& out) {
    uint16_t iw = 0, ih = 0;
    // The image size turns pixel insets and part rectangles into texture coordinates, and is also
    // the drawn size of a plain TexImage.
    getImageSize(ctx, getAt<ImageHandle>(p, 4), &iw, &ih);
    const float W = iw, H = ih;
    // After the 4-byte colour and 2-byte image handle the floats start at byte 6, off their
    // natural alignment, so fields are read one by one through getAt.
    auto f = [p](uint32_t at) { return getAt<float>(p, at); };
    auto u16 = [p](uint32_t at) { return getAt<uint16_t>(p, at); };
    switch (type) {
    case CommandType::TexImage: flippedQuad(out, f(6), f(10), W, H, 0, 0, 1, 1, u16(14)); break;
    case CommandType::TexImageStretch: flippedQuad(out, f(6), f(10), f(14), f(18), 0, 0, 1, 1, u16(22)); break;
    case CommandType::TexImageStretchPart:
        // The part is given in image pixels: a start of 32 and a width of 64 in an image 128 wide
        // give u from 0.25 to 0.75.
        flippedQuad(out, f(6), f(10), f(14), f(18), f(22) / W, f(26) / H, (f(22) + f(30)) / W, (f(26) + f(34)) / H,
                    u16(38));
        break;
    case CommandType::TexImageBox:
    case CommandType::TexImageBoxBorder: {
        const uint16_t insets[4] = {u16(22), u16(24), u16(26), u16(28)};
        // One set of insets serves both texture and screen here; TexImageBoxEx carries a separate
        // set for each. The border variant leaves out the centre.
        texBox(out, W, H, f(6), f(10), f(14), f(18), insets, insets, type == CommandType::TexImageBox, u16(30));
        break;
    }
    case CommandType::TexImageBoxAxis:
        texBoxAxis(out, W, H, f(6), f(10), f(14), f(18), u16(22), u16(24), u16(26) != 0, u16(28));
        break;
    case CommandType::TexImageBoxEx: {
        const uint16_t tex[4] = {u16(22), u16(24), u16(26), u16(28)};
        const uint16_t screen[4] = {u16(30), u16(32), u16(34), u16(36)};
        texBox(out, W, H, f(6), f(10), f(14), f(18), tex, screen, u16(38) == 0, u16(40));
        break;
    }
    default: break;
    }
}

// Atlas payloads have no image handle, so their floats start at byte 4. The 16-bit fields come
// after them and shift with their number: byte 12 after two floats, 20 after four, 36 after eight.
void replayAtlasImage(Context* ctx, CommandType type, const uint8_t* p, bool flush) {
    TextQuadList& pending = ctx->textQuads;
    auto f = [p](uint32_t at) { return getAt<float>(p, at); };
    auto u16 = [p](uint32_t at) { return getAt<uint16_t>(p, at); };
    const uint32_t color = getAt<uint32_t>(p, 0);
    switch (type) {
    case CommandType::AtlasImage: ctxAtlasImage(ctx, pending, u16(12), f(4), f(8), color, u16(14), flush); break;
    case CommandType::AtlasImageStretch:
        ctxAtlasImageStretch(ctx, pending, u16(20), f(4), f(8), f(12), f(16), color, u16(22), flush);
        break;
    case CommandType::AtlasImageStretchPart:
        ctxAtlasImageStretchPart(ctx, pending, u16(36), f(4), f(8), f(12), f(16), f(20), f(24), f(28), f(32), color,
                                 u16(38), flush);
        break;
    case CommandType::AtlasImageBox:
    case CommandType::AtlasImageBoxBorder:
        ctxAtlasImageBox(ctx, pending, u16(28), f(4), f(8), f(12), f(16), u16(20), u16(22), u16(24), u16(26), color,
                         type == CommandType::AtlasImageBoxBorder, u16(30), flush);
        break;
    case CommandType::AtlasImageBoxAxis:
        ctxAtlasImageBoxAxis(ctx, pending, u16(24), f(4), f(8), f(12), f(16), u16(20), u16(22), color, u16(26) != 0,
                             u16(28), flush);
        break;
    default: break;
    }
}

} // namespace

void replayImageCommand(Context* ctx, const CommandList* list, uint32_t offset) {
    const uint8_t* header = list->commandBuffer + offset;
    const uint32_t typeValue = getAt<uint32_t>(header, 0);
    const auto type = static_cast<CommandType>(typeValue);
    const uint8_t* p = header + kCommandHeaderSize;
    if (isAtlasImage(typeValue)) {
        // The flush flag is set on the last picture of a run; until then the quads stay pending.
        replayAtlasImage(ctx, type, p, !runContinues(list, offset, false));
        return;
    }
    const ImageHandle image = getAt<ImageHandle>(p, 4);
    // Nothing pending is lost by leaving here: a picture with another image had already ended its
    // run, and pictures with the invalid handle add no quads.
    if (image == kInvalidImage) return;
    TextQuadList& pending = ctx->textQuads;
    appendTexQuads(ctx, type, p, pending.quads);
    // When the run goes on, the quads wait in the context for the next call, which appends to
    // them.
    if (!runContinues(list, offset, true))
        renderTextQuads(ctx, pending, uint32_t(pending.quads.size()), getAt<uint32_t>(p, 0), image);
}

} // namespace vg
