/*
 * Checks the application object that the registered factory attaches to a UI context: its class
 * identity, what initialisation builds and registers, what one frame does, and what finalising
 * releases. The fixture prepares the process-wide file system, settings folder and resources flag
 * but leaves the call to initialize() to the tests, so the state before start-up can be examined
 * too. A test that finalises the context itself clears the initialized flag, so TearDown does not
 * finalise it again. The last two tests drive CountingApp objects on the same context, to look at
 * the widget registry and at how often resources are loaded.
 */
#include "editor/orvane_resources.h"
#include "counting_app.h"
#include "support/runtime_fixture.h"
#include "support/scoped_config_home.h"
#include "zr/file/file.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport_root.h"
#include "zr/styling/css/style_context.h"
#include "zra/formats/common/css_install.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/widgets/editor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <iterator>
#include <string>
#include <thread>

namespace zra {
namespace {

using test::CountingApp;

// A UI context whose application object is the one the registered factory
// made for it (the instrument's), initialised as the framework does.
class AppFixture : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        // The file system object is shared by the whole process, so only the first fixture that
        // finds it empty sets it up.
        if (vfs.getFileSystems().empty()) vfs.initialize();
        // The standalone host saves its settings files: never into the real home.
        configHome = std::make_unique<zr::test::ScopedConfigHome>();
        ASSERT_TRUE(configHome->ok());
        RuntimeFixture::SetUp();
        // The flag outlives a context. Left true by an earlier test, it would make this
        // application skip loading its resources, as the second object in the last test does.
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        // Finalising is paired with initialize(): a test that never started the context, or has
        // already finalised it, must not do so here.
        if (initialized) context->finalize();
        RuntimeFixture::TearDown();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        // The settings folder goes last, because finalising may still save files and they must
        // land in it.
        configHome.reset();
    }
    void initialize() {
        context->initialize();
        initialized = true;
    }
    // Returns a reference to the process-wide wait, so a test can set the value a frame starts
    // from and then read what onFrame() made of it.
    int32_t& idleWait() { return zr::ProcessFrameState::instance().waitTimeoutMs; }

    // Borrowed from the context. Tests go on using it after finalize(), so finalising must leave
    // the object itself in place.
    PluginApp* app = nullptr;
    bool initialized = false;
    std::unique_ptr<zr::test::ScopedConfigHome> configHome;
};

TEST_F(AppFixture, TheFactoryMakesTheInstrumentsApplicationObject) {
    EXPECT_STREQ(app->className(), "OrvaneApp");
    EXPECT_EQ(app->typeLevel(), 3);
    // Four slots for type level 3: levels count from 0 at the root, so the list runs from
    // TypedObject at index 0 to the object's own class at index 3.
    const char* names[4] = {};
    app->classNameList(names);
    EXPECT_STREQ(names[0], "TypedObject");
    EXPECT_STREQ(names[1], "BaseApplication");
    EXPECT_STREQ(names[2], "PluginApp");
    EXPECT_STREQ(names[3], "OrvaneApp");
    EXPECT_TRUE(app->isOfTypeId(PluginApp::staticTypeId()));
    EXPECT_TRUE(app->implementsInterface(PluginApp::staticTypeId()));
    EXPECT_EQ(app->context, context);
    EXPECT_EQ(PluginApp::current(), app);
}

TEST_F(AppFixture, CurrentIsNoneWithoutAContextOrForOtherApplications) {
    // A new thread has no current context, though this one does, so the lookup has to be per
    // thread.
    std::thread other([] { EXPECT_EQ(PluginApp::current(), nullptr); });
    other.join();
    zr::TypedObject* own = context->app;
    zr::TypedObject plain;
    // The replacement lives on this test's stack, so the real application must be put back before
    // the test ends. The check in between is an EXPECT, which goes on to the restoring line even
    // when it fails.
    context->app = &plain;
    EXPECT_EQ(PluginApp::current(), nullptr);
    context->app = own;
}

TEST_F(AppFixture, InitialisationBuildsTheEditorUnderTheMainRoot) {
    initialize();
    ASSERT_NE(app->getInstance(), nullptr);
    EXPECT_TRUE(app->initialized()) << "the editor's start waits for no sound system";
    ASSERT_NE(app->getContent(), nullptr);
    zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot();
    ASSERT_NE(root, nullptr);
    // The content hangs under the root's content root, not directly under the main root.
    EXPECT_EQ(app->getContent()->getParent(), root->getContentRoot());
    EXPECT_NE(app->getEditor(), nullptr);
    EXPECT_EQ(app->getBinder().getInstance(), app->getInstance());
    EXPECT_EQ(zr::ZRSystem::getOptions().textPixelSnap, 2);
    EXPECT_TRUE(zr::ZRSystem::getOptions().enableViewports);
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    for (const char* name : {"ZRKnob", "ParamKnob", "ParamCheckBox", "ParamComboBox"})
        EXPECT_NE(registry.getEntry(name), nullptr) << name;
}

