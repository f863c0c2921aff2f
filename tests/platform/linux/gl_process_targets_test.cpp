#include "gl_fixture.h"
#include "gl_viewport_scene.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"

// The renderer as the rest of the process reaches it: its targets through
// the renderer interface, draw lists into them, and the layer pool's own
// targets made by the process renderer.

namespace gltest {
namespace {

class GLProcessTargets : public GLFixture {};

TEST_F(GLProcessTargets, DrawListsDrawIntoTargetsThroughTheInterface) {
    zr::RendererI& process = *renderer;
    EXPECT_EQ(process.shaderLanguage(), 4);
    zr::RenderTargetSpec spec;
    spec.width = spec.height = 64;
    const uint16_t drawn = process.createRenderTarget(spec);
    ASSERT_NE(drawn, zr::RendererGL::kInvalid);
    EXPECT_EQ(process.getRenderTargetSize(drawn).x, 64);
    ViewportScene scene(ctx);
    zr::DrawList* list = scene.lists.list(scene.viewport.drawList);
    process.renderDrawListToTarget(list, drawn, {0, 0}, 1.0f, kSceneBlue, true);
    process.renderDrawListToTarget(nullptr, drawn, {0, 0}, 1.0f, qk::Color(0xFFFFFFFFu), true);
    const Picture picture = read(drawn);
    EXPECT_EQ(picture.at(10, 2)[0], 255);  // red band
    EXPECT_EQ(picture.at(10, 32)[2], 255); // the blue clear
    EXPECT_EQ(picture.at(10, 60)[1], 255); // green band
    EXPECT_TRUE(process.destroyRenderTarget(drawn));
    EXPECT_FALSE(process.destroyRenderTarget(drawn));
}

// Layers of a process whose renderer has targets get real ones; without a
// renderer the pool refuses, as before.
TEST_F(GLProcessTargets, TheLayerPoolMakesItsTargetsWithTheProcessRenderer) {
    zr::LayerPool& pool = zr::LayerPool::instance();
    zr::RendererI* previous = zr::ProcessEnv::ms_processEnv.renderer;
    uint16_t slot = 0, texture = 0;
    bool reused = true;
    zr::ProcessEnv::ms_processEnv.renderer = nullptr;
    pool.setTargetOps(nullptr);
    EXPECT_FALSE(pool.acquire(100, 50, 0, 0, &slot, &texture, &reused));

    zr::ProcessEnv::ms_processEnv.renderer = renderer.get();
    pool.setTargetOps(nullptr);
    const uint32_t before = renderer->counts().targets;
    ASSERT_TRUE(pool.acquire(100, 50, 4, 0, &slot, &texture, &reused));
    EXPECT_FALSE(reused);
    EXPECT_EQ(renderer->counts().targets, before + 1);
    EXPECT_EQ(renderer->getRenderTargetSize(pool.target(slot)).x, 128); // quantised
    EXPECT_EQ(texture, renderer->getRenderTargetTexture(pool.target(slot)));
    pool.setTargetOps(nullptr); // destroys every slot through the renderer
    EXPECT_EQ(renderer->counts().targets, before);
    zr::ProcessEnv::ms_processEnv.renderer = previous;
}

// The system facade forwards to the process renderer and refuses without one.
TEST_F(GLProcessTargets, TheFacadeForwardsToTheProcessRenderer) {
    using zr::ZRSystem;
    zr::RendererI* previous = zr::ProcessEnv::ms_processEnv.renderer;
    zr::ProcessEnv::ms_processEnv.renderer = nullptr;
    zr::RenderTargetSpec spec;
    spec.width = spec.height = 64;
    EXPECT_EQ(ZRSystem::createRenderTarget(spec), 0xFFFF);
    EXPECT_EQ(ZRSystem::shaderLanguage(), 0);
    EXPECT_FALSE(ZRSystem::destroyRenderTarget(1));
    EXPECT_EQ(ZRSystem::createGpuBuffer(16), 0xFFFF);
    EXPECT_EQ(ZRSystem::createPostShader(zr::PostShaderSpec{}), 0xFFFF);
    ZRSystem::applyPostShader(zr::PostShaderApply{});
    ZRSystem::renderDrawListToTarget(nullptr, 1, {0, 0}, 1.0f, 0, true);

    zr::ProcessEnv::ms_processEnv.renderer = renderer.get();
    EXPECT_EQ(ZRSystem::shaderLanguage(), 4);
    const uint16_t drawn = ZRSystem::createRenderTarget(spec);
    ASSERT_NE(drawn, 0xFFFF);
    EXPECT_EQ(ZRSystem::renderTargetTexture(drawn), renderer->getRenderTargetTexture(drawn));
    EXPECT_FALSE(ZRSystem::renderTargetTextureFlippedY());
    {
        ViewportScene scene(ctx);
        // A size with a zero part: the target's own 64 x 64, so the green
        // band at the bottom is drawn.
        ZRSystem::renderDrawListToTarget(scene.lists.list(scene.viewport.drawList), drawn, {0, 10}, 1.0f,
                                         kSceneBlue.value, true);
    }
    const Picture picture = read(drawn);
    EXPECT_EQ(picture.at(10, 60)[1], 255);
    const uint16_t buffer = ZRSystem::createGpuBuffer(16);
    EXPECT_NE(buffer, 0xFFFF);
    EXPECT_TRUE(ZRSystem::destroyGpuBuffer(buffer));
    EXPECT_TRUE(ZRSystem::resizeRenderTarget(drawn, 32, 32));
    EXPECT_EQ(ZRSystem::getRenderTargetSize(drawn).x, 32);
    EXPECT_TRUE(ZRSystem::destroyRenderTarget(drawn));
    zr::ProcessEnv::ms_processEnv.renderer = previous;
}

} // namespace
} // namespace gltest
