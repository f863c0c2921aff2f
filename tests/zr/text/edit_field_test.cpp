/*
 * Drives an edit field through setters, events, commands and platform input, and compares its
 * text, caret, selection, scroll state and recorded events with what each cause should give. The
 * fixture supplies the field, its panel, the context and helpers such as type, key, command and
 * runMessages. Some effects are posted and not immediate: select-all on focus and the caret blink
 * show only once the messages have run. The clipboard, options, focus and platform state are
 * reached through static calls, so they live outside the field, and tests set up what they read
 * from them.
 */
#include "qk/string/utf8.h"
#include "edit_field_fixture.h"
#include "zr/input/input_state.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using namespace modifier;
using Events = std::vector<std::string>;

class EditField : public EditFieldFixture {};

// The custom field is built on the stack and gets no parent, so the child order checked below is
// what construction alone makes.
TEST_F(EditField, TypeNamesAndTreeShape) {
    ZREditFieldCustom custom;
    EXPECT_STREQ(custom.className(), "ZREditFieldCustom");
    EXPECT_EQ(custom.cssTypeName(), "ZREditFieldCustom");
    EXPECT_STREQ(field->className(), "ZREditField");
    EXPECT_EQ(field->cssTypeName(), "ZREditField");
    // The pointer is first turned into a plain widget pointer, so typedCast has to find the base
    // class from the object itself: a ZREditField must also pass as a ZREditFieldCustom.
    EXPECT_NE(typedCast<ZREditFieldCustom>(static_cast<ZRWidget*>(field)), nullptr);
    EXPECT_EQ(field->getSyncType(), ZRValue::String);
    // Scrollbars first, then the content box holding the viewport.
    EXPECT_EQ(custom.getChild(0), &custom.horizontalScrollbar());
    EXPECT_EQ(custom.getChild(1), &custom.verticalScrollbar());
    EXPECT_EQ(custom.getChild(2), &custom.contentBox());
    EXPECT_EQ(custom.contentBox().getFirstChild(), &custom.viewport());
    EXPECT_EQ(custom.getContentRoot(), &custom.contentBox());
    EXPECT_EQ(custom.getScrollRoot(), &custom.viewport());
    EXPECT_EQ(custom.verticalScrollbar().getVisibility(), Visibility::Gone);
    EXPECT_TRUE(custom.isFocusable());
}

TEST_F(EditField, EditTypesSwapTheirClassAndOnlyPasswordMasks) {
    struct Case {
        EditType type;
        const char* cls;
        bool password;
    };
    const Case cases[] = {
        {EditType::Search, "edit-type-search", false}, {EditType::Password, "edit-type-password", true},
        {EditType::Email, "edit-type-email", false},   {EditType::Phone, "edit-type-phone", false},
        {EditType::Url, "edit-type-url", false},       {EditType::Number, "edit-type-number", false},
        {EditType::Text, "edit-type-text", false},
    };
    // Zero means there is no earlier type yet, so the first round skips the check that the old
    // class has gone.
    ZRID previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        field->setEditType(c.type);
        EXPECT_TRUE(field->getCSSNode().hasClass(makeZRID(c.cls)));
        if (previous != 0) {
            EXPECT_FALSE(field->getCSSNode().hasClass(previous)) << "the previous type's class goes";
        }
        EXPECT_EQ(field->engine().password, c.password);
        previous = makeZRID(c.cls);
    }
    // A value outside the known types turns password mode off and says nothing.
    field->setEditType(EditType::Password);
    // Password mode was switched on just before, so both checks below see it go off and not merely
    // stay off.
    field->setEditType(EditType(42));
    EXPECT_FALSE(field->engine().password);
    EXPECT_FALSE(field->getCSSNode().hasClass(makeZRID("edit-type-password")));
}

