// The filter and sort proxy against GTK 3's GtkTreeModelFilter over a
// GtkTreeModelSort over a GtkListStore, on 100,000 rows of the same texts:
// set a filter, type it one letter at a time, widen it again, sort by the
// column, then 1,000 data changes. Also the time to fuzzy-score 100,000
// paths per keystroke. GTK runs on the bench's own Xvfb.

#include "common/ratio.h"
#include "x_server.h"
#include "zr/model/proxy_source_filter_sort.h"
#include "zr/model/string_item.h"
#include "zr/model/zr_fuzzy_score.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Times a filter and sort proxy against two stacked GTK 3 models, then prints the cost of fuzzy
// matching for each further typed letter, which has no GTK counterpart. runOurs and runGtk fill
// their source once outside the timing and set up a new proxy or model chain in each pass, so
// attaching to the full source and letting go of it are counted. Texts changed in one pass stay
// changed for the next, and both sides use the same index formulas, so they stay alike. main sets
// up the display, GTK and the current context before any of this.
constexpr int kRows = 100000;
constexpr int kChanges = 1000;
const char* const kTyped[] = {"a", "ab", "abc"};

std::vector<std::string> makeTexts() {
    // Chosen so that each typed letter narrows the result: "a" is in all words but echo, "ab" in
    // cab, dabc, abcde and Fab, and "abc" only in dabc and abcde.
    static const char* const words[] = {"alpha", "beta", "gamma", "cab", "dabc", "echo", "abcde", "Fab"};
    std::mt19937 rng(5);
    std::vector<std::string> texts;
    texts.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        texts.push_back(std::string(words[rng() % 8]) + " " + words[rng() % 8] + " " + std::to_string(rng() % 1000));
    return texts;
}

double runOurs(const std::vector<std::string>& texts) {
    zr::StringItemSource src;
    for (const std::string& t : texts) src.addStringItem(new zr::StringItem(qk::ImmutableString(t), 0), true);
    std::vector<zr::ItemIndex> rows;
    // Indexes are collected once and reused by all passes, which works because the passes change
    // texts but add or remove no rows.
    for (zr::ItemIndex i = src.getIndexFirstChild(src.getRootIndex()); i.isValid(); i = src.getIndexNext(i))
        rows.push_back(i);
    return bench::bestOf(3, [&] {
        zr::ProxySourceFilterSort proxy;
        proxy.setInputSource(src);
        for (const char* typed : kTyped) proxy.setFilterString(qk::ImmutableString(typed));
        proxy.setFilterString(qk::ImmutableString(""));
        proxy.sort(zr::ItemSource::SortOrder::Ascending, 0);
        for (int k = 0; k < kChanges; ++k) {
            // The largest k gives 999 * 97 = 96,903, still below 100,000, so the 1,000 changes hit
            // 1,000 different rows spread over the list.
            const zr::ItemIndex row = rows[size_t(k * 97) % rows.size()];
            // Written straight into the item, so the call below is what announces the change.
            src.itemOf(row)->string = qk::ImmutableString(texts[size_t(k * 31) % texts.size()]);
            src.invokeAfterItemDataChanged(row);
        }
        // Detaches the proxy from src, which outlives it and serves the next pass.
        proxy.setInputSource(nullptr);
    });
}

struct GtkFilterState {
    std::string filter;
};

// Upper-cases both strings in ASCII and looks for a substring, so "ab" finds "Fab 12" as "AB" in
// "FAB 12". A row without text is hidden unless the filter is empty.
gboolean visible(GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
    const std::string& filter = static_cast<GtkFilterState*>(data)->filter;
    if (filter.empty()) return TRUE;
    gchar* text = nullptr;
    // Hands out a copy of the string, which has to be freed here.
    gtk_tree_model_get(model, iter, 0, &text, -1);
    bool found = false;
    if (text != nullptr) {
        gchar* folded = g_ascii_strup(text, -1);
        gchar* wanted = g_ascii_strup(filter.c_str(), -1);
        found = std::strstr(folded, wanted) != nullptr;
        g_free(folded);
        g_free(wanted);
        g_free(text);
    }
    return found;
}

