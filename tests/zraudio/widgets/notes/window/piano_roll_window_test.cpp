/*
 * Drives a piano roll in a live window with real pointer and key events, then reads the model to
 * see what each gesture did. SetUp() opens a scene with one host widget, puts the roll into it and
 * notes where the host lies in the window; at() turns a key and a step into a window point from
 * that origin. Tests load notes with put(), play a gesture and call settle() before they look. The
 * undo stack is checked beside the notes: an edit gesture adds one step, a marquee or a cancelled
 * move none.
 */
#include "window_app.h"
#include "native_window.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <optional>
#include <vector>

// The piano roll in a real window on Xvfb, played with the pointer and keys
// through XTest; after each gesture its model is checked.

namespace e2e {
namespace {

using Tick = zr::seq::Tick;
constexpr Tick kStep = zr::seq::kSixteenthTicks;

const char* const kScene = "ZRWidget\n"
                           "\tid host\n"
                           "\tlp\n\t\twidth 800\n\t\theight 600\n";

// The program's file system as the application sets it up, for the test's
// own time: the cursors are published in its memory part.
struct ProgramFileSystem {
    // Takes charge only if the file system has no memory part yet. If something else set it up
    // first, own stays false and the destructor leaves it running for its owner.
    ProgramFileSystem() : own(zr::VirtualFileSystem::instance().memoryFileSystem() == nullptr) {
        if (own) zr::VirtualFileSystem::instance().initialize();
    }
    ~ProgramFileSystem() {
        if (own) zr::VirtualFileSystem::instance().shutdown();
    }
    bool own;
};

class PianoRollWindowConcurrent : public WindowApp {
protected:
    // The file system comes first because the window and the roll may load from it. The window
    // point of the host is read last, after settle(), when the layout is in place. Each base call
    // is followed by a check, since a fatal failure inside it does not stop this function.
    void SetUp() override {
        files.emplace();
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        open(800, 600, kScene, "#root { background-color: #202020 }");
        if (HasFatalFailure()) return;
        ASSERT_NE(host(), nullptr);
        roll = new zr::ZRPianoRoll();
        roll->snap = zr::ZRPianoRoll::SnapStep;
        host()->addChildRelative(roll, zr::WidgetZRel::Before, nullptr);
        roll->setRect(0, 0, 800, 600);
        // Drawn notes get a length of one step, so the positions in the tests can be counted in
        // whole steps.
        roll->model->pen.len = kStep;
        settle();
        origin = {windowRect("host").x, windowRect("host").y};
    }
    void TearDown() override {
        // The picture has to be saved while the window still exists; the file system goes last, in
        // the reverse order of SetUp().
        if (HasFailure()) saveLastFrame();
        WindowApp::TearDown();
        files.reset();
    }
    zr::ZRWidget* host() { return widget("host"); }
    zr::seq::PianoRollModel& model() { return *roll->model; }
    // The window point of key at a tick given in steps.
    qk::Vec2T<int> at(int key, double steps) const {
        // Steps may be fractions: 3.4 lands two fifths into step 3. Half a row height is added so
        // that the point lies in the middle of the key's row, away from its borders.
        return {origin.x + int(roll->tickToX(steps * double(kStep))),
                origin.y + int(roll->rowTop(key)) + roll->rowHeight / 2};
    }
    // Loading leaves the undo stack empty, so a test that starts with put() can count its own
    // steps from zero.
    void put(std::vector<zr::seq::RollNote> notes) {
        model().load(notes.data(), int(notes.size()), nullptr, 0);
        settle();
    }
    static zr::seq::RollNote note(int key, double steps) {
        zr::seq::RollNote n = zr::seq::defaultRollNote();
        n.key = uint8_t(key);
        n.pos = Tick(steps * double(kStep));
        n.len = kStep;
        return n;
    }
    // A second after the last press, so that it is no double click.
    void dragWith(int buttonNumber, qk::Vec2T<int> from, qk::Vec2T<int> to) {
        step(1);
        pointerTo(from.x, from.y);
        settle(2);
        button(buttonNumber, true);
        settle(2);
        // The pointer stops half way as well, so the roll sees the drag as at least two moves. A
        // test can rely on that stop: from 1.5 to 7.5 it lies at 4.5.
        pointerTo((from.x + to.x) / 2, (from.y + to.y) / 2);
        settle(2);
        pointerTo(to.x, to.y);
        settle(2);
        button(buttonNumber, false);
        settle();
    }

