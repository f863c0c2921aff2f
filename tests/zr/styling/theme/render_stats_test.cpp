#include "theme_window.h"
#include "zr/devtools/debug_info/zr_render_stats.h"
#include "zr/runtime/context.h"
#include "zr/runtime/render_stats_window_factory.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The render statistics over a program's own bright picture, with nothing
// but the framework's theme: the window has a face of its own, so its
// figures stand on it and not on what lies under the window.

namespace e2e {
namespace {

// A picture filling the window in one bright colour, as a program's panel
// would lie under the statistics.
constexpr const char* kUnder = "ZRColorSwatch\n\tid under\n\tcolor #ff3030\n\tgravity left top right bottom\n"
                               "\tlp\n\t\twidth 640\n\t\theight 400\n";
constexpr uint32_t kUnderColour = 0xFF3030;

class RenderStatsConcurrent : public ThemeWindow, public ::testing::WithParamInterface<ThemeLook> {
protected:
    void TearDown() override {
        zr::setRenderStatsWindowFactory(nullptr);
        ThemeWindow::TearDown();
    }
};

TEST_P(RenderStatsConcurrent, FiguresStandOnTheWindowsOwnFace) {
    const ThemeLook look = GetParam();
    openScene(look, 600, 400, kUnder);
    ASSERT_FALSE(HasFatalFailure());
    zr::installRenderStatsWindow();
    context->options.showRenderStats = true;
    run(1.0);
    zr::RenderStatsWindow* window = topmost<zr::RenderStatsWindow>();
    ASSERT_NE(window, nullptr);
    const qk::RectT<int> r = window->getRectInRoot(true);
    ASSERT_GT(r.w, 0);
    const Screenshot shot = capture();
    int under = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            under += nearColour(shot.at(x, y), kUnderColour, 40) ? 1 : 0;
    EXPECT_LT(under, r.w * r.h / 20) << "the picture shows through the window (" << saveLastFrame("through")
                                     << ")";
    const std::vector<std::string> faults = textFaults(shot, window, r, look.scale);
    EXPECT_EQ(faults, std::vector<std::string>{}) << saveLastFrame("figures");
}

INSTANTIATE_TEST_SUITE_P(Looks, RenderStatsConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
