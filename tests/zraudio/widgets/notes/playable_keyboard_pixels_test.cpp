/*
 * Draws a keyboard with sounding and active notes and compares single pixels with the widget's own
 * colour fields. Notes are played and marked through its methods, then one render is checked.
 */
#include "notes_pixel_fixture.h"
#include "zraudio/widgets/notes/zr_playable_keyboard.h"

#include <gtest/gtest.h>

// The keyboard's keys in their idle, sounding and active colours: 20 white
// keys over 200 pixels, 10 each.

namespace zr::test {
namespace {

class PlayableKeyboardPixels : public NotesPixelFixture {};

TEST_F(PlayableKeyboardPixels, KeysShowWhatSoundsAndWhatIsActive) {
    auto* keys = add<ZRPlayableKeyboard>({0, 0, 200, 100});
    keys->setRange(48, 20);
    keys->playNote(ZRPlayableKeyboard::kMousePointer, 60);
    keys->playNote(7, 61);
    bool active[128] = {};
    active[62] = active[63] = true;
    keys->setActiveNotes(active);
    render();
    // C 60 is the eighth white key, so it covers x 70 to 80. Points at y 30 hit black keys, those
    // at 70 and 80 lie below them.
    expectPixels({
        {3, 80, keys->whiteColor, "C 48 idle"},
        {10, 30, keys->blackColor, "C# 49 idle"},
        {10, 80, keys->separatorColor, "between the first two white keys"},
        {75, 80, keys->whiteSoundingColor, "C 60 held"},
        {80, 30, keys->blackSoundingColor, "C# 61 held"},
        {85, 80, keys->whiteActiveColor, "D 62 active"},
        {90, 30, keys->blackActiveColor, "D# 63 active"},
        {90, 70, keys->separatorColor, "below the black keys"},
        {100, 110, qk::Color(0xFF000000u), "below the keyboard"},
    });
}

} // namespace
} // namespace zr::test
