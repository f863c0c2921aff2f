// 1,000 wheel steps down a scroll container of 10,000 labels against GTK 3's
// GtkScrolledWindow over a box of 10,000 GtkLabels, both 400 x 600 with the
// same font. Each of our steps is a wheel event and a whole UI frame (layout,
// process and draw lists, not rasterised); each GTK step is a scroll event,
// its main loop run until idle and the page drawn with cairo, with animations
// off on both sides so a step lands at once.
// GTK runs on the tests' Xvfb.
#include "common/gtk_font_bench.h"
#include "common/ratio.h"
#include "common/zr_frame_side.h"
#include "vg/util/fons_atlas.h"
#include "vg/vg_context.h"
#include "x_server.h"
#include "zr/containers/zr_scroll_container.h"
#include "zr/controls/zr_label.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_event.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kSize = 14.0f;
constexpr int kLabels = 10000;
constexpr int kSteps = 1000;
constexpr int kWidth = 400, kHeight = 600;

// Both sides take their texts from here, so the two toolkits shape and draw the same 10,000
// strings.
std::string labelText(int i) {
    return "Label number " + std::to_string(i);
}

// Drains the main loop without blocking: FALSE makes an iteration return even if nothing was
// ready. Layout and scroll work that GTK has queued is therefore done before the caller reads or
// draws anything.
void settleGtk() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

// Builds scroll container, column and labels bottom up, then hangs the container under `root`.
// `Before` with a null sibling appends, so label 0 ends up at the top and label 9999 at the
// bottom. The returned pointer is for driving the container; nothing here or in main deletes it.
zr::ZRScrollContainer* buildOurs(zr::ZRWidget* root, const zr::FontSpec& font) {
    auto* sc = new zr::ZRScrollContainer();
    auto* column = new zr::ZRBoxLayout(zr::LayoutAxis::Y);
    for (int i = 0; i < kLabels; ++i) {
        auto* label = new zr::ZRLabel();
        label->setFontSpec(font);
        label->setText(qk::ImmutableString(labelText(i)));
        column->addChildRelative(label, zr::WidgetZRel::Before, nullptr);
    }
    sc->setContent(column);
    sc->setRect(0, 0, kWidth, kHeight);
    root->addChildRelative(sc, zr::WidgetZRel::Before, nullptr);
    return sc;
}

struct Gtk {
    Gtk() {
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        window = gtk_offscreen_window_new();
        scroller = gtk_scrolled_window_new(nullptr, nullptr);
        // With the vertical bar always present, its appearance cannot change the layout midway.
        // NEVER for the horizontal one leaves wheel steps a single axis to move.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
        gtk_scrolled_window_set_kinetic_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
        gtk_widget_set_size_request(scroller, kWidth, kHeight);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        GtkCssProvider* css = gtk_css_provider_new();
        // The size is in px, not pt, to match the 14 that `kSize` gives our labels; change both
        // together.
        gtk_css_provider_load_from_data(css, "label { font: 14px \"DejaVu Sans\"; }", -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The screen holds its own reference to the provider, so the style stays in force after
        // this one is dropped.
        g_object_unref(css);
        for (int i = 0; i < kLabels; ++i)
            gtk_box_pack_start(GTK_BOX(box), gtk_label_new(labelText(i).c_str()), FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(scroller), box);
        gtk_container_add(GTK_CONTAINER(window), scroller);
        gtk_widget_show_all(window);
        // The widgets must be realized and laid out before main reads the adjustment's range and
        // before `wheelDown` asks for the scroller's GdkWindow.
        settleGtk();
        // Borrowed from the scrolled window, so it is only valid while this struct lives; main
        // reads the end position inside the same block for that reason.
        adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
        device = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cr = cairo_create(surface);
    }
    ~Gtk() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        // Destroying the toplevel takes the scroller, the box and the labels with it.
        gtk_widget_destroy(window);
    }
    void wheelDown() {
        GdkEvent* e = gdk_event_new(GDK_SCROLL);
        // `gdk_event_free` drops a reference on the event's window. Without the extra one taken
        // here, each step would release a reference that belongs to the widget.
        e->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(scroller)));
        e->scroll.direction = GDK_SCROLL_DOWN;
        e->scroll.x = kWidth / 2.0;
        e->scroll.y = kHeight / 2.0;
        // A hand-made event carries no device, while GTK's handling of pointer events may ask for
        // one.
        gdk_event_set_device(e, device);
        gtk_widget_event(scroller, e);
        gdk_event_free(e);
        settleGtk();
        // An offscreen window lays out and paints on its frame clock only;
        // both are done here so that every step costs GTK a frame as it
        // does us.
        gtk_container_check_resize(GTK_CONTAINER(window));
        gtk_widget_draw(scroller, cr);
    }
    GtkWidget* window;
    GtkWidget* scroller;
    GtkAdjustment* adjustment;
    GdkDevice* device;
    cairo_surface_t* surface;
    cairo_t* cr;
};

} // namespace

int main() {
    using namespace zr;
    if (!bench::startGtkOnXvfb()) return 1;
    const auto atlas = bench::useOnlyFontFile(kFontFile);

    double ours = 0, peer = 0;
    int64_t ourEnd = 0, ourMax = 0;
    {
        bench::FrameSide side(kWidth, kHeight);
        FontSpec font;
        font.setFontFamily("DejaVu Sans");
        font.setSize(kSize);
        ZRScrollContainer* sc = buildOurs(side.root, font);
        AnimationBlocker jump(true);
        // The scroll range comes from layout, so frames have to run before `max` is read. They
        // also keep first-use costs out of the timed runs.
        for (int i = 0; i < 3; ++i)
            side.frame();
        ourMax = sc->getScrollInfo().y.max;
        ours = bench::bestOf(3, [&] {
            // Each run starts again from the top, otherwise the second would begin where the first
            // ended. The reset and its frame are inside the timing, as GTK's reset is below.
            sc->scrollTo({0, 0}, true);
            side.frame();
            for (int i = 0; i < kSteps; ++i) {
                WidgetEvent e = WidgetEvent::at(EventType::Wheel, kWidth / 2, kHeight / 2, modifier::kNone);
                e.wheelDeltaY = 1.0f;
                // The event goes straight to the container with no hit test on the way, just as
                // `gtk_widget_event` hands GTK's event to the scroller.
                sc->onEvent(e);
                side.frame();
            }
        });
        // Position after the last run, not the fastest. If it equals `ourMax`, the list hit the
        // bottom and the remaining steps scrolled nothing.
        ourEnd = sc->getScrollInfo().y.position;
    }
    double gtkEnd = 0, gtkMax = 0;
    {
        Gtk gtk;
        // An adjustment's value stops one page short of its upper bound: an upper of 170,000 with
        // a page of 600 scrolls to 169,400 at most.
        gtkMax = gtk_adjustment_get_upper(gtk.adjustment) - gtk_adjustment_get_page_size(gtk.adjustment);
        peer = bench::bestOf(3, [&] {
            gtk_adjustment_set_value(gtk.adjustment, 0);
            settleGtk();
            for (int i = 0; i < kSteps; ++i)
                gtk.wheelDown();
        });
        gtkEnd = gtk_adjustment_get_value(gtk.adjustment);
    }
    std::printf("%d labels, %d wheel steps: ours reached %lld of %lld px, GTK %.0f of %.0f px\n", kLabels, kSteps,
                static_cast<long long>(ourEnd), static_cast<long long>(ourMax), gtkEnd, gtkMax);
    bench::printTimeRatio("scroll_wheel_10000_labels", ours, peer, 28);
    return 0;
}
