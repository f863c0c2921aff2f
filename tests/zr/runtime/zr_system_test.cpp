/*
 * Covers the ZRSystem facade: defaults without a context, values scaled by screen density,
 * creation and choice of contexts, waking the message loop, clipboard text, debug output, and the
 * temporary arenas of each thread. Most calls look up the current context first and use fallbacks
 * if there is none. Tests with a fixture have such a context, while the plain ones clear it or run
 * on a thread that has not selected one. The arena tests use threads of their own because arenas
 * and their block size belong to a thread.
 */
#include "qk/memory/arena_allocator.h"
#include "support/runtime_fixture.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using zr::PanningSource;
using zr::ZRSystem;

TEST(ZRSystem, AnswersWithoutACurrentContext) {
    ZRSystem::setCurrentContext(nullptr);
    EXPECT_EQ(ZRSystem::getFrameId(), 0u);
    EXPECT_EQ(zr::configuredTextPixelSnap(), 2);
    // Without a configured value the density decides: below 144 the answer is 2, from 144 on it is
    // 1.
    EXPECT_EQ(zr::viewportTextPixelSnap(143), 2);
    EXPECT_EQ(zr::viewportTextPixelSnap(144), 1);
    EXPECT_FALSE(ZRSystem::openFileExplorerAt("/tmp"));
    EXPECT_FALSE(ZRSystem::openWebBrowserAt("https://example.invalid"));
    // Every getter of the current context answers with a default.
    EXPECT_EQ(ZRSystem::getPanThreshold(PanningSource::Mouse, 192), 12);
    EXPECT_EQ(ZRSystem::getPanThreshold(PanningSource::Touch, 96), 20);
    // Lengths are given for 96 dots per inch and scaled: 40 * 144 / 96 = 60.
    EXPECT_EQ(ZRSystem::getPixelsPerLine(144), 60);
    // Without a context the options are a stand-by object holding defaults, and the next call
    // returns it with 40 again, so one caller's write does not reach another.
    ZRSystem::getOptions().pixelsPerLine = 7; // lands nowhere anyone reads
    EXPECT_EQ(ZRSystem::getOptions().pixelsPerLine, 40);
    EXPECT_FALSE(ZRSystem::inFrame());
    EXPECT_EQ(ZRSystem::getRenderTime(), 0.0);
    EXPECT_EQ(ZRSystem::getRenderDeltaTime(), 0.0);
    EXPECT_EQ(&ZRSystem::getLogger(), &ZRSystem::getNullLogger());
    EXPECT_EQ(ZRSystem::getMemoryLogSink(), nullptr);
    EXPECT_EQ(ZRSystem::getApp(), nullptr);
    EXPECT_EQ(ZRSystem::getInstanceData(), nullptr);
    // Neither request has a context to act on; they just have to return.
    ZRSystem::quitAppInstance();
    ZRSystem::closeAppInstance();
}

class ZRSystemTest : public zr::test::RuntimeFixture {};

TEST_F(ZRSystemTest, DpiConversionsUseTheContextOptions) {
    EXPECT_EQ(ZRSystem::getPixelsPerLine(144), 60);
    EXPECT_EQ(ZRSystem::getPanThreshold(PanningSource::Mouse, 192), 12);
    EXPECT_EQ(ZRSystem::getPanThreshold(PanningSource::Touch, 96), 20);
    // 6 * 100 / 96 is 6.25, and the fraction is dropped.
    EXPECT_EQ(ZRSystem::getPanThreshold(PanningSource::Mouse, 100), 6); // truncated
    EXPECT_EQ(ZRSystem::getPanThreshold(PanningSource::Touchpad, 192), 0);
}

