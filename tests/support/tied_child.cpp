#include "support/tied_child.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

extern char** environ;

namespace zr::test {

namespace {

// The mount namespace of the calling thread: a test that takes a /dev/shm
// of its own moves only the thread it runs on, and the threads that
// thread starts later, into a new one.
ino_t mountNamespace() {
    struct stat st {};
    return ::stat("/proc/thread-self/ns/mnt", &st) == 0 ? st.st_ino : 0;
}

// Runs each job on one thread that is never joined, so that it lasts as
// long as the process. The thread is started by the first thread that asks
// in its mount namespace, and so sees the files that thread sees.
class Spawner {
public:
    explicit Spawner(ino_t mounts) : mounts(mounts) { std::thread([this] { loop(); }).detach(); }

    pid_t run(std::function<pid_t()> const& job) {
        std::unique_lock lock(mutex);
        idle.wait(lock, [&] { return current == nullptr; });
        current = &job;
        done = false;
        wake.notify_all();
        wake.wait(lock, [&] { return done; });
        current = nullptr;
        idle.notify_all();
        return result;
    }

    ino_t const mounts;

private:
    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return current != nullptr && !done; });
            result = (*current)();
            done = true;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, idle;
    std::function<pid_t()> const* current = nullptr;
    bool done = false;
    pid_t result = -1;
};

// The spawners of this process, never freed: children may be asked for
// until the end. A process forked from a test (a test process of its own,
// as a death test is) has none of its parent's threads: it gets its own.
struct Spawners {
    pid_t const owner = ::getpid();
    std::mutex mutex;
    std::vector<Spawner*> all;
};

Spawner& spawnerHere() {
    static std::atomic<Spawners*> current{nullptr};
    Spawners* found = current.load();
    if (found == nullptr || found->owner != ::getpid()) {
        auto* fresh = new Spawners;
        if (current.compare_exchange_strong(found, fresh)) found = fresh;
        else delete fresh; // another thread made them first
    }
    ino_t const mounts = mountNamespace();
    std::lock_guard lock(found->mutex);
    for (Spawner* s : found->all)
        if (s->mounts == mounts) return *s;
    found->all.push_back(new Spawner(mounts));
    return *found->all.back();
}

// The descriptor a stream reads or writes, opened here (close-on-exec) or
// the test's own; -1 when the file does not open.
int openStream(ChildStream const& stream, bool input, bool& opened) {
    opened = false;
    if (stream.fd >= 0) return stream.fd;
    char const* path = stream.path.empty() ? "/dev/null" : stream.path.c_str();
    int const flags = input ? O_RDONLY : O_WRONLY | O_CREAT | (stream.append ? O_APPEND : O_TRUNC);
    int const fd = ::open(path, flags | O_CLOEXEC, 0600);
    opened = fd >= 0;
    return fd;
}

// In the child, before exec: async-signal-safe calls only.
[[noreturn]] void becomeChild(ChildSpec const& spec, int const (&streams)[3], pid_t parent, char* const* argv,
                              char* const* envp) {
    // Above the standard streams and descriptor 3, so that the moves below
    // overwrite none of them.
    int moved[4] = {-1, -1, -1, -1};
    int const sources[4] = {streams[0], streams[1], streams[2], spec.passFd};
    for (int i = 0; i < 4; ++i)
        if (sources[i] >= 0 && (moved[i] = ::fcntl(sources[i], F_DUPFD_CLOEXEC, 10)) < 0) ::_exit(127);
    for (int i = 0; i < 4; ++i)
        if (moved[i] >= 0 && ::dup2(moved[i], i) < 0) ::_exit(127);
    ::syscall(SYS_close_range, spec.passFd >= 0 ? 4u : 3u, ~0u, 0u);
    if (spec.uid != uid_t(-1) && spec.gid != gid_t(-1) &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(spec.gid, spec.gid, spec.gid) != 0 ||
         ::setresuid(spec.uid, spec.uid, spec.uid) != 0))
        ::_exit(126);
    // After the change of user, which clears it. A test process that died
    // before this left the child to another parent.
    if (::prctl(PR_SET_PDEATHSIG, spec.deathSignal) != 0 || ::getppid() != parent) ::_exit(127);
    ::execvpe(argv[0], argv, envp);
    ::_exit(127);
}

} // namespace

pid_t spawnTiedChild(ChildSpec const& spec) {
    if (spec.args.empty()) return -1;
    std::vector<std::string> args = spec.args, env = spec.env;
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    bool opened[3] = {};
    int const streams[3] = {openStream(spec.in, true, opened[0]), openStream(spec.out, false, opened[1]),
                            openStream(spec.err, false, opened[2])};
    pid_t pid = -1;
    if (streams[0] >= 0 && streams[1] >= 0 && streams[2] >= 0) {
        pid_t const parent = ::getpid();
        pid = spawnerHere().run([&]() -> pid_t {
            pid_t const child = ::fork();
            if (child == 0) becomeChild(spec, streams, parent, argv.data(), envp.data());
            return child;
        });
    }
    for (int i = 0; i < 3; ++i)
        if (opened[i]) ::close(streams[i]);
    return pid;
}

std::vector<std::string> environmentWith(std::vector<std::string> const& extra) {
    auto nameOf = [](std::string const& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (std::string const& e : extra)
        if (e.find('=') != std::string::npos) env.push_back(e);
    for (char** e = environ; *e != nullptr; ++e) {
        std::string const entry = *e;
        bool overridden = false;
        for (std::string const& x : extra) overridden = overridden || nameOf(x) == nameOf(entry);
        if (!overridden) env.push_back(entry);
    }
    return env;
}

} // namespace zr::test
