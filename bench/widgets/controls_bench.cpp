// Controls against GTK 3 on the tests' Xvfb: 1,000 buttons, check boxes and
// combo boxes built into a 400 x 600 scroll container and laid out, then
// deleted; and a 1,000-row menu built, opened and shown for its first frame,
// then closed. Ours lays out in a whole UI frame (draw lists recorded, not
// rasterised); GTK's controls sit in a scrolled window in an offscreen
// window, allocated by `gtk_container_check_resize`; GTK's menu pops up as
// its own X window over a mapped window and its first frame is drawn with
// cairo. Same font file on both sides. Timed as interleaved pairs.
#include "common/gtk_font_bench.h"
#include "common/paired_ratio.h"
#include "common/zr_frame_side.h"
#include "zr/containers/zr_scroll_container.h"
#include "zr/controls/menu/show_menu_params.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_check_box.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/model/menu_item.h"
#include "zr/model/string_item.h"
#include "zr/runtime/animation_manager.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Has to equal the 14px in the CSS that GtkControls loads, or the two sides shape text of
// different sizes.
constexpr float kSize = 14.0f;
constexpr int kControls = 1000;
constexpr int kComboItems = 10;
constexpr int kMenuRows = 1000;
constexpr int kWidth = 400, kHeight = 600;
// The Xvfb screen's height: GTK's menu window may grow to it, ours to the root.
constexpr int kScreenHeight = 1024;
constexpr int kPairs = 7;
// Our controls get a skin of about the sizes of GTK's default theme, so that
// both sides match selectors and lay out padded boxes.
const char* const kSheet =
    "ZRButton, ZRComboBox { padding: 5px 9px; border: 1px solid #cdc7c2; border-radius: 5px;"
    " background-color: #f6f5f4; }\n"
    "ZRButton:hover, ZRComboBox:hover { background-color: #f8f8f7; }\n"
    "ZRCheckBox { padding: 0 4px; }\n"
    "ZRMenuWindow { padding: 4px 0; border: 1px solid #cdc7c2; background-color: #ffffff; }\n";
constexpr double kSliceSeconds = 0.25;

// Both sides take their labels from here, so they shape the same strings: controlText("Button", 7)
// gives "Button number 7". The index makes each label within a case different.
std::string controlText(const char* kind, int i) {
    return std::string(kind) + " number " + std::to_string(i);
}

// Runs the main loop until its queue is empty. FALSE keeps an iteration from blocking when nothing
// is left. GTK puts off part of its resizing, mapping and clean-up to this loop, so work not
// settled here would run into a later measurement.
void settleGtk() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

// ---- Ours -----------------------------------------------------------------------

struct OurControls {
    // The side is made as high as the Xvfb screen, not as the scroll container, so that the menu
    // has the same room to grow as GTK's.
    OurControls() : side(kWidth, kScreenHeight) {
        zr::FontSpec font;
        font.setFontFamily("DejaVu Sans");
        font.setSize(kSize);
        side.root->setFontSpec(font);
        side.useSheet(kSheet);
        scroller = new zr::ZRScrollContainer();
        scroller->setRect(0, 0, kWidth, kHeight);
        side.root->addChildRelative(scroller, zr::WidgetZRel::Before, nullptr);
        menuTarget = new zr::ZRWidget();
        // The same rectangle as `below` in GtkControls::menuFirstFrame(), so both menus open from
        // an equal anchor.
        menuTarget->setRect(10, 10, 60, 20);
        side.root->addChildRelative(menuTarget, zr::WidgetZRel::Before, nullptr);
        // One frame with the empty container, so that the first pass over the new tree is not part
        // of a timed run.
        side.frame();
    }

