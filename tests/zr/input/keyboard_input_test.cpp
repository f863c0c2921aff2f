/*
 * Checks how keys, characters and marked text get from the platform calls to the focused widget,
 * and what they cause on the way: shortcuts, clicks, Tab moves and repeats. Keys and characters
 * are buffered and take effect at frame(), while marked text reaches the widget during the call
 * itself. F starts with the focus and G lies beside it as the place the focus can go. The shared
 * log shows which of the two saw an event, and in what order.
 */
#include "input_fixture.h"

#include "zr/file/zr_id.h"

using namespace zr;
using zr::test::Log;

namespace {

class KeyboardInputTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        f = add("F", {10, 10, 100, 40});
        f->setIsFocusable(true);
        g = add("G", {150, 10, 100, 40});
        g->setIsFocusable(true);
        ZRWidget::setFocusedWidget(f, 1);
        // Giving F the focus may itself write entries, and the tests compare the log from its
        // start.
        log.clear();
    }
    // One call is one press or one release, run in a frame of its own. Tests that need several
    // events in the same frame call invokeKey themselves.
    void key(Key k, bool down, ModifierKeys m = 0, int ch = 0, bool repeat = false) {
        io().invokeKey(vp, k, repeat, m, down, 0, ch, Key::None);
        frame();
    }
    void press(Key k, ModifierKeys m = 0, int ch = 0) {
        key(k, true, m, ch);
        key(k, false, m, ch);
    }
    zr::test::RecWidget* f = nullptr;
    zr::test::RecWidget* g = nullptr;
};

constexpr ModifierKeys kSuper = modifier::kSuper, kShift = modifier::kShift;

} // namespace

TEST_F(KeyboardInputTest, BuiltInShortcutsReachTheFocusedWidget) {
    struct Case {
        Key key;
        ModifierKeys mods;
        const char* shortcut; // null: no shortcut
    } const cases[] = {
        {Key::Z, kSuper, "undo"},         {Key::Z, kSuper | kShift, "redo"}, {Key::Y, kSuper, "redo"},
        {Key::Y, kSuper | kShift, "undo"}, {Key::Delete, 0, "delete"},       {Key::Delete, kShift, nullptr},
        {Key::Esc, 0, "close"},           {Key::PageDown, kSuper, "next_doc"}, {Key::Digit0, kSuper, nullptr},
        {Key::C, modifier::kCtrl, nullptr},
        // Insert as Linux desktops have it.
        {Key::Insert, kShift, "paste"},   {Key::Insert, kSuper, "copy"},    {Key::Insert, 0, nullptr},
        {Key::Insert, kSuper | kShift, nullptr},
    };
    // A handled shortcut ends the key down there: the exact log below has no F:KeyDown after it.
    f->handles = {EventType::Shortcut};
    for (const Case& c : cases) {
        log.clear();
        key(c.key, true, c.mods);
        if (c.shortcut != nullptr) {
            EXPECT_EQ(log, (Log{"F:Shortcut"})) << c.shortcut;
            // The event carries the shortcut as an id made from its name, not as text.
            EXPECT_EQ(uint32_t(f->last.value), makeZRID(c.shortcut));
            EXPECT_EQ(f->last.key, c.key);
        } else {
            // Only shortcuts are counted here, as the key still arrives as an ordinary key event.
            EXPECT_EQ(std::count(log.begin(), log.end(), "F:Shortcut"), 0) << int(c.key);
        }
        // Released with the same modifiers, so no key is still held when the next case begins.
        key(c.key, false, c.mods);
    }
}

TEST_F(KeyboardInputTest, ControlCharactersArriveAsZeroAndReleasesReuseThePress) {
    // Character 13 comes with Enter and must reach the widget as 0.
    io().invokeKey(vp, Key::Enter, false, 0, true, 36, 13, Key::Enter);
    frame();
    EXPECT_EQ(f->last.type, EventType::KeyDown);
    EXPECT_EQ(f->last.character, 0);
    io().invokeKey(vp, Key::A, false, 0, true, 38, 'a', Key::A);
    // The release brings neither a character nor a physical key. Both are taken from the press,
    // which is why the last event still shows 'a' and Key::A.
    io().invokeKey(vp, Key::A, false, 0, false, 0, 0, Key::None);
    frame();
    EXPECT_EQ(f->last.type, EventType::KeyPressed);
    EXPECT_EQ(f->last.character, 'a');
    EXPECT_EQ(f->last.physicalKey, Key::A);
}

