/*
 * Paints a fixed set of test scenes into a vector graphics context, either straight away or by way
 * of a command list, and turns the result into numbers that can be compared. A scene sees only the
 * Painter interface, so the same lambda drives both painters. The draw functions run it against a
 * ContextFixture and return a CapturedFrame, which signature flattens into one vector. The
 * comparison holds only while both painters forward each call with equal arguments, so a change to
 * one needs the same change in the other.
 */
#include "replay_scenes.h"

#include <cmath>

namespace vgtest {

namespace {

// Fill flags are combined with |, while stroke antialiasing goes in as the third argument of
// StrokeFlags::make, so each kind has its own constant.
constexpr uint32_t kAA = vg::FillFlags::AntiAliased;
constexpr uint32_t kStrokeAA = vg::StrokeFlags::AntiAliased;

// Forwards each call to the context function that takes no list. It holds just the context pointer
// and does not own it, so the context must outlive the painter.
class ImmediatePainter : public Painter {
public:
    explicit ImmediatePainter(vg::Context* c) : ctx(c) {}
    void beginPath() override { vg::beginPath(ctx); }
    void moveTo(float x, float y) override { vg::moveTo(ctx, x, y); }
    void lineTo(float x, float y) override { vg::lineTo(ctx, x, y); }
    void cubicTo(float a, float b, float c, float d, float x, float y) override { vg::cubicTo(ctx, a, b, c, d, x, y); }
    void rect(float x, float y, float w, float h) override { vg::rect(ctx, x, y, w, h); }
    void roundedRect(float x, float y, float w, float h, float r) override { vg::roundedRect(ctx, x, y, w, h, r); }
    void circle(float cx, float cy, float r) override { vg::circle(ctx, cx, cy, r); }
    void polyline(const float* xy, uint32_t n) override { vg::polyline(ctx, xy, n); }
    void closePath() override { vg::closePath(ctx); }
    void fill(uint32_t color, uint32_t flags) override { vg::fillPath(ctx, color, flags); }
    void fillInstanced(uint32_t color, uint32_t flags, const float* offsets, uint32_t n) override {
        vg::fillPathInstanced(ctx, color, flags, offsets, n);
    }
    void fill(vg::GradientHandle g, uint32_t flags) override { vg::fillPath(ctx, g, flags); }
    void stroke(uint32_t color, float width, uint32_t flags) override { vg::strokePath(ctx, color, width, flags); }
    void stroke(vg::GradientHandle g, float width, uint32_t flags) override { vg::strokePath(ctx, g, width, flags); }
    void strokeDashed(uint32_t color, float width, uint32_t flags, const vg::DashParameters& d) override {
        vg::strokePathDashed(ctx, color, width, flags, d);
    }
    vg::GradientHandle linearGradient(float sx, float sy, float ex, float ey, uint32_t a, uint32_t b) override {
        return vg::createLinearGradient(ctx, sx, sy, ex, ey, a, b);
    }
    vg::GradientHandle radialGradient(float cx, float cy, float r0, float r1, uint32_t a, uint32_t b) override {
        return vg::createRadialGradient(ctx, cx, cy, r0, r1, a, b);
    }
    void pushState() override { vg::pushState(ctx); }
    void popState() override { vg::popState(ctx); }
    void translate(float x, float y) override { vg::transformTranslate(ctx, x, y); }
    void scale(float x, float y) override { vg::transformScale(ctx, x, y); }
    void rotate(float a) override { vg::transformRotate(ctx, a); }
    void setScissor(float x, float y, float w, float h) override { vg::setScissor(ctx, x, y, w, h); }
    void intersectScissor(float x, float y, float w, float h) override { vg::intersectScissor(ctx, x, y, w, h); }
    void globalAlpha(float a) override { vg::setGlobalAlpha(ctx, a); }
    void beginClip(vg::ClipRule rule) override { vg::beginClip(ctx, rule); }
    void endClip() override { vg::endClip(ctx); }
    void boxShadow(float x, float y, float w, float h, float r, float blur, uint32_t color) override {
        // The trailing false and zeros are fixed here because the interface does not expose them.
        // RecordingPainter has to pass the same values, or the shadow scene would compare two
        // different shadows.
        vg::boxShadow(ctx, x, y, w, h, r, blur, color, false, 0, 0, 0, 0, 0);
    }
    void waveform(const float* s, uint32_t n, float x0, float dx, uint32_t a, uint32_t b, bool aa) override {
        vg::waveform(ctx, s, n, x0, dx, a, b, aa);
    }
    void triList(const float* xy, uint32_t nv, const uint32_t* colors, uint32_t nc, const uint16_t* idx,
                 uint32_t ni) override {
        // No image is passed, so the triangles get their look from the colors array alone.
        vg::indexedTriList(ctx, xy, nullptr, nv, colors, nc, idx, ni, vg::kInvalidImage);
    }

private:
    vg::Context* ctx;
};

// Forwards each call to the cl function that appends to one command list. The destructor leaves
// the list alone, which lets recordScene return the handle after its painter is gone.
class RecordingPainter : public Painter {
public:
    RecordingPainter(vg::Context* c, vg::CommandListHandle list) : ctx(c), h(list) {}
    void beginPath() override { vg::clBeginPath(ctx, h); }
    void moveTo(float x, float y) override { vg::clMoveTo(ctx, h, x, y); }
    void lineTo(float x, float y) override { vg::clLineTo(ctx, h, x, y); }
    void cubicTo(float a, float b, float c, float d, float x, float y) override {
        vg::clCubicTo(ctx, h, a, b, c, d, x, y);
    }
    // The height is called hh because a parameter named h would hide the list handle h, which the
    // call needs as well.
    void rect(float x, float y, float w, float hh) override { vg::clRect(ctx, h, x, y, w, hh); }
    void roundedRect(float x, float y, float w, float hh, float r) override {
        vg::clRoundedRect(ctx, h, x, y, w, hh, r);
    }
    void circle(float cx, float cy, float r) override { vg::clCircle(ctx, h, cx, cy, r); }
    void polyline(const float* xy, uint32_t n) override { vg::clPolyline(ctx, h, xy, n); }
    void closePath() override { vg::clClosePath(ctx, h); }
    void fill(uint32_t color, uint32_t flags) override { vg::clFillPath(ctx, h, color, flags); }
    void fillInstanced(uint32_t color, uint32_t flags, const float* offsets, uint32_t n) override {
        vg::clFillPathInstanced(ctx, h, color, flags, offsets, n);
    }
    void fill(vg::GradientHandle g, uint32_t flags) override { vg::clFillPath(ctx, h, g, flags); }
    void stroke(uint32_t color, float width, uint32_t flags) override {
        vg::clStrokePath(ctx, h, color, width, flags);
    }
    void stroke(vg::GradientHandle g, float width, uint32_t flags) override {
        vg::clStrokePath(ctx, h, g, width, flags);
    }
    void strokeDashed(uint32_t color, float width, uint32_t flags, const vg::DashParameters& d) override {
        vg::clStrokePathDashed(ctx, h, color, width, flags, d);
    }
    vg::GradientHandle linearGradient(float sx, float sy, float ex, float ey, uint32_t a, uint32_t b) override {
        // The handle is created through the list, so it belongs with the fill and stroke calls of
        // this same painter and should not be mixed with handles made directly on the context.
        return vg::clCreateLinearGradient(ctx, h, sx, sy, ex, ey, a, b);
    }
    vg::GradientHandle radialGradient(float cx, float cy, float r0, float r1, uint32_t a, uint32_t b) override {
        return vg::clCreateRadialGradient(ctx, h, cx, cy, r0, r1, a, b);
    }
    void pushState() override { vg::clPushState(ctx, h); }
    void popState() override { vg::clPopState(ctx, h); }
    void translate(float x, float y) override { vg::clTransformTranslate(ctx, h, x, y); }
    void scale(float x, float y) override { vg::clTransformScale(ctx, h, x, y); }
    void rotate(float a) override { vg::clTransformRotate(ctx, h, a); }
    void setScissor(float x, float y, float w, float hh) override { vg::clSetScissor(ctx, h, x, y, w, hh); }
    void intersectScissor(float x, float y, float w, float hh) override {
        vg::clIntersectScissor(ctx, h, x, y, w, hh);
    }
    void globalAlpha(float a) override { vg::clGlobalAlphaSet(ctx, h, a); }
    void beginClip(vg::ClipRule rule) override { vg::clBeginClip(ctx, h, rule); }
    void endClip() override { vg::clEndClip(ctx, h); }
    void boxShadow(float x, float y, float w, float hh, float r, float blur, uint32_t color) override {
        vg::clBoxShadow(ctx, h, x, y, w, hh, r, blur, color, false, 0, 0, 0, 0, 0);
    }
    void waveform(const float* s, uint32_t n, float x0, float dx, uint32_t a, uint32_t b, bool aa) override {
        vg::clWaveform(ctx, h, s, n, x0, dx, a, b, aa);
    }
    void triList(const float* xy, uint32_t nv, const uint32_t* colors, uint32_t nc, const uint16_t* idx,
                 uint32_t ni) override {
        vg::clIndexedTriList(ctx, h, xy, nullptr, nv, colors, nc, idx, ni, vg::kInvalidImage);
    }

private:
    vg::Context* ctx;
    vg::CommandListHandle h;
};

// Builds a closed five-pointed star as the current path but does not paint it, so the caller
// chooses the fill. The first vertex must be a moveTo, since the path has just been restarted.
void star(Painter& p, float cx, float cy, float r) {
    p.beginPath();
    for (int i = 0; i < 10; ++i) {
        const float a = float(i) * 0.6283185f;
        // Even vertices are tips and odd ones notches, a tenth of a turn apart. With r = 40 the
        // radii alternate between 40 and 16.
        const float rr = (i % 2 == 0) ? r : r * 0.4f;
        if (i == 0) {
            p.moveTo(cx + rr * std::cos(a), cy + rr * std::sin(a));
        } else {
            p.lineTo(cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
    }
    p.closePath();
}

} // namespace

// The table is built on the first call and lives until the program ends, so references to its
// scenes stay valid. The lambdas capture nothing, which lets a scene be painted repeatedly, by
// either painter, with the same calls.
const std::vector<Scene>& replayScenes() {
    static const std::vector<Scene> scenes = {
        {"filled and stroked shapes",
         [](Painter& p) {
             p.beginPath();
             p.roundedRect(10, 10, 80, 40, 6);
             p.fill(vg::rgba(200, 30, 30, 255), kAA);
             // There is no beginPath since the fill, so this outlines the same rounded rectangle
             // and covers reuse of one path by two paint calls.
             p.stroke(vg::rgba(0, 0, 0, 255), 2, vg::StrokeFlags::make(1, 1, kStrokeAA));
             p.beginPath();
             p.circle(120, 60, 25);
             p.fill(vg::rgba(30, 200, 30, 128), 0);
             star(p, 60, 130, 40);
             // The notches make the star non-convex, hence the Concave flag.
             p.fill(vg::rgba(30, 30, 200, 255), vg::FillFlags::Concave | kAA);
         }},
        {"state, transforms and alpha",
         [](Painter& p) {
             p.pushState();
             p.translate(100, 100);
             p.rotate(0.5f);
             p.scale(1.5f, 0.75f);
             p.globalAlpha(0.5f);
             p.beginPath();
             // The rectangle is centred on the local origin, so rotation and scaling act about its
             // middle.
             p.rect(-20, -20, 40, 40);
             p.fill(vg::rgba(255, 0, 255, 255), kAA);
             p.popState();
             // The curve is given in plain scene coordinates, so it has to come after popState has
             // ended the transformed part.
             p.beginPath();
             p.moveTo(5, 190);
             p.cubicTo(50, 100, 150, 250, 195, 150);
             p.stroke(vg::rgba(20, 20, 20, 255), 0.5f, vg::StrokeFlags::make(0, 0, kStrokeAA));
         }},
        {"gradients, dashes and shadows",
         [](Painter& p) {
             // Handles come from the painter that later uses them, never from the context
             // directly, so the scene works in both modes. This gradient runs from x = 0 to 100
             // while the rectangle filled with it spans 10 to 110, so the last 10 units lie past
             // its end.
             const vg::GradientHandle lin = p.linearGradient(0, 0, 100, 0, 0xFF0000FFu, 0xFFFF0000u);
             const vg::GradientHandle rad = p.radialGradient(100, 100, 5, 50, 0xFFFFFFFFu, 0x00000000u);
             p.boxShadow(20, 120, 60, 40, 4, 8, vg::rgba(0, 0, 0, 160));
             p.beginPath();
             p.rect(10, 10, 100, 50);
             p.fill(lin, kAA);
             p.beginPath();
             p.circle(100, 100, 50);
             // A width of 6 on radius 50 covers radii 47 to 53, so the stroke straddles the
             // gradient's outer radius of 50.
             p.stroke(rad, 6, vg::StrokeFlags::make(2, 0));
             p.beginPath();
             p.moveTo(10, 180);
             p.lineTo(190, 180);
             p.strokeDashed(vg::rgba(0, 0, 255, 255), 3, vg::StrokeFlags::make(0, 0),
                            vg::DashParameters{8.0f, 0.5f, 1.0f});
         }},
        {"scissor, clip paths, instances and raw geometry",
         [](Painter& p) {
             p.setScissor(0, 0, 150, 150);
             // Intersecting 0 to 150 with 20 to 220 leaves 20 to 150 on both axes, so neither
             // rectangle alone gives the result.
             p.intersectScissor(20, 20, 200, 200);
             p.beginClip(vg::ClipRule::In);
             p.beginPath();
             p.circle(80, 80, 60);
             // Being issued between beginClip and endClip, this fill supplies the clip shape.
             p.fill(0xFFFFFFFFu, 0);
             p.endClip();
             // Three x, y pairs, and the count passed below is of pairs. The 20 to 40 square is
             // repeated at x = 50 and at x = 80, the last copy 10 further along y. Like the other
             // arrays here it is local to the lambda, while a recorded list is submitted after the
             // lambda returns, so recording must not keep just the pointer.
             const float offsets[6] = {0, 0, 30, 0, 60, 10};
             p.beginPath();
             p.rect(20, 20, 20, 20);
             p.fillInstanced(vg::rgba(10, 100, 10, 255), 0, offsets, 3);
             // Ten floats go with a count of 5, two values for each step.
             const float samples[10] = {50, 60, 45, 70, 40, 72, 48, 66, 52, 61};
             p.waveform(samples, 5, 30, 10, 0xFF00FF00u, 0xFF0000FFu, true);
             const float tri[6] = {100, 100, 140, 100, 120, 140};
             const uint32_t colors[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
             const uint16_t indices[3] = {0, 1, 2};
             p.triList(tri, 3, colors, 3, indices, 3);
             const float zig[8] = {10, 190, 40, 160, 70, 190, 100, 160};
             p.beginPath();
             p.polyline(zig, 4);
             p.stroke(vg::rgba(90, 0, 0, 255), 4, vg::StrokeFlags::make(2, 2, kStrokeAA));
         }},
    };
    return scenes;
}

vg::CommandListHandle recordScene(vg::Context* ctx, const Scene& scene, uint32_t flags) {
    const vg::CommandListHandle list = vg::createCommandList(ctx, flags);
    RecordingPainter painter(ctx, list);
    scene.paint(painter);
    return list;
}

CapturedFrame drawImmediately(ContextFixture& f, const Scene& scene) {
    f.begin();
    ImmediatePainter painter(f.ctx);
    scene.paint(painter);
    return f.end();
}

// Recording is finished before the frame begins, so the frame itself contains only the submission.
// The list is destroyed after end() has returned, which keeps it alive for all work done while the
// frame is completed.
CapturedFrame drawRecorded(ContextFixture& f, const Scene& scene, uint32_t listFlags) {
    const vg::CommandListHandle list = recordScene(f.ctx, scene, listFlags);
    f.begin();
    vg::submitCommandList(f.ctx, list);
    CapturedFrame frame = f.end();
    vg::destroyCommandList(f.ctx, list);
    return frame;
}

namespace {

// Appends 15 fixed numbers, then the scissor, then 5 numbers per index, or 6 if the buffer has
// floats. Buffer index, first vertex and first index are used for lookup but not written, so equal
// geometry stored at different places gives equal output.
void appendCommand(std::vector<double>& out, const CapturedFrame& frame, const vg::DrawCommand& c) {
    out.insert(out.end(), {double(c.type), double(c.clipRule), double(c.firstClipCommand), double(c.numClipCommands),
                           double(c.numVertices), double(c.numIndices), double(c.handle), double(c.imageFlags),
                           double(c.roundedRectClip), double(c.compositeState.srcRGB),
                           double(c.compositeState.dstRGB), double(c.compositeState.flags), c.dash.length,
                           c.dash.ratio, c.dash.offset});
    for (uint16_t s : c.scissor)
        out.push_back(s);
    // A command without a captured vertex buffer still contributes its fields and scissor, but has
    // no vertices to read.
    if (c.vertexBufferIndex >= frame.vertexBuffers.size()) return;
    const CapturedVertexBuffer& vb = frame.vertexBuffers[c.vertexBufferIndex];
    for (uint32_t i = 0; i < c.numIndices; ++i) {
        // Indices are relative to the command's first vertex. With firstVertex 100 and index 2, v
        // is 102 and its position is at elements 204 and 205.
        const uint32_t v = c.firstVertex + frame.indices[c.firstIndex + i];
        out.insert(out.end(), {vb.positions[2 * v], vb.positions[2 * v + 1], vb.uvs[2 * v], vb.uvs[2 * v + 1],
                               double(vb.colors[v])});
        if (!vb.floats.empty()) out.push_back(vb.floats[v]);
    }
}

} // namespace

std::vector<double> signature(const CapturedFrame& frame) {
    std::vector<double> out;
    for (const vg::DrawCommand& c : frame.commands)
        appendCommand(out, frame, c);
    // Marks where draw commands end, so that a command moved from one list to the other changes
    // the signature even if its own numbers stay the same.
    out.push_back(-1);
    for (const vg::DrawCommand& c : frame.clipCommands)
        appendCommand(out, frame, c);
    for (const vg::Gradient& g : frame.gradients)
        out.insert(out.end(), std::begin(g.matrix), std::end(g.matrix));
    return out;
}

} // namespace vgtest
