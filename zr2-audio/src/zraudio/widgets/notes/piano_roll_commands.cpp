/*
 * Turns a command number into its effect. execute() checks range and enabled state, then tries the
 * owner's requests, the tool panels and the on/off options in turn, and hands what is left to the
 * edit, view, select, marker or tool switch by number range. The menu state functions use the same
 * lookups, so ticks and greying follow what execute() would do. Edits go through the shared model,
 * and afterModelChange() follows every command that ran. At most one tool panel is open at a time.
 */
#include "zraudio/seq/roll_generators.h"
#include "zraudio/seq/roll_note.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

// What each command does, when it is enabled and checked, requests to the
// owner, owner scripts, and opening and closing the tool panel.

namespace zr {

namespace {

using Cmd = ZRPianoRoll::Cmd;

// The panel a command opens, or -1.
int panelOf(Cmd command) {
    switch (command) {
    case 36:
        return 12;
    case 37:
        return 13;
    case 39:
        return 11;
    case 42:
        return 0;
    case 44:
        return 1;
    case 46:
        return 2;
    case 47:
        return 3;
    case 48:
        return 4;
    case 49:
        return 5;
    case 50:
        return 6;
    case 51:
        return 7;
    case 52:
        return 8;
    case 53:
        return 9;
    case 54:
        return 10;
    case 56:
        return 14;
    // Two commands open the same panel, so a panel number does not lead back to one command.
    case 127:
    case 139:
        return 15;
    default:
        return -1;
    }
}

// The request a command hands to the owner, or -1.
int requestOf(Cmd command) {
    // Commands count from 1 and requests from 0, so command 7 is request 6.
    if (command >= 1 && command <= 7) return command - 1;
    switch (command) {
    case 35:
        return 7;
    case 61:
        return 10;
    case 144:
        return 9;
    default:
        // A second run of requests, starting at 12: command 151 gives 12 and command 155 gives 16.
        return command >= 151 && command <= 155 ? command - 151 + 12 : -1;
    }
}

// Choice commands: the first command of a run and the member it sets.
struct ChoiceRun {
    Cmd first, last;
    int base;
};
// Both ends of a run are included, and the position within it is the value stored. The stamp run
// is the exception, as it counts down from its base: 58, 59 and 60 store -1, -2 and -3.
constexpr ChoiceRun kStampRun{58, 60, -1}, kContrastRun{62, 64, 0}, kHighlightRun{74, 76, 0},
    kKeyboardRun{82, 86, 0}, kLabelRun{88, 91, 0}, kToolRun{158, 167, 0};

bool inRun(Cmd c, const ChoiceRun& r) {
    return c >= r.first && c <= r.last;
}

constexpr Cmd kUndoToggle = 8;

uint32_t advanced(uint32_t state) {
    // A linear congruential step that relies on unsigned wrap at 32 bits. The lowest bits of such
    // a sequence repeat after very few steps, so the users of the state take higher ones.
    return state * 1664525u + 1013904223u;
}

} // namespace

// ---- Options ----

const uint8_t* ZRPianoRoll::optionOf(Cmd command) const {
    // Lets both overloads share one switch. The cast is harmless because the pointer goes back out
    // as const and nothing is written through it.
    return const_cast<ZRPianoRoll*>(this)->optionOf(command);
}

uint8_t* ZRPianoRoll::optionOf(Cmd command) {
    // A command listed here needs no case in the run functions, since execute() flips it before it
    // gets to them. Null means the command is not an option, and toggleOption and commandChecked
    // both rely on that.
    switch (command) {
    case 25:
        return &allowResizeFromLeft;
    case 26:
        return &nudgeWithWheel;
    case 57:
        return &stampOnlyOne;
    case 65:
        return &invertGrid;
    case 66:
        return &keepLabelsOnScreen;
    case 67:
        return &noteShadow;
    case 68:
        return &roundedNotes;
    case 70:
        return &incrementalScrolling;
    case 71:
        return &preciseTimeIndicator;
    case 72:
        return &miniPreview;
    case 73:
        return &noteGridHighlights;
    case 77:
        return &lengthInProperties;
    case 78:
        return &showGhosts;
    case 79:
        return &editableGhosts;
    case 80:
        return &showWaveform;
    case 92:
        return &whiteNotesOnly;
    case 93:
        return &swapPanels;
    case 94:
        return &laneVisible;
    case 109:
        return &magicLasso;
    case 112:
        return &noteGrouping;
    case 140:
        return &autoLocateChannel;
    case 141:
        return &autoSmoothing;
    case 142:
        return &previewDuringPlayback;
    case 145:
        return &snapToScale;
    case 146:
        return &monophonicPainting;
    case 147:
        return &clickAndHold;
    case 148:
        return &autoScroll;
    case 149:
        return &alternateUndo;
    case 150:
        return &snapIncomingMidi;
    case 179:
        return &ghostPanelVisible;
    default:
        return nullptr;
    }
}

// Flips an option; layout options lay the widget out again, the grid's
// restyle it.
bool ZRPianoRoll::toggleOption(Cmd command) {
    uint8_t* option = optionOf(command);
    if (option == nullptr) return false;
    *option = *option != 0 ? 0 : 1;
    // Grid inversion is an input of resolveStyle, so the key is emptied here, as it is for
    // contrast and for resetting the note colours.
    if (command == 65) styleKey = {};
    if (command == 93 || command == 94 || command == 179) optionsChanged();
    return true;
}

bool ZRPianoRoll::choiceCurrent(Cmd c) const {
    if (inRun(c, kStampRun)) return stamp == -1 - (c - kStampRun.first);
    if (inRun(c, kContrastRun)) return gridContrast == c - kContrastRun.first;
    if (inRun(c, kHighlightRun)) return scaleHighlight == c - kHighlightRun.first;
    if (inRun(c, kKeyboardRun)) return keyboardStyle == c - kKeyboardRun.first;
    if (inRun(c, kLabelRun)) return keyLabelMode == c - kLabelRun.first;
    if (inRun(c, kToolRun)) return tool == c - kToolRun.first;
    return false;
}

bool ZRPianoRoll::commandChecked(Cmd command) const {
    // This one is an option as well, but its menu row never shows a tick, so it has to be caught
    // before the option lookup.
    if (command == 94) return false;
    if (const uint8_t* option = optionOf(command)) return *option != 0;
    if (choiceCurrent(command)) return true;
    // Markers can go away while contextMarker keeps its number, hence the bounds test before the
    // kind is compared. Commands 134 to 138 stand for kinds 0 to 4.
    if (command >= 134 && command <= 138)
        return contextMarker >= 0 && contextMarker < int(model->markers.size()) &&
               model->markers[size_t(contextMarker)].kind == command - 134;
    if (command == 168) return (model->pen.flags & seq::RollNote::Portamento) != 0;
    if (command == 169) return (model->pen.flags & seq::RollNote::Slide) != 0;
    if (command == 176) return playing;
    return false;
}

bool ZRPianoRoll::commandEnabled(Cmd command) const {
    // Numbers outside 1 to 155 count as enabled here, even ones that do not exist, so execute()
    // makes its own range test.
    if (command < 1 || command > 155) return true;
    const bool lane = laneTarget >= kLaneTargetAutomation;
    switch (command) {
    case 8:
    case 9:
        return !model->undoStack.empty() || !model->redoStack.empty();
    case 10:
        return !model->redoStack.empty();
    case 13:
        return !model->clipboard->notes.empty();
    case 30:
    case 31:
    case 32:
    case 119:
    case 122:
    case 123:
    case 124:
    case 125:
    case 126:
        return model->hasTimeSelection();
    case 33:
    case 110:
    case 111:
        return model->selectedCount > 0;
    case 34:
    case 54:
        return lane;
    case 35:
        return lane && bool(onRequest);
    case 55:
        return lastScript >= 0 && lastScript < int(scripts.size());
    case 80:
        return !waveform.empty();
    case 129:
        return !model->markers.empty();
    default:
        // Requests are greyed out when no owner callback is set. Everything without a condition of
        // its own is enabled.
        return requestOf(command) < 0 || bool(onRequest);
    }
}

// ---- Running commands ----

bool ZRPianoRoll::execute(Cmd command) {
    if (command < 1 || command > kLastCommand || !commandEnabled(command)) return false;
    const Tick t0 = Tick(scrollTick);
    const Tick unit = snapUnit(t0);
    // Any other command that runs ends the undo/redo alternation, so the next command 8 starts
    // with an undo again.
    if (command != kUndoToggle) undoToggled = false;
    // The request, panel and option lookups have no command in common, so their order does not
    // matter. They must all come before the ranges below, which also span their numbers: 109 is an
    // option inside the select range.
    if (const int r = requestOf(command); r >= 0) {
        request(r);
    } else if (const int p = panelOf(command); p >= 0) {
        openPanel(p);
    } else if (!toggleOption(command)) {
        if (command <= 55)
            runEditCommand(command, unit, t0);
        else if (command <= 95 || (command >= 113 && command <= 119) || command == 143 || command == 157)
            runViewCommand(command);
        else if (command <= 112)
            runSelectCommand(command);
        else if (command <= 138)
            runMarkerCommand(command);
        else
            runToolCommand(command);
    }
    afterModelChange();
    return true;
}

void ZRPianoRoll::runEditCommand(Cmd command, Tick unit, Tick t0) {
    seq::PianoRollModel& m = *model;
    const Tick selStart = m.timeSelStart, selLength = m.timeSelEnd - m.timeSelStart;
    switch (command) {
    case 8:
        // Without alternateUndo, repeated runs go undo, redo, undo. With it set, or with nothing
        // left to redo, each run undoes one step further.
        if (alternateUndo || !undoToggled || m.redoStack.empty()) {
            m.undo();
            undoToggled = true;
        } else {
            m.redo();
            undoToggled = false;
        }
        break;
    case 9:
        m.undo();
        break;
    case 10:
        m.redo();
        break;
    case 11:
        m.cut();
        break;
    case 12:
        m.copy();
        break;
    case 13:
        m.paste(pasteTick());
        break;
    case 14:
        m.duplicate(t0, t0 + viewTicks());
        break;
    case 15:
        // With nothing selected this removes everything and does not do nothing.
        if (m.selectedCount > 0)
            m.deleteSelected();
        else
            m.deleteEverything();
        break;
    case 16:
    case 17:
        m.shiftTime(command == 16 ? -unit : unit);
        break;
    case 18:
    case 19:
        seq::toolRotate(m, command == 18 ? -unit : unit);
        break;
    case 20:
        m.transpose(1);
        break;
    case 21:
        m.transpose(-1);
        break;
    case 22:
        m.transpose(12);
        break;
    case 23:
        m.transpose(-12);
        break;
    case 24:
        m.discardLengths(resolveSnapTicks(snap, t0));
        break;
    case 27:
        m.setColor(m.pen.color);
        break;
    case 28:
    case 29:
        m.setMuted(command == 28);
        break;
    case 30:
        m.insertSpace(selStart, selLength);
        break;
    case 31:
        seq::toolSliceInsertSpace(m, selStart, selLength);
        break;
    case 32:
        m.deleteSpace(selStart, selLength);
        break;
    case 33:
        seq::toolTrimSelection(m);
        break;
    case 34:
        insertControllerValue();
        break;
    case 38:
        seq::toolArticulate(m, seq::ArticulateParams{});
        break;
    case 40:
    case 41: {
        seq::QuantizeParams params;
        params.mode = command == 40 ? seq::QuantizeParams::QuantizeEnd : seq::QuantizeParams::LeaveDuration;
        // Both quick quantize commands take the main snap, even if the roll has a snap of its own.
        // When that resolves to no grid, the snap unit stands in, so the tool is not given a zero
        // step.
        const Tick grid = resolveSnapTicks(mainSnap, t0);
        seq::toolQuantize(m, params, grid > 0 ? grid : unit);
        break;
    }
    case 43:
        seq::toolChop(m, seq::ChopParams{}, unit);
        break;
    case 45:
        seq::toolGlue(m);
        break;
    case 55:
        runScript(lastScript);
        break;
    default:
        break;
    }
}

void ZRPianoRoll::insertControllerValue() {
    const int lane = laneTarget - kLaneTargetAutomation;
    // A note property as lane target makes the index negative, and a lane that has since gone
    // makes it too large. Both end here before the lane is read.
    if (lane < 0 || lane >= int(model->lanes.size())) return;
    const seq::RollEventLane& l = model->lanes[size_t(lane)];
    const float value = controllerValue ? controllerValue(l.id) : l.defaultValue;
    const Tick at = model->hasTimeSelection() ? model->timeSelStart : 0;
    model->beginGesture("Insert controller value");
    // Start and end are the same tick and value, so the ramp shrinks to a single point.
    model->laneRamp(lane, at, value, at, value, 1);
    model->commit();
    model->endGesture();
}

void ZRPianoRoll::runViewCommand(Cmd command) {
    if (inRun(command, kStampRun))
        stamp = kStampRun.base - (command - kStampRun.first);
    else if (inRun(command, kContrastRun)) {
        gridContrast = uint8_t(command - kContrastRun.first);
        styleKey = {};
    } else if (inRun(command, kHighlightRun)) {
        scaleHighlight = uint8_t(command - kHighlightRun.first);
        // Makes the stored count differ from the model's current one, so a comparison of the two
        // finds the detected scale out of date.
        if (scaleHighlight == 2) detectedAtCount = model->changeCount - 1;
    } else if (inRun(command, kKeyboardRun) || command == 95) {
        // Command 95 steps through the five styles and wraps, so style 4 is followed by 0.
        keyboardStyle = uint8_t(command == 95 ? (keyboardStyle + 1) % 5 : command - kKeyboardRun.first);
        optionsChanged();
    } else if (inRun(command, kLabelRun))
        keyLabelMode = uint8_t(command - kLabelRun.first);
    switch (command) {
    case 69:
        customNoteColors = false;
        styleKey = {};
        break;
    case 81: {
        const int key = contextKey >= 0 ? contextKey : lastPreviewKey;
        if (key < 0 || key > kTopKey) break;
        startTextEdit(2, key, {keysRect.x, int(rowTop(key)) - 3, units(140), rowHeight + 6}, keyLabel(key));
        break;
    }
    case 87:
        keyLabels.clear();
        break;
    case 113:
    case 114: {
        const bool overGrid = gridRect.contains(gesture.hoverPos);
        const double x = overGrid ? gesture.hoverPos.x : gridRect.x + gridRect.w / 2.0;
        // The factors are reciprocals, so zooming in and then out restores the scale unless a
        // limit steps in. The zoom is anchored at the mouse, or at the middle of the grid when the
        // mouse is elsewhere.
        zoomHorizontal(command == 113 ? 1.5 : 0.6666666666666666, x);
        break;
    }
    case 115:
    case 116:
    case 117:
    case 118:
        doQuickZoom(command - 114);
        break;
    case 119:
        zoomToRange(model->timeSelStart, model->timeSelEnd);
        break;
    case 143:
        if (playheadTick >= 0) {
            // Half a view before the playhead may be negative near the start, which is why
            // clampView() has to follow.
            scrollTick = double(playheadTick) - double(viewTicks()) / 2;
            clampView();
        }
        break;
    case 157:
        zoomToFit();
        break;
    default:
        break;
    }
}

void ZRPianoRoll::runSelectCommand(Cmd command) {
    seq::PianoRollModel& m = *model;
    const int n = int(m.notes.size());
    switch (command) {
    case 96:
        m.clearSelection();
        m.setTimeSelection(0, 0);
        break;
    case 97:
        m.selectAll();
        m.setTimeSelection(0, m.lengthTicks());
        break;
    case 98:
        // An empty model must stop here, as the remainder below would divide by zero.
        if (n >= 1) {
            randomState = advanced(randomState);
            m.selectOnly(int((randomState / 256) % uint32_t(n)));
        }
        break;
    case 99:
        for (int i = 0; i < n; ++i) {
            randomState = advanced(randomState);
            // Tests two bits for zero, which picks about one note in four. The state advances for
            // selected notes too, and notes are only ever added, so repeated runs keep growing the
            // selection.
            if ((randomState & 0xC00) == 0 && !m.notes[size_t(i)].isSelected()) m.setSelected(i, true);
        }
        break;
    case 100:
        m.selectColor(m.pen.color, false);
        break;
    case 101:
        m.selectOdd();
        break;
    case 102:
        m.selectMuted(false);
        break;
    case 103:
    case 104:
        m.selectOverlapping(command == 104);
        break;
    case 105:
        m.invertSelection();
        break;
    case 106: {
        Tick s, e;
        int lo, hi;
        if (m.targetBounds(s, e, lo, hi)) m.setTimeSelection(s, e);
        break;
    }
    case 107:
    case 108: {
        if (!m.hasTimeSelection()) break;
        const Tick length = m.timeSelEnd - m.timeSelStart;
        // Moves by the selection's own length: 96 to 192 goes on to 192 to 288. Going back from 48
        // to 144 would start at -48, so it is held at 0 and gives 0 to 96, with the length kept.
        const Tick start = std::max<Tick>(0, command == 107 ? m.timeSelStart - length : m.timeSelEnd);
        m.setTimeSelection(start, start + length);
        m.selectTimeRange(start, start + length, false);
        break;
    }
    case 110:
        m.groupSelected();
        break;
    case 111:
        m.ungroupSelected();
        break;
    default:
        break;
    }
}

void ZRPianoRoll::runToolCommand(Cmd command) {
    if (inRun(command, kToolRun)) {
        setTool(command - kToolRun.first);
        return;
    }
    switch (command) {
    case 156: {
        const bool overGrid = gridRect.contains(gesture.hoverPos);
        showMenu(14, overGrid ? gesture.hoverPos : qk::Vec2T<int>{gridRect.x, gridRect.y});
        break;
    }
    case 168:
    case 169:
        // Flips one pen flag and at the same time drops every bit of the old flags above the
        // lowest two.
        model->pen.flags = uint8_t((model->pen.flags & 3) ^
                                   (command == 168 ? seq::RollNote::Portamento : seq::RollNote::Slide));
        break;
    case 170:
    case 171:
        cycleLaneTarget();
        break;
    case 172:
        stepChannel(-1, false);
        break;
    case 173:
        stepChannel(1, false);
        break;
    case 174:
        stepChannel(-1, true);
        break;
    case 175:
        stepChannel(1, true);
        break;
    case 176:
    case 177:
        if (onTransport) onTransport(command == 176);
        break;
    case 178: {
        // Works on the snap in force, which is the roll's own unless that defers to the main one.
        // Any setting other than SnapNone turns into SnapNone, and the next run gives SnapLine,
        // whatever was set before.
        uint8_t& value = snap != SnapMain ? snap : mainSnap;
        value = value == SnapNone ? SnapLine : SnapNone;
        break;
    }
    default:
        break;
    }
}

// Note properties 0..6, then the automation lanes, round.
void ZRPianoRoll::cycleLaneTarget() {
    const int lanes = int(model->lanes.size()), props = int(seq::NoteProp::Repeat) + 1;
    const int index =
        laneTarget >= kLaneTargetAutomation ? props + laneTarget - kLaneTargetAutomation : laneTarget;
    // Properties and lanes are numbered as one ring. With 7 properties and 2 lanes, property 6
    // leads to index 7, the first lane, and the last lane at index 8 wraps to property 0.
    const int next = (index + 1) % (props + lanes);
    laneTarget = next < props ? next : kLaneTargetAutomation + next - props;
}

void ZRPianoRoll::request(Request what) {
    if (onRequest) onRequest(what);
}

void ZRPianoRoll::runScript(int index) {
    if (index < 0 || index >= int(scripts.size()) || !scripts[size_t(index)].callback) return;
    Script& s = scripts[size_t(index)];
    // Whatever the callback does to the model falls inside one gesture under the script's name.
    // The index is remembered only afterwards, for command 55 to run again.
    model->beginGesture(s.name);
    s.callback(*model, s.user);
    model->commit();
    model->endGesture();
    lastScript = index;
}

// ---- The tool panel ----

void ZRPianoRoll::openPanel(PanelKind kind) {
    // An open panel is closed without committing, and a gesture still under way is ended, before
    // the new panel is created on the model.
    closePanel(false);
    if (model->inGesture) model->endGesture();
    auto* p = new ZRPianoRollPanel(this, kind);
    panel = p;
    const qk::Vec2T<int> size = p->preferredSize();
    addChildRelative(p, WidgetZRel::Before, nullptr);
    // Sits near the grid's top right corner. If the panel is wider than the room to its left, x
    // would turn negative and is held at 0.
    p->setRect(std::max(gridRect.x + gridRect.w - units(24) - size.x, 0), std::max(gridRect.y + units(16), 0),
               size.x, size.y);
    setFocusedWidget(p, 0);
    invalidate();
}

void ZRPianoRoll::closePanel(bool commit) {
    if (panel == nullptr) return;
    // The member is cleared before finish() runs, so a nested closePanel() returns at the null
    // test and does not finish the same panel twice.
    ZRPianoRollPanel* p = std::exchange(panel, nullptr);
    p->finish(commit);
    retire(p);
    setFocusedWidget(this, 0);
    afterModelChange();
}

} // namespace zr
