/*
 * Maps between pixels and the roll's ticks and keys, and changes that mapping. scrollTick sits at
 * the left edge of gridRect and pxPerTick sets the scale; scrollY and rowHeight do the same for
 * rows. Zooms set the scale, clamp, place the scroll with the clamped scale, clamp again and then
 * repaint.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <algorithm>
#include <cmath>

// Conversions between widget pixels, ticks and keys; zooming and scrolling.

namespace zr {

ZRPianoRoll::Tick ZRPianoRoll::xToTick(double x) const {
    if (pxPerTick <= 0) return 0;
    // With scrollTick 480 and 0.5 pixels per tick, 50 pixels into the grid is tick 580. Positions
    // before the start give 0.
    return Tick(std::max(0.0, scrollTick + (x - gridRect.x) / pxPerTick));
}

int ZRPianoRoll::keyAtY(double y) const {
    if (rowHeight <= 0) return 0;
    // Rows count downwards from kTopKey, so the row is subtracted; points outside the keys give
    // the nearest end key.
    const double row = std::floor((scrollY + y - gridRect.y) / rowHeight);
    return int(std::clamp(double(kTopKey) - row, 0.0, double(kTopKey)));
}

ZRPianoRoll::Tick ZRPianoRoll::viewTicks() const { return pxPerTick <= 0 ? 0 : Tick(gridRect.w / pxPerTick); }

ZRPianoRoll::Tick ZRPianoRoll::contentTicks() const {
    const Tick view = viewTicks();
    // Leaves half a view free after the last content and never ends before the current view does.
    return std::max(view + Tick(scrollTick), model->lengthTicks() + view / 2);
}

ZRPianoRoll::Tick ZRPianoRoll::minNoteTicks() const {
    if (pxPerTick <= 0) return 1;
    // Three pixels' worth of ticks: 12 at 0.25 pixels per tick.
    return std::max<Tick>(1, Tick(3 / pxPerTick));
}

void ZRPianoRoll::scrollToTick(Tick tick, int key) {
    scrollTick = double(tick);
    // A negative key leaves the vertical position alone.
    if (key >= 0) scrollY = double((kTopKey - key) * rowHeight - gridRect.h / 2);
    clampView();
    invalidate();
}

void ZRPianoRoll::zoomToRange(Tick a, Tick b) {
    if (a >= b || gridRect.w <= 0) return;
    pxPerTick = gridRect.w / double(b - a);
    scrollTick = double(a);
    clampView();
    invalidate();
}

void ZRPianoRoll::zoomToFit() {
    if (gridRect.w <= 0 || gridRect.h <= 0 || model->notes.empty()) return;
    pxPerTick = gridRect.w / double(std::max<Tick>(1, model->lengthTicks()));
    scrollTick = 0;
    clampView();
    centreKeyRange();
    clampView();
    invalidate();
}

void ZRPianoRoll::zoomHorizontal(double factor, double x) {
    if (factor <= 0 || pxPerTick <= 0) return;
    // Kept as a double so that repeated zooms do not drift by dropped fractions.
    const double t = scrollTick + (x - gridRect.x) / pxPerTick;
    pxPerTick *= factor;
    // Clamped first so that any limit on the scale is counted when t is put back under x.
    clampView();
    scrollTick = t - (x - gridRect.x) / pxPerTick;
    clampView();
    invalidate();
}

void ZRPianoRoll::zoomVertical(double factor, double y) {
    if (factor <= 0 || rowHeight < 1) return;
    const int old = rowHeight;
    int n = int(std::lround(factor * old));
    // Rounding can swallow a small zoom: 20 * 1.01 rounds back to 20, so it steps to 21.
    if (n == old) n = factor > 1 ? old + 1 : old - 1;
    rowHeight = n;
    clampView();
    rowHeightExact = rowHeight;
    // Keeps the same row under y. With scrollY 100, y 50 pixels into the grid and rows going from
    // 10 to 20, the new scroll is 250.
    scrollY = (scrollY + y - gridRect.y) / old * rowHeight - (y - gridRect.y);
    clampView();
    invalidate();
}

void ZRPianoRoll::doQuickZoom(int kind) {
    if (gridRect.w < 1 || kind < 1 || kind > 4) return;
    const Tick bar = model->sigSpanAt(Tick(scrollTick)).barTicks;
    // Kinds 1 to 3 show 1, 4 or 16 bars; kind 4 shows the whole length plus one bar.
    const Tick span = kind == 4 ? bar + model->lengthTicks() : bar * (kind == 1 ? 1 : kind == 2 ? 4 : 16);
    if (span <= 0) return;
    const double oldScroll = scrollTick;
    const Tick oldView = viewTicks();
    pxPerTick = gridRect.w / double(span);
    clampView();
    // Keeps the middle tick in place: scroll 1000 with a view going from 800 to 400 ticks becomes
    // 1200.
    scrollTick = kind == 4 ? 0.0 : oldScroll + double(oldView / 2) - double(viewTicks() / 2);
    clampView();
    invalidate();
}

} // namespace zr
