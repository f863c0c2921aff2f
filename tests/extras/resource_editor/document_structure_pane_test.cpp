/*
 * Checks the node list pane against the document it shows, in both directions. The fixture loads
 * one corpus file, adds the pane and runs frames before the test body starts. The tests then
 * change the document (its selected widget, one property or the whole text) or pick a row, and
 * read the outcome from the pane's item source, the list's selection and its tree state. Selection
 * is compared by the node behind the row, through nodeOf(selected()), and not by row position.
 */
#include "pane_fixture.h"

#include "resource_editor/window_document_structure.h"
#include "zr/controls/zr_check_box.h"
#include "zr/list/zr_list_view.h"
#include "zr/resource/property/property_base.h"

namespace zr::test {
namespace {

constexpr const char* kControlsFile = "fuzz/corpus/widget_inflate/controls.zr2";

// The nodes pane over a resource file of the tree.
class DocumentStructurePane : public PaneFixture {
protected:
    void SetUp() override {
        PaneFixture::SetUp();
        load(kControlsFile);
        pane = addPane(new WindowDocumentStructure(*doc));
        frames();
    }
    void TearDown() override {
        // The callback a test sets may capture locals of its body, which are gone by now.
        // Disconnecting first keeps a selection change during the base teardown from calling it.
        counter.slot.disconnect();
        PaneFixture::TearDown();
    }
    ZRListView& list() { return *pane->getListView(); }
    // Gives the invalid index unless exactly one row is selected, so no selection and a multiple
    // selection both fail a comparison with a node.
    ItemIndex selected() {
        std::vector<ItemIndex> out;
        list().getSelection().getSelectedIndices(out);
        return out.size() == 1 ? out[0] : ItemIndex::kInvalidIndex;
    }
    ZRNode* nodeOf(const ItemIndex& index) {
        if (!index.isValid()) return nullptr;
        // A row's id is the address of its ZRNode, except for the root row, which carries kRootId.
        // An index is therefore only good while its node lives.
        return index.id == ItemIndex::kRootId ? &doc->getRoot()
                                              : reinterpret_cast<ZRNode*>(static_cast<uintptr_t>(index.id));
    }

    WindowDocumentStructure* pane = nullptr;
    LambdaSlot<ResEditWindowBase*> counter;
};

TEST_F(DocumentStructurePane, ListsEveryNodeWithItsValue) {
    ItemSourceNodeTree& nodes = pane->getItemSource();
    EXPECT_EQ(nodes.getRoot(), &doc->getRoot());
    const ItemIndex top = nodes.getIndexFirstChild(nodes.getRootIndex());
    EXPECT_EQ(nodes.getString(top, 0).toString(), "ZRBoxLayout");
    // Properties are rows too, with their values and lines.
    const ItemIndex property = nodes.getIndexFirstChild(top);
    EXPECT_EQ(nodes.getString(property, 0).toString(), "is-group-root");
    EXPECT_EQ(nodes.getString(property, 2).toString(), "2");
    // Column 0 holds the name, column 1 the value and column 2 the line, here "ellipsis-mode",
    // "start" and "7".
    const ItemIndex label = pane->indexOfNode(node("ZRBoxLayout>ZRLabel>ellipsis-mode"));
    EXPECT_EQ(nodes.getString(label, 0).toString(), "ellipsis-mode");
    EXPECT_EQ(nodes.getString(label, 1).toString(), "start");
    EXPECT_EQ(nodes.getString(label, 2).toString(), "7");
}

TEST_F(DocumentStructurePane, FollowsTheSelectedWidgetToItsNode) {
    ZRNode* button = node("ZRBoxLayout>ZRButton");
    doc->setSelectedWidget(doc->getWidgetFromNode(button), nullptr, true);
    // No frame runs between the selection and this check, so the pane has to follow within the
    // call.
    EXPECT_EQ(nodeOf(selected()), button);
    EXPECT_TRUE(list().getTreeState().isExpanded(pane->indexOfNode(node("ZRBoxLayout"))));
}

TEST_F(DocumentStructurePane, AutoCollapseClosesOtherBranches) {
    auto* box = pane->findWidget<ZRCheckBox>(makeZRID("auto_collapse_checkbox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getValue(), 1) << "on by default";
    ZRNode* label = node("ZRBoxLayout>ZRLabel");
    ZRNode* button = node("ZRBoxLayout>ZRButton");
    // Every branch is opened first, so a closed button branch at the end can only come from the
    // selection change.
    list().expandAllRecursive(false);
    doc->setSelectedWidget(doc->getWidgetFromNode(label), nullptr, true);
    EXPECT_EQ(nodeOf(selected()), label);
    EXPECT_FALSE(list().getTreeState().isExpanded(pane->indexOfNode(button)));
}

TEST_F(DocumentStructurePane, PickingANodeLeavesTheDocumentSelectionAlone) {
    ZRWidget* before = doc->getPrimarySelectedWidget();
    int notified = 0;
    counter.setCallback([&](ResEditWindowBase*) { ++notified; });
    counter.connect(doc->selectedWidgetChanged);
    list().selectIndex(pane->indexOfNode(node("ZRBoxLayout>ZRCheckBox")), ItemSelectReason(0),
                       ZRListView::Select::Single);
    // Called directly, so the handler has run before the checks whether or not selectIndex raised
    // it.
    pane->handleTreeSelectionChanged();
    EXPECT_EQ(nodeOf(selected()), node("ZRBoxLayout>ZRCheckBox"));
    EXPECT_EQ(doc->getPrimarySelectedWidget(), before);
    EXPECT_EQ(notified, 0);
    // Without a source pane nothing in the text is selected.
    EXPECT_FALSE(doc->selectionIsSelected());
}

TEST_F(DocumentStructurePane, ValueEditElsewhereRebuildsAndReselects) {
    ZRWidget* button = widget("ZRBoxLayout>ZRButton");
    doc->setSelectedWidget(button, nullptr, true);
    ASSERT_TRUE(doc->writeChangedProperty("opacity", PropertyContext(button, static_cast<const PropertyBase*>(nullptr), 0), nullptr, false));
    ItemSourceNodeTree& nodes = pane->getItemSource();
    // The new property node has its row, and the widget's node stays selected.
    const ItemIndex buttonRow = pane->indexOfNode(node("ZRBoxLayout>ZRButton"));
    bool found = false;
    for (ItemIndex i = nodes.getIndexFirstChild(buttonRow); i.isValid(); i = nodes.getIndexNext(i))
        found |= nodes.getString(i, 0) == "opacity";
    EXPECT_TRUE(found);
    // The node is looked up again by its path, since a pointer taken before the edit need not
    // survive it.
    EXPECT_EQ(nodeOf(selected()), node("ZRBoxLayout>ZRButton"));
}

TEST_F(DocumentStructurePane, NewTextReplacesTheRows) {
    doc->loadFromString("ZRLabel\n\ttext only\n");
    ItemSourceNodeTree& nodes = pane->getItemSource();
    // Only ZRLabel counts here: its text property is a row one level further down.
    EXPECT_EQ(nodes.getNumChildren(nodes.getRootIndex()), 1);
    EXPECT_EQ(nodes.getString(nodes.getIndexFirstChild(nodes.getRootIndex()), 0).toString(), "ZRLabel");
    // The item source already answers for the new text; the list still has to build its row
    // widgets before one can be asked for.
    list().validateList();
    EXPECT_NE(list().getRowWidget(nodes.getIndexFirstChild(nodes.getRootIndex())), nullptr);
}

} // namespace
} // namespace zr::test
