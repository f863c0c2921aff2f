// A tab container of 1,000 pages against GTK 3's GtkNotebook on the tests'
// Xvfb: all pages appended, each made current in turn, then all removed,
// with a layout after each switch and at the end of each phase. Both sides
// paint each switch into pixels in memory once: ours a whole UI frame
// through the GL renderer on llvmpipe with its pixels read back, GTK's
// notebook (in an offscreen window, allocated by
// `gtk_container_check_resize`) drawn with cairo into an image surface; the
// offscreen window's own repaints are stopped so that GTK draws no more.
// Also times docking 200 windows at the edges of one dock container and
// undocking them again, per operation (no peer has docking).
#include "common/gl_widget_side.h"
#include "common/gtk_font_bench.h"
#include "common/ratio.h"
#include "common/zr_frame_side.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/runtime/animation_manager.h"
#include "glyph_ink.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kSize = 14.0f;
constexpr int kPages = 1000;
constexpr int kDocked = 200;
constexpr int kWidth = 600, kHeight = 400;

std::string pageTitle(int i) { return "Page " + std::to_string(i); }

void settleGtk() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

void runOurs(bench::GlWidgetSide& side) {
    auto* tabs = new zr::ZRTabContainer();
    tabs->setRect(0, 0, kWidth, kHeight);
    side.rootWidget()->addChildRelative(tabs, zr::WidgetZRel::Before, nullptr);
    std::vector<zr::ZRWidget*> pages;
    pages.reserve(kPages);
    for (int i = 0; i < kPages; ++i) {
        auto* page = new zr::ZRWidget();
        pages.push_back(page);
        tabs->addPage(page, qk::ImmutableString(pageTitle(i)));
    }
    side.drawFrame();
    for (int i = 0; i < kPages; ++i) {
        tabs->setCurrentPage(i, false);
        side.drawFrame();
    }
    for (zr::ZRWidget* page : pages) {
        tabs->getContentRoot()->removeChild(page);
        delete page;
    }
    side.drawFrame();
    side.rootWidget()->removeChild(tabs);
    delete tabs;
}

struct Gtk {
    Gtk() {
        window = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
        notebook = gtk_notebook_new();
        gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
        gtk_container_add(GTK_CONTAINER(window), notebook);
        // The window's own repaints draw nothing: the bench's draw below is
        // the one paint per switch.
        g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean { return TRUE; }),
                         nullptr);
        gtk_widget_show_all(window);
        settleGtk();
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cr = cairo_create(surface);
    }
    ~Gtk() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        gtk_widget_destroy(window);
    }
    void layout() {
        settleGtk();
        gtk_container_check_resize(GTK_CONTAINER(window));
    }
    void run() {
        for (int i = 0; i < kPages; ++i) {
            GtkWidget* page = gtk_drawing_area_new();
            gtk_widget_show(page);
            gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, gtk_label_new(pageTitle(i).c_str()));
        }
        layout();
        for (int i = 0; i < kPages; ++i) {
            gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), i);
            layout();
            gtk_widget_draw(notebook, cr);
        }
        while (gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)) > 0)
            gtk_notebook_remove_page(GTK_NOTEBOOK(notebook), -1);
        layout();
    }
    GtkWidget* window;
    GtkWidget* notebook;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// Seconds per dock and per undock of kDocked windows along the four edges.
void timeDocking() {
    bench::FrameSide side(kWidth, kHeight);
    zr::AnimationBlocker still(true);
    auto* dock = new zr::ZRDockContainer();
    dock->setRect(0, 0, kWidth, kHeight);
    side.root->addChildRelative(dock, zr::WidgetZRel::Before, nullptr);
    std::vector<zr::ZRDockWindow*> windows;
    for (int i = 0; i < kDocked; ++i) {
        auto* w = new zr::ZRDockWindow();
        w->setRect(10, 10, 120, 80);
        side.root->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
        windows.push_back(w);
    }
    constexpr zr::DockSlot kEdges[] = {zr::DockSlot::Left, zr::DockSlot::Top, zr::DockSlot::Right,
                                       zr::DockSlot::Bottom};
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 0; i < kDocked; ++i) dock->dockWindowToSide(windows[size_t(i)], kEdges[i % 4]);
    side.frame();
    const auto docked = Clock::now();
    for (zr::ZRDockWindow* w : windows) w->undock(false, {});
    side.frame();
    const auto undocked = Clock::now();
    const double dockSeconds = std::chrono::duration<double>(docked - start).count() / kDocked;
    const double undockSeconds = std::chrono::duration<double>(undocked - docked).count() / kDocked;
    std::printf("dock %d windows: %.2f us per dock, %.2f us per undock\n", kDocked, dockSeconds * 1e6,
                undockSeconds * 1e6);
    delete dock;
}

} // namespace

int main() {
    if (!bench::startGtkOnXvfb()) return 1;
    const auto atlas = bench::useOnlyFontFile(kFontFile);
    e2e::ApplicationFonts fonts;
    fonts.start();
    double ours = 0, peer = 0;
    {
        bench::GlWidgetSide side;
        if (!side.open(kWidth, kHeight, 1.0f)) return 1;
        zr::FontSpec font;
        font.setFontFamily("DejaVu Sans");
        font.setSize(kSize);
        side.rootWidget()->setFontSpec(font);
        zr::AnimationBlocker still(true);
        Gtk gtk;
        // Interleaved, so that both sides see the same load.
        bench::alternateBest(3, [&] { runOurs(side); }, [&] { gtk.run(); }, ours, peer);
        side.close();
    }
    fonts.stop();
    zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    bench::printTimeRatio("tabs_1000_pages", ours, peer, 20);
    timeDocking();
    return 0;
}
