// Pastes the clipboard's text as a GTK 3 program does, as many times in a
// row as its argument says, writing each text to standard output after a
// line with its length (-1 for no text): the paste the clipboard tests
// compare ours with.
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) return 2;
    const int times = atoi(argv[1]);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    for (int i = 0; i < times; ++i) {
        gchar* text = gtk_clipboard_wait_for_text(clipboard);
        if (text == NULL) {
            printf("-1\n");
            continue;
        }
        const size_t length = strlen(text);
        printf("%zu\n", length);
        fwrite(text, 1, length, stdout);
        g_free(text);
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
