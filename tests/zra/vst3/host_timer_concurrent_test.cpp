#include "test_host.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace zra::test {
namespace {

using namespace vst3;

// Counts restarts from any thread and notes whether one came while the host
// was inside a call to the plug-in.
class CountingHandler final : public HostObject<IComponentHandler> {
public:
    tresult beginEdit(ParamID) override { return result::kOk; }
    tresult performEdit(ParamID, ParamValue) override { return result::kOk; }
    tresult endEdit(ParamID) override { return result::kOk; }
    tresult restartComponent(int32_t flags) override {
        if (hostBusy.load()) reentrant.fetch_add(1);
        if (flags == IComponentHandler::kParamValuesChanged) restarts.fetch_add(1);
        return result::kOk;
    }
    std::atomic<bool> hostBusy{false};
    std::atomic<int> restarts{0}, reentrant{0};
};

// A host that offers no run loop (as a headless host does) still hears of
// each program it loads, from the plug-in's own timer thread, after its call
// has returned; the thread goes with the instance.
TEST(Vst3HostTimerConcurrent, WithoutAHostLoopTheRescanComesFromTheTimersThread) {
    Vst3Plugin plugin;
    ASSERT_EQ(plugin.initialize(nullptr), result::kOk);
    CountingHandler handler;
    ASSERT_EQ(plugin.setComponentHandler(&handler), result::kOk);
    EXPECT_TRUE(plugin.timer().onOwnThread());
    EXPECT_FALSE(plugin.timer().onHostLoop());
    const unsigned n = pluginDescriptor().numPresets;
    for (unsigned p = 1; p < n; ++p) {
        handler.hostBusy.store(true);
        ASSERT_EQ(plugin.setParamNormalized(Vst3Plugin::kProgramId, p / double(n - 1)), result::kOk);
        handler.hostBusy.store(false);
        // Bounded wait for the timer's tick (33 ms).
        for (int i = 0; i < 500 && handler.restarts.load() < int(p); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(handler.restarts.load(), int(p));
    }
    EXPECT_EQ(handler.reentrant.load(), 0);
    // A loop offered later takes the timer over.
    RunLoop loop;
    ComponentHandler withLoop;
    withLoop.loop = &loop;
    ASSERT_EQ(plugin.setComponentHandler(&withLoop), result::kOk);
    EXPECT_TRUE(plugin.timer().onHostLoop());
    EXPECT_FALSE(plugin.timer().onOwnThread());
    ASSERT_EQ(loop.timers.size(), 1u);
    ASSERT_EQ(plugin.terminate(), result::kOk);
    EXPECT_FALSE(plugin.timer().onOwnThread());
    EXPECT_TRUE(loop.timers.empty());
}

} // namespace
} // namespace zra::test
