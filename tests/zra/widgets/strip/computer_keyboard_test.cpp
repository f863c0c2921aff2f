/*
 * Feeds key events to a ComputerKeyboard and reads the notes it puts into the instance's uiNotes
 * queue. typed() sends an evdev code through a compiled keyboard layout, while key() builds an
 * event straight from a key. sent() empties the queue, so tests also call it just to discard
 * earlier notes. Octave, velocity and held keys stay in the keyboard between calls, so the steps
 * within a test build on each other.
 */
#include "detached/linux/backend_detached.h"
#include "detached/linux/key_translator.h"
#include "instrument.h"
#include "support/runtime_fixture.h"
#include "zr/controls/zr_button.h"
#include "zr/input/key_state.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/widget/widget_event.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/computer_keyboard.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>
#include <vector>

namespace zra {
namespace {

// The X11 layer's keymap for one layout, standing in for the running
// server's: key events and the layout's characters come from it.
const detached::KeyTranslator* gLayout = nullptr;

detached::Key nativeKey(zr::Key key) {
    const int code = zr::keyCode(key);
    // The conversion relies on both enumerations running in the same order from Esc to Z, 9 apart.
    // A key outside that range becomes None, since the subtraction would land on an unrelated key.
    return code >= zr::keyCode(zr::Key::Esc) && code <= zr::keyCode(zr::Key::Z) ? detached::Key(code - 9)
                                                                                : detached::Key::None;
}

int32_t layoutChar(zr::Key key) {
    // The layout comes from a global because the function is given nothing but the key. With no
    // layout set the answer is 0, meaning no character.
    return gLayout != nullptr ? int32_t(gLayout->keyLayoutChar(nativeKey(key), 0)) : 0;
}

// An editor text field: keys typed into it are text, not notes.
class TextTarget : public zr::ZRWidget {
public:
    bool wantsTextInput() const override { return true; }
};

class ComputerKeyboardTest : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        instance = std::make_unique<PluginInstance>();
        // The instance has to initialise before the keyboard gets it; a failed assertion ends
        // SetUp here, ahead of that step.
        ASSERT_TRUE(instance->init(test::instrumentEntry()));
        keys.setInstance(instance.get());
        keys.setEnabled(true);
    }
    void TearDown() override {
        // Done while the runtime still stands, so ahead of the base class. The layouts are locals
        // of the test body and are gone by now, so both the hook and the pointer must be dropped.
        zr::ZRSystem::getIO().keyLayoutCharFn = nullptr;
        gLayout = nullptr;
        RuntimeFixture::TearDown();
    }
    void useLayout(const detached::KeyTranslator& layout) {
        // Only the address is kept: the translator must live as long as keys are typed or the
        // status line is read.
        gLayout = &layout;
        zr::ZRSystem::getIO().keyLayoutCharFn = &layoutChar;
    }
    // The event an X key press at an evdev code becomes under the layout.
    zr::WidgetEvent typed(uint32_t evdev, bool down, zr::ModifierKeys mods = 0) {
        // X key codes are evdev codes plus 8, so KEY_A, 30, is looked up as 38.
        const detached::TranslatedKey t = gLayout->translate(evdev + 8, 0);
        zr::WidgetEvent e(down ? zr::EventType::KeyDown : zr::EventType::KeyUp);
        e.key = zr::keyFromCode(zr::BackendDetached::translateKey(t.key));
        // key follows what the layout prints and physicalKey follows the place on the board. For
        // KEY_A under the French layout they are Q and A, and the note has to come from the
        // second.
        e.physicalKey = zr::keyFromCode(zr::BackendDetached::translateKey(t.physicalKey));
        e.modifierKeys = mods;
        e.target = target;
        return e;
    }
    // physicalKey keeps its default here, so press() and release() cover events that name a key
    // but not its place.
    static zr::WidgetEvent key(zr::Key k, bool down, zr::ModifierKeys mods = 0, zr::ZRWidget* to = nullptr) {
        zr::WidgetEvent e(down ? zr::EventType::KeyDown : zr::EventType::KeyUp);
        e.key = k;
        e.modifierKeys = mods;
        e.target = to;
        return e;
    }
    bool press(zr::Key k, zr::ModifierKeys mods = 0) { return keys.handleKey(key(k, true, mods)); }
    bool release(zr::Key k, zr::ModifierKeys mods = 0) { return keys.handleKey(key(k, false, mods)); }
    std::vector<NoteEvent> sent() {
        std::vector<NoteEvent> out;
        NoteEvent e;
        while (instance->uiNotes.pop(e)) out.push_back(e);
        return out;
    }

