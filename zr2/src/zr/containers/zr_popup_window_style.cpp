#include "zr/containers/zr_popup_window.h"

#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"

namespace zr {

void ZRPopupWindow::adoptStyleRootOf(ZRWidget* w) {
    css::StyleContext* ctx = w != nullptr ? w->getStyleContext() : nullptr;
    const ProcessEnv* env = ZRSystem::getProcessEnv();
    const css::StyleContext* shared = env != nullptr ? env->defaultStyleContext : nullptr;
    if (ctx != nullptr && ctx != shared) {
        // The popup lives outside the widget's subtree but is styled by the
        // same sheets.
        styleRoot.adoptContext(*this, ctx);
        return;
    }
    if (styleRoot.context == nullptr) return;
    styleRoot.detach(*this);
    setFlag(wflag::kStyleRoot, false);
    if (ZRWidget* parent = getParent()) propagateStyleContextRecursive(parent->getStyleContext());
}

void ZRPopupWindow::publishCSSRootStyle() {
    // An adopted context belongs to the widget it came from: the popup
    // publishes nothing into it, nor into the window's default.
    if (styleRoot.context == nullptr) ZRBaseWindow::publishCSSRootStyle();
    else styleRoot.publishRootStyle(*this);
}

} // namespace zr
