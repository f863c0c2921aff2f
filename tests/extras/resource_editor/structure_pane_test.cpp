/*
 * Exercises the structure pane, which shows a document's widget nodes as a tree, through
 * selection, display options, drops and menu commands. Two panes share one document, so a test can
 * act on the first and see in the second's log or tree what reached it. Selection runs both ways:
 * rows picked in the tree go to the document, and a selection set on the document comes back to
 * the trees. Drops and commands edit the source text, so those tests compare text or rows and
 * often undo the step to get the loaded file back.
 */
#include "pane_fixture.h"

#include "resource_editor/window_structure.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zr/tree/zr_tree_view.h"

namespace zr::test {
namespace {

// The structure pane over the tree's own resource files.
class StructurePane : public PaneFixture {
protected:
    // Both panes are added and given frames before the focus is cleared and the logs emptied.
    // Tests therefore start with two panes that follow the document and with no notifications left
    // over from loading.
    void SetUp() override {
        PaneFixture::SetUp();
        load("fuzz/corpus/widget_inflate/window_panel.zr2");
        pane = addPane(new LoggedPane<WindowStructure>(*doc));
        other = addPane(new LoggedPane<WindowStructure>(*doc));
        frames();
        // Windows take the focus when added; a pane with the focus inside
        // leaves its tree alone.
        ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
        clearLogs();
    }
    void clearLogs() {
        pane->log.entries.clear();
        other->log.entries.clear();
    }

    // The rows as "Type" indented by depth, in tree order.
    std::string rows() {
        std::string out;
        ItemSourceWidgetStructure& s = pane->getItemSource();
        // The lambda takes itself as a parameter because a lambda stored in an auto variable
        // cannot name itself in its own body.
        const auto walk = [&](auto& self, const ItemIndex& parent, int depth) -> void {
            for (ItemIndex i = s.getIndexFirstChild(parent); i.isValid(); i = s.getIndexNext(i)) {
                // Column 0 holds the type name. A widget two levels down gets two leading spaces,
                // as in "  ZRWidget".
                out += std::string(size_t(depth), ' ') + s.getString(i, 0).toString() + "\n";
                self(self, i, depth + 1);
            }
        };
        walk(walk, s.getRootIndex(), 0);
        return out;
    }
    // Looks the widget up at the time of the call, so a row wanted after a load or an edit should
    // be asked for again.
    ItemIndex rowOf(std::string_view path) { return pane->getIndexForWidget(widget(path)); }
    // Selects rows as a click would and tells the pane.
    void pick(std::initializer_list<std::string_view> paths) {
        // The old selection is cleared, the paths are added one by one, and the focus goes to the
        // last path without changing the selection. The last path is thus the one expected to
        // become primary. The list must not be empty, since its last element is read.
        ZRTreeView* tree = pane->getTreeView();
        tree->setValue(-1);
        for (std::string_view p : paths)
            tree->selectIndex(rowOf(p), ZRTreeView::SelectOperation::Add, ItemSelectReason::Unknown);
        tree->getSelectionSource().setFocusIndex(rowOf(*(paths.end() - 1)), ZRTreeView::SelectOperation::None,
                                                 ItemSelectReason::Unknown, false);
        // The tree reported each step already; the last report counts.
        clearLogs();
        // Called directly after the logs are emptied, so a test sees the notifications of this one
        // report.
        pane->selectFromTree();
    }

