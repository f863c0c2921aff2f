/*
 * Turns the words of an input command into mouse, wheel, touchpad, key, text and touch events on
 * the target viewport. The read helpers take words off the front of the arguments, so the order of
 * the calls is the order of the words in the command. A helper that returns false has already
 * written the error answer, and its caller must simply return. Arguments are read before the first
 * event goes out, so a command answered with an error delivers no input.
 */
#include "qk/string/format.h"
#include "qk/string/utf8.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/devtools/testing/gui_driver_keys.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The input commands: synthetic input through the platform's own entry
// points, so the program cannot tell it from real input.

namespace zr {

using gui_driver::parseButton;
using gui_driver::parseKey;
using gui_driver::parseMods;

namespace {

PlatformIO& io() {
    return ZRSystem::getIO();
}

std::string_view trimBlanks(std::string_view text) {
    // Once a first non-blank is known to exist, the search for the last one cannot fail.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// True for an empty token as well, so the caller has to test for that first.
bool onlyDigits(std::string_view token) {
    for (const char c : token)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

// Two statements fix the order, x before y. From "10 20 left" the button word is what remains in
// args.
qk::Vec2T<int> GUIDriver::readPoint(std::string_view& args) {
    const int x = parseInt(nextToken(args));
    const int y = parseInt(nextToken(args));
    return {x, y};
}

// Must be the last reader of a command, as it refuses words that follow the modifiers. With no
// word left it succeeds with no modifier set.
bool GUIDriver::readMods(std::string_view& args, ModifierKeys& mods) {
    // Taken before nextToken moves args on, so the error below can quote everything that was
    // given.
    const std::string_view given = trimBlanks(args);
    std::string error;
    if (!parseMods(nextToken(args), mods, error)) {
        writeResponse(error);
        return false;
    }
    if (!nextToken(args).empty()) {
        // "super shift" reads as a modifier and a stray word, which would
        // be dropped without notice.
        writeResponse("ERROR modifiers are one word joined by + or |: " + std::string(given));
        return false;
    }
    return true;
}

// A missing word means the left button, but modifiers need the button spelled out before them: in
// "10 20 shift" the word "shift" is read as a button and refused.
bool GUIDriver::readButton(std::string_view& args, MouseButton& button) {
    const std::string_view token = nextToken(args);
    button = parseButton(token);
    if (button != MouseButton::None) return true;
    writeResponse("ERROR unknown button: " + std::string(token));
    return false;
}

// Gives the focus to the viewport's text input sink before keys or characters are sent. Focus
// stays where it is when there is no viewport or sink.
void GUIDriver::focusTextSink() {
    Viewport* viewport = targetViewport();
    if (viewport == nullptr) return;
    ZRWidget* sink = io().getTextInputSink(viewport);
    if (sink == nullptr) return;
    // A sink inside a dying parent must not get the focus either, so the whole chain of parents is
    // checked.
    for (const ZRWidget* w = sink; w != nullptr; w = w->getParent())
        if (w->isDying()) return;
    ZRWidget::setFocusedWidget(sink, 0);
}

void GUIDriver::cmdMouseMove(std::string_view args) {
    const qk::Vec2T<int> p = readPoint(args);
    ModifierKeys mods;
    if (!readMods(args, mods)) return;
    io().invokeMouseMove(targetViewport(), p, mods);
    recordPointer(p.x, p.y);
    writeResponse("OK");
}

// With presses 0 it sends one half of a click, chosen by down; otherwise down is unused and
// presses counts full press and release pairs. A double click is thus down, up, down, up within
// one command.
void GUIDriver::mouseButton(std::string_view args, int presses, bool down) {
    const qk::Vec2T<int> p = readPoint(args);
    MouseButton button;
    ModifierKeys mods;
    if (!readButton(args, button) || !readMods(args, mods)) return;
    Viewport* viewport = targetViewport();
    if (presses == 0) {
        io().invokeMouseButton(viewport, p, button, down, mods);
        // Only a lone press or release changes this flag, since a full click ends with the button
        // up again.
        pointerDown = down;
    }
    for (int i = 0; i < presses; ++i) {
        io().invokeMouseButton(viewport, p, button, true, mods);
        io().invokeMouseButton(viewport, p, button, false, mods);
    }
    recordPointer(p.x, p.y);
    writeResponse("OK");
}

void GUIDriver::cmdMouseDown(std::string_view args) { mouseButton(args, 0, true); }
void GUIDriver::cmdMouseUp(std::string_view args) { mouseButton(args, 0, false); }
void GUIDriver::cmdMouseClick(std::string_view args) { mouseButton(args, 1, false); }
void GUIDriver::cmdMouseDoubleClick(std::string_view args) { mouseButton(args, 2, false); }

void GUIDriver::cmdMouseWheel(std::string_view args) {
    const qk::Vec2T<int> p = readPoint(args);
    // Both amounts come before the modifiers, so a command with modifiers has to give both: "5 5 0
    // -1 shift".
    const float dx = parseFloat(nextToken(args));
    const float dy = parseFloat(nextToken(args));
    ModifierKeys mods;
    if (!readMods(args, mods)) return;
    io().invokeMouseWheel(targetViewport(), p, {dx, dy}, mods);
    recordPointer(p.x, p.y);
    writeResponse("OK");
}

void GUIDriver::cmdTouchpadPan(std::string_view args) {
    const qk::Vec2T<int> p = readPoint(args);
    const int dx = parseInt(nextToken(args));
    const int dy = parseInt(nextToken(args));
    // At least one step, which also keeps the division below away from zero.
    const int steps = std::max(parseInt(nextToken(args)), 1);
    const std::string_view releaseToken = nextToken(args);
    // The gesture ends by default. A final 0 leaves it open, so that separate move and release
    // commands can carry it on.
    const bool release = releaseToken.empty() || parseInt(releaseToken) != 0;
    if (steps > kMaxPanSteps) {
        // Every step is an event delivered within this frame.
        char text[96];
        qk::snPrintf(text, sizeof(text), "ERROR too many steps: %d (at most %d)", steps, kMaxPanSteps);
        writeResponse(text);
        return;
    }
    Viewport* viewport = targetViewport();
    io().invokeTouchpadGesturePanStart(viewport, p, 0);
    // Each move is a whole number of pixels: 100 over 4 steps gives four moves of 25, and 10 over
    // 3 steps gives three moves of 3, 9 in total.
    for (int i = 0; i < steps; ++i) io().invokeTouchpadGesturePanMove(viewport, {dx / steps, dy / steps}, 0);
    if (release) io().invokeTouchpadGesturePanRelease(viewport);
    recordPointer(p.x, p.y);
    writeResponse("OK");
}

void GUIDriver::cmdTouchpadPanStart(std::string_view args) {
    const qk::Vec2T<int> p = readPoint(args);
    io().invokeTouchpadGesturePanStart(targetViewport(), p, 0);
    recordPointer(p.x, p.y);
    writeResponse("OK");
}

void GUIDriver::cmdTouchpadPanMove(std::string_view args) {
    // The two numbers are a distance, not a position, so the pointer is not recorded here.
    io().invokeTouchpadGesturePanMove(targetViewport(), readPoint(args), 0);
    writeResponse("OK");
}

void GUIDriver::cmdTouchpadPanRelease(std::string_view) {
    io().invokeTouchpadGesturePanRelease(targetViewport());
    writeResponse("OK");
}

// The two flags choose the halves to send; a key press sets both and sends down before up. Key and
// modifiers are checked before the focus is moved, so a refused command leaves it alone.
void GUIDriver::keyCommand(std::string_view args, bool down, bool up) {
    const std::string_view token = nextToken(args);
    const Key key = parseKey(token);
    if (key == Key::None) {
        char text[128];
        qk::snPrintf(text, sizeof(text), "ERROR unknown key: %.*s", int(token.size()), token.data());
        writeResponse(text);
        return;
    }
    ModifierKeys mods;
    if (!readMods(args, mods)) return;
    focusTextSink();
    Viewport* viewport = targetViewport();
    if (down) io().invokeKeyAtPosition(viewport, key, false, mods, true);
    if (up) io().invokeKeyAtPosition(viewport, key, false, mods, false);
    writeResponse("OK");
}

void GUIDriver::cmdKeyDown(std::string_view args) { keyCommand(args, true, false); }
void GUIDriver::cmdKeyUp(std::string_view args) { keyCommand(args, false, true); }
void GUIDriver::cmdKeyPress(std::string_view args) { keyCommand(args, true, true); }

void GUIDriver::cmdKeyChar(std::string_view args) {
    const std::string_view token = nextToken(args);
    int codePoint = 0;
    // A single character stands for itself, even a digit: "7" sends the character 7, while "65" is
    // read as a code point and sends "A". Of any other word the first UTF-8 character is sent.
    if (token.size() == 1) {
        codePoint = static_cast<unsigned char>(token[0]);
    } else if (!token.empty() && onlyDigits(token)) {
        codePoint = parseInt(token);
    } else if (!token.empty()) {
        const char* p = token.data();
        codePoint = int(qk::utf8::decode(p, token.data() + token.size()));
    }
    ModifierKeys mods;
    if (!readMods(args, mods)) return;
    focusTextSink();
    io().invokeChar(targetViewport(), codePoint, false, mods);
    writeResponse("OK");
}

// The rest of the line is the text, so blanks inside and at the end are typed and no modifiers are
// read. Blanks in front are dropped.
void GUIDriver::cmdType(std::string_view args) {
    while (!args.empty() && (args.front() == ' ' || args.front() == '\t')) args.remove_prefix(1);
    if (args.empty()) {
        writeResponse("OK");
        return;
    }
    focusTextSink();
    Viewport* viewport = targetViewport();
    // Steps past an invalid byte, so the loop always ends.
    const int length = int(std::min(args.size(), size_t(INT32_MAX)));
    int at = 0;
    while (at < length) {
        const unsigned int c = qk::utf8::decodeNext(args.data(), &at, length);
        // Zero and malformed bytes are left out, and the text after them is still typed.
        if (c != 0 && c != qk::utf8::kInvalid) io().invokeChar(viewport, int(c), false, 0);
    }
    writeResponse("OK");
}

void GUIDriver::touchCommand(std::string_view args, int which) {
    const qk::Vec2T<int> p = readPoint(args);
    // The copy gives strtoul the final zero a view lacks. A missing id reads as 0. The number is
    // cut to 32 bits here and in cmdTouchCancel alike, so both name the same touch.
    const uint64_t id = uint32_t(std::strtoul(std::string(nextToken(args)).c_str(), nullptr, 10));
    ModifierKeys mods;
    if (!readMods(args, mods)) return;
    Viewport* viewport = targetViewport();
    if (which == 0) io().invokeTouchDown(viewport, p, id, mods);
    else if (which == 1) io().invokeTouchUp(viewport, p, id, mods);
    else io().invokeTouchMove(viewport, p, id, mods);
    writeResponse("OK");
}

void GUIDriver::cmdTouchDown(std::string_view args) { touchCommand(args, 0); }
void GUIDriver::cmdTouchUp(std::string_view args) { touchCommand(args, 1); }
void GUIDriver::cmdTouchMove(std::string_view args) { touchCommand(args, 2); }

void GUIDriver::cmdTouchCancel(std::string_view args) {
    const std::string_view token = nextToken(args);
    // Without a word the cancel names no touch; with one it passes that touch's id.
    if (token.empty()) io().invokeTouchCancel(targetViewport());
    else io().invokeTouchCancel(targetViewport(), uint32_t(std::strtoul(std::string(token).c_str(), nullptr, 10)));
    writeResponse("OK");
}

} // namespace zr
