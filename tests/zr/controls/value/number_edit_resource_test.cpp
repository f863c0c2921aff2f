/*
 * Loads number edits from resource text and checks that class names, plain keywords and nested
 * nodes end up as state of the live widgets. Each test passes a text to inflate, casts the widget
 * it gets back to its concrete type and reads the result through the getters. The fixture base
 * class supplies the loading, and the static type properties are checked beside the created
 * widgets.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class NumberEditResource : public NumberEditFixture {
protected:
    ZRWidget* inflate(const std::string& text) {
        ZRWidget* holder = loadResource(text);
        EXPECT_NE(holder, nullptr);
        // EXPECT_NE records a failed load but lets the code run on, so the holder is tested again
        // before it is dereferenced.
        return holder != nullptr ? holder->getLastChild() : nullptr;
    }
};

TEST_F(NumberEditResource, ClassesAreCreatedByNameWithTheirValueKind) {
    auto* f = typedCast<ZRNumberEditFloat>(inflate("ZRNumberEditFloat\n\tvalue 2.5\n"));
    auto* i = typedCast<ZRNumberEditInt>(inflate("ZRNumberEditInt\n\tvalue 7\n"));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(i, nullptr);
    EXPECT_DOUBLE_EQ(f->getValueT(), 2.5);
    EXPECT_EQ(i->getValueT(), 7);
    EXPECT_EQ(ZRNumberEditInt::staticTypeProperties().valueKind, WidgetTypeProperties::Index);
    EXPECT_EQ(ZRNumberEditFloat::staticTypeProperties().valueKind, WidgetTypeProperties::Double);
    for (const char* name : {"drag-clamp", "digits", "format-str", "draggable", "power", "speed"})
        EXPECT_NE(ZRNumberEditInt::staticTypeProperties().ownProps.getProp(name), nullptr) << name;
    EXPECT_NE(ZRNumberEditInt::staticTypeProperties().inflateTargets.getTarget("layout"), nullptr);
}

TEST_F(NumberEditResource, KeywordsConfigureTheEdit) {
    // The value 20 stands before the clamp in the text, yet it must end at the maximum of 10.
    auto* e = typedCast<ZRNumberEditFloat>(inflate(
        "ZRNumberEditFloat\n\tdigits 150\n\tdraggable 0\n\tdrag-clamp 0\n\tpower 2\n\tspeed 3\n"
        "\tformat-str %.2f s\n\tvalue 20\n\tclamp\n\t\tmax 10\n\tdrag-range\n\t\tmax 50\n"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getDigits(), 100);
    EXPECT_FALSE(e->getDraggable());
    EXPECT_FALSE(e->getReadOnly());
    EXPECT_FALSE(e->getDragClamp());
    EXPECT_DOUBLE_EQ(e->getPower(), 2.0);
    EXPECT_FLOAT_EQ(e->getSpeed(), 3.0f);
    EXPECT_DOUBLE_EQ(e->getValueT(), 10.0) << "the value is clamped by the clamp of the same node";
    // The format string decides the decimals here: %.2f gives two, although digits is at 100.
    EXPECT_EQ(textOf(e), "10.00 s");
    ASSERT_TRUE(e->getDragRange().has_value());
    EXPECT_EQ(*e->getDragRange(), (qk::RangeT<double>(0, 50))) << "a missing min takes the range before it";
    EXPECT_FALSE(e->getClampLow().has_value());

    auto* other = typedCast<ZRNumberEditInt>(inflate("ZRNumberEditInt\n\tdigits -3\n"
                                                       "\tclamp\n\t\tmin 5\n"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getDigits(), -1);
    // No value keyword is given, so the starting 0 is lifted to the minimum of 5.
    EXPECT_EQ(other->getValueT(), 5);
    EXPECT_EQ(textOf(other), "5");
    EXPECT_TRUE(other->getReadOnly());
}

} // namespace
} // namespace zr::test
