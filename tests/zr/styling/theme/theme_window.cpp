/*
 * Opens a window dressed by the framework's default theme sheet and judges from its pixels whether
 * what it shows can be read. openThemed() prepares resolution, fonts, resources and widget classes
 * before the window opens, then installs the sheet; TearDown() undoes the process-wide part for
 * the next test. A check captures a frame, and patchOf() counts its colours by their contrast to a
 * background. textFaults() walks a widget tree over that same frame and returns one line for each
 * fault, so an empty result means a pass.
 */
#include "theme_window.h"

#include "register.h"
#include "resource_editor/pane_widget_registrations.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/value/panel/value_panel_registrations.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_slider.h"
#include "zr/controls/zr_switch.h"
#include "zr/controls/zr_toggle_button.h"
#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context.h"
#include "zr/runtime/css_style_environment.h"
#include "zr/runtime/framework_resources.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/theme_sheet.h"
#include "zr/text/text_widget_registrations.h"
#include "zr/text/zr_edit_field_custom.h"
#include "zr/tree/tree_widget_registrations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace e2e {

// Dark at scale 2 gives "dark-x2"; a scheme that is neither light nor dark gives "default".
std::string lookName(const ThemeLook& look) {
    const char* scheme = look.scheme == zr::css::ColorScheme::Light  ? "light"
                         : look.scheme == zr::css::ColorScheme::Dark ? "dark"
                                                                     : "default";
    return std::string(scheme) + "-x" + std::to_string(look.scale);
}

// GoogleTest finds this overload by its name and prints the look in failure messages through it.
void PrintTo(const ThemeLook& look, std::ostream* out) {
    *out << lookName(look);
}

// GoogleTest takes only letters, digits and underscores in parameter names, so "light-x1" becomes
// "light_x1". This relies on lookName() putting exactly one hyphen in the name.
std::string lookIdentifier(const ThemeLook& look) {
    std::string name = lookName(look);
    name[name.find('-')] = '_';
    return name;
}

std::vector<ThemeLook> allLooks() {
    std::vector<ThemeLook> looks;
    for (int scale : {1, 2})
        for (auto scheme : {zr::css::ColorScheme::Light, zr::css::ColorScheme::Dark})
            looks.push_back({scale, scheme});
    // Without a preferred scheme only scale 1 is tried, which makes five looks in all. They must
    // differ in name, since GoogleTest rejects duplicate parameter names.
    looks.push_back({1, zr::css::ColorScheme::NoPreference});
    return looks;
}

void registerFrameworkWidgets() {
    zr::registerDefaultWidgets();
    zr::registerTextWidgets();
    zr::registerTreeWidgets();
    zr::registerDockWidgets();
    zr::registerCompoundWidgets();
    zr::registerValuePanelWidgets();
    zr::registerDevtoolsWidgets();
    zr::registerPaneWidgets();
    zr::registerExtrasWidgets();
}

// Width and height are for scale 1 and are multiplied by the scale here: 600 by 400 at scale 2
// opens 1200 by 800, at 192 dpi. A failed ASSERT leaves only this function, so callers must test
// HasFatalFailure() before they use the window.
void ThemeWindow::openThemed(const ThemeLook& look, int width, int height) {
    current = look;
    setXftDpi(96 * look.scale);
    fonts.start();
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    // The file system is shared by the whole process, so a later test may find it already set up.
    if (vfs.getFileSystems().empty()) vfs.initialize();
    zr::registerFrameworkResources("/resources");
    // The process start-up's hooks: the theme is read through the file system.
    zr::installCssStyleEnvironment(&zr::ProcessEnv::ms_processEnv);
    registerFrameworkWidgets();
    open(width * look.scale, height * look.scale, "", "");
    if (HasFatalFailure()) return;
    // Set before the sheets are installed, so that TearDown() still cleans up when one of the
    // ASSERTs below fails.
    opened = true;
    fonts.useAtlasOf(vgContext);
    zr::css::StyleContext* shared = zr::ProcessEnv::ms_processEnv.defaultStyleContext;
    // Both the process's default style context and the fixture's own need the sheet.
    ASSERT_TRUE(zr::css::installDefaultStyleSheet(shared));
    ASSERT_TRUE(zr::css::installDefaultStyleSheet(&styles));
    applyScheme();
    settle();
}

void ThemeWindow::openScene(const ThemeLook& look, int width, int height, const char* scene) {
    openThemed(look, width, height);
    if (HasFatalFailure()) return;
    zr::WidgetsReader reader;
    ASSERT_TRUE(reader.loadStringData(root, scene));
    run(0.5);
}

// The page is the most frequent colour of the frame, so the scene must leave more of it bare than
// any other single colour covers.
uint32_t ThemeWindow::pageColour() {
    const Screenshot shot = capture();
    return patchOf(shot, {0, 0, shot.width, shot.height}).background;
}

