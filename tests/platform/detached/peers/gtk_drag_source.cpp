// A GTK 3 window that drags the file URIs listed in the file named by its
// first argument (one a line) as text/uri-list, the way a file manager
// built on GTK does: the drag starts when the mouse is pressed on the
// window and moved, so a test starts it through XTest. The window sits at
// the place the next two arguments give. It prints "ready" once shown,
// "began" once its drag has taken the pointer, "status N" each time it
// hears a target's answer to where the pointer is (N: whether it takes
// the drop), "action N" each time the target's answer changes the drag's
// action (a GdkDragAction: 2 is copy), and "dropped 1" or "dropped 0" when
// the drag ends, as the target finished it. A fourth argument "verbatim"
// hands the file's bytes over as the list as they are, however their
// lines end.
//
// GTK tells a target the next position only once it has the answer to the
// last, and drops the moves it gets meanwhile: the drag stays where it
// last told. The status lines let a test move again once GTK listens.
#include "gtk_peer_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
// After GTK, whose headers bring in Xlib's.
#include <X11/Xlibint.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

gchar** uris = nullptr;
gchar* verbatim = nullptr;
gsize verbatimLength = 0;
gboolean failed = FALSE;

void giveData(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
    if (verbatim != nullptr)
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                               reinterpret_cast<const guchar*>(verbatim), gint(verbatimLength));
    else
        gtk_selection_data_set_uris(data, uris);
}

gboolean dragFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
    failed = TRUE;
    return FALSE;
}

// The target's XdndFinished says whether it took the drop.
void dragEnded(GtkWidget*, GdkDragContext* context, gpointer) {
    printf("dropped %d\n", !failed && gdk_drag_drop_succeeded(context) ? 1 : 0);
    fflush(stdout);
    failed = FALSE;
}

void actionChanged(GdkDragContext*, GdkDragAction action, gpointer) {
    printf("action %d\n", int(action));
    fflush(stdout);
}

// GTK sets its drag up once the drag-begin handlers returned: a move made
// after this line is one the drag follows.
gboolean sayBegan(gpointer) {
    printf("began\n");
    fflush(stdout);
    return G_SOURCE_REMOVE;
}

void dragBegan(GtkWidget*, GdkDragContext* context, gpointer) {
    g_signal_connect(context, "action-changed", G_CALLBACK(actionChanged), nullptr);
    g_idle_add_full(G_PRIORITY_HIGH, sayBegan, nullptr, nullptr);
}

// The targets' answers, seen as Xlib reads them: GTK handles each before
// any move the server sends it later.
Atom statusAtom = 0;
Bool (*readMessage)(Display*, XEvent*, xEvent*) = nullptr;

Bool messageRead(Display* display, XEvent* event, xEvent* wire) {
    const Bool queued = readMessage(display, event, wire);
    if (event->xclient.message_type == statusAtom) {
        printf("status %ld\n", event->xclient.data.l[1] & 1);
        fflush(stdout);
    }
    return queued;
}

void watchAnswers() {
    Display* display = gdk_x11_get_default_xdisplay();
    statusAtom = XInternAtom(display, "XdndStatus", False);
    readMessage = XESetWireToEvent(display, ClientMessage, messageRead);
    if (readMessage == nullptr) readMessage = _XWireToEvent;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 4 && !(argc == 5 && strcmp(argv[4], "verbatim") == 0)) return 2;
    watchAnswers();
    gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(argv[1], &text, &length, nullptr)) return 1;
    if (argc == 5) {
        verbatim = static_cast<gchar*>(g_memdup2(text, length));
        verbatimLength = length;
    }
    uris = g_strsplit(g_strchomp(text), "\n", -1);
    g_free(text);

    GtkWidget* window = nullptr;
    GtkWidget* area = gtkPeerArea(atoi(argv[2]), atoi(argv[3]), &window);
    GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(giveData), nullptr);
    g_signal_connect(area, "drag-begin", G_CALLBACK(dragBegan), nullptr);
    g_signal_connect(area, "drag-failed", G_CALLBACK(dragFailed), nullptr);
    g_signal_connect(area, "drag-end", G_CALLBACK(dragEnded), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    g_strfreev(uris);
    return 0;
}
