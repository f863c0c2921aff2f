// The editor view inside the process, over the core's probe plug-in (or the
// instrument), with editor windows replaced by a recorder: sizes, the
// platform type, the tick's edits and notifications, resize requests through
// the plug frame and where the timer runs.
#include "test_host.h"
#include "zra/core/test_plugin.h"
#include "zra/formats/vst3/vst3_plugin.h"
#include "zra/formats/vst3/vst3_view_x11.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zra::test {
namespace {

using namespace vst3;

// Stands in for the native layer's editor windows.
struct WindowRecorder {
    static inline int creates = 0, destroys = 0, lastWidth = 0, lastHeight = 0, setWidth = 0, setHeight = 0;
    static inline bool fail = false;
    static void reset() { creates = destroys = lastWidth = lastHeight = setWidth = setHeight = 0, fail = false; }
    static void* create(void*, int& w, int& h, double, void*) {
        if (fail) return nullptr;
        ++creates;
        lastWidth = w;
        lastHeight = h;
        return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + creates));
    }
    static void destroy(void*) { ++destroys; }
    static int setSize(void*, int w, int h) {
        setWidth = w;
        setHeight = h;
        return 0;
    }
    static constexpr EditorWindowOps ops{&create, &destroy, &setSize, nullptr, nullptr};
};

void* const kParent = reinterpret_cast<void*>(static_cast<uintptr_t>(0x77));

// One plug-in object made as the factory makes it (count 1, released at
// the end) over the probe plug-in, whose descriptor the tests shape.
class Vst3View : public ::testing::Test {
protected:
    void SetUp() override {
        WindowRecorder::reset();
        test.descriptor.editorWidth = 800;
        test.descriptor.editorHeight = 300;
        test.descriptor.editorResizable = 1;
        test.params[1].maxValue = 10.0f;
    }
    void start(bool withHandler = true) {
        entry = test.entry();
        plugin = new Vst3Plugin(entry);
        ASSERT_EQ(plugin->initialize(nullptr), result::kOk);
        plugin->instance.editorOps = &WindowRecorder::ops;
        if (withHandler) plugin->setComponentHandler(&handler);
    }
    void TearDown() override {
        if (view) view->release();
        if (plugin) {
            plugin->terminate();
            plugin->release();
        }
    }
    IPlugView* makeView() {
        IPlugView* v = plugin->createView("editor");
        EXPECT_NE(v, nullptr);
        return v;
    }
    Vst3ViewX11* x11() { return static_cast<Vst3ViewX11*>(view); }
    ViewRect size(IPlugView* v) {
        ViewRect r{-1, -1, -1, -1};
        EXPECT_EQ(v->getSize(&r), result::kOk);
        return r;
    }
    void attachWithFrame() {
        view = makeView();
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
    }
    void edit(unsigned index, uint8_t kind, float value = 0.0f) {
        EditEvent e;
        e.paramIndex = static_cast<uint16_t>(index);
        e.kind = kind;
        e.value = value;
        plugin->instance.enqueueEdit(e);
    }

    TestPlugin test;
    PluginEntry entry;
    Vst3Plugin* plugin = nullptr;
    IPlugView* view = nullptr;
    ComponentHandler handler;
    PlugFrame frame;
};

TEST_F(Vst3View, OnlyTheEditorNameMakesAViewHoldingThePlugin) {
    start();
    EXPECT_EQ(plugin->createView("other"), nullptr);
    EXPECT_EQ(plugin->createView(""), nullptr);
    EXPECT_EQ(plugin->createView(nullptr), nullptr);
    view = makeView();
    void* obj = nullptr;
    EXPECT_EQ(view->queryInterface(reinterpret_cast<const char*>(iid::IPlugView.bytes), &obj), result::kOk);
    EXPECT_EQ(obj, view);
    EXPECT_EQ(view->release(), 1u);
    EXPECT_EQ(view->queryInterface(reinterpret_cast<const char*>(iid::IEditController.bytes), &obj),
              result::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // The view keeps the plug-in object alive after the host let it go.
    Vst3Plugin* held = plugin;
    plugin = nullptr;
    held->terminate();
    EXPECT_EQ(held->release(), 1u);
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;
}

TEST_F(Vst3View, AnswersOnlyTheX11EmbeddingType) {
    start();
    view = makeView();
    struct Case {
        const char* type;
        tresult answer;
    };
    const Case cases[] = {{"X11EmbedWindowID", result::kTrue}, {"NSView", result::kFalse}, {"HWND", result::kFalse},
                          {"X11EmbedWindowIDx", result::kFalse}, {"", result::kFalse}, {nullptr, result::kFalse}};
    for (const Case& c : cases) {
        EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.answer) << (c.type ? c.type : "null");
        if (c.answer == result::kTrue) continue;
        EXPECT_EQ(view->attached(kParent, c.type), result::kFalse);
    }
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), result::kFalse);
    EXPECT_EQ(WindowRecorder::creates, 0) << "a refused attach opens no window";
    EXPECT_FALSE(x11()->isAttached());
}

