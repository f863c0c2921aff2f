#include "zraudio/widgets/spectrogram_program.h"

#include "zraudio/widgets/glsl_post_stage.h"

#include <string>

namespace zr {

namespace {

const char* const kUniforms = R"glsl(
layout(std140, binding = 0) uniform SpectrogramUniform {
    float v0;
    float winFrac;
    float vmin;
    float vrange;
    float tilt;
    float encFloor;
    float encRange;
    float stereo;
    float direction;
    float pad0;
    float pad1;
    float pad2;
};
layout(binding = 0) uniform sampler2D u_ring;
layout(binding = 1) uniform sampler2D u_colormap;
)glsl";

const char* const kFragment = R"glsl(
#ifdef ZR_FRAGMENT
out vec4 o_color;

// A level from its high and low bytes, in dB.
float decibels(vec2 bytes) {
    return encFloor + (bytes.x * 65280.0 + bytes.y * 255.0) / 65535.0 * encRange;
}

// Both levels at a ring position, blended between the two nearest rows with
// the oldest row following the newest one.
vec2 ringLevels(float row, float x) {
    float rows = float(textureSize(u_ring, 0).y);
    float r = row * rows - 0.5;
    float r0 = floor(r);
    float a = mod(r0, rows), b = mod(r0 + 1.0, rows);
    vec4 p = mix(texture(u_ring, vec2(x, (a + 0.5) / rows)), texture(u_ring, vec2(x, (b + 0.5) / rows)), r - r0);
    return vec2(decibels(p.rg), decibels(p.ba));
}

vec3 scale(float level) { return texture(u_colormap, vec2(level, 0.5)).rgb; }

void fs_post() {
    // uv from the top left corner of the picture.
    vec2 uv = vec2(v_uv.x, 1.0 - v_uv.y);
    float tWin, fNorm;
    if (direction < 0.5) { tWin = uv.x; fNorm = 1.0 - uv.y; }
    else if (direction < 1.5) { tWin = 1.0 - uv.x; fNorm = 1.0 - uv.y; }
    else if (direction < 2.5) { tWin = 1.0 - uv.y; fNorm = uv.x; }
    else { tWin = uv.y; fNorm = uv.x; }
    vec2 db = ringLevels(fract(v0 + tWin * winFrac), fNorm) + tilt * fNorm;
    vec2 level = clamp((db - vmin) / max(vrange, 0.001), 0.0, 1.0);
    vec3 color;
    if (stereo > 0.5) color = min(scale(level.x) + scale(level.y).bgr, vec3(1.0));
    else color = scale(max(level.x, level.y));
    o_color = vec4(color, 1.0);
}
#endif
)glsl";

} // namespace

const char* spectrogramProgram(int shaderLanguage) {
    if (shaderLanguage != 4) return nullptr;
    static const std::string text = std::string(kUniforms) + kGlslFullScreenTriangle + kFragment;
    return text.c_str();
}

} // namespace zr
