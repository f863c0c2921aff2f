/*
 * Takes the process environment through start-up, frame timing, context handling and shutdown with
 * a fake backend and renderer, and checks what each step leaves behind. TestApp notes the state it
 * finds while being configured and destroyed in the global seen, which the start-up test reads
 * back once initialize and finalize have returned. That test works on the shared
 * ProcessEnv::ms_processEnv, while the tests of contexts, clock, styles and renderer jobs each
 * build a ProcessEnv of their own. Factories live on the stack of the test that registers them, so
 * each is unregistered before its scope ends.
 */
#include "qk/memory/arena_allocator.h"
#include "support/fake_backend.h"
#include "zr/async/event_loop.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/image/animated_image.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/platform/renderer_i.h"
#include "zr/resource/language/language.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using zr::ProcessEnv;
using zr::ZRSystem;

namespace {

class NoWindows : public zr::BackendViewportI {
public:
    void createPlatformWindow(zr::Viewport*, zr::Viewport*) override {}
    void destroyPlatformWindow(zr::Viewport*) override {}
};

// Draws nothing and hands out null textures and meshes. A test sets the public fields before
// passing the renderer on, and reads destroyBuffersCalls afterwards to see whether the environment
// let go of it.
class FakeRenderer : public zr::RendererI {
public:
    uint32_t getCapabilities() const override { return caps; }
    bool renderTargetTextureFlippedY() const override { return flipped; }
    void* createTexture(const vg::Image&, const unsigned char*) override { return nullptr; }
    void destroyTexture(void*) override {}
    void updateTexture(const vg::Image&, int, int, int, int, int, const unsigned char*) override {}
    int getMaxTextureSize() override { return 4096; }
    bool supportsTextureFormat(uint32_t format) const override { return format != 4 || bc7; }
    void render(vg::Context*) override {}
    void destroyBuffers(vg::Context*) override { ++destroyBuffersCalls; }
    void* createMesh(vg::MeshData&) override { return nullptr; }
    void destroyMesh(void*) override {}

    uint32_t caps = 7;
    bool flipped = false;
    bool bc7 = false;
    int destroyBuffersCalls = 0;
};

// What the application saw at each of its life-cycle calls.
struct Observations {
    // Each default is the opposite of what the start-up test expects, such as 99 file systems
    // where 0 is right, so a life-cycle call that never happened fails the checks instead of
    // passing by luck.
    bool configuredOnUiThread = false;
    bool loopMarkedAtConfigure = true;
    bool fontsReadyAtConfigure = true;
    size_t fileSystemsAtConfigure = 99;
    uint64_t tempBlockSizeAtConfigure = 0;
    bool poolAcceptedAtDestruction = false;
    bool rendererContextAtDestruction = false;
    bool fontsReadyAtDestruction = false;
    bool layersShutAtDestruction = false;
    std::vector<int> openedFiles;
};

// Global because the application is made inside the factory and is already destroyed when finalize
// returns. Nothing resets it between tests, and any TestApp that is destroyed overwrites the
// destruction fields.
Observations seen;

class TestApp : public zr::BaseApplication {
public:
    explicit TestApp(zr::Context* context) : BaseApplication(context) {}
    ~TestApp() override {
        ProcessEnv& env = ProcessEnv::ms_processEnv;
        // The empty job does nothing; only the result of enqueue matters, since it tells whether
        // the pool still takes work at this moment.
        seen.poolAcceptedAtDestruction = env.threadPool.enqueue(zr::async::MoveOnlyFunction<void()>([] {}));
        seen.rendererContextAtDestruction = env.vgContext != nullptr;
        seen.fontsReadyAtDestruction = zr::FontManager::instance().initialized;
        seen.layersShutAtDestruction = zr::LayerPool::instance().isShutDown();
    }
    void onConfigureProcessInit(zr::InitConfig& config) override {
        seen.configuredOnUiThread = ZRSystem::isUiThread();
        seen.loopMarkedAtConfigure = zr::async::EventLoop::isMainThread();
        seen.fontsReadyAtConfigure = zr::FontManager::instance().initialized;
        seen.fileSystemsAtConfigure = zr::VirtualFileSystem::instance().getFileSystems().size();
        seen.tempBlockSizeAtConfigure = ZRSystem::getTempAllocator().getBlockSize();
        // Written through the reference, so the start-up test can look for the change in
        // env.config after initialize.
        config.stencil = false;
    }
    void onInitialize() override {}
    void onShutdown() override {}
    void onClose(bool&) override {}
    // Keeps one entry per call, so the vector shows both how often the application was called and
    // with how many files.
    void onOpenFiles(int count, const char* const*) override { seen.openedFiles.push_back(count); }
};

class TestFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new TestApp(context); }
};

} // namespace

