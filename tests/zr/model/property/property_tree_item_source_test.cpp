/*
 * Checks the rows that the property tree source builds from property lists, and what happens when
 * values are written or the target changes. Most tests show a list for one prepared target in some
 * grouping mode and compare the text dump, in which a row's flags follow in hex. The later tests
 * write through row nodes, listen to the source's signal, or swap, delete and redirect the target,
 * and then look at the object itself or at the viewer's log.
 */
#include "property_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Lines = std::vector<std::string>;

class PropertyTreeRows : public PropertyTreeFixture {
protected:
    void SetUp() override {
        PropertyTreeFixture::SetUp();
        target.count = 3;
        target.on = true;
        // Setting one of two bits gives the edges rows a set flag, a clear flag and a partly
        // covered combination in a single dump.
        target.edges = Edges::Top;
        target.sizes = {5, 7};
    }
    // The derived class, so the hierarchy has a level of its own above Panel, even when a list
    // holds no property for it.
    FancyPanel target;
};

TEST_F(PropertyTreeRows, FlatModeListsEveryPropertyWithItsChildren) {
    show(props.fancy, target, GroupBy::Flat);
    // The clear flag bottom has no value rather than false. Both reads true although just Top is
    // set, as 3 & 1 is not zero. Frame and sizes have no value text of their own; their children
    // carry the values.
    EXPECT_EQ(dumpRows(source), (Lines{
                                    "count=3",
                                    "on=true",
                                    "tone=warm",
                                    "edges=top",
                                    "  none",
                                    "  top=true",
                                    "  bottom",
                                    "  both=true",
                                    "  inner 0x40",
                                    "frame",
                                    "  x=0",
                                    "  y=0",
                                    "  w=0",
                                    "  h=0",
                                    "sizes",
                                    "  item [0]=5",
                                    "  item [1]=7",
                                    "ratio=0",
                                }));
}

TEST_F(PropertyTreeRows, KindAndClassColumns) {
    const PropertyTreeItemSource::ColumnKind all[] = {
        PropertyTreeItemSource::ColumnKind::Name, PropertyTreeItemSource::ColumnKind::Value,
        PropertyTreeItemSource::ColumnKind::Kind, PropertyTreeItemSource::ColumnKind::TargetClass};
    // The order given here fixes the column numbers used below: 2 is the kind and 3 the declaring
    // class.
    source.setColumns(all);
    show(props.fancy, target, GroupBy::Flat);
    struct Case {
        const char* row;
        const char* kind;
        const char* owner;
    };
    // A member such as x reports the struct that declares it, while an array item reports the
    // class that owns the array.
    const Case cases[] = {
        {"count", "Int", "Panel"},       {"on", "Bool", "Panel"},      {"tone", "Enum", "Panel"},
        {"edges", "Flags", "Panel"},     {"frame", "Multi", "Panel"},  {"x", "Int", "qk::Rect"},
        {"sizes", "[] Int ", "Panel"},   {"item [1]", "Int", "Panel"}, {"ratio", "Float", "FancyPanel"},
    };
    for (const Case& c : cases) {
        const ItemIndex i = find(c.row);
        ASSERT_TRUE(i.isValid()) << c.row;
        EXPECT_EQ(source.getString(i, 2).view(), c.kind) << c.row;
        EXPECT_EQ(source.getString(i, 3).view(), c.owner) << c.row;
    }
    ASSERT_EQ(source.getNumColumns(), 4);
    ColumnParameters value;
    source.getColumnParams(1, value);
    EXPECT_EQ(value.name.view(), "Value");
    EXPECT_TRUE(value.getExpand());
    ColumnParameters owner;
    source.getColumnParams(3, owner);
    EXPECT_EQ(owner.name.view(), "Target Class");
    EXPECT_FALSE(owner.getExpand());
}

TEST_F(PropertyTreeRows, ClassHierarchyGroupsMostDerivedFirstWithEmptyClassesDisabled) {
    show(props.fancy, target, GroupBy::ClassHierarchy);
    const Lines rows = dumpRows(source);
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "FancyPanel 0x600");
    EXPECT_EQ(rows[1], "  ratio=0");
    EXPECT_EQ(rows[2], "Panel 0x600");
    EXPECT_EQ(rows[3], "  count=3");
    // TypedObject has no property in this list, so its group is an empty last row, with 0x20 added
    // to the 0x600 of the filled groups.
    EXPECT_EQ(rows.back(), "TypedObject 0x620");
}

