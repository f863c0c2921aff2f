#include "zra/formats/common/plugin_app.h"

#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"

// The standalone host's share of the application object. The host itself
// (settings files, audio and MIDI devices, window handling) is not built
// yet: start-up only builds the editor in the main window.
namespace zra {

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
