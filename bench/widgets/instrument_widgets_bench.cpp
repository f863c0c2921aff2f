// Instrument widgets against cairo, every widget changing every frame:
//   panel  64 knobs, 16 selectors of four options, 8 envelope, 8 LFO and
//          4 filter-response views;
//   meters a meter bridge of 64 playback meters and 8 needle meters, a
//          128 x 64 dot matrix and a 1024 x 768 frame-buffer view.
// Ours is one whole UI frame through the GL renderer on Mesa's llvmpipe
// (surfaceless EGL), its pixels read back into memory; cairo draws the same
// arcs, bars, curves, needles, dots, texels and labels into an image surface
// of the same size. At scale 1 and 2 (twice the pixels each way). Same font
// file on both sides. Timed as interleaved pairs.
#include "common/font_file_bench.h"
#include "common/gl_widget_side.h"
#include "common/paired_ratio.h"
#include "glyph_ink.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zraudio/widgets/zr_dot_matrix.h"
#include "zraudio/widgets/zr_env_graph.h"
#include "zraudio/widgets/zr_filter_response.h"
#include "zraudio/widgets/zr_framebuffer_view.h"
#include "zraudio/widgets/zr_knob.h"
#include "zraudio/widgets/zr_lfo_graph.h"
#include "zraudio/widgets/zr_needle_meter.h"
#include "zraudio/widgets/zr_playback_meters.h"
#include "zraudio/widgets/zr_selector.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kPairs = 7;
constexpr double kSliceSeconds = 0.25;
// Has to hold the rectangles below: the last filter view ends at 512 + 256 + 248 = 1016 across and
// 484 + 76 + 70 = 630 down.
constexpr int kPanelWidth = 1024, kPanelHeight = 640;
// The last needle meter ends at 8 + 7 * 150 + 140 = 1198 across, the frame-buffer view at 356 +
// 345.6 = 701.6 down.
constexpr int kBridgeWidth = 1280, kBridgeHeight = 720;
constexpr int kMatrixW = 128, kMatrixH = 64;
constexpr int kFrameW = 1024, kFrameH = 768;
// The count of four is written out where these are used, in OurPanel::open(), in the selection's
// modulo and in cairoSelector(); change them together.
const char* const kOptions[] = {"SAW", "SQR", "TRI", "SIN"};

const char* const kSheet =
    ":root { font-size: 12px; color: #e0e0e0;"
    " --zr-vpmeter-default: #20e040; --zr-vpmeter-background: #303030; --zr-vpmeter-clipped: #f01010;"
    " --zr-vpmeter-clip-off: #505050; --zr-vpmeter-peak-marker: #ffffff }"
    "#root { background-color: #202020 }"
    "ZRSelectorOption { background-color: #2a2a2a }"
    "ZRSelectorOption.selected { background-color: #e0a030 }";

// A level that moves every frame, different for each of n widgets.
double wave(int frame, int i, double speed = 0.05) {
    // The result stays within 0 to 1, and neighbours are 0.7 radians apart. At the default speed a
    // cycle takes about 126 frames (2 pi / 0.05), at 0.1 about 63.
    return 0.5 + 0.5 * std::sin(frame * speed + i * 0.7);
}

struct Rect {
    double x, y, w, h;
};

// Where each widget of a scene stands, in scale-1 pixels.
Rect knobRect(int i) { return {8.0 + (i % 16) * 56, 8.0 + (i / 16) * 56, 48, 48}; }
// Eight to a row: selector 9 stands in column 1 of row 1, at x = 8 + 126 = 134 and y = 240 + 34 =
// 274.
Rect selectorRect(int i) { return {8.0 + (i % 8) * 126, 240.0 + (i / 8) * 34, 120, 28}; }
Rect envRect(int i) { return {8.0 + (i % 4) * 252, 312.0 + (i / 4) * 86, 244, 80}; }
Rect lfoRect(int i) { return {8.0 + (i % 4) * 126, 484.0 + (i / 4) * 76, 120, 70}; }
// Shares its two rows with the LFO views, whose four columns end at 8 + 3 * 126 + 120 = 506, just
// left of 512.
Rect filterRect(int i) { return {512.0 + (i % 2) * 256, 484.0 + (i / 2) * 76, 248, 70}; }
Rect meterRect(int i) { return {8.0 + i * 14, 8, 12, 240}; }
Rect needleRect(int i) { return {8.0 + i * 150, 256, 140, 90}; }
Rect matrixRect() { return {8, 356, 512, 256}; }
Rect frameRect() { return {536, 356, 512, 384 * 0.9}; }

