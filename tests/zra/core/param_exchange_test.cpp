/*
 * Drives a plugin instance from three sides, editor, host and audio, and checks what each one gets
 * to see of the others' changes. Editor edits go into a ring that the host empties with popEdit;
 * when the ring is full they wait in an overflow list until flushPendingEdits moves them. Host
 * values pass a filter that drops echoes of a recent drag, while editor notes travel to the audio
 * block through a ring of their own. The later tests run these paths on real threads and then
 * check order, completeness and matching value pairs.
 */
#include "test_plugin.h"
#include "zra/core/param_loader.h"

#include <atomic>
#include <barrier>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace zra::test {
namespace {

// Empties the ring alone; edits in the overflow list stay there until flushPendingEdits has run.
std::vector<EditEvent> drain(PluginInstance& p) {
    std::vector<EditEvent> out;
    EditEvent e;
    while (p.popEdit(e))
        out.push_back(e);
    return out;
}

// Time stands still unless a test moves it, so the hold window can be checked to the millisecond
// without sleeping.
int64_t gFakeNowNs = 0;
int64_t fakeClock() {
    return gFakeNowNs;
}

TEST(ParamExchange, UiEditsWhileNobodyDrainsCollapseIntoOnePendingEntry) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    // The first 1024 edits fill the ring. The other 476 concern the same parameter, so they merge
    // into one waiting entry that keeps the last value, 1.0.
    for (int k = 1; k <= 1500; ++k)
        instance->setParamFromUi(0, float(k) / 1500.0f);
    EXPECT_EQ(instance->edits.writeCountAcquire(), 1024u);
    ASSERT_EQ(instance->edits.pendingSize(), 1u);
    EXPECT_FLOAT_EQ(instance->edits.pending.back().value, 1.0f);
    // The count covers every edit made, merged ones included.
    EXPECT_EQ(instance->uiEditCount, 1500);

    // Another parameter, then a gesture end: neither coalesces with the tail.
    instance->setParamFromUi(1, 0.2f);
    instance->setParamFromUi(1, 0.3f);
    instance->endGestureFromUi(1);
    // The three entries are parameter 0 at 1.0, parameter 1 at 0.3, which replaced 0.2, and the
    // gesture end.
    EXPECT_EQ(instance->edits.pendingSize(), 3u);

    std::vector<EditEvent> seen = drain(*instance);
    EXPECT_EQ(seen.size(), 1024u);
    // The ring was just emptied, so all three fit and go out in the order they were queued.
    instance->flushPendingEdits();
    seen = drain(*instance);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].paramIndex, 0);
    EXPECT_FLOAT_EQ(seen[0].value, 1.0f);
    EXPECT_FLOAT_EQ(seen[1].value, 0.3f);
    EXPECT_EQ(seen[2].kind, EditEvent::EndGesture);
    EXPECT_EQ(instance->edits.pendingSize(), 0u);
}

TEST(ParamExchange, GestureReachesTheHostAsBeginValueEnd) {
    TestPlugin plugin;
    // A range up to 10 with 10 steps makes whole numbers the allowed values, so 7.4 snaps to 7 and
    // sits at 0.7 of the range.
    plugin.params[2].maxValue = 10.0f;
    plugin.params[2].steps = 10;
    auto instance = plugin.makeInstance(false);
    instance->beginGestureFromUi(2);
    instance->setParamFromUi(2, 7.4f);
    instance->endGestureFromUi(2);
    const std::vector<EditEvent> seen = drain(*instance);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, EditEvent::BeginGesture);
    // The begin event carries the value from before the drag, here the default.
    EXPECT_FLOAT_EQ(seen[0].value, 0.5f);
    EXPECT_EQ(seen[1].kind, EditEvent::Value);
    EXPECT_FLOAT_EQ(seen[1].value, 7.0f); // clamped and snapped before it is queued
    EXPECT_EQ(seen[2].kind, EditEvent::EndGesture);
    EXPECT_FLOAT_EQ(seen[2].value, 7.0f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(2), 7.0f);
    EXPECT_FLOAT_EQ(instance->params.normalizedValue(2), 0.7f);
    EXPECT_EQ(instance->openUiGestures, 0);
    // An end without a begin must not drive the counter negative, or a later begin would bring it
    // back to 0 while a control is held.
    instance->endGestureFromUi(2);
    EXPECT_EQ(instance->openUiGestures, 0); // never below zero
}

