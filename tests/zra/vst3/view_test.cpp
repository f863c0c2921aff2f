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
#include <cmath>
#include <chrono>
#include <thread>

namespace zra::test {
namespace {

using namespace vst3;

// Stands in for the native layer's editor windows, and for the desktop they
// lie on (scale 1 on a monitor large enough for every size unless a test
// says otherwise).
struct WindowRecorder {
    // The window operations are plain functions without an object of their own, so what they
    // record is static. It outlives a test, which is why SetUp calls reset.
    static inline int creates = 0, destroys = 0, lastWidth = 0, lastHeight = 0, setWidth = 0, setHeight = 0;
    static inline bool fail = false;
    // -1 means the call never came; 0 is a value that create really receives, when the host gave
    // no scale.
    static inline double createdScale = -1, setScaleTo = -1;
    static inline EditorDesktop desk;
    // The window named in the latest desktop query. Null stands for a query made without a window,
    // and also for no query since reset.
    static inline void* askedAbout = nullptr;
    static void reset() {
        creates = destroys = lastWidth = lastHeight = setWidth = setHeight = 0, fail = false;
        createdScale = setScaleTo = -1;
        desk = {1.0f, 0, 0, 7680, 4320};
        askedAbout = nullptr;
    }
    // Leaves w and h as they came, so the view gets exactly the size it asked for. The handle is a
    // made-up number, 0x1001 for the first window, that is compared with null at most and must not
    // be dereferenced. A failed create is not counted.
    static void* create(void*, int& w, int& h, double scale, void*) {
        if (fail) return nullptr;
        ++creates;
        lastWidth = w;
        lastHeight = h;
        createdScale = scale;
        return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + creates));
    }
    static void destroy(void*) { ++destroys; }
    static int setSize(void*, int w, int h) {
        setWidth = w;
        setHeight = h;
        return 0;
    }
    static void setScale(void*, double scale) { setScaleTo = scale; }
    static bool desktop(void* window, EditorDesktop& out) {
        askedAbout = window;
        out = desk;
        return true;
    }
    // Has static storage, so the pointer kept in a plug-in instance stays valid after the test
    // that set it.
    static constexpr EditorWindowOps ops{&create, &destroy, &setSize, &setScale, &desktop};
};

// Any value but null will do, since the recorder never looks at the parent.
void* const kParent = reinterpret_cast<void*>(static_cast<uintptr_t>(0x77));

