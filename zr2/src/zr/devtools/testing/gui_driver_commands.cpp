#include "zr/devtools/testing/gui_driver.h"

#include "zr/runtime/base_application.h"
#include "zr/runtime/zr_system.h"

// The command table and the commands that end or pause a command file.

namespace zr {

const std::vector<GUIDriver::Command>& GUIDriver::commands() {
    static const std::vector<Command> table = {
        {"WAIT", &GUIDriver::cmdWait},
        {"CLOSE", &GUIDriver::cmdClose},
        {"QUIT", &GUIDriver::cmdQuit},
        {"REQUEST_QUIT", &GUIDriver::cmdRequestQuit},
    };
    return table;
}

void GUIDriver::cmdWait(std::string_view args) {
    const std::string_view token = nextToken(args);
    const int frames = token.empty() ? 1 : parseInt(token);
    waitFrames = frames < 1 ? 1 : frames;
    writeResponse("OK");
}

void GUIDriver::cmdClose(std::string_view) {
    writeResponse("OK");
    ZRSystem::closeAppInstance();
}

void GUIDriver::cmdQuit(std::string_view) {
    writeResponse("OK");
    ZRSystem::quitAppInstance();
}

void GUIDriver::cmdRequestQuit(std::string_view) {
    BaseApplication* app = ZRSystem::getApp();
    bool veto = false;
    if (app != nullptr) app->onClose(AppCloseSource::Quit, veto);
    if (veto) {
        writeResponse("OK vetoed");
        return;
    }
    writeResponse("OK quit");
    ZRSystem::quitAppInstance();
}

} // namespace zr
