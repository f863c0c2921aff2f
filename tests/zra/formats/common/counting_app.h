#pragma once

#include "zra/formats/common/plugin_app.h"

namespace zra::test {

// The plain application object, counting its resource hooks.
class CountingApp : public PluginApp {
public:
    using PluginApp::PluginApp;
    void onLoadResources() override { ++loads; }
    void onUnloadResources() override { ++unloads; }
    int loads = 0;
    int unloads = 0;
};

} // namespace zra::test