// One plug-in object made as the factory makes it (count 1, released at
// the end) over the probe plug-in, whose descriptor the tests shape.
class Vst3View : public ::testing::Test {
protected:
    // Creates no plug-in yet: a test first shapes the descriptor and then calls start. The maximum
    // of 10 for parameter 1 makes plain and normalized values differ, so a missing conversion
    // shows.
    void SetUp() override {
        WindowRecorder::reset();
        test.descriptor.editorWidth = 800;
        test.descriptor.editorHeight = 300;
        test.descriptor.editorResizable = 1;
        test.params[1].maxValue = 10.0f;
    }
    // The recorder's operations go in before a view is attached, otherwise attaching would reach
    // for real windows. Without a handler the edits have nowhere to go, which some tests need.
    void start(bool withHandler = true) {
        entry = test.entry();
        plugin = new Vst3Plugin(entry);
        ASSERT_EQ(plugin->initialize(nullptr), result::kOk);
        plugin->instance.editorOps = &WindowRecorder::ops;
        if (withHandler) plugin->setComponentHandler(&handler);
    }
    // Releases only what the test left in view and plugin. A test that gives up a reference itself
    // must set the pointer to null, or it would be released twice here.
    void TearDown() override {
        if (view) view->release();
        if (plugin) {
            plugin->terminate();
            plugin->release();
        }
    }
    // The caller owns the one reference that comes with the view. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    IPlugView* makeView() {
        IPlugView* v = plugin->createView("editor");
        EXPECT_NE(v, nullptr);
        return v;
    }
    // The cast is unchecked and relies on createView making this class; it opens up what IPlugView
    // lacks, such as tick and scale.
    Vst3ViewX11* x11() { return static_cast<Vst3ViewX11*>(view); }
    ViewRect size(IPlugView* v) {
        // Starts at -1 so that a getSize that answers kOk without writing is noticed.
        ViewRect r{-1, -1, -1, -1};
        EXPECT_EQ(v->getSize(&r), result::kOk);
        return r;
    }
    // The frame goes in before attached, because attaching is when the view looks for the frame's
    // run loop to put its timer on.
    void attachWithFrame() {
        view = makeView();
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
    }
    // Puts an edit into the ring that the view's tick empties. It takes the parameter's index, not
    // its ID; the tick translates, for instance index 1 to ID 11.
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
    // A successful query adds a reference, so the count goes to 2 and the release below answers 1.
    EXPECT_EQ(view->queryInterface(reinterpret_cast<const char*>(iid::IPlugView.bytes), &obj), result::kOk);
    EXPECT_EQ(obj, view);
    EXPECT_EQ(view->release(), 1u);
    EXPECT_EQ(view->queryInterface(reinterpret_cast<const char*>(iid::IEditController.bytes), &obj),
              result::kNoInterface);
    // obj still pointed at the view from the query before, so this shows that a refused query
    // clears it.
    EXPECT_EQ(obj, nullptr);
    // The view keeps the plug-in object alive after the host let it go.
    Vst3Plugin* held = plugin;
    // Hands the reference over to held, which keeps TearDown from terminating and releasing the
    // object again.
    plugin = nullptr;
    held->terminate();
    // The 1 that remains is the view's own reference, which goes with the view's last release
    // below.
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
    // The type with an extra "x" shows that the whole string is compared and not just its
    // beginning.
    const Case cases[] = {{"X11EmbedWindowID", result::kTrue}, {"NSView", result::kFalse}, {"HWND", result::kFalse},
                          {"X11EmbedWindowIDx", result::kFalse}, {"", result::kFalse}, {nullptr, result::kFalse}};
    for (const Case& c : cases) {
        EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.answer) << (c.type ? c.type : "null");
        if (c.answer == result::kTrue) continue;
        EXPECT_EQ(view->attached(kParent, c.type), result::kFalse);
    }
    // The type alone is not enough: a null parent is refused too.
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), result::kFalse);
    EXPECT_EQ(WindowRecorder::creates, 0) << "a refused attach opens no window";
    EXPECT_FALSE(x11()->isAttached());
}

TEST_F(Vst3View, InputIsLeftToTheWindowAndBadRectanglesAreRefused) {
    start();
    view = makeView();
    // kFalse tells the host that the view did not use the event.
    EXPECT_EQ(view->onWheel(1.0f), result::kFalse);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), result::kFalse);
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), result::kFalse);
    EXPECT_EQ(view->onFocus(1), result::kOk);
    EXPECT_EQ(view->getSize(nullptr), result::kInvalidArgument);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), result::kInvalidArgument);
    // Unlike the two calls above, a null rectangle is accepted here and simply ignored.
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
    // A host may place the view anywhere, so the size is the difference of the edges: 1210 - 10 =
    // 1200 and 405 - 20 = 385.
    ViewRect wanted{10, 20, 1210, 405};
    EXPECT_EQ(view->onSize(&wanted), result::kOk);
    EXPECT_EQ(WindowRecorder::setWidth, 1200);
    EXPECT_EQ(WindowRecorder::setHeight, 385);
    EXPECT_EQ(view->removed(), result::kOk);
    EXPECT_EQ(WindowRecorder::destroys, 1);
    view->release();
    // A new view over the same plug-in object: the size has to come from the plug-in's instance,
    // since the view that received it is gone.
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
    // Both sides must be above zero to count as remembered. With either one missing the other is
    // dropped too, so 500 x 0 opens at 800 x 300 and not at 500 x 300.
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
    // One window for each case, closed by release alone.
    EXPECT_EQ(WindowRecorder::destroys, 3);
}

