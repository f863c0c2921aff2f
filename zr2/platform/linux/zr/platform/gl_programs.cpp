/*
 * Holds the GLSL text of the renderer's programs and puts it together on request; nothing here
 * touches OpenGL. A ShaderType picks a row of one table, and vertexSource and fragmentSource join
 * that row's bodies to shared headers, which declare the inputs, uniform blocks and helpers the
 * bodies use. Clipping is a property of the row, so a caller gets it by switching to the type
 * clippedCounterpart names, while premultiplying and luminance alpha are chosen per call. The blur
 * and glyph programs stand outside the table as complete sources.
 */
#include "zr/platform/gl_programs.h"

namespace zr::gl {

namespace {

struct SlotSources {
    const char* label;
    const char* vertex;   // body of the vertex program, null: no program
    const char* fragment; // body of the fragment program
    // Becomes the CLIPPED define of the fragment program, so a clipped row can share its bodies
    // with the plain one.
    bool clipped;
};

// Everything a vertex body may read. Unused inputs are dropped by the
// compiler; attributes left disabled read as (0, 0, 0, 1).
const char* const kVertexHeader = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 projection;
    mat3 paintMat;
    mat3 model;
    vec4 residentAlpha;
};
layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 2) in vec2 inTexCoord;
layout(location = 3) in float inDistance;
layout(location = 5) in vec2 inOffset;
out vec4 vColor;
out vec2 vTexCoord;
vec4 toClip(vec2 p) { return projection * vec4(p, 0.0, 1.0); }
)";

const char* const kVsTextured = R"(void main() {
    gl_Position = toClip(inPosition);
    vColor = inColor;
    vTexCoord = inTexCoord;
})";

// Gradients, patterns and shadows read their coordinate in paint space.
const char* const kVsPaint = R"(void main() {
    gl_Position = toClip(inPosition);
    vColor = inColor;
    vTexCoord = (paintMat * vec3(inPosition, 1.0)).xy;
})";

// Passes the distance along the line in x, the only coordinate the dash body reads.
const char* const kVsDashed = R"(void main() {
    gl_Position = toClip(inPosition);
    vColor = inColor;
    vTexCoord = vec2(inDistance, 0.0);
})";

const char* const kVsStencil = R"(void main() {
    gl_Position = toClip(inPosition);
    vColor = vec4(1.0);
    vTexCoord = vec2(0.0);
})";

// The offset is added before the model matrix, so it is scaled and turned with the shape; left
// disabled it adds nothing. The fixed texture coordinate makes the textured fragment body read
// just the middle of the bound texture, so that texel tints the whole shape.
const char* const kVsResident = R"(void main() {
    vec3 p = model * vec3(inPosition + inOffset, 1.0);
    gl_Position = toClip(p.xy);
    vColor = vec4(inColor.rgb, inColor.a * residentAlpha.x);
    vTexCoord = vec2(0.5);
})";

// The blocks follow std140, so member order and size must match the buffers bound to them; eight
// stop offsets are packed in two vec4s because a float array would take 16 bytes an element.
// Bodies reuse fields: the box shadow reads outerColor.x as its inset switch, outerColor.yzw as
// the half size and radius of a second box, and dashParams.xy as that box's offset. clipRectExtent
// is centre then half size, with radii clockwise from the top left. Premultiplying comes last in
// composite, so colour is scaled by the final alpha.
const char* const kFragmentHeader = R"(
layout(std140) uniform FragmentUniforms {
    vec4 extentRadiusFeather;
    vec4 innerColor;
    vec4 outerColor;
    vec4 dashParams;
    vec4 clipRectExtent;
    vec4 clipRectRadii;
    vec4 stopColors[8];
    vec4 stopOffsets01;
    vec4 stopOffsets23;
    vec4 stopMeta;
};
uniform sampler2D paintTexture;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;

float sdroundrect(vec2 p, vec2 ext, float r) {
    vec2 d = abs(p) - (ext - vec2(r));
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - r;
}

// Targets keep row 0 at the top, so window coordinates are target pixels.
float clipCoverage() {
    vec2 d = gl_FragCoord.xy - clipRectExtent.xy;
    float r = d.x < 0.0 ? (d.y < 0.0 ? clipRectRadii.x : clipRectRadii.w)
                        : (d.y < 0.0 ? clipRectRadii.y : clipRectRadii.z);
    return 1.0 - smoothstep(-0.5, 0.5, sdroundrect(d, clipRectExtent.zw, r));
}

vec4 composite(vec4 c) {
#if CLIPPED
    c.a *= clipCoverage();
#endif
#if LUMINANCE_ALPHA
    c.a = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
#endif
#if PREMULTIPLY
    c.rgb *= c.a;
#endif
    return c;
}
)";

