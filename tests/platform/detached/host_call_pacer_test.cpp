#include "detached/linux/host_call_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using detached::HostCallPacer;
using Span = HostCallPacer::Span;

constexpr int64_t kIntervalUs = 16000;
constexpr int64_t kLongAgo = INT64_MIN / 2;

// After work of ours that took a quarter of the timer's interval or more, a
// timer's call does nothing until the host has had its loop for as long as
// that work took, at most an interval. Short work holds nothing back.
TEST(HostCallPacer, AfterLongWorkACallWaitsUntilTheHostHadAsLong) {
    struct Case {
        const char* what;
        int64_t startUs, endUs;
        bool own;
        int64_t callUs;
        bool due;
    };
    const Case cases[] = {
        {"no work yet", kLongAgo, kLongAgo, false, 5, true},
        {"an interval after short work", 1000, 1050, true, 17000, true},
        {"short work just before, in the same pass", 17000, 17050, false, 17060, true},
        {"just under a quarter of the interval, just before", 10000, 13999, true, 14000, true},
        {"a quarter of the interval, just before", 10000, 14000, true, 14010, false},
        {"at once after its own work that outlasted the interval", 1000, 26000, true, 26050, false},
        {"at once after another handler's", 1000, 26000, false, 26050, false},
        {"10 ms of work, 9.999 ms later", 0, 10000, true, 19999, false},
        {"10 ms of work, 10 ms later", 0, 10000, true, 20000, true},
        {"25 ms of work, just under an interval later", 0, 25000, true, 40999, false},
        {"25 ms of work, an interval later", 0, 25000, true, 41000, true},
        {"a clock far from zero", 86400000000, 86400025000, true, 86400025050, false},
    };
    for (const Case& c : cases) {
        HostCallPacer pacer(kIntervalUs);
        const HostCallPacer other(kIntervalUs);
        EXPECT_EQ(pacer.due(c.callUs, {c.startUs, c.endUs, c.own ? &pacer : &other}), c.due) << c.what;
    }
}

// Another handler's long work holds a timer back once in a row, so that it
// cannot keep the timer from its work for good; its own work every time.
TEST(HostCallPacer, AnotherHandlersWorkHoldsATimerBackOnceInARow) {
    HostCallPacer pacer(kIntervalUs);
    const HostCallPacer other(kIntervalUs);
    EXPECT_FALSE(pacer.due(26050, {1000, 26000, &other}));
    EXPECT_TRUE(pacer.due(52050, {27000, 52000, &other})) << "the call after one that did nothing";
    EXPECT_FALSE(pacer.due(78050, {53000, 78000, &other})) << "the next one falls behind again";
    EXPECT_FALSE(pacer.due(90000, {79000, 89000, &pacer})) << "its own work";
    EXPECT_FALSE(pacer.due(90100, {79000, 89000, &pacer})) << "its own work, again";
    HostCallPacer fresh(kIntervalUs);
    EXPECT_FALSE(fresh.due(90200, {79000, 89000, nullptr})) << "a descriptor's work counts as another's";
    EXPECT_TRUE(fresh.due(90300, {79000, 89000, nullptr}));
}

// The passes GLib's loop makes with a 16 ms timer and a 33 ms one beside
// it, each re-armed from the start of the pass that called it: however long
// their work takes, the loop gets passes with nothing of ours due (where
// the host's own work below ours runs), at most two long works apart, and
// both timers go on working.
TEST(HostCallPacer, LongWorkLeavesTheLoopPassesOfItsOwn) {
    const struct {
        int64_t fastUs, slowUs;
    } works[] = {{25000, 100}, {25000, 25000}, {8000, 100}, {100, 25000}, {40000, 40000}, {10000, 10000}};
    for (const auto& work : works) {
        SCOPED_TRACE(testing::Message() << "work of " << work.fastUs << " and " << work.slowUs << " us");
        struct Timer {
            HostCallPacer pacer;
            int64_t intervalUs, workUs, dueUs = 0;
            int works = 0;
        };
        std::vector<Timer> timers;
        timers.push_back({HostCallPacer(kIntervalUs), kIntervalUs, work.fastUs});
        timers.push_back({HostCallPacer(33000), 33000, work.slowUs});
        Span latest{kLongAgo, kLongAgo, nullptr};
        int64_t now = 0;
        int longWorksApart = 0, passesOfItsOwn = 0;
        constexpr int kPasses = 400;
        for (int pass = 0; pass < kPasses; ++pass) {
            now = std::max(now, std::min(timers[0].dueUs, timers[1].dueUs));
            const int64_t passStart = now;
            for (Timer& timer : timers) {
                if (timer.dueUs > passStart) continue;
                if (timer.pacer.due(now, latest)) {
                    latest = {now, now + timer.workUs, &timer.pacer};
                    now += timer.workUs;
                    ++timer.works;
                    if (timer.workUs * 4 >= kIntervalUs) {
                        EXPECT_LE(++longWorksApart, 2) << "pass " << pass;
                    }
                }
                timer.dueUs = passStart + timer.intervalUs;
            }
            if (std::min(timers[0].dueUs, timers[1].dueUs) > now) {
                longWorksApart = 0;
                ++passesOfItsOwn;
            }
        }
        EXPECT_GE(passesOfItsOwn, kPasses / 3);
        EXPECT_GE(timers[0].works, kPasses / 5);
        EXPECT_GE(timers[1].works, kPasses / 10);
    }
}

} // namespace
