/*
 * Records small vg paintings through the GL fixture and asks zr::findDrawCovers what each recorded
 * command is certain to hide. One test runs a table of single fills, of which only the plain
 * opaque rectangle may claim the probe box. The other puts three fills in one command and checks
 * which of them the cover is taken from. Both go through coversOf, and no pixels are compared.
 */
#include "gl_fixture.h"
#include "zr/platform/draw_covers.h"

#include <cmath>
#include <functional>
#include <vector>

// Which draws of a frame paint a whole box opaque: only axis-aligned
// rectangles of an opaque colour drawn over what lies beneath.

namespace gltest {
namespace {

class DrawCovers : public GLFixture {
protected:
    // The covers of the commands that `paint` records.
    std::vector<zr::DrawCover> coversOf(const std::function<void(vg::Context*)>& paint) {
        std::vector<zr::DrawCover> covers;
        draw([&](vg::Context* c) {
            paint(c);
            // Asked inside the callback, after paint, while the context still holds the commands
            // just recorded.
            zr::findDrawCovers(c, covers);
        });
        return covers;
    }
};

void fillRect(vg::Context* c, float x, float y, float w, float h, uint32_t color) {
    // A new path for each rectangle, so that successive calls stay separate fills.
    vg::beginPath(c);
    vg::rect(c, x, y, w, h);
    vg::fillPath(c, color, 0);
}

TEST_F(DrawCovers, OnlyOpaqueRectanglesDrawnOverCoverTheirBox) {
    struct Case {
        const char* name;
        std::function<void(vg::Context*)> paint;
        bool covers;
    };
    const Case cases[] = {
        {"an opaque rectangle", [](vg::Context* c) { fillRect(c, 10, 10, 30, 20, vg::rgba(200, 0, 0, 255)); },
         true},
        {"a translucent one", [](vg::Context* c) { fillRect(c, 10, 10, 30, 20, vg::rgba(200, 0, 0, 254)); },
         false},
        {"a faded one",
         [](vg::Context* c) {
             // The colour keeps alpha 255; only the context's global alpha makes this fill
             // translucent.
             vg::setGlobalAlpha(c, 0.5f);
             fillRect(c, 10, 10, 30, 20, vg::rgba(200, 0, 0, 255));
         },
         false},
        {"a rounded one",
         [](vg::Context* c) {
             vg::beginPath(c);
             // The probe box lies inside even this shape: its corner (12, 12) is about 5.7 from
             // the rounding's centre (16, 16), within the radius of 6. It must be refused all the
             // same.
             vg::roundedRect(c, 10, 10, 30, 20, 6);
             vg::fillPath(c, vg::rgba(200, 0, 0, 255), 0);
         },
         false},
        {"a turned one",
         [](vg::Context* c) {
             vg::transformTranslate(c, 30, 30);
             vg::transformRotate(c, 0.5f);
             fillRect(c, -10, -10, 20, 20, vg::rgba(200, 0, 0, 255));
         },
         false},
        {"one added to what is there",
         [](vg::Context* c) {
             // One and One sum source and destination, so what lies beneath shows through an
             // opaque colour.
             vg::setGlobalCompositeBlendFunc(c, vg::BlendFactor::One, vg::BlendFactor::One);
             fillRect(c, 10, 10, 30, 20, vg::rgba(200, 0, 0, 255));
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<zr::DrawCover> covers = coversOf(k.paint);
        // Refused draws must be listed too, and back() needs an entry.
        ASSERT_FALSE(covers.empty());
        // Left, top, right, bottom: two units inside the rectangle's 10..40 by 10..30.
        const float box[4] = {12, 12, 38, 28};
        EXPECT_EQ(covers.back().contains(box), k.covers);
        if (k.covers) {
            EXPECT_TRUE(covers.back().solid);
            EXPECT_EQ(covers.back().x0, 10.0f);
            EXPECT_EQ(covers.back().y1, 30.0f);
        }
    }
}

// Batched backgrounds: the largest opaque rectangle of the command stands
// for it, whatever lies before it in the same draw.
TEST_F(DrawCovers, ABatchedCommandCoversWithItsLargestOpaqueRectangle) {
    const std::vector<zr::DrawCover> covers = coversOf([](vg::Context* c) {
        // The largest opaque fill is neither first nor last, so picking by position would fail.
        fillRect(c, 0, 0, 20, 20, vg::rgba(0, 0, 200, 128));
        fillRect(c, 0, 0, 64, 64, vg::rgba(0, 0, 0, 255));
        fillRect(c, 5, 5, 10, 10, vg::rgba(0, 200, 0, 255));
    });
    ASSERT_EQ(covers.size(), 1u) << "the three fills were expected in one command";
    const float whole[4] = {0, 0, 64, 64};
    EXPECT_TRUE(covers[0].contains(whole));
}

} // namespace
} // namespace gltest
