/*
 * Drives the properties pane through its item source and checks what reaches the document's text,
 * the selected widgets and the grid's rows. SetUp loads a panel file and adds the pane, and a test
 * then selects widgets by path. row() finds a grid row by keyword, and edit() sets its value and
 * reports the change, in that order. Most checks compare the text around an edit, often with an
 * undo that must bring back the file's exact bytes. The last test works the pane's filter and
 * grouping controls through events.
 */
#include "pane_fixture.h"

#include "resource_editor/window_properties.h"
#include "zr/model/property/property_tree_item_source.h"
#include "zr/resource/property/property_base.h"
#include "zr/runtime/message_handler_private.h"

#include <algorithm>

namespace zr::test {
namespace {

ZRValue number(double v) {
    ZRValue out;
    out.setDouble(v);
    return out;
}

constexpr const char* kPanelFile = "fuzz/corpus/widget_inflate/window_panel.zr2";

// The properties pane over a resource file of the tree: edits made through
// the property grid land in the text.
class PropertiesPane : public PaneFixture {
protected:
    void SetUp() override {
        PaneFixture::SetUp();
        load(kPanelFile);
        pane = addPane(new WindowProperties(*doc));
        frames();
    }
    void TearDown() override {
        // The slot may still be connected to the document's valueChanged signal, and the base
        // TearDown destroys the document, so the slot lets go first.
        valueCounter.slot.disconnect();
        PaneFixture::TearDown();
    }

    // The grid's row of a top-level property, by keyword.
    PropertyTreeNode row(std::string_view keyword) {
        PropertyTree& tree = pane->getItemSource().getPropertyTree();
        // The lambda gets itself as an argument because it can't name itself while it is being
        // defined. It returns the first match, depth first, or kNone.
        const auto find = [&](auto& self, PropertyTree::Handle parent) -> PropertyTree::Handle {
            for (PropertyTree::Handle h = tree.firstChildOf(parent); h != PropertyTree::kNone;
                 h = tree.nextSiblingOf(h)) {
                const PropertyBase* p = tree.getData(h).context.property;
                // A group row is never the answer, even when its keyword matches, but the search
                // still goes down into it. That is how rows below a heading are found.
                if (p != nullptr && p->keyword == keyword && !tree.getData(h).isGroup()) return h;
                if (const PropertyTree::Handle inner = self(self, h); inner != PropertyTree::kNone) return inner;
            }
            return PropertyTree::kNone;
        };
        // When nothing matches, kNone goes into nodeOf; callers check isValid() on the result
        // before they use it.
        return pane->getItemSource().nodeOf(find(find, tree.getRoot()));
    }
    // What an editor does: write the row's value and report it.
    void edit(std::string_view keyword, const ZRValue& value, bool intermediate = false) {
        const PropertyTreeNode node = row(keyword);
        ASSERT_TRUE(node.isValid()) << keyword;
        // The value is set first and reported second, and the report tells whether the change is
        // intermediate. These assertions end only edit(), so a test carries on after a failure
        // here.
        ASSERT_TRUE(pane->getItemSource().setVariantForNode(node, value)) << keyword;
        pane->getItemSource().editorHasSetPropertyValue(node, intermediate);
    }
    void select(std::initializer_list<std::string_view> paths) {
        // The old selection goes first, so the paths given are the whole new selection; an empty
        // list leaves nothing selected.
        doc->clearSelectedWidgets(nullptr, false);
        for (std::string_view p : paths)
            doc->addSelectedWidget(widget(p), nullptr, true);
    }

