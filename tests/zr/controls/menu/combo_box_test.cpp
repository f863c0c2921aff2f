/*
 * Checks the combo box's selection, its shown text, its keys, wheel and type-ahead, and its
 * dropdown. The combo box sits inside a Recorder, and changes() turns the Changed events recorded
 * there into short strings that a test can compare as a list. Many tests run a table of steps on
 * one combo box, so a step starts from the state the last one left and the order of the rows
 * matters. Time is moved by hand through the fixture's backend, so type-ahead pauses need no
 * waiting.
 */
#include "menu_fixture.h"
#include "zr/controls/menu/change_progress.h"
#include "zr/controls/menu/combo_box_search_state.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_menu_window_drop_down.h"
#include "zr/resource/inflate/widgets_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// The members are public because the lambdas in the tables reach them through a ComboBoxTest&.
// Each test is a class derived from this one, and C++ would refuse it protected members through a
// reference to the base.
class ComboBoxTest : public MenuFixture {
public:
    void SetUp() override {
        MenuFixture::SetUp();
        holder = add(new Recorder(), {0, 0, 400, 300});
        combo = add(new ZRComboBox(), {10, 10, 120, 24}, holder);
    }
    void fill(std::initializer_list<const char*> texts) {
        // The id is made from the text, so a test can work out the id of a row from its label
        // alone.
        for (const char* t : texts) combo->getItems().addStringItem(new StringItem(t, makeZRID(t)));
    }
    std::string text() const { return std::string(combo->getText().view()); }
    // Looks the index up anew on each call, so a row number can be used again after rows were
    // added or removed.
    ItemIndex rowIndex(int row) {
        StringItemSource& items = combo->getItems();
        return items.getIndexChild(row, items.getRootIndex());
    }
    // The Changed events the combo box sent, as "id text" with "~" for the
    // in-progress ones.
    std::vector<std::string> changes() const {
        // The first part of an entry is the row number: a final change to row 2 reads "2", one
        // still in progress "2~". Events from other widgets under the holder are left out.
        std::vector<std::string> out;
        for (const WidgetEvent& e : holder->events)
            if (e.type == EventType::Changed && e.target == combo)
                out.push_back(std::to_string(e.getItemIndex().row) + (isChangeInProgress(e) ? "~" : ""));
        return out;
    }

    Recorder* holder = nullptr;
    ZRComboBox* combo = nullptr;
};

