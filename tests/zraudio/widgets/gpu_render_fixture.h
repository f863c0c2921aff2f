#pragma once

#include "widget_render_fixture.h"

#include <utility>

namespace zr::test {

// A render fixture whose GL renderer also serves the runtime's GPU services
// (render targets, post and compute shaders, GPU buffers), for widgets that
// draw through them. The widget under test goes before the renderer does.
class GpuRenderFixture : public WidgetRenderFixture {
protected:
    void SetUp() override {
        WidgetRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        previousRenderer = std::exchange(ProcessEnv::ms_processEnv.renderer, renderer.get());
    }
    void TearDown() override {
        if (tested != nullptr) {
            root->removeChild(tested);
            delete tested;
            tested = nullptr;
        }
        if (renderer) ProcessEnv::ms_processEnv.renderer = previousRenderer;
        WidgetRenderFixture::TearDown();
    }
    template <class W> W* addTested(qk::RectT<int> r) {
        W* w = add<W>(r);
        tested = w;
        return w;
    }

    ZRWidget* tested = nullptr;
    RendererI* previousRenderer = nullptr;
};

} // namespace zr::test
