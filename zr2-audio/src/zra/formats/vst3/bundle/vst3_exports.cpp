// The entry points a VST 3 host looks up in the bundle's shared object. Only
// these names leave the library (see its version script).

#include "zra/formats/common/plugin/plugin_app_main.h"
#include "zra/formats/vst3/vst3_factory.h"

#include "detached/linux/plugin_editor.h"

#define ZRA_VST3_EXPORT extern "C" __attribute__((visibility("default")))

ZRA_VST3_EXPORT zra::vst3::IPluginFactory* GetPluginFactory() {
    // Editor windows run the framework on the shared app thread.
    plugin_detached::setAppMain(&zra::pluginAppMain);
    return &zra::Vst3Factory::instance();
}

ZRA_VST3_EXPORT bool ModuleEntry(void*) {
    return true;
}
ZRA_VST3_EXPORT bool ModuleExit() {
    return true;
}
ZRA_VST3_EXPORT bool bundleEntry(void*) {
    return true;
}
ZRA_VST3_EXPORT bool bundleExit() {
    return true;
}
