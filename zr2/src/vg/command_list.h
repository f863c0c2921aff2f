/*
 * Sets out how drawing is recorded as bytes: command numbers, header, layer payload layout, the
 * list's own record and the calls that append to it. A recording call names its list by handle;
 * clAllocCommand adds a header and returns the payload, and putAt and getAt write and read fields
 * there by byte offset. Nothing in the bytes describes those fields, so writer and reader must
 * agree on each offset and type. The command numbers are tied to the range tests below them, and
 * the layer payload offsets to the size of LayerDesc, so these have to change together.
 */
#pragma once

#include "vg/glyph_types.h"
#include "vg/stroker.h"
#include "vg/vg_types.h"

#include <cstdint>
#include <cstring>

// Recorded drawing: a command list is a byte stream of 16-byte headers, each
// followed by its payload padded to 16 bytes. Nothing is drawn, transformed
// or resolved while recording; submitCommandList plays a list into the
// current viewport. Gradients and patterns created by a list get list-local
// handles (flags bit 0) that replay maps onto the paints it creates.
// Everything here runs on the thread that owns the context; only a list's
// background cache job reads its bytes from a worker (see tess_job.h).

namespace zr {
class Font;
} // namespace zr

namespace vg {

struct CommandListCache;

using CommandListHandle = uint16_t;
using AtlasRectHandle = uint16_t;

namespace CommandListFlags {
// Separate bits, so one flags word can carry both: 1 | 2 = 3.
constexpr uint32_t Cacheable = 1u << 0;
constexpr uint32_t CullEmptyScissor = 1u << 1;
} // namespace CommandListFlags

// The explicit numbers pin the start of each group and the names between count up from there. The
// first group fills 0 to 13 exactly, so a name added before ClosePath would push it to 14, the
// number of FillPath, and the language accepts two enumerators with one value. Adding a command
// means moving the pinned numbers too, along with the tests below that compare against literals.
enum class CommandType : uint32_t {
    BeginPath = 0,
    MoveTo,
    LineTo,
    CubicTo,
    QuadraticTo,
    ArcTo,
    Arc,
    Rect,
    RoundedRect,
    RoundedRectVarying,
    Circle,
    Ellipse,
    Polyline,
    ClosePath,
    // isFillOrStroke and isPaintedDraw rely on the order of this group: fills are 14 to 17, plain
    // strokes 18 to 20 and dashed strokes 21 to 23.
    FillPath = 14,
    FillPathInstanced,
    FillPathGradient,
    FillPathImagePattern,
    StrokePath,
    StrokePathGradient,
    StrokePathImagePattern,
    StrokePathDashed,
    StrokePathDashedGradient,
    StrokePathDashedImagePattern,
    AtlasImage = 24,
    AtlasImageStretch,
    AtlasImageStretchPart,
    AtlasImageBox,
    AtlasImageBoxBorder,
    AtlasImageBoxAxis,
    TexImage = 30,
    TexImageStretch,
    TexImageStretchPart,
    TexImageBox,
    TexImageBoxBorder,
    TexImageBoxAxis,
    TexImageBoxEx,
    IndexedTriList = 37,
    FillQuad,
    StrokeQuad,
    Waveform,
    WaveformGradient,
    BoxShadow,
    Callback,
    BeginClip = 44,
    EndClip,
    ResetClip,
    PushClipRoundedRect,
    PopClipRoundedRect,
    CreateLinearGradient = 49,
    CreateMultiStopLinearGradient,
    CreateBoxGradient,
    CreateRadialGradient,
    CreateImagePattern,
    PushState = 54,
    PopState,
    ResetScissor,
    SetScissor,
    IntersectScissor,
    SetMiterLimit,
    TransformIdentity = 60,
    TransformScale,
    TransformTranslate,
    TransformRotate,
    TransformSkew,
    TransformMult,
    SetViewBox,
    GlobalAlphaSet = 67,
    GlobalAlphaMultiply,
    GlobalImageFlags,
    GlobalCompositeOperation,
    GlobalCompositeBlendFunc,
    GlobalCompositeBlendFuncSeparate,
    PosText = 73,
    // PosText is 73 and this group starts at 76, so 74 and 75 have no name. A table indexed by
    // type must allow for the gap.
    BeginLayer = 76,
    EndLayer,
    SubmitCommandList,
    BeginMark = 79,
    EndMark,
};

// Equals sizeof(CommandHeader): 4 + 4 + 8 bytes. The next header lies this far plus the payload
// size ahead, so 20 bytes of fields are padded to 32 and the next command starts 48 bytes on.
constexpr uint32_t kCommandHeaderSize = 16;
// The largest 32-bit value rather than 0, because 0 is a real position: the first command of a
// list sits there.
constexpr uint32_t kNoLayerOffset = 0xFFFFFFFFu;
constexpr uint32_t kMaxGradientStops = 8;

struct CommandHeader {
    CommandType type;
    uint32_t size; // payload bytes, a multiple of 16
    // Fills the header up to 16 bytes, so that each payload starts at a multiple of 16 from the
    // start of the buffer.
    uint8_t unused[8];
};

// Fill and stroke commands are types 14 to 23.
inline bool isFillOrStroke(uint32_t type) {
    // Takes the raw number. ClosePath (13) and AtlasImage (24) are the neighbours just outside the
    // range.
    return type >= 14 && type <= 23;
}
// Gradient and pattern fills and every stroke but the plain-colour one.
inline bool isPaintedDraw(uint32_t type) {
    // Dashed strokes pass even with a plain colour: StrokePathDashed is 21 and answers true, while
    // FillPath (14), FillPathInstanced (15) and StrokePath (18) answer false.
    return type == 16 || type == 17 || (type >= 19 && type <= 23);
}

namespace LayerFlags {
// The named bits are 1, 2 and 8; bit 2 has no name. KeyNamesContent qualifies Keyed, so a layer
// that uses it carries both: 2 | 8 = 10.
constexpr uint32_t Backdrop = 1u << 0;
constexpr uint32_t Keyed = 1u << 1;
// With Keyed: the key changes whenever the content would, so a target that
// still holds the content drawn under it may be shown again without
// drawing it.
constexpr uint32_t KeyNamesContent = 1u << 3;
} // namespace LayerFlags

// An offscreen layer as recorded; 56 bytes, copied whole into the command.
struct LayerDesc {
    float rect[4] = {};       // extent in the current coordinates
    // All zero by default, which is empty, so a layer keeps its whole result unless the recorder
    // fills this in.
    float outputRect[4] = {}; // kept part of the processed result; unused when empty
    float opacity = 1.0f;
    float blurRadius = 0.0f; // scaled by the transform's average scale at replay
    uint64_t key = 0;
    uint32_t flags = 0;
    uint32_t compositeMode = 0; // 0 draws over the content beneath; others mask it
};
// The two rectangles and two floats take 40 bytes, which puts key on an 8-byte boundary without
// padding; key and the last two words bring the total to 56. LayerPayload::EndOffset begins right
// there, so a new field in LayerDesc would overlap the bookkeeping. When this fails, move the
// offsets below as well.
static_assert(sizeof(LayerDesc) == 56);

// Offsets in the BeginLayer payload of the bookkeeping after the description.
namespace LayerPayload {
// A layer's end is not known when its BeginLayer is appended, so this field can only get its final
// value later. An offset stays good if the buffer moves, where a pointer would not.
constexpr uint32_t EndOffset = 56;
constexpr uint32_t EnclosingOffset = 60;
constexpr uint32_t ContainsClip = 64;
// The two counts are 2 bytes apart, the width of numGradients and numImagePatterns in CommandList.
// Writing this one as 32 bits would run over PatternCount at 70.
constexpr uint32_t GradientCount = 68;
constexpr uint32_t PatternCount = 70;
// The last count ends at 72; 80 is the next multiple of 16, as payload sizes require.
constexpr uint32_t Size = 80;
} // namespace LayerPayload

// A plain record without initialisers or destructor: a fresh one holds indeterminate values until
// they are set, and a copy shares both buffers with the original. Commands and glyph data have
// separate buffers, each with its own capacity and position.
struct CommandList {
    uint8_t* commandBuffer;
    uint32_t commandBufferCapacity;
    // Headers and padded payloads are both multiples of 16, so this position stays one too.
    uint32_t commandBufferPos;
    uint8_t* glyphBuffer;
    uint32_t glyphBufferCapacity;
    uint32_t glyphBufferPos;
    uint32_t flags;
    // Sixteen bits wide, like the pattern count, so counting past 65535 wraps to 0.
    uint16_t numGradients;
    uint16_t numImagePatterns;
    // Holds kNoLayerOffset when no layer is open; 0 would point at the first command.
    uint32_t openLayerOffset;
    bool hasClip;
    CommandListCache* cache;
};

// Payload fields sit at byte offsets that need not be aligned for their type.
template <typename T>
inline void putAt(uint8_t* payload, uint32_t offset, T value) {
    // Copying bytes avoids a misaligned store, which a cast pointer could cause. T must be
    // trivially copyable, and nothing checks the offset against the payload size. T also sets how
    // many bytes are written: putAt(p, 70, 1) deduces int and writes 4 bytes, so a 16-bit field
    // needs a uint16_t value.
    std::memcpy(payload + offset, &value, sizeof(T));
}
template <typename T>
inline T getAt(const uint8_t* payload, uint32_t offset) {
    // T cannot be deduced here and has to be named, as in getAt<uint16_t>(payload, 68). Use the
    // type the field was written with, or neighbouring bytes are read as part of the value.
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}
inline uint32_t handleWord(GradientHandle h) {
    // The index takes the low half and the flags start at bit 16, so index 5 with flags 1 packs to
    // 0x10005. The index must fit in 16 bits or it would spill into the flags. The list-local mark
    // ends up as bit 16 of the word.
    return h.idx | (uint32_t(h.flags) << 16);
}
inline uint32_t handleWord(ImagePatternHandle h) {
    // Same layout as for gradients, so the word alone does not tell which kind of paint it names;
    // the command type has to.
    return h.idx | (uint32_t(h.flags) << 16);
}

// Life cycle. createCommandList answers kInvalidHandle when the table is
// full. Recording calls do not check the handle; destroy does.
CommandListHandle createCommandList(Context* ctx, uint32_t flags);
void destroyCommandList(Context* ctx, CommandListHandle handle);
void resetCommandList(Context* ctx, CommandListHandle handle);
void compactCommandList(Context* ctx, CommandListHandle handle);
// The test for a caller unsure of its handle, to be made before recording.
bool isCommandListValid(Context* ctx, CommandListHandle handle);
CommandList* getCommandList(Context* ctx, CommandListHandle handle);
// Appends a command and returns its payload (padded size bytes).
uint8_t* clAllocCommand(Context* ctx, CommandList* list, CommandType type, uint32_t payloadSize);

void clBeginPath(Context* ctx, CommandListHandle h);
void clMoveTo(Context* ctx, CommandListHandle h, float x, float y);
void clLineTo(Context* ctx, CommandListHandle h, float x, float y);
void clCubicTo(Context* ctx, CommandListHandle h, float c1x, float c1y, float c2x, float c2y, float x, float y);
void clQuadraticTo(Context* ctx, CommandListHandle h, float cx, float cy, float x, float y);
void clArcTo(Context* ctx, CommandListHandle h, float x1, float y1, float x2, float y2, float radius);
void clArc(Context* ctx, CommandListHandle h, float cx, float cy, float r, float a0, float a1, Winding dir);
// In these calls h is the list handle, so a height is passed as hgt.
void clRect(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt);
void clRoundedRect(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, float r);
void clRoundedRectVarying(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, float topLeft,
                          float topRight, float bottomRight, float bottomLeft);
void clCircle(Context* ctx, CommandListHandle h, float cx, float cy, float r);
void clEllipse(Context* ctx, CommandListHandle h, float cx, float cy, float rx, float ry);
void clPolyline(Context* ctx, CommandListHandle h, const float* coords, uint32_t numPoints);
void clClosePath(Context* ctx, CommandListHandle h);

// Indices are 16 bits wide, so one call can address at most 65536 vertices, 0 to 65535. The
// colours have a count of their own, apart from the vertex count.
void clIndexedTriList(Context* ctx, CommandListHandle h, const float* positions, const float* uvs,
                      uint32_t numVertices, const uint32_t* colors, uint32_t numColors, const uint16_t* indices,
                      uint32_t numIndices, ImageHandle image);

// AtlasRectHandle and CommandListHandle are aliases of the same integer type, so the compiler does
// not notice when the two are swapped.
void clAtlasImage(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, uint32_t color,
                  uint32_t flip);
void clAtlasImageStretch(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, float w,
                         float hgt, uint32_t color, uint32_t flip);
// An array parameter is only a pointer: the 8 here, like the 4 of the insets below, is not
// checked, and the caller must supply that many elements.
void clAtlasImageStretchPart(Context* ctx, CommandListHandle h, AtlasRectHandle rect, const float part[8],
                             uint32_t color, uint32_t flip);
void clAtlasImageBox(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, float w, float hgt,
                     const uint16_t insets[4], uint32_t color, uint32_t flip);
void clAtlasImageBoxBorder(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, float w,
                           float hgt, const uint16_t insets[4], uint32_t color, uint32_t flip);
void clAtlasImageBoxAxis(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, float w,
                         float hgt, uint16_t first, uint16_t second, uint32_t color, bool vertical, uint32_t flip);
void clTexImage(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, uint32_t color,
                uint32_t flip);
void clTexImageStretch(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w, float hgt,
                       uint32_t color, uint32_t flip);
void clTexImageStretchPart(Context* ctx, CommandListHandle h, ImageHandle image, const float part[8],
                           uint32_t color, uint32_t flip);
void clTexImageBox(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w, float hgt,
                   const uint16_t insets[4], uint32_t color, uint32_t flip);
void clTexImageBoxBorder(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w,
                         float hgt, const uint16_t insets[4], uint32_t color, uint32_t flip);
void clTexImageBoxAxis(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w, float hgt,
                       uint16_t first, uint16_t second, uint32_t color, bool vertical, uint32_t flip);
// Needs eight insets where the other box calls take four. One command type serves both values of
// border, unlike TexImageBox and TexImageBoxBorder, which are separate commands.
void clTexImageBoxEx(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w, float hgt,
                     const uint16_t insets[8], uint32_t color, bool border, uint32_t flip);

using CommandCallback = void (*)(Context* ctx, void* first, void* second);
// The two pointers come without a size or a release function, so the list cannot copy or free what
// they refer to. The caller must keep it alive for as long as the list may be replayed.
void clAddCallback(Context* ctx, CommandListHandle h, CommandCallback callback, void* first, void* second);
void clFillQuad(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, uint32_t color);
void clStrokeQuad(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, uint32_t color,
                  float width);

void clFillPath(Context* ctx, CommandListHandle h, uint32_t color, uint32_t fillFlags);
void clFillPathInstanced(Context* ctx, CommandListHandle h, uint32_t color, uint32_t fillFlags,
                         const float* offsets, uint32_t count);
// The type of the paint argument selects the overload. A pattern also takes a colour; a gradient
// brings its own.
void clFillPath(Context* ctx, CommandListHandle h, GradientHandle gradient, uint32_t fillFlags);
void clFillPath(Context* ctx, CommandListHandle h, ImagePatternHandle pattern, uint32_t color, uint32_t fillFlags);
void clStrokePath(Context* ctx, CommandListHandle h, uint32_t color, float width, uint32_t strokeFlags);
void clStrokePath(Context* ctx, CommandListHandle h, GradientHandle gradient, float width, uint32_t strokeFlags);
void clStrokePath(Context* ctx, CommandListHandle h, ImagePatternHandle pattern, uint32_t color, float width,
                  uint32_t strokeFlags);
void clStrokePathDashed(Context* ctx, CommandListHandle h, uint32_t color, float width, uint32_t strokeFlags,
                        const DashParameters& dash);
void clStrokePathDashed(Context* ctx, CommandListHandle h, GradientHandle gradient, float width,
                        uint32_t strokeFlags, const DashParameters& dash);
void clStrokePathDashed(Context* ctx, CommandListHandle h, ImagePatternHandle pattern, uint32_t color, float width,
                        uint32_t strokeFlags, const DashParameters& dash);

void clBeginClip(Context* ctx, CommandListHandle h, ClipRule rule);
void clEndClip(Context* ctx, CommandListHandle h);
void clResetClip(Context* ctx, CommandListHandle h);
// Takes a centre and half sizes, unlike clRoundedRect: a rectangle at 10, 20 of size 100 by 40 is
// passed as centre 60, 40 and halves 50, 20. The radii run clockwise from the top left, as in
// clRoundedRectVarying.
void clPushClipRoundedRect(Context* ctx, CommandListHandle h, float cx, float cy, float halfWidth,
                           float halfHeight, float rTopLeft, float rTopRight, float rBottomRight, float rBottomLeft);
void clPopClipRoundedRect(Context* ctx, CommandListHandle h);

// The handle returned by these create calls has meaning only within list h. Used in another list,
// the same index would refer to that list's own paints.
GradientHandle clCreateLinearGradient(Context* ctx, CommandListHandle h, float sx, float sy, float ex, float ey,
                                      uint32_t innerColor, uint32_t outerColor);
// One count covers both arrays, so colors and stops need the same length; kMaxGradientStops is the
// limit of 8.
GradientHandle clCreateMultiStopLinearGradient(Context* ctx, CommandListHandle h, float sx, float sy, float ex,
                                               float ey, const uint32_t* colors, const float* stops,
                                               uint32_t count, bool repeat);
GradientHandle clCreateBoxGradient(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, float r,
                                   float feather, uint32_t innerColor, uint32_t outerColor);
GradientHandle clCreateRadialGradient(Context* ctx, CommandListHandle h, float cx, float cy, float innerRadius,
                                      float outerRadius, uint32_t innerColor, uint32_t outerColor);
ImagePatternHandle clCreateImagePattern(Context* ctx, CommandListHandle h, float cx, float cy, float w, float hgt,
                                        float angle, ImageHandle image);

void clPushState(Context* ctx, CommandListHandle h);
void clPopState(Context* ctx, CommandListHandle h);
void clResetScissor(Context* ctx, CommandListHandle h);
void clSetScissor(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt);
void clIntersectScissor(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt);
void clSetMiterLimit(Context* ctx, CommandListHandle h, float limit);
void clTransformIdentity(Context* ctx, CommandListHandle h);
void clTransformScale(Context* ctx, CommandListHandle h, float x, float y);
void clTransformTranslate(Context* ctx, CommandListHandle h, float x, float y);
void clTransformRotate(Context* ctx, CommandListHandle h, float angle);
void clTransformSkew(Context* ctx, CommandListHandle h, float x, float y);
// Matrix products depend on the order of their factors, so order has to be chosen deliberately;
// mtx must hold six floats.
void clTransformMult(Context* ctx, CommandListHandle h, const float mtx[6], TransformOrder order);
void clSetViewBox(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt);
void clGlobalAlphaSet(Context* ctx, CommandListHandle h, float alpha);
void clGlobalAlphaMultiply(Context* ctx, CommandListHandle h, float factor);
void clGlobalImageFlags(Context* ctx, CommandListHandle h, uint32_t flags);
void clGlobalCompositeOperation(Context* ctx, CommandListHandle h, CompositeOperation op);
void clGlobalCompositeBlendFunc(Context* ctx, CommandListHandle h, BlendFactor src, BlendFactor dst);
void clGlobalCompositeBlendFuncSeparate(Context* ctx, CommandListHandle h, BlendFactor srcRGB, BlendFactor dstRGB,
                                        BlendFactor srcAlpha, BlendFactor dstAlpha, uint32_t flags);

// The list keeps the font pointer without a reference: the recorder keeps
// the font alive while the list may be replayed.
void clPosText(Context* ctx, CommandListHandle h, zr::Font* font, const PositionedGlyph* glyphs,
               uint32_t count, float x, float y, uint32_t color);
void clWaveform(Context* ctx, CommandListHandle h, const float* samples, uint32_t count, float first, float second,
                uint32_t firstColor, uint32_t secondColor, bool antiAliased);
void clWaveform(Context* ctx, CommandListHandle h, const float* samples, uint32_t count, float first, float second,
                GradientHandle gradient, bool antiAliased);
void clBoxShadow(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, float radius, float blur,
                 uint32_t color, bool inset, float outerWidth, float outerHeight, float outerRadius,
                 float outerOffsetX, float outerOffsetY);
// The child is passed by handle and not resolved while recording, so it must still exist whenever
// h is replayed.
void clSubmitCommandList(Context* ctx, CommandListHandle h, CommandListHandle child);
// The description is copied into the command, so desc may be a temporary. Layers can nest, and the
// payload has a field for the enclosing one.
void clBeginLayer(Context* ctx, CommandListHandle h, const LayerDesc& desc);
void clEndLayer(Context* ctx, CommandListHandle h);
// A stretch of drawing named after who drew it, for the back end to tell
// what changed (vg_marks.h); replay does nothing else with it.
void clBeginMark(Context* ctx, CommandListHandle h, uint64_t id, uint32_t stamp, uint8_t flags);
// Takes no id, so a mark is closed by its place in the stream alone, and begins and ends must pair
// up.
void clEndMark(Context* ctx, CommandListHandle h);

} // namespace vg
