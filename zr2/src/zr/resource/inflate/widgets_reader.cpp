#include "zr/resource/inflate/widgets_reader.h"

#include "zr/resource/inflate/inflate_steps.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

namespace zr {

bool WidgetsReader::loadFile(ZRWidget* widget, std::string_view path) {
    ZRNode root;
    return widget != nullptr && root.readFile(path, NodeReadFlags::None, ZRSystem::getLogger()) &&
           loadRoot(widget, root);
}

bool WidgetsReader::loadStringData(ZRWidget* widget, std::string_view text) {
    ZRNode root;
    return widget != nullptr && root.readStringData(text, NodeReadFlags::None, ZRSystem::getLogger()) &&
           loadRoot(widget, root);
}

bool WidgetsReader::loadRoot(ZRWidget* widget, ZRNode& root) {
    makeWidgetDefaultsCurrent(widget->getContentRoot());
    createChildren(widget, &root, nullptr, nullptr);
    return true;
}

ZRWidget* WidgetsReader::loadNodeTree(ZRWidget* widget, ZRNode* node, const Callback* callback) {
    if (widget == nullptr || node == nullptr) return nullptr;
    makeWidgetDefaultsCurrent(widget->getContentRoot());
    if (callback != nullptr && *callback) (*callback)(widget, nullptr, node);
    ZRWidget* first = nullptr;
    createChildren(widget, node, callback, &first);
    return first;
}

ZRWidget* WidgetsReader::loadNode(ZRWidget* widget, ZRNode* node, const Callback* callback) {
    if (widget == nullptr || node == nullptr) return nullptr;
    return createWidget(widget, node, callback);
}

void WidgetsReader::createChildren(ZRWidget* widget, ZRNode* node, const Callback* callback, ZRWidget** first) {
    EventsSuspendedScope suspended(widget);
    WidgetSafePtr alive(widget);
    for (ZRNode* child = node->getFirstChild(); child != nullptr && alive; child = child->getNextSibling()) {
        ZRWidget* made = createWidget(widget, child, callback);
        if (first != nullptr && *first == nullptr) *first = made;
    }
}

ZRWidget* WidgetsReader::createWidget(ZRWidget* parent, ZRNode* node, const Callback* callback) {
    if (parent == nullptr || node == nullptr) return nullptr;
    const WidgetRegistryEntry* entry = WidgetRegistry::instance().getEntry(node->getName());
    if (entry == nullptr || entry->factory == nullptr) return nullptr;
    InflateInfo info;
    info.reader = this;
    info.target = parent->getContentRoot();
    info.node = node;
    info.valueKind = entry->valueKind;
    info.logger = &ZRSystem::getLogger();
    info.addAsContent = true;
    info.callback = callback;
    ZRWidget* widget = entry->factory();
    if (widget == nullptr) return nullptr;
    widget->onInflate(info);
    // A widget that found no place would be lost: nothing else owns it.
    if (widget->getParent() == nullptr) {
        delete widget;
        return nullptr;
    }
    WidgetSafePtr alive(widget);
    makeWidgetDefaultsCurrent(widget);
    createChildren(widget, node, callback, nullptr);
    if (!alive) return nullptr;
    finishInflatedWidget(widget, info);
    return alive.get();
}

qk::ImmutableString WidgetsReader::keywordAt(ZRNode* node, std::string_view path, Logger* logger) {
    if (node == nullptr) return {};
    ZRNode* found = node->getNodeFollowRef(path, logger != nullptr ? *logger : ZRSystem::getNullLogger());
    return found != nullptr ? found->getValue().getAsString() : qk::ImmutableString();
}

} // namespace zr
