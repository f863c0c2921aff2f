#pragma once

#include "x_server.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace orvane::e2e {

// A connection to the test's X server (the shared one unless `display`
// names another), to find the program's window from outside the program;
// under a window manager, inside its frame.
class WindowProbe {
public:
    explicit WindowProbe(const char* display = nullptr);
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    bool isOpen() const { return display != nullptr; }
    // Lets go of the server before it is ended: Xlib would end the test
    // process over a connection that broke.
    void close();
    // The title of the first mapped top-level window whose title starts with
    // `prefix`; empty when there is none.
    std::string titleStartingWith(const std::string& prefix);
    // Waits (bounded, 20 s) until such a window's title holds `part`.
    bool waitForTitle(const std::string& prefix, const std::string& part, std::string* seen = nullptr);

    // The window's pixels (0xRRGGBB, row by row) and its place on the screen.
    struct Shot {
        int x = 0, y = 0, width = 0, height = 0; // the part on the screen
        int windowWidth = 0, windowHeight = 0;
        std::vector<uint32_t> pixels;
        uint32_t at(int px, int py) const {
            return px >= 0 && py >= 0 && px < width && py < height ? pixels[size_t(py) * size_t(width) + size_t(px)] : 0;
        }
    };
    // The first mapped top-level window titled with `prefix`, captured;
    // empty when there is none.
    Shot capture(const std::string& prefix);
    // The first mapped top-level window not titled so (a popup of the
    // program, such as a tooltip), captured; empty when there is none.
    Shot capturePopup(const std::string& prefix);
    // How the server holds the window titled with `prefix`, or the first
    // popup beside it (as capturePopup finds it); empty when there is none.
    detached::test::WindowHolding holding(const std::string& prefix);
    detached::test::WindowHolding popupHolding(const std::string& prefix);
    // Whether the keyboard's focus is on the window titled with `prefix`.
    bool hasFocus(const std::string& prefix);
    // Every top-level window: title, size, place and whether it is shown.
    std::string describeWindows();
    // The first mapped top-level window titled with `prefix` (under a
    // window manager, the one inside the frame); 0 when there is none.
    unsigned long window(const std::string& prefix);
    // The mapped top-level windows now.
    std::vector<unsigned long> shownWindows();
    // These windows are not looked at from now on: for two copies of a
    // program, whose windows carry the same titles.
    void passOver(const std::vector<unsigned long>& windows);
    // Sets the server's resources to hold only Xft.dpi, as xrdb would: the
    // scale of programs started afterwards.
    void setXftDpi(int dpi);
    // Asks for a new size of that window, as another client may; its
    // width and height now, 0 when there is none.
    void resize(const std::string& prefix, int width, int height);
    void windowSize(const std::string& prefix, int& width, int& height);
    // Where the server has that window (or, with `popup`, the first popup
    // beside it, as capturePopup finds it) on the screen, whole, however
    // much of it lies off the screen; all 0 when there is none.
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometry(const std::string& prefix, bool popup = false);
    // The window's WM_NORMAL_HINTS limits, all 0 when it sets none.
    struct SizeLimits {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };
    SizeLimits sizeLimits(const std::string& prefix);
    // Asks for that window to be moved to (x, y) on the screen, as another
    // client may.
    void move(const std::string& prefix, int x, int y);
    // Asks that window to close, as its title bar's close button does.
    void requestClose(const std::string& prefix);
    // Takes that window off the screen, as a window manager does when the
    // user minimises it, and puts it back; false when there is none.
    bool unmap(const std::string& prefix);
    bool mapAgain();
    // XTest: a click at (x, y) on the screen, of the left button unless
    // another is named (3: the right).
    void click(int x, int y, unsigned button = 1);
    // XTest: the pointer to (x, y) on the screen, then a press and its
    // release at once, with no motion between (a tap, or xdotool's click).
    void tap(int x, int y);
    // XTest: a press and release of the key named as X names its keysyms
    // ("Escape", "F2"), sent to the window under the pointer.
    void pressKey(const char* keysym);
    // XTest: the key's press alone (down) or its release alone, as a held
    // key gives them.
    void holdKey(const char* keysym, bool down);
    // XTest: the keys pressed in order and released in reverse, as a user
    // holds modifiers for a shortcut ("Control_L", "Shift_L", "s").
    void pressChord(std::initializer_list<const char*> keysyms);
    // XTest: a key by its place, the X key code (the kernel's code + 8),
    // whatever the layout types there.
    void keyByCode(unsigned keycode, bool down);
    // The keyboard's layout group locked, as a group switch key does.
    void lockGroup(unsigned group);
    // The keyboard's focus given to the window titled with `prefix`, as a
    // window manager gives it; false when there is none.
    bool focusWindow(const std::string& prefix);
    // XTest: the pointer to (x, y) on the screen, no button.
    void movePointer(int x, int y);
    // XTest: at (x, y) on the screen, `clicks` wheel steps up (or down), a
    // pause between them; with Ctrl held.
    void wheel(int x, int y, bool up, int clicks);
    void ctrlWheel(int x, int y, bool up, int clicks);
    // XTest: press at (x, y) on the screen, move up by `up` pixels in
    // steps of 10, release.
    void dragUp(int x, int y, int up);
    // XTest: press at one point on the screen and move to another in steps
    // of at most 10 pixels, the button held until release().
    void pressAndMove(int fromX, int fromY, int toX, int toY);
    // How a device tells the server of a motion: by a step from wherever the
    // pointer is (a mouse), or by the hand's position on the screen (a
    // tablet, a VNC server or a remote desktop).
    enum class Motion { Steps, Positions };
    // XTest: press at (x, y) on the screen, then move by each step of
    // `path` in turn, told the way `motion` says, a pause after each; the
    // button held until release().
    void pressAndFollow(int x, int y, const std::vector<std::pair<int, int>>& path, Motion motion);
    // The same in two parts: the press at (x, y), then the path from there.
    void press(int x, int y);
    void follow(int x, int y, const std::vector<std::pair<int, int>>& path, Motion motion);
    void release();
    // Moves the pointer by (dx, dy) as another client may (XWarpPointer).
    void warpPointerBy(int dx, int dy);
    // Where the server has the pointer on the screen.
    std::pair<int, int> pointer();

private:
    // With `titled` false, the first window whose title does not start so.
    unsigned long findWindow(const std::string& prefix, std::string* title, bool titled = true);
    Shot captureWindow(unsigned long window);

    _XDisplay* display = nullptr;
    unsigned long unmapped = 0;
    std::vector<unsigned long> passedOver;
};

// Writes the shot as an RGB PNG.
bool writePng(const std::string& path, const WindowProbe::Shot& shot);
// Channels all within `tolerance` of the colour.
bool nearColour(uint32_t pixel, uint32_t colour, int tolerance);

// `text` holds `part`, ignoring ASCII case.
bool containsIgnoringCase(const std::string& text, const std::string& part);

} // namespace orvane::e2e
