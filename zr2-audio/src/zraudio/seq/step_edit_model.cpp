/*
 * Holds the step grid's cells and settings, converts them to and from stored records and keeps the
 * undo history. Undo works on whole snapshots: an edit calls beginEdit before it touches anything,
 * because that call saves the state as it stands. Cells lie in an unsorted vector and are found by
 * linear search, so edits that may put two cells in one place follow up with a collision or mono
 * pass.
 */
#include "zraudio/seq/step_edit_model.h"

#include <algorithm>
#include <cstring>

namespace zr::seq {

namespace {

EditStep fromStored(const StepNote& n) {
    EditStep c;
    c.step = n.step;
    c.row = n.row;
    c.velocity = n.velocity;
    c.flags = n.flags;
    c.ratchet = n.ratchet;
    c.octave = n.octave;
    std::memcpy(c.aux, n.aux, sizeof c.aux);
    return c;
}

// The id and the selection are not stored, and the reserved bytes are written as zero.
StepNote toStored(const EditStep& c) {
    StepNote n{c.step, c.row, c.velocity, c.flags, c.ratchet, c.octave, {0, 0}, {}};
    std::memcpy(n.aux, c.aux, sizeof n.aux);
    return n;
}

} // namespace

// Only the ratios matter to setBase: an eighth triplet is a third of a quarter, a sixteenth a
// fourth. A base past the last entry gets the value of the last.
long long stepBaseTicks(StepBase base) {
    static const long long ticks[] = {0x30000000, 0x18000000, 0x10000000, 0x0C000000, 0x08000000, 0x06000000};
    return ticks[std::min<int>(int(base), 5)];
}

int StepEditModel::indexAt(int step, int row) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].step == step && cells[i].row == row)
            return int(i);
    return -1;
}

int StepEditModel::findIndexById(uint32_t id) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].id == id)
            return int(i);
    return -1;
}

int StepEditModel::numSelected() const {
    return int(std::count_if(cells.begin(), cells.end(), [](const EditStep& c) { return c.selected; }));
}

void StepEditModel::clampNote(EditStep& cell) const {
    cell.velocity = uint8_t(std::clamp<int>(cell.velocity, 1, 127));
    cell.ratchet = uint8_t(std::clamp<int>(cell.ratchet, 1, 8));
    cell.octave = int8_t(std::clamp<int>(cell.octave, -4, 4));
}

void StepEditModel::newCellAux(EditStep& cell) const { std::memcpy(cell.aux, auxDefault, sizeof cell.aux); }

// Selection travels inside the cells. nextId is left out, so cells made after an undo still get
// unused ids.
StepEditModel::Snapshot StepEditModel::snap() const { return {cells, buried, base, numSteps, gate, grooveIndex, mono}; }

void StepEditModel::restore(const Snapshot& s) {
    cells = s.cells;
    buried = s.buried;
    base = s.base;
    numSteps = s.numSteps;
    gate = s.gate;
    grooveIndex = s.grooveIndex;
    mono = s.mono;
}

void StepEditModel::load(const StepNote* notes, int count) {
    ++loads;
    cells.clear();
    undoStack.clear();
    redoStack.clear();
    gestureBase.clear();
    buried.clear();
    inGesture = false;
    dragMoved = false;
    // Ids restart here, so an id kept from the previous pattern may now name another cell. 0 stays
    // free as the refusal value of addStep.
    nextId = 1;
    changed = false;
    if (!notes || count <= 0)
        return;
    count = std::min(count, kMaxCells);
    for (int i = 0; i < count; ++i) {
        EditStep cell = fromStored(notes[i]);
        // A stored ratchet of 0 is read as 1, the lowest value that setRatchetAt gives.
        if (cell.ratchet == 0)
            cell.ratchet = 1;
        cell.id = nextId++;
        cell.selected = false;
        cells.push_back(cell);
    }
}

int StepEditModel::save(StepNote* out, int capacity) const {
    if (!out || capacity <= 0)
        return 0;
    int written = 0;
    for (const EditStep& cell : cells) {
        if (written == capacity)
            break;
        // Skipped cells use up no capacity, so the records in out stay contiguous.
        if (cell.step < 0 || cell.step >= numSteps || cell.row < 0 || cell.row >= kMaxRows)
            continue;
        out[written++] = toStored(cell);
    }
    return written;
}

void StepEditModel::beginLoad(bool keepUndo) {
    ++loads;
    inGesture = false;
    dragMoved = false;
    gestureBase.clear();
    buried.clear();
    // Taken before the load changes any cell, since beginEdit takes no snapshots while loading is
    // set.
    if (keepUndo)
        pushUndoSnapshot();
    loading = true;
    loadKeepsUndo = keepUndo;
}

void StepEditModel::endLoad() {
    loading = false;
    if (!loadKeepsUndo) {
        undoStack.clear();
        redoStack.clear();
    }
}

