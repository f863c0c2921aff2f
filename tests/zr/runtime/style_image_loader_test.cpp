#include "support/runtime_fixture.h"
#include "vg/vg_allocator.h"
#include "vg/vg_context.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/image/image_handle.h"
#include "zr/runtime/css_style_environment.h"
#include "zr/runtime/main_thread_post.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zr {
namespace {

using css::cssId;
using css::StyleContext;

// Work the workers post for the UI thread, run when the test says so.
struct PostedWork {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<MainThreadTask> tasks;
};
PostedWork gPosted;

void capturePost(MainThreadTask task) {
    std::lock_guard lock(gPosted.mutex);
    gPosted.tasks.push_back(std::move(task));
    gPosted.arrived.notify_all();
}

std::string svgText(int w, int h) {
    return "<svg width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\"><rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>";
}

// A 24-bit BMP of w x h blue pixels.
std::string bmpBytes(int w, int h) {
    const int row = (w * 3 + 3) & ~3;
    const int size = 54 + row * h;
    std::string b(size_t(size), '\0');
    auto put32 = [&b](size_t at, int v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b[size_t(54 + y * row + x * 3)] = char(0xFF);
    return b;
}

// Style images over the real image layer: a vector-renderer context whose
// textures are dummies, files in memory, and a UI thread played by the test.
class StyleImageRoadConcurrent : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // Tests of the process environment shut its pool down for good when
        // they share the process (CTest runs each test alone).
        if (!ZRSystem::getThreadPool().enqueue([] {}))
            GTEST_SKIP() << "the process's worker pool is shut down";
        vg::ContextConfig config{};
        vgContext = vg::createContext(&allocator, &config);
        vg::Backend table;
        table.createTexture = [](void*, const vg::Image&, const unsigned char*) -> void* {
            return new int(0);
        };
        table.destroyTexture = [](void*, void* texture) { delete static_cast<int*>(texture); };
        table.updateTexture = [](void*, const vg::Image&, int, int, int, int, int, const unsigned char*) {
            return true;
        };
        table.getMaxTextureSize = [](void*) { return 4096u; };
        vg::setBackend(vgContext, &table);
        ZRSystem::ms_currentVgContext = vgContext;
        ProcessEnv::ms_processEnv.textureAtlas = vgContext->atlas;
        VirtualFileSystem::instance().initialize();
        installCssStyleEnvironment(&ProcessEnv::ms_processEnv);
        setMainThreadPoster(&capturePost);
    }

    void TearDown() override {
        if (vgContext == nullptr) return RuntimeFixture::TearDown();
        waitForIdleWorkers();
        setMainThreadPoster(nullptr);
        gPosted.tasks.clear();
        context_.reset();
        clearCssStyleEnvironment();
        VirtualFileSystem::instance().shutdown();
        ProcessEnv::ms_processEnv.sharedImages.clear();
        ProcessEnv::ms_processEnv.textureAtlas = nullptr;
        ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(vgContext);
        RuntimeFixture::TearDown();
    }

    // A job may still be on its way out (waking the loop after its post)
    // when the test has what it waited for; let every worker come round
    // once before the process environment is taken apart.
    static void waitForIdleWorkers() {
        const unsigned n = ZRSystem::getThreadPool().getThreadCount();
        // Shared: the last worker may still be leaving it when we return.
        auto allIn = std::make_shared<std::latch>(n);
        for (unsigned i = 0; i < n; ++i)
            if (!ZRSystem::getThreadPool().enqueue([allIn] { allIn->arrive_and_wait(); })) allIn->count_down();
        allIn->wait();
    }

    void addFile(std::string_view path, const std::string& bytes) {
        // The file system frees the copy.
        auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(copy, bytes.data(), bytes.size());
        VirtualFileSystem::instance().addMemoryFile(path, copy, bytes.size(), true);
    }

    StyleContext& ctx() { return *context_; }

