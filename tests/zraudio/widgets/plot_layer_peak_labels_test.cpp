/*
 * Checks where 60 by 30 labels go around peaks in a 400 by 200 plot. Each call sees only the boxes
 * passed to it, so the caller must add every result to the list before placing the next.
 */
#include "zraudio/widgets/plot_layer_peak_labels.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zr::test {
namespace {

using Box = qk::RectT<int>;
const Box kPlot(0, 0, 400, 200);
const PlotLayerPeakLabels::Spacing kSpacing;

std::optional<Box> place(const std::vector<Box>& placed, int x, float y) {
    return PlotLayerPeakLabels::placeLabel(placed, x, y, 60, 30, kPlot, kSpacing);
}

TEST(PlotLayerPeakLabels, PlacesRightOfThePeakOrLeftWhenTheRightIsOut) {
    // The box starts 8 to the right of the peak and ends 18 above it: 120 - 18 - 30 = 72. On the
    // left it is 350 - 8 - 60 = 282.
    EXPECT_EQ(place({}, 100, 120.0f), Box(108, 72, 60, 30));
    EXPECT_EQ(place({}, 100, 20.0f), Box(108, 4, 60, 30)) << "no higher than the top margin";
    EXPECT_EQ(place({}, 350, 120.0f), Box(282, 72, 60, 30)) << "the right side would leave the plot";
}

TEST(PlotLayerPeakLabels, PeaksCloseTogetherStackTheirBoxesUpToTheTop) {
    std::vector<Box> placed;
    for (int x : {100, 104, 108}) {
        const std::optional<Box> box = place(placed, x, 150.0f);
        ASSERT_TRUE(box) << x;
        placed.push_back(*box);
    }
    // The second goes left of its peak; the third finds both sides taken and climbs.
    EXPECT_EQ(placed[0], Box(108, 102, 60, 30));
    EXPECT_EQ(placed[1], Box(36, 102, 60, 30));
    EXPECT_EQ(placed[2], Box(116, 102 - 30 - 3, 60, 30));
    // Three more fit: the left side at 69 and both sides at 36. Another step of 33 would reach 3,
    // above the margin at 4.
    for (int i = 0; i < 3; ++i) placed.push_back(*place(placed, 110, 150.0f));
    EXPECT_FALSE(place(placed, 110, 150.0f)) << "no room left below the top margin";
}

} // namespace
} // namespace zr::test
