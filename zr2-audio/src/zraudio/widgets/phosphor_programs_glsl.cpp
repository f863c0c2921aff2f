/*
 * Holds the shader texts of the phosphor trace and joins them into seven complete programs on
 * first use. The beam program draws sample segments into a trace texture, the peak program
 * measures an image's maximum, and the composite divides by a peak of the same format and colours
 * two traces through a ramp. Decay, afterglow and bloom fade and soften, and the screen program
 * adds the face, grid and glass around the picture. Joined sets the order of the pieces, which
 * matters because GLSL needs a name declared before its use.
 */
#include "zraudio/widgets/phosphor_programs.h"

#include "zraudio/widgets/glsl_post_stage.h"

#include <string>

// GLSL 4.30 core. The renderer compiles each text once per stage with
// ZR_VERTEX, ZR_FRAGMENT or ZR_COMPUTE defined and the entry renamed to
// main. Bindings: the uniform block at 0, textures at units 0.., a draw's
// storage buffers from binding 1, a dispatch's images and buffers from 0.

namespace zr {

namespace {

// The block has no instance name, so its members are globals in each program that includes it.
// Under std140 the mat3 fills 48 bytes, one 16-byte slot per column; resolution follows at 48,
// beam_radius at 56, and coverage ends the block at 96. Data uploaded to it must follow the same
// order and padding.
const char* const kViewport = R"glsl(
layout(std140, binding = 0) uniform ViewportUniform {
    mat3 transform;
    uvec2 resolution;
    float beam_radius;
    float intensity;
    float gamma;
    float decay_per_sample;
    uint num_samples;
    float screen_decay;
    float bloom;
    float bloom_size;
    float persist_blur;
    float coverage;
};
)glsl";

// Writes black with the fade factor in alpha and reads no texture, so the old trace can only be
// dimmed through the draw's blending. A screen_decay of 0.7 gives a factor of about 0.5.
const char* const kDecayBody = R"glsl(
#ifdef ZR_FRAGMENT
out vec4 o_color;
void fs_post() { o_color = vec4(0.0, 0.0, 0.0, exp(-screen_decay)); }
#endif
)glsl";

// Each segment is two triangles, six vertices, widened by beam_radius on both sides and past both
// ends. Segment k reads samples k and k + 1, so n samples allow n - 1 segments. Lengths are in
// beam radii, and a segment of 0.01 or less becomes a dot with a fixed direction, which avoids
// dividing by zero. Brightness falls with length, so a fast beam is dimmer: length 8 gets half the
// light of length 4 at its middle. v_decay grows with age and reaches 0 at the last sample.
const char* const kBeam = R"glsl(
#ifdef ZR_VERTEX
layout(std430, binding = 1) readonly buffer Points { float points[]; };
out vec2 v_local;
out float v_len;
out float v_decay;
const int kCorner[6] = int[6](0, 1, 2, 2, 1, 3);
void beam(vec2 a, vec2 b, int v, int k) {
    vec2 p0 = (transform * vec3(a, 1.0)).xy;
    vec2 p1 = (transform * vec3(b, 1.0)).xy;
    vec2 d = (p1 - p0) / beam_radius;
    float len = length(d);
    if (len > 0.01) d /= len;
    else { d = vec2(1.0, 0.0); len = 0.0; }
    vec2 n = vec2(-d.y, d.x);
    int corner = kCorner[v % 6];
    bool atEnd = corner >= 2;
    float along = atEnd ? 1.0 : -1.0;
    float side = (corner == 0 || corner == 2) ? -1.0 : 1.0;
    vec2 pixel = (atEnd ? p1 : p0) + (along * d + side * n) * beam_radius;
    gl_Position = vec4(pixel / vec2(resolution) * 2.0 - 1.0, 0.0, 1.0);
    float u = atEnd ? len + 1.0 : -1.0;
    v_local = vec2(u, side);
    v_len = len;
    float s = float(k) + (len > 0.01 ? u / len : 0.0);
    v_decay = decay_per_sample * (float(num_samples) - 1.0 - s);
}
void vs_yt() {
    int v = gl_VertexID, k = v / 6;
    beam(vec2(float(k), points[k]), vec2(float(k + 1), points[k + 1]), v, k);
}
void vs_xy() {
    int v = gl_VertexID, k = v / 6;
    beam(vec2(points[2 * k], points[2 * k + 1]), vec2(points[2 * k + 2], points[2 * k + 3]), v, k);
}
#else
in vec2 v_local;
in float v_len;
in float v_decay;
out vec4 o_color;
float bell(float x) { return smoothstep(1.6, 0.0, abs(x)); }
float softStep(float x) { return 2.0 * smoothstep(-2.0, 2.0, x) - 1.0; }
void fs_post() {
    const float sigma = 0.25;
    float value;
    if (v_len / sigma < 0.01) {
        value = bell(length(v_local) / sigma);
    } else {
        value = 0.88622692545275801365 * sigma / v_len *
                (softStep(v_local.x / sigma) - softStep((v_local.x - v_len) / sigma)) * bell(v_local.y / sigma);
    }
    o_color = vec4(value * exp(-v_decay), 0.0, 0.0, 1.0);
}
#endif
)glsl";

