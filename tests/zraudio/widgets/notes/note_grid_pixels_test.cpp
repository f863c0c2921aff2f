#include "notes_pixel_fixture.h"
#include "zraudio/widgets/notes/zr_note_grid.h"

#include <gtest/gtest.h>

// The note grid drawn by the GL renderer: 24 pixels a sixteenth, rows of 12
// with key 60 at y 48..59 (so key 64 at 0..11 and key 59 at 60..71).

namespace zr::test {
namespace {

constexpr long long k16th = 0x0C000000LL;

class NoteGridPixels : public NotesPixelFixture {};

TEST_F(NoteGridPixels, RowsLinesNotesGhostsAndPlayhead) {
    seq::MidiEditModel model;
    model.addNote(62, 1 * k16th, 2 * k16th, 127, false);
    auto* grid = add<ZRNoteGrid>({0, 0, 200, 120});
    grid->model = &model;
    grid->pixelsPerTick = 24.0 / double(k16th);
    grid->scrollY = 67 * 12 - 48;
    grid->ghostLayers.push_back({qk::Color(255, 0, 0), {{0, 2 * k16th, 59}}});
    grid->playTick = 7 * k16th;
    grid->cursorTick = 7 * k16th + k16th / 2;
    render();
    expectPixels({
        {150, 53, grid->whiteRowColor, "C row"},
        {150, 48, grid->barLineColor, "the top of a C row"},
        {150, 41, grid->blackRowColor, "C# row"},
        {24, 80, grid->gridLineColor, "a sixteenth line"},
        {96, 80, grid->beatLineColor, "a beat line"},
        {50, 30, grid->noteFullColor, "a note at full velocity"},
        {10, 66, over(grid->whiteRowColor, qk::Color(255, 0, 0), 0x55), "a ghost note"},
        {168, 90, grid->playheadColor, "the playhead"},
        {180, 90, over(grid->whiteRowColor, qk::Color(0xF0, 0xF0, 0xF0), 0xB0), "the cursor line"},
    });
    grid->model = nullptr;
}

} // namespace
} // namespace zr::test
