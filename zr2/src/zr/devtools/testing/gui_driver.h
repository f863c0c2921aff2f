#pragma once

#include "qk/container/signal.h"
#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/devtools/testing/gui_driver_open_watch.h"
#include "zr/input/input_types.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

class BitmapData;
class DrawList;
class WidgetEvent;
class ZRWidget;
struct Viewport;

// Lets an outside program drive and inspect the running program through
// two files: once a frame the driver takes the command file if there is
// one, runs its commands on the UI thread and answers in the response file
// (written aside and renamed into place). It announces the process in a
// registry file, keeps a ring of recent events and focus changes and can
// draw where its synthetic pointer is. Off unless ZR2_GUI_DRIVER or
// "--gui-driver" asks for it. Without paths from the environment its files
// live in a new folder that only this user may enter, which the registry
// entry names; the folder goes when the program ends, with what the driver
// wrote into it.
//
// UI thread only.
class GUIDriver {
public:
    struct EventEntry {
        uint32_t seq = 0;
        // 0 widget event, 1 focus gained, 2 focus lost.
        uint8_t kind = 0;
        uint16_t code = 0;
        uint32_t widgetIdHash = 0;
        const char* widgetClass = nullptr;
        const char* widgetIdText = nullptr;
    };
    enum EventKind : uint8_t { WidgetEventKind = 0, FocusGained = 1, FocusLost = 2 };

    static constexpr int kEventRingSize = 1024;
    // How often (milliseconds) an active driver looks for a command file.
    static constexpr int32_t kCommandPollMs = 16;
    // Limits on the work one command file may ask for; past them the file
    // is answered with an error and nothing in it runs.
    static constexpr int64_t kMaxCommandFileSize = 1 << 20;
    static constexpr int kMaxCommandsPerFile = 1000;
    static constexpr int kMaxPanSteps = 1000;
    // WAIT lets at most this many frames pass (some seconds): past it no
    // command file would be read for as long as the number says.
    static constexpr int kMaxWaitFrames = 1000;
    // How long the program's end waits for someone to take the answer to
    // QUIT, CLOSE or REQUEST_QUIT before that answer goes with the folder.
    static constexpr std::chrono::milliseconds kEndAnswerWait{5000};
    // How much of a refused file is read for the request number at its head.
    static constexpr size_t kRefusedHeadBytes = 4096;
    static constexpr const char* kRegistryDir = "/tmp/zr2_apps";

    // The process's driver, made by startIfEnabled; null before.
    static GUIDriver* instance();
    static bool isEnabled();
    // Starts the driver when enabled (or moves a running one to the current
    // context); the driver or null.
    static GUIDriver* startIfEnabled();
    // Removes the running driver's registry entry and private folder, as the
    // program's end does; for a process that ends without exit handlers.
    static void removeProcessFiles();

    GUIDriver();
    ~GUIDriver();
    GUIDriver(const GUIDriver&) = delete;
    GUIDriver& operator=(const GUIDriver&) = delete;

    void start(const char* cmdPath, const char* respPath);
    void stop();
    void connectToCurrentContext();
    void writeRegistryEntry(const char* id);
    void removeRegistryEntry();
    // The folder of its own the driver's default files live in (made by
    // startIfEnabled). Removed with the command file and what the driver
    // wrote into it (answers, screenshots) by removePrivateFolder, which
    // runs when the program ends.
    void setPrivateFolder(const std::string& folder);
    const std::string& getPrivateFolder() const { return privateFolder; }
    void removePrivateFolder();

    void processCommandFile();
    // Takes the command file when it may be read: a regular file of this
    // user that nobody else can write, not a link, within the size limit.
    // Deleted once read. A file of this user that breaks the mode or size
    // rule is deleted too, with the error answer in refusal and its first
    // bytes (for the request number) in out.
    bool pollCommandFile(std::vector<char>& out, size_t& length, std::string& refusal);
    void executeCommand(std::string_view line);
    void writeResponse(std::string_view text);
    void writeResponseBytes(const char* data, size_t length, int64_t requestNumber);