TEST_F(AppFixture, ResourcesAreMountedAndTheSheetsInstalledAtThemePriority) {
    initialize();
    EXPECT_TRUE(zr::ProcessEnv::ms_processEnv.resourcesLoaded);
    for (const char* path : {"/resources/orvane/orvane.css", "/resources/orvane/orvane-render.css",
                             "/resources/orvane/iosevka-regular.ttf"})
        EXPECT_TRUE(zr::File::fileExists(path)) << path;
    zr::css::StyleContext* style = context->styleContext;
    ASSERT_NE(style, nullptr);
    // A lower bound, so further sheets at the theme priority do not fail the test.
    EXPECT_GE(cssSheetsAt(style, zr::css::kPriorityTheme), 2u);
    EXPECT_EQ(style->baseFontSize, 12.0f);
    EXPECT_EQ(style->dpi, 96);
}

TEST_F(AppFixture, TheFontFileIsTheMonospaceFaceCopiedByteForByte) {
    // This test never initialises the context, so it mounts the resources itself.
    registerOrvaneResources("/resources");
    zr::File font;
    ASSERT_TRUE(font.openRead(zr::FilePath(std::string_view("/resources/orvane/iosevka-regular.ttf"))));
    // The reference is the font installed on the machine. Where it is missing the string stays
    // empty, and the assertion below stops the test before anything is compared.
    std::ifstream disk("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(disk)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    const auto [bytes, size] = font.getMemoryFileData();
    // The sizes must agree before the mounted bytes are turned into a string and compared as a
    // whole.
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size_t(size)), expected);
    EXPECT_EQ(registerOrvaneResources("/resources"), 0u) << "mounting again adds nothing";
}

// The editor asks for no frame of its own: an idle window sleeps until input,
// a change or a timer, and the standalone's timers (the load cell, the
// retries of a stream that is down, as here) come once a second.
TEST_F(AppFixture, IdleFramesWaitUpToASecondOnlyWhileThereIsAnInstance) {
    struct Case {
        int32_t before;
        int32_t after;
    };
    idleWait() = 100;
    app->onFrame();
    EXPECT_EQ(idleWait(), 100) << "before initialisation a frame does nothing";
    initialize();
    // The result is the smaller of the old wait and 1000 ms: the largest int32_t comes down to
    // 1000, while 16 stays 16 and 0 stays 0, so a frame wanted sooner is not delayed.
    const Case cases[] = {{2147483647, 1000}, {100, 100}, {16, 16}, {5, 5}, {0, 0}};
    for (const Case& c : cases) {
        idleWait() = c.before;
        app->onFrame();
        EXPECT_EQ(idleWait(), c.after) << c.before;
    }
    context->finalize();
    initialized = false;
    idleWait() = 100;
    app->onFrame();
    EXPECT_EQ(idleWait(), 100) << "after shutdown a frame does nothing";
}

// A value the host or the audio thread sets while the UI thread sleeps wakes
// it, and the frame that follows shows the value.
TEST_F(AppFixture, AChangeFromAnotherThreadWakesTheSleepingUiAndTheNextFrameShowsIt) {
    initialize();
    PluginInstance* instance = app->getInstance();
    // A first frame brings the widgets up to date, so that the difference seen later comes from
    // the host's change alone.
    app->onFrame();
    ASSERT_FALSE(app->getBinder().getSlots().empty());
    const ParamBinder::Slot& slot = *app->getBinder().getSlots().front();
    const unsigned index = slot.index;
    const ParamDef& def = instance->params.def(index);
    // Picks the end of the range the parameter is not at: the maximum, or the minimum if it is
    // already at the maximum. Setting the value it already has would prove nothing.
    const float target = instance->params.plainValue(index) == def.maxValue ? def.minValue : def.maxValue;
    // No event loop runs in the test, so the flag that marks it as asleep is raised by hand.
    zr::ProcessEnv::ms_processEnv.eventLoopWaiting.store(true);
    const int before = backend.wakeCount.load();
    std::thread host([&] { instance->setParamFromHost(index, target); });
    host.join();
    EXPECT_EQ(backend.wakeCount.load(), before + 1) << "the sleeping loop was woken once";
    // The host's thread has changed the parameter but not the widget's slot; only onFrame() on
    // this thread carries the value over.
    EXPECT_NE(slot.last, target);
    app->onFrame();
    EXPECT_EQ(slot.last, target) << "the frame brought the value to its widget";
}

TEST_F(AppFixture, AFrameGivesTheFocusBackToTheContent) {
    initialize();
    zr::ZRWidget::setFocusedWidget(nullptr, 0);
    app->onFrame();
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), app->getContent());
}

