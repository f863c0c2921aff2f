/*
 * Simulates an oscilloscope's phosphor on the GPU. renderOffscreen does the work of a frame: it
 * turns display values or XY points into beam data, draws each trace into its own fading
 * accumulation target, composites both through a colour table, and adds bloom and the screen
 * effects. paintForeground then only shows the target that presented names, so renderOffscreen has
 * to run first. Programs are created once, while targets follow the plot's size. When rendering is
 * impossible, paintBackground fills in the plain face colour instead.
 */
#include "zraudio/widgets/plot_layer_phosphor.h"

#include "qk/math/color_spaces.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/platform/renderer_i.h"
#include "zr/runtime/zr_system.h"
#include "zraudio/widgets/phosphor_programs.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr uint32_t kTargetFlags = 0x56;
constexpr uint32_t kTableFlags = 0xA6;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
const char* const kTraceColorNames[2] = {"--zr-scope-trace", "--zr-scope-trace-2"};

uint16_t makeTarget(int w, int h, uint8_t format) {
    RenderTargetSpec spec;
    spec.width = uint16_t(w);
    spec.height = uint16_t(h);
    spec.format = format;
    spec.stencil = false;
    spec.imageFlags = kTargetFlags;
    return ZRSystem::createRenderTarget(spec);
}

// Resetting the handle makes a second release harmless, so the destroy methods can run on members
// that were never created or are already gone.
void release(uint16_t& handle, bool (*destroy)(uint16_t)) {
    if (handle != PlotLayerPhosphor::kNone) destroy(handle);
    handle = PlotLayerPhosphor::kNone;
}

void releaseTexture(uint16_t& handle) {
    if (handle != PlotLayerPhosphor::kNone) ZRSystem::destroyTexture(handle);
    handle = PlotLayerPhosphor::kNone;
}

uint16_t textureOf(uint16_t target) {
    return target == PlotLayerPhosphor::kNone ? PlotLayerPhosphor::kNone : ZRSystem::renderTargetTexture(target);
}

// The image and buffer arrays belong to the caller's initializer lists and live only until that
// call expression ends, so the pointers stored here are good for this one applyPostShader call.
void apply(uint16_t shader, uint16_t target, std::initializer_list<uint16_t> images,
           std::initializer_list<uint16_t> buffers, const void* uniforms, uint16_t uniformSize, uint32_t vertices,
           uint32_t clearColor) {
    PostShaderApply a;
    a.shader = shader;
    a.target = target;
    a.images = images.begin();
    a.imageCount = uint8_t(images.size());
    a.buffers = buffers.begin();
    a.bufferCount = uint8_t(buffers.size());
    a.uniforms = uniforms;
    a.uniformSize = uniformSize;
    a.vertexCount = vertices;
    a.clearColor = clearColor;
    ZRSystem::applyPostShader(a);
}

} // namespace

// Tells renderScreen that the screen pass would change nothing. A new effect must be tested here
// too, or it stays invisible when used alone; faceLight by itself does not count.
bool PlotLayerPhosphor::Screen::neutral() const {
    return face.r() == 0 && face.g() == 0 && face.b() == 0 && vignette <= 0.0f && scanlines <= 0.0f &&
           grain <= 0.0f && glass <= 0.0f && bend <= 0.0f && dust <= 0.0f && !ink;
}

PlotLayerPhosphor::PlotLayerPhosphor() {
    traceGradient[0] = glowGradient(qk::Color(qk::ColorHSVA(0.5f, 1.0f, 1.0f, 1.0f)));
    traceGradient[1] = glowGradient(qk::Color(qk::ColorHSVA(0.3f, 1.0f, 1.0f, 1.0f)));
}

PlotLayerPhosphor::~PlotLayerPhosphor() {
    // The colour table is released separately because destroyPrograms does not cover it.
    releaseTexture(colorTable);
    destroyPrograms();
    destroyTargets();
}

void PlotLayerPhosphor::destroyPrograms() {
    for (uint16_t& shader : shaders) release(shader, ZRSystem::destroyPostShader);
    releaseTexture(emptyTexture);
    release(peakShader, ZRSystem::destroyComputeShader);
    for (uint16_t& buffer : waveformBuffer) release(buffer, ZRSystem::destroyGpuBuffer);
    for (uint16_t& buffer : peakBuffers) release(buffer, ZRSystem::destroyGpuBuffer);
}