TEST_F(ComboBoxTest, TheSelectionStaysValidAsTheSourceChanges) {
    struct Case {
        const char* name;
        int select;
        std::function<void(ComboBoxTest&)> change;
        int value;
        const char* text;
    };
    // Rows added or removed above the selection carry it along, so B moves from 1 to 2. When the
    // selected row itself goes, the row that takes its number is selected, or the new last row if
    // there is none: 3 becomes 2. Sorting is different, since the number stays and the text
    // changes from A to D.
    const Case cases[] = {
        {"insert before", 1, [](ComboBoxTest& t) { t.combo->getItems().addItemBefore(t.rowIndex(0), new StringItem("Z", 0), false); }, 2, "B"},
        {"insert after", 1, [](ComboBoxTest& t) { t.combo->getItems().addItemBefore(t.rowIndex(3), new StringItem("Z", 0), false); }, 1, "B"},
        {"remove the selected", 1, [](ComboBoxTest& t) { t.combo->getItems().deleteItem(t.rowIndex(1), false); }, 1, "C"},
        {"remove one before", 2, [](ComboBoxTest& t) { t.combo->getItems().deleteItem(t.rowIndex(0), false); }, 1, "C"},
        {"remove the selected last", 3, [](ComboBoxTest& t) { t.combo->getItems().deleteItem(t.rowIndex(3), false); }, 2, "C"},
        {"remove every row", 2,
         [](ComboBoxTest& t) {
             // The rows below move up after each deletion, so row 0 is deleted four times; using i
             // as the row would run past the end halfway.
             for (int i = 0; i < 4; ++i) t.combo->getItems().deleteItem(t.rowIndex(0), false);
         },
         -1, ""},
        {"new text of the selected row", 1,
         [](ComboBoxTest& t) {
             // The text is written directly into the item, so the call after it is what tells the
             // combo box to read the row again.
             t.combo->getItems().itemOf(t.rowIndex(1))->string = "Bee";
             t.combo->getItems().invokeAfterItemDataChanged(t.rowIndex(1));
         },
         1, "Bee"},
        {"sort keeps the row number", 0,
         [](ComboBoxTest& t) { t.combo->getItems().sort(ItemSource::SortOrder::Descending, 0); }, 0, "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->getItems().deleteAllItems();
        fill({"A", "B", "C", "D"});
        combo->setValue(c.select);
        // Filling and selecting can leave events behind, so they are dropped here and changes()
        // covers only the case's own edit.
        holder->events.clear();
        c.change(*this);
        EXPECT_EQ(combo->getValue(), c.value);
        EXPECT_EQ(text(), c.text);
        EXPECT_TRUE(changes().empty()) << "source changes send no Changed";
    }
}

TEST_F(ComboBoxTest, AnEmptyListReadsNoSelectionAndAppendingKeepsIt) {
    EXPECT_EQ(combo->getValue(), -1);
    fill({"A", "B", "C"});
    EXPECT_EQ(combo->getValue(), -1);
    EXPECT_EQ(text(), "");
    // Row 7 does not exist in a list of three, so the combo box still reads -1.
    combo->setValue(7);
    EXPECT_EQ(combo->getValue(), -1);
}

TEST_F(ComboBoxTest, ValueFromTextMatchesWholeTextsAndKeepsAnUnknownOne) {
    fill({"Apple", "Banana", "Cherry"});
    combo->setValue(0);
    combo->setValueFromText(true);
    EXPECT_EQ(combo->getValue(), 0);
    struct Case {
        const char* text;
        int value;
        const char* shown;
    };
    // Only a whole text in the same case selects a row, so "cherry" and "Banan" give -1 but remain
    // shown. The last case depends on the one before it: empty text keeps the selection, so the
    // value stays at Banana's 1 while nothing is shown.
    const Case cases[] = {{"Cherry", 2, "Cherry"}, {"cherry", -1, "cherry"}, {"Banan", -1, "Banan"},
                          {"Banana", 1, "Banana"}, {"", 1, ""}};
    for (const Case& c : cases) {
        combo->setText(c.text);
        EXPECT_EQ(combo->getValue(), c.value) << "'" << c.text << "'";
        EXPECT_EQ(text(), c.shown) << "'" << c.text << "'";
    }
}

TEST_F(ComboBoxTest, ArrowKeysAndTheWheelStepOnlyOntoSelectableRows) {
    fill({"A", "B", "C", "D"});
    // A disabled row stops the stepping and is not jumped over, so Down from B stays on B and
    // never reaches D.
    combo->getItems().setItemFlag(rowIndex(2), ItemFlags::Disabled, true);
    combo->setValue(0);
    ZRWidget::setFocusedWidget(combo, 0);
    holder->events.clear();
    struct Step {
        std::function<void(ComboBoxTest&)> act;
        int value;
    };
    // The inner lambda copies dy, because the parameter is gone by the time the step runs.
    const auto wheel = [](float dy) {
        return [dy](ComboBoxTest& t) {
            WidgetEvent e(EventType::Wheel);
            e.wheelDeltaY = dy;
            t.combo->invokeEvent(e);
        };
    };
    // A positive wheel delta moves down the list and a negative one up. The first 0.3 is kept, and
    // with the second it makes 0.6, which is enough for one row.
    const Step steps[] = {
        {[](ComboBoxTest& t) { t.key(Key::Down); }, 1},
        {[](ComboBoxTest& t) { t.key(Key::Down); }, 1}, // C is disabled
        {[](ComboBoxTest& t) { t.key(Key::Up); }, 0},
        {[](ComboBoxTest& t) { t.key(Key::Up); }, 0}, // no row above
        {wheel(0.3f), 0},                             // below the sensitivity
        {wheel(0.3f), 1},                             // the sum reaches it
        {wheel(0.4f), 1},
        {wheel(-1.0f), 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act(*this);
        EXPECT_EQ(combo->getValue(), steps[i].value) << "step " << i;
    }
    // Of the eight steps four change the row, and the others leave no event.
    EXPECT_EQ(changes(), (std::vector<std::string>{"1", "0", "1", "0"}));

    ZRWidget::setFocusedWidget(nullptr, 0);
    // Clears what the earlier wheel steps left in the shared state, so that the missing focus
    // alone decides the result.
    ComboBoxSearchState::current()->wheelDelta = 0;
    WidgetEvent e(EventType::Wheel);
    e.wheelDeltaY = 1;
    EXPECT_FALSE(combo->onEvent(e)) << "without the focus the wheel goes to the scroller around it";
}

TEST_F(ComboBoxTest, TypeAheadSearchesWithinASecond) {
    fill({"alpha", "beta", "bell", "Berry", "gamma"});
    combo->setSearchMode(SearchMode::Always);
    combo->setValue(0);
    ZRWidget::setFocusedWidget(combo, 0);
    struct Step {
        char c;
        double pause;
        int value;
    };
    // The letters add up while the pauses are short: "b" and "be" find beta, "bel" finds bell.
    // After 1.5 seconds "b" starts over and finds beta again, then "ber" leads to Berry. The "x"
    // matches nothing and empties the search, so "g" finds gamma only 0.2 seconds later.
    const Step steps[] = {
        {'b', 0.0, 1}, {'e', 0.5, 1}, {'l', 0.5, 2}, // "bel"
        {'b', 1.5, 1},                               // a new search
        {'E', 0.2, 1}, {'r', 0.2, 3},                // letters without case
        {'x', 0.2, 3},                               // no match: cleared
        {'g', 0.2, 4},
    };
    for (const Step& s : steps) {
        backend.time += s.pause;
        typeChar(s.c);
        EXPECT_EQ(combo->getValue(), s.value) << "after '" << s.c << "'";
    }
    combo->setSearchMode(SearchMode::Menu);
    // Two seconds put the earlier letters out of play, so "a" would find alpha if the search still
    // ran.
    backend.time += 2;
    typeChar('a');
    EXPECT_EQ(combo->getValue(), 4) << "menu mode does not search a closed dropdown";
}

TEST_F(ComboBoxTest, TheDropdownMovesWithInProgressChangesAndEscapeRestoresTheOpeningRow) {
    fill({"A", "B", "C"});
    combo->setValue(0);
    ZRWidget::setFocusedWidget(combo, 0);
    holder->events.clear();
    key(Key::Enter);
    ZRMenuWindow* menu = combo->getMenuIfOpen();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getSelectedRowIdx(), 0);
    // The focus has moved into the dropdown's list, so the arrow keys sent next act on the open
    // menu.
    EXPECT_EQ(ZRWidget::getFocusedWidget(), &menu->getList());
    key(Key::Down);
    key(Key::Down);
    EXPECT_EQ(combo->getValue(), 2);
    EXPECT_EQ(changes(), (std::vector<std::string>{"1~", "2~"}));
    // Escape sets the opening row 0 again and reports it as a final change, so a listener that
    // followed the in-progress ones ends with the right value.
    key(Key::Esc);
    advance(0);
    EXPECT_EQ(combo->getMenuIfOpen(), nullptr);
    EXPECT_EQ(combo->getValue(), 0);
    EXPECT_EQ(changes(), (std::vector<std::string>{"1~", "2~", "0"}));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), combo);
}

