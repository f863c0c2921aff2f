/*
 * A test fixture that runs image code against a vector-renderer context without a graphics device.
 * SetUp creates the context, gives it a backend whose textures are plain records in memory, and
 * publishes context, renderer and atlas through the global state that the runtime reads. Tests
 * then inspect the records through backendTexture and the created and destroyed counts. TearDown
 * withdraws the globals before it destroys the context.
 */
#pragma once

#include "image_fixtures.h"
#include "support/runtime_fixture.h"

#include "vg/vg_context.h"
#include "zr/file/virtual_file_system.h"
#include "zr/platform/renderer_i.h"

#include <gtest/gtest.h>

namespace zr::test {

// Textures of a vector-renderer context current on this thread, kept by a
// backend that remembers every texture's latest pixels.
class ImageTest : public RuntimeFixture {
protected:
    struct Texture {
        int width = 0;
        int height = 0;
        bool bc7 = false;
        Bytes pixels;
    };

    // Samples BC7 only when the test says so.
    struct Renderer : RendererI {
        uint32_t getCapabilities() const override { return 7; }
        void* createTexture(const vg::Image&, const unsigned char*) override { return nullptr; }
        void destroyTexture(void*) override {}
        void updateTexture(const vg::Image&, int, int, int, int, int, const unsigned char*) override {}
        int getMaxTextureSize() override { return 4096; }
        // Format 4 depends on the flag, which a test may change while it runs; other formats are
        // accepted.
        bool supportsTextureFormat(uint32_t format) const override { return format != 4 || bc7; }
        void render(vg::Context*) override {}
        void destroyBuffers(vg::Context*) override {}
        void* createMesh(vg::MeshData&) override { return nullptr; }
        void destroyMesh(void*) override {}
        bool bc7 = false;
    };

    void SetUp() override {
        RuntimeFixture::SetUp();
        vg::ContextConfig config{};
        vgContext = vg::createContext(&allocator, &config);
        vg::Backend table;
        // The callbacks capture nothing and find the fixture through this pointer, so the context
        // must not outlive the fixture.
        table.userData = this;
        table.createTexture = [](void* user, const vg::Image& image, const unsigned char* pixels) -> void* {
            auto* self = static_cast<ImageTest*>(user);
            const bool bc7 = image.format == static_cast<uint32_t>(vg::ImageFormat::BC7);
            auto* texture = new Texture{image.width, image.height, bc7, {}};
            // BC7 data is a byte per pixel.
            const int bytes = image.width * image.height * (bc7 ? 1 : 4);
            // A texture created without pixels keeps an empty vector until its first update. An 8
            // x 8 image with pixels holds 64 bytes as BC7 and 256 as RGBA.
            if (pixels != nullptr) texture->pixels.assign(pixels, pixels + bytes);
            ++self->created;
            return texture;
        };
        table.destroyTexture = [](void* user, void* texture) {
            ++static_cast<ImageTest*>(user)->destroyed;
            delete static_cast<Texture*>(texture);
        };
        table.updateTexture = [](void*, const vg::Image& image, int, int, int w, int h, int,
                                 const unsigned char* pixels) {
            auto* texture = static_cast<Texture*>(image.texture);
            // Replaces the record with w * h * 4 bytes and ignores the unnamed arguments, so after
            // an update of a smaller area pixels holds that area alone.
            texture->pixels.assign(pixels, pixels + w * h * 4);
            return true;
        };
        table.getMaxTextureSize = [](void*) { return 4096u; };
        vg::setBackend(vgContext, &table);
        ZRSystem::ms_currentVgContext = vgContext;
        ProcessEnv::ms_processEnv.renderer = &renderer;
        ProcessEnv::ms_processEnv.textureAtlas = vgContext->atlas;
        VirtualFileSystem::instance().initialize();
    }

    void TearDown() override {
        VirtualFileSystem::instance().shutdown();
        // Shared images go while renderer and context are still in place, so that releasing them
        // can still reach both.
        ProcessEnv::ms_processEnv.sharedImages.clear();
        ProcessEnv::ms_processEnv.textureAtlas = nullptr;
        ProcessEnv::ms_processEnv.renderer = nullptr;
        ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(vgContext);
        RuntimeFixture::TearDown();
    }

    const Texture* backendTexture(uint16_t handle) {
        // The handle is checked before it is used as an index. The record belongs to the backend,
        // and the pointer is valid only until that texture is destroyed.
        if (handle == 0xFFFF || !vg::isImageLive(vgContext, handle)) return nullptr;
        return static_cast<const Texture*>(vgContext->images[handle].texture);
    }

    // The context is created with this allocator, and TearDown destroys the context while the
    // member still exists.
    vgu::DefaultAllocator allocator;
    Renderer renderer;
    vg::Context* vgContext = nullptr;
    int created = 0;
    int destroyed = 0;
    FixtureDir dir;
};

} // namespace zr::test
