/*
 * Checks a text field joined to a drop-down list, where typing filters the list and a row can fill
 * the text. Keys, clicks and calls go to the box, and a recorder that is its parent collects the
 * events coming out. The tests compare those events as short names that tell whether the list, the
 * text or neither caused the change and whether it was still in progress. Most of the rules
 * concern the end of an edit: Enter, Escape, a click on a row and a close from outside each settle
 * text, row and final report differently. A close is given an advance(0) before the menu is looked
 * up again.
 */
#include "menu/menu_fixture.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/compound/zr_editable_combo_box.h"
#include "zr/controls/menu/change_progress.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// Of the focus reasons tried in these tests, the one at which auto drop-down opens the list.
constexpr FocusReason kPointer = 2;

class EditableComboBoxTest : public MenuFixture {
public:
    void SetUp() override {
        MenuFixture::SetUp();
        // The recorder must be the parent of the box, since it sees the box's events as they pass
        // up.
        holder = add(new Recorder(), {0, 0, 400, 300});
        box = add(new ZREditableComboBox(), {10, 10, 160, 24}, holder);
        // Apple, Apricot, Banana and Cherry are rows 0 to 3, and the tests use these numbers
        // directly.
        for (const char* t : {"Apple", "Apricot", "Banana", "Cherry"})
            box->getItems().addStringItem(new StringItem(t, makeZRID(t)));
    }
    std::string text() const { return std::string(box->getText().view()); }
    // The box's Changed events as "list", "text", "unknown" or "0", with
    // "~" for the in-progress ones.
    std::vector<std::string> changes() const {
        std::vector<std::string> out;
        for (const WidgetEvent& e : holder->events) {
            // Changes of inner widgets can pass the recorder too, so events with another target
            // are left out.
            if (e.type != EventType::Changed || e.target != box) continue;
            // The value and the reference constants are both brought to uint32_t, so a difference
            // in sign cannot make equal bits compare unequal. A value that fits none of them
            // becomes "?" and fails the comparison visibly.
            const auto ref = uint32_t(e.value);
            std::string name = ref == uint32_t(ZREditableComboBox::kListRef)      ? "list"
                               : ref == uint32_t(ZREditableComboBox::kTextRef)    ? "text"
                               : ref == uint32_t(ZREditableComboBox::kUnknownRef) ? "unknown"
                               : ref == 0                                         ? "0"
                                                                                  : "?";
            out.push_back(name + (isChangeInProgress(e) ? "~" : ""));
        }
        return out;
    }
    // Reason 0 gives the focus without opening the list. The log is cleared last, so what a test
    // did before, such as setValue, does not count in changes().
    void focus() {
        ZRWidget::setFocusedWidget(box, 0);
        holder->events.clear();
    }
    // Characters go in one at a time, so each counts as its own edit: "ap" makes two reports.
    void type(std::string_view s) {
        for (char c : s) typeChar(c);
    }
    // The texts the open list shows, in order.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        ZRMenuWindow* menu = box->getMenuIfOpen();
        if (menu == nullptr) return out;
        ItemSource* source = menu->getSource();
        for (int r = 0; r < source->getNumChildren(source->getRootIndex()); ++r)
            out.emplace_back(source->getString(r).view());
        return out;
    }
    // Hands the widget a finished click, without a press, a release or a position lookup in the
    // window.
    static void clickOn(ZRWidget* w) {
        WidgetEvent e = WidgetEvent::at(EventType::Click, 1, 1, 0);
        e.button = MouseButton::Left;
        w->invokeEvent(e);
    }
    // Sends the "close" shortcut as an event to the box instead of pressing a key, then lets the
    // close finish.
    void escape() {
        WidgetEvent close(EventType::Shortcut);
        close.value = int32_t(makeZRID("close"));
        box->invokeEvent(close);
        advance(0);
    }

    Recorder* holder = nullptr;
    ZREditableComboBox* box = nullptr;
};

