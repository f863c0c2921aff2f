/*
 * Turns presses, keys, wheel steps and typed text into a selected row, shown as the button's text
 * and reported by a Changed event. onEvent sorts the input and hands it to small handlers;
 * setValue, text matching and cancelling the menu meet in onSelectedIndexChanged, which updates
 * the text, sends the event and then brings an open menu into line. While the menu is open a
 * Changed may be marked as in progress, and endChangePending then remembers that a final one is
 * owed at closing. Code that closes the menu reads its selection before calling die().
 */
#include "zr/controls/menu/zr_combo_box.h"

#include "qk/string/grapheme.h"
#include "qk/string/utf8.h"
#include "zr/controls/menu/change_progress.h"
#include "zr/controls/menu/dropdown_items_property.h"
#include "zr/controls/menu/combo_box_search_state.h"
#include "zr/controls/menu/suppress_events.h"
#include "zr/controls/menu/zr_menu_window_drop_down.h"
#include "zr/layout/layout_properties.h"
#include "zr/list/list_select_reason.h"
#include "zr/resource/property/property_detail.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_alive_watch.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

const ZRID kComboMenuId = makeZRID("combobox_dropdown_menu");
// Rows with these bits cannot be picked by wheel, keys, typing or a click;
// rows with kNoTextMask show no text in the button.
constexpr uint32_t kNoPickMask = 0x63, kNoPickExtra = 0x80, kNoTextMask = 0xc2;
// Wheel steps arrive as floats: five tenths may sum to a hair below a half.
constexpr double kWheelTolerance = 1e-6;

} // namespace

ZRComboBox::ZRComboBox() {
    // onEvent and isMenuEvent recognise events from the dropdown by comparing the target's id with
    // this one.
    menuId = kComboMenuId;
    arrow.addCSSClass(makeZRID("arrow"));
    arrow.setGravity(Gravity::Right);
    // Into the content layout after the label, which lays it out at the
    // right end; a child of the button itself would never get a size.
    getLayout().addChildRelative(&arrow, WidgetZRel::Before, nullptr);
    getLabel().setGravity(Gravity::All);
    getLabel().setAlignTextToParentRect(true);
    // Empty while no row is chosen, the label still takes the room before
    // the arrow, which keeps the arrow at the right end.
    buttonFlags |= kKeepTextFieldVisible;
    updateTextFieldVisibility();
    setClickByKey(true);
    setIsFocusable(true);
    getLabel().setTextAlign(TextAlign::Left);
}

ZRComboBox::~ZRComboBox() {
    // The arrow is a member, destroyed before the base class takes its children down, so it has to
    // leave its parent here. That parent is asked for because it is the content layout, not the
    // button.
    if (ZRWidget* holder = arrow.getParent()) holder->removeChild(&arrow);
}

