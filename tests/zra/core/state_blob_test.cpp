#include "engine/orvane_dsp.h"
#include "test_plugin.h"
#include "zra/core/state_blob.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace zra::test {
namespace {

using Blob = std::vector<unsigned char>;

Blob save(PluginInstance& p) {
    Blob blob(stateSize(p));
    blob.resize(saveState(p, blob.data(), blob.size()));
    return blob;
}

uint32_t wordAt(const Blob& b, size_t offset) {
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
    std::unique_ptr<PluginInstance> instance;
    explicit StateFixture(bool change = true) {
        plugin.params[2].flags |= ParamDef::kNotSaved;
        instance = plugin.makeInstance(false);
        if (!change) return;
        instance->setParamFromHost(0, 0.125f);
        instance->setParamFromHost(1, 0.875f);
        instance->setParamFromHost(2, 0.0625f);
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
    std::memcpy(&gain, blob.data() + 47, 4);
    EXPECT_EQ(gain, -4.5f);
    EXPECT_EQ(wordAt(blob, 51), 2u);
    EXPECT_EQ(wordAt(blob, 55), 10u); // mappings in parameter order
    EXPECT_EQ(wordAt(blob, 59), 1u);
    EXPECT_EQ(wordAt(blob, 63), 13u);
    EXPECT_EQ(wordAt(blob, 67), 74u);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateFixture target;
        target.instance->setParamFromHost(1, 0.3f);
        const Blob before = save(*target.instance);
        Blob bad = good;
        c.damage(bad);
        EXPECT_FALSE(loadState(*target.instance, bad.data(), bad.size()));
        EXPECT_EQ(save(*target.instance), before);
        EXPECT_EQ(target.probe().loadCalls, 0);
        EXPECT_EQ(target.instance->patchLoadCount, 0);
    }
    StateFixture target;
    EXPECT_FALSE(loadState(*target.instance, nullptr, 100));
}

TEST(StateBlob, BlobEndingAfterTheExtraStateKeepsGainAndMappings) {
    StateFixture source;
    Blob blob = save(*source.instance);
    blob.resize(47); // magic .. extra state
    StateFixture target(false);
    target.instance->outputGainDb = 2.0f;
    target.instance->setCcForParam(1, 20);
    target.instance->presetRow = 3;
    const unsigned char editor[] = {7};
    target.instance->setEditorState(editor, 1);
    ASSERT_TRUE(loadState(*target.instance, blob.data(), blob.size()));
    EXPECT_EQ(target.instance->outputGainDb, 2.0f);
    EXPECT_EQ(target.instance->ccForParam(1), 20);
    EXPECT_EQ(target.instance->presetRow, -1);
    EXPECT_EQ(target.instance->editorStateSize(), 0u);
    EXPECT_EQ(target.instance->params.plainValue(1), 0.875f);
}

TEST(StateBlob, MappingEntriesBeyondTheEndAreIgnored) {
    StateFixture source;
    Blob blob = save(*source.instance);
    blob.resize(63); // the first mapping whole, the second cut
    StateFixture target(false);
    target.instance->setCcForParam(1, 20);
    ASSERT_TRUE(loadState(*target.instance, blob.data(), blob.size()));
    EXPECT_EQ(target.instance->ccForParam(0), 1);
    EXPECT_EQ(target.instance->ccForParam(1), -1); // mappings were replaced
    EXPECT_EQ(target.instance->ccForParam(3), -1);
    EXPECT_EQ(target.instance->presetRow, -1);
}

TEST(StateBlob, UnknownIdsAndLockedParametersAreSkipped) {
    StateFixture source;
    Blob blob = save(*source.instance);
    putWord(blob, 16, 999); // parameter id 10 becomes unknown
    StateFixture target(false);
    target.instance->setParamLocked(1, true);
    ASSERT_TRUE(loadState(*target.instance, blob.data(), blob.size()));
    EXPECT_EQ(target.instance->params.plainValue(0), 0.5f);
    EXPECT_EQ(target.instance->params.plainValue(1), 0.5f);
    EXPECT_EQ(target.instance->ccForParam(3), 74);
}

TEST(StateBlob, ProcessorAnswerBecomesTheResult) {
    StateFixture source;
    const Blob blob = save(*source.instance);
    StateFixture target(false);
    target.probe().loadResult = false;
    EXPECT_FALSE(loadState(*target.instance, blob.data(), blob.size()));
    EXPECT_EQ(target.instance->params.plainValue(0), 0.125f); // what could be read stays applied
    EXPECT_EQ(target.instance->presetRow, 2);
}

TEST(StateBlob, SaveFailsWhenTheBufferOrTheProcessorOverflows) {
    StateFixture f;
    Blob blob(stateSize(*f.instance));
    EXPECT_EQ(saveState(*f.instance, blob.data(), blob.size() - 1), 0u);
    // A processor that claims more than it was offered.
    f.probe().extraOverwrite = blob.size();
    EXPECT_EQ(saveState(*f.instance, blob.data(), blob.size()), 0u);
    // A processor that fills the room meant for the mappings is refused
    // instead of pushing them past the end of the buffer.
    f.probe().extraOverwrite = 0;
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
    EXPECT_EQ(wordAt(blob, written - 4), 0u);
    EXPECT_EQ(wordAt(blob, written - 8), 2u); // presetRow right before
    StateFixture to(false);
    ASSERT_TRUE(loadState(*to.instance, blob.data(), written));
    EXPECT_EQ(to.instance->ccForParam(3), 74);
    EXPECT_EQ(to.probe().loadedExtra.size(), 8u);
}

} // namespace
} // namespace zra::test
