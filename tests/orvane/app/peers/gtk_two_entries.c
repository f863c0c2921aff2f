// A GTK 3 window with two entries, the desktop's reference for typing
// through an input method. Each change is written to standard output as a
// line: "text N TEXT" for an entry's text, "preedit N TEXT" for its
// composition, "focus N" when entry N takes the keys; "at N X Y W H" gives
// each entry's place on the screen once the window is shown.
#include <gtk/gtk.h>
#include <stdio.h>

static GtkWidget* entries[2];

static int indexOf(GtkWidget* entry) {
    return entry == entries[0] ? 0 : 1;
}

static void textChanged(GtkEditable* editable, gpointer unused) {
    (void)unused;
    printf("text %d %s\n", indexOf(GTK_WIDGET(editable)), gtk_entry_get_text(GTK_ENTRY(editable)));
    fflush(stdout);
}

static void preeditChanged(GtkEntry* entry, gchar* preedit, gpointer unused) {
    (void)unused;
    printf("preedit %d %s\n", indexOf(GTK_WIDGET(entry)), preedit ? preedit : "");
    fflush(stdout);
}

static gboolean focusIn(GtkWidget* entry, GdkEvent* event, gpointer unused) {
    (void)event;
    (void)unused;
    printf("focus %d\n", indexOf(entry));
    fflush(stdout);
    return FALSE;
}

static gboolean tellPlaces(gpointer unused) {
    (void)unused;
    for (int i = 0; i < 2; ++i) {
        GtkAllocation box;
        gtk_widget_get_allocation(entries[i], &box);
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(entries[i]), &x, &y);
        printf("at %d %d %d %d %d\n", i, x + box.x, y + box.y, box.width, box.height);
    }
    fflush(stdout);
    return G_SOURCE_REMOVE;
}

static void shown(GtkWidget* window, gpointer unused) {
    (void)window;
    (void)unused;
    // After the first draw, when the entries have their places.
    g_idle_add(tellPlaces, NULL);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "GTK entries");
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_add(GTK_CONTAINER(window), box);
    for (int i = 0; i < 2; ++i) {
        entries[i] = gtk_entry_new();
        gtk_box_pack_start(GTK_BOX(box), entries[i], FALSE, FALSE, 0);
        g_signal_connect(entries[i], "changed", G_CALLBACK(textChanged), NULL);
        g_signal_connect(entries[i], "preedit-changed", G_CALLBACK(preeditChanged), NULL);
        g_signal_connect(entries[i], "focus-in-event", G_CALLBACK(focusIn), NULL);
    }
    g_signal_connect(window, "map-event", G_CALLBACK(shown), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
