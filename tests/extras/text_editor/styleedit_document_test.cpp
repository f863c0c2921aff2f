/*
 * Tests StyleEditDocument, which gives completion code byte-offset access to an edit's text and
 * caret. Once setEdit has attached an edit, reads go through a cached block that has to be dropped
 * when the text changes. Replacements made through the document take care of that, while text
 * typed straight into the engine is followed by refresh before the controller looks at it.
 */
#include "text_editor/styleedit_document.h"

#include "completion/completion_controller.h"
#include "recording_listener.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

class StyleEditDocumentTest : public StyleEditFixture {
protected:
    std::string read(int64_t a, int64_t b) const {
        // The stale content shows that getText overwrites its output, even when the range is
        // empty.
        qk::MutableString out("stale");
        doc.getText(a, b, out);
        return std::string(out.view());
    }
    StyleEditDocument doc;
};

TEST_F(StyleEditDocumentTest, ReadsBytesAcrossBlocks) {
    set("ab\ncd\n\xC3\xA9");
    doc.setEdit(edit.get());
    EXPECT_EQ(doc.textLength(), 8);
    const std::string all = "ab\ncd\n\xC3\xA9";
    // The sweep runs past both ends, where charAt must return 0. The last character takes two
    // bytes, which makes the length 8.
    for (int64_t i = -2; i < 11; ++i)
        EXPECT_EQ(doc.charAt(i), i >= 0 && i < 8 ? all[size_t(i)] : 0) << i;
    EXPECT_EQ(doc.charAt(4), 'd') << "backwards after the cache moved on";
    struct Case {
        int64_t a, b;
        std::string want;
    } const cases[] = {
        {0, 8, all}, {1, 4, "b\nc"}, {-5, 2, "ab"}, {3, 3, ""}, {5, 2, ""}, {6, 99, "\xC3\xA9"},
    };
    // Ranges are clamped to the text: -5..2 reads "ab" and 6..99 reads the final two bytes. A
    // reversed range such as 5..2 reads as empty.
    for (const Case& c : cases)
        EXPECT_EQ(read(c.a, c.b), c.want) << c.a << ".." << c.b;
    moveTo(4);
    EXPECT_EQ(doc.caretOffset(), 4);
    int64_t s = 0, e = 0;
    doc.getWordRange(4, s, e);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 5);
}

TEST_F(StyleEditDocumentTest, ReplacingTellsTheListenerAndReportsTheCaret) {
    set("x = vaLen;\nnext");
    doc.setEdit(edit.get());
    // This read loads the block into the cache before the edit. Offset 12 is the 'e' of "next" now
    // and the 'g' of "valueLength" afterwards, so a stale cache would show.
    EXPECT_EQ(doc.charAt(12), 'e');
    const int changesBefore = listener.changes;
    int64_t caret = -1;
    doc.replaceRange(4, 9, "valueLength", caret);
    EXPECT_EQ(text(), "x = valueLength;\nnext");
    // The caret lands after the inserted text: 4 + 11 = 15.
    EXPECT_EQ(caret, 15);
    EXPECT_EQ(doc.caretOffset(), 15);
    EXPECT_EQ(doc.charAt(12), 'g') << "the cached block was forgotten";
    doc.replaceRange(0, 0, "let ", caret);
    EXPECT_EQ(text(), "let x = valueLength;\nnext");
    EXPECT_EQ(caret, 4);
    EXPECT_GE(listener.changes, changesBefore + 2);
}

TEST_F(StyleEditDocumentTest, WithoutAnEditEverythingIsEmpty) {
    int64_t caret = -1;
    doc.replaceRange(3, 5, "abc", caret);
    // With no edit to change, the reported caret is the start of the range.
    EXPECT_EQ(caret, 3);
    EXPECT_EQ(doc.textLength(), 0);
    EXPECT_EQ(doc.caretOffset(), 0);
    EXPECT_EQ(doc.charAt(0), 0);
    EXPECT_EQ(read(0, 4), "");
}

TEST_F(StyleEditDocumentTest, ControllerCompletesTheWordTypedIntoTheEngine) {
    struct Names : CompletionProvider {
        // Every label is offered whatever was typed, so cutting the list down to one result is the
        // controller's work.
        void provideCompletions(const CompletionRequest& r) override {
            CompletionList list;
            for (const char* l : {"ZRButton", "ZRComboBox", "ZRLabel"}) {
                CompletionItem item;
                item.label = qk::ImmutableString(l);
                list.items.push_back(item);
            }
            r.callback(list);
        }
    } names;
    doc.setEdit(edit.get());
    CompletionController controller;
    controller.setDocument(&doc);
    controller.addProvider(&names, 0);
    set("w = ZRCoX");
    // The caret stands between "ZR" and "CoX", so typing m makes the word "ZRmCoX" with "ZRm"
    // before the caret. Of the three labels only ZRComboBox contains an m.
    moveTo(6);
    for (char ch : std::string("m")) {
        // The controller is told before the character goes in and again once the document has been
        // refreshed, so it reads the new text.
        controller.beforeType(ch);
        type(std::string(1, ch));
        doc.refresh();
        controller.afterTextChanged();
    }
    ASSERT_TRUE(controller.isActive());
    ASSERT_EQ(controller.getModel().getResults().size(), 1u);
    ASSERT_TRUE(controller.acceptSelected());
    EXPECT_EQ(text(), "w = ZRComboBox") << "the whole word under the caret is replaced";
    EXPECT_EQ(caret(), 14);
}

} // namespace
} // namespace zr::test
