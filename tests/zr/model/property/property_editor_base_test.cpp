/*
 * Pins down the contract between a property editor, the tree source that creates it and the object
 * it edits. Typically a test shows a property list for a Panel, takes the editor from the Value
 * cell of a row, then changes the Panel or the control and compares the two. Asking for the cell
 * again with the old widget is what triggers a refresh. The fixture counts final and intermediate
 * writes through the source's value-set signal, so a write that should not happen shows up as a
 * number.
 */
#include "property_editor_fixture.h"
#include "zr/model/property/property_editor_choice.h"
#include "zr/model/property/property_editor_text.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Counts the calls the protocol makes.
class CountingEditor : public PropertyEditorMappedBaseT<int> {
    ZR_TYPED_OBJECT(CountingEditor, PropertyEditorMappedBaseT<int>)

public:
    static constexpr PropertyKind kEditedKind = PropertyKind::Int;
    static constexpr bool kEditsFlagItems = false;
    void onPropertyAssigned() override { ++assigned; }
    void updateFromProperty() override { ++updated; }
    int assigned = 0;
    int updated = 0;
};

class PropertyEditorProtocol : public PropertyEditorFixture {};

TEST_F(PropertyEditorProtocol, AssignmentRunsOnlyWhenSomethingChanged) {
    source->getEditorDb().registerEditorType<CountingEditor>(qk::ImmutableString("count"));
    show(props.base, target);
    auto* e = editor<CountingEditor>("count");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getPropertySource(), source.get());
    EXPECT_EQ(e->assigned, 1);
    EXPECT_EQ(e->updated, 1);
    const PropertyContext same = e->getRowContext();
    // Context and row number are both unchanged, so neither hook may run again and both counters
    // stay at 1.
    e->assignProperty(same, e->getRowNumber());
    EXPECT_EQ(e->assigned, 1);
    EXPECT_EQ(e->updated, 1);
    PropertyContext other = same;
    // The array index alone makes the context a different one, although target and property are
    // the same. That is enough for one more assignment and one more update.
    other.arrayIdx = 3;
    e->assignProperty(other, e->getRowNumber());
    EXPECT_EQ(e->assigned, 2);
    EXPECT_EQ(e->updated, 2);
}

TEST_F(PropertyEditorProtocol, WritesGoToTheTargetAndReportFinalOrIntermediate) {
    source->getEditorDb().registerEditorType<CountingEditor>(qk::ImmutableString("count"));
    show(props.base, target);
    auto* e = editor<CountingEditor>("count");
    e->setPropertyValue(4, true);
    e->setPropertyValue(5, false);
    EXPECT_EQ(target.count, 5);
    EXPECT_EQ(intermediateWrites, 1);
    EXPECT_EQ(finalWrites, 1);
    EXPECT_TRUE(e->hasSetValue());
    EXPECT_FALSE(e->isBusy()); // restored after the write
    EXPECT_EQ(e->getPropertyValue(false), std::optional<int>(5));
}

TEST_F(PropertyEditorProtocol, WithoutTargetNothingIsReadOrWritten) {
    CountingEditor loose;
    // The editor gets a source but no row context, so it has no target: a read gives an empty
    // optional and a write ends before the source signals anything.
    loose.setPropertySource(source.get());
    EXPECT_FALSE(loose.getPropertyValue(false));
    loose.setPropertyValue(3, false);
    EXPECT_EQ(finalWrites, 0);
    EXPECT_FALSE(loose.isEditing());
}

TEST_F(PropertyEditorProtocol, TypingInAFocusedEditorIsNotOverwrittenByARefresh) {
    auto title = makeProperty("title", &Panel::setTitle, &Panel::getTitle, "Panel");
    PropertyList list;
    list.add(title);
    show(list, target);
    auto* e = editor<PropertyEditorString>("title");
    ASSERT_NE(e, nullptr);
    ZREditField& field = e->getControl();
    prepare(field);
    focusOn(&field);
    // Never written: refreshed even with focus.
    target.title = qk::ImmutableString("outside");
    EXPECT_EQ(cell("title", e), e);
    EXPECT_EQ(field.getText().view(), "outside");

    field.setText(qk::ImmutableString(), CaretPosBegin);
    typeInto(field, "ab");
    EXPECT_EQ(target.title.view(), "ab");
    EXPECT_TRUE(e->isEditing());
    // The target now says "zz" while the typed text is "ab". Typing has begun and the focus is
    // still here, so the refresh below must leave the text alone.
    target.title = qk::ImmutableString("zz");
    cell("title", e);
    EXPECT_EQ(field.getText().view(), "ab");
    // Losing the focus ends the edit without putting "ab" back over the outside change, so the
    // next refresh shows "zz".
    focusOn(nullptr);
    EXPECT_FALSE(e->isEditing());
    cell("title", e);
    EXPECT_EQ(field.getText().view(), "zz");
}