    // Builds kControls widgets from make into a column, lays the column out
    // in a frame and deletes it again.
    void buildAndLayOut(const std::function<zr::ZRWidget*(int)>& make) {
        auto* column = new zr::ZRBoxLayout(zr::LayoutAxis::Y);
        for (int i = 0; i < kControls; ++i)
            column->addChildRelative(make(i), zr::WidgetZRel::Before, nullptr);
        scroller->setContent(column);
        side.frame();
        // Has to be read between these two steps: the frame gives the column its height, and
        // clearing the content deletes the column.
        laidOutHeight = column->getRect().h;
        scroller->setContent(nullptr); // deletes the column
    }
    void buttons() {
        buildAndLayOut([](int i) {
            auto* b = new zr::ZRButton();
            b->setText(qk::ImmutableString(controlText("Button", i)));
            return b;
        });
    }
    void checkBoxes() {
        buildAndLayOut([](int i) {
            auto* c = new zr::ZRCheckBox();
            c->setText(qk::ImmutableString(controlText("Check box", i)));
            return c;
        });
    }
    void comboBoxes() {
        buildAndLayOut([](int i) {
            auto* c = new zr::ZRComboBox();
            // Numbers the choices on across the boxes: item 3 of box 2 is "Choice number 23". The
            // GTK side counts the same way, so both get 10,000 different strings.
            for (int k = 0; k < kComboItems; ++k)
                c->getItems().addStringItem(
                    new zr::StringItem(qk::ImmutableString(controlText("Choice", i * kComboItems + k)), 0));
            c->setValue(0);
            return c;
        });
    }
    // The menu's items are built inside the timing, as GTK's are.
    void menuFirstFrame() {
        // Lives on the stack, and the menu gets its address through params. It must therefore
        // outlast the menu's use of it: the menu is closed and one more frame run, or the menu is
        // deleted, before this function returns.
        zr::MenuItemSource source;
        for (int i = 0; i < kMenuRows; ++i)
            source.addMenuItem(new zr::MenuItem(qk::ImmutableString(controlText("Menu row", i)), uint32_t(0)), true);
        auto* menu = new zr::ZRMenuWindow(menuTarget, zr::makeZRID("bench-menu"), 0);
        zr::ShowMenuParams params;
        params.source = &source;
        // A menu that did not open is deleted by hand, and the counters below keep the values of
        // the previous run, or zero if there was none.
        if (!menu->show(params)) {
            std::fprintf(stderr, "menu did not open\n");
            delete menu;
            return;
        }
        side.frame();
        menuRows = menu->getNumItems();
        // The number of row widgets built and the number still held are kept apart from the item
        // count, to show how many of the 1,000 items got a widget for the first frame. Read them
        // before close().
        menuRowsBuilt = menu->getList().getRowsAllocated();
        menuRowsHeld = menu->getList().getContainer().getChildCount();
        menuHeight = menu->getRect().h;
        menu->close();
        // The frame after close() puts the closing work into this run's time, as settleGtk() does
        // once the GTK menu is destroyed.
        side.frame();
    }

    bench::FrameSide side;
    // Member initialisers run before the constructor's body, so animations are already blocked
    // when its first frame runs, and they stay blocked for as long as this struct lives.
    zr::AnimationBlocker noAnimations{true};
    zr::ZRScrollContainer* scroller = nullptr;
    zr::ZRWidget* menuTarget = nullptr;
    // This and the menu figures below are overwritten by each run; main prints what the last one
    // left.
    int laidOutHeight = 0;
    int menuRows = 0;
    int menuRowsBuilt = 0;
    int menuRowsHeld = 0;
    int menuHeight = 0;
};

// ---- GTK 3 ------------------------------------------------------------------------

