#pragma once

#include "zraudio/seq/roll_lane.h"
#include "zraudio/seq/roll_marker.h"
#include "zraudio/seq/roll_note.h"
#include "zraudio/seq/roll_sig_span.h"

#include <string>
#include <utility>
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
    // What every previewing edit opens with: back to the base inside a
    // gesture, else a new step named name.
    void beginPreviewEdit(const char* name);
    void endGesture();
    void cancelGesture();
    void undo();
    void redo();
    void capture(Snapshot& out, const char* name) const;
    void restore(const Snapshot& s);
    void pushUndo(Snapshot&& s);

    // Selection: outside the history; changeCount grows, changed stays.
    void clearSelection();
    void selectAll();
    void invertSelection();
    void setSelected(int index, bool on);
    void selectOnly(int index);
    // Notes on keys key0..key1 that overlap [min(t0, t1), max(t0, t1)].
    void selectRect(Tick t0, Tick t1, int key0, int key1, bool add);
    void selectTimeRange(Tick t0, Tick t1, bool add);
    void selectKey(int key, bool add);
    void selectColor(int color, bool add);
    void selectMuted(bool add);
    void expandSelectionToGroups();
    // Thins the selection, or picks from all notes, keeping about percent.
    void selectRandom(int percent, unsigned seed);
    // Selects every note but the first of each run of overlapping (or, with
    // stackedOnly, identical) notes on one key among the targets.
    void selectOverlapping(bool stackedOnly);
    // Notes that start off the beat.
    void selectOdd();

    // Note edits on the targets, each one undo step unless it finds nothing to do.
    int32_t addNote(const RollNote& note, bool select);
    void deleteAt(int index);
    void deleteSelected();
    void deleteAll();
    void deleteEverything();
    // Refused whole when a key would leave 0..131.
    void transpose(int semitones);
    // The earliest target stops at tick 0.
    void shiftTime(Tick ticks);
    void setFlagOnTargets(uint8_t mask, bool on);
    void setMuted(bool on);
    void toggleMutedAt(int index);
    void setColor(int color);
    void groupSelected();
    void ungroupSelected();
    void discardLengths(Tick len);
    // Each target reaches to gap before the next later start.
    void legato(Tick gap);
    void setProp(NoteProp prop, int value);
    void addProp(NoteProp prop, int delta);

    // Drags of the selected notes, called with the total offset on every
    // pointer move; inside a gesture each starts again from its base.
    void dragMove(int keys, Tick ticks, bool copy);
    void dragResize(Tick delta, bool fromStart, Tick minLen);
    void dragStretch(Tick anchor, double factor, Tick minLen);
    // Cuts the targets where the line crosses their keys' centre lines;
    // returns the number of notes cut.
    int sliceLine(Tick t0, double key0, Tick t1, double key1, Tick grid, bool keepLarger);

    // Time edits. duplicate repeats the time selection, else the selected
    // notes after a whole number of beats (bars when longer than one), else
    // the notes starting in [t0, t1).
    void duplicate(Tick t0, Tick t1);
    void insertSpace(Tick at, Tick length);
    void deleteSpace(Tick at, Tick length);

    // Clipboard. copy is false and keeps the clipboard when there is nothing to copy.
    bool copy();
    void cut();
    void paste(Tick at);

    // Markers; moveMarker does not resort, so a dragged marker keeps its index.
    int addMarker(const RollMarker& marker);
    void removeMarker(int index);
    void setMarker(int index, const RollMarker& marker);
    void moveMarker(int index, Tick tick);

    // Lane edits open no step; callers wrap them in a gesture.
    void laneErase(int lane, Tick t0, Tick t1);
    // Events every step ticks from the earlier to the later tick, their
    // values running linearly from one end's value to the other's.
    void laneRamp(int lane, Tick t0, float value0, Tick t1, float value1, Tick step);

    // Lanes and ghosts are set up by the host, outside the history.
    int addLane(uint32_t id, const char* name, float defaultValue, bool flag);
    int findLane(uint32_t id) const;
    void addGhost(const char* name, const RollNote* notes, int count, int channel, bool flag);

    // Calls f on every target; the set is fixed before the first call.
    template <class F> void forEachTarget(F&& f) {
        bool all = selectedCount == 0;
        for (RollNote& n : notes)
            if (all || n.isSelected())
                f(n);
    }

    // Copies of grouped notes get one fresh group per source group; taken
    // holds the pairs (source, fresh) met so far.
    using GroupMap = std::vector<std::pair<uint16_t, uint16_t>>;
    uint16_t freshGroupFor(uint16_t source, GroupMap& taken);

private:
    void selectWhere(bool add, bool (*pick)(const RollNote&, int), int arg);
    void finishSelection();
    void finishMarkerEdit();
    bool validMarker(int index) const { return index >= 0 && index < int(markers.size()); }
};

} // namespace zr::seq
