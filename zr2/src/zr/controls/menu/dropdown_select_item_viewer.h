#pragma once

#include "zr/containers/zr_popup_window.h"
#include "zr/model/item_source_viewer.h"
#include "zr/model/string_item.h"
#include "zr/widget/widget_listener.h"

#include <memory>

namespace zr {

class ProxySourceFilterSort;
class ZRMenuWindow;
struct InflateInfo;
struct LayoutParams;

// One selected row of a source's top level and the dropdown menu that
// changes it. The row is a plain number, tested on every read, and moved
// along with insertions and removals before it. Not a widget: the widget
// that derives from it answers onSelectedIndexChanged.
class DropdownSelectItemViewer : public ItemSourceViewer, public WidgetListener {
public:
    static constexpr int kDefaultMaxVisibleRows = 12;

    DropdownSelectItemViewer();
    ~DropdownSelectItemViewer() override;

    // invoke: the change came from a selection call and the owner reports it.
    virtual void onSelectedIndexChanged(bool invoke) = 0;
    virtual void onBeforeWindowShown(ZRMenuWindow*) {}
    virtual void onWindowDying(ZRMenuWindow*) {}
    virtual ZRMenuWindow* onCreateMenuWindow(ZRWidget* owner, ZRID id, PopupWindowOptions options);

    bool selectIndex(int row, bool force);
    bool selectIndex(const ItemIndex& index, bool force);
    bool selectById(ZRID id, bool force);
    bool selectByTag(const ZRValue& tag, bool force);
    ItemIndex getSelectedIndex();
    int getSelectedRow();
    ZRID getSelectedID();
    ZRValue getSelectedTag();
    int getNumRows();

    ZRMenuWindow* openWindow(ZRWidget* owner, ZRWidget* alignTarget, bool focusList, const LayoutParams* lp,
                             bool closeOnTargetEvents);
    void closeWindow();
    ZRMenuWindow* getMenuIfOpen() const;
    bool isInputEventFromMenu(const WidgetEvent& event) const;

    void setFilterActive(bool on);
    bool getFilterActive() const { return filterActive; }
    void setFilterString(const qk::ImmutableString& text);
    qk::ImmutableString getFilterString() const;
    bool getMenuFitContentWidth() const;
    StringItemSource& getItems() { return items; }
    // Appends a string item for each child named "item" of the node's
    // "items" node.
    void inflateItems(const InflateInfo& info);
    void setMaxVisibleRows(int rows) { maxVisibleRows = rows; }
    void setMenuMaxWidth(int px) { menuMaxWidth = px; }
    void setMenuFitContent(int8_t tri) { menuFitContent = tri; }

    void onBeforeSourceDelete() override;
    void onBeforeSourceChange() override;
    void onAfterSourceChanged() override;
    void onBeforeSourceReset() override {}
    void onAfterSourceReset() override { onSelectedIndexChanged(false); }
    void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) override;
    void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override {}
    void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override {}
    void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) override;
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override { onSelectedIndexChanged(false); }

    bool onWidgetDying(ZRWidget* widget) override;

protected:
    ZRMenuWindow* createWindow(ZRWidget* owner, const LayoutParams* lp, bool closeOnTargetEvents);
    void showWindow(ZRMenuWindow* window, ZRWidget* alignTarget, bool focusList, int row);
    // A row of the source's top level, or -1.
    int clampRow(int row);
    ItemSource* shownSource();
    bool isAtRoot(const ItemIndex& parent) const;

    StringItemSource items;
    WidgetSafePtrT<ZRMenuWindow> menuWindow;
    ZRID menuId = 0;
    std::unique_ptr<ProxySourceFilterSort> filterProxy;
    bool filterActive = false;
    int32_t selectedRow = 0;
    int32_t maxVisibleRows = kDefaultMaxVisibleRows;
    int32_t menuMaxWidth = -1;
    int8_t menuFitContent = -1;
    bool forwardInputToTarget = true;
};

} // namespace zr
