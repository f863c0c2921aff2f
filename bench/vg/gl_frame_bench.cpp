// Whole frames of the widget-like scene through the OpenGL renderer on
// Mesa's software rasteriser (EGL without a window): the vector renderer's
// meshes, their upload and the GL draws into a 1400 x 900 target, waited
// for with glFinish. The peer is cairo rendering the same scene into an
// image surface of that size; the ratio is frames per second, ours over
// cairo's.

#include "common/ratio.h"
#include "vg/vg.h"
#include "vg/widget_scene.h"
#include "zr/platform/gl_device.h"
#include "zr/platform/renderer_gl.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 900;
constexpr int kFrames = 10;
constexpr int kRuns = 5;

void glFrame(zr::RendererGL& renderer, vg::Context* ctx, uint16_t target, const bench::Scene& scene) {
    renderer.beginTargetPass(target, 0xFFFFFFFFu, true);
    vg::beginViewport(ctx, kWidth, kHeight, 1.0f);
    bench::paintScene(ctx, scene);
    vg::endViewport(ctx);
    renderer.endTargetPass();
    renderer.frame();
    glFinish();
}

} // namespace

int main() {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    std::unique_ptr<zr::GLDevice> device = zr::GLDevice::open(&error);
    if (device == nullptr) {
        std::printf("no EGL device: %s\n", error.c_str());
        return 0;
    }
    const bench::Scene scene = bench::makeScene();
    {
        zr::RendererGL renderer(std::move(device), true);
        vgu::DefaultAllocator allocator;
        vg::ContextConfig config;
        config.maxVBVertices = 32768;
        vg::Context* ctx = vg::createContext(&allocator, &config);
        renderer.attach(ctx);
        const vg::Backend table = renderer.vgBackend();
        vg::setBackend(ctx, &table);
        vg::frame(ctx);
        zr::RenderTargetSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.stencil = true;
        const uint16_t target = renderer.createRenderTarget(spec);

        glFrame(renderer, ctx, target, scene); // warm the pools and programs
        const double ours = bench::bestOf(kRuns, [&] {
            for (int i = 0; i < kFrames; ++i)
                glFrame(renderer, ctx, target, scene);
        });

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cr = cairo_create(surface);
        const double peer = bench::bestOf(kRuns, [&] {
            for (int i = 0; i < kFrames; ++i)
                bench::drawCairo(cr, scene);
        });
        cairo_destroy(cr);
        cairo_surface_destroy(surface);

        std::printf("GL on %s: %.1f frames/s (%.3f ms), cairo: %.1f frames/s (%.3f ms), %d x %d\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)), kFrames / ours, ours / kFrames * 1e3,
                    kFrames / peer, peer / kFrames * 1e3, kWidth, kHeight);
        bench::printTimeRatio("gl_frames_vs_cairo", ours, peer, 24);

        renderer.destroyRenderTarget(target);
        renderer.attach(nullptr);
        vg::removeBackend(ctx);
        vg::destroyContext(ctx);
    }
    return 0;
}
