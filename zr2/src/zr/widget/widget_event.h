#pragma once

#include "zr/input/input_types.h"
#include "zr/widget/item_index.h"

#include <cstdint>

namespace zr {

class TypedObject;
class ZRWidget;

enum class EventType : uint32_t {
    Click = 0,
    LongClick = 1,
    MouseDown = 2,
    MouseUp = 3,
    MouseMove = 4,
    TouchDown = 5,
    TouchUp = 6,
    TouchMove = 7,
    TouchCancel = 8,
    Wheel = 9,
    Changed = 10,
    Edit = 11,
    KeyDown = 12,
    KeyUp = 13,
    KeyPressed = 14,
    KeyChar = 15,
    HoverChanged = 16,
    Shortcut = 17,
    ContextMenu = 18,
    Menu = 19,
    DragEnter = 20,
    DragOver = 21,
    DragLeave = 22,
    DragDrop = 23,
    AnimationStop = 24,
    Custom = 25,
};

inline constexpr bool isTouchEventType(EventType t) {
    return t >= EventType::TouchDown && t <= EventType::TouchCancel;
}
inline constexpr bool isDragEventType(EventType t) {
    return (uint32_t(t) & ~3u) == 20;
}

// An input or notification delivered to a widget through
// ZRWidget::invokeEvent. Subclasses may carry more data.
class WidgetEvent {
public:
    WidgetEvent() = default;
    explicit WidgetEvent(EventType type, const ItemIndex& index = ItemIndex::kInvalidIndex)
        : type(type), itemIndex(index) {}
    WidgetEvent(const WidgetEvent&) = default;
    WidgetEvent& operator=(const WidgetEvent&) = default;
    virtual ~WidgetEvent() = default;

    // A pointer event at (x, y) in the receiver's coordinates.
    static WidgetEvent at(EventType type, int32_t x, int32_t y, ModifierKeys modifiers) {
        WidgetEvent e(type);
        e.targetX = x;
        e.targetY = y;
        e.modifierKeys = modifiers;
        return e;
    }

    // The id of the receiving widget, 0 without one.
    uint32_t targetId() const;
    void setItemIndex(const ItemIndex& index) { itemIndex = index; }
    const ItemIndex& getItemIndex() const { return itemIndex; }

    ZRWidget* target = nullptr;
    EventType type = EventType::Click;
    int32_t targetX = 0, targetY = 0;
    int32_t deltaX = 0, deltaY = 0;
    float wheelDeltaX = 0.0f, wheelDeltaY = 0.0f;
    int32_t count = 1;
    int32_t character = 0;
    int32_t unshiftedCharacter = 0;
    int32_t value = 0;
    Key key = Key::None;
    Key physicalKey = Key::None;
    ModifierKeys modifierKeys = 0;
    MouseButton button = MouseButton::None;
    bool repeat = false;
    // Set on Changed events sent while a user gesture goes on (a drag, key
    // repeat); the gesture's last Changed comes without it.
    bool inProgress = false;
    uint32_t touchId = 0;
    bool touch = false;
    // On Changed: a preview while the pointer moves over choices; a final
    // Changed without it follows when the preview ends.
    bool pending = false;
    TypedObject* refObject = nullptr;
    ItemIndex itemIndex;
};

} // namespace zr
