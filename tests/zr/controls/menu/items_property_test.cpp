/*
 * Loads menu buttons and combo boxes from resource text and compares their "items" property with
 * the live item trees behind them. A holder widget keeps one loaded widget at a time, so a second
 * load ends the life of the first widget and of everything reached through it. Tests address a
 * member either by row and name or by a path of keywords and indexes that builds one property
 * context per level. Reads and writes go through those contexts, and the checks then look at the
 * rows the widget itself holds. The same list is also carried through serialization, value limits
 * and selection.
 */
#include "menu_fixture.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/model/item_properties.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_serializer.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// The "items" list of menu buttons and combo boxes, reached the way
// editors and reflected resources reach it.
class ItemsPropertyTest : public MenuFixture {
public:
    void SetUp() override {
        MenuFixture::SetUp();
        // The texts name their widgets by class, so the menu classes have to be registered before
        // the first load.
        registerMenuWidgets();
        holder = add(new ZRWidget(), {0, 0, 200, 100});
    }
    template <class W> W* load(const std::string& text) {
        // The new widget must become the first child for the lookup below to find it. Pointers
        // taken from an earlier load must not be used after this.
        holder->deleteAllChildren();
        // ASSERT macros cannot be used in a function that returns a value, so a failed load is
        // only recorded here. Callers stop on it with their own ASSERT_NE on the result.
        EXPECT_TRUE(autowidgetLoadStringData(holder, text));
        return typedCast<W>(holder->getFirstChild());
    }
    // The context of the widget's "items", at row.
    static PropertyContext itemsAt(ZRWidget* widget, int row) {
        // The property comes from the widget's own set, while the context ties it to this one
        // instance. Nothing here compares row with the size of the list: row 5 of a two-row list
        // still gives a context, and tests use that to probe missing elements.
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
        const PropertyBase* items = props.ownProps.getProp("items");
        EXPECT_NE(items, nullptr);
        PropertyContext context = props.context.getChildContext(items, 0);
        context.setArrayIdx(row);
        return context;
    }
    // Returns false both when the element type has no such member and when the member refuses the
    // value. The child context is made from the one that already holds the row, which is how the
    // write finds its element.
    static bool writeMember(ZRWidget* widget, int row, const char* member, const ZRValue& value) {
        const PropertyContext items = itemsAt(widget, row);
        const auto* list = typedCast<MultiPropertyBase>(items.property);
        const PropertyBase* sub = list != nullptr ? list->getSubProps()->getProp(member) : nullptr;
        return sub != nullptr && sub->setFromVariant(items.getChildContext(sub, 0), value);
    }

    // The index picks an element inside the property just named. It is 0 for a member that is not
    // a list, such as text.
    struct Step {
        const char* keyword;
        int index;
    };
    // The context at the end of a path of keywords and element indexes from
    // the widget's own properties, such as items 0, submenu 1, text 0.
    static PropertyContext pathOf(ZRWidget* widget, std::initializer_list<Step> steps) {
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
        PropertyContext ctx = props.context;
        const PropertyList* list = &props.ownProps;
        // Each keyword is looked up among the sub-properties of the step before it. A plain member
        // leaves list null, so any further step after it ends in the failure branch.
        for (const Step& step : steps) {
            const PropertyBase* p = list != nullptr ? list->getProp(step.keyword) : nullptr;
            if (p == nullptr) {
                // This failure does not stop the test; the caller goes on with the context of the
                // last step that was found.
                ADD_FAILURE() << "no " << step.keyword;
                return ctx;
            }
            // The child context comes first and the index second, so that the index lands on the
            // new level and not on its parent.
            ctx = ctx.getChildContext(p, 0);
            ctx.setArrayIdx(step.index);
            const auto* multi = typedCast<MultiPropertyBase>(p);
            list = multi != nullptr ? multi->getSubProps() : nullptr;
        }
        return ctx;
    }
    // Values are compared in their text form, so a flag reads as "true" and a missing element as
    // an empty string.
    static std::string textAt(ZRWidget* widget, std::initializer_list<Step> steps) {
        const PropertyContext ctx = pathOf(widget, steps);
        return ctx.property->getString(ctx, false).toString();
    }
    // Keeps the order of the list, so comparing the result checks the order of registration as
    // well as the names.
    static std::vector<std::string> keywords(const PropertyList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i)
            out.push_back(list.get(i)->keyword.toString());
        return out;
    }
    // Dereferences the cast result, so it suits only classes whose own properties include a list
    // named "items".
    static const MultiPropertyBase& itemsOf(const WidgetTypeProperties& props) {
        return *typedCast<MultiPropertyBase>(props.ownProps.getProp("items"));
    }

    ZRWidget* holder = nullptr;
};