    // The pane a test acts on; the next one watches as a second view of the same document.
    LoggedPane<WindowStructure>* pane = nullptr;
    LoggedPane<WindowStructure>* other = nullptr;
};

TEST_F(StructurePane, ShowsTheWidgetNodesOnly) {
    // Ids and texts are properties: no rows for them.
    EXPECT_EQ(rows(), "ZRWidget\n ZRWindowPanel\n  ZRWidget\n");
    ItemSourceWidgetStructure& s = pane->getItemSource();
    const ItemIndex host = rowOf("ZRWidget");
    EXPECT_EQ(s.getString(host, 1).toString(), "(unavailable)") << "ids exist only as hashes";
    // Column 2 carries the visibility toggle as a cell widget, and its item value is null.
    EXPECT_TRUE(s.getValue(host, 2).isNull());
}

TEST_F(StructurePane, TopLevelPropertyWithoutWidgetsHasNoRow) {
    doc->loadFromString("WindowInfo\n\ttitle Demo\nZRLabel\n\ttext hi\n");
    EXPECT_EQ(rows(), "ZRLabel\n");
}

TEST_F(StructurePane, SelectingARowSelectsTheWidgetForEveryPane) {
    pick({"ZRWidget>ZRWindowPanel"});
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widget("ZRWidget>ZRWindowPanel"));
    EXPECT_EQ(doc->getSelectedWidgetCount(), 1);
    // Both panes are notified, the sender included. The entry tells whether the change came from
    // the pane itself or from elsewhere.
    EXPECT_EQ(pane->log.entries, std::vector<std::string>{"selected(self)"});
    EXPECT_EQ(other->log.entries, std::vector<std::string>{"selected(other)"});
    // The other pane follows; its tree selects the same row.
    EXPECT_TRUE(other->getTreeView()->isSelected(other->getIndexForWidget(widget("ZRWidget>ZRWindowPanel"))));
}

TEST_F(StructurePane, SeveralRowsMakeTheFocusedOnePrimary) {
    // The host is listed last and so has the focus. It becomes primary although the inner widget
    // was selected first.
    pick({"ZRWidget>ZRWindowPanel>ZRWidget", "ZRWidget"});
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widget("ZRWidget"));
    EXPECT_EQ(doc->getSelectedWidgetCount(), 2);
    EXPECT_EQ(pane->log.entries.size(), 1u) << "one notification for the whole pick";
}

TEST_F(StructurePane, AFocusedRowThatIsNotSelectedIsNotPrimary) {
    // A click reports the new selection while the focus is still on the old row.
    ZRTreeView* tree = pane->getTreeView();
    // SelectOperation::None moves the focus without selecting, which leaves the host focused but
    // outside the selection that the next step sets.
    tree->getSelectionSource().setFocusIndex(rowOf("ZRWidget"), ZRTreeView::SelectOperation::None,
                                             ItemSelectReason::Unknown, false);
    tree->selectIndex(rowOf("ZRWidget>ZRWindowPanel"), ZRTreeView::SelectOperation::Set, ItemSelectReason::Unknown);
    pane->selectFromTree();
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widget("ZRWidget>ZRWindowPanel"));
    EXPECT_EQ(doc->getSelectedWidgetCount(), 1);
}

TEST_F(StructurePane, DocumentSelectionReachesTheTree) {
    // A null origin means no pane made the change, so both panes have reason to follow it.
    doc->setSelectedWidget(widget("ZRWidget>ZRWindowPanel>ZRWidget"), nullptr, true);
    ZRTreeView* tree = pane->getTreeView();
    EXPECT_TRUE(tree->isSelected(rowOf("ZRWidget>ZRWindowPanel>ZRWidget")));
    EXPECT_FALSE(tree->isSelected(rowOf("ZRWidget")));
    // The parent row has to be open, or the selected row would be hidden.
    EXPECT_TRUE(tree->isIndexExpanded(rowOf("ZRWidget>ZRWindowPanel")));
}

