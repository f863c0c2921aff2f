#pragma once

#include "input_fixture.h"
#include "zr/widget/tooltip_manager.h"

namespace zr::test {

// A background and two widgets with tooltips, A ("alpha") at (10, 10) and
// B ("beta") at (200, 10), both 100 x 50.
class TooltipFixture : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        add("bg", {0, 0, 400, 300});
        a = add("A", {10, 10, 100, 50});
        a->setTooltipText(qk::ImmutableString("alpha"));
        b = add("B", {200, 10, 100, 50});
        b->setTooltipText(qk::ImmutableString("beta"));
        tips = TooltipManager::current();
    }
    void move(qk::Vec2T<int> p) {
        io().invokeMouseMove(vp, p, 0);
        frame();
    }
    ZRTooltip* shown() const { return tips->getTooltip(); }

    RecWidget* a = nullptr;
    RecWidget* b = nullptr;
    TooltipManager* tips = nullptr;
};

} // namespace zr::test
