// A GTK 3 host of the VST 3 bundle, as hosts on Linux embed an editor: a
// top-level window holding a text field of the host's own above one or two
// editors, each in a native child window of GTK's, and the editors driven
// through an IRunLoop over GLib's main loop. Each editor's window takes the
// size its view answers before it attaches, and the sizes the view asks for
// later (the view hears each size once the window has it). F9 is the host's
// shortcut; keys the window gets are offered to the first editor's view
// first, as hosts do. Each change is written to standard output as a line:
// "text TEXT" for the field's text, "focus" when the field takes the keys,
// "released" when a button is let go over it (the click has landed),
// "key NAME" for each key press the window gets, "shortcut F9", "offered KEY
// taken" or "offered KEY passed", "clipboard text" or "clipboard empty" at
// each change of the clipboard; "size N W H" the size editor N's view
// answered, "resized N W H" (or "refused N W H") each resize it asked for,
// "view N W H" each size its window took; "at entry X Y W H" and "at editor N
// X Y W H" give the places on the screen once the window is shown and after
// each resize, "attached N" each editor that attached, "socket N XID" the X
// window it attached to, "toplevel XID" the X window of the host's top level.
// SIGUSR1 closes the editors and opens them again ("reopened COUNT"), SIGUSR2
// gives them the next of the host's scales (HostOptions). The host's own
// work below the editors' calls: SIGHUP asks for an idle of the host's
// (G_PRIORITY_DEFAULT_IDLE, as hosts' idles are), which says "idle COUNT"
// when it runs; SIGWINCH makes the top level 20 pixels wider, and each size
// GTK lays it out at says "laid out W H".
// Usage: zrtest_gtk_vst3_host [EDITORS [scale=F]... [refuse] [noloop]]
#include "embedded_editor.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace zra::test;
using namespace zra::vst3;

// The plug-in's descriptors and timers as GLib sources of the default
// main context, which GTK's own loop runs.
class GlibRunLoop final : public ToolkitRunLoop<guint> {
public:
    tresult registerEventHandler(IEventHandler* handler, int fd) override {
        if (!handler || fd < 0) return result::kInvalidArgument;
        auto* source = new Source{handler, nullptr, fd};
        keep(handler, nullptr, g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, G_IO_IN, &GlibRunLoop::fdReady, source, &forget));
        return result::kOk;
    }
    tresult registerTimer(ITimerHandler* handler, uint64_t ms) override {
        if (!handler) return result::kInvalidArgument;
        auto* source = new Source{nullptr, handler, -1};
        keep(nullptr, handler, g_timeout_add_full(G_PRIORITY_DEFAULT, guint(ms), &GlibRunLoop::timerDue, source, &forget));
        return result::kOk;
    }

private:
    struct Source {
        IEventHandler* events;
        ITimerHandler* timer;
        int fd;
    };
    static gboolean fdReady(gint, GIOCondition, gpointer data) {
        auto* source = static_cast<Source*>(data);
        source->events->onFDIsSet(source->fd);
        return G_SOURCE_CONTINUE;
    }
    static gboolean timerDue(gpointer data) {
        static_cast<Source*>(data)->timer->onTimer();
        return G_SOURCE_CONTINUE;
    }
    // GLib lets the record go once its source is gone, after a call in
    // progress has returned.
    static void forget(gpointer data) { delete static_cast<Source*>(data); }
    void remove(guint id) override { g_source_remove(id); }
};

struct Editor : EmbeddedEditor {
    GtkWidget* socket = nullptr;
    // The size the view last heard.
    int heardWidth = 0, heardHeight = 0;
};

struct Host {
    GlibRunLoop loop;
    std::unique_ptr<Bundle> bundle;
    HostOptions options;
    std::vector<Editor> editors;
    GtkWidget* window = nullptr;
    GtkWidget* entry = nullptr;
    bool shown = false;
    int reopened = 0;
    int idles = 0;
    bool idleAsked = false;
};

Host* s_host = nullptr;

