/*
 * Covers the bookkeeping of a StyleContext: its version counter, its reference count, its sorted
 * provider list and its links to an outer context. Changes that can alter the cascade raise the
 * version, and calls that change nothing leave it alone. An inner context holds copies of the
 * outer one's providers, so removing a provider, resetting or destroying the outer context must
 * also strip those copies. Reset clears sheets and loads but keeps the inputs and the reference
 * count.
 */
#include "zr/styling/css/style_context.h"

#include "css_test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zr::css {
namespace {

// Lists the sheets in provider order, so that a whole ordering can be compared by address in one
// check.
std::vector<StyleSheet*> order(const StyleContext& ctx) {
    std::vector<StyleSheet*> out;
    for (const StyleProvider& p : ctx.providers)
        out.push_back(p.sheet);
    return out;
}

TEST(StyleContext, CascadeInputsRaiseTheVersionOnlyWhenTheyChange) {
    StyleContext ctx;
    EXPECT_EQ(ctx.version, 0u);
    EXPECT_EQ(ctx.baseFontSize, 14);
    EXPECT_EQ(ctx.dpi, 96);
    // These three calls repeat the defaults, so they must not cost a recomputation.
    ctx.setColorScheme(ColorScheme::NoPreference);
    ctx.setContrastPreference(ContrastPref::NoPreference);
    ctx.setReducedMotion(false);
    EXPECT_EQ(ctx.version, 0u);
    ctx.setColorScheme(ColorScheme::Dark);
    const uint32_t afterScheme = ctx.version;
    // The checks ask for a higher version and not for an exact one, so the size of a step stays
    // open.
    EXPECT_GT(afterScheme, 0u);
    ctx.setColorScheme(ColorScheme::Dark);
    EXPECT_EQ(ctx.version, afterScheme);
    ctx.setReducedMotion(true);
    EXPECT_GT(ctx.version, afterScheme);
}

// Plays the environment that owns contexts. The hook records the pointer and does not delete it,
// because the contexts in the test are locals.
struct Destroyed {
    std::vector<StyleContext*> contexts;
    static void hook(void* owner, StyleContext* ctx) { static_cast<Destroyed*>(owner)->contexts.push_back(ctx); }
};

TEST(StyleContext, ReleaseHandsBackOnlyContextsOfTheEnvironment) {
    Destroyed destroyed;
    StyleContext stranger, owned;
    // Both fields are set before the count can fall to zero, since that is when the hook is called
    // with the owner. The stranger has no hook, so its release ends quietly.
    owned.destroyOwned = &Destroyed::hook;
    owned.owner = &destroyed;
    stranger.addRef();
    stranger.release();
    stranger.release(); // below zero stays zero
    EXPECT_EQ(stranger.refCount, 0u);
    owned.addRef();
    owned.addRef();
    // Takes the count from 2 to 1, which must not call the hook; the next release reaches 0 and
    // does.
    owned.release();
    EXPECT_TRUE(destroyed.contexts.empty());
    owned.release();
    EXPECT_EQ(destroyed.contexts, std::vector<StyleContext*>{&owned});
}

// Priorities sort upwards, and equal ones keep the order in which they were added, so a stays
// before c.
TEST(StyleContext, ProvidersSortByPriorityWithInheritedEntriesFirst) {
    StyleSheet a, b, c, d, e, f;
    StyleContext ctx;
    ctx.addProvider(&a, kPriorityApp, false);
    ctx.addProvider(&b, kPriorityTheme, false);
    ctx.addProvider(&c, kPriorityApp, false);
    ctx.addProvider(&d, kPriorityFallback, false);
    EXPECT_EQ(order(ctx), (std::vector<StyleSheet*>{&d, &b, &a, &c}));

    // Both entries share the priority of a and c. They go in front of these two, after the lower
    // priorities, and keep their own order, so the context's own sheets come later in the list
    // than inherited ones of equal priority.
    const StyleProvider outer[] = {{&e, kPriorityApp, 0}, {&f, kPriorityApp, 0}};
    ctx.addInheritedProviders(outer);
    EXPECT_EQ(order(ctx), (std::vector<StyleSheet*>{&d, &b, &e, &f, &a, &c}));
    EXPECT_TRUE(ctx.providers[2].inherited());
    EXPECT_FALSE(ctx.providers[4].inherited());

    const uint32_t before = ctx.version;
    ctx.addInheritedProviders({});
    EXPECT_EQ(ctx.version, before);
    // Takes out e and f alone and restores the earlier order of the context's own providers.
    ctx.clearInheritedProviders();
    EXPECT_EQ(order(ctx), (std::vector<StyleSheet*>{&d, &b, &a, &c}));
    EXPECT_GT(ctx.version, before);
}

TEST(StyleContext, RemovingProvidersFreesOwnedSheetsOnce) {
    StyleContext ctx;
    // Allocated on the heap because the context takes over its deletion; the borrowed sheet is a
    // local and must not be deleted by the context.
    auto* owned = new StyleSheet;
    StyleSheet borrowed, stranger;
    ctx.addProvider(owned, kPriorityApp, true);
    ctx.addProvider(owned, kPriorityUser, true); // the same sheet twice, owned once
    ctx.addProvider(&borrowed, kPriorityApp, false);
    EXPECT_EQ(ctx.ownedSheets.size(), 1u);

    const uint32_t before = ctx.version;
    // Removing a sheet that was not added is no change, so the version stays.
    ctx.removeProvider(&stranger);
    EXPECT_EQ(ctx.version, before);

    ctx.removeProvider(owned); // every entry goes; freed once (checked by the sanitizer)
    EXPECT_EQ(order(ctx), std::vector<StyleSheet*>{&borrowed});
    EXPECT_TRUE(ctx.ownedSheets.empty());
    EXPECT_GT(ctx.version, before);
    ctx.removeProvider(&borrowed);
    EXPECT_TRUE(ctx.providers.empty());
}

// An outer context with two inner ones that copied its providers.
struct ContextChain : ::testing::Test {
    // Declared before the inner contexts, so it is destroyed after them and their provider
    // pointers do not outlive it.
    StyleSheet outerSheet;
    // On the heap so that a test can destroy the outer context while the inner ones are still
    // alive.
    StyleContext* outer = new StyleContext;
    StyleContext inner, inner2;

