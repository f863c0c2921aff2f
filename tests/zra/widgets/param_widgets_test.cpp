/*
 * Takes the knob, check box and combo box from resource text to bound parameters and back.
 * Inflating text resolves a keyword to a parameter id on the widget; bindParamWidgets then walks
 * the tree and fills the binder's slots, which hold parameter indices. Ids and indices are
 * different numbers, and the instrument's index is its id minus one. Later tests follow a menu
 * choice into the stored value and check registration, the reflected property and the class
 * chains.
 */
#include "binder_fixture.h"
#include "zr/model/menu_item.h"
#include "zr/resource/property/property_base.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_registry.h"
#include "zra/widgets/param_check_box.h"
#include "zra/widgets/param_combo_box.h"
#include "zra/widgets/param_knob.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

using ParamWidgets = BinderFixture;

TEST_F(ParamWidgets, KeywordsFromResourcesBecomeIdsAndBindingsToIndices) {
    struct Case {
        const char* text;
        long long id;
        int index; // -1: left unbound
    };
    // "filter-range" has id 12 and so index 11. A misspelled, upper-case or absent keyword gives
    // the same -1 as "none": the widget is still made, but binding passes it over.
    const Case cases[] = {
        {"ParamKnob\n\tparam filter-range\n", 12, 11},
        {"ParamCheckBox\n\tparam vibrato-1\n", 20, 19},
        {"ParamComboBox\n\tparam reg-1\n", 18, 17},
        {"ParamKnob\n\tparam none\n", -1, -1},
        {"ParamKnob\n\tparam filter-rangee\n", -1, -1},
        {"ParamKnob\n\tparam FILTER-RANGE\n", -1, -1},
        {"ParamCheckBox\n", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Slots hold pointers to the widgets, so they are emptied before the widgets are deleted.
        // This also gives each case an empty list to count from.
        binder.unbindAll();
        panel->deleteAllChildren();
        const std::vector<zr::ZRWidget*> made = inflate(c.text);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(paramIdOf(made[0]), c.id);
        bindParamWidgets(panel, contextForBinding());
        if (c.index < 0) {
            EXPECT_TRUE(binder.getSlots().empty());
            continue;
        }
        ASSERT_EQ(binder.getSlots().size(), 1u);
        EXPECT_EQ(binder.getSlots()[0]->widget, made[0]);
        EXPECT_EQ(binder.getSlots()[0]->index, uint32_t(c.index));
    }
}

TEST_F(ParamWidgets, BindingWalksTheWholeTreeButNotItsRoot) {
    // Tabs set the nesting: the tune-1 knob holds the tune-2 knob, which holds the power check
    // box. The result lists top-level widgets only, so three widgets give a size of one.
    const std::vector<zr::ZRWidget*> made =
        inflate("ParamKnob\n\tparam tune-1\n\tParamKnob\n\t\tparam tune-2\n\t\tParamCheckBox\n\t\t\tparam power\n");
    ASSERT_EQ(made.size(), 1u);
    bindParamWidgets(made[0], contextForBinding());
    ASSERT_EQ(binder.getSlots().size(), 2u) << "the root knob (tune-1) is not examined";
    EXPECT_EQ(binder.getSlots()[0]->index, indexOf("tune-2")) << "depth first, parents before children";
    EXPECT_EQ(binder.getSlots()[1]->index, indexOf("power"));
}

TEST_F(ParamWidgets, ComboBoxListsTheStepsAndAChoiceIsOneEdit) {
    auto* box = place(new ParamComboBox(), {20, 20, 120, 24});
    const unsigned reg = indexOf("reg-1");
    binder.bind(box, reg);
    ASSERT_EQ(box->itemCount(), 5) << "range 0..4 in 4 steps";
    // Both ends of the range are items, so 4 steps make 5 of them, each (4 - 0) / 4 = 1 apart.
    EXPECT_EQ(box->step, 1.0f);
    EXPECT_EQ(box->minimum, 0.0f);
    char expected[128];
    instance.params.formatValue(reg, stored(reg), expected, sizeof(expected));
    EXPECT_EQ(box->getText().view(), expected) << "the label shows the current value";
    // Called for its effect alone: together with the zeroed counter it sets a starting point, so
    // that what is read after the choice comes from the choice and not from binding.
    edits();
    changes = 0;

    press(centreOf(box));
    release(centreOf(box));
    zr::ZRMenuWindow* menu = menuFor(box);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNumItems(), 5);
    // Row 2 stands for minimum + 2 * step = 0 + 2 * 1 = 2, the value expected in the widget and in
    // the instance.
    chooseRow(menu, 2);
    EXPECT_EQ(box->getValueDouble(), 2.0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stored(reg), 2.0f);
    const std::string r = std::to_string(reg);
    const std::vector<std::string> seen = edits();
    ASSERT_FALSE(seen.empty());
    // The "e" entry has to be the last one, so the "v" entry carrying the value 2, looked for
    // anywhere in the log, must come before it.
    EXPECT_EQ(seen.back(), "e" + r);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "v" + r + "=2"), seen.end());
    instance.params.formatValue(reg, 2.0f, expected, sizeof(expected));
    EXPECT_EQ(box->getText().view(), expected);
}