TEST_F(StructurePane, WhileTheUserWorksInTheTreeOtherPanesLeaveItAlone) {
    pick({"ZRWidget"});
    // Puts the focus in the first pane's tree only. The second pane has none since SetUp, so the
    // same document change shows both behaviours.
    ZRWidget::setFocusedWidget(pane->getTreeView(), FocusReason(0));
    doc->setSelectedWidget(widget("ZRWidget>ZRWindowPanel"), nullptr, true);
    EXPECT_TRUE(pane->getTreeView()->isSelected(rowOf("ZRWidget")));
    EXPECT_FALSE(pane->getTreeView()->isSelected(rowOf("ZRWidget>ZRWindowPanel")));
    // The pane without the focus follows.
    EXPECT_TRUE(other->getTreeView()->isSelected(other->getIndexForWidget(widget("ZRWidget>ZRWindowPanel"))));
}

TEST_F(StructurePane, AutoCollapseLeavesOnlyThePathOpen) {
    // Two sibling branches of the same shape: the selection goes into the first, so the second is
    // the one that must be closed.
    doc->loadFromString("ZRWidget\n\tZRWidget\n\t\tZRLabel\n\tZRWidget\n\t\tZRLabel\n");
    pane->autoCollapse(true);
    doc->setSelectedWidget(widget("ZRWidget>ZRWidget>ZRLabel"), nullptr, true);
    ZRTreeView* tree = pane->getTreeView();
    ItemSourceWidgetStructure& s = pane->getItemSource();
    const ItemIndex top = s.getIndexFirstChild(s.getRootIndex());
    // Both branches have the path "ZRWidget>ZRWidget", so the second cannot be named by path and
    // is reached as the next sibling of the first.
    const ItemIndex first = s.getIndexFirstChild(top);
    EXPECT_TRUE(tree->isIndexExpanded(first));
    EXPECT_FALSE(tree->isIndexExpanded(s.getIndexNext(first)));
}

TEST_F(StructurePane, ShowAllListsWidgetsNoNodeMade) {
    doc->loadFromString("ZRCheckBox\n\ttext Check\n");
    // Taken before the switch, because rows() reads the live item source and would otherwise list
    // the parts as well.
    const std::string nodesOnly = rows();
    pane->showAllWidgets(true);
    EXPECT_TRUE(doc->getShowAll());
    const std::string all = rows();
    EXPECT_EQ(nodesOnly, "ZRCheckBox\n");
    EXPECT_GT(all.size(), nodesOnly.size()) << all << "the check box's own parts show in show-all mode";
    // Parts without a node are dimmed.
    ItemSourceWidgetStructure& s = pane->getItemSource();
    // The check box is the only top row and has no child rows in the normal mode, so its first
    // child here must be a part without a node.
    const ItemIndex part = s.getIndexFirstChild(s.getIndexFirstChild(s.getRootIndex()));
    ASSERT_TRUE(part.isValid());
    int span = 1;
    ZRWidget* label = s.createItemWidget(part, 0, nullptr, nullptr, span);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getOpacity(), 0.5f);
    // The cell was created without a parent, so the test has to delete it.
    delete label;
}

TEST_F(StructurePane, VisibilityToggleHidesOnScreenOnly) {
    // Kept to show at the end that hiding a widget is a matter of display and never reaches the
    // source.
    const std::string before = text();
    ZRWidget* panel = widget("ZRWidget>ZRWindowPanel");
    int span = 1;
    ZRWidget* cell = pane->getItemSource().createItemWidget(rowOf("ZRWidget>ZRWindowPanel"), 2, nullptr, nullptr, span);
    ASSERT_NE(cell, nullptr);
    // The button is the first child of the cell, not the cell itself. Its value is 0 while the
    // widget is visible.
    auto* toggle = typedCast<ZRButton>(cell->getFirstChild());
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getValue(), 0);
    delete cell;
    // The row the tree built carries the toggle; switch it there.
    frames();
    ZRTreeView* tree = pane->getTreeView();
    // The tree is virtual: a row has a widget only once the tree has built it, so the list is
    // brought up to date before the row is asked for.
    tree->validateList();
    ZRVirtualTreeRow* row = tree->getRowWidget(rowOf("ZRWidget>ZRWindowPanel"));
    ASSERT_NE(row, nullptr);
    ZRWidget* shownCell = tree->getCellWidget(row, 2);
    ASSERT_NE(shownCell, nullptr);
    auto* shown = typedCast<ZRButton>(shownCell->getFirstChild());
    ASSERT_NE(shown, nullptr);
    // The value is set before Changed is sent, so a handler that reads the button sees the new
    // state. 1 hides the panel and 0 shows it again.
    const auto toggleTo = [shown](int value) {
        shown->setValue(value);
        WidgetEvent changed(EventType::Changed);
        changed.target = shown;
        shown->invokeEvent(changed);
    };
    toggleTo(1);
    EXPECT_EQ(panel->getVisibility(), Visibility::Invisible);
    toggleTo(0);
    EXPECT_EQ(panel->getVisibility(), Visibility::Visible);
    EXPECT_EQ(text(), before);
}

