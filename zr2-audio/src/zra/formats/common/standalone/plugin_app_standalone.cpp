#include "zra/formats/common/plugin_app.h"

#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/plugin_entry.h"
#include "zra/widgets/editor.h"
#include "zraudio/analysis/wire_visualizers.h"

// The standalone program's form of the application object, and its host's
// share. The host itself (settings files, audio and MIDI devices, window
// handling) is not built yet: start-up only builds the editor in the main
// window.
namespace zra {

PluginApp::PluginApp(zr::Context* ctx) : zr::BaseApplication(ctx) {}

PluginApp::~PluginApp() = default;

bool PluginApp::pluginForm() {
    return false;
}

void PluginApp::onInitialize() {
    registerClasses();
    initOk = false;
    ownInstance = std::make_unique<PluginInstance>();
    if (!ownInstance->init(thisPlugin())) return;
    instance = ownInstance.get();
    loadResourcesOnce();
    initOk = standaloneInit();
}

void PluginApp::onShutdown() {
    releaseEditor();
    binder.shutdown();
    if (zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot()) zr::wireVisualizers(root->getContentRoot(), nullptr);
    standaloneShutdown();
    bool& loaded = resourcesLoaded();
    if (loaded) {
        loaded = false;
        onUnloadResources();
    }
    if (instance != nullptr) instance->shutdown();
    instance = nullptr;
}

void PluginApp::onSuspend() {
    if (instance != nullptr) standaloneSaveState();
}

void PluginApp::onFrame() {
    if (instance == nullptr) return;
    frameEditor();
    standaloneFrame();
}

bool PluginApp::standaloneInit() {
    zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot();
    if (root == nullptr) return false;
    return createEditorContent(root->getContentRoot()) != nullptr;
}

void PluginApp::standaloneFrame() {}

void PluginApp::standaloneSaveState() {}

void PluginApp::standaloneShutdown() {}

void PluginApp::openAudioSettings() {}

} // namespace zra
