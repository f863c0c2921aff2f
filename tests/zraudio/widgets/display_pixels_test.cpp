/*
 * Draws widgets into a picture and compares single pixels with the expected colours. A test sets a
 * style sheet where colours matter, adds the widget, feeds it data, calls render() and probes
 * points worked out by hand from the widget's size. Changing a widget's rectangle or its dot or
 * texel count therefore means working out the probe points again. Probes see the last render, so a
 * change of state needs another render() before it can be checked.
 */
#include "widget_render_fixture.h"
#include "zraudio/widgets/zr_dot_matrix.h"
#include "zraudio/widgets/zr_fm_algorithm.h"
#include "zraudio/widgets/zr_framebuffer_view.h"
#include "zraudio/widgets/zr_needle_meter.h"

#include <cmath>
#include <vector>

// Dot-matrix and frame-buffer texels and the needle, drawn by the GL
// renderer through the renderer's textures.

namespace zr::test {
namespace {

class DisplayPixels : public WidgetRenderFixture {};

// Expected wherever nothing has been drawn.
constexpr qk::Color kBlack(0xFF000000u);

TEST_F(DisplayPixels, DotMatrixDotsInTextAndBackgroundColours) {
    useSheet("ZRDotMatrix { color: #ff0000; background-color: #0000ff }");
    auto* m = add<ZRDotMatrix>({0, 0, 160, 80});
    m->setMatrixSize(4, 2); // 40 px per dot
    m->pixels()[0] = 1;     // top left
    // Dots are stored row by row, so column 3 of row 1 is index 1 * 4 + 3 = 7, drawn over x 120 to
    // 160 and y 40 to 80.
    m->pixels()[7] = 1;     // bottom right
    m->changed();
    render();
    EXPECT_TRUE(near(20, 20, qk::Color(0xFF, 0, 0)));
    EXPECT_TRUE(near(60, 20, qk::Color(0, 0, 0xFF)));
    EXPECT_TRUE(near(140, 60, qk::Color(0xFF, 0, 0)));
    // This probe and the next lie one pixel either side of the dot border at x = 40; linear
    // filtering would mix red and blue at both.
    EXPECT_TRUE(near(39, 39, qk::Color(0xFF, 0, 0))) << "nearest sampling: crisp edges";
    EXPECT_TRUE(near(41, 39, qk::Color(0, 0, 0xFF)));

    m->pixels()[1] = 1; // written without changed(): not shown
    render();
    EXPECT_TRUE(near(60, 20, qk::Color(0, 0, 0xFF)));
    m->changed();
    render();
    EXPECT_TRUE(near(60, 20, qk::Color(0xFF, 0, 0)));
}

TEST_F(DisplayPixels, DotMatrixWithoutBackgroundShowsWhatIsBeneath) {
    useSheet("ZRDotMatrix { color: #00ff00 }");
    auto* m = add<ZRDotMatrix>({0, 0, 160, 80});
    // Two dots across 160 px are 80 px each, so the probes at x = 40 and x = 120 hit their
    // centres.
    m->setMatrixSize(2, 1);
    m->pixels()[1] = 1;
    m->changed();
    render();
    EXPECT_TRUE(near(40, 40, kBlack)) << "off dots are transparent";
    EXPECT_TRUE(near(120, 40, qk::Color(0, 0xFF, 0)));
}

// Builds an RGBA frame with colour a where x + y is even and b where it is odd. The stride is in
// bytes and must be at least 4 * w, or rows overlap and the last one runs past the buffer. Bytes
// beyond 4 * w in a row stay zero: width 2 with stride 12 leaves 4 bytes of padding.
std::vector<uint8_t> checker(int w, int h, int stride, qk::Color a, qk::Color b) {
    std::vector<uint8_t> rgba(size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const qk::Color c = ((x + y) & 1) != 0 ? b : a;
            uint8_t* p = &rgba[size_t(y) * stride + size_t(x) * 4];
            p[0] = c.r();
            p[1] = c.g();
            p[2] = c.b();
            p[3] = c.a();
        }
    return rgba;
}

TEST_F(DisplayPixels, FramebufferTexelsAndTextureGrowth) {
    auto* v = add<ZRFramebufferView>({0, 0, 200, 120});
    const qk::Color red(0xFF, 0, 0), green(0, 0xFF, 0);
    // A 2 x 2 checker with padded rows fills 120 x 120 in the middle.
    std::vector<uint8_t> frame = checker(2, 2, 12, red, green);
    v->setFrame(frame.data(), 2, 2, 12);
    // A square frame is limited by the height of 120 and starts at x = (200 - 120) / 2 = 40. Each
    // texel covers 60 px, so (70, 30) is texel (0, 0) and (130, 30) is texel (1, 0).
    EXPECT_EQ(v->pictureRect(), (qk::RectT<float>{40, 0, 120, 120}));
    render();
    EXPECT_TRUE(near(70, 30, red));
    EXPECT_TRUE(near(130, 30, green));
    EXPECT_TRUE(near(70, 90, green));
    EXPECT_TRUE(near(20, 60, kBlack)) << "beside the picture";

    const uint16_t first = v->textureHandle();
    std::vector<uint8_t> wide = checker(4, 1, 16, green, red);
    v->setFrame(wide.data(), 4, 1, 16);
    // Each side keeps the larger of its old and new size: max(2, 4) = 4 wide and max(2, 1) = 2
    // high.
    EXPECT_EQ(v->textureCapacity(), (qk::Vec2T<int>{4, 2}));
    const uint16_t grown = v->textureHandle();
    v->setFrame(frame.data(), 2, 2, 12);
    EXPECT_EQ(v->textureHandle(), grown) << "a smaller frame reuses the texture";
    EXPECT_EQ(v->textureCapacity(), (qk::Vec2T<int>{4, 2}));
    (void)first;

    v->setFrame(frame.data(), 2, 2, 7); // stride below 4 * width
    v->setFrame(nullptr, 2, 2, 8);
    v->setFrame(frame.data(), 0, 2, 8);
    // The stride fits this width, so the size itself must be refused, and before the small buffer
    // is read.
    v->setFrame(frame.data(), 70000, 1, 280000);
    EXPECT_EQ(v->frameSize(), (qk::Vec2T<int>{2, 2})) << "invalid frames leave the last one";
    render();
    // Stretching the whole 4 x 2 texture over the picture would make texels 30 px wide and put
    // green column 1 at this point.
    EXPECT_TRUE(near(70, 30, red)) << "only the frame's part of the larger texture";

    v->clearFrame();
    render();
    EXPECT_TRUE(near(70, 30, kBlack));
}

TEST_F(DisplayPixels, FramebufferPictureRectangles) {
    const struct {
        const char* name;
        int fw, fh;
        // Zero stands for the frame's own aspect.
        float aspect;
        bool integer;
        qk::RectT<float> picture;
    } cases[] = {
        {"own aspect", 160, 144, 0, false, {33, 0, 333.33334f, 300}},
        {"integer scale", 160, 144, 0, true, {40, 6, 320, 288}},
        {"fixed 4:3", 256, 240, 4.0f / 3.0f, false, {0, 0, 400, 300}},
        {"taller than the space", 100, 600, 0, true, {175, 0, 50, 300}},
    };
    // For 160 x 144 in 400 x 300 the scale is min(2.5, 2.083) = 2.083, or 2 when whole, which
    // gives 320 x 288 at (40, 6). A frame of 100 x 600 needs 0.5, and integer scaling keeps that
    // fraction rather than rounding it to zero. The left edge lands on a whole pixel: 33.33
    // becomes 33.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* v = add<ZRFramebufferView>({0, 0, 400, 300});
        std::vector<uint8_t> pixels(size_t(c.fw) * c.fh * 4, 0x80);
        v->setDisplayAspect(c.aspect);
        v->setIntegerScale(c.integer);
        v->setFrame(pixels.data(), c.fw, c.fh, c.fw * 4);
        const qk::RectT<float> r = v->pictureRect();
        EXPECT_EQ(r.x, c.picture.x);
        EXPECT_EQ(r.y, c.picture.y);
        EXPECT_NEAR(r.w, c.picture.w, 1e-3);
        EXPECT_NEAR(r.h, c.picture.h, 1e-3);
        delete v;
    }
}

// The needle from the pivot below the face at the angle of its value.
TEST_F(DisplayPixels, NeedleAngleFollowsTheValue) {
    useSheet(":root { --zr-needle-meter-face: #000000; --zr-needle-meter-needle: #ffffff;"
             " --zr-needle-meter-tick: #000000; --zr-needle-meter-rim: #000000 }");
    auto* m = add<ZRNeedleMeter>({0, 0, 200, 100});
    const struct {
        float value;
        float degrees;
    } cases[] = {{10, 0}, {20, 38}, {0, -38}, {5, -19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        m->setValueDouble(c.value);
        // No time passes between the cases, so the needle is put straight at the value.
        m->meter().snapTo(c.value);
        m->invalidate();
        render();
        // A point half way along the needle, and one beside it.
        const float a = c.degrees * 3.14159265f / 180.0f, r = 0.5f * 92.0f;
        // The pivot is (100, 106) and the needle 92 long, so value 10 at 0 degrees is probed at
        // (100, 60). Angles follow -38 + 76 * value / 20, which gives -19 for 5. The second point
        // is turned 0.2 rad further, about 9 px away, where the black face must show.
        const int x = int(std::lround(100 + std::sin(a) * r)), y = int(std::lround(106 - std::cos(a) * r));
        const int bx = int(std::lround(100 + std::sin(a + 0.2f) * r)), by = int(std::lround(106 - std::cos(a + 0.2f) * r));
        EXPECT_GT(picture.at(x, y)[0], 160) << "on the needle at " << x << ", " << y;
        EXPECT_LT(picture.at(bx, by)[0], 60) << "beside it";
    }
}

// Carrier boxes in the carrier fill, modulators in theirs, from the
// diagram's colour variables.
TEST_F(DisplayPixels, FmOperatorBoxesByRole) {
    useSheet("ZRFmAlgorithm { color: #ffffff } :root { --zr-fm-algorithm-carrier: #00ff00;"
             " --zr-fm-algorithm-modulator: #0000ff }");
    auto* fm = add<ZRFmAlgorithm>({0, 0, 200, 120});
    const struct {
        int algorithm;
        bool carrier[4];
    } cases[] = {{0, {false, false, false, true}}, {4, {false, true, false, true}}, {7, {true, true, true, true}}};
    // Algorithm 0 has operator 4 as its only carrier, 4 has operators 2 and 4, and 7 has all four.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        fm->setValue(c.algorithm);
        render();
        const ZRFmAlgorithm::Geometry g = fm->geometry();
        for (int k = 0; k < 4; ++k) {
            // Inside the box, off its digit and clear of the rounded corner.
            const int x = int(g.centreX[k] - 0.33f * g.box), y = int(g.centreY[k] + 0.33f * g.box);
            EXPECT_TRUE(near(x, y, c.carrier[k] ? qk::Color(0, 0xFF, 0) : qk::Color(0, 0, 0xFF), 6))
                << "operator " << k + 1;
        }
    }
}

} // namespace
} // namespace zr::test
