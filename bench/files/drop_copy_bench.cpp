// A drop of 6,000 small files copied into a folder of the file browser, as
// a GTK file manager's drag brings them, against `cp` copying the same
// files into a folder of its own. Our side runs the UI thread as the
// program does, one pass of its loop a frame at 60 frames a second, and
// ends when every copy is on disk and in the browser's tree; the peer is
// timed as a whole process.
// Prints one "ratio NAME = X.XX" line (our throughput over the peer's).

#include "common/ratio.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/async/event_loop.h"
#include "zr/file/virtual_file_system.h"
#include "zr/platform/backend_i.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The drop's size; a first argument may give another.
int kFiles = 6000;
constexpr int kNameWidth = 24;
constexpr auto kFrame = std::chrono::microseconds(16667);

namespace fs = std::filesystem;

// The program's clock; the loop here wakes by itself each frame.
struct FrameBackend : zr::BackendI {
    double appGetTime() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void appDebugOut(const char* text) override { std::fputs(text, stderr); }
    void appWakeEventLoop() override {}
};

std::string makeFolder() {
    std::string pattern = (fs::temp_directory_path() / "zrdrop-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    fs::create_directories(pattern + "/from");
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = pattern + "/from/take " + std::to_string(i) + ".txt";
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        const std::string text = std::to_string(i) + "\n";
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size())) std::abort();
        ::close(fd);
    }
    return pattern;
}

std::vector<qk::ImmutableString> dropped(const std::string& folder) {
    std::vector<qk::ImmutableString> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.emplace_back(folder + "/from/take " + std::to_string(i) + ".txt");
    return paths;
}

void emptyFolder(const std::string& path) {
    fs::remove_all(path);
    fs::create_directories(path);
}

// One frame of the UI thread: what the workers posted, then the wait for
// the next frame.
void frame() {
    const auto next = std::chrono::steady_clock::now() + kFrame;
    zr::async::EventLoop::current().tick();
    std::this_thread::sleep_until(next);
}

void copyOurs(const std::string& folder, const std::vector<qk::ImmutableString>& paths) {
    emptyFolder(folder + "/shown/into");
    zr::ItemSourceFileBrowser source;
    source.visibility.showFiles = 1;
    source.setRootPath(zr::FilePath(folder + "/shown/"));
    source.loadChildren(source.nodeIndex(&source.getRootItem()));
    zr::ItemNodeFileBrowser* into = nullptr;
    while (into == nullptr) {
        frame();
        into = source.findNodeExact(zr::FilePath(folder + "/shown/into"));
    }
    source.loadChildren(source.nodeIndex(into));
    while (!zr::ItemSourceFileBrowser::isDirLoaded(into))
        frame();
    source.transferInto(source.nodeIndex(into), paths, false, false);
    while (into->childCount() < kFiles)
        frame();
}

void copyWithCp(const std::string& folder, const std::vector<qk::ImmutableString>& paths) {
    const std::string into = folder + "/cp-into";
    emptyFolder(into);
    std::vector<std::string> args{"cp", "--"};
    for (const qk::ImmutableString& path : paths)
        args.emplace_back(path.view());
    args.push_back(into);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        status != 0)
        std::abort();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) kFiles = std::atoi(argv[1]);
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    if (vfs.getFileSystems().empty()) vfs.initialize();
    FrameBackend backend;
    zr::ProcessEnv::ms_processEnv.backend = &backend;
    zr::async::EventLoop::init();
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    zr::ZRSystem::setCurrentContext(context);
    const std::string folder = makeFolder();
    const std::vector<qk::ImmutableString> paths = dropped(folder);
    double ours = 0, peer = 0;
    bench::alternateBest(
        3, [&] { copyOurs(folder, paths); }, [&] { copyWithCp(folder, paths); }, ours, peer);
    const std::string name = "drop_copy_" + std::to_string(kFiles) + "_files";
    bench::printTimeRatio(name.c_str(), ours, peer, kNameWidth);
    fs::remove_all(folder);
    zr::ZRSystem::destroyContext(context);
    zr::ZRSystem::setCurrentContext(nullptr);
    zr::ProcessEnv::ms_processEnv.backend = nullptr;
    return 0;
}