// peak is fixed point with 65536 for 1.0, and the small floor prevents a division by zero. With a
// peak of 32768, a trace value of 0.25 at intensity 1 and gamma 1 becomes 0.5. The two traces look
// up the ramp at a quarter and three quarters of its height and their colours are added. With
// coverage on, alpha follows the brighter trace and is full from 0.5 up; otherwise the result is
// opaque.
const char* const kCompositeBody = R"glsl(
#ifdef ZR_FRAGMENT
layout(binding = 0) uniform sampler2D u_trace0;
layout(binding = 1) uniform sampler2D u_trace1;
layout(binding = 2) uniform sampler2D u_ramp;
layout(std430, binding = 1) readonly buffer Peak { uint peak; };
out vec4 o_color;
void fs_post() {
    float p = max(float(peak) / 65536.0, 0.000001);
    float i0 = pow(texture(u_trace0, v_uv).r * intensity / p, gamma);
    float i1 = pow(texture(u_trace1, v_uv).r * intensity / p, gamma);
    vec3 c = texture(u_ramp, vec2(i0, 0.25)).rgb + texture(u_ramp, vec2(i1, 0.75)).rgb;
    float alpha = coverage > 0.5 ? clamp(2.0 * max(i0, i1), 0.0, 1.0) : 1.0;
    o_color = vec4(c, alpha);
}
#endif
)glsl";

// Each work group finds its own maximum in shared memory and touches the buffer once. Shared
// variables start undefined, so invocation 0 sets s_max and the first barrier holds the others
// until then; the second waits for all pixels. The bounds test covers groups that overhang the
// image. The largest half float, 65504, times 65536 still fits a uint. peak only rises here, so it
// has to be reset outside the shader before a lower maximum can show.
const char* const kPeak = R"glsl(
layout(r16f, binding = 0) uniform readonly image2D u_image;
layout(std430, binding = 0) buffer Peak { uint peak; };
shared uint s_max;
void cs_main() {
    if (gl_LocalInvocationIndex == 0u) s_max = 1u;
    barrier();
    ivec2 at = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(u_image);
    if (at.x < size.x && at.y < size.y) atomicMax(s_max, uint(imageLoad(u_image, at).r * 65536.0));
    barrier();
    if (gl_LocalInvocationIndex == 0u) atomicMax(peak, s_max);
}
)glsl";

