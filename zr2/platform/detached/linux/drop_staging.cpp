/*
 * Keeps the bytes of dropped files in one process-wide list, guarded by a mutex, until they are
 * taken by name. The allowed drop effect lives apart in an atomic and needs no lock.
 */
#include "detached/linux/drop_staging.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace detached {

namespace {

struct StagedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::mutex s_dropBytesLock;
std::vector<StagedFile> s_stagedFiles;
std::atomic<DropEffect> s_dropEffect{DropEffect::None};

} // namespace

void stageDropFileBytes(const std::string& name, const uint8_t* bytes, size_t length) {
    // The copy is made before the lock is taken, so a large file does not hold up other threads.
    StagedFile file{name, std::vector<uint8_t>(bytes, bytes + length)};
    std::lock_guard lock(s_dropBytesLock);
    s_stagedFiles.push_back(std::move(file));
}

bool takeDropFileBytes(const std::string& name, std::vector<uint8_t>& out) {
    std::lock_guard lock(s_dropBytesLock);
    for (auto it = s_stagedFiles.begin(); it != s_stagedFiles.end(); ++it) {
        if (it->name != name)
            continue;
        out = std::move(it->bytes);
        s_stagedFiles.erase(it);
        return true;
    }
    return false;
}

void setAllowedDropEffect(DropEffect effect) {
    // Relaxed order is enough, as no other data is published through this value.
    s_dropEffect.store(effect, std::memory_order_relaxed);
}

DropEffect getAllowedDropEffect() {
    return s_dropEffect.load(std::memory_order_relaxed);
}

} // namespace detached
