/*
 * Drives a ZRTextEditor through events and checks its decorators, its search box, its completion
 * session and its delete keys. The first fixture hands events straight to the editor's
 * invokeEvent, so those tests depend on neither focus nor key mapping. The second focuses the
 * editor and presses platform keys, so the step from key to shortcut is tested as well. Completion
 * is fed by a small provider that counts its requests and replies at once, which lets a test look
 * at the session right after the key.
 */
#include "edit_field_fixture.h"
#include "platform_key_fixture.h"
#include "completion/completion_provider.h"
#include "text_editor/search_box.h"
#include "text_editor/zr_text_editor.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/text/style_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

// Offers one item for every request.
class OneItemProvider : public CompletionProvider {
public:
    // The counter stays with the test body, where it is a local, so no completion may be requested
    // once that body has returned.
    explicit OneItemProvider(int* asked) : asked(asked) {}
    // The callback runs before this returns, so a session can be active as soon as the key event
    // comes back.
    void provideCompletions(const CompletionRequest& request) override {
        ++*asked;
        CompletionList list;
        CompletionItem item;
        item.label = qk::ImmutableString("width");
        item.insertText = item.label;
        list.items.push_back(item);
        request.callback(list);
    }
    int* asked;
};

class TextEditorTest : public EditFieldFixture {
protected:
    void SetUp() override {
        EditFieldFixture::SetUp();
        editor = makeField<ZRTextEditor>({10, 40, 300, 200});
    }
    // Passes on invokeEvent's result, which tells the tests whether the editor took the key.
    bool keyToEditor(Key k, ModifierKeys m = 0) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        e.modifierKeys = m;
        return editor->invokeEvent(e);
    }
    void shortcut(const char* id) {
        WidgetEvent e(EventType::Shortcut);
        e.value = int32_t(makeZRID(id));
        editor->invokeEvent(e);
    }
    ZRTextEditor* editor = nullptr;
};

TEST_F(TextEditorTest, ANewEditorShowsItsDecorators) {
    EXPECT_TRUE(editor->getCurrentLineHighlight());
    EXPECT_TRUE(editor->getShowIndentGuides());
    EXPECT_TRUE(editor->getShowLineNumbers());
    EXPECT_EQ(editor->getCaretStyle(), CaretStyle::Line);
    EXPECT_TRUE(editor->getMultiline());
    EXPECT_FALSE(editor->isSearchWindowVisible());
    EXPECT_GT(editor->engine().gutterWidth, 20);
}

TEST_F(TextEditorTest, TurningLineNumbersOffRemovesThePaddingToo) {
    editor->setShowLineNumbers(false);
    // Recomputes the width here, so the check does not depend on when the editor would do it by
    // itself.
    editor->engine().updateGutterWidth();
    EXPECT_EQ(editor->engine().gutterWidth, 0);
    editor->setShowLineNumbers(true);
    editor->engine().updateGutterWidth();
    EXPECT_GT(editor->engine().gutterWidth, 20);
}

TEST_F(TextEditorTest, TheLineNumberColumnHoldsAtLeastFourDigits) {
    struct Case {
        int lines;
        int digits;
    };
    // Five lines still reserve 4 digits, 12000 needs 5. The last case lies close to the top of a
    // 32-bit int: stepping a power of ten past it in that type would overflow.
    const Case cases[] = {{1, 4}, {5, 4}, {1000, 4}, {9999, 4}, {12000, 5}, {2000000000, 10}};
    for (const Case& c : cases) EXPECT_EQ(decorators::LineNumberDecorator::digitsFor(c.lines), c.digits) << c.lines;
}

TEST_F(TextEditorTest, AnotherEngineGetsTheSameDecorators) {
    StyleEdit outside;
    outside.setMultiline(true);
    // Moved away from its default before the switch, so the checks below can tell carried-over
    // settings from fresh defaults.
    editor->setShowIndentGuides(false);
    editor->setStyleEdit(&outside);
    EXPECT_EQ(editor->getStyleEdit(), &outside);
    EXPECT_TRUE(editor->getCurrentLineHighlight());
    EXPECT_FALSE(editor->getShowIndentGuides());
    EXPECT_TRUE(editor->getShowLineNumbers());
    EXPECT_EQ(outside.listener, editor);
    // Null brings back the built-in engine and clears the listener on the other one. That matters
    // because `outside` dies with this body, while the editor lives on until the fixture is torn
    // down.
    editor->setStyleEdit(nullptr);
    EXPECT_EQ(outside.listener, nullptr);
    EXPECT_EQ(editor->getStyleEdit(), &editor->engine());
    EXPECT_TRUE(editor->getCurrentLineHighlight());
    EXPECT_TRUE(editor->getShowLineNumbers());
}

