/*
 * Joins an edit field with a drop-down list that filters as the user types. Focus stays in the
 * field: typing refilters the list through onTextEdited, and list keys are forwarded to the open
 * list. The window records the row and text it opened with, which clickCommit, cancelDropdown and
 * onWindowDying compare against to decide whether a change is reported. fromList tells whether the
 * list or the typing acted last, and endChangePending that an in-progress change still needs its
 * final event. Internal updates run under SuppressEvents, and sendChange sends the events meant
 * for the outside.
 */
#include "zr/controls/compound/zr_editable_combo_box.h"

#include "zr/controls/menu/change_progress.h"
#include "zr/controls/menu/dropdown_items_property.h"
#include "zr/controls/menu/suppress_events.h"
#include "zr/controls/menu/zr_menu_window_drop_down.h"
#include "zr/layout/layout_properties.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_context_state.h"

#include <algorithm>

namespace zr {

namespace {

constexpr FocusReason kPointerFocusReason = 2;

// An inner widget that a resource block of its name configures.
class MemberTarget : public InflateTargetBase {
public:
    using Getter = ZRWidget& (*)(ZREditableComboBox&);
    MemberTarget(std::string_view name, Getter get) : InflateTargetBase(name, name, {}, {}, false), get(get) {}
    // The cast yields null for a widget of another class, so the block then has no target.
    ZRWidget* getTarget(ZRWidget* widget) const override {
        auto* box = widget != nullptr ? typedCast<ZREditableComboBox>(widget) : nullptr;
        return box != nullptr ? &get(*box) : nullptr;
    }

private:
    Getter get;
};

// Left, Right, Home and End are not among them, so they keep moving the caret in the field.
bool isListKey(Key key) {
    return key == Key::Up || key == Key::Down || key == Key::PageUp || key == Key::PageDown;
}

} // namespace

// ---- The arrow button --------------------------------------------------------------

HitStatus ZREditableComboBoxButton::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    if (getIgnoreInput() || hasState(WidgetState::Disabled) || isDying() ||
        getVisibility() != Visibility::Visible || !(getOpacity() > 0))
        return HitStatus::None;
    const ZRWidget* parent = getParent();
    if (parent == nullptr) return ZRButton::getHitStatus(point, touch);
    const ZRWidget* grand = parent->getParent();
    const qk::RectT<int>& own = getRect();
    const int parentW = parent->getRect().w, parentH = parent->getRect().h;
    // The clickable area is a strip at the parent's right end, not the button's own rectangle.
    // With a parent 200 wide, a button 20 wide and a grandparent 30 high, the strip is 30 and x
    // from 170 to 199 hits.
    const int strip = std::max(own.w, grand != nullptr ? grand->getRect().h : parentH);
    // In the parent's coordinates.
    const int x = point.x + own.x, y = point.y + own.y;
    if (y < 0 || y >= parentH || x < parentW - strip || x >= parentW) return HitStatus::None;
    return getNoInputToChildren() ? HitStatus::HitNoChildren : HitStatus::Hit;
}

// ---- Construction ------------------------------------------------------------------

ZREditableComboBox::ZREditableComboBox() {
    setIsFocusable(true);
    setFocusSelectAll(false);
    menuId = kMenuId;
    selectedRow = -1;
    button.setGravity(Gravity::Right);
    // Pressing the arrow must not take the focus from the text.
    button.setIsFocusable(false);
    arrow.addCSSClass(makeZRID("arrow"));
    arrow.setGravity(Gravity::All);
    // Without this the arrow image could become the event target, and onEvent compares the target
    // with the button itself.
    arrow.setIgnoreInput(true);
    button.getLayout().addChildRelative(&arrow, WidgetZRel::Before, nullptr);
    contentRoot.addChildRelative(&button, WidgetZRel::Before, nullptr);
    setFilterActive(true);
}

ZREditableComboBox::~ZREditableComboBox() {
    // Both widgets are members, destroyed before the base class part, so they are detached first
    // while their parents still exist.
    if (ZRWidget* parent = arrow.getParent()) parent->removeChild(&arrow);
    if (ZRWidget* parent = button.getParent()) parent->removeChild(&button);
}

