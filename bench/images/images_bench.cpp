// Pictures: PNG and JPEG decoding against libpng and libjpeg-turbo used
// directly, SVG icons rasterised against librsvg on the same documents, a
// generated SVG panel through the SVG widget and through the rasteriser
// against librsvg, and BC7 encoding speed and quality per preset.

#include "common/font_file_bench.h"
#include "common/ratio.h"
#include "common/zr_frame_side.h"
#include "zr/controls/zr_svg_widget.h"
#include "zr/file/virtual_file_system.h"

#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader_nano_svg.h"
#include "zr/graphics/image/bitmap_loader_stbi.h"
#include "zr/graphics/image/image_writer.h"
#include "zr/graphics/image/texture_compression.h"

#include <cairo.h>
#include <jpeglib.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Mixes smooth waves in red and blue with a green channel that wraps at 256, which gives the
// codecs both gradients and hard edges. The sine terms keep red within 28 to 228 and blue within 8
// to 248, so the casts to a byte cannot overflow. Green at x = 100, y = 97 is 9700 / 97 = 100.
Bytes photoLikePicture(int w, int h) {
    Bytes out(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &out[static_cast<size_t>((y * w + x) * 4)];
            p[0] = static_cast<unsigned char>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
            p[1] = static_cast<unsigned char>((x * y) / 97 % 256);
            p[2] = static_cast<unsigned char>(128 + 120 * std::sin((x + y) * 0.02));
            p[3] = 255;
        }
    }
    return out;
}

// Peak signal-to-noise ratio over n bytes, alpha included, from the mean squared difference. If
// every byte is off by 5, the mean is 25 and the result 10 * log10(65025 / 25), about 34.15 dB.
// Equal buffers would divide by zero, so they report 99.
double psnr(const unsigned char* a, const unsigned char* b, size_t n) {
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (static_cast<double>(a[i]) - b[i]) * (static_cast<double>(a[i]) - b[i]);
    return sum == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// The file is encoded once, outside the timing, and both decoders read the same bytes. The printed
// name states 1024x768, so the caller has to pass that size.
void benchPng(const Bytes& pixels, int w, int h) {
    std::vector<char> file;
    zr::encodePng(pixels.data(), w, h, file, zr::PngSpeed::Default);
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    const int size = static_cast<int>(file.size());
    const double ours = bench::bestOf(10, [&] {
        zr::BitmapData bitmap;
        zr::BitmapLoaderSTBI::loadFromMemory(data, size, bitmap);
    });
    Bytes out(static_cast<size_t>(w * h * 4));
    const double peer = bench::bestOf(10, [&] {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Reading the header sets format to that of the file; replacing it with RGBA before the
        // final call asks libpng to convert. The row stride of 0 means tightly packed rows, here
        // 1024 * 4 = 4096 bytes, which matches the size of out.
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    });
    bench::printTimeRatio("png_decode_1024x768", ours, peer, 28);
}

void benchJpeg(const Bytes& pixels, int w, int h) {
    std::vector<char> file;
    zr::encodeJpeg(pixels.data(), w, h, 90, file);
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    const int size = static_cast<int>(file.size());
    const double ours = bench::bestOf(10, [&] {
        zr::BitmapData bitmap;
        zr::BitmapLoaderSTBI::loadFromMemory(data, size, bitmap);
    });
    Bytes out(static_cast<size_t>(w * h * 4));
    const double peer = bench::bestOf(10, [&] {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        // The error manager has to be in place before jpeg_create_decompress, which may already
        // report through it. The standard one ends the process on a fatal error.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
        // Set between these two calls because jpeg_read_header resets the output defaults and
        // jpeg_start_decompress fixes them. RGBA output, a libjpeg-turbo extension, gives the four
        // bytes per pixel that the row offset below counts on.
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            unsigned char* row = &out[static_cast<size_t>(info.output_scanline) * w * 4];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
    });
    bench::printTimeRatio("jpeg_decode_1024x768", ours, peer, 28);
}

// Icons of the kind a UI shows: paths, arcs, gradients, strokes.
std::string icon(int variant) {
    // Only the length of the vertical stroke depends on variant: 3, 4 or 5 units. The eight icons
    // benchSvg asks for are therefore three distinct documents, repeated.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 24 24\">"
           "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\"#4a90d9\"/>"
           "<stop offset=\"1\" stop-color=\"#1c3f6e\"/></linearGradient></defs>"
           "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" rx=\"4\" fill=\"url(#g)\"/>"
           "<path d=\"M7 12a5 5 0 1 0 10 0a5 5 0 1 0 -10 0z\" fill=\"none\" stroke=\"#fff\" stroke-width=\"1.5\"/>"
           "<path d=\"M12 7v" +
           std::to_string(3 + variant % 3) +
           "l3 2\" stroke=\"#fff\" stroke-width=\"1.5\" stroke-linecap=\"round\" fill=\"none\"/>"
           "<circle cx=\"18\" cy=\"6\" r=\"2\" fill=\"#e33\"/></svg>";
}

void benchSvg() {
    std::vector<std::string> icons;
    for (int i = 0; i < 8; ++i)
        icons.push_back(icon(i));
    const double ours = bench::bestOf(10, [&] {
        for (const std::string& text : icons) {
            zr::BitmapData bitmap;
            // The icon declares 48 pixels and the peer draws it at 96, twice that size; 192 is
            // likewise twice the 96 that the panel raster passes for its scale of 1.
            zr::BitmapLoaderNanoSVG::loadFromMemory(reinterpret_cast<const unsigned char*>(text.data()),
                                                    static_cast<int>(text.size()), 192, bitmap, {0, 0});
        }
    });
    const double peer = bench::bestOf(10, [&] {
        for (const std::string& text : icons) {
            RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()),
                                                           text.size(), nullptr);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 96, 96);
            cairo_t* cr = cairo_create(surface);
            const RsvgRectangle viewport = {0, 0, 96, 96};
            rsvg_handle_render_document(handle, cr, &viewport, nullptr);
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            g_object_unref(handle);
        }
    });
    bench::printTimeRatio("svg_icons_8x96px", ours, peer, 28);
}

