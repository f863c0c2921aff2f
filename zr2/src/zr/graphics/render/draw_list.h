/*
 * Gives painting code its drawing calls: a path is built with the shape calls and then painted by
 * a fill or stroke, while quads, atlas images and text take a single call. The inline integer and
 * vector overloads only convert and forward to a fuller form of the same call. A path can be
 * painted with a colour, a gradient or an image pattern, the last two being created on the list
 * beforehand. State, layer and mark calls come in opening and closing pairs. The value of
 * commandList decides whether a list is bound to the renderer or keeps its own readable record.
 */
#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "vg/command_list.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/positioned_glyph.h"
#include "zr/graphics/image/image_handle.h"

#include <cstdint>
#include <vector>

// What every widget paints into: each call records one command into the
// draw list's command list of the current vector-renderer context, which
// the frame replays later. Draw lists live in the slots of a
// DrawListManager and nest each other by handle. UI thread only.

namespace zr {

using DrawListHandle = uint16_t;
using TextureHandle = uint16_t;
using AtlasHandle = uint16_t;
// The renderer's list-local handles, index low and flags high.
using GradientHandle = uint32_t;
using ImagePatternHandle = uint32_t;
using FillFlags = uint32_t;
using StrokeFlags = uint32_t;
using FlipFlags = uint32_t;
using TextureFlags = uint32_t;
using DrawListFlags = uint32_t;
using ::vg::BlendFactor;
using ::vg::ClipRule;
using ::vg::TransformOrder;
using ::vg::Winding;

// DrawListManager::alloc answers this when its slots are used up, it has no context or the
// renderer gives it no command list. It lies above every slot index (0 to 511), so isLive turns it
// down without a special case.
constexpr DrawListHandle kNoDrawList = 0xFFFF;

// The flags of fillPath, or'ed together. A convex path (a rectangle, a
// circle, a rounded box) fills as it is; any other needs kConcave, and with
// kEvenOdd besides, the parts it encloses twice stay empty (holes).
namespace fillflag {
// Zero, so or'ing it in changes nothing: kConvex | kConcave is still a concave fill.
inline constexpr FillFlags kConvex = 0;
inline constexpr FillFlags kConcave = ::vg::FillFlags::Concave;
inline constexpr FillFlags kEvenOdd = ::vg::FillFlags::EvenOdd;
// Smooths the edges over a pixel.
inline constexpr FillFlags kAntiAliased = ::vg::FillFlags::AntiAliased;
} // namespace fillflag

// The flags of strokePath: one join and one cap (miter and butt are 0), and
// kAntiAliased for smooth edges.
namespace strokeflag {
// Each constant passes 0 for the half it does not name. kJoinRound | kCapSquare therefore sets
// both halves, and kCapRound alone keeps the miter join. Two joins must not be or'ed, since their
// bits would merge into one value.
inline constexpr StrokeFlags kJoinMiter = ::vg::StrokeFlags::make(uint32_t(::vg::LineJoin::Miter), 0);
inline constexpr StrokeFlags kJoinRound = ::vg::StrokeFlags::make(uint32_t(::vg::LineJoin::Round), 0);
inline constexpr StrokeFlags kJoinBevel = ::vg::StrokeFlags::make(uint32_t(::vg::LineJoin::Bevel), 0);
inline constexpr StrokeFlags kCapButt = ::vg::StrokeFlags::make(0, uint32_t(::vg::LineCap::Butt));
inline constexpr StrokeFlags kCapRound = ::vg::StrokeFlags::make(0, uint32_t(::vg::LineCap::Round));
inline constexpr StrokeFlags kCapSquare = ::vg::StrokeFlags::make(0, uint32_t(::vg::LineCap::Square));
inline constexpr StrokeFlags kAntiAliased = ::vg::StrokeFlags::AntiAliased;
// The width in pixels whatever the transform's scale.
inline constexpr StrokeFlags kFixedWidth = ::vg::StrokeFlags::FixedWidth;
} // namespace strokeflag

struct DashParameters {
    float dashLength = 0.0f; // period in pixels
    float dashRatio = 0.0f;  // lit fraction of each period
    float dashOffset = 0.0f; // phase in pixels
};

// The whole description of a layer, handed to beginLayer in one piece. The defaults give full
// opacity and no blur, so a plain layer needs little more than its rectangles.
struct LayerDesc {
    qk::RectT<float> rect;
    qk::RectT<float> outputRect;
    float opacity = 1.0f;
    float blurRadius = 0.0f;
    uint64_t key = 0;
    uint8_t flags = 0;
    uint8_t compositeMode = 0;
};

// The ready-made modes for globalBlendMode; globalCompositeBlendFunc takes the factors themselves
// instead. The values count up from 0 in this order, so a mode inserted in the middle renumbers
// the ones after it.
enum class BlendMode : uint32_t { None = 0, Alpha, Add, Multiply, Screen, Copy, Invert };

// Recording and bookkeeping live together here: the drawing calls write the list, while the
// manager reads and resets the public fields when it allocates, flushes or frees a slot.
class DrawList {
public:
    // Cleared by DrawListManager::flushDrawList together with contentHash, so an emptied list does
    // not pass for one that still holds its recording.
    static constexpr uint8_t kRecorded = 1u << 0;
    // Set while the manager is flushing this list and the lists that submit it. A list carrying it
    // is skipped, which ends the walk when lists submit each other in a circle.
    static constexpr uint8_t kFlushing = 1u << 1;