TEST_F(ParamWidgets, ComboBoxShowsHostValuesWithoutAChange) {
    auto* box = place(new ParamComboBox(), {20, 20, 120, 24});
    const unsigned reg = indexOf("reg-2");
    binder.bind(box, reg);
    changes = 0;
    // A value set by code updates the number and the label but reports nothing. If it counted as a
    // change, a value coming from the host would be sent back to it as an edit by the user.
    box->setValueDouble(3.0);
    EXPECT_EQ(box->getValueDouble(), 3.0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(edits().empty());
    char expected[128];
    instance.params.formatValue(reg, 3.0f, expected, sizeof(expected));
    EXPECT_EQ(box->getText().view(), expected);
}

TEST_F(ParamWidgets, ComboBoxKeepsItemsOfItsOwnAndStepLessParametersGetOne) {
    auto* own = place(new ParamComboBox(), {20, 20, 120, 24});
    // The items are added before bind, since an empty menu would be filled with the parameter's
    // steps. "High" goes into the submenu, so the top level holds two entries, "Low" and "More".
    own->addItem(qk::ImmutableString("Low"), 0);
    zr::MenuItemSource* more = own->addSubmenu(qk::ImmutableString("More"));
    own->addItem(qk::ImmutableString("High"), 4, more);
    binder.bind(own, indexOf("reg-3"));
    EXPECT_EQ(own->itemCount(), 2) << "configure adds step items only to an empty menu";

    auto* smooth = place(new ParamComboBox(), {20, 60, 120, 24});
    binder.bind(smooth, indexOf("tune-1"));
    EXPECT_EQ(smooth->itemCount(), 1) << "a parameter without steps lists its minimum";
    EXPECT_EQ(smooth->step, 1.0f);
}

TEST_F(ParamWidgets, RegisteringTwiceRegistersEachClassOnce) {
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    registerParamWidgets();
    // Counted after a first call, so the test holds whether or not the classes were registered
    // before it started.
    const size_t count = registry.getEntries().size();
    registerParamWidgets();
    EXPECT_EQ(registry.getEntries().size(), count);
    struct Case {
        const char* name;
        uint32_t kind;
    };
    const Case cases[] = {{"ParamKnob", zr::ZRValue::Double},
                          {"ParamCheckBox", zr::ZRValue::Bool},
                          {"ParamComboBox", zr::ZRValue::Double}};
    for (const Case& c : cases) {
        const zr::WidgetRegistryEntry* entry = registry.getEntry(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->valueKind, c.kind) << c.name;
        // The factory returns a raw pointer that the caller owns; the unique_ptr deletes the
        // widget at the end of each round.
        std::unique_ptr<zr::ZRWidget> made(entry->factory());
        EXPECT_EQ(paramIdOf(made.get()), -1) << c.name << " starts with no parameter";
    }
}

// The reflected "param" property reads and writes keywords of the current
// descriptor, as a resource editor or the serializer would use it.
template <class W> void checkParamProperty(const char* owner) {
    SCOPED_TRACE(owner);
    W widget;
    // ownProps is the list that belongs to W itself, which is why the property found in it must
    // name W as its owner.
    const zr::PropertyList& props = W::staticTypeProperties().ownProps;
    const int at = props.findByKeyword("param");
    ASSERT_GE(at, 0);
    const zr::PropertyBase* param = props.get(at);
    EXPECT_EQ(param->displayName.view(), "Parameter");
    EXPECT_EQ(param->description.view(), "The plugin parameter bound to this widget.");
    EXPECT_EQ(param->ownerClassName.view(), owner);
    EXPECT_GE(W::staticTypeProperties().ownProps.count(), 2) << "the base class's properties come first";
    const zr::PropertyContext ctx(static_cast<zr::ZRWidget*>(&widget), param, 0);
    zr::ZRValue keyword;
    keyword.setString(qk::ImmutableString("tune-2"));
    // The keyword is turned into its id before it is stored: "tune-2" is parameter 2 of the
    // instrument, so the caller must have that descriptor in scope.
    EXPECT_TRUE(param->setFromVariant(ctx, keyword));
    EXPECT_EQ(widget.paramId, 2);
    qk::ImmutableString text;
    param->getString(ctx, text, false);
    EXPECT_EQ(text.view(), "tune-2");
    keyword.setString(qk::ImmutableString("no-such-parameter"));
    EXPECT_FALSE(param->setFromVariant(ctx, keyword));
    zr::ZRValue number;
    number.setInt(999);
    EXPECT_FALSE(param->setFromVariant(ctx, number)) << "ids outside the table are refused";
    // Still the id set from "tune-2": neither the unknown keyword nor the number out of range may
    // touch the field when it is refused.
    EXPECT_EQ(widget.paramId, 2);
}

TEST_F(ParamWidgets, TheParamPropertySpeaksKeywords) {
    ScopedParamDescriptor scope(instance.descriptor);
    checkParamProperty<ParamKnob>("ParamKnob");
    checkParamProperty<ParamCheckBox>("ParamCheckBox");
    checkParamProperty<ParamComboBox>("ParamComboBox");
}

TEST_F(ParamWidgets, ClassChainsAndCssTypes) {
    ParamKnob knob;
    ParamCheckBox check;
    ParamComboBox combo;
    EXPECT_EQ(knob.typeLevel(), 3);
    // The check box lies one class deeper than the other two. It also reports the CSS type of
    // ZRCheckBox, so style rules written for that type match it, whereas the combo box goes by its
    // own name.
    EXPECT_EQ(check.typeLevel(), 4);
    EXPECT_EQ(combo.typeLevel(), 3);
    EXPECT_EQ(check.cssTypeName(), "ZRCheckBox");
    EXPECT_EQ(combo.cssTypeName(), "ParamComboBox");
    EXPECT_FALSE(combo.isFocusable());
    EXPECT_EQ(combo.getSyncType(), zr::ZRValue::Double);
}

} // namespace
} // namespace zra::test
