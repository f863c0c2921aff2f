/*
 * Turns the current gesture and hover state into feedback: a sounding note, a hint line, a pointer
 * shape and a tooltip. For the pointer, onGetMouseCursor asks toolCursor for a custom shape, has
 * loadedToolCursor load it on demand, and falls back to a system shape when there is none. A
 * running drag decides the shape before the hover position does. Preview and hint calls ignore
 * repeats, so they can be made on every pointer move.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zr/file/virtual_file_system.h"
#include "zr/input/key_state.h"
#include "zr/input/mouse_cursor.h"
#include "zr/runtime/zr_system.h"
#include "zraudio/widgets/notes/piano_roll_cursors.h"

#include <cstdio>
#include <cstring>
#include <string_view>

// What the piano roll tells the user while the pointer works: audition
// notes, hint texts, pointer shapes and toolbar tooltips.

namespace zr {

namespace {

using Drag = PianoRollDrag;

// Tooltips of toolbar items without a command, by icon.
constexpr const char* kMenuTips[] = {"Piano roll menu",
                                     "Tools (right-click: chord progression, middle-click: riff machine)",
                                     "Snap to grid (right-click: default note length)", "", "Chord stamp"};

constexpr MouseCursor kind(MouseCursorKind k) {
    return MouseCursor(int32_t(k));
}

} // namespace

// ---- Audition ----

void ZRPianoRoll::previewOn(int key, int velocity, int channel, bool force) {
    PianoRollGestureState& g = gesture;
    // Only key and channel identify the sounding note, so a new velocity alone does not restart
    // it.
    if (key == g.previewKey && channel == g.previewChannel) return;
    // The old note stops before the playback test, so moving to another key during playback
    // silences it even when no new note may start.
    previewOff();
    if (playing && !force && !previewDuringPlayback) return;
    if (onPreviewNote) onPreviewNote(key, velocity, channel, true);
    g.previewKey = key;
    g.previewChannel = channel;
    lastPreviewKey = key;
    invalidate();
}

void ZRPianoRoll::previewOff() {
    PianoRollGestureState& g = gesture;
    if (g.previewKey < 0) return;
    // The release must go out with the stored key and channel, before both are reset to -1. That
    // reset makes a second call do nothing.
    if (onPreviewNote) onPreviewNote(g.previewKey, 0, g.previewChannel, false);
    g.previewKey = g.previewChannel = -1;
    invalidate();
}

// ---- Modifier keys ----

bool ZRPianoRoll::modKeyDown(Key key) const {
    const KeyboardState* state = ZRSystem::getKeyboardState();
    // The unsigned comparison also rejects negative key values, which would wrap to large numbers.
    // Without a keyboard state every key counts as up.
    return state != nullptr && uint32_t(key) < uint32_t(zr::kKeyCount) && state->keys[uint32_t(key)].isDown();
}

// A modifier counts as held if either the gesture's stored flags or the live keyboard state has
// it; the live state can add flags but not clear any.
ModifierKeys ZRPianoRoll::heldMods() const {
    ModifierKeys mods = gesture.heldModifiers;
    if (modKeyDown(Key::LeftSuper) || modKeyDown(Key::RightSuper)) mods |= modifier::kSuper;
    if (modKeyDown(Key::LeftShift) || modKeyDown(Key::RightShift)) mods |= modifier::kShift;
    if (modKeyDown(Key::LeftAlt) || modKeyDown(Key::RightAlt)) mods |= modifier::kAlt;
    return mods;
}

// ---- Hints ----

void ZRPianoRoll::hint(const char* text) {
    if (text == nullptr) text = "";
    // Only the part that fits the buffer is compared, so repeating a text that was cut off still
    // counts as unchanged and does not call onHint again.
    if (std::strncmp(text, hintText, sizeof hintText - 1) == 0) return;
    std::snprintf(hintText, sizeof hintText, "%s", text);
    invalidate();
    if (onHint) onHint(hintText);
}

void ZRPianoRoll::noteHint(int note) {
    if (note < 0 || note >= int(model->notes.size())) return;
    const seq::RollNote& n = model->notes[size_t(note)];
    char name[16] = {}, text[96] = {};
    keyName(n.key, name, int(sizeof name));
    int bar = 0, beat = 0;
    Tick rest = 0;
    model->barBeat(n.pos, bar, beat, rest);
    // Bar, beat and colour are stored from 0 and shown from 1. Velocity is a share of 128 rounded
    // down, so 100 shows as 78% and 127 as 99%.
    std::snprintf(text, sizeof text, "%s  %d:%02d  vel %d%%  color %d", name, bar + 1, beat + 1,
                  n.vel * 100 / 128, n.color + 1);
    hint(text);
}

// ---- Pointer shapes ----

ToolCursor ZRPianoRoll::toolCursor() {
    // None means that no custom shape applies and onGetMouseCursor should choose a system one.
    // Drags are settled in the switch; only Drag::None goes on to the hover tests.
    const PianoRollGestureState& g = gesture;
    const bool drum = tool == PaintDrum;
    switch (g.drag) {
    case Drag::None:
        break;
    case Drag::Move:
        return g.cloning ? ToolCursor::Copy : ToolCursor::None;
    case Drag::Marquee:
    case Drag::Lasso:
    case Drag::TimeSelect:
    case Drag::KeySelect:
        return ToolCursor::Select;
    case Drag::Erase:
        return ToolCursor::Delete;
    case Drag::MuteStroke:
        return drum ? ToolCursor::PaintDrum : ToolCursor::Mute;
    case Drag::Paint:
        return drum ? ToolCursor::PaintDrum : ToolCursor::Paint;
    case Drag::Slice:
        return ToolCursor::Slice;
    case Drag::ZoomRect:
        return ToolCursor::Zoom;
    case Drag::Scrub:
        return ToolCursor::Play;
    default:
        return ToolCursor::None;
    }
    if (regionAt(g.hoverPos.x, g.hoverPos.y) != Grid) return ToolCursor::None;
    Rect handle;
    // The stretch handle lies above the notes, so it is tested first and leaves room for the
    // resize arrow.
    if (stretchHandleRect(handle) && handle.contains(g.hoverPos)) return ToolCursor::None;
    if ((heldMods() & modifier::kSuper) != 0 && tool != Zoom) return ToolCursor::Select;
    // Indexed directly by the tool's value, so the order must follow the tool enum. The None entry
    // leaves that tool with a system shape.
    static constexpr ToolCursor kByTool[] = {
        ToolCursor::Draw, ToolCursor::Paint, ToolCursor::PaintDrum, ToolCursor::Delete, ToolCursor::Mute,
        ToolCursor::None, ToolCursor::Slice, ToolCursor::Select,    ToolCursor::Zoom,   ToolCursor::Play};
    // Over a note these two tools move or resize, which the system shapes show.
    if ((tool == Draw || tool == Paint) && hitNote(g.hoverPos.x, g.hoverPos.y) >= 0) return ToolCursor::None;
    return kByTool[tool];
}

// Returns the cached cursor, loading it on the first request. The enum starts with None, so names
// are shifted by one: Slice is 6 and uses kNames[5], "slice". None and out-of-range values give an
// empty cursor.
MouseCursor ZRPianoRoll::loadedToolCursor(ToolCursor which) {
    static constexpr const char* kNames[] = {"draw",  "paint",  "paintdrum", "delete", "mute",
                                             "slice", "select", "zoom",      "play",   "copy"};
    const int index = int(which);
    if (index < 1 || index >= kToolCursorCount) return {};
    MouseCursor& slot = toolCursors[index];
    if (slot.isCustom() || toolCursorTried[index]) return slot;
    // Set before loading, so a cursor that fails to load is not tried again at each pointer query.
    toolCursorTried[index] = true;
    const std::string_view name = kNames[index - 1];
    char path[64];
    std::snprintf(path, sizeof path, "/resources/zraudio/cursors/%s.cur", kNames[index - 1]);
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    // A file already present at the path wins over the built-in picture, which is added only when
    // a memory file system exists. This must come before the load below, which reads the same
    // path.
    if (vfs.memoryFileSystem() != nullptr && !vfs.fileExists(path))
        for (const prcursors::File& f : prcursors::files())
            if (name == f.name) vfs.addMemoryFile(path, f.bytes, f.size);
    ZRSystem::loadCustomMouseCursor(slot, path);
    return slot;
}

MouseCursor ZRPianoRoll::onGetMouseCursor() {
    const PianoRollGestureState& g = gesture;
    if (const ToolCursor tc = toolCursor(); tc != ToolCursor::None)
        if (const MouseCursor custom = loadedToolCursor(tc); custom.isCustom()) return custom;
    // Cases that also have a custom shape, such as ZoomRect or a cloning Move, get here only when
    // that cursor could not be loaded.
    switch (g.drag) {
    case Drag::None:
        break;
    case Drag::Move:
        return kind(g.cloning ? MouseCursorKind::Copy : MouseCursorKind::Move);
    case Drag::ResizeLeft:
    case Drag::ResizeRight:
    case Drag::Stretch:
    case Drag::NewLength:
    case Drag::MarkerMove:
    case Drag::ScrollLeftEdge:
    case Drag::ScrollRightEdge:
    case Drag::StretchHandle:
        return kind(MouseCursorKind::EwResize);
    case Drag::ZoomRect:
        return kind(MouseCursorKind::ZoomIn);
    case Drag::Pan:
        return kind(MouseCursorKind::AllScroll);
    case Drag::KeysZoom:
    case Drag::CornerZoom:
    case Drag::LaneZoom:
    case Drag::LaneResize:
        return kind(MouseCursorKind::NsResize);
    default:
        return kind(MouseCursorKind::Crosshair);
    }
    const qk::Vec2T<int> p = g.hoverPos;
    switch (regionAt(p.x, p.y)) {
    case Toolbar:
    case ColorTab:
    case Keys:
    case LaneHeader:
        return kind(MouseCursorKind::Pointer);
    case VZoom:
    case Separator:
    case LaneZoom:
        return kind(MouseCursorKind::NsResize);
    case Ruler:
        // Markers can be grabbed only in the upper half of the ruler; the lower half keeps the
        // default arrow.
        return kind(p.y < rulerRect.y + rulerRect.h / 2 && markerAtX(p.x) >= 0 ? MouseCursorKind::EwResize
                                                                               : MouseCursorKind::Default);
    case Grid: {
        Rect handle;
        if (stretchHandleRect(handle) && handle.contains(p)) return kind(MouseCursorKind::EwResize);
        if (tool == Draw || tool == Paint) {
            if (const int note = hitNote(p.x, p.y); note >= 0)
                return kind(noteEdge(note, p.x) != 0 ? MouseCursorKind::EwResize : MouseCursorKind::Move);
        }
        return kind(tool == Zoom ? MouseCursorKind::ZoomIn : MouseCursorKind::Crosshair);
    }
    case Lane:
        return kind(MouseCursorKind::Crosshair);
    default:
        return {};
    }
}

bool ZRPianoRoll::getTooltip(TooltipContent* content) const {
    const int item = gesture.hoveredItem;
    if (gesture.drag != Drag::None || item < 0 || item >= int(toolbarItems.size())) return false;
    const ToolbarItem& t = toolbarItems[size_t(item)];
    // A command's name takes precedence over the icon's text. Icon 3 has an empty entry, so
    // without a command it shows no tooltip.
    const char* text = t.command != 0 ? commandName(t.command) : t.icon < 5 ? kMenuTips[t.icon] : "";
    if (text[0] == 0) return false;
    // A null content only asks whether there is a tooltip.
    if (content != nullptr) content->text = qk::ImmutableString(text);
    return true;
}

} // namespace zr