WidgetTypeProperties& ZREditableComboBox::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZREditableComboBox";
        using B = ZREditableComboBox;
        WidgetTypeProperties built(ZREditField::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Text;
        static auto autoSet = makeProperty("autoset-text", &B::setAutoSetText, &B::getAutoSetText, kOwner);
        describeLayoutProperty(built, autoSet, "Auto Set Text", "Update text when a new item is selected.");
        static auto autoDrop = makeProperty("auto-dropdown", &B::setAutoDropDown, &B::getAutoDropDown, kOwner);
        describeLayoutProperty(built, autoDrop, "Auto Dropdown", "Open the dropdown automatically when focused.");
        static auto filter = makeProperty("filter-on-open", &B::setFilterOnOpen, &B::getFilterOnOpen, kOwner);
        describeLayoutProperty(built, filter, "Filter On Open", "Filter the list when opened.");
        static auto limit = makeProperty("limit-to-list", &B::setLimitTextToList, &B::getLimitTextToList, kOwner);
        describeLayoutProperty(built, limit, "Limit To List", "Restrict text input to items in the list.");
        static auto endChange =
            makeProperty("send-end-change", &B::setSendEndChangeEvent, &B::getSendEndChangeEvent, kOwner);
        describeLayoutProperty(built, endChange, "Send End Change Event",
                               "Send a final change event after the menu is closed.");
        addDropdownItemsProperty<B>(built, kOwner);
        static MemberTarget buttonTarget("button", [](B& box) -> ZRWidget& { return box.getButton(); });
        static MemberTarget arrowTarget("arrow", [](B& box) -> ZRWidget& { return box.getArrow(); });
        built.add(buttonTarget);
        built.add(arrowTarget);
        return built;
    }();
    return properties;
}

// ---- Value -------------------------------------------------------------------------

void ZREditableComboBox::setValue(int row) {
    const int clamped = clampRow(row);
    // A row that clamps to the current one changes neither the text nor sends an event.
    if (clamped == selectedRow) return;
    selectedRow = clamped;
    onSelectedIndexChanged(true);
}

int ZREditableComboBox::getValue() const {
    return const_cast<ZREditableComboBox*>(this)->getSelectedRow();
}

int ZREditableComboBox::toSourceRow(const ItemIndex& index) {
    ItemIndex input = index;
    // A row of the filtered list is not a row of the source: if the filter leaves source rows 3
    // and 7, its row 1 maps back to 7. An invalid index becomes -1, no selection.
    if (filterProxy && index.source == filterProxy.get()) input = filterProxy->mapToInputIndex(index);
    return input.isValid() && getSource() != nullptr ? clampRow(input.row) : -1;
}

void ZREditableComboBox::onSelectedIndexChanged(bool invoke) {
    // Read before the guard below, so it tells whether the caller had suspended events.
    // clickCommit and onListSelectionMoved rely on this: they pass true under their own guard and
    // send the event themselves.
    const bool wasSuppressed = getFlag(wflag::kEventsSuspended);
    {
        SuppressEvents quiet(*this);
        const ItemIndex index = getSelectedIndex();
        setText(index.isValid() ? index.source->getString(index, 0) : qk::ImmutableString(), CaretPosEnd);
    }
    if (!invoke || wasSuppressed) return;
    const bool inProgress = sendEndChange && getMenuIfOpen() != nullptr;
    // A handler may destroy the box; sendChange then returns false and the member must not be
    // written.
    if (sendChange(0, inProgress)) endChangePending = inProgress;
}

bool ZREditableComboBox::sendChange(ZRID reference, bool inProgress) {
    WidgetEvent changed(EventType::Changed);
    changed.value = int32_t(reference);
    setChangeInProgress(changed, inProgress);
    WidgetAliveWatch self(this);
    // While the flag is set, handleChanged does not mistake this event for an edit or a list move.
    // The old value is put back, so a nested event does not clear it for the outer one.
    const bool wasRunning = ownEventRunning;
    ownEventRunning = true;
    invokeEvent(changed);
    if (!self) return false;
    ownEventRunning = wasRunning;
    return true;
}

ZRMenuWindowDropDown* ZREditableComboBox::dropDown() const {
    return typedCast<ZRMenuWindowDropDown>(getMenuIfOpen());
}

// ---- Opening, committing, cancelling -------------------------------------------------

