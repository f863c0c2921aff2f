#include "zr/layout/flex_layout.h"

#include <gtest/gtest.h>
#include <vector>

namespace zr {
namespace {

struct Spec {
    int base;
    float grow = 0.0f, shrink = 1.0f;
    int min = 0, max = 10000;
};

std::vector<int> distribute(const std::vector<Spec>& specs, int available, int gap) {
    FlexItemList items;
    for (const Spec& s : specs) {
        FlexItemCalc item;
        item.flexBase = s.base;
        item.grow = s.grow;
        item.shrink = s.shrink;
        item.mainMin = s.min;
        item.mainMax = s.max;
        items.push_back(item);
    }
    distributeMainAxis(items.data(), int(items.size()), available, gap);
    std::vector<int> sizes;
    for (const auto& item : items)
        sizes.push_back(item.mainSize);
    return sizes;
}

TEST(FlexDistribution, GrowAndShrinkTable) {
    struct Case {
        const char* what;
        std::vector<Spec> items;
        int available, gap;
        std::vector<int> sizes;
    } cases[] = {
        {"grow by factors", {{100, 1}, {100, 1}, {100, 2}}, 500, 0, {150, 150, 200}},
        {"leftover to the last grower", {{0, 1}, {0, 1}, {0, 1}}, 100, 0, {33, 33, 34}},
        {"leftover skips a frozen last item", {{0, 1}, {0, 1}, {0, 0}}, 101, 0, {50, 51, 0}},
        {"maximum freezes, second round reshares", {{0, 1, 1, 0, 30}, {0, 1}}, 100, 0, {30, 70}},
        {"every grower frozen keeps the rest free", {{0, 1, 1, 0, 30}, {0, 1, 1, 0, 20}}, 100, 0, {30, 20}},
        {"gaps are taken first", {{0, 1}, {0, 1}}, 100, 10, {45, 45}},
        {"no growers keep their base", {{40}, {30}}, 100, 0, {40, 30}},
        {"single item fills the line", {{0, 1}}, 100, 0, {100}},
        {"shrink evenly", {{200}, {200}}, 300, 0, {150, 150}},
        {"shrink stops at the minimum", {{200, 0, 1, 180}, {200}}, 300, 0, {180, 120}},
        {"shrink weighs by base", {{300}, {100}}, 200, 0, {150, 50}},
        {"shrink remainder from the last items", {{100}, {100}, {100}}, 200, 0, {67, 67, 66}},
        {"no shrinkers overflow", {{200, 0, 0}, {200, 0, 0}}, 300, 0, {200, 200}},
        {"zero and negative space", {{50, 1}, {50, 1}}, -10, 0, {0, 0}},
        {"growing ignores minimums", {{10, 1, 1, 80}, {10, 1}}, 60, 0, {30, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(distribute(c.items, c.available, c.gap), c.sizes);
    }
}

TEST(FlexDistribution, JustifyTable) {
    struct Case {
        FlexJustify justify;
        int available, gap;
        std::vector<int> positions;
    } cases[] = {
        {FlexJustify::Start, 100, 5, {0, 25, 50}},
        {FlexJustify::Center, 65, 0, {2, 22, 42}},
        {FlexJustify::End, 100, 0, {40, 60, 80}},
        {FlexJustify::SpaceBetween, 100, 0, {0, 40, 80}},
        {FlexJustify::SpaceAround, 100, 0, {6, 39, 72}},
        {FlexJustify::SpaceEvenly, 100, 0, {10, 40, 70}},
        {FlexJustify::End, 30, 0, {0, 20, 40}}, // overflow: no negative free space
    };
    for (const auto& c : cases) {
        FlexItemCalc items[3];
        for (auto& item : items)
            item.mainSize = 20;
        justifyFlexLine(items, 3, c.available, c.gap, c.justify);
        EXPECT_EQ((std::vector<int>{items[0].mainPos, items[1].mainPos, items[2].mainPos}), c.positions)
            << int(c.justify);
    }
    FlexItemCalc one;
    one.mainSize = 10;
    justifyFlexLine(&one, 1, 100, 0, FlexJustify::SpaceBetween);
    EXPECT_EQ(one.mainPos, 0);
}

TEST(FlexLines, BreakingAndAlignment) {
    FlexItemList items(4);
    for (auto& item : items)
        item.flexBase = 100;
    items[3].flexBase = 400; // too long for any line: alone on its own
    const FlexLineList lines = breakFlexLines(items, 250, 10);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].count, 2);
    EXPECT_EQ(lines[1].first, 2);
    EXPECT_EQ(lines[1].count, 1);
    EXPECT_EQ(lines[2].count, 1);

    struct Case {
        FlexAlignContent align;
        bool reverse;
        std::vector<int> sizes, positions; // in final line order
    } cases[] = {
        {FlexAlignContent::Stretch, false, {14, 13, 13}, {0, 14, 27}},
        {FlexAlignContent::Start, false, {10, 10, 10}, {0, 10, 20}},
        {FlexAlignContent::Center, false, {10, 10, 10}, {5, 15, 25}},
        {FlexAlignContent::End, false, {10, 10, 10}, {10, 20, 30}},
        {FlexAlignContent::SpaceBetween, false, {10, 10, 10}, {0, 15, 30}},
        {FlexAlignContent::SpaceAround, false, {10, 10, 10}, {1, 14, 27}},
        // Reversal comes after stretching: the extra pixel ends on the last line.
        {FlexAlignContent::Stretch, true, {13, 13, 14}, {0, 13, 26}},
    };
    for (const auto& c : cases) {
        FlexLineList l(3);
        for (auto& line : l)
            line.crossSize = 10;
        alignFlexLines(l, 40, 0, c.align, c.reverse);
        std::vector<int> sizes, positions;
        for (const auto& line : l) {
            sizes.push_back(line.crossSize);
            positions.push_back(line.crossPos);
        }
        EXPECT_EQ(sizes, c.sizes) << int(c.align);
        EXPECT_EQ(positions, c.positions) << int(c.align);
    }
}

TEST(FlexLines, ItemCrossAlignment) {
    struct Case {
        FlexAlignItems align;
        int size, wantPos, wantSize;
    } cases[] = {
        {FlexAlignItems::Center, 5, 2, 5},  {FlexAlignItems::Center, 15, -2, 15},
        {FlexAlignItems::End, 4, 6, 4},     {FlexAlignItems::Start, 4, 0, 4},
        {FlexAlignItems::Stretch, 40, 0, 10}, {FlexAlignItems::Stretch, 4, 0, 10},
    };
    for (const auto& c : cases) {
        FlexItemCalc item;
        item.crossSize = c.size;
        alignFlexItem(item, 0, 10, c.align);
        EXPECT_EQ(item.crossPos, c.wantPos) << int(c.align) << " " << c.size;
        EXPECT_EQ(item.crossSize, c.wantSize) << int(c.align) << " " << c.size;
    }
}

} // namespace
} // namespace zr