// A Gaussian blur split into a horizontal and a vertical pass, each with 24 taps per side. The
// taps reach bloom_size pixels, about three sigma: size 48 gives a spacing of 2 and a sigma of 16.
// Dividing by the summed weights keeps the brightness. Only the vertical pass multiplies by bloom,
// so the strength applies once, and it writes alpha 0.
const char* const kBloomBody = R"glsl(
#ifdef ZR_FRAGMENT
layout(binding = 0) uniform sampler2D u_source;
out vec4 o_color;
vec4 blur(vec2 texel) {
    float sigma = max(0.3333 * bloom_size, 0.5);
    float spacing = max(bloom_size / 24.0, 0.5);
    vec4 sum = texture(u_source, v_uv);
    float weights = 1.0;
    for (int i = 1; i <= 24; ++i) {
        float x = float(i) * spacing;
        float w = exp(-(x * x) / (2.0 * sigma * sigma));
        sum += w * (texture(u_source, v_uv + texel * x) + texture(u_source, v_uv - texel * x));
        weights += 2.0 * w;
    }
    return sum / weights;
}
void fs_blur_h() { o_color = blur(vec2(1.0 / float(resolution.x), 0.0)); }
void fs_blur_v() { o_color = vec4(blur(vec2(0.0, 1.0 / float(resolution.y))).rgb * bloom, 0.0); }
#endif
)glsl";

// A 5 by 5 Gaussian over the red channel, with taps persist_blur pixels apart. At 0 or below, all
// taps fall on the same point and the pass is a plain copy.
const char* const kAfterglowBody = R"glsl(
#ifdef ZR_FRAGMENT
layout(binding = 0) uniform sampler2D u_source;
out vec4 o_color;
void fs_post() {
    vec2 texel = 1.0 / vec2(resolution);
    float sum = 0.0, weights = 0.0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            vec2 o = vec2(float(i - 2), float(j - 2));
            float w = exp(-0.5 * dot(o, o));
            sum += w * texture(u_source, v_uv + o * max(persist_blur, 0.0) * texel).r;
            weights += w;
        }
    o_color = vec4(sum / weights, 0.0, 0.0, 1.0);
}
#endif
)glsl";

// Takes binding 0 in place of ViewportUniform. Both declare a global named resolution, so one
// program cannot include the two. Under std140 face fills the first 16 bytes, resolution the next
// 8, and the remaining floats pack tightly up to 64.
const char* const kScreenUniform = R"glsl(
layout(std140, binding = 0) uniform ScreenUniform {
    vec4 face;
    vec2 resolution;
    float time;
    float vignette;
    float scanlines;
    float pitch;
    float grain;
    float glass;
    float grid_flip;
    float bend;
    float dust;
    float ink;
};
)glsl";

