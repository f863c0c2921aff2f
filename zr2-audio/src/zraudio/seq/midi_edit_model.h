#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr::seq {

// One expression point, placed relative to its note's start.
struct ExprPt {
    long long pos = 0;
    // Kind 0 is pitch, in semitones.
    float value = 0;
    uint8_t kind = 0;
    bool operator==(const ExprPt&) const = default;
};

struct EditNote {
    long long pos = 0;
    long long len = 1;
    int16_t key = 60;
    uint8_t vel = 100;
    // Chance of playing, 0..100.
    uint8_t chance = 100;
    uint8_t releaseVel = 0;
    uint8_t muted = 0;
    int8_t velRange = 0;
    // 0 for none, else 1..16.
    uint8_t group = 0;
    uint32_t id = 0;
    uint8_t selected = 0;
    std::vector<ExprPt> expr;

    long long end() const { return pos + len; }
    bool operator==(const EditNote&) const = default;
};

// The stored form of a note: the leading fields of EditNote.
struct MidiNote {
    long long pos;
    long long len;
    int16_t key;
    uint8_t vel;
    uint8_t chance;
    uint8_t releaseVel;
    uint8_t muted;
    int8_t velRange;
    uint8_t group;
};

// The stored form of an expression point; note indexes the MidiNote array.
struct MidiExpr {
    long long pos;
    float value;
    uint16_t note;
    uint8_t kind;
    uint8_t reserved;
};

// The editing model of one MIDI clip: up to 1,024 notes with expression
// points, whole-clip undo and drags recomputed from a gesture base.
// UI thread only; the owner reads and clears changed after each event.
class MidiEditModel {
public:
    static constexpr int kMaxNotes = 1024;
    static constexpr int kMaxExprRecords = 3072;
    static constexpr int kMaxPointsPerNote = 64;
    static constexpr int kMaxUndo = 256;
    static constexpr long long kDefaultLength = 0xC0000000LL;
    // The latest tick a loaded note may reach, and the largest clip length
    // and point offset taken from stored data. Far below the 64-bit limit,
    // so ends, spans and sums of two of them cannot overflow, and exact in
    // the double arithmetic of stretches.
    static constexpr long long kMaxTick = 1LL << 53;

    struct Snapshot {
        std::vector<EditNote> notes;
        long long lengthTicks;
    };

    // By pos, then key; equal ones keep their order.
    std::vector<EditNote> notes;
    std::vector<EditNote> base;
    bool dragApplied = false;
    int32_t dragKeys = 0;
    long long dragTicks = 0;
    long long resizeDelta = 0;
    bool resizeFromStart = false;
    long long stretchAnchor = 0;
    double stretchFactor = 1;
    std::vector<Snapshot> undoStack, redoStack;
    std::vector<EditNote> clipboard;
    bool inGesture = false;
    long long clipboardAnchor = 0;
    long long lengthTicks = kDefaultLength;
    uint32_t nextId = 1;
    bool changed = false;

    // Replaces the clip with fresh ids and forgets the history. Null arrays
    // count as empty; at most 1,024 notes and 3,072 points are read. Notes
    // are kept within 0..kMaxTick with a length of at least 1, the clip
    // length and point offsets within kMaxTick.
    void load(const MidiNote* notes, int count, long long lengthTicks, const MidiExpr* exprs, int exprCount);
    int save(MidiNote* out, int capacity) const;
    int saveExpr(MidiExpr* out, int capacity) const;

    int numSelected() const;
    int findIndexById(uint32_t id) const;
    // Over the selection, or all notes; false for an empty clip.
    bool selectionSpan(long long& start, long long& end) const;
    int hitTest(int key, long long tick) const;
    // -1 on the start edge, 1 on the end edge, else 0.
    int edgeHit(int index, long long tick, long long tolerance) const;

    void sortByPos();
    // The note with the id wins over the notes it overlaps on its key.
    void resolveOverlaps(uint32_t id);
    void resolveOverlapsForSelection();

    void pushUndoSnapshot();
    // Runs before every change: one undo step outside gestures.
    void beginEdit();
    void beginGesture();
    void endGesture();
    // The next drag moves copies of the selection and leaves the originals.
    void startCopyDrag();
    void dragMoveFromBase(int keys, long long ticks);
    void dragResizeFromBase(long long delta, bool fromStart);
    void stretchSelectedFromBase(long long anchor, double factor);
    void undo();
    void redo();
    void setLengthTicks(long long ticks);