TEST_F(EditableComboBoxTest, TypingOpensAndFiltersTheListAndReportsTextInProgress) {
    focus();
    type("ap");
    ASSERT_NE(box->getMenuIfOpen(), nullptr) << "a character opens the closed list";
    EXPECT_EQ(text(), "ap");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Apple", "Apricot"}));
    EXPECT_EQ(changes(), (std::vector<std::string>{"text~", "text~"}));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), box) << "the keyboard stays in the field";
    // The filter looks anywhere in the text and ignores case: "a" brings back Banana, which does
    // not start with it, while Cherry has none.
    key(Key::Backspace);
    EXPECT_EQ(text(), "a");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Apple", "Apricot", "Banana"}));
    EXPECT_EQ(box->getValue(), -1) << "typing never selects a row by itself";
}

// How the list closes after typing decides the one final report; without
// the end change the edits are final each and the close reports only a
// changed text.
TEST_F(EditableComboBoxTest, TheEndOfTypingSendsOneFinalChange) {
    struct Case {
        const char* name;
        bool endChange;
        bool byEnter;
        std::vector<std::string> sent;
    };
    // A close from outside sends "0", naming no source, while Enter names the text. With the end
    // change on, the edits before it are marked as in progress.
    const Case cases[] = {
        {"closed from outside", true, false, {"text~", "text~", "0"}},
        {"Enter", true, true, {"text~", "text~", "text"}},
        {"no end change, closed from outside", false, false, {"text", "text", "0"}},
        {"no end change, Enter", false, true, {"text", "text", "text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setSendEndChangeEvent(c.endChange);
        // The field is emptied before focus(), because emptying it may send a change of its own
        // and focus() clears the log.
        box->setText(qk::ImmutableString());
        focus();
        // No row contains "xy", so the list cannot supply a value and the row stays -1.
        type("xy");
        ZRMenuWindow* menu = box->getMenuIfOpen();
        ASSERT_NE(menu, nullptr);
        if (c.byEnter) key(Key::Enter);
        else menu->close();
        advance(0);
        EXPECT_EQ(box->getMenuIfOpen(), nullptr);
        EXPECT_EQ(changes(), c.sent);
        EXPECT_EQ(text(), "xy") << "text outside the list stays";
        EXPECT_EQ(box->getValue(), -1);
    }
}

// The press that focuses the field on its arrow button opens the list, and
// its release must not close it again.
TEST_F(EditableComboBoxTest, APressOnTheButtonOfAnUnfocusedFieldOpensTheList) {
    ZRWidget::setFocusedWidget(nullptr, 0);
    // 136 + 24 = 160 puts the button at the right end of the box.
    box->getButton().setRect(136, 0, 24, 24);
    press(&box->getButton());
    EXPECT_EQ(ZRWidget::getFocusedWidget(), box);
    EXPECT_NE(box->getMenuIfOpen(), nullptr);
    press(&box->getButton());
    advance(0);
    EXPECT_EQ(box->getMenuIfOpen(), nullptr) << "a second press closes it";
}

TEST_F(EditableComboBoxTest, OpeningAndClosingWithoutAChangeSendsNothing) {
    // Set before focus(), so its own change is cleared from the log and any entry found later
    // comes from opening or closing.
    box->setValue(2);
    focus();
    key(Key::Enter);
    ASSERT_NE(box->getMenuIfOpen(), nullptr) << "Enter opens a closed list";
    key(Key::Enter);
    advance(0);
    EXPECT_EQ(box->getMenuIfOpen(), nullptr);
    clickOn(&box->getButton());
    ASSERT_NE(box->getMenuIfOpen(), nullptr) << "the arrow button opens";
    clickOn(&box->getButton());
    advance(0);
    EXPECT_EQ(box->getMenuIfOpen(), nullptr) << "and closes";
    key(Key::Enter);
    escape();
    EXPECT_EQ(box->getMenuIfOpen(), nullptr);
    EXPECT_TRUE(changes().empty());
    EXPECT_EQ(text(), "Banana");
    EXPECT_EQ(box->getValue(), 2);
}

TEST_F(EditableComboBoxTest, LimitedToTheListEnterTakesTheHighlightedItem) {
    box->setLimitTextToList(true);
    focus();
    // Cherry is the one match, so it is row 0 of the filtered list. The value taken below is 3,
    // its row in the full list, so the box has to translate between the two.
    type("ch");
    ZRMenuWindow* menu = box->getMenuIfOpen();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getSelectedRowIdx(), 0) << "filtering highlights the first match";
    EXPECT_TRUE(changes().empty()) << "typed text is no value of its own";
    key(Key::Enter);
    advance(0);
    EXPECT_EQ(box->getValue(), 3);
    EXPECT_EQ(text(), "Cherry");
    EXPECT_EQ(changes(), (std::vector<std::string>{"list"}));

    // An empty text clears the row and is reported as typed.
    holder->events.clear();
    // Enter opens the list first, so the text is deleted while it is open and the next Enter ends
    // the edit.
    key(Key::Enter);
    while (!box->getText().empty()) key(Key::Backspace);
    key(Key::Enter);
    advance(0);
    EXPECT_EQ(box->getValue(), -1);
    EXPECT_EQ(changes(), (std::vector<std::string>{"text"}));

    // Nothing was selected and nothing is typed: unchanged, no report.
    holder->events.clear();
    // The first Enter opens and the second closes, with the row at -1 and the text empty both
    // before and after.
    key(Key::Enter);
    key(Key::Enter);
    advance(0);
    EXPECT_TRUE(changes().empty());
}

TEST_F(EditableComboBoxTest, AutoSetTextFollowsTheArrowKeysAndEscapeRestores) {
    box->setAutoSetText(true);
    box->setValue(0);
    focus();
    key(Key::Enter);
    ZRMenuWindow* menu = box->getMenuIfOpen();
    ASSERT_NE(menu, nullptr);
    key(Key::Down);
    const std::string first = text();
    key(Key::Down);
    EXPECT_NE(text(), "Apple");
    EXPECT_NE(text(), first) << "each step writes its item";
    // The exact rows are left open; what counts is that text and value name the same item after
    // each step.
    EXPECT_EQ(text(), std::string(box->getItems().getString(box->getValue()).view()));
    EXPECT_EQ(changes(), (std::vector<std::string>{"list~", "list~"}));
    escape();
    EXPECT_EQ(box->getMenuIfOpen(), nullptr);
    EXPECT_EQ(text(), "Apple");
    EXPECT_EQ(box->getValue(), 0);
    // The arrow keys have already reported values in progress, so going back to Apple needs a
    // final report. Escape without such changes sends nothing.
    EXPECT_EQ(changes(), (std::vector<std::string>{"list~", "list~", "text"}));
}

TEST_F(EditableComboBoxTest, AClickOnARowTakesItFromTheList) {
    focus();
    type("b");
    ZRMenuWindow* menu = box->getMenuIfOpen();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(shown(), (std::vector<std::string>{"Banana"}));
    // Row 0 of the filtered list is Banana, which has to come out as value 2, its row among all
    // items.
    press(menu->getList().getRowWidget(0));
    advance(0);
    EXPECT_EQ(box->getMenuIfOpen(), nullptr);
    EXPECT_EQ(box->getValue(), 2);
    EXPECT_EQ(text(), "Banana");
    // Typing "b" has already sent a text change, so just the last entry is compared. The check for
    // an empty list must stop the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(changes().empty());
    EXPECT_EQ(changes().back(), "list");
}

// Text written by code while the field is unfocused.
TEST_F(EditableComboBoxTest, TextSetFromOutsideReportsUnknownUnlessLimited) {
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "free");
        box->setLimitTextToList(limited);
        holder->events.clear();
        // The two rounds write different texts. With the same text the limited round would be
        // silent simply because nothing changed.
        box->setText(qk::ImmutableString(limited ? "one" : "two"));
        EXPECT_EQ(box->getMenuIfOpen(), nullptr) << "no list opens for it";
        EXPECT_EQ(changes(), limited ? std::vector<std::string>{} : std::vector<std::string>{"unknown"});
    }
}