TEST_F(ZRSystemTest, ConfiguredTextPixelSnapOverridesTheDpiRule) {
    struct Case {
        uint8_t setting;
        int at143;
        int at144;
        int configured;
    };
    // Settings 1, 2 and 3 force the results 0, 1 and 2 at any density. 0 and the out-of-range 4
    // leave it to the density rule, and the query that knows no density then answers 2.
    const Case cases[] = {{0, 2, 1, 2}, {1, 0, 0, 0}, {2, 1, 1, 1}, {3, 2, 2, 2}, {4, 2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting));
        ZRSystem::getOptions().textPixelSnap = c.setting;
        EXPECT_EQ(zr::viewportTextPixelSnap(143), c.at143);
        EXPECT_EQ(zr::viewportTextPixelSnap(144), c.at144);
        EXPECT_EQ(zr::configuredTextPixelSnap(), c.configured);
    }
}

TEST_F(ZRSystemTest, CreatingAContextKeepsTheCurrentOneAndDestroyingFallsBackToTheFirst) {
    // The backend's address serves merely as a recognisable pointer for the instance data.
    zr::Context* second = ZRSystem::createContext(&backend);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ZRSystem::getCurrentContext(), context);
    EXPECT_EQ(second->instanceData, &backend);
    ZRSystem::setCurrentContext(second);
    EXPECT_EQ(ZRSystem::getInstanceData(), &backend);
    // The current context itself is destroyed here, so a replacement has to be chosen; the
    // fixture's context is the first one left.
    ZRSystem::destroyContext(second);
    EXPECT_EQ(ZRSystem::getCurrentContext(), context);
}

TEST_F(ZRSystemTest, ContextCreatedWithNoneCurrentStaysCurrent) {
    ZRSystem::setCurrentContext(nullptr);
    zr::Context* created = ZRSystem::createContext(nullptr);
    ASSERT_NE(created, nullptr);
    // With no current context to preserve, the new one takes the place itself.
    EXPECT_EQ(ZRSystem::getCurrentContext(), created);
    ZRSystem::destroyContext(created);
    EXPECT_EQ(ZRSystem::getCurrentContext(), context); // the first one still allocated
}

TEST_F(ZRSystemTest, WakeCallsTheBackendOnlyWhileTheLoopWaits) {
    zr::ProcessEnv& env = zr::ProcessEnv::ms_processEnv;
    env.eventLoopWaiting = true;
    env.wakeRequested = false;
    backend.wakeCount = 0;
    ZRSystem::wakeMsgLoop();
    // The first call cleared the waiting flag, so this one finds no sleeping loop and the backend
    // is woken once, not twice.
    ZRSystem::wakeMsgLoop();
    EXPECT_EQ(backend.wakeCount.load(), 1);
    EXPECT_TRUE(env.wakeRequested.load());
    EXPECT_FALSE(env.eventLoopWaiting.load());
}

TEST_F(ZRSystemTest, ImmediateFramesTakeTheLarger) {
    zr::ProcessEnv& env = zr::ProcessEnv::ms_processEnv;
    env.immediateFrames = 0;
    ZRSystem::requestImmediateFrames(3);
    // A smaller request must not shorten an earlier one: 3 stays, both in the context and in the
    // process environment.
    ZRSystem::requestImmediateFrames(2);
    EXPECT_EQ(context->immediateFrames, 3);
    EXPECT_EQ(env.immediateFrames, 3);
}

TEST_F(ZRSystemTest, QuitAndCloseWithoutAMainWindowSetTheFlagAndWakeTheBackend) {
    // Contexts start with a main viewport; this one has none.
    zr::ViewportMgr::instance(context)->setMainViewport(zr::kNoViewport);
    for (void (*request)() : {&ZRSystem::quitAppInstance, &ZRSystem::closeAppInstance}) {
        // Reset for each function, so the second cannot pass on what the first one left.
        context->quitRequested = false;
        backend.wakeCount = 0;
        request();
        EXPECT_TRUE(context->quitRequested);
        EXPECT_EQ(backend.wakeCount.load(), 1);
    }
}