    std::unique_ptr<PluginInstance> instance;
    ComputerKeyboard keys;
    zr::ZRWidget* target = nullptr;
};

TEST_F(ComputerKeyboardTest, KeysPlayByTheirPlaceUnderUsAndFrenchLayouts) {
    detached::KeyTranslator us, fr;
    ASSERT_TRUE(us.compile("evdev", "pc105", "us", nullptr, nullptr));
    ASSERT_TRUE(fr.compile("evdev", "pc105", "fr", nullptr, nullptr));
    struct Case {
        const detached::KeyTranslator* layout;
        uint32_t evdev;
        int note;      // -1: no note
        bool consumed;
    };
    // A is middle C, 60, and each key adds its semitone: W 1, S 2, up to L with 14, which gives
    // 74. Being consumed is separate from playing: Z and V sound nothing but are taken as octave
    // and velocity keys, while Q, B and the digit are left for others to handle.
    const Case cases[] = {
        {&us, KEY_A, 60, true},  {&us, KEY_W, 61, true},  {&us, KEY_S, 62, true},   {&us, KEY_E, 63, true},
        {&us, KEY_J, 71, true},  {&us, KEY_K, 72, true},  {&us, KEY_O, 73, true},   {&us, KEY_L, 74, true},
        {&us, KEY_Q, -1, false}, {&us, KEY_B, -1, false}, {&us, KEY_SEMICOLON, -1, false},
        {&us, KEY_1, -1, false}, {&us, KEY_Z, -1, true},  {&us, KEY_V, -1, true},
        // The French keys print other letters at the same places.
        {&fr, KEY_A, 60, true}, // prints q
        {&fr, KEY_W, 61, true}, // prints z
        {&fr, KEY_L, 74, true},
        {&fr, KEY_Q, -1, false}, // prints a, but is not where A is
        {&fr, KEY_SEMICOLON, -1, false}, // prints m
        {&fr, KEY_Z, -1, true}, // prints w: still the octave key
    };
    for (const Case& c : cases) {
        useLayout(*c.layout);
        SCOPED_TRACE(testing::Message() << (c.layout == &us ? "us" : "fr") << " evdev " << c.evdev);
        EXPECT_EQ(keys.handleKey(typed(c.evdev, true)), c.consumed);
        // The release supplies the note-off counted below and frees the key. Without it, the next
        // case on the same key would be taken for auto-repeat.
        keys.handleKey(typed(c.evdev, false));
        const std::vector<NoteEvent> notes = sent();
        if (c.note < 0) {
            EXPECT_TRUE(notes.empty());
        } else {
            ASSERT_EQ(notes.size(), 2u);
            EXPECT_EQ(notes[0].kind, NoteEvent::NoteOn);
            EXPECT_EQ(notes[0].number, c.note);
            // Velocity is sent as a fraction of 127; the starting 100 gives about 0.787.
            EXPECT_FLOAT_EQ(notes[0].value, 100.0f / 127.0f);
            EXPECT_EQ(notes[1].kind, NoteEvent::NoteOff);
            EXPECT_EQ(notes[1].number, c.note);
        }
        // Undo an octave or velocity step so that every case starts alike.
        if (c.evdev == KEY_Z) keys.shiftOctave(1);
        if (c.evdev == KEY_V) keys.shiftVelocity(-20);
    }
}

TEST_F(ComputerKeyboardTest, StatusLineNamesTheKeysAsTheLayoutPrintsThem) {
    detached::KeyTranslator us, fr;
    ASSERT_TRUE(us.compile("evdev", "pc105", "us", nullptr, nullptr));
    ASSERT_TRUE(fr.compile("evdev", "pc105", "fr", nullptr, nullptr));
    useLayout(us);
    EXPECT_EQ(keys.statusText().view(), "A..L notes, W..O sharps   Z/X octave +0   C/V velocity 100");
    useLayout(fr);
    keys.shiftOctave(-2);
    keys.shiftVelocity(20);
    // The letters are those printed at the fixed places: French A, W and Z keys carry Q, Z and W,
    // while L, O, X, C and V match the US ones. The numbers are 0 - 2 for the octave and 100 + 20
    // for the velocity.
    EXPECT_EQ(keys.statusText().view(), "Q..L notes, Z..O sharps   W/X octave -2   C/V velocity 120");
    // Without a layout function the US letters stand in.
    zr::ZRSystem::getIO().keyLayoutCharFn = nullptr;
    keys.shiftOctave(2);
    EXPECT_EQ(keys.statusText().view(), "A..L notes, W..O sharps   Z/X octave +0   C/V velocity 120");
}

