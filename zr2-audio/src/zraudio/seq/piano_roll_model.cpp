/*
 * Holds the roll's state and answers queries about notes, bars, markers and lanes. Changes to
 * notes pass through commit, which restores position order and lets recount refresh selectedCount,
 * longestLen and contentEnd; the binary searches depend on both. rebuildSig derives sigSpans from
 * the base signature and the markers, and the bar arithmetic reads those spans. changeCount counts
 * changes of any kind here, while changed is left alone by view settings such as the time
 * selection.
 */
#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>

namespace zr::seq {
namespace {

RollNote defaultPen() {
    RollNote n = defaultRollNote();
    n.len = kSixteenthTicks;
    return n;
}

// Remainder with the dividend's sign, as the bar arithmetic expects.
Tick offsetInBar(Tick tick, const RollSigSpan& span) { return (tick - span.start) % span.barTicks; }

} // namespace

PianoRollModel::PianoRollModel() : pen(defaultPen()) { rebuildSig(); }

// Replaces the notes and markers and drops undo history, gesture state and time selection. A null
// array counts as empty.
void PianoRollModel::load(const RollNote* newNotes, int count, const RollMarker* newMarkers, int markerCount) {
    count = newNotes ? std::max(count, 0) : 0;
    markerCount = newMarkers ? std::max(markerCount, 0) : 0;

    notes.assign(newNotes, newNotes + count);
    int highestGroup = 0;
    for (int i = 0; i < count; ++i) {
        // Ids run from 1 in the order given, before commit sorts the notes, so nextId can start at
        // count + 1.
        notes[size_t(i)].id = i + 1;
        notes[size_t(i)].flags &= uint8_t(~RollNote::Selected);
        highestGroup = std::max<int>(highestGroup, notes[size_t(i)].group);
    }
    nextId = count + 1;
    nextGroup = uint16_t(std::max(1, highestGroup + 1));

    markers.assign(newMarkers, newMarkers + markerCount);
    std::stable_sort(markers.begin(), markers.end(), markerPosLess);

    undoStack.clear();
    redoStack.clear();
    undoBytes = 0;
    inGesture = false;
    gestureSnap = Snapshot();
    gestureBase.clear();
    timeSelStart = timeSelEnd = 0;
    rebuildSig();
    commit();
    // Must follow commit, which sets the flag; a freshly loaded roll counts as unchanged.
    changed = false;
}

void PianoRollModel::commit() {
    // Sorting is skipped when the order already holds; otherwise notes that compare equal keep
    // their relative order.
    if (!std::is_sorted(notes.begin(), notes.end(), notePosLess))
        std::stable_sort(notes.begin(), notes.end(), notePosLess);
    recount();
    ++changeCount;
    changed = true;
}

void PianoRollModel::recount() {
    selectedCount = 0;
    longestLen = 0;
    contentEnd = 0;
    for (const RollNote& n : notes) {
        selectedCount += n.isSelected() ? 1 : 0;
        longestLen = std::max(longestLen, n.len);
        contentEnd = std::max(contentEnd, n.end());
    }
}

// Zero is reserved for ungrouped notes. After 65535 the counter wraps to 0, and the next call
// raises it to 1.
uint16_t PianoRollModel::newGroup() {
    uint16_t g = std::max<uint16_t>(nextGroup, 1);
    nextGroup = uint16_t(g + 1);
    return g;
}

void PianoRollModel::setPenNote(const RollNote& note) {
    // The pen keeps its own flags, and takes neither the id nor the group of the note it copies.
    uint8_t flags = pen.flags;
    pen = note;
    pen.flags = flags;
    pen.id = 0;
    pen.group = 0;
}

void PianoRollModel::setTimeSelection(Tick a, Tick b) {
    timeSelStart = std::max(std::min(a, b), Tick(0));
    timeSelEnd = std::max(std::max(a, b), Tick(0));
    ++changeCount;
}

void PianoRollModel::setBaseSignature(int num, int den) {
    baseNum = std::clamp(num, 1, 32);
    baseDen = std::clamp(den, 1, 64);
    rebuildSig();
    ++changeCount;
}

void PianoRollModel::rebuildSig() { buildSigSpans(baseNum, baseDen, markers, sigSpans); }

// Index of the first note starting at or after tick, or the note count if there is none.
int PianoRollModel::lowerBound(Tick tick) const {
    auto it = std::lower_bound(notes.begin(), notes.end(), tick, [](const RollNote& n, Tick t) { return n.pos < t; });
    return int(it - notes.begin());
}

// Gives the index range [first, last) of notes that may overlap t0 to t1. With longestLen 400 and
// t0 1000, a note starting before 600 has ended by 1000, so the search begins there. Some notes in
// the range may still end before t0.
void PianoRollModel::rangeFor(Tick t0, Tick t1, int& first, int& last) const {
    first = lowerBound(t0 - longestLen);
    last = lowerBound(t1);
}

// Walks back from the last note starting at or before tick, so the latest start wins where notes
// overlap. minLen widens short notes: one at 100 of length 5 is hit at 119 when minLen is 20. The
// look-back uses the larger length for the same reason.
int PianoRollModel::hitTest(int key, Tick tick, Tick minLen) const {
    int firstCandidate = lowerBound(tick - std::max(longestLen, minLen));
    for (int i = lowerBound(tick + 1) - 1; i >= firstCandidate; --i) {
        const RollNote& n = notes[size_t(i)];
        if (n.key == key && n.pos <= tick && tick < n.pos + std::max(n.len, minLen))
            return i;
    }
    return -1;
}

int PianoRollModel::findById(int32_t id) const {
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].id == id)
            return int(i);
    return -1;
}

