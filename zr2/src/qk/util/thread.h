#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace qk {

// A pthread with a name, running `entry` once and recording its return value.
// The owning thread calls init, shutdown and the destructor. Any thread may
// poll isRunning and getExitCode; once isRunning reads false (acquire), the
// exit code is published.
class Thread {
public:
    using EntryFunction = int32_t (*)(Thread* thread, void* userData);

    // Linux keeps at most this many bytes of a thread's name.
    static constexpr int kSystemNameBytes = 15;

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { shutdown(); }

    // flags has no effect (callers pass 0). A null name keeps the stored one.
    bool init(EntryFunction entry, void* userData, uint32_t flags, const char* name);
    void setThreadName(const char* name);
    void applyName();
    int32_t entry();
    void shutdown();

    bool isRunning() const { return running.load(std::memory_order_acquire); }
    int32_t getExitCode() const { return exitCode; }
    const char* getName() const { return name; }

    // The name the system is given: the stored name cut to 15 bytes, backed
    // off to a whole UTF-8 character.
    static int systemNameLength(const char* name);

private:
    static void* threadMain(void* self);

    EntryFunction entryFunction = nullptr;
    void* userData = nullptr;
    pthread_t systemThread{};
    bool hasSystemThread = false;
    std::atomic<bool> running{false};
    int32_t exitCode = 0;
    char name[64] = {};
};

// CPU time consumed by the calling thread in nanoseconds; 0 when the system
// cannot tell.
int64_t threadCpuNs();

} // namespace qk
