// The oscilloscope's frame cost on Mesa's llvmpipe (surfaceless EGL): a
// 600 x 300 scope fed 735 new frames of a two-tone signal per UI frame (44.1
// kHz at 60 frames a second), drawn with its phosphor trace (beam, decay,
// peak search, tone map, bloom, the screen stage with the graticule) against
// the same scope drawing its plain waveform curve, the fallback where no
// shader runs. Whole UI frames with their pixels read back, in turns. The two
// do not draw the same picture, so no ratio is printed: the curve frame
// only shows what the trace adds.
#include "common/gl_widget_side.h"
#include "common/ratio.h" // bestOf
#include "zra/core/audio_tap.h"
#include "zraudio/widgets/wire_visualizers.h"
#include "zraudio/widgets/zr_oscilloscope.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int kWidth = 600, kHeight = 300, kBlock = 735, kFrames = 60;

class ScopeSide : public bench::GlWidgetSide {
public:
    bool openScope(bool phosphor) {
        if (!open(kWidth, kHeight, 1.0f)) return false;
        if (phosphor) zr::ProcessEnv::ms_processEnv.renderer = renderer.get();
        scope = add<zr::ZROscilloscope>({0, 0, kWidth, kHeight});
        scope->phosphor.screen.face = qk::Color(0xFF102018u);
        zr::wireVisualizers(rootWidget(), &tap);
        return true;
    }
    void closeScope() {
        zr::wireVisualizers(rootWidget(), nullptr);
        rootWidget()->removeChild(scope);
        delete scope;
        zr::ProcessEnv::ms_processEnv.renderer = nullptr;
        close();
    }
    void frame() {
        for (float& s : block) {
            const double t = double(phase++) / 44100.0;
            s = float(0.6 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 1375 * t));
        }
        const float* channels[2] = {block.data(), block.data()};
        tap.write(channels, 2, kBlock);
        drawFrame();
    }

    zr::AudioTap tap;
    zr::ZROscilloscope* scope = nullptr;
    std::vector<float> block = std::vector<float>(kBlock);
    uint64_t phase = 0;
};

double secondsPerFrame(bool phosphor, bool& drew) {
    ScopeSide side;
    if (!side.openScope(phosphor)) return 0.0;
    for (int i = 0; i < 10; ++i) side.frame(); // resources, feed start, warm caches
    drew = side.scope->phosphor.canRender();
    const double best = bench::bestOf(3, [&] {
        for (int i = 0; i < kFrames; ++i) side.frame();
    });
    side.closeScope();
    return best / kFrames;
}

} // namespace

int main() {
    double phosphor = 0.0, plain = 0.0;
    bool withPhosphor = false, withoutPhosphor = false;
    for (int round = 0; round < 2; ++round) {
        const double p = secondsPerFrame(true, withPhosphor), q = secondsPerFrame(false, withoutPhosphor);
        phosphor = round == 0 ? p : std::min(phosphor, p);
        plain = round == 0 ? q : std::min(plain, q);
    }
    if (!withPhosphor || withoutPhosphor) {
        std::fprintf(stderr, "the phosphor trace did not run as planned\n");
        return 1;
    }
    std::printf("phosphor frame %.2f ms, plain curve frame %.2f ms (%d x %d)\n", phosphor * 1e3, plain * 1e3, kWidth,
                kHeight);
    return 0;
}
