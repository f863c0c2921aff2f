// Asks for the clipboard's text as a GTK 3 program's paste does, without
// waiting, once for each SIGUSR1: "asked N" once the N-th request is made,
// "N TEXT" (or "N -" for none) as its answer comes. The reference for pastes
// that overlap a change of the clipboard's owner.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdio.h>

namespace {

int asked = 0;

void answered(GtkClipboard*, const gchar* text, gpointer index) {
    printf("%d %s\n", GPOINTER_TO_INT(index), text != nullptr ? text : "-");
    fflush(stdout);
}

gboolean paste(gpointer) {
    gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), answered, GINT_TO_POINTER(asked));
    printf("asked %d\n", asked++);
    fflush(stdout);
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    g_unix_signal_add(SIGUSR1, paste, nullptr);
    printf("ready\n");
    fflush(stdout);
    gtk_main();
    return 0;
}
