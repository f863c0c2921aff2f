#include "styled_frame_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Records, when told of a hover, capture or focus, whether its parent
// already shows the matching child state.
class ChainProbe : public FrameWidget {
public:
    using FrameWidget::FrameWidget;
    void onHoverChanged(bool on, bool) override {
        if (on) parentState = uint32_t(getParent()->getAutoState());
    }
    void onCaptureChanged(bool on) override {
        if (on) parentState = uint32_t(getParent()->getAutoState());
    }
    void onFocusChanged(bool on, FocusReason) override {
        if (on) parentState = uint32_t(getParent()->getAutoState());
    }
    uint32_t parentState = 0;
};

class WidgetChainNotifyTest : public StyledFrameFixture {
protected:
    void SetUp() override {
        StyledFrameFixture::SetUp();
        middle = addStyled(root, "m", {0, 0, 100, 100});
        middle->setIsFocusable(true);
        leaf = addStyled<ChainProbe>(middle, "c", {10, 10, 40, 20});
        leaf->setIsFocusable(true);
        settle();
    }
    void TearDown() override {
        ZRWidget::setCapturedWidget(nullptr, MouseButton::Left, false);
        ZRWidget::setFocusedWidget(nullptr, FocusReason(0), InvokeInfo::Normal);
        StyledFrameFixture::TearDown();
    }

    FrameWidget* middle = nullptr;
    ChainProbe* leaf = nullptr;
};

// Without a frame in between: the chain is brought up to date before the
// widget hears of its new state.
TEST_F(WidgetChainNotifyTest, AncestorsShowTheChildStateWhenTheWidgetIsTold) {
    struct Case {
        const char* name;
        void (*change)(ZRWidget*);
        WidgetState expected;
    };
    const Case cases[] = {
        {"hover", [](ZRWidget* w) { ZRWidget::setHoveredWidget(w, false); }, WidgetState::ChildHovered},
        {"capture", [](ZRWidget* w) { ZRWidget::setCapturedWidget(w, MouseButton::Left, false); },
         WidgetState::ChildPressed},
        {"focus", [](ZRWidget* w) { ZRWidget::setFocusedWidget(w, FocusReason(0), InvokeInfo::Normal); },
         WidgetState::ChildFocused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaf->parentState = 0;
        c.change(leaf);
        EXPECT_NE(leaf->parentState & uint32_t(c.expected), 0u);
    }
}

} // namespace
} // namespace zr::test
