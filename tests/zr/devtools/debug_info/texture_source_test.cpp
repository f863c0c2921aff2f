/*
 * Checks the texture table of the debug info page without a window: the size and text helpers
 * first, then the rows of a TextureSource. The tests fill the source through setItems and read it
 * back through item indexes, by walking the top-level rows or by looking up a handle. An item is
 * written as handle, width, height, bytes and format; the columns show handle, dimensions, bytes
 * and format.
 */
#include "support/runtime_fixture.h"
#include "zr/devtools/debug_info/pages/texture_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

TEST(TextureSizes, BytesAndKilobytes) {
    struct Case {
        int32_t w, h;
        uint32_t format;
        uint32_t bytes;
    };
    // Format 4 is counted in 4 x 4 blocks of 16 bytes, rounded up in both directions: 5 x 5 needs
    // 2 x 2 blocks, so 64 bytes. Format 9 falls back to one byte a texel, giving 100 for 10 x 10.
    const Case cases[] = {{5, 5, 4, 64}, {4, 4, 4, 16}, {10, 10, 1, 400}, {10, 10, 2, 200}, {10, 10, 3, 200},
                          {10, 10, 0, 100}, {10, 10, 9, 100}, {0, 10, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " format " + std::to_string(c.format));
        EXPECT_EQ(textureBytes(c.w, c.h, c.format), c.bytes);
    }
    // A started kilobyte counts as a whole one, so 64 bytes show as 1 kB, while zero stays zero.
    EXPECT_EQ(formatKilobytes(64), "1 kB");
    EXPECT_EQ(formatKilobytes(0), "0 kB");
    EXPECT_EQ(formatKilobytes(1048576), "1,024 kB");
    EXPECT_EQ(formatKilobytes(1024ull * 1234567), "1,234,567 kB");
    EXPECT_EQ(textureFormatName(4), "BC7");
    EXPECT_EQ(textureFormatName(5), "?");
}

class TextureSourceTest : public RuntimeFixture {
protected:
    std::vector<int> order() {
        std::vector<int> out;
        const ItemIndex top = source.getRootIndex();
        for (ItemIndex i = source.getIndexFirstChild(top); i.isValid(); i = source.getIndexNext(i))
            out.push_back(source.getTexture(i));
        return out;
    }
    TextureSource source;
};

TEST_F(TextureSourceTest, SortsByColumnWithHandlesBreakingTies) {
    source.setItems({{7, 4, 4, 64, 1}, {2, 8, 8, 64, 0}, {5, 100, 100, 40000, 1}, {1, 2, 2, 16, 3}});
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 5, 7})) << "unsorted: by handle";
    struct Case {
        ItemSource::SortOrder order;
        int column;
        std::vector<int> handles;
    };
    // Equal values keep ascending handles even when the column descends: 5 leads with 40000 bytes,
    // 2 and 7 share 64, and 1 ends with 16.
    const Case cases[] = {{ItemSource::SortOrder::Descending, 2, {5, 2, 7, 1}},
                          {ItemSource::SortOrder::Ascending, 2, {1, 2, 7, 5}},
                          {ItemSource::SortOrder::Ascending, 1, {1, 7, 2, 5}},
                          {ItemSource::SortOrder::Descending, 3, {1, 5, 7, 2}},
                          {ItemSource::SortOrder::Descending, 0, {7, 5, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_TRUE(source.sort(c.order, c.column));
        EXPECT_EQ(order(), c.handles);
    }
}

TEST_F(TextureSourceTest, RowsChangeOnlyWhenTheTexturesDo) {
    EXPECT_TRUE(source.setItems({{3, 5, 5, 64, 4}}));
    EXPECT_FALSE(source.setItems({{3, 5, 5, 64, 4}})) << "the same list";
    const ItemIndex row = source.findTexture(3);
    EXPECT_EQ(source.getString(row, 0).view(), "Texture 3");
    EXPECT_EQ(source.getString(row, 1).view(), "5 x 5");
    EXPECT_EQ(source.getString(row, 2).view(), "1 kB");
    EXPECT_EQ(source.getString(row, 3).view(), "BC7");
    EXPECT_FALSE(source.findTexture(9).isValid());
    EXPECT_EQ(source.getTexture(ItemIndex::kInvalidIndex), 0xFFFF);
    EXPECT_TRUE(source.getValue(ItemIndex{0, &source, 5, 0}, 0).isNull()) << "beyond the rows";
    // The second texture brings the total to 64 + (1048576 - 64) = 1048576 bytes.
    EXPECT_TRUE(source.setItems({{3, 5, 5, 64, 4}, {4, 512, 512, 1048576 - 64, 1}}));
    EXPECT_EQ(source.getTotalBytes(), 1048576u);
    EXPECT_EQ(formatKilobytes(source.getTotalBytes()), "1,024 kB");
}

} // namespace
} // namespace zr::test
