/*
 * Lets tests run a widget tree through whole frames and see which passes reached which widget.
 * SetUp wires a renderer context into the draw lists and puts a FrameWidget at the root of the
 * main viewport; tests hang widgets below it with addChild and step it with runFrame. The process
 * clock, frame state and current renderer context are process-wide, so TearDown restores or resets
 * them for the next test.
 */
#pragma once

#include "vg/vg_context.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"
#include "widget_fixture.h"

#include <string>
#include <utility>

namespace zr::test {

// A widget that logs its passes and paints one quad.
class FrameWidget : public LogWidget {
    ZR_TYPED_OBJECT(FrameWidget, LogWidget)

public:
    using LogWidget::LogWidget;
    // The count and the log entry come before the hook, so a hook already sees the current pass
    // counted.
    void onProcess(const ProcessProps&) override {
        ++processed;
        if (logPasses) note("process");
        if (onProcessHook) onProcessHook(this);
    }
    void onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) override {
        ++painted;
        if (logPasses) note("paint");
        list->fillQuad(0, 0, 1, 1, qk::Color(0xFF0000FFu));
    }
    bool invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentFont, float letterSpacing,
                                  float lineHeight, uint8_t textTransform, float wordSpacing) override {
        // Logged before the base call, so this widget's entry precedes whatever that call logs
        // further down.
        if (logPasses) note("css");
        return ZRWidget::invokeCSSUpdatesInternal(parentStyle, parentFont, letterSpacing, lineHeight, textTransform,
                                                  wordSpacing);
    }

    int processed = 0;
    int painted = 0;
    // Off by default; the counters run either way.
    bool logPasses = false;
    std::function<void(FrameWidget*)> onProcessHook;
};

// A context with draw lists over a real renderer context, a main viewport of
// 400 x 300 whose root is `root`, and a process clock that moves 1/10 s per
// frame.
class FrameFixture : public WidgetFixture {
protected:
    void SetUp() override {
        // Has to come first, since the context used below comes from the base fixture.
        WidgetFixture::SetUp();
        vgContext = vg::createContext(&allocator, nullptr);
        ZRSystem::ms_currentVgContext = vgContext;
        context->vgContext = vgContext;
        context->drawLists.initialize(vgContext);
        frameState = ProcessFrameState();
        savedDelta = ProcessEnv::ms_processEnv.deltaTime;
        ProcessEnv::ms_processEnv.deltaTime = 0.1;
        root = new FrameWidget("root", &log);
        viewport().size = viewport().framebufferSize = {400, 300};
        // The test's tree stands in for the viewport's own root.
        ownRoot = std::exchange(viewport().root, root);
    }
    void TearDown() override {
        // The viewport gets its own root back before the test's tree is deleted, so it never
        // points at a freed widget.
        viewport().root = ownRoot;
        delete root;
        context->widgetAnimations.deletePendingWidgets();
        // The draw lists were initialized with the renderer context, so they are released before
        // it is destroyed.
        context->drawLists.freeAll();
        context->drawLists.finalize();
        ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(vgContext);
        ProcessEnv::ms_processEnv.deltaTime = savedDelta;
        frameState = ProcessFrameState();
        WidgetFixture::TearDown();
    }

    Viewport& viewport() { return *context->getMainViewport(); }
    void runFrame() {
        // Starts from the largest 32-bit int, so a smaller timeout seen afterwards was set during
        // this frame.
        frameState.waitTimeoutMs = 2147483647;
        context->preframe(++frameNumber);
        context->frame(frameNumber, false);
    }
    FrameWidget* addChild(ZRWidget* parent, const char* name, qk::RectT<int> r) {
        auto* w = new FrameWidget(name, &log);
        w->setRect(r);
        parent->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }

    vgu::DefaultAllocator allocator;
    vg::Context* vgContext = nullptr;
    // A reference to the singleton, so assigning to it resets the state the whole process uses.
    ProcessFrameState& frameState = ProcessFrameState::instance();
    double savedDelta = 0;
    uint32_t frameNumber = 0;
    Log log;
    FrameWidget* root = nullptr;
    ZRWidget* ownRoot = nullptr;
};

} // namespace zr::test
