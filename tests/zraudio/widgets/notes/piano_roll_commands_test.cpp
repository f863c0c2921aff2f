#include "piano_roll_input_fixture.h"
#include "zr/model/menu_item.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The piano roll's commands: what each does to the model and the view, one
// undo step per edit, shortcuts through the platform's key entry point, and
// the menus' rows.

namespace zr::test {
namespace {

using Cmd = ZRPianoRoll::Cmd;
constexpr ModifierKeys kCommandKey = modifier::kSuper, kShift = modifier::kShift, kAlt = modifier::kAlt;

class PianoRollCommands : public PianoRollInputFixture {
public:
    // For the case tables.
    using PianoRollInputFixture::kStep;
    using PianoRollInputFixture::note;
    using PianoRollInputFixture::Placed;
    using PianoRollInputFixture::roll;
    using PianoRollInputFixture::selected;

    // The rows of a menu source: text, shortcut text, checked, disabled.
    struct Row {
        std::string text, shortcut;
        bool checked = false, disabled = false;
        bool operator==(const Row&) const = default;
    };
    static std::vector<Row> rows(MenuItemSource* source) {
        std::vector<Row> out;
        const ItemIndex root = source->getRootIndex();
        for (int i = 0; i < source->getNumChildren(root); ++i) {
            const MenuItem* item = source->itemOf(source->getIndexChild(i, root));
            if (item->getFlag(MenuItem::Separator))
                out.push_back({"-", "", false, false});
            else
                out.push_back({std::string(item->string.view()), std::string(item->shortcutText.view()),
                               item->isChecked(), item->isDisabled()});
        }
        return out;
    }
    // The rows of the menu the widget showed last.
    std::vector<Row> shown(int menu) {
        roll->showMenu(menu, {100, 100});
        return rows(roll->menuSources.front().get());
    }
    static std::string shortcut(Cmd c) {
        char text[32];
        ZRPianoRoll::commandShortcutText(c, text, int(sizeof text));
        return text;
    }

public:
    void timeSelection(double fromSteps, double toSteps) {
        model().setTimeSelection(Tick(fromSteps * double(kStep)), Tick(toSteps * double(kStep)));
        model().changed = false;
    }
};

// ---- Edits: one undo step each, undone exactly ----

struct EditCase {
    const char* what;
    Cmd command;
    std::vector<seq::RollNote> before;
    std::function<void(PianoRollCommands&)> prepare;
    std::vector<PianoRollCommands::Placed> after;
    const char* undoName;
};

class PianoRollEdit : public PianoRollCommands, public ::testing::WithParamInterface<EditCase> {};

using F = PianoRollCommands;
void selectFirst(PianoRollCommands& t) {
    t.roll->model->setSelected(0, true);
}
void nothing(PianoRollCommands&) {}

const EditCase kEdits[] = {
    {"DeleteTakesTheSelection", 15, {F::note(60, 0), F::note(62, 2)}, selectFirst, {{62, 2, 1}}, "Delete"},
    {"DeleteWithoutSelectionTakesAll", 15, {F::note(60, 0), F::note(62, 2)}, nothing, {}, "Delete all"},
    {"ShiftRightBySnap", 17, {F::note(60, 1)}, nothing, {{60, 2, 1}}, nullptr},
    {"TransposeOctaveDown", 23, {F::note(60, 1)}, nothing, {{48, 1, 1}}, nullptr},
    {"TransposeUpOnlyTheSelection",
     20,
     {F::note(60, 0), F::note(64, 2)},
     selectFirst,
     {{61, 0, 1}, {64, 2, 1}},
     nullptr},
    {"GlueJoinsTouchingNotes", 45, {F::note(60, 0), F::note(60, 1)}, nothing, {{60, 0, 2}}, "Glue"},
    {"QuickQuantizeToTheMainSnap",
     40,
     {F::note(60, 1.25)},
     [](PianoRollCommands& t) { t.roll->mainSnap = ZRPianoRoll::SnapStep; },
     {{60, 1, 1}},
     nullptr},
    {"QuickQuantizeStartsLeavesLengths",
     41,
     {F::note(60, 1.25, 1.5)},
     [](PianoRollCommands& t) { t.roll->mainSnap = ZRPianoRoll::SnapStep; },
     {{60, 1, 1.5}},
     nullptr},
    {"DiscardLengthsToTheSnap", 24, {F::note(60, 0, 3)}, nothing, {{60, 0, 1}}, nullptr},
    {"DuplicateAfterTheSelectionsBeat", 14, {F::note(60, 0)}, selectFirst, {{60, 0, 1}, {60, 4, 1}}, nullptr},
    {"InsertSpaceAtTheTimeSelection",
     30,
     {F::note(60, 0), F::note(60, 4)},
     [](PianoRollCommands& t) { t.timeSelection(2, 4); },
     {{60, 0, 1}, {60, 6, 1}},
     nullptr},
    {"DeleteSpaceOfTheTimeSelection",
     32,
     {F::note(60, 0), F::note(60, 5)},
     [](PianoRollCommands& t) { t.timeSelection(2, 4); },
     {{60, 0, 1}, {60, 3, 1}},
     nullptr},
    {"QuickChopOnTheSnap", 43, {F::note(60, 0, 2)}, nothing, {{60, 0, 1}, {60, 1, 1}}, nullptr},
};

TEST_P(PianoRollEdit, ActsAsOneUndoStepAndUndoesExactly) {
    const EditCase& c = GetParam();
    put(c.before);
    c.prepare(*this);
    const std::vector<seq::RollNote> start = model().notes;
    ASSERT_TRUE(roll->execute(c.command));
    EXPECT_EQ(notes(), c.after);
    ASSERT_EQ(undoSteps(), 1u);
    if (c.undoName != nullptr) {
        EXPECT_EQ(model().undoStack.back().name, c.undoName);
    }
    EXPECT_EQ(changes, 1) << "the owner hears of the edit once";
    model().undo();
    EXPECT_EQ(model().notes, start);
}

INSTANTIATE_TEST_SUITE_P(Table, PianoRollEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.what); });

