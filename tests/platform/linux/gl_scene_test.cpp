#include "gl_fixture.h"
#include "vg_test_support.h"

#include <algorithm>
#include <cmath>

// Solid paths drawn on the GPU against the vg tests' rasteriser: the
// rasteriser's coverage times the colour is what a correct encoder of the
// same draw data must produce.

namespace gltest {
namespace {

struct SolidScene {
    const char* name;
    std::function<void(vg::Context*)> paint;
};

constexpr uint32_t kRed = vg::rgba(255, 40, 20, 255);

const std::vector<SolidScene>& solidScenes() {
    static const std::vector<SolidScene> scenes = {
        {"rect",
         [](vg::Context* c) {
             vg::beginPath(c);
             vg::rect(c, 8.5f, 10, 40, 30);
             vg::fillPath(c, kRed, vg::FillFlags::AntiAliased);
         }},
        {"circle",
         [](vg::Context* c) {
             vg::beginPath(c);
             vg::circle(c, 32, 30, 20);
             vg::fillPath(c, kRed, vg::FillFlags::AntiAliased);
         }},
        {"concave",
         [](vg::Context* c) {
             vg::beginPath(c);
             vg::moveTo(c, 6, 6);
             vg::lineTo(c, 58, 10);
             vg::lineTo(c, 30, 28);
             vg::lineTo(c, 56, 56);
             vg::lineTo(c, 8, 50);
             vg::closePath(c);
             vg::fillPath(c, kRed, vg::FillFlags::Concave | vg::FillFlags::AntiAliased);
         }},
        {"stroke",
         [](vg::Context* c) {
             const float xy[] = {6, 50, 20, 10, 40, 54, 58, 12};
             vg::beginPath(c);
             vg::polyline(c, xy, 4);
             vg::strokePath(c, kRed, 4.0f, vg::StrokeFlags::make(1, 1, vg::StrokeFlags::AntiAliased));
         }},
        {"translucent",
         [](vg::Context* c) {
             vg::beginPath(c);
             vg::roundedRect(c, 10, 10, 44, 44, 8);
             vg::fillPath(c, vg::rgba(255, 40, 20, 128), vg::FillFlags::AntiAliased);
         }},
        {"scissored",
         [](vg::Context* c) {
             vg::setScissor(c, 16, 16, 20, 24);
             vg::beginPath(c);
             vg::rect(c, 4, 4, 56, 56);
             vg::fillPath(c, kRed, 0);
         }},
    };
    return scenes;
}

// The reference: the same draw data through the tests' own back end.
std::vector<float> referenceCoverage(const SolidScene& scene, int size) {
    vgtest::ContextFixture f;
    f.begin(uint16_t(size), uint16_t(size));
    scene.paint(f.ctx);
    const vgtest::CapturedFrame frame = f.end();
    std::vector<float> coverage = vgtest::rasterise(frame);
    // The captured commands carry their scissor; the rasteriser ignores it.
    std::vector<float> clipped(coverage.size(), 0.0f);
    for (const vg::DrawCommand& cmd : frame.commands) {
        for (int y = cmd.scissor[1]; y < std::min(size, cmd.scissor[1] + cmd.scissor[3]); ++y)
            for (int x = cmd.scissor[0]; x < std::min(size, cmd.scissor[0] + cmd.scissor[2]); ++x)
                clipped[size_t(y) * size + x] = coverage[size_t(y) * size + x];
    }
    return clipped;
}

class GLSolidScenes : public GLFixture {};

// Per pixel, the red channel may differ from the reference by at most 80
// of 255 (the reference averages 16 samples a pixel, the GPU
// takes one at the centre of each triangle it rasterises), and on average
// by at most 1/100.
TEST_F(GLSolidScenes, MatchTheReferenceRasteriserWithinTolerance) {
    for (const SolidScene& scene : solidScenes()) {
        SCOPED_TRACE(scene.name);
        const Picture picture = draw(scene.paint);
        const std::vector<float> coverage = referenceCoverage(scene, kSize);
        double total = 0.0, worst = 0.0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const double expected = coverage[size_t(y) * kSize + x] * 255.0;
                const double diff = std::abs(double(picture.at(x, y)[0]) - expected);
                total += diff;
                worst = std::max(worst, diff);
            }
        }
        const double mean = total / (kSize * kSize);
        EXPECT_LE(worst, 80.0);
        EXPECT_LE(mean, 2.55);
        if (worst > 80.0 || mean > 2.55)
            ADD_FAILURE() << "saved " << savePicture(picture, std::string("_") + scene.name);
    }
}

} // namespace
} // namespace gltest