// A panel as editors draw them: 500 shapes (rounded boxes, knobs, paths)
// filled flat or by 20 shared gradients and outlined, and, with text, 100
// labels of 16 characters.
std::string panelSvg(bool withText) {
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"600\" viewBox=\"0 0 1000 600\"><defs>";
    for (int g = 0; g < 20; ++g) {
        const std::string id = "g" + std::to_string(g);
        // The decimal digits double as hex digits. Values run from 200000 to 270509, so the text
        // is six characters long for every g; g = 1 gives #203711.
        const std::string a = "#" + std::to_string(200000 + g * 3711).substr(0, 6);
        if (g % 2 == 0)
            out += "<linearGradient id=\"" + id + "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"" +
                   a + "\"/><stop offset=\"1\" stop-color=\"#202830\"/></linearGradient>";
        else
            out += "<radialGradient id=\"" + id + "\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\"><stop offset=\"0\" stop-color=\"" + a +
                   "\"/><stop offset=\"1\" stop-color=\"#101010\"/></radialGradient>";
    }
    out += "</defs>";
    for (int i = 0; i < 500; ++i) {
        // 25 columns of 40 by 20 rows of 30 fill the 1000 x 600 view: shape 499 has its cell at x
        // = 960, y = 570.
        const int x = (i % 25) * 40, y = (i / 25) * 30;
        // Every third shape takes a gradient, and as 3 and 20 share no factor, all 20 get used: i
        // = 21 picks g1, a radial one. The others take a flat colour between 301291 and 944209,
        // which stays at six digits.
        const std::string fill = i % 3 == 0 ? "url(#g" + std::to_string(i % 20) + ")" : "#" + std::to_string(300000 + i * 1291).substr(0, 6);
        switch (i % 3) {
        case 0:
            out += "<rect x=\"" + std::to_string(x + 2) + "\" y=\"" + std::to_string(y + 2) +
                   "\" width=\"36\" height=\"26\" rx=\"4\" fill=\"" + fill + "\" stroke=\"#000\" stroke-width=\"1\"/>";
            break;
        case 1:
            out += "<circle cx=\"" + std::to_string(x + 20) + "\" cy=\"" + std::to_string(y + 15) + "\" r=\"12\" fill=\"" + fill +
                   "\" stroke=\"#fff\" stroke-width=\"1.5\"/>";
            break;
        default:
            // These curves are open lines, so the colour goes to the stroke and the fill stays
            // empty.
            out += "<path d=\"M" + std::to_string(x + 4) + " " + std::to_string(y + 26) + " C" + std::to_string(x + 12) + " " +
                   std::to_string(y) + " " + std::to_string(x + 28) + " " + std::to_string(y + 30) + " " + std::to_string(x + 36) +
                   " " + std::to_string(y + 4) + "\" fill=\"none\" stroke=\"" + fill + "\" stroke-width=\"2\"/>";
        }
    }
    // The labels form a 10 by 10 grid. Starting the number at 1000 keeps it at four digits, so
    // "Cutoff knob 1099" has the same 16 characters as the first.
    if (withText)
        for (int t = 0; t < 100; ++t)
            out += "<text x=\"" + std::to_string((t % 10) * 100 + 4) + "\" y=\"" + std::to_string((t / 10) * 60 + 20) +
                   "\" font-family=\"DejaVu Sans\" font-size=\"12\" fill=\"#e0e0e0\">Cutoff knob " + std::to_string(1000 + t) +
                   "</text>";
    return out + "</svg>";
}