TEST_F(ZRSystemTest, ClipboardFallsBackToAProcessLocalText) {
    ZRSystem::setClipboardText("copied");
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "copied");

    // Static, because the hooks are plain function pointers and their lambdas cannot capture a
    // local variable.
    static std::string platformText;
    zr::PlatformIO& io = ZRSystem::getIO();
    io.setClipboardTextFn = [](void*, std::string_view text) { platformText = text; };
    io.getClipboardTextFn = [](void*) { return qk::ImmutableString("from platform"); };
    ZRSystem::setClipboardText("through hook");
    EXPECT_EQ(platformText, "through hook");
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "from platform");
    // The hooks are removed again so that the fallback can be read once more. It still holds
    // "copied": text passed to the hook was not stored locally as well.
    io.setClipboardTextFn = nullptr;
    io.getClipboardTextFn = nullptr;
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "copied");
}

TEST_F(ZRSystemTest, DebugOutputAndDebugLogging) {
    struct Sink : zr::LogSink {
        // Accepts from the lowest level up, so that debug messages arrive too.
        Sink() : LogSink(zr::LogLevel::Trace) {}
        void log(const zr::LogMsg& m) override { texts.push_back(m.text.toString()); }
        std::vector<std::string> texts;
    } sink;
    ZRSystem::getLogger().addSink(&sink, false);
    ZRSystem::debugOut("raw\n");
    ZRSystem::debugPrintf("%d apples\n", 3);
    zr::zrDebugPrintf("%s", "pears");
    ZRSystem::debugLog("logged");
    // A null text is logged as an empty message, which is the "" in the expected list.
    ZRSystem::debugLog(static_cast<const char*>(nullptr));
    ZRSystem::debugLogPrintf("%d", 5);
    // A line is held back until its newline arrives: "li" and "ne\n" come out as one message
    // "line", without the newline.
    zr::zrDebugLogLinePrintf("li");
    zr::zrDebugLogLinePrintf("ne\n");
    using namespace std::string_view_literals;
    // The same functions with the format given as a string view instead of a C string.
    ZRSystem::debugPrintf("%s view\n"sv, "format");
    ZRSystem::debugLogPrintf("%d%s"sv, 6, "!");
    ZRSystem::debugLogLinePrintf("%s\n"sv, "viewed line");
    // The raw output reaches the backend unchanged, and none of the logged messages appear, as the
    // logger has no debug-out sink yet.
    EXPECT_EQ(backend.debugLines,
              (std::vector<std::string>{"raw\n", "3 apples\n", "pears", "format view\n"}));
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"logged", "", "5", "line", "6!", "viewed line"}));
    // The sink is a local object, so the logger must let go of it before the test ends.
    ZRSystem::getLogger().removeSink(&sink);

    // Once initialised, the context's logger writes through its debug-out
    // sink from Info up.
    context->initialize();
    ZRSystem::debugLog("below Info");
    ZRSystem::getLogger().log(zr::LogLevel::Warning, "shown");
    EXPECT_EQ(backend.debugLines.back(), "shown\n");
    // Four lines from before plus "shown"; the debug message in between was filtered out.
    EXPECT_EQ(backend.debugLines.size(), 5u);
    context->finalize();
}

TEST(ZRSystem, DebugLoggingWithoutACurrentContextIsDropped) {
    // A new thread has no context selected, whatever the calling thread is using. The calls pass
    // by returning.
    std::thread([] {
        ZRSystem::debugLog("nobody listens");
        ZRSystem::debugLogPrintf("%d", 1);
        zr::zrDebugLogLinePrintf("line\n");
    }).join();
}

TEST(ZRSystem, NullLoggerDeliversNothing) {
    zr::Logger& null = ZRSystem::getNullLogger();
    EXPECT_EQ(null.getName().view(), "Null");
    // With this level no message is severe enough to be delivered.
    EXPECT_EQ(null.getLevel(), zr::LogLevel::Never);
}

