#pragma once

#include "zr/controls/menu/dropdown_select_item_viewer.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"
#include "zr/resource/property/enum_info.h"

namespace zr {

// When typing searches the rows: never, while the dropdown is open, always.
enum class SearchMode : int32_t { None = 0, Menu = 1, Always = 2 };

template <> struct EnumInfoDef<SearchMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "none"}, {0, 1, "menu"}, {0, 2, "always"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

// A button showing the selected row's text and an arrow; its dropdown
// changes the row, and so do the arrow keys, the wheel and typing the start
// of a row's text. The value is the selected row (-1 none); changes are
// reported by Changed with the item's id in the event value.
class ZRComboBox : public ZRButton, public DropdownSelectItemViewer {
    ZR_TYPED_OBJECT(ZRComboBox, ZRButton)

public:
    ZRComboBox();
    ~ZRComboBox() override;

    std::string_view cssTypeName() const override { return "ZRComboBox"; }
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }

    void setValue(int row) override;
    int getValue() const override;
    void setText(const qk::ImmutableString& text) override;
    void setValueFromText(bool on);
    bool getValueFromText() const { return valueFromText; }
    void setAutoUpdateText(bool on) { autoUpdateText = on; }
    bool getAutoUpdateText() const { return autoUpdateText; }
    void setAutoSetValue(bool on) { autoSetValue = on; }
    bool getAutoSetValue() const { return autoSetValue; }
    void setSearchMode(SearchMode mode) { searchMode = mode; }
    SearchMode getSearchMode() const { return searchMode; }
    void setSendEndChangeEvent(bool on) { sendEndChange = on; }
    bool getSendEndChangeEvent() const { return sendEndChange; }
    void setMenuMaxWidthPx(int px) { menuMaxWidth = px; }
    int getMenuMaxWidthPx() const { return menuMaxWidth; }
    void setMenuFitContentBool(bool on) { menuFitContent = on ? 1 : 0; }
    bool getMenuFitContentBool() const { return getMenuFitContentWidth(); }
    ZRMenuWindow* openWindow();
    ZRIcon& getArrow() { return arrow; }

    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;
    // As wide as the widest row whatever row is chosen, so that a box with
    // no width of its own shows every row whole and keeps its width.
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    void onSelectedIndexChanged(bool invoke) override;
    void onWindowDying(ZRMenuWindow* window) override;
    void onAfterSourceChanged() override;
    void onAfterSourceReset() override;

private:
    bool handleKeyEvent(const WidgetEvent& event);
    bool updateSearch(const WidgetEvent& event);
    bool onWheel(const WidgetEvent& event);
    bool onPress();
    bool onMenuClick(const WidgetEvent& event);
    bool onMenuChanged(const WidgetEvent& event);
    void cancelDropdown();
    void commitMenuRow(const ItemIndex& row);
    bool isSelectable(int row);
    void stepBy(int delta);
    bool tryMatchTextToItem(const qk::ImmutableString& text);
    void setOwnText(const qk::ImmutableString& text);
    bool isMenuEvent(const WidgetEvent& event) const;
    int widestRowTextWidth();

    ZRIcon arrow;
    SearchMode searchMode = SearchMode::Menu;
    bool autoSetValue = true;
    bool endChangePending = false;
    bool sendEndChange = true;
    bool autoUpdateText = true;
    bool valueFromText = false;
    bool matching = false;
};

} // namespace zr