std::string writeTemp(const std::string& text) {
    const std::string path = "/tmp/bench_images_panel_" + std::to_string(getpid()) + ".svg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader gets the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// librsvg reading the file and rendering the whole document at a scale.
void rsvgRender(RsvgHandle* handle, double scale) {
    // 1000 x 600 repeats the size that panelSvg declares, so a change there has to be made here as
    // well. The handle stays owned by the caller, which can render it repeatedly.
    const int w = int(1000 * scale), h = int(600 * scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport = {0, 0, double(w), double(h)};
    rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Our side records draw lists (the GPU rasterises them); the peer's cairo
// rasterises on the CPU. The raster comparison puts the same cairo behind
// both parsers on the panel without text.
void benchSvgPanel() {
    const auto atlas = bench::useOnlyFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    zr::VirtualFileSystem::instance().initialize();
    const std::string path = writeTemp(panelSvg(true));
    bench::FrameSide side(1000, 600);
    {
        zr::ZRSVGWidget probe;
        probe.setImageFilePath(qk::ImmutableString(path));
        // One text run is expected per label. Checking before the timing keeps a widget that
        // loaded nothing from posing as a very fast one.
        if (probe.getDocument() == nullptr || probe.getTextRuns().size() != 100) {
            std::printf("svg_panel: the widget did not load the panel\n");
            return;
        }
    }
    double ours = 0, peer = 0;
    bench::alternateBest(
        10,
        [&] {
            // A new widget in each round makes loading and the first paint part of the time, like
            // the handle the peer loads each round. Its deletion is timed too.
            auto* widget = new zr::ZRSVGWidget();
            side.root->addChildRelative(widget, zr::WidgetZRel::Before, nullptr);
            widget->setRect(0, 0, 1000, 600);
            widget->setImageFilePath(qk::ImmutableString(path));
            side.frame();
            delete widget;
        },
        [&] {
            RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), nullptr);
            rsvgRender(handle, 1.0);
            g_object_unref(handle);
        },
        ours, peer);
    bench::printTimeRatio("svg_panel_load_first_paint", ours, peer, 28);

    // From here one widget and one handle stay loaded across all rounds, so the repaint figures
    // leave out reading and parsing the file.
    auto* widget = new zr::ZRSVGWidget();
    side.root->addChildRelative(widget, zr::WidgetZRel::Before, nullptr);
    widget->setImageFilePath(qk::ImmutableString(path));
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), nullptr);
    for (double scale : {1.0, 2.0}) {
        widget->setScale(scale);
        widget->setRect(0, 0, int(1000 * scale), int(600 * scale));
        side.frame();
        // The frame before this takes the new scale and size out of the measurement. If the
        // counter stands still after an invalidate, the loops below would time frames that draw
        // nothing, so this is reported, though the run goes on.
        const uint64_t paintedBefore = side.context->paintFrameCount;
        widget->invalidate();
        side.frame();
        if (side.context->paintFrameCount == paintedBefore) std::printf("svg_panel: a repaint painted nothing\n");
        bench::alternateBest(
            10,
            [&] {
                for (int i = 0; i < 10; ++i) {
                    widget->invalidate();
                    side.frame();
                }
            },
            [&] {
                for (int i = 0; i < 10; ++i) rsvgRender(handle, scale);
            },
            ours, peer);
        bench::printTimeRatio(scale == 1.0 ? "svg_panel_repaint_10x_1x" : "svg_panel_repaint_10x_2x", ours, peer, 28);
    }
    g_object_unref(handle);
    delete widget;

    const std::string shapes = panelSvg(false);
    bench::alternateBest(
        10,
        [&] {
            zr::BitmapData bitmap;
            zr::BitmapLoaderNanoSVG::loadFromMemory(reinterpret_cast<const unsigned char*>(shapes.data()),
                                                    static_cast<int>(shapes.size()), 96, bitmap, {0, 0});
        },
        [&] {
            RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(shapes.data()), shapes.size(), nullptr);
            rsvgRender(h, 1.0);
            g_object_unref(h);
        },
        ours, peer);
    bench::printTimeRatio("svg_panel_raster_shapes", ours, peer, 28);
    // Removed only after the last load from it; the raster comparison works from text in memory.
    std::remove(path.c_str());
}

