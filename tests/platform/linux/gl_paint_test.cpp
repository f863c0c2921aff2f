#include "gl_fixture.h"

#include <array>
#include <cmath>

// Every paint kind, clip and sampler at sample pixels against the value its
// formula gives there.

namespace gltest {
namespace {

struct Sample {
    int x, y;
    uint8_t rgba[4];
};

struct PaintCase {
    const char* name;
    std::function<void(vg::Context*)> paint;
    std::vector<Sample> samples;
    int tolerance;
};

constexpr uint32_t kWhite = vg::rgba(255, 255, 255, 255);
constexpr uint32_t kBlack = vg::rgba(0, 0, 0, 255);
constexpr uint32_t kRed = vg::rgba(255, 0, 0, 255);
constexpr uint32_t kGreen = vg::rgba(0, 255, 0, 255);
constexpr uint32_t kBlue = vg::rgba(0, 0, 255, 255);

void fillAll(vg::Context* c, vg::GradientHandle g) {
    vg::beginPath(c);
    vg::rect(c, 0, 0, 64, 64);
    vg::fillPath(c, g, 0);
}

// A 2 x 2 picture: red, green on the top row; blue, white below.
vg::ImageHandle quadrants(vg::Context* c, uint32_t flags) {
    static const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return vg::createImage(c, 2, 2, flags, vg::ImageFormat::RGBA8, pixels);
}

void fillPattern(vg::Context* c, float x, float y, float w, float h, uint32_t globalFlags, float rectW = 64) {
    const vg::ImageHandle image = quadrants(c, 0);
    vg::setGlobalImageFlags(c, globalFlags);
    const vg::ImagePatternHandle p = vg::createImagePattern(c, x, y, w, h, 0.0f, image);
    vg::beginPath(c);
    vg::rect(c, 0, 0, rectW, 64);
    vg::fillPath(c, p, kWhite, 0);
}

// Green over the whole target, inside or outside a circle clip.
void fillClippedByCircle(vg::Context* c, vg::ClipRule rule) {
    vg::beginClip(c, rule);
    vg::beginPath(c);
    vg::circle(c, 32, 32, 16);
    vg::fillPath(c, kWhite, 0);
    vg::endClip(c);
    vg::beginPath(c);
    vg::rect(c, 0, 0, 64, 64);
    vg::fillPath(c, kGreen, 0);
}

const std::vector<PaintCase>& paintCases() {
    using namespace vg;
    static const std::vector<PaintCase> cases = {
        {"linear gradient",
         [](Context* c) { fillAll(c, createLinearGradient(c, 0, 0, 64, 0, kBlack, kWhite)); },
         {{16, 30, {66, 66, 66, 255}}, {48, 30, {194, 194, 194, 255}}},
         6},
        {"radial gradient",
         [](Context* c) { fillAll(c, createRadialGradient(c, 32, 32, 0, 32, kWhite, kBlack)); },
         {{32, 32, {253, 253, 253, 255}}, {47, 32, {132, 132, 132, 255}}, {0, 0, {0, 0, 0, 255}}},
         8},
        {"three stops",
         [](Context* c) {
             const uint32_t colors[3] = {kRed, kGreen, kBlue};
             const float offsets[3] = {0.0f, 0.5f, 1.0f};
             fillAll(c, createLinearGradientStops(c, 0, 0, 64, 0, colors, offsets, 3, false));
         },
         {{16, 30, {123, 132, 0, 255}}, {48, 30, {0, 123, 132, 255}}, {63, 30, {0, 4, 251, 255}}},
         8},
        {"repeating stops",
         [](Context* c) {
             const uint32_t colors[2] = {kBlack, kWhite};
             const float offsets[2] = {0.0f, 1.0f};
             fillAll(c, createLinearGradientStops(c, 0, 0, 32, 0, colors, offsets, 2, true));
         },
         {{8, 30, {68, 68, 68, 255}}, {40, 30, {68, 68, 68, 255}}},
         8},
        {"pattern nearest repeat",
         [](Context* c) { fillPattern(c, 0, 0, 32, 32, ImageFlags::Nearest); },
         {{8, 8, {255, 0, 0, 255}},
          {31, 8, {0, 255, 0, 255}},
          {8, 24, {0, 0, 255, 255}},
          {40, 40, {255, 0, 0, 255}}},
         2},
        {"pattern nearest clamped",
         [](Context* c) {
             fillPattern(c, 0, 0, 32, 32, ImageFlags::Nearest | ImageFlags::ClampU | ImageFlags::ClampV);
         },
         {{40, 8, {0, 255, 0, 255}}, {40, 40, {255, 255, 255, 255}}},
         2},
        {"pattern linear",
         [](Context* c) { fillPattern(c, 0, 0, 64, 64, 0); },
         // Half way between the red and the green texel centres.
         {{31, 16, {131, 124, 0, 255}}, {16, 16, {255, 0, 0, 255}}},
         10},
        {"coverage image",
         [](Context* c) {
             // A one-channel image is a coverage mask, as glyphs are.
             static const uint8_t mask[2] = {255, 0};
             const ImageHandle image = createImage(c, 2, 1, ImageFlags::Nearest, ImageFormat::R8, mask);
             setGlobalImageFlags(c, ImageFlags::Nearest);
             const float xy[8] = {0, 0, 64, 0, 64, 64, 0, 64};
             const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
             const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
             const uint32_t color = kBlue;
             indexedTriList(c, xy, uv, 4, &color, 1, idx, 6, image);
         },
         {{16, 32, {0, 0, 255, 255}}, {48, 32, {0, 0, 0, 0}}},
         2},
        {"dashed stroke",
         [](Context* c) {
             beginPath(c);
             moveTo(c, 0, 32);
             lineTo(c, 64, 32);
             DashParameters dash;
             dash.length = 16;
             dash.ratio = 0.5f;
             strokePathDashed(c, kRed, 6.0f, StrokeFlags::make(0, 0), dash);
         },
         {{4, 32, {255, 0, 0, 255}}, {12, 32, {0, 0, 0, 0}}, {20, 32, {255, 0, 0, 255}}},
         8},
        {"box shadow",
         [](Context* c) { boxShadow(c, 16, 16, 32, 32, 4, 4, kBlack, false, 0, 0, 0, 0, 0); },
         {{32, 32, {0, 0, 0, 255}}, {1, 1, {0, 0, 0, 0}}},
         8},
        {"rounded clip",
         [](Context* c) {
             pushClipRoundedRect(c, 32, 32, 24, 24, 12, 12, 12, 12);
             beginPath(c);
             rect(c, 0, 0, 64, 64);
             fillPath(c, kRed, 0);
             popClipRoundedRect(c);
         },
         {{32, 32, {255, 0, 0, 255}}, {32, 9, {255, 0, 0, 255}}, {9, 9, {0, 0, 0, 0}}, {4, 32, {0, 0, 0, 0}}},
         4},
        {"clip path inside",
         [](Context* c) { fillClippedByCircle(c, ClipRule::In); },
         {{32, 32, {0, 255, 0, 255}}, {8, 8, {0, 0, 0, 0}}},
         2},
        {"clip path outside",
         [](Context* c) { fillClippedByCircle(c, ClipRule::Out); },
         {{32, 32, {0, 0, 0, 0}}, {8, 8, {0, 255, 0, 255}}},
         2},
        {"global alpha",
         [](Context* c) {
             setGlobalAlpha(c, 0.5f);
             beginPath(c);
             rect(c, 0, 0, 64, 64);
             fillPath(c, kRed, 0);
         },
         // Source over: colour scaled by alpha, alpha added in full.
         {{32, 32, {128, 0, 0, 128}}},
         2},
        {"scissor",
         [](Context* c) {
             setScissor(c, 10, 20, 8, 8);
             beginPath(c);
             rect(c, 0, 0, 64, 64);
             fillPath(c, kRed, 0);
         },
         {{10, 20, {255, 0, 0, 255}},
          {17, 27, {255, 0, 0, 255}},
          {9, 20, {0, 0, 0, 0}},
          {10, 28, {0, 0, 0, 0}}},
         0},
    };
    return cases;
}

class GLPaints : public GLFixture {};

TEST_F(GLPaints, SamplePixelsFollowTheirFormulas) {
    for (const PaintCase& c : paintCases()) {
        SCOPED_TRACE(c.name);
        const Picture picture = draw(c.paint);
        bool failed = false;
        for (const Sample& s : c.samples) {
            const uint8_t* got = picture.at(s.x, s.y);
            for (int k = 0; k < 4; ++k) {
                if (std::abs(int(got[k]) - int(s.rgba[k])) <= c.tolerance) continue;
                failed = true;
                ADD_FAILURE() << "pixel (" << s.x << ", " << s.y << ") channel " << k << ": " << int(got[k])
                              << ", expected " << int(s.rgba[k]);
            }
        }
        if (failed) ADD_FAILURE() << "saved " << savePicture(picture, std::string("_") + c.name);
    }
}

// A rounded-rect clip with square corners: on whole pixels it keeps
// exactly the pixels of the unclipped drawing inside and nothing outside;
// between pixels its edge columns are partly covered, and round corners
// cut the corner pixels.
TEST_F(GLPaints, SquareClipsCutAtTheirEdges) {
    // An anti-aliased disc and a gradient band, cut by the clip.
    const auto scene = [](vg::Context* c) {
        vg::beginPath(c);
        vg::circle(c, 30, 30, 21.3f);
        vg::fillPath(c, kRed, vg::FillFlags::AntiAliased);
        const vg::GradientHandle g = vg::createLinearGradient(c, 0, 0, 64, 0, kGreen, kBlue);
        vg::beginPath(c);
        vg::rect(c, 0, 40, 64, 10);
        vg::fillPath(c, g, 0);
    };
    const Picture whole = draw(scene);
    const struct {
        const char* name;
        float left, top, right, bottom, radius;
        bool partialLeftColumn; // the column left of `left` is partly covered
    } cases[] = {
        {"square on whole pixels", 12, 10, 44, 48, 0, false},
        {"square between pixels", 12.5f, 10, 44, 48, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture cut = draw([&](vg::Context* v) {
            vg::pushClipRoundedRect(v, (c.left + c.right) / 2, (c.top + c.bottom) / 2, (c.right - c.left) / 2,
                                    (c.bottom - c.top) / 2, c.radius, c.radius, c.radius, c.radius);
            scene(v);
            vg::popClipRoundedRect(v);
        });
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const bool inside = px - 0.5f >= c.left && px + 0.5f <= c.right && py - 0.5f >= c.top &&
                                    py + 0.5f <= c.bottom;
                const bool outside = px + 0.5f <= c.left || px - 0.5f >= c.right || py + 0.5f <= c.top ||
                                     py - 0.5f >= c.bottom;
                if (!inside && !outside) continue;
                for (int k = 0; k < 4; ++k)
                    wrong += cut.at(x, y)[k] != (inside ? whole.at(x, y)[k] : 0);
            }
        EXPECT_EQ(wrong, 0);
        if (c.partialLeftColumn) {
            const int x = int(c.left);
            EXPECT_GT(cut.at(x, 30)[3], 0);
            EXPECT_LT(cut.at(x, 30)[3], whole.at(x, 30)[3]);
        }
        if (wrong != 0) ADD_FAILURE() << "saved " << savePicture(cut, std::string("_") + c.name);
    }
    // Round corners of the same box leave its corner pixel clear.
    const Picture rounded = draw([&](vg::Context* v) {
        vg::pushClipRoundedRect(v, 28, 29, 16, 19, 6, 6, 6, 6);
        scene(v);
        vg::popClipRoundedRect(v);
    });
    EXPECT_EQ(whole.at(12, 47)[3], 255);
    EXPECT_EQ(rounded.at(12, 47)[3], 0);
    EXPECT_EQ(rounded.at(20, 30)[0], whole.at(20, 30)[0]);
}

// Row 0 of a target is the top of the picture, in the read-back and when
// the target is sampled as an image.
TEST_F(GLPaints, TargetsKeepRowZeroAtTheTop) {
    const Picture direct = draw([](vg::Context* c) {
        vg::beginPath(c);
        vg::rect(c, 0, 0, 64, 16);
        vg::fillPath(c, kRed, 0);
    });
    EXPECT_EQ(direct.at(32, 2)[0], 255);
    EXPECT_EQ(direct.at(32, 60)[0], 0);

    zr::RenderTargetSpec spec;
    spec.width = spec.height = kSize;
    const uint16_t second = renderer->createRenderTarget(spec);
    ASSERT_NE(second, zr::RendererGL::kInvalid);
    const vg::ImageHandle image = renderer->getRenderTargetTexture(target);
    renderer->beginTargetPass(second, 0, true);
    vg::beginViewport(ctx, kSize, kSize, 1.0f);
    vg::setGlobalImageFlags(ctx, vg::ImageFlags::Nearest);
    const vg::ImagePatternHandle p = vg::createImagePattern(ctx, 0, 0, kSize, kSize, 0.0f, image);
    vg::beginPath(ctx);
    vg::rect(ctx, 0, 0, kSize, kSize);
    vg::fillPath(ctx, p, kWhite, 0);
    vg::endViewport(ctx);
    renderer->endTargetPass();
    const Picture copy = read(second);
    EXPECT_EQ(copy.at(32, 2)[0], 255);
    EXPECT_EQ(copy.at(32, 60)[0], 0);
    renderer->destroyRenderTarget(second);
}

// Presenting is the one step that turns the picture over, for a window
// framebuffer that counts its rows from the bottom.
TEST_F(GLPaints, PresentingFlipsRowsOnce) {
    draw([](vg::Context* c) {
        vg::beginPath(c);
        vg::rect(c, 0, 0, 64, 16);
        vg::fillPath(c, kRed, 0);
    });
    zr::RenderTargetSpec spec;
    spec.width = spec.height = kSize;
    const uint16_t window = renderer->createRenderTarget(spec);
    ASSERT_NE(window, zr::RendererGL::kInvalid);
    // A target's framebuffer stands in for the window's.
    EXPECT_FALSE(renderer->presentTarget(500, 0, kSize, kSize));
    ASSERT_TRUE(renderer->presentTarget(target, renderer->targetFramebuffer(window), kSize, kSize));
    const Picture shown = read(window);
    EXPECT_EQ(shown.at(32, 60)[0], 255);
    EXPECT_EQ(shown.at(32, 2)[0], 0);
    renderer->destroyRenderTarget(window);
}

} // namespace
} // namespace gltest

