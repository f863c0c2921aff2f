#pragma once

#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"

#include <cstdint>

namespace gltest {

inline const qk::Color kSceneRed(0xFF0000FFu), kSceneGreen(0xFF00FF00u), kSceneBlue(0xFFFF0000u);

// A context's draw lists in the renderer's vector renderer context, and a
// viewport whose list paints a red band at the top and a green one at the
// bottom of its 64 x 64 pixels over a blue clear colour.
struct ViewportScene {
    explicit ViewportScene(vg::Context* ctx) {
        zr::ZRSystem::ms_currentVgContext = ctx;
        lists.initialize(ctx);
        viewport.drawList = lists.alloc(2);
        zr::DrawList* list = lists.list(viewport.drawList);
        list->fillQuad(0, 0, 64, 16, kSceneRed);
        list->fillQuad(0, 48, 64, 16, kSceneGreen);
        viewport.framebufferSize = {64, 64};
        viewport.clearColor = kSceneBlue;
    }
    ~ViewportScene() {
        lists.freeAll();
        lists.finalize();
        zr::ZRSystem::ms_currentVgContext = nullptr;
    }
    ViewportScene(const ViewportScene&) = delete;
    ViewportScene& operator=(const ViewportScene&) = delete;

    zr::DrawListManager lists;
    zr::Viewport viewport;
};

// The RGBA word of a pixel of a read-back bitmap (red in the low byte).
inline uint32_t pixelWord(const zr::BitmapData& bitmap, int x, int y) {
    const uint8_t* p = bitmap.pixels + (size_t(y) * bitmap.width + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace gltest