TEST_F(Vst3View, InputIsLeftToTheWindowAndBadRectanglesAreRefused) {
    start();
    view = makeView();
    EXPECT_EQ(view->onWheel(1.0f), result::kFalse);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), result::kFalse);
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), result::kFalse);
    EXPECT_EQ(view->onFocus(1), result::kOk);
    EXPECT_EQ(view->getSize(nullptr), result::kInvalidArgument);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), result::kInvalidArgument);
    EXPECT_EQ(view->onSize(nullptr), result::kOk);
    ViewRect r{0, 0, 10, 10};
    EXPECT_EQ(view->onSize(&r), result::kOk) << "before attach";
    EXPECT_EQ(plugin->instance.editorWidth, 0) << "a detached view remembers nothing";
}

TEST_F(Vst3View, TheInstrumentOpensAtItsDefaultSizeAndRemembersTheHostsSize) {
    plugin = new Vst3Plugin(); // the instrument's own entry
    ASSERT_EQ(plugin->initialize(nullptr), result::kOk);
    plugin->instance.editorOps = &WindowRecorder::ops;
    view = makeView();
    ViewRect r = size(view);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1400);
    EXPECT_EQ(r.bottom, 449);
    ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
    EXPECT_EQ(WindowRecorder::lastWidth, 1400);
    EXPECT_EQ(WindowRecorder::lastHeight, 449);
    ViewRect wanted{10, 20, 1210, 405};
    EXPECT_EQ(view->onSize(&wanted), result::kOk);
    EXPECT_EQ(WindowRecorder::setWidth, 1200);
    EXPECT_EQ(WindowRecorder::setHeight, 385);
    EXPECT_EQ(view->removed(), result::kOk);
    EXPECT_EQ(WindowRecorder::destroys, 1);
    view->release();
    view = makeView();
    r = size(view);
    EXPECT_EQ(r.right, 1200);
    EXPECT_EQ(r.bottom, 385);
    ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
    EXPECT_EQ(WindowRecorder::lastWidth, 1200) << "the next editor opens at the remembered size";
    EXPECT_EQ(x11()->width(), 1200);
    EXPECT_EQ(x11()->height(), 385);
}

TEST_F(Vst3View, AHalfRememberedSizeOpensAtTheDefault) {
    start();
    struct Case {
        int32_t w, h;
    };
    for (const Case c : {Case{0, 200}, Case{500, 0}, Case{-3, 200}}) {
        plugin->instance.editorWidth = c.w;
        plugin->instance.editorHeight = c.h;
        view = makeView();
        const ViewRect r = size(view);
        EXPECT_EQ(r.right, 800) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, 300);
        ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
        EXPECT_EQ(WindowRecorder::lastWidth, 800);
        EXPECT_EQ(WindowRecorder::lastHeight, 300);
        view->release(); // closes the window the host never removed
        view = nullptr;
    }
    EXPECT_EQ(WindowRecorder::destroys, 3);
}

TEST_F(Vst3View, AFailedWindowLeavesTheViewDetached) {
    start();
    WindowRecorder::fail = true;
    view = makeView();
    EXPECT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kFalse);
    EXPECT_FALSE(x11()->isAttached());
    EXPECT_FALSE(x11()->tickOnOwnThread());
    EXPECT_EQ(view->removed(), result::kOk);
    EXPECT_EQ(WindowRecorder::destroys, 0);
}

