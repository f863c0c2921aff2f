#pragma once

#include "glyph_ink.h"
#include "window_app.h"
#include "zr/runtime/viewport_root.h"
#include "zr/styling/css/style_context.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

// How the framework looks with nothing but its own theme sheet: a real
// window at a UI scale (the user's Xft.dpi) and a colour scheme, the theme
// read from the framework's own resources and installed both into the
// window's tree and into the process's shared style context (where windows
// such as the debug window and the render statistics live), and no
// application sheet at all.
struct ThemeLook {
    int scale = 1;
    zr::css::ColorScheme scheme = zr::css::ColorScheme::NoPreference;
};
std::string lookName(const ThemeLook& look);
// How a failing parameterised test names the look.
void PrintTo(const ThemeLook& look, std::ostream* out);
// The same as a test name part ("dark_x2").
std::string lookIdentifier(const ThemeLook& look);
// The looks every test goes through: light and dark at both scales, and
// the scheme the platform reports when the user chose none.
std::vector<ThemeLook> allLooks();

class ThemeWindow : public WindowApp {
protected:
    // Opens a window of width x height design units at the look's scale;
    // at scale 2 the tests' screen holds about 600 x 470 of them.
    void openThemed(const ThemeLook& look, int width, int height);
    // The same, with the resource text inflated into the window's tree,
    // laid out and drawn.
    void openScene(const ThemeLook& look, int width, int height, const char* scene);
    // The colour most of the window shows now: the page.
    uint32_t pageColour();
    // The last live widget of that class among the main viewport's windows.
    template <class T> T* topmost() {
        T* found = nullptr;
        for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* t = zr::typedCast<T>(w); t != nullptr && !w->isDying()) found = t;
        return found;
    }
    void TearDown() override;
    // Frames of 1/60 s over `seconds`, then the tree settles.
    void run(double seconds);
    // The look's scheme on every style context, as the platform reports
    // one, and on the window tree's own.
    void applyScheme();
    // Clicks the middle of a widget through XTest and lets popups fade in.
    void clickOn(zr::ZRWidget* w);
    // What is wrong with an open popup: none open, no face of its own over
    // the page's colour, or rows that cannot be read.
    std::vector<std::string> popupFaults(zr::ZRWidget* popup, uint32_t page);

    ThemeLook current;
    ApplicationFonts fonts;
    bool opened = false;
};

// WCAG's contrast between two colours (0xRRGGBB): 1 for equal ones, 21 for
// black against white.
double contrast(uint32_t a, uint32_t b);

// What a rectangle of a screenshot shows: its most frequent colour (the
// background of what is drawn there) and how many pixels stand out from it
// by a contrast of at least 4.5 (legible text), 3 (marks of controls) and
// 1.2 (any colour of its own).
struct Patch {
    uint32_t background = 0;
    int legible = 0;
    int inked = 0;
    int distinct = 0;
    int pixels = 0;
    // How tall the legible ink stands: first to last row holding some.
    int inkHeight = 0;
};
Patch patchOf(const Screenshot& shot, const qk::RectT<int>& r);
// The same against a given background colour.
Patch patchOf(const Screenshot& shot, const qk::RectT<int>& r, uint32_t background);

// Whether a widget's rectangle shows a mark: pixels of a contrast of 3
// against its own face or the ground around it.
bool marked(const Screenshot& shot, const qk::RectT<int>& r, int scale);

// Registers every widget family the framework itself offers by name.
void registerFrameworkWidgets();

// What a built tree shows in a screenshot: every visible label and edit
// field whose whole rectangle lies on screen within `area` needs a size and
// legible text. The faults, each naming the widget and its text.
std::vector<std::string> textFaults(const Screenshot& shot, zr::ZRWidget* top, const qk::RectT<int>& area,
                                    int scale);

} // namespace e2e
