#pragma once

#include "qk/math/rect.h"
#include "zr/input/input_types.h"
#include "zraudio/seq/roll_lane.h"
#include "zraudio/seq/roll_note.h"

#include <cstdint>
#include <vector>

namespace zr {

// What a piano-roll gesture is doing: 0 is none.
enum class PianoRollDrag : uint8_t {
    None,
    Move,
    ResizeLeft,
    ResizeRight,
    Stretch,
    NewLength,
    Marquee,
    Lasso,
    Erase,
    MuteStroke,
    Paint,
    Slice,
    ZoomRect,
    Pan,
    Scrub,
    Playhead,
    TimeSelect,
    MarkerMove,
    KeyPreview,
    KeySelect,
    KeysZoom,
    ScrollThumb,
    ScrollLeftEdge,
    ScrollRightEdge,
    VScroll,
    CornerZoom,
    LaneZoom,
    LaneResize,
    LaneDraw,
    LaneLine,
    LaneHold,
    LaneTimeSelect,
    LaneRamp,
    LaneErase,
    StretchHandle
};

// The custom pointer of a tool state.
enum class ToolCursor : uint8_t {
    None,
    Draw,
    Paint,
    PaintDrum,
    Delete,
    Mute,
    Slice,
    Select,
    Zoom,
    Play,
    Copy
};
inline constexpr int kToolCursorCount = 11;

// The pointer state of the gesture in progress and of hovering.
struct PianoRollGestureState {
    using Tick = seq::Tick;
    using Point = qk::Vec2T<int>;

    PianoRollDrag drag = PianoRollDrag::None;
    MouseButton dragButton = MouseButton::None;
    Point downPos, dragPos, hoverPos;
    ModifierKeys heldModifiers = 0;
    Tick downTickRaw = 0;
    // Tick and row (in rows from the top) under the press, unsnapped.
    double downTick = 0, downRow = 0;
    Tick anchorTick = 0, grabOffset = 0;
    int anchorKey = 0;
    int32_t dragNoteId = 0;
    int dragNoteKey = 0;
    Tick dragNoteLength = 0;
    bool moved = false, cloning = false, createdByClick = false;
    bool keyLocked = false, timeLocked = false, additive = false;
    // This gesture has opened a model gesture.
    bool gestureOpen = false;
    int dragMarker = -1;
    // The sounding audition note, -1 none.
    int previewKey = -1, previewChannel = -1;
    Point strokePos;
    double lastRightClickTime = -10;
    Point lastRightClickPos;
    Tick lastPaintTick = -1;
    int lastPaintKey = 0;
    double scrollTickAtDown = 0, scrollYAtDown = 0, pxPerTickAtDown = 0;
    int rowHeightAtDown = 0;
    int laneHeightAtDown = 0;
    float laneZoomAtDown = 1;
    // The view the last zoom rectangle replaced; 0 none.
    double zoomBackPxPerTick = 0, zoomBackScrollTick = 0;
    Tick stretchAnchor = 0, stretchSpan = 0;
    double downTime = 0;
    bool holdFired = false;
    Tick laneLastTick = 0;
    float laneLastValue = 0;
    std::vector<Point> lassoPoints;
    int hoveredItem = -1;
    bool middleHeld = false, rightHeld = false;
    // savedSelection comes back when the gesture ends.
    bool restoreSelection = false;
    std::vector<int32_t> savedSelection, marqueeBase;
    std::vector<seq::RollEvent> laneEventsAtDown;
    // Sorted ids of the notes a right-edge resize drags along.
    std::vector<int32_t> gluedFollowers;
    bool muteTarget = false;
    bool smoothRamp = false;
    int eraseCount = 0;
    // The menu opened at the next release, -1 none.
    int pendingMenu = -1;
    Point pendingMenuPos;
    double hScrollScale = 1;
    // Value zoom of the event lane, 1..4.
    float laneZoom = 1;
    // Where the stretch handle was last drawn; empty when hidden.
    qk::RectT<int> stretchHandleRect;
    // The selection bounds the handle is placed by, and the change count they are for.
    Tick boundsStart = 0, boundsEnd = 0;
    int boundsLowKey = 0, boundsHighKey = 0;
    int32_t boundsChangeCount = -1;
};

} // namespace zr
