/*
 * Takes the owner's data and choices into the piano roll: setters check or clamp what they get,
 * store it and invalidate, leaving the drawing to a later paint. Model edits are reported through
 * the model's changed flag, which notifyIfChanged turns into onChange once no model gesture is
 * open; onFrame asks again on every frame of a drag. Child widgets leave in two steps: retire
 * hides and queues them, and the next onFrame detaches and deletes them. The inline text field
 * takes that route, and opening a new one first commits the last.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zr/model/menu_item.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_edit_field.h"
#include "zraudio/seq/roll_scales.h"
#include "zraudio/seq/roll_stamps.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

// The piano roll's owner interface: binding, setters, channels, key labels,
// markers with their inline name editor, and change notification.

namespace zr {

namespace {

// The first size - 1 bytes of text, NUL-terminated; null counts as empty.
void copyText(char* field, int size, const char* text) { seq::copyFixedName(field, size, text); }

} // namespace

ZRPianoRoll::ZRPianoRoll() {
    setIsFocusable(true);
    frameSlot.setCallback(this, &ZRPianoRoll::onFrame);
    // Without a current context there are no context signals to connect to, so the slot stays
    // unconnected and onFrame is not driven from here.
    if (ZRSystem::getCurrentContext() != nullptr) frameSlot.connect(ZRSystem::getContextSignals().beforeProcess);
}

ZRPianoRoll::~ZRPianoRoll() {
    frameSlot.disconnect();
    // An outside model must not be left inside the panel's gesture.
    if (panel != nullptr) panel->finish(false);
    for (MouseCursor& c : toolCursors)
        ZRSystem::freeCustomMouseCursor(c);
    // A previewKey of 0 or more marks a preview still sounding. It is ended on the channel it was
    // started on, or the owner would be left with a hanging note.
    if (gesture.previewKey >= 0 && onPreviewNote) onPreviewNote(gesture.previewKey, 0, gesture.previewChannel, false);
}

void ZRPianoRoll::onFrame() {
    // The queue is swapped out before the loop, so a widget retired during a deletion lands in a
    // fresh list instead of changing the one being walked.
    for (ZRWidget* w : std::exchange(deadWidgets, {})) {
        if (w->getParent() != nullptr) w->getParent()->removeChild(w);
        delete w;
    }
    if (gesture.drag == PianoRollDrag::None) return;
    autoScrollDrag();
    // Tested again because the drag may have ended in autoScrollDrag; a hold step needs one still
    // running.
    if (gesture.drag != PianoRollDrag::None) clickAndHoldStep();
    notifyIfChanged();
}

void ZRPianoRoll::retire(ZRWidget* widget) {
    widget->setVisibility(Visibility::Gone);
    deadWidgets.push_back(widget);
}

void ZRPianoRoll::setModel(seq::PianoRollModel* outside) {
    // Must come before the pointer changes, so that the panel's preview is undone on the model it
    // was made on.
    closePanel(false);
    model = outside != nullptr ? outside : &ownModel;
    gesture.drag = PianoRollDrag::None;
    gesture.gestureOpen = false;
    invalidate();
}

void ZRPianoRoll::notifyIfChanged() {
    if (!model->changed || model->inGesture) return;
    // Cleared before the callback, so a change the owner makes inside onChange sets the flag anew
    // and is not lost. During a gesture the flag just stays set, and many steps end in one report.
    model->changed = false;
    if (onChange) onChange();
}

void ZRPianoRoll::afterModelChange() {
    invalidate();
    notifyIfChanged();
}

void ZRPianoRoll::optionsChanged() {
    updateLayout();
    clampView();
    invalidate();
}

void ZRPianoRoll::setTool(int value) {
    // The range is tested on the int, before the cast: 256 cast to uint8_t would be 0 and pass as
    // Draw.
    if (value < 0 || value >= kToolCount || value == tool) return;
    tool = uint8_t(value);
    invalidate();
}

void ZRPianoRoll::setSnap(int value) {
    if (value < 0 || value >= kSnapCount) return;
    snap = uint8_t(value);
    invalidate();
}

void ZRPianoRoll::setScale(int root, int scale) {
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 11; 14 gives 2, then 14, then 2 again.
    scaleRoot = ((root % 12) + 12) % 12;
    // An index past the last scale, like one below -1, becomes -1, which stands for no scale.
    scaleIndex = scale >= seq::numRollScales() ? -1 : std::max(scale, -1);
    invalidate();
}

void ZRPianoRoll::setLaneTarget(int target) {
    const bool property = target >= 0 && target <= int(seq::NoteProp::Repeat);
    const bool lane = target >= kLaneTargetAutomation && target < kLaneTargetAutomation + int(model->lanes.size());
    if (!property && !lane) return;
    laneTarget = target;
    invalidate();
}

void ZRPianoRoll::setPlayheadTick(Tick tick) {
    if (tick == playheadTick) return;
    playheadTick = tick;
    // The view follows only during playback and never during a drag, where it would slide away
    // under the pointer.
    if (tick >= 0 && playing && autoScroll && gesture.drag == PianoRollDrag::None &&
        (double(tick) < scrollTick || double(tick) >= scrollTick + double(viewTicks()))) {
        // Turns the page to the start of the playhead's bar, not to the playhead itself, so the
        // whole bar is in view from its beginning. clampView then corrects a position too near the
        // end.
        scrollTick = double(model->barStart(tick));
        clampView();
    }
    invalidate();
}

// ---- Channels ----

void ZRPianoRoll::setChannels(const Channel* list, int count, int current) {
    // A null list or a negative count gives an empty range, which clears the channels.
    channels.assign(list, list + (list != nullptr ? std::max(count, 0) : 0));
    currentChannel = current;
    invalidate();
}

void ZRPianoRoll::setChannel(int index, bool notify) {
    if (index < 0 || index >= int(channels.size()) || index == currentChannel) return;
    currentChannel = index;
    invalidate();
    if (notify && onChannelSelect) onChannelSelect(index);
}

void ZRPianoRoll::stepChannel(int delta, bool withNotes) {
    const int count = int(channels.size());
    int target = currentChannel + delta;
    // With a delta of 0 the loop would never advance. For hasNotes of 1, 0, 0, 1, a step of 1 from
    // channel 0 passes 1 and 2 and lands on 3; running off either end changes nothing.
    if (withNotes && delta != 0)
        while (target >= 0 && target < count && channels[size_t(target)].hasNotes == 0)
            target += delta;
    if (target < 0 || target >= count || target == currentChannel) return;
    currentChannel = target;
    invalidate();
    if (onChannelSelect) onChannelSelect(target);
}

void ZRPianoRoll::locateChannel() {
    const int count = int(channels.size());
    if (!autoLocateChannel || currentChannel < 0 || currentChannel >= count ||
        channels[size_t(currentChannel)].hasNotes != 0)
        return;
    for (int i = 0; i < count; ++i)
        if (channels[size_t(i)].hasNotes == 1) {
            currentChannel = i;
            invalidate();
            if (onChannelSelect) onChannelSelect(i);
            return;
        }
}

// ---- Owner data ----

void ZRPianoRoll::setNoteColors(const qk::Color* colors) {
    customNoteColors = colors != nullptr;
    if (colors != nullptr) std::copy(colors, colors + 16, noteColors);
    styleKey = {};
    invalidate();
}

void ZRPianoRoll::setBackgroundWaveform(const float* pairs, int count, Tick ticks) {
    // Count is in pairs, two floats each: 100 reads 200 floats.
    const size_t n = pairs != nullptr ? size_t(std::max(count, 0)) * 2 : 0;
    waveform.assign(pairs, pairs + n);
    waveformTicks = ticks;
    invalidate();
}

void ZRPianoRoll::setKeyLabel(int key, const char* text) {
    if (key < 0 || key > kTopKey) return;
    // The table is made only for the first real label, so clearing a label before that costs
    // nothing.
    if (keyLabels.empty()) {
        if (text == nullptr || *text == 0) return;
        keyLabels.resize(kKeyCount);
    }
    copyText(keyLabels[size_t(key)].text, int(sizeof(KeyLabel::text)), text);
    invalidate();
}

const char* ZRPianoRoll::keyLabel(int key) const {
    if (keyLabels.empty() || key < 0 || key > kTopKey) return "";
    return keyLabels[size_t(key)].text;
}

void ZRPianoRoll::setToolScore(int index, const seq::RollNote* notes, int count, Tick ticks) {
    if (index < 0 || index > 2) return;
    toolScores[index].assign(notes, notes + (notes != nullptr ? std::max(count, 0) : 0));
    toolScoreTicks[index] = ticks;
}

const std::vector<seq::RollNote>& ZRPianoRoll::toolScore(int index, Tick* ticks) const {
    // Gives a bad index something lasting to refer to, as the method returns a reference.
    static const std::vector<seq::RollNote> empty;
    const bool valid = index >= 0 && index <= 2;
    if (ticks != nullptr) *ticks = valid ? toolScoreTicks[index] : 0;
    return valid ? toolScores[index] : empty;
}

void ZRPianoRoll::addScript(const char* name, qk::Function<void(seq::PianoRollModel&, void*)> callback, void* user) {
    Script& s = scripts.emplace_back();
    copyText(s.name, int(sizeof(Script::name)), name);
    s.callback = std::move(callback);
    s.user = user;
}

int ZRPianoRoll::selectionChord(char* buffer, int size) const { return seq::describeChord(*model, buffer, size); }

// ---- Markers and the inline text edit ----

void ZRPianoRoll::addMarkerAt(Tick tick, int kind, const char* name, bool openEditor) {
    seq::RollMarker m;
    m.pos = tick;
    m.kind = uint8_t(kind);
    copyText(m.name, seq::RollMarker::kNameSize, name);
    if (kind == seq::RollMarker::KeyScale) {
        m.root = uint8_t(scaleRoot);
        m.scale = int16_t(std::max(scaleIndex, 0));
    } else if (kind == seq::RollMarker::TimeSignature) {
        // A new signature marker starts from the metre already in force at its tick.
        const seq::RollSigSpan& span = model->sigSpanAt(tick);
        m.num = uint8_t(span.num);
        m.den = uint8_t(span.den);
    }
    const int index = model->addMarker(m);
    if (!openEditor) return;
    const int x = gridRect.x + int((double(tick) - scrollTick) * pxPerTick);
    startTextEdit(1, index, {x, rulerRect.y, units(120), rulerRect.h / 2 + units(4)}, name);
}

void ZRPianoRoll::startTextEdit(int kind, int target, const Rect& rect, const char* text) {
    commitTextEdit(true);
    textEdit = new ZREditField();
    addChildRelative(textEdit, WidgetZRel::Before, nullptr);
    textEditKind = kind;
    textEditTarget = target;
    textEdit->setRect(rect);
    textEdit->setFocusSelectAll(true);
    textEdit->setText(qk::ImmutableString(text != nullptr ? text : ""));
    setFocusedWidget(textEdit, 0);
}

void ZRPianoRoll::commitTextEdit(bool apply) {
    if (textEdit == nullptr) return;
    // The field is let go first, so a second call arriving while focus moves finds none and
    // returns.
    ZREditField* field = std::exchange(textEdit, nullptr);
    if (apply) {
        const qk::ImmutableString value = field->getText();
        const std::string text(value.data(), std::min<size_t>(value.size(), 63));
        if (textEditKind == 2 && textEditTarget >= 0 && textEditTarget <= kTopKey) {
            // Labels belong to the widget, not the model, so this alone raises no onChange. Of the
            // 63 bytes let through above, a label keeps 23.
            setKeyLabel(textEditTarget, text.c_str());
        } else if (textEditKind == 1 && textEditTarget >= 0 && textEditTarget < int(model->markers.size())) {
            seq::RollMarker m = model->markers[size_t(textEditTarget)];
            copyText(m.name, seq::RollMarker::kNameSize, text.c_str());
            model->setMarker(textEditTarget, m);
        }
    }
    // Queued rather than deleted, as the commit may come from the field's own event.
    retire(field);
    setFocusedWidget(this, 0);
    afterModelChange();
}

} // namespace zr
