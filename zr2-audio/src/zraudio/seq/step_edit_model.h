#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zr::seq {

// One occupied cell of the step grid.
struct EditStep {
    enum Flag : uint8_t { Tie = 1, Slide = 2 };

    int32_t step = 0;
    // Row 0 is the top row.
    int16_t row = 0;
    uint8_t velocity = 100;
    // Bits other than tie and slide are carried unchanged.
    uint8_t flags = 0;
    uint8_t ratchet = 1;
    int8_t octave = 0;
    uint8_t reserved[2] = {};
    // Free per-cell values, edited by the value lanes.
    uint8_t aux[8] = {};
    uint32_t id = 0;
    bool selected = false;

    bool operator==(const EditStep&) const = default;
};

// The stored form of a cell: the first 20 bytes of an EditStep, packed and
// little-endian.
struct StepNote {
    int32_t step;
    int16_t row;
    uint8_t velocity;
    uint8_t flags;
    uint8_t ratchet;
    int8_t octave;
    uint8_t reserved[2];
    uint8_t aux[8];
};
static_assert(sizeof(StepNote) == 20, "StepNote is a 20-byte exchange record");

// The note length of one step.
enum class StepBase : uint8_t { Quarter, Eighth, EighthTriplet, Sixteenth, SixteenthTriplet, ThirtySecond };
long long stepBaseTicks(StepBase base);

// The cells behind a step grid, with their settings and undo history.
// UI thread only; the view watches changed and selectionVersion.
class StepEditModel {
public:
    static constexpr int kMaxCells = 1024;
    static constexpr int kMaxSteps = 256;
    static constexpr int kMaxRows = 128;
    static constexpr int kMaxUndo = 256;

    struct Snapshot {
        std::vector<EditStep> cells;
        std::vector<EditStep> buried;
        StepBase base;
        int32_t numSteps;
        float gate;
        int32_t grooveIndex;
        bool mono;
    };

    // In insertion order; collisions keep the earlier cell on a tie.
    std::vector<EditStep> cells;
    std::vector<EditStep> gestureBase;
    // Unselected cells hidden under a moved selection.
    std::vector<EditStep> buried;
    // Positions relative to the origin.
    std::vector<EditStep> clipboard;
    int32_t clipOriginStep = 0, clipOriginRow = 0;
    std::vector<Snapshot> undoStack, redoStack;

    StepBase base = StepBase::Sixteenth;
    int32_t numSteps = 16;
    int32_t numRows = kMaxRows;
    float gate = 1;
    int32_t grooveIndex = -1;
    // At most one cell per step.
    bool mono = false;
    // The generators may not lengthen the pattern.
    bool fixedLength = false;
    bool octaveWrap = false;
    int16_t rowsPerOctave = 12;
    uint8_t auxDefault[8] = {};

    bool inGesture = false;
    bool loading = false;
    bool loadKeepsUndo = false;
    bool dragMoved = false;
    int32_t dragStep = 0, dragRow = 0;
    uint32_t nextId = 1;
    int32_t selectionVersion = 0;
    bool changed = false;
    // Grows with each load: what was asked for the pattern before then no
    // longer belongs to it.
    uint32_t loads = 0;

    int indexAt(int step, int row) const;
    int findIndexById(uint32_t id) const;
    int numSelected() const;
    void clampNote(EditStep& cell) const;
    void newCellAux(EditStep& cell) const;
    Snapshot snap() const;
    void restore(const Snapshot& s);

    // Replaces the pattern and forgets the history; at most 1,024 records.
    void load(const StepNote* notes, int count);
    // Writes the cells inside the pattern; returns how many.
    int save(StepNote* out, int capacity) const;
    // Edits between these restore a pattern without undo steps; with
    // keepUndo the whole load becomes one step.
    void beginLoad(bool keepUndo);
    void endLoad();

    void setNumSteps(int n);
    void setBase(StepBase b);
    void setGate(float g);
    void setGrooveIndex(int i);
    void setNumRows(int n);
    void setMono(bool on);
    void setAuxDefault(const uint8_t (&bytes)[8]);

    // Runs before every change: one undo step outside gestures and loads.
    void beginEdit();
    void pushUndoSnapshot();
    void undo();
    void redo();

