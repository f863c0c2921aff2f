/*
 * Eight threads fetch the preset bank, the plugin descriptor and the step table at the same time,
 * and each records what it got in its own slot. After all have joined, the slots are compared with
 * slot 0, by address for the three objects and by content for their last entries.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/descriptor.h"
#include "engine/factory_bank.h"
#include "engine/min_blep.h"

namespace {

// The bank, the descriptor and the step table are built by whichever thread
// asks first; every thread must see the one finished object.
TEST(SharedTablesConcurrent, FirstCallsFromManyThreadsSeeOneFinishedTable) {
    constexpr int kThreads = 8;
    struct Seen {
        const zra::FactoryPreset* presets = nullptr;
        const zra::PluginDescriptor* descriptor = nullptr;
        const kvdsp::MinBlepTable* table = nullptr;
        float lastStep = 0.0f;
        const char* lastName = nullptr;
    };
    // Sized before any thread starts, so no slot moves while a thread holds a reference to it.
    std::vector<Seen> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&seen, t] {
            Seen& s = seen[t];
            s.presets = orvane::factoryPresets();
            s.descriptor = &zra::pluginDescriptor();
            s.table = &kvdsp::MinBlepTable::instance();
            s.lastStep = static_cast<float>(s.table->step[kvdsp::MinBlepTable::kLength - 1]);
            s.lastName = s.descriptor->presets[15].name;
        });
    }
    // Joining first makes the threads' writes visible to the comparisons below.
    for (auto& th : threads) th.join();
    for (const Seen& s : seen) {
        EXPECT_EQ(s.presets, seen[0].presets);
        EXPECT_EQ(s.descriptor, seen[0].descriptor);
        EXPECT_EQ(s.table, seen[0].table);
        EXPECT_EQ(s.lastStep, 1.0f);
        EXPECT_STREQ(s.lastName, "15 Fourth and Fifth (Оригинальное)");
    }
}

} // namespace