    // Files /mem/f0.ext ... with the given bytes, registered under their
    // paths to load on first request; their ids.
    std::vector<uint32_t> registerFiles(int count, std::string_view ext, std::string (*bytes)(int)) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < count; ++i) {
            const std::string path = "/mem/f" + std::to_string(i) + std::string(ext);
            addFile(path, bytes(i));
            ctx().registerImage(path, path, 0, false, true);
            ids.push_back(cssId(path));
        }
        return ids;
    }

    void parse(std::string_view text) {
        sheets.push_back(std::make_unique<css::StyleSheet>());
        css::CSSParser::parse(text, *sheets.back(), context_.get(), nullptr, nullptr, true, nullptr);
    }

    // Runs the UI-thread halves of n finished raster jobs, in arrival order.
    void runPosted(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            MainThreadTask task;
            {
                std::unique_lock lock(gPosted.mutex);
                ASSERT_TRUE(gPosted.arrived.wait_for(lock, std::chrono::seconds(30),
                                                     [] { return !gPosted.tasks.empty(); }));
                task = std::move(gPosted.tasks.front());
                gPosted.tasks.pop_front();
            }
            task();
        }
    }

    BitmapFragment* held(uint32_t id) {
        // The pixels test sizes only; a present fragment must not start loads.
        BitmapFragmentManager& fragments = styleFragments(ctx());
        const uint32_t jobs = ctx().rasterJobsInFlight;
        BitmapFragment* fragment = ctx().hasImage(id) ? fragments.getFragmentOrLoad(id) : nullptr;
        EXPECT_EQ(ctx().rasterJobsInFlight, jobs);
        return fragment;
    }

    vgu::DefaultAllocator allocator;
    vg::Context* vgContext = nullptr;
    std::vector<std::unique_ptr<css::StyleSheet>> sheets;
    std::unique_ptr<StyleContext> context_ = std::make_unique<StyleContext>();
};

TEST_F(StyleImageRoadConcurrent, SheetImageIsRasterisedOnAWorkerAndAppliedOnTheUiThread) {
    addFile("/mem/icons/star.svg", svgText(8, 6));
    parse("a { background-image: url(\"/mem/icons/star.svg\"); }");
    const uint32_t id = cssId("/mem/icons/star.svg");
    ASSERT_NE(ctx().findRegistration(id), nullptr);
    EXPECT_FALSE(ctx().findRegistration(id)->loaded);

    EXPECT_EQ(styleFragments(ctx()).getFragmentOrLoad(id), nullptr);
    EXPECT_TRUE(ctx().findRegistration(id)->rasterPending);
    EXPECT_EQ(ctx().rasterJobsInFlight, 1u);
    EXPECT_EQ(held(id), nullptr);

    context->immediateFrames = 0;
    runPosted(1);
    const BitmapFragment* fragment = held(id);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->size, (qk::Vec2T<int>{8, 6}));
    EXPECT_TRUE(ctx().findRegistration(id)->loaded);
    EXPECT_FALSE(ctx().findRegistration(id)->rasterPending);
    EXPECT_EQ(ctx().rasterJobsInFlight, 0u);
    EXPECT_GE(context->immediateFrames, 1);

    // A new scale reloads a loaded image at once, in the decode batch.
    EXPECT_TRUE(ctx().setRasterScale(2));
    ASSERT_NE(held(id), nullptr);
    EXPECT_EQ(held(id)->size, (qk::Vec2T<int>{16, 12}));
    EXPECT_EQ(ctx().rasterJobsInFlight, 0u);

    // A size asked by the style drops the old picture; the next request
    // rasterises at that size times the scale.
    ctx().setBackgroundImageRasterSize(id, 5);
    EXPECT_EQ(held(id), nullptr);
    EXPECT_EQ(styleFragments(ctx()).getFragmentOrLoad(id), nullptr);
    runPosted(1);
    ASSERT_NE(held(id), nullptr);
    EXPECT_EQ(held(id)->size.x, 10);
}

TEST_F(StyleImageRoadConcurrent, ResultOfAnOlderGenerationIsDroppedAndTheImageRasterisedAgain) {
    addFile("/mem/a.svg", svgText(4, 4));
    ctx().registerImage("/mem/a.svg", "/mem/a.svg", 0, false, true);
    const uint32_t id = cssId("/mem/a.svg");
    styleFragments(ctx()).getFragmentOrLoad(id);
    ASSERT_TRUE(ctx().findRegistration(id)->rasterPending);
    ASSERT_TRUE(ctx().setRasterScale(2));

    runPosted(1);
    EXPECT_EQ(held(id), nullptr);
    EXPECT_FALSE(ctx().findRegistration(id)->loaded);
    EXPECT_EQ(ctx().rasterJobsInFlight, 0u);

    styleFragments(ctx()).getFragmentOrLoad(id);
    runPosted(1);
    ASSERT_NE(held(id), nullptr);
    EXPECT_EQ(held(id)->size, (qk::Vec2T<int>{8, 8}));
}