    void SetUp() override {
        outer->addProvider(&outerSheet, kPriorityApp, false);
        for (StyleContext* c : {&inner, &inner2}) {
            // Linking and copying are separate calls, and both are needed for an inner context
            // that takes part in the cascade.
            c->setInheritFrom(outer);
            c->addInheritedProviders(outer->providers);
        }
    }
    // Runs while the inner contexts still exist. A test that deleted outer itself has set it to
    // null, which makes this a no-op.
    void TearDown() override { delete outer; }
};

TEST_F(ContextChain, LinksCountReferences) {
    EXPECT_EQ(outer->refCount, 2u);
    EXPECT_EQ(outer->inheritors.size(), 2u);
    inner.setInheritFrom(outer); // same outer: nothing
    EXPECT_EQ(outer->refCount, 2u);
    inner.setInheritFrom(nullptr);
    EXPECT_EQ(outer->refCount, 1u);
    EXPECT_EQ(outer->inheritors, std::vector<StyleContext*>{&inner2});
}

// The copies vanish from both inheritors, but the link to the outer context stays, so later
// providers could still be passed on.
TEST_F(ContextChain, RemovingAnOuterProviderStripsInheritors) {
    outer->removeProvider(&outerSheet);
    EXPECT_TRUE(inner.providers.empty());
    EXPECT_TRUE(inner2.providers.empty());
    EXPECT_EQ(inner.inheritFrom, outer);
}

TEST_F(ContextChain, ResetLetsGoOfTheOuterContextOnce) {
    StyleContext innermost;
    // Makes the chain three deep, to show that resetting the middle context cuts its link upwards
    // and not the one from below.
    innermost.setInheritFrom(&inner);
    innermost.addInheritedProviders(inner.providers);
    ASSERT_EQ(innermost.providers.size(), 1u);
    // Moves two root style fields off their defaults, so the checks after the reset prove that
    // they were restored.
    inner.rootStyle.color = qk::Color(0xFF000000u);
    inner.rootStyle.disabledOpacity = 1;

    inner.reset();
    EXPECT_EQ(inner.inheritFrom, nullptr);
    EXPECT_EQ(outer->refCount, 1u);
    EXPECT_TRUE(inner.providers.empty());
    // Its own inheritor stays linked but loses what it copied.
    EXPECT_EQ(innermost.inheritFrom, &inner);
    EXPECT_TRUE(innermost.providers.empty());
    EXPECT_EQ(inner.rootStyle.color, qk::Color(0xFF838383u));
    EXPECT_EQ(inner.rootStyle.focusBorderColor, qk::Color(0xFF3139F8u));
    EXPECT_EQ(inner.rootStyle.disabledOpacity, 0.3f);
    EXPECT_EQ(inner.rootStyle.placeholderOpacity, 0.3f);
    // Unlinked here because innermost is a local and dies at the end of this body, before the
    // fixture's contexts.
    innermost.setInheritFrom(nullptr);
}

TEST_F(ContextChain, DestroyingTheOuterContextUnlinksInheritors) {
    delete outer;
    // Keeps TearDown from deleting the context a second time.
    outer = nullptr;
    for (StyleContext* c : {&inner, &inner2}) {
        EXPECT_EQ(c->inheritFrom, nullptr);
        EXPECT_TRUE(c->providers.empty());
    }
}

TEST(StyleContext, ResetForgetsSheetsAndImageLoadsButKeepsInputs) {
    StyleContext ctx;
    ctx.setColorScheme(ColorScheme::Dark);
    ctx.baseFontSize = 12;
    ctx.addRef();
    // Passed as owned, so the reset must free the sheet and not merely forget the pointer.
    ctx.addProvider(new StyleSheet, kPriorityApp, true);
    ctx.defaultSheetInstalled = true;
    ctx.registerImage("a.png", "a.png", 0, false, false);
    // Marks the registered image as loaded, otherwise the check after the reset would hold
    // trivially.
    ctx.loadDeferredImages();
    const uint32_t generation = ctx.imageGeneration, version = ctx.version;
    ctx.reset();
    EXPECT_TRUE(ctx.providers.empty());
    EXPECT_TRUE(ctx.ownedSheets.empty());
    EXPECT_FALSE(ctx.defaultSheetInstalled);
    // The registration itself survives the reset, and just its loaded mark is cleared. The higher
    // generation lets holders of older image state notice.
    EXPECT_FALSE(ctx.images[0].loaded);
    EXPECT_GT(ctx.imageGeneration, generation);
    EXPECT_GT(ctx.version, version);
    EXPECT_EQ(ctx.colorScheme, ColorScheme::Dark);
    EXPECT_EQ(ctx.baseFontSize, 12);
    EXPECT_EQ(ctx.refCount, 1u);
}

} // namespace
} // namespace zr::css