struct GtkControls {
    // Uses the default settings and the default screen, so GTK must have been started before this
    // is constructed.
    GtkControls() {
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "* { font: 14px \"DejaVu Sans\"; }", -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The screen holds its own reference to the provider from here on, so only ours is
        // dropped.
        g_object_unref(css);
        window = gtk_offscreen_window_new();
        scroller = gtk_scrolled_window_new(nullptr, nullptr);
        // The vertical bar is there from the start, so adding 1,000 controls cannot make it appear
        // and cause a second layout.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
        gtk_widget_set_size_request(scroller, kWidth, kHeight);
        gtk_container_add(GTK_CONTAINER(window), scroller);
        gtk_widget_show_all(window);
        // The menu pops up over a mapped window on the display.
        anchor = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(anchor), kWidth, kHeight);
        gtk_widget_show_all(anchor);
        settleGtk();
        // As high as the screen, since the menu window may grow that far; drawing beyond the
        // surface would be cut off and cost less.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kScreenHeight);
        cr = cairo_create(surface);
    }
    ~GtkControls() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        // GTK itself holds the reference to a top-level window, so it has to be destroyed, not
        // just unreferenced.
        gtk_widget_destroy(anchor);
        gtk_widget_destroy(window);
    }

    void buildAndLayOut(const std::function<GtkWidget*(int)>& make) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        for (int i = 0; i < kControls; ++i)
            gtk_box_pack_start(GTK_BOX(box), make(i), FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(scroller), box);
        // GTK 3 widgets start hidden, and a hidden widget gets no space, so without this call the
        // new box would be laid out as empty.
        gtk_widget_show_all(scroller);
        settleGtk();
        // Does any resize still queued after the main loop has run, so that the height read next
        // is that of the finished layout.
        gtk_container_check_resize(GTK_CONTAINER(window));
        laidOutHeight = gtk_widget_get_allocated_height(box);
        // The scrolled window wrapped the box in a viewport.
        gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(scroller)));
        // Lets the clean-up after the destroyed controls run now, inside this run's time, and not
        // at the start of the next.
        settleGtk();
    }
    void buttons() {
        // GTK copies the label, so the temporary string only has to live until the call returns.
        buildAndLayOut([](int i) { return gtk_button_new_with_label(controlText("Button", i).c_str()); });
    }
    void checkBoxes() {
        buildAndLayOut(
            [](int i) { return gtk_check_button_new_with_label(controlText("Check box", i).c_str()); });
    }
    void comboBoxes() {
        buildAndLayOut([](int i) {
            GtkWidget* c = gtk_combo_box_text_new();
            for (int k = 0; k < kComboItems; ++k)
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c),
                                               controlText("Choice", i * kComboItems + k).c_str());
            // With no active item the box would show no text, and there would be less to measure
            // and lay out.
            gtk_combo_box_set_active(GTK_COMBO_BOX(c), 0);
            return c;
        });
    }
    void menuFirstFrame() {
        GtkWidget* menu = gtk_menu_new();
        for (int i = 0; i < kMenuRows; ++i)
            gtk_menu_shell_append(GTK_MENU_SHELL(menu),
                                  gtk_menu_item_new_with_label(controlText("Menu row", i).c_str()));
        gtk_widget_show_all(menu);
        const GdkRectangle below{10, 10, 60, 20};
        // Opened as by a click on the anchor.
        GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
        // The event owns a reference to its window and gdk_event_free() drops it, hence the extra
        // g_object_ref().
        press->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(anchor)));
        press->button.button = 1;
        // The point (20, 20) lies inside `below`, which spans 10 to 70 across and 10 to 30 down.
        press->button.x = 20;
        press->button.y = 20;
        gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        // Joins the rectangle's bottom left corner to the menu's top left one, which asks for the
        // menu at (10, 30) in the anchor window.
        gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(anchor), &below, GDK_GRAVITY_SOUTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, press);
        gdk_event_free(press);
        settleGtk();
        GtkWidget* popup = gtk_widget_get_toplevel(menu);
        gtk_container_check_resize(GTK_CONTAINER(popup));
        gtk_widget_draw(popup, cr);
        menuHeight = gtk_widget_get_allocated_height(popup);
        gtk_menu_popdown(GTK_MENU(menu));
        // Popping down only hides the menu; destroying it frees it together with its rows.
        gtk_widget_destroy(menu);
        settleGtk();
    }

    GtkWidget* window = nullptr;
    GtkWidget* scroller = nullptr;
    GtkWidget* anchor = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int laidOutHeight = 0;
    int menuHeight = 0;
};

} // namespace

int main() {
    if (!bench::startGtkOnXvfb()) return 1;
    // Held to the end of main, and set up before either side is constructed, so that no text is
    // measured with another font.
    const auto atlas = bench::useOnlyFontFile(kFontFile);
    OurControls ours;
    GtkControls gtk;

    struct Case {
        const char* name;
        void (OurControls::*ours)();
        void (GtkControls::*peer)();
        // True where the case sets laidOutHeight. After the menu case that field would still hold
        // the combo boxes' height.
        bool column;
    };
    const Case cases[] = {
        {"controls_1000_buttons", &OurControls::buttons, &GtkControls::buttons, true},
        {"controls_1000_check_boxes", &OurControls::checkBoxes, &GtkControls::checkBoxes, true},
        {"controls_1000_combo_boxes", &OurControls::comboBoxes, &GtkControls::comboBoxes, true},
        {"controls_menu_1000_rows_first_frame", &OurControls::menuFirstFrame, &GtkControls::menuFirstFrame, false},
    };
    for (const Case& c : cases) {
        const bench::PairedRatio r = bench::comparePaired([&] { (ours.*c.ours)(); }, [&] { (gtk.*c.peer)(); },
                                                          kPairs, kSliceSeconds);
        bench::printPairedRatio(c.name, r);
        std::printf("  median per run: ours %.2f ms, GTK %.2f ms\n", r.ourSeconds * 1e3, r.peerSeconds * 1e3);
        // The two heights let a reader check that both sides laid out columns of about the same
        // size, without which the ratio says little.
        if (c.column) std::printf("  laid-out column: ours %d px, GTK %d px\n", ours.laidOutHeight, gtk.laidOutHeight);
    }
    std::printf("menu: ours %d rows, %d row widgets built, %d held after the frame, %d px high; GTK %d px high\n",
                ours.menuRows, ours.menuRowsBuilt, ours.menuRowsHeld, ours.menuHeight, gtk.menuHeight);
    return 0;
}
