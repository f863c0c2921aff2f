#include "zra/formats/common/plugin_app.h"

#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zra/formats/standalone/midi_device.h"
#include "zra/widgets/editor.h"

#include "detached/linux/plugin_editor.h"

// The plug-in libraries' form of the application object: one per editor
// window, on the context the native layer made for that window with the
// shell's instance as its data. The shell owns and initialised the
// instance; the host saves the state and sizes the window.
namespace zra {

PluginApp::PluginApp(zr::Context* ctx) : zr::BaseApplication(ctx) {}

PluginApp::~PluginApp() = default;

bool PluginApp::pluginForm() {
    return true;
}

void PluginApp::onInitialize() {
    registerClasses();
    initOk = false;
    zr::Context* own = context != nullptr ? context : zr::ZRSystem::getCurrentContext();
    instance = own != nullptr ? static_cast<PluginInstance*>(own->instanceData) : nullptr;
    if (instance == nullptr) return;
    loadResourcesOnce();
    zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot();
    if (root == nullptr) return;
    createEditorContent(root->getContentRoot());
    if (zr::ProcessEnv* env = zr::ZRSystem::getProcessEnv(); env != nullptr && own->getMainViewport() != nullptr)
        env->io.setWantVisibilityPolling(own->getMainViewport(), true);
    initOk = content != nullptr;
}

void PluginApp::onShutdown() {
    releaseEditor();
    binder.shutdown();
    // Other instances' editors keep the resources until the last one goes.
    bool& loaded = resourcesLoaded();
    if (plugin_detached::pluginRefCount() == 0 && loaded) {
        loaded = false;
        onUnloadResources();
    }
    instance = nullptr;
}

void PluginApp::onSuspend() {}

void PluginApp::onFrame() {
    if (instance != nullptr) frameEditor();
}

void PluginApp::openAudioSettings() {}

bool PluginApp::tryGetStreamStatus(std::string& out) const {
    out.clear();
    return true;
}

bool PluginApp::standaloneInit() {
    return false;
}
void PluginApp::standaloneFrame() {}
void PluginApp::standaloneSaveState() {}
void PluginApp::standaloneShutdown() {}

} // namespace zra