// Must run before the change itself. The snapshot precedes emptying buried, so undo can bring the
// buried cells back. Inside a gesture no snapshot is taken, which keeps the gesture to one undo
// step.
void StepEditModel::beginEdit() {
    if (!loading) {
        if (!inGesture)
            pushUndoSnapshot();
        buried.clear();
    }
    changed = true;
}

void StepEditModel::pushUndoSnapshot() {
    undoStack.push_back(snap());
    // Past kMaxUndo entries the oldest is dropped. A new edit also ends the redo branch.
    if (int(undoStack.size()) > kMaxUndo)
        undoStack.erase(undoStack.begin());
    redoStack.clear();
}

void StepEditModel::undo() {
    if (inGesture || undoStack.empty())
        return;
    redoStack.push_back(snap());
    restore(undoStack.back());
    undoStack.pop_back();
    changed = true;
}

void StepEditModel::redo() {
    if (inGesture || redoStack.empty())
        return;
    // Pushed directly, because pushUndoSnapshot would clear the redo entries still waiting.
    undoStack.push_back(snap());
    restore(redoStack.back());
    redoStack.pop_back();
    changed = true;
}

// Compares each cell with the later ones and keeps the winner in the earlier slot. With
// selectionCounts a selected cell of velocity 40 beats an unselected one of 120; otherwise the
// louder wins, and equal velocities keep the cell in slot i.
void StepEditModel::collisionPass(Collide by, bool selectionCounts, bool buryLosers) {
    for (size_t i = 0; i < cells.size(); ++i) {
        // Counting down means an erase shifts only cells that were already compared, so none is
        // skipped.
        for (size_t j = cells.size() - 1; j > i; --j) {
            const EditStep& a = cells[i];
            const EditStep& b = cells[j];
            if (a.step != b.step || (by == Collide::ByPosition && a.row != b.row))
                continue;
            bool mixed = a.selected != b.selected;
            bool laterWins = selectionCounts && mixed ? b.selected : b.velocity > a.velocity;
            // The loser must be copied before the assignment or the erase below destroys it.
            if (buryLosers && mixed)
                buried.push_back(laterWins ? a : b);
            if (laterWins)
                cells[i] = b;
            cells.erase(cells.begin() + long(j));
        }
    }
}

void StepEditModel::resolveCollisions() {
    collisionPass(Collide::ByPosition, true);
    enforceMonoSteps();
}

void StepEditModel::enforceMonoSteps() {
    if (mono)
        collisionPass(Collide::ByStep, true);
}

// keepIndex must be a valid index. The cell is remembered by id because erasing shifts the
// indices.
void StepEditModel::enforceMono(int step, int keepIndex) {
    uint32_t keep = cells[size_t(keepIndex)].id;
    std::erase_if(cells, [&](const EditStep& c) { return c.step == step && c.id != keep; });
}

void StepEditModel::setNumSteps(int n) {
    n = std::clamp(n, 1, kMaxSteps);
    if (n == numSteps)
        return;
    beginEdit();
    numSteps = n;
    // Cells past the new end are deleted, so lengthening the pattern again does not return them;
    // undo does.
    std::erase_if(cells, [&](const EditStep& c) { return c.step >= n; });
}

void StepEditModel::setGate(float g) {
    g = std::clamp(g, 0.f, 1.f);
    if (g == gate)
        return;
    beginEdit();
    gate = g;
}

void StepEditModel::setGrooveIndex(int i) {
    i = std::clamp(i, -1, 3);
    if (i == grooveIndex)
        return;
    beginEdit();
    grooveIndex = i;
}

// Takes no undo step, as numRows is not in the snapshot. Cells below the last row stay, since
// inPattern and save test against kMaxRows.
void StepEditModel::setNumRows(int n) { numRows = std::clamp(n, 1, kMaxRows); }

void StepEditModel::setMono(bool on) {
    if (on == mono)
        return;
    beginEdit();
    mono = on;
    // Selection is ignored here, so the loudest cell of each step stays. Switching mono off brings
    // nothing back.
    if (on)
        collisionPass(Collide::ByStep, false);
}

void StepEditModel::setAuxDefault(const uint8_t (&bytes)[8]) { std::memcpy(auxDefault, bytes, sizeof auxDefault); }

void StepEditModel::setBase(StepBase b) {
    if (int(b) > 5 || b == base)
        return;
    beginEdit();
    const long long from = stepBaseTicks(base), to = stepBaseTicks(b);
    // Rounds to the nearest new step, halves upward: from sixteenths to eighths, step 2 becomes 1,
    // while 3 and 4 both become 2. The products exceed 32 bits, hence long long.
    auto rescale = [&](long long step) { return (from * step + to / 2) / to; };
    int n = int(std::clamp<long long>(rescale(numSteps), 1, kMaxSteps));
    for (EditStep& c : cells)
        c.step = int32_t(std::clamp<long long>(rescale(c.step), 0, n - 1));
    base = b;
    numSteps = n;
    // A coarser base can put several cells in one place; velocity then decides, not selection.
    collisionPass(Collide::ByPosition, false);
}

