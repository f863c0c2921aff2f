#include "zr/file/file.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/framework_resources.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/css_variables.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css/style_environment.h"
#include "zr/styling/css/theme_sheet.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace zr::css;

int themeProviders(const StyleContext& ctx) {
    int n = 0;
    for (const StyleProvider& p : ctx.providers) n += p.sheet != nullptr && p.priority == kPriorityTheme ? 1 : 0;
    return n;
}

// What the parser said of the installed theme, one line per complaint.
std::vector<std::string> themeErrors(const StyleContext& ctx) {
    std::vector<std::string> lines;
    for (const StyleProvider& p : ctx.providers)
        if (p.sheet != nullptr && p.priority == kPriorityTheme)
            for (const CSSParseError& e : p.sheet->errors())
                lines.push_back(std::to_string(e.offset) + ": " + std::string(e.message.view()));
    return lines;
}

// The process start-up reads the framework's own theme sheet through the
// virtual file system into the shared style context, which every UI
// context starts from; nothing is reachable after the environment ends.
TEST(CssStyleEnvironment, StartUpInstallsTheFrameworksThemeIntoTheSharedContext) {
    std::thread ui([] {
        zr::ProcessEnv env;
        EXPECT_EQ(styleEnvironment().defaultContext, nullptr);
        env.initialize(nullptr, nullptr, zr::InitConfig{});
        ASSERT_NE(styleEnvironment().defaultContext, nullptr);
        StyleContext* ctx = styleEnvironment().defaultContext();
        ASSERT_EQ(ctx, env.defaultStyleContext);
        EXPECT_TRUE(ctx->defaultSheetInstalled);
        EXPECT_EQ(themeProviders(*ctx), 1);
        // A slip in the sheet would drop its rule without a word.
        EXPECT_EQ(themeErrors(*ctx), std::vector<std::string>{});
        EXPECT_EQ(ctx->baseFontSize, 12);
        // The framework itself reads the theme's colours by name.
        constexpr qk::Color kNone(0, 0, 0, 0);
        for (std::string_view name : {"--accent", "--text", "--window-bg", "--edit-bg", "--focus-border"})
            EXPECT_NE(varColor(ctx, cssId(name), kNone).value, kNone.value) << name;
        EXPECT_TRUE(installDefaultStyleSheet(ctx));
        EXPECT_EQ(themeProviders(*ctx), 1) << "installed once";
        env.finalize();
        EXPECT_EQ(styleEnvironment().defaultContext, nullptr);
        EXPECT_EQ(styleEnvironment().readFile, nullptr);
    });
    ui.join();
}

// A program may ship a theme of its own in its resource folder, mounted
// before the framework's files: the framework's copy does not replace it.
TEST(CssStyleEnvironment, AThemeAlreadyAtThePathIsKept) {
    std::thread ui([] {
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        const bool started = vfs.getFileSystems().empty();
        if (started) vfs.initialize();
        static constexpr std::string_view kOwn = ":root { --accent: #102030; }";
        vfs.addMemoryFile(kThemeSheetPath, reinterpret_cast<const uint8_t*>(kOwn.data()), kOwn.size());
        zr::registerFrameworkResources("/resources");
        zr::File file;
        ASSERT_TRUE(file.openRead(zr::FilePath(kThemeSheetPath)));
        std::string text(size_t(file.size()), '\0');
        EXPECT_EQ(file.read(text.data(), 1, text.size()), text.size());
        EXPECT_EQ(text, kOwn);
        if (started) vfs.shutdown();
    });
    ui.join();
}

} // namespace
