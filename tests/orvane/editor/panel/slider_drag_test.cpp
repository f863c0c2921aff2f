#include "editor/orv_slider.h"
#include "zr/input/input_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// The slider's drag fed the same path of the hand in different groupings
// of its motions, as a loaded loop reads them: several motions that came
// between two frames reach the widget as one. Each grouping ends at the
// same value.

namespace {

using zr::test::InputFixture;

// Motions along the track, in pixels; groups of that many motions each
// read in one frame.
using Path = std::vector<int>;
using Grouping = std::vector<size_t>;

class OrvSliderDrag : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        slider = new orvane::OrvSlider();
        // Up raises the value, as on the panel.
        slider->travelMax = 40.0 / 300.0;
        slider->travelMin = 260.0 / 300.0;
        slider->setRect(20, 0, 60, 300);
        panel->addChildRelative(slider, zr::WidgetZRel::Before, nullptr);
    }

    // Presses the slider at its middle from 0.5, moves along `path` in the
    // groups of `grouping` (all of it in one when empty), lets go: the value.
    double drag(const Path& path, const Grouping& grouping, bool horizontal, zr::ModifierKeys mods) {
        return drag(path, grouping, horizontal, std::vector<zr::ModifierKeys>(path.size(), mods));
    }

    // The same with each motion's own keys held (Shift pressed or let go
    // along the way).
    double drag(const Path& path, const Grouping& grouping, bool horizontal,
                const std::vector<zr::ModifierKeys>& mods) {
        slider->horizontal = horizontal;
        slider->setValueDouble(0.5);
        // Past the double-click time: each drag a new press.
        advance(1.0);
        const zr::ModifierKeys first = mods.empty() ? 0 : mods.front();
        const qk::Vec2T<int> press{50, 150};
        io().invokeMouseButton(vp, press, zr::MouseButton::Left, true, first);
        // The lock's own first motion, where the drag stands.
        io().invokeMouseMove(vp, press, first);
        frame();
        qk::Vec2T<int> at = press;
        size_t next = 0;
        const Grouping all{path.size()};
        for (const size_t count : grouping.empty() ? all : grouping) {
            for (size_t i = 0; i < count && next < path.size(); ++i, ++next) {
                (horizontal ? at.x : at.y) += path[next];
                io().invokeMouseMove(vp, at, mods[next]);
            }
            frame();
        }
        EXPECT_EQ(next, path.size()) << "the grouping covers the path";
        io().invokeMouseButton(vp, at, zr::MouseButton::Left, false, mods.empty() ? 0 : mods.back());
        frame();
        return slider->getValueDouble();
    }

    orvane::OrvSlider* slider = nullptr;
};

// One motion at a time, pairs, and the whole path at once, besides the
// case's own groupings.
std::vector<Grouping> groupingsOf(const Path& path, const std::vector<Grouping>& own) {
    std::vector<Grouping> groupings{Grouping(path.size(), 1), Grouping((path.size() + 1) / 2, 2), Grouping{}};
    groupings.insert(groupings.end(), own.begin(), own.end());
    return groupings;
}

std::string describe(const Grouping& grouping) {
    if (grouping.empty()) return "all at once";
    std::string text;
    for (const size_t count : grouping) text += (text.empty() ? "" : " ") + std::to_string(count);
    return text;
}

TEST_F(OrvSliderDrag, TheSamePathEndsAtTheSameValueHoweverItsMotionsAreGrouped) {
    const struct Case {
        const char* what;
        Path path;
        std::vector<Grouping> groupings;
        bool horizontal;
        zr::ModifierKeys mods;
        double expected;
    } cases[] = {
        {"down by 2 to 6 pixels, the first within the threshold", {2, 3, 4, 5, 6, 2, 4, 6}, {{2, 6}, {3, 1, 4}},
         false, 0, 0.5 - 32.0 / 500},
        {"up a pixel a motion", Path(41, -1), {{1, 40}, {3, 38}, {2, 1, 38}}, false, 0, 0.5 + 41.0 / 500},
        {"up a pixel, then a flick", {-1, -100}, {}, false, 0, 0.5 + 101.0 / 500},
        {"within the threshold and back: no drag", {2, -1, -2, 1}, {{1, 3}}, false, 0, 0.5},
        {"past the top and back down", {-200, -200, 150, 100}, {{1, 3}, {3, 1}}, false, 0, 0.5 + 150.0 / 500},
        {"with Shift, a pixel a motion", Path(6, -1), {{3, 3}}, false, zr::modifier::kShift, 0.5 + 6.0 / 2000},
        {"across, leftwards by 1 and 2 pixels", {-1, -2, -1, -2, -1, -2}, {{2, 4}}, true, 0, 0.5 + 9.0 / 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Grouping& grouping : groupingsOf(c.path, c.groupings)) {
            SCOPED_TRACE(describe(grouping));
            EXPECT_NEAR(drag(c.path, grouping, c.horizontal, c.mods), c.expected, 1e-12);
        }
    }
}

// What the hand meant, as the widget can know it: the motions of a group
// reach it as one, with the keys of the last. Every pixel from the press
// counts, 500 to the whole travel and 2000 with Shift; nothing moves until
// the hand stands past the threshold; the cap stops at the ends, and a hand
// that went past one comes back over that overshoot first. Up and left
// raise the value.
double meant(const Path& path, const Grouping& grouping, const std::vector<zr::ModifierKeys>& mods) {
    int plain = 0, fine = 0;
    bool dragging = false;
    size_t next = 0;
    for (const size_t count : grouping) {
        int step = 0;
        for (size_t i = 0; i < count; ++i, ++next) step += path[next];
        ((mods[next - 1] & zr::modifier::kShift) != 0 ? fine : plain) += step;
        dragging = dragging || std::abs(plain + fine) > orvane::OrvSlider::kDragThreshold;
    }
    if (!dragging) return 0.5;
    return std::clamp(0.5 - plain / orvane::OrvSlider::kTravelPixels - fine / orvane::OrvSlider::kFineTravelPixels,
                      0.0, 1.0);
}

TEST_F(OrvSliderDrag, RandomDragsEndWhereTheHandsPathSaysHoweverTheyAreRead) {
    // Raw draws of a fixed engine, so that every platform draws the same.
    std::mt19937 draw(20270103);
    auto below = [&draw](uint32_t n) { return int(draw() % n); };
    for (int round = 0; round < 400; ++round) {
        Path path(size_t(1 + below(24)));
        std::vector<zr::ModifierKeys> mods(path.size());
        for (size_t i = 0; i < path.size(); ++i) {
            // Mostly small steps, now and then a flick.
            path[i] = below(8) == 0 ? below(241) - 120 : below(9) - 4;
            mods[i] = below(5) == 0 ? zr::modifier::kShift : 0;
        }
        Grouping grouping;
        for (size_t left = path.size(); left > 0;) {
            const size_t count = std::min(left, size_t(1 + below(6)));
            grouping.push_back(count);
            left -= count;
        }
        const bool horizontal = below(2) == 0;
        SCOPED_TRACE("drag " + std::to_string(round) + (horizontal ? " across" : " along") + ", read as " +
                     describe(grouping));
        EXPECT_NEAR(drag(path, grouping, horizontal, mods), meant(path, grouping, mods), 1e-12);
    }
}

} // namespace
