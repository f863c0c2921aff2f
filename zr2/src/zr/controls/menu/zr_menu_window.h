/*
 * Keeps a popup's rows in one embedded list and answers questions about them from it: selected
 * row, row count, source and selection mode are read from the list rather than copied into the
 * menu. A sub-menu is a further window of the same type, reached through subMenu. For the pointer,
 * onHoverCandidate decides whether a widget behind the menu may light up, and
 * takeHoverFromWidgetBehind puts the same question about the widget hovered already. The width,
 * gap and Escape setters only store their setting.
 */
#pragma once

#include "zr/containers/zr_popup_window.h"
#include "zr/controls/menu/show_menu_params.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/model/safe_index.h"
#include "zr/runtime/message_handler.h"

namespace zr {

// Only pointers to it appear here, so its full header is needed just where the type is cast to, as
// in the hover code.
class ZRMenuButton;

// The popup menu: the rows of an item source in a list, sub-menus for rows
// with children (opened by hovering a while, Return or Right), keyboard
// moves, and the chosen row reported to the target as a Click carrying its
// item index. Created with new; deletes itself when it closes.
class ZRMenuWindow : public ZRPopupWindow, public MessageHandler {
    ZR_TYPED_OBJECT(ZRMenuWindow, ZRPopupWindow)

public:
    ZRMenuWindow(ZRWidget* target, ZRID id, PopupWindowOptions options);
    ~ZRMenuWindow() override;

    std::string_view cssTypeName() const override { return "ZRMenuWindow"; }

    virtual bool show(const ShowMenuParams& params);
    virtual void setSource(ItemSource* source, const ItemIndex& root);
    virtual ItemSource* getSource() const { return list.getSource(); }
    virtual bool menuIsEventDestinationFor(const ZRWidget* w) const;
    void onMessageReceived(Message* message) override;
    virtual ZRMenuWindow* onCreateSubMenuWindow(ZRWidget* target, ZRID id);

    void selectIndex(int row, bool scrollIntoView);
    void selectIndex(const ItemIndex& index, bool scrollIntoView);
    void selectIndex(const ItemIndex& index, ItemSelectReason reason, bool scrollIntoView);
    ItemIndex getSelectedIndex() { return list.getCurrentIndex(); }
    qk::ImmutableString getSelectedItemText();
    ZRID getSelectedID();
    int getSelectedRowIdx() const { return list.getValue(); }
    int getNumItems() { return list.getNumRows(); }
    // Null while no sub-menu is held. Since a menu deletes itself on closing, don't keep the plain
    // pointer beyond the sub-menu's life.
    ZRMenuWindow* getSubMenuWindow() const { return subMenu.get(); }
    ZRMenuWindow* getPrecedingMenuWindow() const;
    ZRMenuWindow* getFirstMenuWindow();
    // Hands out the list itself, so a change made through it is at once what getSelectedRowIdx,
    // getNumItems and getNoDeselect report.
    ZRListViewVirtual& getList() { return list; }

    void setSelectOnHover(bool on) { list.setSelectOnHover(on); }
    bool getSelectOnHover() const { return list.getSelectOnHover(); }
    void setArrowKeysCycle(bool on) { list.setArrowKeysCycle(on); }
    bool getArrowKeysCycle() const { return list.getArrowKeysCycle(); }
    void setListClickByKey(bool on) { list.setClickByKey(on); }
    bool getListClickByKey() const { return list.getClickByKey(); }
    void setNoDeselect(bool on);
    // Derived from the list's selection mode and not from a flag of its own, so setting another
    // mode directly on the list makes this false.
    bool getNoDeselect() const { return list.getSelectMode() == ItemSelectMode::SingleNoDeselect; }
    void setNoCloseOnEsc(bool on) { noCloseOnEsc = on; }
    bool getNoCloseOnEsc() const { return noCloseOnEsc; }
    void setFitContentWidth(bool on) { fitContentWidth = on; }
    // The gap between this menu and its sub-menus, in design units (every
    // sub-menu passes it on); negative leaves the placement's own.
    void setSubMenuGap(int32_t designUnits) { subMenuOffset = designUnits; }
    // May return a negative number, which means that no gap was set; test for it before using the
    // result as a distance.
    int32_t getSubMenuGap() const { return subMenuOffset; }

    bool isFromSameMenu(const ZRWidget* w) const;
    bool isChildOfTarget(const ZRWidget* w) const;
    bool isTargetCaptured() const;
    // Clears the hover of the widget under the pointer when the menu takes it.
    void takeHoverFromWidgetBehind();

    void openSubMenu(bool selectFirst);
    void closeSubMenu();
    void toggleSubMenu(bool selectFirst);
    void openSubMenuDelayed();
    void closeSubMenuDelayed();

    void updateFitContentWidth();

    void updateRect(bool animate) override;
    bool shouldForwardInputToTarget() override;
    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onDie() override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    // The menu's widget value is the list's row, the same number getSelectedRowIdx returns; it
    // goes straight to the list and not through selectIndex.
    void setValue(int row) override { list.setValue(row); }
    int getValue() const override { return list.getValue(); }
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;
    void onResized(qk::Vec2T<int> oldSize) override;

protected:
    bool onEventClick(const WidgetEvent& event);
    bool onEventChanged(const WidgetEvent& event);
    bool onEventKeyDown(const WidgetEvent& event);
    bool onEventKeyPressed(const WidgetEvent& event);
    void onWidgetFocusChanged(ZRWidget* w, bool focused, FocusReason reason) override;
    void onWidgetInvokeEvent(ZRWidget* w, const WidgetEvent& event, bool& handled) override;
    void onWidgetDelete(ZRWidget* w) override;
    void onWidgetDying(ZRWidget* w, bool& veto) override;
    // take is both input and output: once true it is left alone, and it is only ever raised here.
    // The captured widget, menu buttons, widgets of the same menu and parts below the target are
    // let through. The target itself is not exempt as such: with a plain button as target,
    // hovering a label inside it leaves take false, while hovering the button sets it.
    void onHoverCandidate(ZRWidget* w, bool& take) override;
    PopupWindowOptions getOptions() const { return menuOptions; }

private:
    void onListviewItemClicked(const ItemIndex& index);
    bool rowHasSubMenu(const ItemIndex& row);
    bool subMenuOpenFor(const ItemIndex& row) const;
    bool switchToMenuButton(bool next);
    void openOtherMenuButton(ZRMenuButton* to);
    void dispatchForwarded(WidgetEvent& event);
    void onMouseMoveElsewhere(ZRWidget* w);
    // A press that began outside the list and is dragged onto a row.
    bool dragOntoRow(ZRWidget* hovered);
    int firstRowLead();
    void closeOnMessage();

    ZRListViewVirtual list;
    // Not an owning pointer, because the sub-menu deletes itself when it closes.
    WidgetSafePtrT<ZRMenuWindow> subMenu;
    SafeItemIndex subMenuIndex;
    // Zero is a real setting, sub-menus without a gap, so "not set" has to be negative.
    int32_t subMenuOffset = -1;
    int32_t lastLead = 0;
    ItemSelectMode savedSelectMode = ItemSelectMode::Single;
    int32_t focusCloseBlock = 0;
    int32_t fitWidth = 0;
    PopupWindowOptions menuOptions;
    bool fitContentWidth = true;
    bool keyForwarding = false;
    bool pointerDragSelect = false;
    bool forwarding = false;
    bool hoverSelect = false;
    bool noCloseOnEsc = false;
    bool relayoutPending = false;
    bool inUpdateRect = false;
    bool destroying = false;
};

} // namespace zr
