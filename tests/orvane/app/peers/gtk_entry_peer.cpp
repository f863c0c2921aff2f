#include <gtk/gtk.h>

#include <cstdio>

// A GTK 3 window holding one text entry, the desktop's reference for what
// keys do in a text field. Its title is the first argument ("GTK entry"
// without one). It writes "focus" when the entry takes the keyboard and
// "text=" followed by the entry's text each time the text changes, one line
// each, so a test can follow it from outside.

namespace {

void textChanged(GtkEditable* editable, gpointer) {
    std::printf("text=%s\n", gtk_entry_get_text(GTK_ENTRY(editable)));
    std::fflush(stdout);
}

gboolean focusIn(GtkWidget*, GdkEvent*, gpointer) {
    std::printf("focus\n");
    std::fflush(stdout);
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "GTK entry");
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 40);
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    g_signal_connect(entry, "changed", G_CALLBACK(textChanged), nullptr);
    g_signal_connect(entry, "focus-in-event", G_CALLBACK(focusIn), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