TEST_F(EditableComboBoxTest, SetValueWritesTheItemAndReportsAPlainChange) {
    box->setValue(3);
    EXPECT_EQ(text(), "Cherry");
    box->setValue(3);
    // With four items row 9 does not exist: the box drops to no row and clears the text instead of
    // clamping. That is the second report, as setting 3 again sent none.
    box->setValue(9);
    EXPECT_EQ(box->getValue(), -1);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(changes(), (std::vector<std::string>{"0", "0"}));
}

TEST_F(EditableComboBoxTest, OnlyAPointerFocusOpensTheList) {
    struct Case {
        FocusReason reason;
        bool autoDrop;
        bool opens;
    };
    for (const Case c : {Case{kPointer, true, true}, Case{0, true, false}, Case{4, true, false},
                         Case{kPointer, false, false}}) {
        SCOPED_TRACE(std::to_string(c.reason) + (c.autoDrop ? " auto" : ""));
        // The focus is taken away first, so that each case is a real change of focus. The
        // drop-down setting has to be in place before the box is focused again.
        ZRWidget::setFocusedWidget(nullptr, 0);
        box->setAutoDropDown(c.autoDrop);
        ZRWidget::setFocusedWidget(box, c.reason);
        EXPECT_EQ(box->getMenuIfOpen() != nullptr, c.opens);
        // A list left open would make the next case look as if it had opened one.
        if (ZRMenuWindow* open = box->getMenuIfOpen()) open->close();
        advance(0);
    }
}