TEST_F(EditField, ChangedAndEditEventsFollowTheirCauses) {
    struct Case {
        const char* name;
        std::function<void()> act;
        Events expected;
    };
    // Each act starts from the text "abc" with the caret at 1 and nothing selected. That leaves a
    // character for Right to pass over and for Shift+Right to select, so the arrow cases cannot
    // come out empty for lack of room.
    const Case cases[] = {
        {"setText: Changed only", [this] { field->setText("hello"); }, {"Changed"}},
        {"typing: the change carries the caret move", [this] { type("x"); }, {"Changed"}},
        {"arrow: the caret alone", [this] { key(Key::Right); }, {"caret"}},
        {"Shift+arrow: the selection alone", [this] { key(Key::Right, kShift); }, {"selection"}},
        {"select all command", [this] { command("selectall"); }, {"selection"}},
        {"unchanged setter: nothing", [this] { field->setMultiline(false); }, {}},
        {"refused edit in read-only mode: nothing",
         [this] {
             field->setReadOnly(true);
             type("x");
             command("paste");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round sets its whole starting state, so a case that locks the field cannot affect
        // one placed after it.
        field->setReadOnly(false);
        field->setText("abc");
        field->engine().caretSetGlobalOfs(1, true, false);
        // The caret was just moved through the engine, behind the field's back. This lets the
        // field take note of the move now, and the clear that follows drops what the preparation
        // recorded. With the two swapped, a caret event from the preparation could be counted as
        // the case's own.
        field->checkCaretChange(false);
        events.clear();
        c.act();
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(EditField, SetTextPlacesTheCaretAndRecordsNoUndo) {
    field->setText("first", CaretPosEnd);
    EXPECT_EQ(caret(), 5);
    field->setText("second");
    EXPECT_EQ(caret(), 0);
    EXPECT_EQ(text(), "second");
    // Two documents have been set by now, so an undo step recorded by either call would bring back
    // "first" or an empty text.
    command("undo");
    EXPECT_EQ(text(), "second") << "replacing the document is no undo step";
}

TEST_F(EditField, ReadOnlyRefusesEditsButSelectsAndCopies) {
    field->setText("locked text");
    field->setReadOnly(true);
    EXPECT_FALSE(field->wantsTextInput());
    struct Case {
        const char* command;
        bool handled;
    };
    // The order matters: selectall runs before copy, so copy has the whole text to put on the
    // clipboard, and the check after the loop reads it there. The commands that are refused report
    // false, the same answer as an unknown name gets.
    const Case cases[] = {{"cut", false}, {"paste", false}, {"delete", false}, {"undo", false},
                          {"redo", false}, {"selectall", true}, {"copy", true}, {"nonsense", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(command(c.command), c.handled);
        EXPECT_EQ(text(), "locked text");
    }
    EXPECT_EQ(ZRSystem::getClipboardText().toString(), "locked text");
    field->setReadOnly(false);
    EXPECT_TRUE(field->wantsTextInput());
}

TEST_F(EditField, EditingCommandsRunOnTheSelection) {
    field->setText("one two");
    // Offsets 0 to 4 take in the space, so the clipboard gets "one " and "two" stays. Pasting that
    // at the end gives "twoone ", undo and redo step over the paste alone, and deleting 0 to 3
    // then leaves "one ".
    field->engine().selectionSelect(0, 4);
    EXPECT_TRUE(command("cut"));
    EXPECT_EQ(text(), "two");
    EXPECT_EQ(ZRSystem::getClipboardText().toString(), "one ");
    field->engine().caretPlace(CaretPosEnd);
    EXPECT_TRUE(command("paste"));
    EXPECT_EQ(text(), "twoone ");
    EXPECT_TRUE(command("undo"));
    EXPECT_EQ(text(), "two");
    EXPECT_TRUE(command("redo"));
    EXPECT_EQ(text(), "twoone ");
    field->engine().selectionSelect(0, 3);
    EXPECT_TRUE(command("delete"));
    EXPECT_EQ(text(), "one ");
}

TEST_F(EditField, MenuChoicesArriveAsClicksOfThePopupMenu) {
    field->setText("word");
    ZRWidget menu;
    // The ID of the event's target is what marks a click as a menu choice. The second half sends
    // the same event with the same value, but from a widget without this ID, and it is refused.
    menu.setID(ZREditFieldCustom::kPopupMenuId);
    WidgetEvent choice(EventType::Click);
    choice.value = int32_t(makeZRID("selectall"));
    choice.target = &menu;
    EXPECT_TRUE(field->handlePopupMenuOrShortcut(choice));
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 4}));
    ZRWidget other;
    choice.target = &other;
    EXPECT_FALSE(field->handlePopupMenuOrShortcut(choice)) << "a click of another widget is no menu choice";
}

// Each showing hands the hook the rows as the field's state makes them.
std::vector<std::vector<uint32_t>> g_shown;
// Takes the place of the real popup and appends one list of flags for each showing, one flag per
// row. The size of g_shown therefore counts the showings. The flags are copied out during the
// call, because the rows belong to a list that the fields share and that changes with the next
// showing.
bool recordMenu(ZREditFieldCustom*, std::span<const ZREditFieldCustom::MenuEntry> items, qk::Vec2T<int>) {
    std::vector<uint32_t> flags;
    for (const auto& item : items) flags.push_back(item.flags);
    g_shown.push_back(flags);
    return true;
}

TEST_F(EditField, ContextMenuStatesAreRecomputedForEachShowing) {
    constexpr uint32_t H = ZREditFieldCustom::kMenuHidden, D = ZREditFieldCustom::kMenuDisabled;
    ZREditFieldCustom::setShowMenuHook(&recordMenu);
    struct Case {
        const char* name;
        const char* text;
        bool select, readOnly, password;
        // cut, copy, paste, delete, separator, select all
        std::vector<uint32_t> flags;
    };
    // H hides a row, D shows it disabled and 0 leaves it usable. The last case repeats the second
    // one after the read-only and password showings, so a flag left over in the shared list would
    // show up there.
    const Case cases[] = {
        {"empty field", "", false, false, false, {D, D, 0, D, 0, D}},
        {"text, nothing selected", "abc", false, false, false, {D, D, 0, D, 0, 0}},
        {"text selected", "abc", true, false, false, {0, 0, 0, 0, 0, 0}},
        {"read-only: copy and select all", "abc", true, true, false, {H, 0, H, H, 0, 0}},
        {"password hides cut and copy", "abc", true, false, true, {H, H, 0, 0, 0, 0}},
        {"back to plain text", "abc", false, false, false, {D, D, 0, D, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The field is unlocked before the new text goes in and gets the case's own read-only
        // state afterwards. Setting the text also drops the selection of the case before, which is
        // why selecting comes last.
        field->setReadOnly(false);
        field->setText(c.text);
        field->setReadOnly(c.readOnly);
        field->setEditType(c.password ? EditType::Password : EditType::Text);
        if (c.select) field->engine().selectionSelectAll();
        g_shown.clear();
        WidgetEvent e = WidgetEvent::at(EventType::ContextMenu, 5, 5, 0);
        EXPECT_TRUE(send(e));
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_EQ(g_shown[0], c.flags);
    }
    EXPECT_EQ(ZREditFieldCustom::contextState().items.size(), 6u) << "one list, filled once";
    field->setNoContextMenu(true);
    g_shown.clear();
    WidgetEvent e = WidgetEvent::at(EventType::ContextMenu, 5, 5, 0);
    // With the context menu switched off the event is not consumed, and the hook must not be
    // called either.
    EXPECT_FALSE(send(e)) << "left to the parent";
    EXPECT_TRUE(g_shown.empty());
}

TEST_F(EditField, FocusSelectsAllOnceThePostedMessageRuns) {
    field->setText("select me");
    field->setFocusSelectAll(true);
    // Taking the focus only posts the select-all and raises the guard. The selection reads as -1,
    // -1 until runMessages carries it out, and then covers the 9 characters of "select me".
    ZRWidget::setFocusedWidget(field, 0x02);
    EXPECT_EQ(selection(), (std::pair<int, int>{-1, -1})) << "not before the message";
    EXPECT_TRUE(field->getSelectAllGuard());
    events.clear();
    runMessages();
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 9}));
    EXPECT_EQ(caret(), 9);
    // The caret also went to 9, but a change of selection carries the caret move, so no separate
    // caret event is expected.
    EXPECT_EQ(events, (Events{"selection"}));
    // Losing focus to another widget drops the selection of a single-line field.
    ZRWidget* other = new ZRWidget();
    other->setIsFocusable(true);
    other->setRect(0, 100, 20, 20);
    panel->addChildRelative(other, WidgetZRel::Before, nullptr);
    ZRWidget::setFocusedWidget(other, 0x02);
    EXPECT_EQ(selection(), (std::pair<int, int>{-1, -1}));
}

TEST_F(EditField, SelectAllOnClickSurvivesJitterButNotADrag) {
    field->setText("select me please");
    field->setFocusSelectAll(true);
    PlatformIO& io = ZRSystem::getIO();
    // Runs one platform frame, makes the test's context current again and then runs the posted
    // messages, so a select-all posted by the focus is done when this returns. The context has to
    // be set before the messages run.
    const auto frame = [&] {
        io.frame();
        ZRSystem::setCurrentContext(context);
        runMessages();
    };
    const qk::Vec2T<int> press{60, 25};
    io.invokeMouseMove(vp, press, 0);
    io.invokeMouseButton(vp, press, MouseButton::Left, true, 0);
    frame();
    ASSERT_EQ(ZRWidget::getFocusedWidget(), field);
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 16})) << "selected after the focus";
    // Moving 3 px across and 4 px down is a distance of 5 px, since 9 + 16 = 25. That still counts
    // as an unsteady click.
    io.invokeMouseMove(vp, {press.x + 3, press.y + 4}, 0);
    frame();
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 16})) << "a travel of 5 px keeps it";
    // This point lies 40 px from the press, well beyond the jitter. The guard drops and a
    // selection is made from the place of the press. As that lies inside the text and not at its
    // start, the first offset must be above 0.
    io.invokeMouseMove(vp, {press.x + 40, press.y}, 0);
    frame();
    EXPECT_FALSE(field->getSelectAllGuard());
    const std::pair<int, int> dragged = selection();
    EXPECT_NE(dragged, (std::pair<int, int>{0, 16})) << "a real drag selects anew";
    EXPECT_GT(dragged.first, 0);
    io.invokeMouseButton(vp, {press.x + 40, press.y}, MouseButton::Left, false, 0);
    frame();
}

