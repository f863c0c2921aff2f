/*
 * Covers how a highlight term gets onto the shared context stack: push picks the override or else
 * the proxy's filter string, and its result tells pop whether there is an entry to take off. That
 * pairing keeps the entries of an outer caller intact.
 */
#include "support/runtime_fixture.h"
#include "zr/list/item_highlight_context.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/model/string_item.h"
#include "zr/runtime/context_highlight_source.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Stack = std::vector<ContextHighlightSource::HighlightContext>;

class ItemHighlightContextTest : public RuntimeFixture {
protected:
    // The stack is static and outlives a single test, so entries left by a failed check are
    // cleared before the base teardown runs.
    void TearDown() override {
        ContextHighlightSource::contextState().clear();
        RuntimeFixture::TearDown();
    }
    static Stack& stack() { return ContextHighlightSource::contextState(); }
};

TEST_F(ItemHighlightContextTest, NothingIsPushedWithoutOverrideOrFilter) {
    ItemHighlightContext h;
    StringItemSource plain;
    EXPECT_FALSE(h.push(nullptr));
    EXPECT_FALSE(h.push(&plain));
    EXPECT_TRUE(stack().empty());
    stack().push_back({qk::ImmutableString("outer"), 9});
    ItemHighlightContext::pop(false);
    ASSERT_EQ(stack().size(), 1u) << "pop(false) leaves the stack alone";
}

TEST_F(ItemHighlightContextTest, OverrideBeatsTheFilterAndTheGenerationMovesOnlyWithTheTerm) {
    StringItemSource items;
    ProxySourceFilterSort proxy;
    proxy.setInputSource(items);
    proxy.setFilterString(qk::ImmutableString("ab"));
    ItemHighlightContext h;

    ASSERT_TRUE(h.push(&proxy));
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(stack().back().term.view(), "ab");
    EXPECT_EQ(stack().back().id, 1);
    ItemHighlightContext::pop(true);
    EXPECT_TRUE(stack().empty());

    ASSERT_TRUE(h.push(&proxy));
    EXPECT_EQ(stack().back().id, 1) << "the same term keeps its generation";
    ItemHighlightContext::pop(true);

    EXPECT_TRUE(h.setOverride(qk::ImmutableString("xyz")));
    EXPECT_FALSE(h.setOverride(qk::ImmutableString("xyz")));
    ASSERT_TRUE(h.push(&proxy));
    EXPECT_EQ(stack().back().term.view(), "xyz");
    // The term changed from ab to xyz, so the generation steps from 1 to 2; both pushes of ab
    // shared 1.
    EXPECT_EQ(stack().back().id, 2);
    ItemHighlightContext::pop(true);

    // Emptying the override counts as a change and lets the filter apply again, so the filter must
    // be cleared too before push finds nothing.
    EXPECT_TRUE(h.setOverride({}));
    proxy.setFilterString({});
    EXPECT_FALSE(h.push(&proxy));
    EXPECT_TRUE(h.getTerm().empty()) << "the term is cleared when nothing applies";
}

} // namespace
} // namespace zr::test
