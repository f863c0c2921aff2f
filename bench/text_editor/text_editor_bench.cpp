// The code editor and the settings file reader under load.
//
// Editor: a 10 MB source file (tab-indented, so the guides have work) loaded
// into a shown code editor with line numbers, the caret line's highlight
// and indent guides on, then every occurrence of a word searched, the
// matches marked and the first one selected and scrolled to, against
// GtkSourceView 4 on the same text and font: a source buffer without a
// language in a source view with line numbers, the current line's
// highlight and its leading tabs drawn (its nearest to indent guides), and
// a search context (case-insensitive like ours, matches highlighted) that
// counts every match before the first one is selected. Our frames are whole
// UI frames (styles, layout, process pass, draw lists, not rasterised); the
// view is drawn into a cairo image surface after its main loop went idle.
// GTK runs on the tests' Xvfb.
//
// Long texts: 50 MiB of one letter in lines of 127, searched for that letter
// (52 million matches: ours counts them all and marks a window of them) and
// for 64 of it and one other letter (no match, a partial match of 64 bytes
// at every start), and 50 MiB in lines of 4,095 of the letter searched for
// 1,023 of it and one other. Time and the growth of the peak resident memory
// of each search on both sides. `bench_text_editor long` runs only these.
//
// Resource editor: a 1 MB resource file of panels loaded as the resource
// editor's document (its widgets built). One property write (a label's
// opacity in the middle of the file) followed by the incremental refresh
// that keeps every other widget, against the same write followed by the
// full rebuild of the same document; each side ends with the parked widgets
// deleted. Then the file coloured by the resource highlighter (the text
// parsed into a node tree with its comment lines, every fragment of the
// loaded engine stamped from it) against GtkSourceView 4 highlighting the
// same bytes as YAML in a source buffer (the text set untimed, then the
// whole buffer highlighted at once).
//
// Settings file: a 10,000-line INI file read by our reader (every section
// and key kept with its line) against inih calling back into a map of
// sections of keys and GLib's GKeyFile loading it.
#include "common/gtk_font_bench.h"
#include "common/gtk_text_view.h"
#include "common/paired_ratio.h"
#include "common/ratio.h"
#include "common/zr_frame_side.h"
#include "resource_editor/inicpp.h"
#include "resource_editor/node_syntax_highlighter.h"
#include "resource_editor/resource_editor_data.h"
#include "zr/resource/parser/parser.h"
#include "zr/resource/parser/parser_stream.h"
#include "zr/resource/parser/zr_node_parser_target.h"
#include "zr/resource/parser/zr_node_ref_tree.h"
#include "zr/resource/property/widget_registry.h"
#include "text_editor/search_box.h"
#include "text_editor/searcher.h"
#include "text_editor/zr_text_editor.h"
#include "zr/runtime/animation_manager.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>
#include <ini.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int kWidth = 800, kHeight = 600;
constexpr int kPairs = 3;
const char* const kWord = "needle";

// Functions of tab-indented statements; every 97th statement holds the word.
std::string sourceText(size_t bytes) {
    std::string text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i) {
        if (i % 20 == 0) text += "}\n\nstatic void block_" + std::to_string(i) + "(void) {\n";
        text += (i % 3 == 0 ? "\t\tint value_" : "\tint value_") + std::to_string(i) + " = compute(" +
                std::to_string(i * 7 % 1000) + ", \"label\"); // step " + std::to_string(i) +
                (i % 97 == 5 ? " after the Needle check\n" : "\n");
    }
    return text;
}

double secondsOf(const std::function<void()>& body) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    body();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct OurEditor {
    OurEditor() : side(kWidth, kHeight) {
        side.useSheet("ZRTextEditor { font-family: \"DejaVu Sans Mono\"; font-size: 14px;"
                      " --text-editor-line-highlight-background: #303030;"
                      " --text-editor-indent-guide-foreground: #505050;"
                      " --text-editor-line-number-foreground: #808080;"
                      " --text-editor-line-number-active-foreground: #ffffff;"
                      " --text-editor-find-highlight-background: #606000;"
                      " --text-editor-find-highlight-background-active: #a0a000; }");
        editor = new zr::ZRTextEditor();
        editor->setRect(0, 0, kWidth, kHeight);
        side.root->addChildRelative(editor, zr::WidgetZRel::Before, nullptr);
        side.frame();
        editor->showHideSearchWindow(true); // links the match markers
        side.frame();
    }
    void load(const qk::ImmutableString& text) {
        editor->setText(text, zr::CaretPosBegin);
        side.frame();
    }
    // The word forgotten too: the markers would search it again on a load.
    void clearSearch() {
        searcher().findText(qk::ImmutableString());
        searcher().findClear();
        editor->engine().caretSetGlobalOfs(0, false, false);
        side.frame();
    }
    // The matches marked, the first after the caret selected and shown.
    int search(const char* pattern = kWord) {
        searcher().findText(qk::ImmutableString(pattern));
        searcher().findNext(false);
        side.frame();
        return searcher().getCount();
    }
    zr::Searcher& searcher() { return editor->getSearchBox()->getSearcher(); }

    bench::FrameSide side;
    zr::ZRTextEditor* editor = nullptr;
};

