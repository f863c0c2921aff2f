// A GTK 3 window that takes text/uri-list drops as copies, the way a file
// manager built on GTK does, at the place its two arguments give. It
// prints "ready" once shown, then for each drop one "uri URI" line a file
// and "received N" with their count.
#include "gtk_peer_window.h"

#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

void received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer) {
    gchar** uris = gtk_selection_data_get_uris(data);
    int count = 0;
    for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri, ++count)
        printf("uri %s\n", *uri);
    printf("received %d\n", count);
    fflush(stdout);
    g_strfreev(uris);
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 3) return 2;
    GtkWidget* window = nullptr;
    GtkWidget* area = gtkPeerArea(atoi(argv[1]), atoi(argv[2]), &window);
    GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
    // GTK answers the positions, asks for the list at the drop and
    // finishes it once the list came.
    gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-received", G_CALLBACK(received), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
