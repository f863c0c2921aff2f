/*
 * Runs the test executable a second time as another program over the same preset folder, and talks
 * to it through text files. The constructor writes the script, creates the output file and starts
 * the child with both paths in its environment. In the child, the test here finds them, builds a
 * library of its own and answers the script line by line. The parent polls the output and reaps
 * the child with finish, which the destructor also calls after a kill.
 */
#include "library_peer.h"

#include "library_fixture.h"
#include "support/tied_child.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <fstream>
#include <grp.h>
#include <iomanip>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zra::test {
namespace {

constexpr const char* kScriptVar = "ZRA_PRESET_PEER_SCRIPT";
constexpr const char* kOutVar = "ZRA_PRESET_PEER_OUT";
constexpr const char* kSyncVar = "ZRA_PRESET_PEER_SYNC";

// A file that cannot be opened gives no lines, the same as an empty one.
std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

// The peer itself: runs only in a process that LibraryPeer started.
TEST(PresetLibraryPeer, RunsTheScriptItWasStartedWith) {
    const char* script = std::getenv(kScriptVar);
    const char* out = std::getenv(kOutVar);
    if (script == nullptr || out == nullptr) GTEST_SKIP() << "the other program of the shared-folder tests";
    const char* sync = std::getenv(kSyncVar);
    PluginInstance instance;
    ASSERT_TRUE(instance.init(instrumentEntry()));
    PresetLibrary lib;
    std::string err;
    ASSERT_TRUE(configureAsInstrument(lib, &instance, err)) << err;
    lib.rescan();
    LibraryScript run(lib, sync != nullptr ? sync : "");
    std::ofstream output(out, std::ios::app);
    // std::endl flushes each answer, so the parent can wait for it while later commands are still
    // running.
    for (const std::string& line : linesOf(script)) output << run.run(line) << std::endl;
}

LibraryPeer::LibraryPeer(const std::vector<std::string>& script, const std::string& scratch, const std::string& sync,
                         const PeerUser* user) {
    // The pid keeps test processes apart, the counter the peers within one process.
    static std::atomic<int> count{0};
    const std::string base = scratch + "/peer-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    scriptFile_ = base + ".script";
    out_ = base + ".out";
    {
        std::ofstream file(scriptFile_);
        for (const std::string& line : script) file << line << '\n';
    }
    // Created by the parent, so that output can be read at once and the file can be handed to the
    // peer's user, who must be able to append to it.
    std::ofstream(out_).close();
    if (user != nullptr && ::chown(out_.c_str(), user->uid, user->gid) != 0) std::abort();
    std::vector<std::string> env;
    // The parent's GTEST_ settings, such as a filter or a shard, must not reach the child's own
    // run, and old peer variables would stand beside the new ones.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "GTEST_", 6) != 0 && std::strncmp(*e, "ZRA_PRESET_PEER", 15) != 0) env.emplace_back(*e);
    env.push_back(std::string(kScriptVar) + "=" + scriptFile_);
    env.push_back(std::string(kOutVar) + "=" + out_);
    env.push_back(std::string(kSyncVar) + "=" + sync);
    zr::test::ChildSpec spec;
    spec.args = {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=PresetLibraryPeer.*"};
    spec.env = std::move(env);
    if (user != nullptr) {
        spec.uid = user->uid;
        spec.gid = user->gid;
    }
    pid_ = zr::test::spawnTiedChild(spec);
}

LibraryPeer::~LibraryPeer() {
    if (pid_ > 0) {
        // kill only sends the signal; finish then collects the process, so that no zombie is left
        // behind.
        kill();
        finish(1000);
    }
    std::error_code ignored;
    std::filesystem::remove(scriptFile_, ignored);
    std::filesystem::remove(out_, ignored);
}

std::vector<std::string> LibraryPeer::output() const {
    return linesOf(out_);
}

bool LibraryPeer::waitForOutput(size_t lines, int timeoutMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output().size() < lines) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Polls without blocking so that the limit holds; past it the peer is killed and reaped. Once the
// peer is reaped pid_ is -1, so a second call returns -1 and no signal can go to a process that
// got the number later.
int LibraryPeer::finish(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LibraryPeer::kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

} // namespace zra::test
