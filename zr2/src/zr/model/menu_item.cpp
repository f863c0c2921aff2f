/*
 * Serves menu entries to an item view as rows of four columns: icon or check mark, text, shortcut
 * and sub-menu arrow. A view asks for column parameters, flags and cell widgets by item index, and
 * itemOf turns the index into the MenuItem that holds the data. The same cell makers build new
 * widgets and refresh existing ones, depending on whether they are handed a widget to reuse. Which
 * optional columns show depends on a mask gathered over the whole item tree and cached, so code
 * that changes items must mark it dirty.
 */
#include "zr/model/menu_item.h"

#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/zr_system.h"

namespace zr {

namespace {

// Style classes the cell makers add and remove. The radio and checkmark classes exclude each
// other, while the unchecked class goes on top of either one.
const ZRID kMenuRadioClass = makeZRID("menu-radio");
const ZRID kMenuCheckmarkClass = makeZRID("menu-checkmark");
const ZRID kUncheckedClass = makeZRID("unchecked");
const ZRID kMenuArrowClass = makeZRID("menu-arrow");
const ZRID kShortcutChipsClass = makeZRID("shortcut-chips");
const ZRID kShortcutChipClass = makeZRID("shortcut-chip");

void setShown(ZRWidget* widget, bool shown) {
    widget->setVisibility(shown ? Visibility::Visible : Visibility::Invisible);
}

// Reuses the label children of the box in order, appends what is missing and
// deletes what is left over.
void fillChips(ZRBoxLayout* box, const qk::SmallVector<qk::ImmutableString, 6>& chips) {
    int child = 0;
    for (const qk::ImmutableString& chip : chips) {
        // Both a position past the last child and a child that is not a label give null here, and
        // both lead to a new label.
        auto* label = typedCast<ZRLabel>(child < box->getChildCount() ? box->getChild(child) : nullptr);
        if (label == nullptr) {
            label = new ZRLabel();
            label->setTextAlign(TextAlign::Center);
            label->addCSSClass(kShortcutChipClass);
            box->addChildRelative(label, WidgetZRel::Before, nullptr); // appends
            // The new label went to the end, so the position moves there and the next chip
            // continues after it. With one label and three chips, the first chip reuses child 0
            // and the others become children 1 and 2.
            child = box->getChildCount() - 1;
        }
        label->setText(chip);
        ++child;
    }
    // Trimming from the end leaves the labels just filled in place: three labels and two chips
    // lose only child 2. Each one is detached before it is deleted, so the box never holds a dead
    // child.
    while (box->getChildCount() > int(chips.size())) {
        ZRWidget* surplus = box->getChild(box->getChildCount() - 1);
        box->removeChild(surplus);
        delete surplus;
    }
}

} // namespace

MenuItem::MenuItem(const MenuItem& other) { copyData(other); }

MenuItem& MenuItem::operator=(const MenuItem& other) {
    if (this != &other) copyData(other);
    return *this;
}

void MenuItem::copyData(const MenuItem& other) {
    string = other.string;
    id = other.id;
    subSource = other.subSource;
    shortcutText = other.shortcutText;
    shortcut = other.shortcut;
    flags = other.flags;
    tag = other.tag;
    action = other.action;
}

// The result is a bare new object, so the caller must hand it to an owner or delete it.
MenuItem* MenuItem::createSeparator() { return new MenuItem(qk::ImmutableString("-"), Separator); }

MenuItemSource::~MenuItemSource() { clearItems(); }

// The base fills the parameters first, so that hiding is applied on top of its result. Column 1,
// the text, is never hidden here.
void MenuItemSource::getColumnParams(int column, ColumnParameters& params) {
    ItemSource::getColumnParams(column, params);
    const uint8_t mask = columnMask();
    if ((column == 0 && (mask & IconColumn) == 0) || (column == 2 && (mask & ShortcutColumn) == 0) ||
        (column == 3 && (mask & ArrowColumn) == 0)) {
        params.setHidden(true);
    }
}

uint32_t MenuItemSource::getFlags(const ItemIndex& index) {
    const MenuItem* item = index.id != 0 ? itemOf(index) : nullptr;
    if (item == nullptr) return 0;
    // A local copy, so the Disabled bit added below is worked out on each call and not stored in
    // the item. A sub-menu that gains its first child therefore enables its entry at the next
    // query.
    uint32_t flags = item->flags;
    // An empty sub-menu that expects nothing more is shown disabled.
    if (ItemSource* sub = item->subSource) {
        const ItemIndex subRoot = sub->getRootIndex();
        if (!sub->getHasChildren(subRoot) && (sub->getFlags(subRoot) & kItemMaybeChildrenMask) == 0) {
            flags |= ItemFlags::Disabled;
        }
    }
    return flags;
}

// Refuses the whole call when ChildrenUnknown is among the flags, even if others come with it.
// False means that nothing changed and no notification went out.
bool MenuItemSource::setItemFlag(const ItemIndex& index, uint32_t flags, bool on) {
    MenuItem* item = index.id != 0 ? itemOf(index) : nullptr;
    if (item == nullptr || (flags & ItemFlags::ChildrenUnknown) != 0) return false;
    item->setFlag(flags, on);
    // Checkable is the one flag the column mask depends on. It is marked before the notification
    // so that a listener asking for the columns gets a fresh mask.
    if ((flags & ItemFlags::Checkable) != 0) columnMaskDirty = true;
    invokeAfterItemDataChanged(index);
    return true;
}

// Separators and items with a widget resource fill column 1 alone, set columnSpan to 0 and return
// null for the other columns. The separator test comes first, so a separator ignores its widget
// resource.
ZRWidget* MenuItemSource::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer*,
                                           int& columnSpan) {
    const MenuItem* item = itemOf(index);
    if (item == nullptr) return nullptr;
    if (item->getFlag(ItemFlagBits::Separator)) return createItemWidgetSeparator(column, reuse, columnSpan);
    if (!item->widgetResource.empty()) {
        if (column != 1) return nullptr;
        columnSpan = 0;
        // Built anew on each call; reuse is not used for these items. Without a reader the widget
        // is returned empty.
        auto* custom = new ZRWidget();
        custom->setGravity(Gravity::All);
        if (WidgetsReader* reader = ZRSystem::getWidgetsReader()) reader->loadStringData(custom, item->widgetResource.view());
        return custom;
    }
    switch (column) {
    case 0: return createItemWidgetIcon(item->flags, item->image, reuse);
    case 1: return createItemWidgetText(item->string, reuse);
    case 2: return createItemWidgetShortcut(item->shortcut, item->shortcutText, reuse);
    case 3: return createItemWidgetSubMenuArrow(index, item->subSource, reuse);
    default: return nullptr;
    }
}

