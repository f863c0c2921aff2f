/*
 * Drives a tool panel from one array of float values, read through the field table of its kind.
 * Construction fills the values, opens a gesture on the roll's model and, for most kinds, applies
 * the tool at once. Mouse input is turned into a field index by the geometry methods and ends in
 * setFieldValue, which limits the value and then applies or repaints. finish closes the gesture
 * once, by keeping or cancelling it, and after that input is ignored.
 */
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"
#include "qk/string/format.h"

#include "zraudio/seq/roll_scales.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

// The tool panel's fields, values, geometry and input.

namespace zr {

namespace {

constexpr int kDenominators[] = {2, 4, 8, 16, 32};
// One step holds 24 fine units (0x0C000000 / 0x00800000), so a fine remainder within a step runs
// from 0 to 23.
constexpr seq::Tick kStepTicks = 0x0C000000, kFineTicks = 0x00800000;
// Buttons by index.
enum Button { ResetButton, AcceptButton, CloseBox, ExtraButton };
// Design sizes.
constexpr int kRow = 20, kPad = 8, kColumn = 250, kTitle = 22, kButtonW = 74, kButtonH = 22;

// Gives the choice index for a denominator: 8 gives 2, while 6 is not in the table and gives -1,
// which callers must test before use.
int denominatorIndex(int den) {
    for (int i = 0; i < 5; ++i)
        if (kDenominators[i] == den) return i;
    return -1;
}

} // namespace

// A kind outside 0 to 15 becomes 0, so later switches and table lookups see a valid one. The
// gesture is already open when the constructor returns, so a panel has to be ended through finish.
ZRPianoRollPanel::ZRPianoRollPanel(ZRPianoRoll* owner, PanelKind panelKind)
    : roll(owner), kind(panelKind >= 0 && panelKind < kKindCount ? panelKind : 0) {
    setIsFocusable(true);
    setup();
}

// ---- Life ----

void ZRPianoRollPanel::setup() {
    seq::PianoRollModel& m = *roll->model;
    title = pianoRollPanelTitle(kind);
    fields = pianoRollPanelFields(kind, fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        values[i] = fields[i].def;
    // The range is the time selection if there is one, otherwise the first bar. This reads
    // sigSpans.front(), so the model must hold at least one signature span.
    if (m.hasTimeSelection()) {
        rangeStart = m.timeSelStart;
        rangeEnd = m.timeSelEnd;
    } else {
        rangeStart = 0;
        rangeEnd = m.sigSpans.front().barTicks;
        // Without a selection a signature change starts at the context tick, or at the playhead
        // when that is negative, snapped to the grid. rangeEnd keeps the first bar's length here,
        // which does no harm because finish reads it only when a selection exists.
        if (kind == 15) {
            const Tick t = roll->contextTick >= 0 ? roll->contextTick : std::max<Tick>(roll->playheadTick, 0);
            rangeStart = roll->snapTick(t, false, false);
        }
    }
    // Kind 6 stores scale + 1, so a scale index of -1 lands on entry 0 of a list that starts with
    // "(none)". The other kinds have no such entry and raise -1 to 0.
    const int root = roll->scaleRoot, scale = roll->scaleIndex;
    switch (kind) {
    case 6:
        values[0] = float(root);
        values[1] = float(scale + 1);
        break;
    case 8:
        values[4] = float(root);
        values[5] = float(std::max(scale, 0));
        break;
    case 12:
    case 13:
        values[3] = float(root);
        values[4] = float(std::max(scale, 0));
        break;
    case 14:
        loadNoteProperties();
        break;
    case 15: {
        const seq::RollSigSpan& span = m.sigSpanAt(rangeStart);
        values[0] = float(std::clamp(span.num, 1, 32));
        // A denominator missing from the table leaves the field at its default.
        if (const int d = denominatorIndex(span.den); d >= 0) values[1] = float(d);
        break;
    }
    default:
        break;
    }
    // The gesture must be open before the first apply, because cancelling it is what takes the
    // preview back. The lane events are copied before that apply too, so laneBase holds them
    // unedited. Kinds 14 and 15 change nothing until a field is edited or the panel is accepted.
    m.beginGesture(title);
    if ((kind == 9 || kind == 10) && laneIndex() >= 0) laneBase = m.lanes[size_t(laneIndex())].events;
    if (kind != 14 && kind != 15) apply();
}

// Fills the fields from the first selected note in the model's order. With no selection the values
// and noteId stay as they were.
void ZRPianoRollPanel::loadNoteProperties() {
    const seq::PianoRollModel& m = *roll->model;
    const auto first =
        std::find_if(m.notes.begin(), m.notes.end(), [](const seq::RollNote& n) { return n.isSelected(); });
    if (first == m.notes.end()) return;
    const seq::RollNote& n = *first;
    noteId = uint32_t(n.id);
    singleNote = m.selectedCount == 1;
    // Stored bytes become percentages around their centre: pan 64 gives 0 and pan 0 gives -100,
    // cutoff 128 gives 0 and 255 gives 100. Velocity 96 gives 75. A fine value of 120 gives 0, and
    // each unit away from it counts 10.
    values[0] = (float(n.pan) - 64) / 64 * 100;
    values[1] = float(n.vel) / 128 * 100;
    values[2] = float(n.release) / 128 * 100;
    values[3] = (float(n.cutoff) - 128) / 127 * 100;
    values[4] = (float(n.resonance) - 128) / 127 * 100;
    values[5] = (float(n.fine) - 120) * 10;
    values[6] = float(n.flags & seq::RollNote::Slide ? 1 : 0);
    values[7] = float(n.flags & seq::RollNote::Portamento ? 1 : 0);
    values[8] = float(n.color + 1);
    int bar, beat;
    Tick rest;
    m.barBeat(n.pos, bar, beat, rest);
    const seq::RollSigSpan& span = m.sigSpanAt(n.pos);
    // barBeat splits the position into bar, beat and remainder. Adding the beats back gives the
    // offset within the bar, which is then cut into steps and fine units.
    const Tick inBar = rest + Tick(beat) * span.beatTicks;
    values[10] = float(bar + 1);
    // Bars and steps of a position count from 1, fine units from 0: an offset of 2 steps and 5
    // fine units shows as step 3, fine 5. The length fields below all count from 0.
    values[11] = float(inBar / kStepTicks + 1);
    values[12] = float((inBar % kStepTicks) / kFineTicks);
    values[13] = float(n.len / span.barTicks);
    values[14] = float((n.len % span.barTicks) / kStepTicks);
    values[15] = float((n.len % kStepTicks) / kFineTicks);
}

// A choice without texts of its own ends with the scale list. With 10 entries the maximum is 9 for
// "scale+none" and 8 otherwise, since the "(none)" entry is then left out. Such a field needs a
// non-null unit.
float ZRPianoRollPanel::fieldMax(int index) const {
    const Field& f = fields[index];
    if (f.type != Choice || f.choices != nullptr) return f.max;
    const float scales = float(pianoRollScaleList().size() - 1);
    return std::string_view(f.unit) == "scale+none" ? scales : scales - 1;
}

void ZRPianoRollPanel::setFieldValue(int index, float value) {
    if (index < 0 || index >= fieldCount || finished || fields[index].type == Section) return;
    const Field& f = fields[index];
    // The upper bound is raised to at least f.min because std::clamp needs ordered bounds.
    // Everything but sliders is rounded, and a value that comes out unchanged returns before the
    // tool is run again.
    float v = std::clamp(value, f.min, std::max(f.min, fieldMax(index)));
    if (f.type != Slider) v = std::round(v);
    if (v == values[index]) return;
    values[index] = v;
    const int preset = int(v);
    // Choosing a preset writes the dependent fields straight into values, so the tool runs once
    // and the preset is not cleared by the branch below. Preset 4, for example, sets 100, a gap of
    // 12, and fields 5 and 6 to 0 and 1.
    if (kind == 11 && index == 0 && preset >= 1 && preset <= 5) {
        static constexpr float kMultiply[] = {100, 75, 25, 100, 100}, kGap[] = {0, 0, 0, 12, 0};
        values[1] = kMultiply[preset - 1];
        values[2] = kGap[preset - 1];
        values[5] = preset == 5 ? 1 : 0;
        values[6] = preset >= 4 ? 1 : 0;
    } else if (kind == 11 && index != 0 && index != 4) {
        // Editing a dependent field by hand drops the preset to 0. Field 4 is exempt because it is
        // the seed, so stepping the seed keeps the preset.
        values[0] = 0;
    } else if (kind == 4 && index == 0 && preset >= 1) {
        values[1] = preset == 1 ? 25 : 15;
        values[3] = 1;
        values[4] = 50;
    }
    // The signature marker is added in finish, so until then an edit needs just a repaint.
    if (kind == 15)
        invalidate();
    else
        apply();
}

void ZRPianoRollPanel::reset() {
    for (int i = 0; i < fieldCount; ++i)
        values[i] = fields[i].def;
    // The notes go back to their base before the properties are read again; the other way round
    // the fields would pick up the edited values.
    if (kind == 14) {
        roll->model->restoreBase();
        roll->model->commit();
        loadNoteProperties();
        apply();
    } else if (kind != 15) {
        apply();
    }
    invalidate();
}

// The flag is set first, so a second call cannot end the gesture twice and setFieldValue ignores
// later edits.
void ZRPianoRollPanel::finish(bool commit) {
    if (finished) return;
    finished = true;
    seq::PianoRollModel& m = *roll->model;
    if (!commit) {
        m.cancelGesture();
        return;
    }
    if (kind == 14) {
        // The edited note becomes the pen note for new notes, but the pen keeps its own flags. A
        // noteId of 0 means no note was loaded.
        if (const int at = m.findById(int32_t(noteId)); at >= 0 && noteId != 0) {
            seq::RollNote pen = m.notes[size_t(at)];
            pen.flags = m.pen.flags;
            m.setPenNote(pen);
        }
    } else if (kind == 15) {
        // The old signature is copied before the first marker goes in, since that marker changes
        // what holds at rangeStart. Setting 3/4 over a selection in a 4/4 song puts 3/4 at its
        // start and 4/4 at its end. Both are added before endGesture and so belong to the same
        // gesture.
        const seq::RollSigSpan before = m.sigSpanAt(rangeStart);
        seq::RollMarker sig;
        sig.kind = seq::RollMarker::TimeSignature;
        sig.pos = rangeStart;
        sig.num = uint8_t(std::lround(values[0]));
        sig.den = uint8_t(kDenominators[std::clamp(int(std::lround(values[1])), 0, 4)]);
        m.addMarker(sig);
        if (m.hasTimeSelection()) {
            sig.pos = rangeEnd;
            sig.num = uint8_t(before.num);
            sig.den = uint8_t(before.den);
            m.addMarker(sig);
        }
    }
    m.endGesture();
}

// ---- Geometry ----

int ZRPianoRollPanel::rowH() const {
    return roll->units(kRow);
}
int ZRPianoRollPanel::pad() const {
    return roll->units(kPad);
}

// The kinds with a label here must be the same as those with an index in seedField, because a
// click on the extra button uses that index unchecked.
const char* ZRPianoRollPanel::extraLabel() const {
    switch (kind) {
    case 8:
    case 11:
        return "Seed >";
    case 12:
        return "Throw dice";
    case 13:
        return "Generate";
    default:
        return nullptr;
    }
}

int ZRPianoRollPanel::seedField() const {
    switch (kind) {
    case 8:
        return 12;
    case 11:
        return 4;
    case 12:
        return 7;
    case 13:
        return 8;
    default:
        return -1;
    }
}

qk::Vec2T<int> ZRPianoRollPanel::preferredSize() const {
    // Rounds up to whole columns: 20 fields take (20 + 16) / 17 = 2 columns and 17 rows, a design
    // size of 516 by 406.
    const int columns = (fieldCount + kRowsPerColumn - 1) / kRowsPerColumn;
    const int rows = std::min(fieldCount, kRowsPerColumn);
    return {roll->units(2 * kPad + kColumn * columns), roll->units(24 + kRow * rows + 34 + 8)};
}

// Fields run down a column before the next one starts. Index 20 is column 1, row 3, at design
// position 258, 88. The width of 242 leaves 8 of each 250 column free.
ZRPianoRollPanel::Rect ZRPianoRollPanel::fieldRect(int index) const {
    return {roll->units(kPad + kColumn * (index / kRowsPerColumn)),
            roll->units(24 + 4 + kRow * (index % kRowsPerColumn)), roll->units(242), rowH()};
}

// Rectangles are relative to the panel's own corner, as the event positions are. The lower buttons
// hang from the actual panel height, and the extra button is empty for kinds without a label.
ZRPianoRollPanel::Rect ZRPianoRollPanel::buttonRect(int button) const {
    const Rect r = getRect();
    const int bw = roll->units(kButtonW), bh = roll->units(kButtonH),
              y = r.h - roll->units(4) - bh - roll->units(2);
    switch (button) {
    case ResetButton:
        return {pad(), y, bw, bh};
    case AcceptButton:
        return {r.w - bw - pad(), y, bw, bh};
    case CloseBox:
        return {r.w - roll->units(kTitle), 0, roll->units(kTitle), roll->units(kTitle)};
    case ExtraButton:
        return extraLabel() != nullptr ? Rect{roll->units(90), y, roll->units(90), bh} : Rect{};
    default:
        return {};
    }
}

int ZRPianoRollPanel::fieldAt(int x, int y) const {
    for (int i = 0; i < fieldCount; ++i)
        if (fieldRect(i).contains(qk::Vec2T<int>{x, y})) return i;
    return -1;
}

// The track runs from 46% of the field's width to 52 units before its right end. If that is 119 to
// 198, a pointer at 158 gives 39/79, about 49 in a range of 0 to 100. Positions outside the track
// give the minimum or maximum, as does a field too narrow to have a track.
float ZRPianoRollPanel::sliderValueAt(int index, int x) const {
    const Rect r = fieldRect(index);
    const int x0 = r.x + r.w * 46 / 100, x1 = r.x + r.w - roll->units(52);
    const float fraction = x1 > x0 ? std::clamp(float(x - x0) / float(x1 - x0), 0.0f, 1.0f) : 0.0f;
    return fields[index].min + fraction * (fields[index].max - fields[index].min);
}

void ZRPianoRollPanel::formatValue(int index, char* buffer, int size) const {
    if (size <= 0) return;
    buffer[0] = 0;
    const Field& f = fields[index];
    const float v = values[index];
    const size_t n = size_t(size);
    switch (f.type) {
    case Slider:
        // A slider range under 40 shows two decimals, so 0 to 2 does and -100 to 100 shows whole
        // numbers.
        if (f.max - f.min < 40)
            qk::snPrintf(buffer, n, "%.2f%s", double(v), f.unit);
        else
            std::snprintf(buffer, n, "%d%s", int(std::lround(v)), f.unit);
        break;
    case Integer:
        if (std::string_view(f.unit) == "key") {
            // Key 61 prints the name of pitch class 1 followed by 5, from 61 % 12 and 61 / 12.
            const int key = int(std::lround(v));
            std::snprintf(buffer, n, "%s%d", seq::pitchClassName(key % 12), key / 12);
        } else {
            std::snprintf(buffer, n, "%d%s", int(std::lround(v)), f.unit);
        }
        break;
    case Choice: {
        const int i = int(std::lround(v));
        if (f.choices != nullptr) {
            std::snprintf(buffer, n, "%s", f.choices[std::clamp(i, 0, f.choiceCount - 1)]);
        } else {
            const std::vector<const char*>& list = pianoRollScaleList();
            // Fields without "(none)" count from the first real scale, so the index moves up by
            // one to skip that entry.
            const int at = std::string_view(f.unit) == "scale+none" ? i : i + 1;
            std::snprintf(buffer, n, "%s", list[size_t(std::clamp(at, 0, int(list.size()) - 1))]);
        }
        break;
    }
    default:
        break;
    }
}

// ---- Input ----

bool ZRPianoRollPanel::onEvent(const WidgetEvent& e) {
    // Events aimed at another widget are left alone. Unknown keys return false, while clicks,
    // context menus and the wheel are reported as handled even where they do nothing.
    if ((e.target != nullptr && e.target != this) || finished) return false;
    switch (e.type) {
    case EventType::MouseDown:
        return handleMouseDown(e);
    case EventType::MouseMove:
        handleMouseMove(e);
        return true;
    case EventType::MouseUp:
        draggingTitle = false;
        dragField = -1;
        return true;
    case EventType::Wheel:
        handleWheel(e);
        return true;
    case EventType::KeyDown:
        if (e.key == Key::Esc)
            roll->closePanel(false);
        else if (e.key == Key::Enter)
            roll->closePanel(true);
        else if (e.key == Key::Space)
            roll->execute(176);
        else
            return false;
        return true;
    case EventType::Click:
    case EventType::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool ZRPianoRollPanel::handleMouseDown(const WidgetEvent& e) {
    setFocusedWidget(this, 0);
    const qk::Vec2T<int> p{e.targetX, e.targetY};
    // The close box lies inside the title strip, so it must be tested before the strip starts a
    // drag.
    if (buttonRect(CloseBox).contains(p)) {
        roll->closePanel(false);
    } else if (p.y < roll->units(kTitle)) {
        draggingTitle = true;
        dragOrigin = p;
    } else if (buttonRect(ResetButton).contains(p)) {
        reset();
    } else if (buttonRect(AcceptButton).contains(p)) {
        roll->closePanel(true);
    } else if (extraLabel() != nullptr && buttonRect(ExtraButton).contains(p)) {
        const int seed = seedField();
        // Steps the seed by one to get another variation. Past its maximum it wraps to 1, where
        // setFieldValue alone would stop at the maximum.
        const float next = values[seed] + 1;
        setFieldValue(seed, next > fields[seed].max ? 1 : next);
    } else if (const int i = fieldAt(p.x, p.y); i >= 0) {
        pressField(i, e);
    }
    return true;
}

void ZRPianoRollPanel::pressField(int index, const WidgetEvent& e) {
    const Field& f = fields[index];
    const bool right = e.button == MouseButton::Right;
    switch (f.type) {
    case Choice:
    case Integer: {
        const Rect r = fieldRect(index);
        // Halfway between 46% of the width and the right edge: a press left of it steps down, the
        // rest steps up. The right button steps down anywhere.
        const float middle = (float(r.x) + float(r.w) * 0.46f + float(r.x + r.w)) / 2;
        int step = right || float(e.targetX) < middle ? -1 : 1;
        if (f.type == Integer && (e.modifierKeys & modifier::kShift) != 0) step *= 10;
        float v = values[index] + float(step);
        // Choices wrap at both ends here. Integers are left to the limits in setFieldValue, so a
        // Shift step of 10 stops at the end.
        if (f.type == Choice) {
            if (v < f.min)
                v = fieldMax(index);
            else if (v > fieldMax(index))
                v = f.min;
        }
        setFieldValue(index, v);
        break;
    }
    case Toggle:
        setFieldValue(index, toggled(index) ? 0 : 1);
        break;
    case Slider:
        // A double click or right click restores the default and starts no drag.
        if (e.count >= 2 || right) {
            setFieldValue(index, f.def);
        } else {
            dragField = index;
            setFieldValue(index, sliderValueAt(index, e.targetX));
        }
        break;
    default:
        break;
    }
}

void ZRPianoRollPanel::handleMouseMove(const WidgetEvent& e) {
    if (draggingTitle) {
        const Rect r = getRect(), bounds = roll->getRect();
        // targetX is relative to the panel, which follows the pointer, so dragOrigin stays fixed:
        // a grab at 30 that now reads 35 moves the panel by 5. The inner max keeps the bounds
        // ordered when the panel is larger than the roll, pinning it at 0.
        const int x = std::clamp(r.x + e.targetX - dragOrigin.x, 0, std::max(0, bounds.w - r.w));
        const int y = std::clamp(r.y + e.targetY - dragOrigin.y, 0, std::max(0, bounds.h - r.h));
        setRect(x, y, r.w, r.h);
        roll->invalidate();
    } else if (dragField >= 0) {
        setFieldValue(dragField, sliderValueAt(dragField, e.targetX));
    }
}

void ZRPianoRollPanel::handleWheel(const WidgetEvent& e) {
    const int i = fieldAt(e.targetX, e.targetY);
    if (i < 0 || e.wheelDeltaY == 0) return;
    const Field& f = fields[i];
    // A notch moves a slider by a fiftieth of its range, 4 for -100 to 100, and other fields by 1.
    // A negative delta raises the value, and choices stop at their ends instead of wrapping.
    const float step = f.type == Slider ? (f.max - f.min) / 50 : 1;
    setFieldValue(i, values[i] + (e.wheelDeltaY < 0 ? step : -step));
}

} // namespace zr
