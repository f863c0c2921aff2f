// Reflected properties set and read by key against GObject's on GTK 3
// widgets, 1,000,000 sets and reads a side per comparison:
// - a mixed set of controls, as text (ours: the text typed as the resource
//   reader types it, set, then read back as text; GTK: the text turned into
//   a value of the property's type by GtkBuilder's converter, set with
//   g_object_set_property, read with g_object_get_property and turned back
//   into text with g_value_transform) and as values (a value of the
//   property's own kind set and read back);
// - nested values: ours a shape's fill gradient colour, stroke width and
//   dash length three levels down and the grid and flex box properties their
//   children carry; GTK a boxed colour property and the child properties of
//   a GtkGrid and a GtkBox, through gtk_container_child_set_property.
// Each operation looks its property up by key, as resource readers and
// inspectors do. Timed as interleaved pairs.
#include "common/gtk_font_bench.h"
#include "common/paired_ratio.h"
#include "zr/controls/compound/zr_spin_box.h"
#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_shape.h"
#include "zr/controls/zr_slider.h"
#include "zr/layout/zr_flex_box.h"
#include "zr/layout/zr_grid.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_edit_field.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace {

constexpr int kOperations = 1000000;
constexpr int kPairs = 5;
constexpr double kSliceSeconds = 0.25;

// One property of one widget, addressed by a path of keys, with two texts
// (and the values they stand for) written in turn.
struct OurCase {
    zr::ZRWidget* widget;
    std::vector<const char*> path;
    const char* texts[2];
};

struct GtkCase {
    GObject* object;
    GtkWidget* child; // set for child properties: object is the container
    const char* key;
    const char* texts[2];
};

// ---- Ours -----------------------------------------------------------------------

class OurSide {
public:
    OurSide() {
        context = zr::ZRSystem::createContext(nullptr);
        zr::ZRSystem::setCurrentContext(context);
        root = new zr::ZRWidget();
        label = add(new zr::ZRLabel());
        button = add(new zr::ZRButton());
        slider = add(new zr::ZRSlider());
        spin = add(new zr::ZRSpinBox());
        edit = add(new zr::ZREditField());
        number = add(new zr::ZRNumberEditFloat());
        swatch = add(new zr::ZRColorSwatch());
        shape = add(new zr::ZRShape());
        grid = add(new zr::ZRGrid());
        gridChild = new zr::ZRWidget();
        grid->addChildRelative(gridChild, zr::WidgetZRel::Before, nullptr);
        flex = add(new zr::ZRFlexBox());
        flexChild = new zr::ZRWidget();
        flex->addChildRelative(flexChild, zr::WidgetZRel::Before, nullptr);
    }
    ~OurSide() { delete root; }

    std::vector<OurCase> mixed() const {
        return {
            {label, {"text"}, {"Volume level", "Cutoff frequency"}},
            {label, {"squeezable"}, {"true", "false"}},
            {label, {"ellipsis-mode"}, {"start", "end"}},
            {spin, {"step"}, {"4", "12"}},
            {slider, {"power"}, {"2.5", "1"}},
            {number, {"power"}, {"0.25", "0.75"}},
            {edit, {"placeholder"}, {"Search presets", "Name"}},
            {button, {"toggle-mode"}, {"true", "false"}},
            {edit, {"virtual-width"}, {"300", "120"}},
            {swatch, {"color"}, {"#FF8000", "#102030"}},
        };
    }
    std::vector<OurCase> nested() const {
        return {
            {shape, {"fill", "linear-gradient", "innerColor"}, {"#FF8000", "#102030"}},
            {shape, {"stroke", "width"}, {"2.5", "1"}},
            {shape, {"stroke", "dashes", "length"}, {"4", "6"}},
            {gridChild, {"grid-column-start"}, {"2", "3"}},
            {flexChild, {"flex-grow"}, {"2", "1"}},
        };
    }