// Runs on a thread of its own, so the UI marks start out clear.
TEST(ProcessEnv, InitializeAndFinalizeRunInOrder) {
    std::thread ui([] {
        TestFactory factory;
        factory.registerFactory();
        zr::test::FakeBackend backend;
        backend.requiredCaps = 8; // more than the renderer has: no platform windows
        NoWindows viewports;
        // The backend does offer an interface, so a null env.viewportsInterface after initialize
        // can only come from the capability check.
        backend.viewportsInterface = &viewports;
        FakeRenderer renderer;
        renderer.caps = 3; // no off-screen layers
        renderer.flipped = true;
        ProcessEnv& env = ProcessEnv::ms_processEnv;
        // The counter belongs to a singleton that other tests may have used, so the check after
        // finalize compares with this value plus one.
        const int languageFinalizations = zr::Language::instance().finalizations;

        EXPECT_FALSE(ZRSystem::isUiThread());
        env.initialize(&backend, &renderer, zr::InitConfig{});

        EXPECT_TRUE(seen.configuredOnUiThread);
        // The configure call comes early: the UI thread is already marked and the temporary
        // allocator has its block size of 0x80000 (512 * 1024), but the event loop, fonts and file
        // systems are still to come. An application therefore can't load files or use fonts from
        // that call.
        EXPECT_FALSE(seen.loopMarkedAtConfigure);
        EXPECT_FALSE(seen.fontsReadyAtConfigure);
        EXPECT_EQ(seen.fileSystemsAtConfigure, 0u);
        EXPECT_EQ(seen.tempBlockSizeAtConfigure, 0x80000u);
        EXPECT_TRUE(env.initialized);
        EXPECT_FALSE(env.config.stencil); // the application's change was kept
        ASSERT_NE(env.appBase, nullptr);
        EXPECT_EQ(env.viewportsInterface, nullptr);
        EXPECT_TRUE(zr::async::EventLoop::isMainThread());
        EXPECT_TRUE(ZRSystem::isUiThread());
        EXPECT_GE(zr::VirtualFileSystem::instance().getFileSystems().size(), 3u);
        EXPECT_TRUE(zr::FontManager::instance().initialized);
        EXPECT_TRUE(zr::WidgetRegistry::instance().isRegistered("ZRWidget"));
        ASSERT_NE(env.vgContext, nullptr);
        const vg::Context* currentVg = ZRSystem::getCurrentVgContext();
        EXPECT_EQ(currentVg, env.vgContext);
        EXPECT_EQ(env.vgContext->backend.userData, &renderer);
        EXPECT_EQ(env.vgContext->config.layerAcquire, nullptr);
        EXPECT_TRUE(env.vgContext->config.renderTargetFlippedY);
        EXPECT_EQ(env.vgContext->frameIndex, 1u);
        EXPECT_EQ(env.vgContext->config.maxImagePatterns, 2048);
        EXPECT_EQ(env.textureAtlas, env.vgContext->atlas);
        EXPECT_EQ(vg::kAlignedCommandHeaderSize, 16u);
        EXPECT_EQ(ZRSystem::getTime(), backend.time);

        {
            // A frame change of an animated image repaints the widget showing it.
            zr::ZRWidget parent;
            auto* shown = new zr::ZRWidget;
            parent.addChildRelative(shown, zr::WidgetZRel::Before, nullptr);
            shown->setRect(0, 0, 10, 10);
            // Adding and sizing the child may already have asked for a repaint. Both flags are
            // cleared so that only the frame change can set them again.
            shown->setFlag(zr::wflag::kNeedsPaint, false);
            parent.setFlag(zr::wflag::kChildNeedsPaint, false);
            zr::AnimatedImage animation;
            animation.frameCount = 2;
            animation.widget = shown;
            // With two frames the index goes from 0 to 1. The repaint request needs the
            // AnimatedImage::invalidateWidget hook, which is null again after finalize, so this
            // block has to run between the two calls.
            animation._advanceFrame();
            EXPECT_EQ(animation.currentFrame, 1);
            EXPECT_TRUE(shown->getFlag(zr::wflag::kNeedsPaint));
            EXPECT_TRUE(parent.getFlag(zr::wflag::kChildNeedsPaint));
        }

        const char* paths[] = {"/a", "/b"};
        // A count of zero and a null list are both dropped before they reach the application, so
        // three calls leave the single entry 2.
        env.dispatchOpenFiles(0, paths);
        env.dispatchOpenFiles(2, nullptr);
        env.dispatchOpenFiles(2, paths);
        EXPECT_EQ(seen.openedFiles, (std::vector<int>{2}));

        env.finalize();

        // These four values fix the shutdown order around the application: layers are shut before
        // its destructor runs, while the pool, the vector context and the fonts must outlive it.
        EXPECT_TRUE(seen.layersShutAtDestruction);
        EXPECT_TRUE(seen.poolAcceptedAtDestruction); // the pool stops after the application goes
        EXPECT_TRUE(seen.rendererContextAtDestruction);
        EXPECT_TRUE(seen.fontsReadyAtDestruction);
        EXPECT_EQ(env.app, nullptr);
        // The shared environment's pool refuses work from here on, so a later test in the same
        // process can't rely on it.
        EXPECT_FALSE(env.threadPool.enqueue(zr::async::MoveOnlyFunction<void()>([] {})));
        EXPECT_EQ(renderer.destroyBuffersCalls, 1); // the bridge was removed
        EXPECT_EQ(env.vgContext, nullptr);
        currentVg = ZRSystem::getCurrentVgContext();
        EXPECT_EQ(currentVg, nullptr);
        EXPECT_FALSE(zr::FontManager::instance().initialized);
        EXPECT_EQ(zr::Language::instance().finalizations, languageFinalizations + 1);
        EXPECT_TRUE(zr::VirtualFileSystem::instance().getFileSystems().empty());
        // Unlike the language count, these two are absolute, so they hold only while nothing
        // earlier in the process has raised them.
        EXPECT_EQ(env.imageManager.texturesDestroyed, 1);
        EXPECT_EQ(env.sharedImages.clears, 1);
        EXPECT_EQ(ZRSystem::getTempAllocatorIfExists(), nullptr);
        EXPECT_EQ(env.backend, nullptr);
        EXPECT_FALSE(env.initialized);
        EXPECT_FALSE(ZRSystem::isUiThread());
        EXPECT_TRUE(zr::async::EventLoop::isMainThread()); // the loop's mark stays
        EXPECT_EQ(ZRSystem::getTime(), 0.0);
        EXPECT_EQ(zr::AnimatedImage::invalidateWidget, nullptr);
        factory.unregisterFactory();
    });
    ui.join();
}

