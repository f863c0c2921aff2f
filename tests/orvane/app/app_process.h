#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvane::e2e {

// A scratch folder of this test process, removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* tag);
    ~ScratchFolder();
    const std::string& path() const { return folder; }

private:
    std::string folder;
};

// Points this process's XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME into
// `home`, where orvane-app started with it looks for its files.
void useHomeFolders(const std::string& home);

// orvane-app on the test's X server (the shared one unless `display` names
// another), with its settings and data folders in `home` (the test's own
// environment points there too, so the code's folder functions answer the
// same paths), its output in home/app.log. `env` is added to its
// environment, over the test's and over the defaults the constructor gives.
// Every program started here has a runtime folder of its own
// (XDG_RUNTIME_DIR, the folder "runtime" beside its log, which shares the
// JACK clients' turn of the test process) unless `env` names one.
// A `launcher` ("pw-jack") runs the program, as a user would start it.
class AppProcess {
public:
    explicit AppProcess(const std::string& home, const char* display = nullptr,
                        const std::vector<std::string>& env = {}, const std::vector<std::string>& launcher = {});
    // Another program the same way: `args` from PATH, `env` added to the
    // test's environment (a name alone, without "=", takes that variable
    // out), its output in `logFile`.
    AppProcess(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& logFile);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    bool isRunning() const;
    pid_t processId() const { return pid; }
    // SIGTERM, as a session manager ends it, and the wait for its end;
    // SIGKILL after a minute, only as a guard against a program that hangs.
    // The exit status, or -1 when it had to be killed or did not run.
    int stop();
    std::string log() const;
    // Waits (bounded) until the output holds `text`, or the program ended.
    bool waitForOutput(const std::string& text, int seconds);
    // Waits (bounded) for the program's own end: its exit status, 128 + the
    // signal that ended it, or -1.
    int waitExit(int seconds);

private:
    void spawn(std::vector<std::string> args, const std::vector<std::string>& env);

    pid_t pid = -1;
    int ended = -1;
    std::string logPath;
    std::string displayName;
};

} // namespace orvane::e2e