bool StepEditModel::inPattern(int step, int row) const {
    return step >= 0 && step < numSteps && row >= 0 && row < kMaxRows;
}

EditStep StepEditModel::newCell(int step, int row, int velocity, bool select) {
    EditStep c;
    c.step = step;
    c.row = int16_t(row);
    // Clamped before narrowing, so 300 becomes 127 instead of wrapping to 44.
    c.velocity = uint8_t(std::clamp(velocity, 1, 127));
    newCellAux(c);
    c.id = nextId++;
    c.selected = select;
    return c;
}

uint32_t StepEditModel::addStep(int step, int row, int velocity, bool select) {
    if (!inPattern(step, row))
        return 0;
    beginEdit();
    int at = indexAt(step, row);
    // An occupied cell keeps its id and other values; only the velocity and, if asked, the
    // selection change.
    if (at >= 0) {
        EditStep& c = cells[size_t(at)];
        c.velocity = uint8_t(std::clamp(velocity, 1, 127));
        if (select)
            c.selected = true;
        return c.id;
    }
    if (int(cells.size()) >= kMaxCells)
        return 0;
    cells.push_back(newCell(step, row, velocity, select));
    uint32_t id = cells.back().id;
    // The new cell was just appended, so the last index names the one to keep; cells in other rows
    // of this step go.
    if (mono)
        enforceMono(step, int(cells.size()) - 1);
    return id;
}

bool StepEditModel::toggleStep(int step, int row, int velocity) {
    if (!inPattern(step, row))
        return false;
    beginEdit();
    int at = indexAt(step, row);
    // A removal returns false, just like a refused position.
    if (at >= 0) {
        cells.erase(cells.begin() + at);
        return false;
    }
    if (int(cells.size()) >= kMaxCells)
        return false;
    cells.push_back(newCell(step, row, velocity, false));
    if (mono)
        enforceMono(step, int(cells.size()) - 1);
    return true;
}

void StepEditModel::removeStep(int step, int row) {
    // The index stays valid across beginEdit, which copies the cells but does not alter them.
    int at = indexAt(step, row);
    if (at < 0)
        return;
    beginEdit();
    cells.erase(cells.begin() + at);
}

void StepEditModel::clearAll() {
    if (cells.empty())
        return;
    beginEdit();
    cells.clear();
}

void StepEditModel::clearRow(int row) {
    beginEdit();
    std::erase_if(cells, [&](const EditStep& c) { return c.row == row; });
}

void StepEditModel::clearStep(int step) {
    beginEdit();
    std::erase_if(cells, [&](const EditStep& c) { return c.step == step; });
}

// The pointer goes into cells and holds until cells are added or removed. The setters below may
// keep it across beginEdit for that reason.
EditStep* StepEditModel::found(int step, int row) {
    int at = indexAt(step, row);
    return at < 0 ? nullptr : &cells[size_t(at)];
}

void StepEditModel::setVelocityAt(int step, int row, int velocity) {
    EditStep* c = found(step, row);
    uint8_t v = uint8_t(std::clamp(velocity, 1, 127));
    // The clamped value is compared, so asking for 200 on a cell at 127 makes no undo step. The
    // other value setters follow the same pattern.
    if (!c || c->velocity == v)
        return;
    beginEdit();
    c->velocity = v;
}

void StepEditModel::setRatchetAt(int step, int row, int ratchet) {
    EditStep* c = found(step, row);
    uint8_t r = uint8_t(std::clamp(ratchet, 1, 8));
    if (!c || c->ratchet == r)
        return;
    beginEdit();
    c->ratchet = r;
}

void StepEditModel::setOctaveAt(int step, int row, int octave) {
    EditStep* c = found(step, row);
    int8_t o = int8_t(std::clamp(octave, -4, 4));
    if (!c || c->octave == o)
        return;
    beginEdit();
    c->octave = o;
}

void StepEditModel::setAuxAt(int step, int row, int index, uint8_t value) {
    if (index < 0 || index > 7)
        return;
    EditStep* c = found(step, row);
    if (!c || c->aux[index] == value)
        return;
    beginEdit();
    c->aux[index] = value;
}

void StepEditModel::toggleTieAt(int step, int row) {
    EditStep* c = found(step, row);
    if (!c)
        return;
    beginEdit();
    // Flipping the bit changes the cell every time, so no test for an unchanged value is needed.
    c->flags ^= EditStep::Tie;
}

void StepEditModel::setSlideAt(int step, int row, bool on) {
    EditStep* c = found(step, row);
    if (!c || ((c->flags & EditStep::Slide) != 0) == on)
        return;
    beginEdit();
    // Only the slide bit is touched, so tie and the other carried bits survive.
    c->flags = on ? uint8_t(c->flags | EditStep::Slide) : uint8_t(c->flags & ~EditStep::Slide);
}

} // namespace zr::seq
