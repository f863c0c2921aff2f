#pragma once

#include "vg/vg_marks.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// What a frame must draw again of a target that keeps last frame's pixels,
// from the marks (vg_marks.h) of the two frames: where a mark's own drawing
// changed, moved, came or went, and all of a mark that now lies in another
// mark, or in another order among its siblings or its parent's drawing. One tracker per kept target. Drawing
// thread only.

namespace vg {

struct Context;

// A rectangle of target pixels, [x0, x1) by [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * (y1 - y0); }
};

class DamageTracker {
public:
    // Of a frame flattened into ctx (its marks finished), recorded at paint
    // `stamp`, into a target of width by height that holds the last frame
    // this tracker saw when `kept` (else nothing usable): the part to draw,
    // empty when nothing changed, the whole target when everything must be
    // drawn. A mark that carries the Changed flag and the frame's stamp
    // counts as changed where it samples pictures (their pixels may change
    // under the same handle); otherwise its hashes tell.
    PixelRect frame(const Context* ctx, uint32_t stamp, int width, int height, bool kept);
    // Drops what the target held: the next frame draws everything.
    void forget();

    // Where a mark was drawn: in which mark (or at the top) and after what
    // of that mark's own drawing.
    struct Place {
        uint64_t parent = 0;
        uint64_t after = 0;
        bool top = false;
        bool operator==(const Place&) const = default;
    };
    struct Seen {
        MarkBox own;
        MarkBox all;
        uint64_t drawing = 0;
        uint8_t flags = 0;
        std::vector<uint64_t> children; // names right inside, in drawing order
        std::vector<Place> places;      // one a drawing of it, in order
    };

private:
    // Whether the frame can only be drawn whole (a draw whose extent the
    // vertices do not show, a layer that reads what lies beneath it).
    static bool drawsBeyondVertices(const Context* ctx);

    std::unordered_map<uint64_t, Seen> last;
    std::vector<uint64_t> lastTop; // names outside every other mark, in order
    MarkBox lastUnmarked;
    bool valid = false;
};

} // namespace vg