// Every command on a roll with notes, a selection, a time selection, a
// marker, a lane and a script: none edits by more than one undo step, and
// none leaves a gesture open.
TEST_F(PianoRollCommands, EveryCommandIsAtMostOneUndoStep) {
    std::vector<int> requests;
    roll->onRequest = [&requests](int r) { requests.push_back(r); };
    roll->onTransport = [](bool) {};
    roll->addScript(
        "Up", [](seq::PianoRollModel& m, void*) { m.transpose(1); }, nullptr);
    model().addLane(7, "Cutoff", 0.5f, false);
    const Tick bar = model().sigSpans.front().barTicks;
    seq::RollMarker marker;
    marker.pos = bar;
    for (Cmd c = 1; c <= ZRPianoRoll::kLastCommand; ++c) {
        SCOPED_TRACE(c);
        const std::vector<seq::RollNote> start{note(60, 0), note(62, 2, 3), note(62, 2.5), note(67, 20)};
        model().load(start.data(), int(start.size()), &marker, 1);
        model().undoStack.clear();
        model().redoStack.clear();
        model().setSelected(1, true);
        model().setSelected(2, true);
        model().setTimeSelection(0, 2 * bar);
        model().copy();
        roll->contextMarker = 0;
        roll->contextKey = 64;
        roll->lastScript = 0;
        roll->laneTarget = ZRPianoRoll::kLaneTargetAutomation;
        roll->execute(c);
        roll->closePanel(true);
        roll->commitTextEdit(false);
        EXPECT_LE(undoSteps(), 1u);
        EXPECT_FALSE(model().inGesture);
    }
    EXPECT_EQ(requests.size(), 15u) << "every request command asked the owner";
}

