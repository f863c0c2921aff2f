/*
 * Reads this process's threads from /proc/self/task, where each numeric entry is one thread id.
 * The first call of threadCount starts and joins a thread, and threadIds calls it for that effect
 * before listing. The two waiting functions poll about once a millisecond for up to two seconds,
 * then return what they last saw instead of failing.
 */
#include "thread_count.h"

#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>

namespace detached::test {

int threadCount() {
    static const bool settled = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)settled;
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        // Thread entries are plain numbers, so skipping names with a leading dot drops "." and
        // "..".
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

int threadCountOnceSettledAt(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = threadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = threadCount();
    }
    return count;
}

std::set<int> threadIds() {
    threadCount();  // the sanitizer's helper first
    std::set<int> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                ids.insert(std::atoi(entry->d_name));
        closedir(tasks);
    }
    return ids;
}

std::set<int> threadsStartedSince(const std::set<int>& before, size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        // Built anew each round, so a thread that has ended since the last look drops out. With
        // expected at 0 the loop ends as soon as no new thread is left.
        std::set<int> started;
        for (int id : threadIds())
            if (!before.count(id))
                started.insert(id);
        if (started.size() == expected)
            return started;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Name them, so a failure says whose thread stayed.
            for (int id : started) {
                std::string name;
                std::getline(std::ifstream("/proc/self/task/" + std::to_string(id) + "/comm"), name);
                std::fprintf(stderr, "thread %d (%s) started since\n", id, name.c_str());
            }
            return started;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace detached::test