    void resolveCollisions();
    void enforceMono(int step, int keepIndex);
    void enforceMonoSteps();

    // The cell's id, 0 when refused.
    uint32_t addStep(int step, int row, int velocity, bool select);
    void removeStep(int step, int row);
    // True when a cell was added.
    bool toggleStep(int step, int row, int velocity);
    void clearAll();
    void clearRow(int row);
    void clearStep(int step);
    void setVelocityAt(int step, int row, int velocity);
    void setRatchetAt(int step, int row, int ratchet);
    void setAuxAt(int step, int row, int index, uint8_t value);
    void toggleTieAt(int step, int row);
    void setSlideAt(int step, int row, bool on);
    void setOctaveAt(int step, int row, int octave);

    // Gestures preview from the cells as they began, and make one undo step
    // when they begin.
    void beginGesture();
    void dragMoveFromBase(int dStep, int dRow);
    // The next drag moves copies of the selection and leaves the originals.
    void startCopyDrag();
    void scaleVelocityFromBase(float factor);
    void restoreGestureBase();
    void endGesture();
    // Moves the selection as one whole gesture; false without a selection.
    bool nudgeSelection(int dStep, int dRow);
    // Moves a cell's row, wrapping around the grid, or by octaves with octaveWrap.
    void carryRow(EditStep& cell, int dRow) const;
    // Unselected cells under the selection go to buried; a later gesture
    // brings them back, any other edit deletes them.
    void buryUnderSelection();
    void uncoverBuried();
    void dropBuried();

    // Selection: no undo step, but selectionVersion grows with each change.
    enum class SelectMode : int { Replace, Add, Toggle };
    void clearSelection();
    void selectAll();
    void invertSelection();
    void selectAt(int step, int row, bool toggle);
    void selectRow(int row, bool additive);
    void selectColumn(int step, bool additive);
    void selectInRect(int step0, int step1, int row0, int row1, SelectMode mode);

    // Edits of the selected cells, or of all cells when none is selected.
    void setVelocitySelected(int velocity);
    void addVelocitySelected(int delta);
    void setRatchetSelected(int ratchet);
    void setAuxSelected(int index, uint8_t value);
    void toggleTieSelected();
    // Moves each velocity by up to amount either way, fixed by seed and cell.
    void randomizeVelocity(int amount, uint32_t seed);

    void shiftSteps(int delta);
    void reverse();
    void transposeRows(int dRow);
    void deleteSelected();
    // A copy of the selection right after it, lengthening the pattern if allowed.
    void duplicateSelected();
    // Moves the selection onto its top row.
    void flattenSelection();
    // Spreads pulses evenly over the first steps of one row.
    void fillEuclid(int pulses, int steps, int row, int velocity, int rotation);
    // Puts moved or new cells in place of whatever lies at their positions.
    void rehome(std::vector<EditStep>& incoming);

    void copy();
    void cut();
    // Pastes with the clipboard's origin at (step, row); the pasted cells
    // become the selection.
    void pasteAt(int step, int row);

    // The clipboard as text for the system clipboard; empty when it is.
    std::string clipboardText() const;
    // Replaces clipboard and origin from such text; on any fault false,
    // with both left as they were.
    bool clipboardFromText(const char* text, size_t length);

private:
    enum class Collide { ByPosition, ByStep };
    // The collision pass; selection decides first when it counts, then
    // velocity, then order. With buryLosers the unselected loser of a
    // mixed pair is kept in buried.
    void collisionPass(Collide by, bool selectionCounts, bool buryLosers = false);
    bool inPattern(int step, int row) const;
    EditStep newCell(int step, int row, int velocity, bool select);
    // The cell at a position, or null; for the per-cell setters.
    EditStep* found(int step, int row);
    template <class F> void forSelectedOrAll(F&& f) {
        bool any = numSelected() > 0;
        for (EditStep& c : cells)
            if (!any || c.selected)
                f(c);
    }
    void beginSelection();
    // Takes the affected cells out, last first, moves each and rehomes them.
    template <class F> void moveSelectedOrAll(F&& place);
    // Appends while the target holds fewer than kMaxCells cells.
    static void appendLimited(std::vector<EditStep>& to, const std::vector<EditStep>& from);
};

} // namespace zr::seq