TEST_F(ComputerKeyboardTest, ReleaseEndsTheNoteThatStartedWhateverChangedMeanwhile) {
    EXPECT_TRUE(press(zr::Key::A));
    EXPECT_TRUE(press(zr::Key::X)); // octave up while A is held
    EXPECT_TRUE(press(zr::Key::A)); // auto-repeat: no second note
    EXPECT_TRUE(release(zr::Key::A));
    std::vector<NoteEvent> notes = sent();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].number, 60);
    EXPECT_EQ(notes[1].kind, NoteEvent::NoteOff);
    // With the octave raised, A now stands for 72, but the release must end 60, the note that is
    // sounding. The number is therefore remembered at the press and not worked out again.
    EXPECT_EQ(notes[1].number, 60);
    EXPECT_TRUE(press(zr::Key::A));
    EXPECT_EQ(sent().front().number, 72);
    release(zr::Key::A);
}

TEST_F(ComputerKeyboardTest, CommandKeyAndTextFieldsTakeKeysButReleasesStillEndNotes) {
    TextTarget field;
    const zr::ModifierKeys command = zr::modifier::kSuper;
    // A refused press is not consumed, so a shortcut with the command key can still reach its
    // handler.
    EXPECT_FALSE(press(zr::Key::A, command));
    EXPECT_FALSE(keys.handleKey(key(zr::Key::S, true, 0, &field)));
    EXPECT_FALSE(keys.handleKey(key(zr::Key::X, true, 0, &field)));
    EXPECT_TRUE(sent().empty());
    // X typed into the text field was text, so it did not raise the octave.
    EXPECT_EQ(keys.octave(), 0);
    // Notes started before still end there.
    press(zr::Key::A);
    press(zr::Key::D);
    sent();
    // The conditions that block a press must not block a release: a note begun earlier would
    // otherwise sound on with nothing left to end it.
    EXPECT_TRUE(release(zr::Key::A, command));
    EXPECT_TRUE(keys.handleKey(key(zr::Key::D, false, 0, &field)));
    const std::vector<NoteEvent> notes = sent();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].number, 60);
    EXPECT_EQ(notes[1].number, 64);
    EXPECT_EQ(keys.heldCount(), 0);
}

TEST_F(ComputerKeyboardTest, OctaveAndVelocityStopAtTheirLimits) {
    struct Case {
        zr::Key key;
        int presses;
        int octave, velocity;
    };
    // Each row goes on from the state the previous one left. Five presses of Z lead from 0 to -5
    // and a sixth changes nothing; nine of X lead up to 4. Velocity moves by 20: 100, 120, then
    // 140 is held at 127, one step down gives 107, and twenty more stop at 0.
    const Case cases[] = {
        {zr::Key::Z, 5, -5, 100}, {zr::Key::Z, 1, -5, 100}, {zr::Key::X, 9, 4, 100},  {zr::Key::X, 1, 4, 100},
        {zr::Key::V, 1, 4, 120},  {zr::Key::V, 1, 4, 127},  {zr::Key::V, 1, 4, 127},  {zr::Key::C, 1, 4, 107},
        {zr::Key::C, 20, 4, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.presses; ++i) {
            EXPECT_TRUE(press(c.key));
            EXPECT_TRUE(release(c.key));
        }
        EXPECT_EQ(keys.octave(), c.octave);
        EXPECT_EQ(keys.velocity(), c.velocity);
    }
    // At +4, L is note 122; a note at velocity 0 is a note-on of value 0.
    press(zr::Key::L);
    std::vector<NoteEvent> notes = sent();
    ASSERT_EQ(notes.size(), 1u);
    // 60 + 4 * 12 + 14 = 122. One octave higher would give 134, beyond 127, the highest MIDI note.
    EXPECT_EQ(notes[0].number, 122);
    EXPECT_EQ(notes[0].kind, NoteEvent::NoteOn);
    EXPECT_EQ(notes[0].value, 0.0f);
    release(zr::Key::L);
    for (int i = 0; i < 9; ++i) press(zr::Key::Z);
    press(zr::Key::A);
    notes = sent();
    ASSERT_FALSE(notes.empty());
    // Nine steps down from +4 reach -5, where A is 60 - 60 = 0, the lowest MIDI note. The last
    // entry is read because the note-off of L comes first in the queue.
    EXPECT_EQ(notes.back().number, 0);
}

