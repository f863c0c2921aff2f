// The application object as the plug-in libraries link it: it takes the
// instance a shell put on its context, builds the editor at once, leaves
// the instance and the viewports option alone and keeps the resources while
// any plug-in instance lives.
#include "detached/linux/plugin_editor.h"
#include "editor/orv_root.h"
#include "../counting_app.h"
#include "support/runtime_fixture.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_root.h"
#include "zra/core/plugin_entry.h"
#include "zra/formats/common/audio_device_select.h"
#include "zra/formats/common/device_buttons.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/status_strip.h"

#include <gtest/gtest.h>
#include <memory>

namespace zra {
namespace {

using test::CountingApp;

// A UI context as the native layer makes one for an editor window: the
// shell's initialised instance is its data.
class PluginFormApp : public zr::test::RuntimeFixture {
protected:
    // The base SetUp() has to run before the cast, which reads the application object from the
    // context. The file system singleton is initialised only while it has no file systems, since
    // it outlives a single test.
    void SetUp() override {
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        RuntimeFixture::SetUp();
        // This flag is process-wide. Clearing it means a test that later finds it true knows its
        // own initialisation set it.
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        ASSERT_TRUE(instance.init(thisPlugin()));
        app = zr::typedCast<PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
    }
    // The context is finalised before the instance shuts down, because its data may still point at
    // that instance. A test that finalises by itself must clear `initialized`, or the context
    // would be finalised twice.
    void TearDown() override {
        if (initialized) context->finalize();
        RuntimeFixture::TearDown();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        instance.shutdown();
    }
    // The instance pointer is set first because the application looks for it while the context
    // initialises. With false the context carries null, yet TearDown() still finalises it.
    void initialize(bool withInstance = true) {
        context->instanceData = withInstance ? &instance : nullptr;
        context->initialize();
        initialized = true;
    }
    // Returned by reference so that a test can both plant a value and read back what a frame left
    // there.
    int32_t& idleWait() { return zr::ProcessFrameState::instance().waitTimeoutMs; }

