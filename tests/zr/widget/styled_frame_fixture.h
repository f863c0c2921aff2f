#pragma once

#include "frame_fixture.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/style_environment.h"
#include "zr/styling/css/style_sheet.h"

namespace zr::test {

// A frame fixture whose root owns a style context; tests give it sheets and
// add children by class.
class StyledFrameFixture : public FrameFixture {
protected:
    void TearDown() override {
        ZRWidget::setHoveredWidget(nullptr, false);
        root->setOwnStyleContext(nullptr);
        FrameFixture::TearDown();
    }

    // Adds a sheet and makes the root use the context (again).
    css::StyleSheet* useSheet(const char* text) {
        auto* sheet = new css::StyleSheet();
        css::CSSParser::parse(text, *sheet, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(sheet, css::kPriorityApp, true);
        root->setOwnStyleContext(&styles);
        return sheet;
    }
    template <class W = FrameWidget>
    W* addStyled(ZRWidget* parent, const char* cls, qk::RectT<int> r = {0, 0, 40, 20}) {
        auto* w = new W(cls, &log);
        w->setRect(r);
        parent->addChildRelative(w, WidgetZRel::Before, nullptr);
        if (*cls != 0) w->setCSSClassString(qk::ImmutableString(cls));
        return w;
    }
    // Enough frames for styles, layout and paint to come to rest.
    void settle() {
        for (int i = 0; i < 3; ++i)
            runFrame();
    }

    css::StyleContext styles;
};

// The same with the runtime's image hooks installed, as at start-up, so
// that CSS background images come from the context's fragments.
class ImageStyledFrameFixture : public StyledFrameFixture {
protected:
    void SetUp() override {
        saved = css::styleEnvironment();
        css::StyleEnvironment env = saved;
        installStyleImageHooks(env);
        css::setStyleEnvironment(env);
        StyledFrameFixture::SetUp();
    }
    void TearDown() override {
        StyledFrameFixture::TearDown();
        css::setStyleEnvironment(saved);
    }

    css::StyleEnvironment saved;
};

} // namespace zr::test