struct GtkSourceEditor {
    GtkSourceEditor() {
        window = gtk_offscreen_window_new();
        buffer = gtk_source_buffer_new(nullptr);
        gtk_source_buffer_set_highlight_matching_brackets(buffer, FALSE);
        view = gtk_source_view_new_with_buffer(buffer);
        GtkSourceView* source = GTK_SOURCE_VIEW(view);
        gtk_source_view_set_show_line_numbers(source, TRUE);
        gtk_source_view_set_highlight_current_line(source, TRUE);
        GtkSourceSpaceDrawer* spaces = gtk_source_view_get_space_drawer(source);
        gtk_source_space_drawer_set_types_for_locations(spaces, GTK_SOURCE_SPACE_LOCATION_ALL,
                                                        GTK_SOURCE_SPACE_TYPE_NONE);
        gtk_source_space_drawer_set_types_for_locations(spaces, GTK_SOURCE_SPACE_LOCATION_LEADING,
                                                        GTK_SOURCE_SPACE_TYPE_TAB);
        gtk_source_space_drawer_set_enable_matrix(spaces, TRUE);
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "textview { font: 14px \"DejaVu Sans Mono\"; }", -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(view), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
        GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_widget_set_size_request(scroller, kWidth, kHeight);
        gtk_container_add(GTK_CONTAINER(scroller), view);
        gtk_container_add(GTK_CONTAINER(window), scroller);
        gtk_widget_show_all(window);
        settings = gtk_source_search_settings_new();
        gtk_source_search_settings_set_case_sensitive(settings, FALSE);
        context = gtk_source_search_context_new(buffer, settings);
        gtk_source_search_context_set_highlight(context, TRUE);
        draw();
    }
    ~GtkSourceEditor() {
        g_object_unref(context);
        g_object_unref(settings);
        gtk_widget_destroy(window);
        g_object_unref(buffer);
    }
    // The main loop until idle, then the allocation and the drawing.
    void draw() {
        bench::settleGtkEvents();
        target.draw(window, view);
    }
    void load(const std::string& text) {
        GtkTextBuffer* b = GTK_TEXT_BUFFER(buffer);
        gtk_source_buffer_begin_not_undoable_action(buffer); // ours keeps no history of a load either
        gtk_text_buffer_set_text(b, text.data(), int(text.size()));
        gtk_source_buffer_end_not_undoable_action(buffer);
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(b, &start);
        gtk_text_buffer_place_cursor(b, &start);
        draw();
    }
    void clearSearch() {
        gtk_source_search_settings_set_search_text(settings, nullptr);
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(GTK_TEXT_BUFFER(buffer), &start);
        gtk_text_buffer_place_cursor(GTK_TEXT_BUFFER(buffer), &start);
        draw();
    }
    // -1 when the context had not counted every match within `limitSeconds`.
    int search(const char* pattern = kWord, double limitSeconds = 1e9) {
        gtk_source_search_settings_set_search_text(settings, pattern);
        // The context counts in idle steps: -1 until it has seen every line.
        const auto start = std::chrono::steady_clock::now();
        while (gtk_source_search_context_get_occurrences_count(context) < 0) {
            gtk_main_iteration_do(FALSE);
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limitSeconds)
                return -1;
        }
        GtkTextBuffer* b = GTK_TEXT_BUFFER(buffer);
        GtkTextIter caret, matchStart, matchEnd;
        gtk_text_buffer_get_iter_at_mark(b, &caret, gtk_text_buffer_get_insert(b));
        gboolean wrapped = FALSE;
        if (gtk_source_search_context_forward(context, &caret, &matchStart, &matchEnd, &wrapped)) {
            gtk_text_buffer_select_range(b, &matchEnd, &matchStart);
            gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(b), 0.0, FALSE, 0, 0);
        }
        draw();
        return gtk_source_search_context_get_occurrences_count(context);
    }

    GtkWidget* window = nullptr;
    GtkWidget* view = nullptr;
    GtkSourceBuffer* buffer = nullptr;
    GtkSourceSearchSettings* settings = nullptr;
    GtkSourceSearchContext* context = nullptr;
    bench::GtkDrawTarget target{kWidth, kHeight};
};

