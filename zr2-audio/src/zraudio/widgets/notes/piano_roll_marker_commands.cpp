/*
 * Runs marker commands on the model, many of them around contextMarker, an index into the model's
 * markers. runMarkerCommand checks that index and picks the work by command number; choosing a
 * tick, filling a time selection and changing a kind have helpers of their own. Commands that add
 * or delete several markers stand between beginGesture and endGesture, with a commit before the
 * end.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <algorithm>
#include <cstdio>

// The piano roll's marker commands: adding markers one at a time or every
// few bars, deleting, renaming and retyping them, and moving the content
// around the marker of a context menu.

namespace zr {

// Where a new marker goes: the context tick, else the playhead, else (when
// asked) the time selection's start, else the paste tick; snapped.
ZRPianoRoll::Tick ZRPianoRoll::markerCommandTick(bool withTimeSelection) const {
    // A negative tick counts as unset, so tick 0 is still a valid context or playhead position.
    Tick tick = contextTick >= 0                                 ? contextTick
                : playheadTick >= 0                              ? playheadTick
                : withTimeSelection && model->hasTimeSelection() ? model->timeSelStart
                                                                 : pasteTick();
    return snapTick(tick, false, false);
}

void ZRPianoRoll::addMarkersEvery(int bars) {
    const Tick start = model->timeSelStart, end = model->timeSelEnd;
    model->beginGesture("Add markers");
    // Starts at the bar holding the selection's start, which may lie before it; such a first
    // position is stepped over without a marker. A selection from the middle of bar 2, with a
    // marker every 4 bars, gets them at bars 6, 10 and so on.
    Tick p = model->barStart(start);
    for (int visited = 0; p < end && visited < 512; ++visited) {
        if (p >= start) {
            int bar, beat;
            Tick rest;
            model->barBeat(p, bar, beat, rest);
            seq::RollMarker m;
            m.pos = p;
            m.num = 4;
            m.den = 4;
            std::snprintf(m.name, sizeof m.name, "Bar %d", bar + 1);
            model->addMarker(m);
        }
        // Steps bar by bar since bars can differ in length; at least one step each round keeps the
        // loop moving.
        for (int i = 0; i < std::max(bars, 1); ++i)
            p = model->nextBar(p);
    }
    model->commit();
    model->endGesture();
}

void ZRPianoRoll::setContextMarkerKind(int kind) {
    if (contextMarker < 0 || contextMarker >= int(model->markers.size())) return;
    seq::RollMarker m = model->markers[size_t(contextMarker)];
    m.kind = uint8_t(kind);
    model->setMarker(contextMarker, m);
}

void ZRPianoRoll::runMarkerCommand(Cmd command) {
    seq::PianoRollModel& m = *model;
    const bool validContext = contextMarker >= 0 && contextMarker < int(m.markers.size());
    // The 0 is only a filler: the cases that use it test validContext first.
    const Tick at = validContext ? m.markers[size_t(contextMarker)].pos : 0;
    switch (command) {
    case 120:
        addMarkerAt(markerCommandTick(true), 0, "Marker", true);
        break;
    case 121:
        addMarkerAt(markerCommandTick(true), 0, "Auto", false);
        break;
    case 122: {
        const Tick start = m.timeSelStart, end = m.timeSelEnd;
        m.beginGesture("Add markers");
        addMarkerAt(start, 0, "Start", false);
        addMarkerAt(end, 0, "End", false);
        m.commit();
        m.endGesture();
        break;
    }
    case 123:
        addMarkersEvery(1);
        break;
    case 124:
        addMarkersEvery(2);
        break;
    case 125:
        addMarkersEvery(4);
        break;
    case 126:
        addMarkersEvery(8);
        break;
    case 128:
        addMarkerAt(markerCommandTick(false), seq::RollMarker::KeyScale, "", false);
        break;
    case 129: {
        const bool all = !m.hasTimeSelection();
        m.beginGesture("Delete markers");
        // Counts down, so removing a marker does not shift the ones still to be looked at.
        for (int i = int(m.markers.size()) - 1; i >= 0; --i) {
            const Tick p = m.markers[size_t(i)].pos;
            // The selection's end is exclusive: a marker exactly there stays.
            if (all || (p >= m.timeSelStart && p < m.timeSelEnd)) m.removeMarker(i);
        }
        m.commit();
        m.endGesture();
        break;
    }
    case 130:
        if (validContext)
            startTextEdit(1, contextMarker,
                          {gridRect.x + int((double(at) - scrollTick) * pxPerTick), rulerRect.y, units(120),
                           rulerRect.h / 2 + units(4)},
                          m.markers[size_t(contextMarker)].name);
        break;
    case 131:
        if (validContext) m.removeMarker(contextMarker);
        // The index would otherwise name whatever marker moved into that place.
        contextMarker = -1;
        break;
    case 132:
    case 133: {
        if (!validContext) break;
        const Tick u = snapUnit(at);
        // Deleting takes away the unit before the marker; with the marker at 240 and a unit of 480
        // nothing happens, since the range would start below 0.
        if (command == 133)
            m.insertSpace(at, u);
        else if (at >= u)
            m.deleteSpace(at - u, u);
        break;
    }
    default:
        // 134 to 138 stand for kinds 0 to 4.
        if (command >= 134 && command <= 138) setContextMarkerKind(command - 134);
        break;
    }
}

} // namespace zr