    void addExprPoint(uint32_t id, uint8_t kind, long long pos, float value, long long tolerance);
    void clearExpr(uint32_t id, uint8_t kind);
    void setExprPointValue(uint32_t id, int index, float value);
    void removeExprPoint(uint32_t id, int index);

    // Note edits. Targets are the selected notes, or all when none is.
    // The id of the new note, 0 on a full clip.
    uint32_t addNote(int key, long long pos, long long len, uint8_t vel, bool select);
    void deleteSelected();
    void deleteById(uint32_t id);
    void moveSelected(int keys, long long ticks);
    void transposeSelected(int semitones);
    void nudgeSelected(long long ticks);
    void resizeSelected(long long delta, bool fromStart);
    void setLengthSelected(long long len);
    // A copy of the selection right after it.
    void duplicateSelected();
    // The clip twice over.
    void duplicateLoop();
    void insertTime(long long at, long long amount);
    void deleteTime(long long at, long long amount);
    void duplicateTime(long long at, long long amount);
    void invertPitch();
    void reverse();
    void stretchSelected(int num, int den);
    // Adds a copy of each target the interval away.
    void addInterval(int semitones);
    // Each target reaches the next later start, or endTick.
    void legato(long long endTick);
    void quantize(long long grid, float strength);
    // Moves off-scale keys to the nearest scale key, the lower one on a tie.
    void fitToScale(uint16_t mask);
    // Replaces one key's notes over steps x stepLen with an even rhythm.
    void fillEuclid(int hits, int steps, int key, long long stepLen, int vel, int rotation);
    void arpeggiate(long long step, bool descending);
    void strum(long long step, bool descending);
    // Pitch points that slide each target in from the note before it.
    void glide(long long time);
    void splitAt(long long tick);
    void chopOnGrid(long long grid);
    // Joins the selected notes of each key into one.
    void joinSelected();

    // Attribute edits of the selected notes; nothing without a selection.
    void setVelocitySelected(int v);
    void addVelocitySelected(int d);
    void setChanceSelected(int c);
    void addChanceSelected(int d);
    void setReleaseVelSelected(int v);
    void setVelRangeSelected(int r);
    void setGroupSelected(int g);
    void ungroupSelected();
    // The lowest group number no note uses.
    void groupSelected();
    void toggleMuteSelected();

    // Seeded variation of the targets: each note's offset hangs only on the
    // seed and the note's own start and key.
    void randomizeVelocity(int amount, uint32_t seed);
    void humanizeTiming(long long amount, uint32_t seed);
    void rampVelocity(int startVel, int endVel);

    // Selection: no undo step and changed untouched.
    void clearSelection();
    void selectAll();
    void invertSelection();
    void selectById(uint32_t id, bool additive);
    void deselectById(uint32_t id);
    void selectInRect(int keyA, int keyB, long long tickA, long long tickB, bool additive);
    // Selects a key's notes, or deselects them when all already are.
    void selectKeyTrack(int key, bool additive);
    void selectSamePitch();
    void selectMuted();
    void selectByVelocity(int a, int b, bool additive);
    void selectByChance(int a, int b, bool additive);
    void selectByDuration(long long a, long long b, bool additive);
    // Every n-th note, or with byGrid every n-th occupied grid cell.
    void selectEveryNth(int n, int offset, bool byGrid, long long grid, bool additive);

    void copy();
    void cut();
    // The copied notes again, the earliest at tick.
    void pasteAt(long long tick);

private:
    Snapshot snap() const { return {notes, lengthTicks}; }
    EditNote* byId(uint32_t id);
    // The shared frame of the live drags: the base again, the selection
    // changed by f, overlaps resolved and the order restored.
    template <class F> void applyToBase(F&& f);
    std::vector<size_t> targetIndices() const;
    // Applies f to every selected note as one edit; false without a selection.
    template <class F> void editSelected(F&& f);
    // Appends while the clip holds fewer than kMaxNotes notes.
    void appendLimited(std::vector<EditNote>& added);
    EditNote copyOf(const EditNote& source, bool selected);
    // At the end, or at the start keeping the end; never below one tick.
    static void resizeNote(EditNote& n, long long delta, bool fromStart);
    // One attribute edit of the selected notes, without resolving or sorting.
    template <class F> void editAttributes(F&& f);
    template <class P> void selectWhere(bool additive, P&& pick);
};

} // namespace zr::seq
