/*
 * Puts a caret into a small resource text and compares the candidates the completion provider
 * answers with. A case's text carries a "|"; the fixture takes it out, loads the rest into a
 * document, builds a request with the word before the caret and a callback, and flattens the
 * answer into strings that can be compared whole. The request also carries a cancellation token,
 * so the same path shows that a cancelled request stays unanswered. Expected widget classes are
 * read from the live registry, not from a fixed list.
 */
#include "resource_editor/resource_completion_provider.h"

#include "completion/completion_item.h"
#include "resource_editor/resource_editor_data.h"
#include "support/runtime_fixture.h"
#include "zr/model/item_source_font_list.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zr {
namespace {

// A panel of the program's kind; "|" marks the caret in each case.
constexpr std::string_view kToolPanel = "# tool panel\n"
                                    "ZRBoxLayout\n"
                                    "\tspacing 4\n"
                                    "\tZRLabel\n"
                                    "\t\ttext hi\n"
                                    "\t\tellipsis-mode end\n"
                                    "\t\tsqueezable true\n"
                                    "\t\tfont\n"
                                    "\t\t\tname DejaVu Sans\n"
                                    "\t\t\tsize 12\n"
                                    "\t\ttext-direction: \"up\"\n"
                                    "\tZRButton\n"
                                    "\t\ttext OK\n"
                                    "WindowInfo\n"
                                    "\ttitle Tools\n";

// One candidate as "label|detail|kind|insert" (insert only when set).
std::string describe(const CompletionItem& item) {
    // The kind is printed as its number, so the expected strings below depend on the order of that
    // enum.
    std::string out = item.label.toString() + "|" + item.detail.toString() + "|" + std::to_string(int(item.kind));
    if (!item.insertText.empty()) out += "|" + item.insertText.toString();
    return out;
}

class ResourceCompletionTest : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The registry has to be filled before the panel is loaded, and classNames() reads the
        // same registry later.
        registerDefaultWidgets();
        doc = std::make_unique<ResourceEditorData>();
        doc->loadFromString(kToolPanel);
        provider = std::make_unique<ResourceCompletionProvider>(*doc);
    }
    void TearDown() override {
        // The provider was built over *doc, so it goes first.
        provider.reset();
        doc.reset();
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }

    // The offset of `marked` (the panel's text with a "|" in it) in the
    // panel, where the panel's text is replaced by the marked one first.
    int load(std::string_view marked) {
        // The text must hold a "|", and the first one is the caret: "a\nb\n|" gives the text
        // "a\nb\n" and offset 4.
        const size_t caret = marked.find('|');
        std::string text(marked.substr(0, caret));
        text += marked.substr(caret + 1);
        // Cases that only move the caret leave the text equal to the loaded one and so skip the
        // reload.
        if (text != doc->getSource().view()) doc->loadFromString(text);
        return int(caret);
    }
    // The candidates at the "|" of marked, the word before it as the
    // session's word.
    std::optional<std::vector<std::string>> ask(std::string_view marked, bool cancel = false) {
        const int caret = load(marked);
        const std::string_view text = doc->getSource().view();
        int start = caret;
        // A hyphen counts as part of a word because keywords such as text-direction contain it.
        // The cast keeps isalnum defined for bytes above 127.
        while (start > 0 && (std::isalnum((unsigned char)text[size_t(start - 1)]) || text[size_t(start - 1)] == '-'))
            --start;
        CancellationSource source;
        CompletionRequest request;
        request.caretOffset = caret;
        // The word ends at the caret even when letters follow: with "tr|ue" it is just "tr". With
        // no word before the caret both ends are -1, not an empty range.
        request.wordStart = start < caret ? start : -1;
        request.wordEnd = start < caret ? caret : -1;
        request.token = source.token();
        // Empty means the callback never ran; an answer without candidates is a set optional
        // holding an empty vector.
        std::optional<std::vector<std::string>> got;
        // The callback writes to a local, so the answer has to arrive before provideCompletions
        // returns.
        request.callback = [&got](CompletionList list) {
            got.emplace();
            for (const CompletionItem& item : list.items) got->push_back(describe(item));
        };
        // Cancelled before the provider sees the request, so the outcome does not depend on
        // timing.
        if (cancel) source.cancel();
        provider->provideCompletions(request);
        return got;
    }
    static std::vector<std::string> classNames() {
        std::vector<std::string> out;
        for (const WidgetRegistryEntry& e : WidgetRegistry::instance().getEntries())
            out.push_back(std::string(e.name) + "|widget|5");
        return out;
    }
    // The panel with `insert` (by default just the caret "|") put in
    // `skip` bytes after the first occurrence of `at`.
    static std::string mark(std::string_view at, size_t skip, std::string_view insert = "|") {
        std::string text(kToolPanel);
        // The text in `at` must occur in the panel. For example mark("true\n", 2) gives "tr|ue".
        text.insert(text.find(at) + skip, insert);
        return text;
    }

    // Declared before the provider, so that it also outlives it when the members are destroyed.
    std::unique_ptr<ResourceEditorData> doc;
    std::unique_ptr<ResourceCompletionProvider> provider;
};