void PlotLayerPhosphor::destroyTargets() {
    for (uint16_t* target : {&accumulation[0], &compositeTarget, &accumulation[1], &scratch[0], &scratch[1],
                             &screenTarget})
        release(*target, ZRSystem::destroyRenderTarget);
    // presented is a copy of one of the handles just destroyed, so it must not outlive them.
    presented = kNone;
}

// Runs from black through a paler, hue-shifted middle to the opaque colour. Hue 0.5 at full
// saturation gets a middle of hue 0.6 and saturation 0.8; fmod wraps the hue, so 0.95 becomes
// 0.05.
qk::Gradient PlotLayerPhosphor::glowGradient(qk::Color c) {
    const qk::ColorHSVA hsv(c);
    qk::Color middle(qk::ColorHSVA(std::fmod(hsv.hue + 0.1f, 1.0f), std::max(hsv.saturation - 0.2f, 0.0f), 1.0f, 1.0f));
    qk::Color end = c;
    end.setA(255);
    qk::Gradient g;
    g.addStop(0.0f, qk::Color(kOpaqueBlack), 0.5f);
    g.addStop(0.35f, middle, 0.5f);
    g.addStop(1.0f, end, 0.5f);
    return g;
}

// Halves the value around the centre and shifts it by a quarter of the range. In -1 to 1, the
// first trace's 1 and -1 become 1 and 0, and the second's become 0 and -1, so each keeps to its
// own half.
float PlotLayerPhosphor::stackedValue(float v, int second, qk::RangeT<float> range) {
    const float c = (range.min + range.max) / 2.0f, q = (range.max - range.min) / 4.0f;
    return (v - c) / 2.0f + c + (second ? -q : q);
}

void PlotLayerPhosphor::setTraceGradient(int index, qk::Gradient const& gradient) {
    traceGradient[index & 1] = gradient;
    customGradient[index & 1] = true;
    // Only marks the table as stale; the next renderOffscreen rebuilds it, so a gradient can be
    // set before any GPU resource exists.
    rampDirty = true;
}

qk::Gradient PlotLayerPhosphor::shownTraceGradient(int index) const {
    const int i = index & 1;
    if (customGradient[i] || root == nullptr) return traceGradient[i];
    // A transparent fallback marks the variable as unset, so a style colour with alpha 0 also
    // leads to the default gradient. A gradient set by the caller has already won above.
    const qk::Color css = cssVarColor(*root, kTraceColorNames[i], qk::Color(0x00FFFFFFu));
    return css.a() != 0 ? glowGradient(css) : traceGradient[i];
}