TEST_F(EditField, KeyboardFocusPutsTheCaretAtTheEndAndArrowFocusEntersNavigation) {
    field->setText("abc");
    focus(0x2C);
    EXPECT_EQ(caret(), 3);
    EXPECT_FALSE(field->getNavigationMode());
    // The focus is taken away first, so that the next focus call is a real change and not a repeat
    // on a field that already has it.
    ZRWidget::setFocusedWidget(nullptr, 0x02);
    focus(0x94);
    EXPECT_TRUE(field->getNavigationMode()) << "arrow-key focus";
    type("d");
    EXPECT_TRUE(field->getNavigationMode()) << "a character is no pointer or key-down";
    // This test does not turn on arrowKeysChangeFocus, so Left belongs to the caret here and ends
    // navigation mode. With the option on, an arrow key leaves the mode alone.
    key(Key::Left);
    EXPECT_FALSE(field->getNavigationMode()) << "a key that does not move the focus ends it";
}

TEST_F(EditField, EnterInASingleLineFieldSelectsOrGoesToTheEndAndIsLeftToTheOwner) {
    field->setText("abc");
    focus();
    field->engine().caretSetGlobalOfs(1, true, false);
    // False means that the field leaves Enter to its owner even though it has moved the caret or
    // changed the selection. An owner can therefore still act on the key, for instance to submit a
    // form.
    EXPECT_FALSE(key(Key::Enter));
    EXPECT_EQ(caret(), 3);
    EXPECT_EQ(text(), "abc");
    field->setFocusSelectAll(true);
    EXPECT_FALSE(key(Key::Enter));
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 3}));
}