    // Starts detached, with commandList at 0xFFFF. The manager's slots begin this way and are
    // bound to the renderer only by alloc.
    DrawList() = default;
    // A copy would hold the same command list handle, and freeing one of the two would leave the
    // other with a dead handle. Deleting the copy also rules out moves, so a DrawList stays at one
    // address for its whole life.
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // Set to 0 by a flush, so that a hash from before the flush does not outlive the drawing it
    // described.
    uint64_t contentHash = 0;
    ::vg::CommandListHandle commandList = 0xFFFF;
    // Holds the kRecorded and kFlushing bits; change single bits with or and and, because a flush
    // in progress relies on its own bit staying set.
    uint8_t flags = 0;
    // alloc puts this back to 0 and transformMark back to -1, because a slot is reused and would
    // otherwise start with the values its previous holder left.
    uint8_t stateDepth = 0;
    int16_t transformMark = -1;
    uint16_t compositePins = 0;
    std::vector<FontPtr> fonts;

    void beginPath();
    void moveTo(float x, float y);
    // Converted to float before recording. Whole numbers stay exact up to 16,777,216, far beyond
    // ordinary pixel coordinates.
    void moveTo(qk::Vec2T<int> p) { moveTo(float(p.x), float(p.y)); }
    void moveTo(qk::Vec2T<float> p) { moveTo(p.x, p.y); }
    void lineTo(float x, float y);
    void lineTo(qk::Vec2T<int> p) { lineTo(float(p.x), float(p.y)); }
    void lineTo(qk::Vec2T<float> p) { lineTo(p.x, p.y); }
    void cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void quadraticTo(float cx, float cy, float x, float y);
    void arcTo(float x1, float y1, float x2, float y2, float radius);
    void arc(float cx, float cy, float r, float a0, float a1, Winding dir);
    void rect(float x, float y, float w, float h);
    void rect(const qk::RectT<int>& r) { rect(float(r.x), float(r.y), float(r.w), float(r.h)); }
    // No float-rectangle overload: braced integer rectangles must stay unambiguous.
    void roundedRect(float x, float y, float w, float h, float r);
    void roundedRect(const qk::RectT<int>& b, float r) { roundedRect(float(b.x), float(b.y), float(b.w), float(b.h), r); }
    // With both rectangle types accepted, a bare braced list such as {0, 0, 10, 10} fits either
    // overload equally well and does not compile; callers name the type. The same goes for the
    // circle, ellipse and quad overloads that take both types.
    void roundedRect(const qk::RectT<float>& b, float r) { roundedRect(b.x, b.y, b.w, b.h, r); }
    // The radii run clockwise from the top-left corner, the same order that pushClipRoundedRect
    // takes.
    void roundedRectVarying(float x, float y, float w, float h, float tl, float tr, float br, float bl);
    void roundedRectVarying(const qk::RectT<int>& b, float tl, float tr, float br, float bl) {
        roundedRectVarying(float(b.x), float(b.y), float(b.w), float(b.h), tl, tr, br, bl);
    }
    void circle(float cx, float cy, float r);
    void circle(qk::Vec2T<int> c, float r) { circle(float(c.x), float(c.y), r); }
    void circle(qk::Vec2T<float> c, float r) { circle(c.x, c.y, r); }
    void ellipse(float cx, float cy, float rx, float ry);
    void ellipse(qk::Vec2T<int> c, float rx, float ry) { ellipse(float(c.x), float(c.y), rx, ry); }
    void ellipse(qk::Vec2T<float> c, float rx, float ry) { ellipse(c.x, c.y, rx, ry); }
    // Turns the box into a centre and two radii: a box at 10, 20 sized 40 by 30 becomes centre 30,
    // 35 with radii 20 and 15.
    void ellipse(const qk::RectT<float>& b) { ellipse(b.x + b.w / 2, b.y + b.h / 2, b.w / 2, b.h / 2); }
    // Converts before the halving in the float form, so an odd size keeps its half pixel: a width
    // of 5 gives a radius of 2.5, where integer division would give 2.
    void ellipse(const qk::RectT<int>& b) { ellipse(qk::RectT<float>(float(b.x), float(b.y), float(b.w), float(b.h))); }
    void polyline(const qk::Vec2T<float>* points, uint32_t count);
    void closePath();

