/*
 * Lets code that builds an editor look up styles and link widgets without testing for a missing UI
 * context or binder itself; the style result can still be null, so callers must check it.
 */
#include "zra/widgets/editor_context.h"

#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zra/widgets/param_binder.h"

namespace zra {

zr::css::StyleContext* EditorContext::resolvedStyleContext() const {
    if (styleContext != nullptr) return styleContext;
    zr::Context* context = zr::ZRSystem::getCurrentContext();
    return context != nullptr ? context->styleContext : nullptr;
}

void EditorContext::bind(zr::ZRWidget* widget, uint32_t paramIndex) const {
    if (binder != nullptr) binder->bind(widget, paramIndex);
}

void EditorContext::unbind(zr::ZRWidget* widget) const {
    if (binder != nullptr) binder->unbind(widget);
}

} // namespace zra