TEST_F(PropertyTreeRows, PropertiesOfAClassOutsideTheHierarchyGetAGroupAfterIt) {
    // A copy, because props is shared and an added row would leak into other tests.
    PropertyList list = props.base;
    list.add(props.weight); // declared by "Holder"
    show(list, target, GroupBy::ClassHierarchy);
    const Lines rows = dumpRows(source);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], "Holder 0x600");
    EXPECT_EQ(rows.back(), "  weight");
    EXPECT_EQ(rows[0], "FancyPanel 0x620"); // no property of its own in this list
}

TEST_F(PropertyTreeRows, CategoryGroupsSortByCategoryKeepingListOrderInside) {
    show(props.fancy, target, GroupBy::Category);
    Lines groupsSeen;
    const ItemIndex root = source.getRootIndex();
    // Steps from sibling to sibling, so just the groups are collected and not the rows inside
    // them.
    for (ItemIndex i = source.getIndexFirstChild(root); i.isValid(); i = source.getIndexNext(i))
        groupsSeen.push_back(source.getString(i, 0).toString());
    // The empty name sorts first and holds edges, frame and sizes, which have no category.
    EXPECT_EQ(groupsSeen, (Lines{"", "Looks", "Numbers"}));
    const ItemIndex numbers = find("Numbers");
    EXPECT_EQ(source.getString(source.getIndexChild(0, numbers), 0).view(), "count");
    EXPECT_EQ(source.getString(source.getIndexChild(1, numbers), 0).view(), "ratio");
}

TEST_F(PropertyTreeRows, LentPropertiesLeadInFlatModeAndSitUnderParentWhenGrouped) {
    show(props.base, target, GroupBy::Flat, &props.lent);
    // A lent property reads nothing without the widget that lends it.
    EXPECT_EQ(dumpRows(source)[0], "weight");
    show(props.base, target, GroupBy::Category, &props.lent);
    const Lines rows = dumpRows(source);
    // Lent rows get a group named Parent ahead of the category groups, although weight has no
    // category.
    EXPECT_EQ(rows[0], "Parent 0x600");
    EXPECT_EQ(rows[1], "  weight");
}

TEST_F(PropertyTreeRows, EmptyOwnListShowsOnlyTheLentRows) {
    PropertyList none;
    show(none, target, GroupBy::Flat, &props.lent);
    EXPECT_EQ(dumpRows(source), (Lines{"weight"}));
    // Nothing is handed over again here: the source regroups from the lists it was given by
    // show().
    source.setGroupBy(GroupBy::Category);
    EXPECT_EQ(dumpRows(source), (Lines{"Parent 0x600", "  weight"}));
}

TEST_F(PropertyTreeRows, UnpublishedAndHiddenHintRowsAreHidden) {
    auto hidden = makeProperty("count", &Panel::setCount, &Panel::getCount, "Panel");
    // The hint alone hides the row; published is left untouched on this one.
    hidden.hints = 0x80;
    auto unpublished = makeProperty("count", &Panel::setCount, &Panel::getCount, "Panel");
    unpublished.published = false;
    auto byCallback = makeProperty("count", &Panel::setCount, &Panel::getCount, "Panel");
    byCallback.published = false;
    // The callback outranks the published flag, which is false here, so this row comes out without
    // 0x40.
    byCallback.publishedCallback = [](const PropertyContext&) { return true; };
    PropertyList list;
    list.add(hidden);
    list.add(unpublished);
    list.add(byCallback);
    show(list, target, GroupBy::Flat);
    // Hidden rows stay in the tree with their values and differ just by the 0x40 flag. The equal
    // names are harmless because the whole dump is compared.
    EXPECT_EQ(dumpRows(source), (Lines{"count=3 0x40", "count=3 0x40", "count=3"}));
}

