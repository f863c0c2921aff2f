#pragma once

#include "vg/command_list.h"
#include "vg/command_list_replay.h"
#include "vg_test_support.h"

#include <functional>
#include <string>
#include <vector>

// Scenes written once and either drawn immediately or recorded into a
// command list, so that replay can be checked against direct drawing.

namespace vgtest {

class Painter {
public:
    virtual ~Painter() = default;
    virtual void beginPath() = 0;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void cubicTo(float a, float b, float c, float d, float x, float y) = 0;
    virtual void rect(float x, float y, float w, float h) = 0;
    virtual void roundedRect(float x, float y, float w, float h, float r) = 0;
    virtual void circle(float cx, float cy, float r) = 0;
    virtual void polyline(const float* xy, uint32_t n) = 0;
    virtual void closePath() = 0;
    virtual void fill(uint32_t color, uint32_t flags) = 0;
    virtual void fillInstanced(uint32_t color, uint32_t flags, const float* offsets, uint32_t n) = 0;
    virtual void fill(vg::GradientHandle g, uint32_t flags) = 0;
    virtual void stroke(uint32_t color, float width, uint32_t flags) = 0;
    virtual void stroke(vg::GradientHandle g, float width, uint32_t flags) = 0;
    virtual void strokeDashed(uint32_t color, float width, uint32_t flags, const vg::DashParameters& d) = 0;
    virtual vg::GradientHandle linearGradient(float sx, float sy, float ex, float ey, uint32_t a, uint32_t b) = 0;
    virtual vg::GradientHandle radialGradient(float cx, float cy, float r0, float r1, uint32_t a, uint32_t b) = 0;
    virtual void pushState() = 0;
    virtual void popState() = 0;
    virtual void translate(float x, float y) = 0;
    virtual void scale(float x, float y) = 0;
    virtual void rotate(float a) = 0;
    virtual void setScissor(float x, float y, float w, float h) = 0;
    virtual void intersectScissor(float x, float y, float w, float h) = 0;
    virtual void globalAlpha(float a) = 0;
    virtual void beginClip(vg::ClipRule rule) = 0;
    virtual void endClip() = 0;
    virtual void boxShadow(float x, float y, float w, float h, float r, float blur, uint32_t color) = 0;
    virtual void waveform(const float* samples, uint32_t n, float x0, float dx, uint32_t a, uint32_t b, bool aa) = 0;
    virtual void triList(const float* xy, uint32_t nv, const uint32_t* colors, uint32_t nc, const uint16_t* idx,
                         uint32_t ni) = 0;
};

struct Scene {
    const char* name;
    std::function<void(Painter&)> paint;
};

const std::vector<Scene>& replayScenes();

// Draws the scene into a viewport immediately, or through a recorded list
// submitted with the given flags, and returns what the back end received.
CapturedFrame drawImmediately(ContextFixture& f, const Scene& scene);
CapturedFrame drawRecorded(ContextFixture& f, const Scene& scene, uint32_t listFlags = 0);

// Draw and clip commands flattened into numbers: every field the back end
// uses and the vertices of each command in index order.
std::vector<double> signature(const CapturedFrame& frame);

// A list that records the scene; the caller destroys it.
vg::CommandListHandle recordScene(vg::Context* ctx, const Scene& scene, uint32_t flags);

} // namespace vgtest
