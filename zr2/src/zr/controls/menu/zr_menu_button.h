#pragma once

#include "zr/controls/zr_button.h"
#include "zr/model/item_source_viewer.h"
#include "zr/model/menu_item.h"

namespace zr {

class ZRMenuWindow;

// A toggle button that opens a menu of its item source below itself, by
// default its own menu items. Menu buttons of one widget group switch
// between their menus with Left and Right while one is open.
class ZRMenuButton : public ZRButton, public ItemSourceViewer {
    ZR_TYPED_OBJECT(ZRMenuButton, ZRButton)

public:
    ZRMenuButton();
    ~ZRMenuButton() override;

    std::string_view cssTypeName() const override { return "ZRMenuButton"; }
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    MenuItemSource& getItems() { return items; }
    // The open menu whose target is this button, null when none.
    ZRMenuWindow* findMenuWindow() const;

    ZRWidget* takePriorFocusHint() override;
    ZRWidget* resolveFocusRedirect(FocusReason reason) override;
    bool onEvent(const WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;
    void onInflate(const InflateInfo& info) override;

    // The menu is built from the source each time it opens.
    void onBeforeSourceDelete() override {}
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override {}
    void onBeforeSourceReset() override {}
    void onAfterSourceReset() override {}
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override {}
    void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override {}
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override {}
    void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override {}
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override {}
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override {}

private:
    bool isTrigger(const WidgetEvent& event) const;
    // This button's open menu among root's children, or null.
    ZRMenuWindow* menuIn(const ZRWidget* root) const;
    bool openMenu();

    MenuItemSource items;
    WidgetSafePtr priorFocusHint;
};

} // namespace zr
