#include "menu_fixture.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

// The "items" list of menu buttons and combo boxes, reached the way
// editors and reflected resources reach it.
class ItemsPropertyTest : public MenuFixture {
public:
    void SetUp() override {
        MenuFixture::SetUp();
        registerMenuWidgets();
        holder = add(new ZRWidget(), {0, 0, 200, 100});
    }
    template <class W> W* load(const std::string& text) {
        holder->deleteAllChildren();
        EXPECT_TRUE(autowidgetLoadStringData(holder, text));
        return typedCast<W>(holder->getFirstChild());
    }
    // The context of the widget's "items", at row.
    static PropertyContext itemsAt(ZRWidget* widget, int row) {
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
        const PropertyBase* items = props.ownProps.getProp("items");
        EXPECT_NE(items, nullptr);
        PropertyContext context = props.context.getChildContext(items, 0);
        context.setArrayIdx(row);
        return context;
    }
    static bool writeMember(ZRWidget* widget, int row, const char* member, const ZRValue& value) {
        const PropertyContext items = itemsAt(widget, row);
        const auto* list = typedCast<MultiPropertyBase>(items.property);
        const PropertyBase* sub = list != nullptr ? list->getSubProps()->getProp(member) : nullptr;
        return sub != nullptr && sub->setFromVariant(items.getChildContext(sub, 0), value);
    }

    ZRWidget* holder = nullptr;
};

TEST_F(ItemsPropertyTest, MenuButtonItemsComeFromTheReflectedList) {
    auto* button = load<ZRMenuButton>("ZRMenuButton\n"
                                      "\titems\n"
                                      "\t\titem\n\t\t\ttext Open\n\t\t\tid open\n"
                                      "\t\titem\n\t\t\ttext -\n"
                                      "\t\titem\n\t\t\ttext Bold\n\t\t\tcheck-kind checkmark\n\t\t\tchecked true\n"
                                      "\t\titem\n\t\t\ttext Quit\n\t\t\tdisabled true\n\t\t\tselectable false\n"
                                      "\t\tnot-an-item\n\t\t\ttext Ignored\n");
    ASSERT_NE(button, nullptr);
    auto& rows = button->getItems().getRootItem().children;
    ASSERT_EQ(rows.getCount(), 4);
    EXPECT_EQ(rows.get(0)->string.view(), "Open");
    EXPECT_EQ(rows.get(0)->id, makeZRID("open"));
    EXPECT_TRUE(rows.get(1)->getFlag(ItemFlagBits::Separator));
    EXPECT_EQ(rows.get(2)->getCheckKind(), ItemCheckKind::Checkmark);
    EXPECT_TRUE(rows.get(2)->isChecked());
    EXPECT_TRUE(rows.get(3)->isDisabled());
    EXPECT_FALSE(rows.get(3)->isSelectable());
    // Each row is the source's own, so its index leads back to the item.
    const ItemIndex first = button->getItems().getIndexChild(0, button->getItems().getRootIndex());
    EXPECT_EQ(button->getItems().itemOf(first), rows.get(0));

    const PropertyContext items = itemsAt(button, 0);
    EXPECT_EQ(items.property->arraySize(items), 4);
    EXPECT_EQ(items.property->displayName.view(), "Menu Items");
    EXPECT_EQ(items.property->itemName.view(), "item");
}

TEST_F(ItemsPropertyTest, ComboBoxItemsAreFilledBeforeItsValueSelectsOne) {
    auto* combo = load<ZRComboBox>("ZRComboBox\n"
                                   "\titems\n"
                                   "\t\titem\n\t\t\ttext Apple\n"
                                   "\t\titem\n\t\t\ttext Banana\n"
                                   "\tvalue 1\n");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->getNumRows(), 2);
    EXPECT_EQ(combo->getValue(), 1);
    EXPECT_EQ(combo->getText().view(), "Banana");
    const PropertyContext items = itemsAt(combo, 0);
    EXPECT_EQ(items.property->displayName.view(), "Items");
    EXPECT_EQ(items.property->description.view(), "List items.");
}

TEST_F(ItemsPropertyTest, ComboBoxEditsGoThroughTheSourceSoTheSelectionFollows) {
    auto* combo = load<ZRComboBox>("ZRComboBox\n");
    ASSERT_NE(combo, nullptr);
    const PropertyContext items = itemsAt(combo, 0);
    // Appending to an empty list keeps "no selection": the viewer must hear
    // of each insertion.
    ASSERT_TRUE(items.property->addArrayItem(items));
    ASSERT_TRUE(items.property->addArrayItem(items));
    EXPECT_EQ(items.property->arraySize(items), 2);
    EXPECT_EQ(combo->getValue(), -1);

    ASSERT_TRUE(writeMember(combo, 0, "text", ZRValue(qk::ImmutableString("Red"))));
    ASSERT_TRUE(writeMember(combo, 1, "text", ZRValue(qk::ImmutableString("Green"))));
    combo->setValue(1);
    EXPECT_EQ(combo->getText().view(), "Green");
    // Renaming the selected row renames what the box shows.
    ASSERT_TRUE(writeMember(combo, 1, "text", ZRValue(qk::ImmutableString("Lime"))));
    EXPECT_EQ(combo->getText().view(), "Lime");
    EXPECT_EQ(combo->getItems().getString(1).view(), "Lime");

    // A row that does not exist is not made by writing to it.
    writeMember(combo, 5, "text", ZRValue(qk::ImmutableString("Blue")));
    EXPECT_EQ(items.property->arraySize(items), 2);
    EXPECT_EQ(combo->getItems().getString(0).view(), "Red");
}

} // namespace
} // namespace zr::test
