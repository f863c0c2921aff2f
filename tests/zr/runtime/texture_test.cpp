/*
 * Runs the texture calls of ZRSystem against a renderer that only counts what reaches it. A call
 * goes from ZRSystem to the current vector context, which keeps the image handles and calls the
 * backend callbacks, and these forward to the counting renderer. The fixture also publishes that
 * same renderer in the process environment, so both routes end at one object whose counters the
 * tests read. The last test does without the fixture and checks the answers when neither context
 * nor renderer is there.
 */
#include "vg/vg_context.h"
#include "zr/platform/renderer_i.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

using zr::ZRSystem;

namespace {

// Stands in for a graphics device: uploads and destructions just raise counters, and the bc7
// switch decides one answer about formats.
class SamplingRenderer : public zr::RendererI {
public:
    uint32_t getCapabilities() const override { return 7; }
    // Any non-null pointer does as a texture here, since destroyTexture and updateTexture ignore
    // what they are given.
    void* createTexture(const vg::Image&, const unsigned char*) override { return this; }
    void destroyTexture(void*) override { ++destroyed; }
    void updateTexture(const vg::Image&, int, int, int, int, int, const unsigned char*) override {
        ++updates;
    }
    int getMaxTextureSize() override { return 4096; }
    // Format 4 is the one that follows the switch; the others are reported as supported whatever
    // bc7 says.
    bool supportsTextureFormat(uint32_t format) const override { return format != 4 || bc7; }
    void render(vg::Context*) override {}
    void destroyBuffers(vg::Context*) override {}
    void* createMesh(vg::MeshData&) override { return nullptr; }
    void destroyMesh(void*) override {}

    bool bc7 = true;
    int destroyed = 0;
    int updates = 0;
};

// A vector-renderer context current on this thread, bound to a renderer.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        vg::ContextConfig config{};
        context = vg::createContext(&allocator, &config);
        vg::Backend backend;
        // The callbacks capture nothing, so the renderer travels to them as userData and must stay
        // at this address while the context lives.
        backend.userData = &renderer;
        backend.createTexture = [](void* user, const vg::Image& image, const unsigned char* pixels) {
            return static_cast<zr::RendererI*>(user)->createTexture(image, pixels);
        };
        backend.destroyTexture = [](void* user, void* texture) {
            static_cast<zr::RendererI*>(user)->destroyTexture(texture);
        };
        backend.updateTexture = [](void* user, const vg::Image& image, int x, int y, int w, int h, int stride,
                                   const unsigned char* pixels) {
            static_cast<zr::RendererI*>(user)->updateTexture(image, x, y, w, h, stride, pixels);
            // The renderer's update returns nothing, so the callback reports success itself.
            return true;
        };
        backend.getMaxTextureSize = [](void* user) {
            return static_cast<uint32_t>(static_cast<zr::RendererI*>(user)->getMaxTextureSize());
        };
        backend.render = [](void* user, vg::Context* ctx) { static_cast<zr::RendererI*>(user)->render(ctx); };
        vg::setBackend(context, &backend);
        // Both globals are needed: the first gives ZRSystem its image handles, the second is the
        // renderer that format queries depend on.
        ZRSystem::ms_currentVgContext = context;
        zr::ProcessEnv::ms_processEnv.renderer = &renderer;
    }
    void TearDown() override {
        // The globals are cleared before the context goes, so neither is left pointing at an
        // object of a finished test. The allocator and the renderer are members and still exist
        // while destroyContext runs.
        zr::ProcessEnv::ms_processEnv.renderer = nullptr;
        ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(context);
    }

    vgu::DefaultAllocator allocator;
    SamplingRenderer renderer;
    vg::Context* context = nullptr;
};

} // namespace

TEST_F(TextureTest, Bc7NeedsPixelsBlockSidesAndRendererSupport) {
    // Enough for the largest case: 8 by 4 is two blocks of 4 by 4, and BC7 takes 16 bytes a block,
    // so 32 bytes.
    const unsigned char blocks[64] = {};
    struct Case {
        const char* name;
        unsigned short width;
        unsigned short height;
        const unsigned char* pixels;
        bool supported;
        bool created;
    };
    // Each failing row breaks just one condition: a side that is no multiple of four (6 or 2),
    // missing pixels, or a renderer that refuses the format.
    const Case cases[] = {
        {"aligned", 8, 4, blocks, true, true},       {"width 6", 6, 4, blocks, true, false},
        {"height 2", 4, 2, blocks, true, false},     {"no pixels", 4, 4, nullptr, true, false},
        {"unsupported", 4, 4, blocks, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.bc7 = c.supported;
        // Taken anew for each case, because a refused texture must leave the number of image
        // handles as it was.
        const uint16_t imagesBefore = context->imageHandles.count;
        const zr::TextureHandle handle = ZRSystem::createTexture(c.width, c.height, c.pixels, 4, 0);
        EXPECT_EQ(handle != zr::kInvalidTexture, c.created);
        if (c.created) {
            ZRSystem::destroyTexture(handle);
        } else {
            EXPECT_EQ(context->imageHandles.count, imagesBefore); // renderer untouched
        }
    }
}

TEST_F(TextureTest, TextureLifeCycle) {
    const unsigned char pixels[16] = {};
    const zr::TextureHandle handle = ZRSystem::createTexture(qk::Vec2T<int>{2, 2}, pixels, 1, 5);
    ASSERT_NE(handle, zr::kInvalidTexture);
    EXPECT_TRUE(ZRSystem::isTextureValid(handle));
    EXPECT_EQ(ZRSystem::getTextureSize(handle).x, 2);
    ZRSystem::updateTexture(handle, 0, 0, 1, 1, pixels);
    // The same update with the extra last argument; both forms have to arrive, hence the count of
    // two.
    ZRSystem::updateTexture(handle, 0, 0, 1, 1, pixels, 8);
    EXPECT_EQ(renderer.updates, 2);
    EXPECT_TRUE(ZRSystem::destroyTexture(handle));
    // The renderer hears of the destruction during the call, not at some later frame.
    EXPECT_EQ(renderer.destroyed, 1);
    EXPECT_FALSE(ZRSystem::isTextureValid(handle));
    // A handle that is no longer valid yields a zero size instead of the old 2, just as the
    // invalid handle does.
    EXPECT_EQ(ZRSystem::getTextureSize(handle).x, 0);
    EXPECT_EQ(ZRSystem::getTextureSize(zr::kInvalidTexture).y, 0);
    EXPECT_GT(ZRSystem::maxTextures(), 0);
}

TEST(Texture, WithoutRendererContexts) {
    // Cleared by hand, as this test has no fixture to set or reset the global.
    ZRSystem::ms_currentVgContext = nullptr;
    // Destroying without a context counts as done and answers true, while the validity query for
    // the same handle answers false.
    EXPECT_TRUE(ZRSystem::destroyTexture(3));
    EXPECT_FALSE(ZRSystem::isTextureValid(3));
    EXPECT_EQ(ZRSystem::maxTextures(), 0);
    EXPECT_FALSE(ZRSystem::isTextureFormatSupported(1)); // no renderer
    EXPECT_EQ(ZRSystem::createTexture(4, 4, nullptr, 1, 0), zr::kInvalidTexture);
}