TEST_F(PropertyTreeRows, ChangingTheModeWhileNothingIsShownOnlyStoresIt) {
    source.setGroupBy(GroupBy::Category);
    // With no list set there are no rows to rebuild, so the viewer must hear nothing.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(source.getGroupBy(), GroupBy::Category);
    show(props.base, target, GroupBy::Category);
    // The first group has an empty name, so its line is just the space and the flags.
    EXPECT_EQ(dumpRows(source)[0], " 0x600");
}

TEST_F(PropertyTreeRows, InvalidIndexesGiveNothing) {
    show(props.base, target, GroupBy::Flat);
    // Carries the source's address but an id that no row here has, so the source must look the id
    // up before using it.
    const ItemIndex bad{0xFFFF, &source, 0, 0};
    EXPECT_EQ(source.getValue(bad, 0).getType(), ZRValue::Null);
    EXPECT_EQ(source.getFlags(bad), 0u);
    EXPECT_FALSE(source.getIndexNext(bad).isValid());
    // The base list makes six top rows in flat mode, so child 99 is out of range.
    EXPECT_FALSE(source.getIndexChild(99, source.getRootIndex()).isValid());
    EXPECT_FALSE(source.setVariantForNode(PropertyTreeNode(), ZRValue()));
}

TEST_F(PropertyTreeRows, ValuesWriteThroughRowsIncludingArrayItemsAndMembers) {
    show(props.base, target, GroupBy::Flat);
    ZRValue nine;
    nine.setInt(9);
    // Item 1 starts as 7 from SetUp; the write must reach the target's own vector.
    EXPECT_TRUE(source.setVariantForNode(nodeNamed("item [1]"), nine));
    EXPECT_EQ(target.sizes[1], 9);
    EXPECT_TRUE(source.setVariantForNode(nodeNamed("w"), nine));
    EXPECT_EQ(target.frame.w, 9);
    // Reads the row again, so a value cached before the write would be noticed.
    EXPECT_EQ(source.getString(find("w"), 1).view(), "9");
}

// Notes the calls that only the widget's own setters lead to.
class SetterWitness : public ZRWidget {
public:
    void onMoved(qk::Vec2T<int>) override { calls.push_back("moved"); }
    void onResized(qk::Vec2T<int> old) override {
        // Noted before the base handler runs, so a notification raised inside that handler would
        // be listed after this one.
        calls.push_back("resized");
        ZRWidget::onResized(old);
    }
    void onPaddingRectChanged(const qk::RectT<int>& old) override {
        calls.push_back("padding");
        ZRWidget::onPaddingRectChanged(old);
    }
    std::vector<std::string> calls;
};