// Three levels of menu items, the deepest through the set that holds it.
const char* const kNestedMenu = "ZRMenuButton\n"
                                "\titems\n"
                                "\t\titem\n"
                                "\t\t\ttext File\n"
                                "\t\t\tsubmenu\n"
                                "\t\t\t\titem\n"
                                "\t\t\t\t\ttext Recent\n"
                                "\t\t\t\t\tsubmenu\n"
                                "\t\t\t\t\t\titem\n\t\t\t\t\t\t\ttext One\n\t\t\t\t\t\t\tshortcut Ctrl+1\n"
                                "\t\t\t\t\t\titem\n\t\t\t\t\t\t\ttext Two\n\t\t\t\t\t\t\tdisabled true\n"
                                "\t\t\t\titem\n\t\t\t\t\ttext -\n"
                                "\t\titem\n\t\t\ttext Quit\n\t\t\twidget ZRLabel\n";

// Both lists describe their elements with nearly the same members; menu items add shortcut and
// widget. The test works on the static type properties alone and loads no widget.
TEST_F(ItemsPropertyTest, ElementSetsOfStringAndMenuItems) {
    struct Case {
        const char* cls;
        const MultiPropertyBase& items;
        std::vector<std::string> members;
        // The class name expected on every member, including those both lists have in common:
        // "text" belongs to StringItem in the combo box and to MenuItem in the menu button.
        const char* owner;
    } cases[] = {
        {"ZRComboBox",
         itemsOf(ZRComboBox::staticTypeProperties()),
         {"text", "id", "image", "selectable", "checked", "check-kind", "disabled", "submenu"},
         "StringItem"},
        {"ZRMenuButton",
         itemsOf(ZRMenuButton::staticTypeProperties()),
         {"text", "id", "image", "shortcut", "widget", "selectable", "checked", "check-kind", "disabled",
          "submenu"},
         "MenuItem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        EXPECT_TRUE(c.items.isArray);
        EXPECT_EQ(c.items.ownerClassName.view(), c.cls);
        const PropertyList& first = *c.items.getSubProps();
        EXPECT_EQ(keywords(first), c.members);
        for (int i = 0; i < first.count(); ++i) {
            const PropertyBase* p = first.get(i);
            EXPECT_EQ(p->ownerClassName.view(), c.owner) << p->keyword.view();
            EXPECT_TRUE(p->directRead && p->directWrite) << p->keyword.view();
            // Comparing two booleans catches both mistakes: an image member without the hint and
            // any other member that carries it.
            EXPECT_EQ((p->hints & kImageIdHint) != 0, p->keyword == "image") << p->keyword.view();
            EXPECT_TRUE(p->description.empty()) << p->keyword.view();
        }
        EXPECT_EQ(first.getProp("id")->kind, PropertyKind::Id);
        EXPECT_EQ(first.getProp("check-kind")->kind, PropertyKind::Enum);

        // The first level's "submenu" holds a second set of its own; the
        // second level's registers nothing and reuses that set.
        const auto* submenu = typedCast<MultiPropertyBase>(first.getProp("submenu"));
        ASSERT_NE(submenu, nullptr);
        EXPECT_TRUE(submenu->isArray);
        EXPECT_EQ(submenu->kind, PropertyKind::Multi);
        const PropertyList& second = *submenu->getSubProps();
        EXPECT_EQ(keywords(second), c.members);
        // The names are equal but the property objects must differ, which shows that the second
        // level is a set of its own and not the first one again.
        EXPECT_NE(second.getProp("text"), first.getProp("text"));
        EXPECT_NE((second.getProp("image")->hints & kImageIdHint), 0u);
        const auto* deeper = typedCast<MultiPropertyBase>(second.getProp("submenu"));
        ASSERT_NE(deeper, nullptr);
        // The third level's own list is empty, yet getSubProps answers with the set that contains
        // it. Two registered levels therefore describe menus of any depth, and a path may repeat
        // "submenu" as often as the items do.
        EXPECT_EQ(deeper->subProps.count(), 0);
        EXPECT_EQ(deeper->getSubProps(), &second);
    }
}

TEST_F(ItemsPropertyTest, SubmenusNestToAnyDepth) {
    auto* button = load<ZRMenuButton>(kNestedMenu);
    ASSERT_NE(button, nullptr);
    // These are the live rows. file and recent are used until the end of the test, so every write
    // below has to change the items in place; replacing them would leave both pointers stale.
    auto& rows = button->getItems().getRootItem().children;
    ASSERT_EQ(rows.getCount(), 2);
    MenuItem* file = rows.get(0);
    ASSERT_EQ(file->children.getCount(), 2);
    MenuItem* recent = file->children.get(0);
    EXPECT_EQ(recent->string.view(), "Recent");
    EXPECT_EQ(recent->parent, file);
    // A text of a single "-" in the resource makes the item a separator.
    EXPECT_TRUE(file->children.get(1)->getFlag(ItemFlagBits::Separator));
    ASSERT_EQ(recent->children.getCount(), 2);
    EXPECT_EQ(recent->children.get(0)->shortcutText.view(), "Ctrl+1");
    EXPECT_EQ(recent->children.get(1)->parent, recent);
    EXPECT_TRUE(recent->children.get(1)->isDisabled());
    EXPECT_EQ(rows.get(1)->widgetResource.view(), "ZRLabel");

    // Reads and writes by path reach the element in place at every depth.
    EXPECT_EQ(textAt(button, {{"items", 0}, {"submenu", 0}, {"submenu", 1}, {"text", 0}}), "Two");
    EXPECT_EQ(textAt(button, {{"items", 0}, {"submenu", 0}, {"submenu", 1}, {"disabled", 0}}), "true");
    const PropertyContext two = pathOf(button, {{"items", 0}, {"submenu", 0}, {"submenu", 1}, {"text", 0}});
    ASSERT_TRUE(two.property->setFromVariant(two, ZRValue(qk::ImmutableString("Deux"))));
    EXPECT_EQ(recent->children.get(1)->string.view(), "Deux");
    EXPECT_EQ(recent->children.getCount(), 2) << "an element write keeps its siblings";

    const PropertyContext level3 = pathOf(button, {{"items", 0}, {"submenu", 0}, {"submenu", 0}});
    EXPECT_EQ(level3.property->arraySize(level3), 2);
    // Recent has two children, so index 5 names no element. The path still resolves, because
    // keywords are looked up in the property sets and not in the items.
    const PropertyContext missing =
        pathOf(button, {{"items", 0}, {"submenu", 0}, {"submenu", 5}, {"text", 0}});
    EXPECT_EQ(missing.property->getString(missing, false).toString(), "");
    EXPECT_TRUE(missing.property->isValueEmpty(missing));
    // The result is left unchecked on purpose of the next line: what counts is that the list keeps
    // its two children.
    missing.property->setFromVariant(missing, ZRValue(qk::ImmutableString("x")));
    EXPECT_EQ(recent->children.getCount(), 2) << "a missing element is not made by writing to it";

    // A tree walk from "items" hands each level down by address.
    const PropertyContext top = pathOf(button, {{"items", 0}});
    const PropertyContext sub = pathOf(button, {{"items", 0}, {"submenu", 0}});
    const PropertyContext subsub = pathOf(button, {{"items", 0}, {"submenu", 0}, {"submenu", 0}});
    const PropertyContext shortcut =
        pathOf(button, {{"items", 0}, {"submenu", 0}, {"submenu", 0}, {"shortcut", 0}});
    // The chain runs from the deepest context upwards: the shortcut, the list in Recent, the list
    // in File. The starting context is passed separately and is not part of it, so three entries
    // cover a path of four steps.
    const PropertyContext chain[] = {shortcut, subsub, sub};
    ZRValue read;
    ASSERT_TRUE(top.property->treeWalkStart(top, chain, 3, PropertyBase::GetVariant, &read));
    EXPECT_EQ(read.getAsString().view(), "Ctrl+1");
    ZRValue written(qk::ImmutableString("Ctrl+Shift+1"));
    // The same chain serves for writing; the variant passed by address is now the input and no
    // longer the place for the result.
    ASSERT_TRUE(top.property->treeWalkStart(top, chain, 3, PropertyBase::SetFromVariant, &written));
    EXPECT_EQ(recent->children.get(0)->shortcutText.view(), "Ctrl+Shift+1");
    int size = 0;
    // Without the shortcut at its front the chain ends at the list inside Recent, so the size is
    // that of One and Two.
    const PropertyContext sizeChain[] = {subsub, sub};
    ASSERT_TRUE(top.property->treeWalkStart(top, sizeChain, 2, PropertyBase::ArraySize, &size));
    EXPECT_EQ(size, 2);

    // An added sub-item knows its owner; the source hears nothing of it.
    ASSERT_TRUE(sub.property->addArrayItem(sub));
    ASSERT_EQ(file->children.getCount(), 3);
    EXPECT_EQ(file->children.get(2)->parent, file);
    // The top level still counts File and Quit only.
    EXPECT_EQ(button->getItems().getNumChildren(button->getItems().getRootIndex()), 2);
}

TEST_F(ItemsPropertyTest, MenuItemImageAndWidgetSurviveWrites) {
    auto* button = load<ZRMenuButton>("ZRMenuButton\n\titems\n\t\titem\n\t\t\ttext Open\n");
    ASSERT_NE(button, nullptr);
    MenuItem* open = button->getItems().getRootItem().children.get(0);
    ASSERT_TRUE(writeMember(button, 0, "image", ZRValue(qk::ImmutableString("folder"))));
    ASSERT_TRUE(writeMember(button, 0, "widget", ZRValue(qk::ImmutableString("ZRLabel"))));
    // Only a non-zero id is required, as the test does not depend on which id the name "folder"
    // receives.
    EXPECT_NE(open->image, 0u);
    EXPECT_EQ(open->widgetResource.view(), "ZRLabel");
    ZRValue number;
    // A number is accepted for a text member and stored in its written form, so 42 becomes "42".
    number.setInt(42);
    ASSERT_TRUE(writeMember(button, 0, "shortcut", number));
    EXPECT_EQ(open->shortcutText.view(), "42");
    // The member exists, as the earlier write to it succeeded, so false here means that the
    // property itself refused an empty variant.
    EXPECT_FALSE(writeMember(button, 0, "widget", ZRValue()));

    // A whole-item write copies the row's data but neither its image nor its
    // row widget; a read gives neither.
    const ZRID image = open->image;
    const PropertyContext items = itemsAt(button, 0);
    // The cast is unchecked and fits because the elements of a menu button's list are MenuItem
    // objects; the combo box's members belong to StringItem.
    const auto* list = static_cast<const PropertyT<MenuItem>*>(items.property);
    // The item passed in was given neither image nor widget. Had the write copied those fields
    // too, the row would have lost both.
    list->setValueT(items, MenuItem(qk::ImmutableString("Save"), makeZRID("save"), 0));
    EXPECT_EQ(open->string.view(), "Save");
    EXPECT_EQ(open->image, image);
    EXPECT_EQ(open->widgetResource.view(), "ZRLabel");
    const std::optional<MenuItem> copy = list->getValueT(items, false);
    // The read gives an optional, which must hold a value before the checks below may dereference
    // it.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->image, 0u);
    EXPECT_TRUE(copy->widgetResource.empty());
}

TEST_F(ItemsPropertyTest, SerializedItemsInflateIntoTheSameTree) {
    auto* button = load<ZRMenuButton>(kNestedMenu);
    ASSERT_NE(button, nullptr);
    // Builds the class node and the "items" node by hand and serializes just that one property, so
    // nothing else set on the button appears in the text.
    const auto serialize = [](ZRMenuButton* from) {
        ZRNode widget;
        widget.setName("ZRMenuButton");
        ZRNode* items = ZRNode::create("items");
        widget.addChild(items);
        PropertySerializer serializer(qk::DimensionConverter{96, 96});
        serializer.setNodeValueRecursive(items, itemsAt(from, 0));
        return PropertySerializer::serializeNodeTree(&widget).toString();
    };
    // The text has to be taken now, because the second load deletes button.
    const std::string written = serialize(button);
    auto* again = load<ZRMenuButton>(written);
    ASSERT_NE(again, nullptr);
    // The comparison is between two serialized texts and not with the literal that was loaded
    // first, so the serializer is free to lay out its output differently from that literal.
    EXPECT_EQ(serialize(again), written);
    MenuItem* recent = again->getItems().getRootItem().children.get(0)->children.get(0);
    ASSERT_EQ(recent->children.getCount(), 2);
    EXPECT_EQ(recent->children.get(0)->shortcutText.view(), "Ctrl+1");
    EXPECT_TRUE(recent->children.get(1)->isDisabled());
    // Five tabs are the depth of the submenu inside Recent: items at one, item at two, submenu at
    // three, item at four, submenu at five.
    EXPECT_NE(written.find("\t\t\t\t\tsubmenu\n"), std::string::npos) << written;
}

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
    // The text has five nodes under items but only four are named item; the fifth gives no row.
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
    // The separator counts as an element like the others, so the size is 4 and not 3.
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
    // Rows count from 0, so value 1 is Banana. It can be selected only if both rows are in place
    // when the value is applied.
    EXPECT_EQ(combo->getValue(), 1);
    EXPECT_EQ(combo->getText().view(), "Banana");
    const PropertyContext items = itemsAt(combo, 0);
    EXPECT_EQ(items.property->displayName.view(), "Items");
    EXPECT_EQ(items.property->description.view(), "List items.");
}

