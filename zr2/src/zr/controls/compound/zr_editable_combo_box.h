#pragma once

#include "zr/controls/menu/dropdown_select_item_viewer.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"
#include "zr/text/zr_edit_field.h"

namespace zr {

class ZRMenuWindowDropDown;

// The arrow button of an editable combo box. It answers presses on a
// square strip at its parent's right end, at least as wide as the field is
// high, so a press anywhere on the field's right edge opens the list.
class ZREditableComboBoxButton : public ZRButton {
    ZR_TYPED_OBJECT(ZREditableComboBoxButton, ZRButton)

public:
    std::string_view cssTypeName() const override { return "ZREditableComboBoxButton"; }
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
};

// A one-line text field with a dropdown list that the typed text filters.
// The user may type anything or take a list item; commits are Changed
// events whose value is the ZRID "list" or "text" by where the value came
// from ("unknown" for text set while unfocused, 0 for the final change when
// the list closes). The keyboard focus stays in the field while the list is
// open; Up, Down and the page keys move the list's selection. UI thread only.
class ZREditableComboBox : public ZREditField, public DropdownSelectItemViewer {
    ZR_TYPED_OBJECT(ZREditableComboBox, ZREditField)

public:
    static constexpr ZRID kMenuId = makeZRID("editable_combobox_dropdown_menu");
    static constexpr ZRID kListRef = makeZRID("list");
    static constexpr ZRID kTextRef = makeZRID("text");
    static constexpr ZRID kUnknownRef = makeZRID("unknown");

    ZREditableComboBox();
    ~ZREditableComboBox() override;

    std::string_view cssTypeName() const override { return "ZREditableComboBox"; }
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    ZRValue::Type getSyncType() const override { return ZRValue::String; }

    // The selected row, -1 for none; an out-of-range row selects none.
    void setValue(int row) override;
    int getValue() const override;

    // Opens the filtered list; the open or new menu, null without source.
    ZRMenuWindow* openWindow();
    // Takes the list's current item (or the typed text) as the value;
    // ignored while the list is closed.
    void clickCommit(bool byKey);

    void setAutoSetText(bool on) { autoSetText = on; }
    bool getAutoSetText() const { return autoSetText; }
    void setAutoDropDown(bool on) { autoDropDown = on; }
    bool getAutoDropDown() const { return autoDropDown; }
    void setFilterOnOpen(bool on) { filterOnOpen = on; }
    bool getFilterOnOpen() const { return filterOnOpen; }
    void setLimitTextToList(bool on) { limitTextToList = on; }
    bool getLimitTextToList() const { return limitTextToList; }
    void setSendEndChangeEvent(bool on) { sendEndChange = on; }
    bool getSendEndChangeEvent() const { return sendEndChange; }

    ZREditableComboBoxButton& getButton() { return button; }
    ZRIcon& getArrow() { return arrow; }

    bool onEvent(const WidgetEvent& event) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onInflate(const InflateInfo& info) override;

    void onSelectedIndexChanged(bool invoke) override;
    void onWindowDying(ZRMenuWindow* window) override;

private:
    bool handleKeyDown(const WidgetEvent& event, bool& taken);
    bool handleKeyChar(const WidgetEvent& event);
    void toggleDropdown();
    bool handleChanged(const WidgetEvent& event);
    void onListSelectionMoved(ZRMenuWindow* menu);
    void onTextEdited();
    void windowSetFilter();
    void cancelDropdown();
    // Sends Changed with the reference; false when the widget died meanwhile.
    bool sendChange(ZRID reference, bool inProgress);
    // The opening values the list keeps, or -1 and empty without one.
    ZRMenuWindowDropDown* dropDown() const;
    int toSourceRow(const ItemIndex& index);

    ZREditableComboBoxButton button;
    ZRIcon arrow;
    bool autoDropDown = true;
    bool filterOnOpen = false;
    bool autoSetText = false;
    bool sendEndChange = true;
    bool limitTextToList = false;
    bool endChangePending = false;
    bool fromList = false;
    bool ownEventRunning = false;
};

} // namespace zr