qk::RectT<int> scaled(const Rect& r, float s) {
    // Cuts off fractions. Only the frame-buffer view has one: its height of 345.6 becomes 345 at
    // scale 1 and 691 at scale 2, while cairo draws the exact size.
    return {int(r.x * s), int(r.y * s), int(r.w * s), int(r.h * s)};
}

// The dots and texels both sides show in a frame.
struct Pictures {
    std::vector<uint8_t> dots = std::vector<uint8_t>(size_t(kMatrixW) * kMatrixH);
    std::vector<uint8_t> texels = std::vector<uint8_t>(size_t(kFrameW) * kFrameH * 4);
    void update(int frame) {
        // Diagonal stripes, two dots lit out of five, which move by one dot with each frame so
        // that the picture is never the same as the one before.
        for (int y = 0; y < kMatrixH; ++y)
            for (int x = 0; x < kMatrixW; ++x) dots[size_t(y) * kMatrixW + x] = ((x + y + frame) % 5) < 2;
        for (int y = 0; y < kFrameH; ++y) {
            uint8_t* row = &texels[size_t(y) * kFrameW * 4];
            for (int x = 0; x < kFrameW; ++x) {
                // The casts wrap at 256: x = 300 in frame 1 gives 301, stored as 45. The bytes are
                // red, green, blue and alpha, the order in which cairoBridge() unpacks them.
                row[x * 4] = uint8_t(x + frame), row[x * 4 + 1] = uint8_t(y), row[x * 4 + 2] = uint8_t(frame);
                row[x * 4 + 3] = 255;
            }
        }
    }
};

// ---- Ours ----------------------------------------------------------------------

class OurPanel {
public:
    // Call once, before frame(): it fills the vectors that frame() walks. When the side cannot
    // open it returns before adding a widget.
    bool open(float s) {
        if (!side.open(kPanelWidth, kPanelHeight, s)) return false;
        side.useSheet(kSheet);
        for (int i = 0; i < 64; ++i) {
            auto* k = side.add<zr::ZRKnob>(scaled(knobRect(i), s));
            k->setProcedural(true);
            k->setProceduralShape(zr::ZRKnob::ProceduralShape::Arc);
            knobs.push_back(k);
        }
        for (int i = 0; i < 16; ++i) {
            auto* sel = side.add<zr::ZRSelector>(scaled(selectorRect(i), s));
            sel->setOptions(kOptions, 4);
            sel->setColumns(4);
            sel->setRange(0, 3);
            selectors.push_back(sel);
        }
        for (int i = 0; i < 8; ++i) envs.push_back(side.add<zr::ZREnvGraph>(scaled(envRect(i), s)));
        // A sine-like shape of eight curved segments, as cairo's curve.
        zr::ZRLfoGraph::LfoShape shape;
        // Nine points bound eight segments. Point 2 stands at x = 0.25 with 0.5 + 0.45 = 0.95,
        // point 6 at 0.75 with 0.05, so the shape keeps clear of both edges.
        for (int p = 0; p <= 8; ++p) shape.insertPoint(p / 8.0f, float(0.5 + 0.45 * std::sin(p / 8.0 * 2 * kPi)));
        for (int i = 0; i < 8; ++i) {
            auto* lfo = side.add<zr::ZRLfoGraph>(scaled(lfoRect(i), s));
            lfo->setEditable(true);
            lfo->setEditShape(shape);
            lfos.push_back(lfo);
        }
        for (int i = 0; i < 4; ++i) filters.push_back(side.add<zr::ZRFilterResponse>(scaled(filterRect(i), s)));
        return true;
    }
    void frame() {
        // Counted before drawing, so the first frame is number 1, as with the ++n that main passes
        // to the cairo scenes.
        ++n;
        for (size_t i = 0; i < knobs.size(); ++i) knobs[i]->setNormalizedValue(wave(n, int(i)));
        // The selection moves on once in eight frames: in frames 8 to 15 selector 3 shows option
        // (1 + 3) % 4 = 0. cairoPanel() uses the same formula.
        for (size_t i = 0; i < selectors.size(); ++i) selectors[i]->setSelectedIndex((n / 8 + int(i)) % 4);
        for (size_t i = 0; i < envs.size(); ++i)
            envs[i]->setValues(float(0.1 + wave(n, int(i))), 0.1f, float(0.2 + wave(n, int(i) + 3)),
                               float(wave(n, int(i) + 5)), 0.5f);
        for (size_t i = 0; i < lfos.size(); ++i) lfos[i]->setPhase(float(wave(n, int(i), 0.1)));
        // The first argument runs from 200 to 8200, the range cairoPanel() uses for its cutoff.
        for (size_t i = 0; i < filters.size(); ++i)
            filters[i]->setResponse(float(200 + 8000 * wave(n, int(i))), float(wave(n, int(i) + 2)), int(i % 4), 0);
        side.drawFrame();
    }
    void close() { side.close(); }
    // Public because saveFrames() writes the picture from it.
    bench::GlWidgetSide side;

private:
    std::vector<zr::ZRKnob*> knobs;
    std::vector<zr::ZRSelector*> selectors;
    std::vector<zr::ZREnvGraph*> envs;
    std::vector<zr::ZRLfoGraph*> lfos;
    std::vector<zr::ZRFilterResponse*> filters;
    int n = 0;
};

