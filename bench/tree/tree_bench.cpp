// The tree view against GTK 3's GtkTreeView on a GtkTreeStore, in a
// 1400 x 900 view over the same rows: 100,000 flat rows scrolled a page per
// frame from top to bottom; 1,000 parents of 100 rows expanded and collapsed
// all at once; a filter typed one letter at a time through our filter proxy
// against a GtkTreeModelFilter; select all and a shift range over the flat
// rows against GtkTreeSelection; and, ours only, 1,000 animated inserts and
// removals. Both sides paint pixels in this process: ours whole UI frames
// through the GL renderer on llvmpipe with the pixels read back, GTK into
// image surfaces (GDK_RENDERING=image) that it then puts on the bench's own
// Xvfb. Rows are the same height on both sides. The animated cases, which
// have no peer, record draw lists only. Scroll frames report the 99th
// percentile of the CPU time per frame, the rest the time per step.

#include "common/font_file_bench.h"
#include "common/gl_widget_side.h"
#include "common/ratio.h"
#include "common/zr_frame_side.h"
#include "glyph_ink.h"
#include "tree_source.h"
#include "x_server.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/model/string_item.h"
#include "zr/tree/zr_tree_view.h"

#include <gtk/gtk.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using zr::test::TreeSource;

constexpr int kWidth = 1400;
constexpr int kHeight = 900;
constexpr int kFlatRows = 100000;
constexpr int kParents = 1000;
constexpr int kChildren = 100;
const char* const kTyped[] = {"1", "12", "123"};

double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size() - 1) * p + 0.5))];
}

std::string rowText(int i) { return "row " + std::to_string(i); }

// ---- Ours ------------------------------------------------------------------------

// Where our frames go: up to pixels for the comparisons, draw lists only for
// the animated cases.
struct Stage {
    zr::ZRWidget* root = nullptr;
    zr::Context* context = nullptr;
    std::function<void()> frame;
};

Stage pixelStage(bench::GlWidgetSide& side) { return {side.rootWidget(), side.uiContext(), [&side] { side.drawFrame(); }}; }
Stage listStage(bench::FrameSide& side) { return {side.root, side.context, [&side] { side.frame(); }}; }

struct OurView {
    OurView(const Stage& stage, zr::ItemSource& source, bool tree) : side(stage) {
        view = new zr::ZRTreeView();
        view->setRect(0, 0, kWidth, kHeight);
        view->setIsTree(tree);
        side.root->addChildRelative(view, zr::WidgetZRel::Before, nullptr);
        view->setSource(&source);
        side.frame();
        side.frame();
    }
    ~OurView() {
        side.root->removeChild(view);
        delete view;
        side.frame();
    }
    // Pixels per row, from the scroll range over all rows.
    double rowHeight(int rows) const { return double(view->getScrollInfo().y.max + view->getViewportHeight()) / rows; }
    Stage side;
    zr::ZRTreeView* view = nullptr;
};

// CPU seconds of each frame of a page-by-page scroll to the end.
std::vector<double> oursScroll(const Stage& stage, zr::ItemSource& source) {
    OurView v(stage, source, false);
    std::vector<double> frames;
    for (int guard = 0; guard < 100000; ++guard) {
        const int64_t pos = v.view->getScrollPosition();
        if (pos >= v.view->getScrollInfo().y.max && guard > 0) break;
        const double start = cpuNow();
        v.view->setScrollPosition(pos + v.view->getViewportHeight());
        v.side.frame();
        frames.push_back(cpuNow() - start);
    }
    return frames;
}

void oursExpandCollapse(const Stage& stage, TreeSource& source, double& expand, double& collapse) {
    OurView v(stage, source, true);
    double start = cpuNow();
    v.view->expandAllRecursive();
    v.side.frame();
    expand = cpuNow() - start;
    if (v.view->getNumExpandedRows() != kParents * (kChildren + 1)) std::abort();
    start = cpuNow();
    v.view->collapseAllRecursive();
    v.side.frame();
    collapse = cpuNow() - start;
}

