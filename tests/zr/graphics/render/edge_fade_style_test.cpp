/*
 * Checks edge fade defaults taken through a widget: a null widget resolves to size 0 and colour 0,
 * while a widget without a style gets size 8 times its UI scale, here 16.
 */
#include "widget_fixture.h"
#include "zr/graphics/render/edge_fade_style.h"

namespace zr::test {
namespace {

class WidgetEdgeFade : public WidgetFixture {};

TEST_F(WidgetEdgeFade, WidgetWithoutStyleGetsTheDefaultAtItsScale) {
    EXPECT_EQ(resolveEdgeFadeStyle(static_cast<const ZRWidget*>(nullptr)).size, 0);
    EXPECT_EQ(resolveEdgeFadeStyle(static_cast<const ZRWidget*>(nullptr)).color.value, 0u);
    LogWidget w("w");
    w.invokeUIScaleUpdate(2.0f, false);
    const EdgeFadeStyle style = resolveEdgeFadeStyle(&w);
    EXPECT_EQ(style.size, 16);
    EXPECT_EQ(style.color.value, 0x96000000u);
}

} // namespace
} // namespace zr::test