class OurBridge {
public:
    bool open(float s) {
        if (!side.open(kBridgeWidth, kBridgeHeight, s)) return false;
        side.useSheet(kSheet);
        for (int i = 0; i < 64; ++i) meters.push_back(side.add<zr::ZRVerticalPlaybackMeter>(scaled(meterRect(i), s)));
        for (int i = 0; i < 8; ++i) needles.push_back(side.add<zr::ZRNeedleMeter>(scaled(needleRect(i), s)));
        matrix = side.add<zr::ZRDotMatrix>(scaled(matrixRect(), s));
        // Comes before the first frame, since frame() copies 128 * 64 = 8192 bytes into the
        // matrix's pixels.
        matrix->setMatrixSize(kMatrixW, kMatrixH);
        view = side.add<zr::ZRFramebufferView>(scaled(frameRect(), s));
        return true;
    }
    void frame() {
        ++n;
        for (size_t i = 0; i < meters.size(); ++i) meters[i]->setValueDouble(-60.0 + 60.0 * wave(n, int(i)));
        // Covers -20 to 3, the ends of the scale that cairoBridge() labels; a wave of 0.5 gives
        // -8.5.
        for (size_t i = 0; i < needles.size(); ++i) needles[i]->setValueDouble(-20.0 + 23.0 * wave(n, int(i)));
        pictures.update(n);
        std::copy(pictures.dots.begin(), pictures.dots.end(), matrix->pixels());
        // The copy goes through a bare pointer, which the widget cannot notice, so it has to be
        // told afterwards.
        matrix->changed();
        view->setFrame(pictures.texels.data(), kFrameW, kFrameH, kFrameW * 4);
        side.drawFrame();
    }
    void close() { side.close(); }
    bench::GlWidgetSide side;

private:
    std::vector<zr::ZRVerticalPlaybackMeter*> meters;
    std::vector<zr::ZRNeedleMeter*> needles;
    zr::ZRDotMatrix* matrix = nullptr;
    zr::ZRFramebufferView* view = nullptr;
    // A set of its own, apart from the one main gives to cairo. Each side fills its set inside its
    // own timed frame, so both pay for making the pictures.
    Pictures pictures;
    int n = 0;
};

// ---- cairo ---------------------------------------------------------------------

class CairoSide {
public:
    CairoSide(int width, int height, float s) : scale(s) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * s), int(height * s));
        cr = cairo_create(surface);
        // From here on cairo takes scale-1 coordinates, so the scene functions use the rectangles
        // as they are. Line widths and the font size grow with it too.
        cairo_scale(cr, s, s);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12);
    }
    ~CairoSide() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void clear() {
        // The same grey as the #root background in kSheet.
        colour(0x202020);
        cairo_paint(cr);
    }
    void colour(uint32_t rgb) {
        cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
    }
    void box(const Rect& r, uint32_t rgb) {
        // The colour stays set after the fill, so a caller that goes on to draw text or lines has
        // to set its own.
        colour(rgb);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_fill(cr);
    }
    void centredText(const char* text, double cx, double cy) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, text, &e);
        // Centres the ink, not the advance, by taking off the bearings. With width 20, bearing 1
        // and cx = 100 the text starts at 89 and its ink covers 90 to 110.
        cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
        cairo_show_text(cr, text);
    }
    void finish() { cairo_surface_flush(surface); }

    float scale;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