const char* const kFsTextured = R"(void main() {
    fragColor = composite(vColor * texture(paintTexture, vTexCoord));
})";

// Single-channel images are coverage masks.
// Geometry that would only sample a white texel: the colour alone, which
// spares the software rasteriser a filtered fetch per pixel.
const char* const kFsSolid = R"(void main() {
    fragColor = composite(vColor);
})";

// Only the red channel is read, and it scales alpha; the colour comes from the vertices alone.
const char* const kFsTexturedAlpha = R"(void main() {
    fragColor = composite(vec4(vColor.rgb, vColor.a * texture(paintTexture, vTexCoord).r));
})";

// The blend is centred on the rounded box's edge. With feather 10, a distance of -5 gives
// innerColor, 0 an even mix and 5 outerColor. Feather is a divisor and must be above zero, even
// for a hard edge.
const char* const kFsGradient = R"(void main() {
    float feather = extentRadiusFeather.w;
    float t = clamp((sdroundrect(vTexCoord, extentRadiusFeather.xy, extentRadiusFeather.z) + feather * 0.5) / feather,
                    0.0, 1.0);
    vec4 c = mix(innerColor, outerColor, t);
    fragColor = composite(vec4(c.rgb, c.a * vColor.a));
})";

// Offsets must ascend, as the first segment ending at or after t wins. With offsets 0, 0.4 and 1,
// t = 0.7 passes the first segment and mixes the second at (0.7 - 0.4) / 0.6 = 0.5. Two stops at
// one offset make a hard edge, and the 1e-5 test keeps their tiny gap from being a divisor.
// stopMeta.y chooses repeating over clamping: 1.25 becomes 0.25 instead of 1.
const char* const kFsMultiStop = R"(float stopOffset(int i) {
    return i < 4 ? stopOffsets01[i] : stopOffsets23[i - 4];
}
vec4 stopColor(float t) {
    int n = int(stopMeta.x);
    if (n <= 0) return vec4(0.0);
    if (t <= stopOffset(0)) return stopColors[0];
    for (int i = 0; i + 1 < n && i < 7; ++i) {
        float o0 = stopOffset(i), o1 = stopOffset(i + 1);
        if (o1 >= t) {
            if (o1 - o0 > 1e-5) return mix(stopColors[i], stopColors[i + 1], (t - o0) / (o1 - o0));
            return stopColors[i + 1];
        }
    }
    return stopColors[n - 1];
}
void main() {
    float t = (vTexCoord.y - extentRadiusFeather.x) / extentRadiusFeather.w;
    t = stopMeta.y > 0.5 ? fract(t) : clamp(t, 0.0, 1.0);
    vec4 c = stopColor(t);
    fragColor = composite(vec4(c.rgb, c.a * vColor.a));
})";

// The same body as kFsTextured; the difference lies in the vertex stage, where kVsPaint derives
// the coordinate through paintMat.
const char* const kFsPattern = R"(void main() {
    fragColor = composite(vColor * texture(paintTexture, vTexCoord));
})";

// Skips composite, so neither clip coverage nor the alpha defines affect it.
const char* const kFsStencil = R"(void main() {
    fragColor = vec4(1.0);
})";

// len is one dash plus its gap and ratio the dash's share. With len 10, ratio 0.6 and no shift, s
// = 13 has phase 0.3 and is drawn, while s = 18 has phase 0.8 and is discarded. The derivative is
// taken of s, not of phase, which jumps at each repeat and would give a false width there. Both
// soft edges lie inside the dash, so gaps stay empty.
const char* const kFsDashed = R"(void main() {
    float s = vTexCoord.x;
    float len = dashParams.x;
    float ratio = dashParams.y;
    float aa = fwidth(s) / len * 1.5;
    float phase = fract((s + dashParams.z) / len);
    float a = min(smoothstep(0.0, aa, phase), 1.0 - smoothstep(ratio - aa, ratio, phase));
    if (a < 0.001) discard;
    fragColor = composite(vec4(vColor.rgb, vColor.a * a));
})";

