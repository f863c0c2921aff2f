/*
 * Installs sheet texts into style contexts through a SharedSheetCache and checks when two contexts
 * get the same parsed StyleSheet. An install adds a provider to the context and takes a reference
 * on the cached sheet; resetting the context or removing the provider gives the reference back,
 * and the entry disappears with the last one. In these tests the cache is declared before its
 * contexts, so it is destroyed after them.
 */
#include "css_test_util.h"
#include "zr/styling/css/shared_sheet_cache.h"
#include "zr/styling/css/style_context.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace zr::css {
namespace {

// Stands in for the file system behind @import. A test can edit texts between two installs to
// imitate a file that changed.
struct CountingFiles {
    std::map<std::string, std::string> texts;
    int calls = 0;
    // Static so that it can be passed as a plain function pointer, with the object travelling in
    // user. For an unknown url it returns false and leaves out untouched.
    static bool resolve(void* user, std::string_view url, qk::ImmutableString& out) {
        auto* self = static_cast<CountingFiles*>(user);
        ++self->calls;
        auto it = self->texts.find(std::string(url));
        if (it == self->texts.end()) return false;
        out = qk::ImmutableString(it->second);
        return true;
    }
};

TEST(SharedSheetCache, SameKeyAndTextShareOneSheet) {
    SharedSheetCache cache;
    StyleContext first, second;
    const std::string text = ".a { background-image: url(a.png); background-repeat: repeat }";
    ASSERT_TRUE(cache.install(&first, "app", text, 400, nullptr, nullptr));
    ASSERT_TRUE(cache.install(&second, "app", text, 400, nullptr, nullptr));
    ASSERT_EQ(first.providers.size(), 1u);
    ASSERT_EQ(second.providers.size(), 1u);
    // Fetched now because the reset further down empties first.providers.
    StyleSheet* sheet = first.providers[0].sheet;
    EXPECT_EQ(second.providers[0].sheet, sheet);
    EXPECT_EQ(cache.refs(sheet), 2);
    EXPECT_EQ(cache.size(), 1u);
    // The second context learns the images the first one registered.
    const auto* image = second.findRegistration(cssId("a.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->target, 2);
    EXPECT_TRUE(image->loaded);

    // Installing again into the same context changes nothing.
    ASSERT_TRUE(cache.install(&first, "app", text, 400, nullptr, nullptr));
    EXPECT_EQ(cache.refs(sheet), 2);
    EXPECT_EQ(first.providers.size(), 1u);

    // Both ways of letting go are covered: the reset takes the count from 2 to 1, and the removal
    // takes it to 0, which also drops the entry.
    first.reset();
    EXPECT_EQ(cache.refs(sheet), 1);
    second.removeProvider(sheet);
    EXPECT_EQ(cache.refs(sheet), 0);
    EXPECT_EQ(cache.size(), 0u);
}

// Compared with a, context b differs in the key alone, c in the text alone and d in the content of
// the import alone. Each difference gives a new entry, which makes four.
TEST(SharedSheetCache, KeyTextAndImportsDecideTheEntry) {
    SharedSheetCache cache;
    CountingFiles files;
    files.texts["base.css"] = "a { width: 1px }";
    StyleContext a, b, c, d;
    cache.install(&a, "k", "@import 'base.css'; b { width: 2px }", 0, &CountingFiles::resolve, &files);
    cache.install(&b, "other", "@import 'base.css'; b { width: 2px }", 0, &CountingFiles::resolve, &files);
    cache.install(&c, "k", "@import 'base.css'; b { width: 3px }", 0, &CountingFiles::resolve, &files);
    EXPECT_EQ(cache.size(), 3u);
    // The key and main text used for d equal those of a, so nothing but the imported text can tell
    // the two apart.
    files.texts["base.css"] = "a { width: 5px }";
    cache.install(&d, "k", "@import 'base.css'; b { width: 2px }", 0, &CountingFiles::resolve, &files);
    EXPECT_EQ(cache.size(), 4u) << "a changed import is parsed again";
    EXPECT_NE(d.providers[0].sheet, a.providers[0].sheet);
    // The value found is the 2px of the main text, not the 5px that came in through the import.
    EXPECT_EQ(test::valueOf(*d.providers[0].sheet, kWidth), test::px(2));
}

// This sheet depends on a variable held by the context, so it must not be handed to others: the
// context owns it and the cache neither counts nor lists it. The variable has to be set before the
// install for this to happen.
TEST(SharedSheetCache, ContextVariablesKeepASheetPrivate) {
    SharedSheetCache cache;
    StyleContext context;
    context.variables.set(cssId("--c"), CSSValue::color(test::rgba(1, 2, 3)), 0);
    ASSERT_TRUE(cache.install(&context, "k", "a { color: mix(var(--c), var(--c)) }", 0, nullptr, nullptr));
    ASSERT_EQ(context.providers.size(), 1u);
    EXPECT_TRUE(context.ownsSheet(context.providers[0].sheet));
    EXPECT_EQ(cache.refs(context.providers[0].sheet), 0);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(SharedSheetCache, RefusesEmptyInputAndIgnoresForeignSheets) {
    SharedSheetCache cache;
    StyleContext context;
    EXPECT_FALSE(cache.install(nullptr, "k", "a { width: 1px }", 0, nullptr, nullptr));
    EXPECT_FALSE(cache.install(&context, "k", "", 0, nullptr, nullptr));
    EXPECT_EQ(cache.size(), 0u);
    // A sheet the cache did not create has no count to lower. It lives on the stack here, so
    // release must leave it alone and not free it.
    StyleSheet foreign;
    cache.release(&foreign);
    EXPECT_EQ(cache.refs(&foreign), 0);
}

// The installs come in the order 800, 200, 400, and the list must still end up ascending.
TEST(SharedSheetCache, ProvidersKeepPriorityOrder) {
    SharedSheetCache cache;
    StyleContext context;
    cache.install(&context, "user", "a { width: 1px }", 800, nullptr, nullptr);
    cache.install(&context, "theme", "a { width: 2px }", 200, nullptr, nullptr);
    cache.install(&context, "app", "a { width: 3px }", 400, nullptr, nullptr);
    ASSERT_EQ(context.providers.size(), 3u);
    EXPECT_EQ(context.providers[0].priority, 200);
    EXPECT_EQ(context.providers[2].priority, 800);
}

} // namespace
} // namespace zr::css
