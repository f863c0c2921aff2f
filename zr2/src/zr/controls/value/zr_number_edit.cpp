// Value, text and modes of the number edit.

#include "zr/controls/value/zr_number_edit.h"

#include "qk/expression/tinyexpr.h"
#include "zr/controls/value/number_edit_math.h"
#include "zr/input/mouse_cursor.h"
#include "zr/widget/widget_alive_watch.h"

#include <cmath>

namespace zr {

// Keeps a number and its text in step and reports changes as Changed events. The main path is
// internalSetValueT, which clamps, stores, rewrites the text and sends the event; typed text waits
// for commitText, which has it evaluated as an expression. A gesture's changes are sent as in
// progress and leave pendingCommit set until finishPendingCommit sends the closing event. The
// empty state, held in valueEmpty, shows no text and may stand for a number given to
// setEmptyValue. A draggable edit is read-only except while text is being typed, and commitText
// makes it read-only again.
template <typename ValueT> ZRNumberEditT<ValueT>::ZRNumberEditT() {
    edit->setFocusSelectAll(true);
    updateTextFromValue();
    setReadOnly(true);
    edit->setFocusSelectAll(true);
}

template <typename ValueT> void ZRNumberEditT<ValueT>::sendChanged(bool inProgress) {
    WidgetEvent event(EventType::Changed);
    event.inProgress = inProgress;
    invokeEvent(event);
}

// The flag is cleared before the event goes out, so a handler that leads back here does not send
// the closing event twice.
template <typename ValueT> void ZRNumberEditT<ValueT>::finishPendingCommit() {
    if (!pendingCommit) return;
    pendingCommit = false;
    sendChanged(false);
}

// Returns false when the number is not finite or equals the present one, true when it was taken.
// force skips the equality test, so the event can go out although the number is the same.
template <typename ValueT> bool ZRNumberEditT<ValueT>::internalSetValueT(ValueT v, bool byGesture, bool force) {
    if (!number_edit::isFinite(v)) return false;
    const bool isEmpty = hasEmptyValue && v == emptyValue;
    // The empty value is exempt from the limits: with 0 to 100 and an empty value of -1, -1 stays
    // while -5 becomes 0.
    if (!isEmpty) v = clampToLimits(v);
    if (!force && v == value) {
        valueEmpty = false;
        // The number is unchanged but the text may differ: 2+3 typed over a value of 5 is replaced
        // by the value's own text.
        updateTextFromValue();
        return false;
    }
    value = v;
    if (isEmpty) {
        if (valueEmpty) return true;
        valueEmpty = true;
    } else {
        valueEmpty = false;
    }
    // A gesture owes a closing event. A direct set sends its final event below and so cancels one
    // still owed.
    pendingCommit = byGesture;
    updateTextFromValue();
    sendChanged(byGesture);
    return true;
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setValue(int v) {
    internalSetValueT(ValueT(v), false, false);
}

template <typename ValueT> int ZRNumberEditT<ValueT>::getValue() const {
    return number_edit::truncateToInt(double(value), 0);
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setValueDouble(double v) {
    if constexpr (std::is_same_v<ValueT, int>) internalSetValueT(number_edit::truncateToInt(v, 0), false, false);
    else internalSetValueT(v, false, false);
}

template <typename ValueT> double ZRNumberEditT<ValueT>::getValueDouble() const { return double(value); }

template <typename ValueT> ValueT ZRNumberEditT<ValueT>::clampToLimits(ValueT v) const {
    // The lower limit is applied last and wins if the two cross: with low 10 and high 5, a 7
    // becomes first 5, then 10.
    if (hasClampHigh) v = number_edit::minOf(v, clampHigh);
    if (hasClampLow) v = number_edit::maxOf(v, clampLow);
    return v;
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setClampLow(std::optional<ValueT> low) {
    setClamp({low, getClampHigh()});
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setClampHigh(std::optional<ValueT> high) {
    setClamp({getClampLow(), high});
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setClamp(const Clamp& given) {
    // A bound that is no finite number would drag the value out of range.
    const bool low = given.min && number_edit::isFinite(*given.min);
    const bool high = given.max && number_edit::isFinite(*given.max);
    const ValueT lowValue = low ? *given.min : ValueT();
    const ValueT highValue = high ? *given.max : ValueT();
    // A bound is the same when absent before and after, or present both times with equal numbers;
    // the number stored for an absent bound is ignored.
    const bool sameLow = low == hasClampLow && (!low || lowValue == clampLow);
    const bool sameHigh = high == hasClampHigh && (!high || highValue == clampHigh);
    if (sameLow && sameHigh) return;
    hasClampLow = low;
    clampLow = lowValue;
    hasClampHigh = high;
    clampHigh = highValue;
    // Both bounds are in place before the value is clamped again. Narrowing to 0 to 20 moves a
    // value of 50 to 20 and sends Changed; a value already inside sends nothing.
    internalSetValueT(value, false, false);
}

// A range with a bound that is not finite is refused whole and the former range stays, while
// passing no range clears it. The value is not touched.
template <typename ValueT> void ZRNumberEditT<ValueT>::setDragRange(std::optional<Range> range) {
    if (range && !(number_edit::isFinite(range->min) && number_edit::isFinite(range->max))) return;
    hasDragRange = range.has_value();
    dragRange = range.value_or(Range());
}

template <typename ValueT> void ZRNumberEditT<ValueT>::storeDigits(int d) {
    // Negative counts are folded into -1, so that -3 and -1 compare as the same setting.
    d = d < 0 ? -1 : (d > 100 ? 100 : d);
    if (d == digits) return;
    digits = d;
    if constexpr (std::is_same_v<ValueT, double>) updateTextFromValue();
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setDigits(int d) { storeDigits(d); }

template <typename ValueT> void ZRNumberEditT<ValueT>::setEmptyValue(std::optional<ValueT> empty) {
    if (empty.has_value() && !number_edit::isFinite(*empty)) return;
    if (empty == getEmptyValue()) return;
    if (!empty.has_value()) {
        // The value loses its exemption from the clamp and shows its number.
        hasEmptyValue = false;
        if (!valueEmpty && value != emptyValue) return;
        valueEmpty = false;
        // hasEmptyValue is already off, so this call clamps: with limits 0 to 100, an empty value
        // of -1 becomes 0, which is shown and reported.
        if (!internalSetValueT(emptyValue, false, false)) updateTextFromValue();
        return;
    }
    hasEmptyValue = true;
    emptyValue = *empty;
    // An edit shown as empty stays so and takes the new number behind it; one whose number equals
    // the new empty value turns blank. Both are sent as final changes.
    if (valueEmpty) {
        value = *empty;
        pendingCommit = false;
        sendChanged(false);
    } else if (*empty == value) {
        valueEmpty = true;
        pendingCommit = false;
        updateTextFromValue();
        sendChanged(false);
    }
}

// Without an empty value the old number stays in value behind the blank text; updateValueFromText
// allows for this when it forces the next number.
template <typename ValueT> void ZRNumberEditT<ValueT>::internalSetValueAsEmpty(bool byGesture) {
    if (valueEmpty) return;
    valueEmpty = true;
    if (hasEmptyValue) value = emptyValue;
    pendingCommit = byGesture;
    updateTextFromValue();
    sendChanged(byGesture);
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setFormatString(const qk::ImmutableString& format) {
    formatString = format;
    updateTextFromValue();
}

// updateValueFromText compares the shown text with this method's result, so the display must be
// written with it too. Otherwise untouched text would be read as new input.
template <typename ValueT> int ZRNumberEditT<ValueT>::valueToString(qk::CharBufTarget target, ValueT v) const {
    return number_edit::formatValue(target, v, formatString.view(), digits);
}

template <typename ValueT> void ZRNumberEditT<ValueT>::updateTextFromValue() {
    if (valueEmpty) {
        setText(qk::ImmutableString());
        return;
    }
    const bool wasSuspended = getFlag(wflag::kEventsSuspended);
    // The text written here comes from the value, so events are held back lest it pass for an
    // edit.
    setFlag(wflag::kEventsSuspended, true);
    char buffer[kMaxTextBytes + 1] = {};
    // The buffer starts zeroed, so skipping the call for the empty value leaves an empty string.
    if (!(hasEmptyValue && value == emptyValue)) valueToString({sizeof buffer, nullptr, buffer}, value);
    setText(qk::ImmutableString(std::string_view(buffer)), CaretPosEnd);
    setFlag(wflag::kEventsSuspended, wasSuspended);
}

// Returns false when the text yields no usable number, leaving value and text alone for commitText
// to decide. Plain numbers and expressions take the same way through the evaluator: 2+3*4 gives
// 14.
template <typename ValueT> bool ZRNumberEditT<ValueT>::updateValueFromText() {
    const qk::ImmutableString text = getText();
    if (hasEmptyValue && text.empty()) {
        internalSetValueT(emptyValue, false, false);
        return true;
    }
    // The edit's own text of its value may be rounded (digits, format):
    // reading it back must not move the value to the rounded one. The text
    // is still written again, so the empty value shows as no text.
    if (!valueEmpty) {
        // With two digits, 1.23456 shows as 1.23, and committing that text untouched keeps
        // 1.23456.
        char own[kMaxTextBytes + 1] = {};
        valueToString({sizeof own, nullptr, own}, value);
        if (text.view() == std::string_view(own)) {
            updateTextFromValue();
            return true;
        }
    }
    // The evaluator reads up to a NUL; a pasted NUL would hide the rest.
    if (text.view().find('\0') != std::string_view::npos) return false;
    int error = 0;
    const double result = tinyexpr::te_interp(text.toString().c_str(), &error);
    if (error != 0) return false;
    ValueT v;
    if constexpr (std::is_same_v<ValueT, int>) {
        v = number_edit::truncateToInt(result, INT32_MIN);
    } else {
        if (!std::isfinite(result)) return false;
        v = result;
    }
    // A blanked edit without an empty value still holds its old number. If that was 7 and 7 is
    // typed, the equality test would swallow the event, so the set is forced.
    internalSetValueT(v, false, valueEmpty && !hasEmptyValue);
    return true;
}

// Unreadable text is replaced by the value's own when rewrite is set, and otherwise stays for
// further typing.
template <typename ValueT> void ZRNumberEditT<ValueT>::commitText(bool rewrite) {
    if (draggable) setReadOnly(true);
    if (!updateValueFromText() && rewrite) updateTextFromValue();
    if (draggable) edit->selectionSelectNothing();
    // Comes last because a new number taken from the text has sent its final event and cleared the
    // flag; what remains is a gesture whose number the commit left unchanged.
    finishPendingCommit();
}

// The CSS class is present while the edit is both draggable and read-only, so opening it for
// typing takes the class off.
template <typename ValueT> void ZRNumberEditT<ValueT>::setReadOnly(bool on) {
    contentRoot.setIgnoreInput(on);
    ZREditFieldCustom::setReadOnly(on);
    if (on && draggable) addCSSClass(kDraggableClass);
    else removeCSSClass(kDraggableClass);
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setDraggable(bool on) {
    if (on == draggable) return;
    // Set before setReadOnly, which reads it to choose the CSS class.
    draggable = on;
    setReadOnly(on);
}

template <typename ValueT> void ZRNumberEditT<ValueT>::setSpeed(float s) {
    // The test is written so that NaN fails it too: zero, negative and NaN speeds become 0.0001.
    speed = s > 0.0001f ? s : 0.0001f;
}

template <typename ValueT> bool ZRNumberEditT<ValueT>::isDragging() const {
    return inDragMode() && getCapturedWidget() == this;
}

template <typename ValueT> void ZRNumberEditT<ValueT>::onFocusChanged(bool focused, FocusReason reason) {
    // Committing sends Changed, and a handler may destroy this widget, so alive is tested before
    // its members are used again.
    WidgetAliveWatch alive(this);
    if (!focused && !inDragMode()) commitText(draggable);
    if (!alive) return;
    ZREditFieldCustom::onFocusChanged(focused, reason);
    if (!alive) return;
    if (draggable) {
        edit->selectionSelectNothing();
        edit->caretPlace(CaretPosEnd);
        checkCaretChange(true);
        if (!alive) return;
        constexpr FocusReason kKeyboardSequential = 0x04 | 0x08;
        // Both bits must be set, hence the comparison with the mask; 0x04 alone leaves the edit
        // read-only.
        if (focused && (reason & kKeyboardSequential) == kKeyboardSequential && !navigationMode)
            setReadOnly(false);
    }
    // Losing focus in drag mode skips commitText above, so an event still owed goes out here.
    if (!focused) finishPendingCommit();
}

template <typename ValueT> void ZRNumberEditT<ValueT>::onMessageReceived(Message* message) {
    if (draggable && message->id == kFocusSelectAllId) return;
    ZREditFieldCustom::onMessageReceived(message);
}

// Typing affects layout and caret here but not the value, which waits for commitText.
template <typename ValueT> void ZRNumberEditT<ValueT>::onChange() {
    if (edit->adaptToContent) invalidateLayout(3, true);
    checkCaretChange(false);
}

template <typename ValueT> MouseCursor ZRNumberEditT<ValueT>::onGetMouseCursor() {
    return MouseCursor(int32_t(getReadOnly() && draggable ? MouseCursorKind::Default : MouseCursorKind::Text));
}

// The member bodies above are templates in a .cpp, so a further value type needs its own line here
// to link.
template class ZRNumberEditT<int>;
template class ZRNumberEditT<double>;

} // namespace zr
