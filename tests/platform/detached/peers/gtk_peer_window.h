#pragma once

// The window of a GTK 3 peer: 120 pixels square at the place given, filled
// by an event box that takes the drag, and "ready" printed once shown.

#include <gtk/gtk.h>

#include <stdio.h>

inline gboolean gtkPeerShown(GtkWidget*, GdkEvent*, gpointer) {
    printf("ready\n");
    fflush(stdout);
    return FALSE;
}

// The event box; the window is shown once the caller set the box up.
inline GtkWidget* gtkPeerArea(int left, int top, GtkWidget** window) {
    *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(*window), 120, 120);
    gtk_window_move(GTK_WINDOW(*window), left, top);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(*window), area);
    g_signal_connect(*window, "map-event", G_CALLBACK(gtkPeerShown), nullptr);
    return area;
}
