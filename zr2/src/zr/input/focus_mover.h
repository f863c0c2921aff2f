#pragma once

#include "qk/math/rect.h"
#include "zr/input/input_types.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>

namespace zr {

class Context;
class WidgetEvent;
class ZRWidget;

enum class FocusDirection : uint8_t { None = 0, Left = 1, Up = 2, Right = 3, Down = 4 };

// Moves the keyboard focus for navigation keys: sequentially through the
// widgets in document order (Tab), or spatially to the nearest focusable
// widget in a direction (arrow keys, gamepad), entering containers and
// scrollable areas on the way. One per context.
class FocusMover {
public:
    // Reasons this mover passes; all carry the navigation bit (4).
    static constexpr FocusReason kReasonTab = 44, kReasonGamepad = 84, kReasonArrow = 148;
    static constexpr FocusReason kNavigationBit = 4;

    static FocusMover* current();
    static FocusMover* instance(Context* context);

    bool moveFocus(ZRWidget* widget, const WidgetEvent& event);
    bool moveFocus(ZRWidget* widget, Key key, ModifierKeys modifiers);
    bool moveFocusSpatial(ZRWidget* widget, FocusDirection direction, FocusReason reason);
    bool moveFocusSequential(ZRWidget* widget, bool forward, FocusReason reason);
    bool setFocusedWidgetSpatial(ZRWidget* container, ZRWidget* current, FocusDirection direction,
                                 const ZRWidget* scope, const qk::RectT<int>* origin, bool flag,
                                 FocusReason reason);

    static FocusDirection keyToDirection(Key key, ModifierKeys modifiers);
    static FocusReason keyToFocusReason(Key key);
    static bool keyMovesFocus(Key key, ModifierKeys modifiers);
    static bool eventMovesFocus(const WidgetEvent& event);
    static bool keyMovesFocusSequential(Key key, ModifierKeys modifiers);
    static bool keyMovesFocusSequential(Key key, ModifierKeys modifiers, bool& forward);
    // As above, and Tab with the command key (Ctrl or Super, Shift going
    // back) from a widget that takes text, where Tab alone may be typed.
    static bool keyMovesFocusSequential(Key key, ModifierKeys modifiers, const ZRWidget* from,
                                        bool& forward);
    static bool eventMovesFocusSequential(const WidgetEvent& event);
    static bool eventMovesFocusSequential(const WidgetEvent& event, bool& forward);

    // Forgets the direction of the last spatial move.
    void resetSpatialMemory() { lastDirection = FocusDirection::None; }

    qk::RectT<int> lastRect;
    FocusDirection lastDirection = FocusDirection::None;
};

// How far a candidate rectangle lies from an origin in a direction, in a
// frame turned so that the movement goes towards +x.
struct FocusDistance {
    FocusDistance() = default;
    FocusDistance(FocusDirection direction, const qk::RectT<int>& origin, const qk::RectT<int>& candidate);

    qk::RectT<int> origin, candidate;
    int32_t score = 0, primary = 0, secondary = 0;
    double mainOverlap = 0.0, crossOverlap = 0.0;

    bool operator<(const FocusDistance& other) const;
};

} // namespace zr
