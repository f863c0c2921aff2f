/*
 * Opens popup menus with a fade, a scale and a rise, and walks a stored row path down through
 * their sub-menus. showInLayer hosts the menu in a MenuLayer over the target's root, and the
 * opening then animates that layer instead of the menu. onProcess handles one level of the path
 * and hands the remaining rows to the sub-menu it opens. Alive watches guard member access after
 * calls during which the menu may be deleted.
 */
#include "zra/widgets/strip_menu.h"

#include "zr/containers/window_settings.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_event.h"
#include "zra/widgets/menu_layer.h"

namespace zra {

StripMenu::StripMenu(zr::ZRWidget* target, zr::ZRID id, zr::PopupWindowOptions options,
                     const kvui::StripMenuStyle* style)
    : zr::ZRMenuWindow(target, id, options), style(style) {
    // A null style keeps the base class's offsets, and so does a negative gap.
    if (style == nullptr) return;
    if (style->gap >= 0) setDefaultOffset(style->gap);
    if (style->subMenuGap >= 0) setSubMenuGap(style->subMenuGap);
}

void StripMenu::setOpenPath(std::vector<int32_t> rows) {
    path = std::move(rows);
    pathDone = path.empty();
    passes = 0;
}

void StripMenu::onProcess(const zr::ProcessProps& props) {
    zr::ZRMenuWindow::onProcess(props);
    if (pathDone || path.empty() || isDying()) return;
    ++passes;
    zr::WidgetAliveWatch self(this);
    // The row is selected on the first pass only; later passes just retry its sub-menu.
    if (passes == 1) selectIndex(path.front(), true);
    if (!self) return;
    if (path.size() == 1) {
        pathDone = true;
        return;
    }
    if (getSubMenuWindow() == nullptr) {
        // The flag is set only around this call, so a sub-menu opened in any other way gets no
        // path.
        openingSubMenu = true;
        openSubMenu(false);
        if (!self) return;
        openingSubMenu = false;
    }
    // Passes 1 to 30 ask for another frame; on pass 31 the path counts as done even without a
    // sub-menu.
    if (getSubMenuWindow() == nullptr && passes < kMaxPathPasses) {
        // The row may have no widget yet; try again next frame.
        invalidate();
        return;
    }
    pathDone = true;
}

zr::ZRMenuWindow* StripMenu::onCreateSubMenuWindow(zr::ZRWidget* target, zr::ZRID id) {
    auto* sub = new StripMenu(target, id, 0, style);
    // A path of {2, 0, 5} selects row 2 here and passes {0, 5} to the sub-menu.
    if (path.size() > 1 && openingSubMenu) sub->setOpenPath(std::vector<int32_t>(path.begin() + 1, path.end()));
    return sub;
}

void StripMenu::onWidgetInvokeEvent(zr::ZRWidget* w, const zr::WidgetEvent& event, bool& handled) {
    // A second press on the opener closes the menu rather than opening a new one.
    if (!isDying() && event.type == zr::EventType::MouseDown && w != nullptr &&
        (w == getTarget() || isChildOfTarget(w))) {
        setCancelClick(true);
        close();
        handled = true;
        return;
    }
    zr::ZRMenuWindow::onWidgetInvokeEvent(w, event, handled);
}

void StripMenu::animateOpening(zr::ZRWidget* subject, qk::Vec2T<float> pivot) {
    zr::AnimationManager& manager = zr::AnimationManager::current();
    zr::RenderTransform from, to;
    from.scale = style->startScale;
    // The rise is in design units: 12 at a uiScale of 2 starts the subject 24 pixels lower. The
    // pivot is a fraction of the subject's size and the same at both ends.
    from.translation = {0.0f, style->rise * uiScale};
    from.relativeCenterPoint = pivot;
    to.relativeCenterPoint = pivot;
    manager.startAnimation(new zr::WidgetAnimationOpacity(subject, 0.001f, 1.0f, false), &panelEase,
                           kvui::kStripMenuOpenSeconds, zr::AnimationTimeStart::FirstUpdate, 0);
    manager.startAnimation(new zr::WidgetAnimationRenderTransform(subject, from, to, false), &panelEase,
                           kvui::kStripMenuOpenSeconds, zr::AnimationTimeStart::FirstUpdate, 0);
}

bool StripMenu::startAnimationsAdded() {
    if (style == nullptr || style->animated == 0) return zr::ZRMenuWindow::startAnimationsAdded();
    zr::AnimationManager* manager = zr::AnimationManager::currentOrNull();
    if (manager == nullptr || manager->isBlocked() || hasWindowSetting(zr::window_setting::kOwnPlatformWindow))
        return false;
    if (zr::WidgetAnimationManager* widgets = zr::WidgetAnimationManager::current()) {
        // Earlier fades and transforms of this menu are stopped first, so that they don't run
        // against the new ones.
        widgets->abortAnimations(this, zr::WidgetAnimationOpacity::staticTypeId());
        widgets->abortAnimations(this, zr::WidgetAnimationRenderTransform::staticTypeId());
    }
    const float pivotY = style->rise >= 0 ? 1.0f : 0.0f;
    if (auto* layer = zr::typedCast<MenuLayer>(getParent())) {
        if (getPrecedingMenuWindow() == nullptr) {
            const qk::RectT<int>& m = getRect();
            const qk::RectT<int>& l = layer->getRect();
            // The layer is scaled as a whole, so the pivot on the menu's edge is converted to a
            // fraction of the layer. A menu at x = 300, 200 wide, in a layer 1000 wide gives (300
            // + 100) / 1000 = 0.4.
            const float px = l.w >= 1 ? (float(m.x) + float(m.w) * 0.5f) / float(l.w) : 0.5f;
            const float py = l.h >= 1 ? (float(m.y) + pivotY * float(m.h)) / float(l.h) : 0.5f;
            layer->animationEnd = zr::ZRSystem::getTime() + kvui::kStripMenuOpenSeconds;
            animateOpening(layer, {px, py});
            return true;
        }
        // A sub-menu that appears while the layer is still opening already moves and fades with
        // it; its own animation would apply the effect twice.
        if (layer->animating()) return true;
    }
    animateOpening(this, {0.5f, pivotY});
    return true;
}

bool StripMenu::startAnimationsDying() {
    // Strip menus close with the framework's fade.
    return zr::ZRMenuWindow::startAnimationsDying();
}

void StripMenu::updateRect(bool animate) {
    auto* layer = zr::typedCast<MenuLayer>(getParent());
    // While the layer moves, the menu takes its rectangle without an animation of its own on top.
    if (layer != nullptr && layer->animating()) animate = false;
    zr::ZRMenuWindow::updateRect(animate);
}

bool StripMenu::showInLayer(const zr::ShowMenuParams& params) {
    zr::ZRWidget* target = getTarget();
    zr::ZRWidget* root = target != nullptr ? target->getParentRoot() : nullptr;
    if (root == nullptr || style == nullptr || style->animated == 0) return show(params);
    auto* layer = new MenuLayer();
    root->addChildRelative(layer, zr::WidgetZRel::Before, nullptr);
    layer->setRect(0, 0, root->getRect().w, root->getRect().h);
    // The host is set before show, so that the opening code finds the layer as the menu's parent.
    setHost(layer);
    zr::WidgetSafePtrT<MenuLayer> alive(layer);
    zr::WidgetAliveWatch self(this);
    const bool shown = show(params);
    // If the menu is gone or ended up under another parent, the layer has no use and is removed,
    // unless it has already gone itself.
    if (alive.get() != nullptr && (!self || getParent() != layer)) alive->die();
    return shown;
}

} // namespace zra