ZRMenuWindow* ZREditableComboBox::openWindow() {
    if (getSource() == nullptr) return nullptr;
    if (ZRMenuWindow* open = getMenuIfOpen()) return open;
    FocusChangeBlocker focusBlock;
    SuppressEvents quiet(*this);
    // Set before the window is created, so the list starts out with the rows that pass the filter.
    setFilterString(filterOnOpen ? getText() : qk::ImmutableString());
    ZRMenuWindow* window = createWindow(this, nullptr, false);
    if (window == nullptr) return nullptr;
    WidgetSafePtrT<ZRMenuWindow> alive(window);
    if (auto* drop = typedCast<ZRMenuWindowDropDown>(window)) {
        // The state before any edit made in this window, used for cancelling and for telling
        // whether anything changed.
        drop->openingRow = getSelectedRow();
        drop->openingText = getText();
    }
    window->setSelectOnHover(false);
    window->setNoDeselect(limitTextToList);
    window->setNoCloseOnEsc(true);
    // Window and list stay unfocusable so that the keys keep arriving at the field, which passes
    // the list keys on.
    window->setIsFocusable(false);
    window->getList().setIsFocusable(false);
    onBeforeWindowShown(window);
    // The hook above and showWindow can both run code that destroys the window, so it is checked
    // after each.
    if (!alive) return nullptr;
    showWindow(window, nullptr, false, limitTextToList ? getSelectedRow() : -1);
    if (!alive) return nullptr;
    if (limitTextToList) {
        const ItemIndex selected = getSelectedIndex();
        const ItemIndex mapped =
            selected.isValid() && filterProxy ? filterProxy->mapFromInputIndex(selected) : ItemIndex::kInvalidIndex;
        // With a limited text the list opens with a row selected: the current one mapped into the
        // filter, or the first if there is none or the list opens filtered. The test below covers
        // an empty list, where even row 0 does not exist.
        const int row = !mapped.isValid() || filterOnOpen ? 0 : mapped.row;
        if (row < window->getNumItems()) window->selectIndex(row, true);
    }
    return alive.get();
}

// Refilters for the typed text. When the text is limited to the list, the first match is selected,
// so Enter has a row to commit; otherwise no row is preselected and free text can stand. The guard
// keeps that selection from being handled as a move by the user.
void ZREditableComboBox::windowSetFilter() {
    SuppressEvents quiet(*this);
    setFilterString(getText());
    ZRMenuWindow* open = getMenuIfOpen();
    if (!limitTextToList || open == nullptr || open->getNumItems() == 0) return;
    open->getList().validateList();
    open->selectIndex(0, true);
}

void ZREditableComboBox::clickCommit(bool byKey) {
    ZRMenuWindow* open = getMenuIfOpen();
    if (open == nullptr) return;
    WidgetAliveWatch self(this);
    ZRMenuWindowDropDown* drop = dropDown();
    // Opening state and selection are copied out now, because the window is gone after die().
    const int openingRow = drop != nullptr ? drop->openingRow : -1;
    const qk::ImmutableString openingText = drop != nullptr ? drop->openingText : qk::ImmutableString();
    ItemIndex index = open->getSelectedIndex();
    {
        // onWindowDying returns at once while events are suspended, so the commit is not reported
        // twice.
        SuppressEvents quiet(*this);
        open->die();
    }
    if (!self) return;
    if (!index.isValid()) index = getSelectedIndex();
    // A click is a pick from the list. With Enter, fromList is true only if the list selection
    // moved after the last typing.
    if (!byKey) fromList = true;
    if (!fromList && limitTextToList) {
        // Only list items may be committed: an empty text clears the value.
        if (getText().empty()) selectedRow = -1;
        else fromList = true;
    }
    if (fromList) {
        selectedRow = toSourceRow(index);
        // Takes over the row's text but holds back the event, which is sent at the end with its
        // reference.
        SuppressEvents quiet(*this);
        onSelectedIndexChanged(true);
    }
    bool report = sendEndChange && endChangePending;
    if (!report) {
        const int row = getSelectedRow();
        // Opened on row 2 and committed on row 2 with the same text, nothing is sent unless a
        // final event is still owed; committing row 5 is reported.
        const bool sameRow = row >= 0 ? row == openingRow : openingRow == -1;
        report = !(sameRow && getText().view() == openingText.view());
    }
    // The flags are reset before the event goes out, since a handler may open the list again or
    // destroy the box.
    const bool wasFromList = fromList;
    endChangePending = false;
    fromList = false;
    if (report) sendChange(wasFromList ? kListRef : kTextRef, false);
}

void ZREditableComboBox::cancelDropdown() {
    ZRMenuWindowDropDown* drop = dropDown();
    bool changed = endChangePending;
    // Only in these two modes are the row and text put back. Otherwise typed text stays and
    // cancelling just closes the list.
    if (limitTextToList || autoSetText) {
        const int openingRow = drop != nullptr ? drop->openingRow : -1;
        const qk::ImmutableString openingText = drop != nullptr ? drop->openingText : qk::ImmutableString();
        const int before = getSelectedRow();
        const bool textDiffers = getText().view() != openingText.view();
        // Compared before the values are put back; afterwards there would be no difference to
        // find.
        changed = changed || before != clampRow(openingRow) || textDiffers;
        SuppressEvents quiet(*this);
        selectedRow = clampRow(openingRow);
        // Back to what the user had, past the undo history.
        edit->setText(openingText, CaretPosEnd);
    }
    if (changed && !sendChange(kTextRef, false)) return;
    endChangePending = false;
    fromList = false;
    if (ZRMenuWindow* open = getMenuIfOpen()) {
        // The change was already reported above, so onWindowDying has to stay silent.
        SuppressEvents quiet(*this);
        open->close();
    }
}