// The widget lends these values by const reference: an editor's write must
// reach the widget through its setter, which compares with the old value
// and tells the widget. Written in place, the setter would see no change.
TEST_F(PropertyTreeRows, MembersOfConstOwnersGoThroughTheWidgetsSetter) {
    struct Case {
        const char* owner;
        const char* member;
        int value;
        const char* call;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        int (*read)(const ZRWidget&);
    };
    const Case cases[] = {
        {"Rect", "x", 7, "moved", [](const ZRWidget& w) { return w.getRect().x; }},
        {"Rect", "w", 40, "resized", [](const ZRWidget& w) { return w.getRect().w; }},
        {"Padding", "top", 3, "padding", [](const ZRWidget& w) { return int(w.getPadding().top); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + ">" + c.member);
        SetterWitness widget;
        widget.setRect({0, 0, 20, 10});
        // Setting the start rectangle triggers the same handlers, so those notes are dropped
        // before the write under test.
        widget.calls.clear();
        source.setPropertyListOfWidget(&widget, GroupBy::Flat);
        const ItemIndex owner = find(c.owner);
        ItemIndex member = ItemIndex::kInvalidIndex;
        // Searches the owner's children instead of using find(), which would return the first row
        // of that name anywhere in the tree.
        for (int i = 0; i < source.getNumChildren(owner); ++i) {
            const ItemIndex child = source.getIndexChild(i, owner);
            if (source.getString(child, 0).view() == c.member) member = child;
        }
        ASSERT_TRUE(member.isValid());
        const PropertyBase* property = source.nodeOf(member).data().context.property;
        // Reading may use the member's address directly, but writing may not, which forces the
        // write through the owner's setter.
        EXPECT_TRUE(property->directRead);
        EXPECT_FALSE(property->directWrite);
        ZRValue value;
        value.setInt(c.value);
        EXPECT_TRUE(source.setVariantForNode(source.nodeOf(member), value));
        EXPECT_EQ(c.read(widget), c.value);
        // Exactly one note: a write that skipped the setter would leave the list empty, and a
        // second notification would make it longer.
        EXPECT_EQ(widget.calls, (Lines{c.call}));
        // Detaches the source while the widget is still alive; the widget is destroyed at the end
        // of this pass.
        source.setPropertyListOfWidget(nullptr, GroupBy::Flat);
    }
}

TEST_F(PropertyTreeRows, EditorWritesNotifyTheRowsAboveAndEmitTheSignal) {
    show(props.base, target, GroupBy::Category);
    std::vector<bool> flags;
    struct Listener {
        std::vector<bool>* flags;
        void onSet(PropertyTreeNode, bool intermediate) { flags->push_back(intermediate); }
    } listener{&flags};
    qk::Slot<PropertyTreeNode, bool> slot;
    slot.setCallback(&listener, &Listener::onSet);
    slot.connect(source.valueSet);
    log.clear();
    // Only reports that an editor has written, so no value needs to change. The flag tells a write
    // during editing from the final one and must reach the listener unaltered.
    source.editorHasSetPropertyValue(nodeNamed("x"), true);
    source.editorHasSetPropertyValue(nodeNamed("x"), false);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    // x, frame and the group row above it, for each write.
    EXPECT_EQ(log, (Lines(6, "v:data")));
}

TEST_F(PropertyTreeRows, TheTargetWidgetDyingEmptiesTheSource) {
    // On the heap, so that the test can end its life while the source still shows it.
    auto* widget = new ZRWidget();
    source.setPropertyListOfWidget(widget, GroupBy::Flat);
    EXPECT_FALSE(dumpRows(source).empty());
    log.clear();
    delete widget;
    EXPECT_TRUE(dumpRows(source).empty());
    // A single reset, with no removals row by row.
    EXPECT_EQ(log, (Lines{"v:beforeReset", "v:afterReset"}));
    EXPECT_EQ(source.getOwnList(), nullptr);
}

// Sends every target switch through a full reset.
class FilteredSource : public PropertyTreeItemSource {
public:
    bool vendFiltered() override { return true; }
};

TEST_F(PropertyTreeRows, AResolvedTargetServesItsProperties) {
    FancyPanel other;
    other.count = 77;
    struct Resolve {
        static void* to(const PropertyBase* p, void* data) {
            // The data pointer must be cast back to FancyPanel*, the type it was passed as, before
            // going up to TypedObject*. Returning null leaves the property to the root target.
            return p->keyword.view() == "count" ? static_cast<TypedObject*>(static_cast<FancyPanel*>(data)) : nullptr;
        }
    };
    source.setTargetResolver(&Resolve::to, &other);
    show(props.base, target, GroupBy::Flat);
    // The resolver's object holds 77 and the root target holds 3, so the text shows which one was
    // read.
    EXPECT_EQ(source.getString(find("count"), 1).view(), "77");
    EXPECT_EQ(source.getString(find("on"), 1).view(), "true"); // the root target's
}

TEST_F(PropertyTreeRows, AFilteredSourceResetsOnEverySwitch) {
    FilteredSource filtered;
    std::vector<std::string> calls;
    RecordingViewer watcher("f", &calls);
    watcher.setSource(&filtered, nullptr);
    FancyPanel second;
    filtered.setPropertyList(&props.base, contextOf(target), GroupBy::Flat);
    calls.clear();
    // Same list, mode and class: an unfiltered source would keep its rows here, as the partial
    // update tests check.
    filtered.setPropertyList(&props.base, contextOf(second), GroupBy::Flat);
    EXPECT_EQ(calls, (Lines{"f:beforeReset", "f:afterReset"}));
    watcher.setSource(nullptr, nullptr);
}

} // namespace
} // namespace zr::test
