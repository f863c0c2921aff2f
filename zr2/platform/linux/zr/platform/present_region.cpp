/*
 * Collects the boxes each frame changed or lost and works out which ones a back buffer of a given
 * age must have copied. The changed and lost lists are filled through add(), which keeps them
 * short; present() closes the frame by moving its changes into a ring of past frames. It must run
 * once per swap, or buffer ages no longer match the ring.
 */
#include "zr/platform/present_region.h"

#include <algorithm>

namespace zr {

namespace {

bool contains(const vg::PixelRect& outer, const vg::PixelRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

vg::PixelRect around(const vg::PixelRect& a, const vg::PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

} // namespace

void PresentRegion::add(std::vector<vg::PixelRect>& into, const vg::PixelRect& box) const {
    if (box.empty()) return;
    for (const vg::PixelRect& held : into)
        if (contains(held, box)) return;
    // Dropping the boxes that the new one covers comes before the limit test, since it may free a
    // slot.
    std::erase_if(into, [&](const vg::PixelRect& held) { return contains(box, held); });
    if (into.size() < kMostBoxes) {
        into.push_back(box);
        return;
    }
    // With eight boxes held, a ninth replaces them all by one bounding box: more pixels are
    // copied, none are missed.
    vg::PixelRect all = box;
    for (const vg::PixelRect& held : into)
        all = around(all, held);
    into.assign(1, all);
}

void PresentRegion::changed(const vg::PixelRect& box) {
    add(frameBoxes, box);
}

void PresentRegion::lost(const vg::PixelRect& box) {
    add(lostBoxes, box);
}

void PresentRegion::forget() {
    wholeNext = true;
}

const std::vector<vg::PixelRect>& PresentRegion::present(int age, int width, int height) {
    const vg::PixelRect whole{0, 0, width, height};
    result.clear();
    if (wholeNext || age <= 0 || age - 1 > remembered) {
        result.push_back(whole);
    } else {
        for (const vg::PixelRect& box : frameBoxes)
            add(result, box);
        for (const vg::PixelRect& box : lostBoxes)
            add(result, box);
        // Age 3 with newest at 0 reads slots 0 and 3; adding kFramesKept keeps the index from
        // going negative.
        for (int back = 0; back < age - 1; ++back)
            for (const vg::PixelRect& box : history[size_t((newest - back + kFramesKept) % kFramesKept)])
                add(result, box);
        for (vg::PixelRect& box : result)
            box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, width), std::min(box.y1, height)};
        std::erase_if(result, [](const vg::PixelRect& box) { return box.empty(); });
    }
    // What this frame changed, for the back buffers still to come back.
    newest = (newest + 1) % kFramesKept;
    std::vector<vg::PixelRect>& remember = history[size_t(newest)];
    remember.clear();
    if (wholeNext)
        remember.push_back(whole);
    else
        remember.swap(frameBoxes);
    // A whole frame stands for everything before it, so the count restarts at one.
    remembered = wholeNext ? 1 : std::min(remembered + 1, kFramesKept);
    frameBoxes.clear();
    lostBoxes.clear();
    wholeNext = false;
    return result;
}

} // namespace zr
