#pragma once

#include "vg_test_support.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/styling/css/computed_style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace csspainttest {

// Premultiplied RGBA per pixel, 0..1, composited with "over".
struct Picture {
    int width = 0, height = 0;
    std::vector<float> rgba;

    float alpha(int x, int y) const { return rgba[4 * (size_t(y) * width + x) + 3]; }
    // The unpremultiplied colour, channels rounded to bytes.
    qk::Color color(int x, int y) const;
    // Writes a PNG next to the test binary; returns its path.
    std::string save(const std::string& name) const;
};

// Colour of every solid fill, vertex-coloured mesh and multi-stop linear
// gradient of a frame; two-colour gradients, shadows and images are left
// out. Coverage counts.
Picture rasteriseColor(const vgtest::CapturedFrame& frame);

// A draw list in a context with the tests' capturing back end.
class PaintTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    zr::DrawList& list() { return *manager->list(handle); }
    // Command types recorded by the list, in order.
    std::vector<uint32_t> types();
    const uint8_t* payload(uint32_t index);
    uint32_t count(vg::CommandType type);
    // Replays the list into a frame of the given size and rasterises it;
    // a failing test leaves the picture behind as a PNG.
    Picture render(int width, int height);

    std::unique_ptr<vgtest::ContextFixture> context;
    std::unique_ptr<zr::DrawListManager> manager;
    zr::DrawListHandle handle = zr::kNoDrawList;
    Picture last;
};

template <typename T> T at(const uint8_t* p, uint32_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof(T));
    return v;
}

} // namespace csspainttest