    WindowProperties* pane = nullptr;
    LambdaSlot<ResEditWindowBase*> valueCounter;
};

TEST_F(PropertiesPane, ShowsThePrimarySelection) {
    select({"ZRWidget>ZRWindowPanel"});
    EXPECT_EQ(pane->getItemSource().getRootContext().target, widget("ZRWidget>ZRWindowPanel"));
    EXPECT_TRUE(row("text").isValid());
    doc->clearSelectedWidgets(nullptr, true);
    // With an empty selection the grid's root context has a null target, so code that reads the
    // target has to allow for null.
    EXPECT_EQ(pane->getItemSource().getRootContext().target, nullptr);
}

TEST_F(PropertiesPane, ChangingAValueRewritesExactlyItsLine) {
    constexpr const char* kControls = "fuzz/corpus/widget_inflate/controls.zr2";
    // Replaces the panel file that SetUp loaded; the pane stays attached to the same document.
    load(kControls);
    struct Case {
        const char* widget;
        const char* keyword;
        ZRValue value;
        const char* line;
    };
    ZRValue off;
    off.setBool(false);
    const Case cases[] = {
        {"ZRBoxLayout>ZRButton", "text", ZRValue(qk::ImmutableString("Cancel")), "11: \t\ttext OK | \t\ttext Cancel"},
        {"ZRBoxLayout>ZRLabel", "squeezable", off, "8: \t\tsqueezable true | \t\tsqueezable false"},
    };
    for (const Case& c : cases) {
        select({c.widget});
        const std::string before = text();
        edit(c.keyword, c.value);
        // A list with exactly one entry also proves that no other line changed and that no line
        // was added or removed.
        EXPECT_EQ(changedLines(before, text()), std::vector<std::string>{c.line}) << c.keyword;
        EXPECT_TRUE(doc->isModified());
        // Undo has to restore the file byte for byte. It also gives the next case an untouched
        // text to start from.
        doc->cmdUndo(nullptr);
        EXPECT_EQ(text(), fileText(kControls)) << c.keyword;
    }
}

TEST_F(PropertiesPane, NewPropertyAddsOneLine) {
    select({"ZRWidget>ZRWindowPanel>ZRWidget"});
    const std::string before = text();
    edit("opacity", number(0.25));
    const std::vector<std::string> after = split(text());
    // One line more than before means the property was added on a line of its own, with nothing
    // else inserted.
    ASSERT_EQ(after.size(), split(before).size() + 1) << text();
    // The selected widget's block ends the file, so the new line is the last one. Three tabs put
    // it one level below a widget that is itself two levels deep. Only the start of the line is
    // compared, which leaves open how the number is written.
    EXPECT_EQ(after.back().find("\t\t\topacity"), 0u) << text();
}

TEST_F(PropertiesPane, EditAppliesToEverySelectedWidgetInOneUndoStep) {
    // The inner widget is listed before the panel that holds it, so the selection is not in
    // document order.
    select({"ZRWidget", "ZRWidget>ZRWindowPanel>ZRWidget", "ZRWidget>ZRWindowPanel"});
    edit("opacity", number(0.5));
    const std::string written = text();
    for (std::string_view path : {"ZRWidget", "ZRWidget>ZRWindowPanel", "ZRWidget>ZRWindowPanel>ZRWidget"}) {
        ZRNode* n = node(path);
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n->getNode("opacity"), nullptr) << path << "\n" << written;
    }
    // A single undo has to take back all three writes. Were each write its own step, two of the
    // opacity lines would remain.
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), fileText(kPanelFile)) << "the three writes are one step";
}

TEST_F(PropertiesPane, IntermediateChangesShowButLeaveTheText) {
    select({"ZRWidget", "ZRWidget>ZRWindowPanel"});
    const std::string before = text();
    // The last argument marks the change as intermediate: the widgets take 0.75 at once, while the
    // text and the modified flag stay as they were.
    edit("opacity", number(0.75), true);
    EXPECT_EQ(text(), before);
    EXPECT_FLOAT_EQ(widget("ZRWidget")->getOpacity(), 0.75f) << "the other selected widget follows on screen";
    EXPECT_FALSE(doc->isModified());
}

