/*
 * Holds a number within a range, either continuous or on evenly spaced steps, and changes it by
 * click, drag, wheel or menu. User input ends in setValueDouble, which snaps the value and sends
 * Changed only if it differs. Menu rows carry kItemIdBase plus the step index; key selection
 * previews a value that onMenuClosed takes back unless a row was clicked. When a value widget is
 * hosted, the chip ignores input itself.
 */
#include "zraudio/widgets/zr_value_chip.h"
#include "qk/string/format.h"

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/list/list_select_reason.h"
#include "zr/model/menu_item.h"
#include "zraudio/widgets/value_chip_menu.h"
#include "zraudio/widgets/value_chip_menu_items.h"
#include "zraudio/widgets/widget_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zr {

ZRValueChip::ZRValueChip() { setIsFocusable(false); }

ZRValueChip::~ZRValueChip() { setValueWidget(nullptr); }

void ZRValueChip::setLabel(const char* text) {
    labelText = text != nullptr ? text : "";
    invalidateLayout(3);
}

void ZRValueChip::setLabelMinChars(int n) {
    minChars = std::max(n, 0);
    invalidateLayout(3);
}

// The chip owns the widget and deletes it on replacement or destruction, so pass a heap object
// that is not the one already hosted.
void ZRValueChip::setValueWidget(ZRWidget* widget) {
    if (hosted != nullptr) {
        removeChild(hosted);
        delete hosted;
    }
    hosted = widget;
    if (hosted != nullptr) addChildRelative(hosted, WidgetZRel::Before, nullptr);
    invalidateLayout(3);
}

// Called when the range or steps change; it adjusts both values without sending Changed.
void ZRValueChip::refit() {
    defaultValue = snap(defaultValue);
    value = snap(value);
}

void ZRValueChip::setRange(double min, double max) {
    minValue = min;
    // A maximum below the minimum collapses the range to one value.
    maxValue = std::max(max, min);
    refit();
    invalidateLayout(3);
}

void ZRValueChip::setSteps(int n) {
    // Fewer than two steps means continuous, stored as 0.
    stepCount = n >= 2 ? n : 0;
    refit();
    invalidateLayout(3);
}

void ZRValueChip::setChoices(const char* const* texts, int count) {
    // The array is not copied and must outlive its use here. Three choices give the range 0 to 2
    // with three steps, so the value is the index.
    choices = texts;
    choiceTotal = texts == nullptr || count < 0 ? 0 : count;
    menuMode = choiceTotal != 0;
    setRange(0, choiceTotal > 0 ? choiceTotal - 1 : 0);
    setSteps(choiceTotal >= 2 ? choiceTotal : 0);
}

void ZRValueChip::setFormatter(Formatter f, void* user) {
    formatter = f;
    formatterUser = user;
    invalidateLayout(3);
}

// Needs at least two steps, as it divides by stepCount - 1. In a range of 0 to 1 with five steps,
// index 3 gives 0.75.
double ZRValueChip::stepValue(int i) const { return minValue + (maxValue - minValue) * i / (stepCount - 1); }

double ZRValueChip::snap(double v) const {
    v = std::clamp(v, minValue, maxValue);
    if (stepCount < 2 || maxValue <= minValue) return v;
    const double w = (maxValue - minValue) / (stepCount - 1);
    // With range 0 to 1 and five steps, w is 0.25; 0.6 is 2.4 steps, rounds to 2 and becomes 0.5.
    return stepValue(std::clamp(roundPx((v - minValue) / w), 0, stepCount - 1));
}

int ZRValueChip::stepIndex() const {
    if (stepCount < 2 || maxValue <= minValue) return 0;
    const double w = (maxValue - minValue) / (stepCount - 1);
    return std::clamp(roundPx((value - minValue) / w), 0, stepCount - 1);
}

