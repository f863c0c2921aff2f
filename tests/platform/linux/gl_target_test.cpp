#include "gl_fixture.h"

#include <cstring>

// Render targets and their handles, command lists into targets, post
// shaders, storage buffers, compute kernels and the diagnostics line.

namespace gltest {
namespace {

using zr::RendererGL;

// A post shader of the tests' texts, whose entries are vsMain and fsMain.
zr::PostShaderSpec postSpec(const char* text) {
    zr::PostShaderSpec spec;
    spec.source = text;
    spec.sourceLength = uint32_t(std::strlen(text));
    spec.vertexEntry = "vsMain";
    spec.fragmentEntry = "fsMain";
    return spec;
}

class GLTargets : public GLFixture {
protected:
    uint16_t makeTarget(uint16_t width, uint16_t height) {
        zr::RenderTargetSpec spec;
        spec.width = width;
        spec.height = height;
        return renderer->createRenderTarget(spec);
    }
    void fillTopBand(uint16_t handle) {
        renderer->beginTargetPass(handle, vg::rgba(0, 0, 0, 255), true);
        vg::beginViewport(ctx, kSize, kSize, 1.0f);
        vg::beginPath(ctx);
        vg::rect(ctx, 0, 0, kSize, 16);
        vg::fillPath(ctx, vg::rgba(255, 0, 0, 255), 0);
        vg::endViewport(ctx);
        renderer->endTargetPass();
    }
};

TEST_F(GLTargets, HandlesFailCleanlyAndAreReusedLastFreedFirst) {
    EXPECT_EQ(makeTarget(0, 10), RendererGL::kInvalid);
    EXPECT_FALSE(renderer->destroyRenderTarget(0));
    EXPECT_FALSE(renderer->destroyRenderTarget(RendererGL::kInvalid));
    EXPECT_FALSE(renderer->destroyRenderTarget(500));
    EXPECT_EQ(renderer->getRenderTargetSize(500).x, 0);
    EXPECT_EQ(renderer->getRenderTargetTexture(500), RendererGL::kInvalid);
    const uint16_t a = makeTarget(8, 8), b = makeTarget(8, 8);
    ASSERT_NE(a, RendererGL::kInvalid);
    ASSERT_NE(b, RendererGL::kInvalid);
    EXPECT_TRUE(renderer->destroyRenderTarget(a));
    EXPECT_FALSE(renderer->destroyRenderTarget(a));
    EXPECT_TRUE(renderer->destroyRenderTarget(b));
    EXPECT_EQ(makeTarget(4, 4), b);
    EXPECT_EQ(makeTarget(4, 4), a);
}

TEST_F(GLTargets, ResizeKeepsTheImageAndRenders) {
    const vg::ImageHandle image = renderer->getRenderTargetTexture(target);
    EXPECT_TRUE(renderer->resizeRenderTarget(target, kSize, kSize));
    EXPECT_FALSE(renderer->resizeRenderTarget(target, 0, 5));
    EXPECT_TRUE(renderer->resizeRenderTarget(target, 32, 16));
    EXPECT_EQ(renderer->getRenderTargetTexture(target), image);
    EXPECT_EQ(renderer->getRenderTargetSize(target).x, 32);
    EXPECT_EQ(renderer->getRenderTargetSize(target).y, 16);
    uint16_t w = 0, h = 0;
    EXPECT_TRUE(vg::getImageSize(ctx, image, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    renderer->beginTargetPass(target, vg::rgba(0, 0, 255, 255), true);
    renderer->endTargetPass();
    const Picture picture = read(target);
    ASSERT_EQ(picture.rgba.size(), 32u * 16u * 4u);
    EXPECT_EQ(picture.at(31, 15)[2], 255);
}

TEST_F(GLTargets, CommandListsPlayIntoATarget) {
    const vg::CommandListHandle list = vg::createCommandList(ctx, 0);
    vg::clBeginPath(ctx, list);
    vg::clRect(ctx, list, 0, 0, 32, 64);
    vg::clFillPath(ctx, list, vg::rgba(0, 255, 0, 255), 0);
    renderer->renderCommandListToTarget(list, target, {0, 0}, 1.0f, vg::rgba(0, 0, 0, 255), true);
    const Picture picture = read(target);
    EXPECT_EQ(picture.at(8, 8)[1], 255);
    EXPECT_EQ(picture.at(48, 8)[1], 0);
    EXPECT_EQ(picture.at(48, 8)[3], 255);
    vg::destroyCommandList(ctx, list);
}

// Inverts its input and scales it by a tint from the uniform block; a
// full-screen triangle from the vertex number alone.
const char* const kInvertPost = R"(
layout(std140, binding = 0) uniform Params { vec4 tint; };
layout(binding = 0) uniform sampler2D source;
#ifdef ZR_VERTEX
out vec2 uv;
void vsMain() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef ZR_FRAGMENT
in vec2 uv;
out vec4 color;
void fsMain() { color = vec4((vec3(1.0) - texture(source, uv).rgb) * tint.rgb, 1.0); }
#endif
)";

TEST_F(GLTargets, PostShaderReadsAnImageIntoATargetUpright) {
    fillTopBand(target);
    const uint16_t output = makeTarget(kSize, kSize);
    zr::PostShaderSpec spec = postSpec(kInvertPost);
    spec.textureCount = 1;
    spec.uniformSize = 16;
    spec.blendMode = 0;
    const uint16_t shader = renderer->createPostShader(spec);
    ASSERT_NE(shader, RendererGL::kInvalid);
    const uint16_t image = renderer->getRenderTargetTexture(target);
    const float tint[4] = {1.0f, 1.0f, 0.5f, 1.0f};
    zr::PostShaderApply apply;
    apply.shader = shader;
    apply.target = output;
    apply.images = &image;
    apply.imageCount = 1;
    apply.uniforms = tint;
    apply.uniformSize = sizeof(tint);
    apply.vertexCount = 3;
    renderer->applyPostShader(apply);
    const Picture picture = read(output);
    const uint8_t top[4] = {0, 255, 128, 255}, bottom[4] = {255, 255, 128, 255};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(picture.at(32, 4)[k], top[k], 1) << k;
        EXPECT_NEAR(picture.at(32, 60)[k], bottom[k], 1) << k;
    }
    EXPECT_TRUE(renderer->destroyPostShader(shader));
    EXPECT_FALSE(renderer->destroyPostShader(shader));
}

TEST_F(GLTargets, PostShaderFailuresGiveAnInvalidHandle) {
    zr::PostShaderSpec spec = postSpec(kInvertPost);
    spec.fragmentEntry = "missing";
    EXPECT_EQ(renderer->createPostShader(spec), RendererGL::kInvalid);
    const char* broken = "void vsMain() { nonsense; } void fsMain() {}";
    spec.source = broken;
    spec.sourceLength = uint32_t(std::strlen(broken));
    spec.fragmentEntry = "fsMain";
    testing::internal::CaptureStderr();
    EXPECT_EQ(renderer->createPostShader(spec), RendererGL::kInvalid);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("PostShader compile failed: "), std::string::npos);
    spec.sourceLength = 0;
    EXPECT_EQ(renderer->createPostShader(spec), RendererGL::kInvalid);
}

// Two storage buffers feed the fragment colour from bindings 1 and 2.
const char* const kBufferPost = R"(
layout(std430, binding = 1) buffer First { vec4 a; };
layout(std430, binding = 2) buffer Second { vec4 b; };
#ifdef ZR_VERTEX
void vsMain() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef ZR_FRAGMENT
out vec4 color;
void fsMain() { color = a + b; }
#endif
)";

