#include "zr/file/virtual_file_system.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"
#include "zr/styling/css/theme_sheet.h"

#include <gtest/gtest.h>
#include <string_view>
#include <thread>

namespace {

using namespace zr::css;

// The theme sheet is read through the virtual file system into the default
// style context once the environment is up, and nothing is reachable after.
TEST(CssStyleEnvironment, ThemeSheetLoadsThroughTheFileSystemWhileTheEnvironmentIsUp) {
    std::thread ui([] {
        static constexpr std::string_view kSheet = ":root { --disabled-opacity: 0.25; } x { color: red; }";
        zr::ProcessEnv env;
        EXPECT_EQ(styleEnvironment().defaultContext, nullptr);
        env.initialize(nullptr, nullptr, zr::InitConfig{});
        zr::VirtualFileSystem::instance().addMemoryFile(
            kThemeSheetPath, reinterpret_cast<const uint8_t*>(kSheet.data()), kSheet.size());
        ASSERT_NE(styleEnvironment().defaultContext, nullptr);
        StyleContext* ctx = styleEnvironment().defaultContext();
        ASSERT_EQ(ctx, env.defaultStyleContext);
        EXPECT_TRUE(installDefaultStyleSheet(ctx));
        EXPECT_TRUE(ctx->defaultSheetInstalled);
        env.finalize();
        EXPECT_EQ(styleEnvironment().defaultContext, nullptr);
        EXPECT_EQ(styleEnvironment().readFile, nullptr);
    });
    ui.join();
}

} // namespace
