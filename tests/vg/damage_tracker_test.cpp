#include "vg/command_list.h"
#include "vg/command_list_replay.h"
#include "vg/damage_tracker.h"
#include "vg/vg_context.h"
#include "vg_test_support.h"

#include <gtest/gtest.h>
#include <vector>

// Two frames of marked drawing replayed one after the other, as a window
// that keeps its target sees them: the part the second one must draw again.

namespace {

using vgtest::ContextFixture;

// One marked stretch: a rectangle in a colour, filled with a gradient or a
// picture when asked, optionally inside an off-screen layer; `changed` is
// what the widget would say of itself.
struct Piece {
    uint64_t id;
    float x, y, w, h;
    uint32_t color = 0xFF808080u;
    bool gradient = false;
    bool picture = false;
    bool inLayer = false;
    bool changed = false;
};
using Scene = std::vector<Piece>;

vg::Context* g_layerContext = nullptr;

bool acquireLayer(void*, uint16_t, uint16_t, uint32_t, uint64_t, uint16_t* target, uint16_t* image,
                  bool* reused) {
    *target = 1;
    *image = vg::getAtlasImage(g_layerContext);
    *reused = false;
    return true;
}

class DamageFrames : public ::testing::Test {
protected:
    DamageFrames() : f(config()) {
        g_layerContext = f.ctx;
        picture = vg::createImage(f.ctx, 8, 8, 0, vg::ImageFormat::RGBA8, nullptr);
        list = vg::createCommandList(f.ctx, 0);
    }
    ~DamageFrames() override { vg::destroyCommandList(f.ctx, list); }

    static const vg::ContextConfig* config() {
        static vg::ContextConfig c;
        c.layerAcquire = acquireLayer;
        return &c;
    }

    // Records the scene afresh (as a paint does), replays it and answers
    // the part to draw of a target that holds the last frame when `kept`.
    vg::PixelRect frame(const Scene& scene, bool kept = true) {
        vg::resetCommandList(f.ctx, list);
        ++stamp;
        for (const Piece& p : scene) {
            // A widget with a layer of its own: its drawing opens the layer,
            // what lies inside is another's.
            if (p.inLayer) {
                vg::clBeginMark(f.ctx, list, p.id + 1000, stamp, 0);
                vg::LayerDesc desc;
                desc.rect[0] = p.x, desc.rect[1] = p.y, desc.rect[2] = p.w, desc.rect[3] = p.h;
                desc.opacity = 0.5f;
                vg::clBeginLayer(f.ctx, list, desc);
            }
            vg::clBeginMark(f.ctx, list, p.id, stamp, p.changed ? vg::MarkFlags::Changed : 0);
            if (p.picture) {
                vg::clTexImageStretch(f.ctx, list, picture, p.x, p.y, p.w, p.h, p.color, 0);
            } else {
                vg::clBeginPath(f.ctx, list);
                vg::clRect(f.ctx, list, p.x, p.y, p.w, p.h);
                if (p.gradient)
                    vg::clFillPath(
                        f.ctx, list,
                        vg::clCreateLinearGradient(f.ctx, list, p.x, 0, p.x + p.w, 0, p.color, 0xFF000000u),
                        0);
                else
                    vg::clFillPath(f.ctx, list, p.color, 0);
            }
            vg::clEndMark(f.ctx, list);
            if (p.inLayer) {
                vg::clEndLayer(f.ctx, list);
                vg::clEndMark(f.ctx, list);
            }
        }
        f.begin(kSize, kSize);
        vg::submitCommandList(f.ctx, list);
        vg::finishMarks(f.ctx);
        const vg::PixelRect drawn = tracker.frame(f.ctx, stamp, kSize, kSize, kept);
        f.end();
        return drawn;
    }

