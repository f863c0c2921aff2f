#include "zr/platform/present_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// What a swap copies into the back buffer: the back buffer, shown `age`
// swaps ago, must come out as the kept picture after the copy. Each case
// plays frames of changes (and boxes the window lost) and checks the boxes
// each present copies, on a window of 100 by 80 pixels.

namespace {

using vg::PixelRect;

constexpr int kWidth = 100, kHeight = 80;
const PixelRect kWhole{0, 0, kWidth, kHeight};
const PixelRect kA{0, 0, 10, 10}, kB{20, 20, 30, 30}, kC{40, 40, 50, 50}, kD{60, 10, 70, 20};

struct Frame {
    std::vector<PixelRect> changed;
    std::vector<PixelRect> lost;
    int age = 1;
    std::vector<PixelRect> copied;
    bool forget = false; // a new surface or size before the frame
};

struct Case {
    const char* name;
    std::vector<Frame> frames;
};

std::string text(std::vector<PixelRect> boxes) {
    std::sort(boxes.begin(), boxes.end(), [](const PixelRect& a, const PixelRect& b) {
        return std::tie(a.y0, a.x0, a.y1, a.x1) < std::tie(b.y0, b.x0, b.y1, b.x1);
    });
    std::string out;
    for (const PixelRect& b : boxes)
        out += "[" + std::to_string(b.x0) + "," + std::to_string(b.y0) + " " + std::to_string(b.x1) + "," +
               std::to_string(b.y1) + "]";
    return out;
}

TEST(PresentRegion, EachBackBufferGetsWhatChangedSinceItWasShown) {
    const Case cases[] = {
        {"the first swap copies everything", {{{kA}, {}, 1, {kWhole}}}},
        {"a kept back buffer gets this frame's changes",
         {{{kA}, {}, 1, {kWhole}}, {{kB}, {}, 1, {kB}}, {{kC, kD}, {}, 1, {kC, kD}}}},
        {"two buffers in turn get the last two frames' changes",
         {{{kA}, {}, 1, {kWhole}}, {{kB}, {}, 2, {kWhole}}, {{kC}, {}, 2, {kB, kC}}, {{kD}, {}, 2, {kC, kD}}}},
        {"three buffers get the last three frames' changes",
         {{{}, {}, 1, {kWhole}},
          {{kA}, {}, 2, {kWhole}},
          {{kB}, {}, 3, {kWhole}},
          {{kC}, {}, 3, {kA, kB, kC}},
          {{kD}, {}, 3, {kB, kC, kD}}}},
        {"a buffer older than the frames remembered is copied whole",
         {{{kA}, {}, 1, {kWhole}}, {{kB}, {}, 1, {kB}}, {{kC}, {}, 6, {kWhole}}}},
        {"a buffer of unknown contents is copied whole",
         {{{kA}, {}, 1, {kWhole}}, {{kB}, {}, 0, {kWhole}}, {{kC}, {}, 1, {kC}}}},
        {"a new size is copied whole, and so for the buffers that predate it",
         {{{kA}, {}, 1, {kWhole}},
          {{kB}, {}, 2, {kWhole}},
          {{kC}, {}, 2, {kWhole}, true},
          {{kD}, {}, 2, {kWhole}},
          {{kA}, {}, 2, {kA, kD}}}},
        {"lost boxes are copied in their frame only",
         {{{kA}, {}, 1, {kWhole}}, {{}, {kB, kC}, 1, {kB, kC}}, {{kD}, {}, 2, {kD}}, {{}, {}, 1, {}}}},
        {"lost boxes join the changes for an older buffer",
         {{{}, {}, 1, {kWhole}}, {{kA}, {}, 2, {kWhole}}, {{}, {kB}, 2, {kA, kB}}}},
        {"boxes are cut to the window and boxes inside others dropped",
         {{{}, {}, 1, {kWhole}},
          {{PixelRect{-5, -5, 10, 10}, PixelRect{90, 70, 120, 90}, PixelRect{2, 2, 4, 4}}, {}, 1,
           {PixelRect{0, 0, 10, 10}, PixelRect{90, 70, 100, 80}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr::PresentRegion region;
        int number = 0;
        for (const Frame& f : c.frames) {
            SCOPED_TRACE("frame " + std::to_string(number++));
            if (f.forget) region.forget();
            for (const PixelRect& box : f.changed)
                region.changed(box);
            for (const PixelRect& box : f.lost)
                region.lost(box);
            EXPECT_EQ(text(region.present(f.age, kWidth, kHeight)), text(f.copied));
        }
    }
}

TEST(PresentRegion, ManyBoxesBecomeTheBoxAroundThem) {
    zr::PresentRegion region;
    region.present(1, kWidth, kHeight);
    for (int i = 0; i < int(zr::PresentRegion::kMostBoxes) + 1; ++i)
        region.changed({i * 10, i * 5, i * 10 + 4, i * 5 + 4});
    const std::vector<PixelRect> boxes = region.present(1, kWidth, kHeight);
    const int last = int(zr::PresentRegion::kMostBoxes);
    EXPECT_EQ(text(boxes), text({PixelRect{0, 0, last * 10 + 4, last * 5 + 4}}));
}

} // namespace
