/*
 * Keeps a tree of widget and node pairs and presents it to an item view in three columns. A
 * rebuild runs beginRebuild(), then addNode() from the top down, then endRebuild();
 * buildFromNodes() does all three from a node tree and a lookup function. getValue() and
 * createItemWidget() resolve an index through dataAt(), while the find functions go the other way,
 * from a widget or node to its index. The pairs hold plain pointers and nothing here clears one
 * when its widget or node is destroyed, so whoever destroys them must rebuild before the rows are
 * used again.
 */
#include "resource_editor/item_source_widget_structure.h"

#include "zr/controls/zr_button.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/model/item_source_node_tree.h"
#include "zr/resource/parser/zr_node.h"

namespace zr {

namespace {

constexpr ZRID kGroupButton = makeZRID("group-button");
constexpr ZRID kVisibilityToggle = makeZRID("visibility-toggle");

} // namespace

// The tree is held by reference, so the caller's object must outlive this source.
ItemSourceWidgetStructure::ItemSourceWidgetStructure(StructureTree& tree) : data(tree) { setTree(&data); }

void ItemSourceWidgetStructure::beginRebuild() {
    invokeBeforeSourceReset();
    data.clear();
}

// Returns kNone when no node could be allocated; the caller must then not use the result as a
// parent.
ItemSourceWidgetStructure::Handle ItemSourceWidgetStructure::addNode(Handle parent, ZRWidget* widget, ZRNode* node) {
    const Handle h = data.allocNode();
    if (h == kNone) return kNone;
    data.getData(h) = StructureData{widget, node};
    data.insertChildBefore(parent, h, kNone);
    return h;
}

void ItemSourceWidgetStructure::endRebuild() {
    setTree(&data);
    invokeAfterSourceReset();
}

void ItemSourceWidgetStructure::buildFromNodes(ZRNode* root, const WidgetLookup& widgetOf) {
    beginRebuild();
    if (root != nullptr)
        for (ZRNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling())
            addNodesRecursive(child, data.getRoot(), widgetOf);
    endRebuild();
}

// A node without a widget still gets a row when something below it has one, so that the widget's
// row has a parent: a plain node holding one button gives two rows. Otherwise the whole branch is
// dropped.
void ItemSourceWidgetStructure::addNodesRecursive(ZRNode* node, Handle parent, const WidgetLookup& widgetOf) {
    ZRWidget* widget = widgetOf(node);
    if (widget == nullptr && !nodeHasWidgetDescendant(node, widgetOf)) return;
    const Handle h = addNode(parent, widget, node);
    if (h == kNone) return;
    for (ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        addNodesRecursive(child, h, widgetOf);
}

bool ItemSourceWidgetStructure::nodeHasWidgetDescendant(const ZRNode* node, const WidgetLookup& widgetOf) const {
    for (const ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (widgetOf(child) != nullptr || nodeHasWidgetDescendant(child, widgetOf)) return true;
    return false;
}

// Null for an index without a node and for the root, which stands for no pair. The pointer leads
// into the tree, which the next rebuild clears, so it must not be kept.
const StructureData* ItemSourceWidgetStructure::dataAt(const ItemIndex& index) {
    const Handle h = nodeFromIndex(index);
    return h != kNone && h != data.getRoot() ? &data.getData(h) : nullptr;
}

template <class Match> ItemIndex ItemSourceWidgetStructure::findIndex(Match&& match) {
    // Pre-order walk without recursion: down, then along, then back up.
    Handle h = data.firstChildOf(data.getRoot());
    while (h != kNone) {
        if (match(data.getData(h))) return indexFromNode(h);
        if (data.firstChildOf(h) != kNone) {
            h = data.firstChildOf(h);
            continue;
        }
        // With rows A (child A1) and B, A1 has no sibling, so the climb stops at A and the step
        // below goes on to B. After B the climb reaches the root, and kNone ends the search.
        while (h != kNone && data.nextSiblingOf(h) == kNone) {
            h = data.parentOf(h);
            if (h == data.getRoot()) h = kNone;
        }
        if (h != kNone) h = data.nextSiblingOf(h);
    }
    return ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceWidgetStructure::findIndexFromWidget(const ZRWidget* widget) {
    if (widget == nullptr) return ItemIndex::kInvalidIndex;
    return findIndex([widget](const StructureData& d) { return d.widget == widget; });
}

ItemIndex ItemSourceWidgetStructure::findIndexFromNode(const ZRNode* node) {
    if (node == nullptr) return ItemIndex::kInvalidIndex;
    return findIndex([node](const StructureData& d) { return d.node == node; });
}

bool ItemSourceWidgetStructure::isHidden(const StructureData& d) {
    if (d.widget == nullptr) return true;
    const Visibility v = d.widget->getVisibility();
    // The negated comparison also counts a NaN opacity as hidden.
    return v == Visibility::Invisible || v == Visibility::Gone || !(d.widget->getOpacity() > 0.0f);
}

void ItemSourceWidgetStructure::getColumnParams(int column, ColumnParameters& params) {
    static const char* const kTitles[] = {"Type", "ID", "Vis"};
    if (column < 0 || column > 2) return;
    params.name = qk::ImmutableString(kTitles[column]);
    if (column < 2) params.flags = ColumnParameters::Expand;
}

ZRValue ItemSourceWidgetStructure::getValue(const ItemIndex& index, int column) {
    const StructureData* d = dataAt(index);
    if (d == nullptr) return {};
    if (column == 0) {
        if (d->widget != nullptr) return ZRValue(qk::ImmutableString(d->widget->className()));
        return d->node != nullptr ? ZRValue(qk::ImmutableString(d->node->getName())) : ZRValue();
    }
    if (column == 1 && d->widget != nullptr)
        return ZRValue(qk::ImmutableString(d->widget->getID() != 0 ? "(unavailable)" : ""));
    return {};
}

ZRWidget* ItemSourceWidgetStructure::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                                      ItemSourceViewer*, int&) {
    const StructureData* d = dataAt(index);
    if (d == nullptr) return nullptr;
    if (column == 0 || column == 1) {
        ZRLabel* label = reuseTreeLabel(reuse, getValue(index, column));
        // Half opacity marks a widget that has no resource node behind it.
        label->setOpacity(d->node != nullptr ? 1.0f : 0.5f);
        return label;
    }
    if (column != 2) return nullptr;
    // An old cell is kept only if it is a box whose first child is a button; then just the
    // toggle's value is refreshed, as the rest does not depend on the row.
    if (auto* old = typedCast<ZRBoxLayout>(reuse)) {
        if (auto* toggle = typedCast<ZRButton>(old->getFirstChild())) {
            toggle->setValue(isHidden(*d) ? 1 : 0);
            return old;
        }
    }
    auto* box = new ZRBoxLayout();
    box->setAxis(LayoutAxis::X);
    box->setGravity(Gravity(6));
    box->setMainAxisDistribution(LayoutDistribution(0));
    box->setMainAxisAlign(MainAxisAlign(3));
    box->setCrossAxisSize(CrossAxisSize(2));
    auto* toggle = new ZRButton();
    toggle->setToggleMode(true);
    toggle->setText(qk::ImmutableString("\xF0\x9F\x91\x81"));
    toggle->setID(kVisibilityButton);
    toggle->addCSSClass(kGroupButton);
    toggle->addCSSClass(kVisibilityToggle);
    LayoutParams lp;
    lp.setWidth(30);
    lp.prefHeight = 0;
    toggle->setLayoutParams(lp);
    toggle->setValue(isHidden(*d) ? 1 : 0);
    box->addChildRelative(toggle, WidgetZRel::After, nullptr);
    return box;
}

} // namespace zr
