/*
 * Checks how a ZRCSSRootWidget gains a css::StyleContext, shares it with its subtree, links it to
 * an outer root's context, borrows another's and gives it up. The widget tests load sheets from
 * strings, and those that look at resolved values then call compute() and read the result from the
 * CSS nodes. compute() does not link an inner root to its outer one, so syncFromOuter must run
 * before it; only the test that drives invokeCSSUpdatesInternal leaves both steps to the pass.
 */
#include "widget_fixture.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/styling/css/style_context.h"
#include "zr/widget/zr_css_root_widget.h"

#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <utility>

namespace zr::test {
namespace {

class CSSStyleRootTest : public WidgetFixture {
protected:
    // Computes a subtree parent first, as the CSS pass does.
    static void compute(ZRWidget& w, const css::ComputedStyle* parentStyle = nullptr) {
        css::StyleContext* ctx = w.getStyleContext();
        // A failed ASSERT leaves only this call, not the test that made it, so callers run on
        // after a failure here.
        ASSERT_NE(ctx, nullptr);
        ctx->computeStyle(w.getCSSNode(), parentStyle);
        const css::StyleTable* table = w.getCSSNode().styleTable;
        // Children get this widget's resolved style as their parent style, or null when no style
        // table was produced for it.
        for (ZRWidget* c = w.getFirstChild(); c; c = c->getNextSibling())
            compute(*c, table ? table->baseStyle() : nullptr);
    }
    // Needs a compute() beforehand: the style table is dereferenced unchecked, and it is null
    // again after clearCSS.
    static float opacityOf(const ZRWidget& w) { return w.getCSSNode().styleTable->baseStyle()->opacity; }