// Gives each test an instance on the fake clock. After drag() the gesture is released, but its
// history of 0.2, 0.4 and 0.6 still filters host values for a short time.
class EchoHold : public testing::Test {
protected:
    void SetUp() override {
        instance = plugin.makeInstance(false);
        instance->holdClockNs = &fakeClock;
        gFakeNowNs = 1'000'000'000;
    }
    // A drag through 0.2, 0.4, 0.6 released at 0.6.
    void drag() {
        instance->beginGestureFromUi(0);
        for (float v : {0.2f, 0.4f, 0.6f})
            instance->setParamFromUi(0, v);
        instance->endGestureFromUi(0);
    }
    // Declared before the instance, so it is destroyed after the instance made from it.
    TestPlugin plugin;
    std::unique_ptr<PluginInstance> instance;
};

// While the gesture is open no history lookup matters: 0.9 was never sent by the UI and is refused
// all the same, through both host calls.
TEST_F(EchoHold, HostValuesWhileTheControlIsHeldAreDropped) {
    instance->beginGestureFromUi(0);
    instance->setParamFromUi(0, 0.2f);
    EXPECT_FALSE(instance->setParamFromHost(0, 0.9f));
    EXPECT_FALSE(instance->setParamNormalizedFromHost(0, 0.9f));
    EXPECT_FLOAT_EQ(instance->params.plainValue(0), 0.2f);
}

TEST_F(EchoHold, LateEchoesAreIgnoredOnlyInsideTheHoldWindow) {
    struct Case {
        const char* name;
        int64_t afterReleaseMs;
        float hostValue;
        bool taken;
    };
    // An older value from the drag counts as an echo at 100 ms but not at 400 ms. The latest
    // value, 0.6, changes nothing and counts as taken. 0.5 was never part of the drag, so it must
    // be a real host change even inside the window.
    const Case cases[] = {
        {"earlier UI value 100 ms later", 100, 0.4f, false},
        {"earlier UI value 400 ms later", 400, 0.4f, true},
        {"latest UI value at once", 0, 0.6f, true},
        {"value the UI never sent", 100, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that take a value end the hold, so each case starts again with a new instance and
        // a reset clock.
        SetUp();
        drag();
        gFakeNowNs += c.afterReleaseMs * 1'000'000;
        // The stored value is compared as well, so an accepted value counts as taken whatever the
        // call returns.
        EXPECT_EQ(instance->setParamFromHost(0, c.hostValue) || instance->params.plainValue(0) == c.hostValue,
                  c.taken);
        EXPECT_EQ(instance->params.plainValue(0), c.taken ? c.hostValue : 0.6f);
        // An accepted value ends the hold: the old echo is now taken.
        if (c.taken) {
            EXPECT_EQ(instance->gestureState[0].load(), 0);
            instance->setParamFromHost(0, 0.2f);
            EXPECT_FLOAT_EQ(instance->params.plainValue(0), 0.2f);
        }
    }
}

TEST_F(EchoHold, NormalizedHostValuesUseTheSameFilter) {
    drag();
    // 50 ms lies inside the window: 0.2 is in the drag's history and is dropped, while 1.7 clamps
    // to 1, which the drag never sent, and is taken.
    gFakeNowNs += 50'000'000;
    instance->setParamNormalizedFromHost(0, 0.2f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(0), 0.6f);
    instance->setParamNormalizedFromHost(0, 1.7f); // clamped to 1
    EXPECT_FLOAT_EQ(instance->params.plainValue(0), 1.0f);
    EXPECT_FLOAT_EQ(instance->params.normalizedValue(0), 1.0f);
}

TEST_F(EchoHold, NewGestureInTheHoldWindowStartsWithAnEmptyHistory) {
    drag();
    instance->beginGestureFromUi(0);
    EXPECT_EQ(instance->gestureState[0].load(), 1);
    // Were the old values kept, a host value equal to one of them would be mistaken for an echo of
    // the new gesture.
    EXPECT_EQ(instance->uiHistoryCount[0].load(), 0u);
    instance->endGestureFromUi(0);
    // Only the new gesture's history counts; it has no values, so 0.4 is taken.
    EXPECT_TRUE(instance->setParamFromHost(0, 0.4f) || instance->params.plainValue(0) == 0.4f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(0), 0.4f);
}

// A controller drives at most one parameter and a parameter listens to at most one controller.
// Both directions are stored, so each assignment must also clear the entries it replaces on either
// side.
TEST(ParamExchange, ControllerMappingMovesOwnership) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    instance->setCcForParam(1, 74);
    EXPECT_EQ(instance->ccForParam(1), 74);
    instance->setCcForParam(2, 74);
    EXPECT_EQ(instance->ccForParam(1), -1);
    EXPECT_EQ(instance->ccForParam(2), 74);
    EXPECT_EQ(instance->paramOfCc[74].load(), 2);
    // Parameter 2 moves from controller 74 to 7, so 74 has to be free again.
    instance->setCcForParam(2, 7);
    EXPECT_EQ(instance->paramOfCc[74].load(), -1);
    EXPECT_EQ(instance->paramOfCc[7].load(), 2);
    // A number outside 0 to 127 removes the mapping. The first one frees controller 7, and the
    // others must leave the parameter unmapped.
    for (int bad : {-1, 128, 1000}) {
        instance->setCcForParam(2, bad);
        EXPECT_EQ(instance->ccForParam(2), -1);
    }
    EXPECT_EQ(instance->paramOfCc[7].load(), -1);
    EXPECT_EQ(instance->ccForParam(99), -1);
    instance->setCcForParam(99, 5); // out of range: ignored
    EXPECT_EQ(instance->paramOfCc[5].load(), -1);
}