TEST_F(EditField, AfterEnterArrowsAreLeftToTheFocusMoverUntilTyping) {
    // Turns on a shared option for this test only. The destructor puts it back even when a failed
    // ASSERT leaves the test early, so later tests do not run with arrows that move the focus.
    struct ArrowFocus {
        ArrowFocus() { ZRSystem::getOptions().arrowKeysChangeFocus = true; }
        ~ArrowFocus() { ZRSystem::getOptions().arrowKeysChangeFocus = false; }
    } arrows;
    field->setText("abc");
    focus();
    field->engine().caretSetGlobalOfs(1, true, false);
    key(Key::Enter);
    ASSERT_TRUE(field->getNavigationMode());
    // The event goes straight to onEvent, so the false is the field's own answer. Enter has put it
    // in navigation mode, where it declines arrows that may move the focus.
    EXPECT_FALSE(field->onEvent([] {
        WidgetEvent e(EventType::KeyDown);
        e.key = Key::Left;
        return e;
    }())) << "the arrow goes to the parent";
    EXPECT_EQ(caret(), 3) << "the caret stays where Enter put it";
    key(Key::Home);
    EXPECT_FALSE(field->getNavigationMode()) << "a key that moves no focus returns the arrows to the caret";
    // Home has put the caret at 0, so one step to the right gives 1 and shows that the arrows
    // belong to the caret again.
    EXPECT_TRUE(key(Key::Right));
    EXPECT_EQ(caret(), 1);
}

TEST_F(EditField, KeyRouting) {
    struct Case {
        const char* name;
        EventType type;
        Key key;
        ModifierKeys mods;
        bool handled;
    };
    const Case cases[] = {
        {"Ctrl+Tab is the parent's", EventType::KeyDown, Key::Tab, kCtrl, false},
        {"Ctrl+Alt+Tab goes on to the engine", EventType::KeyUp, Key::Tab, kCtrl | kAlt, true},
        {"key up is consumed", EventType::KeyUp, Key::Left, 0, true},
        {"key pressed is consumed", EventType::KeyPressed, Key::Left, 0, true},
        {"a movement key is handled", EventType::KeyDown, Key::Left, 0, true},
    };
    // The caret starts at the end, so the last case's Left has a character to move over.
    field->setText("abc", CaretPosEnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetEvent e(c.type);
        e.key = c.key;
        e.modifierKeys = c.mods;
        EXPECT_EQ(field->onEvent(e), c.handled);
    }
}

TEST_F(EditField, BlinkRunsWhileFocusedWritableAndInView) {
    field->setText("abc");
    focus();
    EXPECT_TRUE(field->isBlinkPending());
    // The caret may be on or off at this point, so the test remembers the state and checks that it
    // flips, without assuming which one it is.
    const bool on = field->engine().caret.on;
    // Slightly longer than the blink interval of 0.55 s, so one toggle is due. Each toggle posts
    // the next one; read-only mode and loss of focus both cancel the pending one.
    runMessages(0.56);
    EXPECT_NE(field->engine().caret.on, on) << "toggled after 0.55 s";
    EXPECT_TRUE(field->isBlinkPending()) << "and posted again";
    field->setReadOnly(true);
    EXPECT_FALSE(field->isBlinkPending());
    field->setReadOnly(false);
    EXPECT_TRUE(field->isBlinkPending()) << "writable again with focus";
    ZRWidget::setFocusedWidget(nullptr, 0x02);
    EXPECT_FALSE(field->isBlinkPending());
}