TEST(ProcessEnv, RendererCapabilitiesDecideLayersAndPlatformWindows) {
    // Checked through the pieces initialize uses, without a second start-up.
    struct Case {
        uint32_t caps;
        uint32_t required;
        bool windows;
    };
    // A requirement of 0 asks for nothing. 7 contains the bit 4 while 3 is only 1 + 2, and a
    // renderer without capabilities fails even the requirement 1.
    const Case cases[] = {{7, 0, true}, {3, 4, false}, {7, 4, true}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        FakeRenderer renderer;
        renderer.caps = c.caps;
        // Built anew for each case, so the answer for one renderer can't carry over to the next.
        zr::PlatformIO io(ProcessEnv::ms_processEnv);
        io.applyRendererCaps(&renderer, c.required);
        EXPECT_EQ(io.platformWindowsAllowed, c.windows);
    }
}

TEST(ProcessEnv, SixteenContextsAtMostAndHandlesAreReused) {
    ProcessEnv env;
    std::vector<zr::Context*> contexts;
    for (int i = 0; i < ProcessEnv::kMaxContexts; ++i) {
        contexts.push_back(env.allocContext(nullptr));
        ASSERT_NE(contexts.back(), nullptr);
    }
    EXPECT_EQ(env.allocContext(nullptr), nullptr);
    // Copied before the context is freed, because contexts[5] must not be read after that.
    const uint16_t freed = contexts[5]->handle;
    ZRSystem::setCurrentContext(contexts[5]);
    env.freeContext(contexts[5]);
    EXPECT_EQ(ZRSystem::getCurrentContext(), nullptr); // freeing the current one clears it
    zr::Context* again = env.allocContext(nullptr);
    ASSERT_NE(again, nullptr);
    // All other slots are taken, so the freed one is the only choice. The handle is also the index
    // into env.contexts.
    EXPECT_EQ(again->handle, freed);
    EXPECT_EQ(env.contexts[freed], again);
    // Replaces the stale pointer, so the loop below frees the new context and not the old one a
    // second time.
    contexts[5] = again;
    for (zr::Context* context : contexts)
        env.freeContext(context);
    EXPECT_EQ(env.firstContext(), nullptr);
    ZRSystem::setCurrentContext(nullptr);
}