TEST_F(Vst3View, AFailedWindowLeavesTheViewDetached) {
    start();
    // Attaching reaches the create call and gets null back, so no thread may be left running and
    // removed has no window to destroy.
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
    // Each side is clamped by itself, with no aspect ratio kept: 500 x 1000 becomes 500 x 600. The
    // corner stays where it is, so 3000 x 2000 at (5, 7) becomes 1600 x 600 with its edges at 1605
    // and 607.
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
    // Changed under the existing view, which therefore has to read the descriptor at each call and
    // not keep a copy.
    test.descriptor.editorResizable = 0;
    EXPECT_EQ(view->canResize(), result::kFalse);
    ViewRect r{3, 4, 1000, 1000};
    EXPECT_EQ(view->checkSizeConstraint(&r), result::kOk);
    // A fixed editor moves the far edges to its own size from the given corner: 3 + 800 and 4 +
    // 300.
    EXPECT_EQ(r.right, 803);
    EXPECT_EQ(r.bottom, 304);
}

// The probe editor (800 x 300, 400 x 150 to 1600 x 600) on desktops of
// several scales and monitors, without the host's scale and with it: its
// size as the host first asks for it, as its window opens, and the limits
// a host's resize meets.
TEST_F(Vst3View, SizesAreTheEditorsUnitsTimesTheScaleFittedToTheMonitor) {
    test.descriptor.editorMinWidth = 400;
    test.descriptor.editorMinHeight = 150;
    test.descriptor.editorMaxWidth = 1600;
    test.descriptor.editorMaxHeight = 600;
    struct Case {
        float desktopScale;
        int monitorWidth, monitorHeight;
        float hostScale; // 0: none given
        int width, height, minWidth, maxWidth;
    };
    // Where the default is fitted, the result is whole units times the scale. At 2 on 1366 pixels,
    // 90 % of 683 units is 614 whole units, or 1228 pixels, and the height follows as 230 units,
    // or 460. At 1.75 the minimum of 400 units is 700 pixels, and 150 units come to 262.5, rounded
    // to 263. With the host's 3 on 1000 pixels, the default shrinks no further than the minimum,
    // 400 x 3 = 1200, although that is wider than the monitor.
    const Case cases[] = {
        {1.0f, 3840, 2160, 0, 800, 300, 400, 1600},
        {1.5f, 3840, 2160, 0, 1200, 450, 600, 2400},
        {2.0f, 3840, 2160, 0, 1600, 600, 800, 3200},
        // 683 x 384 units: the default shrunk to 90 % of the width.
        {2.0f, 1366, 768, 0, 1228, 460, 800, 3200},
        // The minimum does not fit at 2: the largest quarter step that
        // does, 1.75, and the default shrunk to that minimum.
        {2.0f, 700, 500, 0, 700, 263, 700, 2800},
        // The host's scale wins, and is not lowered for the monitor.
        {2.0f, 3840, 2160, 1.25f, 1000, 375, 500, 2000},
        {1.0f, 1000, 700, 3.0f, 1200, 450, 1200, 4800},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desktopScale << " on " << c.monitorWidth << "x" << c.monitorHeight
                                        << ", host " << c.hostScale);
        // Set before the view is made, as its first size already depends on the desktop.
        WindowRecorder::desk = {c.desktopScale, 0, 0, c.monitorWidth, c.monitorHeight};
        view = makeView();
        // The scale interface is a reference of its own and must be released, or the view would
        // outlive its release at the end of the case.
        if (c.hostScale > 0) {
            IPlugViewContentScaleSupport* support = nullptr;
            ASSERT_EQ(view->queryInterface(reinterpret_cast<const char*>(iid::IPlugViewContentScaleSupport.bytes),
                                           reinterpret_cast<void**>(&support)),
                      result::kOk);
            EXPECT_EQ(support->setContentScaleFactor(c.hostScale), result::kOk);
            support->release();
        }
        const ViewRect r = size(view);
        EXPECT_EQ(r.right, c.width);
        EXPECT_EQ(r.bottom, c.height);
        EXPECT_EQ(WindowRecorder::askedAbout, nullptr) << "before attach: where an editor opens";
        // One lies below and one above the limits of all cases, so what comes back are the limits
        // themselves. The maximum is not cut to the monitor: 3200 stands on a 1366 pixel desktop.
        ViewRect small{0, 0, 10, 10}, large{0, 0, 9000, 9000};
        view->checkSizeConstraint(&small);
        view->checkSizeConstraint(&large);
        EXPECT_EQ(small.right, c.minWidth);
        EXPECT_EQ(large.right, c.maxWidth);
        ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
        EXPECT_EQ(WindowRecorder::lastWidth, c.width) << "the window opens at the size answered";
        EXPECT_EQ(WindowRecorder::lastHeight, c.height);
        // The window receives only the host's scale. 0 is passed on when there is none, even where
        // the desktop's scale has already shaped the size.
        EXPECT_DOUBLE_EQ(WindowRecorder::createdScale, c.hostScale);
        EXPECT_EQ(size(view).right, c.width) << "open, it answers its own size";
        // Closes the window as well. No case calls onSize, so nothing is remembered and the next
        // one starts from the default again.
        view->release();
        view = nullptr;
    }
    // A fixed editor takes the scale too, and no other size.
    test.descriptor.editorResizable = 0;
    WindowRecorder::desk = {2.0f, 0, 0, 3840, 2160};
    view = makeView();
    EXPECT_EQ(size(view).right, 1600);
    ViewRect any{0, 0, 100, 100};
    view->checkSizeConstraint(&any);
    EXPECT_EQ(any.right, 1600);
    EXPECT_EQ(any.bottom, 600);
}

