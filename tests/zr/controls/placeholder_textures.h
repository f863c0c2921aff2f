#pragma once

#include "vg/vg_allocator.h"
#include "vg/vg_context.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/image/image_manager.h"
#include "zr/runtime/zr_system.h"

namespace zr::test {

// Pictures need textures: a vector context whose back end hands out
// placeholder textures stands in for the renderer, and files are read
// through the file system layer. Start after the runtime, stop before it.
class PlaceholderTextures {
public:
    void start() {
        vg::ContextConfig config{};
        context = vg::createContext(&allocator, &config);
        table.userData = this;
        table.createTexture = [](void* user, const vg::Image&, const unsigned char*) -> void* { return user; };
        table.destroyTexture = [](void*, void*) {};
        table.updateTexture = [](void*, const vg::Image&, int, int, int, int, int, const unsigned char*) {
            return true;
        };
        table.getMaxTextureSize = [](void*) { return 4096u; };
        vg::setBackend(context, &table);
        ZRSystem::ms_currentVgContext = context;
        VirtualFileSystem::instance().initialize();
    }
    // The pictures' holders must be gone first.
    void stop() {
        ZRSystem::getImageManager().destroyTextures();
        VirtualFileSystem::instance().shutdown();
        ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(context);
    }

private:
    vgu::DefaultAllocator allocator;
    vg::Backend table;
    vg::Context* context = nullptr;
};

} // namespace zr::test
