#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace detached::test {

// A program the test runs on its X server, with standard error discarded.
class ChildProcess {
public:
    // Starts args[0] from PATH; stdin from inputFile when given. isRunning()
    // tells whether it started. With readable output, readLine() takes what
    // it writes to standard output. On the shared server unless `display`
    // names another.
    explicit ChildProcess(std::vector<std::string> args, const std::string& inputFile = {},
                          bool readableOutput = false, const char* display = nullptr);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isRunning() const { return pid > 0; }
    pid_t processId() const { return pid; }
    // SIGTERM, and SIGKILL when the program is still there 2 s later.
    void stop();
    // The next line of output without its newline; empty at the end or
    // after 20 s without one.
    std::string readLine();
    // Whether output (or its end) waits to be read, without waiting for it.
    bool hasOutput() const;
    // Waits (bounded) for the program's own end: its exit status, 128 +
    // the signal that ended it, or -1 when it still runs.
    int waitExit(std::chrono::milliseconds limit);

    // Runs the program to its end and answers what it wrote to standard
    // output; exitCode receives its status (-1 when it did not run). A
    // program still running after the limit is killed and the test fails
    // with its name.
    static std::string capture(std::vector<std::string> args, int* exitCode = nullptr,
                               std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    pid_t pid = -1;
    int output = -1;
};

} // namespace detached::test
