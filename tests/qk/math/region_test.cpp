#include "qk/math/region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qk {
namespace {

std::vector<Rect> entries(const Region& region) {
    return std::vector<Rect>(region.rects(), region.rects() + region.count());
}

TEST(Region, AdjacentStripsMergeIntoOneEntry) {
    Region region;
    region.includeRect(Rect(0, 0, 10, 10));
    region.includeRect(Rect(10, 0, 5, 10));
    EXPECT_EQ(entries(region), std::vector<Rect>{Rect(0, 0, 15, 10)});
    region.includeRect(Rect(0, 10, 15, 5));
    EXPECT_EQ(entries(region), std::vector<Rect>{Rect(0, 0, 15, 15)});
}

TEST(Region, MergedRectangleMergesAgain) {
    Region region;
    region.addRect(Rect(0, 0, 5, 5), false);
    region.addRect(Rect(0, 5, 10, 5), false);
    // Joins the first entry to (0, 0, 10, 5), which then sits on the second.
    region.addRect(Rect(5, 0, 5, 5), true);
    EXPECT_EQ(entries(region), std::vector<Rect>{Rect(0, 0, 10, 10)});
}

TEST(Region, IncludingAnExistingEntryChangesNothing) {
    Region region;
    region.includeRect(Rect(2, 3, 4, 5));
    region.includeRect(Rect(2, 3, 4, 5));
    region.includeRect(Rect(3, 4, 1, 1));
    EXPECT_EQ(entries(region), std::vector<Rect>{Rect(2, 3, 4, 5)});
}

TEST(Region, IncludeAddsOnlyThePiecesOutsideExistingEntries) {
    Region region;
    region.includeRect(Rect(5, 5, 10, 10));
    region.includeRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(entries(region), (std::vector<Rect>{Rect(5, 5, 10, 10), Rect(0, 0, 10, 5), Rect(0, 5, 5, 5)}));
}

TEST(Region, ExcludeCutsFourPiecesInOrder) {
    Region region;
    region.includeRect(Rect(0, 0, 10, 10));
    region.excludeRect(Rect(3, 3, 4, 4));
    EXPECT_EQ(entries(region),
              (std::vector<Rect>{Rect(0, 0, 10, 3), Rect(0, 3, 3, 4), Rect(7, 3, 3, 4), Rect(0, 7, 10, 3)}));
}

TEST(Region, ExcludingEmptyOrTouchingRectanglesChangesNothing) {
    const Rect cuts[] = {Rect(3, 3, 0, 4), Rect(3, 3, 4, -1), Rect(10, 0, 5, 5), Rect(0, 10, 10, 2)};
    for (const Rect& cut : cuts) {
        SCOPED_TRACE(testing::Message() << cut.x << "," << cut.y << "," << cut.w << "," << cut.h);
        Region region;
        region.includeRect(Rect(0, 0, 10, 10));
        region.excludeRect(cut);
        EXPECT_EQ(entries(region), std::vector<Rect>{Rect(0, 0, 10, 10)});
    }
}

TEST(Region, ExcludeReachesEntriesMovedByAMerge) {
    // The piece left of the cut merges with entry 0, which moves the last,
    // still untested entry into slot 0 behind the pass. That entry overlaps
    // the cut too and must lose its share.
    Region region;
    region.addRect(Rect(0, 2, 2, 2), false);
    region.addRect(Rect(2, 2, 4, 2), false);
    region.addRect(Rect(3, 6, 4, 4), false);
    region.excludeRect(Rect(4, 0, 10, 10));
    for (int i = 0; i < region.count(); ++i) {
        EXPECT_FALSE(region.rect(i).intersects(Rect(4, 0, 10, 10))) << i;
    }
}

TEST(Region, GrowthDoublesFromFour) {
    Region region;
    EXPECT_EQ(region.capacity(), 0);
    const int expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        region.addRect(Rect(i * 10, 0, 5, 5), false);
        EXPECT_EQ(region.capacity(), expected[i]) << i;
    }
}

TEST(Region, RemoveAllKeepsOrFreesTheArray) {
    Region region;
    region.addRect(Rect(0, 0, 5, 5), false);
    const Rect* array = region.rects();
    region.removeAll(false);
    EXPECT_EQ(region.count(), 0);
    EXPECT_EQ(region.capacity(), 4);
    region.addRect(Rect(1, 1, 1, 1), false);
    EXPECT_EQ(region.rects(), array);
    region.removeAll(true);
    EXPECT_EQ(region.capacity(), 0);
    EXPECT_EQ(region.rects(), nullptr);
}

TEST(Region, RemoveRectKeepsOrderAndFastMovesTheLast) {
    Region region;
    for (int i = 0; i < 4; ++i) {
        region.addRect(Rect(i * 10, 0, 1, 1), false);
    }
    region.removeRect(1);
    EXPECT_EQ(entries(region), (std::vector<Rect>{Rect(0, 0, 1, 1), Rect(20, 0, 1, 1), Rect(30, 0, 1, 1)}));
    region.removeRectFast(0);
    EXPECT_EQ(entries(region), (std::vector<Rect>{Rect(30, 0, 1, 1), Rect(20, 0, 1, 1)}));
}

// Random includes and excludes on a small grid, checked pixel by pixel against
// a plain bitmap, with the entries required to stay free of overlap.
TEST(Region, RandomOperationsMatchPixelReference) {
    constexpr int kSize = 24;
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> pos(-2, kSize - 2);
    std::uniform_int_distribution<int> len(0, 10);
    for (int round = 0; round < 300; ++round) {
        Region region;
        bool pixels[kSize + 16][kSize + 16] = {};
        for (int step = 0; step < 12; ++step) {
            Rect r(pos(rng), pos(rng), len(rng), len(rng));
            bool include = (rng() % 3) != 0;
            if (include) {
                region.includeRect(r);
            } else {
                region.excludeRect(r);
            }
            for (int y = r.y; y < r.y + r.h; ++y) {
                for (int x = r.x; x < r.x + r.w; ++x) {
                    pixels[y + 4][x + 4] = include;
                }
            }
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step);
            int covered[kSize + 16][kSize + 16] = {};
            for (int i = 0; i < region.count(); ++i) {
                const Rect& e = region.rect(i);
                for (int j = i + 1; j < region.count(); ++j) {
                    ASSERT_FALSE(e.intersects(region.rect(j))) << i << " overlaps " << j;
                }
                for (int y = e.y; y < e.y + e.h; ++y) {
                    for (int x = e.x; x < e.x + e.w; ++x) {
                        ++covered[y + 4][x + 4];
                    }
                }
            }
            for (int y = 0; y < kSize + 16; ++y) {
                for (int x = 0; x < kSize + 16; ++x) {
                    ASSERT_EQ(covered[y][x], pixels[y][x] ? 1 : 0) << "pixel " << x - 4 << "," << y - 4;
                }
            }
        }
    }
}

} // namespace
} // namespace qk
