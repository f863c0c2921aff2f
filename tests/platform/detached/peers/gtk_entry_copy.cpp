// A GTK 3 entry holding the bytes of the file named by its argument, all
// selected and copied as Ctrl+C copies them: the clipboard owner the
// clipboard tests compare ours with. It keeps the clipboard until it is
// ended.
#include <gtk/gtk.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) return 2;
    gchar* text = NULL;
    gsize length = 0;
    if (!g_file_get_contents(argv[1], &text, &length, NULL)) return 1;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    gtk_entry_set_text(GTK_ENTRY(entry), text);
    gtk_widget_show_all(window);
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
    g_signal_emit_by_name(entry, "copy-clipboard");
    g_free(text);
    gtk_main();
    return 0;
}