void ZRValueChip::format(double v, char* buffer, size_t size) const {
    if (size == 0) return;
    if (choices != nullptr) {
        const char* text = "";
        if (choiceTotal > 0) text = choices[std::clamp(roundPx(v - minValue), 0, choiceTotal - 1)];
        std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
    } else if (formatter != nullptr) {
        // The text is ended before and after the call, so a formatter that writes nothing or fills
        // the buffer still leaves a valid string.
        buffer[0] = 0;
        formatter(formatterUser, v, buffer, size);
        buffer[size - 1] = 0;
    } else {
        qk::snPrintf(buffer, size, "%g", v);
    }
}

void ZRValueChip::setValueDouble(double v) {
    // Clamping would let NaN through, so it is dropped here.
    if (std::isnan(v)) return;
    v = snap(v);
    if (v == value) return;
    value = v;
    invalidate();
    WidgetEvent changed(EventType::Changed);
    changed.target = this;
    invokeEvent(changed);
}

void ZRValueChip::stepBy(int delta, bool wrap) {
    if (stepCount < 2) return;
    int index = stepIndex() + delta;
    // The second modulo handles negative indices: one step back from 0 of 5 is -1, then 4.
    index = wrap ? ((index % stepCount) + stepCount) % stepCount : std::clamp(index, 0, stepCount - 1);
    setValueDouble(stepValue(index));
}

int ZRValueChip::rangePixels() const { return dimConv().scaleInt(kRangePixels); }

int ZRValueChip::pixelsPerStep(bool fine) const {
    // Few steps need longer drags: 5 steps give 16 units each, 20 give 10 and 100 give 4, doubled
    // when fine. The final minimum of 1 keeps the divisor in dragBy from being 0.
    double p = std::clamp(200.0 / stepCount, 4.0, 16.0);
    if (fine) p *= 2;
    return std::max(dimConv().scaleInt(int(p)), 1);
}

void ZRValueChip::dragBy(float pixels, bool fine) {
    if (pixels == 0 || maxValue <= minValue) return;
    // Marks the gesture as a drag, so the Click that ends it does not step the value too.
    dragged = true;
    if (stepCount < 2) {
        setValueDouble(value + (maxValue - minValue) * (pixels / float(rangePixels())) * (fine ? 0.1 : 1.0));
        return;
    }
    const int p = pixelsPerStep(fine);
    // Pixels short of a step carry over: at 16 per step, two moves of 10 make one step and leave
    // 4.
    dragRest += pixels;
    const int n = int(dragRest / float(p));
    if (n == 0) return;
    dragRest -= float(n * p);
    setValueDouble(stepValue(std::clamp(stepIndex() + n, 0, stepCount - 1)));
}

// ---- Menu rows and preview ----

void ZRValueChip::openMenu() {
    if (items == nullptr) items = std::make_unique<ValueChipMenuItems>(this);
    else items->deleteAllItems();
    char text[64];
    for (int i = 0; i < stepCount; ++i) {
        const double v = stepValue(i);
        format(choices != nullptr ? minValue + roundPx(v - minValue) : v, text, sizeof(text));
        items->addMenuItem(new MenuItem(qk::ImmutableString(text), kItemIdBase + ZRID(i), 0));
    }
    // onMenuClosed returns to this value if the menu closes during a preview.
    valueAtMenuOpen = value;
    preview = false;
    // Without a root there is nowhere to show it; the rows stay for a caller.
    if (getParent() == nullptr) return;
    menu = nullptr;
    // The chip closes its own menu on a second press.
    auto* window = new ValueChipMenu(this, kMenuId, popup_option::kKeepOpenForTarget);
    window->addCSSClass(makeZRID("value-chip-menu"));
    menu = showWidgetMenu(window, items.get(), {valueTextLeft(), getRect().h}, stepIndex());
}

ZRMenuWindow* ZRValueChip::menuWindow() const {
    ZRMenuWindow* open = menu.get();
    return isAliveMenu(open) ? open : nullptr;
}

