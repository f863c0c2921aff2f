/*
 * Checks the sizes and positions of grid tracks along one axis, without a grid or widgets. Track
 * lists are parsed from text, items carry just their column range and widths, and the sizing steps
 * run in a fixed order: content of single-track items, content of spanning items, fr shares, then
 * alignment. Each step works on the bases left by the one before, and positions are read after the
 * last.
 */
#include "zr/layout/grid_track_sizing.h"

#include <gtest/gtest.h>
#include <vector>

namespace zr {
namespace {

GridTrackCalcList tracksFor(const char* text, int count = -1) {
    GridTrackList defs;
    EXPECT_TRUE(parseGridTrackList(text, defs)) << text;
    // A count of -1 makes one track per definition; a larger count adds tracks beyond the text,
    // which get the default size.
    return makeGridTracks(count < 0 ? int(defs.size()) : count, defs, GridTrackMinMax{});
}

std::vector<float> basesOf(const GridTrackCalcList& tracks) {
    std::vector<float> out;
    for (const auto& t : tracks)
        out.push_back(t.base);
    return out;
}

std::vector<float> positionsOf(const GridTrackCalcList& tracks) {
    std::vector<float> out;
    for (const auto& t : tracks)
        out.push_back(t.position);
    return out;
}

GridItemCalc columnItem(int start, int end, int minWidth, int prefWidth) {
    // The row fields keep their defaults, because the cases run the column axis alone.
    GridItemCalc item;
    item.columnStart = start;
    item.columnEnd = end;
    item.minWidth = minWidth;
    item.prefWidth = prefWidth;
    return item;
}

TEST(GridTrackSizing, InitialValuesFromDefinitions) {
    const GridTrackCalcList t = tracksFor("minmax(10px, 30px) 1fr", 3);
    // The lower bound of minmax() becomes the starting base and the upper bound the growth limit.
    // An fr track starts at 0 with no limit.
    EXPECT_EQ(t[0].base, 10);
    EXPECT_EQ(t[0].limit, 30);
    EXPECT_FALSE(t[0].limitInfinite);
    EXPECT_EQ(t[1].base, 0);
    EXPECT_TRUE(t[1].limitInfinite);
    EXPECT_EQ(t[2].def, GridTrackMinMax{}); // past the definitions: the auto size
}

// Columns sized by single-span items, fr sharing and content alignment,
// the whole axis run as in a layout pass.
TEST(GridTrackSizing, AxisTable) {
    // In the content floor case the share is 300 / 3 = 100, less than the 200 the item needs, so
    // that track keeps 200 and the others split the last 100. For space-evenly, 200 - 100 - 10
    // leaves 90, or 30 in each of three places, so the second track starts at 30 + 50 + 30 + 10 =
    // 120. Space-around gives each track 100 / 2 = 50, half on either side.
    struct Case {
        const char* what;
        const char* defs;
        std::vector<GridItemCalc> items;
        float available;
        int gap;
        GridAlignContent align;
        std::vector<float> sizes, positions;
    } cases[] = {
        {"fixed and fr", "100px 1fr 2fr", {columnItem(0, 1, 0, 0)}, 400, 0, GridAlignContent::Start,
         {100, 100, 200}, {0, 100, 200}},
        {"leftover pixel to the last", "1fr 1fr 1fr", {}, 100, 0, GridAlignContent::Start, {33, 33, 34}, {0, 33, 66}},
        {"two leftover pixels", "1fr 1fr 1fr", {}, 101, 0, GridAlignContent::Start, {33, 34, 34}, {0, 33, 67}},
        {"gaps come off the fr space", "1fr 1fr", {}, 110, 10, GridAlignContent::Start, {50, 50}, {0, 60}},
        {"content floor beats the share", "minmax(auto, 1fr) 1fr 1fr", {columnItem(0, 1, 200, 200)}, 300, 0,
         GridAlignContent::Start, {200, 50, 50}, {0, 200, 250}},
        {"auto grows to its preferred size and overflows", "auto", {columnItem(0, 1, 30, 80)}, 50, 0,
         GridAlignContent::Start, {80}, {0}},
        {"min-content max", "minmax(0px, min-content)", {columnItem(0, 1, 30, 80)}, 500, 0,
         GridAlignContent::Start, {30}, {0}},
        {"max-content min", "max-content", {columnItem(0, 1, 30, 80)}, 0, 0, GridAlignContent::Start, {80}, {0}},
        {"fit-content caps at its limit", "fit-content(60px) fit-content(100px)",
         {columnItem(0, 1, 10, 80), columnItem(1, 2, 10, 80)}, 500, 0, GridAlignContent::Start, {60, 80}, {0, 60}},
        {"no space leaves fr at zero", "50px 1fr", {}, 40, 0, GridAlignContent::Start, {50, 0}, {0, 50}},
        {"negative space", "1fr", {}, -20, 0, GridAlignContent::Center, {0}, {0}},
        {"space-between", "50px 50px 50px", {}, 300, 0, GridAlignContent::SpaceBetween, {50, 50, 50}, {0, 125, 250}},
        {"space-between single", "50px", {}, 300, 0, GridAlignContent::SpaceBetween, {50}, {0}},
        {"space-around", "50px 50px", {}, 200, 0, GridAlignContent::SpaceAround, {50, 50}, {25, 125}},
        {"space-evenly", "50px 50px", {}, 200, 10, GridAlignContent::SpaceEvenly, {50, 50}, {30, 120}},
        {"center", "40px", {}, 100, 0, GridAlignContent::Center, {40}, {30}},
        {"end", "40px 20px", {}, 100, 5, GridAlignContent::End, {40, 20}, {35, 80}},
        {"stretch grows auto tracks", "100px auto", {columnItem(1, 2, 50, 50)}, 300, 0, GridAlignContent::Stretch,
         {100, 200}, {0, 100}},
        {"stretch without auto tracks", "100px", {}, 300, 0, GridAlignContent::Stretch, {100}, {0}},
        {"spanning item widens its auto tracks", "20px auto auto", {columnItem(0, 3, 0, 120)}, 0, 10,
         GridAlignContent::Start, {20, 40, 40}, {0, 30, 80}},
        {"spanning over fixed tracks spreads evenly", "10px 10px", {columnItem(0, 2, 40, 0)}, 0, 0,
         GridAlignContent::Start, {20, 20}, {0, 20}},
        // The part of the span past the last track is dropped; the lack goes to the tracks that exist.
        {"span beyond the tracks is cut", "auto", {columnItem(0, 3, 0, 90)}, 0, 0, GridAlignContent::Start, {90},
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridTrackCalcList tracks = tracksFor(c.defs);
        GridItemList items;
        for (const auto& item : c.items)
            items.push_back(item);
        resolveIntrinsicSingle(tracks, items, true);
        // Spanning items come second, since they add only what the tracks still lack. An item of
        // 120 over a 20px and two auto tracks with gaps of 10 lacks 120 - 20 - 20 = 80, so each
        // auto track gets 40.
        resolveIntrinsicMulti(tracks, items, true, c.gap);
        // The bases now hold the content sizes, which act as floors for the fr shares.
        resolveFrTracks(tracks, c.available, c.gap);
        // This comes last because it needs the final sizes; Stretch may still enlarge auto tracks
        // before the positions are set.
        applyContentAlignment(tracks, c.available, c.gap, c.align);
        // Exact comparison of floats works because the expected sizes are whole pixels.
        EXPECT_EQ(basesOf(tracks), c.sizes);
        EXPECT_EQ(positionsOf(tracks), c.positions);
    }
}

TEST(GridTrackSizing, EmptyTrackListsAreLeftAlone) {
    GridTrackCalcList none;
    // With no tracks there is no first or last element to touch and no count to divide the space
    // by.
    resolveFrTracks(none, 100, 5);
    applyContentAlignment(none, 100, 5, GridAlignContent::SpaceEvenly);
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace zr
