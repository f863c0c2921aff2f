#pragma once

#include <cstdint>
#include <string>

// The renderer's GLSL programs: one vertex and one fragment text per
// pipeline slot, assembled from shared pieces. Fragment texts take two
// compile-time switches for the composite step (premultiply the colour by
// its alpha; take the alpha from the colour's luminance).

namespace zr::gl {

enum class ShaderType : int {
    Textured = 0,
    TexturedAlpha = 1,
    ColorGradient = 2,
    ImagePattern = 3,
    Clip = 4,
    Dashed = 5,
    BoxShadow = 6,
    GlyphInstanced = 7,
    Resident = 8,
    TexturedClipped = 9,
    TexturedAlphaClipped = 10,
    ColorGradientClipped = 11,
    ImagePatternClipped = 12,
    DashedClipped = 13,
    BoxShadowClipped = 14,
    MultiStop = 15,
    MultiStopClipped = 16,
    ResidentClipped = 17,
    Solid = 18,
    SolidClipped = 19,
};
constexpr int kShaderTypeCount = 20;

// The type drawn when a command carries a rounded clip; types without a
// clipped form come back unchanged.
ShaderType clippedCounterpart(ShaderType type);

const char* shaderLabel(ShaderType type);

// Sources of the slot's program; empty for the glyph slot, whose program
// has sources of its own (below).
std::string vertexSource(ShaderType type);
std::string fragmentSource(ShaderType type, bool premultiply, bool luminanceAlpha);

// The layer blur: one triangle over the viewport, then a four-tap box or a
// nine-tap Gaussian along a step, every tap kept inside a clamp rectangle.
std::string blurVertexSource();
std::string blurFragmentSource();

// The glyph grid: one instanced unit quad per cell, placed from the cell's
// pixel position and its glyph's origin and size (read from a buffer
// texture of six floats per glyph), sampling one page of a texture array
// unchanged.
std::string glyphVertexSource();
std::string glyphFragmentSource();

// Byte sizes of the two uniform blocks (std140).
constexpr uint32_t kVertexUniformBytes = 176;
constexpr uint32_t kFragmentUniformBytes = 272;

// Attribute locations shared by every main program.
enum Attribute : uint32_t {
    AttrPosition = 0,
    AttrColor = 1,
    AttrTexCoord = 2,
    AttrDistance = 3,
    AttrInstanceOffset = 5,
};

// Attribute locations of the glyph program: unit-square corners per
// vertex, the cell's position and its glyph and page per instance.
enum GlyphAttribute : uint32_t {
    GlyphAttrCorner = 0,
    GlyphAttrCellPosition = 1,
    GlyphAttrCellGlyph = 2,
};

} // namespace zr::gl