WidgetTypeProperties& ZRComboBox::staticTypeProperties() {
    // Built once, on the first call, from a copy of the button's properties. The property objects
    // inside are static too, so they live as long as the table that describes them.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRComboBox";
        WidgetTypeProperties built(ZRButton::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Index;
        // The value is a row: -1 (none) up to the last row.
        built.addMetadataOverride(qk::ImmutableString("value"))
            .setClampMin(0)
            .setClampMaxCallback([](const PropertyContext& context) {
                // The upper limit depends on the widget being edited, hence a callback: a box with
                // 3 rows gives 2, an empty one gives -1, and so does a context without a combo
                // box.
                auto* box = typedCast<ZRComboBox>(context.getWidget());
                return MetadataValue::ofInt(box != nullptr ? box->getNumRows() - 1 : -1);
            });
        static auto autoSet = makeProperty("autoset-value", &ZRComboBox::setAutoSetValue, &ZRComboBox::getAutoSetValue, kOwner);
        describeLayoutProperty(built, autoSet, "Autoselect Value",
                               "Automatically update the widget value when an item is selected.");
        static auto search = makeProperty("search", &ZRComboBox::setSearchMode, &ZRComboBox::getSearchMode, kOwner);
        describeLayoutProperty(built, search, "Search Mode", "When and how the list is searched by typing characters.");
        static auto endChange =
            makeProperty("send-end-change", &ZRComboBox::setSendEndChangeEvent, &ZRComboBox::getSendEndChangeEvent, kOwner);
        describeLayoutProperty(built, endChange, "End Change Event",
                               "Send a final change event after the dropdown is closed.");
        static auto updateText =
            makeProperty("update-text", &ZRComboBox::setAutoUpdateText, &ZRComboBox::getAutoUpdateText, kOwner);
        describeLayoutProperty(built, updateText, "Auto Update Text", "Update the text when the value has changed.");
        static auto fromText =
            makeProperty("set-value-from-text", &ZRComboBox::setValueFromText, &ZRComboBox::getValueFromText, kOwner);
        describeLayoutProperty(built, fromText, "Set Value From Text",
                               "After a source reset or new source is set, select the item matching the current text.");
        static auto maxWidth =
            makeProperty("menu-max-width", &ZRComboBox::setMenuMaxWidthPx, &ZRComboBox::getMenuMaxWidthPx, kOwner);
        maxWidth.emptyValue = -1; // the global default
        describeLayoutProperty(built, maxWidth, "Menu Max Width",
                               "Maximum width of the dropdown menu. Empty = global default, 0 = unlimited.");
        static auto fit =
            makeProperty("menu-fit-content", &ZRComboBox::setMenuFitContentBool, &ZRComboBox::getMenuFitContentBool, kOwner);
        describeLayoutProperty(built, fit, "Menu Fit Content",
                               "Grow the menu to fit the widest seen item while open, up to the max width.");
        addDropdownItemsProperty<ZRComboBox>(built, kOwner);
        return built;
    }();
    return properties;
}

// ---- Value and text ----------------------------------------------------------------

void ZRComboBox::setValue(int row) {
    // The clamped row is compared, not the one passed in, so an out-of-range request that lands on
    // the current row sends no Changed.
    const int clamped = clampRow(row);
    if (clamped == selectedRow) return;
    selectedRow = clamped;
    onSelectedIndexChanged(true);
}

int ZRComboBox::getValue() const {
    // The const_cast is needed because getSelectedRow is not callable on a const box.
    return const_cast<ZRComboBox*>(this)->getSelectedRow();
}

void ZRComboBox::setOwnText(const qk::ImmutableString& text) {
    ZRButton::setText(text);
}

void ZRComboBox::setText(const qk::ImmutableString& text) {
    // The text is stored first and stays even when no row matches. The matching flag stops a text
    // set during a match from starting another, and passing false below means that choosing a row
    // by text sends no Changed.
    setOwnText(text);
    if (!valueFromText || matching || text.empty()) return;
    tryMatchTextToItem(text);
    onSelectedIndexChanged(false);
}

void ZRComboBox::setValueFromText(bool on) {
    valueFromText = on;
    // Sets the current text again so that it is matched at once, without waiting for the next
    // change of text or source.
    if (on) setText(getText());
}

// Looks through the top-level rows for one whose first column equals the text exactly, and takes
// the first of duplicates: with rows "A", "B", "B" the text "B" selects row 1. No match selects
// -1, but an empty text or a missing source returns before selectedRow is touched. Callers must
// run onSelectedIndexChanged themselves.
bool ZRComboBox::tryMatchTextToItem(const qk::ImmutableString& text) {
    ItemSource* source = getSource();
    if (source == nullptr || text.empty()) return false;
    const bool wasMatching = matching;
    matching = true;
    bool found = false;
    const ItemIndex root = source->getRootIndex();
    const int count = source->getNumChildren(root);
    for (int r = 0; r < count && !found; ++r) {
        if (source->getString(source->getIndexChild(r, root), 0).view() == text.view()) {
            selectedRow = r;
            found = true;
        }
    }
    if (!found) selectedRow = -1;
    // Puts back the earlier state instead of false, so that a nested call does not lift the guard
    // of an outer one.
    matching = wasMatching;
    return found;
}

