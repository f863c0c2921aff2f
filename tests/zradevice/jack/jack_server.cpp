#include "jack_server.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zrtest {

namespace {
std::atomic<int> serverCount{0};

bool waitForExit(pid_t pid, int tries) {
    for (int i = 0; i < tries; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

JackServer::JackServer() {
    serverName = "zrtest" + std::to_string(getpid()) + "_" + std::to_string(serverCount.fetch_add(1));
    setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
}

JackServer::~JackServer() { stop(); }

bool JackServer::start(unsigned periodFrames) {
    if (pid > 0) return true;
    std::string const period = std::to_string(periodFrames);
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execlp("jackd", "jackd", "--no-realtime", "-n", serverName.c_str(), "-d", "dummy", "-r", "48000", "-p",
               period.c_str(), "-m", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Polling for readiness is bounded (10 s); the tests' own checks do not
    // depend on how long this takes.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        jack_status_t st{};
        if (jack_client_t* probe = jack_client_open(uniqueName("probe").c_str(), JackNoStartServer, &st)) {
            jack_client_close(probe);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
}

void JackServer::stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        if (!waitForExit(pid, 500)) {
            kill(pid, SIGKILL);
            waitForExit(pid, 500);
        }
        pid = -1;
    }
    removeLeftovers();
}

void JackServer::removeLeftovers() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto const& entry : fs::directory_iterator("/dev/shm", ec)) {
        std::string const file = entry.path().filename().string();
        if (file.find(serverName) != std::string::npos) fs::remove_all(entry.path(), ec);
    }
    std::string const own = "/dev/shm/jack-" + std::to_string(getuid()) + "/" + serverName;
    fs::remove_all(own, ec);
}

std::string uniqueName(char const* base) { return std::string(base) + "_" + std::to_string(getpid()); }

jack_client_t* openTestClient(char const* base) {
    jack_status_t st{};
    return jack_client_open(uniqueName(base).c_str(), JackNoStartServer, &st);
}

} // namespace zrtest
