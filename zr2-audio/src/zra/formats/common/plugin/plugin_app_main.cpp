#include "zra/formats/common/plugin/plugin_app_main.h"

#include "app/framework_main.h"

namespace zra {

int pluginAppMain(int argc, char** argv, const detached::AppInitArgs& args) {
    return zr::runFramework(argc, argv, args, "zra", false);
}

} // namespace zra