void ZRComboBox::onAfterSourceChanged() {
    // The base class handles the change alone unless the text decides the row. With
    // set-value-from-text it still runs while a filter is active, and the text is matched after
    // it.
    if (!valueFromText) return DropdownSelectItemViewer::onAfterSourceChanged();
    if (getSource() == nullptr) return;
    if (filterActive && filterProxy) DropdownSelectItemViewer::onAfterSourceChanged();
    tryMatchTextToItem(getText());
    onSelectedIndexChanged(false);
}

void ZRComboBox::onAfterSourceReset() {
    // The old row number means nothing among new rows, so the text picks the row again where that
    // is wanted; otherwise the row stays and only text and layout are refreshed. Neither case
    // sends Changed.
    if (valueFromText) tryMatchTextToItem(getText());
    onSelectedIndexChanged(false);
}

PreferredSize ZRComboBox::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size = ZRButton::onCalculatePreferredContentSize(constraints);
    WidgetString& shown = getLabel().getWidgetString();
    // Row widths are measured along a horizontal line, so they cannot correct the size of a
    // vertical label.
    if (shown.isVertical()) return size;
    // A label that shows nothing has left the layout, with its spacing.
    const bool labelShown = getLabel().getVisibility() != Visibility::Gone;
    const int widest = widestRowTextWidth();
    if (widest <= 0) return size;
    // The button's size already contains the shown text, so only the difference is added: with 40
    // shown and a widest row of 100, the preferred width grows by 60. A label that is gone counted
    // for nothing, so the full row width and the spacing before the arrow are added.
    const int extra = labelShown ? widest - shown.getWidth() : widest + getLayout().getCalculatedSpacing();
    if (extra <= 0) return size;
    size.prefWidth += extra;
    // Keeps the maximum from falling below the preferred width just raised.
    size.maxWidth = std::max(size.maxWidth, size.prefWidth);
    return size;
}

// Measures each row the button could show, on every call, so the cost grows with the number of
// rows. Rows that show no text and values that are not strings are passed over; without a source
// the result is 0, which leaves the caller's size alone.
int ZRComboBox::widestRowTextWidth() {
    ItemSource* source = getSource();
    if (source == nullptr) return 0;
    // With the label's font, which a label showing no text has not taken yet.
    getLabel().setTextFont();
    const WidgetString& shown = getLabel().getWidgetString();
    const ItemIndex root = source->getRootIndex();
    int widest = 0;
    for (int row = 0, rows = source->getNumChildren(root); row < rows; ++row) {
        const ItemIndex index = source->getIndexChild(row, root);
        if ((source->getFlags(index) & kNoTextMask) != 0) continue;
        const ZRValue value = source->getValue(index, 0);
        if (value.getType() == ZRValue::String) widest = std::max(widest, shown.widthOf(value.getAsString()));
    }
    return widest;
}

// Brings text, listeners and menu into line with selectedRow, which the caller has already set.
// The order matters: a Changed handler finds the new text in place, and the menu follows last
// because the handler may close it or change the row. With invoke false everything but the event
// still happens.
void ZRComboBox::onSelectedIndexChanged(bool invoke) {
    // Every change of the rows comes through here: the widest may be another.
    invalidateLayout(3, true);
    const ItemIndex index = getSelectedIndex();
    if (autoUpdateText) {
        // The flag keeps setText from searching for a row while the text is being derived from
        // one.
        const bool matchingBefore = matching;
        matching = true;
        if (index.isValid() && (index.source->getFlags(index) & kNoTextMask) == 0) {
            const ZRValue value = index.source->getValue(index, 0);
            setOwnText(value.getType() == ZRValue::String ? value.getAsString() : qk::ImmutableString());
        } else if (!valueFromText) {
            // A text that matches no row is kept when the text decides the value, as clearing it
            // would lose what later rows are to be matched against.
            setOwnText({});
        }
        matching = matchingBefore;
    }
    // A handler of Changed may destroy this box, so no member is touched after invokeEvent until
    // the watch has been asked.
    WidgetAliveWatch self(this);
    if (invoke && !getFlag(wflag::kEventsSuspended)) {
        WidgetEvent changed(EventType::Changed, index);
        changed.value = index.isValid() ? int32_t(index.source->getID(index)) : 0;
        // With the menu open and end changes wanted, the event goes out marked as not final. The
        // mark is read back after the handlers have run, and what it says then decides whether a
        // closing event is owed.
        setChangeInProgress(changed, sendEndChange && getMenuIfOpen() != nullptr);
        invokeEvent(changed);
        if (!self) return;
        endChangePending = isChangeInProgress(changed);
    }
    // The menu is fetched only now, as a handler may have closed it. Events are suppressed so that
    // moving its selection does not come back as another change.
    if (ZRMenuWindow* open = getMenuIfOpen(); open != nullptr && open->getSelectedRowIdx() != index.row) {
        SuppressEvents quiet(*this);
        open->selectIndex(index.isValid() ? index.row : -1, true);
    }
}

