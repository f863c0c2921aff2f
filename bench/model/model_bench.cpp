// The item model against GTK 3 over the same trees (1,000 parents of 100
// rows, plus smaller trees for the slope): safe indexes kept through random
// inserts and removals against GtkTreeRowReference on a GtkTreeStore; expand
// all, then row <-> item look-ups against a GtkTreeView's; selecting every
// row against GtkTreeSelection. GTK runs on the bench's own Xvfb.

#include "common/ratio.h"
#include "tree_source.h"
#include "tree_state_forwarder.h"
#include "x_server.h"
#include "zr/model/item_selection_source.h"
#include "zr/model/listview_treestate.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using zr::ItemIndex;
using zr::test::TreeSource;

// Runs three comparisons of a tree model with GTK 3, each on equal trees for both sides and each
// reported as the best of three passes. Edits, kept rows and looked-up rows are drawn from fixed
// seeds before the timing, so all passes replay the same input. The edit comparison builds a new
// tree inside each pass because the edits change it, while the other two share one tree across
// passes and time only the view or selection work on it. main must have a display and a started
// GTK before it runs them for 10, 100 and 1000 parents.
struct Edit {
    bool insert;
    int parent; // -1: the top level
    int row;
};

// The same random edits for both sides; rows stay inside the lists.
std::vector<Edit> makeEdits(int parents, int children, int count) {
    std::mt19937 rng(11);
    // Follows the child count of each parent as the plan grows, so that a row is valid at the
    // moment its edit is replayed. The edits therefore have to be applied in order and without
    // gaps.
    std::vector<int> sizes(size_t(parents), children);
    std::vector<Edit> edits;
    for (int i = 0; i < count; ++i) {
        const int p = int(rng() % unsigned(parents));
        // A parent down to one child gets an insert whatever the coin says, so no parent becomes
        // empty and a removal has a row to take.
        const bool insert = (rng() & 1) != 0 || sizes[size_t(p)] < 2;
        // An insert may also go behind the last row: with 100 children it draws from 0 to 100, a
        // removal from 0 to 99.
        const int row = int(rng() % unsigned(sizes[size_t(p)] + (insert ? 1 : 0)));
        sizes[size_t(p)] += insert ? 1 : -1;
        edits.push_back({insert, p, row});
    }
    return edits;
}

void buildOurs(TreeSource& src, int parents, int children) {
    for (int p = 0; p < parents; ++p) {
        auto* n = src.add(&src.root, p);
        for (int c = 0; c < children; ++c) src.add(n, c);
    }
}

// A tree state bound to the source with every top-level row expanded.
struct ExpandedView {
    ExpandedView(TreeSource& src, int parents) {
        forwarder.setSource(src);
        for (int p = 0; p < parents; ++p) state.setExpanded(src.at({p}), true);
    }
    zr::ListviewTreeState state;
    // Refers to state, so it is declared after it and destroyed before it.
    zr::test::TreeStateForwarder forwarder{state};
};

// The caller owns the returned store and has to unref it.
GtkTreeStore* buildGtk(int parents, int children) {
    GtkTreeStore* store = gtk_tree_store_new(1, G_TYPE_INT);
    for (int p = 0; p < parents; ++p) {
        GtkTreeIter parent;
        // The first -1 is the position and means append; the last one ends the list of column and
        // value pairs.
        gtk_tree_store_insert_with_values(store, &parent, nullptr, -1, 0, p, -1);
        for (int c = 0; c < children; ++c) {
            GtkTreeIter child;
            gtk_tree_store_insert_with_values(store, &child, &parent, -1, 0, c, -1);
        }
    }
    return store;
}

