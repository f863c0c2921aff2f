#include "zra/core/plugin_vfs.h"

#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <mutex>

namespace zra {

void ensureFallbackFileSystem() {
    // Hosts may create instances on several threads at once.
    static std::mutex registration;
    std::lock_guard<std::mutex> lock(registration);
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    if (!vfs.getFileSystems().empty()) return;
    vfs.registerFileSystem(new zr::PlatformFileSystem("./"), zr::VirtualFileSystem::kPlatformId);
}

} // namespace zra