    // Owned by the fixture; the context only gets its address.
    PluginInstance instance;
    PluginApp* app = nullptr;
    bool initialized = false;
};

// No initialize() here: these answers hold before the context has been initialised.
TEST_F(PluginFormApp, IsTheInstrumentsObjectInItsPluginForm) {
    EXPECT_TRUE(PluginApp::pluginForm());
    EXPECT_STREQ(app->className(), "OrvaneApp");
    EXPECT_TRUE(app->isOfTypeId(PluginApp::staticTypeId()));
}

TEST_F(PluginFormApp, BuildsTheEditorForTheContextsInstanceAtOnce) {
    // Set before initialisation, so that finding it still false afterwards shows that building the
    // editor did not turn it on.
    zr::ZRSystem::getOptions().enableViewports = false;
    initialize();
    EXPECT_TRUE(app->initialized());
    EXPECT_EQ(app->getInstance(), &instance);
    ASSERT_NE(app->getContent(), nullptr);
    EXPECT_EQ(app->getContent()->getParent(), zr::ZRSystem::getMainRoot()->getContentRoot());
    EXPECT_EQ(app->getBinder().getInstance(), &instance);
    EXPECT_TRUE(zr::ProcessEnv::ms_processEnv.resourcesLoaded);
    EXPECT_EQ(zr::ZRSystem::getOptions().textPixelSnap, 2);
    EXPECT_FALSE(zr::ZRSystem::getOptions().enableViewports) << "the viewports option is left alone";
    ASSERT_NE(context->getMainViewport(), nullptr);
    EXPECT_TRUE(context->getMainViewport()->wantVisibilityPolling);
}

TEST_F(PluginFormApp, TheEditorInAHostHasNoLoadMeterAndTypingKeysOff) {
    initialize();
    auto* root = zr::typedCast<orvane::OrvRoot>(app->getContent());
    // Stops the test if the content is of another type, as the lines below dereference the cast's
    // result.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->cpuMeter, nullptr);
    EXPECT_EQ(instance.measureLoad, 0) << "nothing measures the load for a meter";
    EXPECT_FALSE(root->keyboard.enabled()) << "the host keeps the typing keys";
    // The strip's audio settings button is there, hidden, at the row's end.
    const auto& right = root->strip->rightCells();
    // back() on an empty row would be undefined, so the test ends here in that case.
    ASSERT_FALSE(right.empty());
    EXPECT_NE(zr::typedCast<AudioSettingsButton>(right.back().widget), nullptr);
    EXPECT_EQ(right.back().widget->getVisibility(), zr::Visibility::Gone);
}

TEST_F(PluginFormApp, DeviceWidgetsAreMadeGoneAndInert) {
    initialize();
    for (const char* name : {"AudioSettingsButton", "AudioInputSelect", "AudioOutputSelect"}) {
        SCOPED_TRACE(name);
        const zr::WidgetRegistryEntry* entry = zr::WidgetRegistry::instance().getEntry(name);
        ASSERT_NE(entry, nullptr);
        // The factory returns a raw pointer, which the unique_ptr takes over and deletes at the
        // end of each round.
        std::unique_ptr<zr::ZRWidget> w(entry->factory());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getVisibility(), zr::Visibility::Gone);
    }
    // Built as its own type because isPopulated() is asked of it, while the registry hands back a
    // plain ZRWidget. The process call gives it the chance to fill its list.
    AudioOutputSelect select;
    select.invokeProcess();
    EXPECT_FALSE(select.isPopulated()) << "no device list in a host";
}

TEST_F(PluginFormApp, WithoutAnInstanceTheObjectStaysEmpty) {
    initialize(false);
    EXPECT_FALSE(app->initialized());
    EXPECT_EQ(app->getInstance(), nullptr);
    EXPECT_EQ(app->getEditor(), nullptr);
    EXPECT_EQ(app->getContent(), nullptr);
    EXPECT_FALSE(zr::ProcessEnv::ms_processEnv.resourcesLoaded) << "nothing to show, nothing loaded";
    // A planted value: a frame without an editor must run through and leave the 100 as it was.
    idleWait() = 100;
    app->onFrame();
    EXPECT_EQ(idleWait(), 100);
}

TEST_F(PluginFormApp, FramesDriveTheEditor) {
    initialize();
    // Focus is static state, so it is cleared first; the focus found below then comes from
    // onFrame().
    zr::ZRWidget::setFocusedWidget(nullptr, 0);
    idleWait() = 100;
    app->onFrame();
    EXPECT_EQ(idleWait(), 100) << "an idle editor in a host asks for no frame";
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), app->getContent());
    EXPECT_EQ(instance.uiWake.load(), &zr::ZRSystem::wakeMsgLoop) << "changes from outside wake the frames";
}

TEST_F(PluginFormApp, ShutdownReleasesTheEditorButNotTheShellsInstance) {
    initialize();
    context->finalize();
    // Keeps TearDown() from finalising the context a second time.
    initialized = false;
    EXPECT_EQ(app->getInstance(), nullptr);
    EXPECT_EQ(app->getEditor(), nullptr);
    EXPECT_EQ(app->getContent(), nullptr);
    EXPECT_EQ(app->getBinder().getInstance(), nullptr);
    EXPECT_NE(instance.descriptor, nullptr) << "the shell owns the instance";
    EXPECT_EQ(instance.uiWake.load(), nullptr) << "no editor to wake";
}

TEST_F(PluginFormApp, ResourcesStayWhileAnyInstanceLives) {
    // The context itself is not initialised here, so the fixture's own application does not load
    // the resources first and the two counting ones see the load.
    context->instanceData = &instance;
    CountingApp first(context), second(context);
    plugin_detached::pluginAddRef();
    plugin_detached::pluginAddRef();
    first.onInitialize();
    second.onInitialize();
    // The sum is checked, so it does not matter which of the two did the loading.
    EXPECT_EQ(first.loads + second.loads, 1) << "once per process";
    // Each reference is dropped before the matching onShutdown(). Of the two taken above one is
    // left when `first` shuts down, so nothing unloads; none is left when `second` does, and the
    // unload count goes from 0 to 1.
    plugin_detached::pluginRelease();
    first.onShutdown();
    EXPECT_EQ(first.unloads + second.unloads, 0) << "another instance still has an editor";
    EXPECT_TRUE(zr::ProcessEnv::ms_processEnv.resourcesLoaded);
    plugin_detached::pluginRelease();
    second.onShutdown();
    EXPECT_EQ(first.unloads + second.unloads, 1);
    EXPECT_FALSE(zr::ProcessEnv::ms_processEnv.resourcesLoaded);
}

} // namespace
} // namespace zra