// Refreshes a row by passing its cells to the cell makers as the widget to reuse, which changes
// them in place. Child positions in the row are taken as column numbers, and children after the
// fourth are left alone.
void MenuItemSource::onUpdateItemRowWidget(uint32_t update, const ItemIndex& index, ZRWidget* row,
                                           ItemSourceViewer*) {
    const MenuItem* item = itemOf(index);
    if ((update & DataChanged) == 0 || item == nullptr || row == nullptr) return;
    if (item->getFlag(ItemFlagBits::Separator)) return;
    const int cells = std::min(row->getChildCount(), 4);
    for (int c = 0; c < cells; ++c) {
        ZRWidget* cell = row->getChild(c);
        switch (c) {
        case 0: createItemWidgetIcon(item->flags, item->image, cell); break;
        case 1: createItemWidgetText(item->string, cell); break;
        case 2: createItemWidgetShortcut(item->shortcut, item->shortcutText, cell); break;
        default: createItemWidgetSubMenuArrow(index, item->subSource, cell); break;
        }
    }
}

// Returns false when there is nothing to run: no item, no action, or an entry that opens a
// sub-menu. A separator or disabled item that has an action returns true without running it.
bool MenuItemSource::onItemClick(const ItemIndex& index, ZRWidget*, ItemSourceViewer*, ModifierKeys) {
    MenuItem* item = index.id != 0 ? itemOf(index) : nullptr;
    if (item == nullptr || !item->action || item->subSource != nullptr) return false;
    if (index.isValid() && index.source->getHasChildren(index)) return false;
    if (item->getFlag(ItemFlagBits::Separator) || item->getFlag(ItemFlagBits::Disabled)) return true;
    item->action();
    return true;
}

ItemIndex MenuItemSource::addItemBefore(const ItemIndex& index, MenuItem* item, bool silent) {
    const ItemIndex added = ItemSourceArrayListT<MenuItem>::addItemBefore(index, item, silent);
    columnMaskDirty = true;
    return added;
}

ItemIndex MenuItemSource::addItem(const ItemIndex& parentIndex, MenuItem* item, bool silent) {
    const ItemIndex added = ItemSourceArrayListT<MenuItem>::addItem(parentIndex, item, silent);
    // Set after the base call, so a mask rebuilt while that call was running is dropped as well. A
    // failed add leaves the cache valid.
    if (added.isValid()) columnMaskDirty = true;
    return added;
}

void MenuItemSource::deleteItem(const ItemIndex& index, bool silent) {
    ItemSourceArrayListT<MenuItem>::deleteItem(index, silent);
    columnMaskDirty = true;
}

void MenuItemSource::deleteAllItems() {
    ItemSourceArrayListT<MenuItem>::deleteAllItems();
    columnMaskDirty = true;
}

// Rebuilds the mask only after a change, since that walks every item and getColumnParams asks for
// it per column.
uint8_t MenuItemSource::columnMask() {
    if (!columnMaskDirty) return columnMaskCache;
    columnMaskCache = 0;
    accumulateColumnMask(getRootIndex(), columnMaskCache);
    columnMaskDirty = false;
    return columnMaskCache;
}