void benchEditor() {
    const std::string text = sourceText(10u << 20);
    const qk::ImmutableString source(text);
    std::printf("%zu bytes, %d lines\n", text.size(), int(std::count(text.begin(), text.end(), '\n')));
    OurEditor ours;
    GtkSourceEditor peer;
    zr::AnimationBlocker jump(true);

    std::vector<double> ourLoads, peerLoads, ourSearches, peerSearches;
    int ourMatches = 0, peerMatches = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        // No word is searched while the text loads, on either side.
        ours.clearSearch();
        peer.clearSearch();
        ourLoads.push_back(secondsOf([&] { ours.load(source); }));
        peerLoads.push_back(secondsOf([&] { peer.load(text); }));
        ourSearches.push_back(secondsOf([&] { ourMatches = ours.search(); }));
        peerSearches.push_back(secondsOf([&] { peerMatches = peer.search(); }));
    }
    std::printf("matches: ours %d, GtkSourceView %d\n", ourMatches, peerMatches);
    const bench::PairedRatio load = bench::pairedFromTimes(ourLoads, peerLoads);
    const bench::PairedRatio search = bench::pairedFromTimes(ourSearches, peerSearches);
    std::printf("text_editor_load_10mb    ours %9.1f ms   peer %9.1f ms\n", load.ourSeconds * 1e3,
                load.peerSeconds * 1e3);
    bench::printPairedRatio("text_editor_load_10mb", load);
    std::printf("text_editor_search_10mb  ours %9.1f ms   peer %9.1f ms\n", search.ourSeconds * 1e3,
                search.peerSeconds * 1e3);
    bench::printPairedRatio("text_editor_search_10mb", search);
}

// Lines of `perLine` letters a until the text has `bytes` bytes.
std::string letterLines(size_t bytes, size_t perLine) {
    const std::string line = std::string(perLine, 'a') + "\n";
    std::string text;
    text.reserve(bytes);
    while (text.size() + line.size() <= bytes) text += line;
    return text;
}

// From /proc/self/status, in MiB: "VmRSS" now or "VmHWM", the peak since
// resetPeakResident.
double statusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
    return 0;
}

void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct SearchCost {
    double seconds = 0;
    double peakGrowthMiB = 0;
    int matches = 0;
};

template <class Search> SearchCost measureSearch(Search&& search) {
    resetPeakResident();
    const double before = statusMiB("VmRSS:");
    SearchCost cost;
    cost.seconds = secondsOf([&] { cost.matches = search(); });
    cost.peakGrowthMiB = statusMiB("VmHWM:") - before;
    return cost;
}

void benchLongSearches() {
    constexpr size_t kBytes = 50u << 20;
    constexpr double kPeerLimitSeconds = 600;
    const std::string a64b = std::string(64, 'a') + "b", a1023b = std::string(1023, 'a') + "b";
    struct Case {
        const char* name;
        size_t perLine;
        const char* pattern;
    } const cases[] = {
        {"text_editor_search_50mb_letter", 127, "a"},
        {"text_editor_search_50mb_65_bytes", 127, a64b.c_str()},
        {"text_editor_search_50mb_1kb_pattern", 4095, a1023b.c_str()},
    };
    OurEditor ours;
    GtkSourceEditor peer;
    zr::AnimationBlocker jump(true);
    size_t loaded = 0;
    for (const Case& c : cases) {
        if (c.perLine != loaded) {
            ours.clearSearch();
            peer.clearSearch();
            const std::string text = letterLines(kBytes, c.perLine);
            ours.load(qk::ImmutableString(text));
            peer.load(text);
            loaded = c.perLine;
            std::printf("%zu bytes in lines of %zu letters\n", text.size(), c.perLine);
        }
        ours.clearSearch();
        peer.clearSearch();
        const SearchCost our = measureSearch([&] { return ours.search(c.pattern); });
        const SearchCost gtk = measureSearch([&] { return peer.search(c.pattern, kPeerLimitSeconds); });
        std::printf("%s (pattern of %zu bytes): ours %9.1f ms, peak +%.0f MiB, %d matches (%d marked); "
                    "GtkSourceView %9.1f ms, peak +%.0f MiB, %d matches\n",
                    c.name, std::strlen(c.pattern), our.seconds * 1e3, our.peakGrowthMiB, our.matches,
                    int(ours.searcher().getMarkers().getMarkers().size()), gtk.seconds * 1e3, gtk.peakGrowthMiB,
                    gtk.matches);
        if (gtk.matches < 0) std::printf("%s: GtkSourceView had not counted the matches after %.0f s\n", c.name,
                                         kPeerLimitSeconds);
        else bench::printTimeRatio(c.name, our.seconds, gtk.seconds, 36);
    }
}

