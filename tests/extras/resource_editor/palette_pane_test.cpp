/*
 * Checks the widget palette: the lists the document supplies, the delayed search, and dragging a
 * row onto the structure tree. Both panes stand side by side over one document, so a drag runs
 * from a palette row through a drag handler widget to a point over the tree and ends as a change
 * of the document's text. Time only moves on when a test advances the backend clock itself. The
 * registry and the language table are reached through shared instances, so the tests that alter
 * them allow for what other tests left or will find there.
 */
#include "pane_fixture.h"

#include "resource_editor/item_source_css_var_list.h"
#include "resource_editor/item_source_registered_widget_list.h"
#include "resource_editor/window_registered_widgets.h"
#include "resource_editor/window_structure.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/resource/language/language.h"
#include "zr/text/zr_edit_field.h"
#include "zr/runtime/message_handler_private.h"
#include "zr/tree/zr_tree_view.h"

namespace zr::test {
namespace {

constexpr const char* kPaletteFile = "fuzz/corpus/widget_inflate/window_panel.zr2";

// A class a test registers late, to see the list follow the registry.
class LateWidget : public ZRWidget {
    ZR_TYPED_OBJECT(LateWidget, ZRWidget)
};

// The widget palette beside the structure pane, over a resource file of the
// tree.
class PalettePane : public PaneFixture {
protected:
    void SetUp() override {
        PaneFixture::SetUp();
        load(kPaletteFile);
        structure = addPane(new WindowStructure(*doc));
        // The two rectangles meet at x 240 without overlapping, so a drop point lies over one pane
        // only.
        structure->setRect({0, 0, 240, 300});
        palette = addPane(new WindowRegisteredWidgets(*doc));
        palette->setRect({240, 0, 160, 300});
        frames(3);
    }
    // Collects column 0 of the top-level rows in the order of the source. It takes the proxy as
    // well as the plain lists, so the same helper shows what a search leaves over.
    std::vector<std::string> names(ItemSource& source) {
        std::vector<std::string> out;
        for (ItemIndex i = source.getIndexFirstChild(source.getRootIndex()); i.isValid(); i = source.getIndexNext(i))
            out.push_back(source.getString(i, 0).toString());
        return out;
    }
    // Moves the clock and then handles messages, which lets deferred work that has come due run
    // here. No frame is drawn.
    void advance(double seconds) {
        backend.time += seconds;
        MessageHandlerPrivate::current()->processMessages();
    }
    // The drag handler is a direct child of the root. The search starts at the newest child and
    // passes over handlers that are already dying, such as one left from a finished drag.
    ZRDragHandlerWidget* runningDrag() {
        for (ZRWidget* c = root->getLastChild(); c != nullptr; c = c->getPrevSibling())
            if (auto* h = typedCast<ZRDragHandlerWidget>(c); h != nullptr && !h->isDying()) return h;
        return nullptr;
    }
    // Starts a drag of the palette row that shows `name`.
    ZRDragHandlerWidget* dragFromPalette(std::string_view name) {
        // The rows are looked up in the proxy because the list view's indices are those of the
        // proxy, not of the registry list behind it.
        ProxySourceFilterSort& proxy = palette->getProxy();
        for (ItemIndex i = proxy.getIndexFirstChild(proxy.getRootIndex()); i.isValid(); i = proxy.getIndexNext(i)) {
            if (proxy.getString(i, 0) != name) continue;
            // The row must be selected first: handleListDragStart takes no row, so the selection
            // is what tells it which widget to carry.
            palette->getListView()->selectIndex(i, ItemSelectReason::Unknown);
            palette->handleListDragStart();
            return runningDrag();
        }
        return nullptr;
    }
    // The middle of a structure row, in root coordinates.
    qk::Vec2T<int> rowCentre(std::string_view path) {
        ZRTreeView* tree = structure->getTreeView();
        // Row widgets have to be up to date before one is asked for.
        tree->validateList();
        ZRVirtualTreeRow* row = tree->getRowWidget(structure->getIndexForWidget(widget(path)));
        // A row without a widget gives a negative point, which callers must check before using it
        // as a drop position.
        if (row == nullptr) return {-1, -1};
        ZRWidget& inner = row->getInnerRow();
        return inner.convertToRoot({10, inner.getRect().h / 2});
    }

