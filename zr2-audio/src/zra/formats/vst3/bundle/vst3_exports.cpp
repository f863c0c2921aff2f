// The entry points a VST 3 host looks up in the bundle's shared object. Only
// these names leave the library (see its version script).

#include "zra/formats/common/plugin/plugin_app_main.h"
#include "zra/formats/vst3/vst3_factory.h"
#include "qk/util/loaded_with.h"
#include "zr/runtime/module_release.h"

#include "detached/linux/plugin_editor.h"

#define ZRA_VST3_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Entries the host made that no exit has matched yet.
int g_entries = 0;
// What the bundle made in its libraries was let go, and nothing was made since.
bool g_released = false;

// The libraries the bundle brought leave with it when the host closes it:
// what they hold for the bundle goes first. Nothing while an editor or an
// instance still lives (a host that closes a bundle in use).
void releaseLibraries() {
    if (g_released || plugin_detached::pluginAppThreadRunning() || plugin_detached::pluginRefCount() != 0) return;
    zr::releaseModuleLibraries(reinterpret_cast<const void*>(&releaseLibraries));
    g_released = true;
}

// Libraries that make blocks as they load and have no call that frees them
// (cairo's pixman, JACK's client library) would leave those behind at every
// unload: once the bundle brought them, they stay.
__attribute__((constructor)) void keepLibrariesThatCannotLeave() {
    for (const char* name : {"libpixman-1.so.0", "libjack.so.0"})
        qk::keepLoaded(name);
}

// A host that closes the bundle without calling its exit.
__attribute__((destructor)) void atUnload() {
    releaseLibraries();
}

} // namespace

ZRA_VST3_EXPORT zra::vst3::IPluginFactory* GetPluginFactory() {
    g_released = false;
    // Editor windows run the framework on the shared app thread.
    plugin_detached::setAppMain(&zra::pluginAppMain);
    return &zra::Vst3Factory::instance();
}

ZRA_VST3_EXPORT bool ModuleEntry(void*) {
    ++g_entries;
    g_released = false;
    return true;
}
ZRA_VST3_EXPORT bool ModuleExit() {
    if (g_entries > 0) --g_entries;
    if (g_entries == 0) releaseLibraries();
    return true;
}
ZRA_VST3_EXPORT bool bundleEntry(void* handle) {
    return ModuleEntry(handle);
}
ZRA_VST3_EXPORT bool bundleExit() {
    return ModuleExit();
}
