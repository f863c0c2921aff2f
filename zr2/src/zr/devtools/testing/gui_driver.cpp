/*
 * Lets another process operate the program through a command file and a response file. Starting
 * checks the switches, settles the two paths, creates the one driver and arranges the cleanup at
 * exit. From then on the frame hook looks for commands, holding them back during waits and pending
 * screenshots, and each line is matched against a table of handlers. Other hooks record widget and
 * focus events in a ring and draw the simulated pointer over the painted viewport. The hooks
 * belong to one context at a time, so they have to be connected again when the current context
 * changes.
 */
#include "zr/devtools/testing/gui_driver.h"

#include "qk/string/format.h"
#include "qk/string/number_text.h"
#include "zr/controls/menu/native_menu.h"
#include "zr/devtools/testing/gui_driver_file_ops.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/input/input_state.h"
#include "zr/runtime/context.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zr {

namespace {

// Set by startIfEnabled and cleared by the driver's destructor, so the exit handler can tell
// whether there is anything to clean up.
GUIDriver* gDriver = nullptr;

// Only the first character decides: unset, empty, "0" and "01" are off, while "1" and even "false"
// are on.
bool envSwitchOn(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0 && value[0] != '0';
}

bool commandLineSwitchOn() {
    int argc = 0;
    char** argv = nullptr;
    ZRSystem::getCommandLine(argc, argv);
    if (argc < 2 || argv == nullptr) return false;
    // Starts at 1 because the first entry is the program's name. The switch has to match exactly.
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && std::strcmp(argv[i], "--gui-driver") == 0) return true;
    return false;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The token's first 31 characters as a C string.
const char* tokenText(std::string_view token, char (&buffer)[32]) {
    const size_t n = std::min(token.size(), sizeof(buffer) - 1);
    std::memcpy(buffer, token.data(), n);
    buffer[n] = 0;
    return buffer;
}

} // namespace

GUIDriver* GUIDriver::instance() {
    return gDriver;
}

bool GUIDriver::isEnabled() {
    return envSwitchOn("ZR2_GUI_DRIVER") || commandLineSwitchOn();
}

GUIDriver* GUIDriver::startIfEnabled() {
    // A driver that already exists is only moved to the current context; the switches are not
    // looked at again.
    if (gDriver != nullptr) {
        gDriver->connectToCurrentContext();
        return gDriver;
    }
    if (!isEnabled()) return nullptr;
    char id[32];
    qk::snPrintf(id, sizeof(id), "pid_%d", int(getpid()));
    const char* cmdEnv = std::getenv("ZR2_GUI_CMD_PATH");
    const char* respEnv = std::getenv("ZR2_GUI_RESP_PATH");
    // The default files would sit in the shared temporary folder, where
    // anyone may create or link a name first: they get a fresh folder of
    // their own instead.
    std::string folder;
    // One missing path is enough to create the folder, and a path given by the environment is
    // still used as it is.
    if (cmdEnv == nullptr || respEnv == nullptr) {
        std::string error;
        if (!gui_driver::makePrivateFolder(std::string("/tmp/zr2_") + id + "_", folder, error)) {
            warn("GUI driver not started: %s", error.c_str());
            return nullptr;
        }
    }
    const std::string cmd = cmdEnv != nullptr ? std::string(cmdEnv) : folder + "/cmd.txt";
    const std::string resp = respEnv != nullptr ? std::string(respEnv) : folder + "/resp.txt";
    setNativeMenuDriverActive(true);
    // Lives to the end of the process.
    gDriver = new GUIDriver();
    gDriver->start(cmd.c_str(), resp.c_str());
    // Has to follow start, which sets the two paths that setPrivateFolder notes for removal.
    if (!folder.empty()) gDriver->setPrivateFolder(folder);
    gDriver->writeRegistryEntry(id);
    // The entry announces a running process and the folder holds its last
    // answers and pictures of its window: both go when the program ends,
    // however it was asked to.
    std::atexit(&removeProcessFiles);
    return gDriver;
}

// Runs at exit. The registry entry goes first, so nobody finds the process while it waits for its
// last answer to be opened; the folder goes last because that answer may lie in it.
void GUIDriver::removeProcessFiles() {
    if (gDriver == nullptr) return;
    gDriver->removeRegistryEntry();
    // The answer that ended the run would go unread with the folder: it
    // stays until someone took it.
    gDriver->endAnswer.waitForOpening(kEndAnswerWait);
    gDriver->endAnswer.clear();
    gDriver->removePrivateFolder();
}

// Only binds the callbacks; the signals are attached in connectToCurrentContext. The ring gets its
// full size here, as pushEvent indexes it without growing it.
GUIDriver::GUIDriver() : events(kEventRingSize) {
    frameHook.setCallback(this, &GUIDriver::onFrame);
    afterPaintHook.setCallback(this, &GUIDriver::onAfterPaint);
    widgetEventHook.setCallback(this, &GUIDriver::onWidgetEvent);
    focusHook.setCallback(this, &GUIDriver::onWidgetFocus);
}

