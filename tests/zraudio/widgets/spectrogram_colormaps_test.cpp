/*
 * Checks the 24 colour maps of the spectrogram: their names, the fallback for a bad index, and the
 * colours at the ends of three lookup tables.
 */
#include "zraudio/widgets/spectrogram_colormaps.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zr::test {
namespace {

TEST(SpectrogramColormaps, TwentyFourNamedMapsAndMapZeroForAnythingElse) {
    ASSERT_EQ(spectrogram::colormapCount(), 24);
    std::set<std::string> names;
    for (int i = 0; i < 24; ++i) names.insert(std::string(spectrogram::colormapName(i)));
    // The set drops repeats, so 24 entries mean that no two maps share a name.
    EXPECT_EQ(names.size(), 24u);
    EXPECT_EQ(spectrogram::colormapName(0), "Viridis");
    EXPECT_EQ(spectrogram::colormapName(23), "Winter");
    for (int bad : {-1, 24, 1000}) {
        EXPECT_EQ(spectrogram::colormapName(bad), "") << bad;
        // Compares addresses: a bad index returns the table of map 0 itself, although its name is
        // empty.
        EXPECT_EQ(spectrogram::colormapLut(bad), spectrogram::colormapLut(0)) << bad;
        EXPECT_EQ(&spectrogram::colormapGradient(bad), &spectrogram::colormapGradient(0)) << bad;
    }
}

TEST(SpectrogramColormaps, TablesRunFromTheFirstStopToTheLastAsRGBA) {
    struct Case {
        int map;
        uint8_t first[4], last[4];
    };
    const Case cases[] = {
        {0, {0x44, 0x01, 0x54, 0xFF}, {0xFD, 0xE7, 0x25, 0xFF}},
        {19, {0x00, 0x00, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {23, {0x00, 0x00, 0xFF, 0xFF}, {0x00, 0xFF, 0x80, 0xFF}},
    };
    for (const Case& c : cases) {
        const uint8_t* lut = spectrogram::colormapLut(c.map);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(lut[k], c.first[k], 1) << c.map << " first " << k;
            // A table has 256 entries of 4 bytes, so the last one starts at byte 1020.
            EXPECT_NEAR(lut[255 * 4 + k], c.last[k], 1) << c.map << " last " << k;
        }
    }
    // Grayscale blends linearly: the middle entry is half grey.
    EXPECT_NEAR(spectrogram::colormapLut(19)[128 * 4], 128, 2);
}

} // namespace
} // namespace zr::test
