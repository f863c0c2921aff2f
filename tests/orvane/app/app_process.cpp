#include "app_process.h"

#include "support/tied_child.h"
#include "x_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>


namespace orvane::e2e {

namespace {

// The JACK clients' turn file this process takes its turns at, found as the
// clients' code finds it (in the runtime folder, else in a folder of the
// user's own in /tmp) and made when missing; empty when there is none.
std::string turnFileOfThisProcess() {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
        folder = runtime;
    else
        folder = "/tmp/zr-runtime-" + std::to_string(getuid());
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/zr-jack-clients.lock";
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return {};
    ::close(file);
    return path;
}

// A runtime folder of the program's own beside its log, so that nothing
// the user's holds (or other tests' programs leave there) reaches it. The
// JACK clients' turn stays the one of all our processes, linked in: libjack
// keeps its client sockets and metadata store per user whatever the folder,
// so the program still takes turns with every JACK server and client of
// ours, other tests' among them. Empty, for the user's folder, when the
// turn cannot be linked (another file system).
std::string runtimeFolderBeside(const std::string& logPath) {
    const std::string folder = std::filesystem::path(logPath).parent_path().string() + "/runtime";
    const std::string turn = turnFileOfThisProcess();
    if (turn.empty() || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) return {};
    const std::string linked = folder + "/zr-jack-clients.lock";
    if (::link(turn.c_str(), linked.c_str()) != 0 && errno != EEXIST) return {};
    return folder;
}

bool reap(pid_t pid, int& status, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Each program started on a home writes a log of its own: copies of the
// program sharing one file would each write over the others' lines, and
// what one copy said would be read as another's.
std::string freshLogIn(const std::string& home) {
    std::string path = home + "/app.log";
    for (int n = 2; std::filesystem::exists(path); ++n) path = home + "/app-" + std::to_string(n) + ".log";
    return path;
}

} // namespace

ScratchFolder::ScratchFolder(const char* tag) {
    std::string pattern = std::string("/tmp/orvane-e2e-") + tag + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

void useHomeFolders(const std::string& home) {
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
}

AppProcess::AppProcess(const std::string& home, const char* display, const std::vector<std::string>& env,
                       const std::vector<std::string>& launcher) {
    logPath = freshLogIn(home);
    if (display != nullptr) displayName = display;
    useHomeFolders(home);
    // Mesa's software rasteriser starts a thread per core by default; on a
    // shared machine they crowd out the audio threads, which run without
    // real-time priority here.
    // Under the sanitizers the program's own leak check is off here, every
    // other check on: exit_leak_check_test.cpp turns it on for the program's
    // own ends. Still found with it on everywhere: PipeWire's JACK library's
    // ports under pw-jack.
    std::vector<std::string> all = env;
    for (const char* fallback : {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"}) {
        const std::string key(fallback, std::strchr(fallback, '=') + 1);
        bool given = false;
        for (const std::string& e : env) given = given || e.rfind(key, 0) == 0;
        if (!given) all.emplace_back(fallback);
    }
    std::vector<std::string> args = launcher;
    // A benchmark may compare another build of the program.
    const char* other = std::getenv("ORVANE_E2E_APP");
    args.emplace_back(other != nullptr && *other != '\0' ? other : ORVANE_APP);
    spawn(std::move(args), all);
}

AppProcess::AppProcess(std::vector<std::string> args, const std::vector<std::string>& env,
                       const std::string& logFile) {
    logPath = logFile;
    spawn(std::move(args), env);
}

void AppProcess::spawn(std::vector<std::string> args, const std::vector<std::string>& env) {
    if (displayName.empty()) displayName = detached::test::XServer::shared().display();
    auto given = [&](const std::string& name) {
        return std::any_of(env.begin(), env.end(), [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    };
    std::vector<std::string> extra = env;
    if (!given("DISPLAY")) extra.push_back("DISPLAY=" + displayName);
    if (!given("XDG_RUNTIME_DIR"))
        if (const std::string runtime = runtimeFolderBeside(logPath); !runtime.empty())
            extra.push_back("XDG_RUNTIME_DIR=" + runtime);
    // The program ends with the test process. A test that crashed or was
    // ended at its time limit would otherwise leave it running, joining
    // every later test's server of the same name (a few fixed names serve
    // all tests) as a program nobody asked for.
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return;
    zr::test::ChildSpec spec;
    spec.args = std::move(args);
    spec.env = zr::test::environmentWith(extra);
    spec.out.fd = spec.err.fd = out;
    pid = zr::test::spawnTiedChild(spec);
    close(out);
}

bool AppProcess::waitForOutput(const std::string& text, int seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < limit) {
        if (log().find(text) != std::string::npos) return true;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            ended = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return log().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int AppProcess::waitExit(int seconds) {
    if (pid <= 0) return ended;
    int status = 0;
    if (!reap(pid, status, std::chrono::seconds(seconds))) return -1;
    pid = -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

AppProcess::~AppProcess() { stop(); }

bool AppProcess::isRunning() const { return pid > 0 && kill(pid, 0) == 0; }

int AppProcess::stop() {
    if (pid <= 0) return -1;
    int status = 0;
    kill(pid, SIGTERM);
    // The end is waited for, not timed: on a loaded machine the kernel alone
    // may take over ten seconds to free a process's memory, such as a dead
    // JACK server's shared segment that a client left behind still maps.
    bool exited = reap(pid, status, std::chrono::seconds(60));
    if (!exited) {
        kill(pid, SIGKILL);
        reap(pid, status, std::chrono::seconds(5));
    }
    pid = -1;
    return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string AppProcess::log() const {
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace orvane::e2e