TEST(ParamExchange, MidiLearnAssignsTheControllerWithoutApplyingTheFirstValue) {
    TestPlugin plugin;
    plugin.params[3].maxValue = 10.0f;
    plugin.params[3].defaultValue = 5.0f;
    auto instance = plugin.makeInstance(true, 16);
    // Learning must also take the controller away from parameter 0, not just add a second target.
    instance->setCcForParam(0, 74); // an earlier owner
    instance->ccLearnParam.store(3);
    float left[16], right[16];
    float* out[2] = {left, right};
    auto sendCc = [&](unsigned char value) {
        const unsigned char bytes[3] = {0xB0, 74, value};
        MidiMessage m{0, 3, bytes};
        instance->process(nullptr, out, 16, TransportInfo{}, nullptr, 0, &m, 1);
    };
    // The first message is used up by learning: it sets the mapping, ends learn mode and leaves
    // the value at its default of 5.
    sendCc(127);
    EXPECT_EQ(instance->ccForParam(3), 74);
    EXPECT_EQ(instance->ccForParam(0), -1);
    EXPECT_EQ(instance->ccLearnParam.load(), -1);
    EXPECT_FLOAT_EQ(instance->params.plainValue(3), 5.0f);
    // The same message now goes through the mapping: 127 / 127 is 1.0, the top of the range, so
    // the plain value is 10.
    sendCc(127);
    EXPECT_FLOAT_EQ(instance->params.plainValue(3), 10.0f);
    EXPECT_FLOAT_EQ(instance->params.normalizedValue(3), 1.0f);
    // The processor hears the mapped change in the same block.
    EXPECT_EQ(plugin.probe(*instance)->changes().back(), (std::pair<unsigned, float>{3, 10.0f}));
    // The host is not told about controller changes.
    EXPECT_TRUE(drain(*instance).empty());
}

