#include "detached/linux/plugin_editor.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "detached/linux/context.h"
#include "detached/linux/host_run_loop.h"
#include "detached/linux/monitor_dpi.h"

#include "detached/linux/xlib.h"

namespace plugin_detached {

namespace {

using detached::Context;

// The thread that owns the plug-in side's Context and runs its event loop.
// Once the loop has ended it closes the main queue, so that no caller waits
// on it, and keeps the Context until stop() lets it go.
class LoopThread {
public:
    explicit LoopThread(detached::AppMain appMain) {
        thread = std::thread([this, appMain] { run(appMain); });
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return started; });
    }

    Context* context() const { return valid ? Context::current() : nullptr; }

    // Ends the loop, which stops the app thread; answers its exit code.
    int32_t stop() {
        if (Context* running = Context::current())
            running->terminate();
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
        thread.join();
        return exitCode;
    }

private:
    void run(detached::AppMain appMain) {
        Context context(nullptr, appMain);
        context.reportOwnEnd();
        {
            std::lock_guard lock(mutex);
            valid = context.isValid();
            started = true;
        }
        changed.notify_all();
        if (valid)
            context.eventLoop();
        context.mainQueue.close();
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return released; });
        exitCode = context.getAppThreadExitCode();
    }

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool valid = false;
    bool released = false;
    int32_t exitCode = 0;
};

// The loop the editors' native side runs on: the host's when it offers one
// that takes our registrations, else a thread of our own.
class EditorLoop {
public:
    EditorLoop(detached::HostRunLoopI* hostLoop, detached::AppMain appMain) {
        if (hostLoop) {
            hosted = std::make_unique<detached::HostDrivenLoop>(hostLoop, appMain);
            if (hosted->context())
                return;
            hosted.reset();
        }
        thread = std::make_unique<LoopThread>(appMain);
    }

    Context* context() const { return hosted ? hosted->context() : thread->context(); }
    int32_t stop() { return hosted ? hosted->stop() : thread->stop(); }
    bool ownThread() const { return thread != nullptr; }

private:
    std::unique_ptr<detached::HostDrivenLoop> hosted;
    std::unique_ptr<LoopThread> thread;
};

std::atomic<int32_t> s_instances{0};
std::atomic<detached::AppMain> s_appMain{nullptr};
std::atomic<detached::HostRunLoopI*> s_hostRunLoop{nullptr};
// Host thread only.
EditorLoop* s_loop = nullptr;
int32_t s_lastExitCode = 0;

void stopLoop() {
    s_lastExitCode = s_loop->stop();
    delete s_loop;
    s_loop = nullptr;
}

// The running Context, started on first use; a loop whose app ended by
// itself is replaced.
Context* context() {
    if (s_loop && (!s_loop->context() || s_loop->context()->isTerminated()))
        stopLoop();
    if (!s_loop)
        s_loop = new EditorLoop(s_hostRunLoop.load(), s_appMain.load());
    return s_loop->context();
}

// Before the first editor no connection of ours is open: a host asks for
// the size of the editor it is about to make.
bool primaryMonitor(double& scale, int32_t rect[4]) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const std::vector<detached::Monitor> monitors = detached::readMonitors(display);
    XCloseDisplay(display);
    if (monitors.empty())
        return false;
    const detached::Monitor& m = monitors.front();
    scale = m.dpi / 96.0;
    rect[0] = m.x;
    rect[1] = m.y;
    rect[2] = m.width;
    rect[3] = m.height;
    return true;
}

// An ended loop (its app gone, or the X server) serves nobody any more.
bool nothingLeft(Context* running) {
    return running->isTerminated() ||
           (running->liveWindowCountLocked() == 0 && s_instances.load(std::memory_order_acquire) == 0);
}

} // namespace

void setAppMain(detached::AppMain appMain) {
    s_appMain.store(appMain);
}

void setHostRunLoop(detached::HostRunLoopI* runLoop) {
    s_hostRunLoop.store(runLoop);
}

bool pluginLoopOnOwnThread() {
    return s_loop && s_loop->ownThread();
}

void* pluginCreateEditorWindow(void* parent, int& width, int& height, double hostScale, void* userPointer) {
    Context* running = context();
    return running ? running->parentedCreateWindow(parent, width, height, hostScale, userPointer) : nullptr;
}

void pluginDestroyEditorWindow(void* window) {
    if (!s_loop)
        return;
    Context* running = s_loop->context();
    if (running)
        running->internalDestroyWindow(window);
    if (!running || nothingLeft(running))
        stopLoop();
}

int pluginSetSize(void* window, int width, int height) {
    if (s_loop && s_loop->context())
        s_loop->context()->windowsetSize(window, width, height);
    return 0;
}

bool pluginEditorTakesKeys(void* window) {
    Context* running = s_loop ? s_loop->context() : nullptr;
    return window && running && running->editorTakesKeys(window);
}

void pluginSetEditorScale(void* window, double hostScale) {
    if (window && s_loop && s_loop->context())
        s_loop->context()->setEditorScale(window, hostScale);
}

bool pluginEditorDesktop(void* window, EditorDesktop& desktop) {
    double scale = 1.0;
    int32_t rect[4] = {};
    Context* running = s_loop ? s_loop->context() : nullptr;
    if (running && !running->isTerminated()) {
        if (!running->editorDesktop(window, scale, rect))
            return false;
    } else if (!primaryMonitor(scale, rect)) {
        return false;
    }
    desktop = {scale, rect[0], rect[1], rect[2], rect[3]};
    return true;
}

void pluginAddRef() {
    s_instances.fetch_add(1, std::memory_order_seq_cst);
}

void pluginRelease() {
    if (s_instances.fetch_sub(1, std::memory_order_seq_cst) != 1 || !s_loop)
        return;
    Context* running = s_loop->context();
    if (!running || nothingLeft(running))
        stopLoop();
}

int32_t pluginRefCount() {
    return s_instances.load(std::memory_order_acquire);
}

bool pluginAppThreadRunning() {
    return s_loop && s_loop->context() && s_loop->context()->isAppThreadStarted();
}

int32_t pluginLastExitCode() {
    return s_lastExitCode;
}

} // namespace plugin_detached