// Only adds bits, so the caller must clear the mask first. All levels share one mask: a single
// nested item with a shortcut shows the shortcut column for the top level too. Items reached
// through a subSource are not visited.
void MenuItemSource::accumulateColumnMask(const ItemIndex& parent, uint8_t& mask) {
    const int count = getNumChildren(parent);
    for (int row = 0; row < count; ++row) {
        const ItemIndex child = getIndexChild(row, parent);
        const MenuItem* item = itemOf(child);
        if (item == nullptr) continue;
        if (item->getFlag(ItemFlagBits::Checkable) || item->image != 0) mask |= IconColumn;
        if (!item->shortcutText.empty() || uint32_t(item->shortcut) != 0) mask |= ShortcutColumn;
        if (item->subSource != nullptr || getNumChildren(child) > 0) mask |= ArrowColumn;
        accumulateColumnMask(child, mask);
    }
}

ZRWidget* MenuItemSource::createItemWidgetSeparator(int column, ZRWidget* reuse, int& columnSpan) {
    if (column != 1) return nullptr;
    columnSpan = 0;
    return createRowSeparator(reuse);
}

// A checkable item shows its mark and ignores the image. Since a reused icon may still carry the
// classes of an earlier state, each path also removes those that do not apply.
ZRWidget* MenuItemSource::createItemWidgetIcon(uint32_t flags, ZRID image, ZRWidget* reuse) {
    auto* icon = typedCast<ZRIcon>(reuse);
    if (icon == nullptr) icon = new ZRIcon();
    if ((flags & ItemFlags::Checkable) != 0) {
        const bool radio = (flags & ItemFlags::Radio) != 0;
        icon->addCSSClass(radio ? kMenuRadioClass : kMenuCheckmarkClass);
        icon->removeCSSClass(radio ? kMenuCheckmarkClass : kMenuRadioClass);
        // An unchecked item keeps its icon visible and differs only by this class.
        if ((flags & ItemFlags::Checked) != 0) icon->removeCSSClass(kUncheckedClass);
        else icon->addCSSClass(kUncheckedClass);
        setShown(icon, true);
        return icon;
    }
    icon->removeCSSClass(kMenuRadioClass);
    icon->removeCSSClass(kMenuCheckmarkClass);
    icon->removeCSSClass(kUncheckedClass);
    icon->setIconClass(image);
    setShown(icon, image != 0);
    return icon;
}

ZRWidget* MenuItemSource::createItemWidgetText(const qk::ImmutableString& text, ZRWidget* reuse) {
    auto* label = typedCast<ZRLabel>(reuse);
    if (label == nullptr) {
        label = new ZRLabel();
        label->setTextAlign(TextAlign::Left);
        // Set only on creation; a reused label keeps the layout it has.
        LayoutParams params;
        params.minWidth = 100;
        label->setLayoutParams(params);
    }
    label->setText(text);
    return label;
}

// A key shortcut wins over the text: when both are set, the chips show and shortcutText is
// ignored. The two forms use different widget types, so a cell is reused only within the same
// form.
ZRWidget* MenuItemSource::createItemWidgetShortcut(KeyboardShortcut shortcut, const qk::ImmutableString& shortcutText,
                                                   ZRWidget* reuse) {
    if (uint32_t(shortcut) == 0) {
        auto* label = typedCast<ZRLabel>(reuse);
        if (label == nullptr) {
            label = new ZRLabel();
            label->setTextAlign(TextAlign::Right);
        }
        label->setText(shortcutText);
        setShown(label, !shortcutText.empty());
        return label;
    }
    auto* box = typedCast<ZRBoxLayout>(reuse);
    if (box == nullptr) {
        box = new ZRBoxLayout(LayoutAxis::X);
        box->setSpacing(2);
        box->addCSSClass(kShortcutChipsClass);
    }
    // A reused box may have been hidden before.
    setShown(box, true);
    qk::SmallVector<qk::ImmutableString, 6> chips;
    appendShortcutChips(shortcut, chips, true);
    fillChips(box, chips);
    return box;
}

ZRWidget* MenuItemSource::createItemWidgetSubMenuArrow(const ItemIndex& index, ItemSource* subSource,
                                                       ZRWidget* reuse) {
    auto* arrow = typedCast<ZRIcon>(reuse);
    if (arrow == nullptr) arrow = new ZRIcon();
    // An entry can lead to a sub-menu in two ways, through a separate subSource or through child
    // items of its own, and the arrow stands for both.
    const bool hasChildren = index.isValid() && index.source->getHasChildren(index);
    if (subSource == nullptr && !hasChildren) setShown(arrow, false);
    else arrow->addCSSClass(kMenuArrowClass);
    return arrow;
}

} // namespace zr
