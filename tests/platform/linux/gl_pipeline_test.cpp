/*
 * Checks the renderer's program table, blend keys and sampler slots, then draws each composite
 * variant and compares one pixel with a blend worked out on the CPU. For that comparison the
 * drawing lambda hands the live composite state back to the test, and expectedBlend applies that
 * state's factors and flags to the source colour and to a destination read from the same picture.
 * Most tests share the fixture's renderer; the last one opens its own device, since it needs a
 * renderer built with different arguments.
 */
#include "gl_fixture.h"
#include "zr/platform/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Programs, blend variants and samplers, and the blend of every composite
// operation checked against its factors at a sample pixel.

namespace gltest {
namespace {

using zr::RendererGL;
using zr::gl::ShaderType;

class GLPipelines : public GLFixture {};

TEST_F(GLPipelines, ReportsItselfAsOpenGL) {
    EXPECT_STREQ(renderer->name(), "OpenGL");
    EXPECT_EQ(renderer->getCapabilities(), 7u);
    EXPECT_EQ(renderer->shaderLanguage(), 4);
    EXPECT_TRUE(renderer->getMaxTextureSize() == 8192 || renderer->getMaxTextureSize() == 16384);
    EXPECT_TRUE(renderer->supportsTextureFormat(1));
    // Clip is part of this range: the fixture's renderer must have a program for it, unlike the
    // renderer built in GLWithoutStencil.
    for (int i = 0; i < zr::gl::kShaderTypeCount; ++i)
        EXPECT_NE(renderer->pipeline(static_cast<ShaderType>(i)), 0u) << zr::gl::shaderLabel(ShaderType(i));
}

// Each factor takes one hex digit from the top down, and the flags sit in the low bits. Changing
// srcRGB to DstColor puts 4 in the top digit, the untouched factors keep 7, 1 and 7, and
// LuminanceAlpha adds 2, which gives 0x47170002.
TEST_F(GLPipelines, BlendKeysPackFactorsAboveFlags) {
    vg::CompositeOperationState s{vg::BlendFactor::SrcAlpha, vg::BlendFactor::OneMinusSrcAlpha,
                                  vg::BlendFactor::One, vg::BlendFactor::OneMinusSrcAlpha, 0};
    EXPECT_EQ(RendererGL::blendKey(s), RendererGL::kDefaultBlendKey);
    s.srcRGB = vg::BlendFactor::DstColor;
    s.flags = vg::CompositeFlags::LuminanceAlpha;
    EXPECT_EQ(RendererGL::blendKey(s), 0x47170002u);
}

TEST_F(GLPipelines, BlendVariantsAreBuiltOnlyForCompositeFlags) {
    const unsigned base = renderer->pipeline(ShaderType::Textured);
    EXPECT_EQ(renderer->pipelineForBlend(ShaderType::Textured, RendererGL::kDefaultBlendKey), base);
    EXPECT_EQ(renderer->blendVariantCount(), 0u);
    // Other factors are pass state: the base program serves them.
    EXPECT_EQ(renderer->pipelineForBlend(ShaderType::Textured, 0x11000000u), base);
    // The count goes up although the base program is returned, so it counts remembered keys rather
    // than extra programs. The repeated lookup below must find the same entry and leave the count
    // at 1.
    EXPECT_EQ(renderer->blendVariantCount(), 1u);
    EXPECT_EQ(renderer->pipelineForBlend(ShaderType::Textured, 0x11000000u), base);
    EXPECT_EQ(renderer->blendVariantCount(), 1u);
    // The low bit is a composite flag, which changes what the shader computes and so needs a
    // program of its own.
    const unsigned premultiplied = renderer->pipelineForBlend(ShaderType::Textured, 0x67170001u);
    EXPECT_NE(premultiplied, base);
    EXPECT_NE(premultiplied, 0u);
    EXPECT_EQ(renderer->pipelineForBlend(ShaderType::Textured, 0x67170001u), premultiplied);
    // The clip program writes only the stencil: it has no variants.
    EXPECT_EQ(renderer->pipelineForBlend(ShaderType::Clip, 0x11000001u),
              renderer->pipeline(ShaderType::Clip));
}

// Bits 0, 2, 4 and 6 of the flags close up into bits 0 to 3 of the slot, and the odd bits are
// ignored. 0xA6 is 1010 0110, where bit 2 is the one even bit set, so the slot is 2; 0xAA has odd
// bits alone and gives 0.
TEST(GLSamplerSlots, TakeFilterAndWrapBits) {
    const struct {
        uint32_t flags, slot;
    } cases[] = {{0, 0}, {1, 1}, {4, 2}, {0x10, 4}, {0x40, 8}, {0x55, 15}, {0xAA, 0}, {0xA6, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(RendererGL::samplerSlot(c.flags), c.slot) << c.flags;
}

TEST(GLClippedTypes, MapToTheirClippedCounterparts) {
    using zr::gl::clippedCounterpart;
    EXPECT_EQ(clippedCounterpart(ShaderType::Textured), ShaderType::TexturedClipped);
    EXPECT_EQ(clippedCounterpart(ShaderType::MultiStop), ShaderType::MultiStopClipped);
    EXPECT_EQ(clippedCounterpart(ShaderType::Resident), ShaderType::ResidentClipped);
    // Types without a clipped form, and types already clipped, come back unchanged, so applying
    // the mapping twice does no harm.
    EXPECT_EQ(clippedCounterpart(ShaderType::Clip), ShaderType::Clip);
    EXPECT_EQ(clippedCounterpart(ShaderType::DashedClipped), ShaderType::DashedClipped);
}

// result = source x source factor + destination x destination factor.
float factor(vg::BlendFactor f, const float s[4], const float d[4], int channel) {
    using F = vg::BlendFactor;
    switch (f) {
    case F::Zero:
        return 0.0f;
    case F::One:
        return 1.0f;
    case F::SrcColor:
        return s[channel];
    case F::OneMinusSrcColor:
        return 1.0f - s[channel];
    case F::DstColor:
        return d[channel];
    case F::OneMinusDstColor:
        return 1.0f - d[channel];
    case F::SrcAlpha:
        return s[3];
    case F::OneMinusSrcAlpha:
        return 1.0f - s[3];
    case F::DstAlpha:
        return d[3];
    case F::OneMinusDstAlpha:
        return 1.0f - d[3];
    case F::SrcAlphaSaturate:
        // Saturation limits colour to the room left in the destination's alpha: with source alpha
        // 0.5 and destination alpha 0.8 the factor is 0.2. Alpha itself is always weighted by 1.
        return channel == 3 ? 1.0f : std::min(s[3], 1.0f - d[3]);
    }
    return 1.0f;
}

// Overwrites s with the adjusted source, so callers must pass a fresh copy each time. Luminance
// has to come before premultiplication, because the colour is multiplied by the alpha that
// luminance has just set. Source (255, 128, 0) gets alpha 0.2126 + 0.7152 x 0.502, about 0.572.
void expectedBlend(const vg::CompositeOperationState& op, float s[4], const float d[4], uint8_t out[4]) {
    if ((op.flags & vg::CompositeFlags::LuminanceAlpha) != 0)
        s[3] = 0.2126f * s[0] + 0.7152f * s[1] + 0.0722f * s[2];
    if ((op.flags & vg::CompositeFlags::PremultiplySource) != 0)
        for (int k = 0; k < 3; ++k)
            s[k] *= s[3];
    for (int k = 0; k < 4; ++k) {
        const vg::BlendFactor fs = k == 3 ? op.srcAlpha : op.srcRGB;
        const vg::BlendFactor fd = k == 3 ? op.dstAlpha : op.dstRGB;
        // With SrcAlpha and OneMinusSrcAlpha, a red of 1.0 at alpha 0.502 over a red of 0 gives
        // 0.502, stored as 128. The clamp below is needed because factors such as One and One can
        // add up to more than 1.
        const float v = s[k] * factor(fs, s, d, k) + d[k] * factor(fd, s, d, k);
        out[k] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
}

TEST_F(GLPipelines, EveryCompositeOperationBlendsByItsFactors) {
    struct Variant {
        vg::CompositeOperation op;
        uint32_t flags;
    };
    std::vector<Variant> variants;
    // Relies on the operations being numbered without gaps from 0 to Xor; one added after Xor
    // would not be drawn here.
    for (uint32_t op = 0; op <= uint32_t(vg::CompositeOperation::Xor); ++op)
        variants.push_back({vg::CompositeOperation(op), 0});
    variants.push_back({vg::CompositeOperation::SourceOver, vg::CompositeFlags::PremultiplySource});
    variants.push_back({vg::CompositeOperation::SourceOver, vg::CompositeFlags::LuminanceAlpha});
    // Both colours are translucent, so factors built on source or destination alpha give results
    // distinct from Zero and One.
    const uint32_t background = vg::rgba(0, 64, 255, 200);
    const uint32_t source = vg::rgba(255, 128, 0, 128);
    for (const Variant& v : variants) {
        SCOPED_TRACE(int(v.op) * 10 + int(v.flags));
        vg::CompositeOperationState state;
        const Picture picture = draw([&](vg::Context* c) {
            vg::beginPath(c);
            vg::rect(c, 0, 0, 64, 64);
            vg::fillPath(c, background, 0);
            vg::setGlobalCompositeOperation(c, v.op);
            // The flags go in after the operation is set and before the state is read back, so the
            // state given to expectedBlend holds both.
            c->state().compositeOp.flags = v.flags;
            vg::getGlobalCompositeOperation(c, &state);
            vg::beginPath(c);
            vg::rect(c, 16, 16, 32, 32);
            vg::fillPath(c, source, 0);
        });
        // The destination as the first fill left it, read from a corner.
        float d[4], s[4];
        for (int k = 0; k < 4; ++k)
            d[k] = float(picture.at(2, 2)[k]) / 255.0f;
        vg::colorToFloats(source, s);
        uint8_t expected[4];
        expectedBlend(state, s, d, expected);
        const uint8_t* got = picture.at(32, 32);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(int(got[k]), int(expected[k]), 3) << "channel " << k;
    }
}

TEST(GLWithoutStencil, HasNoClipProgram) {
    // The final 0 keeps a value already set in the environment, so a run can still choose another
    // EGL platform or driver.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    std::unique_ptr<zr::GLDevice> device = zr::GLDevice::open(&error);
    if (device == nullptr) GTEST_SKIP() << "no EGL device: " << error;
    RendererGL renderer(std::move(device), false);
    EXPECT_TRUE(renderer.ready());
    EXPECT_EQ(renderer.pipeline(ShaderType::Clip), 0u);
    EXPECT_NE(renderer.pipeline(ShaderType::Textured), 0u);
}

} // namespace
} // namespace gltest