TEST_F(PropertiesPane, ArrayElementsAndMissingPropertiesDoNotCarryOver) {
    doc->loadFromString("ZRWidget\n\tZRLabel\n\t\ttext t\n");
    ZRWidget* label = widget("ZRWidget>ZRLabel");
    ZRWidget* plain = widget("ZRWidget");
    const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(label);
    PropertyContext out;
    // A plain widget has no "squeezable".
    PropertyContext context = props.context.getChildContext(props.ownProps.getProp("squeezable"), 0);
    // Makes sure the label does have the property, so the refusal on the next line comes from the
    // plain widget.
    ASSERT_NE(context.property, nullptr);
    EXPECT_FALSE(WindowProperties::clonePropertyContextForWidget(context, plain, out));
    context = props.context.getChildContext(props.ownProps.getProp("opacity"), 0);
    ASSERT_TRUE(WindowProperties::clonePropertyContextForWidget(context, plain, out));
    // The clone keeps the property pointer and changes the target, which is what lets one edit be
    // repeated on another widget.
    EXPECT_EQ(out.target, plain);
    EXPECT_EQ(out.property, context.property);
    // Only the index differs from the context that was cloned successfully just above, so the
    // refusal is due to the index alone.
    context.arrayIdx = 1;
    EXPECT_FALSE(WindowProperties::clonePropertyContextForWidget(context, plain, out)) << "array elements stay";
    EXPECT_FALSE(WindowProperties::clonePropertyContextForWidget(context, nullptr, out));
}

TEST_F(PropertiesPane, GravityOfAFreeWidgetAlsoWritesItsRect) {
    // The rect is rewritten where it stands (a value change), never added.
    struct Case {
        const char* resource;
        int valueChanges;
    };
    // Neither label has a gravity line yet, so gravity is added, and an added property is not
    // counted as a value change. Under ZRWidget the existing rect is rewritten as well, which
    // makes 1; under ZRBoxLayout the rect is left alone, which makes 0.
    const Case cases[] = {
        {"ZRWidget\n\tZRLabel\n\t\ttext free\n\t\trect 1 2 30 40\n", 1},
        {"ZRBoxLayout\n\tZRLabel\n\t\ttext laid\n\t\trect 1 2 30 40\n", 0},
    };
    int valueChanges = 0;
    valueCounter.setCallback([&](ResEditWindowBase*) { ++valueChanges; });
    // Connected once for both cases, since loadFromString fills the same document and the signal
    // stays.
    valueCounter.connect(doc->valueChanged);
    for (const Case& c : cases) {
        doc->loadFromString(c.resource);
        // Goes by way of the root's first child because the outer widget's class differs between
        // the cases. Each load brings a new label, so it is looked up every time.
        ZRWidget* label = doc->getWidgetFromNode(doc->getRoot().getFirstChild()->getNode("ZRLabel"));
        ASSERT_NE(label, nullptr);
        select({});
        doc->setSelectedWidget(label, nullptr, true);
        // Reset after loading and selecting, so that only what the edit itself emits is counted.
        valueChanges = 0;
        edit("gravity", ZRValue(qk::ImmutableString("right")));
        ZRNode* labelNode = doc->getRoot().getFirstChild()->getNode("ZRLabel");
        EXPECT_NE(labelNode->getNode("gravity"), nullptr) << text();
        EXPECT_NE(labelNode->getNode("rect"), nullptr) << text();
        EXPECT_EQ(valueChanges, c.valueChanges) << c.resource;
    }
}

