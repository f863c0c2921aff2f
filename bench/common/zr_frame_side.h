#pragma once

// Our side of the benches that race GTK: a current UI context painting into
// draw lists (recorded, not rasterised) and a root of the viewport's size.

#include "vg/util/fons_atlas.h"
#include "vg/vg_context.h"
#include "zr/runtime/context.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <utility>

namespace bench {

struct FrameSide {
    FrameSide(int width, int height) {
        context = zr::ZRSystem::createContext(nullptr);
        zr::ZRSystem::setCurrentContext(context);
        vgContext = vg::createContext(&allocator, nullptr);
        zr::ZRSystem::ms_currentVgContext = vgContext;
        context->vgContext = vgContext;
        context->drawLists.initialize(vgContext);
        zr::Viewport& viewport = *context->getMainViewport();
        viewport.size = viewport.framebufferSize = {width, height};
        root = new zr::ZRWidget();
        root->setRect(0, 0, width, height);
        ownRoot = std::exchange(viewport.root, root);
    }
    ~FrameSide() {
        root->setOwnStyleContext(nullptr);
        context->getMainViewport()->root = ownRoot;
        delete root;
        context->drawLists.freeAll();
        context->drawLists.finalize();
        zr::ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(vgContext);
        zr::WidgetContextState::forget(context);
        zr::ZRSystem::destroyContext(context);
    }
    FrameSide(const FrameSide&) = delete;
    FrameSide& operator=(const FrameSide&) = delete;

    // Styles the root's tree with one sheet, as a skin would.
    void useSheet(const char* text) {
        auto* sheet = new zr::css::StyleSheet();
        zr::css::CSSParser::parse(text, *sheet, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(sheet, zr::css::kPriorityApp, true);
        root->setOwnStyleContext(&styles);
    }

    // One whole UI frame: styles, layout, process pass and draw lists.
    void frame() {
        context->preframe(++frameNumber);
        context->frame(frameNumber, false);
    }

    vgu::DefaultAllocator allocator;
    zr::css::StyleContext styles;
    zr::Context* context = nullptr;
    vg::Context* vgContext = nullptr;
    zr::ZRWidget* root = nullptr;
    zr::ZRWidget* ownRoot = nullptr;
    uint32_t frameNumber = 0;
};

} // namespace bench
