// Frames of value editors being dragged, through the GL renderer on Mesa's
// llvmpipe (surfaceless EGL), pixels read back into memory:
//   number_edits  200 number edits, every one stepped as a drag step does
//                 each frame (value, text and in-progress event);
//   color_pickers 4 open colour pickers whose square, hue bar and opacity
//                 bar are dragged each frame.
// No Debian toolkit has these widgets with the same behaviour, so there is
// no peer: the figures are our time per frame at scale 1 and 2.
#include "common/font_file_bench.h"
#include "common/gl_widget_side.h"
#include "common/paired_ratio.h"
#include "glyph_ink.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/controls/value/zr_number_edit.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kEdits = 200, kColumns = 10;
constexpr int kPickers = 4;
// An odd number of slices makes the median one measured slice, not a mean of two.
constexpr int kSlices = 7;
constexpr double kSliceSeconds = 0.25;

const char* const kSheet =
    ":root { font-size: 12px; color: #e0e0e0 }"
    "#root { background-color: #202020 }"
    "ZRNumberEditFloat { background-color: #2a2a2a; padding: 2px 4px }";

// Each field is truncated on its own. At the scales used here, 1 and 2, nothing is lost: x 4 and
// width 120 become 8 and 240.
qk::RectT<int> scaled(qk::RectT<int> r, float s) {
    return {int(r.x * s), int(r.y * s), int(r.w * s), int(r.h * s)};
}

class NumberEdits {
public:
    bool open(float s) {
        if (!side.open(kWidth, kHeight, s)) return false;
        side.useSheet(kSheet);
        for (int i = 0; i < kEdits; ++i) {
            // Ten columns by twenty rows. The last edit, i = 199, sits at x 1138, y 650 and ends
            // at 1258 x 678, so all of them are inside the 1280 x 720 window and get drawn.
            const qk::RectT<int> r((i % kColumns) * 126 + 4, (i / kColumns) * 34 + 4, 120, 28);
            auto* e = side.add<zr::ZRNumberEditFloat>(scaled(r, s));
            e->setClamp({0.0, 100.0});
            e->setDigits(2);
            edits.push_back(e);
        }
        return true;
    }
    void frame() {
        ++n;
        // Frames 1 to 49 drag by +3 pixels, 50 to 99 by -3, and so on, so the values turn back
        // instead of staying pinned at one end of the clamp range.
        const int pixels = (n / 50) % 2 == 0 ? 3 : -3;
        for (zr::ZRNumberEditFloat* e : edits)
            e->internalSetValueT(e->clampToLimits(e->getValueT() + e->getStep(pixels, 0)), true, false);
        side.drawFrame();
    }
    void close() { side.close(); }
    // Public because `run` saves the picture through it.
    bench::GlWidgetSide side;

private:
    // Filled by `open` and not cleared by `close`, so `frame` must not be called after `close`.
    std::vector<zr::ZRNumberEditFloat*> edits;
    int n = 0;
};

class ColorPickers {
public:
    bool open(float s) {
        if (!side.open(kWidth, kHeight, s)) return false;
        side.useSheet(kSheet);
        for (int i = 0; i < kPickers; ++i) {
            // Two by two cells of 640 x 360 with a margin of 20; the last picker ends at 1260 x
            // 700.
            const qk::RectT<int> r((i % 2) * 640 + 20, (i / 2) * 360 + 20, 600, 320);
            auto* p = side.add<zr::ZRColorPicker>(scaled(r, s));
            p->setShowHex(true);
            pickers.push_back(p);
        }
        return true;
    }
    void frame() {
        ++n;
        for (size_t i = 0; i < pickers.size(); ++i) {
            // Swings between 0 and 1 about every 126 frames. Adding `i` shifts the phase, so the
            // four pickers show different colours.
            const float t = float(0.5 + 0.5 * std::sin(n * 0.05 + double(i)));
            zr::ZRColorPicker* p = pickers[i];
            // A frame moves one of the three controls, in turn, starting with the hue at n = 1.
            // The other components are read back from the picker and so keep their last values. In
            // case 0, t = 0.8 gives saturation 0.8 and value 0.2.
            switch (n % 3) {
            case 0: p->colorChanged({p->getColorHsv().hue, t, 1.0f - t, p->getColorHsv().alpha}, false); break;
            case 1: p->colorChanged({t, p->getColorHsv().saturation, p->getColorHsv().value, p->getColorHsv().alpha}, false); break;
            default: p->colorChanged({p->getColorHsv().hue, p->getColorHsv().saturation, p->getColorHsv().value, t}, false);
            }
        }
        side.drawFrame();
    }
    void close() { side.close(); }
    bench::GlWidgetSide side;

private:
    std::vector<zr::ZRColorPicker*> pickers;
    int n = 0;
};

// `Scene` must offer `open`, `frame`, `close` and a public `side`. False means the scene did not
// open, and nothing was printed.
template <class Scene> bool run(const char* name, float s) {
    Scene scene;
    if (!scene.open(s)) return false;
    auto body = [&] { scene.frame(); };
    // One untimed frame takes the first-use costs, which would otherwise distort the estimate of
    // how many frames fill a slice.
    body();
    const uint64_t calls = bench::callsPerSlice(body, kSliceSeconds);
    std::vector<double> times;
    for (int i = 0; i < kSlices; ++i)
        times.push_back(bench::timeCalls(body, calls) / double(calls));
    std::printf("%s_scale_%d: median %.2f ms per frame (%d slices of %llu frames)\n", name, int(s),
                bench::medianOf(times) * 1e3, kSlices, static_cast<unsigned long long>(calls));
    // Being set is enough, even to an empty value. The picture is the last timed frame, written
    // after the timing and before `close`, for example as number_edits-2.png in the working
    // directory.
    if (std::getenv("BENCH_SAVE_FRAMES") != nullptr)
        scene.side.savePng((std::string(name) + "-" + std::to_string(int(s)) + ".png").c_str());
    scene.close();
    return true;
}

} // namespace

int main() {
    const auto atlas = bench::useOnlyFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    e2e::ApplicationFonts fonts;
    fonts.start();
    for (const float s : {1.0f, 2.0f})
        if (!run<NumberEdits>("number_edits", s) || !run<ColorPickers>("color_pickers", s)) return 1;
    fonts.stop();
    return 0;
}