TEST_F(KeyboardInputTest, ReleasingOneShiftKeepsShiftWhileTheOtherIsHeld) {
    key(Key::LeftShift, true, kShift);
    key(Key::RightShift, true, kShift);
    key(Key::LeftShift, false, kShift);
    EXPECT_EQ(io().lastModifiers & kShift, kShift);
    // This release still reports Shift among its modifiers, yet the bit has to go: what counts is
    // that neither Shift key is held any more.
    key(Key::RightShift, false, kShift);
    EXPECT_EQ(io().lastModifiers & kShift, 0u);
}

TEST_F(KeyboardInputTest, SpaceClicksAFocusedButtonAtItsCentre) {
    f->setClickByKey(true);
    key(Key::Space, true);
    EXPECT_TRUE(f->hasState(WidgetState::Pressed));
    key(Key::Space, false);
    EXPECT_FALSE(f->hasState(WidgetState::Pressed));
    // The widget is pressed while the key is down, and its click comes before the KeyUp.
    EXPECT_EQ(log, (Log{"F:KeyDown", "F:Click", "F:KeyUp", "F:KeyPressed"}));

    // Not with a modifier, not on a repeat, not when the mouse holds it.
    log.clear();
    key(Key::Enter, true, kShift);
    key(Key::Enter, false, kShift);
    key(Key::Enter, true, 0, 0, true);
    EXPECT_EQ(std::count(log.begin(), log.end(), "F:Click"), 0);
    io().invokeMouseButton(vp, {20, 20}, MouseButton::Left, true, 0);
    frame();
    // Drops the entries of the mouse press, so the count covers only what Space causes while the
    // button is held.
    log.clear();
    press(Key::Space);
    EXPECT_EQ(std::count(log.begin(), log.end(), "F:Click"), 0);
    // Let go only after the count, since releasing the mouse over F may click it.
    io().invokeMouseButton(vp, {20, 20}, MouseButton::Left, false, 0);
    frame();
}

TEST_F(KeyboardInputTest, UnhandledTabMovesTheFocusAndShowsIt) {
    // Hidden first, so that only the Tab press can have made it visible.
    ZRWidget::setFocusVisible(false);
    press(Key::Tab);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), g);
    EXPECT_TRUE(ZRWidget::isFocusVisible());
    // Esc hides the ring again.
    key(Key::Esc, true);
    EXPECT_FALSE(ZRWidget::isFocusVisible());
    key(Key::Esc, false);
    // A widget that takes Tab itself keeps the focus.
    g->handles = {EventType::KeyDown};
    press(Key::Tab);
    // With just two focusable widgets an unhandled Tab would have wrapped to F.
    EXPECT_EQ(ZRWidget::getFocusedWidget(), g);
}

TEST_F(KeyboardInputTest, MarkedTextReportsOnlyTheChangedTail) {
    f->textInput = true;
    // Each text is compared with the one before and only the end that differs is sent as
    // "removed|added": "ab" to "ax" gives "b|x", and the second "ax" gives no entry at all. The
    // two accented letters share their first byte, 0xC3, but are replaced as whole characters, so
    // no half of a UTF-8 sequence is sent.
    const char* texts[] = {"ab", "abc", "ab", "ax", "ax", "a\xC3\xA9", "a\xC3\xA8", ""};
    for (const char* t : texts)
        io().invokeMarkedText(vp, t);
    EXPECT_EQ(f->marked, (std::vector<std::string>{"|ab", "|c", "c|", "b|x", "x|\xC3\xA9", "\xC3\xA9|\xC3\xA8",
                                                   "a\xC3\xA8|"}));
    // Without a sink the text is dropped and the kept text stays.
    ZRWidget::setFocusedWidget(g, 1);
    io().invokeMarkedText(vp, "zz");
    EXPECT_TRUE(input->markedText.empty());
}