TEST(ParamExchange, MappedControllersSetTheNormalizedPositionAndItsPlainValue) {
    TestPlugin plugin;
    plugin.params[2].maxValue = 8.0f;
    plugin.params[2].steps = 8;
    plugin.params[2].defaultValue = 4.0f;
    auto instance = plugin.makeInstance(false);
    instance->setCcForParam(2, 10);
    struct Case {
        int cc;
        float value;
        float plain, normalized;
    };
    // Out-of-range values clamp; a position inside the range stays as sent
    // while the plain value is stepped; unknown or unmapped controllers
    // change nothing.
    const Case cases[] = {
        {10, 1.5f, 8, 1},     {10, -0.5f, 0, 0},   {10, 0.3f, 2, 0.3f},
        {128, 1.0f, 2, 0.3f}, {-1, 1.0f, 2, 0.3f}, {11, 1.0f, 2, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cc " << c.cc << " value " << c.value);
        instance->applyMidiCc(c.cc, c.value);
        EXPECT_FLOAT_EQ(instance->params.plainValue(2), c.plain);
        EXPECT_FLOAT_EQ(instance->params.normalizedValue(2), c.normalized);
    }
    // Learning for a parameter that does not exist learns nothing.
    instance->ccLearnParam.store(99);
    instance->applyMidiCc(10, 1.0f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(2), 8.0f);
    EXPECT_EQ(instance->ccLearnParam.load(), 99);
    EXPECT_EQ(instance->paramOfCc[10].load(), 2);
    EXPECT_TRUE(drain(*instance).empty());
}

TEST(ParamExchange, NormalizedHostValuesKeepTheHostsPosition) {
    TestPlugin plugin;
    plugin.params[1].maxValue = 4.0f;
    plugin.params[1].steps = 4;
    auto instance = plugin.makeInstance(false);
    // False does not mean refused here, since the lines below find the new position stored.
    EXPECT_FALSE(instance->setParamNormalizedFromHost(1, 0.3f));
    EXPECT_FLOAT_EQ(instance->params.normalizedValue(1), 0.3f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(1), 1.0f); // bin 1 of 5
    EXPECT_FALSE(instance->setParamNormalizedFromHost(1, -2.0f));
    EXPECT_FLOAT_EQ(instance->params.normalizedValue(1), 0.0f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(1), 0.0f);
    // A value that came from the host must not be queued as an edit for the host.
    EXPECT_TRUE(drain(*instance).empty());
}

TEST(ParamExchange, UiNotesArriveAtOffsetZeroAndAFullRingDropsTheRest) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(true, 32);
    // The ring holds 128 notes, so this posts one too many. The offset of 17 is there to show that
    // delivery replaces it with 0.
    for (unsigned k = 0; k < 129; ++k) {
        NoteEvent e;
        e.kind = NoteEvent::NoteOn;
        e.number = uint8_t(k & 0x7F);
        e.sampleOffset = 17;
        e.value = 1.0f;
        instance->postNoteFromUi(e);
    }
    float left[32], right[32];
    float* out[2] = {left, right};
    instance->process(nullptr, out, 32, TransportInfo{}, nullptr, 0, nullptr, 0);
    const std::vector<NoteEvent> seen = plugin.probe(*instance)->events();
    ASSERT_EQ(seen.size(), 128u);
    for (unsigned k = 0; k < 128; ++k) {
        EXPECT_EQ(seen[k].number, k);
        EXPECT_EQ(seen[k].sampleOffset, 0u);
    }
    // A second block is needed to tell a dropped note from one that only arrived late.
    instance->process(nullptr, out, 32, TransportInfo{}, nullptr, 0, nullptr, 0);
    EXPECT_EQ(plugin.probe(*instance)->processCount, 2);
    EXPECT_TRUE(plugin.probe(*instance)->events().empty()); // the 129th was dropped, not delayed
}

// The descriptor and the loader point at members of this object, so a copy would still refer to
// the original's arrays. Tests change targets and rows in place before they make the instance.
struct LoaderPlugin : TestPlugin {
    // Parameter 0 is the loader with 3 steps (0..3); parameter 1 its lock;
    // parameters 2 and 3 its targets.
    uint32_t targets[2] = {2, 3};
    // One row per loader step with one value per target: step 2 starts at index 2 * 2 = 4 and sets
    // parameter 2 to 0.2 and parameter 3 to 0.8.
    float rows[4 * 2] = {0.0f, 0.0f, 0.1f, 0.9f, 0.2f, 0.8f, 0.3f, 0.7f};
    ParamLoader loader;
    LoaderPlugin() {
        params[0].maxValue = 3.0f;
        params[0].steps = 3;
        params[0].defaultValue = 1.0f;
        params[1].defaultValue = 0.0f;
        loader.stepParam = 0;
        loader.lockParam = 1;
        loader.count = 2;
        loader.targets = targets;
        loader.rows = rows;
        descriptor.paramLoader = &loader;
    }
};

