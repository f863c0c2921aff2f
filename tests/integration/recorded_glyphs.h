#pragma once

#include "zr/graphics/font/positioned_glyph.h"

#include <cstdint>
#include <vector>

namespace vg {
struct Context;
} // namespace vg

namespace zr {
class Context;
class Font;
class ZRWidget;
struct Viewport;
} // namespace zr

namespace e2e {

// A run of glyphs as a frame recorded it for the renderer: the font, the
// run's origin in the coordinates of the widget that drew it, the glyphs,
// and the marks (widgets) it was drawn under, outermost first.
struct RecordedRun {
    zr::Font* font = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    std::vector<zr::PositionedGlyph> glyphs;
    std::vector<uint64_t> marks;
};

// Every glyph run of the viewport's last painted frame in drawing order,
// through the cached lists its list submits. The fonts stay alive as long
// as the lists that recorded them.
std::vector<RecordedRun> recordedGlyphRuns(vg::Context* vgContext, zr::Context& context, const zr::Viewport& viewport);

// Those the widget drew, its children's included.
std::vector<RecordedRun> runsDrawnBy(const std::vector<RecordedRun>& runs, const zr::ZRWidget& widget);

// Consecutive runs of one font on one baseline under the same marks joined
// into one, their glyphs placed from the first's origin: the pieces of a
// line an edit field draws word by word.
std::vector<RecordedRun> joinedLines(const std::vector<RecordedRun>& runs);

} // namespace e2e