void ZRComboBox::onWindowDying(ZRMenuWindow* window) {
    (void)window;
    // The rows may have shrunk while the menu was open, so the row is clamped again; a row that
    // had to move, or an owed end change, is reported. The flag is cleared before the call because
    // onSelectedIndexChanged writes it anew.
    const int value = clampRow(selectedRow);
    if (value != selectedRow || (endChangePending && sendEndChange)) {
        selectedRow = value;
        endChangePending = false;
        onSelectedIndexChanged(true);
    }
}

// ---- The dropdown ------------------------------------------------------------------

ZRMenuWindow* ZRComboBox::openWindow() {
    if (ZRMenuWindow* open = getMenuIfOpen()) return open;
    if (getSource() == nullptr) return nullptr;
    // Held to the end of the method, so that placing the selection on the current row is not taken
    // for a choice by the user.
    SuppressEvents quiet(*this);
    ZRMenuWindow* window = createWindow(this, nullptr, false);
    if (window == nullptr) return nullptr;
    WidgetSafePtrT<ZRMenuWindow> alive(window);
    // Remembered for cancelDropdown, which goes back to this row.
    if (auto* dropDown = typedCast<ZRMenuWindowDropDown>(window)) dropDown->openingRow = getSelectedRow();
    window->setNoDeselect(true);
    // Hovering moves the menu's selection, and that selection is what a press or click later
    // commits. Esc is kept from the window because onEvent handles it through cancelDropdown,
    // which also restores the row.
    window->setSelectOnHover(true);
    window->setNoCloseOnEsc(true);
    window->setIsFocusable(false);
    window->getList().setIsFocusable(true);
    onBeforeWindowShown(window);
    // The hook above and showWindow may both end the window, so the pointer is checked after each
    // before further use.
    if (!alive) return nullptr;
    const int row = getSelectedRow();
    showWindow(window, nullptr, true, row);
    if (!alive) return nullptr;
    if (row >= 0 && row < window->getNumItems()) window->selectIndex(row, true);
    return alive.get();
}

// The test that wheel, arrow keys, typing and menu picks share. Row -1 fails it, so stepping up
// from row 0 stays there and never clears the selection.
bool ZRComboBox::isSelectable(int row) {
    ItemSource* source = getSource();
    if (source == nullptr || row < 0 || row >= source->getNumChildren(source->getRootIndex())) return false;
    const uint32_t flags = source->getFlags(source->getIndexChild(row, source->getRootIndex()));
    return (flags & kNoPickMask) == 0 && (flags & kNoPickExtra) == 0;
}

// Takes the row the menu had selected when it closed. Callers close the menu first, so that the
// Changed sent from here is a final one.
void ZRComboBox::commitMenuRow(const ItemIndex& row) {
    ItemIndex input = row;
    // A filtered menu counts its own rows: its row 0 may be row 7 of the real source, and
    // selectedRow holds the latter.
    if (filterProxy && row.source == filterProxy.get()) input = filterProxy->getInputIndex(row);
    if (input.isValid() && isSelectable(input.row)) {
        // An owed end change forces the pick, since the row may already have been taken while the
        // menu was open. The flag is read and cleared before selectIndex, whose handlers can set
        // it.
        const bool force = endChangePending && sendEndChange;
        endChangePending = false;
        // A row that cannot be picked changes nothing, but an owed end change is still sent for
        // the row already set.
        selectIndex(input, force);
    } else if (endChangePending && sendEndChange) {
        endChangePending = false;
        onSelectedIndexChanged(true);
    }
    endChangePending = false;
}