TEST_F(ItemsPropertyTest, ComboBoxValueIsClampedToItsRowsAndMaxWidthReadsEmptyUnset) {
    auto* combo = load<ZRComboBox>("ZRComboBox\n\titems\n\t\titem\n\t\t\ttext A\n\t\titem\n\t\t\ttext B\n");
    ASSERT_NE(combo, nullptr);
    // The limits are asked for with this context because they depend on the rows of this one combo
    // box: two rows give 0 to 1.
    const PropertyContext value = pathOf(combo, {{"value", 0}});
    const PropertyMetadata metadata = value.getMetadata();
    EXPECT_EQ(metadata.getClampMin<int>(value), 0);
    EXPECT_EQ(metadata.getClampMax<int>(value), 1);
    EXPECT_EQ(ZRComboBox::staticTypeProperties().valueKind, WidgetTypeProperties::Index);

    const PropertyContext width = pathOf(combo, {{"menu-max-width", 0}});
    EXPECT_TRUE(width.property->isValueEmpty(width)) << "-1 is the global default";
    EXPECT_EQ(width.property->getString(width, false).toString(), "");
    // Zero is a width that was set, so it must read back as "0". Only the unset state reads as
    // empty text.
    ZRValue zero;
    zero.setInt(0);
    ASSERT_TRUE(width.property->setFromVariant(width, zero));
    EXPECT_EQ(width.property->getString(width, false).toString(), "0");
}

