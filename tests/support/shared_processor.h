#pragma once

#include <sched.h>
#include <sys/types.h>

#include <atomic>
#include <thread>

namespace zr::test {

// One processor kept busy by a thread of the test's, for a thread that is
// made to share it: whenever that thread gives the processor away (a yield,
// a sleep) the busy one runs, as a loaded machine's other work does. The
// processor is the last one the test process may use.
class SharedProcessor {
public:
    SharedProcessor() : cpu(lastAllowedCpu()) {
        if (cpu < 0) return;
        busy = std::thread([this] {
            pin(0);
            spinning.store(true);
            while (!stopping.load(std::memory_order_relaxed)) {
            }
        });
        while (!spinning.load()) std::this_thread::yield();
    }
    ~SharedProcessor() {
        stopping.store(true);
        if (busy.joinable()) busy.join();
    }
    SharedProcessor(const SharedProcessor&) = delete;
    SharedProcessor& operator=(const SharedProcessor&) = delete;

    // False when the process may use no processor (nothing is shared then).
    bool ready() const { return cpu >= 0; }
    // Puts the thread `tid` (0: the caller; a process id: its main thread) on
    // the busy processor alone; false when the system refused.
    bool pin(pid_t tid) const {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        return cpu >= 0 && sched_setaffinity(tid, sizeof(set), &set) == 0;
    }

private:
    static int lastAllowedCpu() {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return -1;
        for (int i = CPU_SETSIZE - 1; i >= 0; --i)
            if (CPU_ISSET(i, &allowed)) return i;
        return -1;
    }

    const int cpu;
    std::atomic<bool> spinning{false}, stopping{false};
    std::thread busy;
};

} // namespace zr::test
