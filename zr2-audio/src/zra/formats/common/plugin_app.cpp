/*
 * Holds what both forms of PluginApp share: the factory that hands the framework its application
 * object, the lookup of the current one, and the editor's life. createEditorContent builds the
 * editor and opens the instance's wake hook, frameEditor drives it, and releaseEditor closes the
 * hook before it takes the editor down.
 */
#include "zra/formats/common/plugin_app.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "register.h"
#include "resource_editor/main_window/resource_editor.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zra/formats/common/audio_device_select.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/editor_content.h"

#include <utility>

namespace zra {

namespace {

// Snap mode 1 for every viewport, whatever its resolution.
constexpr uint8_t kTextPixelSnapOption = 2;

// Registered at program load; the framework asks the factories for the
// application object of each context.
const bool g_factoryRegistered = (s_pluginAppFactory.registerFactory(), true);

} // namespace

PluginAppFactory s_pluginAppFactory;

zr::TypedObject* PluginAppFactory::createApp(zr::Context* context) {
    (void)g_factoryRegistered;
    return createApplication(context);
}

PluginApp* PluginApp::current() {
    zr::Context* context = zr::ZRSystem::getCurrentContext();
    if (context == nullptr || context->app == nullptr) return nullptr;
    return zr::typedCast<PluginApp>(context->app);
}

void PluginApp::registerClasses() {
    registerEditorWidgets();
    zr::registerExtrasWidgets();
    zr::registerDevtoolsWidgets();
    registerDeviceWidgets();
    zr::ResourceEditor::registerEditor();
    zr::GUIDriver::startIfEnabled();
    (context != nullptr ? zr::ZRSystem::getOptions(context) : zr::ZRSystem::getOptions()).textPixelSnap =
        kTextPixelSnapOption;
}

// Returns a reference because callers also write the flag through it; without a process
// environment a static stands in.
bool& PluginApp::resourcesLoaded() {
    static bool withoutEnvironment = false;
    zr::ProcessEnv* env = zr::ZRSystem::getProcessEnv();
    return env != nullptr ? env->resourcesLoaded : withoutEnvironment;
}

void PluginApp::loadResourcesOnce() {
    bool& loaded = resourcesLoaded();
    if (loaded) return;
    // Set before the hook runs, so a nested call from inside onLoadResources returns at once
    // instead of loading again.
    loaded = true;
    onLoadResources();
}

void PluginApp::onClose(bool&) {}

std::vector<std::string> PluginApp::takeDeviceNotices() {
    std::lock_guard lock(noticeMutex);
    // The swap leaves an empty list behind, so each notice is handed out once.
    return std::exchange(deviceNotices, {});
}

void PluginApp::releaseEditor() {
    // Cleared first, so a thread that reads the hook from here on finds null while the editor
    // goes.
    if (instance != nullptr) instance->uiWake.store(nullptr, std::memory_order_release);
    if (editor) {
        // The content is destroyed while the editor object still exists; a second call finds no
        // editor and skips this.
        editor->destroyContent();
        editor.reset();
    }
    content = nullptr;
}

void PluginApp::frameEditor() {
    // Focus falls back to the content only when no widget holds it, so a focused text field keeps
    // its keys.
    if (content && zr::ZRWidget::getFocusedWidget() == nullptr) zr::ZRWidget::setFocusedWidget(content.get(), 0);
    updateEditorFrame(binder, editor.get());
}

void PluginApp::onLoadResources() {}

void PluginApp::onUnloadResources() {}

zr::ZRWidget* PluginApp::createEditorContent(zr::ZRWidget* parent) {
    editor.reset(createEditor());
    // Without an instance the content stays null, though the editor object has been made.
    content = instance != nullptr ? buildEditorContent(*instance, binder, editor.get(), parent) : nullptr;
    // The frames sleep until something asks for one; changes made on the
    // host's, MIDI's or the audio thread ask through the instance.
    if (instance != nullptr) instance->uiWake.store(&zr::ZRSystem::wakeMsgLoop, std::memory_order_release);
    return content.get();
}

void PluginApp::openResourceEditor() {}

} // namespace zra
