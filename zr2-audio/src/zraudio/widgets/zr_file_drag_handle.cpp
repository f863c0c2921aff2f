/*
 * Watches a held pointer ahead of the base button and turns a long enough move into a native file
 * drag. A press arms it, the first move past the threshold calls startDrag, and a release or
 * cancel disarms it.
 */
#include "zraudio/widgets/zr_file_drag_handle.h"

#include "zr/runtime/zr_system.h"

namespace zr {

namespace {
constexpr int kDragDistance = 4;
} // namespace

ZRFileDragHandle::ZRFileDragHandle() { setIsFocusable(false); }

ZRFileDragHandle::~ZRFileDragHandle() = default;

int ZRFileDragHandle::threshold() const { return dimConv().scaleInt(kDragDistance); }

void ZRFileDragHandle::startDrag() {
    // Set before asking, so a refusal or an empty path isn't retried on the next move.
    started = true;
    qk::ImmutableString path;
    if (callback == nullptr || !callback(userData, path) || path.empty()) return;
    const qk::ImmutableString paths[1] = {path};
    ZRSystem::startFileDrag(std::span<const qk::ImmutableString>(paths), this);
}

bool ZRFileDragHandle::onEvent(const WidgetEvent& e) {
    const bool press = e.type == EventType::TouchDown ||
                       (e.type == EventType::MouseDown && (e.button == MouseButton::Left || e.touch));
    if (press) {
        armed = true;
        started = false;
        pressX = e.targetX;
        pressY = e.targetY;
        return ZRButton::onEvent(e);
    }
    const bool move = e.type == EventType::MouseMove || e.type == EventType::TouchMove;
    if (move && armed && !started) {
        const int dx = e.targetX - pressX, dy = e.targetY - pressY, d = threshold();
        // Compares squares in 64 bits to avoid overflow. With a threshold of 4, a move of (3, 3)
        // starts the drag (18 > 16), but (4, 0) doesn't.
        if (int64_t(dx) * dx + int64_t(dy) * dy > int64_t(d) * d) startDrag();
        return true;
    }
    if (e.type == EventType::MouseUp || e.type == EventType::TouchUp || e.type == EventType::TouchCancel)
        armed = started = false;
    return ZRButton::onEvent(e);
}

} // namespace zr