TEST_F(PropertyEditorProtocol, RefreshingAControlFromCodeWritesNothing) {
    show(props.base, target);
    auto* box = editor<PropertyEditorBoolCheckbox>("on");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getControl().getValue(), 0);
    // Set behind the editor's back, so the refresh has to move the check box from 0 to 1 itself.
    // That change must not be taken for user input, or refreshing a row would write to the target.
    target.on = true;
    cell("on", box);
    EXPECT_EQ(box->getControl().getValue(), 1);
    EXPECT_EQ(finalWrites + intermediateWrites, 0);
    EXPECT_FALSE(box->hasSetValue());
}

TEST_F(PropertyEditorProtocol, FlagItemsReadAndWriteTheirKeywordsBits) {
    auto edges = makeProperty("edges", &Panel::setEdges, &Panel::getEdges, "Panel");
    edges.emptyValue = Edges::Inner; // reads as no value
    PropertyList list;
    list.add(edges);
    show(list, target);
    target.edges = Edges::Top;
    auto* none = editor<PropertyEditorFlagItemCheckbox>("none");
    auto* both = editor<PropertyEditorFlagItemCheckbox>("both");
    ASSERT_NE(none, nullptr);
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(none->getPropertyValueFlag()); // a zero keyword is set whenever there is a value
    // Top is only part of Both, and a keyword counts as set only when all its bits are.
    EXPECT_FALSE(both->getPropertyValueFlag());
    both->setPropertyValueFlag(true);
    EXPECT_EQ(target.edges, Edges::Both);
    both->setPropertyValueFlag(false);
    EXPECT_EQ(target.edges, Edges::None);
    target.edges = Edges::Inner;
    both->setPropertyValueFlag(true);
    EXPECT_EQ(target.edges, Edges::Inner); // no value: unchanged
    EXPECT_FALSE(none->getPropertyValueFlag());
}

TEST_F(PropertyEditorProtocol, AValueOutsideTheEnumerationHasNoIndex) {
    show(props.base, target);
    auto* e = editor<PropertyEditorEnumDropdown>("tone");
    ASSERT_NE(e, nullptr);
    target.tone = Tone::Cool;
    EXPECT_EQ(e->getPropertyValueEnumIndex(), 1);
    target.tone = Tone(7);
    EXPECT_EQ(e->getPropertyValueEnumIndex(), -1);
}

TEST_F(PropertyEditorProtocol, EditorsAreReusedForTheSamePropertyAndType) {
    show(props.base, target);
    ZRWidget* first = cell("count");
    EXPECT_EQ(cell("count", first), first);
    ZRWidget* other = cell("on", first); // another property: a new editor
    EXPECT_NE(other, first);
    EXPECT_NE(typedCast<PropertyEditorBoolCheckbox>(other), nullptr);
}

TEST_F(PropertyEditorProtocol, TypeQueriesSkipTheBoxLayout) {
    PropertyEditorEnumDropdown e;
    const char* names[8] = {};
    e.classNameList(names);
    ASSERT_EQ(e.typeLevel(), 5);
    EXPECT_STREQ(names[1], "ZRWidget");
    EXPECT_STREQ(names[2], "PropertyEditorBase");
    EXPECT_STREQ(names[3], "PropertyEditorMappedBaseT<MappedT>");
    EXPECT_STREQ(names[4], "PropertyEditorEnumBase");
    EXPECT_STREQ(names[5], "PropertyEditorEnumDropdown");
    PropertyEditorString s;
    EXPECT_EQ(s.typeLevel(), 4);
    // The class name is spelt with the template parameter, so it can't tell an int editor from a
    // bool one. The type id can, because it differs per instantiation.
    EXPECT_NE(PropertyEditorMappedBaseT<int>::staticTypeId(), PropertyEditorMappedBaseT<bool>::staticTypeId());
}

} // namespace
} // namespace zr::test