void ZREditableComboBox::toggleDropdown() {
    SuppressEvents quiet(*this);
    if (ZRMenuWindow* open = getMenuIfOpen()) open->close();
    else openWindow();
}

// Sends the final event when the window goes away without a commit or cancel, which suspend events
// themselves. With sendEndChange it goes out only if an in-progress change is pending. With
// neither sendEndChange nor autoSetText, the opening state decides: the row counts if the text is
// limited to the list, else the text.
void ZREditableComboBox::onWindowDying(ZRMenuWindow* window) {
    if (getFlag(wflag::kEventsSuspended)) return;
    if (sendEndChange && !endChangePending) return;
    if (!sendEndChange && !autoSetText) {
        auto* drop = typedCast<ZRMenuWindowDropDown>(window);
        const int openingRow = drop != nullptr ? drop->openingRow : -1;
        const qk::ImmutableString openingText = drop != nullptr ? drop->openingText : qk::ImmutableString();
        const bool unchanged = limitTextToList ? getSelectedRow() == clampRow(openingRow)
                                               : getText().view() == openingText.view();
        if (unchanged) return;
    }
    endChangePending = false;
    sendChange(0, false);
}

// ---- Changes -----------------------------------------------------------------------

void ZREditableComboBox::onListSelectionMoved(ZRMenuWindow* menu) {
    // Remembered even without autoSetText, so that Enter later commits the row and not the typed
    // text.
    fromList = true;
    if (!autoSetText) return;
    // The row must be set first, because onSelectedIndexChanged takes the text from the current
    // selection.
    selectedRow = toSourceRow(menu->getSelectedIndex());
    {
        SuppressEvents quiet(*this);
        onSelectedIndexChanged(true);
        if (getFocusSelectAll()) {
            edit->selectionSelectAll();
            edit->caretPlace(CaretPosEnd);
        }
    }
    if (sendChange(kListRef, sendEndChange)) endChangePending = sendEndChange;
}

void ZREditableComboBox::onTextEdited() {
    // Without focus the text was not typed, so no list opens. The change is passed on as final,
    // except when the text is limited to the list.
    if (!isFocused()) {
        endChangePending = false;
        fromList = false;
        if (!limitTextToList) sendChange(kUnknownRef, false);
        return;
    }
    WidgetAliveWatch self(this);
    if (getMenuIfOpen() != nullptr) {
        windowSetFilter();
        if (ZRMenuWindow* still = getMenuIfOpen()) still->updateRect(false);
    } else {
        openWindow();
    }
    if (!self) return;
    // Typing overrides an earlier move in the list, so Enter now commits the text.
    fromList = false;
    if (!limitTextToList) {
        const bool inProgress = sendEndChange && getMenuIfOpen() != nullptr;
        if (!sendChange(kTextRef, inProgress)) return;
        endChangePending = inProgress;
    }
    if (ZRMenuWindowDropDown* drop = autoSetText ? dropDown() : nullptr) {
        // Cancelling keeps what was typed.
        drop->openingText = getText();
        drop->openingRow = getSelectedRow();
    }
}

bool ZREditableComboBox::handleChanged(const WidgetEvent& event) {
    // Events sent by sendChange are left to the normal handling, or they would be treated as
    // typing and open the list.
    if (ownEventRunning) return false;
    ZRMenuWindow* open = getMenuIfOpen();
    if (open != nullptr && event.target == open) {
        onListSelectionMoved(open);
        return true;
    }
    if (event.target != this) return false;
    onTextEdited();
    return true;
}

// ---- Keys and events ---------------------------------------------------------------

bool ZREditableComboBox::handleKeyDown(const WidgetEvent& event, bool& taken) {
    ZRMenuWindow* open = getMenuIfOpen();
    if (isListKey(event.key)) {
        if (open == nullptr) return false;
        WidgetEvent copy = event;
        taken = open->getList().invokeEvent(copy);
        return true;
    }
    if (event.key == Key::Backspace || event.key == Key::Delete) {
        // The list opens before the field deletes, so the window records the text as it was before
        // the edit. Returning false lets the deletion happen.
        if (open == nullptr) openWindow();
        return false;
    }
    if (event.key == Key::Enter && event.modifierKeys == 0) {
        if (open != nullptr) clickCommit(true);
        else openWindow();
        taken = true;
        return true;
    }
    return false;
}

