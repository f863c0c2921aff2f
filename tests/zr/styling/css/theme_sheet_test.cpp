/*
 * Checks that the default theme sheet is read through the style environment, installed in a
 * context as a provider the context owns, and turned into root style values. The fixture installs
 * an environment whose callbacks work on static fields, so a test steers the next read by changing
 * those fields, and an empty environment is put back at the end. The table test at the bottom uses
 * no fixture: it parses small sheets and applies their variables directly.
 */
#include "zr/styling/css/theme_sheet.h"

#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"

#include "css_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::css {
namespace {

// Serves one text for the theme path, counting reads; installed for the
// length of a test.
struct ThemeFiles : ::testing::Test {
    // The environment's callbacks capture nothing, so what they serve and count has to be static.
    // These values outlive a test, which is why SetUp resets each of them.
    static inline std::string served;
    static inline bool available = true;
    static inline int reads = 0;
    static inline StyleContext* current = nullptr;

    void SetUp() override {
        served = ":root { --focus-border: #102030; --disabled-opacity: 0.5 } button { padding: 2px }";
        available = true;
        reads = 0;
        current = nullptr;
        StyleEnvironment env;
        env.readFile = [](std::string_view path, std::string& buffer, std::string_view& text) {
            ++reads;
            if (!available || path != kThemeSheetPath) return false;
            // The view handed back points into the caller's buffer and not into `served`, so a
            // test can change `served` later without touching text already read.
            buffer = served;
            text = buffer;
            return true;
        };
        env.currentContext = [] { return current; };
        setStyleEnvironment(env);
    }
    void TearDown() override { setStyleEnvironment({}); }
};

TEST_F(ThemeFiles, InstallsOnceAtThemePriorityWithThemeMetrics) {
    StyleContext ctx;
    StyleSheet app;
    // The app sheet goes in first, so finding the theme at index 0 below shows that priority, not
    // time of arrival, orders the providers.
    ctx.addProvider(&app, kPriorityApp, false);
    ASSERT_TRUE(installDefaultStyleSheet(&ctx));
    // The second call reports success without reading again: `reads` stays at 1 and no third
    // provider appears.
    ASSERT_TRUE(installDefaultStyleSheet(&ctx));
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(ctx.providers.size(), 2u);
    EXPECT_EQ(ctx.providers[0].priority, kPriorityTheme);
    EXPECT_TRUE(ctx.ownsSheet(ctx.providers[0].sheet));
    EXPECT_TRUE(ctx.providers[0].sheet->errors().empty());
    EXPECT_EQ(ctx.baseFontSize, 12);
    EXPECT_TRUE(ctx.defaultSheetInstalled);
    EXPECT_NE(ctx.variables.find(cssId("--focus-border")), nullptr);

    RootStyle root;
    applyRootStyleVariables(root, ctx.variables);
    EXPECT_EQ(root.focusBorderColor, qk::Color(0x10, 0x20, 0x30));
    EXPECT_EQ(root.disabledOpacity, 0.5f);

    // A reset forgets the theme, so it can come back.
    ctx.reset();
    EXPECT_FALSE(ctx.defaultSheetInstalled);
    EXPECT_TRUE(installDefaultStyleSheet(&ctx));
    EXPECT_EQ(reads, 2);
}

TEST_F(ThemeFiles, FailuresLeaveTheProvidersAlone) {
    StyleContext ctx;
    EXPECT_FALSE(installDefaultStyleSheet(nullptr)); // no current context
    available = false;
    EXPECT_FALSE(installDefaultStyleSheet(&ctx));
    available = true;
    served.clear();
    // The read itself succeeds here, yet an empty text still counts as a failed install.
    EXPECT_FALSE(installDefaultStyleSheet(&ctx));
    EXPECT_TRUE(ctx.providers.empty());
    EXPECT_FALSE(ctx.defaultSheetInstalled);

    setStyleEnvironment({}); // no file system at all
    EXPECT_FALSE(installDefaultStyleSheet(&ctx));
}

TEST_F(ThemeFiles, ANullContextMeansTheCurrentOne) {
    StyleContext ctx;
    current = &ctx;
    EXPECT_TRUE(installDefaultStyleSheet(nullptr));
    EXPECT_EQ(ctx.providers.size(), 1u);
}

TEST(RootStyleVariables, TakeColoursAndClampedOpacities) {
    struct Case {
        const char* sheet;
        qk::Color focus;
        float opacity;
    };
    const qk::Color defaultFocus = RootStyle{}.focusBorderColor;
    // Opacity is clamped to 0..1, so 1.5 becomes 1 and -1 becomes 0. A value of the wrong type,
    // such as `red` for the opacity or 3 for the colour, leaves the RootStyle default in place,
    // and so does a variable that isn't declared.
    const Case cases[] = {
        {":root { --disabled-opacity: 1.5 }", defaultFocus, 1},
        {":root { --disabled-opacity: -1 }", defaultFocus, 0},
        {":root { --disabled-opacity: 1 }", defaultFocus, 1},
        {":root { --disabled-opacity: red; --focus-border: 3 }", defaultFocus, 0.3f},
        {":root { --focus-border: transparent }", qk::Color(0u), 0.3f},
        // The reference is resolved in the table after the parse.
        {":root { --focus-border: var(--brand); --brand: #00ff00 }", qk::Color(0, 255, 0), 0.3f},
    };
    for (const Case& c : cases) {
        auto sheet = test::parseSheet(c.sheet);
        RootStyle root;
        applyRootStyleVariables(root, sheet->variables());
        EXPECT_EQ(root.focusBorderColor, c.focus) << c.sheet;
        EXPECT_EQ(root.disabledOpacity, c.opacity) << c.sheet;
    }
}

} // namespace
} // namespace zr::css