void cairoKnob(CairoSide& c, const Rect& r, double v) {
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = r.w / 2 - 4;
    // Cairo's angles grow clockwise on screen from the right. The arc starts at the lower left, at
    // 130 degrees, and ends at 410, the lower right; a value of 0.5 points straight up at 270.
    const double a0 = 130 * kPi / 180, sweep = 280 * kPi / 180;
    cairo_set_line_width(c.cr, 0.16 * r.w / 2);
    c.colour(0x3A3A3A);
    // An arc is joined by a line to the current point if there is one. The stroke or fill that
    // ends each shape empties the path and so prevents that.
    cairo_arc(c.cr, cx, cy, rad, a0, a0 + sweep);
    cairo_stroke(c.cr);
    c.colour(0xD0D0D0);
    cairo_arc(c.cr, cx, cy, rad, a0, a0 + sweep * v);
    cairo_stroke(c.cr);
    const double a = a0 + sweep * v;
    cairo_move_to(c.cr, cx + std::cos(a) * rad * 0.3, cy + std::sin(a) * rad * 0.3);
    cairo_line_to(c.cr, cx + std::cos(a) * rad * 0.8, cy + std::sin(a) * rad * 0.8);
    cairo_stroke(c.cr);
}

void cairoSelector(CairoSide& c, const Rect& r, int selected) {
    for (int o = 0; o < 4; ++o) {
        // A 120-pixel selector gives cells 30 apart and 29 wide, which leaves a gap of one pixel
        // between options.
        const Rect cell{r.x + o * r.w / 4, r.y, r.w / 4 - 1, r.h};
        c.box(cell, o == selected ? 0xE0A030 : 0x2A2A2A);
        c.colour(0xE0E0E0);
        c.centredText(kOptions[o], cell.x + cell.w / 2, cell.y + cell.h / 2);
    }
}

void cairoEnvelope(CairoSide& c, const Rect& r, double a, double d, double s) {
    const double x0 = r.x + 2, base = r.y + r.h - 14, top = r.y + 4, span = r.w - 4;
    // Attack and decay take at most a quarter of the span each, so with inputs up to 1 the decay
    // ends by the middle, before the sustain ends at three quarters.
    const double xa = x0 + span * 0.25 * a, xd = xa + span * 0.25 * d, xs = x0 + span * 0.75;
    const double ys = base - (base - top) * s;
    cairo_move_to(c.cr, x0, base);
    cairo_curve_to(c.cr, x0, top + 20, xa - 10, top, xa, top);
    cairo_curve_to(c.cr, xa + 10, ys, xd - 10, ys, xd, ys);
    cairo_line_to(c.cr, xs, ys);
    cairo_curve_to(c.cr, xs + 10, base, r.x + r.w - 12, base, r.x + r.w - 2, base);
    c.colour(0x404040);
    // Keeps the path for the outline stroked below. The fill closes the shape along the base line
    // by itself, while the stroke leaves that side open.
    cairo_fill_preserve(c.cr);
    c.colour(0xE0E0E0);
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
    const double nodes[][2] = {{x0, base}, {xa, top}, {xd, ys}, {xs, ys}, {r.x + r.w - 2, base}};
    for (const auto& p : nodes) {
        cairo_arc(c.cr, p[0], p[1], 3, 0, 2 * kPi);
        cairo_fill(c.cr);
    }
    const char* labels[] = {"0", "1", "2", "3"};
    for (int i = 0; i < 4; ++i) c.centredText(labels[i], r.x + 10 + i * r.w / 4, r.y + r.h - 6);
}

// Needs at least two points, because it divides by points - 1. y01 gets 0 to 1 from left to right;
// its result is flipped, as y grows downwards, so 1 is the top of r.
void cairoCurve(CairoSide& c, const Rect& r, int points, const auto& y01) {
    for (int i = 0; i < points; ++i) {
        const double x = r.x + r.w * i / (points - 1);
        const double y = r.y + r.h * (1 - y01(double(i) / (points - 1)));
        if (i == 0)
            cairo_move_to(c.cr, x, y);
        else
            cairo_line_to(c.cr, x, y);
    }
    c.colour(0xE0E0E0);
    cairo_set_line_width(c.cr, 1.5);
    cairo_stroke(c.cr);
}

