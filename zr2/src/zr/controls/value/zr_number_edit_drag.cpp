// Drag mode of the number edit: pointer drags, key steps and the switches
// between dragging and typing.

#include "zr/controls/value/design_units.h"
#include "zr/controls/value/number_edit_math.h"
#include "zr/controls/value/slider_response.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/input/focus_mover.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"

#include <cmath>

namespace zr {

namespace {

// The gamepad's left and right count as step keys too, so they go through the same stepping and
// key-up handling as the arrows.
constexpr bool isStepKey(Key key) {
    return key == Key::Left || key == Key::Right || key == Key::GamepadLeft || key == Key::GamepadRight;
}

constexpr bool isKeyEvent(EventType type) {
    return type == EventType::KeyDown || type == EventType::KeyUp || type == EventType::KeyPressed;
}

// A drag range may be given reversed: {10, 0} is read as 0 to 10.
template <typename T> qk::RangeT<T> ordered(const qk::RangeT<T>& r) {
    return {number_edit::minOf(r.min, r.max), number_edit::maxOf(r.min, r.max)};
}

// The low bound wins when the bounds cross: limitTo(5, 10, 3) first takes 3, then returns 10.
template <typename T> T limitTo(T v, T lo, T hi) { return number_edit::maxOf(lo, number_edit::minOf(v, hi)); }

} // namespace

// ---- Events ------------------------------------------------------------------------

template <typename ValueT> bool ZRNumberEditT<ValueT>::onEvent(const WidgetEvent& event) {
    // While the focus mark shows, keys that move the focus are left to navigation instead of
    // stepping the value. Enter hides the mark, so the next arrow key skips this block and reaches
    // handleDragKey. In navigation mode that Enter is used up here; otherwise it goes on and also
    // switches between typing and dragging.
    if (isKeyEvent(event.type) && getFocusedWidget() == this && isFocusVisible() &&
        !ZRSystem::getOptions().sliderArrowKeysDirect) {
        if (FocusMover::eventMovesFocus(event)) return false;
        if (event.type == EventType::KeyDown && event.key == Key::Enter) {
            setFocusVisible(false);
            if (navigationMode) return true;
        }
    }
    if (draggable) {
        bool consumed = false;
        const bool handled = handleEventDraggable(event, consumed);
        // Consumed without handled returns false but still skips the base class, so the text field
        // does not react to a press or move meant for a drag.
        if (handled || consumed) return handled;
    }
    // Reached for Enter when the edit is not draggable, because handleDragKey answers Enter
    // itself.
    if (event.type == EventType::KeyDown && event.key == Key::Enter) {
        commitText(false);
        return true;
    }
    return ZREditFieldCustom::onEvent(event);
}

template <typename ValueT> void ZRNumberEditT<ValueT>::selectAllForEditing() {
    if (!edit->focusSelectAll) return;
    edit->selectionSelectAll();
    edit->caretPlace(CaretPosEnd);
    checkCaretChange(true);
}

// Read-only goes off before the text is selected for typing. The Changed event still owed by an
// earlier drag or key step is sent here, so that gesture does not stay open while the user types.
template <typename ValueT> void ZRNumberEditT<ValueT>::enterEditMode() {
    setReadOnly(false);
    selectAllForEditing();
    finishPendingCommit();
}

template <typename ValueT> bool ZRNumberEditT<ValueT>::handleDragKey(const WidgetEvent& event) {
    if (event.type == EventType::KeyDown) {
        if (isStepKey(event.key)) {
            // In edit mode the arrows belong to the text caret, so they are passed on to the base
            // class.
            if (!getReadOnly()) return false;
            // The step is marked as part of a gesture; key repeats add further steps, and
            // releasing the key sends the closing Changed event.
            internalSetValueT(number_edit::saturatingAdd(value, getKeyStep(event.key, event.modifierKeys)), true,
                              false);
            return true;
        }
        if (event.key != Key::Enter) return false;
        if (getReadOnly()) {
            navigationMode = false;
            enterEditMode();
        } else {
            commitText(true);
        }
        setFocusVisible(false);
        return true;
    }
    if (event.type == EventType::KeyUp) {
        // If the pointer still holds the capture, the gesture is not over yet; onCaptureChanged
        // then sends the closing event.
        if (!isStepKey(event.key) || !getReadOnly() || !pendingCommit || getCapturedWidget() == this) return false;
        finishPendingCommit();
        return true;
    }
    if (event.type == EventType::Shortcut) {
        // Close matters in edit mode only. It leaves typing without going through commitText: the
        // text is rebuilt from the stored value, so what was typed is dropped.
        if (getReadOnly() || ZRID(uint32_t(event.value)) != kCloseCommand) return false;
        setReadOnly(true);
        updateTextFromValue();
        finishPendingCommit();
        setFocusVisible(false);
        return true;
    }
    return false;
}

template <typename ValueT>
bool ZRNumberEditT<ValueT>::handleDragPointer(const WidgetEvent& event, bool& consumed) {
    const bool dragMode = getReadOnly();
    switch (event.type) {
    case EventType::MouseDown:
        // Entering edit mode may have selected the whole text. A double press then goes to the
        // text directly and the selection is cleared, so the next typed character does not replace
        // everything.
        if (!dragMode && event.count % 2 == 0 && edit->selectionIsAllSelected()) {
            edit->mouseDown(convertToStyleEdit({event.targetX, event.targetY}), 1, event.count, event.modifierKeys,
                            event.touch);
            edit->selectionSelectNothing();
            return true;
        }
        consumed = dragMode;
        return false;
    case EventType::Click:
        // Any pointer movement since the press rules out typing, so a tiny drag that changed
        // nothing does not open the text. The second click of a double click is ignored as well.
        if (event.count % 2 == 0 || !dragMode || getMouseMaxMovedDistanceSq() != 0) return false;
        enterEditMode();
        return true;
    case EventType::MouseMove:
        if (dragMode && getCapturedWidget() == this) return dragStep(event);
        consumed = dragMode;
        return false;
    case EventType::TouchMove:
        return dragMode ? dragStep(event) : false;
    case EventType::MouseUp:
    case EventType::ContextMenu:
        consumed = dragMode;
        return false;
    default:
        return false;
    }
}

template <typename ValueT>
bool ZRNumberEditT<ValueT>::handleEventDraggable(const WidgetEvent& event, bool& consumed) {
    consumed = false;
    if (isKeyEvent(event.type) || event.type == EventType::Shortcut) return handleDragKey(event);
    return handleDragPointer(event, consumed);
}

template <typename ValueT> bool ZRNumberEditT<ValueT>::dragStep(const WidgetEvent& event) {
    const qk::Vec2T<int> moved = getPointerMovedDistance(event);
    const int d = getAxis() == LayoutAxis::X ? moved.x : moved.y;
    // Every path returns true: a move in drag mode counts as handled even when the value stays.
    if (d == 0) return true;
    const ValueT s = getStep(d, event.modifierKeys);
    // Too little movement for a step leaves the moved distance running, so slow drags add up. With
    // an int range of 0 to 100 swept in 300 pixels, one pixel from 0 gives 0.33 and rounds to no
    // step; at two pixels 0.67 rounds to 1, and only then does the distance restart.
    if (s == ValueT()) return true;
    resetPointerMovedDistance(event);
    const ValueT n = number_edit::saturatingAdd(value, s);
    // From the empty state, a step that lands outside the drag range starts at the reset value
    // instead of at the range's nearest end.
    if (valueEmpty) {
        const ValueT r = getDragResetValue(n);
        if (r != n) {
            internalSetValueT(r, true, false);
            return true;
        }
    }
    // The click is cancelled only if a Changed event went out, as internalSetValueT reports.
    if (internalSetValueT(clampToLimits(n), true, false)) setCancelClick(true);
    return true;
}

template <typename ValueT> void ZRNumberEditT<ValueT>::onCaptureChanged(bool captured) {
    ZREditFieldCustom::onCaptureChanged(captured);
    // Losing the capture, by release or otherwise, ends the drag, so the owed Changed event goes
    // out here.
    if (!captured && inDragMode()) finishPendingCommit();
}

// ---- Steps ---------------------------------------------------------------------------

template <typename ValueT> ValueT ZRNumberEditT<ValueT>::getStep(int pixels, ModifierKeys modifiers) const {
    const double fullSweep = designUnitsToPx(dimConv(), 300.0);
    const double coarse = modifiers == modifier::kShift ? 0.1 : 1.0;
    const double fine = modifiers == modifier::kAlt ? 20.0 : 1.0;
    // H is the pixel distance that sweeps the whole range. Where 300 design units are 300 pixels,
    // Shift makes it 30 (faster), Alt 6000 (finer), and a speed of 2 halves it. The modifiers are
    // compared for equality, so Shift and Alt together change nothing. The floor on speed keeps
    // the division away from zero.
    const double H = fullSweep * coarse * fine / (speed > 0.0001f ? speed : 0.0001f);
    const Range range = getEffectiveDragRange();
    const qk::RangeT<double> wide(double(range.min), double(range.max));
    double n = wide.min;
    // A range of zero width has no slope to follow; n stays at its min, and the step pulls the
    // value there.
    if (range.min < range.max) {
        const SliderResponse::Spec spec{power, dragClamp};
        const double t = SliderResponse::normalizedFromValue(double(value), wide, spec) + pixels / H;
        n = SliderResponse::valueFromNormalized(t, wide, spec);
    }
    const double s = getRoundingStep(H, range);
    if constexpr (std::is_same_v<ValueT, int>) {
        int rounded = number_edit::roundToInt(n);
        // Snapping is for linear response only. A range of 0 to 100000 over 300 pixels has a step
        // of 100, so one pixel from 0 gives 333 and snaps to 300.
        if (power == 1.0 && s > 0) rounded = number_edit::roundToInt(std::round(double(rounded) / s) * s);
        // The caller adds a difference, not a new value. It is taken in double because two distant
        // ints could overflow an int subtraction.
        return number_edit::truncateToInt(double(rounded) - double(value), 0);
    } else {
        if (power == 1.0 && s > 0) n = std::round(n / s) * s;
        // An infinite or NaN result becomes zero, which dragStep treats as no movement.
        return std::isfinite(n - value) ? n - value : 0.0;
    }
}

template <typename ValueT>
double ZRNumberEditT<ValueT>::getRoundingStep(double pixelsPerRange, const Range& range) const {
    // x is the value change per pixel. For int the step is the power of ten at or below x, but at
    // least 1: 333 gives 100, 0.33 gives 1.
    const double x = (double(range.max) - double(range.min)) / pixelsPerRange;
    if constexpr (std::is_same_v<ValueT, int>) {
        const double b = x > 0 ? std::floor(std::pow(10.0, std::floor(std::log10(x)))) : 0.0;
        return b < 1.0 ? 1.0 : b;
    } else {
        // Written as a negation so that NaN is caught too. Zero tells getStep not to snap.
        if (!(x > 0) || !std::isfinite(x)) return 0.0;
        const double u = x * designUnitsToPx(dimConv(), 2.0);
        const double s = std::pow(10.0, std::floor(std::log10(x)));
        // s is at most x, so it wins whenever two design units cover at least one pixel; the
        // halves and fifths count on coarser scales. For x = 0.0033 the step is 0.001.
        for (double candidate : {s, s / 2, s / 5})
            if (candidate <= u) return candidate;
        return s / 10;
    }
}

// For double the step is one percent of the drag range, capped at 1: 0 to 10 gives 0.1 and 0 to
// 1000 gives 1. Modifier keys have no effect here.
template <typename ValueT> ValueT ZRNumberEditT<ValueT>::getKeyStep(Key key, ModifierKeys) const {
    const Range range = getEffectiveDragRange();
    const double r = (double(range.max) - double(range.min)) * 0.01;
    ValueT s;
    if constexpr (std::is_same_v<ValueT, int>) s = number_edit::roundToInt(r) < 1 ? number_edit::roundToInt(r) : 1;
    else s = r < 1.0 ? r : 1.0;
    if (key == Key::Left || key == Key::GamepadLeft) return -s;
    if (key == Key::Right || key == Key::GamepadRight) return s;
    return ValueT();
}

// Joins drag range and clamp into one range whose min is not above its max. A given range is cut
// to the bounds; with only a low bound of 20, a range of 0 to 10 shrinks to 20 to 20.
template <typename ValueT>
typename ZRNumberEditT<ValueT>::Range ZRNumberEditT<ValueT>::getEffectiveDragRange(std::optional<Range> range,
                                                                                   const Clamp& clamp) {
    const bool hasL = clamp.min.has_value(), hasH = clamp.max.has_value();
    const ValueT L = clamp.min.value_or(ValueT()), H = clamp.max.value_or(ValueT());
    if (range) {
        const Range r = ordered(*range);
        if (hasL && hasH) {
            if (!(L < H)) return {L, L};
            const ValueT lo = limitTo(r.min, L, H);
            return {lo, number_edit::maxOf(lo, limitTo(r.max, L, H))};
        }
        if (hasL) {
            const ValueT lo = number_edit::maxOf(r.min, L);
            return {lo, number_edit::maxOf(r.max, lo)};
        }
        if (hasH) {
            const ValueT hi = number_edit::minOf(r.max, H);
            return {number_edit::minOf(r.min, hi), hi};
        }
        return r;
    }
    if (hasL && hasH) return {L, number_edit::maxOf(L, H)};
    // With one bound the range is made 100 wide from it: low 5 gives 5 to 105, saturating near the
    // type's limits.
    if (hasL) return {L, number_edit::saturatingAdd(L, ValueT(100))};
    // A positive high bound starts at zero and ends at 100 at most: 50 gives 0 to 50, 500 gives 0
    // to 100. Otherwise the range lies below the bound: -20 gives -120 to -20.
    if (hasH) return H > 0 ? Range(ValueT(), number_edit::minOf(H, ValueT(100)))
                           : Range(number_edit::saturatingAdd(H, ValueT(-100)), H);
    return {ValueT(), ValueT(100)};
}

template <typename ValueT> ValueT ZRNumberEditT<ValueT>::getDragResetValue(ValueT v) const {
    const Range r = getEffectiveDragRange();
    if (r.min <= v && v <= r.max) return v;
    // Zero is preferred when the range contains it, else the range's min: 9 in -5 to 5 resets to
    // 0, 3 in 10 to 50 resets to 10.
    return r.min > 0 || r.max < 0 ? r.min : ValueT();
}

// The class itself is instantiated with the value members; these are the
// members defined here.
#define ZR_NUMBER_EDIT_DRAG_MEMBERS(T)                                                                         \
    template bool ZRNumberEditT<T>::onEvent(const WidgetEvent&);                                               \
    template bool ZRNumberEditT<T>::handleEventDraggable(const WidgetEvent&, bool&);                           \
    template void ZRNumberEditT<T>::onCaptureChanged(bool);                                                    \
    template T ZRNumberEditT<T>::getStep(int, ModifierKeys) const;                                             \
    template double ZRNumberEditT<T>::getRoundingStep(double, const Range&) const;                             \
    template T ZRNumberEditT<T>::getKeyStep(Key, ModifierKeys) const;                                          \
    template ZRNumberEditT<T>::Range ZRNumberEditT<T>::getEffectiveDragRange(std::optional<Range>, const Clamp&); \
    template T ZRNumberEditT<T>::getDragResetValue(T) const;                                                   \
    template void ZRNumberEditT<T>::selectAllForEditing();                                                     \
    template void ZRNumberEditT<T>::enterEditMode();                                                           \
    template bool ZRNumberEditT<T>::handleDragKey(const WidgetEvent&);                                         \
    template bool ZRNumberEditT<T>::handleDragPointer(const WidgetEvent&, bool&);                              \
    template bool ZRNumberEditT<T>::dragStep(const WidgetEvent&);
// The definitions are visible in this source alone, so a member added here also needs a line in
// the macro, or its users may fail to link.
ZR_NUMBER_EDIT_DRAG_MEMBERS(int)
ZR_NUMBER_EDIT_DRAG_MEMBERS(double)
#undef ZR_NUMBER_EDIT_DRAG_MEMBERS

} // namespace zr
