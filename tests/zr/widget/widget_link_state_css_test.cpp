/*
 * Parses a sheet that gives each link state its own opacity, sets the states on a widget and reads
 * back the opacity the cascade computed. opacity() runs a frame before it reads, so a test only
 * has to change the state and call it.
 */
#include "frame_fixture.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// The state bits above the first nineteen are kept by the widget and reach
// the cascade through a real frame.
class WidgetLinkStateCssTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        auto* sheet = new css::StyleSheet();
        css::CSSParser::parse(".l { opacity: 1 }"
                              ".l:indeterminate { opacity: 0.25 }"
                              ".l:link { opacity: 0.5 }"
                              ".l:visited { opacity: 0.75 }",
                              *sheet, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(sheet, css::kPriorityApp, true);
        root->setOwnStyleContext(&styles);
        link = addChild(root, "link", {0, 0, 50, 20});
        link->setCSSClassString(qk::ImmutableString("l"));
        runFrame();
    }
    void TearDown() override {
        // The style context is a member of this fixture, so the root lets go of it before the base
        // class tears its own setup down.
        root->setOwnStyleContext(nullptr);
        FrameFixture::TearDown();
    }

    float opacity() {
        runFrame();
        const css::ComputedStyle* style = link->cssCurrentStyle();
        // Without a computed style the result is -1, which no rule in the sheet gives, so the
        // comparison fails instead of matching by chance.
        return style != nullptr ? style->opacity : -1;
    }

    css::StyleContext styles;
    FrameWidget* link = nullptr;
};

TEST_F(WidgetLinkStateCssTest, IndeterminateLinkAndVisitedWidgetsMatchTheirPseudoClasses) {
    struct Case {
        WidgetState state;
        float opacity;
    };
    const Case cases[] = {
        {WidgetState::Indeterminate, 0.25f}, {WidgetState::Link, 0.5f}, {WidgetState::Visited, 0.75f}};
    EXPECT_FLOAT_EQ(opacity(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.state));
        link->setState(c.state, true);
        // Exact equality also shows that no other state bit is set, including the one from the
        // case before.
        EXPECT_EQ(uint32_t(link->getStateRaw()), uint32_t(c.state));
        EXPECT_FLOAT_EQ(opacity(), c.opacity);
        link->setState(c.state, false);
        EXPECT_FLOAT_EQ(opacity(), 1);
    }
    // The later rule wins when both hold.
    link->setState(WidgetState::Link | WidgetState::Visited, true);
    EXPECT_FLOAT_EQ(opacity(), 0.75f);
}

} // namespace
} // namespace zr::test
