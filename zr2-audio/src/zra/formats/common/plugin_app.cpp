#include "zra/formats/common/plugin_app.h"

#include "zr/devtools/extras_widgets.h"
#include "zr/devtools/gui_driver.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/plugin_entry.h"
#include "zra/formats/common/audio_device_select.h"
#include "zra/formats/standalone/midi_device.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/editor_content.h"
#include "zraudio/analysis/wire_visualizers.h"

#include <algorithm>

namespace zra {

namespace {

// Frames keep coming at least this often (milliseconds) so that the editor
// polls the instance even when nothing else asks for a frame.
constexpr int32_t kMaxIdleWaitMs = 16;
// Snap mode 1 for every viewport, whatever its resolution.
constexpr uint8_t kTextPixelSnapOption = 2;

bool& resourcesLoadedFlag() {
    static bool withoutEnvironment = false;
    zr::ProcessEnv* env = zr::ZRSystem::getProcessEnv();
    return env != nullptr ? env->resourcesLoaded : withoutEnvironment;
}

// Registered at program load; the framework asks the factories for the
// application object of each context.
const bool g_factoryRegistered = (s_pluginAppFactory.registerFactory(), true);

} // namespace

PluginAppFactory s_pluginAppFactory;

zr::TypedObject* PluginAppFactory::createApp(zr::Context* context) {
    (void)g_factoryRegistered;
    return createApplication(context);
}

PluginApp::PluginApp(zr::Context* ctx) : zr::BaseApplication(ctx) {}

PluginApp::~PluginApp() = default;

PluginApp* PluginApp::current() {
    zr::Context* context = zr::ZRSystem::getCurrentContext();
    if (context == nullptr || context->app == nullptr) return nullptr;
    return zr::typedCast<PluginApp>(context->app);
}

void PluginApp::onInitialize() {
    registerEditorWidgets();
    zr::registerExtrasWidgets();
    registerDeviceWidgets();
    zr::ResourceEditor::registerEditor();
    zr::GUIDriver::startIfEnabled();
    (context != nullptr ? zr::ZRSystem::getOptions(context) : zr::ZRSystem::getOptions()).textPixelSnap =
        kTextPixelSnapOption;
    initOk = false;
    if (!ownInstance.init(thisPlugin())) return;
    instance = &ownInstance;
    bool& loaded = resourcesLoadedFlag();
    if (!loaded) {
        loaded = true;
        onLoadResources();
    }
    initOk = standaloneInit();
}

void PluginApp::onShutdown() {
    if (editor) {
        editor->destroyContent();
        editor.reset();
    }
    content = nullptr;
    binder.shutdown();
    if (zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot()) zr::wireVisualizers(root->getContentRoot(), nullptr);
    standaloneShutdown();
    bool& loaded = resourcesLoadedFlag();
    if (loaded) {
        loaded = false;
        onUnloadResources();
    }
    if (instance != nullptr) instance->shutdown();
    instance = nullptr;
}

void PluginApp::onClose(bool&) {}

void PluginApp::onSuspend() {
    if (instance != nullptr) standaloneSaveState();
}

void PluginApp::onFrame() {
    if (instance == nullptr) return;
    if (content && zr::ZRWidget::getFocusedWidget() == nullptr) zr::ZRWidget::setFocusedWidget(content.get(), 0);
    updateEditorFrame(binder, editor.get());
    int32_t& wait = zr::ProcessFrameState::instance().waitTimeoutMs;
    wait = std::min(wait, kMaxIdleWaitMs);
    standaloneFrame();
}

void PluginApp::onLoadResources() {}

void PluginApp::onUnloadResources() {}

zr::ZRWidget* PluginApp::createEditorContent(zr::ZRWidget* parent) {
    editor.reset(createEditor());
    content = instance != nullptr ? buildEditorContent(*instance, binder, editor.get(), parent) : nullptr;
    return content.get();
}

void PluginApp::openResourceEditor() {}

} // namespace zra