void safeIndexes(int parents, int children, int handles, int edits) {
    const auto plan = makeEdits(parents, children, edits);
    std::mt19937 rng(5);
    std::vector<std::pair<int, int>> picks;
    // Picks may repeat, and each one still gets its own handle. With 10 parents of 100 rows,
    // 10,000 handles mean about ten per row; with 1000 parents, about one for ten rows.
    for (int i = 0; i < handles; ++i) picks.push_back({int(rng() % unsigned(parents)), int(rng() % unsigned(children))});

    // Building and destroying the tree is inside the timing on both sides, so the ratio covers
    // more than the edits.
    const double ours = bench::bestOf(3, [&] {
        TreeSource src;
        buildOurs(src, parents, children);
        // Declared after src, so the kept indexes are destroyed while their source still exists.
        std::vector<zr::SafeItemIndex> kept;
        kept.reserve(picks.size());
        for (auto [p, c] : picks) kept.emplace_back(src.at({p, c}));
        for (const Edit& e : plan) {
            const ItemIndex parent = src.at({e.parent});
            if (e.insert) src.insert(parent, e.row, 1);
            else src.remove(parent, e.row, e.row);
        }
        if (kept.empty()) std::abort();
    });
    const double peer = bench::bestOf(3, [&] {
        GtkTreeStore* store = buildGtk(parents, children);
        GtkTreeModel* model = GTK_TREE_MODEL(store);
        std::vector<GtkTreeRowReference*> kept;
        for (auto [p, c] : picks) {
            GtkTreePath* path = gtk_tree_path_new_from_indices(p, c, -1);
            kept.push_back(gtk_tree_row_reference_new(model, path));
            // The row reference holds its own copy of the path, so this one can be freed at once.
            gtk_tree_path_free(path);
        }
        for (const Edit& e : plan) {
            GtkTreeIter parent;
            // The plan stores positions, which are turned into iters only now, because earlier
            // edits may have shifted the rows.
            gtk_tree_model_iter_nth_child(model, &parent, nullptr, e.parent);
            GtkTreeIter row;
            if (e.insert) {
                // Position e.row, then column 0 with the value -1, then the -1 that ends the list.
                gtk_tree_store_insert_with_values(store, &row, &parent, e.row, 0, -1, -1);
            } else {
                gtk_tree_model_iter_nth_child(model, &row, &parent, e.row);
                gtk_tree_store_remove(store, &row);
            }
        }
        // Each row reference also holds a reference on the model. Freeing them first makes the
        // unref below the last one, so the store's destruction falls inside the pass.
        for (GtkTreeRowReference* r : kept) gtk_tree_row_reference_free(r);
        g_object_unref(store);
    });
    char name[96];
    std::snprintf(name, sizeof name, "safe indexes %dx%d, %d kept, %d edits", parents, children, handles, edits);
    bench::printTimeRatio(name, ours, peer, 52);
}

void rowsAndItems(int parents, int children, int lookups) {
    // Each parent counts as a row beside its children: 1000 parents of 100 give 101,000 rows once
    // all are expanded.
    const int total = parents * (children + 1);
    std::mt19937 rng(9);
    std::vector<int> rows;
    for (int i = 0; i < lookups; ++i) rows.push_back(int(rng() % unsigned(total)));

    TreeSource src;
    buildOurs(src, parents, children);
    const double ours = bench::bestOf(3, [&] {
        // Created inside the pass, so expanding all parents is part of the time, as
        // gtk_tree_view_expand_all is on the GTK side.
        ExpandedView view(src, parents);
        zr::ListviewTreeState& state = view.state;
        long sum = 0;
        // Goes from row to item and back to a row number. The sum is checked below so that the
        // look-ups have a used result.
        for (int r : rows) sum += state.numVisibleRowsBefore(state.getItemIndexFromPreOrderRow(r));
        if (state.numVisibleRows() != total || sum < 0) std::abort();
    });

    GtkTreeStore* store = buildGtk(parents, children);
    const double peer = bench::bestOf(3, [&] {
        GtkWidget* window = gtk_offscreen_window_new();
        GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        GtkCellRenderer* cell = gtk_cell_renderer_text_new();
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("v", cell, "text", 0, nullptr);
        // Fixed height mode requires fixed sizing on all columns, so sizing and width are set
        // before the mode is turned on.
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(column, 100);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
        gtk_container_add(GTK_CONTAINER(window), view);
        gtk_widget_show_all(window);
        gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
        GdkRectangle area;
        GtkTreePath* first = gtk_tree_path_new_first();
        gtk_tree_view_get_background_area(GTK_TREE_VIEW(view), first, nullptr, &area);
        gtk_tree_path_free(first);
        // With all rows equally high, the first row gives the height for all. The fallback of 1
        // keeps the row positions distinct if no height is reported.
        const int height = area.height > 0 ? area.height : 1;
        long sum = 0;
        for (int r : rows) {
            // Row to item through the view's row tree, then back.
            GtkTreePath* path = nullptr;
            int bx = 0;
            int by = 0;
            // Aims at the middle of the row: with a height of 24, row 3 gives 3 * 24 + 12 = 84,
            // inside 72 to 95. The conversion is needed because the look-up below expects bin
            // window coordinates, which depend on scrolling.
            gtk_tree_view_convert_tree_to_bin_window_coords(GTK_TREE_VIEW(view), 1, r * height + height / 2, &bx, &by);
            if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), bx, by, &path, nullptr, nullptr, nullptr)) {
                gtk_tree_view_get_background_area(GTK_TREE_VIEW(view), path, nullptr, &area);
                sum += area.y;
                gtk_tree_path_free(path);
            }
        }
        if (sum == -1) std::abort();
        // Destroys the view inside it as well; the store lives on through the reference held
        // outside the pass.
        gtk_widget_destroy(window);
    });
    g_object_unref(store);
    char name[96];
    std::snprintf(name, sizeof name, "expand all, %d row<->item %dx%d", lookups, parents, children);
    bench::printTimeRatio(name, ours, peer, 52);
}

