/*
 * Checks an edit made of a min and a max number edit that together hold one range. Text typed into
 * a side, a range set as a whole and a clamp on one side all have to leave min no greater than
 * max. Changes are counted through a handler on the composite itself, and seen is cleared after
 * setup so that only the tested change counts.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/controls/value/zr_number_edit_range.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class NumberEditRange : public NumberEditFixture {
protected:
    // Adds the widget to the panel before its rectangle and handler are set; events sent during
    // construction are therefore not recorded.
    template <class R> R* makeRange() {
        auto* r = new R();
        panel->addChildRelative(r, WidgetZRel::Before, nullptr);
        r->setRect(10, 150, 300, 30);
        r->addEventHandler(
            [this, r](ZRWidget*, const WidgetEvent& e) {
                // The composite's handlers also see its children's events
                // on their way up; only its own count here.
                if (e.type == EventType::Changed && e.target == r) seen.push_back("range");
                return false;
            },
            9);
        return r;
    }
    std::vector<std::string> seen;
};

TEST_F(NumberEditRange, TheEditedSideWinsAndOneEventIsSent) {
    struct Case {
        bool typeInMin;
        const char* text;
        qk::RangeT<int> expected;
    };
    // Starting from 0 to 100, min 150 passes the maximum and takes it along, giving 150 to 150;
    // max -10 does the same downwards. 40 and 60 do not cross the other side, which keeps its
    // value.
    const Case cases[] = {
        {true, "150", {150, 150}}, {false, "-10", {-10, -10}}, {true, "40", {40, 100}}, {false, "60", {0, 60}},
    };
    for (const Case& c : cases) {
        auto* r = makeRange<ZRNumberEditRangeInt>();
        EXPECT_EQ(r->getValueRange(), (qk::RangeT<int>(0, 100)));
        seen.clear();
        typeAndCommit(c.typeInMin ? &r->getMinEdit() : &r->getMaxEdit(), c.text);
        EXPECT_EQ(r->getValueRange(), c.expected) << c.text;
        EXPECT_EQ(seen, (std::vector<std::string>{"range"})) << c.text;
        r->die();
    }
}

TEST_F(NumberEditRange, SettingRangesAndFormats) {
    auto* r = makeRange<ZRNumberEditRangeFloat>();
    EXPECT_STREQ(r->className(), "ZRNumberEditRangeFloat");
    seen.clear();
    // Set as a whole, a reversed range ends at its upper value: 5 to 3 becomes 3 to 3.
    r->setValueRange({5, 3});
    EXPECT_EQ(r->getValueRange(), (qk::RangeT<double>(3, 3)));
    r->setValueRange({3, 3});
    EXPECT_EQ(seen.size(), 1u) << "the same range twice sends one event";
    // The clamp pulls max from 3 to 2, and min has to follow.
    r->getMaxEdit().setClampHigh(2.0);
    EXPECT_EQ(r->getValueRange(), (qk::RangeT<double>(2, 2))) << "compared after the edit's own clamp";
    r->setFormatString(qk::ImmutableString("%.1f"));
    EXPECT_EQ(r->getFormatString().toString(), "%.1f");
    EXPECT_EQ(textOf(&r->getMinEdit()), "2.0");
    EXPECT_EQ(textOf(&r->getMaxEdit()), "2.0");
}

TEST_F(NumberEditRange, ResourceRangeKeepsWhatItDoesNotGive) {
    // With no min given, the default 0 has to stay.
    ZRWidget* holder = loadResource("ZRNumberEditRangeInt\n\trange\n\t\tmax 40\n", {0, 0, 300, 60});
    ASSERT_NE(holder, nullptr);
    auto* r = typedCast<ZRNumberEditRangeInt>(holder->getFirstChild());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getValueRange(), (qk::RangeT<int>(0, 40)));
}

} // namespace
} // namespace zr::test