// ---- Drops -----------------------------------------------------------------------------------

TEST_F(StructurePane, DraggingAWidgetToANewParentUndoesAndRedoesByteForByte) {
    const std::string original = text();
    // Makes sure loading kept the file's bytes, without which the undo comparisons would prove
    // less.
    EXPECT_EQ(original, fileText("fuzz/corpus/widget_inflate/window_panel.zr2"));
    pick({"ZRWidget>ZRWindowPanel>ZRWidget"});
    // The drop takes this text and two flags. In these tests true, false moves the selected nodes,
    // true, true copies them, and false, false inserts the text as something new.
    const qk::ImmutableString dragged = doc->createCopyString();
    // Dropped before the panel: it becomes the host's first child.
    ASSERT_TRUE(pane->dropAt(rowOf("ZRWidget>ZRWindowPanel"), TreeDropPosition::Before, &dragged, true, false));
    const std::string moved = text();
    // The moved node rises one level, so its lines lose one tab: "\t\t\tid inside" becomes "\t\tid
    // inside". It lands after the host's id, directly before the panel.
    EXPECT_EQ(moved, "ZRWidget\n\tid host\n\tZRWidget\n\t\tid inside\n\tZRWindowPanel\n\t\tid panel\n\t\ttext \"Panel\"\n");
    EXPECT_EQ(rows(), "ZRWidget\n ZRWidget\n ZRWindowPanel\n");
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widget("ZRWidget>ZRWidget"));
    // Child widgets hang below the content root of their parent, so the check compares with that
    // and not with the host itself.
    EXPECT_EQ(doc->getWidgetFromNode(node("ZRWidget>ZRWidget"))->getParent(), widget("ZRWidget")->getContentRoot());

    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), original) << "one undo step takes the whole move back";
    EXPECT_EQ(rows(), "ZRWidget\n ZRWindowPanel\n  ZRWidget\n");
    doc->cmdRedo(nullptr);
    EXPECT_EQ(text(), moved);
    // Undoing once more after the redo shows that the redo left a step that can be taken back in
    // full.
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), original);
}

