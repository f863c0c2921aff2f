#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "x_server.h"

extern char** environ;

namespace detached::test {

namespace {

struct Spawned {
    pid_t pid = -1;
    int output = -1;
};

Spawned spawnWithDisplay(std::vector<std::string> args, const std::string& inputFile, bool captureOutput) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText{std::string("DISPLAY=") + XServer::shared().display()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            envText.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Spawned spawned;
    if (posix_spawnp(&spawned.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        spawned.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        close(pipeFds[1]);
        spawned.output = pipeFds[0];
    }
    return spawned;
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> args, const std::string& inputFile, bool readableOutput) {
    Spawned spawned = spawnWithDisplay(std::move(args), inputFile, readableOutput);
    pid = spawned.pid;
    output = spawned.output;
}

std::string ChildProcess::readLine() {
    std::string line;
    char c = 0;
    pollfd p{output, POLLIN, 0};
    while (output >= 0 && ::poll(&p, 1, 20000) > 0 && read(output, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::stop() {
    if (output >= 0)
        close(output);
    output = -1;
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

std::string ChildProcess::capture(std::vector<std::string> args, int* exitCode) {
    if (exitCode)
        *exitCode = -1;
    Spawned spawned = spawnWithDisplay(std::move(args), {}, true);
    std::string output;
    if (spawned.output >= 0) {
        char buffer[65536];
        ssize_t n = 0;
        while ((n = read(spawned.output, buffer, sizeof(buffer))) > 0)
            output.append(buffer, size_t(n));
        close(spawned.output);
    }
    int status = 0;
    if (spawned.pid > 0 && waitpid(spawned.pid, &status, 0) == spawned.pid && exitCode && WIFEXITED(status))
        *exitCode = WEXITSTATUS(status);
    return output;
}

} // namespace detached::test