TEST(TempAllocator, TheArenaOfAThreadIsReleasedOnlyWhenEmpty) {
    // An earlier test may have left an arena on this thread, and the count below should start
    // without it.
    ZRSystem::releaseTempAllocator();
    EXPECT_EQ(ZRSystem::getTempAllocatorIfExists(), nullptr);
    const int64_t before = ZRSystem::getLiveTempAllocatorCount();
    qk::ArenaAllocator& arena = ZRSystem::getTempAllocator();
    EXPECT_EQ(ZRSystem::getTempAllocatorIfExists(), &arena);
    void* p = arena.alloc(64);
    // Release does nothing while the 64-byte block is in use; otherwise p would point into freed
    // memory.
    ZRSystem::releaseTempAllocator();
    EXPECT_EQ(ZRSystem::getTempAllocatorIfExists(), &arena);
    arena.free(p);
    ZRSystem::releaseTempAllocator();
    // Compared with the earlier count instead of zero, since other threads may own arenas.
    EXPECT_EQ(ZRSystem::getLiveTempAllocatorCount(), before);
}

TEST(TempAllocator, BlockSizeIsPerThreadAndReachesAnExistingArena) {
    std::thread([] {
        // A thread without an arena counts as empty, and asking does not require one.
        EXPECT_TRUE(ZRSystem::tempAllocatorIsEmpty()); // no arena yet
        EXPECT_EQ(ZRSystem::getTempAllocator().getBlockSize(), 4096u);
        // Changes the arena that already exists, not just the next one.
        ZRSystem::setTempAllocatorBlockSize(0x80000);
        qk::ArenaAllocator& arena = ZRSystem::getTempAllocator();
        EXPECT_EQ(arena.getBlockSize(), 0x80000u);
        void* p = arena.alloc(16);
        EXPECT_FALSE(ZRSystem::tempAllocatorIsEmpty());
        arena.free(p);
        EXPECT_TRUE(ZRSystem::tempAllocatorIsEmpty());
        // Zero means back to the default of 4096 bytes, again for the existing arena.
        ZRSystem::setTempAllocatorBlockSize(0);
        EXPECT_EQ(arena.getBlockSize(), 4096u);
        ZRSystem::releaseTempAllocator();
        ZRSystem::setTempAllocatorBlockSize(1 << 16);
        EXPECT_EQ(ZRSystem::getTempAllocator().getBlockSize(), 1u << 16); // a new arena takes it too
        ZRSystem::releaseTempAllocator();
    }).join();
    std::thread([] {
        EXPECT_EQ(ZRSystem::getTempAllocator().getBlockSize(), 4096u); // other threads keep the default
        ZRSystem::releaseTempAllocator();
    }).join();
}

TEST(TempAllocatorConcurrent, ArenasCreatedBeforeTheHookAreFreedAtThreadExitOnceReinstalled) {
    ZRSystem::initTempAllocatorHook();
    const int64_t before = ZRSystem::getLiveTempAllocatorCount();
    std::mutex step;
    std::condition_variable changed;
    // The two threads take turns through this number: 1 says the worker has its arena, 2 says the
    // hook has been replaced.
    int phase = 0;
    std::thread worker([&] {
        // Made under the first hook, whose registration is lost when the hook is shut down.
        ZRSystem::getTempAllocator();
        {
            std::lock_guard lock(step);
            phase = 1;
        }
        changed.notify_all();
        std::unique_lock lock(step);
        // The predicate is tested under the lock, so a notification sent before the wait begins is
        // not missed.
        changed.wait(lock, [&] { return phase == 2; });
        ZRSystem::getTempAllocator(); // registers again under the new hook
    });
    {
        std::unique_lock lock(step);
        changed.wait(lock, [&] { return phase == 1; });
        // The worker waits for phase 2 throughout, so it does not use its arena while the hook is
        // being exchanged.
        ZRSystem::shutdownTempAllocatorHook();
        ZRSystem::initTempAllocatorHook();
        phase = 2;
    }
    changed.notify_all();
    // Thread exit is what frees the arena, so the count may be read only after the join.
    worker.join();
    EXPECT_EQ(ZRSystem::getLiveTempAllocatorCount(), before);
}
