// The GTK 4 side of the list benchmark, in a process of its own (GTK 3 and
// GTK 4 cannot share one): a GtkListView over a GtkStringList in a window on
// the display it inherits. Each "run" line on stdin builds the list, scrolls
// it a page per frame, applies the edit script, times the same edits on a
// list no view shows and answers with the four times on stdout; "info"
// answers with what the last run reached.
//
// A frame is the window's measure and allocation and a snapshot of it into
// render nodes (recorded, not rasterised), called directly: the frame clock
// would pace frames at the display's rate instead of the work.
#include "lists/list_bench_script.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace bench::lists;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void setupRow(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_item_set_child(item, label);
}

void bindRow(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    auto* text = GTK_STRING_OBJECT(gtk_list_item_get_item(item));
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), gtk_string_object_get_string(text));
}

struct Peer {
    // The label's line is squeezed below the row height so that the row's
    // minimum height decides, as ours does.
    explicit Peer(int rowHeight) {
        GtkCssProvider* css = gtk_css_provider_new();
        const std::string sheet = "listview row { min-height: " + std::to_string(rowHeight) +
                                  "px; padding: 0; margin: 0; border: 0; }"
                                  " label { font: 14px \"DejaVu Sans\"; min-height: 0; padding: 0;"
                                  " line-height: 0.9; }";
        gtk_css_provider_load_from_data(css, sheet.c_str(), -1);
        gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
        gtk_window_present(GTK_WINDOW(window));
        settle();
    }
    ~Peer() { gtk_window_destroy(GTK_WINDOW(window)); }

    static void settle() {
        while (g_main_context_pending(nullptr))
            g_main_context_iteration(nullptr, FALSE);
    }
    void frame() {
        settle();
        int minimum = 0, natural = 0;
        gtk_widget_measure(window, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
        gtk_widget_measure(window, GTK_ORIENTATION_VERTICAL, kWidth, &minimum, &natural, nullptr, nullptr);
        gtk_widget_allocate(window, kWidth, kHeight, -1, nullptr);
        GdkPaintable* paintable = gtk_widget_paintable_new(window);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, kWidth, kHeight);
        if (GskRenderNode* node = gtk_snapshot_free_to_node(snapshot)) gsk_render_node_unref(node);
        g_object_unref(paintable);
    }

    // The kItems texts in one call, as a caller filling a list at once would.
    static GtkStringList* newStringList() {
        std::vector<std::string> texts;
        texts.reserve(kItems);
        for (int i = 0; i < kItems; ++i)
            texts.push_back(itemText(i));
        std::vector<const char*> pointers;
        pointers.reserve(texts.size() + 1);
        for (const std::string& t : texts)
            pointers.push_back(t.c_str());
        pointers.push_back(nullptr);
        return gtk_string_list_new(pointers.data());
    }
    void build() {
        strings = newStringList();
        GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
        g_signal_connect(factory, "setup", G_CALLBACK(setupRow), nullptr);
        g_signal_connect(factory, "bind", G_CALLBACK(bindRow), nullptr);
        // The selection model takes the list, the view both.
        view = gtk_list_view_new(GTK_SELECTION_MODEL(gtk_no_selection_new(G_LIST_MODEL(strings))), factory);
        scroller = gtk_scrolled_window_new();
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
        gtk_scrolled_window_set_kinetic_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), view);
        gtk_window_set_child(GTK_WINDOW(window), scroller);
        frame();
    }
    void scroll() {
        GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
        for (int i = 0; i < kScrollFrames; ++i) {
            gtk_adjustment_set_value(v, gtk_adjustment_get_value(v) + gtk_adjustment_get_page_size(v));
            frame();
        }
        scrolledTo = gtk_adjustment_get_value(v);
        scrollRange = gtk_adjustment_get_upper(v);
    }
    void edits() {
        applyEditScript(strings);
        frame();
        countRows();
    }
    static void applyEditScript(GtkStringList* strings) {
        EditScript script;
        for (int i = 0; i < kEdits; ++i) {
            const int count = int(g_list_model_get_n_items(G_LIST_MODEL(strings)));
            const Edit e = script.next(count);
            if (e.insert) {
                const std::string text = itemText(kItems + i);
                const char* const added[] = {text.c_str(), nullptr};
                gtk_string_list_splice(strings, guint(e.row), 0, added);
            } else {
                gtk_string_list_remove(strings, guint(e.row));
            }
        }
    }
    // The edit script on a list no view shows.
    static double bareEdits() {
        GtkStringList* bare = newStringList();
        const auto start = Clock::now();
        applyEditScript(bare);
        const double seconds = secondsSince(start);
        g_object_unref(bare);
        return seconds;
    }
    void countRows() {
        finalCount = int(g_list_model_get_n_items(G_LIST_MODEL(strings)));
        rowWidgets = 0;
        for (GtkWidget* w = gtk_widget_get_first_child(view); w != nullptr; w = gtk_widget_get_next_sibling(w)) {
            ++rowWidgets;
            if (rowHeight == 0 && gtk_widget_get_height(w) > 0) rowHeight = gtk_widget_get_height(w);
        }
    }
    void tearDown() {
        gtk_window_set_child(GTK_WINDOW(window), nullptr);
        settle();
        view = scroller = nullptr;
        strings = nullptr;
    }

    RunTimes run() {
        RunTimes t;
        auto start = Clock::now();
        build();
        t.build = secondsSince(start);
        start = Clock::now();
        scroll();
        t.scroll = secondsSince(start);
        start = Clock::now();
        edits();
        t.edits = secondsSince(start);
        tearDown();
        t.sourceEdits = bareEdits();
        return t;
    }

    GtkWidget* window = nullptr;
    GtkWidget* scroller = nullptr;
    GtkWidget* view = nullptr;
    GtkStringList* strings = nullptr;
    double scrolledTo = 0, scrollRange = 0;
    int finalCount = 0, rowWidgets = 0, rowHeight = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROW_HEIGHT (then \"run\" or \"info\" lines on stdin)\n", argv[0]);
        return 2;
    }
    gtk_init();
    Peer peer(std::atoi(argv[1]));
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "run", 3) == 0) {
            const RunTimes t = peer.run();
            std::printf("%.9f %.9f %.9f %.9f\n", t.build, t.scroll, t.edits, t.sourceEdits);
        } else if (std::strncmp(line, "info", 4) == 0) {
            std::printf("%.0f %.0f %d %d %d\n", peer.scrolledTo, peer.scrollRange, peer.finalCount, peer.rowWidgets,
                        peer.rowHeight);
        } else {
            break;
        }
        std::fflush(stdout);
    }
    return 0;
}
