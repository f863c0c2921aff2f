#include "gl_fixture.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/runtime/zr_system.h"

#include <cmath>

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
};

TEST_F(GLArcs, ATurnOrMoreFillsTheWholeCircleEitherWay) {
    const Picture circle = paintList([](zr::DrawList& l) {
        l.beginPath();
        l.circle(kArcCx, kArcCy, kArcRadius);
        l.fillPath(kArcWhite, vg::FillFlags::AntiAliased);
    });
    const double full = covered(circle);
    ASSERT_NEAR(full, kArcPi * kArcRadius * kArcRadius, 0.02 * full);

    struct Case {
        const char* name;
        float a0, a1;
        vg::Winding winding;
        float share; // of the circle's pixels
    };
    const Case cases[] = {
        {"one turn", 0, 2 * kArcPi, vg::Winding::CW, 1},
        {"one turn from an angle", 1, 1 + 2 * kArcPi, vg::Winding::CW, 1},
        {"more than a turn", 0.5f, 0.5f + 2.5f * kArcPi, vg::Winding::CW, 1},
        {"one turn backwards", 0, -2 * kArcPi, vg::Winding::CCW, 1},
        {"three turns backwards", 2, 2 - 6 * kArcPi, vg::Winding::CCW, 1},
        {"one turn given against the winding", 0, 2 * kArcPi, vg::Winding::CCW, 1},
        {"half a turn", 0, kArcPi, vg::Winding::CW, 0.5f},
        {"half a turn backwards", kArcPi, 0, vg::Winding::CCW, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = paintList([&](zr::DrawList& l) {
            l.beginPath();
            l.arc(kArcCx, kArcCy, kArcRadius, c.a0, c.a1, c.winding);
            l.fillPath(kArcWhite, vg::FillFlags::AntiAliased);
        });
        const double area = covered(picture);
        // The arc's points and the circle's lie on the same curve; only
        // where they fall on it differs.
        const double expected = c.share * full;
        EXPECT_NEAR(area, expected, 0.01 * full);
        if (std::fabs(area - expected) > 0.01 * full)
            ADD_FAILURE() << "saved " << savePicture(picture, std::string("_") + c.name);
    }
}

} // namespace
} // namespace gltest