TEST_F(Vst3View, SizeConstraintsClampWhenResizableElseGiveTheDefault) {
    test.descriptor.editorMinWidth = 400;
    test.descriptor.editorMinHeight = 150;
    test.descriptor.editorMaxWidth = 1600;
    test.descriptor.editorMaxHeight = 600;
    start();
    view = makeView();
    EXPECT_EQ(view->canResize(), result::kTrue);
    struct Case {
        ViewRect in, out;
    };
    const Case cases[] = {
        {{0, 0, 1000, 400}, {0, 0, 1000, 400}},
        {{0, 0, 100, 50}, {0, 0, 400, 150}},
        {{5, 7, 3005, 2007}, {5, 7, 1605, 607}},
        {{0, 0, 500, 1000}, {0, 0, 500, 600}},
    };
    for (const Case& c : cases) {
        ViewRect r = c.in;
        EXPECT_EQ(view->checkSizeConstraint(&r), result::kOk);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right) << c.in.right;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.in.bottom;
    }
    test.descriptor.editorResizable = 0;
    EXPECT_EQ(view->canResize(), result::kFalse);
    ViewRect r{3, 4, 1000, 1000};
    EXPECT_EQ(view->checkSizeConstraint(&r), result::kOk);
    EXPECT_EQ(r.right, 803);
    EXPECT_EQ(r.bottom, 304);
}

TEST_F(Vst3View, ATickHandsTheEditsToTheHostInRingOrder) {
    start();
    view = makeView();
    edit(1, EditEvent::BeginGesture);
    edit(1, EditEvent::Value, 2.5f);
    edit(9, EditEvent::Value, 0.5f); // no such parameter
    edit(1, 7);                      // no such kind
    edit(1, EditEvent::EndGesture);
    edit(0, EditEvent::Value, 0.25f);
    x11()->tick();
    ASSERT_EQ(handler.edits.size(), 4u);
    const ComponentHandler::Edit want[] = {{'b', 11, 0.0}, {'p', 11, 0.25}, {'e', 11, 0.0}, {'p', 10, 0.25}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(handler.edits[i].kind, want[i].kind) << i;
        EXPECT_EQ(handler.edits[i].id, want[i].id) << i;
        EXPECT_NEAR(handler.edits[i].value, want[i].value, 1e-6) << i;
    }
    x11()->tick();
    EXPECT_EQ(handler.edits.size(), 4u) << "nothing is sent twice";
}

TEST_F(Vst3View, WithoutAHandlerTheEditsWaitForTheFirstOne) {
    start(false);
    view = makeView();
    edit(0, EditEvent::BeginGesture);
    edit(0, EditEvent::Value, 0.75f);
    x11()->tick();
    x11()->tick();
    EXPECT_NE(plugin->instance.edits.readCountAcquire(), plugin->instance.edits.writeCountAcquire())
        << "the ring is left alone";
    plugin->setComponentHandler(&handler);
    x11()->tick();
    ASSERT_EQ(handler.edits.size(), 2u);
    EXPECT_EQ(handler.edits[0].kind, 'b');
    EXPECT_EQ(handler.edits[1].kind, 'p');
    EXPECT_NEAR(handler.edits[1].value, 0.75, 1e-6);
}

TEST_F(Vst3View, NotificationsReachTheHostOnceThroughTheRightInterface) {
    struct Case {
        uint32_t flags;
        bool units;
        std::vector<int32_t> restarts;
        size_t programChanges;
    };
    const Case cases[] = {
        {PluginInstance::kNotifyLatency, true, {IComponentHandler::kLatencyChanged}, 0},
        {PluginInstance::kNotifyNoteNames, true, {}, 1},
        {PluginInstance::kNotifyNoteNames, false, {}, 0},
        {PluginInstance::kNotifyLatency | PluginInstance::kNotifyNoteNames, true, {8}, 1},
        {PluginInstance::kNotifyParamValues, true, {IComponentHandler::kParamValuesChanged}, 0},
        {PluginInstance::kNotifyParamValues | PluginInstance::kNotifyLatency, false, {4 | 8}, 0},
    };
    start();
    view = makeView();
    for (const Case& c : cases) {
        handler.restarts.clear();
        handler.programListChanges.clear();
        handler.offerUnits = c.units;
        plugin->instance.hostNotifications.store(c.flags);
        x11()->tick();
        x11()->tick();
        EXPECT_EQ(handler.restarts, c.restarts) << c.flags;
        ASSERT_EQ(handler.programListChanges.size(), c.programChanges) << c.flags;
        if (c.programChanges) {
            EXPECT_EQ(handler.programListChanges[0], std::make_pair(1, -1));
        }
        EXPECT_EQ(plugin->instance.hostNotifications.load(), 0u) << "taken even when nobody listens";
    }
}

