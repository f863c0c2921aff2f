/*
 * Builds the configuration page on its own and checks that its main list has the scroll, font,
 * padding and spacing settings expected from the page's resource, and that it is filled.
 */
#include "input_fixture.h"
#include "zr/devtools/debug_info/pages/page_config.h"
#include "zr/list/zr_list_box.h"
#include "zr/resource/property/font_style_helper.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr {
namespace {

class PageConfigTest : public test::InputFixture {};

// The page's list takes its settings from the page's own resource text.
TEST_F(PageConfigTest, TheSectionsListIsSetUpFromThePagesResource) {
    auto page = std::make_unique<PageConfig>();
    auto* list = page->findWidget<ZRListBox>(makeZRID("main_layout"));
    ASSERT_NE(list, nullptr);
    // The flags are joined as integers and cast back to the enum; both axes must equal this exact
    // pair, not merely contain it.
    const auto prefMin = AdaptToContent(uint32_t(AdaptToContent::Pref) | uint32_t(AdaptToContent::Min));
    EXPECT_EQ(list->getScrollAxisOptionsX().adaptToContent, prefMin);
    EXPECT_EQ(list->getScrollAxisOptionsY().adaptToContent, prefMin);
    EXPECT_EQ(list->getColumnDistribution(), LayoutDistribution::Gravity);
    EXPECT_EQ(FontStyleHelper::get(list).size, 12.0f);
    EXPECT_EQ(list->getHeader().getPadding(), qk::EdgeInset());
    EXPECT_EQ(list->getListLayout().getSpacing(), 1);
    EXPECT_NE(list->getListLayout().getFirstChild(), nullptr) << "the option sections replace the samples";
}

} // namespace
} // namespace zr