// A size the host gives is remembered in the editor's units: the next
// editor, at another scale, opens at the same size in units.
TEST_F(Vst3View, TheRememberedSizeIsInTheEditorsUnits) {
    start();
    WindowRecorder::desk.scale = 2.0f;
    attachWithFrame();
    // Divided by the scale of 2 this is 900 x 338 units, and at 1.5 those come to 1350 x 507
    // pixels.
    ViewRect given{0, 0, 1800, 676};
    view->onSize(&given);
    EXPECT_EQ(plugin->instance.editorWidth, 900);
    EXPECT_EQ(plugin->instance.editorHeight, 338);
    view->removed();
    view->release();
    // Changed only after the first view is gone, so that the new scale meets nothing but the
    // remembered units.
    WindowRecorder::desk.scale = 1.5f;
    view = makeView();
    EXPECT_EQ(size(view).right, 1350);
    EXPECT_EQ(size(view).bottom, 507);
}

// The desktop's scale changes under the open editor: one request for the
// size at the new scale; a host that agrees without telling the view gets
// it at once, and going back gives back the old size. A host that refuses
// keeps its size, which the view answers from then on, asked no more.
TEST_F(Vst3View, AChangeOfTheDesktopsScaleAsksTheHostOnce) {
    struct Case {
        tresult answer;
        bool tellsView;
        int widthAfter, heightAfter;
    };
    // The first two cases must end alike: whether the host calls onSize during the request or just
    // agrees, the view ends up at the new size.
    const Case cases[] = {
        {result::kOk, false, 1600, 600},
        {result::kOk, true, 1600, 600},
        {result::kFalse, false, 800, 300},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << (c.tellsView ? ", tells the view" : ""));
        WindowRecorder::desk.scale = 1.0f;
        frame.requests.clear();
        frame.answer = c.answer;
        frame.tellsView = c.tellsView;
        attachWithFrame();
        EXPECT_EQ(x11()->width(), 800);
        // A tick with the scale unchanged, to show that the requests below come from the change
        // and not from ticking.
        x11()->tick();
        EXPECT_TRUE(frame.requests.empty()) << "nothing changed";
        WindowRecorder::desk.scale = 2.0f;
        // getSize already answers for the new scale before the tick has asked, so a host that
        // queries the view during the request sees the size it is asked for.
        EXPECT_EQ(size(view).right, 1600) << "what the host is about to be asked";
        x11()->tick();
        // A second tick with the same scale must not repeat the request, neither after a yes nor
        // after a no.
        x11()->tick();
        ASSERT_EQ(frame.requests.size(), 1u);
        EXPECT_EQ(frame.requests[0].right, 1600);
        EXPECT_EQ(frame.requests[0].bottom, 600);
        EXPECT_EQ(x11()->width(), c.widthAfter);
        EXPECT_EQ(x11()->height(), c.heightAfter);
        EXPECT_EQ(size(view).right, c.widthAfter);
        // 0 means that setSize was never called, which holds only because the recorder's value is
        // cleared at the end of each case.
        EXPECT_EQ(WindowRecorder::setWidth, c.answer == result::kOk ? 1600 : 0) << "the window follows";
        if (c.answer == result::kOk) {
            // Back at scale 1 the size is 800 again, so nothing is lost in rounding and the next
            // case starts from the same size.
            WindowRecorder::desk.scale = 1.0f;
            x11()->tick();
            ASSERT_EQ(frame.requests.size(), 2u);
            EXPECT_EQ(frame.requests[1].right, 800);
            EXPECT_EQ(x11()->width(), 800);
        }
        view->removed();
        view->release();
        view = nullptr;
        // The cases share one recorder and reset runs only in SetUp, so a width left from this
        // case would show up in the refused one.
        WindowRecorder::setWidth = 0;
    }
}

