/*
 * Tests per-note expression from the controller's type table and value texts down to the events
 * the instance receives. The fixture tests set the descriptor flag, start the shell over a probe
 * processor and query the controller interface, and then send event blocks through process and
 * read back what the probe recorded. The links between the two ends are the note ids: a note on
 * registers its id, and later expressions find pitch and channel through it. The last three tests
 * drive that id table alone, covering its matching rules, colliding slots and eviction when full.
 */
#include "shell_fixture.h"
#include "test_host.h"
#include "zra/core/test_plugin.h"
#include "zra/formats/vst3/vst3_note_ids.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zra::test {
namespace {

using namespace vst3;

// A host driving the shell over the probe processor through the interfaces
// it queries, as a host with per-note expression does.
class Vst3NoteExpression : public ShellFixture {
protected:
    // Holds the reference that queryInterface handed out. It stays null when the shell refuses the
    // interface, which is what the test with the flag off looks for.
    INoteExpressionController* expr = nullptr;

    // The flag goes into the descriptor before start(), so the shell comes up with it already in
    // place. A refused query leaves expr null and does not fail here; tests that need the
    // interface assert on it themselves.
    void startWith(bool flag) {
        test.descriptor.noteExpression = flag ? 1 : 0;
        start();
        void* found = nullptr;
        if (plugin->queryInterface(reinterpret_cast<const char*>(iid::INoteExpressionController.bytes), &found) ==
            result::kOk)
            expr = static_cast<INoteExpressionController*>(found);
    }
    // Runs one block and returns the events the probe saw. The tests count on the list covering
    // that block alone: in the pitch test successive runs give 7, 2 and 0 events.
    std::vector<NoteEvent> run(EventList& events) {
        data.inputEvents = &events;
        EXPECT_EQ(plugin->process(data), result::kOk);
        return probe().events();
    }
    // The interface reference is given back before the base fixture tears down, so nothing is
    // called through expr after that.
    void TearDown() override {
        if (expr) expr->release();
        ShellFixture::TearDown();
    }
};

TEST_F(Vst3NoteExpression, OfferedOnlyWithTheDescriptorFlag) {
    startWith(false);
    EXPECT_EQ(expr, nullptr);
    EXPECT_EQ(plugin->getNoteExpressionCount(0, 0), 0);
    NoteExpressionTypeInfo info;
    EXPECT_EQ(plugin->getNoteExpressionInfo(0, 0, 0, info), result::kInvalidArgument);
    EventList events;
    // The arguments are offset, pitch, velocity, channel and note id. Id 7 is live when the
    // expression arrives, so only the missing flag can be the reason it is dropped, leaving the
    // note on as the single event.
    events.noteOn(0, 60, 0.5f, 0, 7);
    events.expression(1, noteexpr::kTuning, 7, 0.75);
    ASSERT_EQ(run(events).size(), 1u) << "without the flag expressions are dropped";
}

TEST_F(Vst3NoteExpression, TypeTable) {
    startWith(true);
    ASSERT_NE(expr, nullptr);
    EXPECT_EQ(expr->getNoteExpressionCount(0, 0), 4);
    // The table belongs to bus 0; another bus has no expressions, and asking for an entry there
    // fails just as an index past the end does.
    EXPECT_EQ(expr->getNoteExpressionCount(1, 0), 0);
    struct Want {
        NoteExpressionTypeID id;
        const char *title, *shortTitle, *units;
        double defaultValue;
        int32_t flags;
    };
    // The order matters as well as the content, since the loop asks the controller for entry i and
    // compares it with row i.
    const Want want[] = {
        {noteexpr::kTuning, "Tuning", "Tun", "st", 0.5, NoteExpressionTypeInfo::kIsBipolar},
        {noteexpr::kBrightness, "Brightness", "Brt", "", 0.5, NoteExpressionTypeInfo::kIsAbsolute},
        {noteexpr::kVolume, "Volume", "Vol", "dB", 0.25, NoteExpressionTypeInfo::kIsAbsolute},
        {noteexpr::kPan, "Pan", "Pan", "", 0.5,
         NoteExpressionTypeInfo::kIsBipolar | NoteExpressionTypeInfo::kIsAbsolute},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        NoteExpressionTypeInfo info;
        // The struct starts out full of a non-zero pattern, so a field the shell leaves unwritten
        // fails its comparison instead of passing by chance as zero.
        std::memset(&info, 0x5A, sizeof(info));
        ASSERT_EQ(expr->getNoteExpressionInfo(0, 0, i, info), result::kOk);
        EXPECT_EQ(info.typeId, want[i].id);
        EXPECT_EQ(narrow(info.title), want[i].title);
        EXPECT_EQ(narrow(info.shortTitle), want[i].shortTitle);
        EXPECT_EQ(narrow(info.units), want[i].units);
        EXPECT_EQ(info.unitId, -1);
        EXPECT_EQ(info.valueDesc.defaultValue, want[i].defaultValue);
        EXPECT_EQ(info.valueDesc.minimum, 0.0);
        EXPECT_EQ(info.valueDesc.maximum, 1.0);
        EXPECT_EQ(info.valueDesc.stepCount, 0);
        EXPECT_EQ(info.associatedParameterId, 0u);
        EXPECT_EQ(info.flags, want[i].flags);
    }
    NoteExpressionTypeInfo info;
    EXPECT_EQ(expr->getNoteExpressionInfo(0, 0, 4, info), result::kInvalidArgument);
    EXPECT_EQ(expr->getNoteExpressionInfo(1, 0, 0, info), result::kInvalidArgument);
}

TEST_F(Vst3NoteExpression, ValueTextsBothWays) {
    startWith(true);
    ASSERT_NE(expr, nullptr);
    struct Case {
        NoteExpressionTypeID type;
        double v;
        const char* text;
        double back; // what the text reads back as
    };
    // Tuning reads as (v - 0.5) * 240 semitones, so 0.75 gives +60.00. Volume is a gain of 4v in
    // decibels, so 0.25 gives 0.0, and zero, which has no logarithm, reads as -144.0. Pan is 2v -
    // 1, so 0.75 gives 0.50.
    const Case cases[] = {
        {noteexpr::kTuning, 0.75, "+60.00", 0.75},   {noteexpr::kTuning, 0.25, "-60.00", 0.25},
        {noteexpr::kBrightness, 0.3, "0.30", 0.3},   {noteexpr::kVolume, 0.25, "0.0", 0.25},
        {noteexpr::kVolume, 0.0, "-144.0", 0.0},     {noteexpr::kPan, 0.0, "-1.00", 0.0},
        {noteexpr::kPan, 0.75, "0.50", 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String128 text;
        ASSERT_EQ(expr->getNoteExpressionStringByValue(0, 0, c.type, c.v, text), result::kOk);
        EXPECT_EQ(narrow(text), c.text);
        // Starts outside the 0 to 1 range, so a parser that reports success without writing the
        // value is caught.
        double v = -1.0;
        ASSERT_EQ(expr->getNoteExpressionValueByString(0, 0, c.type, text, v), result::kOk);
        EXPECT_NEAR(v, c.back, 1e-6);
    }
    double v = 0.0;
    // Tuning spans 120 semitones either way, so +900 is beyond the end and becomes 1.0. A text
    // with no number in it is an error and is not clamped.
    const std::u16string big = u"+900", word = u"loud";
    ASSERT_EQ(expr->getNoteExpressionValueByString(0, 0, noteexpr::kTuning, big.c_str(), v), result::kOk);
    EXPECT_EQ(v, 1.0) << "clamped";
    EXPECT_EQ(expr->getNoteExpressionValueByString(0, 0, noteexpr::kPan, word.c_str(), v),
              result::kInvalidArgument);
    String128 text;
    EXPECT_EQ(expr->getNoteExpressionStringByValue(0, 0, 3, 0.5, text), result::kInvalidArgument)
        << "vibrato is not offered";
}

TEST_F(Vst3NoteExpression, ValuesReachTheInstanceAtTheNotesPitch) {
    startWith(true);
    EventList events;
    events.noteOn(0, 60, 0.5f, 0, 7);
    // The last argument detunes the note by 50 cents. The instance's note on carries no tuning, so
    // the shell adds a pitch event of 0.5 semitones at the same offset.
    events.noteOn(2, 64, 0.5f, 3, 9, 50.0f);
    events.expression(4, noteexpr::kTuning, 7, 0.75);
    events.expression(5, noteexpr::kVolume, 9, 0.5);
    events.expression(6, noteexpr::kPan, 9, 0.25);
    events.expression(7, noteexpr::kBrightness, 7, 0.2);
    events.expression(8, noteexpr::kTuning, 8, 0.75); // no such note
    events.expression(9, 3, 7, 0.5);                  // vibrato: not offered
    const std::vector<NoteEvent> seen = run(events);
    struct Want {
        uint8_t kind, number, channel;
        uint32_t offset;
        float value;
    };
    // Values arrive in the instance's units: tuning 0.75 is 60 semitones above the note's own
    // pitch, volume 0.5 is a gain of 2, pan 0.25 is -0.5, and brightness passes unchanged. Number
    // and channel come from the note the id belongs to.
    const Want want[] = {
        {NoteEvent::NoteOn, 60, 0, 0, 0.5f},     {NoteEvent::NoteOn, 64, 3, 2, 0.5f},
        {NoteEvent::NotePitch, 64, 3, 2, 0.5f},  {NoteEvent::NotePitch, 60, 0, 4, 60.0f},
        {NoteEvent::NoteVolume, 64, 3, 5, 2.0f}, {NoteEvent::NotePan, 64, 3, 6, -0.5f},
        {NoteEvent::NoteTimbre, 60, 0, 7, 0.2f},
    };
    // Eight events go in and two expressions are dropped; the detuned note on adds one, which
    // makes seven. The exact count matters because the search below would not notice extra events.
    ASSERT_EQ(seen.size(), std::size(want));
    // Each wanted event is looked for anywhere in the list, so the order among the events is left
    // open.
    for (const Want& w : want) {
        bool found = false;
        for (const NoteEvent& e : seen)
            found |= e.kind == w.kind && e.number == w.number && e.channel == w.channel &&
                     e.sampleOffset == w.offset && e.value == w.value;
        EXPECT_TRUE(found) << int(w.kind) << " at " << w.offset;
    }
    // After its note off the id is gone; deactivation forgets every id.
    EventList later;
    later.noteOff(0, 60, 0, 7);
    later.expression(1, noteexpr::kTuning, 7, 0.75);
    later.expression(2, noteexpr::kTuning, 9, 0.75);
    // The two are the note off and the pitch event for id 9, which is still held. The expression
    // for id 7 comes one frame after its note off and finds nothing.
    ASSERT_EQ(run(later).size(), 2u);
    ASSERT_EQ(plugin->setActive(0), result::kOk);
    EventList after;
    after.expression(0, noteexpr::kTuning, 9, 0.75);
    EXPECT_EQ(run(after).size(), 0u);
}

TEST(Vst3NoteIds, AddFindAndRemove) {
    vst3ne::NoteIds ids;
    // A negative id means the note has none, so nothing is stored.
    ids.add(-3, 60, 0);
    EXPECT_EQ(ids.live(), 0u);
    ids.add(7, 60, 1);
    ids.add(7, 62, 2); // the same id again refreshes it
    ASSERT_EQ(ids.live(), 1u);
    ASSERT_NE(ids.find(7), nullptr);
    EXPECT_EQ(ids.find(7)->pitch, 62);
    // The pitch and channel given here do not match the stored 62 and 2: when an id is given, it
    // alone decides which entry goes.
    ids.noteOff(7, 0, 0);
    EXPECT_EQ(ids.find(7), nullptr);
    // Ids without an id on the note off: the oldest of that pitch and
    // channel, or the oldest of all for 255/255.
    ids.add(1, 60, 0);
    ids.add(2, 60, 0);
    ids.add(3, 61, 0);
    // Ids 1 and 2 both match pitch 60 on channel 0; the one added first goes.
    ids.noteOff(-1, 60, 0);
    EXPECT_EQ(ids.find(1), nullptr);
    EXPECT_NE(ids.find(2), nullptr);
    ids.noteOff(-1, 255, 255);
    EXPECT_EQ(ids.find(2), nullptr);
    EXPECT_NE(ids.find(3), nullptr);
    ids.noteOff(-1, 99, 0); // nothing there
    EXPECT_EQ(ids.live(), 1u);
}

// Ids sharing a home slot probe onward; removing one in the middle of the
// run must leave the later ones findable.
TEST(Vst3NoteIds, CollidingIdsStayFindableAfterRemoval) {
    std::vector<int32_t> same;
    const unsigned home = vst3ne::NoteIds::homeSlot(1);
    // Id 1 is itself the first match, and the search goes on until four ids share its slot.
    for (int32_t id = 1; same.size() < 4; ++id)
        if (vst3ne::NoteIds::homeSlot(id) == home) same.push_back(id);
    vst3ne::NoteIds ids;
    for (int32_t id : same)
        ids.add(id, 60, 0);
    // Takes out the second of four, leaving a gap that a lookup for the third or fourth could stop
    // at if removal only emptied the slot.
    ids.noteOff(same[1], 60, 0);
    for (size_t k = 0; k < same.size(); ++k)
        EXPECT_EQ(ids.find(same[k]) != nullptr, k != 1) << k;
}

TEST(Vst3NoteIds, AFullTableDropsTheOldestNote) {
    vst3ne::NoteIds ids;
    // Fills all 256 places with the ids 0, 5, 10 up to 1275, so id 0 is the oldest.
    for (int32_t id = 0; id < 256; ++id)
        ids.add(id * 5, 60, 0);
    ids.add(5, 61, 0); // refresh: now the youngest
    // A new id in a full table has to push one out. The count stays at 256 and id 0 is lost, while
    // the loop below checks that the untouched ids survived.
    ids.add(10000, 62, 0);
    EXPECT_EQ(ids.live(), 256u);
    EXPECT_EQ(ids.find(0), nullptr) << "the oldest went";
    EXPECT_NE(ids.find(5), nullptr);
    EXPECT_NE(ids.find(10000), nullptr);
    for (int32_t id = 2; id < 256; ++id)
        ASSERT_NE(ids.find(id * 5), nullptr) << id;
}

} // namespace
} // namespace zra::test