TEST_F(PianoRollCommands, FlagAndGroupEditsReachTheTargets) {
    put({note(60, 0), note(62, 2), note(64, 4)});
    model().setSelected(0, true);
    model().setSelected(1, true);
    ASSERT_TRUE(roll->execute(28));
    EXPECT_TRUE(model().notes[0].flags & seq::RollNote::Muted);
    EXPECT_TRUE(model().notes[1].flags & seq::RollNote::Muted);
    EXPECT_FALSE(model().notes[2].flags & seq::RollNote::Muted);
    ASSERT_TRUE(roll->execute(110));
    EXPECT_NE(model().notes[0].group, 0);
    EXPECT_EQ(model().notes[0].group, model().notes[1].group);
    EXPECT_EQ(undoSteps(), 2u);
    model().pen.color = 5;
    ASSERT_TRUE(roll->execute(27));
    EXPECT_EQ(model().notes[1].color, 5);
    EXPECT_EQ(model().notes[2].color, 0);
}

TEST_F(PianoRollCommands, UndoRedoTogglesUnlessTheAlternateModeIsOn) {
    put({note(60, 0)});
    roll->execute(20);
    roll->execute(20);
    ASSERT_EQ(model().notes[0].key, 62);
    roll->execute(8);
    EXPECT_EQ(model().notes[0].key, 61);
    roll->execute(8);
    EXPECT_EQ(model().notes[0].key, 62) << "a second press redoes";
    roll->execute(8);
    EXPECT_EQ(model().notes[0].key, 61);
    roll->alternateUndo = 1;
    roll->execute(8);
    EXPECT_EQ(model().notes[0].key, 60) << "the alternate mode always steps back";
}

TEST_F(PianoRollCommands, DisabledAndOutOfRangeCommandsDoNothing) {
    std::vector<int> requests;
    EXPECT_FALSE(roll->execute(0));
    EXPECT_FALSE(roll->execute(180));
    EXPECT_FALSE(roll->execute(10)) << "nothing to redo";
    EXPECT_FALSE(roll->execute(13)) << "an empty clipboard";
    EXPECT_FALSE(roll->execute(30)) << "no time selection";
    EXPECT_FALSE(roll->execute(33)) << "no selection";
    EXPECT_FALSE(roll->execute(3)) << "requests need an owner";
    EXPECT_TRUE(roll->execute(15)) << "deleting an empty model runs";
    EXPECT_EQ(undoSteps(), 0u) << "and changes nothing";
    roll->onRequest = [&requests](int r) { requests.push_back(r); };
    EXPECT_TRUE(roll->execute(3));
    EXPECT_TRUE(roll->execute(144));
    EXPECT_TRUE(roll->execute(155));
    EXPECT_EQ(requests, (std::vector<int>{2, 9, 16}));
}

