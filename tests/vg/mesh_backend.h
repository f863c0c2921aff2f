#pragma once

#include "vg/vg.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Back-end pieces for cached command lists: GPU meshes kept in memory, and
// three ways of running async work (on the spot, queued until the test runs
// it, on a thread of its own). Each installs itself into the context's
// back-end table for its lifetime.

namespace vgtest {

class MeshBackend {
public:
    explicit MeshBackend(vg::Context* ctx);
    ~MeshBackend();
    int live() const { return liveMeshes.load(); }
    uint32_t lastIndexSize() const;
    uint32_t lastIndex(uint32_t i) const;

private:
    struct Mesh;
    static void* create(void* user, vg::MeshData& data);
    static void destroy(void* user, void* mesh);

    vg::Context* ctx;
    std::atomic<int> liveMeshes{0};
    mutable std::mutex mutex;
    Mesh* last = nullptr;
};

class InlineRunner {
public:
    explicit InlineRunner(vg::Context* ctx);
};

class QueuedRunner {
public:
    explicit QueuedRunner(vg::Context* ctx);
    ~QueuedRunner();
    size_t size() const { return tasks.size(); }
    void runAll();

private:
    vg::Context* ctx;
    std::vector<std::pair<void (*)(void*), void*>> tasks;
};

// One thread per task, joined by join() or the destructor.
class ThreadRunner {
public:
    explicit ThreadRunner(vg::Context* ctx);
    ~ThreadRunner();
    void join();

private:
    vg::Context* ctx;
    std::mutex mutex;
    std::vector<std::thread> threads;
};

} // namespace vgtest