bool ZREditableComboBox::handleKeyChar(const WidgetEvent& event) {
    // Opened before the character is inserted, for the same reason as with Backspace: the recorded
    // text is the one before typing.
    openWindow();
    // The character lands in a list that appears in its final state.
    AnimationBlocker settle(true);
    return ZREditField::onEvent(event);
}

bool ZREditableComboBox::onEvent(const WidgetEvent& event) {
    switch (event.type) {
    case EventType::Click:
        // Clicks in the menu are recognized by its ID and consumed even if the list has closed
        // meanwhile.
        if (event.target != nullptr && event.target->getID() == menuId) {
            if (getMenuIfOpen() != nullptr) clickCommit(false);
            return true;
        }
        if (event.target == &button) {
            toggleDropdown();
            return true;
        }
        break;
    case EventType::Changed:
        if (handleChanged(event)) return true;
        break;
    case EventType::KeyDown:
        if (event.target == this) {
            bool taken = false;
            if (handleKeyDown(event, taken)) return taken;
        }
        break;
    case EventType::KeyChar:
        // With the list already open, a character takes the normal path into the edit field and
        // refilters through the Changed event.
        if (event.target == this && getMenuIfOpen() == nullptr) return handleKeyChar(event);
        break;
    case EventType::Shortcut:
        if (getMenuIfOpen() != nullptr && uint32_t(event.value) == uint32_t(makeZRID("close"))) {
            cancelDropdown();
            return true;
        }
        break;
    default: break;
    }
    WidgetAliveWatch self(this);
    if (ZREditField::onEvent(event)) return true;
    // The box is gone, so the event counts as handled and no member is read.
    if (!self) return true;
    // Key and pointer events coming from the menu count as handled even if the field had no use
    // for them.
    return (isKeyEvent(event.type) || isPointerEvent(event.type)) && isInputEventFromMenu(event);
}

void ZREditableComboBox::onFocusChanged(bool focused, FocusReason reason) {
    ZREditField::onFocusChanged(focused, reason);
    // Only focus gained by the pointer opens the list, not focus given by keyboard or code.
    if (!focused || reason != kPointerFocusReason || !autoDropDown || getSource() == nullptr) return;
    // The press that focused the field must not close the list again when
    // it lands on the arrow button.
    if (getCapturedWidget() == &button) setCancelClick(true);
    openWindow();
}

void ZREditableComboBox::onInflate(const InflateInfo& info) {
    ZRNode* node = info.node;
    inflateItems(info);
    ZREditField::onInflate(info);
    if (node == nullptr) return;
    Logger& logger = info.logger != nullptr ? *info.logger : ZRSystem::getLogger();
    // The current value serves as the default, so an attribute that is absent leaves the setting
    // alone.
    autoSetText = node->getValueBool("autoset-text", autoSetText, logger);
    autoDropDown = node->getValueBool("auto-dropdown", autoDropDown, logger);
    filterOnOpen = node->getValueBool("filter-on-open", filterOnOpen, logger);
    limitTextToList = node->getValueBool("limit-to-list", limitTextToList, logger);
    sendEndChange = node->getValueBool("send-end-change", sendEndChange, logger);
    const qk::ImmutableString width = node->getValueString("menu-max-width", {}, logger);
    if (!width.empty()) setMenuMaxWidth(dimConv().getPxFromString(width.view(), menuMaxWidth));
    if (node->getNodeInternal("menu-fit-content") != nullptr)
        setMenuFitContent(node->getValueBool("menu-fit-content", true, logger) ? 1 : 0);
    if (ZRNode* buttonNode = node->getNodeInternal("button")) {
        InflateInfo inner = info;
        inner.node = buttonNode;
        // The copied info still names the target of the outer widget, so it is cleared before the
        // inner one is inflated.
        inner.target = nullptr;
        button.onInflate(inner);
    }
    if (ZRNode* arrowNode = node->getNodeInternal("arrow")) {
        InflateInfo inner = info;
        inner.node = arrowNode;
        inner.target = nullptr;
        // The qualified call runs only the ZRWidget part and skips any override in the arrow's own
        // class.
        arrow.ZRWidget::onInflate(inner);
    }
}

} // namespace zr