TEST_F(ComboBoxTest, OpensByKeysAndAClickOnARowChoosesIt) {
    fill({"A", "B", "C"});
    struct Case {
        Key key;
        ModifierKeys modifiers;
        bool opens;
    };
    // Down opens the dropdown only together with Alt; alone it steps the value. Shift keeps Enter
    // from opening it.
    const Case cases[] = {{Key::Enter, 0, true},
                          {Key::Space, 0, true},
                          {Key::Down, modifier::kAlt, true},
                          {Key::Up, modifier::kAlt, true},
                          {Key::Enter, modifier::kShift, false},
                          {Key::Down, 0, false}};
    for (const Case& c : cases) {
        // An open dropdown takes the focus, so each case gives it back to the combo box first.
        ZRWidget::setFocusedWidget(combo, 0);
        key(c.key, c.modifiers);
        EXPECT_EQ(combo->getMenuIfOpen() != nullptr, c.opens) << "key " << int(c.key);
        // Closes what the case opened, so that the next one starts from a closed box.
        if (ZRMenuWindow* open = combo->getMenuIfOpen()) open->close();
        advance(0);
    }
    combo->setValue(0);
    press(combo);
    ZRMenuWindow* menu = combo->getMenuIfOpen();
    ASSERT_NE(menu, nullptr);
    // Drops the events from opening, so the Changed and Click found below come from pressing the
    // row.
    holder->events.clear();
    press(menu->getList().getRowWidget(2));
    advance(0);
    EXPECT_EQ(combo->getMenuIfOpen(), nullptr);
    EXPECT_EQ(combo->getValue(), 2);
    EXPECT_EQ(text(), "C");
    ASSERT_FALSE(changes().empty());
    EXPECT_EQ(changes().back(), "2");
    const WidgetEvent* click = holder->lastOf(EventType::Click);
    ASSERT_NE(click, nullptr);
    // The click carries the id of the chosen row, which fill() made from the text "C".
    EXPECT_EQ(uint32_t(click->value), uint32_t(makeZRID("C")));
}

TEST_F(ComboBoxTest, AResourceFillsTheItemsBeforeItsValueSelectsOne) {
    registerMenuWidgets();
    auto* box = add(new ZRWidget(), {0, 0, 200, 100});
    WidgetsReader reader;
    // The items stand before the value in the text. A row number is accepted only if that row
    // exists, so 2 needs all three items in place.
    ASSERT_TRUE(reader.loadStringData(box, "ZRComboBox\n"
                                           "\tid fruit\n"
                                           "\tsearch always\n"
                                           "\tupdate-text false\n"
                                           "\titems\n"
                                           "\t\titem\n\t\t\ttext Apple\n"
                                           "\t\titem\n\t\t\ttext Banana\n"
                                           "\t\titem\n\t\t\ttext Cherry\n"
                                           "\tvalue 2\n"));
    auto* fruit = typedCast<ZRComboBox>(box->getFirstChild());
    ASSERT_NE(fruit, nullptr);
    EXPECT_EQ(fruit->getNumRows(), 3);
    EXPECT_EQ(fruit->getValue(), 2);
    EXPECT_EQ(fruit->getSearchMode(), SearchMode::Always);
    EXPECT_FALSE(fruit->getAutoUpdateText());
}

} // namespace
} // namespace zr::test