double runGtk(const std::vector<std::string>& texts) {
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    // Iters of a GtkListStore stay valid while their rows exist, so they are kept for changing
    // rows directly later.
    std::vector<GtkTreeIter> iters(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        gtk_list_store_insert_with_values(store, &iters[i], -1, 0, texts[i].c_str(), -1);
    const double seconds = bench::bestOf(3, [&] {
        GtkTreeModel* sorted = gtk_tree_model_sort_new_with_model(GTK_TREE_MODEL(store));
        GtkTreeModel* filtered = gtk_tree_model_filter_new(sorted, nullptr);
        // The filter model keeps this address and passes it to visible(), so the state has to live
        // as long as the model is in use.
        GtkFilterState state;
        gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(filtered), visible, &state, nullptr);
        for (const char* typed : kTyped) {
            state.filter = typed;
            // The model cannot see that the string changed; without this call the old result would
            // stay.
            gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(filtered));
        }
        state.filter.clear();
        gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(filtered));
        // Set on the sort model beneath the filter, which then follows the new order. The store
        // keeps its own order, so iters still name the same rows.
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(sorted), 0, GTK_SORT_ASCENDING);
        for (int k = 0; k < kChanges; ++k) {
            GtkTreeIter& row = iters[size_t(k * 97) % iters.size()];
            gtk_list_store_set(store, &row, 0, texts[size_t(k * 31) % texts.size()].c_str(), -1);
        }
        g_object_unref(filtered);
        g_object_unref(sorted);
    });
    g_object_unref(store);
    return seconds;
}

void fuzzyPaths() {
    std::vector<qk::ImmutableString> paths;
    std::vector<qk::ImmutableString> folded(kRows);
    std::mt19937 rng(9);
    for (int i = 0; i < kRows; ++i) {
        std::string path = "/usr/share/orvane/presets/";
        path += std::to_string(rng() % 50) + "/Bank_" + std::to_string(rng() % 1000) + "/Patch-" +
                std::to_string(rng() % 10000) + ".preset";
        paths.push_back(qk::ImmutableString(path));
        // Folding is done once per path ahead of the timing, so a keystroke is charged for
        // matching and scoring only.
        zr::foldAsciiLower(path, folded[size_t(i)]);
    }
    zr::FuzzyScratch scratch;
    const std::string query = "bank12patch";
    for (size_t typed = 1; typed <= query.size(); ++typed) {
        const std::string_view pattern(query.data(), typed);
        long matched = 0;
        const double seconds = bench::bestOf(3, [&] {
            // Reset in each pass, otherwise the printed count would add up over the passes.
            matched = 0;
            for (int i = 0; i < kRows; ++i) {
                // Paths that lack the typed letters in order are dropped here, before the scoring.
                if (!zr::fuzzySubsequenceMatch(pattern, folded[size_t(i)].view())) continue;
                // The query is all lower case and so is its own folded form, which lets it be
                // passed twice. The comparison adds 1 for a positive score and 0 otherwise.
                matched += zr::fuzzyScoreUtf8(pattern, pattern, paths[size_t(i)].view(), folded[size_t(i)].view(),
                                              scratch, nullptr) > 0;
            }
        });
        std::printf("fuzzy score %d paths, keystroke %zu (%ld match): %.3f ms\n", kRows, typed, matched,
                    seconds * 1e3);
    }
}

} // namespace

int main() {
    auto& x = detached::test::XServer::shared();
    if (!x.isRunning()) {
        std::fprintf(stderr, "bench_model_proxy: no Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", x.display(), 1);
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "bench_model_proxy: GTK did not start\n");
        return 1;
    }
    // The proxy posts deferred filter texts through a context.
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    zr::ZRSystem::setCurrentContext(context);
    const std::vector<std::string> texts = makeTexts();
    const double ours = runOurs(texts);
    const double peer = runGtk(texts);
    bench::printTimeRatio("proxy filter, type, widen, sort, 1000 changes, 100k flat", ours, peer, 56);
    fuzzyPaths();
    // The context stops being the current one before it is destroyed.
    zr::ZRSystem::setCurrentContext(nullptr);
    zr::ZRSystem::destroyContext(context);
    return 0;
}
