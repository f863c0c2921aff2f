#pragma once

// The GTK 3 side of the benches that race its text view: a GtkTextView in a
// scrolled window of a fixed size, inside an offscreen window, shown and
// settled.

#include <gtk/gtk.h>

#include <string>

namespace bench {

inline void settleGtkEvents() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

// What an offscreen window leaves to its frame clock, done by hand: the
// pending allocation, then the widget drawn into an image surface.
class GtkDrawTarget {
public:
    GtkDrawTarget(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr(cairo_create(surface)) {}
    ~GtkDrawTarget() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    GtkDrawTarget(const GtkDrawTarget&) = delete;
    GtkDrawTarget& operator=(const GtkDrawTarget&) = delete;

    void draw(GtkWidget* window, GtkWidget* widget) {
        gtk_container_check_resize(GTK_CONTAINER(window));
        gtk_widget_draw(widget, cr);
    }

private:
    cairo_surface_t* surface;
    cairo_t* cr;
};

struct GtkTextViewWindow {
    GtkWidget* window = nullptr;
    GtkWidget* view = nullptr;
    GtkTextBuffer* buffer = nullptr;
};

// cssFont is a CSS font value such as 14px "DejaVu Sans".
inline GtkTextViewWindow openGtkTextView(const char* cssFont, int width, int height, GtkWrapMode wrap,
                                         GtkPolicyType horizontal, GtkPolicyType vertical) {
    GtkTextViewWindow w;
    w.window = gtk_offscreen_window_new();
    w.view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(w.view), wrap);
    w.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w.view));
    GtkCssProvider* css = gtk_css_provider_new();
    const std::string rule = std::string("textview { font: ") + cssFont + "; }";
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(w.view), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), horizontal, vertical);
    gtk_widget_set_size_request(scroller, width, height);
    gtk_container_add(GTK_CONTAINER(scroller), w.view);
    gtk_container_add(GTK_CONTAINER(w.window), scroller);
    gtk_widget_show_all(w.window);
    settleGtkEvents();
    return w;
}

} // namespace bench