TEST_F(StyleImageRoadConcurrent, AtMostFourJobsRunPerContextAndALaterRequestStartsTheFifth) {
    const std::vector<uint32_t> ids = registerFiles(5, ".svg", [](int i) { return svgText(2 + i, 2); });
    for (uint32_t id : ids)
        styleFragments(ctx()).getFragmentOrLoad(id);
    EXPECT_EQ(ctx().rasterJobsInFlight, 4u);
    EXPECT_FALSE(ctx().findRegistration(ids[4])->rasterPending);
    EXPECT_FALSE(ctx().findRegistration(ids[4])->loaded);

    runPosted(4);
    EXPECT_EQ(ctx().rasterJobsInFlight, 0u);
    EXPECT_EQ(held(ids[4]), nullptr);
    styleFragments(ctx()).getFragmentOrLoad(ids[4]);
    EXPECT_EQ(ctx().rasterJobsInFlight, 1u);
    runPosted(1);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(held(ids[size_t(i)]), nullptr) << i;
        EXPECT_EQ(held(ids[size_t(i)])->size.x, 2 + i);
    }
}

TEST_F(StyleImageRoadConcurrent, ResultForAContextThatIsGoneIsFreedWithoutEffect) {
    addFile("/mem/a.svg", svgText(4, 4));
    ctx().registerImage("/mem/a.svg", "/mem/a.svg", 0, false, true);
    styleFragments(ctx()).getFragmentOrLoad(cssId("/mem/a.svg"));
    context_.reset();
    context->immediateFrames = 0;
    runPosted(1);
    EXPECT_EQ(context->immediateFrames, 0);
}

TEST_F(StyleImageRoadConcurrent, RasterFilesAreDecodedInParallelBatchesAndSharedByKey) {
    const std::vector<uint32_t> ids = registerFiles(11, ".bmp", [](int i) { return bmpBytes(1 + i, 2); });
    // Another key naming a file of the list: decoded once, shared.
    ctx().registerImage("again", "/mem/f3.bmp", 0, false, true);
    ctx().registerImage("missing", "/mem/nowhere.bmp", 0, false, true);
    const uint32_t added = ZRSystem::getSharedImages().getAddedCount();
    ctx().loadDeferredImages();
    EXPECT_EQ(ZRSystem::getSharedImages().getAddedCount() - added, 11u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(ctx().findRegistration(ids[size_t(i)])->loaded);
        ASSERT_NE(held(ids[size_t(i)]), nullptr) << i;
        EXPECT_EQ(held(ids[size_t(i)])->size, (qk::Vec2T<int>{1 + i, 2}));
    }
    ASSERT_NE(held(cssId("again")), nullptr);
    EXPECT_EQ(held(cssId("again"))->image, held(ids[3])->image);
    EXPECT_TRUE(ctx().findRegistration(cssId("missing"))->loaded);
    EXPECT_EQ(held(cssId("missing")), nullptr);
}

// Each way an image gets loaded: at registration, in a decode batch, and
// rasterised on a worker. A first load made before the texture atlas exists
// fails; the first request after it appears loads the image. A broken file
// stays failed and is not tried again.
TEST_F(StyleImageRoadConcurrent, LoadThatFailedForWantOfAnAtlasIsRetriedButABrokenFileIsNot) {
    enum class Way { AtRegistration, InBatch, Rasterised };
    struct Case {
        Way way;
        const char* path;
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {Way::AtRegistration, "/mem/eager.bmp", bmpBytes(3, 2), true},
        {Way::AtRegistration, "/mem/eager-broken.bmp", "BMnot really", false},
        {Way::InBatch, "/mem/batch.bmp", bmpBytes(4, 2), true},
        {Way::InBatch, "/mem/batch-broken.bmp", "BMnot really", false},
        {Way::Rasterised, "/mem/drawn.svg", svgText(5, 2), true},
        {Way::Rasterised, "/mem/drawn-broken.svg", "<svg", false},
    };
    ::FonsAtlas* const atlas = ProcessEnv::ms_processEnv.textureAtlas;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        addFile(c.path, c.bytes);
        const uint32_t id = cssId(c.path);
        ProcessEnv::ms_processEnv.textureAtlas = nullptr;
        ctx().registerImage(c.path, c.path, 0, false, c.way != Way::AtRegistration);
        if (c.way == Way::InBatch) ctx().loadDeferredImages();
        if (c.way == Way::Rasterised) {
            styleFragments(ctx()).getFragmentOrLoad(id);
            ASSERT_TRUE(ctx().findRegistration(id)->rasterPending);
            runPosted(1);
        }
        EXPECT_EQ(held(id), nullptr);
        EXPECT_EQ(ctx().findRegistration(id)->loaded, !c.decodes) << "only a broken file counts as done";

        ProcessEnv::ms_processEnv.textureAtlas = atlas;
        styleFragments(ctx()).getFragmentOrLoad(id);
        if (c.way == Way::Rasterised && c.decodes) {
            ASSERT_TRUE(ctx().findRegistration(id)->rasterPending) << "the request rasterises again";
            runPosted(1);
        }
        EXPECT_EQ(ctx().rasterJobsInFlight, 0u);
        EXPECT_TRUE(ctx().findRegistration(id)->loaded);
        EXPECT_EQ(held(id) != nullptr, c.decodes);
    }
}

