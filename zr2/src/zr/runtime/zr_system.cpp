#include "zr/runtime/zr_system.h"

#include "qk/memory/arena_allocator.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace zr {

namespace {

std::atomic<int64_t> liveTempAllocators{0};
thread_local uint64_t tempBlockSize = 0;

void destroyTempAllocator(void* arena) {
    delete static_cast<qk::ArenaAllocator*>(arena);
    liveTempAllocators.fetch_sub(1, std::memory_order_relaxed);
}

// The key's destructor runs when a thread ends, so scratch arenas of
// finished threads do not leak.
pthread_key_t tempAllocatorKey() {
    static pthread_key_t key;
    static std::once_flag once;
    std::call_once(once, [] {
        if (pthread_key_create(&key, destroyTempAllocator) != 0) std::abort();
    });
    return key;
}

qk::ArenaAllocator* currentTempAllocator() {
    return static_cast<qk::ArenaAllocator*>(pthread_getspecific(tempAllocatorKey()));
}

} // namespace

qk::ArenaAllocator& ZRSystem::getTempAllocator() {
    if (qk::ArenaAllocator* arena = currentTempAllocator()) return *arena;
    auto* arena = new qk::ArenaAllocator(tempBlockSize);
    if (pthread_setspecific(tempAllocatorKey(), arena) != 0) std::abort();
    liveTempAllocators.fetch_add(1, std::memory_order_relaxed);
    return *arena;
}

void ZRSystem::setTempAllocatorBlockSize(uint64_t size) {
    tempBlockSize = size;
    if (qk::ArenaAllocator* arena = currentTempAllocator()) arena->setBlockSize(size);
}

bool ZRSystem::tempAllocatorIsEmpty() {
    const qk::ArenaAllocator* arena = currentTempAllocator();
    return arena == nullptr || arena->getLiveCount() == 0;
}

void ZRSystem::releaseTempAllocator() {
    qk::ArenaAllocator* arena = currentTempAllocator();
    if (arena == nullptr || arena->getLiveCount() != 0) return;
    // Unregister first so the thread-exit destructor cannot see it again.
    pthread_setspecific(tempAllocatorKey(), nullptr);
    destroyTempAllocator(arena);
}

int64_t ZRSystem::getLiveTempAllocatorCount() {
    return liveTempAllocators.load(std::memory_order_relaxed);
}

} // namespace zr