// Closes the menu and returns to the row it was opened with. If it opened at row 2 and the arrows
// had moved the value to 5, the value goes back to 2 and Changed is sent. Requires an open menu,
// which onEvent checks.
void ZRComboBox::cancelDropdown() {
    ZRMenuWindow* open = getMenuIfOpen();
    auto* dropDown = typedCast<ZRMenuWindowDropDown>(open);
    // Read before die(), as the row is stored in the window.
    const int opening = dropDown != nullptr ? dropDown->openingRow : -1;
    {
        SuppressEvents quiet(*this);
        open->die();
    }
    const int row = clampRow(opening);
    if (row != selectedRow || (endChangePending && sendEndChange)) {
        selectedRow = row;
        endChangePending = false;
        onSelectedIndexChanged(true);
    }
    endChangePending = false;
}

bool ZRComboBox::onPress() {
    setCancelClick(true);
    if (ZRMenuWindow* open = getMenuIfOpen()) {
        // A press on the button with the menu open accepts the highlighted row, unlike Esc. The
        // row is copied out before the window dies.
        const ItemIndex row = open->getSelectedIndex();
        {
            SuppressEvents quiet(*this);
            open->die();
        }
        commitMenuRow(row);
        return true;
    }
    if (getSource() != nullptr) openWindow();
    return true;
}

bool ZRComboBox::onMenuClick(const WidgetEvent& event) {
    if (ZRMenuWindow* open = getMenuIfOpen()) {
        const ItemIndex row = open->getSelectedIndex();
        {
            SuppressEvents quiet(*this);
            open->die();
        }
        // Changed goes out first, from commitMenuRow, and Click follows only if the box survived
        // it. The Click carries the id and index of the row as the menu had it, even when that row
        // could not be picked.
        WidgetAliveWatch self(this);
        commitMenuRow(row);
        if (!self) return true;
        WidgetEvent click = event;
        click.value = row.isValid() ? int32_t(row.source->getID(row)) : 0;
        click.itemIndex = row;
        invokeEvent(click);
    }
    return true;
}

bool ZRComboBox::onMenuChanged(const WidgetEvent& event) {
    ZRMenuWindow* open = getMenuIfOpen();
    // Moving the pointer over rows only highlights them; other selections in the menu, such as by
    // keys, set the value at once. These are the changes that leave an end change owed.
    if (autoSetValue && open != nullptr && listIdToSelectReason(event.value) != ItemSelectReason::Hover) {
        ItemIndex row = open->getSelectedIndex();
        if (filterProxy && row.source == filterProxy.get()) row = filterProxy->getInputIndex(row);
        if (row.isValid() && isSelectable(row.row)) selectIndex(row, false);
    }
    return true;
}

// ---- Wheel, keys and typing --------------------------------------------------------

bool ZRComboBox::onWheel(const WidgetEvent& event) {
    // The horizontal delta counts only when there is no vertical one.
    const double delta = event.wheelDeltaY != 0.0f ? event.wheelDeltaY : event.wheelDeltaX;
    if (delta == 0.0) return false;
    ItemSource* source = getSource();
    if (source == nullptr || source->empty()) return false;
    ComboBoxSearchState* state = ComboBoxSearchState::current();
    if (state == nullptr) return false;
    // Small deltas add up until they reach the sensitivity. With a sensitivity of 1 and steps of
    // 0.4, the third step makes 1.2 and moves one row; the sum restarts at 0 and the extra 0.2 is
    // dropped. Steps before that are consumed too, so nothing behind the box scrolls meanwhile.
    state->wheelDelta += delta;
    if (std::abs(state->wheelDelta) + kWheelTolerance < ZRSystem::getOptions().dropdownWheelSensitivity) return true;
    const int target = getValue() + (state->wheelDelta > 0 ? 1 : -1);
    state->wheelDelta = 0;
    if (isSelectable(target)) setValue(target);
    return true;
}

