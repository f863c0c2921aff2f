#pragma once

#include "zr/object/zr_value.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_type_properties.h"

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace zr {

class ZRWidget;

using WidgetFactory = ZRWidget* (*)();
using WidgetRegistrationFlags = uint32_t;

// One widget class that resources can create by name.
struct WidgetRegistryEntry {
    // Not copied: the registry keeps only a view of the caller's characters.
    std::string_view name;
    // A new widget owned by the caller, or null.
    WidgetFactory factory = nullptr;
    const void* typeId = nullptr;
    // How the value is read from resources: Double goes through
    // setValueDouble, every other kind through setValue.
    uint32_t valueKind = ZRValue::Null;
    WidgetTypeProperties* typeProperties = nullptr;
    WidgetRegistrationFlags flags = 0;
};

// The properties one widget instance answers to: its class's own, those its
// lender gives to the widgets in its content area, and the class's inflate
// targets. The lists refer into the type property sets.
struct InstanceProperties {
    PropertyContext context;
    const PropertyList& ownProps;
    const PropertyList& lentProps;
    const InflateTargetList& inflateTargets;
    uint32_t firstWord = 0;
};

// The process-wide table of widget classes by registered name. Only the UI
// thread uses it, so it takes no lock.
class WidgetRegistry {
public:
    static WidgetRegistry& instance();

    // A name registered twice keeps its first entry; the later one is only
    // listed. Names must outlive the registry (string literals do).
    void registerWidget(std::string_view name, WidgetFactory factory, const void* typeId, uint32_t valueKind,
                        WidgetTypeProperties& typeProperties, WidgetRegistrationFlags flags);
    // Registers T under its class name; T's properties are those of the
    // nearest class that declares them, which name lookup finds.
    template <class T, WidgetRegistrationFlags Flags = 0> void registerWidget(ZRValue::Type valueKind) {
        registerWidget(T::staticClassName(), []() -> ZRWidget* { return new T(); }, T::staticTypeId(),
                       uint32_t(valueKind), T::staticTypeProperties(), Flags);
    }

    // Exact match, letter case included; null for unknown names.
    const WidgetRegistryEntry* getEntry(std::string_view name) const;
    bool isRegistered(std::string_view name) const { return getEntry(name) != nullptr; }
    // Registration order. A deque, so entries never move while it grows.
    const std::deque<WidgetRegistryEntry>& getEntries() const { return entries; }

    InstanceProperties getInstanceProperties(ZRWidget* widget) const;
    // The outermost ancestor whose content area is the widget's parent.
    static ZRWidget* instancePropertyParent(const ZRWidget* widget);

    void finalize();

private:
    std::deque<WidgetRegistryEntry> entries;
    std::unordered_map<std::string_view, size_t> index;
};

// Registers the framework's widget classes once; later calls do nothing.
// (default_widget_registrations.cpp)
void registerDefaultWidgets();

} // namespace zr