TEST_F(EditField, MarkedTextThroughThePlatformInput) {
    focus();
    field->setText("ab", CaretPosEnd);
    PlatformIO& io = ZRSystem::getIO();
    struct Step {
        const char* marked;
        const char* text;
    };
    // A composition grows, is corrected and is cleared as the input method
    // sends its pre-edit text.
    const Step steps[] = {{"n", "abn"}, {"ni", "abni"}, {"nih", "abnih"}, {"nï", "abnï"}, {"", "ab"}};
    // Each pre-edit text replaces the whole previous one and is not added to it: "ni" after "n"
    // gives "abni", not "abnni". The caret is compared with the size in bytes, as offsets count
    // bytes, so it stands further on than the number of characters once a letter outside ASCII is
    // in the text.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.marked);
        io.invokeMarkedText(vp, s.marked);
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(caret(), int(std::string_view(s.text).size()));
    }
    field->setReadOnly(true);
    io.invokeMarkedText(vp, "zz");
    EXPECT_EQ(text(), "ab") << "no text input in read-only mode";
}

// The composition is a range of the text: the input method's changes touch
// only that range, even once the caret went elsewhere; those who read the
// field's committed text never see it.
TEST_F(EditField, TheCompositionChangesOnlyItsOwnRange) {
    focus();
    field->setText("abcd", CaretPosEnd);
    field->engine().caretSetGlobalOfs(2, false, false);
    PlatformIO& io = ZRSystem::getIO();
    io.invokeMarkedText(vp, "n");
    EXPECT_EQ(text(), "abncd");
    // Moves the caret to the end of "abncd", away from the composition at 2 to 3. If the next
    // pre-edit text were put in at the caret, "ni" would land behind the d and not replace the n.
    field->engine().caretSetGlobalOfs(5, false, false);
    struct Step {
        const char* marked;
        const char* text;
        const char* committed;
    };
    // The second literal is split before "cd" because a hex escape takes in every hex digit that
    // follows it, and c and d are hex digits. The committed text stays "abcd" in all steps, as it
    // leaves the composition out.
    const Step steps[] = {{"ni", "abnicd", "abcd"}, {"\xE3\x81\xAB", "ab\xE3\x81\xAB" "cd", "abcd"}, {"", "abcd", "abcd"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.marked);
        io.invokeMarkedText(vp, s.marked);
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(field->getCommittedText(), s.committed);
    }
    // Over a selection, a new composition takes the selection's place.
    field->engine().selectionSelect(1, 3);
    // The x replaces "bc", which gives "axd". The selected text is gone from the committed text at
    // once, so that reads "ad" while the x is still being composed.
    io.invokeMarkedText(vp, "x");
    EXPECT_EQ(text(), "axd");
    EXPECT_EQ(field->getCommittedText(), "ad");
}

// When the keys go to another widget the composition is cancelled in its
// own field, once: what the method sends afterwards changes neither field.
TEST_F(EditField, AFocusChangeCancelsTheCompositionInItsField) {
    ZREditField* other = makeField({10, 50, 200, 30});
    focus();
    field->setText("ab", CaretPosEnd);
    PlatformIO& io = ZRSystem::getIO();
    io.invokeMarkedText(vp, "\xE3\x81\x95");
    ASSERT_EQ(text(), "ab\xE3\x81\x95");
    // Cancelling removes the three composed bytes from the field that was left and empties the
    // input state's marked text. The empty pre-edit text sent next reaches a field with no
    // composition and must change nothing.
    ZRWidget::setFocusedWidget(other, 2);
    EXPECT_EQ(text(), "ab") << "cancelled where it was typed";
    EXPECT_TRUE(InputState::current()->markedText.empty());
    io.invokeMarkedText(vp, "");
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(std::string(other->getText().view()), "");
    io.invokeMarkedText(vp, "k");
    EXPECT_EQ(std::string(other->getText().view()), "k") << "a new composition in the field with the keys";
    EXPECT_EQ(text(), "ab");
}

TEST_F(EditField, CaretRectangleForTheInputMethod) {
    focus();
    field->setText("abcdef", CaretPosEnd);
    settle(field);
    const qk::RectT<int> r = field->getTextInputCaretRectInRoot();
    const qk::RectT<int> box = field->getRectInRoot();
    const StyleEdit& e = field->engine();
    // The rectangle adds up three origins: the field in the root, the text area in the field and
    // the caret in the text. Nothing is scrolled yet, so no scroll position comes into it.
    EXPECT_EQ(r.x, box.x + field->getVisibleTextAreaRect().x + e.caret.x);
    EXPECT_EQ(r.y, box.y + field->getVisibleTextAreaRect().y + e.caret.y);
    // When the engine has no caret height yet, the rectangle is 16 high, so that the input method
    // never gets an empty one.
    EXPECT_EQ(r.h, e.caret.height > 0 ? e.caret.height : 16);
    EXPECT_GT(e.caret.x, 0);
    // A long text scrolled left moves the caret rectangle with it.
    field->setText(std::string(80, 'w').c_str(), CaretPosEnd);
    // Scrolls the text until the caret at its end is in view. The caret's x is measured in the
    // text, so the scroll position has to be subtracted: a caret at 900 in a text scrolled by 710
    // lies 190 px into the text area.
    field->engine().scrollIfNeeded(true, true, false);
    const qk::RectT<int> scrolled = field->getTextInputCaretRectInRoot();
    EXPECT_GT(field->getScrollInfo().x.position, 0);
    EXPECT_LE(scrolled.x, box.x + box.w) << "the caret stays inside the field";
    EXPECT_EQ(scrolled.x, box.x + field->getVisibleTextAreaRect().x + e.caret.x -
                              int(field->getScrollInfo().x.position));
}

