// Dragging files onto the recorder panel (to play them) and its current
// take out of it.
#include "zraudio/widgets/zr_recorder_panel.h"

#include "zr/controls/zr_button.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/file/file.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_edit_field_custom.h"
#include "zr/widget/widget_event.h"
#include "zraudio/file/audio_browse.h"
#include "zraudio/widgets/zr_recorder_timeline.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace zr {

namespace {

// Pointer travel that turns a press into a drag, before onDragOutEvent scales it for the display.
constexpr int kDragStartDip = 4;

// The first audio file of a drag, when it exists.
qk::ImmutableString const* droppedAudioFile(DragDrop const* drag) {
    std::vector<qk::ImmutableString> const* files = drag != nullptr ? drag->getFileList() : nullptr;
    if (files == nullptr) return nullptr;
    // The first audio name decides: if that file is gone, later ones are not tried. The result
    // points into the drag's own list.
    for (qk::ImmutableString const& file : *files)
        if (isAudioFileName(file.view())) return File::fileExists(file.view()) ? &file : nullptr;
    return nullptr;
}

} // namespace

// Returns true for a drag even when its file is refused, so onEvent passes it no further.
bool ZRRecorderPanel::handleDrop(const WidgetEvent& event) {
    DragDrop* drag = DragDrop::fromEvent(event);
    if (drag == nullptr) return false;
    qk::ImmutableString const* file = droppedAudioFile(drag);
    // A drag that began on this panel is refused, so a take cannot be dropped back onto its own
    // recorder.
    bool const acceptable = file != nullptr && drag->getSourceWidget() != this && !recording && audioSource != nullptr;
    switch (event.type) {
    case EventType::DragEnter:
    case EventType::DragOver:
        drag->setAcceptedDropEffect(acceptable ? DropCopy : DropNone);
        setState(WidgetState::DropTarget, acceptable);
        break;
    case EventType::DragLeave: setState(WidgetState::DropTarget, false); break;
    default:
        setState(WidgetState::DropTarget, false);
        if (acceptable) playFile(file->view());
        break;
    }
    return true;
}

// Climbs from the pressed widget to the panel. Buttons, edit fields and the timeline need presses
// themselves, so nothing inside them starts a drag.
bool ZRRecorderPanel::isDragHandle(ZRWidget const* widget) const {
    for (ZRWidget const* w = widget; w != nullptr && w != this; w = w->getParent())
        if (typedCast<ZRButton>(w) != nullptr || typedCast<ZREditFieldCustom>(w) != nullptr ||
            typedCast<ZRRecorderTimeline>(w) != nullptr)
            return false;
    return true;
}

void ZRRecorderPanel::startFileDrag() {
    qk::ImmutableString const path = currentPath();
    if (path.empty()) return;
    qk::ImmutableString const paths[1] = {path};
    ZRSystem::startFileDrag(std::span<const qk::ImmutableString>(paths), this);
}

// A press arms, moves measure, and a release disarms. Consumed events stop here and do not reach
// the click handling in onEvent.
bool ZRRecorderPanel::onDragOutEvent(const WidgetEvent& event) {
    if (event.type == EventType::MouseDown && event.button == MouseButton::Left && event.count == 1) {
        dragArmed = isDragHandle(event.target) && !currentPath().empty();
        pressX = event.targetX;
        pressY = event.targetY;
        dragMoved = 0;
        return dragArmed;
    }
    // Not consumed, so the release still reaches the rest of onEvent.
    if (event.type == EventType::MouseUp) {
        dragArmed = false;
        return false;
    }
    if (event.type != EventType::MouseMove || !dragArmed) return false;
    // A move without a button means the release went unseen; disarming keeps a later move from
    // starting a drag.
    if (event.button == MouseButton::None) {
        dragArmed = false;
        return true;
    }
    // Keeps the farthest reach on either axis, so moving back towards the press does not undo
    // progress.
    dragMoved = std::max({dragMoved, std::abs(event.targetX - pressX), std::abs(event.targetY - pressY)});
    int const distance = dimConv().scaleInt(kDragStartDip);
    if (int64_t(dragMoved) * dragMoved >= int64_t(distance) * distance) {
        // Disarmed before the drag starts, so further moves cannot start a second one.
        dragArmed = false;
        startFileDrag();
    }
    return true;
}

} // namespace zr
