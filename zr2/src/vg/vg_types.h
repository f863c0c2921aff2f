#pragma once

#include <cstdint>

// Value types shared by the renderer's context, its drawing operations and
// the back ends that consume its draw data.

namespace vg {

struct Context;

// Images: 16-bit index into the context's image table.
using ImageHandle = uint16_t;
constexpr ImageHandle kInvalidImage = 0xFFFF;
constexpr uint16_t kInvalidHandle = 0xFFFF;

// Index into the viewport's gradient or pattern table; flags bit 0 marks a
// handle local to a command list.
struct GradientHandle {
    uint16_t idx = kInvalidHandle;
    uint16_t flags = 0;
};
struct ImagePatternHandle {
    uint16_t idx = kInvalidHandle;
    uint16_t flags = 0;
};
inline bool isValid(GradientHandle h) {
    return h.idx != kInvalidHandle;
}
inline bool isValid(ImagePatternHandle h) {
    return h.idx != kInvalidHandle;
}

enum class ImageFormat : uint32_t { R8 = 0, RGBA8 = 1, R16F = 2, RG8 = 3, BC7 = 4 };

// Sampling bits the back end reads.
namespace ImageFlags {
constexpr uint32_t Nearest = 1u << 0;
constexpr uint32_t ClampU = 1u << 4;
constexpr uint32_t ClampV = 1u << 6;
} // namespace ImageFlags

// Bytes per texel of a format, one for unknown values; BC7 rows are not
// addressable by texel.
uint32_t bytesPerTexel(uint32_t format);

struct Image {
    uint16_t width = 0; // 0xFFFF for a wrapped texture
    uint16_t height = 0;
    uint32_t flags = 0;
    uint32_t format = 0;
    void* texture = nullptr; // the back end's texture
    uint8_t owned = 0;       // 1: the context destroys the texture
    // Names the pixels: new at each creation and upload through the context.
    uint32_t serial = 0;
};

// Filled by the back end's createMesh for meshes kept on the GPU.
struct MeshData {
    uint32_t numVertices = 0;
    uint32_t numIndices = 0;
    uint32_t indexSize = 2;
    uint32_t numInstances = 0;
    float* positions = nullptr;
    uint32_t* colors = nullptr;
    void* indices = nullptr;
    float* instances = nullptr;
};

enum class BlendFactor : uint32_t {
    Zero = 0,
    One,
    SrcColor,
    OneMinusSrcColor,
    DstColor,
    OneMinusDstColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    SrcAlphaSaturate,
};

enum class CompositeOperation : uint32_t {
    SourceOver = 0,
    SourceIn,
    SourceOut,
    Atop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    Lighter,
    Copy,
    Xor,
};

namespace CompositeFlags {
constexpr uint32_t PremultiplySource = 1u << 0;
constexpr uint32_t LuminanceAlpha = 1u << 1;
} // namespace CompositeFlags

struct CompositeOperationState {
    BlendFactor srcRGB = BlendFactor::SrcAlpha;
    BlendFactor dstRGB = BlendFactor::OneMinusSrcAlpha;
    BlendFactor srcAlpha = BlendFactor::SrcAlpha;
    BlendFactor dstAlpha = BlendFactor::OneMinusSrcAlpha;
    uint32_t flags = 0;

    bool operator==(const CompositeOperationState&) const = default;
};

enum class TransformOrder : uint32_t { Pre = 0, Post = 1 };
enum class Winding : uint32_t { CCW = 0, CW = 1 };
enum class ClipRule : uint32_t { In = 0, Out = 1 };

// Stroke flags: join in bits 0-1, cap in bits 2-3.
namespace StrokeFlags {
constexpr uint32_t JoinMask = 3u;
constexpr uint32_t CapShift = 2;
constexpr uint32_t CapMask = 3u << CapShift;
constexpr uint32_t AntiAliased = 1u << 4;
constexpr uint32_t FixedWidth = 1u << 5;
constexpr uint32_t make(uint32_t join, uint32_t cap, uint32_t extra = 0) {
    return (join & 3u) | ((cap & 3u) << CapShift) | extra;
}
} // namespace StrokeFlags

namespace FillFlags {
constexpr uint32_t Concave = 1u << 0;
constexpr uint32_t AntiAliased = 1u << 2;
constexpr uint32_t EvenOdd = 1u << 4;
constexpr uint32_t ruleOf(uint32_t flags) {
    return (flags >> 4) & 1u;
}
} // namespace FillFlags

// Colours: red in bits 0-7, alpha in bits 24-31.
constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}
constexpr uint32_t alphaOf(uint32_t color) {
    return color >> 24;
}
constexpr uint32_t withAlpha(uint32_t color, uint32_t alpha) {
    return (color & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}
// The integer part of alpha x factor.
uint32_t scaleAlpha(uint32_t color, float factor);
void colorToFloats(uint32_t color, float out[4]);

// One level of the render-state stack.
struct State {
    float transform[6] = {1, 0, 0, 1, 0, 0};
    float scissor[4] = {0, 0, 0, 0};
    float globalAlpha = 1.0f;
    float miterLimit = 10.0f;
    float avgScale = 1.0f;
    uint32_t imageFlags = 0;
    CompositeOperationState compositeOp;
};

// Gradient record as the back end reads it; box shadows reuse it.
struct Gradient {
    float matrix[9];
    float extent[2];
    float radius;
    float feather;
    float innerColor[4];
    float outerColor[4];
    float stopColors[8][4];
    float stopOffsets[8];
    uint8_t stopCount;
    uint8_t repeat;
    float length;
};

struct ImagePattern {
    float matrix[9];
    ImageHandle image;
};

// Rounded-rect clip in canvas pixels; radii top-left, top-right,
// bottom-right, bottom-left.
struct RoundedRectClip {
    float cx, cy, halfWidth, halfHeight;
    float radii[4];
};

constexpr uint32_t kNoClip = 0xFFFFFFFFu;

struct ClipState {
    ClipRule clipRule = ClipRule::In;
    uint32_t clipFirst = kNoClip;
    uint32_t clipCount = 0;
    bool recordingClip = false;
};

} // namespace vg
