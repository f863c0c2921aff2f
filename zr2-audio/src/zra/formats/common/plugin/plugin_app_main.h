#pragma once

#include "detached/linux/app_i.h"

namespace zra {

// The framework's entry the plug-in libraries' app thread runs: the
// framework named "zra", leaving the end of the process to the host.
int pluginAppMain(int argc, char** argv, const detached::AppInitArgs& args);

} // namespace zra
