/*
 * Turns a node tree into widgets through the widget and property registries. awCreateWidget looks
 * up the node's name, makes the widget, sorts the node's children into early properties, late
 * properties and named sub-widgets, and calls itself for the child nodes, so nesting in the text
 * becomes nesting of widgets. An InflateInfo is copied on the way down and changed at each level,
 * so a change never reaches the caller. Values end in awReadProperty, which scales dimensions and
 * goes down into composites. Hooks can delete a widget, so WidgetSafePtr is tested between steps.
 */
#include "zr/resource/inflate/reflection_inflater.h"

#include "qk/container/small_vector.h"
#include "qk/string/format.h"
#include "zr/resource/inflate/inflate_steps.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/property_value_traits.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

namespace {

// A child node matched to its property; order is a copy of the property's index and serves as the
// sort key.
struct PropertyNode {
    const PropertyBase* property;
    ZRNode* node;
    int32_t order;
};

struct TargetNode {
    const InflateTargetBase* target;
    ZRNode* node;
};

void addToTarget(ZRWidget* widget, const InflateInfo& info) {
    if (info.addAsContent) info.target->addContentChildRelative(widget, WidgetZRel::Before, nullptr);
    else info.target->addChildRelative(widget, WidgetZRel::Before, nullptr);
}

void writeProperty(const PropertyBase& property, const PropertyContext& parent, ZRNode* node,
                   const InflateInfo& info) {
    const PropertyContext context = parent.getChildContext(&property, 0);
    // An array is read item by item from child nodes, any other property from the node itself.
    if (property.isArray) awReadArrayProperties(property, context, node, info);
    else awReadProperty(property, context, node, info);
}

template <class List> void writeAll(const List& list, const PropertyContext& context, const InflateInfo& info) {
    for (const PropertyNode& entry : list)
        writeProperty(*entry.property, context, entry.node, info);
}

// The value, applied again once the widget is connected and announced so
// that it reaches the connection.
void reapplyConnectedValue(ZRWidget* widget, ZRNode* node, const InflateInfo& info) {
    ZRNode* value = node->getNodeFollowRef("value", inflationLogger(info));
    // Without a value in the resource the widget keeps what it has, and no Changed event is sent.
    if (value == nullptr || value->getValue().isNull()) return;
    // valueKind comes from the widget's registry entry; every kind but Double goes through the
    // integer setter.
    if (info.valueKind == ZRValue::Double) widget->setValueDouble(value->getValue().getDouble());
    else widget->setValue(value->getValue().getInt());
    WidgetEvent changed(EventType::Changed);
    widget->invokeEvent(changed);
}

// The sub-widgets that resources address by name, in node order.
void inflateTargets(ZRWidget* widget, const qk::SmallVector<TargetNode, 4>& targets, const InflateInfo& info) {
    for (const TargetNode& entry : targets) {
        ZRWidget* sub = entry.target->getTarget(widget);
        // A sub-widget that does not exist is logged and passed over; the targets after it are
        // still read.
        if (sub == nullptr) {
            const std::string_view name = entry.target->name;
            const char* cls = widget->className();
            entry.node->logNodeToken(inflationLogger(info), LogLevel::Warning,
                                     qk::sPrintf("Inflate target property '%.*s' of widget '%s' returned no "
                                                 "target widget.",
                                                 int(name.size()), name.data(), cls));
            continue;
        }
        // A fresh copy for each target, so the next one does not inherit this one's sub-widget as
        // its target.
        InflateInfo subInfo = info;
        subInfo.target = sub;
        subInfo.addAsContent = true;
        makeWidgetDefaultsCurrent(sub);
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(sub);
        awReadProperties(props.ownProps, props.context, entry.node, subInfo);
        if (!entry.target->acceptsChildren) continue;
        EventsSuspendedScope suspended(sub);
        for (ZRNode* child = entry.node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            makeWidgetDefaultsCurrent(sub);
            // Nodes already read as properties come through here too; a name without a registered
            // factory simply yields null.
            awCreateWidget(child, subInfo);
        }
    }
}

// The widget's own properties and targets among node's children; the rest
// may be child widgets.
struct Distribution {
    using List = qk::SmallVector<PropertyNode, 16>;
    // Early properties are written while the widget has no parent, late ones (HintApplyAfterAdd)
    // after the parent has placed it.
    List early;
    List late;
    qk::SmallVector<TargetNode, 4> targets;
    bool hasConnection = false;