void ThemeWindow::clickOn(zr::ZRWidget* w) {
    const qk::RectT<int> r = w->getRectInRoot(false);
    click(r.x + r.w / 2, r.y + r.h / 2);
    run(0.7);
}

// The page colour has to come from the caller, as a large popup could itself be the most frequent
// colour by now. The comparison is exact: a face one step away from the page passes as its own.
std::vector<std::string> ThemeWindow::popupFaults(zr::ZRWidget* popup, uint32_t page) {
    if (popup == nullptr) return {"no popup"};
    const Screenshot shot = capture();
    const qk::RectT<int> r = popup->getRectInRoot(true);
    std::vector<std::string> faults = textFaults(shot, popup, r, current.scale);
    if (patchOf(shot, r).background == page) faults.push_back("no face of its own");
    if (!faults.empty()) saveLastFrame(popup->className());
    return faults;
}

// Reads current.scheme, so a test can change that field and call this again to switch an open
// window.
void ThemeWindow::applyScheme() {
    context->applyColorScheme(current.scheme);
    styles.setColorScheme(current.scheme);
}

void ThemeWindow::TearDown() {
    // The base shuts down first, while the shared style context and the fonts are still in place.
    WindowApp::TearDown();
    if (!opened) return;
    zr::ProcessEnv::ms_processEnv.defaultStyleContext->reset();
    zr::clearCssStyleEnvironment();
    fonts.stop();
    setXftDpi(0);
    opened = false;
}

// Steps whole frames of a sixtieth of a second: 0.5 gives 30. Anything shorter than one frame only
// settles.
void ThemeWindow::run(double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i)
        step(1.0 / 60);
    settle();
}