namespace gltest {
namespace {

class GLTextures : public GLFixture {
protected:
    // The image stretched over the whole target, sampled at texel centres.
    Picture drawImage(vg::ImageHandle image) {
        return draw([image](vg::Context* c) {
            vg::setGlobalImageFlags(c, vg::ImageFlags::Nearest);
            const float xy[8] = {0, 0, 64, 0, 64, 64, 0, 64};
            const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
            const uint32_t white = vg::rgba(255, 255, 255, 255);
            vg::indexedTriList(c, xy, uv, 4, &white, 1, idx, 6, image);
        });
    }
};

TEST_F(GLTextures, EveryFormatSamplesAsItsChannels) {
    const uint16_t half = 0x3800; // 0.5
    const uint8_t rg[2] = {200, 100};
    const struct {
        vg::ImageFormat format;
        const void* texel;
        uint8_t expected[4];
    } cases[] = {
        {vg::ImageFormat::RG8, rg, {200, 100, 0, 255}},
        {vg::ImageFormat::R16F, &half, {128, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        const vg::ImageHandle image =
            vg::createImage(ctx, 1, 1, 0, c.format, static_cast<const uint8_t*>(c.texel));
        ASSERT_NE(image, vg::kInvalidImage);
        const Picture picture = drawImage(image);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(picture.at(32, 32)[k], c.expected[k], 1) << k;
        vg::destroyImage(ctx, image);
    }
}

// A BC7 block of mode 6 that holds one colour: both endpoints that colour
// (seven bits per channel plus one shared low bit each, so the channels
// must agree in parity) and every index 0.
std::array<uint8_t, 16> singleColourBlock(const uint8_t rgba[4]) {
    std::array<uint8_t, 16> block{};
    int bit = 0;
    auto put = [&](uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++bit)
            block[size_t(bit / 8)] |= uint8_t(((value >> i) & 1u) << (bit % 8));
    };
    put(1u << 6, 7); // mode 6: six zero bits, then a one
    for (int channel = 0; channel < 4; ++channel) {
        put(rgba[channel] >> 1, 7);
        put(rgba[channel] >> 1, 7);
    }
    put(rgba[0] & 1u, 1);
    put(rgba[0] & 1u, 1);
    return block; // the 63 index bits stay 0
}

// Two blocks side by side: one row of blocks is (width / 4) x 16 bytes.
TEST_F(GLTextures, CompressedBlocksUploadAndSample) {
    if (!renderer->supportsTextureFormat(4)) GTEST_SKIP() << "no BC7 on this driver";
    const uint8_t left[4] = {201, 99, 51, 255}, right[4] = {41, 161, 81, 255};
    std::vector<uint8_t> blocks;
    for (const uint8_t* colour : {left, right}) {
        const std::array<uint8_t, 16> block = singleColourBlock(colour);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    const vg::ImageHandle image = vg::createImage(ctx, 8, 4, 0, vg::ImageFormat::BC7, blocks.data());
    ASSERT_NE(image, vg::kInvalidImage);
    const Picture picture = drawImage(image);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(picture.at(16, 32)[k], left[k]) << k;
        EXPECT_EQ(picture.at(48, 32)[k], right[k]) << k;
    }
    vg::destroyImage(ctx, image);
}

// A quad that puts each texel on one pixel shows the texels as they are,
// mirrored too; moved by half a pixel or scaled, it still filters.
TEST_F(GLTextures, AQuadOneTexelAPixelShowsItsTexelsAndAnyOtherStillFilters) {
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            uint8_t* t = &pixels[size_t(j * 4 + i) * 4];
            t[0] = uint8_t(i * 80), t[1] = uint8_t(j * 80), t[2] = 0, t[3] = 255;
        }
    const vg::ImageHandle image = vg::createImage(ctx, 4, 4, 0, vg::ImageFormat::RGBA8, pixels.data());
    const auto quad = [image](vg::Context* c, float x, float y, float side, float u0, float u1) {
        const float xy[8] = {x, y, x + side, y, x + side, y + side, x, y + side};
        const float uv[8] = {u0, 0, u1, 0, u1, 1, u0, 1};
        const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        const uint32_t white = vg::rgba(255, 255, 255, 255);
        vg::indexedTriList(c, xy, uv, 4, &white, 1, idx, 6, image);
    };
    const Picture picture = draw([&](vg::Context* c) {
        quad(c, 4, 4, 4, 0, 1);
        quad(c, 12, 4, 4, 1, 0);
        quad(c, 20.5f, 4, 4, 0, 1);
        quad(c, 30, 4, 8, 0, 1);
    });
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(picture.at(4 + i, 4 + j)[0], i * 80) << i << "," << j;
            EXPECT_EQ(picture.at(4 + i, 4 + j)[1], j * 80) << i << "," << j;
            EXPECT_EQ(picture.at(12 + i, 4 + j)[0], (3 - i) * 80) << "mirrored " << i;
        }
    // Half a pixel along: the pixel at 22 takes half of texels 1 and 2.
    EXPECT_NEAR(picture.at(22, 5)[0], 120, 2) << savePicture(picture);
    // Twice the size: the pixel at 32 samples at texel coordinate 1.25,
    // three quarters texel 1 and a quarter texel 0.
    EXPECT_NEAR(picture.at(32, 5)[0], 60, 2) << savePicture(picture);
    vg::destroyImage(ctx, image);
}

TEST_F(GLTextures, UpdatesWriteOnlyTheirRectangleWithTheRowPitch) {
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    const vg::ImageHandle image = vg::createImage(ctx, 4, 4, 0, vg::ImageFormat::RGBA8, pixels.data());
    // Two texels of a row of three, written at (1, 2) and (2, 2).
    const uint8_t row[12] = {0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9};
    ASSERT_TRUE(vg::updateImage(ctx, image, 1, 2, 2, 1, row, sizeof(row)));
    const Picture picture = drawImage(image);
    EXPECT_EQ(picture.at(24, 40)[1], 255); // texel (1, 2)
    EXPECT_EQ(picture.at(40, 40)[2], 255); // texel (2, 2)
    EXPECT_EQ(picture.at(56, 40)[0], 0);   // texel (3, 2) untouched
    EXPECT_EQ(picture.at(24, 24)[1], 0);   // the row above untouched
    vg::destroyImage(ctx, image);
    EXPECT_EQ(renderer->counts().textures, 2u); // the fixture's target and the atlas
}

} // namespace
} // namespace gltest

