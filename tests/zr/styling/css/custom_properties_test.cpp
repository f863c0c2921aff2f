/*
 * Follows custom properties from parsed sheets into a StyleContext, and checks how media
 * conditions decide which of them apply. Sheets are added as providers with a priority, and the
 * context merges their variables into one table and replaces references by final values. Changing
 * the colour scheme or removing a provider alters that table, so the tests look entries up again
 * after each change. The last tests evaluate packed media condition words directly.
 */
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"

#include "css_test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr::css {
namespace {

// Gives null when the name is not defined, and an entry that may hold an invalid value when it is
// defined but cannot be resolved.
const CSSVariables::Entry* var(const StyleContext& ctx, std::string_view name) {
    return ctx.variables.find(cssId(name));
}

TEST(CustomProperties, LaterProvidersWinAndMediaBlocksFollowTheScheme) {
    auto theme = test::parseSheet(":root { --fg: #111111; --only-theme: 3 }");
    auto app = test::parseSheet(":root { --fg: #222222; --pad: 4px }"
                                "@media (prefers-color-scheme: dark) { :root { --pad: 9px; --dark: 1 } }");
    ASSERT_TRUE(theme->errors().empty());
    ASSERT_TRUE(app->errors().empty());
    // The context receives plain pointers and does not own the sheets. Declared after them, it is
    // destroyed first.
    StyleContext ctx;
    // The app sheet is added before the theme and still wins below, so priority decides and not
    // the order of the calls.
    ctx.addProvider(app.get(), kPriorityApp, false);
    ctx.addProvider(theme.get(), kPriorityTheme, false);
    EXPECT_EQ(var(ctx, "--fg")->value, CSSValue::color(test::rgba(0x22, 0x22, 0x22)));
    EXPECT_EQ(var(ctx, "--only-theme")->value, CSSValue::integer(3));
    EXPECT_EQ(var(ctx, "--pad")->value, test::px(4));
    EXPECT_EQ(var(ctx, "--dark"), nullptr);

    // The media block now applies: --pad changes from 4px to 9px and --dark comes into being.
    // Going back to light must undo both.
    ctx.setColorScheme(ColorScheme::Dark);
    EXPECT_EQ(var(ctx, "--pad")->value, test::px(9));
    ASSERT_NE(var(ctx, "--dark"), nullptr);
    ctx.setColorScheme(ColorScheme::Light);
    EXPECT_EQ(var(ctx, "--pad")->value, test::px(4));
    EXPECT_EQ(var(ctx, "--dark"), nullptr);
}

TEST(CustomProperties, FlattenFollowsChainsToValuesFallbacksOrNothing) {
    auto sheet = test::parseSheet(":root {"
                                  " --a: var(--b); --b: var(--a);"        // a cycle
                                  " --gap: var(--missing, 4px);"          // the declaring sheet's fallback
                                  " --base: 7px; --one: var(--base); --two: var(--one);"
                                  " --self: var(--self);"
                                  "}");
    // The parser leaves these as references for the context to resolve.
    for (std::string_view name : {"--a", "--gap", "--self"})
        ASSERT_EQ(sheet->variables().find(cssId(name))->value.kind, ValueKind::VarRef) << name;
    StyleContext ctx;
    ctx.addProvider(sheet.get(), kPriorityApp, false);
    // Members of a cycle keep their entries in the table, but with an invalid value.
    EXPECT_FALSE(var(ctx, "--a")->value.valid());
    EXPECT_FALSE(var(ctx, "--b")->value.valid());
    EXPECT_FALSE(var(ctx, "--self")->value.valid());
    EXPECT_EQ(var(ctx, "--gap")->value, test::px(4));
    // Two steps are followed here, from --two to --one to --base.
    EXPECT_EQ(var(ctx, "--two")->value, test::px(7));
    // Once merged, no reference is left, so readers of the table need not follow any.
    EXPECT_FALSE(ctx.variables.holdsReferences());
    for (const CSSVariables::Entry& e : ctx.variables.entries())
        EXPECT_NE(e.value.kind, ValueKind::VarRef);
}

TEST(CustomProperties, ReferencesResolveAcrossProviders) {
    // The app sheet refers to a name only the theme defines; the fallback
    // comes from the sheet that wrote the reference.
    auto theme = test::parseSheet(":root { --accent: #010203 }");
    auto app = test::parseSheet(":root { --ring: var(--accent); --w: var(--nowhere, 2px) }");
    // Parsed alone, the app sheet cannot know --accent, so the reference has to survive until the
    // context sees both sheets.
    ASSERT_EQ(app->variables().find(cssId("--ring"))->value.kind, ValueKind::VarRef);
    StyleContext ctx;
    ctx.addProvider(theme.get(), kPriorityTheme, false);
    ctx.addProvider(app.get(), kPriorityApp, false);
    EXPECT_EQ(var(ctx, "--ring")->value, CSSValue::color(test::rgba(1, 2, 3)));
    EXPECT_EQ(var(ctx, "--w")->value, test::px(2));
    EXPECT_EQ(ctx.variables.sheets().size(), 2u);
    ctx.removeProvider(theme.get());
    // The value is worked out again from the app's own reference. With the theme gone and no
    // fallback written, nothing valid remains.
    EXPECT_FALSE(var(ctx, "--ring")->value.valid());
}

// A read with the wrong kind returns the caller's fallback, just like a missing name. An integer
// does count as a number, so 3 is read as 3.0.
TEST(CustomProperties, TypedReadsCheckTheKind) {
    auto sheet = test::parseSheet(":root { --c: #102030; --n: 3; --f: 0.5 }");
    StyleContext ctx;
    ctx.addProvider(sheet.get(), kPriorityApp, false);
    const qk::Color fallback(0xFFFFFFFFu);
    EXPECT_EQ(varColor(&ctx, cssId("--c"), fallback), qk::Color(0x10, 0x20, 0x30));
    EXPECT_EQ(varColor(&ctx, cssId("--n"), fallback), fallback);
    EXPECT_EQ(varFloat(&ctx, cssId("--c"), -1), -1);
    EXPECT_EQ(varFloat(&ctx, cssId("--n"), -1), 3.0f);
    EXPECT_EQ(varFloat(&ctx, cssId("--f"), -1), 0.5f);
    EXPECT_EQ(varFloat(&ctx, cssId("--none"), -1), -1);

    // A null context reads the default one when the runtime named it.
    EXPECT_EQ(varFloat(nullptr, cssId("--n"), -1), -1);
    // The lambda captures nothing and can reach this pointer only because it is static.
    static StyleContext* installed = &ctx;
    StyleEnvironment env;
    env.defaultContext = [] { return installed; };
    setStyleEnvironment(env);
    EXPECT_EQ(varFloat(nullptr, cssId("--n"), -1), 3.0f);
    // The environment outlives this test while ctx does not, so it must be reset before ctx goes
    // away.
    setStyleEnvironment({});
}

TEST(MediaConditions, WordsCombineTwoConditions) {
    // Each byte of a word holds one condition: its kind in the low bits, with 0x40 to negate it.
    constexpr uint16_t kDark = 2, kReduced = 5, kNegate = 0x40;
    struct Case {
        uint16_t word;
        ColorScheme scheme;
        bool reduced;
        bool matches;
    };
    // The first condition goes into the low byte and the second into the high byte: 0x42 | 0x500 =
    // 0x542. Both must hold, and no preference also counts as not dark. A word of 0 carries no
    // condition and matches.
    const uint16_t notDarkAndReduced = uint16_t((kDark | kNegate) | kReduced << 8);
    const Case cases[] = {
        {0, ColorScheme::Dark, false, true},
        {notDarkAndReduced, ColorScheme::Light, true, true},
        {notDarkAndReduced, ColorScheme::NoPreference, true, true},
        {notDarkAndReduced, ColorScheme::Dark, true, false},
        {notDarkAndReduced, ColorScheme::Light, false, false},
        {30, ColorScheme::Dark, false, true},             // unknown kind: always
        {30 | kNegate, ColorScheme::Dark, false, false}, // ... so never when negated
        {kDark, ColorScheme::Dark, false, true},
        {1, ColorScheme::Dark, false, false},
    };
    for (const Case& c : cases) {
        StyleContext ctx;
        // Setting the fields directly is enough, since this context has no providers whose
        // variables would need merging again.
        ctx.colorScheme = c.scheme;
        ctx.reducedMotion = c.reduced;
        EXPECT_EQ(ctx.mediaConditionMatches(nullptr, c.word), c.matches) << std::hex << c.word;
    }
}

TEST(MediaConditions, OrListsNeedTheirSheet) {
    auto sheet = test::parseSheet("@media (prefers-contrast: more), (prefers-reduced-motion: reduce) {"
                                  " :root { --x: 1 } }");
    const CSSVariables::Entry* x = sheet->variables().find(cssId("--x"));
    ASSERT_NE(x, nullptr);
    // The top bit marks a word that refers to a list kept in the sheet, because an "or" does not
    // fit the packed form.
    ASSERT_NE(x->media & 0x8000, 0);
    StyleContext ctx;
    EXPECT_FALSE(ctx.mediaConditionMatches(sheet.get(), x->media));
    ctx.reducedMotion = true;
    EXPECT_TRUE(ctx.mediaConditionMatches(sheet.get(), x->media));
    // Without the sheet the list cannot be read, so the answer is no even though reduced motion is
    // on.
    EXPECT_FALSE(ctx.mediaConditionMatches(nullptr, x->media));
    // Reduced motion is switched off again so that the second alternative has to match by itself.
    ctx.reducedMotion = false;
    ctx.contrastPreference = ContrastPref::More;
    EXPECT_TRUE(ctx.mediaConditionMatches(sheet.get(), x->media));
}

} // namespace
} // namespace zr::css