void cairoPanel(CairoSide& c, int n) {
    c.clear();
    for (int i = 0; i < 64; ++i) cairoKnob(c, knobRect(i), wave(n, i));
    for (int i = 0; i < 16; ++i) cairoSelector(c, selectorRect(i), (n / 8 + i) % 4);
    for (int i = 0; i < 8; ++i) cairoEnvelope(c, envRect(i), wave(n, i), wave(n, i + 3), wave(n, i + 5));
    for (int i = 0; i < 8; ++i) {
        const Rect r = lfoRect(i);
        const double phase = wave(n, i, 0.1);
        cairoCurve(c, r, 128, [](double x) { return 0.5 + 0.45 * std::sin(x * 2 * kPi); });
        // The phase line uses the colour and line width that cairoCurve() has just set, so it has
        // to follow that call.
        cairo_move_to(c.cr, r.x + r.w * phase, r.y);
        cairo_line_to(c.cr, r.x + r.w * phase, r.y + r.h);
        cairo_stroke(c.cr);
    }
    for (int i = 0; i < 4; ++i) {
        // The cutoff is a fraction of 20000: a wave of 0.5 gives 4200 / 20000 = 0.21, and a q of
        // 3.
        const double cutoff = (200 + 8000 * wave(n, i)) / 20000.0, q = 1 + 4 * wave(n, i + 2);
        cairoCurve(c, filterRect(i), 200, [&](double x) {
            // Spreads three decades evenly over the width, from 0.001 to 1 of the full range, then
            // divides by the cutoff, so f is 1 at the cutoff. It never reaches 0, which keeps the
            // root below above zero.
            const double f = std::pow(10.0, -3 + 3 * x) / cutoff;
            return 0.8 / std::sqrt((1 - f * f) * (1 - f * f) + f * f / (q * q)) * 0.5;
        });
    }
    c.finish();
}

// Paints a picture filled by the caller stretched over r, then frees it.
void paintStretched(CairoSide& c, cairo_surface_t* picture, const Rect& r, cairo_filter_t filter) {
    // The caller wrote the pixels directly, and cairo must be told before it reads them.
    cairo_surface_mark_dirty(picture);
    cairo_save(c.cr);
    cairo_translate(c.cr, r.x, r.y);
    // Follows the translation, or the position would be scaled as well. The dot matrix grows by
    // 512 / 128 = 4, the frame shrinks to 0.5 across and 0.45 down.
    cairo_scale(c.cr, r.w / cairo_image_surface_get_width(picture), r.h / cairo_image_surface_get_height(picture));
    cairo_set_source_surface(c.cr, picture, 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the picture is the
    // source.
    cairo_pattern_set_filter(cairo_get_source(c.cr), filter);
    cairo_paint(c.cr);
    cairo_restore(c.cr);
    cairo_surface_destroy(picture);
}

void cairoBridge(CairoSide& c, Pictures& pictures, int n) {
    c.clear();
    for (int i = 0; i < 64; ++i) {
        const Rect r = meterRect(i);
        const double level = wave(n, i);
        c.box({r.x, r.y + 4, r.w, r.h - 4}, 0x303030);
        // Grows from the bottom: at level 0.25 a 240-pixel meter fills 59 of its 236 pixels,
        // starting 181 below the top.
        c.box({r.x, r.y + 4 + (r.h - 4) * (1 - level), r.w, (r.h - 4) * level}, 0x20E040);
        c.box({r.x, r.y + 4 + (r.h - 4) * (1 - level) - 2, r.w, 1}, 0xFFFFFF);
        // Drawn last, because at full level the peak marker lands 2 pixels below the top, inside
        // this strip, and is covered by it.
        c.box({r.x, r.y, r.w, 3}, 0x505050);
    }
    for (int i = 0; i < 8; ++i) {
        const Rect r = needleRect(i);
        const double cx = r.x + r.w / 2, cy = r.y + r.h - 6;
        c.colour(0xE0E0E0);
        cairo_set_line_width(c.cr, 1);
        cairo_arc(c.cr, cx, cy, r.h * 0.8, -0.75 * kPi, -0.25 * kPi);
        cairo_stroke(c.cr);
        const char* ticks[] = {"-20", "-10", "-5", "0", "3"};
        for (int t = 0; t < 5; ++t) {
            // Five labels an eighth of pi apart span the same quarter circle as the arc; the
            // middle one stands straight above the pivot.
            const double a = -0.75 * kPi + t * 0.125 * kPi;
            c.centredText(ticks[t], cx + std::cos(a) * r.h * 0.9, cy + std::sin(a) * r.h * 0.9);
        }
        const double a = -0.75 * kPi + 0.5 * kPi * wave(n, i);
        cairo_move_to(c.cr, cx, cy);
        cairo_line_to(c.cr, cx + std::cos(a) * r.h * 0.85, cy + std::sin(a) * r.h * 0.85);
        cairo_stroke(c.cr);
    }
    pictures.update(n);
    // The dots as a small picture stretched with nearest sampling, as a texture.
    cairo_surface_t* dots = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMatrixW, kMatrixH);
    uint32_t* d = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dots));
    // In pixels, not bytes. Rows are stepped by cairo's stride, since it may be wider than the
    // picture.
    const int stride = cairo_image_surface_get_stride(dots) / 4;
    for (int y = 0; y < kMatrixH; ++y)
        for (int x = 0; x < kMatrixW; ++x) d[y * stride + x] = pictures.dots[size_t(y) * kMatrixW + x] ? 0xFFF0B030 : 0xFF302010;
    paintStretched(c, dots, matrixRect(), CAIRO_FILTER_NEAREST);
    // The frame's texels copied into a picture and drawn scaled with filtering.
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrameW, kFrameH);
    uint8_t* f = cairo_image_surface_get_data(frame);
    const int fstride = cairo_image_surface_get_stride(frame);
    for (int y = 0; y < kFrameH; ++y) {
        const uint8_t* in = &pictures.texels[size_t(y) * kFrameW * 4];
        uint32_t* out = reinterpret_cast<uint32_t*>(f + size_t(y) * fstride);
        // Repacks the bytes into cairo's native-endian pixels: 10, 20, 30 becomes 0xFF0A141E. The
        // alpha is set to full, so the colours need no premultiplying.
        for (int x = 0; x < kFrameW; ++x)
            out[x] = 0xFF000000u | uint32_t(in[x * 4]) << 16 | uint32_t(in[x * 4 + 1]) << 8 | in[x * 4 + 2];
    }
    paintStretched(c, frame, frameRect(), CAIRO_FILTER_BILINEAR);
    c.finish();
}

