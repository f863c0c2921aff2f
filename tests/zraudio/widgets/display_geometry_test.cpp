/*
 * Checks the arithmetic that places the FM algorithm diagram and the dot matrix picture inside
 * their widgets, without drawing anything. Both pick the largest scale that fits the width and the
 * height, then centre the result. Sizes are chosen so that the limiting side is known and the
 * numbers can be worked out by hand.
 */
#include "zraudio/widgets/fm_algorithm_table.h"
#include "zraudio/widgets/zr_dot_matrix.h"
#include "zraudio/widgets/zr_fm_algorithm.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

// Where the displays put their pictures and diagrams.

namespace zr::test {
namespace {

class DisplayGeometry : public WidgetFixture {};

TEST_F(DisplayGeometry, FmLayoutsPerAlgorithm) {
    const struct {
        int algorithm;
        int columns;
        float rows;
        int carriers;
        int connections;
    } cases[] = {{0, 4, 1.35f, 8, 3},  {1, 3, 2.35f, 8, 3},  {2, 3, 2.35f, 8, 3},  {3, 3, 2.35f, 8, 3},
                 {4, 2, 2.35f, 10, 2}, {5, 2, 3.35f, 14, 3}, {6, 2, 3.35f, 14, 1}, {7, 4, 1.35f, 15, 0}};
    ZRFmAlgorithm fm;
    fm.setRect(0, 0, 500, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.algorithm);
        fm.setValue(c.algorithm);
        const ZRFmAlgorithm::Geometry g = fm.geometry();
        ASSERT_TRUE(g.valid);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_FLOAT_EQ(g.rows, c.rows);
        EXPECT_EQ(ZRFmAlgorithm::carriers(c.algorithm), c.carriers);
        EXPECT_EQ(fmAlgorithmLayout(c.algorithm).connectionCount, c.connections);
        // The smaller of the two fits wins. Algorithm 0 gets min(500 / 5, 100 / 1.5) = 66.667, its
        // 1.35 rows counting as 1.5; algorithm 5 gets min(166.7, 100 / 3.35) = 29.85.
        EXPECT_FLOAT_EQ(g.cell, std::min(500.0f / float(c.columns + 1), 100.0f / std::max(c.rows, 1.5f)));
    }
    fm.setValue(0);
    const ZRFmAlgorithm::Geometry g = fm.geometry();
    EXPECT_NEAR(g.cell, 66.667f, 1e-3);
    // Centred: (500 - 5 * 66.667) / 2 = 83.333 across and (100 - 1.35 * 66.667) / 2 = 5 down. The
    // floor of 1.5 rows limits the cell but not the centring.
    EXPECT_NEAR(g.x0, 83.333f, 1e-3);
    EXPECT_NEAR(g.y0, 5.0f, 1e-3);
    EXPECT_NEAR(g.box, 0.56f * 66.667f, 1e-3);
    EXPECT_FLOAT_EQ(g.centreY[0], g.centreY[3]) << "one row";

    fm.setValue(5);
    const ZRFmAlgorithm::Geometry five = fm.geometry();
    EXPECT_LT(five.centreX[0], five.centreX[1]) << "operator 1 left of the stack";
    EXPECT_FLOAT_EQ(five.centreY[0], five.centreY[2]) << "on the middle row";

    // Values wrap around the eight algorithms, so 9 becomes 1 and -1 becomes 7.
    fm.setValue(9);
    EXPECT_EQ(fm.getValue(), 1);
    fm.setValue(-1);
    EXPECT_EQ(fm.getValue(), 7);
    // With no width there is no cell size, so the geometry is marked invalid.
    fm.setRect(0, 0, 0, 100);
    EXPECT_FALSE(fm.geometry().valid);
}

TEST_F(DisplayGeometry, DotMatrixScalesToFit) {
    ZRDotMatrix m;
    m.setRect(0, 0, 100, 30);
    m.setMatrixSize(16, 8);
    // The scale is min(100 / 16, 30 / 8) = 3.75, giving 60 by 30 with 20 left on each side. The
    // integer scale below cuts it to 3, so 48 by 24 at 26, 3.
    EXPECT_EQ(m.pictureRect(), (qk::RectT<float>{20, 0, 60, 30}));
    m.setIntegerScale(true);
    EXPECT_EQ(m.pictureRect(), (qk::RectT<float>{26, 3, 48, 24}));
    m.setRect(0, 0, 100, 40);
    m.setMatrixSize(200, 100);
    // The fit is min(0.5, 0.4) = 0.4; cutting it to a whole number would give 0 and no picture.
    EXPECT_EQ(m.pictureRect(), (qk::RectT<float>{10, 0, 80, 40})) << "below 1 the scale stays fractional";

    m.pixels()[3] = 1;
    m.setMatrixSize(200, 100);
    EXPECT_EQ(m.pixels()[3], 1) << "the same size keeps the dots";
    m.setMatrixSize(10, 10);
    EXPECT_EQ(m.pixels()[3], 0) << "a new size turns them off";
    // A negative width becomes 0, and the picture rectangle has to cope with it, as the fit
    // divides by the matrix size.
    m.setMatrixSize(-5, 8);
    EXPECT_EQ(m.matrixWidth(), 0);
    EXPECT_EQ(m.matrixHeight(), 8);
    EXPECT_EQ(m.pictureRect().w, 0.0f);
}

} // namespace
} // namespace zr::test