void PlotLayerPhosphor::createPrograms() {
    // Set before anything can fail, so a missing program set or failed compute shader is not
    // retried on every frame.
    resourcesCreated = true;
    const PhosphorProgramSet* set = phosphorPrograms(ZRSystem::shaderLanguage());
    if (set == nullptr) return;
    struct Made {
        Shader handle;
        int entry;
        const char *vertex, *fragment;
        uint8_t textures, buffers;
        uint16_t uniforms;
        uint32_t format;
        uint8_t blend;
    };
    // The columns follow Made. The texture, buffer and uniform sizes must agree with what apply()
    // is later given: 64 bytes for the screen pass and 96 for the others. The format must equal
    // that of the target drawn into: 2 for accumulation and scratch, 1 for the composite and
    // screen targets.
    const Made made[] = {
        {kDecay, 0, "vs_post", "fs_post", 0, 0, 96, 2, 3},   {kTimeTrace, 1, "vs_yt", "fs_post", 0, 1, 96, 2, 2},
        {kXyTrace, 1, "vs_xy", "fs_post", 0, 1, 96, 2, 2},   {kComposite, 2, "vs_post", "fs_post", 3, 1, 96, 1, 0},
        {kAfterglow, 5, "vs_post", "fs_post", 1, 0, 96, 2, 0}, {kBloomH, 4, "vs_post", "fs_blur_h", 1, 0, 96, 1, 0},
        {kBloomV, 4, "vs_post", "fs_blur_v", 1, 0, 96, 1, 2}, {kScreen, 6, "vs_post", "fs_post", 2, 0, 64, 1, 0},
    };
    for (const Made& m : made) {
        PostShaderSpec spec;
        spec.source = set->sources[m.entry];
        spec.sourceLength = uint32_t(std::char_traits<char>::length(spec.source));
        spec.vertexEntry = m.vertex;
        spec.fragmentEntry = m.fragment;
        spec.textureCount = m.textures;
        spec.bufferCount = m.buffers;
        spec.uniformSize = m.uniforms;
        spec.format = m.format;
        spec.blendMode = m.blend;
        spec.bufferStage = m.handle == kTimeTrace || m.handle == kXyTrace ? 1 : 0;
        shaders[m.handle] = ZRSystem::createPostShader(spec);
    }
    ComputeShaderSpec compute;
    // Source 3 is the one the table above leaves out, since it holds the compute program.
    compute.source = set->sources[3];
    compute.sourceLength = uint32_t(std::char_traits<char>::length(compute.source));
    compute.entry = "cs_main";
    compute.textureCount = 1;
    compute.bufferCount = 1;
    peakShader = ZRSystem::createComputeShader(compute);
    if (peakShader == kNone) {
        // Without compute there are no storage buffers for the beam either.
        destroyPrograms();
        return;
    }
    for (uint16_t& buffer : peakBuffers) buffer = ZRSystem::createGpuBuffer(4);
    for (int i = 0; i < 2; ++i) {
        // Capacity counts floats, hence the factor 4 for bytes.
        capacity[i] = 4096;
        waveformBuffer[i] = ZRSystem::createGpuBuffer(capacity[i] * 4);
    }
    loadLut();
}

void PlotLayerPhosphor::ensureResources(int w, int h) {
    if (!resourcesCreated) createPrograms();
    if (w == width && h == height) return;
    // The old targets go first because the assignments below overwrite their handles.
    destroyTargets();
    accumulation[0] = makeTarget(w, h, 2);
    compositeTarget = makeTarget(w, h, 1);
    accumulation[1] = makeTarget(w, h, 2);
    scratch[0] = makeTarget(w, h, 2);
    scratch[1] = makeTarget(w, h, 2);
    screenTarget = makeTarget(w, h, 1);
    presented = compositeTarget;
    width = w;
    height = h;
    // New targets hold no trail yet, so the next frame must wipe them instead of fading whatever
    // they contain.
    needsClear = true;
}

void PlotLayerPhosphor::loadLut() {
    uint8_t pixels[256 * 2 * 4];
    for (int row = 0; row < 2; ++row) {
        const qk::Gradient ramp = shownTraceGradient(row);
        for (int i = 0; i < 256; ++i) {
            const qk::Color c = ramp.colorAt(float(i) / 255.0f);
            const float a = float(c.a()) / 255.0f;
            uint8_t* p = pixels + (row * 256 + i) * 4;
            // Colours are premultiplied and stored opaque: a channel of 200 with alpha 128 becomes
            // 100. Row 0 serves the first trace and row 1 the second.
            p[0] = uint8_t(std::lround(c.r() * a));
            p[1] = uint8_t(std::lround(c.g() * a));
            p[2] = uint8_t(std::lround(c.b() * a));
            p[3] = 255;
        }
    }
    releaseTexture(colorTable);
    colorTable = ZRSystem::createTexture(256, 2, pixels, 1, kTableFlags);
    rampDirty = false;
}

void PlotLayerPhosphor::updatePoints(int columns) {
    if (xyMode || root == nullptr) return;
    const DisplayValues& left = root->displayValues[0];
    const DisplayValues& right = root->displayValues[1];
    const size_t n = std::min(size_t(std::max(columns, 0)), left.size());
    // Modes 3 and 4 show both channels, overlaid or stacked. In the others the second list is
    // emptied, which makes renderOffscreen wipe the second trail.
    const bool twoTraces = channelMode == 3 || channelMode == 4;
    traceValues[0].resize(n);
    traceValues[1].resize(twoTraces ? std::min(n, right.size()) : 0);
    for (size_t i = 0; i < n; ++i) {
        // Each pixel column is reduced to the midpoint of its extremes, so -0.2 and 0.6 give 0.2.
        // A right channel shorter than the left counts as 0 here.
        const float l = (left[i].min + left[i].max) / 2.0f;
        const float r = i < right.size() ? (right[i].min + right[i].max) / 2.0f : 0.0f;
        switch (channelMode) {
        case 1: traceValues[0][i] = r; break;
        case 2: traceValues[0][i] = (l + r) / 2.0f; break;
        case 4: traceValues[0][i] = stackedValue(l, 0, root->valueLimits); break;
        default: traceValues[0][i] = l; break;
        }
        if (i < traceValues[1].size()) traceValues[1][i] = channelMode == 4 ? stackedValue(r, 1, root->valueLimits) : r;
    }
}