// With BENCH_SAVE_FRAMES set, each side's last frame goes to a PNG file in
// the working folder, to compare by eye.
template <class Ours> void saveFrames(Ours& ours, CairoSide& peer, const std::string& name) {
    // Only tests that the variable exists, so a value of 0 turns saving on too.
    if (std::getenv("BENCH_SAVE_FRAMES") == nullptr) return;
    ours.side.savePng((name + "-ours.png").c_str());
    cairo_surface_write_to_png(peer.surface, (name + "-cairo.png").c_str());
}

// Our scene against cairo's frames of the same size at scale s; false when
// ours cannot open.
template <class Ours, class Peer>
bool compare(const char* scene, float s, int width, int height, Peer peerFrame) {
    // A new object for each scene and scale, so its frame count starts from zero.
    Ours ours;
    if (!ours.open(s)) return false;
    CairoSide peer(width, height, s);
    const bench::PairedRatio r =
        bench::comparePaired([&] { ours.frame(); }, [&] { peerFrame(peer); }, kPairs, kSliceSeconds);
    const std::string name = std::string(scene) + "_scale_" + std::to_string(int(s));
    // Comes after the timing, so writing files does not count, and before close(), while our side
    // is still open.
    saveFrames(ours, peer, name);
    bench::printPairedRatio(name.c_str(), r);
    std::printf("  median per frame: ours %.2f ms, cairo %.2f ms\n", r.ourSeconds * 1e3, r.peerSeconds * 1e3);
    ours.close();
    return true;
}

} // namespace

int main() {
    const char* const fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const auto atlas = bench::useOnlyFontFile(fontFile);
    // Started before the first scene opens and stopped after the last has closed.
    e2e::ApplicationFonts fonts;
    fonts.start();
    for (const float s : {1.0f, 2.0f}) {
        Pictures pictures;
        // Counts cairo's frames over both scenes of a scale, so the bridge goes on from the number
        // at which the panel stopped.
        int n = 0;
        if (!compare<OurPanel>("instrument_panel", s, kPanelWidth, kPanelHeight,
                               [&](CairoSide& peer) { cairoPanel(peer, ++n); }) ||
            !compare<OurBridge>("meter_bridge", s, kBridgeWidth, kBridgeHeight,
                                [&](CairoSide& peer) { cairoBridge(peer, pictures, ++n); }))
            return 1;
    }
    fonts.stop();
    return 0;
}
