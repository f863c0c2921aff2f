/*
 * Inspects this process's threads through /proc/self/task and a signal-less tgkill, so it can tell
 * things about threads it holds no handle for. A caller takes a list of thread ids first, lets new
 * threads start, then asks which ids were added and later whether one has ended or sits in a
 * blocking call. Nothing is cached, so each answer is a snapshot that may be outdated on return.
 */
#include "zradevice/jack_client_threads.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace zr {

namespace {

// The thread's name, as /proc lists it; empty when it is gone.
std::string nameOf(char const* path) {
    char name[32] = {};
    if (std::FILE* file = std::fopen(path, "re")) {
        if (std::fgets(name, sizeof name, file) == nullptr) name[0] = 0;
        std::fclose(file);
    }
    name[std::strcspn(name, "\n")] = 0;
    return name;
}

std::string nameOfThread(int thread) {
    return nameOf(("/proc/self/task/" + std::to_string(thread) + "/comm").c_str());
}

// The system call the thread waits in, or -1 while it runs ("running") or
// is gone.
long callOf(int thread) {
    std::string const path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
    long call = -1;
    if (std::FILE* file = std::fopen(path.c_str(), "re")) {
        // The word "running" does not parse as a number, so it ends up as -1 too.
        if (std::fscanf(file, "%ld", &call) != 1) call = -1;
        std::fclose(file);
    }
    return call;
}

bool isRead(long call) { return call == SYS_read || call == SYS_recvfrom || call == SYS_recvmsg; }

} // namespace

std::vector<int> threadsOfProcess() {
    std::vector<int> threads;
    DIR* folder = ::opendir("/proc/self/task");
    if (folder == nullptr) return threads;
    while (dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.') threads.push_back(std::atoi(entry->d_name));
    ::closedir(folder);
    return threads;
}

// Linux gives a new thread its creator's name, so this must run on the creating thread, before
// either is renamed.
std::vector<int> threadsStartedHereSince(std::vector<int> const& before) {
    std::string const own = nameOf("/proc/thread-self/comm");
    std::vector<int> started;
    for (int const thread : threadsOfProcess())
        if (std::find(before.begin(), before.end(), thread) == before.end() && nameOfThread(thread) == own)
            started.push_back(thread);
    return started;
}

// Signal 0 delivers nothing and only checks that the id exists; 0 stands for no thread.
bool threadEnded(int thread) {
    return thread != 0 && syscall(SYS_tgkill, getpid(), thread, 0) != 0 && errno == ESRCH;
}

bool threadWaitsToRead(int thread) { return thread != 0 && isRead(callOf(thread)); }

// Futex covers waits on locks and condition variables.
bool threadWaits(int thread) {
    long const call = callOf(thread);
    return isRead(call) || call == SYS_futex;
}

} // namespace zr
