#pragma once

#include <string_view>
#include <vector>

namespace zr {

// Widget classes by class name, for inflating widgets from resources.
class WidgetRegistry {
public:
    static WidgetRegistry& instance() {
        static WidgetRegistry registry;
        return registry;
    }

    void registerClass(std::string_view className) {
        for (std::string_view known : classNames) {
            if (known == className) return;
        }
        classNames.push_back(className);
    }
    bool isRegistered(std::string_view className) const {
        for (std::string_view known : classNames) {
            if (known == className) return true;
        }
        return false;
    }

    std::vector<std::string_view> classNames;
};

// Registers the framework's built-in widget classes; more join as the widget
// classes are written.
inline void registerDefaultWidgets() {
    WidgetRegistry::instance().registerClass("ZRWidget");
}

} // namespace zr