    WindowStructure* structure = nullptr;
    WindowRegisteredWidgets* palette = nullptr;
};

TEST_F(PalettePane, ThemeVariablesAreTheNineNamesSorted) {
    ItemSourceCSSVarList& vars = doc->getCSSVarList();
    const std::vector<std::string> expected{"--accent",         "--app-bg",     "--container-bg",
                                            "--edit-bg",        "--menu-window-bg", "--overlay-window-bg",
                                            "--text-editor-bg", "--window-bg",  "--window-title-bg"};
    EXPECT_EQ(names(vars), expected);
    const ItemIndex first = vars.getIndexFirstChild(vars.getRootIndex());
    // The id is made from the name, so it does not depend on where the row is sorted.
    EXPECT_EQ(vars.getID(first), makeZRID("--accent"));
    EXPECT_EQ(vars.getString(first, 3).toString(), "--accent") << "every column shows the name";
    EXPECT_EQ(&vars, &doc->getCSSVarList()) << "one list, owned by the document";
}

TEST_F(PalettePane, ListsTheRegistryInItsOrderWithAnEmptySizeColumn) {
    ItemSourceRegisteredWidgetList& list = doc->getRegisteredWidgets();
    const auto& entries = WidgetRegistry::instance().getEntries();
    const std::vector<std::string> shown = names(list);
    // Fatal on a mismatch, as the loop below indexes both lists with one counter.
    ASSERT_EQ(shown.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(shown[i], entries[i].name);
    const ItemIndex first = list.getIndexFirstChild(list.getRootIndex());
    // The column has a header but its cells hold a null value.
    EXPECT_TRUE(list.getValue(first, 1).isNull());
    ColumnParameters size;
    list.getColumnParams(1, size);
    EXPECT_EQ(size.name.toString(), "Size");
}

TEST_F(PalettePane, RepopulateFollowsNewRegistrations) {
    ItemSourceRegisteredWidgetList& list = doc->getRegisteredWidgets();
    const int before = list.getNumChildren(list.getRootIndex());
    // Filling the list again without a new class must replace the rows and not double them.
    list.repopulate();
    EXPECT_EQ(list.getNumChildren(list.getRootIndex()), before);
    // The class may still be registered when the test is repeated in one process, so it is added
    // only once.
    if (!WidgetRegistry::instance().isRegistered("LateWidget"))
        WidgetRegistry::instance().registerWidget<LateWidget>(ZRValue::Null);
    list.repopulate();
    // The list keeps the registry's order, so the class registered last comes at the end.
    EXPECT_EQ(names(list).back(), "LateWidget");
}

TEST_F(PalettePane, SearchNarrowsAfterTheDeferral) {
    ProxySourceFilterSort& proxy = palette->getProxy();
    const size_t all = names(proxy).size();
    palette->handleSearchChanged(qk::ImmutableString("ZRCheck"));
    // The filter has not been applied yet, since no time has passed and no message was handled.
    EXPECT_EQ(names(proxy).size(), all) << "not yet";
    advance(1.0);
    const std::vector<std::string> found = names(proxy);
    // Without this check the loop below would also pass on an empty result.
    EXPECT_FALSE(found.empty());
    EXPECT_LT(found.size(), all);
    for (const std::string& n : found)
        EXPECT_NE(n.find("ZRCheck"), std::string::npos) << n;
}

// The search field names itself: in the program's language where it has a
// text for "search", in English where it has none (never the marker of a
// missing translation).
TEST_F(PalettePane, TheSearchFieldNamesItselfWithOrWithoutATranslation) {
    struct Case {
        const char* languageFile;
        const char* shown;
    };
    const Case cases[] = {{"", "Search"}, {"search Suchen\n", "Suchen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageFile);
        // Cleared before each load, so that no text from the previous case can answer for the
        // next.
        Language::instance().clear();
        ASSERT_TRUE(Language::instance().loadFromString(c.languageFile));
        // A new pane is made for each case, because the fixture's own palette was built before
        // this language text was loaded.
        auto* pane = addPane(new WindowRegisteredWidgets(*doc));
        frames();
        auto* field = pane->findWidget<ZREditField>(makeZRID("widget_list_search"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getPlaceholderText().view(), c.shown);
        // Taken out of the root before it is deleted, so the root holds no pointer to a dead
        // child.
        root->removeChild(pane);
        delete pane;
    }
    // Leaves no "Suchen" behind for the tests that run afterwards.
    Language::instance().clear();
}

TEST_F(PalettePane, DraggingARowOntoTheStructureTreeInsertsTheWidget) {
    ZRDragHandlerWidget* drag = dragFromPalette("ZRButton");
    ASSERT_NE(drag, nullptr);
    // The drag carries the class name as a string, which is what the tree needs to create the
    // widget.
    const qk::ImmutableString* carried = drag->getDragDrop().getString();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->toString(), "ZRButton");
    const qk::Vec2T<int> at = rowCentre("ZRWidget>ZRWindowPanel");
    ASSERT_GE(at.x, 0);
    // The move comes before the drop, since it is there that the target under the point states
    // which effect it accepts.
    drag->invokeDragMove(at);
    EXPECT_EQ(drag->getDragDrop().getAcceptedDropEffect(), uint32_t(DropCopy));
    drag->invokeDrop(at);
    frames();
    // The button becomes the last child of the panel it was dropped on, behind the existing
    // ZRWidget and at the same depth of two tabs.
    EXPECT_EQ(text(), "ZRWidget\n\tid host\n\tZRWindowPanel\n\t\tid panel\n\t\ttext \"Panel\"\n\t\tZRWidget\n\t\t\tid "
                      "inside\n\t\tZRButton\n");
    // The new widget is also the selected one, which gives the test a way to reach it.
    ZRWidget* added = doc->getPrimarySelectedWidget();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(std::string(added->className()), "ZRButton");
    // One undo step takes back the whole drop, to the exact text of the file.
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), fileText(kPaletteFile));
}

TEST_F(PalettePane, DropOutsideTheTreeChangesNothing) {
    ZRDragHandlerWidget* drag = dragFromPalette("ZRLabel");
    ASSERT_NE(drag, nullptr);
    // A point inside the palette itself, to the right of the structure tree.
    const qk::Vec2T<int> onPalette = palette->convertToRoot({20, 20});
    drag->invokeDragMove(onPalette);
    EXPECT_EQ(drag->getDragDrop().getAcceptedDropEffect(), uint32_t(DropNone));
    // The drop is sent although the move was refused, to show that a refused target inserts
    // nothing.
    drag->invokeDrop(onPalette);
    frames();
    EXPECT_EQ(text(), fileText(kPaletteFile));
    // Checked beside the text, because an insertion that was taken back could leave the text equal
    // and the document still marked as modified.
    EXPECT_FALSE(doc->isModified());
}

} // namespace
} // namespace zr::test