    void fillPath(qk::Color color, FillFlags flags);
    void fillPath(GradientHandle gradient, FillFlags flags);
    // Gradient and pattern handles are aliases of the same integer type, so the compiler cannot
    // tell them apart. Only the extra colour argument selects this overload; a pattern handle
    // passed without a colour compiles as a gradient fill.
    void fillPath(ImagePatternHandle pattern, qk::Color color, FillFlags flags);
    void fillPathInstanced(qk::Color color, FillFlags flags, const float* offsets, uint32_t count);
    void strokePath(qk::Color color, float width, StrokeFlags flags);
    void strokePath(GradientHandle gradient, float width, StrokeFlags flags);
    void strokePath(ImagePatternHandle pattern, qk::Color color, float width, StrokeFlags flags);
    void strokePathDashed(qk::Color color, float width, StrokeFlags flags, const DashParameters& dash);
    void strokePathDashed(GradientHandle gradient, float width, StrokeFlags flags, const DashParameters& dash);
    // As with the fills, the colour after the handle is what separates this from the gradient
    // form.
    void strokePathDashed(ImagePatternHandle pattern, qk::Color color, float width, StrokeFlags flags,
                          const DashParameters& dash);

    void fillQuad(float x, float y, float w, float h, qk::Color color);
    void fillQuad(const qk::RectT<int>& r, qk::Color c) { fillQuad(float(r.x), float(r.y), float(r.w), float(r.h), c); }
    void fillQuad(const qk::RectT<float>& r, qk::Color c) { fillQuad(r.x, r.y, r.w, r.h, c); }
    // A textured quad: src in texels of the texture; nothing for 0xFFFF.
    void fillQuad(const qk::RectT<float>& dst, const qk::RectT<float>& src, qk::Color color, TextureHandle texture);
    // Tints with white at full alpha, every channel at its maximum.
    void fillQuad(const qk::RectT<float>& dst, const qk::RectT<float>& src, TextureHandle texture) {
        fillQuad(dst, src, qk::Color(0xFFFFFFFFu), texture);
    }
    void fillQuad(const qk::RectT<int>& dst, const qk::RectT<int>& src, TextureHandle texture);
    // Colours at the top-left, top-right, bottom-right and bottom-left.
    void fillQuadMultiColor(float x, float y, float w, float h, qk::Color c0, qk::Color c1, qk::Color c2,
                            qk::Color c3);
    void fillQuadMultiColor(const qk::RectT<float>& r, qk::Color c0, qk::Color c1, qk::Color c2, qk::Color c3) {
        fillQuadMultiColor(r.x, r.y, r.w, r.h, c0, c1, c2, c3);
    }
    void fillQuadMultiColor(const qk::RectT<int>& r, qk::Color c0, qk::Color c1, qk::Color c2, qk::Color c3) {
        fillQuadMultiColor(float(r.x), float(r.y), float(r.w), float(r.h), c0, c1, c2, c3);
    }
    void strokeQuad(float x, float y, float w, float h, qk::Color color, float width);
    void strokeQuad(const qk::RectT<int>& r, qk::Color c, float width) {
        strokeQuad(float(r.x), float(r.y), float(r.w), float(r.h), c, width);
    }
    void strokeQuad(const qk::RectT<float>& r, qk::Color c, float width) { strokeQuad(r.x, r.y, r.w, r.h, c, width); }
    void boxShadow(float x, float y, float w, float h, float radius, float blur, qk::Color color, bool inset,
                   float outerWidth, float outerHeight, float outerRadius, float outerOffsetX, float outerOffsetY);
    // The short names ow, oh, orad, ox and oy are the outer width, height, radius and offsets of
    // the form above, passed on in the same order.
    void boxShadow(const qk::RectT<float>& r, float radius, float blur, qk::Color color, bool inset, float ow, float oh,
                   float orad, float ox, float oy) {
        boxShadow(r.x, r.y, r.w, r.h, radius, blur, color, inset, ow, oh, orad, ox, oy);
    }
    // Indices are 16 bits wide, so one call can reach vertices 0 to 65,535 at most although
    // vertexCount is 32 bits; larger meshes have to be split.
    void indexedTriList(const float* positions, const float* uvs, uint32_t vertexCount, const qk::Color* colors,
                        uint32_t colorCount, const uint16_t* indices, uint32_t indexCount, TextureHandle texture);
    void waveform(const float* samples, uint32_t count, float first, float second, qk::Color c0, qk::Color c1,
                  bool antiAliased);
    void waveform(const float* samples, uint32_t count, float first, float second, GradientHandle gradient,
                  bool antiAliased);

