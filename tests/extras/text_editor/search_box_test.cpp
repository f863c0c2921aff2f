#include "edit_field_fixture.h"
#include "text_editor/search_box.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/controls/zr_label.h"
#include "zr/text/style_edit.h"
#include "zr/widget/process_props.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

class SearchBoxTest : public EditFieldFixture {
protected:
    void SetUp() override {
        EditFieldFixture::SetUp();
        field->setMultiline(true);
        field->setText(qk::ImmutableString("alpha beta\nalphabet alp"), CaretPosBegin);
        box = new SearchBox(*field);
        panel->addChildRelative(box, WidgetZRel::Before, nullptr);
        ASSERT_NE(box->getFindField(), nullptr);
        ASSERT_NE(box->getCountLabel(), nullptr);
        ASSERT_NE(box->getToggle(), nullptr);
    }
    void typeInFind(std::string_view text) {
        for (char c : text) {
            WidgetEvent e(EventType::KeyChar);
            e.character = c;
            box->getFindField()->invokeEvent(e);
        }
    }
    void keyInFind(Key k, ModifierKeys m = 0) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        e.modifierKeys = m;
        box->getFindField()->invokeEvent(e);
    }
    std::string label() const { return box->getCountLabel()->getText().toString(); }

    SearchBox* box = nullptr;
};

TEST_F(SearchBoxTest, TypingSearchesAgainFromWhereTheSearchBegan) {
    field->engine().caretSetGlobalOfs(3, false, false);
    box->showHide(true);
    EXPECT_TRUE(box->isMarkerLinked());
    EXPECT_EQ(box->getToggle()->getValue(), 1);
    EXPECT_EQ(label(), "None");
    typeInFind("a");
    // From offset 3 the first "a" is the one ending "alpha".
    EXPECT_EQ(selection(), std::make_pair(4, 5));
    EXPECT_EQ(label(), "2 of 6");
    typeInFind("lp");
    EXPECT_EQ(selection(), std::make_pair(11, 14)); // not from the last match: from offset 3 again
    EXPECT_EQ(label(), "2 of 3");
    keyInFind(Key::Enter);
    EXPECT_EQ(label(), "3 of 3");
    keyInFind(Key::Enter);
    EXPECT_EQ(label(), "1 of 3"); // wrapped
    keyInFind(Key::Enter, modifier::kShift);
    EXPECT_EQ(label(), "3 of 3");
}

TEST_F(SearchBoxTest, NoMatchLeavesTheCaretWhereTheSearchBegan) {
    field->engine().caretSetGlobalOfs(6, false, false);
    box->showHide(true);
    typeInFind("zz");
    EXPECT_EQ(caret(), 6);
    EXPECT_FALSE(field->engine().selectionIsSelected());
    EXPECT_EQ(label(), "None");
}

TEST_F(SearchBoxTest, MatchCaseAndEditsReRunTheSearch) {
    field->setText(qk::ImmutableString("Cat cat CAT"), CaretPosBegin);
    box->showHide(true);
    typeInFind("cat");
    EXPECT_EQ(box->getSearcher().getCount(), 3);
    box->cmdMatchCase(true);
    EXPECT_EQ(box->getSearcher().getCount(), 1);
    field->setText(qk::ImmutableString("cat cat"), CaretPosBegin);
    EXPECT_EQ(box->getSearcher().getCount(), 2);
    box->onProcess(ProcessProps());
    EXPECT_EQ(label().substr(label().size() - 4), "of 2");
}

TEST_F(SearchBoxTest, KeysStayInTheBoxAndCloseHidesTheMatches) {
    box->showHide(true);
    typeInFind("alp");
    WidgetEvent up(EventType::KeyUp);
    up.key = Key::A;
    EXPECT_TRUE(box->getFindField()->invokeEvent(up));
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(makeZRID("close"));
    box->getFindField()->invokeEvent(close);
    EXPECT_EQ(box->getToggle()->getValue(), 0);
    EXPECT_FALSE(box->isMarkerLinked());
    EXPECT_EQ(box->getSearcher().getCount(), 0);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field);
    box->showHide(true); // the pattern survives closing
    EXPECT_EQ(box->getSearcher().getCount(), 3);
}

} // namespace
} // namespace zr::test
