// The piano roll's frame cost on Mesa's llvmpipe (surfaceless EGL): a
// 1400 x 900 roll over 10,000 notes, zoomed to show them all, then per UI
// frame either zoomed in or out by a quarter about the grid's middle, or
// with 500 selected notes dragged one step further (the model's drag from
// the gesture base, as a move gesture applies it). Whole frames with their
// pixels read back. There is no peer to race, so no ratio is printed.
#include "common/gl_widget_side.h"
#include "common/ratio.h" // bestOf
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRollWidth = 1400, kRollHeight = 900, kNotes = 10000, kSelected = 500, kFrames = 40;

class RollSide : public bench::GlWidgetSide {
public:
    bool openRoll() {
        if (!open(kRollWidth, kRollHeight, 1.0f)) return false;
        roll = add<zr::ZRPianoRoll>({0, 0, kRollWidth, kRollHeight});
        std::vector<zr::seq::RollNote> notes(kNotes);
        uint32_t random = 1;
        for (int i = 0; i < kNotes; ++i) {
            random = random * 1664525u + 1013904223u;
            zr::seq::RollNote& n = notes[size_t(i)];
            n = zr::seq::defaultRollNote();
            n.pos = zr::seq::Tick(i) * zr::seq::kSixteenthTicks;
            n.len = zr::seq::kSixteenthTicks * (1 + (random >> 28) % 4);
            n.key = uint8_t(36 + (random >> 8) % 60);
            n.color = uint8_t((random >> 4) % 16);
            n.vel = uint8_t(40 + (random >> 12) % 88);
        }
        roll->model->load(notes.data(), kNotes, nullptr, 0);
        for (int i = 0; i < kSelected; ++i)
            roll->model->setSelected(i * (kNotes / kSelected), true);
        drawFrame();
        roll->zoomToFit();
        return true;
    }
    void zoomFrame(int i) {
        const double centre = roll->gridRect.x + roll->gridRect.w / 2.0;
        roll->zoomHorizontal((i / 8) % 2 == 0 ? 1.25 : 0.8, centre);
        drawFrame();
    }
    void dragFrame(int i) {
        roll->model->dragMove(i % 7 - 3, zr::seq::Tick(i % 5) * zr::seq::kSixteenthTicks, false);
        roll->afterModelChange();
        drawFrame();
    }
    void closeRoll() {
        rootWidget()->removeChild(roll);
        delete roll;
        close();
    }

    zr::ZRPianoRoll* roll = nullptr;
};

} // namespace

int main() {
    RollSide side;
    if (!side.openRoll()) return 1;
    int frame = 0;
    for (int i = 0; i < 8; ++i) side.zoomFrame(frame++); // fonts, atlases, warm caches
    const double zoom = bench::bestOf(3, [&] {
        for (int i = 0; i < kFrames; ++i) side.zoomFrame(frame++);
    });
    side.roll->zoomToFit();
    side.roll->model->beginGesture("Move");
    const double drag = bench::bestOf(3, [&] {
        for (int i = 0; i < kFrames; ++i) side.dragFrame(frame++);
    });
    side.roll->model->cancelGesture();
    side.closeRoll();
    std::printf("piano roll of %d notes at %d x %d: zooming %.2f ms a frame, dragging %d notes %.2f ms a frame\n",
                kNotes, kRollWidth, kRollHeight, zoom / kFrames * 1e3, kSelected, drag / kFrames * 1e3);
    return 0;
}
