/*
 * Plays a ZRPlayableKeyboard by mouse, touch and direct calls and checks the note-ons and
 * note-offs it sends. The fixture puts the keyboard in a panel and records its onNote calls in
 * order in notes, which the tests compare as a whole. Input sent through io() is followed by
 * frame() before the notes are read; direct calls are checked at once.
 */
#include "input_fixture.h"
#include "zraudio/widgets/notes/zr_playable_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The on-screen keyboard played through the platform's pointer and touch
// entry points. It lies at (0, 0) and is 210 x 100: white keys are 10
// pixels wide, black keys cover y 0..62.

namespace zr::test {
namespace {

using Notes = std::vector<std::pair<int, bool>>;

class PlayableKeyboard : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        keys = new ZRPlayableKeyboard();
        keys->setRect(0, 0, 210, 100);
        panel->addChildRelative(keys, WidgetZRel::Before, nullptr);
        keys->onNote = [this](int note, bool on) { notes.emplace_back(note, on); };
    }
    void touchDown(int x, uint64_t id) { io().invokeTouchDown(vp, {x, 80}, id, 0); }
    void touchUp(int x, uint64_t id) { io().invokeTouchUp(vp, {x, 80}, id, 0); }

    ZRPlayableKeyboard* keys = nullptr;
    Notes notes;
};

TEST_F(PlayableKeyboard, KeysUnderPoints) {
    struct Case {
        int x, y, note;
        const char* what;
    };
    // The range starts at 48 and 210 pixels hold 21 white keys, three octaves, so the last key is
    // 83. Points outside the keys give -1.
    const Case cases[] = {
        {0, 80, 48, "the leftmost white key"},
        {205, 80, 83, "the rightmost white key"},
        {10, 0, 49, "the top of the first boundary: C#"},
        {10, 70, 50, "the same x below the black keys"},
        {200, 10, 82, "the last black key"},
        {205, 10, 83, "no black key after the last white one"},
        {-1, 50, -1, "left of the keys"},
        {210, 50, -1, "right of the keys"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys->noteAt({c.x, c.y}), c.note) << c.what;
    // Eight white keys from 48 end on C 60, which covers x 70 to 80. Its right side must stay
    // white even at the height of the black keys.
    keys->setRange(48, 8);
    keys->setRect(0, 0, 80, 100);
    EXPECT_EQ(keys->noteAt({78, 5}), 60) << "a last C has no C# beside it";
}

TEST_F(PlayableKeyboard, MouseGlideMovesTheNote) {
    io().invokeMouseButton(vp, {75, 80}, MouseButton::Left, true, 0);
    frame();
    io().invokeMouseMove(vp, {78, 80}, 0);
    // The move to 78 stays on C and sends nothing; 85 is on D, so C stops before D starts. Moving
    // out to 215 stops D, which leaves nothing for the button release to send.
    io().invokeMouseMove(vp, {85, 80}, 0);
    frame();
    io().invokeMouseMove(vp, {215, 80}, 0);
    frame();
    io().invokeMouseButton(vp, {215, 80}, MouseButton::Left, false, 0);
    frame();
    EXPECT_EQ(notes, (Notes{{60, true}, {60, false}, {62, true}, {62, false}}));
}

TEST_F(PlayableKeyboard, TenTouchesSoundAndAnEleventhIsIgnored) {
    for (int i = 0; i < 11; ++i)
        touchDown(5 + 10 * i, uint64_t(100 + i));
    frame();
    ASSERT_EQ(notes.size(), 10u) << "one note each, none from the pointer events the touches also make";
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(notes[size_t(i)], std::make_pair(keys->whiteNote(i), true));
        EXPECT_TRUE(keys->isSounding(keys->whiteNote(i)));
    }
    EXPECT_FALSE(keys->isSounding(keys->whiteNote(10)));
    notes.clear();
    // The eleventh release is sent too: a touch that got no note must not cause a note-off.
    for (int i = 0; i < 11; ++i)
        touchUp(5 + 10 * i, uint64_t(100 + i));
    frame();
    ASSERT_EQ(notes.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(notes[size_t(i)], std::make_pair(keys->whiteNote(i), false));
}

TEST_F(PlayableKeyboard, ANoteHeldTwiceStopsWithTheLastPointer) {
    touchDown(75, 1);
    // Both touches lie on C 60, which covers x 70 to 80. The second adds no note-on, and lifting
    // the first sends no note-off while the second still holds the key.
    touchDown(76, 2);
    frame();
    touchUp(75, 1);
    frame();
    EXPECT_EQ(notes, (Notes{{60, true}}));
    io().invokeTouchMove(vp, {85, 80}, 2, 0);
    frame();
    EXPECT_EQ(notes, (Notes{{60, true}, {60, false}, {62, true}})) << "the touch glides to D";
    touchUp(85, 2);
    frame();
    EXPECT_EQ(notes.back(), std::make_pair(62, false));
}

TEST_F(PlayableKeyboard, PointerEventsFromATouchAreSwallowed) {
    WidgetEvent e = WidgetEvent::at(EventType::MouseDown, 75, 80, 0);
    e.button = MouseButton::Left;
    e.touch = true;
    // The event counts as handled although it plays nothing, because the touch itself already
    // sounds the note. The same event without the touch mark does play.
    EXPECT_TRUE(keys->onEvent(e));
    EXPECT_TRUE(notes.empty());
    e.touch = false;
    EXPECT_TRUE(keys->onEvent(e));
    EXPECT_EQ(notes, (Notes{{60, true}}));
}

TEST_F(PlayableKeyboard, OutsideNotesAndSilencing) {
    bool active[128] = {};
    active[64] = true;
    keys->setActiveNotes(active);
    EXPECT_TRUE(keys->activeNotes[64]);
    EXPECT_FALSE(keys->isSounding(64)) << "active notes are only shown";
    keys->playNote(1, 60);
    keys->playNote(2, 60);
    keys->playNote(3, 200);
    EXPECT_EQ(notes, (Notes{{60, true}})) << "a note beyond 127 never sounds";
    // Unlike lifting the pointers one by one, silencing sends a note-off for both pointers on note
    // 60.
    keys->silenceAll(true);
    EXPECT_EQ(notes, (Notes{{60, true}, {60, false}, {60, false}})) << "one note-off per pointer";
    notes.clear();
    // The range may reach past the last valid note: the fourteenth white key is 143, which exists
    // but stays silent.
    keys->setRange(120, 14);
    EXPECT_EQ(keys->whiteNote(13), 120 + 12 + 11);
    keys->playNote(1, keys->whiteNote(13));
    EXPECT_TRUE(notes.empty());
    keys->playNote(4, 70);
    // Taken out of the panel first, so the panel keeps no pointer to the deleted widget. The
    // note-off comes while notes is still alive to record it.
    panel->removeChild(keys);
    delete keys;
    EXPECT_EQ(notes, (Notes{{70, true}, {70, false}})) << "deleting the keyboard stops its notes";
}

} // namespace
} // namespace zr::test
