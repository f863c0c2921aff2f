#include "child_process.h"
#include "support/temp_path.h"
#include "window_app.h"
#include "x_server.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/runtime/process_env.h"
#include "zr/resource/property/widget_registry.h"
#include "zraudio/widgets/notes/zr_note_grid.h"
#include "zraudio/widgets/notes/zr_step_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Last: Xlib's macros would clash with the names above.
#include "selection_source.h"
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
    void chord(unsigned long modifier, unsigned long key) {
        holdKey(modifier, true);
        tapKey(key);
        holdKey(modifier, false);
        settle(2);
    }
    // xclip owns the clipboard with `text`, once it has taken it.
    std::unique_ptr<detached::test::ChildProcess> offer(const std::string& text) {
        using detached::test::ChildProcess;
        const std::string path = zr::test::tempPath("offered.txt");
        std::ofstream(path) << text;
        auto owner = std::make_unique<ChildProcess>(std::vector<std::string>{"xclip", "-quiet", "-selection",
                                                                             "clipboard", "-i", path});
        EXPECT_TRUE(owner->isRunning());
        EXPECT_TRUE(stepUntil([&] { return ChildProcess::capture({"xclip", "-o", "-selection", "clipboard"}) == text; }));
        return owner;
    }
    // The grid's edit menu, opened by a right click on a cell.
    zr::ZRMenuWindow* openMenuAt(qk::Vec2T<int> at) {
        pointerTo(at.x, at.y);
        settle(1);
        button(3, true);
        settle(1);
        button(3, false);
        settle(2);
        return openMenu();
    }
    zr::ZRMenuWindow* openMenu() {
        for (zr::ZRWidget* w = viewport->root; w != nullptr; w = w->findNextDeep(nullptr, 0)) {
            auto* menu = zr::typedCast<zr::ZRMenuWindow>(w);
            if (menu != nullptr && menu->getTarget() == grid && !menu->isDying()) return menu;
        }
        return nullptr;
    }
    // A menu row in window pixels.
    qk::Vec2T<int> centreOf(const zr::ZRWidget* row) const {
        const qk::RectT<int> r = row->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {r.x - content.x + r.w / 2, r.y - content.y + r.h / 2};
    }
    static size_t readsWaiting() { return zr::ProcessEnv::ms_processEnv.io.clipboardReads.pending(); }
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
    chord(XK_Control_L, XK_c);
    const std::string text = ChildProcess::capture({"xclip", "-o", "-selection", "clipboard"});
    EXPECT_EQ(text.rfind("ZRSTEPCELLS", 0), 0u) << text;
    const std::unique_ptr<ChildProcess> owner = offer("not step cells");
    ASSERT_FALSE(HasFailure());
    model.clearSelection();
    chord(XK_Control_L, XK_v);
    EXPECT_TRUE(stepUntil([] { return readsWaiting() == 0; })) << "the paste was answered";
    EXPECT_EQ(cells().size(), 3u) << "foreign text pastes nothing";
    owner->stop();
}

// Another program owns the clipboard and never answers. The grid's menu
// opens at once, Paste lit by the grid's own cells; its Paste holds neither
// the drawing nor the keys: Delete takes the selection while the paste
// still waits, on the screen too. Once that owner is gone the grid's own
// cells land where the menu opened; a live owner's step cells paste with
// Ctrl+V at the first step and row.
TEST_F(StepGridWindowConcurrent, APasteFromAnOwnerThatNeverAnswersHoldsNeitherKeysNorDrawing) {
    drag(cell(2, 1), cell(3, 1));
    ASSERT_EQ(cells(), (Cells{{2, 1}, {3, 1}}));
    chord(XK_Control_L, XK_c);
    {
        detached::test::SelectionSource silent(detached::test::XServer::shared().display(), "CLIPBOARD",
                                               detached::test::Answer::Never, "never sent");
        const Screenshot beforeMenu = capture();
        zr::ZRMenuWindow* menu = openMenuAt(cell(8, 2));
        ASSERT_NE(menu, nullptr) << saveLastFrame("no-step-menu");
        zr::ZRWidget* paste = menu->getList().getRowWidget(2);
        ASSERT_NE(paste, nullptr);
        EXPECT_FALSE(paste->hasState(zr::WidgetState::Disabled)) << "Paste from the grid's own cells";
        ASSERT_TRUE(stepUntil([&] { return silent.requests() > 0; })) << "the menu asked the owner nothing";
        const qk::Vec2T<int> row = centreOf(paste);
        click(row.x, row.y);
        settle(2);
        ASSERT_EQ(openMenu(), nullptr) << "the pick closes the menu";
        ASSERT_EQ(readsWaiting(), 2u) << "the menu's question and the paste wait";
        // Where the menu was, the grid shows as before it opened.
        const qk::Vec2T<int> under[] = {cell(8, 2), cell(9, 3), cell(11, 2), cell(12, 3), cell(2, 1)};
        EXPECT_TRUE(stepUntil([&] {
            const Screenshot now = capture();
            return std::all_of(std::begin(under), std::end(under),
                               [&](qk::Vec2T<int> at) { return now.at(at.x, at.y) == beforeMenu.at(at.x, at.y); });
        })) << saveLastFrame("after-step-menu");

        const Screenshot before = capture();
        tapKey(XK_Delete);
        EXPECT_TRUE(stepUntil([&] { return cells().empty(); })) << "Delete is taken";
        EXPECT_TRUE(stepUntil([&] { return capture().at(cell(2, 1).x, cell(2, 1).y) != before.at(cell(2, 1).x, cell(2, 1).y); }))
            << saveLastFrame("stalled-step-paste");
        EXPECT_EQ(readsWaiting(), 2u) << "while the paste still waits";
    }
    EXPECT_TRUE(stepUntil([&] { return cells() == Cells{{8, 2}, {9, 2}}; }))
        << "once the owner is gone, the grid's own cells land at the menu's cell; " << saveLastFrame("own-cells");

    const std::unique_ptr<detached::test::ChildProcess> owner =
        offer("ZRSTEPCELLS 2 1 5 0 0 0 90 0 1 0 0 0 0 0 0 0 0 0");
    ASSERT_FALSE(HasFailure());
    chord(XK_Control_L, XK_v);
    EXPECT_TRUE(stepUntil([&] { return cells() == Cells{{0, 0}, {8, 2}, {9, 2}}; })) << saveLastFrame("live-cells");
    owner->stop();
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