TEST_F(GLTargets, PostShaderBuffersBindAfterTheUniforms) {
    if (!renderer->computeSupported()) GTEST_SKIP() << "storage buffers need OpenGL 4.3";
    zr::PostShaderSpec spec = postSpec(kBufferPost);
    spec.bufferCount = 2;
    spec.blendMode = 0;
    const uint16_t shader = renderer->createPostShader(spec);
    ASSERT_NE(shader, RendererGL::kInvalid);
    const float a[4] = {0.5f, 0.0f, 0.0f, 1.0f}, b[4] = {0.0f, 0.25f, 0.0f, 0.0f};
    const uint16_t buffers[2] = {renderer->createGpuBuffer(16), renderer->createGpuBuffer(16)};
    renderer->updateGpuBuffer(buffers[0], a, 16, 0);
    renderer->updateGpuBuffer(buffers[1], b, 16, 0);
    zr::PostShaderApply apply;
    apply.shader = shader;
    apply.target = target;
    apply.buffers = buffers;
    apply.bufferCount = 2;
    apply.vertexCount = 3;
    renderer->applyPostShader(apply);
    const Picture picture = read(target);
    EXPECT_NEAR(picture.at(10, 10)[0], 128, 1);
    EXPECT_NEAR(picture.at(10, 10)[1], 64, 1);
    for (uint16_t buffer : buffers)
        EXPECT_TRUE(renderer->destroyGpuBuffer(buffer));
}