// erf after Abramowitz and Stegun 7.1.26.
const char* const kFsBoxShadow = R"(float erfApprox(float x) {
    float s = sign(x);
    x = abs(x);
    float t = 1.0 / (1.0 + 0.3275911 * x);
    float y = 1.0 - (((((1.061405429 * t - 1.453152027) * t) + 1.421413741) * t - 0.284496736) * t + 0.254829592) *
                        t * exp(-x * x);
    return s * y;
}
void main() {
    float sigma = extentRadiusFeather.w;
    float d = sdroundrect(vTexCoord, extentRadiusFeather.xy, extentRadiusFeather.z);
    float coverage = 0.5 - 0.5 * erfApprox(d / (sigma * 1.41421356));
    float a = coverage;
    if (outerColor.x > 0.5) {
        float mask;
        if (outerColor.y > 0.0 && outerColor.z > 0.0)
            mask = 1.0 - smoothstep(-0.5, 0.5, sdroundrect(vTexCoord - dashParams.xy, outerColor.yz, outerColor.w));
        else
            mask = 1.0 - smoothstep(-0.5, 0.5, d);
        a = (1.0 - coverage) * mask;
    }
    fragColor = composite(vec4(innerColor.rgb, innerColor.a * a * vColor.a));
})";

// Rows are found by the numeric value of ShaderType, so their order must follow the enum; a row
// out of place would pair a type with another's program without any compile error.
const SlotSources kSlots[kShaderTypeCount] = {
    {"Textured Pipeline", kVsTextured, kFsTextured, false},
    {"Textured Alpha Pipeline", kVsTextured, kFsTexturedAlpha, false},
    {"Color Gradient Pipeline", kVsPaint, kFsGradient, false},
    {"Image Pattern Pipeline", kVsPaint, kFsPattern, false},
    {"Clip Pipeline", kVsStencil, kFsStencil, false},
    {"Dashed Pipeline", kVsDashed, kFsDashed, false},
    {"BoxShadow Pipeline", kVsPaint, kFsBoxShadow, false},
    {"Glyph Instanced Pipeline", nullptr, nullptr, false},
    {"Resident Pipeline", kVsResident, kFsTextured, false},
    {"Textured (clipped) Pipeline", kVsTextured, kFsTextured, true},
    {"Textured Alpha (clipped) Pipeline", kVsTextured, kFsTexturedAlpha, true},
    {"Color Gradient (clipped) Pipeline", kVsPaint, kFsGradient, true},
    {"Image Pattern (clipped) Pipeline", kVsPaint, kFsPattern, true},
    {"Dashed (clipped) Pipeline", kVsDashed, kFsDashed, true},
    {"BoxShadow (clipped) Pipeline", kVsPaint, kFsBoxShadow, true},
    {"Color Gradient MultiStop Pipeline", kVsPaint, kFsMultiStop, false},
    {"Color Gradient MultiStop (clipped) Pipeline", kVsPaint, kFsMultiStop, true},
    {"Resident (clipped) Pipeline", kVsResident, kFsTextured, true},
    {"Solid Pipeline", kVsTextured, kFsSolid, false},
    {"Solid (clipped) Pipeline", kVsTextured, kFsSolid, true},
};

const SlotSources& slot(ShaderType type) {
    // There is no range check: type must be a real slot, not the count.
    return kSlots[static_cast<int>(type)];
}

} // namespace

// Types without a pair, and those already clipped, come back unchanged, so calling it twice does
// no harm. A new clipped type needs a case here besides its table row, or its draws go on using
// the unclipped program.
ShaderType clippedCounterpart(ShaderType type) {
    switch (type) {
    case ShaderType::Textured:
        return ShaderType::TexturedClipped;
    case ShaderType::TexturedAlpha:
        return ShaderType::TexturedAlphaClipped;
    case ShaderType::ColorGradient:
        return ShaderType::ColorGradientClipped;
    case ShaderType::ImagePattern:
        return ShaderType::ImagePatternClipped;
    case ShaderType::Dashed:
        return ShaderType::DashedClipped;
    case ShaderType::BoxShadow:
        return ShaderType::BoxShadowClipped;
    case ShaderType::Resident:
        return ShaderType::ResidentClipped;
    case ShaderType::MultiStop:
        return ShaderType::MultiStopClipped;
    case ShaderType::Solid:
        return ShaderType::SolidClipped;
    default:
        return type;
    }
}

const char* shaderLabel(ShaderType type) {
    return slot(type).label;
}

std::string vertexSource(ShaderType type) {
    const SlotSources& s = slot(type);
    // The glyph slot has no bodies here and gives an empty string, which a caller must not
    // compile; its text comes from glyphVertexSource and glyphFragmentSource.
    if (s.vertex == nullptr) return {};
    return std::string(kVertexHeader) + s.vertex + "\n";
}

std::string fragmentSource(ShaderType type, bool premultiply, bool luminanceAlpha) {
    const SlotSources& s = slot(type);
    if (s.fragment == nullptr) return {};
    // GLSL wants the version line ahead of everything but comments and blanks, and the defines
    // must precede the header that tests them. They are written as 0 too, because #if on an
    // undefined name is an error.
    std::string text = "#version 330 core\n";
    text += std::string("#define PREMULTIPLY ") + (premultiply ? "1\n" : "0\n");
    text += std::string("#define LUMINANCE_ALPHA ") + (luminanceAlpha ? "1\n" : "0\n");
    text += std::string("#define CLIPPED ") + (s.clipped ? "1\n" : "0\n");
    return text + kFragmentHeader + s.fragment + "\n";
}