TEST_F(Vst3View, ChangedLimitsAskTheFrameToResizeBeyondTwoUnits) {
    start();
    attachWithFrame();
    ViewRect r{0, 0, 1000, 400};
    view->onSize(&r);
    struct Case {
        uint16_t minWidth, minHeight;
        bool asked;
    };
    const Case cases[] = {{1002, 402, false}, {1003, 400, true}};
    for (const Case& c : cases) {
        frame.requests.clear();
        test.descriptor.editorMinWidth = c.minWidth;
        test.descriptor.editorMinHeight = c.minHeight;
        plugin->instance.sizeConstraintsChanged.store(1);
        x11()->tick();
        ASSERT_EQ(frame.requests.size(), c.asked ? 1u : 0u) << c.minWidth;
        EXPECT_EQ(plugin->instance.sizeConstraintsChanged.load(), 0);
    }
    EXPECT_EQ(frame.requests[0].right, 1003);
    EXPECT_EQ(frame.requests[0].bottom, 400);
    EXPECT_EQ(x11()->width(), 1003) << "the host agreed";
    x11()->tick();
    EXPECT_EQ(frame.requests.size(), 1u) << "asked once per change";
}

TEST_F(Vst3View, ARefusedResizeKeepsTheSizeAndIsNotRepeated) {
    start();
    attachWithFrame();
    ViewRect r{0, 0, 1000, 400};
    view->onSize(&r);
    frame.answer = result::kFalse;
    test.descriptor.editorMaxWidth = 900;
    plugin->instance.sizeConstraintsChanged.store(1);
    x11()->tick();
    x11()->tick();
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(x11()->width(), 1000);
    // A fixed-size editor never asks.
    test.descriptor.editorResizable = 0;
    plugin->instance.sizeConstraintsChanged.store(1);
    x11()->tick();
    EXPECT_EQ(frame.requests.size(), 1u);
}

TEST_F(Vst3View, TheTickRunsOnTheFramesRunLoopAndLeavesIt) {
    RunLoop loop;
    frame.loop = &loop;
    start();
    attachWithFrame();
    EXPECT_TRUE(x11()->tickOnHostLoop());
    EXPECT_FALSE(x11()->tickOnOwnThread());
    ASSERT_EQ(loop.timers.size(), 1u);
    EXPECT_EQ(loop.timers[0].second, 33u);
    edit(0, EditEvent::Value, 0.5f);
    loop.fireTimers();
    ASSERT_EQ(handler.edits.size(), 1u);
    EXPECT_EQ(view->removed(), result::kOk);
    EXPECT_TRUE(loop.timers.empty());
    view->release();
    view = nullptr;
    EXPECT_EQ(loop.refs, 1) << "every reference the view took went back";
}

// Counts edits from whichever thread the tick runs on.
class CountingHandler final : public HostObject<IComponentHandler> {
public:
    tresult beginEdit(ParamID) override { return result::kOk; }
    tresult performEdit(ParamID, ParamValue) override {
        performs.fetch_add(1);
        return result::kOk;
    }
    tresult endEdit(ParamID) override { return result::kOk; }
    tresult restartComponent(int32_t) override { return result::kOk; }
    std::atomic<int> performs{0};
};

TEST_F(Vst3View, WithoutAHostLoopTheTickRunsOnAThreadOfItsOwn) {
    RunLoop refusing;
    refusing.refuseTimers = true;
    // No frame at all, and a frame whose loop refuses the timer.
    for (PlugFrame* f : {static_cast<PlugFrame*>(nullptr), &frame}) {
        frame.loop = f ? &refusing : nullptr;
        CountingHandler counting;
        start(false);
        plugin->setComponentHandler(&counting);
        view = makeView();
        if (f) view->setFrame(f);
        ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
        EXPECT_TRUE(x11()->tickOnOwnThread());
        edit(0, EditEvent::Value, 0.5f);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (counting.performs.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(counting.performs.load(), 1);
        EXPECT_EQ(view->removed(), result::kOk);
        EXPECT_FALSE(x11()->tickOnOwnThread()) << "removed joins the thread";
        view->release();
        view = nullptr;
        plugin->terminate();
        plugin->release();
        plugin = nullptr;
    }
}

} // namespace
} // namespace zra::test