TEST_F(PropertiesPane, OwnEditsDoNotRebuildTheGrid) {
    select({"ZRWidget>ZRWindowPanel"});
    // The row is kept from before the edit and its handle compared afterwards, as the sign that
    // the grid still holds the same rows.
    const PropertyTreeNode before = row("text");
    edit("text", ZRValue(qk::ImmutableString("Again")));
    // The grid still shows the rows it had; another pane's change rebuilds.
    EXPECT_EQ(row("text").getHandle(), before.getHandle());
    EXPECT_EQ(pane->getItemSource().getRootContext().target, widget("ZRWidget>ZRWindowPanel"));
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

TEST_F(PropertiesPane, FlagRowsWriteTheirFlagsPropertyOnce) {
    doc->loadFromString("ZRWidget\n\tZRLabel\n\t\ttext free\n");
    doc->setSelectedWidget(widget("ZRWidget>ZRLabel"), nullptr, true);
    const PropertyTreeNode gravity = row("gravity");
    ASSERT_TRUE(gravity.isValid());
    PropertyTree& tree = pane->getItemSource().getPropertyTree();
    // The flag rows are children of the gravity row, and each one is marked with isFlagItem.
    PropertyTree::Handle flag = tree.firstChildOf(gravity.getHandle());
    ASSERT_NE(flag, PropertyTree::kNone) << "gravity shows one row per flag";
    ASSERT_TRUE(tree.getData(flag).isFlagItem);
    PropertySerializer::ContextChain chain;
    // The chain starts with one empty context for buildContextChain to fill. A flag row adds no
    // level of its own, so the size stays 1 and the entry names gravity itself; a write through
    // the flag row therefore goes to the gravity property.
    chain.push_back(PropertyContext());
    pane->getItemSource().buildContextChain(pane->getItemSource().nodeOf(flag), chain);
    ASSERT_EQ(chain.size(), 1u) << "the flags row above stands for the same property";
    EXPECT_EQ(chain[0].property, gravity.data().context.property);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// Every row's first column through the pane's filter, depth first.
std::vector<std::string> shownRows(ItemSource& source, const ItemIndex& parent) {
    std::vector<std::string> out;
    for (ItemIndex i = source.getIndexFirstChild(parent); i.isValid(); i = source.getIndexNext(i)) {
        // A row comes before its children. The indices belong to the source passed in, so with the
        // proxy only rows that pass the filter are listed.
        out.push_back(source.getString(i, 0).toString());
        for (const std::string& inner : shownRows(source, i))
            out.push_back(inner);
    }
    return out;
}

TEST_F(PropertiesPane, FilterAndGroupingFollowTheirControls) {
    select({"ZRWidget>ZRWindowPanel"});
    ProxySourceFilterSort& proxy = pane->getProxy();
    const auto has = [](const std::vector<std::string>& rows, const char* name) {
        return std::find(rows.begin(), rows.end(), name) != rows.end();
    };
    // Shows that "Rect" is there without a filter, so that its absence later can only come from
    // the filter text.
    ASSERT_TRUE(has(shownRows(proxy, proxy.getRootIndex()), "Rect"));

    ZRWidget* filter = pane->findWidget<ZRWidget>(makeZRID("filter"));
    ASSERT_NE(filter, nullptr);
    filter->setText(qk::ImmutableString("opaci"));
    // The Changed event is sent by hand after the text is set, to stand for a user's typing.
    WidgetEvent changed(EventType::Changed);
    filter->invokeEvent(changed);
    EXPECT_TRUE(has(shownRows(proxy, proxy.getRootIndex()), "Rect")) << "the filter waits a moment";
    // The filter is applied by a delayed message. The test's clock has to move on first, and
    // processMessages then delivers what has become due; no real time passes.
    backend.time += 1.0;
    MessageHandlerPrivate::current()->processMessages();
    const std::vector<std::string> narrowed = shownRows(proxy, proxy.getRootIndex());
    EXPECT_TRUE(has(narrowed, "Opacity"));
    EXPECT_FALSE(has(narrowed, "Rect"));

    ZRWidget* grouping = pane->findWidget<ZRWidget>(makeZRID("grouping"));
    ASSERT_NE(grouping, nullptr);
    // The control starts on ClassHierarchy, so picking Flat below is a real change. Its value is
    // the GroupBy enumerator as an int, so the two numberings have to stay the same.
    EXPECT_EQ(grouping->getValue(), int(PropertyTreeItemSource::GroupBy::ClassHierarchy));
    grouping->setValue(int(PropertyTreeItemSource::GroupBy::Flat));
    WidgetEvent picked(EventType::Changed);
    grouping->invokeEvent(picked);
    EXPECT_EQ(pane->getItemSource().getGroupBy(), PropertyTreeItemSource::GroupBy::Flat);
}

} // namespace
} // namespace zr::test