// The host's scale, before the editor opens and while it is open: the
// content takes it at once, the size with the host's answer, and the
// desktop's changes no longer count. Factors that are no scale are refused.
TEST_F(Vst3View, TheHostsScaleWinsOverTheDesktopsBeforeAndAfterAttach) {
    start();
    view = makeView();
    view->setFrame(&frame);
    IPlugViewContentScaleSupport* support = nullptr;
    ASSERT_EQ(view->queryInterface(reinterpret_cast<const char*>(iid::IPlugViewContentScaleSupport.bytes),
                                   reinterpret_cast<void**>(&support)),
              result::kOk);
    // Not a number fails every comparison, so a plain test for zero or less would let it through;
    // infinity is positive and needs an upper check.
    for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY})
        EXPECT_EQ(support->setContentScaleFactor(bad), result::kInvalidArgument) << bad;
    // No window exists yet, so the scale is kept and handed to create on attaching. It also sets
    // the size at once, 800 x 2 = 1600.
    EXPECT_EQ(support->setContentScaleFactor(2.0f), result::kOk);
    EXPECT_EQ(size(view).right, 1600);
    ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
    EXPECT_DOUBLE_EQ(WindowRecorder::createdScale, 2.0);
    EXPECT_DOUBLE_EQ(WindowRecorder::setScaleTo, -1) << "given with the window";
    // With a window open the two halves part: the content is rescaled inside this call, while the
    // resize request waits for the next tick.
    EXPECT_EQ(support->setContentScaleFactor(1.5f), result::kOk);
    EXPECT_DOUBLE_EQ(WindowRecorder::setScaleTo, 1.5);
    x11()->tick();
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(frame.requests[0].right, 1200);
    EXPECT_EQ(frame.requests[0].bottom, 450);
    // The host's 1.5 stays in force, so this change must lead to neither a request nor another
    // scale.
    WindowRecorder::desk.scale = 3.0f;
    x11()->tick();
    EXPECT_EQ(frame.requests.size(), 1u) << "the desktop's scale does not count";
    EXPECT_FLOAT_EQ(x11()->scale(), 1.5f);
    support->release();
}