void tellPlace(const char* what, GtkWidget* widget) {
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    // A widget of its own window is at that window's origin.
    if (!gtk_widget_get_has_window(widget)) {
        x += box.x;
        y += box.y;
    }
    say("at %s %d %d %d %d", what, x, y, box.width, box.height);
}

void tellPlaces() {
    tellPlace("entry", s_host->entry);
    for (size_t i = 0; i < s_host->editors.size(); ++i) {
        const std::string name = "editor " + std::to_string(i);
        tellPlace(name.c_str(), s_host->editors[i].socket);
    }
}

void attach(Editor& editor) {
    GdkWindow* native = gtk_widget_get_window(editor.socket);
    gdk_window_ensure_native(native);
    // The window exists on the server before the plug-in's own
    // connection looks for it.
    gdk_display_sync(gdk_window_get_display(native));
    const unsigned long xid = gdk_x11_window_get_xid(native);
    editor.attach(uintptr_t(xid));
    say("socket %zu %lu", editor.index, xid);
}

gboolean attachEditors(gpointer) {
    for (Editor& editor : s_host->editors) attach(editor);
    // The top level, whose own windows have the keys while the host's widgets do.
    say("toplevel %lu", static_cast<unsigned long>(gdk_x11_window_get_xid(
                            gtk_widget_get_window(gtk_widget_get_toplevel(s_host->entry)))));
    tellPlaces();
    s_host->shown = true;
    return G_SOURCE_REMOVE;
}

// The host's window takes an editor's size: the socket asks for it, and the
// top level shrinks to what its widgets ask for.
void resizeSocket(size_t index, int width, int height) {
    gtk_widget_set_size_request(s_host->editors[index].socket, width, height);
    gtk_window_resize(GTK_WINDOW(s_host->window), 1, 1);
}

void socketAllocated(GtkWidget*, GdkRectangle* box, gpointer data) {
    Editor& editor = s_host->editors[GPOINTER_TO_SIZE(data)];
    if (box->width == editor.heardWidth && box->height == editor.heardHeight) return;
    editor.heardWidth = box->width;
    editor.heardHeight = box->height;
    editor.sized(box->width, box->height);
    if (s_host->shown) tellPlaces();
}

float currentScale() {
    const HostOptions& options = s_host->options;
    return options.scales.empty() ? 0.0f : options.scales[std::min(options.nextScale, options.scales.size() - 1)];
}

// As a user closes the editor and opens it again: the instance stays, its
// next view opens at the size it answers.
gboolean reopenEditors(gpointer) {
    for (Editor& editor : s_host->editors) {
        editor.close();
        if (!editor.makeView(currentScale())) return G_SOURCE_CONTINUE;
        resizeSocket(editor.index, editor.width, editor.height);
        attach(editor);
    }
    say("reopened %d", ++s_host->reopened);
    return G_SOURCE_CONTINUE;
}

gboolean nextScale(gpointer) {
    HostOptions& options = s_host->options;
    if (options.nextScale + 1 >= options.scales.size()) return G_SOURCE_CONTINUE;
    ++options.nextScale;
    for (Editor& editor : s_host->editors) editor.setScale(options.scales[options.nextScale]);
    return G_SOURCE_CONTINUE;
}

gboolean hostIdle(gpointer) {
    s_host->idleAsked = false;
    say("idle %d", ++s_host->idles);
    return G_SOURCE_REMOVE;
}

gboolean askIdle(gpointer) {
    if (!s_host->idleAsked) g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, hostIdle, nullptr, nullptr);
    s_host->idleAsked = true;
    return G_SOURCE_CONTINUE;
}

gboolean widen(gpointer) {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(s_host->window), &width, &height);
    gtk_window_resize(GTK_WINDOW(s_host->window), width + 20, height);
    return G_SOURCE_CONTINUE;
}

// After the window's widgets took their places in it.
void windowAllocated(GtkWidget*, GdkRectangle* box, gpointer) {
    say("laid out %d %d", box->width, box->height);
}