// Panels as the program writes them: a comment, a box, a label and a
// button with a compact line, until the text has `bytes` bytes.
std::string resourceText(size_t bytes) {
    std::string text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        text += "# panel " + n + "\nZRBoxLayout\n\tid panel_" + n + "\n\tspacing 4\n\tZRLabel\n\t\ttext \"Label " + n +
                "\"\n\t\topacity 0.5\n\tZRButton\n\t\ttext OK\n\t\tpadding: 4, text-direction: up\n";
    }
    return text;
}

// The label of the panel in the middle of the document.
zr::ZRWidget* middleLabel(zr::ResourceEditorData& doc) {
    zr::ZRNode* panel = doc.getRoot().getFirstChild();
    for (int i = doc.getRoot().getChildCount() / 2; i > 0 && panel != nullptr; --i)
        panel = panel->getNextSibling();
    return panel != nullptr ? doc.getWidgetFromNode(panel->getNode("ZRLabel")) : nullptr;
}

void benchResourceEditor() {
    const std::string text = resourceText(1u << 20);
    std::printf("resource file: %zu bytes, %d lines\n", text.size(), int(std::count(text.begin(), text.end(), '\n')));
    bench::FrameSide side(kWidth, kHeight);
    zr::registerDefaultWidgets();
    zr::AnimationBlocker jump(true);
    zr::ResourceEditorData doc;
    doc.loadFromString(text);

    int step = 0;
    // One write of a new value, then the refresh given.
    const auto editThen = [&](void (*refresh)(zr::ResourceEditorData&)) {
        zr::ZRWidget* label = middleLabel(doc);
        if (label == nullptr) return false;
        label->setOpacity(0.25f + 0.01f * float(++step % 50));
        doc.writeChangedProperty("opacity", zr::PropertyContext(label, nullptr, 0), nullptr, false);
        refresh(doc);
        doc.clearObsoleteWidgets();
        return true;
    };
    const auto incremental = [](zr::ResourceEditorData& d) { d.refreshFromSourceIncremental(); };
    const auto full = [](zr::ResourceEditorData& d) { d.refreshFromSourceFull(); };
    std::vector<double> ourEdits, fullEdits;
    bool ok = true;
    for (int pair = 0; pair < kPairs; ++pair) {
        ourEdits.push_back(secondsOf([&] { ok &= editThen(incremental); }));
        fullEdits.push_back(secondsOf([&] { ok &= editThen(full); }));
    }
    if (!ok) std::printf("resource_edit: no label in the middle of the file\n");
    const bench::PairedRatio edit = bench::pairedFromTimes(ourEdits, fullEdits);
    std::printf("resource_edit_1mb        incremental %9.1f ms   full rebuild %9.1f ms\n", edit.ourSeconds * 1e3,
                edit.peerSeconds * 1e3);
    bench::printPairedRatio("resource_edit_1mb_incremental_vs_full", edit);

    zr::NodeSyntaxHighlighter highlighter;
    std::vector<int> comments;
    highlighter.link(nullptr, &comments, &doc);
    const auto colourOurs = [&] {
        zr::ZRNode tree;
        comments.clear();
        zr::ZRNodeParserTarget builder(&tree, &comments, "{data}");
        zr::DataParserStream stream(text.data(), text.size());
        zr::Parser parser;
        parser.read(&stream, &builder);
        zr::ZRNodeRefTree::resolveConditions(&tree);
        highlighter.updateFragmentColors(tree, doc);
    };
    GtkSourceBuffer* yaml = gtk_source_buffer_new_with_language(
        gtk_source_language_manager_get_language(gtk_source_language_manager_get_default(), "yaml"));
    std::vector<double> ourColours, peerColours;
    for (int pair = 0; pair < kPairs; ++pair) {
        ourColours.push_back(secondsOf(colourOurs));
        GtkTextBuffer* b = GTK_TEXT_BUFFER(yaml);
        gtk_text_buffer_set_text(b, "", 0);
        bench::settleGtkEvents();
        gtk_text_buffer_set_text(b, text.data(), int(text.size()));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(b, &start, &end);
        peerColours.push_back(secondsOf([&] { gtk_source_buffer_ensure_highlight(yaml, &start, &end); }));
    }
    g_object_unref(yaml);
    const bench::PairedRatio colour = bench::pairedFromTimes(ourColours, peerColours);
    std::printf("resource_highlight_1mb   ours %9.1f ms   GtkSourceView yaml %9.1f ms\n", colour.ourSeconds * 1e3,
                colour.peerSeconds * 1e3);
    bench::printPairedRatio("resource_highlight_1mb", colour);
}