TEST_F(Vst3View, ATickHandsTheEditsToTheHostInRingOrder) {
    start();
    view = makeView();
    // The two entries that cannot be delivered sit between good ones, to show that they are
    // dropped without holding up or ending the rest.
    edit(1, EditEvent::BeginGesture);
    edit(1, EditEvent::Value, 2.5f);
    edit(9, EditEvent::Value, 0.5f); // no such parameter
    edit(1, 7);                      // no such kind
    edit(1, EditEvent::EndGesture);
    edit(0, EditEvent::Value, 0.25f);
    x11()->tick();
    ASSERT_EQ(handler.edits.size(), 4u);
    // The host gets IDs and normalized values: index 1 is ID 11 and its 2.5 out of 10 becomes
    // 0.25, while the 0.25 of ID 10 stays as it is. Values start as floats, hence the small
    // tolerance.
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
    // Differing counts mean unread entries. Had the ticks drained the ring without a handler, the
    // beginning of the gesture would be lost to the host.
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
    // Flags taken in one tick are joined into a single restart: 4 for parameter values and 8 for
    // latency arrive as 12. Note names take another way, as a program list change through the unit
    // handler, and are dropped when the handler does not offer that interface.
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
        // The second tick shows that the flags are cleared when taken, as the counts below allow
        // one call each.
        x11()->tick();
        x11()->tick();
        EXPECT_EQ(handler.restarts, c.restarts) << c.flags;
        ASSERT_EQ(handler.programListChanges.size(), c.programChanges) << c.flags;
        if (c.programChanges) {
            // Program list 1, with -1 in place of a program index to mean the list as a whole.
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
    // The view stands at 1000 x 400. A minimum of 1002 x 402 is 2 away on each side and is let
    // pass; 1003 is 3 away and is asked for. The first case leaves the size alone, so the second
    // is measured from 1000 as well.
    const Case cases[] = {{1002, 402, false}, {1003, 400, true}};
    for (const Case& c : cases) {
        frame.requests.clear();
        test.descriptor.editorMinWidth = c.minWidth;
        test.descriptor.editorMinHeight = c.minHeight;
        // Raised after the limits are written, since the tick reads them when it finds the flag.
        // The tick clears it even if it asks for nothing.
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
    // The current width of 1000 now lies above the maximum, so the view has to ask, but the size
    // changes only if the host agrees.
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
    // Must be in place before attaching, where the view chooses between the host's loop and a
    // thread of its own.
    frame.loop = &loop;
    start();
    attachWithFrame();
    EXPECT_TRUE(x11()->tickOnHostLoop());
    EXPECT_FALSE(x11()->tickOnOwnThread());
    ASSERT_EQ(loop.timers.size(), 1u);
    // In milliseconds, about 30 ticks a second.
    EXPECT_EQ(loop.timers[0].second, 33u);
    edit(0, EditEvent::Value, 0.5f);
    // Runs the tick on this thread before returning, so the edit can be checked without waiting.
    loop.fireTimers();
    ASSERT_EQ(handler.edits.size(), 1u);
    EXPECT_EQ(view->removed(), result::kOk);
    // The timer has to be gone once removed returns; a loop that fired it later would call into a
    // view that may no longer exist.
    EXPECT_TRUE(loop.timers.empty());
    view->release();
    view = nullptr;
    // The 1 left over belongs to the test's own object on the stack.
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
    // Atomic because the tick's thread writes it while the test's thread polls it; the plain lists
    // of the other handler could not be read that way.
    std::atomic<int> performs{0};
};

TEST_F(Vst3View, WithoutAHostLoopTheTickRunsOnAThreadOfItsOwn) {
    RunLoop refusing;
    refusing.refuseTimers = true;
    // No frame at all, and a frame whose loop refuses the timer.
    for (PlugFrame* f : {static_cast<PlugFrame*>(nullptr), &frame}) {
        // A null frame and a refused timer must lead to the same fallback, the thread.
        frame.loop = f ? &refusing : nullptr;
        CountingHandler counting;
        start(false);
        // Set before attaching, so the thread has its handler from the first tick on.
        plugin->setComponentHandler(&counting);
        view = makeView();
        if (f) view->setFrame(f);
        ASSERT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), result::kOk);
        EXPECT_TRUE(x11()->tickOnOwnThread());
        edit(0, EditEvent::Value, 0.5f);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Polls instead of sleeping for a fixed time: it ends soon after the edit arrives, and if
        // none comes the loop stops after 5 seconds and the check below fails.
        while (counting.performs.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(counting.performs.load(), 1);
        // Has to happen before counting goes out of scope at the end of the round, because the
        // thread calls into it until it is joined.
        EXPECT_EQ(view->removed(), result::kOk);
        EXPECT_FALSE(x11()->tickOnOwnThread()) << "removed joins the thread";
        view->release();
        view = nullptr;
        // Done by hand since the next round makes a new plug-in; the null pointers leave TearDown
        // nothing to release.
        plugin->terminate();
        plugin->release();
        plugin = nullptr;
    }
}

} // namespace
} // namespace zra::test
