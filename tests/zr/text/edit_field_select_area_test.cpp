/*
 * Checks how edit fields inside a text select area take part in its selection: joining, document
 * offsets and commands that go through the area. The fixture puts two fields under one area and
 * runs the area's process step once, so a test starts with one field joined and the other not. The
 * tests act on the joined field and read the result from the field or the area.
 */
#include "edit_field_fixture.h"
#include "zr/text/zr_text_select_area.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Two edit fields in a text select area; only the first takes part.
class EditFieldInSelectArea : public EditFieldFixture {
protected:
    void SetUp() override {
        EditFieldFixture::SetUp();
        area = new ZRTextSelectArea();
        area->setRect(0, 100, 400, 100);
        panel->addChildRelative(area, WidgetZRel::Before, nullptr);
        joined = addField({0, 0, 200, 30}, true, "first field");
        apart = addField({0, 40, 200, 30}, false, "second field");
        area->invokeProcess();
    }
    ZREditField* addField(qk::RectT<int> r, bool useArea, const char* text) {
        auto* f = makeField(r);
        // The field is taken off the panel before the area gets it, so it has one parent at a
        // time. Its rectangle is then set again under the new parent.
        panel->removeChild(f);
        area->addChildRelative(f, WidgetZRel::Before, nullptr);
        f->setRect(r);
        f->setUseTextSelectArea(useArea);
        f->setText(text);
        return f;
    }
    bool commandOn(ZREditField* f, const char* name) {
        WidgetEvent e(EventType::Shortcut);
        // The command travels as the ZRID of its name in the event's value.
        e.value = int32_t(makeZRID(name));
        return f->invokeEvent(e);
    }

    ZRTextSelectArea* area = nullptr;
    ZREditField* joined = nullptr;
    ZREditField* apart = nullptr;
};

TEST_F(EditFieldInSelectArea, OnlyAFieldThatAsksJoinsTheArea) {
    EXPECT_EQ(joined->getTextSelectArea(), area);
    EXPECT_EQ(apart->getTextSelectArea(), nullptr);
    joined->setUseTextSelectArea(false);
    EXPECT_EQ(joined->getTextSelectArea(), nullptr);
    area->invokeProcess();
    EXPECT_EQ(joined->getTextSelectArea(), nullptr) << "switched off, it stays out";
}

TEST_F(EditFieldInSelectArea, OffsetsAndSelectionsAreThoseOfTheDocument) {
    int start = 0, stop = 0;
    joined->engine().selectionSelectNothing();
    EXPECT_FALSE(joined->textSelectGet(start, stop));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(stop, -1);
    // The ends are given in reverse and come back in order: 10 and 3 read as 3 and 10.
    joined->textSelectSet(10, 3);
    ASSERT_TRUE(joined->textSelectGet(start, stop));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(stop, 10);
    // Keeps the given start and runs to the end of "first field", which is offset 11.
    joined->textSelectOffsetToEnd(6);
    ASSERT_TRUE(joined->textSelectGet(start, stop));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(stop, 11);
}

TEST_F(EditFieldInSelectArea, SelectAllAndCutGoThroughTheArea) {
    ASSERT_TRUE(commandOn(joined, "selectall"));
    EXPECT_TRUE(area->hasTextSelection());
    EXPECT_EQ(std::string(area->textSelectGetText().view()), "first field");
    // Offsets 0 to 6 cover "first " with its space, so the cut leaves "field".
    joined->textSelectSet(0, 6);
    ASSERT_TRUE(commandOn(joined, "cut"));
    EXPECT_EQ(std::string(joined->getText().view()), "field");
    EXPECT_FALSE(area->hasTextSelection()) << "the cut clears the area's selection";
}

} // namespace
} // namespace zr::test