void PlotLayerPhosphor::upload(int index, const std::vector<float>& data) {
    if (data.empty()) return;
    if (data.size() > capacity[index] || waveformBuffer[index] == kNone) {
        release(waveformBuffer[index], ZRSystem::destroyGpuBuffer);
        // Spare room keeps a slowly growing waveform from reallocating each time: 5000 floats
        // reserve 7500. The buffer never shrinks.
        capacity[index] = uint32_t(std::ceil(double(data.size()) * 1.5));
        waveformBuffer[index] = ZRSystem::createGpuBuffer(capacity[index] * 4);
    }
    ZRSystem::updateGpuBuffer(waveformBuffer[index], data.data(), uint32_t(data.size() * 4), 0);
}

void PlotLayerPhosphor::uploadWaveform() {
    if (xyMode) {
        upload(0, xyPoints);
        return;
    }
    upload(0, traceValues[0]);
    upload(1, traceValues[1]);
}

void PlotLayerPhosphor::buildUniforms(Uniforms& u, int w, int h, uint32_t n) const {
    double x0, x1, y0, y1;
    if (xyMode) {
        const double m = std::clamp(double(valueLimit), 0.01, 100.0);
        // Widens the longer axis so that both have the same scale and circles stay round. At 800
        // by 400 with a limit of 1, x spans -2 to 2 and y -1 to 1, 200 pixels per unit each.
        const double ax = w > h ? double(w) / h : 1.0, ay = h > w ? double(h) / w : 1.0;
        x0 = -m * ax, x1 = m * ax, y0 = -m * ay, y1 = m * ay;
    } else {
        // At least two samples are assumed so that the span is not zero. Five samples over 400
        // pixels lie 100 apart, the last at 400.
        x0 = 0.0, x1 = double(std::max(n, 2u)) - 1.0;
        y0 = root != nullptr ? root->valueLimits.min : -1.0;
        y1 = root != nullptr ? root->valueLimits.max : 1.0;
    }
    const double xs = x1 - x0 != 0.0 ? x1 - x0 : 1.0, ys = y1 - y0 != 0.0 ? y1 - y0 : 1.0;
    const double sx = w / xs, sy = h / ys;
    u = Uniforms{};
    // The matrix is 3 by 3 with each column padded to four floats, which puts the translation at 8
    // and 9 and the closing 1 at 10.
    u.transform[0] = float(sx);
    u.transform[5] = float(sy);
    u.transform[8] = float(-x0 * sx);
    u.transform[9] = float(-y0 * sy);
    u.transform[10] = 1.0f;
    u.resolution[0] = uint32_t(w);
    u.resolution[1] = uint32_t(h);
    u.beamRadius = std::max(beamWidth / 2.0f, 0.5f);
    u.intensity = intensity;
    u.gamma = std::max(gamma, 0.01f);
    u.numSamples = n;
    const double dt = ZRSystem::getRenderDeltaTime();
    // Uses the same threshold as the clear test in renderOffscreen; below it both decays stay 0. A
    // frame of 0.016 s with a persistence of 0.5 s gives a screenDecay of 0.032, and 800 samples
    // share that as 0.00004 each.
    if (persistence > 1e-6f) {
        u.screenDecay = float(std::max(dt / persistence, 0.0));
        u.decayPerSample = n == 0 ? 0.0f : std::min(u.screenDecay, 0.7f) / float(n);
    }
    u.bloom = std::max(bloom, 0.0f);
    u.bloomSize = std::max(bloomSize, 1.0f);
    u.persistBlur = std::max(persistBlur, 0.0f);
    u.coverage = screen.ink ? 1.0f : 0.0f;
}

