#pragma once

#include "qk/container/small_vector.h"
#include "qk/string/immutable_string.h"
#include "zr/resource/property/property_list.h"

#include <cstdint>
#include <string_view>

namespace zr {

class MetadataOverrideBuilder;
class PropertyBase;
class ZRWidget;

// A part of a widget (its inner area, its label...) that a resource node of
// the part's name configures in place of the widget itself.
class InflateTargetBase {
public:
    InflateTargetBase(std::string_view name, std::string_view resourceName, std::string_view displayName,
                      std::string_view description, bool acceptsChildren = false)
        : name(name), resourceName(resourceName), displayName(displayName), description(description),
          acceptsChildren(acceptsChildren) {}
    virtual ~InflateTargetBase() = default;

    // The sub-widget of widget, or null.
    virtual ZRWidget* getTarget(ZRWidget* widget) const {
        (void)widget;
        return nullptr;
    }

    std::string_view name;
    std::string_view resourceName;
    std::string_view displayName;
    std::string_view description;
    // The widget nodes under the target's node become children of the
    // sub-widget.
    bool acceptsChildren = false;
};

class InflateTargetList : public qk::SmallVector<InflateTargetBase*, 4> {
public:
    // The first target with that resource name.
    InflateTargetBase* getTarget(std::string_view resourceName) const;
};

// The reflected properties of one widget class. A subclass copies its base's
// set and then adds its own, which is why inherited entries lead the lists.
class WidgetTypeProperties {
public:
    // What kind of value the class exposes.
    enum ValueKind : uint8_t { None = 0, Bool = 1, Index = 2, Double = 3, Text = 4 };

    WidgetTypeProperties() = default;
    WidgetTypeProperties(const WidgetTypeProperties& other) = default;

    // Properties lent to children go to childProps, the rest to ownProps.
    void add(PropertyBase& property);
    void add(InflateTargetBase& target) { inflateTargets.push_back(&target); }
    // Starts this class's own metadata for an inherited or own property.
    MetadataOverrideBuilder addMetadataOverride(const qk::ImmutableString& id);

    uint8_t valueKind = None;
    PropertyList ownProps;
    PropertyList childProps;
    InflateTargetList inflateTargets;
};

} // namespace zr
