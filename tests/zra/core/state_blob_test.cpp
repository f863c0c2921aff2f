/*
 * Checks the binary form of a saved instance: its layout byte by byte, an exact round trip, and
 * the refusal of damaged data. StateFixture makes an instance with known values, save turns it
 * into a blob, and wordAt and putWord read or damage single fields at fixed offsets. The rule
 * behind the tests is that loadState either takes over a whole blob or changes nothing, so they
 * compare a save made before the attempt with one made after it. readFields decodes a blob
 * independently of loadState and serves as the reference in the exhaustive test.
 */
#include "engine/orvane_dsp.h"
#include "test_plugin.h"
#include "zra/core/state_blob.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include <vector>

namespace zra::test {
namespace {

using Blob = std::vector<unsigned char>;

Blob save(PluginInstance& p) {
    // stateSize gives the room to offer and saveState returns the bytes really written, so the
    // blob is cut to that. A failed save returns 0 and gives an empty blob.
    Blob blob(stateSize(p));
    blob.resize(saveState(p, blob.data(), blob.size()));
    return blob;
}

uint32_t wordAt(const Blob& b, size_t offset) {
    // Puts the number together with the lowest byte first, whatever the byte order of the machine:
    // the bytes 01 02 00 00 give 1 + 2 * 256 = 513.
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= uint32_t(b[offset + k]) << (8 * k);
    return v;
}

void putWord(Blob& b, size_t offset, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[offset + k] = (unsigned char)(v >> (8 * k));
}

// An instance with every part of the state set to something other than its
// default.
struct StateFixture {
    TestPlugin plugin;
    // Declared after plugin and so destroyed before it, since the instance uses the plugin's
    // descriptor for as long as it lives.
    std::unique_ptr<PluginInstance> instance;
    explicit StateFixture(bool change = true) {
        // Set before the instance is made, so that parameter 2 counts as not saved from the start.
        plugin.params[2].flags |= ParamDef::kNotSaved;
        instance = plugin.makeInstance(false);
        if (!change) return;
        instance->setParamFromHost(0, 0.125f);
        instance->setParamFromHost(1, 0.875f);
        // Parameter 2 is changed although it is not saved; its value must never turn up in a blob.
        instance->setParamFromHost(2, 0.0625f);
        // Mapped in the order 3, then 0, so that the layout test can tell parameter order from the
        // order of the calls.
        instance->setCcForParam(3, 74);
        instance->setCcForParam(0, 1);
        instance->outputGainDb = -4.5f;
        instance->presetRow = 2;
        const unsigned char editor[] = {1, 2, 3, 4, 5};
        instance->setEditorState(editor, sizeof editor);
        probe().extra = {9, 8, 7};
    }
    ProbeProcessor& probe() { return *plugin.probe(*instance); }
};

TEST(StateBlob, LayoutOfASavedBlob) {
    StateFixture f;
    const Blob blob = save(f.instance.get()[0]);
    // 36 fixed + 3 saved parameters + 2 mappings + 3 extra + 5 editor bytes.
    ASSERT_EQ(blob.size(), 36u + 24 + 16 + 3 + 5);
    // The header takes 16 bytes: magic, format version, state version and the number of parameter
    // entries. Each entry is an id and a value of 4 bytes each, so the three ids stand at 16, 24
    // and 32 and the size of the extra state follows at 40.
    EXPECT_EQ(std::memcmp(blob.data(), "SARZ", 4), 0);
    EXPECT_EQ(wordAt(blob, 4), 1u);
    EXPECT_EQ(wordAt(blob, 8), 3u); // the descriptor's state version
    EXPECT_EQ(wordAt(blob, 12), 3u);
    EXPECT_EQ(wordAt(blob, 16), 10u);
    EXPECT_EQ(wordAt(blob, 24), 11u);
    EXPECT_EQ(wordAt(blob, 32), 13u); // id 12 is not saved
    EXPECT_EQ(wordAt(blob, 40), 3u);
    EXPECT_EQ(blob[44], 9);
    float gain;
    // The 3 extra bytes push the gain to offset 47, which is not aligned for a float, so it is
    // copied out and not read through a pointer.
    std::memcpy(&gain, blob.data() + 47, 4);
    EXPECT_EQ(gain, -4.5f);
    EXPECT_EQ(wordAt(blob, 51), 2u);
    EXPECT_EQ(wordAt(blob, 55), 10u); // mappings in parameter order
    EXPECT_EQ(wordAt(blob, 59), 1u);
    EXPECT_EQ(wordAt(blob, 63), 13u);
    EXPECT_EQ(wordAt(blob, 67), 74u);
    // The two mappings of 8 bytes fill 55 to 70. The preset row comes next, then the editor's size
    // at 75 and its 5 bytes at 79, which end the blob at 84.
    EXPECT_EQ(wordAt(blob, 71), 2u);
    EXPECT_EQ(wordAt(blob, 75), 5u);
    EXPECT_EQ(blob.back(), 5);
}

TEST(StateBlob, RestoresBitExactlyIntoAFreshInstance) {
    StateFixture from;
    const Blob blob = save(*from.instance);
    StateFixture to(false);
    ASSERT_TRUE(loadState(*to.instance, blob.data(), blob.size()));
    EXPECT_EQ(to.probe().loadedExtra, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(to.probe().loadedVersion, 3u);
    EXPECT_EQ(to.probe().patchLoadedCount, 1);
    EXPECT_EQ(to.instance->patchLoadCount, 1);
    EXPECT_EQ(to.instance->editorStateLoads.load(), 1);
    EXPECT_EQ(to.instance->params.plainValue(2), 0.5f); // never saved, never loaded
    // The probe keeps what it loaded apart from what it saves, so the bytes are carried over by
    // hand before the two blobs are compared.
    to.probe().extra = to.probe().loadedExtra;
    EXPECT_EQ(save(*to.instance), blob);
}

TEST(StateBlob, InstrumentBlobWithDefaultsIs380Bytes) {
    static PluginEntry entry;
    entry.descriptor = &pluginDescriptor;
    entry.createProcessor = []() -> Processor* { return new orvane::OrvaneDSP; };
    PluginInstance instance;
    ASSERT_TRUE(instance.init(entry));
    EXPECT_EQ(stateSize(instance), 380u);
    Blob blob = save(instance);
    EXPECT_EQ(blob.size(), 380u);
    // Moves the instance away from the saved state, so that a load that did nothing would fail the
    // comparison below.
    instance.setParamFromHost(5, 0.3f);
    ASSERT_TRUE(loadState(instance, blob.data(), blob.size()));
    EXPECT_EQ(save(instance), blob);
}

TEST(StateBlob, BadBlobsAreRefusedWithoutTouchingTheState) {
    StateFixture source;
    const Blob good = save(*source.instance);
    struct Case {
        const char* name;
        void (*damage)(Blob&);
    };
    // The offsets are those of the 84-byte blob in the layout test. A wrong count shifts all that
    // follows it: with one mapping fewer, the second mapping is read as preset row 13 and an
    // editor size of 74, and 71 + 74 runs past 84. An extra size of 0xFFFFFFF0 has to be checked
    // without wrapping, since 44 plus that is 28 in 32 bits and would seem to fit.
    const Case cases[] = {
        {"empty", [](Blob& b) { b.clear(); }},
        {"cut inside the header", [](Blob& b) { b.resize(15); }},
        {"cut after the entry count", [](Blob& b) { b.resize(17); }},
        {"cut inside the parameter entries", [](Blob& b) { b.resize(30); }},
        {"cut inside the extra state", [](Blob& b) { b.resize(45); }},
        {"wrong magic", [](Blob& b) { b[0] = 'X'; }},
        {"wrong version", [](Blob& b) { putWord(b, 4, 2); }},
        {"entry count larger than the blob", [](Blob& b) { putWord(b, 12, 0x10000000); }},
        {"extra-state size larger than the blob", [](Blob& b) { putWord(b, 40, 0xFFFFFFF0); }},
        {"cut right after the extra state", [](Blob& b) { b.resize(47); }},
        {"cut inside the mappings", [](Blob& b) { b.resize(63); }},
        {"cut before the preset row", [](Blob& b) { b.resize(71); }},
        {"cut inside the editor state", [](Blob& b) { b.pop_back(); }},
        {"a byte past the editor state", [](Blob& b) { b.push_back(0); }},
        {"one parameter entry fewer", [](Blob& b) { putWord(b, 12, 2); }},
        {"one mapping more", [](Blob& b) { putWord(b, 51, 3); }},
        {"one mapping fewer", [](Blob& b) { putWord(b, 51, 1); }},
        {"editor state one byte longer", [](Blob& b) { putWord(b, 75, 6); }},
        {"parameter value not a number", [](Blob& b) { putWord(b, 20, 0x7FC00000); }},
        {"parameter value infinite", [](Blob& b) { putWord(b, 28, 0xFF800000); }},
        {"gain not a number", [](Blob& b) { putWord(b, 47, 0x7FC00000); }},
        {"gain infinite", [](Blob& b) { putWord(b, 47, 0x7F800000); }},
        {"gain of 1e30 dB", [](Blob& b) { putWord(b, 47, 0x7149F2CA); }},
        {"gain far below silence", [](Blob& b) { putWord(b, 47, 0xC3480000); }}, // -200 dB
        {"controller above 127", [](Blob& b) { putWord(b, 59, 128); }},
        {"preset row below none", [](Blob& b) { putWord(b, 71, 0xFFFFFFFE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateFixture target;
        // Differs from the 0.875 in the good blob, so a load that applied some parameters before
        // it refused would change the save.
        target.instance->setParamFromHost(1, 0.3f);
        const Blob before = save(*target.instance);
        Blob bad = good;
        c.damage(bad);
        EXPECT_FALSE(loadState(*target.instance, bad.data(), bad.size()));
        EXPECT_EQ(save(*target.instance), before);
        // The whole blob is checked before the processor sees its part, so damaged data never
        // reaches it.
        EXPECT_EQ(target.probe().loadCalls, 0);
        EXPECT_EQ(target.instance->patchLoadCount, 0);
    }
    StateFixture target;
    EXPECT_FALSE(loadState(*target.instance, nullptr, 100));
}

TEST(StateBlob, UnknownIdsAndLockedParametersAreSkipped) {
    StateFixture source;
    Blob blob = save(*source.instance);
    // Offset 16 is the id of the first parameter entry. Its value stays in the blob but no longer
    // has a parameter to go to, so parameter 0 keeps its default.
    putWord(blob, 16, 999); // parameter id 10 becomes unknown
    StateFixture target(false);
    target.instance->setParamLocked(1, true);
    ASSERT_TRUE(loadState(*target.instance, blob.data(), blob.size()));
    EXPECT_EQ(target.instance->params.plainValue(0), 0.5f);
    EXPECT_EQ(target.instance->params.plainValue(1), 0.5f);
    // Skipping entries does not stop the load: the mappings are still applied.
    EXPECT_EQ(target.instance->ccForParam(3), 74);
}

TEST(StateBlob, ProcessorRefusalLeavesEverythingAsItWas) {
    StateFixture source;
    const Blob blob = save(*source.instance);
    StateFixture target(false);
    // Set through its normalised form because going from normalised to plain and back may round.
    // The check on normalizedBefore wants the same bits again, not just an equal plain value.
    target.instance->setParamNormalizedFromHost(1, 0.3f);
    const Blob before = save(*target.instance);
    const float normalizedBefore = target.instance->params.normalizedValue(1);
    target.probe().loadResult = false;
    EXPECT_FALSE(loadState(*target.instance, blob.data(), blob.size()));
    // The blob itself is sound, so the processor is asked once. Its refusal must leave the
    // parameters, mappings, gain and editor state as they were, and nobody is told of a new patch.
    EXPECT_EQ(target.probe().loadCalls, 1);
    EXPECT_EQ(save(*target.instance), before);
    EXPECT_EQ(target.instance->params.normalizedValue(1), normalizedBefore);
    EXPECT_EQ(target.instance->patchLoadCount, 0);
    EXPECT_EQ(target.probe().patchLoadedCount, 0);
}

TEST(StateBlob, GainAndPresetRowAtTheEdgesOfTheirRangesLoad) {
    StateFixture source;
    for (float gain : {kMinOutputGainDb, kMaxOutputGainDb, 0.0f}) {
        // Rows past the factory table are the editor's user presets.
        for (int32_t row : {-1, 0, 3, 4, 1000}) {
            // The gain takes both of its limits and 0, and the rows start at -1 for no preset, so
            // these are the outermost values that must still load.
            source.instance->outputGainDb = gain;
            source.instance->presetRow = row;
            const Blob blob = save(*source.instance);
            StateFixture target(false);
            ASSERT_TRUE(loadState(*target.instance, blob.data(), blob.size())) << gain << " " << row;
            EXPECT_EQ(target.instance->outputGainDb, gain);
            EXPECT_EQ(target.instance->presetRow, row);
        }
    }
}

// The sections of a blob, read one after another as the format lays them
// out; false when they do not end exactly at the end of the blob.
struct BlobFields {
    float gain = 0.0f;
    int32_t presetRow = 0;
    std::vector<uint8_t> extra;
    std::vector<std::pair<uint32_t, uint32_t>> mappings;
    std::vector<unsigned char> editor;
};

bool readFields(const Blob& b, BlobFields& f) {
    // Counted in 64 bits because the entry count can be any 32-bit number, and eight times that
    // would wrap. The first 16 bytes are read unchecked, so the blob must hold at least the
    // header.
    uint64_t pos = 16 + 8 * uint64_t(wordAt(b, 12));
    auto take = [&](uint64_t bytes) {
        const bool fits = pos + bytes <= b.size();
        // The position moves on even when the bytes do not fit, so a caller has to stop at the
        // first false and not use pos after it.
        pos += bytes;
        return fits;
    };
    const uint64_t extraAt = pos + 4;
    // The order matters: the size word is read only after the first take has shown that it lies
    // inside the blob.
    if (!take(4) || !take(wordAt(b, extraAt - 4))) return false;
    f.extra.assign(b.begin() + long(extraAt), b.begin() + long(pos));
    if (!take(8)) return false;
    uint32_t gainBits = wordAt(b, pos - 8);
    std::memcpy(&f.gain, &gainBits, 4);
    const uint64_t count = wordAt(b, pos - 4);
    for (uint64_t k = 0; k < count; ++k, pos += 8) {
        // Tested for each mapping, so a huge count ends at the first one that does not fit instead
        // of running on past the blob.
        if (pos + 8 > b.size()) return false;
        f.mappings.emplace_back(wordAt(b, pos), wordAt(b, pos + 4));
    }
    if (!take(8)) return false;
    f.presetRow = int32_t(wordAt(b, pos - 8));
    const uint64_t editorAt = pos;
    // The editor bytes have to end exactly at the end of the blob; anything left over makes it
    // invalid.
    if (!take(wordAt(b, pos - 4)) || pos != b.size()) return false;
    f.editor.assign(b.begin() + long(editorAt), b.end());
    return true;
}

// Every cut length, every single-byte value and every single-bit change of a
// saved blob: a load either restores a valid state, whole, or fails and
// changes nothing at all.
TEST(StateBlob, EveryCutAndEverySingleByteOrBitChangeLoadsWholeOrChangesNothing) {
    StateFixture source;
    const Blob blob = save(*source.instance);
    ASSERT_EQ(blob.size(), 84u);
    StateFixture target(false);
    // The target differs from the source in value, mapping and gain, so a partly applied load
    // cannot look like the starting state.
    target.instance->setParamFromHost(1, 0.3f);
    target.instance->setCcForParam(2, 9);
    target.instance->outputGainDb = 1.5f;
    const Blob before = save(*target.instance);
    // loads also serves as the expected patchLoadCount, so each successful load has to raise it,
    // including the one that puts the starting state back.
    int loads = 0, refusals = 0;

    // The size is passed apart from the blob so that the cuts can be tried without copying it.
    auto tryLoad = [&](const Blob& candidate, unsigned long size, const std::string& what) {
        SCOPED_TRACE(what);
        const int callsBefore = target.probe().loadCalls;
        if (!loadState(*target.instance, candidate.data(), size)) {
            refusals += 1;
            // The probe accepts what it is given here, so a refusal has to come from the checks on
            // the blob, before the processor is called.
            EXPECT_EQ(target.probe().loadCalls, callsBefore);
            EXPECT_EQ(target.instance->patchLoadCount, loads);
            EXPECT_EQ(save(*target.instance), before);
            return;
        }
        loads += 1;
        PluginInstance& inst = *target.instance;
        for (unsigned i = 0; i < inst.numParams(); ++i) {
            const float v = inst.params.plainValue(i);
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "parameter " << i << " = " << v;
            // The stored normalised value has to match the plain one; loading one without the
            // other would leave the two out of step.
            EXPECT_EQ(inst.params.normalizedValue(i), inst.params.toNormalized(i, v));
            EXPECT_LE(inst.ccForParam(i), 127);
        }
        // Every section of the blob arrived whole.
        BlobFields fields;
        ASSERT_TRUE(readFields(Blob(candidate.begin(), candidate.begin() + long(size)), fields));
        EXPECT_EQ(inst.outputGainDb, fields.gain);
        EXPECT_TRUE(inst.outputGainDb >= kMinOutputGainDb && inst.outputGainDb <= kMaxOutputGainDb);
        EXPECT_EQ(inst.presetRow, fields.presetRow);
        EXPECT_EQ(target.probe().loadedExtra, fields.extra);
        std::vector<unsigned char> editor;
        inst.editorState(editor);
        EXPECT_EQ(editor, fields.editor);
        for (unsigned i = 0; i < inst.numParams(); ++i) {
            if (inst.ccForParam(i) < 0) continue;
            const std::pair<uint32_t, uint32_t> mapping(inst.descriptor->params[i].id, inst.ccForParam(i));
            // Checked in one direction only. A changed byte can turn an id into an unknown one,
            // whose mapping is rightly skipped, but a mapping that is active must be found in the
            // blob.
            EXPECT_NE(std::find(fields.mappings.begin(), fields.mappings.end(), mapping), fields.mappings.end());
        }
        // Back to the starting state for the next candidate.
        ASSERT_TRUE(loadState(inst, before.data(), before.size()));
        loads += 1;
        EXPECT_EQ(save(inst), before);
    };

    // Stops short of the full length, because the whole blob is valid and is loaded at the end of
    // the test.
    for (unsigned long cut = 0; cut < blob.size(); ++cut)
        tryLoad(blob, cut, "cut at " + std::to_string(cut));
    for (size_t pos = 0; pos < blob.size(); ++pos) {
        for (unsigned value = 0; value < 256; ++value) {
            // Writing the same value changes nothing, which leaves 255 candidates for each of the
            // 84 bytes.
            if (value == blob[pos]) continue;
            Blob changed = blob;
            changed[pos] = (unsigned char)value;
            tryLoad(changed, changed.size(), "byte " + std::to_string(pos) + " = " + std::to_string(value));
        }
        for (int bit = 0; bit < 8; ++bit) {
            Blob flipped = blob;
            flipped[pos] ^= (unsigned char)(1u << bit);
            tryLoad(flipped, flipped.size(), "bit " + std::to_string(bit) + " of byte " + std::to_string(pos));
        }
    }
    // The untouched blob restores the saved state exactly.
    ASSERT_TRUE(loadState(*target.instance, blob.data(), blob.size()));
    target.probe().extra = target.probe().loadedExtra;
    EXPECT_EQ(save(*target.instance), blob);
    // Guards against a loadState that accepts everything, which would otherwise never enter the
    // branch for refusals.
    EXPECT_GT(refusals, 0);
}

TEST(StateBlob, SaveFailsWhenTheBufferOrTheProcessorOverflows) {
    StateFixture f;
    Blob blob(stateSize(*f.instance));
    // One byte short is enough to fail, and 0 is returned instead of a shortened blob.
    EXPECT_EQ(saveState(*f.instance, blob.data(), blob.size() - 1), 0u);
    // A processor that claims more than it was offered.
    f.probe().extraOverwrite = blob.size();
    EXPECT_EQ(saveState(*f.instance, blob.data(), blob.size()), 0u);
    // A processor that fills the room meant for the mappings is refused
    // instead of pushing them past the end of the buffer.
    f.probe().extraOverwrite = 0;
    // The extra state becomes 3 + 21 = 24 bytes. It still fits the buffer by itself, but with the
    // gain, the mappings, the row and the editor size behind it the blob would need 44 + 24 + 8 +
    // 16 + 8 = 100 bytes, and there are 84.
    f.probe().extraGrow = 21;
    EXPECT_EQ(saveState(*f.instance, blob.data(), blob.size()), 0u);
}

TEST(StateBlob, EditorStateThatNoLongerFitsIsLeftOut) {
    StateFixture f;
    Blob blob(stateSize(*f.instance));
    // The processor writes 5 bytes more than it announced: the mappings still
    // fit, the editor's 5 bytes no longer do.
    f.probe().extraGrow = 5;
    const unsigned long written = saveState(*f.instance, blob.data(), blob.size());
    ASSERT_EQ(written, blob.size()); // 3 + 5 extra bytes in place of 3 extra and 5 editor bytes
    // The editor size is now the last word and is 0. Leaving the bytes out without clearing the
    // size would make the blob end too early and fail to load.
    EXPECT_EQ(wordAt(blob, written - 4), 0u);
    EXPECT_EQ(wordAt(blob, written - 8), 2u); // presetRow right before
    StateFixture to(false);
    // The shortened blob is still a valid one: the mappings and all 8 extra bytes arrive, and only
    // the editor state is lost.
    ASSERT_TRUE(loadState(*to.instance, blob.data(), written));
    EXPECT_EQ(to.instance->ccForParam(3), 74);
    EXPECT_EQ(to.probe().loadedExtra.size(), 8u);
}

} // namespace
} // namespace zra::test