    // The context of the path's last key on the case's widget, each key
    // looked up as a reader does.
    static zr::PropertyContext find(const OurCase& c) {
        const zr::InstanceProperties props = zr::WidgetRegistry::instance().getInstanceProperties(c.widget);
        zr::PropertyContext ctx = props.context;
        const zr::PropertyBase* p = props.ownProps.getProp(c.path[0]);
        if (p == nullptr) p = props.lentProps.getProp(c.path[0]);
        for (size_t i = 1; p != nullptr; ++i) {
            ctx = ctx.getChildContext(p, 0);
            if (i == c.path.size()) return ctx;
            const auto* composite = zr::typedCast<zr::MultiPropertyBase>(p);
            p = composite != nullptr ? composite->getSubProps()->getProp(c.path[i]) : nullptr;
        }
        return zr::PropertyContext();
    }

    // Sets the text as resource text is typed, then reads it back as text.
    static size_t asText(const OurCase& c, int which) {
        const zr::PropertyContext ctx = find(c);
        zr::ZRValue value;
        value.setFromStringAuto(qk::ImmutableString(c.texts[which]));
        ctx.property->setFromVariant(ctx, value);
        qk::ImmutableString out;
        ctx.property->getString(ctx, out, false);
        return out.size();
    }
    // Sets and reads a value of the property's own kind.
    static size_t asValue(const OurCase& c, const zr::ZRValue& value) {
        const zr::PropertyContext ctx = find(c);
        ctx.property->setFromVariant(ctx, value);
        zr::ZRValue out;
        ctx.property->getVariant(ctx, out, false);
        return size_t(out.getType());
    }
    // The values the texts stand for, typed as the property's kind wants.
    static zr::ZRValue valueOf(const OurCase& c, int which) {
        const zr::PropertyContext ctx = find(c);
        zr::ZRValue value;
        value.setFromStringAuto(qk::ImmutableString(c.texts[which]));
        if (ctx.property->kind == zr::PropertyKind::Color) value.setColor(value.getColor());
        if (ctx.property->kind == zr::PropertyKind::Float) value.setDouble(value.getDouble());
        return value;
    }

private:
    template <class W> W* add(W* w) {
        root->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
        return w;
    }

    zr::Context* context = nullptr;
    zr::ZRWidget* root = nullptr;
    zr::ZRLabel* label = nullptr;
    zr::ZRButton* button = nullptr;
    zr::ZRSlider* slider = nullptr;
    zr::ZRSpinBox* spin = nullptr;
    zr::ZREditField* edit = nullptr;
    zr::ZRNumberEditFloat* number = nullptr;
    zr::ZRColorSwatch* swatch = nullptr;
    zr::ZRShape* shape = nullptr;
    zr::ZRGrid* grid = nullptr;
    zr::ZRWidget* gridChild = nullptr;
    zr::ZRFlexBox* flex = nullptr;
    zr::ZRWidget* flexChild = nullptr;
};

// ---- GTK 3 ----------------------------------------------------------------------

