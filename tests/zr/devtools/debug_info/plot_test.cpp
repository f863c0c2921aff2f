/*
 * Renders a plot of a few samples and reads the pixels back, column by column, to see where its
 * red line runs. The tests cover clamping to the scale, the start index into the sample ring and a
 * plot without data.
 */
#include "widget_render_fixture.h"
#include "zr/devtools/debug_info/plot.h"

#include <gtest/gtest.h>
#include <vector>

namespace zr::test {
namespace {

// A plot of 100 x 50 pixels at (20, 20) on black, scaled 0 .. 0.04.
class PlotTest : public WidgetRenderFixture {
protected:
    static constexpr int kLeft = 20, kTop = 20, kW = 100, kH = 50;

    void SetUp() override {
        WidgetRenderFixture::SetUp();
        // A skip or a fatal failure in the base SetUp merely returns from that function, so it has
        // to be asked for here before a widget is added.
        if (IsSkipped() || HasFatalFailure()) return;
        plot = add<Plot>({kLeft, kTop, kW, kH});
        plot->setScale(0.0f, 0.04f);
    }
    bool red(int x, int y) const {
        const uint8_t* p = picture.at(x, y);
        return p[0] > 128 && p[1] < 64 && p[2] < 64;
    }
    // The rows of column x the line covers.
    std::vector<int> redRows(int x) const {
        std::vector<int> rows;
        for (int y = 0; y < picture.height; ++y)
            if (red(x, y)) rows.push_back(y);
        return rows;
    }
    static bool covers(const std::vector<int>& rows, int y) {
        // The line may be up to six rows thick, which leaves room for smoothed edges but rejects a
        // steep stretch.
        return !rows.empty() && rows.front() <= y && y <= rows.back() && rows.back() - rows.front() <= 5;
    }

    Plot* plot = nullptr;
};

TEST_F(PlotTest, LevelLinesClampToTheEdges) {
    struct Case {
        float value;
        int row;
    };
    // Mid-scale, above the maximum (top edge), below the minimum (bottom).
    const Case cases[] = {{0.02f, kTop + kH / 2}, {0.08f, kTop}, {-0.5f, kTop + kH - 1}};
    // On the scale up to 0.04, 0.02 is half the height: row 20 + 25 = 45. The last check looks
    // eight rows away, on the side that lies inside the plot.
    for (const Case& c : cases) {
        float samples[3] = {c.value, c.value, c.value};
        plot->setData(samples, 3, 4);
        render();
        for (int x : {kLeft + 5, kLeft + kW / 2, kLeft + kW - 5})
            EXPECT_TRUE(covers(redRows(x), c.row)) << "value " << c.value << " column " << x;
        EXPECT_FALSE(red(kLeft + kW / 2, c.row > kTop + 10 ? c.row - 8 : c.row + 8)) << c.value;
    }
}

TEST_F(PlotTest, RingRunsFromTheOldestSample) {
    float samples[2] = {0.0f, 0.04f};
    plot->setData(samples, 2, 4);
    struct Case {
        int start;
        int leftRow, rightRow;
    };
    // The start wraps around: 3 with two samples begins at 3 % 2 = 1, like the case before it, so
    // the high sample is on the left.
    const Case cases[] = {
        {0, kTop + kH - 2, kTop + 1}, {1, kTop + 1, kTop + kH - 2}, {3, kTop + 1, kTop + kH - 2}};
    for (const Case& c : cases) {
        plot->setStartIndex(c.start);
        plot->invalidate();
        render();
        EXPECT_TRUE(covers(redRows(kLeft + 1), c.leftRow)) << "start " << c.start;
        EXPECT_TRUE(covers(redRows(kLeft + kW - 2), c.rightRow)) << "start " << c.start;
    }
}

TEST_F(PlotTest, NothingWithoutSamples) {
    render();
    for (int x = 0; x < picture.width; ++x)
        EXPECT_TRUE(redRows(x).empty()) << "column " << x;
}

} // namespace
} // namespace zr::test