TEST(ParamExchange, LoaderSetsItsRowThroughTheUiPath) {
    LoaderPlugin plugin;
    auto instance = plugin.makeInstance(false);
    EXPECT_TRUE(instance->setParamFromUi(0, 2.0f));
    EXPECT_FLOAT_EQ(instance->params.plainValue(2), 0.2f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(3), 0.8f);
    const std::vector<EditEvent> seen = drain(*instance);
    // The loader's own edit comes first, then one for each target in table order, so the host
    // learns of the values the row has set.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].paramIndex, 2);
    EXPECT_EQ(seen[2].paramIndex, 3);
    EXPECT_FALSE(instance->setParamFromUi(0, 2.0f)); // same step: nothing
    drain(*instance);

    // Step 3 applies its row just as a UI move would, but nothing goes back to the host.
    EXPECT_TRUE(instance->setParamFromHost(0, 3.0f));
    EXPECT_FLOAT_EQ(instance->params.plainValue(2), 0.3f);
    EXPECT_TRUE(drain(*instance).empty()); // host changes are not echoed to the host
}

TEST(ParamExchange, LockedLoaderDoesNothing) {
    LoaderPlugin plugin;
    auto instance = plugin.makeInstance(false);
    instance->setParamFromUi(1, 1.0f);
    drain(*instance);
    // False says that no row was applied. The loader's own move is still queued, which is the
    // single event counted below, and the target keeps its default of 0.5.
    EXPECT_FALSE(instance->setParamFromUi(0, 2.0f));
    EXPECT_FLOAT_EQ(instance->params.plainValue(2), 0.5f);
    EXPECT_EQ(drain(*instance).size(), 1u);
}

TEST(ParamExchange, LoaderRowThatMovesTheLoaderDoesNotRecurse) {
    LoaderPlugin plugin;
    plugin.targets[0] = 0; // the row would move the loader itself
    // Row 2 now asks for loader step 3, whose own row would then be applied in turn. The loader
    // must stay at 2, and parameter 3 must get 0.8 from row 2 and not 0.7 from row 3.
    plugin.rows[4] = 3.0f;
    auto instance = plugin.makeInstance(false);
    EXPECT_TRUE(instance->setParamFromUi(0, 2.0f));
    EXPECT_FLOAT_EQ(instance->params.plainValue(0), 2.0f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(3), 0.8f);
}

// The counter moves only when a lock really changes: locking parameter 1 twice counts once, and
// unlocking parameter 3, which was never locked, takes nothing off.
TEST(ParamExchange, LockCountFollowsChanges) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    instance->setParamLocked(1, true);
    instance->setParamLocked(1, true);
    instance->setParamLocked(2, true);
    EXPECT_EQ(instance->lockedCount, 2);
    instance->setParamLocked(1, false);
    instance->setParamLocked(3, false);
    EXPECT_EQ(instance->lockedCount, 1);
}

// Each mailbox is a single slot. A new request overwrites one that was not yet taken, and taking
// an entry empties the slot. Requests, declined requests and choices are kept apart from each
// other.
TEST(ParamExchange, MenuMailboxesHoldTheLatestEntry) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    ParamMenuRequest r;
    EXPECT_FALSE(instance->takeHostParamMenuRequest(r));
    ParamMenuRequest first, second;
    first.paramIndex = 1;
    second.paramIndex = 2;
    second.itemCount = 1;
    second.items[0].id = ParamMenuRequest::kLearnMidiCc;
    instance->requestHostParamMenu(first);
    instance->requestHostParamMenu(second);
    ASSERT_TRUE(instance->takeHostParamMenuRequest(r));
    EXPECT_EQ(r.paramIndex, 2u);
    EXPECT_EQ(r.items[0].id, ParamMenuRequest::kLearnMidiCc);
    EXPECT_FALSE(instance->takeHostParamMenuRequest(r));
    instance->declineHostParamMenu(r);
    ParamMenuRequest back;
    ASSERT_TRUE(instance->takeDeclinedParamMenu(back));
    EXPECT_EQ(back.paramIndex, 2u);
    EXPECT_FALSE(instance->takeDeclinedParamMenu(back));
    // An item id with its high bits set has to come back whole, so it must not be narrowed or
    // treated as signed on the way.
    instance->postParamMenuChoice(3, 0xFFFF0001);
    unsigned index = 0, item = 0;
    ASSERT_TRUE(instance->takeParamMenuChoice(index, item));
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(item, 0xFFFF0001u);
    EXPECT_FALSE(instance->takeParamMenuChoice(index, item));
}