namespace {

// Undoes the sRGB curve for one channel, giving 0 to 1. The mask keeps the low eight bits, which
// lets luminance() pass shifted colours as they are.
double linear(uint32_t channel) {
    const double c = double(channel & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t rgb) {
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

} // namespace

// The WCAG contrast ratio, the same in either order: 1 for equal colours, 1.05 / 0.05 = 21 for
// black and white. The added 0.05 also keeps the divisor above zero.
double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

std::unordered_map<uint32_t, int> coloursIn(const Screenshot& shot, const qk::RectT<int>& r, int& pixels) {
    std::unordered_map<uint32_t, int> counts;
    pixels = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint32_t c = shot.at(x, y);
            // luminance() ignores the top byte, so without this test the value would count as
            // white.
            if (c == 0xFFFFFFFFu) continue;
            ++counts[c];
            ++pixels;
        }
    return counts;
}

// The three counts nest: on white, #767676 (about 4.54) adds to all of them, #949494 (about 3.03)
// to inked and distinct only. The ink height stays for patchOf() to fill in, as it needs positions
// and not just counts.
Patch measured(const std::unordered_map<uint32_t, int>& counts, uint32_t background, int pixels) {
    Patch patch;
    patch.background = background;
    patch.pixels = pixels;
    for (const auto& [colour, n] : counts) {
        const double c = contrast(colour, background);
        if (c >= 4.5) patch.legible += n;
        if (c >= 3.0) patch.inked += n;
        if (c >= 1.2) patch.distinct += n;
    }
    return patch;
}

// Spans the first to the last row holding a legible pixel, gaps included: hits in rows 10 and 16
// give 7. Two lines of text therefore measure as one tall span, and no hit gives 0.
int inkHeight(const Screenshot& shot, const qk::RectT<int>& r, uint32_t background) {
    int top = -1, bottom = -1;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint32_t c = shot.at(x, y);
            if (c == 0xFFFFFFFFu || contrast(c, background) < 4.5) continue;
            if (top < 0) top = y;
            bottom = y;
            // One hit settles a row, so only the inner loop ends.
            break;
        }
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

Patch patchOf(const Screenshot& shot, const qk::RectT<int>& r, uint32_t background) {
    int pixels = 0;
    const auto counts = coloursIn(shot, r, pixels);
    Patch patch = measured(counts, background, pixels);
    patch.inkHeight = inkHeight(shot, r, background);
    return patch;
}

// Takes the most frequent colour as the background, which holds while text covers less than the
// face behind it. A rectangle with no countable pixels gets background 0 and zero counts.
Patch patchOf(const Screenshot& shot, const qk::RectT<int>& r) {
    int pixels = 0;
    const auto counts = coloursIn(shot, r, pixels);
    uint32_t background = 0;
    int best = 0;
    for (const auto& [colour, n] : counts)
        if (n > best) best = n, background = colour;
    return patchOf(shot, r, background);
}

namespace {

bool within(const qk::RectT<int>& inner, const qk::RectT<int>& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// A widget in a fault: its class, and its id or classes when it has them.
std::string describe(const zr::ZRWidget* w) {
    std::string who = w->className();
    if (const qk::ImmutableString classes = w->getCSSClassString(); !classes.empty())
        who += " ." + std::string(classes.view());
    return who;
}

// Left out of a layout that scrolled it away is no fault; shown on screen
// with no room is.
bool onScreenWithoutRoom(const zr::ZRWidget* w, const qk::RectT<int>& area) {
    // The widget has no extent to look at, so its parent's rectangle stands in; a widget without a
    // parent is never reported.
    const zr::ZRWidget* parent = w->getParent();
    const qk::RectT<int> room = parent != nullptr ? parent->getRectInRoot(true) : qk::RectT<int>{};
    return room.w > 0 && room.h > 0 && within(room, area);
}

// Judges a widget, then its children. The early return drops the whole subtree, so nothing inside
// a hidden or disabled container is judged.
void collectTextFaults(const Screenshot& shot, zr::ZRWidget* w, const qk::RectT<int>& area, int scale,
                       std::vector<std::string>& faults) {
    // Disabled controls are dimmed on purpose.
    if (w->getVisibility() != zr::Visibility::Visible || w->getOpacity() <= 0.0f || !w->isEnabledCombined())
        return;
    // Other widgets' text is not measured; it only tells below whether a button has any.
    const bool showsText =
        zr::typedCast<zr::ZRLabel>(w) != nullptr || zr::typedCast<zr::ZREditFieldCustom>(w) != nullptr;
    const std::string text(w->getText().view());
    if (showsText && !text.empty() && text.find_first_not_of(" ") != std::string::npos) {
        const qk::RectT<int> whole = w->getRectInRoot(false);
        const std::string who = std::string(w->className()) + " \"" + text + "\"";
        if (whole.w <= 0 || whole.h <= 0) {
            if (onScreenWithoutRoom(w, area)) faults.push_back(who + ": no size");
        } else if (w->getRectInRoot(true) == whole && within(whole, area)) {
            const Patch p = patchOf(shot, whole);
            // Marks such as "..." stand low; words stand as tall as letters.
            const bool words =
                std::any_of(text.begin(), text.end(), [](char c) { return std::isalnum(uint8_t(c)) != 0; });
            // Pixel counts grow with the square of the scale, heights with the scale itself: at
            // scale 2 a word needs 12 legible pixels and a height of 10, while "..." needs only
            // the 12 pixels.
            if (p.legible < 3 * scale * scale || (words && p.inkHeight < 5 * scale))
                faults.push_back(who + ": not legible (" + std::to_string(p.legible) + " px, " +
                                 std::to_string(p.inkHeight) + " high)");
        }
    }
    // Controls without text show a mark: the box of a check, an arrow, a
    // thumb, a latch's glyph.
    const bool mark = zr::typedCast<zr::ZRToggleButton>(w) != nullptr ||
                      zr::typedCast<zr::ZRIcon>(w) != nullptr || zr::typedCast<zr::ZRSlider>(w) != nullptr ||
                      zr::typedCast<zr::ZRSwitch>(w) != nullptr ||
                      (zr::typedCast<zr::ZRButton>(w) != nullptr && text.empty());
    // A toggle button must show a mark even when it has text; a plain button only when it has
    // none.
    if (mark) {
        const qk::RectT<int> whole = w->getRectInRoot(false);
        if (whole.w <= 0 || whole.h <= 0) {
            if (onScreenWithoutRoom(w, area)) faults.push_back(describe(w) + ": no size");
        } else if (w->getRectInRoot(true) == whole && within(whole, area) && !marked(shot, whole, scale)) {
            faults.push_back(describe(w) + ": no visible mark");
        }
    }
    // A field, empty or not, must hold a line of text.
    if (zr::typedCast<zr::ZREditFieldCustom>(w) != nullptr) {
        const qk::RectT<int> whole = w->getRectInRoot(false);
        if (whole.w > 0 && w->getRectInRoot(true) == whole && within(whole, area) && whole.h < 14 * scale)
            faults.push_back(std::string(w->className()) + " \"" + text + "\": " + std::to_string(whole.h) +
                             " px high");
    }
    for (zr::ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        collectTextFaults(shot, c, area, scale, faults);
}

} // namespace

// Some widgets draw their border outside their rectangle.
bool marked(const Screenshot& shot, const qk::RectT<int>& r, int scale) {
    // Measures against two grounds, because a mark may differ from only one: a filled box stands
    // out from the page around it, a check from the box's own face. The margin also takes in
    // neighbours closer than 2 pixels times the scale, so test scenes need spacing between
    // controls.
    const int m = 2 * scale;
    const qk::RectT<int> around{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
    const uint32_t ground = patchOf(shot, around).background;
    const uint32_t face = patchOf(shot, r).background;
    return std::max(patchOf(shot, around, ground).inked, patchOf(shot, around, face).inked) >=
           4 * scale * scale;
}

// Rectangles are read now but pixels come from the earlier capture, so no frame may run in
// between. The top widget must not be null.
std::vector<std::string> textFaults(const Screenshot& shot, zr::ZRWidget* top, const qk::RectT<int>& area,
                                    int scale) {
    std::vector<std::string> faults;
    collectTextFaults(shot, top, area, scale, faults);
    return faults;
}

} // namespace e2e