    void beginClip(ClipRule rule);
    void endClip();
    void resetClip();
    // The rectangle's corner radii: top-left, top-right, bottom-right, bottom-left.
    void pushClipRoundedRect(float x, float y, float w, float h, float r1, float r2, float r3, float r4);
    void popClipRoundedRect();

    // The handle belongs to this list alone. Create the gradient on the list that paints with it,
    // before the fill or stroke that uses it.
    GradientHandle createLinearGradient(float sx, float sy, float ex, float ey, qk::Color inner, qk::Color outer);
    // One count covers both arrays, so there must be as many stops as colours.
    GradientHandle createMultiStopLinearGradient(float sx, float sy, float ex, float ey, const qk::Color* colors,
                                                 const float* stops, uint32_t count, bool repeat);
    GradientHandle createBoxGradient(float x, float y, float w, float h, float r, float feather, qk::Color inner,
                                     qk::Color outer);
    GradientHandle createRadialGradient(float cx, float cy, float r0, float r1, qk::Color inner, qk::Color outer);
    ImagePatternHandle createImagePattern(float cx, float cy, float w, float h, float angle, TextureHandle texture);

    // Each push needs its popState in the same recording, or the state set in between carries on
    // into what is drawn next.
    void pushState();
    void popState();
    void resetScissor();
    void setScissor(float x, float y, float w, float h);
    void setScissor(const qk::RectT<int>& r) { setScissor(float(r.x), float(r.y), float(r.w), float(r.h)); }
    void intersectScissor(float x, float y, float w, float h);
    void intersectScissor(const qk::RectT<int>& r) { intersectScissor(float(r.x), float(r.y), float(r.w), float(r.h)); }
    void transformIdentity();
    void transformTranslate(float x, float y);
    void transformTranslate(qk::Vec2T<int> d) { transformTranslate(float(d.x), float(d.y)); }
    void transformTranslate(qk::Vec2T<float> d) { transformTranslate(d.x, d.y); }
    void transformScale(float sx, float sy);
    void transformRotate(float radians);
    // Takes degrees where transformRotate takes radians: 90 here is the quarter turn that 1.5708
    // is there.
    void transformRotateDeg(float degrees);
    void transformSkew(float kx, float ky);
    void transformSkewDeg(float ax, float ay);
    // An array parameter is really a pointer, so the compiler does not check the bound; the caller
    // must supply all six floats. The same holds for the part and insets arrays of the atlas
    // calls.
    void transformMult(const float mtx[6], TransformOrder order);
    void setViewBox(float x, float y, float w, float h);
    void globalAlphaMultiply(float factor);
    void globalAlphaSet(float alpha);
    void setMiterLimit(float limit);
    void globalTextureFlags(TextureFlags flags);
    void globalCompositeBlendFunc(BlendFactor src, BlendFactor dst);
    void globalCompositeBlendFuncSeparate(BlendFactor srcRGB, BlendFactor dstRGB, BlendFactor srcAlpha,
                                          BlendFactor dstAlpha);
    void globalBlendMode(BlendMode mode);