// The UI thread drags parameters inside gestures while the shell's timer
// thread drains the edit ring and the audio thread runs blocks. Every edit
// reaches the host in order, none twice, and the audio side sees the final
// values.
TEST(ParamExchangeConcurrent, UiEditsReachTheHostInOrderWhileBlocksRun) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(true, 64);
    // 200 gestures of 42 edits make 8400, far more than the ring's 1024, so the overflow list
    // comes into play whenever the host thread falls behind.
    constexpr int kGestures = 200;
    constexpr int kStepsPerGesture = 40;
    std::atomic<bool> uiDone{false};
    std::atomic<bool> stopAudio{false};

    std::thread audio([&] {
        float left[64], right[64];
        float* out[2] = {left, right};
        while (!stopAudio.load(std::memory_order_acquire)) {
            instance->process(nullptr, out, 64, TransportInfo{}, nullptr, 0, nullptr, 0);
        }
    });
    std::vector<EditEvent> received;
    std::thread host([&] {
        EditEvent e;
        for (;;) {
            // The flag is read before draining. Once it reads true, every edit was already in the
            // ring and this last drain collects them all; read afterwards, an edit posted between
            // the drain and the check could be left behind.
            const bool done = uiDone.load(std::memory_order_acquire);
            while (instance->popEdit(e))
                received.push_back(e);
            if (done) break;
            std::this_thread::yield();
        }
    });
    for (int g = 0; g < kGestures; ++g) {
        const unsigned index = unsigned(g % 3);
        instance->beginGestureFromUi(index);
        for (int s = 1; s <= kStepsPerGesture; ++s)
            instance->setParamFromUi(index, float(s) / kStepsPerGesture);
        instance->endGestureFromUi(index);
        instance->flushPendingEdits();
    }
    // Whatever still waits in the overflow list goes out once the host made room.
    while (instance->edits.pendingSize() > 0) {
        instance->flushPendingEdits();
        std::this_thread::yield();
    }
    uiDone.store(true, std::memory_order_release);
    // Only after this join may the main thread read the received list.
    host.join();
    stopAudio.store(true, std::memory_order_release);
    audio.join();
    // The audio thread may have stopped before a block after the last edit.
    float left[64], right[64];
    float* out[2] = {left, right};
    // The audio thread has been joined, so this call cannot overlap another block on the same
    // instance.
    instance->process(nullptr, out, 64, TransportInfo{}, nullptr, 0, nullptr, 0);

    // Per gesture: begin, values rising (some may have coalesced), end at 1.
    int begins = 0, ends = 0;
    // Starts below any real value, so the first step of a gesture, 1/40, counts as rising.
    float last = -1.0f;
    for (const EditEvent& e : received) {
        if (e.kind == EditEvent::BeginGesture) {
            begins += 1;
            last = -1.0f;
        } else if (e.kind == EditEvent::Value) {
            // Strictly greater catches a repeated edit as well as a swapped pair, while merged
            // values just leave a gap.
            EXPECT_GT(e.value, last);
            last = e.value;
        } else {
            ends += 1;
            EXPECT_FLOAT_EQ(e.value, 1.0f);
            EXPECT_FLOAT_EQ(last, 1.0f);
        }
    }
    EXPECT_EQ(begins, kGestures);
    EXPECT_EQ(ends, kGestures);
    // The last gesture on each of the three parameters ended at 40/40, so the audio side must have
    // ended up with 1 for all of them.
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(instance->lastSeen[i], 1.0f);
}