// Bending leaves the middle of each edge in place and pushes the corners outside, where the
// picture is cut off. r2 is 1 in the corners at any aspect ratio. With ink on, the beam covers the
// face by its alpha; otherwise its light is added. The scanline mask averages 1 over three pixel
// columns, so it tints without dimming. Dust sits in 28-pixel cells, and its centre keeps radius
// plus 1 from the cell's sides, so a pixel needs to check only its own cell. Dust ignores time and
// stays put, while the grain changes with it.
const char* const kScreenBody = R"glsl(
#ifdef ZR_FRAGMENT
layout(binding = 0) uniform sampler2D u_beam;
layout(binding = 1) uniform sampler2D u_grid;
out vec4 o_color;
float hash(vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }
void fs_post() {
    vec2 c = v_uv - 0.5;
    vec2 p = c * (1.0 + bend * dot(c, c)) / (1.0 + bend / 4.0) + 0.5;
    float edge = min(min(p.x, 1.0 - p.x), min(p.y, 1.0 - p.y));
    float clipFactor = bend > 0.0 ? smoothstep(0.0, 0.015, edge) : 1.0;
    vec2 q = clamp(p, 0.0, 1.0);
    vec4 beamColor = texture(u_beam, q) * clipFactor;
    vec4 grid = texture(u_grid, vec2(q.x, grid_flip > 0.5 ? 1.0 - q.y : q.y)) * clipFactor;
    float aspect = resolution.x / max(resolution.y, 1.0);
    vec2 ca = vec2(c.x * aspect, c.y);
    float r2 = dot(ca, ca) / (0.25 * (aspect * aspect + 1.0));
    vec3 lit = face.rgb * (1.0 + face.a * 2.0 * (1.0 - r2));
    vec3 faceColor = lit * (1.0 - grid.a) + grid.rgb;
    vec3 color = ink > 0.5 ? mix(min(faceColor, vec3(1.0)), beamColor.rgb, beamColor.a) : faceColor + beamColor.rgb;
    if (scanlines > 0.0) {
        float dy = fract(v_uv.y * resolution.y / max(pitch, 1.0)) - 0.5;
        float l = clamp(max(color.r, max(color.g, color.b)), 0.0, 1.0);
        float sigma = mix(0.16, 0.38, sqrt(l));
        float profile = exp(-dy * dy / (2.0 * sigma * sigma)) / (sigma * 2.5066283);
        vec3 mask = vec3(0.7);
        mask[int(mod(floor(v_uv.x * resolution.x), 3.0))] = 1.6;
        color = mix(color, color * profile * mask, scanlines);
    }
    color *= 1.0 - vignette * smoothstep(0.15, 1.0, r2);
    if (bend > 0.0) color *= 0.4 + 0.6 * smoothstep(-0.06, 0.03, edge);
    vec2 d = (v_uv - vec2(0.22, 0.12)) * vec2(1.2, 2.0);
    float reflection = exp(-4.0 * dot(d, d));
    float rim = smoothstep(0.55, 1.0, r2) * (0.4 + bend);
    color += (0.07 * reflection + 0.025 * rim + 0.012) * glass;
    float n = hash(floor(v_uv * resolution) + vec2(fract(time * 7.13) * 911.0, fract(time * 3.71) * 577.0)) - 0.5;
    color += n * grain * 0.18;
    vec2 x = p * resolution;
    vec2 cell = floor(x / 28.0);
    float fleck = 0.0, smudge = 0.0;
    if (hash(cell + vec2(3.1, 7.7)) <= dust * 0.35) {
        float r = 0.8 + 4.0 * hash(cell + vec2(11.0, 1.3)) * hash(cell + vec2(5.5, 9.1));
        vec2 centre = cell * 28.0 + vec2(r + 1.0) +
                      (28.0 - 2.0 * r - 2.0) * vec2(hash(cell + vec2(1.7, 4.2)), hash(cell + vec2(8.3, 2.9)));
        float f = 1.0 - smoothstep(0.0, r, distance(x, centre));
        if (hash(cell + vec2(6.6, 0.4)) >= 0.8) fleck = f;
        else smudge = f;
    }
    color = color * (1.0 - 0.55 * smudge) + 0.12 * fleck;
    o_color = vec4(max(color, vec3(0.0)), 1.0);
}
#endif
)glsl";

// Each program as one text: its uniform block, the full-screen vertex
// stage where it uses one, then its own stages.
struct Joined {
    std::string texts[PhosphorProgramSet::kCount];
    // These point into texts of the same object, so a copied Joined would still refer to the
    // original's strings.
    const char* pointers[PhosphorProgramSet::kCount];
    Joined() {
        texts[0] = std::string(kViewport) + kGlslFullScreenTriangle + kDecayBody;
        // The beam brings its own vertex stages, so the full-screen triangle is left out here.
        texts[1] = std::string(kViewport) + kBeam;
        texts[2] = std::string(kViewport) + kGlslFullScreenTriangle + kCompositeBody;
        // The compute program uses no uniform block, and its image and buffer each take binding 0
        // of their own kind.
        texts[3] = kPeak;
        texts[4] = std::string(kViewport) + kGlslFullScreenTriangle + kBloomBody;
        texts[5] = std::string(kViewport) + kGlslFullScreenTriangle + kAfterglowBody;
        texts[6] = std::string(kScreenUniform) + kGlslFullScreenTriangle + kScreenBody;
        // Taken only once the texts are final, since assigning to a string may move its
        // characters.
        for (int i = 0; i < PhosphorProgramSet::kCount; ++i) pointers[i] = texts[i].c_str();
    }
};

} // namespace

const PhosphorProgramSet* phosphorPrograms(int shaderLanguage) {
    if (shaderLanguage != 4) return nullptr;
    // Built on the first call for language 4 and kept until the program exits, so callers get the
    // same set each time and must not free it.
    static const Joined joined;
    static const PhosphorProgramSet set{joined.pointers};
    return &set;
}

} // namespace zr
