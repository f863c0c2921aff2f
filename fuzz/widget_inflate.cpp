// Inflates arbitrary resource text into widgets, through the widgets'
// keywords or through their reflected properties (the first byte picks),
// and checks the tree that comes out: every widget below the receiver, no
// deeper than the text can nest, and all of them gone with the receiver.
// Every "item" node of the text is also read as a string item and as a menu
// item into sources, which are then walked, and so are the items that menu
// buttons and both kinds of combo box were given. Last, each widget's
// reflected properties are written out, read into a fresh widget of its
// class and written again: once written, a value must come back as it was.
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/containers/tabs/tab_widget_registrations.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/compound/zr_editable_combo_box.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/value/panel/value_panel_registrations.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/list/list_widget_registrations.h"
#include "zr/model/menu_item.h"
#include "zr/model/string_item.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/parser.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_serializer.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/text_widget_registrations.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/widgets/register.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The receiver's children sit at depth 1.
int deepest(const zr::ZRWidget* widget, int depth) {
    int out = depth;
    for (zr::ZRWidget* c = widget->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getParent() != widget) std::abort();
        const int d = deepest(c, depth + 1);
        if (d > out) out = d;
    }
    return out;
}

// Reads each "item" node below node into both kinds of source.
void readItems(zr::ZRNode* node, zr::StringItemSource& strings, zr::MenuItemSource& menus) {
    for (zr::ZRNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getName() == "item") {
            zr::WidgetsReader::readStringItem(zr::InflateInfo(), c, &strings, nullptr);
            zr::WidgetsReader::readMenuItem(zr::InflateInfo(), c, &menus, nullptr);
        }
        readItems(c, strings, menus);
    }
}

// Visits every row and cell value; returns the row count.
int walk(zr::ItemSource& source, const zr::ItemIndex& parent) {
    int rows = 0;
    for (zr::ItemIndex i = source.getIndexFirstChild(parent); i.isValid(); i = source.getIndexNext(i)) {
        if (source.getIndexParent(i) != parent) std::abort();
        for (int column = 0; column < source.getNumColumns(); ++column) (void)source.getValue(i, column);
        (void)source.getFlags(i);
        rows += 1 + walk(source, i);
    }
    return rows;
}

// The item lists of the menu classes in the tree: well formed, and a combo
// box's selection always one of its rows or none.
void checkWidgetItems(zr::ZRWidget* widget) {
    if (auto* button = zr::typedCast<zr::ZRMenuButton>(widget))
        walk(button->getItems(), button->getItems().getRootIndex());
    if (auto* combo = zr::typedCast<zr::ZRComboBox>(widget)) {
        walk(combo->getItems(), combo->getItems().getRootIndex());
        if (combo->getValue() < -1 || combo->getValue() >= combo->getNumRows()) std::abort();
    }
    if (auto* editable = zr::typedCast<zr::ZREditableComboBox>(widget)) {
        walk(editable->getItems(), editable->getItems().getRootIndex());
        const int rows = editable->getItems().getNumChildren(editable->getItems().getRootIndex());
        if (editable->getValue() < -1 || editable->getValue() >= rows) std::abort();
        // Filtering shows no more rows than the list has.
        if (editable->getNumRows() > rows) std::abort();
    }
    if (auto* tree = zr::typedCast<zr::ZRTreeView>(widget)) {
        walk(tree->getItemsSource(), tree->getItemsSource().getRootIndex());
        if (tree->getStickyScrollMaxRows() < 1 || tree->getCacheExtentMax() < tree->getCacheExtentMin()) std::abort();
    }
    for (zr::ZRWidget* c = widget->getFirstChild(); c != nullptr; c = c->getNextSibling()) checkWidgetItems(c);
}

void checkItems(std::string_view text) {
    zr::ZRNode tree;
    if (!tree.readStringData(text, zr::NodeReadFlags::None)) return;
    zr::StringItemSource strings;
    zr::MenuItemSource menus;
    readItems(&tree, strings, menus);
    // Both readers take the same nodes, so both trees have the same shape,
    // except that menu items nest only through "submenu".
    walk(strings, strings.getRootIndex());
    walk(menus, menus.getRootIndex());
    if (strings.getNumChildren(strings.getRootIndex()) != menus.getNumChildren(menus.getRootIndex())) std::abort();
    (void)menus.columnMask();
}

