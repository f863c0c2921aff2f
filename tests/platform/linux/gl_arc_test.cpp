#include "gl_fixture.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/runtime/zr_system.h"

#include <cmath>
#include <numbers>

// Arcs filled through a draw list, as a widget paints them, measured in the
// read-back pixels against the circle of the same centre and radius.

namespace gltest {
namespace {

constexpr float kArcPi = 3.14159265358979f;
constexpr float kArcCx = 32, kArcCy = 32, kArcRadius = 20;
const qk::Color kArcWhite(0xFFFFFFFFu);

class GLArcs : public GLFixture {
protected:
    // One draw list painted by `paint` into the cleared target.
    Picture paintList(const std::function<void(zr::DrawList&)>& paint) {
        zr::ZRSystem::ms_currentVgContext = ctx;
        zr::DrawListManager lists;
        lists.initialize(ctx);
        const auto handle = lists.alloc(2);
        zr::DrawList* list = lists.list(handle);
        paint(*list);
        renderer->renderDrawListToTarget(list, target, {0, 0}, 1.0f, qk::Color(0u), true);
        const Picture picture = read(target);
        lists.freeAll();
        lists.finalize();
        zr::ZRSystem::ms_currentVgContext = nullptr;
        return picture;
    }
    // The pixels the fill covers, each counted by how much of it is
    // covered: the same for a shape however it is turned on the grid.
    static double covered(const Picture& picture) {
        double n = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                n += picture.at(x, y)[3] / 255.0;
        return n;
    }
    double circleArea() {
        const Picture circle = paintList([](zr::DrawList& l) {
            l.beginPath();
            l.circle(kArcCx, kArcCy, kArcRadius);
            l.fillPath(kArcWhite, vg::FillFlags::AntiAliased);
        });
        return covered(circle);
    }
    // Fills the arc (a slice from the centre where `fromCentre`) and checks
    // its pixels against `share` of the circle's (`full`); a frame off by
    // more than a hundredth of the circle is saved.
    bool expectArc(float a0, float a1, vg::Winding winding, double share, double full,
                   const std::string& name, bool fromCentre = false) {
        const Picture picture = paintList([&](zr::DrawList& l) {
            l.beginPath();
            if (fromCentre) l.moveTo(kArcCx, kArcCy);
            l.arc(kArcCx, kArcCy, kArcRadius, a0, a1, winding);
            l.fillPath(kArcWhite, vg::FillFlags::AntiAliased);
        });
        // The arc's points and the circle's lie on the same curve; only
        // where they fall on it differs.
        const double area = covered(picture), expected = share * full;
        if (std::fabs(area - expected) <= 0.01 * full) return true;
        ADD_FAILURE() << name << ": " << area << " pixels where " << expected << " were expected; saved "
                      << savePicture(picture, "_" + name);
        return false;
    }
};

TEST_F(GLArcs, ATurnOrMoreFillsTheWholeCircleEitherWay) {
    const double full = circleArea();
    ASSERT_NEAR(full, kArcPi * kArcRadius * kArcRadius, 0.02 * full);

    struct Case {
        const char* name;
        float a0, a1;
        vg::Winding winding;
        float share; // of the circle's pixels
        bool fromCentre = false;
    };
    const Case cases[] = {
        {"one turn", 0, 2 * kArcPi, vg::Winding::CW, 1},
        {"one turn from an angle", 1, 1 + 2 * kArcPi, vg::Winding::CW, 1},
        {"more than a turn", 0.5f, 0.5f + 2.5f * kArcPi, vg::Winding::CW, 1},
        {"one turn backwards", 0, -2 * kArcPi, vg::Winding::CCW, 1},
        {"three turns backwards", 2, 2 - 6 * kArcPi, vg::Winding::CCW, 1},
        {"one turn given against the winding", 0, 2 * kArcPi, vg::Winding::CCW, 1},
        // A dial's track written from the top: a0 + 2 pi rounds to a float
        // just short of a turn past a0.
        {"one turn from the top", -1.5707963f, 4.712389f, vg::Winding::CW, 1},
        {"one turn from the top backwards", 4.712389f, -1.5707963f, vg::Winding::CCW, 1},
        {"one turn from the top against the winding", -1.5707963f, 4.712389f, vg::Winding::CCW, 1},
        {"one turn from -60 degrees", -1.0471976f, 5.2359877f, vg::Winding::CW, 1},
        {"half a turn", 0, kArcPi, vg::Winding::CW, 0.5f},
        {"half a turn backwards", kArcPi, 0, vg::Winding::CCW, 0.5f},
        // Sweeps meant to stop short of a turn keep their gap: slices from
        // the centre, whose area shows the gap.
        {"a dial's 300 degree track", 2 * kArcPi / 3, 2 * kArcPi / 3 + 5 * kArcPi / 3, vg::Winding::CW,
         300.0f / 360, true},
        {"350 degrees from the top", -kArcPi / 2, -kArcPi / 2 + 35 * kArcPi / 18, vg::Winding::CW,
         350.0f / 360, true},
        {"350 degrees backwards", kArcPi / 2, kArcPi / 2 - 35 * kArcPi / 18, vg::Winding::CCW, 350.0f / 360,
         true},
        {"a whole turn from the centre", -1.5707963f, 4.712389f, vg::Winding::CW, 1, true},
    };
    for (const Case& c : cases)
        expectArc(c.a0, c.a1, c.winding, c.share, full, c.name, c.fromCentre);
}

// A turn written as a0 + 2 pi, from every whole degree of two turns either
// side of 0, summed in float and in double, both ways round: the rounded end
// lands a unit in the last place either side of a turn past the start, and
// each must fill the circle.
TEST_F(GLArcs, AWholeTurnFillsTheCircleFromEveryDegree) {
    const double full = circleArea();
    ASSERT_NEAR(full, kArcPi * kArcRadius * kArcRadius, 0.02 * full);

    struct Way {
        const char* name;
        vg::Winding winding;
        double turn;
    };
    const Way ways[] = {{"cw", vg::Winding::CW, 2 * std::numbers::pi},
                        {"ccw", vg::Winding::CCW, -2 * std::numbers::pi}};
    int failed = 0;
    for (const Way& way : ways) {
        for (int degree = -720; degree <= 720; ++degree) {
            const float a0f = float(degree) * kArcPi / 180;
            const float a1f = a0f + float(way.turn);
            const double a0d = degree * std::numbers::pi / 180;
            const float a1d = float(a0d + way.turn);
            const std::string name = std::string(way.name) + "_" + std::to_string(degree);
            if (!expectArc(a0f, a1f, way.winding, 1, full, name + "_float")) ++failed;
            if (!expectArc(float(a0d), a1d, way.winding, 1, full, name + "_double")) ++failed;
        }
    }
    EXPECT_EQ(failed, 0);
}

} // namespace
} // namespace gltest