void PlotLayerPhosphor::renderTrail(int index, uint16_t shader, uint32_t vertices, const Uniforms& u, bool clear) {
    // A reference on purpose: the swap below exchanges the member handles, and the beam must then
    // land in the new accumulation target.
    uint16_t& acc = accumulation[index];
    if (!clear) {
        if (shaders[kDecay] != kNone && u.screenDecay > 0.0f) apply(shaders[kDecay], acc, {}, {}, &u, 96, 3, 0);
        if (persistBlur > 0.0f && shaders[kAfterglow] != kNone && scratch[index] != kNone) {
            // A pass cannot read the target it writes, so the blurred trail goes to scratch and
            // the two trade places. Any texture handle taken from accumulation before this point
            // would refer to the wrong target.
            apply(shaders[kAfterglow], scratch[index], {textureOf(acc)}, {}, &u, 96, 3, 0);
            std::swap(acc, scratch[index]);
        }
    }
    if (shader == kNone || waveformBuffer[index] == kNone) return;
    // Called even with 0 vertices, because the clear colour travels with this pass; an unused
    // second trace relies on that.
    apply(shader, acc, {}, {waveformBuffer[index]}, &u, 96, vertices, clear ? kOpaqueBlack : 0);
}

void PlotLayerPhosphor::renderPeak(uint16_t buffer) {
    const uint32_t start = autoNormalize ? 1u : 65536u;
    // Rewritten every frame so that no earlier result carries over. Without normalization this
    // fixed value is all that the composite pass reads.
    ZRSystem::updateGpuBuffer(buffer, &start, 4, 0);
    if (!autoNormalize || peakShader == kNone) return;
    // Both traces feed the same buffer, so they share one normalization and keep their relative
    // brightness.
    for (uint16_t acc : accumulation) {
        const uint16_t image = textureOf(acc);
        ComputeDispatch d;
        d.shader = peakShader;
        d.images = &image;
        d.imageCount = 1;
        d.buffers = &buffer;
        d.bufferCount = 1;
        // One group per 16 by 16 tile, rounded up to include the partial edge tile: 1000 pixels
        // need 63 groups.
        d.groups[0] = uint32_t((width + 15) / 16);
        d.groups[1] = uint32_t((height + 15) / 16);
        ZRSystem::dispatchCompute(d);
    }
}

void PlotLayerPhosphor::renderScreen(float dt) {
    // Wrapping keeps the number small, since a float that grew for hours would lose the precision
    // to advance by one frame.
    time = std::fmod(time + dt, 600.0f);
    // Set ahead of the early return, so that a skipped screen pass shows the composite rather than
    // last frame's screen target.
    presented = compositeTarget;
    if (shaders[kScreen] == kNone || screenTarget == kNone || (screen.neutral() && gridTexture == kNone)) return;
    ScreenUniforms s{};
    s.face[0] = screen.face.r() / 255.0f;
    s.face[1] = screen.face.g() / 255.0f;
    s.face[2] = screen.face.b() / 255.0f;
    s.face[3] = std::clamp(screen.faceLight, 0.0f, 1.0f);
    s.resolution[0] = float(width);
    s.resolution[1] = float(height);
    s.time = time;
    s.vignette = std::clamp(screen.vignette, 0.0f, 1.0f);
    s.scanlines = std::clamp(screen.scanlines, 0.0f, 1.0f);
    s.grain = std::clamp(screen.grain, 0.0f, 1.0f);
    s.glass = std::clamp(screen.glass, 0.0f, 1.0f);
    s.dust = std::clamp(screen.dust, 0.0f, 1.0f);
    const float pitch = root != nullptr ? root->dimConv().scaleFloat(3.0f) : 3.0f;
    s.pitch = pitch < 3.0f ? 2.0f : pitch;
    s.bend = std::clamp(screen.bend, 0.0f, 1.0f) * 0.9f;
    s.gridFlip = ZRSystem::renderTargetTextureFlippedY() ? 1.0f : 0.0f;
    s.ink = screen.ink ? 1.0f : 0.0f;
    // The screen program declares two textures, so a single transparent pixel fills the second
    // slot when there is no grid.
    if (emptyTexture == kNone) {
        const uint8_t zero[4] = {0, 0, 0, 0};
        emptyTexture = ZRSystem::createTexture(1, 1, zero, 1, kTableFlags);
    }
    apply(shaders[kScreen], screenTarget, {textureOf(compositeTarget), gridTexture != kNone ? gridTexture : emptyTexture},
          {}, &s, 64, 3, kOpaqueBlack);
    presented = screenTarget;
}