    // The window point at the centre of a widget.
    qk::Vec2T<int> centre(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        // Widget rectangles are relative to the root, while clicks are relative to the window's
        // content, so the content's own offset is taken off.
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {r.x - content.x + r.w / 2, r.y - content.y + r.h / 2};
    }
    zr::ZRMenuWindow* openMenu() {
        // Walks the whole widget tree and takes the first menu that belongs to the roll. A menu
        // that is closing can still be in the tree, so one marked as dying does not count as open.
        // Gives null when there is none.
        for (zr::ZRWidget* w = viewport->root; w != nullptr; w = w->findNextDeep(nullptr, 0)) {
            auto* menu = zr::typedCast<zr::ZRMenuWindow>(w);
            if (menu != nullptr && menu->getTarget() == roll && !menu->isDying()) return menu;
        }
        return nullptr;
    }
    void clickAt(qk::Vec2T<int> p) {
        step(1);
        click(p.x, p.y);
        settle();
    }

    // Optional, so that SetUp() and TearDown() decide when the file system starts and ends rather
    // than the fixture's constructor and destructor.
    std::optional<ProgramFileSystem> files;
    zr::ZRPianoRoll* roll = nullptr;
    qk::Vec2T<int> origin;
};

TEST_F(PianoRollWindowConcurrent, ADrawClickAddsANoteAndADragMovesIt) {
    // The click is inside step 3, not on its line, so the expected position of 3 steps also shows
    // that the snap rounds down.
    const qk::Vec2T<int> p = at(60, 3.4);
    click(p.x, p.y);
    settle();
    ASSERT_EQ(model().notes.size(), 1u) << saveLastFrame("no-note");
    EXPECT_EQ(model().notes[0].key, 60);
    EXPECT_EQ(model().notes[0].pos, 3 * kStep);
    EXPECT_EQ(model().undoStack.size(), 1u);
    // The note is grabbed in its middle and carried by 4 steps and 3 keys, from step 3 to 7 and
    // from key 60 to 63.
    dragWith(1, at(60, 3.5), at(63, 7.5));
    ASSERT_EQ(model().notes.size(), 1u);
    EXPECT_EQ(model().notes[0].key, 63);
    EXPECT_EQ(model().notes[0].pos, 7 * kStep);
    EXPECT_EQ(model().undoStack.size(), 2u) << "the drag is one more step";
}

TEST_F(PianoRollWindowConcurrent, ARightDragErasesAlongItsPath) {
    put({note(60, 1), note(60, 4), note(60, 7), note(65, 4)});
    // The pointer stops at 1.5, 4.5 and 7.5, once on each note of key 60. The note of key 65
    // shares step 4 but lies off the path, and the three erasures make one undo step.
    dragWith(3, at(60, 1.5), at(60, 7.5));
    ASSERT_EQ(model().notes.size(), 1u) << saveLastFrame("erase");
    EXPECT_EQ(model().notes[0].key, 65);
    EXPECT_EQ(model().undoStack.size(), 1u);
}

TEST_F(PianoRollWindowConcurrent, APhysicalCtrlDragDrawsAMarquee) {
    put({note(60, 1), note(62, 3), note(70, 5)});
    holdKey(XK_Control_L, true);
    // The frame spans keys 59 to 64 and steps 0.2 to 4.5, which takes in the first two notes and
    // leaves out key 70 at step 5.
    dragWith(1, at(64, 0.2), at(59, 4.5));
    holdKey(XK_Control_L, false);
    settle();
    EXPECT_EQ(model().selectedCount, 2) << saveLastFrame("marquee");
    EXPECT_TRUE(model().notes[0].isSelected());
    EXPECT_TRUE(model().notes[1].isSelected());
    EXPECT_TRUE(model().undoStack.empty());
}

TEST_F(PianoRollWindowConcurrent, EscapeCancelsAMoveAndAltArrowsTranspose) {
    put({note(60, 2)});
    const qk::Vec2T<int> from = at(60, 2.5), to = at(66, 8.5);
    step(1);
    pointerTo(from.x, from.y);
    settle(2);
    button(1, true);
    settle(2);
    pointerTo(to.x, to.y);
    settle(2);
    // Makes sure that the move was already showing in the model; otherwise the checks after Escape
    // would pass without anything having been cancelled.
    ASSERT_EQ(model().notes[0].key, 66);
    tapKey(XK_Escape);
    settle(2);
    // The button comes up after Escape, and this release must not carry out the move that was
    // given up.
    button(1, false);
    settle();
    EXPECT_EQ(model().notes[0].key, 60);
    EXPECT_EQ(model().notes[0].pos, 2 * kStep);
    EXPECT_TRUE(model().undoStack.empty());
    model().selectAll();
    holdKey(XK_Alt_L, true);
    tapKey(XK_Up);
    holdKey(XK_Alt_L, false);
    settle();
    EXPECT_EQ(model().notes[0].key, 61);
    EXPECT_EQ(model().undoStack.size(), 1u);
}

TEST_F(PianoRollWindowConcurrent, ARulerMenuPickAddsAKeyMarkerAsOneStep) {
    const Tick bar = model().sigSpans.front().barTicks;
    // The point lies at the start of the second bar, three quarters down the ruler.
    const qk::Vec2T<int> p{origin.x + int(roll->tickToX(double(bar))),
                           origin.y + roll->rulerRect.y + roll->rulerRect.h * 3 / 4};
    step(1);
    pointerTo(p.x, p.y);
    settle(2);
    button(3, true);
    settle(2);
    button(3, false);
    settle();
    zr::ZRMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr) << saveLastFrame("no-ruler-menu");
    // The entry is picked by its index, so a change in the order of the ruler menu has to be
    // followed here.
    zr::ZRWidget* row = menu->getList().getRowWidget(2);
    ASSERT_NE(row, nullptr);
    clickAt(centre(row));
    ASSERT_EQ(model().markers.size(), 1u) << saveLastFrame("no-marker");
    EXPECT_EQ(model().markers[0].kind, zr::seq::RollMarker::KeyScale);
    EXPECT_EQ(model().markers[0].pos, bar);
    EXPECT_EQ(model().undoStack.size(), 1u);
    EXPECT_EQ(openMenu(), nullptr) << "the pick closes the menu";
}

TEST_F(PianoRollWindowConcurrent, AltQOpensTheQuantizerWhosePreviewIsAcceptedAsOneStep) {
    zr::seq::RollNote offGrid = note(60, 1);
    // A quarter step late, at 1.25 steps, so quantizing has something to move: the preview brings
    // it back to 1.
    offGrid.pos += kStep / 4;
    put({offGrid, note(64, 4)});
    // A copy taken before the panel opens, because the preview changes the notes of the model
    // itself.
    const std::vector<zr::seq::RollNote> before = model().notes;
    zr::ZRWidget::setFocusedWidget(roll, 0);
    holdKey(XK_Alt_L, true);
    tapKey(XK_q);
    holdKey(XK_Alt_L, false);
    settle();
    zr::ZRPianoRollPanel* panel = roll->panel;
    ASSERT_NE(panel, nullptr) << saveLastFrame("no-panel");
    EXPECT_EQ(model().notes[0].pos, kStep) << "the preview shows at once";
    // The start-time field's slider at its left end takes the quantizing back.
    const qk::RectT<int> field = panel->fieldRect(0);
    // From here on the name hides the fixture's at() helper. The field and button rectangles are
    // relative to the panel, so its position and the origin are added to each click.
    const qk::RectT<int> at = panel->getRect();
    clickAt({origin.x + at.x + field.x + field.w * 46 / 100, origin.y + at.y + field.y + field.h / 2});
    EXPECT_EQ(panel->values[0], 0) << saveLastFrame("slider");
    EXPECT_EQ(model().notes[0].pos, before[0].pos);
    clickAt({origin.x + at.x + field.x + field.w - roll->units(52), origin.y + at.y + field.y + field.h / 2});
    EXPECT_EQ(panel->values[0], 100);
    const qk::RectT<int> accept = panel->buttonRect(1);
    clickAt({origin.x + at.x + accept.x + accept.w / 2, origin.y + at.y + accept.y + accept.h / 2});
    EXPECT_FALSE(roll->isPanelOpen()) << saveLastFrame("accept");
    EXPECT_EQ(model().notes[0].pos, kStep);
    // Opening the panel and both slider changes must have left nothing on the stack, since
    // accepting makes the only step.
    ASSERT_EQ(model().undoStack.size(), 1u);
    EXPECT_EQ(model().undoStack.back().name, "Quantizer");
}

// Physical Ctrl is the command key: Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+Z reach
// their commands, a single letter picks a tool and Alt+M mutes.
TEST_F(PianoRollWindowConcurrent, ShortcutKeysRunTheirCommands) {
    put({note(60, 0), note(62, 2)});
    // Keys go to the focused widget, so without this the roll would not receive the shortcuts.
    zr::ZRWidget::setFocusedWidget(roll, 0);
    auto chord = [this](unsigned long modifier, unsigned long key) {
        holdKey(modifier, true);
        tapKey(key);
        holdKey(modifier, false);
        settle();
    };
    chord(XK_Control_L, XK_a);
    EXPECT_EQ(model().selectedCount, 2);
    chord(XK_Control_L, XK_c);
    chord(XK_Control_L, XK_v);
    EXPECT_EQ(model().notes.size(), 4u) << "pasted at the next bar";
    // Only the paste is an undo step; selecting and copying add none. The next chord takes it
    // back, from four notes to two.
    EXPECT_EQ(model().undoStack.size(), 1u);
    chord(XK_Control_L, XK_z);
    EXPECT_EQ(model().notes.size(), 2u);
    chord(XK_Alt_L, XK_m);
    EXPECT_TRUE(model().notes[0].flags & zr::seq::RollNote::Muted);
    tapKey(XK_e);
    settle();
    EXPECT_EQ(roll->tool, zr::ZRPianoRoll::Select);
}

TEST_F(PianoRollWindowConcurrent, TheToolCursorsComeThroughTheX11CursorPath) {
    // The harness's context skips the stage that hands it the native
    // backend; the cursor path needs it, for this test alone.
    zr::BackendI* const harness = context->backend;
    context->backend = &native->backendInterface();
    const qk::Vec2T<int> p = at(60, 6);
    pointerTo(p.x, p.y);
    settle();
    EXPECT_EQ(roll->toolCursor(), zr::ToolCursor::Draw);
    EXPECT_TRUE(roll->onGetMouseCursor().isCustom())
        << "the draw cursor loaded from /resources/zraudio/cursors/";
    roll->setTool(zr::ZRPianoRoll::Slice);
    EXPECT_TRUE(roll->onGetMouseCursor().isCustom());
    // A handle that differs from the draw cursor's shows that the slice tool has a picture of its
    // own, not just any custom cursor.
    EXPECT_NE(roll->onGetMouseCursor().customHandle,
              roll->toolCursors[int(zr::ToolCursor::Draw)].customHandle);
    EXPECT_TRUE(zr::VirtualFileSystem::instance().fileExists("/resources/zraudio/cursors/slice.cur"));
    // The widget frees its cursors through the backend that loaded them.
    host()->removeChild(roll);
    delete roll;
    roll = nullptr;
    context->backend = harness;
}

} // namespace
} // namespace e2e
