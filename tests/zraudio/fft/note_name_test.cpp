/*
 * Checks how a fractional MIDI note number becomes a name with cents, how the text is cut to a
 * small buffer, and which values give no text.
 */
#include "zraudio/dsp/fft/note_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace zr::dsp {
namespace {

std::string noteText(float note, uint64_t capacity = 32, uint64_t* written = nullptr) {
    char buffer[32];
    // The fill makes a missing terminator show up as stray x characters in the result.
    std::memset(buffer, 'x', sizeof buffer);
    printMidiNote(qk::CharBufTarget{capacity, written, buffer}, note);
    return capacity ? std::string(buffer) : std::string();
}

TEST(NoteName, NamesTheNoteAtOrBelowWithItsCents) {
    struct Case {
        float note;
        char const* text;
    };
    // The name comes from the floor, and the rest is rounded to cents without a carry: 60.996
    // leaves 99.6 and prints C4 +100, while 69.004 leaves 0.4, which rounds to 0 and drops the
    // suffix. −0.5 floors to −1, hence B-2 +50.
    Case const cases[] = {
        {69.0f, "A4"},     {69.004f, "A4"},      {69.25f, "A4 +25"},  {60.996f, "C4 +100"},
        {59.5f, "B3 +50"}, {0.0f, "C-1"},        {-0.5f, "B-2 +50"},  {-1.0f, "B-2"},
        {60.0f, "C4"},     {127.0f, "G9"},       {61.5f, "C#4 +50"},  {-12.0f, "C-2"},
        {70.994f, "A#4 +99"},
    };
    for (Case const& c : cases) EXPECT_EQ(noteText(c.note), c.text) << c.note;
    ASSERT_EQ(sizeof(kNoteNames) / sizeof(kNoteNames[0]), 12u);
    EXPECT_STREQ(kNoteNames[1], "C#");
    EXPECT_STREQ(kNoteNames[11], "B");
}

TEST(NoteName, CutsTheTextToTheBufferAndReportsWhatWasStored) {
    uint64_t written = 99;
    // Four bytes hold three characters and the terminator, which the reported count leaves out.
    EXPECT_EQ(noteText(61.5f, 4, &written), "C#4");
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(noteText(61.5f, 1, &written), "");
    EXPECT_EQ(written, 0u);
}

TEST(NoteName, ValuesWithoutANoteWriteTheEmptyText) {
    // 3.0e9 is finite but beyond the signed 32-bit range.
    for (float const note : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 3.0e9f, -3.0e38f}) {
        uint64_t written = 99;
        EXPECT_EQ(noteText(note, 32, &written), "") << note;
        EXPECT_EQ(written, 0u);
    }
}

} // namespace
} // namespace zr::dsp
