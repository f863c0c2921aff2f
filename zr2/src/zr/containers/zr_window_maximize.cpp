/*
 * Maximizes and restores a window, either through its own platform window or inside the
 * application. In the application, maximizeInApp leaves an invisible placeholder in the old spot,
 * brings the window under the root if it is not there yet and stretches it over the root's padding
 * rectangle. restoreInApp sends it back over the placeholder, and finishRestore, called directly
 * or once the animation stops, returns it to the old parent and drops the placeholder. The window
 * owns the placeholder and deletes it.
 */
#include "zr/containers/zr_window.h"

#include "zr/runtime/context_options.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_animation.h"

namespace zr {

using namespace window_setting;

namespace {

constexpr WindowSettings kDockBits = kDocked | kDockState;

bool animationsBlocked(AnimationManager* manager) {
    return manager == nullptr || manager->isBlocked();
}

} // namespace

void ZRWindow::setMaximized(bool maximized) {
    if (hasWindowSetting(kMaximized) == maximized) return;
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* vp = getOwnedViewport();
    if (mgr != nullptr && vp != nullptr && mgr->hasPlatformWindows()) {
        // The platform window maximizes; the runtime reports the mode back.
        mgr->platformSetWindowMode(vp, maximized ? PlatformWindowMode::Maximised : PlatformWindowMode::Normal);
        setWindowSetting(kMaximized, maximized);
        return;
    }
    if (maximized)
        maximizeInApp();
    else
        restoreInApp();
}

void ZRWindow::maximizeInApp() {
    setWindowSetting(kMaximized, true);
    // An earlier placeholder has to go before the pointer is overwritten below.
    deletePlaceholder();
    ZRWidget* parent = getParent();
    if (parent == nullptr) return;
    ZRWidget* root = getParentRoot();
    // Taken while the window is still in its old parent; after the reparenting the same rectangle
    // would mean another place on screen.
    const qk::RectT<int> inRoot = getRectInRoot();

    // The placeholder holds the window's place, size and dock state.
    auto* ph = new ZRWindow();
    const PreferredSize ps = getPreferredSize(SizeConstraints());
    LayoutParams lp;
    lp.minWidth = ps.minWidth, lp.prefWidth = ps.prefWidth, lp.maxWidth = ps.maxWidth;
    lp.minHeight = ps.minHeight, lp.prefHeight = ps.prefHeight, lp.maxHeight = ps.maxHeight;
    ph->setLayoutParams(lp);
    ph->setGravity(getGravity());
    ph->setRect(getRect());
    ph->setIgnoreInput(true);
    // Only the dock bits go along; finishRestore reads them back from here.
    ph->setWindowSettings(getWindowSettings() & kDockBits);
    ph->getMover().setMovingEnabled(mover.isMovingEnabled());
    ph->setVisibility(Visibility::Invisible);
    placeholder = ph;

    WidgetAliveWatch self(this);
    {
        // The blocker covers just the reparenting, so its scope has ended before animationsBlocked
        // is asked about the maximize animation.
        AnimationBlocker blocker(true);
        if (root == parent) {
            parent->addChildRelative(ph, WidgetZRel::Before, this);
        } else {
            parent->replaceChild(ph, this);
            // Taking the window out of its parent can run code that destroys it, so no member may
            // be touched before this check.
            if (!self) return;
            root->addChildRelative(this, WidgetZRel::Before, nullptr);
            setRect(inRoot);
        }
    }
    if (!self) return;
    mover.setMovingEnabled(false);
    setGravity(Gravity::All);
    const qk::RectT<int> target = root->getPaddingRect();
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (animationsBlocked(manager)) {
        setRect(target);
    } else {
        const ContextOptions& o = ZRSystem::getOptions();
        auto* animation = new WidgetAnimationRect(this, getRect(), target);
        maximizeAnimation.set(animation);
        manager->startAnimation(animation, o.windowAnimEasingMaximize, o.windowAnimDurationMaximize);
    }
    setZAsActiveWindow();
}

void ZRWindow::restoreInApp() {
    ZRWindow* ph = placeholder.get();
    setWindowSetting(kMaximized, false);
    if (ph == nullptr || ph->getParent() == nullptr) return;
    // The window is a child of the root at this point, so its target must be in root coordinates,
    // not in those of the placeholder's parent.
    const qk::RectT<int> target = ph->getRectInRoot();
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (animationsBlocked(manager)) {
        setRect(target);
        finishRestore();
        return;
    }
    const ContextOptions& o = ZRSystem::getOptions();
    auto* animation = new WidgetAnimationRect(this, getRect(), target);
    restoreAnimation.set(animation);
    manager->startAnimation(animation, o.windowAnimEasingRestore, o.windowAnimDurationRestore);
}

void ZRWindow::finishRestore() {
    ZRWindow* ph = placeholder.get();
    if (ph == nullptr) return;
    const WindowSettings dock = ph->getWindowSettings() & kDockBits;
    // The window's own dock bits are cleared first, so the placeholder's replace them and do not
    // merge with them.
    setWindowSettings((getWindowSettings() & ~kDockBits) | dock);
    // Read now, because the placeholder leaves its parent and is deleted further down.
    const qk::RectT<int> r = ph->getRect();
    const Gravity g = ph->getGravity();
    ZRWidget* home = ph->getParent();
    WidgetAliveWatch self(this);
    if (home != nullptr && home != getParent()) {
        AnimationBlocker blocker(true);
        if (ZRWidget* p = getParent()) p->removeChild(this, InvokeInfo::Internal);
        if (!self) return;
        home->replaceChild(this, ph);
        if (!self) return;
    }
    setRect(r);
    setGravity(g);
    deletePlaceholder();
    activate(activation::kFocus, 0);
}

void ZRWindow::deletePlaceholder() {
    ZRWindow* ph = placeholder.get();
    if (ph == nullptr) return;
    // Cleared before the removal, so a nested call finds null and does not delete the placeholder
    // twice.
    placeholder = nullptr;
    if (ZRWidget* p = ph->getParent()) {
        AnimationBlocker blocker(true);
        p->removeChild(ph, InvokeInfo::Internal);
    }
    delete ph;
}

void ZRWindow::onDie() {
    deletePlaceholder();
    ZRBaseWindow::onDie();
}

bool ZRWindow::startAnimationsDying() {
    // A window closing while maximized needs no place to return to. During a restore kMaximized is
    // already off, and the placeholder stays until finishRestore or onDie.
    if (hasWindowSetting(kMaximized)) deletePlaceholder();
    return ZRBaseWindow::startAnimationsDying();
}

} // namespace zr