    static constexpr int kSize = 200;
    ContextFixture f;
    vg::ImageHandle picture = vg::kInvalidImage;
    vg::CommandListHandle list = vg::kInvalidHandle;
    vg::DamageTracker tracker;
    uint32_t stamp = 0;
};

// Whether the rectangle covers [x0, x1) by [y0, y1) and reaches at most a
// couple of pixels beyond it.
::testing::AssertionResult covers(const vg::PixelRect& r, int x0, int y0, int x1, int y1) {
    const bool inside = r.x0 <= x0 && r.y0 <= y0 && r.x1 >= x1 && r.y1 >= y1;
    const bool tight = r.x0 >= x0 - 2 && r.y0 >= y0 - 2 && r.x1 <= x1 + 2 && r.y1 <= y1 + 2;
    if (inside && tight) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn " << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1
                                         << " for " << x0 << "," << y0 << " - " << x1 << "," << y1;
}

const Piece kBack{1, 0, 0, 200, 200, 0xFF202020u};
const Piece kLeft{2, 10, 10, 30, 20};
const Piece kRight{3, 100, 10, 40, 20};

TEST_F(DamageFrames, AChangeDrawsWhereItWasAndWhereItIs) {
    struct Case {
        const char* name;
        Scene before, after;
        int x0, y0, x1, y1; // the part the second frame must draw
    };
    Piece recoloured = kLeft;
    recoloured.color = 0xFF00FF00u;
    Piece moved = kLeft;
    moved.x = 50;
    Piece shaded = kLeft;
    shaded.gradient = true;
    Piece shadedRight = kRight;
    shadedRight.gradient = true;
    Piece overlapping = kLeft;
    overlapping.x = 120;
    Piece again = kLeft;
    again.x = 60;
    const Case cases[] = {
        {"its colour", {kBack, kLeft, kRight}, {kBack, recoloured, kRight}, 10, 10, 40, 30},
        {"its place", {kBack, kLeft, kRight}, {kBack, moved, kRight}, 10, 10, 80, 30},
        {"it goes", {kBack, kLeft, kRight}, {kBack, kRight}, 10, 10, 40, 30},
        {"it comes", {kBack, kRight}, {kBack, kLeft, kRight}, 10, 10, 40, 30},
        // The later gradient's list-local number moves on by one, not its look.
        {"a gradient before another",
         {kBack, kLeft, shadedRight},
         {kBack, shaded, shadedRight},
         10,
         10,
         40,
         30},
        // One widget painted twice, as a sticky header over its rows.
        {"it is drawn a second time", {kBack, kLeft, kRight}, {kBack, kLeft, kRight, again}, 10, 10, 90, 30},
        // Nothing of either changed but which lies on top.
        {"the order of two that overlap",
         {kBack, overlapping, kRight},
         {kBack, kRight, overlapping},
         100,
         10,
         150,
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.forget();
        EXPECT_EQ(frame(c.before).area(), int64_t(kSize) * kSize) << "a first frame draws everything";
        EXPECT_TRUE(frame(c.before).empty()) << "the same frame again draws nothing";
        EXPECT_TRUE(covers(frame(c.after), c.x0, c.y0, c.x1, c.y1));
    }
}

TEST_F(DamageFrames, PicturesAndLayersAndLostFramesDrawMoreThanTheirHashesTell) {
    Piece picture = kLeft;
    picture.picture = true;
    Piece repainted = picture;
    repainted.changed = true;
    // The same commands and vertices: only the widget knows its picture's
    // pixels changed.
    frame({kBack, picture, kRight});
    EXPECT_TRUE(frame({kBack, picture, kRight}).empty());
    EXPECT_TRUE(covers(frame({kBack, repainted, kRight}), 10, 10, 40, 30));
    // A widget that says it changed but draws the same plain rectangle.
    Piece said = kRight;
    said.changed = true;
    frame({kBack, kLeft, kRight});
    EXPECT_TRUE(frame({kBack, kLeft, said}).empty());

    Piece layered = kLeft;
    layered.inLayer = true;
    Piece layeredRecoloured = layered;
    layeredRecoloured.color = 0xFF0000FFu;
    frame({kBack, layered, kRight});
    EXPECT_TRUE(frame({kBack, layered, kRight}).empty());
    EXPECT_EQ(frame({kBack, layeredRecoloured, kRight}).area(), int64_t(kSize) * kSize)
        << "boxes inside a layer are not the target's";

    frame({kBack, kLeft, kRight});
    EXPECT_EQ(frame({kBack, kLeft, kRight}, false).area(), int64_t(kSize) * kSize)
        << "a target that does not hold the last frame";
}

} // namespace
