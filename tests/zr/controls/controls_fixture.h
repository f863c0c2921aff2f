#pragma once

#include "input_fixture.h"
#include "zr/runtime/animation_manager.h"

#include <vector>

namespace zr::test {

// The input fixture's viewport, with the Changed events that reach an
// owner widget counted by target and animations completing at once.
class ControlsFixture : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        blocker = std::make_unique<AnimationBlocker>(true);
    }
    void TearDown() override {
        blocker.reset();
        InputFixture::TearDown();
    }
    // Counts the Changed events passing `owner`, by target, without taking them.
    void watchChanged(ZRWidget* owner) {
        owner->addEventHandler(
            [this](ZRWidget*, const WidgetEvent& e) {
                if (e.type == EventType::Changed) changedTargets.push_back(e.target);
                return false;
            },
            1);
    }
    int changedFrom(const ZRWidget* target) const {
        int n = 0;
        for (const ZRWidget* t : changedTargets) n += t == target;
        return n;
    }
    // A primary-button click delivered straight to the widget.
    static void clickOn(ZRWidget* w) {
        WidgetEvent e = WidgetEvent::at(EventType::Click, 1, 1, 0);
        e.button = MouseButton::Left;
        w->invokeEvent(e);
    }
    template <typename W> W* place(W* w, qk::RectT<int> r, ZRWidget* parent = nullptr) {
        w->setRect(r);
        (parent != nullptr ? parent : panel)->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }

    std::unique_ptr<AnimationBlocker> blocker;
    std::vector<const ZRWidget*> changedTargets;
};

} // namespace zr::test