// One triangle made from gl_VertexID, drawn as three vertices without attributes: (-1,-3), (-1,1)
// and (3,1). It covers the whole clip square, where the texture coordinate runs from 0 to 1.
std::string blurVertexSource() {
    // Texture row 0 is the top row, as clip y -1 is: v follows y.
    return R"(#version 330 core
out vec2 vTexCoord;
void main() {
    vec2 p = vec2(gl_VertexID == 2 ? 3.0 : -1.0, gl_VertexID == 0 ? -3.0 : 1.0);
    vTexCoord = (p + 1.0) * 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
}

// Mode 1 averages four diagonal taps. Otherwise five fetches along uvStep do the work of nine: the
// offsets fall between texels, so the source needs linear filtering. The weights sum to 1 (0.227 +
// 2 * 0.316 + 2 * 0.070), which keeps brightness. Each tap is clamped to uvMin and uvMax, so
// texels outside that part don't bleed in.
std::string blurFragmentSource() {
    return R"(#version 330 core
layout(std140) uniform BlurUniforms {
    vec2 uvStep;
    vec2 uvScale;
    vec2 uvOffset;
    vec2 uvMin;
    vec2 uvMax;
    uint mode;
};
uniform sampler2D source;
in vec2 vTexCoord;
out vec4 fragColor;
vec4 tap(vec2 uv) { return texture(source, clamp(uv, uvMin, uvMax)); }
void main() {
    vec2 uv = clamp(uvOffset + vTexCoord * uvScale, uvMin, uvMax);
    if (mode == 1u) {
        fragColor = 0.25 * (tap(uv + vec2(-uvStep.x, -uvStep.y)) + tap(uv + vec2(uvStep.x, -uvStep.y)) +
                            tap(uv + vec2(-uvStep.x, uvStep.y)) + tap(uv + vec2(uvStep.x, uvStep.y)));
        return;
    }
    vec4 c = tap(uv) * 0.2270270270;
    c += (tap(uv + uvStep * 1.3846153846) + tap(uv - uvStep * 1.3846153846)) * 0.3162162162;
    c += (tap(uv + uvStep * 3.2307692308) + tap(uv - uvStep * 3.2307692308)) * 0.0702702703;
    fragColor = c;
}
)";
}

// Glyph 7 reads floats 42 to 47 of the buffer. A cell whose glyph pair and position are all zero
// counts as empty and collapses to a point, so glyph 0 of page 0 can't be shown at exactly (0,0).
// Pixel 100 on a canvas 400 wide lands at clip x -0.5.
std::string glyphVertexSource() {
    // Glyph records: atlas position, size, origin (six floats each).
    return R"(#version 330 core
layout(location = 0) in vec2 inCorner;
layout(location = 1) in vec4 inCellPosition;
layout(location = 2) in vec2 inCellGlyph;
uniform samplerBuffer glyphInfos;
uniform vec2 canvasSize;
uniform vec2 viewportOffset;
uniform vec2 atlasSize;
uniform vec2 scroll;
out vec3 vAtlas;
vec2 glyphPair(int at) { return vec2(texelFetch(glyphInfos, at).r, texelFetch(glyphInfos, at + 1).r); }
void main() {
    if (inCellGlyph == vec2(0.0) && inCellPosition.xy == vec2(0.0)) {
        gl_Position = vec4(0.0);
        vAtlas = vec3(0.0);
        return;
    }
    int g = int(inCellGlyph.x) * 6;
    vec2 size = glyphPair(g + 2);
    vec2 pixel = inCellPosition.xy + glyphPair(g + 4) + inCorner * size + viewportOffset - scroll;
    // Row 0 of every target is its top row, as clip y -1 is.
    gl_Position = vec4(pixel / canvasSize * 2.0 - 1.0, 0.0, 1.0);
    vAtlas = vec3((glyphPair(g) + inCorner * size) / atlasSize, inCellGlyph.y);
}
)";
}

// Writes the atlas texel as it is, with no tint, clip or premultiply step, so the pages must
// already hold finished colours. The page number is equal at all corners of a cell and survives
// interpolation.
std::string glyphFragmentSource() {
    return R"(#version 330 core
uniform sampler2DArray atlasPages;
in vec3 vAtlas;
out vec4 fragColor;
void main() { fragColor = texture(atlasPages, vAtlas); }
)";
}

} // namespace zr::gl
