#include "tooltip_fixture.h"

#include "zr/platform/backend_viewport_i.h"
#include "zr/runtime/process_env.h"

#include <algorithm>
#include <utility>

using namespace zr;
using V2 = qk::Vec2T<int>;

namespace {

// Platform windows that remember what was asked of them, by viewport handle.
class TooltipWindows : public BackendViewportI {
public:
    void createPlatformWindow(Viewport* v, Viewport*) override { calls.push_back("create " + id(v)); }
    void destroyPlatformWindow(Viewport* v) override { calls.push_back("destroy " + id(v)); }
    V2 getPlatformWindowPos(Viewport* v) override { return v->pos; }
    void setPlatformWindowPos(Viewport* v, V2 pos) override {
        calls.push_back("pos " + id(v));
        lastPos = pos;
    }
    void setPlatformWindowRect(Viewport* v, V2 pos, V2 size) override {
        calls.push_back("rect " + id(v));
        lastPos = pos;
        lastSize = size;
    }
    static std::string id(const Viewport* v) { return std::to_string(v->handle); }
    std::vector<std::string> calls;
    V2 lastPos, lastSize;
};

// Tooltips where popups may have platform windows: the main window is
// 200 x 150 points at (1000, 500) with twice as many pixels.
class TooltipWindowTest : public zr::test::TooltipFixture {
protected:
    void SetUp() override {
        TooltipFixture::SetUp();
        saved = std::exchange(ProcessEnv::ms_processEnv.viewportsInterface, &windows);
        input->options.enableViewports = true;
        vp->pos = {1000, 500};
        vp->size = {200, 150};
        vp->dpiScale = 2.0f;
    }
    void TearDown() override {
        tips->killTooltips();
        ProcessEnv::ms_processEnv.viewportsInterface = saved;
        TooltipFixture::TearDown();
    }
    Viewport* windowOf(const ZRWidget* w) { return mgr->getContainingViewport(w); }

    TooltipWindows windows;
    BackendViewportI* saved = nullptr;
};

} // namespace

TEST_F(TooltipWindowTest, ATooltipGetsAWindowOfItsOwnAndTakesItAlong) {
    move({50, 30});
    advance(1.01);
    ZRTooltip* tip = tips->getTooltip();
    ASSERT_NE(tip, nullptr);
    Viewport* own = windowOf(tip);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, vp);
    EXPECT_EQ(mgr->getOwnerViewport(own), vp);
    // Framework-drawn, not activated, on top, a popup, and the pointer
    // passes through it.
    EXPECT_EQ(own->flags, 59u | viewport_flag::kClickThrough);
    // Pointer (50, 30) plus the offset (20, 25) at UI scale 2, in points
    // from the window.
    EXPECT_EQ(own->pos, (V2{1000 + 45, 500 + 40}));
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"create " + TooltipWindows::id(own)}));
    frame();
    EXPECT_LT(tip->getOpacity(), 0.5f) << "it fades in in its window";

    // Following the pointer moves the window, not the tooltip in it.
    move({60, 40});
    EXPECT_EQ(windowOf(tip), own);
    EXPECT_EQ(windows.lastPos, (V2{1000 + 50, 500 + 45}));
    EXPECT_EQ(tip->getRect().getPosition(), (V2{0, 0}));

    // Switching to the next widget keeps the window.
    move({250, 30});
    advance(0.011);
    ASSERT_EQ(tips->getTooltip(), tip);
    EXPECT_EQ(tip->getTarget(), b);
    EXPECT_EQ(windowOf(tip), own);
}