TEST_F(EditField, ThePlatformPublishesTheCaretOfAWritableFocusedField) {
    focus();
    field->setText("abc", CaretPosEnd);
    PlatformIO& io = ZRSystem::getIO();
    // The caret is published during a platform frame, so a frame must run before the values are
    // read, and another one after the field becomes read-only.
    io.frame();
    ZRSystem::setCurrentContext(context);
    ASSERT_TRUE(io.textInputActive);
    const qk::RectT<int> r = field->getTextInputCaretRectInRoot();
    EXPECT_EQ(io.textInputCaret[0], r.x);
    EXPECT_EQ(io.textInputCaret[1], r.y);
    EXPECT_EQ(io.textInputCaret[3], r.h);
    field->setReadOnly(true);
    io.frame();
    ZRSystem::setCurrentContext(context);
    EXPECT_FALSE(io.textInputActive) << "no input method for a read-only field";
}

TEST_F(EditField, SelectionScrollSpeedGrowsWithTheSquareOfTheDistance) {
    // The speed is in pixels per frame, so the frame time has to be fixed before the values can be
    // compared.
    context->renderDeltaTime = 1.0 / 60.0;
    struct Case {
        int pos;
        int speed;
    };
    // 96 dpi at 60 frames a second: 200 px a frame one inch out, at least 1.
    const Case cases[] = {{50, 0}, {0, 0}, {100, 0}, {101, 1}, {-1, -1}, {110, 2}, {196, 200}, {-96, -200}, {292, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(ZREditFieldCustom::getSelectionScrollSpeed(c.pos, 0, 100, 96), c.speed);
    }
}

TEST_F(EditField, ClearButtonFollowsTextAndReadOnly) {
    field->setClearButton(true);
    ZRWidget* button = field->findClearButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), &field->contentBox());
    EXPECT_EQ(button->getPrevSibling(), &field->viewport()) << "right of the text";
    EXPECT_FALSE(button->isFocusable());
    EXPECT_TRUE(button->getCSSNode().hasClass(makeZRID("clear-btn")));
    EXPECT_EQ(button->getVisibility(), Visibility::Invisible) << "empty: keeps its place, not shown";
    type("a");
    EXPECT_EQ(button->getVisibility(), Visibility::Visible);
    field->setReadOnly(true);
    EXPECT_EQ(button->getVisibility(), Visibility::Invisible);
    field->setReadOnly(false);
    EXPECT_EQ(button->getVisibility(), Visibility::Visible);

    focus();
    events.clear();
    WidgetEvent click(EventType::Click);
    button->invokeEvent(click);
    EXPECT_EQ(text(), "");
    // Only the first event is compared, as clearing the text may report more after the change.
    EXPECT_EQ(events.front(), "Changed");
    EXPECT_EQ(button->getVisibility(), Visibility::Invisible);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field);

    // Measured while the button is still there. It is invisible by now but keeps its place, so the
    // viewport is still the narrower one.
    const int narrow = field->viewport().getRect().w;
    field->setClearButton(false);
    EXPECT_EQ(field->findClearButton(), nullptr);
    EXPECT_EQ(field->contentBox().getChildCount(), 1);
    EXPECT_GE(field->viewport().getRect().w, narrow) << "the viewport takes the room back";
}

TEST_F(EditField, ScrollClampsAndMirrorsIntoTheScrollbars) {
    field->setMultiline(true);
    field->setRect(10, 10, 200, 60);
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line\n";
    field->setText(lines.c_str());
    settle(field);
    const ScrollInfo before = field->getScrollInfo();
    ASSERT_GT(before.y.max, 0);
    // Both values are out of range on purpose: -50 is raised to 0 and 10000 is lowered to the
    // maximum. The position is kept in the scroll info, the engine and the scrollbar, and all
    // three must agree after the clamp.
    field->scrollTo({-50, 10000}, true);
    const ScrollInfo info = field->getScrollInfo();
    EXPECT_EQ(info.x.position, 0);
    EXPECT_EQ(info.y.position, info.y.max);
    EXPECT_EQ(field->engine().scrollY, int(info.y.max));
    EXPECT_DOUBLE_EQ(field->verticalScrollbar().getValueDouble(), double(info.y.max));
    EXPECT_DOUBLE_EQ(field->verticalScrollbar().getMaximum(), double(info.y.max));
    // The text shrinks: the next content change clamps the position.
    field->setText("short");
    EXPECT_EQ(field->getScrollInfo().y.position, 0);
    EXPECT_EQ(field->getScrollInfo().y.max, 0);
}

