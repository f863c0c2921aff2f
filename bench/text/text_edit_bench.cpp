// The text engine on a 10 MB source file against GTK 3's GtkTextBuffer and
// GtkTextView on the same text and font: loading (with every line laid out
// on both sides), typing 10,000 characters in the middle, selecting all, and
// moving the caret by lines and characters. Undoing the typing has no GTK 3
// peer (the buffer keeps no history) and is reported on its own. GTK runs on
// the tests' Xvfb.
#include "common/gtk_font_bench.h"
#include "common/gtk_text_view.h"
#include "common/null_edit_listener.h"
#include "common/ratio.h"
#include "vg/util/fons_atlas.h"
#include "x_server.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/runtime/process_env.h"
#include "zr/text/style_edit.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Drives one editor and one GTK view through the same sequence of edits, each step working on the
// text the previous one left behind. Loading comes first, typing fills the undo history, and
// undoing empties it again and checks the text against the source. Steps that change the text or
// the history run once, while those that start by resetting their state are repeated and the best
// run counts. GTK postpones work to its main loop, so its timed steps end by draining that loop.
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr float kSize = 14.0f;
constexpr int kTyped = 10000;
constexpr int kMoves = 10000;

// Adds whole lines until the size is reached, so the result runs slightly past bytes; the 200
// spare bytes reserved cover the last line and a block header. The output is pure ASCII.
std::string sourceText(size_t bytes) {
    std::string text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i) {
        text += "    int value_" + std::to_string(i) + " = compute(" + std::to_string(i * 7 % 1000) +
                ", \"label\"); // step " + std::to_string(i) + "\n";
        if (i % 20 == 0) text += "\n}\n\nstatic void block_" + std::to_string(i) + "(void) {\n";
    }
    return text;
}

// Runs the main loop without blocking until nothing is pending, idle handlers included. Left out
// of a timed block, the work GTK has queued would fall into a later measurement or none.
void settleGtk() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

struct Gtk {
    // In a scrolled window, as an editor shows it: the view keeps its size
    // and lays out the lines below in idle steps.
    Gtk() {
        const bench::GtkTextViewWindow w = bench::openGtkTextView("14px \"DejaVu Sans Mono\"", 800, 600, GTK_WRAP_NONE,
                                                                  GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
        window = w.window;
        view = w.view;
        buffer = w.buffer;
    }
    // Destroying the window takes the view inside it down too, so neither pointer may be used
    // afterwards.
    ~Gtk() { gtk_widget_destroy(window); }
    // Moves the insertion point and the selection bound together, which also drops any selection.
    // The offset counts characters, not bytes.
    void placeCursor(int offset) {
        GtkTextIter it;
        gtk_text_buffer_get_iter_at_offset(buffer, &it, offset);
        gtk_text_buffer_place_cursor(buffer, &it);
    }
    GtkWidget* window;
    GtkWidget* view;
    GtkTextBuffer* buffer;
};

} // namespace