    // outer (a sheet for .leaf) > inner (inheriting) > leaf (.leaf).
    static std::pair<ZRCSSRootWidget*, LogWidget*> nestInheritingRoot(ZRCSSRootWidget& outer) {
        outer.loadCSSFromString(".leaf { opacity: 0.5 }", css::kPriorityApp);
        auto* inner = new ZRCSSRootWidget;
        outer.addChildRelative(inner, WidgetZRel::Before, nullptr);
        auto* leaf = new LogWidget("leaf");
        leaf->addCSSClass(makeZRID("leaf"));
        inner->addChildRelative(leaf, WidgetZRel::Before, nullptr);
        inner->setInheritCSS(true);
        return {inner, leaf};
    }
};

TEST_F(CSSStyleRootTest, LoadingCreatesOneContextForTheSubtree) {
    ZRCSSRootWidget root;
    auto* child = new LogWidget("child");
    child->addCSSClass(makeZRID("leaf"));
    root.addChildRelative(child, WidgetZRel::Before, nullptr);
    // Adding children creates no context; the first successful load does, and it then reaches the
    // child that is already attached.
    EXPECT_EQ(root.getStyleContext(), nullptr);
    EXPECT_TRUE(root.loadCSSFromString(".leaf { opacity: 0.5 } ZRCSSRootWidget:root { opacity: 0.25 }",
                                       css::kPriorityApp));
    css::StyleContext* ctx = root.getStyleContext();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(child->getStyleContext(), ctx);
    EXPECT_EQ(ctx->refCount, 2u) << "the root's hold and the widget's";
    EXPECT_FALSE(root.loadCSSFromString(".leaf { opacity: }", css::kPriorityUser)) << "errors are reported";
    EXPECT_EQ(ctx->providers.size(), 2u) << "a sheet with errors is still added";
    compute(root);
    EXPECT_FLOAT_EQ(opacityOf(*child), 0.5f);
    EXPECT_FLOAT_EQ(opacityOf(root), 0.25f) << ":root matches the root widget";

    // Clearing removes the sheets and the resolved tables, but the context object itself stays,
    // which is why ctx can still be read below.
    root.styleRoot().clearCSS(root);
    EXPECT_TRUE(ctx->providers.empty());
    EXPECT_EQ(child->getCSSNode().styleTable, nullptr);
}

TEST_F(CSSStyleRootTest, MissingFilesAndDetach) {
    ZRCSSRootWidget root;
    EXPECT_FALSE(root.loadCSS("/no/such/file.css", css::kPriorityApp));
    EXPECT_EQ(root.getStyleContext(), nullptr) << "a failed load creates no context";
    // Here the sheet is loaded before the child exists, so the context has to reach a widget
    // attached later.
    root.loadCSSFromString(".leaf { opacity: 0.5 }", css::kPriorityApp);
    auto* child = new LogWidget("child");
    child->addCSSClass(makeZRID("leaf"));
    root.addChildRelative(child, WidgetZRel::Before, nullptr);
    EXPECT_EQ(child->getStyleContext(), root.getStyleContext());
    root.styleRoot().detach(root);
    EXPECT_EQ(root.getStyleContext(), nullptr);
    EXPECT_EQ(child->getStyleContext(), nullptr);
    // UINT32_MAX marks that nothing has been published, so no earlier version number survives the
    // detach.
    EXPECT_EQ(root.styleRoot().publishedVersion, UINT32_MAX);
    root.loadCSSFromString(".leaf { opacity: 0.5 }", css::kPriorityApp);
    EXPECT_NE(root.getStyleContext(), nullptr) << "a fresh context after a detach";
}

TEST_F(CSSStyleRootTest, InheritingFollowsTheOuterContextOnce) {
    ZRCSSRootWidget outer;
    auto [inner, leaf] = nestInheritingRoot(outer);
    CSSStyleRoot& r = inner->styleRoot();
    // Gives the inner root a context of its own, linked to the outer one through inheritFrom
    // rather than shared with it.
    r.syncFromOuter(*inner);
    css::StyleContext* innerCtx = inner->getStyleContext();
    ASSERT_NE(innerCtx, nullptr);
    EXPECT_NE(innerCtx, outer.getStyleContext());
    EXPECT_EQ(innerCtx->inheritFrom, outer.getStyleContext());
    EXPECT_EQ(leaf->getStyleContext(), innerCtx);
    compute(*inner);
    EXPECT_FLOAT_EQ(opacityOf(*leaf), 0.5f) << "the outer sheet reaches the inner subtree";

    const uint32_t synced = innerCtx->version;
    r.syncFromOuter(*inner);
    EXPECT_EQ(innerCtx->version, synced) << "nothing moved, nothing to do";
    // Same selector at user priority, so 0.75 wins over the app sheet's 0.5. The inner context
    // learns of it only at the next sync.
    outer.loadCSSFromString(".leaf { opacity: 0.75 }", css::kPriorityUser);
    r.syncFromOuter(*inner);
    EXPECT_NE(innerCtx->version, synced);
    compute(*inner);
    EXPECT_FLOAT_EQ(opacityOf(*leaf), 0.75f);

    // Unlinks at once, with no sync needed. The inner root has no sheets of its own, so after the
    // next compute the leaf falls back to the default opacity of 1.
    inner->setInheritCSS(false);
    EXPECT_EQ(innerCtx->inheritFrom, nullptr);
    compute(*inner);
    EXPECT_FLOAT_EQ(opacityOf(*leaf), 1);
}

TEST_F(CSSStyleRootTest, TheCSSPassSyncsAndStylesTheSubtree) {
    ZRCSSRootWidget outer;
    auto [inner, leaf] = nestInheritingRoot(outer);
    // One call on the outer root covers the whole tree, so neither syncFromOuter nor compute() is
    // called in this test.
    outer.invokeCSSUpdatesInternal(nullptr, FontSpec());
    ASSERT_NE(leaf->cssCurrentStyle(), nullptr);
    EXPECT_FLOAT_EQ(leaf->cssCurrentStyle()->opacity, 0.5f);
    outer.loadCSSFromString(".leaf { opacity: 0.25 }", css::kPriorityUser);
    outer.invokeCSSUpdatesInternal(nullptr, FontSpec());
    EXPECT_FLOAT_EQ(leaf->cssCurrentStyle()->opacity, 0.25f) << "the inner root followed the outer sheets";
}

TEST_F(CSSStyleRootTest, PublishingCopiesTheRootColourOnce) {
    ZRCSSRootWidget root;
    root.loadCSSFromString("ZRCSSRootWidget { color: red; --focus-border: #00ff00 }", css::kPriorityApp);
    compute(root);
    CSSStyleRoot& r = root.styleRoot();
    // Copies from the root's resolved style, so compute() has to come first. The custom property
    // --focus-border supplies focusBorderColor.
    r.publishRootStyle(root);
    css::StyleContext* ctx = root.getStyleContext();
    // Colours are packed with alpha in the top byte and red in the lowest: opaque red is
    // 0xFF0000FF, and #00ff00 becomes 0xFF00FF00.
    EXPECT_EQ(ctx->rootStyle.color.value, 0xFF0000FFu);
    EXPECT_EQ(ctx->rootStyle.focusBorderColor.value, 0xFF00FF00u);
    // Plants a value no sheet gives; a second copy would overwrite it with red, so its survival
    // shows the copy was skipped.
    ctx->rootStyle.color = qk::Color(1u);
    r.publishRootStyle(root);
    EXPECT_EQ(ctx->rootStyle.color.value, 1u) << "the second call without a change does nothing";
}

TEST_F(CSSStyleRootTest, AdoptedContextsAreNeitherSyncedNorPublished) {
    ZRCSSRootWidget owner;
    owner.loadCSSFromString(".leaf { opacity: 0.5 }", css::kPriorityApp);
    ZRCSSRootWidget popup;
    popup.styleRoot().adoptContext(popup, owner.getStyleContext());
    EXPECT_EQ(popup.getStyleContext(), owner.getStyleContext());
    EXPECT_TRUE(popup.styleRoot().adopted);
    // The context belongs to the owner, so publishing through the popup leaves publishedVersion at
    // its unset value.
    popup.styleRoot().publishRootStyle(popup);
    EXPECT_EQ(popup.styleRoot().publishedVersion, UINT32_MAX);
    popup.styleRoot().detach(popup);
}

TEST(CSSStyleRootRegistry, TheRootWidgetIsRegisteredAfterTheGridWithTheWidgetsProperties) {
    registerDefaultWidgets();
    const auto& entries = WidgetRegistry::instance().getEntries();
    // Yields the index of the named entry, or entries.size() when there is none, so the result
    // must be checked before it is used as an index.
    const auto at = [&entries](std::string_view name) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) return i;
        return entries.size();
    };
    ASSERT_LT(at("ZRCSSRootWidget"), entries.size());
    // A missing ZRGrid cannot pass by accident: at() would give size(), and size() + 1 equals no
    // valid index.
    EXPECT_EQ(at("ZRCSSRootWidget"), at("ZRGrid") + 1);
    const WidgetRegistryEntry& entry = entries[at("ZRCSSRootWidget")];
    EXPECT_EQ(entry.valueKind, uint32_t(ZRValue::Null));
    // Compares addresses: the entry must point at ZRWidget's own property table, not at a copy
    // with equal contents.
    EXPECT_EQ(entry.typeProperties, &ZRWidget::staticTypeProperties());
    // The factory returns a raw pointer that the caller has to delete.
    std::unique_ptr<ZRWidget> made(entry.factory());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeId(), ZRCSSRootWidget::staticTypeId());
}

} // namespace
} // namespace zr::test