void ZRComboBox::stepBy(int delta) {
    // A row that cannot be picked is not skipped: the value stays where it is.
    const int target = getValue() + delta;
    if (isSelectable(target)) setValue(target);
}

// Adds a character to the search text, or removes one, and goes to the first matching row. Returns
// false for keys that are not part of a search, so that the caller can give them another meaning.
bool ZRComboBox::updateSearch(const WidgetEvent& event) {
    ItemSource* source = getSource();
    if (source == nullptr || source->empty() || searchMode == SearchMode::None) return false;
    const bool open = getMenuIfOpen() != nullptr;
    if (searchMode == SearchMode::Menu && !open) return false;
    const bool backspace = event.type == EventType::KeyDown && event.key == Key::Backspace;
    if (event.type != EventType::KeyChar && !backspace) return false;
    ComboBoxSearchState* state = ComboBoxSearchState::current();
    if (state == nullptr) return false;
    const double now = ZRSystem::getTime();
    // Typing after a long pause starts a new search. clearedText notes that old text was dropped,
    // so that a key adding or removing nothing itself still counts as handled.
    bool clearedText = false;
    if (now - state->lastKeyTime > ZRSystem::getOptions().dropdownSearchMaxWait) {
        clearedText = !state->text.empty();
        state->text.clear();
    }
    state->lastKeyTime = now;
    if (backspace) {
        if (state->text.empty() && !clearedText) return false;
        // The last character goes whole, marks and joiners with it.
        if (!state->text.empty())
            state->text.resize(size_t(qk::grapheme::previous(state->text, int(state->text.size()))));
    } else {
        char bytes[4];
        // One character takes up to four bytes of UTF-8: U+00E9 is added as two. A character that
        // yields no bytes adds nothing.
        const int n = event.character > 0 ? qk::utf8::encode(unsigned(event.character), bytes) : 0;
        if (n <= 0 && !clearedText) return false;
        if (n > 0) state->text.append(bytes, size_t(n));
    }
    const ItemIndex match = source->findFirstMatch(state->text);
    if (!match.isValid()) {
        // After a dead end the next key starts a fresh search instead of extending text that
        // matches nothing.
        state->text.clear();
        return true;
    }
    if (match.row == getSelectedRow()) return true;
    // With the menu open only its selection is moved here; the value then follows through
    // onMenuChanged.
    if (ZRMenuWindow* menu = getMenuIfOpen()) menu->selectIndex(match, true);
    else if (isSelectable(match.row)) selectIndex(match, false);
    return true;
}

bool ZRComboBox::handleKeyEvent(const WidgetEvent& event) {
    if (event.key == Key::Tab && event.type != EventType::KeyChar) return false;
    // Comes before the target check, because with the menu open the typed keys may be aimed at its
    // list.
    if (updateSearch(event)) return true;
    if (event.type != EventType::KeyDown || event.target != this) return false;
    const bool open = getMenuIfOpen() != nullptr;
    const bool arrow = event.key == Key::Up || event.key == Key::Down;
    // Unless arrows are set to move the focus, they belong to the box even when there is nothing
    // to step through. Exactly Alt is let through, as Alt with Up or Down opens the menu below.
    if (arrow && !ZRSystem::getOptions().dropdownArrowKeysChangeFocus && event.modifierKeys != modifier::kAlt) {
        if (open || getSource() == nullptr || !autoSetValue) return true;
        stepBy(event.key == Key::Up ? -1 : 1);
        return true;
    }
    if (open) return false;
    const bool plainOpen = (event.key == Key::Enter || event.key == Key::Space) && event.modifierKeys == 0;
    const bool altOpen = arrow && event.modifierKeys == modifier::kAlt;
    // Repeats are ignored, so a key held down does not keep opening the menu.
    if ((plainOpen || altOpen) && !event.repeat) {
        openWindow();
        return true;
    }
    return false;
}

bool ZRComboBox::isMenuEvent(const WidgetEvent& event) const {
    return isInputEventFromMenu(event) || (event.target != nullptr && event.target->getID() == menuId);
}

