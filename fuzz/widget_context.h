#pragma once

// A UI context made current once per fuzz process, with the default widget
// classes registered, for targets that build widgets from their input.

#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <cstdlib>

namespace fuzz {

inline zr::Context* widgetContext() {
    static zr::Context* context = [] {
        zr::Context* made = zr::ZRSystem::createContext(nullptr);
        if (made == nullptr) std::abort();
        zr::ZRSystem::setCurrentContext(made);
        zr::registerDefaultWidgets();
        return made;
    }();
    return context;
}

} // namespace fuzz