TEST_F(EditField, ScrollbarDragScrollsTheText) {
    field->setMultiline(true);
    field->setRect(10, 10, 200, 60);
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line\n";
    field->setText(lines.c_str());
    settle(field);
    // Setting the bar's value stands for a drag. The bar holds fractions, but the text scrolls by
    // whole pixels, so 40.4 arrives as 40.
    field->verticalScrollbar().setValueDouble(40.4);
    EXPECT_EQ(field->getScrollInfo().y.position, 40);
}

TEST_F(EditField, WheelScrollsWhileItCanAndBubblesOtherwise) {
    field->setText(std::string(100, 'm').c_str());
    settle(field);
    ASSERT_GT(field->getScrollInfo().x.max, 0);
    WidgetEvent wheel(EventType::Wheel);
    wheel.wheelDeltaY = -1;
    EXPECT_FALSE(send(wheel)) << "a single-line field has nothing to scroll vertically";
    // The text starts at its left edge, so only a step to the right can move it, and with Shift a
    // positive delta does that.
    wheel.wheelDeltaY = 1;
    wheel.modifierKeys = kShift;
    // The step animates; with animations blocked it lands at once.
    AnimationBlocker blocked(true);
    EXPECT_TRUE(send(wheel)) << "Shift turns the wheel sideways";
    EXPECT_GT(field->getScrollInfo().x.position, 0);
}