GUIDriver::~GUIDriver() {
    stop();
    if (gDriver == this) gDriver = nullptr;
}

void GUIDriver::start(const char* cmd, const char* resp) {
    // Stopping first detaches the hooks of a previous run and forgets its pending screenshots
    // before the state is reset.
    if (active) stop();
    cmdPath = cmd != nullptr ? cmd : "";
    respPath = resp != nullptr ? resp : "";
    waitFrames = 0;
    active = true;
    pointerKnown = false;
    eventCount = 0;
    connectToCurrentContext();
    ContextOptions& options = ZRSystem::getOptions();
    options.showFrameRate = true;
    options.frameRatePosition = 3;
    // The mere presence of the variable counts here, even when it is empty or "0". Without it the
    // program repaints continuously and does not cache draw lists.
    if (std::getenv("ZR2_GUI_DRIVER_REAL_FRAMES") == nullptr) {
        ProcessFrameState::instance().continuousRepaint = true;
        options.cacheDrawLists = false;
    }
    // A leftover command file would be carried out as if it were new. A file that does not exist
    // is the normal case and gives no warning.
    removeStaleFile(cmdPath);
    removeStaleFile(respPath);
}

void GUIDriver::removeStaleFile(const std::string& path) {
    // An answer left by someone else would be read as this run's.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        warn("GUI driver: stale file %s not removed: %s", path.c_str(), std::strerror(errno));
}

void GUIDriver::setPrivateFolder(const std::string& folder) {
    privateFolder = folder;
    privateFiles.clear();
    // The command file is meant for this driver alone; one still unread at
    // the end goes with the rest.
    notePrivateFile(cmdPath);
    notePrivateFile(respPath);
}

// Notes only files lying directly in the private folder, each once. Paths elsewhere are never
// deleted by removePrivateFolder.
void GUIDriver::notePrivateFile(const std::string& path) {
    if (privateFolder.empty() || gui_driver::folderOf(path) != privateFolder) return;
    if (std::find(privateFiles.begin(), privateFiles.end(), path) == privateFiles.end())
        privateFiles.push_back(path);
}

void GUIDriver::removePrivateFolder() {
    if (privateFolder.empty()) return;
    for (const std::string& file : privateFiles)
        ::unlink(file.c_str());
    // Anything else in it, put there by someone else, keeps the folder.
    ::rmdir(privateFolder.c_str());
    // With the name cleared, a second call returns at once.
    privateFolder.clear();
    privateFiles.clear();
}

// Next to the response file, so with the default paths it lies in the private folder.
std::string GUIDriver::defaultScreenshotPath() const {
    return gui_driver::folderOf(respPath) + "/zr2_screenshot.png";
}

void GUIDriver::disconnectHooks() {
    frameHook.disconnect();
    afterPaintHook.disconnect();
    widgetEventHook.disconnect();
    focusHook.disconnect();
}

// Does nothing when inactive, so the destructor may call it after an explicit stop. The hooks go
// first, so no callback arrives during the rest. The private folder is left for the exit handler.
void GUIDriver::stop() {
    if (!active) return;
    disconnectHooks();
    removeRegistryEntry();
    forgetPendingScreenshots();
    ZRSystem::getOptions().showFrameRate = false;
    ProcessFrameState::instance().continuousRepaint = false;
    active = false;
}

void GUIDriver::connectToCurrentContext() {
    // Detaching first makes repeated calls harmless: no signal ends up attached twice. Without a
    // context or an input state, the hooks for it stay detached until the next call.
    disconnectHooks();
    if (Context* context = ZRSystem::getCurrentContext()) {
        ContextSignals& signals = ZRSystem::getContextSignals(context);
        frameHook.connect(signals.beforeProcess);
        afterPaintHook.connect(signals.afterViewportPaint);
    }
    if (InputState* input = InputState::current()) {
        widgetEventHook.connect(input->widgetEvent);
        focusHook.connect(input->focusChanged);
    }
}

// ---- Per frame ----------------------------------------------------------------------

void GUIDriver::onFrame() {
    if (!active) return;
    // Commands arrive in a file nobody announces: the driver looks for one
    // every few frames' time even while the window has nothing to draw.
    ProcessFrameState::instance().wakeWithin(kCommandPollMs);
    // The next command waits until the picture is done, and a running wait is not counted down
    // meanwhile.
    if (screenshotPending) return;
    // With waitFrames at 3, three frames pass and the fourth reads the command file.
    if (waitFrames > 0) {
        --waitFrames;
        return;
    }
    processCommandFile();
}

void GUIDriver::onAfterPaint(DrawList* list, Viewport* viewport) {
    // Nothing is drawn before the first recorded position, nor on viewports other than the target.
    if (!active || !showCursor || !pointerKnown || list == nullptr || viewport != targetViewport()) return;
    drawCursor(list, viewport);
}

