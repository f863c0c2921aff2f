#pragma once

#include "zr/file/virtual_file_system.h"
#include "zr/runtime/base_application.h"
#include "zra/formats/common/plugin_app.h"

#include <gtest/gtest.h>

namespace zra::test {

// Naming the factory links it in, and with it its registration; the
// application reads its resources through the file system.
inline void preparePluginApp() {
    ASSERT_EQ(zr::ApplicationFactory::getFirst(), &zra::s_pluginAppFactory);
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    if (vfs.getFileSystems().empty()) vfs.initialize();
}

} // namespace zra::test
