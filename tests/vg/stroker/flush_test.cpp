/*
 * Compares cut and uncut output for a table of stroke and fill calls. Each Operation wraps one
 * call with fixed arguments; FlushAtCap::render runs it on a stroker recreated with the given cap
 * and rasterises the logged meshes. The test does this for both caps on one shared outline, then
 * compares the rasters pixel by pixel. Each result is held against the operation's own uncut
 * output and not against an ideal shape.
 */
#include <cmath>
#include <functional>

#include "stroker_fixture.h"

using namespace stroker_test;
using vg::LineCap;
using vg::LineJoin;

// Cutting output at a small vertex cap must not change what is drawn: every
// operation is run once under the default cap and once under a small one,
// and both rasterise to the same coverage.

namespace {

// A ring whose radius varies between 24 and 36. Around (40, 40) it stays within 4 to 76, which
// leaves room for stroke width and fringe in the raster of 80 by 80. The uneven radius makes the
// corners turn both ways, so joins on either side are met.
std::vector<float> wiggle(int points, float cx, float cy) {
    std::vector<float> xy;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) * 6.2831853f / float(points);
        const float r = 30 + 6 * std::sin(float(i) * 1.7f);
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return xy;
}

// The calls differ in their parameters, so each is wrapped to take just the stroker, the points
// and the callback. The small cap is chosen per operation.
struct Operation {
    const char* name;
    uint32_t smallCap;
    std::function<void(vg::Stroker*, const std::vector<float>&, vg::FlushCallback)> run;
};

class FlushAtCap : public StrokerTest {
protected:
    // Returns the coverage and reports the number of meshes through the last parameter. The
    // stroker is passed to the operation only after recreate, so the run uses the requested cap.
    Raster render(const Operation& op, uint32_t cap, const std::vector<float>& xy, size_t* meshes) {
        recreate(cap);
        log.clear();
        op.run(s, xy, log.callback());
        // Small caps are checked against 4112 here, so this call does not prove that a mesh keeps
        // to the small cap; the count of meshes in the test shows that cuts took place.
        expectWellFormed(log.meshes, std::max<uint32_t>(cap, 4112));
        *meshes = log.meshes.size();
        Raster r(80, 80);
        r.drawAll(log.meshes);
        return r;
    }
};

TEST_F(FlushAtCap, CutOutputCoversTheSamePixels) {
    constexpr uint32_t kColor = 0xFF808080u;
    const Operation ops[] = {
        {"plain open round", 30,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             vg::strokerPolylineStroke(s, xy.data(), uint32_t(xy.size() / 2), false, 3, LineCap::Round,
                                       LineJoin::Round, 4, false, cb);
         }},
        {"plain closed dashed miter", 20,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             vg::strokerPolylineStroke(s, xy.data(), uint32_t(xy.size() / 2), true, 3, LineCap::Butt,
                                       LineJoin::Miter, 4, true, cb);
         }},
        {"aa open square bevel", 40,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             vg::strokerPolylineStrokeAA(s, xy.data(), uint32_t(xy.size() / 2), false, kColor, 4, LineCap::Square,
                                         LineJoin::Bevel, 4, false, cb);
         }},
        {"aa closed miter", 40,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             vg::strokerPolylineStrokeAA(s, xy.data(), uint32_t(xy.size() / 2), true, kColor, 4, LineCap::Butt,
                                         LineJoin::Miter, 4, false, cb);
         }},
        {"aa closed dashed round", 40,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             vg::strokerPolylineStrokeAA(s, xy.data(), uint32_t(xy.size() / 2), true, kColor, 4, LineCap::Butt,
                                         LineJoin::Round, 4, true, cb);
         }},
        {"thin closed", 20,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             // The thin variant takes no width, unlike the calls above.
             vg::strokerPolylineStrokeAAThin(s, xy.data(), uint32_t(xy.size() / 2), true, kColor, LineCap::Butt,
                                             LineJoin::Miter, 4, false, cb);
         }},
        {"thin open dashed", 20,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             vg::strokerPolylineStrokeAAThin(s, xy.data(), uint32_t(xy.size() / 2), false, kColor, LineCap::Square,
                                             LineJoin::Bevel, 4, true, cb);
         }},
        {"convex aa", 8,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             vg::strokerConvexFillAA(s, xy.data(), uint32_t(xy.size() / 2), kColor, cb);
         }},
        {"waveform aa", 12,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             std::vector<float> samples;
             for (size_t i = 0; i + 1 < xy.size(); i += 2) {
                 // Builds one low and high pair per point by ordering its x and y, so low never
                 // exceeds high. The first point (70, 40) becomes 20 and 50.
                 samples.push_back(std::min(xy[i], xy[i + 1]) - 20);
                 samples.push_back(std::max(xy[i], xy[i + 1]) - 20);
             }
             vg::strokerWaveformAA(s, samples.data(), uint32_t(samples.size() / 2), 5, 1, kColor, kColor, cb);
         }},
        {"concave aa", 16,
         [](vg::Stroker* s, const std::vector<float>& xy, vg::FlushCallback cb) {
             // A concave fill is built in three steps, and the meshes go to the callback given to
             // the last one. Its result is checked because a failed fill could otherwise go
             // unnoticed inside the operation.
             vg::strokerConcaveFillBegin(s);
             vg::strokerConcaveFillAddContour(s, xy.data(), uint32_t(xy.size() / 2));
             EXPECT_TRUE(vg::strokerConcaveFillEndAA(s, kColor, vg::FillRule::EvenOdd, cb));
         }},
    };
    const std::vector<float> xy = wiggle(60, 40, 40);
    for (const Operation& op : ops) {
        SCOPED_TRACE(op.name);
        size_t wholeMeshes = 0, cutMeshes = 0;
        const Raster whole = render(op, 0xFFFF, xy, &wholeMeshes);
        const Raster cut = render(op, op.smallCap, xy, &cutMeshes);
        // Shows that the small cap really cut the output: if the whole drawing is one mesh, the
        // cut one needs at least four. Otherwise the comparison would prove nothing.
        EXPECT_GT(cutMeshes, wholeMeshes + 2);
        // Two empty rasters would agree as well, so the drawing must have some substance.
        EXPECT_GT(whole.total(), 100.0f);
        float worst = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) worst = std::max(worst, std::fabs(cut.at(x, y) - whole.at(x, y)));
        // The tolerance leaves room for rounding only. A triangle lost or drawn twice at a cut
        // would change pixels by far more.
        EXPECT_LT(worst, 1e-4f);
    }
}

} // namespace