void selectEveryRow(int parents, int children) {
    TreeSource src;
    buildOurs(src, parents, children);
    const double ours = bench::bestOf(3, [&] {
        ExpandedView view(src, parents);
        zr::ListviewTreeState& state = view.state;
        zr::ItemSelectionSource selection(&src);
        zr::ItemSelection range;
        // From the first top-level row to the last child of the last parent, which spans all rows
        // because the view has every parent expanded.
        state.buildSelection(src.at({0}), src.at({parents - 1, children - 1}), range);
        selection.select(range, zr::ItemSelectionSource::SelectOperation::Set, zr::ItemSelectReason::Key, false);
        // Probes a row in the middle, such as child 50 of parent 500 for 1000 by 100, to prove
        // that the range was filled and not just its ends.
        if (!selection.isSelected(src.at({parents / 2, children / 2}))) std::abort();
    });
    GtkTreeStore* store = buildGtk(parents, children);
    const double peer = bench::bestOf(3, [&] {
        GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        // The view is put into no container, so its floating reference is taken over here and
        // released by the unref after the destroy.
        g_object_ref_sink(view);
        gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
        // Selecting a range is only allowed in multiple mode, so the mode comes first.
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
        GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
        GtkTreePath* last = gtk_tree_path_new_from_indices(parents - 1, children - 1, -1);
        gtk_tree_selection_select_range(selection, first, last);
        GtkTreePath* mid = gtk_tree_path_new_from_indices(parents / 2, children / 2, -1);
        if (!gtk_tree_selection_path_is_selected(selection, mid)) std::abort();
        gtk_tree_path_free(first);
        gtk_tree_path_free(last);
        gtk_tree_path_free(mid);
        gtk_widget_destroy(view);
        g_object_unref(view);
    });
    g_object_unref(store);
    char name[96];
    std::snprintf(name, sizeof name, "expand all, select every row %dx%d", parents, children);
    bench::printTimeRatio(name, ours, peer, 52);
}

} // namespace

int main() {
    auto& x = detached::test::XServer::shared();
    if (!x.isRunning()) {
        std::fprintf(stderr, "bench_model: no Xvfb\n");
        return 1;
    }
    // GTK reads DISPLAY when it opens the display, so this has to come before gtk_init_check.
    setenv("DISPLAY", x.display(), 1);
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "bench_model: GTK did not start\n");
        return 1;
    }
    for (int parents : {10, 100, 1000}) safeIndexes(parents, 100, 10000, 10000);
    for (int parents : {10, 100, 1000}) rowsAndItems(parents, 100, 10000);
    for (int parents : {10, 100, 1000}) selectEveryRow(parents, 100);
    return 0;
}