TEST_F(GLTargets, GpuBufferUpdatesStayInsideTheBuffer) {
    EXPECT_EQ(renderer->createGpuBuffer(0), RendererGL::kInvalid);
    const uint16_t buffer = renderer->createGpuBuffer(14); // rounded up to 16
    ASSERT_NE(buffer, RendererGL::kInvalid);
    uint8_t bytes[16];
    std::memset(bytes, 0xAB, sizeof(bytes));
    renderer->updateGpuBuffer(buffer, bytes, 16, 0);
    const uint8_t other[4] = {1, 2, 3, 4};
    renderer->updateGpuBuffer(buffer, other, 4, 13); // one byte past the end: nothing
    renderer->updateGpuBuffer(buffer, other, 4, 12);
    uint8_t back[16] = {};
    ASSERT_TRUE(renderer->readGpuBuffer(buffer, back, 16, 0));
    EXPECT_EQ(back[11], 0xAB);
    EXPECT_EQ(back[12], 1);
    EXPECT_EQ(back[15], 4);
    EXPECT_FALSE(renderer->readGpuBuffer(buffer, back, 4, 13));
    EXPECT_TRUE(renderer->destroyGpuBuffer(buffer));
    EXPECT_FALSE(renderer->destroyGpuBuffer(buffer));
}

const char* const kFillKernel = R"(
layout(std430, binding = 0) buffer Out { uint values[]; };
layout(rgba8, binding = 0) uniform writeonly image2D picture;
void kernel() {
    uvec2 id = gl_GlobalInvocationID.xy;
    if (id.x < 16u && id.y < 16u) values[id.y * 16u + id.x] = id.y * 16u + id.x + 7u;
    imageStore(picture, ivec2(id), vec4(0.0, 1.0, float(id.y) / 255.0, 1.0));
}
)";

TEST_F(GLTargets, ComputeWritesBuffersAndImages) {
    if (!renderer->computeSupported()) GTEST_SKIP() << "compute needs OpenGL 4.3";
    zr::ComputeShaderSpec spec;
    spec.source = kFillKernel;
    spec.sourceLength = uint32_t(std::strlen(kFillKernel));
    spec.entry = "kernel";
    spec.textureCount = 1;
    spec.bufferCount = 1;
    const uint16_t shader = renderer->createComputeShader(spec);
    ASSERT_NE(shader, RendererGL::kInvalid);
    const uint16_t buffer = renderer->createGpuBuffer(256 * 4);
    const uint16_t image = renderer->getRenderTargetTexture(target);
    zr::ComputeDispatch dispatch;
    dispatch.shader = shader;
    dispatch.images = &image;
    dispatch.imageCount = 1;
    dispatch.buffers = &buffer;
    dispatch.bufferCount = 1;
    // 16 x 16 invocations a group: four by four groups cover the target.
    dispatch.groups[0] = dispatch.groups[1] = kSize / 16;
    renderer->dispatchCompute(dispatch);
    uint32_t values[256] = {};
    ASSERT_TRUE(renderer->readGpuBuffer(buffer, values, sizeof(values), 0));
    EXPECT_EQ(values[0], 7u);
    EXPECT_EQ(values[255], 262u);
    const Picture picture = read(target);
    EXPECT_EQ(picture.at(63, 63)[1], 255);
    EXPECT_EQ(picture.at(5, 40)[2], 40); // row 40 is the fortieth row from the top
    spec.entry = "absent";
    EXPECT_EQ(renderer->createComputeShader(spec), RendererGL::kInvalid);
    EXPECT_TRUE(renderer->destroyComputeShader(shader));
    EXPECT_FALSE(renderer->destroyComputeShader(shader));
    renderer->destroyGpuBuffer(buffer);
}

TEST_F(GLTargets, DiagnosticsWriteAtMostOneLineASecond) {
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 60; ++frame)
        renderer->maybeLogDiagnostics(100.0 + frame / 60.0, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    int lines = 0;
    for (int frame = 0; frame < 60; ++frame)
        lines += renderer->maybeLogDiagnostics(100.0 + frame / 60.0, true);
    lines += renderer->maybeLogDiagnostics(101.0, true);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(out.rfind("[metal-diag] rts=1/1 shaders=0/0 pool=", 0), 0u) << out;
}

} // namespace
} // namespace gltest
