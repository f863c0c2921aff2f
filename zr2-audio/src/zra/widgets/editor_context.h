#pragma once

#include <cstdint>

namespace zr {
class ZRWidget;
namespace css {
class StyleContext;
}
} // namespace zr

namespace zra {

class ParamBinder;
class PluginInstance;

// Handed to Editor::createContent; lives on the caller's stack for the call.
struct EditorContext {
    PluginInstance* instance = nullptr;
    ParamBinder* binder = nullptr;
    // Styles of the closest enclosing CSS root of the host widget.
    zr::css::StyleContext* styleContext = nullptr;

    // The stored style context, else the current UI context's, else null.
    // (A field and a function cannot share the name; callers read the field.)
    zr::css::StyleContext* resolvedStyleContext() const;
    // Forward to the binder; nothing without one.
    void bind(zr::ZRWidget* widget, uint32_t paramIndex) const;
    void unbind(zr::ZRWidget* widget) const;
};

} // namespace zra
