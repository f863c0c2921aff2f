// A GTK 3 window that drags the file URIs listed in the file named by its
// first argument (one a line) as text/uri-list, the way a file manager
// built on GTK does: the drag starts when the mouse is pressed on the
// window and moved, so a test starts it through XTest. The window sits at
// the place the next two arguments give. It prints "ready" once shown,
// "began" once its drag has taken the pointer, "action N" each time the
// target's answer changes the drag's action (a GdkDragAction: 2 is copy),
// and "dropped 1" or "dropped 0" when the drag ends, as the target
// finished it. A fourth argument "verbatim" hands the file's bytes over as
// the list as they are, however their lines end.
#include "gtk_peer_window.h"

#include <gtk/gtk.h>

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

void dragBegan(GtkWidget*, GdkDragContext* context, gpointer) {
    printf("began\n");
    fflush(stdout);
    g_signal_connect(context, "action-changed", G_CALLBACK(actionChanged), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 4 && !(argc == 5 && strcmp(argv[4], "verbatim") == 0)) return 2;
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