TEST_F(TextEditorTest, ResourceTextSetsTheDecoratorsAndIgnoresUnknownCaretStyles) {
    registerTextEditorWidgets();
    auto* holder = new ZRWidget();
    panel->addChildRelative(holder, WidgetZRel::Before, nullptr);
    // The unknown caret style does not fail the load; the second editor just keeps the Line
    // default.
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(holder, "ZRTextEditor\n\tline-numbers false\n\tcaret-style block\n"
                                                                      "ZRTextEditor\n\tcaret-style sideways\n"));
    auto* first = typedCast<ZRTextEditor>(holder->getFirstChild());
    auto* second = typedCast<ZRTextEditor>(holder->getLastChild());
    ASSERT_NE(first, nullptr);
    // With only one editor created, first and last child would be the same widget.
    ASSERT_NE(second, first);
    EXPECT_FALSE(first->getShowLineNumbers());
    EXPECT_EQ(first->getCaretStyle(), CaretStyle::Block);
    EXPECT_EQ(second->getCaretStyle(), CaretStyle::Line);
    // Looks only at the properties ZRTextEditor declares itself, so one merely inherited under the
    // same keyword would not pass.
    const PropertyList& own = ZRTextEditor::staticTypeProperties().ownProps;
    for (const char* keyword : {"line-highlight", "indent-guides", "caret-style", "line-numbers"}) {
        const PropertyBase* p = own.getProp(keyword);
        ASSERT_NE(p, nullptr) << keyword;
        EXPECT_EQ(p->ownerClassName.view(), "ZRTextEditor");
    }
}

TEST_F(TextEditorTest, FindAndCloseShortcutsShowAndHideTheSearchBox) {
    editor->setText(qk::ImmutableString("one\ntwo one"), CaretPosBegin);
    shortcut("find");
    EXPECT_TRUE(editor->isSearchWindowVisible());
    EXPECT_TRUE(editor->getSearchBox()->isMarkerLinked());
    shortcut("close");
    EXPECT_FALSE(editor->isSearchWindowVisible());
    EXPECT_FALSE(editor->getSearchBox()->isMarkerLinked());
}

TEST_F(TextEditorTest, CommandSpaceOpensCompletionEvenWhenOpen) {
    int asked = 0;
    editor->addCompletionProvider(new OneItemProvider(&asked));
    editor->setText(qk::ImmutableString("wi"), CaretPosEnd);
    // The second round presses the key while the session of the first is still open, and must ask
    // once more: the count goes from 0 to 1 to 2.
    for (ModifierKeys m : {modifier::kCtrl, modifier::kSuper}) {
        const int before = asked;
        EXPECT_TRUE(keyToEditor(Key::Space, m));
        EXPECT_EQ(asked, before + 1) << int(m);
        EXPECT_TRUE(editor->getCompletionController().isActive());
    }
    keyToEditor(Key::Esc);
    EXPECT_FALSE(editor->getCompletionController().isActive());
    editor->addCompletionProvider(nullptr); // ignored
}

TEST_F(TextEditorTest, EnterAcceptsTheSelectedItem) {
    int asked = 0;
    editor->addCompletionProvider(new OneItemProvider(&asked));
    editor->setText(qk::ImmutableString("wi"), CaretPosEnd);
    keyToEditor(Key::Space, modifier::kCtrl);
    ASSERT_TRUE(editor->getCompletionController().isActive());
    EXPECT_TRUE(keyToEditor(Key::Enter));
    // The typed "wi" is replaced by the item, not followed by it, which would give "wiwidth".
    EXPECT_EQ(editor->getText().view(), "width");
    EXPECT_FALSE(editor->getCompletionController().isActive());
    // Without a session Enter does what it does in a plain field.
    field->setMultiline(true);
    // Gives the plain field the same text with the caret at its end. The two results are compared
    // with each other, so this also relies on acceptance having left the editor's caret after
    // "width".
    field->setText(qk::ImmutableString("width"), CaretPosEnd);
    key(Key::Enter);
    keyToEditor(Key::Enter);
    EXPECT_EQ(editor->getText(), field->getText());
}

// The code editor's keys as the platform sends them: the plain Delete key
// comes as the "delete" shortcut, Ctrl is the Super bit.
class TextEditorKeys : public PlatformKeyFixture {
protected:
    void SetUp() override {
        PlatformKeyFixture::SetUp();
        editor = makeField<ZRTextEditor>({10, 40, 300, 200});
        // press() names no widget, so the editor has to hold the focus to receive the keys.
        ZRWidget::setFocusedWidget(editor, 0x02);
    }
    std::string code() const { return editor->getText().toString(); }
    ZRTextEditor* editor = nullptr;
};

TEST_F(TextEditorKeys, DeleteTakesTheCharacterAfterTheCaret) {
    editor->setText("int a = 1;\nb();\n", CaretPosBegin);
    press(Key::Delete);
    EXPECT_EQ(code(), "nt a = 1;\nb();\n");
    press(Key::Delete, modifier::kSuper);
    EXPECT_EQ(code(), "a = 1;\nb();\n") << "Ctrl+Delete takes the word and its space";
    // Puts the caret behind the semicolon, so the next Delete meets the line break.
    press(Key::End);
    press(Key::Delete);
    EXPECT_EQ(code(), "a = 1;b();\n") << "Delete at a line's end joins the next line";
    // The caret is now between ";" and "b". Only the semicolon goes: punctuation is a run of its
    // own and the "1" before it stays.
    press(Key::Backspace, modifier::kSuper);
    EXPECT_EQ(code(), "a = 1b();\n");
    // A letter and its combining mark go together.
    editor->setText("e\xCC\x81x", CaretPosBegin);
    press(Key::Delete);
    EXPECT_EQ(code(), "x");
    // A single undo brings back the letter together with its mark.
    press(Key::Z, modifier::kSuper);
    EXPECT_EQ(code(), "e\xCC\x81x");
}

} // namespace
} // namespace zr::test
