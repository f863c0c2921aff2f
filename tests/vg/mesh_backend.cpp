/*
 * Plugs into a context's back-end table so tests can watch cached meshes and decide when async
 * work runs. The table's callbacks capture nothing, so MeshBackend, QueuedRunner and ThreadRunner
 * each publish themselves through a file-level pointer, which allows one current object of each
 * kind. Meshes and threads are tracked under a mutex, because work run through ThreadRunner may
 * reach the callbacks from other threads.
 */
#include "mesh_backend.h"

namespace vgtest {

namespace {

// The back-end table's user data belongs to the test back end, so these
// helpers find themselves through one pointer each.
MeshBackend* g_meshes = nullptr;
QueuedRunner* g_queue = nullptr;
ThreadRunner* g_threads = nullptr;

} // namespace

struct MeshBackend::Mesh {
    vg::MeshData data;
    std::vector<float> positions;
    std::vector<uint32_t> colors;
    std::vector<uint8_t> indices;
    std::vector<float> instances;
};

MeshBackend::MeshBackend(vg::Context* c) : ctx(c) {
    g_meshes = this;
    ctx->backend.createMesh = create;
    ctx->backend.destroyMesh = destroy;
}

MeshBackend::~MeshBackend() {
    // The context may still hand back meshes while it is destroyed later.
    ctx->backend.createMesh = nullptr;
    g_meshes = nullptr;
    // Meshes handed back from now on are only freed, since there is no object left to count them.
    // The comparison leaves the table alone if another destroy callback has been installed since.
    if (ctx->backend.destroyMesh == destroy) ctx->backend.destroyMesh = [](void*, void* mesh) {
        delete static_cast<Mesh*>(mesh);
    };
}

void* MeshBackend::create(void*, vg::MeshData& data) {
    auto* mesh = new Mesh;
    mesh->positions.resize(size_t(data.numVertices) * 2);
    mesh->colors.resize(data.numVertices);
    // Indices are held as raw bytes because their width varies: 6 indices of size 2 take 12 bytes.
    mesh->indices.resize(size_t(data.numIndices) * data.indexSize);
    mesh->instances.resize(size_t(data.numInstances) * 2);
    data.positions = mesh->positions.data();
    data.colors = mesh->colors.data();
    data.indices = mesh->indices.data();
    data.instances = mesh->instances.data();
    // The stored copy keeps indexSize, which lastIndex() needs to read the bytes back.
    mesh->data = data;
    std::lock_guard<std::mutex> lock(g_meshes->mutex);
    g_meshes->last = mesh;
    ++g_meshes->liveMeshes;
    return mesh;
}

void MeshBackend::destroy(void*, void* mesh) {
    if (g_meshes != nullptr) {
        std::lock_guard<std::mutex> lock(g_meshes->mutex);
        if (g_meshes->last == mesh) g_meshes->last = nullptr;
        --g_meshes->liveMeshes;
    }
    delete static_cast<Mesh*>(mesh);
}

uint32_t MeshBackend::lastIndexSize() const {
    std::lock_guard<std::mutex> lock(mutex);
    return last != nullptr ? last->data.indexSize : 0;
}

uint32_t MeshBackend::lastIndex(uint32_t i) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (last == nullptr) return 0;
    if (last->data.indexSize == 2) return reinterpret_cast<const uint16_t*>(last->indices.data())[i];
    return reinterpret_cast<const uint32_t*>(last->indices.data())[i];
}

InlineRunner::InlineRunner(vg::Context* ctx) {
    ctx->backend.runAsync = [](void*, void (*fn)(void*), void* argument) { fn(argument); };
}

QueuedRunner::QueuedRunner(vg::Context* c) : ctx(c) {
    g_queue = this;
    ctx->backend.runAsync = [](void*, void (*fn)(void*), void* argument) {
        g_queue->tasks.emplace_back(fn, argument);
    };
}

QueuedRunner::~QueuedRunner() {
    runAll();
    ctx->backend.runAsync = nullptr;
    g_queue = nullptr;
}

void QueuedRunner::runAll() {
    // The tasks are moved out first, so one that queues more work does not grow the vector being
    // walked; the new work waits for the next call.
    std::vector<std::pair<void (*)(void*), void*>> now;
    now.swap(tasks);
    for (auto& [fn, argument] : now)
        fn(argument);
}

ThreadRunner::ThreadRunner(vg::Context* c) : ctx(c) {
    g_threads = this;
    ctx->backend.runAsync = [](void*, void (*fn)(void*), void* argument) {
        std::lock_guard<std::mutex> lock(g_threads->mutex);
        g_threads->threads.emplace_back(fn, argument);
    };
}

ThreadRunner::~ThreadRunner() {
    join();
    ctx->backend.runAsync = nullptr;
    g_threads = nullptr;
}

void ThreadRunner::join() {
    std::vector<std::thread> running;
    {
        // The lock ends before the joins: a running task that starts async work takes this mutex
        // too, and joining it with the lock held would deadlock.
        std::lock_guard<std::mutex> lock(mutex);
        running.swap(threads);
    }
    for (std::thread& t : running)
        t.join();
}

} // namespace vgtest