class GtkSide {
public:
    GtkSide() {
        builder = gtk_builder_new();
        window = gtk_offscreen_window_new();
        GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_container_add(GTK_CONTAINER(window), column);
        label = pack(column, gtk_label_new("Volume"));
        entry = pack(column, gtk_entry_new());
        toggle = pack(column, gtk_toggle_button_new_with_label("On"));
        colorButton = pack(column, gtk_color_button_new());
        grid = pack(column, gtk_grid_new());
        gridChild = gtk_label_new("cell");
        gtk_grid_attach(GTK_GRID(grid), gridChild, 0, 0, 1, 1);
        box = pack(column, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
        boxChild = gtk_label_new("item");
        gtk_box_pack_start(GTK_BOX(box), boxChild, FALSE, FALSE, 0);
        adjustment = G_OBJECT(gtk_adjustment_new(0.5, 0, 1, 0.1, 0.1, 0));
        g_object_ref_sink(adjustment);
    }
    ~GtkSide() {
        g_object_unref(adjustment);
        gtk_widget_destroy(window);
        g_object_unref(builder);
    }

    // Kinds as close as GTK has to ours, case by case.
    std::vector<GtkCase> mixed() const {
        return {
            {G_OBJECT(label), nullptr, "label", {"Volume level", "Cutoff frequency"}},
            {G_OBJECT(label), nullptr, "can-focus", {"true", "false"}},
            {G_OBJECT(label), nullptr, "ellipsize", {"start", "end"}},
            {G_OBJECT(label), nullptr, "max-width-chars", {"4", "12"}},
            {G_OBJECT(label), nullptr, "xalign", {"0.25", "1"}},
            {adjustment, nullptr, "value", {"0.25", "0.75"}},
            {G_OBJECT(entry), nullptr, "placeholder-text", {"Search presets", "Name"}},
            {G_OBJECT(toggle), nullptr, "active", {"true", "false"}},
            {G_OBJECT(entry), nullptr, "max-length", {"300", "120"}},
            {G_OBJECT(colorButton), nullptr, "rgba", {"#FF8000", "#102030"}},
        };
    }
    std::vector<GtkCase> nested() const {
        return {
            {G_OBJECT(colorButton), nullptr, "rgba", {"#FF8000", "#102030"}},
            {G_OBJECT(grid), gridChild, "width", {"2", "1"}},
            {G_OBJECT(grid), gridChild, "top-attach", {"4", "6"}},
            {G_OBJECT(grid), gridChild, "left-attach", {"2", "3"}},
            {G_OBJECT(box), boxChild, "padding", {"2", "1"}},
        };
    }

    static GParamSpec* find(const GtkCase& c) {
        if (c.child != nullptr)
            return gtk_container_class_find_child_property(G_OBJECT_GET_CLASS(c.object), c.key);
        return g_object_class_find_property(G_OBJECT_GET_CLASS(c.object), c.key);
    }
    static void set(const GtkCase& c, const GValue* value) {
        if (c.child != nullptr)
            gtk_container_child_set_property(GTK_CONTAINER(c.object), c.child, c.key, value);
        else
            g_object_set_property(c.object, c.key, value);
    }
    static void get(const GtkCase& c, GValue* value) {
        if (c.child != nullptr)
            gtk_container_child_get_property(GTK_CONTAINER(c.object), c.child, c.key, value);
        else
            g_object_get_property(c.object, c.key, value);
    }

    // The text through GtkBuilder's converter into the property's type, set,
    // read back and turned into text again.
    size_t asText(const GtkCase& c, int which) const {
        GParamSpec* spec = find(c);
        GValue value = G_VALUE_INIT;
        if (!gtk_builder_value_from_string(builder, spec, c.texts[which], &value, nullptr)) return 0;
        set(c, &value);
        g_value_unset(&value);
        GValue read = G_VALUE_INIT;
        g_value_init(&read, G_PARAM_SPEC_VALUE_TYPE(spec));
        get(c, &read);
        size_t length = 0;
        if (G_VALUE_HOLDS(&read, GDK_TYPE_RGBA)) {
            // GLib has no transform of a boxed colour into text.
            char* s = gdk_rgba_to_string(static_cast<const GdkRGBA*>(g_value_get_boxed(&read)));
            length = std::char_traits<char>::length(s);
            g_free(s);
        } else {
            GValue text = G_VALUE_INIT;
            g_value_init(&text, G_TYPE_STRING);
            g_value_transform(&read, &text);
            const char* s = g_value_get_string(&text);
            length = s != nullptr ? std::char_traits<char>::length(s) : 0;
            g_value_unset(&text);
        }
        g_value_unset(&read);
        return length;
    }
    // A value of the property's own type set and read back.
    static size_t asValue(const GtkCase& c, const GValue* value) {
        set(c, value);
        GValue read = G_VALUE_INIT;
        g_value_init(&read, G_VALUE_TYPE(value));
        get(c, &read);
        const size_t type = size_t(G_VALUE_TYPE(&read));
        g_value_unset(&read);
        return type;
    }
    void valueOf(const GtkCase& c, int which, GValue* out) const {
        gtk_builder_value_from_string(builder, find(c), c.texts[which], out, nullptr);
    }

private:
    static GtkWidget* pack(GtkWidget* column, GtkWidget* w) {
        gtk_box_pack_start(GTK_BOX(column), w, FALSE, FALSE, 0);
        return w;
    }

    GtkBuilder* builder = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* label = nullptr;
    GtkWidget* entry = nullptr;
    GtkWidget* toggle = nullptr;
    GtkWidget* colorButton = nullptr;
    GtkWidget* grid = nullptr;
    GtkWidget* gridChild = nullptr;
    GtkWidget* box = nullptr;
    GtkWidget* boxChild = nullptr;
    GObject* adjustment = nullptr;
};

// ---- The comparisons --------------------------------------------------------------

// kOperations sets and reads spread over the cases in turn, both texts of a
// case alternating so that every set changes the value.
template <class Cases, class Op> size_t runAll(const Cases& cases, Op&& op) {
    size_t sum = 0;
    const int n = int(cases.size());
    for (int i = 0; i < kOperations; ++i)
        sum += op(cases[size_t(i % n)], (i / n) & 1, i % n);
    return sum;
}

void compare(const char* name, const std::function<size_t()>& ours, const std::function<size_t()>& peer) {
    volatile size_t sink = 0;
    const bench::PairedRatio r = bench::comparePaired([&] { sink = sink + ours(); },
                                                      [&] { sink = sink + peer(); }, kPairs, kSliceSeconds);
    bench::printPairedRatio(name, r);
    std::printf("  per 1,000,000 sets and reads: ours %.1f ms, GTK %.1f ms\n", r.ourSeconds * 1e3,
                r.peerSeconds * 1e3);
}

// Values prepared once a side, both texts of every case.
template <class Value> struct Prepared { std::vector<Value> values[2]; };

} // namespace