namespace gltest {
namespace {

class GLClipSets : public GLFixture {};

// Each set clips a fill of the whole target to one pixel of the top row;
// more sets than the stencil has values must still clip every fill.
TEST_F(GLClipSets, MoreSetsThanStencilValuesStillClip) {
    constexpr int kSets = 300;
    const Picture picture = draw([](vg::Context* c) {
        for (int i = 0; i < kSets; ++i) {
            vg::beginClip(c, vg::ClipRule::In);
            vg::beginPath(c);
            vg::rect(c, float(i % 64), float(i / 64), 1, 1);
            vg::fillPath(c, kWhite, 0);
            vg::endClip(c);
            vg::beginPath(c);
            vg::rect(c, 0, 0, 64, 64);
            vg::fillPath(c, kGreen, 0);
            vg::resetClip(c);
        }
    });
    EXPECT_EQ(picture.at(10, 0)[1], 255);
    EXPECT_EQ(picture.at(43, 4)[1], 255); // set 299
    EXPECT_EQ(picture.at(60, 4)[1], 0);
    EXPECT_EQ(picture.at(32, 40)[1], 0);
    if (picture.at(32, 40)[1] != 0) ADD_FAILURE() << "saved " << savePicture(picture);
}

} // namespace
} // namespace gltest