TEST_F(ComputerKeyboardTest, TheToggleSwitchesTheKeyboardAndCarriesTheStatusLine) {
    zr::ZRButton toggle;
    toggle.setToggleMode(true);
    toggle.setValue(1);
    keys.setEnabled(false);
    // Attaching takes over the button's state: the keyboard was off and the button on, so the
    // keyboard turns on.
    keys.setToggleButton(&toggle);
    EXPECT_TRUE(keys.enabled());
    EXPECT_EQ(toggle.getTooltipText().view(), keys.statusText().view());
    press(zr::Key::A);
    press(zr::Key::G);
    sent();
    toggle.setValue(0); // the user switches it off
    EXPECT_FALSE(keys.enabled());
    // Switching off ends both held notes at once, without waiting for their keys to come up.
    std::vector<NoteEvent> notes = sent();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, NoteEvent::NoteOff);
    EXPECT_EQ(notes[1].kind, NoteEvent::NoteOff);
    EXPECT_FALSE(press(zr::Key::A));
    toggle.setValue(1);
    EXPECT_TRUE(keys.enabled());
    EXPECT_TRUE(sent().empty()); // nothing plays until a key goes down
    // Code switching it follows on the button, and the tooltip on the octave.
    keys.setEnabled(false);
    EXPECT_EQ(toggle.getValue(), 0);
    keys.setEnabled(true);
    keys.shiftOctave(1);
    EXPECT_NE(std::string(toggle.getTooltipText().view()).find("octave +1"), std::string::npos);
    // The button is a local and the keyboard a fixture member that outlives it, so the keyboard
    // must let go of it before the test returns.
    keys.setToggleButton(nullptr);
}

TEST_F(ComputerKeyboardTest, NotesEndWhenTheWindowChangesOrTheirKeyIsSeenUp) {
    press(zr::Key::A);
    press(zr::Key::S);
    sent();
    // After a change of window the key releases may go elsewhere, so every held note is ended at
    // the signal.
    zr::ZRSystem::getContextSignals().activeViewportChanged.emit(nullptr, nullptr);
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(keys.heldCount(), 0);

    // A key the platform reports held is watched; the first frame that
    // sees it up ends its note. One not reported held waits for its release.
    zr::KeyboardState* state = zr::ZRSystem::getKeyboardState();
    ASSERT_NE(state, nullptr);
    // Written straight into the key state, as if the platform had reported A down. S is pressed by
    // event only and never shows as down there.
    state->keys[zr::keyCode(zr::Key::A)].state = zr::KeyRecord::kDown;
    press(zr::Key::A);
    press(zr::Key::S);
    sent();
    zr::ZRSystem::getContextSignals().beforeProcess.emit();
    EXPECT_TRUE(sent().empty());
    state->keys[zr::keyCode(zr::Key::A)].state = 0;
    zr::ZRSystem::getContextSignals().beforeProcess.emit();
    std::vector<NoteEvent> notes = sent();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].number, 60);
    // Held notes are looked up by semitone: S is 2 and plays 60 + 2 = 62. It goes on sounding
    // because its key was never seen down, so being up proves nothing.
    EXPECT_EQ(keys.heldNote(2), 62);
    release(zr::Key::S);
}

TEST(ComputerKeyboardTable, SemitonesOfTheLettersAndCharacters) {
    // The position of a letter is its semitone: 'a' is 0, 'w' 1, 's' 2, and 'l' at the end 14.
    const char* const noteKeys = "awsedftgyhujkol";
    for (int s = 0; s < ComputerKeyboard::kNoteKeys; ++s) {
        EXPECT_EQ(ComputerKeyboard::semitoneForChar(noteKeys[s]), s) << noteKeys[s];
        // Going from letter to key by addition needs the codes of A to Z to be consecutive.
        EXPECT_EQ(ComputerKeyboard::semitoneForKey(zr::keyFromCode(zr::keyCode(zr::Key::A) + noteKeys[s] - 'a')), s);
    }
    // These eleven letters and the fifteen note keys make up the whole alphabet. The octave and
    // velocity keys z, x, c and v are among them and must not give a note.
    for (char c : std::string_view("bcimnpqrvxz")) {
        EXPECT_EQ(ComputerKeyboard::semitoneForChar(c), -1) << c;
        EXPECT_EQ(ComputerKeyboard::semitoneForKey(zr::keyFromCode(zr::keyCode(zr::Key::A) + c - 'a')), -1) << c;
    }
    // Upper case is not folded, so a caller has to pass the lower-case letter.
    EXPECT_EQ(ComputerKeyboard::semitoneForChar('A'), -1);
    EXPECT_EQ(ComputerKeyboard::semitoneForKey(zr::Key::Digit1), -1);
}

} // namespace
} // namespace zra