// CPU seconds of each frame from an animated expand of every parent (one
// by one, so the last 16 animate and the others settle to make room) until
// the last animation has settled, the clock moving 1/60 s a frame.
std::vector<double> oursAnimatedExpandAll(const Stage& stage, TreeSource& source) {
    OurView v(stage, source, true);
    v.view->setEnableExpandAnim(true);
    std::vector<double> frames;
    double start = cpuNow();
    const zr::ItemIndex root = source.getRootIndex();
    for (zr::ItemIndex i = source.getIndexFirstChild(root); i.isValid(); i = source.getIndexNext(i))
        v.view->setIndexExpanded(i, true);
    for (int guard = 0; guard < 600; ++guard) {
        v.side.context->renderTime += 1.0 / 60;
        v.side.frame();
        frames.push_back(cpuNow() - start);
        if (v.view->getExpandAnims().empty()) break;
        start = cpuNow();
    }
    if (!v.view->getExpandAnims().empty() || v.view->getNumExpandedRows() != kParents * (kChildren + 1)) std::abort();
    return frames;
}

// CPU seconds of each frame while rows come and go with animation: every
// frame inserts one row among the shown ones and removes another, 1,000 of
// each, then frames until the last run and ghost have settled, the clock
// moving 1/60 s a frame. At most 16 animations run; the others go plainly.
std::vector<double> oursAnimatedInsertsRemovals(const Stage& stage, TreeSource& source, size_t& mostRunning) {
    OurView v(stage, source, false);
    v.view->setEnableInsertAnim(true);
    v.view->setEnableRemoveAnim(true);
    const zr::ItemIndex root = source.getRootIndex();
    const int before = source.getNumChildren(root);
    std::vector<double> frames;
    for (int k = 0; k < 1000; ++k) {
        const double start = cpuNow();
        source.insert(root, 5 + k % 20, 1);
        source.remove(root, 30 - k % 20, 30 - k % 20);
        v.side.context->renderTime += 1.0 / 60;
        v.side.frame();
        frames.push_back(cpuNow() - start);
        mostRunning = std::max(mostRunning, v.view->getRowAnims().size());
    }
    for (int guard = 0; guard < 600 && !v.view->getRowAnims().empty(); ++guard) {
        const double start = cpuNow();
        v.side.context->renderTime += 1.0 / 60;
        v.side.frame();
        frames.push_back(cpuNow() - start);
    }
    if (!v.view->getRowAnims().empty() || source.getNumChildren(root) != before) std::abort();
    return frames;
}

// Select all, then a shift press from the first to the last row, each
// with its frame.
void oursSelect(const Stage& stage, zr::ItemSource& source, double& all, double& range) {
    OurView v(stage, source, false);
    const zr::ItemIndex root = source.getRootIndex();
    double start = cpuNow();
    v.view->selectAll(zr::ItemSelectReason::Key);
    v.side.frame();
    all = cpuNow() - start;
    v.view->selectIndex(source.getIndexFirstChild(root), zr::ItemSelectReason::Click);
    v.side.frame();
    start = cpuNow();
    v.view->selectFromMousePress(source.getIndexLastChild(root), zr::modifier::kShift);
    v.side.frame();
    range = cpuNow() - start;
    std::vector<zr::ItemIndex> selected;
    v.view->getSelectedIndices(selected);
    if (selected.size() != size_t(kFlatRows)) std::abort();
}

double oursFilter(const Stage& stage, zr::StringItemSource& texts) {
    zr::ProxySourceFilterSort proxy;
    proxy.setInputSource(texts);
    OurView v(stage, proxy, false);
    double worst = 0;
    for (const char* typed : kTyped) {
        const double start = cpuNow();
        proxy.setFilterString(qk::ImmutableString(typed));
        v.side.frame();
        worst = std::max(worst, cpuNow() - start);
    }
    proxy.setFilterString(qk::ImmutableString(""));
    v.side.frame();
    return worst;
}