TEST_F(StructurePane, DropPositionsPlaceTheNodes) {
    doc->loadFromString("ZRWidget\n\tZRLabel\n\t\ttext a\n\tZRLabel\n\t\ttext b\nZRButton\n\ttext c\n");
    const ItemIndex first = rowOf("ZRWidget>ZRLabel");
    const ItemIndex top = rowOf("ZRWidget");
    // A target row and a position, with the place expected for them: the parent node and the
    // sibling to insert in front of. A null sibling means the end of the parent. After the first
    // label gives the second label as sibling, while after the last top-level row gives the root
    // and null.
    struct Case {
        ItemIndex target;
        TreeDropPosition position;
        ZRNode* parent;
        const char* before;
    };
    const Case cases[] = {
        {first, TreeDropPosition::Inside, node("ZRWidget>ZRLabel"), nullptr},
        {first, TreeDropPosition::Before, node("ZRWidget"), "a"},
        {first, TreeDropPosition::After, node("ZRWidget"), "b"},
        {top, TreeDropPosition::After, &doc->getRoot(), "ZRButton"},
        {rowOf("ZRButton"), TreeDropPosition::After, &doc->getRoot(), nullptr},
    };
    for (const Case& c : cases) {
        const WindowStructure::DropPlace place = pane->dropPlaceFor(c.target, c.position);
        EXPECT_EQ(place.parent, c.parent) << int(c.position);
        if (c.before == nullptr) {
            EXPECT_EQ(place.before, nullptr);
        } else {
            ASSERT_NE(place.before, nullptr);
            // Both labels have the same node name, so they are told apart by their text; other
            // nodes are named by their type.
            const std::string name = place.before->getName() == std::string_view("ZRLabel")
                                         ? place.before->getValueStringRaw("text", {}).toString()
                                         : std::string(place.before->getName());
            EXPECT_EQ(name, c.before) << int(c.position);
        }
    }
}

TEST_F(StructurePane, DropIntoItsOwnSubtreeIsRefused) {
    const std::string before = text();
    pick({"ZRWidget"});
    const qk::ImmutableString dragged = doc->createCopyString();
    // The target lies inside the dragged host. Moving the host there would make it its own
    // descendant.
    EXPECT_FALSE(pane->dropAt(rowOf("ZRWidget>ZRWindowPanel>ZRWidget"), TreeDropPosition::Inside, &dragged, true,
                              false));
    // Before the panel means the host is the parent, so the host would become its own child. The
    // check has to cover the parent of the place, not just the row under the pointer.
    EXPECT_TRUE(WindowStructure::refusesDrop({node("ZRWidget")}, pane->dropPlaceFor(rowOf("ZRWidget>ZRWindowPanel"),
                                                                                    TreeDropPosition::Before)));
    EXPECT_EQ(text(), before);
    // A refused drop must not mark the document as changed, besides leaving the text alone.
    EXPECT_FALSE(doc->isModified());
}

TEST_F(StructurePane, CopyDropKeepsTheOriginal) {
    pick({"ZRWidget>ZRWindowPanel>ZRWidget"});
    const qk::ImmutableString dragged = doc->createCopyString();
    ASSERT_TRUE(pane->dropAt(rowOf("ZRWidget"), TreeDropPosition::Inside, &dragged, true, true));
    // Inside puts the copy at the end of the host's children, after the panel, and the original
    // stays in the panel.
    EXPECT_EQ(rows(), "ZRWidget\n ZRWindowPanel\n  ZRWidget\n ZRWidget\n");
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), fileText("fuzz/corpus/widget_inflate/window_panel.zr2"));
}

TEST_F(StructurePane, TextFromThePaletteInsertsAWidget) {
    // A bare type name is enough for a new widget; no properties are needed.
    const qk::ImmutableString dragged("ZRButton");
    ASSERT_TRUE(pane->dropAt(rowOf("ZRWidget>ZRWindowPanel"), TreeDropPosition::Inside, &dragged, false, false));
    // The button is added after the panel's last child and takes the two tabs of the panel's other
    // children.
    EXPECT_EQ(text(), "ZRWidget\n\tid host\n\tZRWindowPanel\n\t\tid panel\n\t\ttext \"Panel\"\n\t\tZRWidget\n\t\t\tid "
                      "inside\n\t\tZRButton\n");
    EXPECT_EQ(rows(), "ZRWidget\n ZRWindowPanel\n  ZRWidget\n  ZRButton\n");
    EXPECT_EQ(doc->getPrimarySelectedWidget()->className(), std::string("ZRButton"));
    // The structure change is the last thing the second pane hears, whatever came before it.
    EXPECT_EQ(other->log.entries.back(), "structure(other)");
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), fileText("fuzz/corpus/widget_inflate/window_panel.zr2"));
}

