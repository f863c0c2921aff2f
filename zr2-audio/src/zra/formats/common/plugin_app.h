#pragma once

#include "zr/runtime/base_application.h"
#include "zr/widget/zr_widget.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/param_binder.h"

#include <memory>

namespace zra {

class Editor;

// The framework's application object: builds the instrument's editor inside
// its context and drives it once per frame. It comes in two forms, chosen by
// the library a deliverable links: the standalone program's owns the
// instance and the program's host (zra_app_standalone); the plug-in
// libraries' takes the instance a shell put on its context and leaves state,
// sizes and devices to the host (zra_app_plugin). All calls on the
// context's UI thread.
class PluginApp : public zr::BaseApplication {
    ZR_TYPED_OBJECT(PluginApp, zr::BaseApplication)

public:
    explicit PluginApp(zr::Context* context);
    ~PluginApp() override;

    // The current thread's context's application object when it is a
    // PluginApp, else null.
    static PluginApp* current();

    void onInitialize() override;
    void onShutdown() override;
    void onClose(bool& cancel) override;
    void onSuspend() override;
    void onFrame() override;
    // Once per process (the process environment's resources-loaded flag).
    virtual void onLoadResources();
    virtual void onUnloadResources();

    // Makes the editor and builds its content under parent; the content
    // root, or null (the editor object remains either way).
    zr::ZRWidget* createEditorContent(zr::ZRWidget* parent);
    void openResourceEditor();
    void openAudioSettings();

    PluginInstance* getInstance() const { return instance; }
    ParamBinder& getBinder() { return binder; }
    Editor* getEditor() const { return editor.get(); }
    zr::ZRWidget* getContent() const { return content.get(); }
    // The last onInitialize's answer (the framework ignores it).
    bool initialized() const { return initOk; }
    // Whether the linked form is the plug-in libraries' one.
    static bool pluginForm();

protected:
    // What both forms share: the widget classes, the GUI driver and the
    // text snap option; the once-per-process resources; releasing the
    // editor; and the editor's part of a frame.
    void registerClasses();
    static bool& resourcesLoaded();
    void loadResourcesOnce();
    void releaseEditor();
    void frameEditor();

    // The standalone host's share of start-up, frames, saving and shutdown.
    bool standaloneInit();
    void standaloneFrame();
    void standaloneSaveState();
    void standaloneShutdown();

    PluginInstance* instance = nullptr; // not owned through this pointer
    ParamBinder binder;
    std::unique_ptr<Editor> editor;
    zr::WidgetSafePtr content; // owned by the widget tree
    std::unique_ptr<PluginInstance> ownInstance; // the standalone form's
    bool initOk = false;
};

// A new application object (the instrument's) on context; the caller owns it.
PluginApp* createApplication(zr::Context* context);

// The registered factory; the framework asks the first one.
class PluginAppFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override;
};

// Registered when the program starts. It lives in a static library: a program
// names it (or any other PluginApp function) so that the linker keeps it.
extern PluginAppFactory s_pluginAppFactory;

} // namespace zra
