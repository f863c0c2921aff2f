// The recorder panel's children: building them and keeping them in step
// with the panel's state.
#include "zraudio/widgets/zr_recorder_panel.h"

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/widget/widget_event.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_recorder_timeline.h"
#include "zraudio/widgets/zr_take_name_field.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zr {

namespace {

using Icon = ZRIconButton::Icon;

ZRBoxLayout* addRow(ZRBoxLayout* panel, char const* cssClass) {
    auto* row = new ZRBoxLayout(LayoutAxis::X);
    row->setCrossAxisAlign(CrossAxisAlign::Center);
    row->setGravity(Gravity::LeftRight);
    row->addCSSClass(makeZRID(cssClass));
    panel->addChildRelative(row, WidgetZRel::After, nullptr);
    return row;
}

// Part needs a default constructor. The returned pointer is for further setup; the row has the
// part as its child by then.
template <typename Part> Part* addPart(ZRBoxLayout* row, char const* cssClass) {
    auto* part = new Part();
    part->addCSSClass(makeZRID(cssClass));
    row->addChildRelative(part, WidgetZRel::After, nullptr);
    return part;
}

ZRLabel* addLabel(ZRBoxLayout* row, char const* cssClass, char const* text) {
    auto* label = addPart<ZRLabel>(row, cssClass);
    label->setText(text);
    label->setSqueezable(true);
    return label;
}

ZRIconButton* addIconButton(ZRBoxLayout* row, char const* cssClass, Icon icon, char const* tooltip) {
    auto* button = addPart<ZRIconButton>(row, cssClass);
    button->setIcon(icon);
    button->setTooltipText(tooltip);
    return button;
}

// The shared recorder-key class comes on top of the key's own, so one style rule can cover the
// whole transport row.
ZRIconButton* addKey(ZRBoxLayout* row, char const* cssClass, Icon icon, char const* tooltip) {
    ZRIconButton* key = addIconButton(row, cssClass, icon, tooltip);
    key->addCSSClass(makeZRID("recorder-key"));
    key->setGravity(Gravity::LeftRight);
    return key;
}

ZRButton* addTextButton(ZRBoxLayout* row, char const* cssClass, char const* text) {
    auto* button = addPart<ZRButton>(row, cssClass);
    button->setText(text);
    // Clicking such a button does not give it the keyboard focus.
    button->setIsFocusable(false);
    return button;
}

void enable(ZRWidget* widget, bool on) { widget->setState(WidgetState::Disabled, !on); }

void markClass(ZRWidget* widget, char const* cssClass, bool on) {
    if (on)
        widget->addCSSClass(makeZRID(cssClass));
    else
        widget->removeCSSClass(makeZRID(cssClass));
}

// Splits at either kind of slash: "a/b\\c.wav" gives "c.wav". A path that ends in a slash comes
// back whole instead of empty. The result is a view into the argument, so the caller's string must
// outlive it.
std::string_view lastElement(std::string_view path) {
    size_t const slash = path.find_last_of("/\\");
    return slash == std::string_view::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

// The file name without folder and extension.
std::string_view takeNameOf(std::string_view path) {
    std::string_view const name = lastElement(path);
    size_t const dot = name.rfind('.');
    // Only the last extension goes, so "a.b.wav" gives "a.b"; a name whose only dot comes first,
    // such as ".wav", is kept whole.
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

// Creates the children and keeps pointers to them in widgets, which sync(), syncClocks() and
// onClick() work through. The texts set here for clock, length, status and count are placeholders
// that sync() replaces.
void ZRRecorderPanel::build() {
    ZRBoxLayout* top = addRow(this, "recorder-row");
    widgets.title = addLabel(top, "recorder-title", "RECORDER");
    widgets.title->setGravity(Gravity::LeftRight);
    widgets.hide = addIconButton(top, "recorder-hide", Icon::Close, "Close");

    ZRBoxLayout* clocks = addRow(this, "recorder-row");
    widgets.clock = addLabel(clocks, "recorder-time", "0:00");
    widgets.length = addLabel(clocks, "recorder-length", "");
    widgets.status = addLabel(clocks, "recorder-status", "");
    widgets.status->setGravity(Gravity::LeftRight);
    widgets.status->setTextAlign(TextAlign::Right);

    // The timeline is a direct child of the panel, not part of a row.
    widgets.timeline = new ZRRecorderTimeline();
    widgets.timeline->setGravity(Gravity::LeftRight);
    widgets.timeline->setTooltipText("Click or drag to move through the take");
    addChildRelative(widgets.timeline, WidgetZRel::After, nullptr);

    ZRBoxLayout* take = addRow(this, "recorder-row");
    widgets.takeName = addPart<ZRTakeNameField>(take, "recorder-take");
    widgets.takeName->setGravity(Gravity::LeftRight);
    widgets.takeName->setTooltipText("Click to rename");
    widgets.count = addLabel(take, "recorder-count", "");
    widgets.copy = addIconButton(take, "recorder-copy", Icon::Copy, "Copy the file's full path");
    widgets.bin = addIconButton(take, "recorder-bin", Icon::Trash, "Move to the trash");

    ZRBoxLayout* transportRow = addRow(this, "recorder-transport");
    transportRow->setMainAxisDistribution(LayoutDistribution::Gravity);
    widgets.previous = addKey(transportRow, "recorder-prev", Icon::Previous, "Previous recording");
    widgets.play = addKey(transportRow, "recorder-play", Icon::Play, "Play");
    widgets.stop = addKey(transportRow, "recorder-stop", Icon::Stop, "Stop");
    widgets.record = addKey(transportRow, "recorder-rec", Icon::Record, "Record");
    widgets.next = addKey(transportRow, "recorder-next", Icon::Next, "Next recording");

    ZRBoxLayout* place = addRow(this, "recorder-row");
    widgets.folderLabel = addLabel(place, "recorder-label", "FOLDER");
    widgets.folder = addTextButton(place, "recorder-folder", "");
    widgets.folder->setGravity(Gravity::LeftRight);
    widgets.show = addTextButton(place, "recorder-show", "SHOW");
    widgets.show->setTooltipText("Show the recordings in the file manager");
}

// Derives every child's text, icon and enabled state afresh from the panel's fields, so it can run
// after any state change without knowing what changed.
void ZRRecorderPanel::sync() {
    // Before build() there are no children to update.
    if (widgets.hide == nullptr) return;
    bool const busy = recording || playing;
    widgets.hide->setIcon(busy ? Icon::Underscore : Icon::Close);
    widgets.hide->setTooltipText(recording ? "Minimize (keeps recording)"
                                 : playing ? "Minimize (keeps playing)"
                                           : "Close");
    // Recording outranks playing, and both outrank the presence of an input.
    widgets.status->setText(recording ? "RECORDING" : playing ? "PLAYING" : audioSource ? "READY" : "NO INPUT");

    bool const external = !externalPath.empty();
    // While an external file is shown, the selected take steps back: no count, no deleting and no
    // renaming, though selected keeps its value. Otherwise selected 2 of 5 takes reads "3/5".
    bool const hasTake = selected >= 0 && !external;
    widgets.count->setText(hasTake ? qk::ImmutableString(std::to_string(selected + 1) + "/" +
                                                         std::to_string(takes.size()))
                                   : qk::ImmutableString());
    enable(widgets.bin, hasTake && !recording);
    qk::ImmutableString const shown(takeNameOf(currentPath().view()));
    widgets.takeName->setCommittedName(shown);
    // While the field has the focus its text is left alone, so a sync during typing does not wipe
    // the user's edit; only the committed name follows.
    if (getFocusedWidget() != widgets.takeName) widgets.takeName->setText(shown);
    widgets.takeName->setTooltipText(external ? externalPath : qk::ImmutableString("Click to rename"));
    enable(widgets.takeName, hasTake && !recording);
    bool const hasPath = !currentPath().empty();
    enable(widgets.copy, hasPath);

    markClass(widgets.record, "recording", recording);
    // During a recording this key is what stops it, so it must stay enabled then. Starting one
    // needs an input, a folder and no playback.
    enable(widgets.record, recording || (!playing && audioSource != nullptr && !folder.empty()));
    widgets.record->setTooltipText(recording ? "Stop recording" : "Record");
    markClass(widgets.play, "playing", playing);
    enable(widgets.play, hasPath && !recording && audioSource != nullptr);
    widgets.play->setTooltipText(playing ? "Stop playback" : "Play");
    // With an external file shown, the keys lead back into the take list, so Previous also works
    // from the first take and Next from the last. With 3 takes and selected 2, Next is off
    // normally but on for an external file.
    enable(widgets.previous, !recording && (selected >= 1 || (selected == 0 && external)));
    enable(widgets.next, !recording && selected >= 0 && (external || selected < int32_t(takes.size()) - 1));
    enable(widgets.stop, busy);

    widgets.folder->setText(folder.empty() ? qk::ImmutableString("-") : qk::ImmutableString(lastElement(folder)));
    widgets.folder->setTooltipText(folder);
    enable(widgets.folder, !recording);
    enable(widgets.show, !folder.empty());
    widgets.length->setText(playing ? qk::ImmutableString("/ " + formatClock(playbackLength()).toString())
                                    : qk::ImmutableString());
    // No clock value is negative, so -1 makes syncClocks() write the text even if the second is
    // unchanged.
    shownSeconds = -1;
    syncClocks();
}

// The cheap part of sync(): it moves the timeline on each call but sets the clock text only when
// the whole second changes.
void ZRRecorderPanel::syncClocks() {
    if (widgets.clock == nullptr) return;
    // cue is a fraction of the take, as the timeline's position is; it stands in whenever nothing
    // plays.
    double at = cue;
    if (playing) {
        double const length = playbackLength();
        // A length of 0 would divide by zero, so the position stays at the start.
        at = length > 0.0 ? playbackSeconds() / length : 0.0;
    }
    widgets.timeline->setPosition(std::clamp(at, 0.0, 1.0));
    double const seconds = recording ? recordingSeconds() : playing ? playbackSeconds() : 0.0;
    // Limited before the cast, because a double outside the int32_t range has no defined
    // conversion; 2e9 still fits. 3.9 seconds counts as 3.
    int32_t const whole = int32_t(std::min(std::max(seconds, 0.0), 2e9));
    if (whole == shownSeconds) return;
    shownSeconds = whole;
    widgets.clock->setText(formatClock(seconds));
}

// Returns false for a target it has no action for, and onEvent then lets the base class have the
// click. The hide button is one of those.
bool ZRRecorderPanel::onClick(ZRWidget* target) {
    if (target == widgets.record) {
        if (recording)
            stopRecording();
        else
            startRecording();
    } else if (target == widgets.play) {
        if (playing)
            stopPlayback();
        else
            play();
    } else if (target == widgets.stop) {
        // Both are called whatever is running, so this key needs no check of the state.
        stopRecording();
        stopPlayback();
    } else if (target == widgets.previous || target == widgets.next) {
        if (!recording) selectTake(selected + (target == widgets.next ? 1 : -1));
    } else if (target == widgets.folder) {
        pickFolder();
    } else if (target == widgets.show) {
        showInFileManager();
    } else if (target == widgets.copy) {
        copyFilePath();
    } else if (target == widgets.bin) {
        WidgetEvent confirm(EventType::Custom);
        // Offers the deletion to a handler first, which can ask the user. If invokeEvent returns
        // true nothing is deleted here; if nobody takes the event, the take is deleted at once.
        confirm.value = int32_t(kConfirmDeleteEvent);
        if (!invokeEvent(confirm)) deleteTake(selected);
    } else {
        return false;
    }
    return true;
}

// While playing, a move of the timeline seeks; otherwise it only sets the cue.
void ZRRecorderPanel::onTimelineMoved() {
    double const fraction = widgets.timeline->getPosition();
    if (!playing) {
        setCue(fraction);
        return;
    }
    // Read once, so the product and the upper bound below use the same length even if it changes
    // meanwhile.
    double const length = lengthSeconds.load();
    // A fraction of 0.25 in an 80-second take gives 20 seconds. The inner max keeps the upper
    // bound from falling below 0, which clamp requires.
    pendingSeek = std::clamp(fraction * length, 0.0, std::max(length, 0.0));
    seek(pendingSeek);
    syncClocks();
}

void ZRRecorderPanel::rewindTimeline() {
    // May be called before build(), when there is no timeline yet.
    if (widgets.timeline != nullptr) widgets.timeline->setPosition(0.0);
}

// The order matters: file drags come first, then presses that may drag the take out, then clicks
// and changes. Presses on buttons pass the second step because isDragHandle refuses them, so their
// clicks still arrive.
bool ZRRecorderPanel::onEvent(const WidgetEvent& event) {
    if (isDragEventType(event.type)) return handleDrop(event);
    if (onDragOutEvent(event)) return true;
    if (event.type == EventType::Click && event.target != this && onClick(event.target)) return true;
    if (event.type == EventType::Changed && event.target == widgets.timeline) {
        onTimelineMoved();
        return true;
    }
    if (event.type == EventType::Changed && event.target == widgets.takeName) {
        // If the rename is refused, sync() brings the name field's state back in line with the
        // unchanged take.
        if (!renameTake(selected, widgets.takeName->getText().view())) sync();
        return true;
    }
    return ZRBoxLayout::onEvent(event);
}

} // namespace zr