// ---- GTK --------------------------------------------------------------------------

void gtkSettle() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_display_flush(gdk_display_get_default());
}

// GTK's row height, set to ours before any view is made.
int gtkRowHeight = 0;

// Rows exactly gtkRowHeight pixels high: the cell's fixed height and no
// separator between rows.
void gtkUseRowHeight(int height) {
    gtkRowHeight = height;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "treeview { -GtkTreeView-vertical-separator: 0; }", -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

struct GtkView {
    explicit GtkView(GtkTreeModel* model) {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
        scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        view = gtk_tree_view_new_with_model(model);
        GtkCellRenderer* cell = gtk_cell_renderer_text_new();
        if (gtkRowHeight > 0) gtk_cell_renderer_set_fixed_size(cell, -1, gtkRowHeight);
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("v", cell, "text", 0, nullptr);
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(column, 300);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
        // Ours has no header row: the same page of rows on both sides.
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
        gtk_container_add(GTK_CONTAINER(scrolled), view);
        gtk_container_add(GTK_CONTAINER(window), scrolled);
        gtk_widget_show_all(window);
        gtkSettle();
    }
    ~GtkView() {
        gtk_widget_destroy(window);
        gtkSettle();
    }
    // Pixels per row, from the scroll range over all rows.
    double rowHeight(int rows) const {
        return gtk_adjustment_get_upper(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled))) / rows;
    }
    GtkWidget* window = nullptr;
    GtkWidget* scrolled = nullptr;
    GtkWidget* view = nullptr;
};

GtkTreeStore* gtkFlat() {
    GtkTreeStore* store = gtk_tree_store_new(1, G_TYPE_STRING);
    // Prepending in reverse: appending walks the whole sibling list each time.
    for (int i = kFlatRows - 1; i >= 0; --i) {
        GtkTreeIter it;
        gtk_tree_store_insert_with_values(store, &it, nullptr, 0, 0, rowText(i).c_str(), -1);
    }
    return store;
}

GtkTreeStore* gtkTree() {
    GtkTreeStore* store = gtk_tree_store_new(1, G_TYPE_STRING);
    for (int p = kParents - 1; p >= 0; --p) {
        GtkTreeIter parent;
        gtk_tree_store_insert_with_values(store, &parent, nullptr, 0, 0, rowText(p).c_str(), -1);
        for (int c = kChildren - 1; c >= 0; --c) {
            GtkTreeIter child;
            gtk_tree_store_insert_with_values(store, &child, &parent, 0, 0, rowText(c).c_str(), -1);
        }
    }
    return store;
}

std::vector<double> gtkScroll(GtkTreeStore* store) {
    GtkView v(GTK_TREE_MODEL(store));
    GtkAdjustment* adj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(v.scrolled));
    std::vector<double> frames;
    for (int guard = 0; guard < 100000; ++guard) {
        const double value = gtk_adjustment_get_value(adj);
        const double max = gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj);
        if (value >= max && guard > 0) break;
        const double start = cpuNow();
        gtk_adjustment_set_value(adj, std::min(max, value + gtk_adjustment_get_page_size(adj)));
        gtkSettle();
        frames.push_back(cpuNow() - start);
    }
    return frames;
}

void gtkExpandCollapse(GtkTreeStore* store, double& expand, double& collapse) {
    GtkView v(GTK_TREE_MODEL(store));
    double start = cpuNow();
    gtk_tree_view_expand_all(GTK_TREE_VIEW(v.view));
    gtkSettle();
    expand = cpuNow() - start;
    start = cpuNow();
    gtk_tree_view_collapse_all(GTK_TREE_VIEW(v.view));
    gtkSettle();
    collapse = cpuNow() - start;
}

struct GtkFilter {
    std::string text;
};

