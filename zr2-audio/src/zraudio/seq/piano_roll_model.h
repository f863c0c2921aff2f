#pragma once

#include "zraudio/seq/roll_lane.h"
#include "zraudio/seq/roll_marker.h"
#include "zraudio/seq/roll_note.h"
#include "zraudio/seq/roll_sig_span.h"

#include <string>
#include <vector>

namespace zr::seq {

// Copied notes, positioned relative to the copy origin, selection cleared.
struct RollClipboard {
    std::vector<RollNote> notes;
    Tick len = 0;
};

// The editing model of one piano-roll channel: notes on a 132-key tick grid,
// markers, automation lanes, ghost channels, the signature spans derived from
// the markers, and named undo. A plain value used from the UI thread only;
// views read the members and change them through the operations.
//
// Targets: the selected notes when any is selected, else all notes.
class PianoRollModel {
public:
    // The editable state of one undo step.
    struct Snapshot {
        std::string name;
        std::vector<RollNote> notes;
        std::vector<RollMarker> markers;
        std::vector<std::vector<RollEvent>> laneEvents;

        // The size counted against the history's memory cap.
        uint64_t bytes() const;
    };

    // The undo history is trimmed from its oldest end above this size.
    static constexpr uint64_t kUndoMemoryCap = 0x3000000;

    // Sorted by pos; notes at one pos keep their order.
    std::vector<RollNote> notes;
    // The notes when the open gesture began.
    std::vector<RollNote> gestureBase;
    std::vector<RollMarker> markers;
    std::vector<RollEventLane> lanes;
    std::vector<RollGhostChannel> ghosts;
    std::vector<RollSigSpan> sigSpans;
    std::vector<Snapshot> undoStack, redoStack;
    Snapshot gestureSnap;
    RollClipboard ownClipboard;
    // The clipboard copy, cut and paste use; a host may point it at a shared one.
    RollClipboard* clipboard = &ownClipboard;
    // The template new notes are made from.
    RollNote pen;
    Tick longestLen = 0;
    Tick contentEnd = 0;
    // Set when start < end.
    Tick timeSelStart = 0, timeSelEnd = 0;
    uint64_t undoBytes = 0;
    int32_t nextId = 1;
    // Grows with every change the views must redraw for.
    int32_t changeCount = 1;
    int32_t selectedCount = 0;
    // The signature before the first time-signature marker.
    int32_t baseNum = 4, baseDen = 4;
    uint16_t nextGroup = 1;
    bool inGesture = false;
    // A latch for the host: set by changes, cleared by load and by the host.
    bool changed = false;

    PianoRollModel();
    // The clipboard pointer would dangle into another model.
    PianoRollModel(const PianoRollModel&) = delete;
    PianoRollModel& operator=(const PianoRollModel&) = delete;

    // Replaces notes and markers, gives the notes fresh ids and forgets the
    // history. Null arrays and negative counts count as empty.
    void load(const RollNote* notes, int count, const RollMarker* markers, int markerCount);

    // Restores the sort and the counts after notes changed, and notes the change.
    void commit();
    // The counts alone.
    void recount();
    uint16_t newGroup();
    void setPenNote(const RollNote& note);
    void setTimeSelection(Tick a, Tick b);
    bool hasTimeSelection() const { return timeSelStart < timeSelEnd; }
    void setBaseSignature(int num, int den);
    void rebuildSig();

    // Note queries; indices into notes.
    int lowerBound(Tick tick) const;
    // Every note overlapping [t0, t1) lies in [first, last); callers test each.
    void rangeFor(Tick t0, Tick t1, int& first, int& last) const;
    // The topmost note on key under tick, -1 for none; short notes are hit
    // over at least minLen.
    int hitTest(int key, Tick tick, Tick minLen) const;
    int findById(int32_t id) const;
    bool isTarget(const RollNote& note) const { return selectedCount == 0 || note.isSelected(); }
    bool targetBounds(Tick& start, Tick& end, int& lowKey, int& highKey) const;

    // Time queries.
    Tick lengthTicks() const;
    const RollSigSpan& sigSpanAt(Tick tick) const;
    Tick barStart(Tick tick) const;
    Tick nextBar(Tick tick) const;
    void barBeat(Tick tick, int& bar, int& beat, Tick& rest) const;

    // Marker queries; indices into markers, -1 for none.
    int markerAt(Tick t0, Tick t1) const;
    int nextMarker(Tick tick) const;
    int prevMarker(Tick tick) const;
    int scaleMarkerAt(Tick tick) const;

    // Transactions. A one-shot edit calls beginEdit before its first change;
    // inside a gesture that is absorbed, and the gesture becomes one step
    // when it ends, or none when nothing changed. Previews call restoreBase
    // before each application so they always start from the gesture's base.
    void beginEdit(const char* name);
    void beginGesture(const char* name);
    void restoreBase();
    void endGesture();
    void cancelGesture();
    void undo();
    void redo();
    void capture(Snapshot& out, const char* name) const;
    void restore(const Snapshot& s);
    void pushUndo(Snapshot&& s);

    // Lanes and ghosts are set up by the host, outside the history.
    int addLane(uint32_t id, const char* name, float defaultValue, bool flag);
    int findLane(uint32_t id) const;
    void addGhost(const char* name, const RollNote* notes, int count, int channel, bool flag);
};

} // namespace zr::seq
