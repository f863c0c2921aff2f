#include "child_process.h"
#include "support/temp_path.h"
#include "window_app.h"
#include "zr/resource/property/widget_registry.h"
#include "zraudio/widgets/notes/zr_note_grid.h"
#include "zraudio/widgets/notes/zr_step_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Last: Xlib's macros would clash with the names above.
#include <X11/keysym.h>

// The step grid and the note grid played by the user's hand through XTest
// on a real window on Xvfb.

namespace e2e {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// 16 steps of 24 pixels by 4 rows of 16 above a note grid of 24 pixels a
// sixteenth and rows of 12.
const char* kPanel = "ZRStepGrid\n\tid steps\n\tlp\n\t\twidth 384\n\t\theight 64\n"
                     "ZRNoteGrid\n\tid notes\n\tlp\n\t\twidth 384\n\t\theight 120\n";

template <class T> void registerOnce() {
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    if (!registry.isRegistered(T::staticClassName())) registry.registerWidget<T>(zr::ZRValue::Null);
}

// Presses, moves in four steps and releases with XTest; a second passes
// after each gesture, so that no two make a double click.
class NoteViewsWindow : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerOnce<zr::ZRStepGrid>();
        registerOnce<zr::ZRNoteGrid>();
        open(400, 200, kPanel, "");
        settle();
    }
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to) {
        pointerTo(from.x, from.y);
        settle(1);
        button(1, true);
        settle(1);
        for (int i = 1; i <= 4; ++i) {
            pointerTo(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
            settle(1);
        }
        button(1, false);
        settle(2);
        step(1.0);
    }
};

class StepGridWindowConcurrent : public NoteViewsWindow {
protected:
    void SetUp() override {
        NoteViewsWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        grid = static_cast<zr::ZRStepGrid*>(widget("steps"));
        ASSERT_NE(grid, nullptr);
        model.numSteps = 16;
        model.numRows = 4;
        grid->model = &model;
        origin = {windowRect("steps").x, windowRect("steps").y};
    }
    void TearDown() override {
        if (grid != nullptr) grid->model = nullptr;
        NoteViewsWindow::TearDown();
    }
    qk::Vec2T<int> cell(int step, int row) const { return {origin.x + step * 24 + 12, origin.y + row * 16 + 8}; }
    Cells cells() const {
        Cells out;
        for (const zr::seq::EditStep& c : model.cells)
            out.emplace_back(c.step, c.row);
        std::sort(out.begin(), out.end());
        return out;
    }

    zr::seq::StepEditModel model;
    zr::ZRStepGrid* grid = nullptr;
    qk::Vec2T<int> origin;
};

TEST_F(StepGridWindowConcurrent, ClicksDrawDragsDrawRunsAndShiftSelectsMore) {
    const size_t undo = model.undoStack.size();
    drag(cell(1, 0), cell(1, 0));
    EXPECT_EQ(cells(), (Cells{{1, 0}})) << "a click draws a cell";
    drag(cell(3, 2), cell(7, 2));
    EXPECT_EQ(cells(), (Cells{{1, 0}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}})) << "a drag draws a run";
    EXPECT_EQ(model.undoStack.size(), undo + 2) << "one undo step a gesture";
    drag(cell(5, 2), cell(5, 2));
    EXPECT_EQ(cells().size(), 5u) << "a press on a cell erases it";
    drag(cell(13, 3), cell(13, 3));
    EXPECT_EQ(model.numSelected(), 1) << "a new stroke selects only what it draws";
    holdKey(XK_Shift_L, true);
    settle(1);
    drag(cell(2, 2), cell(8, 2));
    holdKey(XK_Shift_L, false);
    settle(1);
    EXPECT_EQ(cells().size(), 6u) << "Shift draws nothing";
    EXPECT_EQ(model.numSelected(), 5) << "its rubber band adds the run to the selection";
    if (HasFailure()) saveLastFrame();
}

// Copied cells reach the X CLIPBOARD as the model's step-cell text, and
// foreign text pasted back changes nothing.
TEST_F(StepGridWindowConcurrent, CellsTravelThroughTheClipboard) {
    using detached::test::ChildProcess;
    drag(cell(2, 1), cell(4, 1));
    ASSERT_EQ(cells().size(), 3u);
    holdKey(XK_Control_L, true);
    tapKey(XK_c);
    holdKey(XK_Control_L, false);
    settle(2);
    const std::string text = ChildProcess::capture({"xclip", "-o", "-selection", "clipboard"});
    EXPECT_EQ(text.rfind("ZRSTEPCELLS", 0), 0u) << text;
    const std::string path = zr::test::tempPath("foreign.txt");
    std::ofstream(path) << "not step cells";
    ChildProcess owner({"xclip", "-quiet", "-selection", "clipboard", "-i", path});
    ASSERT_TRUE(owner.isRunning());
    ASSERT_TRUE(stepUntil([] { return ChildProcess::capture({"xclip", "-o", "-selection", "clipboard"}) ==
                                      "not step cells"; }));
    model.clearSelection();
    holdKey(XK_Control_L, true);
    tapKey(XK_v);
    holdKey(XK_Control_L, false);
    settle(2);
    EXPECT_EQ(cells().size(), 3u) << "foreign text pastes nothing";
    owner.stop();
}

constexpr long long k16th = 0x0C000000LL;

class NoteGridWindowConcurrent : public NoteViewsWindow {
protected:
    void SetUp() override {
        NoteViewsWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        grid = static_cast<zr::ZRNoteGrid*>(widget("notes"));
        ASSERT_NE(grid, nullptr);
        grid->model = &model;
        grid->pixelsPerTick = 24.0 / double(k16th);
        grid->scrollY = 67 * 12 - 48; // key 60 at rows 48..59 of the grid
        origin = {windowRect("notes").x, windowRect("notes").y};
    }
    void TearDown() override {
        if (grid != nullptr) grid->model = nullptr;
        NoteViewsWindow::TearDown();
    }
    qk::Vec2T<int> at(int sixteenth, int key) const {
        return {origin.x + sixteenth * 24 + 12, origin.y + 48 + (60 - key) * 12 + 6};
    }

    zr::seq::MidiEditModel model;
    zr::ZRNoteGrid* grid = nullptr;
    qk::Vec2T<int> origin;
};

TEST_F(NoteGridWindowConcurrent, DrawingMovingAndErasing) {
    drag(at(2, 60), at(2, 60));
    ASSERT_EQ(model.notes.size(), 1u) << "a click draws a note";
    EXPECT_EQ(model.notes[0].pos, 2 * k16th);
    drag(at(4, 62), at(7, 62));
    EXPECT_EQ(model.notes.size(), 5u) << "a stroke draws a note in every cell it crosses";
    grid->drawMode = false;
    drag(at(2, 60), at(3, 61));
    const int moved = model.hitTest(61, 3 * k16th);
    ASSERT_GE(moved, 0) << "a drag on a note moves it";
    EXPECT_EQ(model.notes[size_t(moved)].pos, 3 * k16th);
    grid->drawMode = true;
    drag(at(3, 61), at(3, 61));
    EXPECT_EQ(model.notes.size(), 4u) << "a press on a note in draw mode erases it";
    if (HasFailure()) saveLastFrame();
}

} // namespace
} // namespace e2e