    Distribution(const InstanceProperties& props, ZRNode* node) {
        for (ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            const std::string_view name = child->getName();
            // A property wins over a target of the same name. A name that matches neither is left
            // for the child loop in awCreateWidget.
            if (const PropertyBase* property = props.ownProps.getProp(name)) {
                const bool isLate = (property->hints & HintApplyAfterAdd) != 0;
                (isLate ? late : early).push_back(PropertyNode{property, child, property->index});
                hasConnection |= isLate && name == "connection";
            } else if (InflateTargetBase* target = props.inflateTargets.getTarget(name)) {
                targets.push_back(TargetNode{target, child});
            }
        }
        sortByOrder(early);
        sortByOrder(late);
    }

    static void sortByOrder(List& list) {
        // The highest index is written first, whatever the order in the text: indexes 2, 7 and 5
        // run as 7, 5, 2.
        std::sort(list.begin(), list.end(),
                  [](const PropertyNode& a, const PropertyNode& b) { return a.order > b.order; });
    }
};

// The widgets of node's children inside widget; the first one made.
ZRWidget* createTopLevel(ZRWidget* widget, ZRNode* node) {
    EventsSuspendedScope suspended(widget);
    InflateInfo info;
    info.target = widget;
    info.node = node;
    info.logger = &ZRSystem::getLogger();
    info.addAsContent = true;
    WidgetSafePtr alive(widget);
    ZRWidget* first = nullptr;
    // Creating a child can delete the widget being filled, so it is tested before each further
    // node.
    for (ZRNode* child = node->getFirstChild(); child != nullptr && alive; child = child->getNextSibling()) {
        makeWidgetDefaultsCurrent(widget);
        ZRWidget* made = awCreateWidget(child, info);
        // Nodes that make no widget leave this null: for the results null, A, B the answer is A.
        if (first == nullptr) first = made;
    }
    return first;
}

// True even when no node made a widget; failure is reported only for the reading before it.
bool loadRoot(ZRWidget* widget, ZRNode& root) {
    createTopLevel(widget, &root);
    return true;
}

} // namespace

bool autowidgetLoadFile(ZRWidget* widget, std::string_view path) {
    ZRNode root;
    // The null test comes first, so nothing is read without a widget to fill. The nodes live only
    // until this call returns.
    return widget != nullptr && root.readFile(path, NodeReadFlags::None, ZRSystem::getLogger()) &&
           loadRoot(widget, root);
}

bool autowidgetLoadStringData(ZRWidget* widget, std::string_view text) {
    ZRNode root;
    return widget != nullptr && root.readStringData(text, NodeReadFlags::None, ZRSystem::getLogger()) &&
           loadRoot(widget, root);
}

ZRWidget* autowidgetLoadNodeTree(ZRWidget* widget, ZRNode* node, const InflateInfo::Callback* callback) {
    if (widget == nullptr || node == nullptr) return nullptr;
    // Runs before any child exists. createTopLevel builds its own InflateInfo without the
    // callback, which is why the children do not report to it.
    if (callback != nullptr && *callback) (*callback)(widget, nullptr, node);
    return createTopLevel(widget, node);
}

ZRWidget* awCreateWidget(ZRNode* node, const InflateInfo& received) {
    if (node == nullptr || received.target == nullptr) return nullptr;
    WidgetRegistry& registry = WidgetRegistry::instance();
    const WidgetRegistryEntry* entry = registry.getEntry(node->getName());
    // Not reported as an error, because the child loops also pass property and target nodes.
    if (entry == nullptr || entry->factory == nullptr) return nullptr;
    ZRWidget* widget = entry->factory();
    if (widget == nullptr) return nullptr;
    InflateInfo info = received;
    info.node = node;
    // finishInflatedWidget reads "autofocus" from info.node, and reapplyConnectedValue chooses its
    // setter by valueKind, so both must describe this widget and not the received one.
    info.valueKind = entry->valueKind;

    const InstanceProperties own = registry.getInstanceProperties(widget);
    const Distribution props(own, node);
    const PropertyContext& ownContext = own.context;
    // info.target is still the receiving widget here, so scaled dimensions among the early
    // properties are converted with its scale.
    writeAll(props.early, ownContext, info);
    addToTarget(widget, info);
    if (widget->getParent() == nullptr) {
        // Refused by the target: nothing else would own it.
        delete widget;
        return nullptr;
    }
    // The parent places the child before the late properties run: a rect
    // written in the resource must not be overwritten by that placement.
    WidgetSafePtr alive(widget);
    // From here on scaled dimensions use the widget's own converter, and child widgets are added
    // to it.
    info.target = widget;
    widget->getParent()->onInflateChild(widget, info);
    if (alive) writeAll(props.late, ownContext, info);
    if (props.hasConnection && alive) reapplyConnectedValue(widget, node, info);
    if (!alive) return nullptr;
    // Asked again now that the widget has a parent; the lent properties are taken from this later
    // answer, not from the one used for the early and late lists.
    const InstanceProperties placed = registry.getInstanceProperties(widget);
    awReadProperties(placed.lentProps, placed.context, node, info);
    inflateTargets(widget, props.targets, info);
    {
        EventsSuspendedScope suspended(widget);
        for (ZRNode* child = node->getFirstChild(); child != nullptr && alive; child = child->getNextSibling()) {
            // Set again before each child, since a child with children of its own makes its own
            // font and scale current.
            makeWidgetDefaultsCurrent(widget);
            awCreateWidget(child, info);
        }
    }
    if (!alive) return nullptr;
    finishInflatedWidget(widget, info);
    // Null if the closing hook or callback deleted the widget, so the caller never gets a dangling
    // pointer.
    return alive.get();
}