// The native layer hears which viewports have a widget that takes text and
// when a focus change ended the composition; what the method still sends of
// the old composition, until the native side says it dropped it too (an
// empty marked text), starts none in the field that has the keys now.
TEST_F(KeyboardInputTest, AFocusChangeEndsTheCompositionAndTellsTheNativeLayer) {
    struct Told {
        bool takesText;
        bool ended;
        bool operator==(const Told&) const = default;
    };
    std::vector<Told> told;
    io().textFocusUser = &told;
    // The lambda captures nothing; the list it writes to comes back through the user pointer.
    io().textFocusFn = [](void* user, Viewport*, bool takesText, bool ended) {
        static_cast<std::vector<Told>*>(user)->push_back({takesText, ended});
    };
    f->textInput = g->textInput = true;
    io().followTextFocus(context);
    EXPECT_EQ(told, (std::vector<Told>{{true, false}}));
    io().invokeMarkedText(vp, "ka");
    told.clear();
    ZRWidget::setFocusedWidget(g, 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), (Told{true, true})) << "the composition ended, G takes text";
    EXPECT_EQ(f->marked, (std::vector<std::string>{"|ka", "ka|"})) << "cancelled in F";
    // The native side has not yet sent an empty text, so this still belongs to the composition
    // that began in F.
    io().invokeMarkedText(vp, "kak");
    EXPECT_TRUE(g->marked.empty()) << "the old composition's rest starts nothing in G";
    // The empty text closes the old composition. Without it the "s" that follows would be dropped
    // as well.
    io().invokeMarkedText(vp, "");
    io().invokeMarkedText(vp, "s");
    EXPECT_EQ(g->marked, (std::vector<std::string>{"|s"}));
    told.clear();
    // The focus stays where it is; the change in what G accepts is noticed by the next frame.
    g->textInput = false;
    frame();
    EXPECT_EQ(told.back(), (Told{false, true})) << "no text widget: the method lets go of the keys";
    // The list is a local variable and is gone before TearDown runs, so nothing may call back into
    // it by then.
    io().textFocusFn = nullptr;
    io().textFocusUser = nullptr;
}

TEST_F(KeyboardInputTest, CharactersGoToTheFocusOrTheRefocusWidget) {
    io().invokeChar(vp, 'q', false, 0);
    frame();
    EXPECT_EQ(log, (Log{"F:KeyChar"}));
    ZRWidget::setFocusedWidget(nullptr, 1);
    auto* root = static_cast<ZRViewportRoot*>(vp->root);
    // With no widget focused, the root hands characters to this one, and it becomes the text sink
    // too.
    root->setRefocusWidget(g);
    g->textInput = true;
    log.clear();
    io().invokeChar(vp, 'r', false, 0);
    frame();
    EXPECT_EQ(log, (Log{"G:KeyChar"}));
    EXPECT_EQ(g->last.character, 'r');
    EXPECT_EQ(io().getTextInputSink(vp), g);
}

TEST_F(KeyboardInputTest, ChangingTheActiveViewportReleasesHeldKeys) {
    mgr->setActiveViewport(vp, true);
    key(Key::A, true, 0, 'a');
    Viewport* other = mgr->alloc();
    mgr->setActiveViewport(other, true);
    frame();
    // The release is buffered like any platform event; by the time it runs
    // the focus has left the deactivated viewport, so the root takes it.
    EXPECT_EQ(log, (Log{"F:KeyDown"}));
    // The test sends no release itself, so the key is up only because the change of viewport made
    // one.
    EXPECT_FALSE(input->keyboard.keys[keyCode(Key::A)].isDown());
    // The focus left with the viewport and comes back with it.
    EXPECT_EQ(ZRWidget::getFocusedWidget(), nullptr);
    mgr->setActiveViewport(vp, true);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), f);
}

TEST_F(KeyboardInputTest, HeldGamepadButtonsRepeatAfterADelay) {
    int repeats = 0;
    // Counts only key downs marked as repeats, so the first press is left out.
    f->onEventHook = [&](const WidgetEvent& e) { repeats += e.type == EventType::KeyDown && e.repeat; };
    const double t0 = backend.time;
    key(Key::GamepadA, true);
    // All of these lie before the first repeat is due; it falls between 0.24 and 0.27 seconds
    // after the press.
    for (double t : {0.1, 0.2, 0.24}) {
        backend.time = t0 + t;
        frame();
    }
    EXPECT_EQ(repeats, 0);
    EXPECT_GT(io().getNextGamepadRepeatTimeoutMs(), 0);
    backend.time = t0 + 0.27;
    frame();
    EXPECT_EQ(repeats, 0) << "a due repeat is handled one frame later";
    frame();
    EXPECT_EQ(repeats, 1);
    // Only 0.06 seconds after the last step a second repeat is due, so repeats follow each other
    // faster than the first one came.
    backend.time = t0 + 0.33;
    frame();
    frame();
    EXPECT_EQ(repeats, 2);
    key(Key::GamepadA, false);
    // A whole second would bring more repeats if the button still counted as held.
    backend.time += 1.0;
    frame();
    frame();
    EXPECT_EQ(repeats, 2);
    // With no button held there is no repeat to wake up for, which is told as -1.
    EXPECT_EQ(io().getNextGamepadRepeatTimeoutMs(), -1);
}
