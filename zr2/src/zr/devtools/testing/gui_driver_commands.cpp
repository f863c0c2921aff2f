/*
 * Pairs the driver's command words with member function pointers and implements the commands that
 * pause a command file or end the program. The handlers defined here take the text after their
 * command word and answer through writeResponse, or through writeAnswer when the run is about to
 * end. An answer that ends the run is written before ZRSystem is told to close or quit.
 */
#include "zr/devtools/testing/gui_driver.h"

#include "qk/string/format.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/zr_system.h"

// The command table and the commands that end or pause a command file.

namespace zr {

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid while commands run. Names are views of string literals; a name from a temporary string
// would dangle.
const std::vector<GUIDriver::Command>& GUIDriver::commands() {
    static const std::vector<Command> table = {
        {"MOUSE_MOVE", &GUIDriver::cmdMouseMove},
        {"MOUSE_DOWN", &GUIDriver::cmdMouseDown},
        {"MOUSE_UP", &GUIDriver::cmdMouseUp},
        {"MOUSE_CLICK", &GUIDriver::cmdMouseClick},
        {"MOUSE_DOUBLE_CLICK", &GUIDriver::cmdMouseDoubleClick},
        {"MOUSE_WHEEL", &GUIDriver::cmdMouseWheel},
        {"TOUCHPAD_PAN", &GUIDriver::cmdTouchpadPan},
        {"TOUCHPAD_PAN_START", &GUIDriver::cmdTouchpadPanStart},
        {"TOUCHPAD_PAN_MOVE", &GUIDriver::cmdTouchpadPanMove},
        {"TOUCHPAD_PAN_RELEASE", &GUIDriver::cmdTouchpadPanRelease},
        {"KEY_DOWN", &GUIDriver::cmdKeyDown},
        {"KEY_UP", &GUIDriver::cmdKeyUp},
        {"KEY_PRESS", &GUIDriver::cmdKeyPress},
        {"KEY_CHAR", &GUIDriver::cmdKeyChar},
        {"TYPE", &GUIDriver::cmdType},
        {"TOUCH_DOWN", &GUIDriver::cmdTouchDown},
        {"TOUCH_UP", &GUIDriver::cmdTouchUp},
        {"TOUCH_MOVE", &GUIDriver::cmdTouchMove},
        {"TOUCH_CANCEL", &GUIDriver::cmdTouchCancel},
        {"QUERY_WIDGET", &GUIDriver::cmdQueryWidget},
        {"QUERY_WIDGET_AT", &GUIDriver::cmdQueryWidgetAt},
        {"QUERY_TREE", &GUIDriver::cmdQueryTree},
        {"QUERY_FOCUSED", &GUIDriver::cmdQueryFocused},
        {"QUERY_TEXT", &GUIDriver::cmdQueryText},
        {"QUERY_VALUE", &GUIDriver::cmdQueryValue},
        {"QUERY_RECT", &GUIDriver::cmdQueryRect},
        {"SCREENSHOT", &GUIDriver::cmdScreenshot},
        {"WAIT", &GUIDriver::cmdWait},
        {"PICK", &GUIDriver::cmdPick},
        {"INSPECT", &GUIDriver::cmdInspect},
        {"STYLES", &GUIDriver::cmdStyles},
        {"SCREENSHOT_B64", &GUIDriver::cmdScreenshotB64},
        {"EVENTS", &GUIDriver::cmdEvents},
        {"CURSOR", &GUIDriver::cmdCursor},
        {"FPS", &GUIDriver::cmdFps},
        {"FRAMES", &GUIDriver::cmdFrames},
        {"WINDOW_MAXIMIZE", &GUIDriver::cmdWindowMaximize},
        {"SCROLL_TO", &GUIDriver::cmdScrollTo},
        {"OS_WINDOW", &GUIDriver::cmdOsWindow},
        {"LIST_VIEWPORTS", &GUIDriver::cmdListViewports},
        {"SELECT_VIEWPORT", &GUIDriver::cmdSelectViewport},
        {"CLOSE", &GUIDriver::cmdClose},
        {"QUIT", &GUIDriver::cmdQuit},
        {"REQUEST_QUIT", &GUIDriver::cmdRequestQuit},
    };
    return table;
}

void GUIDriver::cmdWait(std::string_view args) {
    const std::string_view token = nextToken(args);
    // A bare WAIT means one frame.
    const int frames = token.empty() ? 1 : parseInt(token);
    // Checked before waitFrames is touched: 1000 is accepted, while 1001 gets the error and leaves
    // the old count in place.
    if (frames > kMaxWaitFrames) {
        char text[96];
        qk::snPrintf(text, sizeof(text), "ERROR too many frames: %d (at most %d)", frames, kMaxWaitFrames);
        writeResponse(text);
        return;
    }
    // Zero and negative counts become 1, so an accepted WAIT leaves at least one frame to pass.
    waitFrames = frames < 1 ? 1 : frames;
    writeResponse("OK");
}

void GUIDriver::cmdClose(std::string_view) {
    // The true marks this as the run's last answer, which lets the private folder outlive it for a
    // reader, up to kEndAnswerWait.
    writeAnswer("OK", true);
    ZRSystem::closeAppInstance();
}

void GUIDriver::cmdQuit(std::string_view) {
    writeAnswer("OK", true);
    ZRSystem::quitAppInstance();
}

void GUIDriver::cmdRequestQuit(std::string_view) {
    BaseApplication* app = ZRSystem::getApp();
    bool veto = false;
    // Asked before answering, because the answer depends on the veto. Without an application veto
    // stays false and the quit goes ahead.
    if (app != nullptr) app->onClose(AppCloseSource::Quit, veto);
    if (veto) {
        // The program keeps running here, so this is an ordinary answer, not one that ends the
        // run.
        writeResponse("OK vetoed");
        return;
    }
    writeAnswer("OK quit", true);
    ZRSystem::quitAppInstance();
}

} // namespace zr