TEST_F(TooltipWindowTest, TheWindowGoesAfterTheTooltipFadedOut) {
    struct Case {
        const char* name;
        bool viewports;
        bool popups;
        bool ownWindow;
    } const cases[] = {
        {"popups in windows", true, true, true},
        {"viewports off", false, true, false},
        {"popups kept in the root", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->options.enableViewports = c.viewports;
        input->options.popupsUsePlatformWindows = c.popups;
        windows.calls.clear();
        move({50, 200});
        backend.time += 10.0;
        move({50, 30});
        advance(1.01);
        WidgetSafePtr tip(tips->getTooltip());
        ASSERT_TRUE(tip);
        Viewport* own = windowOf(tip.get());
        EXPECT_EQ(own != vp, c.ownWindow);
        const uint16_t handle = own->handle;
        tips->killTooltips();
        for (int i = 0; i < 4; ++i) {
            advance(0.05);
            frame();
        }
        EXPECT_FALSE(tip);
        EXPECT_EQ(mgr->isLive(handle), !c.ownWindow) << "a tooltip's own window goes with it";
        if (c.ownWindow) {
            EXPECT_EQ(windows.calls.back(), "destroy " + std::to_string(handle));
        } else {
            EXPECT_TRUE(windows.calls.empty());
        }
    }
}

TEST_F(TooltipWindowTest, TheWindowIsSentAPlaceOnlyWhenItsPlaceChanges) {
    move({50, 30});
    advance(1.01);
    ZRTooltip* tip = tips->getTooltip();
    ASSERT_NE(tip, nullptr);
    Viewport* own = windowOf(tip);
    ASSERT_NE(own, vp);
    auto sent = [&](const char* what) {
        return std::count(windows.calls.begin(), windows.calls.end(), what + (" " + TooltipWindows::id(own)));
    };
    // Its first place in the window made for it is sent whole.
    move({60, 40});
    ASSERT_EQ(sent("rect"), 1);
    EXPECT_EQ(windows.lastPos, (V2{1000 + 50, 500 + 45}));
    // Placed again where it is, as a drag's readout is at every move.
    for (int i = 0; i < 3; ++i) {
        tip->updateRect();
        frame();
    }
    EXPECT_EQ(sent("rect"), 1);
    EXPECT_EQ(sent("pos"), 0);
    // Following the pointer moves it and keeps its size.
    move({70, 40});
    EXPECT_EQ(sent("pos"), 1);
    EXPECT_EQ(windows.lastPos, (V2{1000 + 55, 500 + 45}));
    // Its owner moved: the same place in it is another on the screen.
    vp->pos = {1100, 500};
    tip->updateRect();
    EXPECT_EQ(sent("pos"), 2);
    EXPECT_EQ(windows.lastPos, (V2{1100 + 55, 500 + 45}));
    // A longer text widens it.
    const V2 size = windows.lastSize;
    tip->setText(qk::ImmutableString("a much longer text than the first one"));
    frame();
    tip->updateRect();
    EXPECT_EQ(sent("rect"), 2);
    EXPECT_GT(windows.lastSize.x, size.x);
}

// Two monitors meet at screen x 1060, left of the window's A: a tooltip
// whose place right of the pointer would cross into the right monitor
// flips to the pointer's left, inside the monitor under the pointer; one
// with room on its monitor stays right of the pointer.
TEST_F(TooltipWindowTest, ATooltipFlipsToStayInsideTheMonitorUnderThePointer) {
    io().monitors = {PlatformMonitor{{0, 0, 1060, 1000}, {0, 0, 1060, 1000}, 2.0f, 1},
                     PlatformMonitor{{1060, 0, 1000, 1000}, {1060, 0, 1000, 1000}, 2.0f, 2}};
    struct Case {
        const char* what;
        V2 pointer; // root pixels
        int monitorLeft, monitorRight;
        bool flipped;
    };
    const Case cases[] = {
        {"at the left monitor's edge", {60, 30}, 0, 1060, true},
        {"on the right monitor", {290, 40}, 1060, 2060, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tips->killTooltips();
        for (int i = 0; i < 4; ++i) {
            advance(0.05);
            frame();
        }
        backend.time += 10.0;
        move(c.pointer);
        advance(1.01);
        ZRTooltip* tip = tips->getTooltip();
        ASSERT_NE(tip, nullptr);
        Viewport* own = windowOf(tip);
        ASSERT_NE(own, vp);
        // The pointer and the offset (20, 25 points) on the screen.
        const int pointerX = 1000 + c.pointer.x / 2;
        EXPECT_GE(own->pos.x, c.monitorLeft);
        EXPECT_LE(own->pos.x + own->size.x, c.monitorRight) << "at " << own->pos.x << ", " << own->size.x << " wide";
        if (c.flipped)
            EXPECT_EQ(own->pos.x + own->size.x, pointerX - 20);
        else
            EXPECT_EQ(own->pos.x, pointerX + 20);
    }
    io().monitors.clear();
}
