// The file browser alone in a program of its own, for tests that close its
// window, end it by a signal or kill it while it copies a drop: one window,
// the browser filling it, showing the folder named by the first argument.
//
// It writes to standard output, where its standard error goes too (what the
// program says on its way out): "window XID" once its window is there, then,
// once the folder is listed, "row NAME X Y" for each further argument NAME
// that is a row (the middle of the row's name, in window pixels), and
// "ended" as the process ends, however it ends but by a signal.
//
// With ZR_TEST_HOLD_COPY=N the copy holds before the bytes of its N-th file
// (its scratch file made), says "holding PATH", and waits until the
// application shuts down (ZR_TEST_HOLD_UNTIL=shutdown, the default) or
// for good (ZR_TEST_HOLD_UNTIL=kill): the test's own point in the middle of
// a drop, whatever the disk's speed.

#include "app/framework_main.h"
#include "detached/linux/context.h"
#include "detached/linux/standalone.h"
#include "file_browser/zr_file_browser.h"
#include "zr/controls/zr_label.h"
#include "zr/file/file_tree_walk.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string s_root;
std::vector<std::string> s_rows;

// The point a copy holds at, and what lets it go.
struct Hold {
    int atFile = 0;
    bool untilKill = false;
    int seen = 0;
    std::mutex mutex;
    std::condition_variable released;
    bool shuttingDown = false;
};
Hold s_hold;

void say(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

void sayEnded() {
    say("ended");
}

void installHold() {
    const char* at = std::getenv("ZR_TEST_HOLD_COPY");
    if (at == nullptr || std::atoi(at) <= 0) return;
    s_hold.atFile = std::atoi(at);
    const char* until = std::getenv("ZR_TEST_HOLD_UNTIL");
    s_hold.untilKill = until != nullptr && std::string(until) == "kill";
    zr::setFileTreeStepHook([](zr::FileTreeStep step, const zr::FilePath& path) {
        if (step != zr::FileTreeStep::WriteFile) return false;
        std::unique_lock lock(s_hold.mutex);
        if (++s_hold.seen != s_hold.atFile) return false;
        say("holding " + std::string(path.view()));
        s_hold.released.wait(lock, [] { return s_hold.shuttingDown && !s_hold.untilKill; });
        return false;
    });
}

class ProgramApp : public zr::BaseApplication {
public:
    using zr::BaseApplication::BaseApplication;

    void onInitialize() override {
        zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot();
        zr::ZRWidget* content = root != nullptr ? root->getContentRoot() : nullptr;
        if (content == nullptr) {
            zr::ZRSystem::quitAppInstance();
            return;
        }
        browser = new zr::ZRFileBrowser();
        browser->setShowFiles(true);
        browser->setGravity(zr::Gravity::All);
        browser->setRect(content->getRect());
        content->addChildRelative(browser, zr::WidgetZRel::Before, nullptr);
        browser->setRootPath(s_root, true);
        if (zr::ViewportMgr* viewports = zr::ViewportMgr::current())
            viewports->platformSetWindowTitle(viewports->getMainViewport(), "File browser");
    }
    void onShutdown() override {
        {
            std::lock_guard lock(s_hold.mutex);
            s_hold.shuttingDown = true;
        }
        s_hold.released.notify_all();
    }
    void onClose(bool&) override {}
    void onFrame() override {
        if (rowsTold || browser == nullptr) return;
        std::vector<std::string> lines;
        for (const std::string& name : s_rows) {
            const std::string line = rowLine(name);
            if (line.empty()) return;
            lines.push_back(line);
        }
        for (const std::string& line : lines)
            say(line);
        rowsTold = true;
    }

private:
    // "row NAME X Y" once the row is laid out, else empty.
    std::string rowLine(const std::string& name) {
        std::string path = s_root;
        if (path.empty() || path.back() != '/') path += '/';
        path += name;
        zr::ItemSourceFileBrowser& source = browser->getFileSource();
        zr::ItemNodeFileBrowser* node = source.findNodeExact(zr::FilePath(path));
        if (node == nullptr) return {};
        browser->validateList();
        zr::ZRVirtualTreeRow* row = browser->getRowWidget(source.nodeIndex(node));
        if (row == nullptr) return {};
        zr::ZRWidget* part = &row->getInnerRow();
        for (zr::ZRWidget* w = part; w != nullptr; w = w->findNextDeep(part, 0))
            if (zr::typedCast<zr::ZRLabel>(w) != nullptr) {
                part = w;
                break;
            }
        const qk::RectT<int> rect = part->getRectInRoot();
        const qk::RectT<int> content = zr::ZRSystem::getMainRoot()->getContentRoot()->getRectInRoot();
        if (rect.w <= 0 || rect.h <= 0) return {};
        return "row " + name + " " + std::to_string(rect.x - content.x + 4) + " " +
               std::to_string(rect.y - content.y + rect.h / 2);
    }

    zr::ZRFileBrowser* browser = nullptr;
    bool rowsTold = false;
};

class ProgramFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new ProgramApp(context); }
};

ProgramFactory s_factory;

int appMain(int argc, char** argv, const detached::AppInitArgs& args) {
    say("window " + std::to_string(reinterpret_cast<uintptr_t>(args.nativeWindowHandle)));
    return zr::_main_(argc, argv, args);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    ::dup2(1, 2);
    s_root = argv[1];
    for (int i = 2; i < argc; ++i)
        s_rows.emplace_back(argv[i]);
    std::atexit(sayEnded);
    std::at_quick_exit(sayEnded);
    installHold();
    s_factory.registerFactory();
    detached::setInitialWindowSize(480, 320);
    return detached::runStandalone(1, argv, &appMain, nullptr);
}