bool PianoRollModel::targetBounds(Tick& start, Tick& end, int& lowKey, int& highKey) const {
    start = kOpenEndTicks;
    end = 0;
    lowKey = kRollKeyCount;
    highKey = -1;
    for (const RollNote& n : notes) {
        if (!isTarget(n))
            continue;
        start = std::min(start, n.pos);
        end = std::max(end, n.end());
        lowKey = std::min<int>(lowKey, n.key);
        highKey = std::max<int>(highKey, n.key);
    }
    // highKey still at -1 means no target was found.
    if (highKey >= 0)
        return true;
    start = end = 0;
    return false;
}

// An End marker past zero decides the length. Otherwise the content is rounded up to a full bar,
// or one bar is returned for an empty roll.
Tick PianoRollModel::lengthTicks() const {
    for (const RollMarker& m : markers)
        if (m.kind == RollMarker::End && m.pos > 0)
            return m.pos;
    if (contentEnd <= 0)
        return sigSpans.front().barTicks;
    const RollSigSpan* span = &sigSpans.front();
    for (const RollSigSpan& s : sigSpans)
        if (s.start < contentEnd)
            span = &s;
    Tick rest = offsetInBar(contentEnd, *span);
    // With 100-tick bars from 0, content ending at 250 gives 300, while content ending at 300
    // stays there. A span that ends sooner caps the result.
    Tick rounded = rest == 0 ? contentEnd : contentEnd + span->barTicks - rest;
    return std::min(rounded, span->end);
}

// Picks the last span starting at or before tick; earlier ticks get the first span. sigSpans must
// not be empty.
const RollSigSpan& PianoRollModel::sigSpanAt(Tick tick) const {
    auto after = std::upper_bound(sigSpans.begin(), sigSpans.end(), tick,
                                  [](Tick t, const RollSigSpan& s) { return t < s.start; });
    return after == sigSpans.begin() ? sigSpans.front() : *std::prev(after);
}

Tick PianoRollModel::barStart(Tick tick) const {
    return tick - offsetInBar(tick, sigSpanAt(std::max(tick, Tick(0))));
}

Tick PianoRollModel::nextBar(Tick tick) const {
    const RollSigSpan& span = sigSpanAt(std::max(tick, Tick(0)));
    // From a bar line this moves on a whole bar, but not past the end of the span.
    return std::min(tick + span.barTicks - offsetInBar(tick, span), span.end);
}

// Beats count from zero and bars from the span's firstBar. For a span at 400 with firstBar 4,
// 100-tick bars and 25-tick beats, tick 660 gives bar 6, beat 2, rest 10.
void PianoRollModel::barBeat(Tick tick, int& bar, int& beat, Tick& rest) const {
    Tick u = std::max(tick, Tick(0));
    const RollSigSpan& span = sigSpanAt(u);
    Tick d = u - span.start;
    Tick inBar = d % span.barTicks;
    bar = span.firstBar + int(d / span.barTicks);
    beat = int(inBar / span.beatTicks);
    rest = inBar % span.beatTicks;
}

int PianoRollModel::markerAt(Tick t0, Tick t1) const {
    for (size_t i = 0; i < markers.size(); ++i)
        if (t0 <= markers[i].pos && markers[i].pos < t1)
            return int(i);
    return -1;
}

// Scans the whole list and so does not depend on marker order; the lowest index wins a tie.
int PianoRollModel::nextMarker(Tick tick) const {
    int best = -1;
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].pos > tick && (best < 0 || markers[i].pos < markers[size_t(best)].pos))
            best = int(i);
    return best;
}

int PianoRollModel::prevMarker(Tick tick) const {
    int best = -1;
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].pos < tick && (best < 0 || markers[i].pos > markers[size_t(best)].pos))
            best = int(i);
    return best;
}

// Includes a marker exactly at tick, and >= lets the later one in the list win at equal positions.
int PianoRollModel::scaleMarkerAt(Tick tick) const {
    int best = -1;
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].kind == RollMarker::KeyScale && markers[i].pos <= tick &&
            (best < 0 || markers[i].pos >= markers[size_t(best)].pos))
            best = int(i);
    return best;
}

// An id that already exists returns its lane with name, default and flag unchanged.
int PianoRollModel::addLane(uint32_t id, const char* name, float defaultValue, bool flag) {
    int existing = findLane(id);
    if (existing >= 0)
        return existing;
    RollEventLane& lane = lanes.emplace_back();
    lane.id = id;
    lane.defaultValue = defaultValue;
    lane.flag = flag;
    copyFixedName(lane.name, RollEventLane::kNameSize, name);
    return int(lanes.size()) - 1;
}

int PianoRollModel::findLane(uint32_t id) const {
    for (size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i].id == id)
            return int(i);
    return -1;
}

void PianoRollModel::addGhost(const char* name, const RollNote* ghostNotes, int count, int channel, bool flag) {
    count = ghostNotes ? std::max(count, 0) : 0;
    RollGhostChannel& ghost = ghosts.emplace_back();
    copyFixedName(ghost.name, RollGhostChannel::kNameSize, name);
    ghost.channel = channel;
    ghost.flag = flag;
    ghost.notes.assign(ghostNotes, ghostNotes + count);
    // Sorted by the same rule as the roll's own notes, with its own longestLen.
    std::stable_sort(ghost.notes.begin(), ghost.notes.end(), notePosLess);
    for (const RollNote& n : ghost.notes)
        ghost.longestLen = std::max(ghost.longestLen, n.len);
    ++changeCount;
}

} // namespace zr::seq