namespace gltest {
namespace {

class GLAtlas : public GLFixture {};

// Glyph quads sample the context's atlas, whose changed rectangle reaches
// the GPU when the viewport ends.
TEST_F(GLAtlas, QuadsSampleWhatWasWrittenIntoTheAtlas) {
    FonsAtlas& atlas = *ctx->atlas;
    int x = 0, y = 0;
    ASSERT_TRUE(atlas.allocRectUntracked(8, 8, 0, &x, &y));
    atlas.fillRectColor(x, y, 8, 8, 0xFFFFFFFFu);
    atlas.addDirtyRect(x, y, 8, 8);
    const float w = float(atlas.width()), h = float(atlas.height());
    const Picture picture = draw([&](vg::Context* c) {
        vg::setGlobalImageFlags(c, vg::ImageFlags::Nearest);
        // Left quad on the written texels, right quad on the texels after them.
        const float xy[16] = {0, 0, 32, 0, 32, 64, 0, 64, 32, 0, 64, 0, 64, 64, 32, 64};
        const float u0 = (x + 1) / w, u1 = (x + 7) / w, v0 = (y + 1) / h, v1 = (y + 7) / h;
        const float u2 = (x + 9) / w, u3 = (x + 15) / w;
        const float uv[16] = {u0, v0, u1, v0, u1, v1, u0, v1, u2, v0, u3, v0, u3, v1, u2, v1};
        const uint16_t idx[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        const uint32_t blue = vg::rgba(0, 0, 255, 255);
        vg::indexedTriList(c, xy, uv, 8, &blue, 1, idx, 12, vg::kInvalidImage);
    });
    EXPECT_EQ(picture.at(16, 32)[2], 255);
    EXPECT_EQ(picture.at(16, 32)[3], 255);
    EXPECT_EQ(picture.at(48, 32)[3], 0);
}

// Plain geometry draws its colour without the atlas; a quad of atlas texels
// batched with it, before or after, must still show those texels.
TEST_F(GLAtlas, QuadsBatchedWithPlainGeometryStillSampleTheAtlas) {
    FonsAtlas& atlas = *ctx->atlas;
    int x = 0, y = 0;
    ASSERT_TRUE(atlas.allocRectUntracked(8, 8, 0, &x, &y));
    atlas.fillRectColor(x, y, 8, 8, 0); // clear texels
    atlas.addDirtyRect(x, y, 8, 8);
    const float w = float(atlas.width()), h = float(atlas.height());
    const float u0 = (x + 1) / w, u1 = (x + 7) / w, v0 = (y + 1) / h, v1 = (y + 7) / h;
    const auto quad = [&](vg::Context* c) {
        const float xy[8] = {32, 0, 64, 0, 64, 64, 32, 64};
        const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        const uint32_t blue = vg::rgba(0, 0, 255, 255);
        vg::indexedTriList(c, xy, uv, 4, &blue, 1, idx, 6, vg::kInvalidImage);
    };
    const auto fill = [](vg::Context* c) {
        vg::beginPath(c);
        vg::rect(c, 0, 0, 32, 64);
        vg::fillPath(c, vg::rgba(255, 0, 0, 128), 0);
    };
    for (const bool quadFirst : {false, true}) {
        SCOPED_TRACE(quadFirst ? "quad first" : "fill first");
        const Picture picture = draw([&](vg::Context* c) {
            vg::setGlobalImageFlags(c, vg::ImageFlags::Nearest);
            if (quadFirst) quad(c);
            fill(c);
            if (!quadFirst) quad(c);
        });
        const uint8_t* left = picture.at(16, 32);
        const uint8_t* right = picture.at(48, 32);
        EXPECT_NEAR(left[0], 128, 1);
        EXPECT_EQ(left[1], 0);
        EXPECT_EQ(left[2], 0);
        EXPECT_EQ(right[2], 0) << "the quad lost its texels";
        EXPECT_EQ(right[3], 0);
        if (right[2] != 0 || std::abs(int(left[0]) - 128) > 1)
            ADD_FAILURE() << "saved " << savePicture(picture, quadFirst ? "_quad_first" : "_fill_first");
    }
}

} // namespace
} // namespace gltest