// 400 sections of a comment, 23 keys and a blank line: 10,000 lines.
std::string iniText() {
    std::string text;
    for (int s = 0; s < 400; ++s) {
        text += "[section_" + std::to_string(s) + "]\n# settings of group " + std::to_string(s) + "\n";
        for (int k = 0; k < 23; ++k)
            text += "key_" + std::to_string(k) + " = /home/user/projects/file_" + std::to_string(s * 23 + k) +
                    ".zr2\n";
        text += "\n";
    }
    return text;
}

using SectionMap = std::map<std::string, std::map<std::string, std::string>>;

int keepKey(void* user, const char* section, const char* name, const char* value) {
    (*static_cast<SectionMap*>(user))[section][name] = value;
    return 1;
}

size_t ourKeyCount(const char* path) {
    inicpp::IniManager manager{std::string(path)};
    size_t keys = 0;
    for (const auto& [name, s] : manager.data().sections) keys += s.values.size();
    return keys;
}

size_t inihKeyCount(const char* path) {
    SectionMap sections;
    ini_parse(path, &keepKey, &sections);
    size_t keys = 0;
    for (const auto& [name, s] : sections) keys += s.size();
    return keys;
}

size_t keyFileKeyCount(const char* path) {
    GKeyFile* file = g_key_file_new();
    g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, nullptr);
    gsize groups = 0;
    gchar** names = g_key_file_get_groups(file, &groups);
    size_t keys = 0;
    for (gsize g = 0; g < groups; ++g) {
        gsize n = 0;
        g_strfreev(g_key_file_get_keys(file, names[g], &n, nullptr));
        keys += n;
    }
    g_strfreev(names);
    g_key_file_free(file);
    return keys;
}

void benchIni() {
    char path[] = "/tmp/zr2_ini_bench.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("mkstemp");
        return;
    }
    close(fd);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << iniText();
    }
    // Each side reads the whole file into its own structures; the keys are
    // counted afterwards, untimed.
    const auto ours = [&] {
        inicpp::IniManager manager{std::string(path)};
    };
    const auto inih = [&] {
        SectionMap sections;
        ini_parse(path, &keepKey, &sections);
    };
    const auto keyFile = [&] {
        GKeyFile* file = g_key_file_new();
        g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, nullptr);
        g_key_file_free(file);
    };
    const bench::PairedRatio againstInih = bench::comparePaired(ours, inih);
    const bench::PairedRatio againstKeyFile = bench::comparePaired(ours, keyFile);
    std::printf("10,000 lines; keys: ours %zu, inih %zu, GKeyFile %zu\n", ourKeyCount(path), inihKeyCount(path),
                keyFileKeyCount(path));
    std::printf("ini_read_10000_lines     ours %9.3f ms   inih %9.3f ms   GKeyFile %9.3f ms\n",
                againstInih.ourSeconds * 1e3, againstInih.peerSeconds * 1e3, againstKeyFile.peerSeconds * 1e3);
    bench::printPairedRatio("ini_read_10000_lines_inih", againstInih);
    bench::printPairedRatio("ini_read_10000_lines_gkeyfile", againstKeyFile);
    std::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    const bool longOnly = argc > 1 && std::strcmp(argv[1], "long") == 0;
    if (!bench::startGtkOnXvfb()) return 1;
    gtk_source_init();
    const auto atlas = bench::useOnlyFontFile(kFontFile);
    if (!longOnly) {
        benchIni();
        benchEditor();
        benchResourceEditor();
    }
    benchLongSearches();
    gtk_source_finalize();
    return 0;
}