// What the panel's own widgets offer, from the registry, for the cases.
std::vector<std::string> labelProperties(bool inline_) {
    std::vector<std::string> out;
    for (const char* p : {"text|string|2", "font|multi|2", "ellipsis-mode|enum|2", "squeezable|bool|2"}) {
        std::string item = p;
        // On the widget's own line a property is inserted with a colon: "text|string|2" becomes
        // "text|string|2|text:".
        if (inline_) item += "|" + item.substr(0, item.find('|')) + ":";
        out.push_back(item);
    }
    return out;
}

// Other items may stand between the wanted ones: {a, x, b} contains {a, b}, but {b, a} does not.
// An empty wanted list matches everything.
bool containsInOrder(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& item : got)
        if (at < wanted.size() && item == wanted[at]) ++at;
    return at == wanted.size();
}

TEST_F(ResourceCompletionTest, CandidatesByCaretPosition) {
    const std::vector<std::string> classes = classNames();
    const std::vector<std::string> fontParts = {"name|string|2",      "size|float|2",      "bold|bool|2",
                                                "italic|bool|2",      "underline|bool|2", "strikethrough|bool|2",
                                                "overline|bool|2"};
    struct Case {
        const char* what;
        std::string text;
        // Items expected in this order among the others, or exactly.
        std::vector<std::string> items;
        // Compared after the class names have been cut off the end, so an exact empty list with
        // endsWithClasses means classes and nothing else.
        bool exact;
        bool endsWithClasses;
    };
    // The skips are byte counts. "text OK\n" is 8 long, so its insert starts a fresh line; "size
    // 12" with skip 0 puts the caret behind that line's three tabs and pushes the property down to
    // a line of its own.
    const Case cases[] = {
        {"in a comment", mark("tool", 2), {}, true, false},
        {"new line below a widget", mark("text OK\n", 8, "\t\t|\n"), {"text|string|2"}, false, true},
        {"new line below a label", mark("\"up\"\n", 5, "\t\t|\n"), labelProperties(false), false, true},
        {"on the widget's own line", mark("ZRLabel", 7, " |"), labelProperties(true), false, false},
        {"enum value", mark("end\n", 1), {"end|enum|4", "start|enum|4"}, true, false},
        {"bool value", mark("true\n", 2), {"1|true|3", "0|false|3"}, true, false},
        {"below a top-level node without widget", mark("\ttitle", 0, "\t|\n"), {}, true, true},
        {"below a composite property", mark("size 12", 0, "|\n\t\t\t"), fontParts, true, false},
    };
    for (const Case& c : cases) {
        const std::optional<std::vector<std::string>> got = ask(c.text);
        ASSERT_TRUE(got.has_value()) << c.what;
        std::vector<std::string> items = *got;
        if (c.endsWithClasses) {
            // Guards the iterator arithmetic below, which would step before begin() on a shorter
            // list.
            ASSERT_GE(items.size(), classes.size()) << c.what;
            EXPECT_EQ(std::vector<std::string>(items.end() - ptrdiff_t(classes.size()), items.end()), classes) << c.what;
            items.resize(items.size() - classes.size());
        }
        // With the tail cut off no class may be left, so this also proves that the cases without
        // endsWithClasses offer none at all.
        for (const std::string& item : items) EXPECT_EQ(item.find("|widget|"), std::string::npos) << c.what << ": " << item;
        if (c.exact) EXPECT_EQ(items, c.items) << c.what;
        else EXPECT_TRUE(containsInOrder(items, c.items)) << c.what;
    }
}

TEST_F(ResourceCompletionTest, EnumValuesAfterAColonAreQuoted) {
    const struct {
        std::string text;
        bool quoted;
    } cases[] = {
        // Right after "name: " a keyword must come quoted.
        {mark("text-direction: ", 16), true},
        // Inside quotes already typed, and in the plain "name value" form, not.
        {mark("\"up", 2), false},
        {mark("end\n", 1), false},
    };
    for (const auto& c : cases) {
        const std::optional<std::vector<std::string>> got = ask(c.text);
        ASSERT_TRUE(got.has_value());
        // An empty answer would pass the loop below without checking anything.
        ASSERT_FALSE(got->empty()) << c.text;
        for (const std::string& item : *got) {
            const std::string label = item.substr(0, item.find('|'));
            const std::string plain = label + "|enum|4";
            // Only the inserted text is quoted, the label stays plain: a label up gives
            // up|enum|4|"up".
            EXPECT_EQ(item, c.quoted ? plain + "|\"" + label + "\"" : plain) << c.text;
        }
    }
}

TEST_F(ResourceCompletionTest, ACancelledRequestGetsNoAnswer) {
    EXPECT_FALSE(ask(mark("true\n", 2), true).has_value());
    // The same caret without the cancel is answered, so the silence above comes from the token and
    // not from the position.
    EXPECT_TRUE(ask(mark("true\n", 2), false).has_value());
}

TEST_F(ResourceCompletionTest, LineNumbersCountBreaksBeforeTheOffset) {
    load("a\nb\n|");
    const struct {
        int offset, line;
    } cases[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {4, 2}, {400, 2}};
    for (const auto& c : cases) EXPECT_EQ(provider->lineNrAt(c.offset), c.line) << c.offset;
}

} // namespace
} // namespace zr