void shown(GtkWidget*, GdkEvent*, gpointer) {
    g_idle_add(attachEditors, nullptr);
}

// As hosts enable their Paste: asked at every change of the clipboard.
void clipboardChanged(GtkClipboard* clipboard, GdkEvent*, gpointer) {
    say("clipboard %s", gtk_clipboard_wait_is_text_available(clipboard) ? "text" : "empty");
}

void textChanged(GtkEditable* editable, gpointer) {
    say("text %s", gtk_entry_get_text(GTK_ENTRY(editable)));
}

gboolean entryFocused(GtkWidget*, GdkEvent*, gpointer) {
    say("focus");
    return FALSE;
}

gboolean entryReleased(GtkWidget*, GdkEventButton*, gpointer) {
    say("released");
    return FALSE;
}

// As hosts do: the editor's view may take the key first, then the host's
// shortcuts, then the focused widget.
gboolean keyPressed(GtkWidget*, GdkEventKey* event, gpointer) {
    const char* name = gdk_keyval_name(event->keyval);
    say("key %s", name ? name : "?");
    if (!s_host->editors.empty() &&
        s_host->editors[0].offerKey(name ? name : "?", TChar(gdk_keyval_to_unicode(event->keyval))))
        return TRUE;
    if (event->keyval == GDK_KEY_F9) {
        say("shortcut F9");
        return TRUE;
    }
    return FALSE;
}

void closeEditors() {
    for (Editor& editor : s_host->editors) editor.close();
    s_host->editors.clear();
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    Host host;
    s_host = &host;
    // Kept mapped: the editor's GL driver stays loaded until the end.
    host.bundle = std::make_unique<Bundle>(true, true);
    if (!host.bundle->loaded()) return say("error: the bundle did not load"), 1;

    host.options = HostOptions::parse(argc, argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    host.window = window;
    gtk_window_set_title(GTK_WINDOW(window), "GTK host");
    // Where a window manager would place it elsewhere.
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_add(GTK_CONTAINER(window), box);
    host.entry = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(box), host.entry, FALSE, FALSE, 0);
    g_signal_connect(host.entry, "changed", G_CALLBACK(textChanged), nullptr);
    g_signal_connect(host.entry, "focus-in-event", G_CALLBACK(entryFocused), nullptr);
    g_signal_connect(host.entry, "button-release-event", G_CALLBACK(entryReleased), nullptr);
    g_signal_connect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "owner-change", G_CALLBACK(clipboardChanged),
                     nullptr);
    host.editors.resize(size_t(count));
    for (size_t i = 0; i < host.editors.size(); ++i) {
        Editor& editor = host.editors[i];
        if (!editor.open(*host.bundle, host.loop, i, host.options, [i](int w, int h) { resizeSocket(i, w, h); }))
            return 1;
        editor.socket = gtk_drawing_area_new();
        // Its own size, not the width of the box.
        gtk_widget_set_halign(editor.socket, GTK_ALIGN_START);
        gtk_widget_set_size_request(editor.socket, editor.width, editor.height);
        g_signal_connect(editor.socket, "size-allocate", G_CALLBACK(socketAllocated), GSIZE_TO_POINTER(i));
        gtk_box_pack_start(GTK_BOX(box), editor.socket, FALSE, FALSE, 0);
    }
    g_signal_connect(window, "key-press-event", G_CALLBACK(keyPressed), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(shown), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect_after(window, "size-allocate", G_CALLBACK(windowAllocated), nullptr);
    gtk_widget_show_all(window);
    // SIGTERM ends it as a host's own quit does: the editors close first.
    g_unix_signal_add(SIGTERM, [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
    g_unix_signal_add(SIGUSR1, reopenEditors, nullptr);
    g_unix_signal_add(SIGUSR2, nextScale, nullptr);
    g_unix_signal_add(SIGHUP, askIdle, nullptr);
    g_unix_signal_add(SIGWINCH, widen, nullptr);
    gtk_main();
    closeEditors();
    return 0;
}