gboolean gtkVisible(GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
    const std::string& wanted = static_cast<GtkFilter*>(data)->text;
    if (wanted.empty()) return TRUE;
    gchar* text = nullptr;
    gtk_tree_model_get(model, iter, 0, &text, -1);
    const bool found = text != nullptr && std::string(text).find(wanted) != std::string::npos;
    g_free(text);
    return found;
}

double gtkFilterTyping(GtkTreeStore* store) {
    GtkTreeModel* filtered = gtk_tree_model_filter_new(GTK_TREE_MODEL(store), nullptr);
    GtkFilter state;
    gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(filtered), gtkVisible, &state, nullptr);
    double worst = 0;
    {
        GtkView v(filtered);
        for (const char* typed : kTyped) {
            const double start = cpuNow();
            state.text = typed;
            // Refiltering under an attached view costs GTK seconds per key:
            // the usual way detaches the model for the refilter.
            gtk_tree_view_set_model(GTK_TREE_VIEW(v.view), nullptr);
            gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(filtered));
            gtk_tree_view_set_model(GTK_TREE_VIEW(v.view), filtered);
            gtkSettle();
            worst = std::max(worst, cpuNow() - start);
        }
    }
    g_object_unref(filtered);
    return worst;
}

void gtkSelect(GtkTreeStore* store, double& all, double& range) {
    GtkView v(GTK_TREE_MODEL(store));
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(v.view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
    double start = cpuNow();
    gtk_tree_selection_select_all(selection);
    gtkSettle();
    all = cpuNow() - start;
    gtk_tree_selection_unselect_all(selection);
    gtkSettle();
    GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
    GtkTreePath* last = gtk_tree_path_new_from_indices(kFlatRows - 1, -1);
    start = cpuNow();
    gtk_tree_selection_select_range(selection, first, last);
    gtkSettle();
    range = cpuNow() - start;
    if (gtk_tree_selection_count_selected_rows(selection) != kFlatRows) std::abort();
    gtk_tree_path_free(first);
    gtk_tree_path_free(last);
}

void report(const char* name, double ours, double peer) { bench::printTimeRatio(name, ours, peer, 44); }

// The 1,000 parents of 100 rows each.
void addParents(TreeSource& tree) {
    for (int p = 0; p < kParents; ++p) {
        TreeSource::Node* n = tree.add(&tree.root, p, rowText(p));
        for (int c = 0; c < kChildren; ++c) tree.add(n, c, rowText(c));
    }
}

// The animated cases, ours only: they are also run alone ("anim") to profile them.
void reportAnimations(TreeSource& tree) {
    bench::FrameSide lists(kWidth, kHeight);
    const Stage stage = listStage(lists);
    const std::vector<double> animFrames = oursAnimatedExpandAll(stage, tree);
    std::printf("animated expand all 1,000 x 100: %zu frames, p99 %.3f ms, median %.3f ms\n", animFrames.size(),
                percentile(animFrames, 0.99) * 1e3, percentile(animFrames, 0.5) * 1e3);

    TreeSource changing;
    for (int i = 0; i < 10000; ++i) changing.add(&changing.root, i, rowText(i));
    size_t mostRunning = 0;
    const std::vector<double> rowAnimFrames = oursAnimatedInsertsRemovals(stage, changing, mostRunning);
    std::printf("1,000 animated inserts and removals: %zu frames, p99 %.3f ms, median %.3f ms, at most %zu running\n",
                rowAnimFrames.size(), percentile(rowAnimFrames, 0.99) * 1e3, percentile(rowAnimFrames, 0.5) * 1e3,
                mostRunning);
}

} // namespace