// The editor's keyboard posts notes while the audio thread runs blocks,
// far more than the ring holds: every note arrives once, in order, at
// offset 0.
TEST(ParamExchangeConcurrent, UiNotesReachTheAudioThreadInOrder) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(true, 16);
    constexpr unsigned kNotes = 20000;
    std::atomic<bool> uiDone{false};
    std::vector<unsigned> numbers;
    numbers.reserve(kNotes);
    std::thread audio([&] {
        float left[16], right[16];
        float* out[2] = {left, right};
        // The probe's arrays are read on the thread that runs process, between blocks, so they
        // need no locking.
        ProbeProcessor& probe = *plugin.probe(*instance);
        for (;;) {
            const bool done = uiDone.load(std::memory_order_acquire);
            instance->process(nullptr, out, 16, TransportInfo{}, nullptr, 0, nullptr, 0);
            for (unsigned k = 0; k < probe.seenEventCount; ++k) {
                EXPECT_EQ(probe.seenEvents[k].sampleOffset, 0u);
                // Channel and number together make an 11-bit tag that repeats every 2048 notes.
                // That is far longer than the 128-note ring, so a lost, doubled or swapped note
                // breaks the sequence.
                numbers.push_back(unsigned(probe.seenEvents[k].channel) << 7 | probe.seenEvents[k].number);
            }
            // Zeroed so that these notes are not collected a second time after the next block.
            probe.seenEventCount = 0;
            // Both conditions are needed: an empty ring alone may only mean that the poster is
            // slow, and the flag alone may leave notes behind.
            if (done && instance->uiNotes.readCount.load() == instance->uiNotes.writeCount.load()) break;
        }
    });
    std::vector<unsigned> accepted;
    accepted.reserve(kNotes);
    for (unsigned k = 0; k < kNotes; ++k) {
        NoteEvent e;
        e.kind = NoteEvent::NoteOn;
        e.number = uint8_t(k & 0x7F);
        e.channel = uint8_t((k >> 7) & 0x0F);
        e.sampleOffset = 5;
        // A full ring drops the note; post again once the audio thread made room.
        for (;;) {
            // This thread is the only one posting, so a changed write count means that its own
            // note was stored.
            const uint64_t before = instance->uiNotes.writeCount.load();
            instance->postNoteFromUi(e);
            if (instance->uiNotes.writeCount.load() != before) break;
            std::this_thread::yield();
        }
        accepted.push_back(k & 0x7FF);
    }
    uiDone.store(true, std::memory_order_release);
    audio.join();
    // Accepted notes arrive once each, in posting order (tagged by channel and number).
    EXPECT_EQ(numbers, accepted);
}

// Host automation and editor gestures on one parameter at the same time:
// the gesture state and history are shared without locks.
TEST(ParamExchangeConcurrent, HostAutomationDuringUiGesturesStaysConsistent) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    std::atomic<bool> stop{false};
    std::thread host([&] {
        float v = 0.0f;
        while (!stop.load(std::memory_order_acquire)) {
            instance->setParamFromHost(0, v);
            instance->setParamNormalizedFromHost(1, 1.0f - v);
            // Sweeps the range over and over, so host values meet the gesture in every state:
            // open, on hold and ended.
            v = v >= 1.0f ? 0.0f : v + 0.01f;
        }
    });
    for (int g = 0; g < 2000; ++g) {
        instance->beginGestureFromUi(0);
        instance->setParamFromUi(0, float(g % 10) / 10.0f);
        instance->endGestureFromUi(0);
        instance->setParamFromUi(1, 0.5f);
        EditEvent e;
        // Keeps the edit ring from filling up during the 2000 gestures; the edits themselves do
        // not matter here.
        while (instance->popEdit(e)) {
        }
    }
    stop.store(true, std::memory_order_release);
    host.join();
    // With the host thread joined nobody writes any more. Which side wrote last is left open, so
    // only the range and the match between both forms are checked; on this 0 to 1 parameter they
    // are equal.
    const float v = instance->params.plainValue(0);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    EXPECT_FLOAT_EQ(instance->params.normalizedValue(0), v);
}

