/*
 * Stores widget classes in registration order with a name index beside them, and works out which
 * properties a given widget answers to. Its own properties come from its class, the lent ones from
 * the ancestor that instancePropertyParent finds.
 */
#include "zr/resource/property/widget_registry.h"

#include "zr/widget/zr_widget.h"

namespace zr {

namespace {

// Stand-ins for missing lists, so that callers never test for null.
const PropertyList& emptyPropertyList() {
    // Static because InstanceProperties keeps references to it after the call returns.
    static const PropertyList list;
    return list;
}

const InflateTargetList& emptyTargetList() {
    static const InflateTargetList list;
    return list;
}

} // namespace

WidgetRegistry& WidgetRegistry::instance() {
    static WidgetRegistry registry;
    return registry;
}

void WidgetRegistry::registerWidget(std::string_view name, WidgetFactory factory, const void* typeId,
                                    uint32_t valueKind, WidgetTypeProperties& typeProperties,
                                    WidgetRegistrationFlags flags) {
    entries.push_back(WidgetRegistryEntry{name, factory, typeId, valueKind, &typeProperties, flags});
    // try_emplace leaves a known name alone: registered at position 0 and again at 3, it still
    // resolves to 0.
    index.try_emplace(name, entries.size() - 1);
}

const WidgetRegistryEntry* WidgetRegistry::getEntry(std::string_view name) const {
    if (name.empty()) return nullptr;
    auto found = index.find(name);
    return found == index.end() ? nullptr : &entries[found->second];
}

ZRWidget* WidgetRegistry::instancePropertyParent(const ZRWidget* widget) {
    if (widget == nullptr || widget->getParent() == nullptr) return nullptr;
    ZRWidget* parent = widget->getParent();
    ZRWidget* lender = nullptr;
    for (ZRWidget* ancestor = parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        // No break here: a match further up replaces a nearer one, which is how the outermost
        // lender wins when nested widgets share a content root.
        if (ancestor->getContentRoot() == parent) lender = ancestor;
    }
    return lender;
}

InstanceProperties WidgetRegistry::getInstanceProperties(ZRWidget* widget) const {
    if (widget == nullptr) {
        return InstanceProperties{PropertyContext(), emptyPropertyList(), emptyPropertyList(), emptyTargetList(), 0};
    }
    ZRWidget* lender = instancePropertyParent(widget);
    const WidgetTypeProperties& own = widget->getTypeProperties();
    const PropertyList& lent = lender != nullptr ? lender->getTypeProperties().childProps : emptyPropertyList();
    return InstanceProperties{PropertyContext(widget, lender, nullptr, 0), own.ownProps, lent, own.inflateTargets,
                              own.valueKind};
}

void WidgetRegistry::finalize() {
    // Entry pointers obtained from getEntry dangle after this.
    index.clear();
    entries.clear();
}

} // namespace zr
