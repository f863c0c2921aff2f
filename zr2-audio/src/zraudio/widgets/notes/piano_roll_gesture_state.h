#pragma once

#include "qk/math/rect.h"

#include <cstdint>
#include <vector>

namespace zr {

// What a piano-roll gesture is doing: 0 is none.
enum class PianoRollDrag : uint8_t {
    None, Move, ResizeLeft, ResizeRight, Stretch, NewLength, Marquee, Lasso, Erase, MuteStroke, Paint, Slice,
    ZoomRect, Pan, Scrub, Playhead, TimeSelect, MarkerMove, KeyPreview, KeySelect, KeysZoom, ScrollThumb,
    ScrollLeftEdge, ScrollRightEdge, VScroll, CornerZoom, LaneZoom, LaneResize, LaneDraw, LaneLine, LaneHold,
    LaneTimeSelect, LaneRamp, LaneErase, StretchHandle
};

// The pointer state of the gesture in progress, as far as painting shows it.
struct PianoRollGestureState {
    PianoRollDrag drag = PianoRollDrag::None;
    bool gestureOpen = false;
    qk::Vec2T<int> downPos, dragPos;
    // Tick and row (in rows from the top) under the press.
    double downTick = 0, downRow = 0;
    std::vector<qk::Vec2T<int>> lassoPoints;
    int hoveredItem = -1;
    int previewKey = -1;
    int dragMarker = -1;
    // Value zoom of the event lane, 1..4.
    float laneZoom = 1;
    qk::RectT<int> stretchHandleRect;
};

} // namespace zr
