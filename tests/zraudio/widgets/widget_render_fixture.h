/*
 * Sets up a UI context by hand around the base fixture's GL context and a fake backend, so that a
 * test can build widgets, run frames and check single pixels. SetUp puts a root of its own into
 * the main viewport and fills in process-wide state; TearDown takes both back in a fixed order. A
 * test calls useSheet and add first and then render, and pixel and near read the picture that
 * render stored.
 */
#pragma once

#include "gl_fixture.h"
#include "support/fake_backend.h"
#include "vg/vg.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <string>
#include <utility>

namespace zr::test {

// A UI context whose main viewport (kWidth x kHeight, root `root`) paints
// through the GL renderer on Mesa's software rasteriser; pictures are read
// back top row first. A failing check saves the frame as PNG.
class WidgetRenderFixture : public gltest::GLFixture {
protected:
    static constexpr int kWidth = 200, kHeight = 120;

    void SetUp() override {
        GLFixture::SetUp();
        // A skip or fatal failure in the base returns only from the base's own function, so this
        // one has to stop as well. context then stays null, which TearDown tests for.
        if (IsSkipped() || HasFatalFailure()) return;
        ProcessEnv::ms_processEnv.backend = &backend;
        context = ZRSystem::createContext(nullptr);
        ASSERT_NE(context, nullptr);
        ZRSystem::setCurrentContext(context);
        ZRSystem::ms_currentVgContext = ctx;
        context->vgContext = ctx;
        context->drawLists.initialize(ctx);
        savedDelta = ProcessEnv::ms_processEnv.deltaTime;
        ProcessEnv::ms_processEnv.deltaTime = 0.1;
        root = new ZRWidget();
        root->setRect(0, 0, kWidth, kHeight);
        viewport().size = viewport().framebufferSize = {kWidth, kHeight};
        viewport().clearColor = qk::Color(0xFF000000u);
        // The viewport's former root is kept, not deleted, so that TearDown can hand it back
        // before the context is destroyed.
        ownRoot = std::exchange(viewport().root, root);
    }
    void TearDown() override {
        // Null when SetUp stopped before it made the context. root is null then too, so the whole
        // block has to be skipped.
        if (context != nullptr) {
            if (HasFailure() && picture.width > 0) gltest::savePicture(picture, ".failed");
            ZRWidget::setHoveredWidget(nullptr, false);
            // The root refers to the fixture's styles member, so it lets go of it before the tree
            // is deleted.
            root->setOwnStyleContext(nullptr);
            viewport().root = ownRoot;
            delete root;
            // Comes after the root is deleted, but while the context that holds the pending
            // widgets still exists.
            context->widgetAnimations.deletePendingWidgets();
            context->drawLists.freeAll();
            context->drawLists.finalize();
            ZRSystem::ms_currentVgContext = nullptr;
            WidgetContextState::forget(context);
            ZRSystem::destroyContext(context);
            ZRSystem::setCurrentContext(nullptr);
            ProcessEnv::ms_processEnv.backend = nullptr;
            ProcessEnv::ms_processEnv.deltaTime = savedDelta;
            // This state is process-wide as well; a fresh value keeps what runFrame and the frames
            // wrote from reaching the next test.
            ProcessFrameState::instance() = ProcessFrameState();
        }
        GLFixture::TearDown();
    }

    Viewport& viewport() { return *context->getMainViewport(); }
    // Every call adds one more sheet to the same styles instead of starting afresh.
    void useSheet(const char* text) {
        auto* sheet = new css::StyleSheet();
        css::CSSParser::parse(text, *sheet, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(sheet, css::kPriorityApp, true);
        root->setOwnStyleContext(&styles);
    }
    // The widget becomes a child of root and the fixture keeps no pointer to it. cls is
    // dereferenced, so it must not be null; an empty one sets no class string.
    template <class W> W* add(qk::RectT<int> r, const char* cls = "") {
        auto* w = new W();
        w->setRect(r);
        root->addChildRelative(w, WidgetZRel::Before, nullptr);
        if (*cls != 0) w->setCSSClassString(qk::ImmutableString(cls));
        return w;
    }
    void runFrame() {
        ProcessFrameState::instance().waitTimeoutMs = 2147483647;
        // The counter is raised before use, so the first frame is number 1, and preframe and frame
        // get the same number.
        context->preframe(++frameNumber);
        context->frame(frameNumber, false);
    }
    // A few frames so that styles, layout and paint settle, then the
    // picture of the viewport.
    const gltest::Picture& render() {
        for (int i = 0; i < 3; ++i)
            runFrame();
        BitmapData bitmap;
        // Emptied first, so a failed read does not leave the previous picture behind: near then
        // reports any point as outside, and TearDown saves nothing.
        picture = {};
        if (renderer->readPixels(&viewport(), bitmap)) {
            picture.width = bitmap.width;
            picture.height = bitmap.height;
            // Four bytes a pixel with no padding between rows: 200 x 120 gives 96000 bytes. The
            // cast on the first factor makes the whole product a size_t.
            picture.rgba.assign(bitmap.pixels, bitmap.pixels + size_t(bitmap.width) * bitmap.height * 4);
        }
        vg::frame(ctx);
        return picture;
    }
    // The pixel as a colour word, red in the low byte.
    uint32_t pixel(int x, int y) const {
        // x and y must lie inside the picture; near checks that before it calls this.
        const uint8_t* p = picture.at(x, y);
        // Bytes 10, 20, 30, FF in memory give 0xFF302010.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // Whether every channel lies within tolerance of the colour.
    ::testing::AssertionResult near(int x, int y, qk::Color want, int tolerance = 3) const {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
            return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the picture";
        const uint8_t* p = picture.at(x, y);
        const int got[4] = {p[0], p[1], p[2], p[3]};
        const int exp[4] = {want.r(), want.g(), want.b(), want.a()};
        // Alpha is compared too. With a tolerance of 3, a wanted 100 accepts 97 to 103, and the
        // first channel outside ends the check.
        for (int i = 0; i < 4; ++i)
            if (std::abs(got[i] - exp[i]) > tolerance)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel(x, y)
                                                     << ", wanted " << want.value;
        return ::testing::AssertionSuccess();
    }

    FakeBackend backend;
    Context* context = nullptr;
    css::StyleContext styles;
    ZRWidget* root = nullptr;
    ZRWidget* ownRoot = nullptr;
    gltest::Picture picture;
    uint32_t frameNumber = 0;
    double savedDelta = 0;
};

} // namespace zr::test