TEST_F(EditableComboBoxTest, KeysMoveTheOpenListOnly) {
    focus();
    key(Key::Down);
    EXPECT_EQ(box->getMenuIfOpen(), nullptr) << "arrows do not open";
    key(Key::Enter);
    ZRMenuWindow* menu = box->getMenuIfOpen();
    ASSERT_NE(menu, nullptr);
    // Nothing is highlighted at first, so two steps down reach row 1. PageDown then stops at row
    // 3, the last of the four.
    key(Key::Down);
    key(Key::Down);
    EXPECT_EQ(menu->getSelectedRowIdx(), 1);
    key(Key::PageDown);
    EXPECT_EQ(menu->getSelectedRowIdx(), 3);
    EXPECT_EQ(text(), "") << "without auto set text the field keeps its text";
    key(Key::Enter);
    advance(0);
    EXPECT_EQ(text(), "Cherry") << "Enter after moving takes the item";
    EXPECT_EQ(changes(), (std::vector<std::string>{"list"}));
}

// Presses on the field's right end within a strip as wide as the field is
// high reach the button, wherever the button itself is drawn.
TEST_F(EditableComboBoxTest, TheButtonAnswersAStripAtTheRightEnd) {
    ZREditableComboBoxButton& button = box->getButton();
    ZRWidget* strip = button.getParent();
    ASSERT_NE(strip, nullptr);
    // The field is 160 by 24, so the strip is the last 24 pixels, x 136 to 159 and y 0 to 23. The
    // button itself is drawn smaller, from x 150 and y 4.
    strip->setRect(0, 0, 160, 24);
    button.setRect(150, 4, 10, 16);
    struct Case {
        int x, y;
        bool hit;
    };
    // In the parent's coordinates.
    const Case cases[] = {{159, 0, true},  {136, 12, true}, {135, 12, false}, {150, 23, true},
                          {150, 24, false}, {160, 5, false}, {150, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(button.getHitStatus({c.x - 150, c.y - 4}, false) != HitStatus::None, c.hit) << c.x << "," << c.y;
    button.setState(WidgetState::Disabled, true);
    // (5, 5) lies inside the drawn button, so it is the disabled state alone that refuses it.
    EXPECT_EQ(button.getHitStatus({5, 5}, false), HitStatus::None);
}

TEST_F(EditableComboBoxTest, ResourcesSetTheKeysItemsAndInnerWidgets) {
    registerCompoundWidgets();
    // autoset-text, limit-to-list and send-end-change are set against the values a new box starts
    // with, so a key that is not read shows up.
    const char* tree = "ZREditableComboBox\n"
                       "\titems\n\t\titem\n\t\t\ttext One\n\t\titem\n\t\t\ttext Two\n"
                       "\tautoset-text true\n\tauto-dropdown false\n\tfilter-on-open true\n"
                       "\tlimit-to-list true\n\tsend-end-change false\n"
                       "\tbutton\n\t\tid drop\n\tarrow\n\t\tid glyph\n";
    // Two loaders read the same tree, one by reflection and one by keywords, and must build the
    // same box.
    for (bool reflection : {false, true}) {
        SCOPED_TRACE(reflection ? "reflection" : "keywords");
        auto* parent = new ZRWidget();
        ASSERT_TRUE(reflection ? autowidgetLoadStringData(parent, tree)
                               : ZRSystem::getWidgetsReader()->loadStringData(parent, tree));
        auto* b = typedCast<ZREditableComboBox>(parent->getFirstChild());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getNumRows(), 2);
        EXPECT_TRUE(b->getAutoSetText());
        EXPECT_FALSE(b->getAutoDropDown());
        EXPECT_TRUE(b->getFilterOnOpen());
        EXPECT_TRUE(b->getLimitTextToList());
        EXPECT_FALSE(b->getSendEndChangeEvent());
        EXPECT_EQ(b->getButton().getID(), makeZRID("drop"));
        EXPECT_EQ(b->getArrow().getID(), makeZRID("glyph"));
        delete parent;
    }
}

// "id" and "image" belong to the item's data base: writing them by
// reflection must copy the row as a whole item, not into a bare base.
TEST_F(EditableComboBoxTest, ReflectedItemsTakeTheMembersOfTheirDataBase) {
    registerCompoundWidgets();
    auto* parent = new ZRWidget();
    ASSERT_TRUE(autowidgetLoadStringData(parent, "ZREditableComboBox\n"
                                                 "\titems\n\t\titem\n\t\t\ttext One\n"
                                                 "\t\titem\n\t\t\ttext Two\n\t\t\tid two\n\t\t\timage pic\n"));
    auto* b = typedCast<ZREditableComboBox>(parent->getFirstChild());
    ASSERT_NE(b, nullptr);
    auto& rows = b->getItems().getRootItem().children;
    ASSERT_EQ(rows.getCount(), 2);
    // The first item names no id and must keep 0, so what the second item sets does not spill over
    // to its neighbour.
    EXPECT_EQ(rows.get(0)->id, ZRID(0));
    EXPECT_EQ(rows.get(1)->string.view(), "Two");
    EXPECT_EQ(rows.get(1)->id, makeZRID("two"));
    EXPECT_EQ(rows.get(1)->image, makeZRID("pic"));
    delete parent;
}

// The members of its items belong to the box's own list: a context that has
// lost its levels falls back on the member's parent link, which must lead to
// a list of this class, not to the plain combo box's.
TEST_F(EditableComboBoxTest, ItemMembersLeadBackToTheBoxesOwnList) {
    registerCompoundWidgets();
    const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(box);
    // The properties are looked up from the box instance, and "items" must be a multi property, as
    // its members hang below it.
    const auto* items = typedCast<MultiPropertyBase>(props.ownProps.getProp("items"));
    ASSERT_NE(items, nullptr);
    const PropertyBase* text = items->getSubProps()->getProp("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->parent, items);
    const auto* plain =
        typedCast<MultiPropertyBase>(ZRComboBox::staticTypeProperties().ownProps.getProp("items"));
    ASSERT_NE(plain, nullptr);
    // The plain combo box has a "text" member too. If both classes shared one object, its single
    // parent link could lead to just one of the two lists.
    EXPECT_NE(plain->getSubProps()->getProp("text"), text);

    // The context holds just the box, the member and row 0, with no level for the list. To read
    // "Apple" the lookup has to go through text->parent to the box's items.
    const PropertyContext lost(static_cast<ZRWidget*>(box), text, 0);
    EXPECT_EQ(text->getString(lost, false).view(), "Apple");
}

} // namespace
} // namespace zr::test