TEST(ProcessEnv, FrameClockAndRate) {
    zr::test::FakeBackend backend;
    ProcessEnv env;
    env.backend = &backend;
    env.updateTime(); // the first frame counts as 1/60 s
    EXPECT_DOUBLE_EQ(env.deltaTime, 1.0 / 60.0);
    EXPECT_NEAR(env.frameRate.fps(), 60.0, 1e-9);
    // Frames of 0.02 s give 1 / 0.02 = 50 fps. The first 1/60 s frame must no longer count by
    // then: a mean over all 121 frames would be 121 / 2.4167, about 50.07, and miss the tolerance.
    for (int i = 0; i < 120; ++i) {
        backend.time += 0.02;
        env.updateTime();
    }
    EXPECT_NEAR(env.deltaTime, 0.02, 1e-9);
    EXPECT_NEAR(env.frameRate.fps(), 50.0, 1e-6);
    env.backend = nullptr;
}

TEST(ProcessEnv, AClockThatStartsAgainNeverStepsBack) {
    zr::test::FakeBackend first;
    ProcessEnv env;
    env.backend = &first;
    first.time = 500.0;
    env.updateTime();
    // A new backend in the same process counts from its own start.
    zr::test::FakeBackend second;
    env.backend = &second;
    second.time = 1.0;
    env.updateTime();
    // The plain difference would be 1 - 500 = -499, which is held at zero. The new reading still
    // becomes the base, so the next frame gives 1.25 - 1 = 0.25 and time doesn't stand still until
    // the clock passes 500.
    EXPECT_DOUBLE_EQ(env.deltaTime, 0.0);
    second.time = 1.25;
    env.updateTime();
    EXPECT_NEAR(env.deltaTime, 0.25, 1e-9);
    // The second backend is declared after env and so destroyed before it; env must not keep the
    // pointer into its own destructor.
    env.backend = nullptr;
}

TEST(ProcessEnv, StyleContextsBelongToTheEnvironment) {
    ProcessEnv env;
    ASSERT_NE(env.defaultStyleContext, nullptr);
    EXPECT_EQ(env.defaultStyleContext->refCount, 1u);
    zr::css::StyleContext* extra = env.createStyleContext();
    EXPECT_EQ(env.styleContexts.size(), 2u);
    zr::css::StyleContext stranger;
    env.destroyStyleContext(&stranger); // not owned: nothing happens
    EXPECT_EQ(env.styleContexts.size(), 2u);
    // A new style context starts without a counted reference, unlike the default one, so this pair
    // goes from 0 to 1 and back to 0. The pointer is dead afterwards.
    extra->addRef();
    extra->release(); // the last reference hands it back to the environment
    EXPECT_EQ(env.styleContexts.size(), 1u);
    EXPECT_EQ(env.sharedSheets(), env.sharedSheets());
}