TEST_F(ItemsPropertyTest, ComboBoxEditsGoThroughTheSourceSoTheSelectionFollows) {
    auto* combo = load<ZRComboBox>("ZRComboBox\n");
    ASSERT_NE(combo, nullptr);
    // Made while the list is still empty and used throughout the test: it names the property and
    // an index, so it also serves after the list has grown.
    const PropertyContext items = itemsAt(combo, 0);
    // Appending to an empty list keeps "no selection": the viewer must hear
    // of each insertion.
    ASSERT_TRUE(items.property->addArrayItem(items));
    ASSERT_TRUE(items.property->addArrayItem(items));
    EXPECT_EQ(items.property->arraySize(items), 2);
    // Growing from nothing must not select row 0 by itself; -1 stands for no selection.
    EXPECT_EQ(combo->getValue(), -1);

    ASSERT_TRUE(writeMember(combo, 0, "text", ZRValue(qk::ImmutableString("Red"))));
    ASSERT_TRUE(writeMember(combo, 1, "text", ZRValue(qk::ImmutableString("Green"))));
    // The selection is made after both rows have their texts, so the box shows the text of row 1
    // at once.
    combo->setValue(1);
    EXPECT_EQ(combo->getText().view(), "Green");
    // Renaming the selected row renames what the box shows.
    ASSERT_TRUE(writeMember(combo, 1, "text", ZRValue(qk::ImmutableString("Lime"))));
    EXPECT_EQ(combo->getText().view(), "Lime");
    // The new text must be found in the source as well as in the box, so that the two cannot drift
    // apart.
    EXPECT_EQ(combo->getItems().getString(1).view(), "Lime");

    // A row that does not exist is not made by writing to it.
    writeMember(combo, 5, "text", ZRValue(qk::ImmutableString("Blue")));
    EXPECT_EQ(items.property->arraySize(items), 2);
    EXPECT_EQ(combo->getItems().getString(0).view(), "Red");
}

} // namespace
} // namespace zr::test