void PlotLayerPhosphor::renderOffscreen() {
    if (root == nullptr) return;
    const qk::RectT<int> rect = root->getPaddingRect();
    if (rect.w < 1 || rect.h < 1) return;
    ensureResources(rect.w, rect.h);
    // canRender is asked only after ensureResources, which creates the programs on the first
    // frame.
    if (accumulation[0] == kNone || !canRender()) return;
    if (rampDirty) loadLut();
    updatePoints(rect.w);
    const uint32_t n = uint32_t(xyMode ? xyPoints.size() / 2 : traceValues[0].size());
    Uniforms u;
    buildUniforms(u, width, height, n);
    uploadWaveform();
    // A frozen plot is wiped and redrawn each frame, so the same beam does not pile up on its own
    // trail.
    const bool clear = persistence <= 1e-6f || frozen || needsClear;
    needsClear = false;
    // Each segment between neighbouring points takes 6 vertices: 5 points make 24, and a single
    // point draws nothing.
    renderTrail(0, shaders[xyMode ? kXyTrace : kTimeTrace], n < 2 ? 0 : 6 * (n - 1), u, clear);
    const uint32_t m = xyMode ? 0 : uint32_t(traceValues[1].size());
    const uint32_t second = m < 2 ? 0 : 6 * (m - 1);
    renderTrail(1, shaders[kTimeTrace], second, u, clear || second == 0);

    // Rotates through three buffers, so this frame's update leaves those of the previous two
    // frames untouched.
    const uint16_t peak = peakBuffers[frameCounter++ % 3];
    if (peak != kNone) renderPeak(peak);
    // The accumulation textures are looked up here, after renderTrail may have swapped the
    // handles.
    apply(shaders[kComposite], compositeTarget, {textureOf(accumulation[0]), textureOf(accumulation[1]), colorTable},
          {peak}, &u, 96, 3, kOpaqueBlack);
    if (bloomEnabled && bloom > 0.0f && shaders[kBloomH] != kNone && shaders[kBloomV] != kNone &&
        screenTarget != kNone) {
        // screenTarget is borrowed for the horizontal blur, and the vertical blur puts the glow
        // back onto the composite. This has to come before renderScreen, which reads the composite
        // and overwrites screenTarget.
        apply(shaders[kBloomH], screenTarget, {textureOf(compositeTarget)}, {}, &u, 96, 3, kOpaqueBlack);
        apply(shaders[kBloomV], compositeTarget, {textureOf(screenTarget)}, {}, &u, 96, 3, 0);
    }
    renderScreen(float(ZRSystem::getRenderDeltaTime()));
}

void PlotLayerPhosphor::paintBackground(DrawList* list, const qk::RectT<int>& rect) {
    // The opposite condition to paintForeground's, so the plain face appears only when there is no
    // rendered image to show.
    if (canRender() || rect.w < 1 || rect.h < 1) return;
    if (screen.face.r() == 0 && screen.face.g() == 0 && screen.face.b() == 0) return;
    qk::Color face = screen.face;
    face.setA(255);
    list->fillQuad(rect, face);
}

void PlotLayerPhosphor::paintForeground(DrawList* list, const qk::RectT<int>& rect) {
    if (rect.w < 1 || rect.h < 1 || !canRender()) return;
    const uint16_t shown = presented != kNone ? presented : compositeTarget;
    // The source rectangle is the target's own size, so if the plot was resized since the last
    // renderOffscreen the image is stretched to fit.
    list->fillQuad(qk::RectT<float>(float(rect.x), float(rect.y), float(rect.w), float(rect.h)),
                   qk::RectT<float>(0.0f, 0.0f, float(width), float(height)), textureOf(shown));
}

} // namespace zr