TEST_F(StructurePane, ContextMenuCommandsRunOnTheSelection) {
    pick({"ZRWidget>ZRWindowPanel"});
    WidgetEvent click(EventType::Click);
    // Stands in for an open menu. The event carries the menu's id through its target and the
    // chosen command's id in its value.
    ZRWidget menuStandIn;
    menuStandIn.setID(makeZRID("contextmenu"));
    click.target = &menuStandIn;
    // The id goes through uint32_t so that its bits fit the signed event value.
    click.value = int32_t(uint32_t(makeZRID("duplicate")));
    EXPECT_TRUE(pane->onEvent(click));
    EXPECT_EQ(rows(), "ZRWidget\n ZRWindowPanel\n  ZRWidget\n ZRWindowPanel\n  ZRWidget\n");
    // The same event is sent again with another command. The rows show types only, so the result
    // looks the same whichever of the two equal panels is removed.
    click.value = int32_t(uint32_t(makeZRID("delete")));
    EXPECT_TRUE(pane->onEvent(click));
    EXPECT_EQ(rows(), "ZRWidget\n ZRWindowPanel\n  ZRWidget\n");
}

TEST_F(StructurePane, CheckBoxesSwitchShowAllAndAutoCollapse) {
    // Sets the value first and then sends Changed, as the pane should read the box's new state.
    const auto flip = [](ZRCheckBox* box, int value) {
        box->setValue(value);
        WidgetEvent changed(EventType::Changed);
        box->invokeEvent(changed);
    };
    auto* showAll = pane->findWidget<ZRCheckBox>(makeZRID("show_all_widgets"));
    auto* autoCollapse = pane->findWidget<ZRCheckBox>(makeZRID("auto_collapse"));
    ASSERT_NE(showAll, nullptr);
    ASSERT_NE(autoCollapse, nullptr);
    flip(showAll, 1);
    EXPECT_TRUE(doc->getShowAll());
    // Switched back as well, so a handler that could only turn the mode on would fail.
    flip(showAll, 0);
    EXPECT_FALSE(doc->getShowAll());
    flip(autoCollapse, 1);
    EXPECT_TRUE(pane->getAutoCollapse());
}

TEST_F(StructurePane, ContextMenuOpensTheEditCommands) {
    ZRTreeView* tree = pane->getTreeView();
    WidgetEvent menu(EventType::ContextMenu);
    // The request comes from the tree, while the pane is the one that handles it.
    menu.target = tree;
    EXPECT_TRUE(pane->onEvent(menu));
    frames();
    ZRMenuWindow* shown = nullptr;
    // The menu is looked for among the root's children, not inside the pane. The walk goes
    // backwards and stops at the first menu window.
    for (ZRWidget* c = root->getLastChild(); c != nullptr && shown == nullptr; c = c->getPrevSibling())
        shown = typedCast<ZRMenuWindow>(c);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getID(), makeZRID("contextmenu"));
    // Compares pointers: the window must show the shared source and not a copy with equal entries.
    EXPECT_EQ(shown->getSource(), ResEditWindowBase::editContextMenuSource());
}

TEST_F(StructurePane, EditMenuIsSharedAndBuiltOnce) {
    MenuItemSource* menu = ResEditWindowBase::editContextMenuSource();
    EXPECT_EQ(menu, ResEditWindowBase::editContextMenuSource());
    std::vector<ZRID> ids;
    for (ItemIndex i = menu->getIndexFirstChild(menu->getRootIndex()); i.isValid(); i = menu->getIndexNext(i))
        ids.push_back(menu->getID(i));
    // The order counts too, as the ids are gathered by walking the siblings from the first one on.
    EXPECT_EQ(ids, (std::vector<ZRID>{makeZRID("cut"), makeZRID("copy"), makeZRID("paste"), makeZRID("duplicate"),
                                      makeZRID("delete")}));
}

} // namespace
} // namespace zr::test
