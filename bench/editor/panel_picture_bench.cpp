// The editor's panel picture (the instrument's panel SVG in the SVG widget,
// as the editor shows it) against librsvg rendering the same file, at the
// editor's width of 1400 px and at scale 2. Ours is one UI frame through the
// GL renderer on Mesa's llvmpipe (surfaceless EGL) with the picture drawn
// again, its pixels read back into memory; librsvg renders the document
// into a cleared cairo image surface of the same size. Both parse the file
// once, before timing. Timed as interleaved pairs.
#include "common/font_file_bench.h"
#include "common/gl_widget_side.h"
#include "common/paired_ratio.h"
#include "glyph_ink.h"
#include "zr/controls/zr_svg_widget.h"
#include "zr/file/virtual_file_system.h"

#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPairs = 7;
constexpr double kSliceSeconds = 0.25;
// The panel file's own size, 2652 x 804, shown 1400 px wide.
constexpr int kWidth = 1400, kHeight = 424;
constexpr double kFileWidth = 2652;

class OurPicture {
public:
    bool open(float s) {
        if (!side.open(kWidth, kHeight, s)) return false;
        side.useSheet("#root { background-color: #202020 }");
        picture = side.add<zr::ZRSVGWidget>({0, 0, int(kWidth * s), int(kHeight * s)});
        picture->setImageFilePath(qk::ImmutableString(ORVANE_PANEL_SVG));
        // Fitted to the widget; the viewport's scale doubles it at scale 2.
        picture->setScale(double(kWidth) / kFileWidth);
        side.drawFrame();
        return picture->hasDrawableContent();
    }
    void frame() {
        picture->invalidate();
        side.drawFrame();
    }
    void close() { side.close(); }
    bench::GlWidgetSide side;

private:
    zr::ZRSVGWidget* picture = nullptr;
};

class RsvgPicture {
public:
    bool open(float s) {
        GError* error = nullptr;
        handle = rsvg_handle_new_from_file(ORVANE_PANEL_SVG, &error);
        if (handle == nullptr) {
            std::fprintf(stderr, "librsvg: %s\n", error != nullptr ? error->message : "no handle");
            if (error != nullptr) g_error_free(error);
            return false;
        }
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * s), int(kHeight * s));
        cr = cairo_create(surface);
        viewport = {0, 0, kWidth * s, kHeight * s};
        return true;
    }
    void frame() {
        cairo_set_source_rgb(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
        cairo_paint(cr);
        rsvg_handle_render_document(handle, cr, &viewport, nullptr);
        cairo_surface_flush(surface);
    }
    ~RsvgPicture() {
        if (cr != nullptr) cairo_destroy(cr);
        if (surface != nullptr) cairo_surface_destroy(surface);
        if (handle != nullptr) g_object_unref(handle);
    }
    cairo_surface_t* surface = nullptr;

private:
    RsvgHandle* handle = nullptr;
    cairo_t* cr = nullptr;
    RsvgRectangle viewport{};
};

} // namespace

int main() {
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    if (vfs.getFileSystems().empty()) vfs.initialize();
    const auto atlas = bench::useOnlyFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    e2e::ApplicationFonts fonts;
    fonts.start();
    for (const float s : {1.0f, 2.0f}) {
        OurPicture ours;
        RsvgPicture peer;
        if (!ours.open(s) || !peer.open(s)) return 1;
        const bench::PairedRatio r =
            bench::comparePaired([&] { ours.frame(); }, [&] { peer.frame(); }, kPairs, kSliceSeconds);
        const std::string name = "panel_picture_scale_" + std::to_string(int(s));
        if (std::getenv("BENCH_SAVE_FRAMES") != nullptr) {
            ours.side.savePng((name + "-ours.png").c_str());
            cairo_surface_write_to_png(peer.surface, (name + "-librsvg.png").c_str());
        }
        bench::printPairedRatio(name.c_str(), r);
        std::printf("  median per picture: ours %.2f ms, librsvg %.2f ms\n", r.ourSeconds * 1e3, r.peerSeconds * 1e3);
        ours.close();
    }
    fonts.stop();
    return 0;
}