int main(int argc, char** argv) {
    auto& x = detached::test::XServer::shared();
    if (!x.isRunning()) {
        std::fprintf(stderr, "bench_tree: no Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", x.display(), 1);
    // GTK's frames painted by cairo in this process, as ours are by llvmpipe.
    setenv("GDK_RENDERING", "image", 1);
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "bench_tree: GTK did not start\n");
        return 1;
    }

    std::setvbuf(stdout, nullptr, _IONBF, 0);
    TreeSource tree;
    addParents(tree);
    if (argc > 1 && std::strcmp(argv[1], "anim") == 0) {
        reportAnimations(tree);
        return 0;
    }
    TreeSource flat;
    for (int i = 0; i < kFlatRows; ++i) flat.add(&flat.root, i, rowText(i));
    zr::StringItemSource texts;
    for (int i = 0; i < kFlatRows; ++i) texts.addStringItem(new zr::StringItem(qk::ImmutableString(rowText(i)), 0), true);
    GtkTreeStore* gFlat = gtkFlat();
    GtkTreeStore* gTree = gtkTree();

    const auto atlas = bench::useOnlyFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    e2e::ApplicationFonts fonts;
    fonts.start();
    bench::GlWidgetSide pixels;
    if (!pixels.open(kWidth, kHeight, 1.0f)) return 1;
    const Stage stage = pixelStage(pixels);
    {
        OurView probe(stage, flat, false);
        gtkUseRowHeight(int(probe.rowHeight(kFlatRows) + 0.5));
        GtkView peer(GTK_TREE_MODEL(gFlat));
        std::printf("row height: ours %.2f px, peer %.2f px\n", probe.rowHeight(kFlatRows), peer.rowHeight(kFlatRows));
    }

    const std::vector<double> ourFrames = oursScroll(stage, flat);
    const std::vector<double> peerFrames = gtkScroll(gFlat);
    std::printf("scroll frames: ours %zu, peer %zu\n", ourFrames.size(), peerFrames.size());
    report("page scroll 100,000 flat rows, frame p99", percentile(ourFrames, 0.99), percentile(peerFrames, 0.99));
    report("page scroll 100,000 flat rows, frame median", percentile(ourFrames, 0.5), percentile(peerFrames, 0.5));

    double ourExpand = 1e30, ourCollapse = 1e30, peerExpand = 1e30, peerCollapse = 1e30;
    for (int round = 0; round < 3; ++round) {
        double e = 0, c = 0;
        oursExpandCollapse(stage, tree, e, c);
        ourExpand = std::min(ourExpand, e);
        ourCollapse = std::min(ourCollapse, c);
        gtkExpandCollapse(gTree, e, c);
        peerExpand = std::min(peerExpand, e);
        peerCollapse = std::min(peerCollapse, c);
    }
    report("expand all 1,000 x 100", ourExpand, peerExpand);
    report("collapse all 1,000 x 100", ourCollapse, peerCollapse);

    double ourFilter = 1e30, peerFilter = 1e30;
    for (int round = 0; round < 3; ++round) {
        ourFilter = std::min(ourFilter, oursFilter(stage, texts));
        peerFilter = std::min(peerFilter, gtkFilterTyping(gFlat));
    }
    report("filter keystroke over 100,000 rows, worst", ourFilter, peerFilter);

    double ourAll = 1e30, ourRange = 1e30, peerAll = 1e30, peerRange = 1e30;
    for (int round = 0; round < 3; ++round) {
        double a = 0, r = 0;
        oursSelect(stage, flat, a, r);
        ourAll = std::min(ourAll, a);
        ourRange = std::min(ourRange, r);
        // GTK takes seconds here: one round of it.
        if (round > 0) continue;
        gtkSelect(gFlat, a, r);
        peerAll = std::min(peerAll, a);
        peerRange = std::min(peerRange, r);
    }
    report("select all, 100,000 flat rows", ourAll, peerAll);
    report("shift range over 100,000 flat rows", ourRange, peerRange);
    pixels.close();
    fonts.stop();
    zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;

    reportAnimations(tree);

    g_object_unref(gFlat);
    g_object_unref(gTree);
    return 0;
}