// Host and editor threads writing one parameter at once: whenever the writers
// pause, the stored plain and normalized values come from one and the same
// write. Each round all writers run flat out until they are told to stop,
// so several are in the middle of a write at that moment.
TEST(ParamExchangeConcurrent, ConcurrentWritersNeverLeaveAMixedPair) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    constexpr int kWriters = 6;
    constexpr int kRounds = 300;
    int mixedRounds = 0;
    // The barrier runs this once per round, after all threads have arrived and before any is let
    // go. That is why a plain int is enough for the counter, and std::barrier requires the
    // function not to throw.
    auto check = [&]() noexcept {
        // Every writer waits here, so two reads see one state.
        const float plain = instance->params.plainValue(0);
        if (instance->params.normalizedValue(0) != instance->params.toNormalized(0, plain)) mixedRounds += 1;
    };
    // One more than the writers, because the main thread takes part in both barriers.
    std::barrier start(kWriters + 1);
    std::barrier done(kWriters + 1, check);
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            // The writers use 0.05, 0.20, 0.35 and so on up to 0.80, so a plain value from one and
            // a normalized value from another cannot agree by chance.
            const float mine = 0.05f + 0.15f * float(w);
            for (int round = 0; round < kRounds; ++round) {
                start.arrive_and_wait();
                while (!stop.load(std::memory_order_relaxed)) {
                    // Even writers send plain values and odd ones normalized, so both ways of
                    // storing the pair compete.
                    if (w % 2 == 0) {
                        instance->setParamFromHost(0, mine);
                    } else {
                        instance->setParamNormalizedFromHost(0, mine);
                    }
                    writes.fetch_add(1, std::memory_order_relaxed);
                }
                done.arrive_and_wait();
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        // The writers are waiting at the start barrier or on their way to it, so none of them is
        // looking at the flag. Cleared after the barrier instead, a writer could see the old true
        // and skip the round.
        stop.store(false);
        writes.store(0);
        start.arrive_and_wait();
        // Waits for 1200 writes in total, so the stop arrives while the writers are busy and not
        // before they have got going.
        while (writes.load(std::memory_order_relaxed) < 200 * kWriters)
            std::this_thread::yield();
        stop.store(true);
        done.arrive_and_wait();
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(mixedRounds, 0);
}

// A global counter, because the wake hook is a plain function pointer and cannot carry a reference
// to a local one.
std::atomic<int> gUiWakes{0};
void countUiWake() {
    gUiWakes.fetch_add(1);
}

// Whatever reaches the store from outside the editor rouses the editor's
// thread, since its frames sleep until asked; the editor's own edits do not.
TEST(ParamExchange, ChangesFromOutsideTheEditorWakeItsThread) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    // The host program case loads preset 0, so there has to be at least one.
    ASSERT_GT(instance->descriptor->numPresets, 0u);
    struct Case {
        const char* what;
        void (*change)(PluginInstance&);
        int wakes;
    };
    const Case cases[] = {
        {"a UI edit", [](PluginInstance& p) { p.setParamFromUi(0, 0.25f); }, 0},
        {"a host value", [](PluginInstance& p) { p.setParamFromHost(0, 0.5f); }, 1},
        {"a normalized host value", [](PluginInstance& p) { p.setParamNormalizedFromHost(1, 0.75f); }, 1},
        {"a host program", [](PluginInstance& p) { p.loadPresetFromHost(0); }, 1},
        {"loaded editor state", [](PluginInstance& p) { p.loadEditorState(nullptr, 0); }, 1},
        {"a host menu's choice", [](PluginInstance& p) { p.postParamMenuChoice(0, 3); }, 1},
        {"a declined host menu", [](PluginInstance& p) { p.declineHostParamMenu(ParamMenuRequest{}); }, 1},
    };
    // Set only after the instance is built, so nothing from its construction is counted.
    instance->uiWake.store(&countUiWake);
    for (const Case& c : cases) {
        gUiWakes.store(0);
        c.change(*instance);
        // Zero is checked exactly, but the other counts are minimums, since one change may wake
        // the thread more than once.
        if (c.wakes == 0) EXPECT_EQ(gUiWakes.load(), 0) << c.what;
        else EXPECT_GE(gUiWakes.load(), c.wakes) << c.what;
    }
    // Without a hook every change must still go through and simply wake nobody, as happens when no
    // editor is open.
    instance->uiWake.store(nullptr);
    gUiWakes.store(0);
    for (const Case& c : cases) c.change(*instance);
    EXPECT_EQ(gUiWakes.load(), 0) << "no editor, nobody to wake";
}

} // namespace
} // namespace zra::test