void benchBc7(const Bytes& pixels, int w, int h) {
    const struct {
        const char* name;
        zr::TextureCompression preset;
    } presets[] = {{"fast", zr::TextureCompression::Fast},
                   {"balanced", zr::TextureCompression::Balanced},
                   {"best", zr::TextureCompression::Best}};
    for (const auto& p : presets) {
        // The image outlives the timing so that the blocks left by the last run can be decoded for
        // the quality figure; the decoding itself is not timed.
        zr::CompressedImage image;
        const double seconds = bench::bestOf(3, [&] {
            zr::texcomp::encodeBC7(pixels.data(), static_cast<unsigned>(w), static_cast<unsigned>(h),
                                   static_cast<size_t>(w) * 4, p.preset, image);
        });
        Bytes decoded(static_cast<size_t>(w * h * 4));
        zr::texcomp::decodeBC7(image.blocks.data(), static_cast<unsigned>(w), static_cast<unsigned>(h), decoded.data());
        // At 512 x 512, a best run of 0.01 s gives 262144 / 0.01 / 1e6, about 26.2 Mpixel/s.
        std::printf("bc7_%-10s %8.1f Mpixel/s   PSNR %.2f dB\n", p.name, w * h / seconds / 1e6,
                    psnr(decoded.data(), pixels.data(), decoded.size()));
    }
}

} // namespace

int main() {
    const int w = 1024;
    const int h = 768;
    const Bytes pixels = photoLikePicture(w, h);
    benchPng(pixels, w, h);
    benchJpeg(pixels, w, h);
    benchSvg();
    benchSvgPanel();
    // Takes the first 512 * 512 * 4 = 1,048,576 of the buffer's 3,145,728 bytes as a picture with
    // rows of 2048 bytes, so each 1024-pixel row supplies two rows of 512.
    benchBc7(pixels, 512, 512);
    return 0;
}
