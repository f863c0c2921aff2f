#pragma once

#include "qk/container/function.h"
#include "qk/container/list_backend.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/model/item_flag_bits.h"
#include "zr/model/item_source_array_list.h"
#include "zr/object/zr_value.h"
#include "zr/widget/shortcut_text.h"

namespace zr {

// One row of a menu: text, command id, icon, check or radio mark, shortcut,
// an optional sub-menu (a sub-source or children of its own) and an action.
class MenuItem : public ItemFlagBits {
public:
    MenuItem() = default;
    MenuItem(const qk::ImmutableString& text, uint32_t itemFlags) : string(text) { flags = itemFlags; }
    MenuItem(const qk::ImmutableString& text, ZRID itemId, uint32_t itemFlags) : string(text), id(itemId) {
        flags = itemFlags;
    }
    MenuItem(const qk::ImmutableString& text, ZRID itemId, const qk::ImmutableString& shortcutLabel,
             uint32_t itemFlags)
        : string(text), id(itemId), shortcutText(shortcutLabel) {
        flags = itemFlags;
    }
    MenuItem(const qk::ImmutableString& text, ZRID itemId, KeyboardShortcut key, uint32_t itemFlags)
        : string(text), id(itemId), shortcut(key) {
        flags = itemFlags;
    }
    MenuItem(const qk::ImmutableString& text, ItemSource* sub) : string(text), subSource(sub) {}
    // Copies the row's data and action, not its image, custom widget or
    // children: a copy is a fresh row.
    MenuItem(const MenuItem& other);
    MenuItem& operator=(const MenuItem& other);
    virtual ~MenuItem() = default;

    static MenuItem* createSeparator();

    // A text of exactly "-" makes the item a separator.
    void setStringFromResource(const qk::ImmutableString& text) {
        string = text;
        setFlag(Separator, string == "-");
    }
    qk::ImmutableString getString() const { return string; }

    qk::ImmutableString string;
    ZRID id = 0;
    ZRID image = 0; // CSS icon class of the icon cell
    ItemSource* subSource = nullptr; // not owned
    qk::ImmutableString shortcutText; // shown when shortcut has no key
    qk::ImmutableString widgetResource; // resource text of a custom row widget
    KeyboardShortcut shortcut = 0;
    qk::ListAutoDeleteOf<MenuItem> children;
    MenuItem* parent = nullptr;
    ZRValue tag;
    qk::Function<void()> action;

private:
    void copyData(const MenuItem& other);
};

// The rows of every menu: four cells (icon or check mark, text, shortcut,
// sub-menu arrow), of which the columns no item needs are hidden.
class MenuItemSource : public ItemSourceArrayListT<MenuItem> {
    ZR_TYPED_OBJECT(MenuItemSource, ItemSourceArrayListT<MenuItem>)

public:
    enum ColumnMask : uint8_t { IconColumn = 1, ShortcutColumn = 2, ArrowColumn = 4 };

    MenuItemSource() = default;
    ~MenuItemSource() override;

    int getNumColumns() override { return 4; }
    void getColumnParams(int column, ColumnParameters& params) override;
    uint32_t getFlags(const ItemIndex& index) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
    bool setItemFlag(const ItemIndex& index, uint32_t flags, bool on) override;
    void onUpdateItemRowWidget(uint32_t update, const ItemIndex& index, ZRWidget* row,
                               ItemSourceViewer* viewer) override;
    bool onItemClick(const ItemIndex& index, ZRWidget* widget, ItemSourceViewer* viewer,
                     ModifierKeys modifiers) override;
    ItemIndex addItemBefore(const ItemIndex& index, MenuItem* item, bool silent) override;
    ItemIndex addItem(const ItemIndex& parentIndex, MenuItem* item, bool silent) override;
    void deleteItem(const ItemIndex& index, bool silent) override;
    void deleteAllItems() override;

    ItemIndex addMenuItem(MenuItem* item, bool silent = false) { return addItem(getRootIndex(), item, silent); }
    // Which optional columns some item needs (ColumnMask bits).
    uint8_t columnMask();

    // Cell builders, shared with other sources that show menu-like rows.
    // Each reuses `reuse` when it is of the right class.
    static ZRWidget* createItemWidgetSeparator(int column, ZRWidget* reuse, int& columnSpan);
    static ZRWidget* createItemWidgetIcon(uint32_t flags, ZRID image, ZRWidget* reuse);
    static ZRWidget* createItemWidgetText(const qk::ImmutableString& text, ZRWidget* reuse);
    static ZRWidget* createItemWidgetShortcut(KeyboardShortcut shortcut, const qk::ImmutableString& shortcutText,
                                              ZRWidget* reuse);
    static ZRWidget* createItemWidgetSubMenuArrow(const ItemIndex& index, ItemSource* subSource, ZRWidget* reuse);

private:
    void accumulateColumnMask(const ItemIndex& parent, uint8_t& mask);

    uint8_t columnMaskCache = 0;
    bool columnMaskDirty = true;
};

} // namespace zr