TEST_F(EditField, SuperWheelZoomsAndKeepsTheTopLine) {
    field->setEnableWheelZoom(true);
    WidgetEvent wheel(EventType::Wheel);
    wheel.modifierKeys = kSuper;
    struct Case {
        float dy;
        float zoom;
    };
    // The zoom starts at 1 and carries over from case to case. Every 24 of wheel travel changes it
    // by a factor of two, and a negative delta enlarges: -48 takes 1 to 4. The second last case is
    // already at the upper limit of 8 and stays there, and 240 would divide by 1024 but stops at
    // 0.125.
    const Case cases[] = {{24, 0.5f}, {-24, 1.0f}, {-48, 4.0f}, {-24, 8.0f}, {-24, 8.0f}, {240, 0.125f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        wheel.wheelDeltaY = c.dy;
        EXPECT_TRUE(send(wheel)) << "consumed even at a limit";
        EXPECT_FLOAT_EQ(field->getFontZoom(), c.zoom);
    }
    field->setEnableWheelZoom(false);
    // The last case left the zoom at its lower limit, so it is put back to 1 to make any change by
    // the next wheel visible.
    field->setFontZoom(1.0f);
    wheel.wheelDeltaY = 24;
    EXPECT_FALSE(field->handleWheelZoom(wheel)) << "off: a normal wheel";
    EXPECT_FLOAT_EQ(field->getFontZoom(), 1.0f);
}

TEST_F(EditField, ZoomScalesTheFontSize) {
    FontSpec base;
    base.setFontFamily("DejaVu Sans");
    base.setSize(16.0f);
    struct Case {
        float zoom;
        float size;
    };
    // The zoom is kept between 0.125 and 8 before it is applied to the base size of 16. So 0.01
    // acts as 0.125 and gives 2, and 100 acts as 8 and gives 128.
    const Case cases[] = {{2.0f, 32.0f}, {0.5f, 8.0f}, {0.01f, 2.0f}, {100.0f, 128.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        field->setFontZoom(c.zoom);
        EXPECT_FLOAT_EQ(field->onCalculateFontSpec(base, base).getSize(), c.size);
    }
    FontSpec tiny = base;
    tiny.setSize(2.0f);
    // 2 times 0.125 would be 0.25, so here the lower bound on the size applies and not the one on
    // the zoom.
    field->setFontZoom(0.125f);
    EXPECT_FLOAT_EQ(field->onCalculateFontSpec(tiny, tiny).getSize(), 1.0f) << "never below a pixel";
}

TEST_F(EditField, MultilineScrollbarRespectsHideAndAdapt) {
    struct Case {
        bool hide, adapt;
        Visibility bar;
    };
    const Case cases[] = {{false, false, Visibility::Visible},
                          {true, false, Visibility::Gone},
                          {false, true, Visibility::Gone}};
    for (const Case& c : cases) {
        // A new field for each case keeps the settings of one from reaching the next. Hiding and
        // adapting are set before multiline, so they must already count when the vertical bar
        // would appear.
        ZREditField* f = makeField({0, 100, 200, 80});
        f->setHideScrollbar(c.hide);
        f->setAdaptToContentSize(c.adapt);
        f->setMultiline(true);
        EXPECT_EQ(f->verticalScrollbar().getVisibility(), c.bar) << c.hide << c.adapt;
        EXPECT_EQ(f->horizontalScrollbar().getVisibility(), Visibility::Gone);
    }
}

TEST_F(EditField, StyledTextHostsWidgetsThatGoWithTheirTag) {
    // The tag names its widget by type, so the types must be registered before a text with such a
    // tag is set.
    registerDefaultWidgets();
    field->setStyling(true);
    field->setText("a<widget ZRButton\n>b");
    EXPECT_EQ(field->viewport().getChildCount(), 0) << "a tag cannot span lines";
    field->setText("a<widget ZRButton: text: OK>b");
    ASSERT_EQ(field->viewport().getChildCount(), 1);
    ZRWidget* holder = field->viewport().getFirstChild();
    ASSERT_EQ(holder->getChildCount(), 1) << "the description's node became a child";
    EXPECT_EQ(holder->getFirstChild()->getText().toString(), "OK");
    EXPECT_GT(holder->getRect().w, 0) << "measured by the button";
    EXPECT_GT(holder->getRect().x, 0) << "after the a";
    // Clicks on the widget reach it; empty viewport space passes to the field.
    const qk::RectT<int>& r = holder->getRect();
    // One pixel inside the holder counts as a hit, while the point near the right edge has no
    // widget under it. The viewport reports none there, which lets the field get the click and
    // place the caret.
    EXPECT_NE(field->viewport().getHitStatus({r.x + 1, r.y + 1}, false), HitStatus::None);
    EXPECT_EQ(field->viewport().getHitStatus({199, 1}, false), HitStatus::None);
    // The holder is deleted by this call, so its pointer must not be used from here on.
    field->setText("ab");
    EXPECT_EQ(field->viewport().getChildCount(), 0) << "editing the tag away deletes the widget";
    field->setStyling(false);
    field->setText("a<widget ZRButton>b");
    EXPECT_EQ(field->viewport().getChildCount(), 0) << "without styling the tag is text";
    field->setStyling(true);
    // Styling is on again, so it is the form of the tag alone that keeps a widget from being made.
    field->setText("a<widget>b");
    EXPECT_EQ(field->viewport().getChildCount(), 0) << "no space: not a widget tag";
}

// A one-line field keeps at most 65,535 characters, as GTK's entry: a paste
// beyond is cut on a whole character and the field's tooltip says so until
// an edit goes in whole; typing at the bound adds nothing, and undo takes
// the cut paste back whole. A bound set on the field holds the same way.
TEST_F(EditField, APasteBeyondTheBoundIsCutAndTheFieldSaysSo) {
    ASSERT_EQ(field->getMaxCharacters(), StyleEdit::kSingleLineMaxCharacters);
    struct Case {
        const char* name;
        int bound;           // 0: the default
        std::string before;  // the text the paste goes behind
        std::string pasted;
        size_t keptCharacters;
    };
    // 70,000 characters of three bytes each make 210,000 bytes. If the bound counted bytes, only
    // 21,845 characters would be kept instead of 65,535.
    const std::string snowmen = [] {
        std::string s;
        for (int i = 0; i < 70000; ++i) s += "\xE2\x98\x83";
        return s;
    }();
    // The bound covers the text that is already there. With a bound of 8, "abc" leaves room for
    // five of the six two-byte letters, so 13 bytes are kept.
    const Case cases[] = {
        {"ASCII past the default", 0, "ab", std::string(100000, 'x'), 65535},
        {"three-byte characters past the default", 0, "", snowmen, 65535},
        {"a set bound", 8, "abc", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bound is set before the text, and 0 brings back the default, so a case does not
        // depend on the one before it.
        field->setMaxCharacters(c.bound);
        field->setText(qk::ImmutableString(c.before));
        field->engine().caretPlace(CaretPosEnd);
        ZRSystem::setClipboardText(c.pasted);
        EXPECT_TRUE(command("paste"));
        const std::string kept = text();
        EXPECT_EQ(size_t(qk::utf8::countCharacters(kept.data(), int(kept.size()))), c.keptCharacters);
        EXPECT_EQ(kept.substr(0, c.before.size()), c.before);
        // Compares what follows the earlier text with as many bytes from the start of the paste.
        // Together with the character count this shows that the end was cut and nothing in between
        // was lost.
        EXPECT_EQ(c.pasted.compare(0, kept.size() - c.before.size(), kept, c.before.size()), 0)
            << "what is kept is the paste's start, cut on a whole character";
        // The note writes the default with a comma, which to_string would not add, so that text is
        // spelled out here.
        const std::string limit = c.bound == 0 ? "65,535" : std::to_string(c.bound);
        EXPECT_EQ(field->getTooltipText().toString(), "Cut to " + limit + " characters");
        // The key is sent first and the text compared only if the field reports it as handled. The
        // field may therefore refuse the key or swallow it, as long as the text stays the same.
        EXPECT_FALSE(field->engine().keyChar('z', 0) && text() != kept) << "nothing goes past the bound";
        EXPECT_TRUE(command("undo"));
        EXPECT_EQ(text(), c.before) << "undo takes the paste back whole";
        // After the undo the text is below the bound again, so this character fits whole and the
        // note has to go.
        EXPECT_TRUE(field->engine().keyChar('q', 0));
        EXPECT_EQ(field->getTooltipText().toString(), "") << "an edit that went in whole clears the note";
    }
    field->setMaxCharacters(0);
}

} // namespace
} // namespace zr::test