void GUIDriver::drawCursor(DrawList* list, Viewport*) {
    // The strokes are laid around the pointer position, 15 to each side, with a thinner cross over
    // the wider one. The dot's colour tells whether the button is held.
    const float x = float(pointerPos.x), y = float(pointerPos.y);
    list->fillQuad(x - 15, y - 1, 30, 3, qk::Color(0xB4000000u));
    list->fillQuad(x - 1, y - 15, 3, 30, qk::Color(0xB4000000u));
    list->fillQuad(x - 14, y - 1, 28, 2, qk::Color(0xDC000000u));
    list->fillQuad(x - 1, y - 14, 2, 28, qk::Color(0xDC000000u));
    list->beginPath();
    list->circle(x, y, 9);
    list->strokePath(qk::Color(0xDC000000u), 1.5f, 16);
    list->beginPath();
    list->circle(x, y, 3.5f);
    list->fillPath(qk::Color(pointerDown ? 0xE65050FFu : 0xE63CDCFFu), 4);
}

// Records the event and leaves the bool reference alone, so the driver does not alter how the
// event is handled.
void GUIDriver::onWidgetEvent(ZRWidget* widget, const WidgetEvent& event, bool&) {
    pushEvent(WidgetEventKind, uint16_t(event.type), widget);
}

void GUIDriver::onWidgetFocus(ZRWidget* widget, bool gained, FocusReason reason) {
    pushEvent(gained ? FocusGained : FocusLost, uint16_t(reason), widget);
}

void GUIDriver::pushEvent(uint8_t kind, uint16_t code, const ZRWidget* widget) {
    if (!active) return;
    // The slot is the running count modulo the ring size, so the oldest entry is overwritten once
    // the ring is full. Sequence numbers start at 1 and go on across overwrites, which shows a
    // reader how many entries were lost.
    const uint32_t n = eventCount++;
    EventEntry& e = events[n % kEventRingSize];
    e.seq = n + 1;
    e.kind = kind;
    e.code = code;
    // Keeps the id and class rather than the widget pointer, as the widget may be gone by the time
    // the entry is read.
    e.widgetIdHash = widget != nullptr ? widget->getID() : 0;
    e.widgetClass = widget != nullptr ? widget->className() : nullptr;
    e.widgetIdText = widget == nullptr ? nullptr : (widget->getID() != 0 ? "(unavailable)" : "");
}

// ---- Commands ---------------------------------------------------------------------

void GUIDriver::executeCommand(std::string_view line) {
    // Splits the line at the first blank after the command word: "  foo 10 20" gives "foo" and "
    // 10 20". The leading blank stays, as nextToken skips it.
    std::string_view rest = line;
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(0, end);
    // A blank line is passed over without an answer.
    if (word.empty()) return;
    const std::string_view args = rest.substr(end);
    for (const Command& c : commands()) {
        if (equalsIgnoreCase(c.name, word)) {
            (this->*c.handler)(args);
            return;
        }
    }
    char text[256];
    // The word is a view without a closing zero, so its length has to be passed along.
    qk::snPrintf(text, sizeof(text), "ERROR unknown command: %.*s", int(word.size()), word.data());
    writeResponse(text);
}

// ---- Shared operations ------------------------------------------------------------

Viewport* GUIDriver::targetViewport() const {
    // 0 and 0xFFFF count as no choice. A handle whose viewport no longer exists also falls back to
    // the main viewport.
    if (targetViewportHandle != 0 && targetViewportHandle != 0xFFFF) {
        if (ViewportMgr* mgr = ViewportMgr::current())
            if (Viewport* v = mgr->getViewport(targetViewportHandle)) return v;
    }
    return ZRSystem::getMainViewport();
}

ZRWidget* GUIDriver::targetRoot() const {
    if (Viewport* v = targetViewport()) return v->root;
    return ZRSystem::getMainRoot();
}

void GUIDriver::recordPointer(int x, int y) {
    pointerPos = {x, y};
    pointerKnown = true;
}

// Takes the next token off the front: from " 10 20" it returns "10" and leaves " 20". At the end
// it returns an empty view. The token points into the caller's text and is valid only as long as
// that is.
std::string_view GUIDriver::nextToken(std::string_view& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !isBlank(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    text.remove_prefix(end);
    return token;
}

bool GUIDriver::equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for negative values, which a plain char may
    // hold.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Text that is not a number gives 0 and trailing letters are ignored, so "12abc" gives 12. A
// caller cannot tell a bad token from a real 0.
int32_t GUIDriver::parseInt(std::string_view token) {
    if (token.empty()) return 0;
    char buffer[32];
    return int32_t(std::atoi(tokenText(token, buffer)));
}

float GUIDriver::parseFloat(std::string_view token) {
    if (token.empty()) return 0.0f;
    float value = 0;
    qk::readNumber(token, value);
    return value;
}

void GUIDriver::jsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                qk::snPrintf(escape, sizeof(escape), "\\u%04x", unsigned(c));
                out += escape;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

} // namespace zr
