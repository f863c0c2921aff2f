#pragma once

// Our side of the benches that race cairo at drawing widgets: the render
// tests' UI context on Mesa's software rasteriser (EGL, no X server), one
// whole frame at a time, up to its pixels read back into memory, as cairo's
// image surface holds them. The viewport takes the size and scale given.

#include "widget_render_fixture.h"
#include "zr/graphics/image/image_writer.h"

#include <cstdio>

namespace bench {

class GlWidgetSide : public zr::test::WidgetRenderFixture {
public:
    // False (and said) when no EGL device opens.
    bool open(int width, int height, float scale) {
        SetUp();
        if (context == nullptr || renderer == nullptr) {
            std::fprintf(stderr, "no EGL device\n");
            return false;
        }
        const int w = int(float(width) * scale), h = int(float(height) * scale);
        root->setRect(0, 0, w, h);
        viewport().size = viewport().framebufferSize = {w, h};
        viewport().dpiScale = scale;
        return true;
    }
    void close() { TearDown(); }
    ~GlWidgetSide() override = default;

    // One UI frame through the renderer and its pixels read back.
    void drawFrame() {
        runFrame();
        renderer->readPixels(&viewport(), bitmap);
        vg::frame(ctx);
    }
    // Saves what the viewport shows as a PNG file, to check by eye that
    // both sides draw the same.
    void savePng(const char* path) {
        const gltest::Picture& p = render();
        zr::writePngFile(path, p.rgba.data(), p.width, p.height, zr::PngSpeed::Fast);
    }

    using WidgetRenderFixture::add;
    using WidgetRenderFixture::useSheet;
    zr::ZRWidget* rootWidget() { return root; }
    zr::Context* uiContext() { return context; }

private:
    void TestBody() override {}
    // Kept from frame to frame, as cairo keeps its image surface.
    zr::BitmapData bitmap;
};

} // namespace bench
