#pragma once

#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/zr_button.h"

namespace zr {

class ZRDockWindow;

// A tab group of docked windows, tabs under the pages. With fewer than two
// pages left it gives its place to the last page (or dies when none).
class ZRDockTabContainer : public ZRTabContainer {
    ZR_TYPED_OBJECT(ZRDockTabContainer, ZRTabContainer)

public:
    ZRDockTabContainer();

    void addDockWindow(ZRDockWindow* window);
    static ZRDockTabContainer* getFromWindow(const ZRDockWindow* window);
    ZRButton* createTabButton(ZRWidget* page) override;
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;
    void onPageRemoved(ZRWidget* page) override;
    void removeAndExpandPagesIntoParent();
};

// The tab of one docked window in a group, with a close button of its own.
// Pulled far enough away, it takes its window along as a floating window
// under the pointer until the release.
class ZRDockTabButton : public ZRButton {
    ZR_TYPED_OBJECT(ZRDockTabButton, ZRButton)

public:
    ZRDockTabButton();
    ~ZRDockTabButton() override;

    bool onEvent(const WidgetEvent& event) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;
    ZRButton& getCloseButton() { return closeButton; }
    ZRWidget* getDraggedPage() const { return draggedPage.get(); }

private:
    bool tearOff(const WidgetEvent& event);
    void followPointer(const WidgetEvent& event);
    void dropPage();

    qk::Vec2T<int> dragOffset;
    WidgetSafePtr draggedPage;
    ZRButton closeButton;
};

} // namespace zr
