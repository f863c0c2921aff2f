#include "zra/formats/common/plugin/plugin_app_main.h"

#include "app/framework_main.h"
#include "zra/formats/common/plugin_app.h"

namespace zra {

namespace {

// Names the application factory, so that a library linking this entry
// keeps the factory's registration.
[[gnu::used]] PluginAppFactory* const g_keptFactory = &s_pluginAppFactory;

} // namespace

int pluginAppMain(int argc, char** argv, const detached::AppInitArgs& args) {
    return zr::runFramework(argc, argv, args, "zra", false);
}

} // namespace zra