    void atlasImage(ImageHandle image, float x, float y, qk::Color color, FlipFlags flip);
    void atlasImageStretch(ImageHandle image, float x, float y, float w, float h, qk::Color color, FlipFlags flip);
    void atlasImageStretchPart(ImageHandle image, const float part[8], qk::Color color, FlipFlags flip);
    void atlasImageBox(ImageHandle image, float x, float y, float w, float h, const uint16_t insets[4],
                       qk::Color color, FlipFlags flip);
    void atlasImageBoxBorder(ImageHandle image, float x, float y, float w, float h, const uint16_t insets[4],
                             qk::Color color, FlipFlags flip);
    void atlasImageBoxAxisX(ImageHandle image, float x, float y, float w, float h, uint16_t first, uint16_t second,
                            qk::Color color, FlipFlags flip);
    void atlasImageBoxAxisY(ImageHandle image, float x, float y, float w, float h, uint16_t first, uint16_t second,
                            qk::Color color, FlipFlags flip);
    // Takes eight insets where atlasImageBox takes four. A four-element array would compile here
    // too, so check the size when switching between them.
    void atlasImageBoxEx(ImageHandle image, float x, float y, float w, float h, const uint16_t insets[8],
                         qk::Color color, bool border, FlipFlags flip);
    // Atlas rectangles and textures reach these as atlasImage(rect) and
    // textureImage(texture).

    void text(float x, float y, Font* font, const PositionedGlyph* glyphs, unsigned count, qk::Color color);

    // Must be closed by endLayer in the same recording; what is drawn between the two makes up the
    // layer.
    void beginLayer(const LayerDesc& desc);
    void endLayer();
    // Blurs what lies beneath the rectangle, tinted by the colour.
    void backdropBlur(const qk::RectT<float>& rect, float radius, qk::Color color);

    // Names what is drawn until endMark after `id` (a widget, say), so that
    // a renderer keeping its last frame can tell what changed: `changed`
    // when the drawing differs from the last one under that name, `stamp`
    // the paint it belongs to. Marks nest.
    void beginMark(uint64_t id, uint32_t stamp, bool changed);
    void endMark();

    // Refers to the other list by its handle and does not copy its commands. That is why the
    // manager also flushes this list when the other one is flushed or freed.
    void addDrawList(DrawListHandle handle);
    // The function runs when the frame is replayed, not now, so whatever user points at must stay
    // alive until then.
    void addDrawCallback(void (*fn)(void*), void* user);

    // flushDrawList calls this last, once the lists that submit this one have been flushed, and
    // resetAll calls it on every live list.
    void reset();
    void compact();
    uint32_t maxBatchVertices() const;

    // A list outside any manager (no command list) keeps a readable record
    // of the text and decoration calls instead; text painting is tested
    // through it.
    enum class Kind : uint8_t { Text, Quad, FillPath, FillPattern, StrokePath, StrokeDashed };
    // One flat record serves all the kinds, so read kind first: members that do not belong to it
    // simply keep their defaults.
    struct Command {
        Kind kind = Kind::Quad;
        float x = 0, y = 0, w = 0, h = 0;
        FontPtr font;
        std::vector<PositionedGlyph> glyphs;
        qk::Color color;
        float width = 0;
        StrokeFlags flags = 0;
        DashParameters dash;
        ImagePatternHandle pattern = 0xFFFF;
        std::vector<qk::Vec2T<float>> path;
    };
    std::vector<Command> commands;
    // The points of the path being built, as opposed to Command::path, which belongs to one
    // recorded command.
    std::vector<qk::Vec2T<float>> path;

private:
    // Also true for a slot that was never allocated or has been freed, since the manager puts
    // 0xFFFF back in free.
    bool detached() const { return commandList == 0xFFFF; }
    void markTransform();
    void keepFont(Font* font);
    void detachedRecord(Kind kind, qk::Color color, float width, StrokeFlags flags, const DashParameters& dash,
                        ImagePatternHandle pattern);
};

} // namespace zr