TEST_F(PianoRollCommands, SelectionAndTimeSelectionCommands) {
    const Tick bar = model().sigSpans.front().barTicks;
    put({note(60, 0), note(62, 24), note(64, 26), note(65, 40)});
    roll->execute(97);
    EXPECT_EQ(selected(), 4);
    EXPECT_EQ(model().timeSelEnd, model().lengthTicks());
    roll->execute(96);
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(model().hasTimeSelection());
    model().setTimeSelection(4 * bar, 6 * bar);
    roll->execute(108);
    EXPECT_EQ(model().timeSelStart, 6 * bar);
    EXPECT_EQ(model().timeSelEnd, 8 * bar);
    model().setTimeSelection(bar, 3 * bar);
    roll->execute(107);
    EXPECT_EQ(model().timeSelStart, 0);
    EXPECT_EQ(model().timeSelEnd, 2 * bar);
    EXPECT_EQ(selected(), 3) << "the notes starting in the new span";
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PianoRollCommands, MarkersEveryTwoBarsSkipTheBarBeforeTheSelection) {
    const Tick bar = model().sigSpans.front().barTicks;
    model().setTimeSelection(2 * bar + bar / 2, 8 * bar);
    ASSERT_TRUE(roll->execute(124));
    ASSERT_EQ(model().markers.size(), 2u);
    EXPECT_STREQ(model().markers[0].name, "Bar 5");
    EXPECT_EQ(model().markers[0].pos, 4 * bar);
    EXPECT_STREQ(model().markers[1].name, "Bar 7");
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(model().undoStack.back().name, "Add markers");
    ASSERT_TRUE(roll->execute(129));
    EXPECT_TRUE(model().markers.empty());
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(PianoRollCommands, ViewOptionsAndChoicesCheckTheirRows) {
    roll->snap = ZRPianoRoll::SnapNone;
    roll->execute(178);
    EXPECT_EQ(roll->snap, ZRPianoRoll::SnapLine) << "(none) goes to Line";
    roll->execute(178);
    EXPECT_EQ(roll->snap, ZRPianoRoll::SnapNone);
    EXPECT_FALSE(roll->commandChecked(145));
    roll->execute(145);
    EXPECT_TRUE(roll->commandChecked(145));
    roll->execute(59);
    EXPECT_EQ(roll->stamp, -2);
    EXPECT_TRUE(roll->commandChecked(59));
    EXPECT_FALSE(roll->commandChecked(58));
    roll->execute(95);
    roll->execute(95);
    EXPECT_EQ(roll->keyboardStyle, 2);
    EXPECT_TRUE(roll->commandChecked(84));
    roll->execute(165);
    EXPECT_EQ(roll->tool, ZRPianoRoll::Select);
    EXPECT_FALSE(roll->commandChecked(94)) << "the separator flip shows no mark";
    EXPECT_EQ(undoSteps(), 0u);
}

// ---- Shortcuts through the platform's key entry point ----

struct ShortcutCase {
    const char* what;
    Key key;
    ModifierKeys mods;
    std::function<bool(PianoRollCommands&)> holds;
};

class PianoRollShortcut : public PianoRollCommands, public ::testing::WithParamInterface<ShortcutCase> {};

const ShortcutCase kShortcuts[] = {
    {"CtrlASelectsAll", Key::A, kCommandKey, [](PianoRollCommands& t) { return t.selected() == 2; }},
    {"CtrlUpTransposesAnOctave", Key::Up, kCommandKey,
     [](PianoRollCommands& t) { return t.roll->model->notes[0].key == 72; }},
    {"ShiftUpTransposes", Key::Up, kShift,
     [](PianoRollCommands& t) { return t.roll->model->notes[0].key == 61; }},
    {"AltMMutes", Key::M, kAlt,
     [](PianoRollCommands& t) { return (t.roll->model->notes[1].flags & seq::RollNote::Muted) != 0; }},
    {"DeleteDeletesEverythingWithoutASelection", Key::Delete, 0,
     [](PianoRollCommands& t) { return t.roll->model->notes.empty(); }},
    {"CtrlAltQQuantizes", Key::Q, kCommandKey | kAlt,
     [](PianoRollCommands& t) { return t.roll->model->notes[1].pos == 4 * F::kStep; }},
    {"AltQOpensTheQuantizer", Key::Q, kAlt, [](PianoRollCommands& t) { return t.roll->isPanelOpen(); }},
    {"PPicksDraw", Key::P, 0, [](PianoRollCommands& t) { return t.roll->tool == ZRPianoRoll::Draw; }},
    {"EPicksSelect", Key::E, 0, [](PianoRollCommands& t) { return t.roll->tool == ZRPianoRoll::Select; }},
    {"TheCtrlBitChangesNoMeaning", Key::E, modifier::kCtrl,
     [](PianoRollCommands& t) { return t.roll->tool == ZRPianoRoll::Select; }},
    {"MCyclesTheKeyboard", Key::M, 0, [](PianoRollCommands& t) { return t.roll->keyboardStyle == 1; }},
    {"ShiftEIsNoShortcut", Key::E, kShift,
     [](PianoRollCommands& t) { return t.roll->tool == ZRPianoRoll::Paint; }},
    {"ShiftZeroCentresOnThePlayhead", Key::Digit0, kShift,
     [](PianoRollCommands& t) {
         return t.roll->scrollTick == double(64 * F::kStep) - double(t.roll->viewTicks()) / 2;
     }},
};

TEST_P(PianoRollShortcut, RunsItsCommand) {
    const ShortcutCase& c = GetParam();
    put({note(60, 0), note(62, 4.25)});
    roll->setTool(ZRPianoRoll::Paint);
    roll->mainSnap = ZRPianoRoll::SnapStep;
    roll->playheadTick = 64 * kStep;
    ZRWidget::setFocusedWidget(roll, 0);
    tap(c.key, c.mods);
    EXPECT_TRUE(c.holds(*this));
}

INSTANTIATE_TEST_SUITE_P(Table, PianoRollShortcut, ::testing::ValuesIn(kShortcuts),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(PianoRollCommands, CtrlZThroughTheKeyEntryPointUndoesOneStep) {
    put({note(60, 0)});
    roll->execute(20);
    roll->execute(20);
    ZRWidget::setFocusedWidget(roll, 0);
    tap(Key::Z, kCommandKey);
    EXPECT_EQ(model().notes[0].key, 61);
    tap(Key::Z, kCommandKey | kAlt);
    EXPECT_EQ(model().notes[0].key, 60) << "Ctrl+Alt+Z steps back further";
}

TEST(PianoRollCommandTable, ShortcutsMatchExactlyTheirModifiers) {
    EXPECT_TRUE(ZRPianoRoll::commandMatchesKey(12, Key::C, modifier::kSuper));
    EXPECT_FALSE(ZRPianoRoll::commandMatchesKey(12, Key::C, modifier::kSuper | modifier::kShift));
    EXPECT_TRUE(ZRPianoRoll::commandMatchesKey(164, Key::C, 0)) << "a single key";
    EXPECT_FALSE(ZRPianoRoll::commandMatchesKey(164, Key::C, modifier::kShift));
    EXPECT_FALSE(ZRPianoRoll::commandMatchesKey(10, Key::None, 0)) << "no shortcut matches nothing";
    EXPECT_FALSE(ZRPianoRoll::commandMatchesKey(180, Key::C, 0));
    Key key;
    ModifierKeys mods;
    EXPECT_FALSE(ZRPianoRoll::commandShortcut(1, key, mods));
    ASSERT_TRUE(ZRPianoRoll::commandShortcut(31, key, mods));
    EXPECT_EQ(key, Key::Insert);
    EXPECT_EQ(mods, modifier::kSuper | modifier::kAlt);
    EXPECT_STREQ(ZRPianoRoll::commandName(0), "");
    EXPECT_STREQ(ZRPianoRoll::commandName(180), "");
    EXPECT_STREQ(ZRPianoRoll::commandName(179), "Ghost channel panel");
    // Every shortcut belongs to one command only.
    for (Cmd a = 1; a <= ZRPianoRoll::kLastCommand; ++a) {
        if (!ZRPianoRoll::commandShortcut(a, key, mods)) continue;
        for (Cmd b = Cmd(a + 1); b <= ZRPianoRoll::kLastCommand; ++b)
            EXPECT_FALSE(ZRPianoRoll::commandMatchesKey(b, key, mods)) << a << " and " << b;
    }
}

// ---- Menu texts ----

TEST_F(PianoRollCommands, ShortcutTextsReadCtrlAndAlt) {
    const std::pair<Cmd, const char*> cases[] = {
        {3, "Ctrl+M"},    {4, "Ctrl+Shift+M"}, {9, "Ctrl+Alt+Z"},  {29, "Shift+Alt+M"},   {30, "Ctrl+Ins"},
        {32, "Ctrl+Del"}, {94, "Shift+Enter"}, {95, "M"},          {113, "PgUp"},         {115, "Shift+1"},
        {156, ""},        {176, "Space"},      {178, "Backspace"}, {25, "Ctrl+Alt+Home"}, {1, ""}};
    for (const auto& [command, text] : cases)
        EXPECT_EQ(shortcut(command), text) << command;
}

TEST_F(PianoRollCommands, MenusShowNamesShortcutsMarksAndGreyedRows) {
    EXPECT_EQ(shown(1).front(), (Row{"Riff machine...", "Alt+E", false, false}));
    const std::vector<Row> snapRows = shown(2);
    ASSERT_EQ(snapRows.size(), 21u) << "seventeen snaps and four separators";
    EXPECT_EQ(snapRows[9], (Row{"Step", "", true, false})) << "the current snap";
    EXPECT_EQ(snapRows[4].text, "-");
    const std::vector<Row> keys = [this] {
        roll->contextKey = 60;
        return shown(12);
    }();
    EXPECT_EQ(keys[0].text, "Rename C5...");
    EXPECT_EQ(keys[2], (Row{"Classic", "", true, false}));
    std::vector<Cmd> commands;
    roll->menuCommands(7, commands);
    EXPECT_TRUE(commands.empty()) << "the colour menu has choice rows only";
    roll->menuCommands(6, commands);
    EXPECT_EQ(commands, (std::vector<Cmd>{113, 114, 115, 116, 117, 118, 119}));
    const std::vector<Row> zoom = shown(6);
    EXPECT_TRUE(zoom.back().disabled) << "On selection needs a time selection";
    EXPECT_EQ(zoom.back().shortcut, "Shift+5");
}

TEST_F(PianoRollCommands, ChoicePicksSetTheirValues) {
    const uint32_t base = ZRPianoRoll::kMenuItemBase;
    auto choice = [base](int group, int value) {
        return base | uint32_t(group) << 16 | (uint32_t(value) & 0xFFFF);
    };
    roll->setTool(ZRPianoRoll::Select);
    EXPECT_TRUE(roll->handleMenuPick(choice(5, 0)));
    EXPECT_EQ(roll->stamp, 0);
    EXPECT_EQ(roll->tool, ZRPianoRoll::Draw) << "a stamp picked under Select switches to Draw";
    EXPECT_TRUE(roll->handleMenuPick(choice(1, 14)));
    EXPECT_EQ(roll->snap, ZRPianoRoll::SnapBar);
    EXPECT_TRUE(roll->handleMenuPick(choice(2, 6)));
    EXPECT_EQ(model().pen.len, seq::kQuarterNoteTicks);
    roll->setScale(2, 0);
    EXPECT_TRUE(roll->handleMenuPick(choice(4, -1)));
    EXPECT_EQ(roll->scaleIndex, -1);
    shown(4);
    MenuItemSource* rootSub = nullptr;
    for (const auto& s : roll->menuSources)
        if (rows(s.get()).size() == 12) rootSub = s.get();
    ASSERT_NE(rootSub, nullptr);
    for (const Row& r : rows(rootSub))
        EXPECT_TRUE(r.disabled) << "root notes are greyed without a scale";
    EXPECT_TRUE(roll->handleMenuPick(choice(6, 19)));
    EXPECT_EQ(model().pen.color, 3);
    EXPECT_FALSE(roll->handleMenuPick(choice(14, 0))) << "no such group";
    EXPECT_FALSE(roll->handleMenuPick(0x12000000u));
    EXPECT_TRUE(roll->handleMenuPick(base + 97)) << "a command row";
}

TEST_F(PianoRollCommands, AnOwnersMenuHookTakesOverTheMenu) {
    int asked = 0;
    bool take = true;
    roll->onMenu = [&](int, qk::Vec2T<int>) {
        ++asked;
        return take;
    };
    roll->showMenu(2, {10, 10});
    EXPECT_EQ(roll->menuSources.size(), 0u) << "no menu built";
    take = false;
    roll->showMenu(2, {10, 10});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(roll->menuSources.size(), 1u);
    EXPECT_EQ(roll->menuSerial, 2);
}

} // namespace
} // namespace zr::test