void ZRValueChip::pickFromMenu(ZRID id, bool commit) {
    const int64_t index = int64_t(id) - int64_t(kItemIdBase);
    if (index < 0 || index >= stepCount) return;
    // Set before the value changes, so it already holds while Changed listeners run.
    preview = !commit;
    if (stepCount >= 2) setValueDouble(stepValue(int(index)));
    if (commit) preview = false;
}

void ZRValueChip::onMenuClosed() {
    if (!preview) return;
    preview = false;
    setValueDouble(valueAtMenuOpen);
}

// ---- Input ----

void ZRValueChip::onMenuChanged(const WidgetEvent& e) {
    auto* window = typedCast<ZRMenuWindow>(e.target);
    // Only keyboard selection previews; a click is handled in onMenuEvent.
    if (!isAliveMenu(window) || listIdToSelectReason(e.value) != ItemSelectReason::Key) return;
    pickFromMenu(window->getSelectedID(), false);
}

bool ZRValueChip::onMenuEvent(const WidgetEvent& e) {
    if (e.type == EventType::Changed) onMenuChanged(e);
    if (e.type == EventType::Click) {
        const int64_t index = int64_t(menuClickItemId(e)) - int64_t(kItemIdBase);
        if (index >= 0 && index < stepCount) {
            // Cleared first, so that closing the menu afterwards keeps the picked value.
            preview = false;
            if (stepCount >= 2) setValueDouble(stepValue(int(index)));
        }
        preview = false;
    }
    return true;
}

void ZRValueChip::onPress(const WidgetEvent& e) {
    dragged = false;
    dragRest = 0;
    if (menuMode && stepCount >= 2) {
        // The press has done the work, so the Click that follows must not step again.
        dragged = true;
        // Two steps simply swap; with more, a press opens the menu or closes the open one.
        if (stepCount == 2) stepBy(1, true);
        else if (ZRMenuWindow* open = menuWindow()) open->close();
        else openMenu();
    } else if (e.count > 1) {
        // A repeated press restores the default.
        setValueDouble(defaultValue);
        dragged = true;
    }
    invalidate();
}

void ZRValueChip::onWheel(const WidgetEvent& e) {
    wheelRest -= e.wheelDeltaY;
    // Partial wheel movement adds up until a whole notch: three deltas of -0.4 give one step and
    // leave 0.2.
    const int n = int(wheelRest);
    if (n == 0) return;
    wheelRest -= float(n);
    const bool fine = (e.modifierKeys & modifier::kShift) != 0;
    // A notch moves a continuous value by 1% of the range, or 0.1% with Shift; stepped values
    // ignore Shift and stop at the ends.
    if (stepCount < 2) setValueDouble(value + (maxValue - minValue) * 0.01 * n * (fine ? 0.1 : 1.0));
    else stepBy(n, false);
}

bool ZRValueChip::onEvent(const WidgetEvent& e) {
    if (hosted != nullptr) return false;
    if (e.target != nullptr && e.target != this && e.targetId() == kMenuId) return onMenuEvent(e);
    if (e.target != this) return false;
    const bool shift = (e.modifierKeys & modifier::kShift) != 0;
    switch (e.type) {
    case EventType::MouseDown:
    case EventType::TouchDown: onPress(e); return true;
    case EventType::MouseUp:
    case EventType::TouchUp: invalidate(); return false;
    case EventType::MouseMove:
    case EventType::TouchMove:
        // Moves count only while this chip has the capture, and not where a press uses the menu or
        // swaps two steps.
        if (getCapturedWidget() != this || (menuMode && stepCount >= 2)) return false;
        dragBy(float(e.deltaX - e.deltaY), shift);
        return true;
    case EventType::Click:
        // A plain click moves one step forward, with Shift one back, and wraps around; continuous
        // values stay put.
        if (!dragged) stepBy(shift ? -1 : 1, true);
        return true;
    case EventType::Wheel: onWheel(e); return true;
    default: return false;
    }
}

} // namespace zr
