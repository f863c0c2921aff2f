/*
 * Makes the overlay scrollbars of both axes opaque and starts a delayed fade to zero opacity on
 * each, dropping an earlier fade first so that repeated calls keep the bars shown.
 */
#include "zr/containers/zr_scroll_container_base.h"

#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

namespace zr {

void ZRScrollContainerBase::flashOverlayScrollbars() {
    const ContextOptions& o = ZRSystem::getOptions();
    // A negative container delay falls back to the global option, while 0 counts as set. Both are
    // milliseconds and the animation takes seconds, so 1500 becomes 1.5.
    const int delayMs = scrollbarFadeDelay >= 0 ? scrollbarFadeDelay : o.overlayScrollbarFadeDelayMs;
    flashOverlayAxis(hBar, axisX, o.overlayScrollbarFadeOut, delayMs / 1000.0);
    flashOverlayAxis(vBar, axisY, o.overlayScrollbarFadeOut, delayMs / 1000.0);
}

void ZRScrollContainerBase::flashOverlayAxis(ZRWidget& barBox, const ScrollAxisOptions& options, double duration,
                                             double delay) {
    if (!options.overlay || !options.autoHide || barBox.getVisibility() != Visibility::Visible) return;
    // Opaque now, fading out once the delay has passed without a new flash.
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
        animations->abortAnimations(&barBox, WidgetAnimationOpacity::staticTypeId());
    // Set after the abort, as an older fade left running would keep overwriting this opacity.
    barBox.setOpacity(1.0f);
    if (AnimationManager* manager = AnimationManager::currentOrNull())
        manager->startAnimation(new WidgetAnimationOpacity(&barBox, 1.0f, 0.0f, false), qk::Easing::EaseOutQuad,
                                duration, delay);
}

} // namespace zr