TEST(BaseApplication, TypeInformationAndTheDefaultCloseWithASource) {
    struct Closing : zr::BaseApplication {
        Closing() : BaseApplication(nullptr) {}
        void onInitialize() override {}
        void onShutdown() override {}
        void onClose(bool& cancel) override { cancel = true; }
    } app;
    const zr::TypedObject& object = app;
    EXPECT_STREQ(object.className(), "BaseApplication");
    EXPECT_EQ(object.typeLevel(), 1);
    // Needs typeLevel() + 1 entries, here 1 + 1 = 2, filled from the root class down.
    const char* names[2] = {};
    object.classNameList(names);
    EXPECT_STREQ(names[0], "TypedObject");
    EXPECT_STREQ(names[1], "BaseApplication");
    EXPECT_EQ(zr::typedCast<zr::BaseApplication>(const_cast<zr::TypedObject*>(&object)), &app);

    bool cancel = false;
    // The call goes through the base because the onClose(bool&) declared in Closing hides the
    // overload that takes a source.
    zr::BaseApplication& base = app;
    base.onClose(zr::AppCloseSource::Quit, cancel); // the source is ignored
    EXPECT_TRUE(cancel);
}

TEST(ApplicationFactory, TheMostRecentFactoryComesFirst) {
    TestFactory first;
    TestFactory second;
    first.registerFactory();
    second.registerFactory();
    EXPECT_EQ(zr::ApplicationFactory::getFirst(), &second);
    EXPECT_EQ(second.getNext(), &first);
    second.unregisterFactory();
    first.unregisterFactory();
    EXPECT_EQ(zr::ApplicationFactory::getFirst(), nullptr);
}

TEST(ProcessEnv, ContextsTakeOverThePreparedApplication) {
    ProcessEnv env;
    TestFactory factory;
    factory.registerFactory();
    auto* prepared = new TestApp(nullptr);
    // Both members point at the one object. The first context takes it over and env.app becomes
    // null, so the second context has to get its application from the factory.
    env.app = prepared;
    env.appBase = prepared;
    zr::Context* first = env.allocContext(nullptr);
    zr::Context* second = env.allocContext(nullptr);
    EXPECT_EQ(first->app, prepared);
    EXPECT_EQ(env.app, nullptr);
    ASSERT_NE(second->appBase, nullptr); // made by the factory for this context
    EXPECT_EQ(second->appBase->context, second);
    env.freeContext(second);
    env.freeContext(first);
    factory.unregisterFactory();
    ZRSystem::setCurrentContext(nullptr);
}

TEST(ProcessEnv, RendererJobsRunOnThePoolAndInlineOnceItStopped) {
    std::thread ui([] {
        ProcessEnv env;
        env.initialize(nullptr, nullptr, zr::InitConfig{});
        ASSERT_NE(env.vgContext, nullptr);
        EXPECT_EQ(env.vgContext->config.layerAcquire, nullptr); // no renderer: no off-screen layers
        EXPECT_FALSE(env.vgContext->config.renderTargetFlippedY);
        auto runAsync = env.vgContext->backend.runAsync;
        ASSERT_NE(runAsync, nullptr);

        struct Job {
            std::promise<std::thread::id> ranOn;
        };
        auto record = [](void* arg) { static_cast<Job*>(arg)->ranOn.set_value(std::this_thread::get_id()); };
        Job pooled;
        runAsync(nullptr, record, &pooled);
        // Waiting on the future also keeps the job, which lives on this stack, in place until the
        // worker has filled it in.
        EXPECT_NE(pooled.ranOn.get_future().get(), std::this_thread::get_id());

        env.threadPool.shutdown();
        // The stopped pool refuses the job, so the hook runs it on the calling thread before
        // returning. Were it dropped instead, the get() below would wait forever.
        Job inlined;
        runAsync(nullptr, record, &inlined);
        EXPECT_EQ(inlined.ranOn.get_future().get(), std::this_thread::get_id());
        env.finalize();
    });
    ui.join();
}