    // Hooks.
    void onFrame();
    void onAfterPaint(DrawList* list, Viewport* viewport);
    void onWidgetEvent(ZRWidget* widget, const WidgetEvent& event, bool& handled);
    void onWidgetFocus(ZRWidget* widget, bool gained, FocusReason reason);
    void pushEvent(uint8_t kind, uint16_t code, const ZRWidget* widget);
    void drawCursor(DrawList* list, Viewport* viewport);

    // Shared by the commands.
    Viewport* targetViewport() const;
    ZRWidget* targetRoot() const;
    void recordPointer(int x, int y);
    static std::string_view nextToken(std::string_view& text);
    static bool equalsIgnoreCase(std::string_view a, std::string_view b);
    static int32_t parseInt(std::string_view token);
    static float parseFloat(std::string_view token);
    static void jsonString(std::string& out, std::string_view text);
    // The value of key=value (or key="value") among the arguments; empty
    // when absent.
    static std::string_view findArg(std::string_view text, std::string_view key);
    // The nth widget in pre-order from root that matches by/val.
    static ZRWidget* findWidget(ZRWidget* root, std::string_view by, std::string_view val, int nth);
    // The widget that id=, id_hash= or by= names; answers the error itself.
    ZRWidget* resolveTargetWidget(std::string_view args, const char* commandName);
    static void jsonString(std::string& out, const char* text) { jsonString(out, std::string_view(text ? text : "")); }

    // Hands a captured picture to a pool worker for encoding (or encodes
    // it here when the pool takes no work); the answer follows later.
    void dispatchScreenshot(BitmapData&& bitmap, Viewport* viewport, const char* path);
    bool isScreenshotPending() const { return screenshotPending; }

    // Answers written (or attempted) since construction.
    uint64_t getResponseCount() const { return responseCount; }
    bool isActive() const { return active; }
    int64_t getRequestId() const { return requestId; }
    int32_t getWaitFrames() const { return waitFrames; }
    uint32_t getEventCount() const { return eventCount; }
    const EventEntry& eventAt(uint32_t seq) const { return events[(seq - 1) % kEventRingSize]; }
    const std::string& getRegistryPath() const { return registryPath; }
    const std::string& getCmdPath() const { return cmdPath; }
    const std::string& getRespPath() const { return respPath; }
    // Where SCREENSHOT without a path writes: beside the answers.
    std::string defaultScreenshotPath() const;
    bool isPointerKnown() const { return pointerKnown; }
    qk::Vec2T<int> getPointerPos() const { return pointerPos; }

private:
    using Handler = void (GUIDriver::*)(std::string_view args);
    struct Command {
        std::string_view name;
        Handler handler;
    };
    static const std::vector<Command>& commands();
    // what names the file in the warning logged when it cannot be written.
    // With `watch`, the new file is watched for its readers before it
    // takes the path.
    bool writeFileAtomically(const std::string& path, std::string_view head, const char* data, size_t length,
                             const char* what, gui_driver::OpenWatch* watch = nullptr);
    // An answer; `endsRun` for the one that ends the program, which its
    // private folder keeps for a reader (kEndAnswerWait at most).
    void writeAnswer(std::string_view text, bool endsRun);
    void storeAnswer(const char* data, size_t length, int64_t requestNumber, bool endsRun);
    void disconnectHooks();
    // Remembers a file the driver writes, when it lies in its own folder.
    void notePrivateFile(const std::string& path);
    void removeStaleFile(const std::string& path);
    void noteIgnoredFile(const std::string& reason);
    static void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Input commands.
    qk::Vec2T<int> readPoint(std::string_view& args);
    // The optional modifier token, which ends the arguments. On a bad one
    // answers the error and gives false.
    bool readMods(std::string_view& args, ModifierKeys& mods);
    // The optional button token; as readMods.
    bool readButton(std::string_view& args, MouseButton& button);
    void focusTextSink();
    // presses 0: one press or release (down); else that many clicks.
    void mouseButton(std::string_view args, int presses, bool down);
    void keyCommand(std::string_view args, bool down, bool up);
    // 0 down, 1 up, 2 move.
    void touchCommand(std::string_view args, int which);
    void cmdMouseMove(std::string_view args);
    void cmdMouseDown(std::string_view args);
    void cmdMouseUp(std::string_view args);
    void cmdMouseClick(std::string_view args);
    void cmdMouseDoubleClick(std::string_view args);
    void cmdMouseWheel(std::string_view args);
    void cmdTouchpadPan(std::string_view args);
    void cmdTouchpadPanStart(std::string_view args);
    void cmdTouchpadPanMove(std::string_view args);
    void cmdTouchpadPanRelease(std::string_view args);
    void cmdKeyDown(std::string_view args);
    void cmdKeyUp(std::string_view args);
    void cmdKeyPress(std::string_view args);
    void cmdKeyChar(std::string_view args);
    void cmdType(std::string_view args);
    void cmdTouchDown(std::string_view args);
    void cmdTouchUp(std::string_view args);
    void cmdTouchMove(std::string_view args);
    void cmdTouchCancel(std::string_view args);