TEST_F(AppFixture, ShutdownReleasesEditorBinderAndInstance) {
    initialize();
    // Taken before finalising, since getInstance() returns null afterwards. Reading the descriptor
    // through it later relies on the instance object outliving its own shutdown.
    PluginInstance* instance = app->getInstance();
    ASSERT_NE(instance, nullptr);
    context->finalize();
    initialized = false;
    EXPECT_EQ(app->getInstance(), nullptr);
    EXPECT_EQ(app->getEditor(), nullptr);
    EXPECT_EQ(app->getContent(), nullptr);
    EXPECT_EQ(app->getBinder().getInstance(), nullptr);
    EXPECT_EQ(instance->descriptor, nullptr) << "the owned instance was shut down";
    // Cleared again, so that the next application in this process loads the resources anew.
    EXPECT_FALSE(zr::ProcessEnv::ms_processEnv.resourcesLoaded);
    app->onSuspend(); // finds no instance
}

TEST_F(AppFixture, EveryRegisteredClassAnswersCssRulesByItsOwnNameOrItsBasesOnPurpose) {
    // A class that keeps its base's CSS type by omission never matches a
    // rule written for its name. These keep their base's on purpose.
    const std::map<std::string_view, std::string_view> keepsBase = {
        {"ZRTimeDisplay", "ZRLabel"},          {"ZRFileDragHandle", "ZRButton"},
        {"ParamKnob", "ZRKnob"},               {"ParamCheckBox", "ZRCheckBox"},
        {"ZRPlayableKeyboard", "ZRWidget"},
        {"ZRVolumeSlider", "ZRWidget"},        {"ZRVolumeMeter", "ZRWidget"},
        {"ZRKnobControl", "ZRWidget"},         {"ZRHorizontalPlaybackMeter", "ZRWidget"},
        {"ZRVerticalPlaybackMeter", "ZRWidget"}, {"ZRMeterScale", "ZRWidget"},
        {"ZRScaleContainer", "ZRWidget"},      {"ZRWavetableView", "ZRWidget"},
        {"ZRFilterResponse", "ZRWidget"},      {"ZREnvGraph", "ZRWidget"},
        {"ZRLfoGraph", "ZRWidget"},            {"ZRSpectrogram", "ZRWidget"},
        // The file browser and its companions are styled as the widgets they extend.
        {"ZRFileBrowser", "ZRTreeView"},       {"ZRFileBrowserPathEdit", "ZREditField"},
        {"ZRFileBrowserButtonParentDir", "ZRButton"},
        // Styled through its "doc-tab-bar" class.
        {"ZRDocumentTabBar", "ZRBoxLayout"},
        // Value editors styled as the layout, field or widget they are made of.
        {"ZRNumberEditRangeInt", "ZRBoxLayout"},  {"ZRNumberEditRangeFloat", "ZRBoxLayout"},
        {"ZRHexColorEditField", "ZREditFieldCustom"}, {"ZRColorSaturationValueSelector", "ZRWidget"},
        {"ZRColorHueSlider", "ZRWidget"},        {"ZRColorOpacitySlider", "ZRWidget"},
    };
    // This object is not the context's own application, so the test calls its onInitialize() and
    // onShutdown() itself, as a pair.
    CountingApp app(context);
    app.onInitialize();
    std::vector<std::string> wrong;
    // The classes the application registered; making some of them registers
    // more, so the walk goes by position (an iterator would not survive the
    // additions) and stops at the count it started with.
    const auto& entries = zr::WidgetRegistry::instance().getEntries();
    const size_t registered = entries.size();
    for (size_t i = 0; i < registered; ++i) {
        const zr::WidgetRegistryEntry& entry = entries[i];
        std::unique_ptr<zr::ZRWidget> made(entry.factory());
        if (made == nullptr || made->className() != entry.name) continue; // an alias of another class
        const auto kept = keepsBase.find(entry.name);
        // A class in the table must report its base, so ParamKnob answers as ZRKnob; a class not
        // listed must report its own name. A new widget without a CSS type of its own therefore
        // fails until it gets one or is listed above.
        const std::string_view want = kept != keepsBase.end() ? kept->second : entry.name;
        // Name and id are compared separately, since a class could report the right name with an
        // id made from another.
        if (made->cssTypeName() != want || made->cssTypeId() != zr::makeZRID(want))
            wrong.push_back(std::string(entry.name) + " reports " + std::string(made->cssTypeName()));
    }
    // Comparing with an empty list prints every offending class in one failure.
    EXPECT_EQ(wrong, std::vector<std::string>{});
    app.onShutdown();
}

TEST_F(AppFixture, ASecondApplicationObjectRegistersAndLoadsNothingAgain) {
    CountingApp first(context), second(context);
    first.onInitialize();
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    // Counted after the first object has registered its classes, so growth from here on would be
    // the second's doing.
    const size_t classes = registry.getEntries().size();
    second.onInitialize();
    EXPECT_EQ(registry.getEntries().size(), classes);
    EXPECT_EQ(first.loads, 1);
    EXPECT_EQ(second.loads, 0) << "the process-wide flag was set by the first";
    second.onShutdown();
    first.onShutdown();
    // The sum is checked because it does not matter which object unloads, only that it happens
    // once for the one load.
    EXPECT_EQ(first.unloads + second.unloads, 1);
}

} // namespace
} // namespace zra
