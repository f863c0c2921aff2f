/*
 * Turns the death of a gap in a dock layout into an animation: with living siblings the
 * placeholder contracts and is then deleted, otherwise an auto-deleting nested layout may die in
 * its place.
 */
#include "zr/containers/dock/zr_undock_placeholder.h"

#include "zr/containers/dock/zr_dock_sub_layout.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"

namespace zr {

bool ZRUndockAnimationPlaceHolder::startAnimationsDying() {
    auto* layout = typedCast<ZRDockSubLayout>(getParent());
    if (layout == nullptr) return false;
    if (layout->hasNonDyingChildren()) {
        bool contracting = false;
        // A contraction already running is left alone, so repeated calls don't restart it.
        if (!(layout->isChildAnimating(this, contracting) && contracting)) {
            const ContextOptions& o = ZRSystem::getOptions();
            layout->animateChildContract(this, ContractEndAction::Delete, o.windowAnimEasingUndock,
                                         o.windowAnimDurationUndock);
        }
        return true;
    }
    if (layout->getAutoDelete() != ZRDockSubLayout::AutoDelete::Never && !layout->isDying() &&
        typedCast<ZRDockSubLayout>(layout->getParent()) != nullptr) {
        layout->die();
        return true;
    }
    return false;
}

} // namespace zr