TEST_F(StyleImageRoadConcurrent, PixelsComeFromTheOldestRegistrationThenFromOuterContexts) {
    addFile("/mem/old.bmp", bmpBytes(2, 1));
    addFile("/mem/new.bmp", bmpBytes(3, 1));
    ctx().registerImage("k", "/mem/old.bmp", 0, false, true);
    ctx().registerImage("k", "/mem/new.bmp", 0, false, true);
    EXPECT_EQ(ctx().findRegistration(cssId("k"))->path.view(), "/mem/new.bmp");
    BitmapData out;
    ASSERT_TRUE(decodeRegisteredImage(ctx(), cssId("k"), out));
    EXPECT_EQ(out.width, 2);

    StyleContext inner;
    inner.setInheritFrom(&ctx());
    inner.registerImage("gone", "/mem/gone.bmp", 0, false, true);
    ASSERT_TRUE(decodeRegisteredImage(inner, cssId("k"), out));
    EXPECT_EQ(out.width, 2);
    EXPECT_FALSE(decodeRegisteredImage(inner, cssId("gone"), out));

    // An id only the outer context knows is loaded there.
    BitmapFragment* fragment = styleFragments(inner).getFragmentOrLoad(cssId("k"));
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment, held(cssId("k")));
    EXPECT_TRUE(ctx().findRegistration(cssId("k"))->loaded);
    inner.setInheritFrom(nullptr);
}

// A promoted image moves from the atlas to a texture of its own. When no
// renderer can take the texture yet, the promotion waits for the next
// request instead of going back to the atlas.
TEST_F(StyleImageRoadConcurrent, PromotedImageBecomesItsOwnTextureOnceARendererTakesIt) {
    for (bool rendererThere : {true, false}) {
        SCOPED_TRACE(rendererThere ? "renderer there" : "no renderer yet");
        const std::string path = rendererThere ? "/mem/now.bmp" : "/mem/later.bmp";
        addFile(path, bmpBytes(3, 2));
        const uint32_t id = cssId(path);
        ctx().registerImage(path, path, 0, false, false);
        const BitmapFragment* before = held(id);
        ASSERT_NE(before, nullptr);
        EXPECT_NE(atlasRectOf(before->image), 0xFFFF) << "small: in the atlas";

        if (!rendererThere) ZRSystem::ms_currentVgContext = nullptr;
        ctx().promoteImageToTexture(id, true, false);
        ZRSystem::ms_currentVgContext = vgContext;
        EXPECT_EQ(ctx().getImageTarget(id), 2);
        EXPECT_EQ(ctx().findRegistration(id)->loaded, rendererThere);
        if (!rendererThere) {
            EXPECT_EQ(held(id), nullptr);
            styleFragments(ctx()).getFragmentOrLoad(id);
        }
        const BitmapFragment* after = held(id);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(textureOf(after->image), 0xFFFF) << "a texture of its own";
        EXPECT_EQ(atlasRectOf(after->image), 0xFFFF);

        // Turning compression off loads it again with the new flags.
        ctx().setImageUncompressed(id, true);
        const BitmapFragment* plain = held(id);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->sharedKey, SharedImageStore::makeKey(path, ctx().imageResolution(), 0, 2 | 4));
    }
}

} // namespace
} // namespace zr