    // Queries.
    ZRWidget* widgetByFirstToken(std::string_view args);
    void writeJsonAnswer(const std::string& json);
    void cmdQueryWidget(std::string_view args);
    void cmdQueryWidgetAt(std::string_view args);
    void cmdQueryTree(std::string_view args);
    void cmdQueryFocused(std::string_view args);
    void cmdQueryText(std::string_view args);
    void cmdQueryValue(std::string_view args);
    void cmdQueryRect(std::string_view args);
    void cmdPick(std::string_view args);
    void cmdInspect(std::string_view args);
    void cmdStyles(std::string_view args);
    void cmdEvents(std::string_view args);
    void cmdCursor(std::string_view args);
    void cmdFps(std::string_view args);
    void cmdFrames(std::string_view args);

    // Windows and viewports.
    void viewportJson(std::string& out, Viewport* viewport) const;
    void cmdWindowMaximize(std::string_view args);
    void cmdScrollTo(std::string_view args);
    void cmdOsWindow(std::string_view args);
    void cmdListViewports(std::string_view args);
    void cmdSelectViewport(std::string_view args);

    // Screenshots.
    struct ShotJob;
    // The answer; why the file could not be written goes to warning, to be
    // logged on the UI thread (the logger belongs to its context).
    static std::string runShotJob(ShotJob& job, std::string& warning);
    static void applyScreenshotResult(GUIDriver* driver, uint32_t ticket, int64_t request, const std::string& bytes);
    void forgetPendingScreenshots();
    void screenshot(std::string_view args, bool inline64);
    void cmdScreenshot(std::string_view args);
    void cmdScreenshotB64(std::string_view args);

    void cmdWait(std::string_view args);
    void cmdClose(std::string_view args);
    void cmdQuit(std::string_view args);
    void cmdRequestQuit(std::string_view args);

    std::string cmdPath;
    std::string respPath;
    std::string registryPath;
    std::string privateFolder;
    std::vector<std::string> privateFiles;
    // The answer that ended the run, while it lies in the private folder.
    gui_driver::OpenWatch endAnswer;
    // Why the command file was last passed over, so that it is said once.
    std::string lastIgnored;
    qk::Slot<> frameHook;
    qk::Slot<DrawList*, Viewport*> afterPaintHook;
    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> widgetEventHook;
    qk::Slot<ZRWidget*, bool, FocusReason> focusHook;
    int32_t waitFrames = 0;
    bool active = false;
    int64_t requestId = -1;
    bool showCursor = true;
    bool pointerKnown = false;
    bool pointerDown = false;
    qk::Vec2T<int> pointerPos{0, 0};
    uint16_t targetViewportHandle = 0;
    bool screenshotPending = false;
    std::vector<EventEntry> events;
    uint32_t eventCount = 0;
    uint64_t responseCount = 0;
};

} // namespace zr