// The name the widget's class is registered under; empty when none.
std::string_view registeredName(const zr::ZRWidget* widget) {
    for (const zr::WidgetRegistryEntry& entry : zr::WidgetRegistry::instance().getEntries())
        if (entry.typeId == widget->typeId() && entry.factory != nullptr) return entry.name;
    return {};
}

// The widget's own property values as a resource node of its class. What
// is applied after the widget joins its parent (its rectangle, its
// connection) is left out: the parent's placement and the process's fonts
// decide those, not the text.
std::string written(zr::ZRWidget* widget, std::string_view name) {
    const zr::InstanceProperties props = zr::WidgetRegistry::instance().getInstanceProperties(widget);
    zr::ZRNode root;
    zr::ZRNode* node = zr::ZRNode::create(name);
    root.addChild(node);
    // Dimensions in design units, as the reader scales them again.
    const zr::PropertySerializer serializer(widget->dimConv());
    for (int i = 0; i < props.ownProps.count(); ++i) {
        const zr::PropertyBase* property = props.ownProps.get(i);
        const zr::PropertyContext context = props.context.getChildContext(property, 0);
        const bool lateOrFixed = (property->hints & (zr::HintReadOnly | zr::HintApplyAfterAdd)) != 0;
        if (!property->published || property->keyword.empty() || lateOrFixed ||
            (!property->isArray && property->isValueEmpty(context)))
            continue;
        zr::ZRNode* child = zr::ZRNode::create(property->keyword.view());
        node->addChild(child);
        serializer.setNodeValueRecursive(child, context);
    }
    return zr::PropertySerializer::serializeNodeTree(node).toString();
}

// The text of the widget read into a fresh one of its class and written
// again; empty when nothing was made.
std::string rewritten(const std::string& text) {
    auto* holder = new zr::ZRWidget();
    zr::autowidgetLoadStringData(holder, text);
    zr::ZRWidget* fresh = holder->getFirstChild();
    const std::string out = fresh != nullptr ? written(fresh, registeredName(fresh)) : std::string();
    delete holder;
    return out;
}

// Writing is settled after one pass: what a fresh widget reads from the
// written text, it writes back the same.
void checkRoundTrips(zr::ZRWidget* widget, int& budget) {
    for (zr::ZRWidget* c = widget->getFirstChild(); c != nullptr && budget > 0; c = c->getNextSibling()) {
        const std::string_view name = registeredName(c);
        if (!name.empty()) {
            --budget;
            const std::string once = rewritten(written(c, name));
            if (!once.empty() && rewritten(once) != once) std::abort();
        }
        checkRoundTrips(c, budget);
    }
}

zr::Context* setUp() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    if (context == nullptr) std::abort();
    zr::ZRSystem::setCurrentContext(context);
    zr::registerDefaultWidgets();
    zr::registerAudioWidgets();
    zr::registerMenuWidgets();
    zr::registerTabWidgets();
    zr::registerDockWidgets();
    zr::registerTextWidgets();
    zr::registerListWidgets();
    zr::registerCompoundWidgets();
    zr::registerValueWidgets();
    zr::registerValuePanelWidgets();
    zr::registerTreeWidgets();
    zr::registerDevtoolsWidgets();
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zr::Context* context = setUp();
    (void)context;
    if (size == 0) return 0;
    const bool byReflection = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const int64_t before = zr::ZRWidget::getLiveWidgetCount();
    auto* root = new zr::ZRWidget();
    const bool read = byReflection ? zr::autowidgetLoadStringData(root, text)
                                   : zr::ZRSystem::getWidgetsReader()->loadStringData(root, text);
    if (!read) std::abort();
    // Every widget comes from one node line, and lines nest only so deep; a
    // scroll container puts its content one level lower, in its scroll root,
    // and a framed window's title bar reaches four levels below the window.
    if (deepest(root, 0) > 2 * (zr::Parser::kMaxDepth + 1) + 4) std::abort();
    if (root->getFlag(zr::wflag::kEventsSuspended)) std::abort();
    checkWidgetItems(root);
    int budget = 24;
    if (byReflection) checkRoundTrips(root, budget);
    delete root;
    if (zr::WidgetContextState* state = zr::WidgetContextState::current()) state->deletePendingWidgets();
    if (zr::ZRWidget::getLiveWidgetCount() != before) std::abort();
    checkItems(text);
    return 0;
}