bool ZRComboBox::onEvent(const WidgetEvent& event) {
    // Read once and still valid further down: the paths on which handleKeyEvent returns false
    // neither open nor close the menu. After ZRButton::onEvent it is only compared with null.
    ZRMenuWindow* open = getMenuIfOpen();
    const bool cancelKey = event.type == EventType::KeyDown && event.key == Key::Esc && event.modifierKeys == 0;
    if (open != nullptr && ((event.type == EventType::Shortcut && uint32_t(event.value) == uint32_t(makeZRID("close"))) ||
                            (cancelKey && isMenuEvent(event)))) {
        cancelDropdown();
        return true;
    }
    if (isKeyEvent(event.type)) {
        if (handleKeyEvent(event)) return true;
        // Keys the menu left unused stop here and do not reach the button's own key handling.
        if (event.target != nullptr && event.target->getID() == menuId) return true;
        // Keys that arrive at the button while the menu is open are passed to the list, as a copy
        // because the event is const.
        if (event.target == this && open != nullptr && event.type != EventType::KeyChar) {
            WidgetEvent copy = event;
            open->getList().invokeEvent(copy);
            return true;
        }
    } else {
        switch (event.type) {
        case EventType::MouseMove:
            if (getCapturedWidget() == this) return true;
            break;
        case EventType::Wheel:
            // Only a focused box takes the wheel, so scrolling a page with the pointer over a box
            // does not change its value.
            if (getFocusedWidget() == this) return onWheel(event);
            return false;
        case EventType::MouseDown:
            if (event.button == MouseButton::Left && (event.target == this || isAncestorOf(event.target))) return onPress();
            break;
        case EventType::Click:
            if (event.target != nullptr && event.target->getID() == menuId) return onMenuClick(event);
            break;
        case EventType::Changed:
            if (open != nullptr && event.target == open) return onMenuChanged(event);
            break;
        default: break;
        }
    }
    if (ZRButton::onEvent(event)) return true;
    // Pointer events from the open menu end here and do not travel on to the box's parents.
    return isPointerEvent(event.type) && open != nullptr && isMenuEvent(event);
}

// Settings and items are read before the button's own attributes, so a text or value set by the
// base class already finds the rows. Missing attributes keep their present values, and so does an
// unknown search mode.
void ZRComboBox::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    if (node != nullptr) {
        Logger& logger = info.logger != nullptr ? *info.logger : ZRSystem::getLogger();
        autoSetValue = node->getValueBool("autoset-value", autoSetValue, logger);
        if (ZRNode* search = node->getNodeInternal("search")) {
            const std::string_view mode = search->getValue().getAsString().view();
            if (mode == "none") searchMode = SearchMode::None;
            else if (mode == "menu") searchMode = SearchMode::Menu;
            else if (mode == "always") searchMode = SearchMode::Always;
        }
        sendEndChange = node->getValueBool("send-end-change", sendEndChange, logger);
        autoUpdateText = node->getValueBool("update-text", autoUpdateText, logger);
        if (node->getNodeInternal("set-value-from-text") != nullptr)
            setValueFromText(node->getValueBool("set-value-from-text", valueFromText, logger));
        if (ZRNode* width = node->getNodeInternal("menu-max-width"); width != nullptr && !width->getValue().getAsString().empty())
            menuMaxWidth = dimConv().scaleInt(node->getValueInt("menu-max-width", 0, logger));
        if (node->getNodeInternal("menu-fit-content") != nullptr)
            menuFitContent = node->getValueBool("menu-fit-content", true, logger) ? 1 : 0;
        inflateItems(info);
    }
    ZRButton::onInflate(info);
    if (ZRNode* arrowNode = node != nullptr ? node->getNodeInternal("arrow") : nullptr) {
        InflateInfo arrowInfo = info;
        arrowInfo.node = arrowNode;
        arrowInfo.target = nullptr;
        // Calls the widget's version directly, so the icon's own override does not run for this
        // node.
        arrow.ZRWidget::onInflate(arrowInfo);
    }
}

} // namespace zr