// Writes in node order, without the index sorting that awCreateWidget applies; names that list
// does not know are skipped.
void awReadProperties(const PropertyList& list, const PropertyContext& context, ZRNode* node,
                      const InflateInfo& info) {
    for (ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (const PropertyBase* property = list.getProp(child->getName())) writeProperty(*property, context, child, info);
}

void awReadArrayProperties(const PropertyBase& property, const PropertyContext& context, ZRNode* node,
                           const InflateInfo& info) {
    const std::string_view itemName = property.itemName.empty() ? std::string_view("item") : property.itemName.view();
    int size = property.arraySize(context);
    int i = 0;
    for (ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getName() != itemName) continue;
        // With two items in the array, the third item node (i = 2) asks for one more. If the array
        // refuses, or its size is still 2 afterwards, this node and the rest are dropped. Items
        // beyond the last node stay as they are.
        if (i >= size) {
            if (!property.addArrayItem(context)) return;
            size = property.arraySize(context);
            if (size <= i) return;
        }
        // The index goes into a copy, so the array's own context stays without one for arraySize
        // and addArrayItem.
        PropertyContext item = context;
        item.setArrayIdx(i);
        awReadProperty(property, item, child, info);
        ++i;
    }
}

void awReadProperty(const PropertyBase& property, const PropertyContext& context, ZRNode* node,
                    const InflateInfo& info) {
    const ZRValue& value = node->getValue();
    // Scaled by its own hint or by a composite above it in this read; not by
    // the parent link, which a member shared by several composites keeps
    // for only one of them.
    const bool scaled = (property.hints & HintScaledDimension) != 0 || info.scaleDimensions;
    // Values that are not scaled, or have no target to ask, go through a converter at the base of
    // 96.
    const qk::DimensionConverter conv =
        scaled && info.target != nullptr ? info.target->dimConv() : qk::DimensionConverter{96, 96};
    switch (property.kind) {
    case PropertyKind::Float: {
        // A value that is not a number leaves the property as it was.
        if (!isNumberVariant(value)) return;
        double v = conv.scaleDouble(value.getDouble());
        // directAccess gets an untyped address, so the local's type must match the kind: double
        // for Float, int for Int.
        property.directAccess(context, PropertyBase::SetValue, &v);
        return;
    }
    case PropertyKind::Int: {
        if (!isNumberVariant(value)) return;
        int v = conv.scaleInt(value.getInt());
        property.directAccess(context, PropertyBase::SetValue, &v);
        return;
    }
    case PropertyKind::Multi: {
        // A composite may take its value whole; only when there is none or it is refused are the
        // child nodes read as its members.
        if (!value.isNull() && property.setFromVariant(context, value)) return;
        const auto* composite = typedCast<MultiPropertyBase>(&property);
        const PropertyList* subProps = composite != nullptr ? composite->getSubProps() : nullptr;
        if (subProps == nullptr) return;
        InflateInfo subInfo = info;
        // Hands the scaling down, so members without the hint are scaled too, through composites
        // at any depth.
        subInfo.scaleDimensions = scaled;
        awReadProperties(*subProps, context, node, subInfo);
        return;
    }
    // Other kinds get the value as it stands, without scaling.
    default: property.setFromVariant(context, value); return;
    }
}

} // namespace zr
