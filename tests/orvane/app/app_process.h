#pragma once

#include <sys/types.h>

#include <string>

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

// orvane-app on the test's X server, with its settings and data folders in
// `home` (the test's own environment points there too, so the code's folder
// functions answer the same paths), its output in home/app.log.
class AppProcess {
public:
    explicit AppProcess(const std::string& home);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    bool isRunning() const;
    pid_t processId() const { return pid; }
    // SIGTERM, as a session manager ends it; bounded (10 s) before SIGKILL.
    // The exit status, or -1 when it had to be killed or did not run.
    int stop();
    std::string log() const;

private:
    pid_t pid = -1;
    std::string logPath;
};

} // namespace orvane::e2e