int main() {
    if (!bench::startGtkOnXvfb()) return 1;
    OurSide ours;
    GtkSide gtk;

    struct Group {
        const char* text;
        const char* values;
        std::vector<OurCase> ours;
        std::vector<GtkCase> gtk;
    };
    const Group groups[] = {
        {"properties_mixed_text", "properties_mixed_values", ours.mixed(), gtk.mixed()},
        {"properties_nested_text", "properties_nested_values", ours.nested(), gtk.nested()},
    };
    for (const Group& g : groups) {
        // Every key must name a property, or the timings mean nothing.
        for (const OurCase& c : g.ours)
            if (OurSide::find(c).property == nullptr)
                return std::fprintf(stderr, "no %s\n", c.path.back()), 1;
        for (const GtkCase& c : g.gtk)
            if (GtkSide::find(c) == nullptr) return std::fprintf(stderr, "no GTK %s\n", c.key), 1;
        compare(
            g.text,
            [&] {
                return runAll(g.ours, [](const OurCase& c, int w, int) { return OurSide::asText(c, w); });
            },
            [&] { return runAll(g.gtk, [&](const GtkCase& c, int w, int) { return gtk.asText(c, w); }); });

        Prepared<zr::ZRValue> ourValues;
        std::vector<GValue> gtkValues[2];
        for (int w = 0; w < 2; ++w) {
            for (const OurCase& c : g.ours)
                ourValues.values[w].push_back(OurSide::valueOf(c, w));
            for (const GtkCase& c : g.gtk) {
                GValue v = G_VALUE_INIT;
                gtk.valueOf(c, w, &v);
                gtkValues[w].push_back(v);
            }
        }
        compare(
            g.values,
            [&] {
                return runAll(g.ours, [&](const OurCase& c, int w, int i) {
                    return OurSide::asValue(c, ourValues.values[w][size_t(i)]);
                });
            },
            [&] {
                return runAll(g.gtk, [&](const GtkCase& c, int w, int i) {
                    return GtkSide::asValue(c, &gtkValues[w][size_t(i)]);
                });
            });
        for (auto& side : gtkValues)
            for (GValue& v : side)
                g_value_unset(&v);
    }
    return 0;
}
