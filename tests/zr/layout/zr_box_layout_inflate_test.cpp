/*
 * Checks two ways for settings to reach a box: node text through onInflate(), and the type's
 * property table through raw value buffers. The inflate tests parse a short node, apply it to a
 * box and read the getters back. The property test looks entries up by keyword and writes through
 * them, after comparing the table with that of the widget base, whose entries come first.
 */
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_type_properties.h"

#include "inflate_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

class BoxInflate : public test::InflateFixture {
protected:
    // Inflating also attaches the box to a parent. The tests keep their box on the stack, so it is
    // taken out again before it goes out of scope, and the parent is left with no pointer to it.
    void inflate(ZRBoxLayout& box, const char* text) {
        box.onInflate(infoFor(root, text));
        box.getParent()->removeChild(&box);
    }
    ZRNode root;
};

TEST_F(BoxInflate, KeysSetTheBoxAndUnknownWordsKeepIt) {
    ZRBoxLayout box;
    // Differs from the default Start, so the check below can tell a kept value from a reset one.
    box.setMainAxisAlign(MainAxisAlign::Center);
    inflate(box, "B\n"
                 "\tspacing: \"7px\"\n"
                 "\tcross-axis-size: \"available\"\n"
                 "\tcross-axis-align: \"end\"\n"
                 "\toverflow: \"clip-end\"\n"
                 "\tdistribution: \"equal\"\n"
                 "\tmain-axis-align: \"middle\"\n" // no such keyword
                 "\toverflow-fadeout 1\n"
                 "\tpaint-spaces 0\n"
                 "\treverse-order 1\n"
                 "\tignore-max-main 1\n"
                 "\tdrag-resize: \"adaptive\"\n");
    EXPECT_EQ(box.getSpacing(), 7);
    EXPECT_EQ(box.getCrossAxisSize(), CrossAxisSize::Available);
    EXPECT_EQ(box.getCrossAxisAlign(), CrossAxisAlign::End);
    EXPECT_EQ(box.getLayoutOverflow(), LayoutOverflow::ClipEnd);
    EXPECT_EQ(box.getMainAxisDistribution(), LayoutDistribution::Equal);
    EXPECT_EQ(box.getMainAxisAlign(), MainAxisAlign::Center);
    EXPECT_TRUE(box.getPaintOverflowFadeout());
    EXPECT_FALSE(box.getPaintSpaces());
    EXPECT_TRUE(box.getReverseLayoutOrder());
    EXPECT_TRUE(box.getIgnoreMaxMain());
    // The text has no ignore-max-cross key, so this stays false while its main-axis counterpart
    // turns true.
    EXPECT_FALSE(box.getIgnoreMaxCross());
    EXPECT_EQ(box.getGapDragMode(), LayoutGapDrag::Adaptive);
}

TEST_F(BoxInflate, AbsentSpacingKeepsTheCalculatedOne) {
    ZRBoxLayout box;
    inflate(box, "B\n\tdistribution: \"available\"\n");
    EXPECT_EQ(box.getSpacing(), ZRBoxLayout::kUnset);
    EXPECT_EQ(box.getMainAxisDistribution(), LayoutDistribution::Available);
}

// Lists the keywords in table order from index first on; passing the base's count skips the
// inherited entries.
std::vector<std::string> keywordsAfter(const PropertyList& list, int first) {
    std::vector<std::string> out;
    for (int i = first; i < list.count(); ++i)
        out.push_back(list.get(i)->keyword.toString());
    return out;
}

using BoxProperties = test::WidgetFixture;

TEST_F(BoxProperties, OwnPropertiesFollowTheWidgetsAndReachTheSetters) {
    const WidgetTypeProperties& props = ZRBoxLayout::staticTypeProperties();
    EXPECT_EQ(keywordsAfter(props.ownProps, ZRWidget::staticTypeProperties().ownProps.count()),
              (std::vector<std::string>{"spacing", "cross-axis-size", "cross-axis-align", "overflow",
                                        "overflow-fadeout", "paint-spaces", "distribution", "main-axis-align",
                                        "reverse-order", "ignore-max-main", "ignore-max-cross", "drag-resize"}));
    EXPECT_EQ(props.ownProps.getProp("drag-resize")->displayName, "Gap Dragging");
    EXPECT_EQ(props.ownProps.getProp("spacing")->ownerClassName, "ZRBoxLayout");

    ZRBoxLayout box;
    // Compares addresses: the instance hands out the very table that the static getter returns.
    EXPECT_EQ(&box.getTypeProperties(), &props);
    const int spacing = 9;
    const PropertyBase* spacingProp = props.ownProps.getProp("spacing");
    // The buffer is an untyped pointer, so the variable behind it has to match the property: int
    // for spacing, bool for reverse-order.
    spacingProp->setValueFromBuffer(PropertyContext(&box, spacingProp, -1), &spacing);
    EXPECT_EQ(box.getSpacing(), 9);
    const bool reverse = true;
    const PropertyBase* reverseProp = props.ownProps.getProp("reverse-order");
    reverseProp->setValueFromBuffer(PropertyContext(&box, reverseProp, -1), &reverse);
    EXPECT_TRUE(box.getReverseLayoutOrder());
}

} // namespace
} // namespace zr
