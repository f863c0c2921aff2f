#pragma once

#include "zr/containers/dock/dock_tree_text.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/input/input_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/widget/widget_animation_manager.h"

#include <map>
#include <string>

namespace zr::test {

// An 800 x 600 viewport: a dock container over its left 500 x 600 and
// floating dock windows named by one letter, their title bars 20 pixels
// high. Input goes through the platform entry points; layout() runs the
// frame's process pass, where a drag looks for its targets.
class DockDragFixture : public InputFixture {
protected:
    static constexpr int kTitle = 20;

    void SetUp() override {
        InputFixture::SetUp();
        context->renderTime = 10.0;
        vp->size = vp->framebufferSize = {800, 600};
        vp->root->setRect(0, 0, 800, 600);
        panel->setRect(0, 0, 800, 600);
        // Floating windows live on the root, as the root of their drags.
        root = vp->root;
        dock = new ZRDockContainer();
        dock->setRect(0, 0, 500, 600);
        root->addChildRelative(dock, WidgetZRel::Before, nullptr);
    }

    ZRDockWindow* makeWindow(char name, qk::RectT<int> r) { return adopt(name, new ZRDockWindow(), r); }

    template <class W> W* adopt(char name, W* w, qk::RectT<int> r) {
        LayoutParams lp;
        lp.setHeight(kTitle);
        lp.minWidth = 0, lp.prefWidth = 60, lp.maxWidth = 10000;
        w->getTitleLabel().setLayoutParams(lp);
        LayoutParams button;
        button.setWidth(16);
        button.setHeight(16);
        w->getMaximizeButton().setLayoutParams(button);
        w->getCloseButton().setLayoutParams(button);
        w->setText(qk::ImmutableString(std::string(1, name)));
        w->setRect(r);
        AnimationBlocker shown(true);
        root->addChildRelative(w, WidgetZRel::Before, nullptr);
        layout();
        return w;
    }

    void layout() { vp->root->invokeProcess(); }
    // Lets queued deletions happen, as the end of a frame does.
    void settle() {
        if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
            animations->deletePendingWidgets();
        layout();
    }
    // Runs the animations for the given time in steps of a frame.
    void animate(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            context->renderTime += 1.0 / 30;
            AnimationManager::current().update();
            settle();
        }
    }
    void press(qk::Vec2T<int> p) {
        io().invokeMouseMove(vp, p, 0);
        io().invokeMouseButton(vp, p, MouseButton::Left, true, 0);
        frame();
        layout();
    }
    void moveTo(qk::Vec2T<int> p) {
        io().invokeMouseMove(vp, p, 0);
        frame();
        layout();
    }
    void release(qk::Vec2T<int> p) {
        io().invokeMouseButton(vp, p, MouseButton::Left, false, 0);
        frame();
        settle();
    }
    // The middle of a window's title bar, in root pixels.
    static qk::Vec2T<int> titleOf(ZRWindow* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        return {r.x + r.w / 2, r.y + kTitle / 2};
    }
    static qk::Vec2T<int> centreOf(const ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    std::string tree() { return dockTreeText(*dock); }
    // The floating container window, when one is on the root.
    ZRWidget* getFirstWidget() const {
        for (ZRWidget* w = root->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (typedCast<ZRDockContainerWindow>(w) != nullptr) return w;
        return nullptr;
    }
    static bool isTitleOf(ZRWindow* w, const ZRWidget* captured) {
        return captured != nullptr && (captured == &w->getMover() || captured->getParent() == &w->getMover());
    }

    ZRWidget* root = nullptr;
    ZRDockContainer* dock = nullptr;
};

} // namespace zr::test
