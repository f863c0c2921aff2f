// The readers of string and menu items from resource "item" nodes. They
// belong to the widgets reader but live with the item model, whose sources
// they fill, so that the resource layer does not need the model's code.

#include "zr/model/menu_item.h"
#include "zr/model/string_item.h"
#include "zr/resource/inflate/inflate_steps.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/resource_id.h"

namespace zr {

namespace {

// A text is hashed, any other value taken as a number; 0 without a node.
ZRID idAt(ZRNode* node, std::string_view key, Logger& logger) {
    ZRNode* found = node->getNodeFollowRef(key, logger);
    if (found == nullptr) return 0;
    const ZRValue& value = found->getValue();
    return value.getType() == ZRValue::String ? resourceId(value.stringValue().view()) : ZRID(value.getInt());
}

// The source takes the item, else the parent item does; false when neither.
template <typename ItemT, typename SourceT>
bool attachItem(ItemT* item, SourceT* source, ItemT* parent) {
    // With a source the parent argument is ignored. A false result means nobody took the item, and
    // the caller still has to delete it.
    if (source != nullptr) return source->addItem(source->getRootIndex(), item, false).isValid();
    if (parent == nullptr || !parent->children.add(item)) return false;
    item->parent = parent;
    return true;
}

// Writes the flag either way, so an absent key clears it.
void readItemFlag(ItemFlagBits* item, ZRNode* node, const char* key, uint32_t flag, Logger& logger) {
    item->setFlag(flag, node->getValueBool(key, false, logger));
}

// The key is the reverse of the stored bit: an absent key counts as true and clears NotSelectable.
void readSelectable(ItemFlagBits* item, ZRNode* node, Logger& logger) {
    item->setFlag(StringItem::NotSelectable, !node->getValueBool("selectable", true, logger));
}

// The item's present kind is handed in as the fallback value.
void readCheckKind(ItemFlagBits* item, ZRNode* node) {
    item->setCheckKind(WidgetsReader::getValueEnum(node, "check-kind", item->getCheckKind(), nullptr));
}

} // namespace

// Text and id are set before the item is attached, so the source already sees them when addItem
// runs; the other members follow afterwards. Once attached, the item belongs to the source or
// parent, and the returned pointer is not the caller's to delete.
StringItem* WidgetsReader::readStringItem(const InflateInfo& info, ZRNode* node, StringItemSource* source,
                                          StringItem* parent) {
    if (node == nullptr) return nullptr;
    Logger& logger = inflationLogger(info);
    auto* item = new StringItem();
    item->setStringFromResource(node->getValueString("text", {}, logger));
    item->id = idAt(node, "id", logger);
    // A refused item is deleted before its children are read, so its whole subtree is left out.
    if (!attachItem(item, source, parent)) {
        delete item;
        return nullptr;
    }
    item->image = idAt(node, "image", logger);
    readItemFlag(item, node, "no-value-change", StringItem::NoValueChange, logger);
    readSelectable(item, node, logger);
    readCheckKind(item, node);
    readItemFlag(item, node, "checked", StringItem::Checked, logger);
    readItemFlag(item, node, "disabled", StringItem::Disabled, logger);
    readItemFlag(item, node, "hidden", StringItem::Hidden, logger);
    for (ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        // Nested items get no source, so attachItem hangs them under this item. The result is
        // ignored: a child that cannot be attached does not fail its parent.
        if (child->getName() == "item") readStringItem(info, child, nullptr, item);
    }
    return item;
}

// Follows the same steps as readStringItem, but nested items come from a "submenu" node and not
// from direct "item" children.
MenuItem* WidgetsReader::readMenuItem(const InflateInfo& info, ZRNode* node, MenuItemSource* source,
                                      MenuItem* parent) {
    if (node == nullptr) return nullptr;
    Logger& logger = inflationLogger(info);
    auto* item = new MenuItem();
    item->id = idAt(node, "id", logger);
    item->setStringFromResource(node->getValueString("text", {}, logger));
    if (!attachItem(item, source, parent)) {
        delete item;
        return nullptr;
    }
    item->image = idAt(node, "image", logger);
    if (ZRNode* widget = node->getNodeInternal("widget")) {
        // A subtree stands for the widget's resource text.
        if (widget->getValue().getType() == ZRValue::String) item->widgetResource = widget->getValue().stringValue();
        else widget->writeString(item->widgetResource);
    }
    readItemFlag(item, node, "no-value-change", StringItem::NoValueChange, logger);
    readSelectable(item, node, logger);
    readItemFlag(item, node, "checked", StringItem::Checked, logger);
    // May stand after "checked" because setCheckKind changes only Checkable and Radio.
    readCheckKind(item, node);
    readItemFlag(item, node, "disabled", StringItem::Disabled, logger);
    readItemFlag(item, node, "hidden", StringItem::Hidden, logger);
    const qk::ImmutableString shortcut = node->getValueString("shortcut", {}, logger);
    // An absent or empty shortcut leaves the member as the constructor set it.
    if (!shortcut.empty()) item->shortcutText = shortcut;
    if (ZRNode* submenu = node->getNodeInternal("submenu")) {
        // Each level recurses through its own "submenu" node; children with names other than
        // "item" are skipped.
        for (ZRNode* child = submenu->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            if (child->getName() == "item") readMenuItem(info, child, nullptr, item);
        }
    }
    return item;
}

} // namespace zr