int main() {
    using namespace zr;
    if (!bench::startGtkOnXvfb()) return 1;
    const auto atlas = bench::useOnlyFontFile(kFontFile);
    FontSpec spec;
    spec.setFontFamily("DejaVu Sans Mono");
    spec.setSize(kSize);

    const std::string text = sourceText(10u << 20);
    const qk::ImmutableString source(text);
    // A byte offset that both sides take as a position in the text; it names the same place for
    // both because the text is ASCII.
    const int middle = int(text.size() / 2);
    // Declared before the editor that keeps a pointer to it, so it is destroyed after the editor.
    bench::NullEditListener listener;
    StyleEdit edit;
    edit.setListener(&listener);
    edit.setMultiline(true);
    edit.setFont(spec);
    edit.setLayoutSize(800, 600);
    Gtk gtk;
    std::printf("%zu bytes, %d lines\n", text.size(), int(std::count(text.begin(), text.end(), '\n')));

    const double loadOurs = bench::bestOf(3, [&] { edit.setText(source); });
    const double loadPeer = bench::bestOf(3, [&] {
        gtk_text_buffer_set_text(gtk.buffer, text.data(), int(text.size()));
        settleGtk(); // the view lays out every line in idle steps
    });
    bench::printTimeRatio("text_edit_load", loadOurs, loadPeer, 24);

    const char* typed = "abc def(ghi); ";
    // Run once, since each run would insert another 10,000 characters and lengthen the history
    // undone below.
    const double typeOurs = bench::bestOf(1, [&] {
        edit.caretSetGlobalOfs(middle, true, true);
        for (int i = 0; i < kTyped; ++i)
            edit.keyChar(typed[i % 14], 0);
    });
    const double typePeer = bench::bestOf(1, [&] {
        gtk.placeCursor(middle);
        // Passes a length of one byte, so the pointer into the middle of the string needs no
        // terminator after that character.
        for (int i = 0; i < kTyped; ++i)
            gtk_text_buffer_insert_interactive_at_cursor(gtk.buffer, &typed[i % 14], 1, TRUE);
        settleGtk();
    });
    bench::printTimeRatio("text_edit_type_10000", typeOurs, typePeer, 24);

    const double selectOurs = bench::bestOf(5, [&] {
        // Clears the selection first; otherwise every run after the first would select what is
        // already selected.
        edit.selectionSelectNothing();
        edit.selectionSelectAll();
    });
    const double selectPeer = bench::bestOf(5, [&] {
        gtk.placeCursor(0);
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(gtk.buffer, &start, &end);
        gtk_text_buffer_select_range(gtk.buffer, &start, &end);
        settleGtk();
    });
    bench::printTimeRatio("text_edit_select_all", selectOurs, selectPeer, 24);

    edit.selectionSelectNothing();
    // Read before the loop below empties the list.
    size_t records = edit.undoRedo.undos.size();
    // A single run, because a second would find no records left to undo.
    const double undoOurs = bench::bestOf(1, [&] {
        while (!edit.undoRedo.undos.empty())
            edit.undo();
    });
    qk::ImmutableString back;
    edit.getText(back);
    std::printf("%-24s ours %9.3f ms (%zu records, text restored: %s; no GTK 3 peer)\n", "text_edit_undo_all",
                undoOurs * 1e3, records, back.view() == text ? "yes" : "NO");

    // Every run starts again from the top and so repeats the same moves. GTK's buffer still holds
    // the typed characters that ours has undone, but they lie tens of thousands of lines below
    // where 10,000 steps down can reach.
    const double linesOurs = bench::bestOf(3, [&] {
        edit.caretPlace(edit.firstBlock(), 0, true, false);
        for (int i = 0; i < kMoves; ++i)
            edit.keyDown(Key::Down, 0, 0);
    });
    const double linesPeer = bench::bestOf(3, [&] {
        gtk.placeCursor(0);
        // Emits the signal that GTK's own key bindings use for the arrow keys; the final FALSE
        // moves the caret without extending a selection.
        for (int i = 0; i < kMoves; ++i)
            g_signal_emit_by_name(gtk.view, "move-cursor", GTK_MOVEMENT_DISPLAY_LINES, 1, FALSE);
        settleGtk();
    });
    bench::printTimeRatio("text_edit_caret_lines", linesOurs, linesPeer, 24);

    const double charsOurs = bench::bestOf(3, [&] {
        edit.caretPlace(edit.firstBlock(), 0, true, false);
        // Lines are some 60 characters long, so these moves also cross well over a hundred line
        // ends.
        for (int i = 0; i < kMoves; ++i)
            edit.keyDown(Key::Right, 0, 0);
    });
    const double charsPeer = bench::bestOf(3, [&] {
        gtk.placeCursor(0);
        for (int i = 0; i < kMoves; ++i)
            g_signal_emit_by_name(gtk.view, "move-cursor", GTK_MOVEMENT_VISUAL_POSITIONS, 1, FALSE);
        settleGtk();
    });
    bench::printTimeRatio("text_edit_caret_chars", charsOurs, charsPeer, 24);
    return 0;
}
