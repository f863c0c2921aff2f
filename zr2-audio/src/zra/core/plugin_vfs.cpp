#include "zra/core/plugin_vfs.h"

#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <mutex>

namespace zra {

namespace {

std::mutex& registration() {
    static std::mutex m;
    return m;
}

// The platform file system made here. It forgets itself when deleted, also
// when someone else deletes it through the virtual file system.
class FallbackFileSystem : public zr::PlatformFileSystem {
public:
    FallbackFileSystem() : PlatformFileSystem("./") { current = this; }
    ~FallbackFileSystem() override {
        if (current == this) current = nullptr;
    }
    static inline FallbackFileSystem* current = nullptr;
};

// Releases the fallback at unload or exit. Constructed after the virtual
// file system's own state, so it goes first.
struct FallbackRelease {
    ~FallbackRelease() { releaseFallbackFileSystem(); }
};

} // namespace

void ensureFallbackFileSystem() {
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    static FallbackRelease release;
    // Hosts may create instances on several threads at once.
    std::lock_guard<std::mutex> lock(registration());
    if (!vfs.getFileSystems().empty()) return;
    vfs.registerFileSystem(new FallbackFileSystem, zr::VirtualFileSystem::kPlatformId);
}

void releaseFallbackFileSystem() {
    std::lock_guard<std::mutex> lock(registration());
    FallbackFileSystem* fs = FallbackFileSystem::current;
    if (fs == nullptr) return;
    zr::VirtualFileSystem::instance().unregisterFileSystem(fs);
    delete fs;
}

} // namespace zra
