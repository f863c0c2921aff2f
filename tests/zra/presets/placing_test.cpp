/*
 * These tests drive a preset library over a real folder and check that inserting, copying and
 * moving presets leaves the index and the files on disk in agreement. A test writes its files
 * first, has configureInstrument index them, then calls insertAt, insertFree or copyPlaced and
 * compares slots, names, metadata, error text and the change counter. Failures and outside
 * interference are injected through the fs->fails hook, which the library's file operations
 * consult. The last test instead checks the state chunk built for a factory program.
 */
#include "library_fixture.h"

#include "zra/core/param_store.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/state_blob.h"
#include "zra/presets/bank_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>

namespace zra::test {
namespace {

using Op = zr::test::FaultyFileSystem::Op;

// A bank "Slots" of eight slots beside free banks.
class SlotTest : public LibraryTest {
protected:
    // The hook hands out the address of the layout member and keeps ownership here; a bank with
    // any other path gets nullptr and so counts as a free bank.
    void SetUp() override {
        LibraryTest::SetUp();
        library.layoutFor = [this](const BankRec& b) { return b.path == "Slots" ? &layout : nullptr; };
    }
    // Writes one file per name, numbered by position, with the name as its content, so that
    // reading a file tells which preset it holds. An empty name still uses up its number: {"a",
    // "", "c"} writes "0 a" and "2 c" and leaves slot 1 free. Files added after this call need a
    // rescan before they can be looked up.
    void fill(std::initializer_list<const char*> names) {
        int slot = 0;
        for (const char* name : names) {
            if (*name) put("Slots/" + std::to_string(slot) + " " + name + ".orvanepreset", name);
            ++slot;
        }
        put("Free/Src.orvanepreset", "src");
        configureInstrument(library);
    }
    // File name of each slot, "-" for a free one.
    std::vector<std::string> slotFiles() const {
        std::vector<std::string> out(8, "-");
        for (int n : library.index.banks[bank("Slots")].presets) {
            const PresetRec& p = library.index.presets[n];
            // The file name is rebuilt from the slot and name in the index, so the content is
            // found only if the index and the disk agree. A preset with a slot outside 0 to 7 is
            // passed over.
            if (p.slot >= 0 && p.slot < 8) out[p.slot] = read("Slots/" + std::to_string(p.slot) + " " + p.name +
                                                             ".orvanepreset");
        }
        return out;
    }
    const BankLayout layout = digitLayout(8);
};

// The new preset takes slot 2, so c to f go from 2-5 to 3-6, and slot 7 stays free.
TEST_F(SlotTest, InsertingACopyPushesTheFollowingSlotsUp) {
    fill({"a", "b", "c", "d", "e", "f"});
    std::string err;
    const std::vector<int> placed = library.insertAt({preset("Free", "Src")}, bank("Slots"), 2, false, err);
    EXPECT_EQ(err, "");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(library.index.presets[placed[0]].slot, 2);
    EXPECT_EQ(slotFiles(), (std::vector<std::string>{"a", "b", "src", "c", "d", "e", "f", "-"}));
    EXPECT_EQ(read("Free/Src.orvanepreset"), "src");  // a copy leaves its source
    // Six presets plus the copy make seven; a file left under a parking name would make eight.
    EXPECT_EQ(listing("Slots").size(), 7u);  // no parked file left
    // Four pushed presets and one copy are reported as a single change.
    EXPECT_EQ(changes, 1);
}

// f goes from slot 5 to slot 1, so b to e move up from 1-4 to 2-5 and fill the slot f gave up.
// Slot 0 and the free slots 6 and 7 are not involved.
TEST_F(SlotTest, MovingWithinTheBankShiftsOnlyWhatLiesBetween) {
    fill({"a", "b", "c", "d", "e", "f"});
    // Set before the move, to show that metadata follows the preset when its file gets a new name.
    library.index.setField(preset("Slots", "f"), "author", "Ann");
    std::string err;
    const std::vector<int> placed = library.insertAt({preset("Slots", "f")}, bank("Slots"), 1, true, err);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(slotFiles(), (std::vector<std::string>{"a", "f", "b", "c", "d", "e", "-", "-"}));
    EXPECT_EQ(library.index.presets[placed[0]].meta.fields.at("author"), "Ann");
    // Moving it to where it already is does nothing.
    const int before = changes;
    // The index returned by the first move can be used again because nothing has changed the
    // library since. An empty result here means there was nothing to do.
    EXPECT_TRUE(library.insertAt({placed[0]}, bank("Slots"), 1, true, err).empty());
    EXPECT_EQ(changes, before);
}

TEST_F(SlotTest, AMoveThatFailsPartWayLosesNoPreset) {
    fill({"a", "b", "c", "d", "e", "f"});
    // b starts as "1 b", so "2 b" can only be the name it is to receive. The failure therefore
    // hits b's last step, out of its parking name, while the other renames go through.
    fs->fails = [](Op op, std::string_view path) { return op == Op::Rename && path.ends_with("/2 b.orvanepreset"); };
    std::string err;
    library.insertAt({preset("Slots", "f")}, bank("Slots"), 1, true, err);
    fs->fails = nullptr;
    EXPECT_EQ(err, "could not write " + folder + "/Slots/2 b.orvanepreset");
    // b stays under its parking name, still a preset of the bank.
    std::vector<std::string> contents;
    for (const std::string& name : listing("Slots"))
        contents.push_back(read("Slots/" + name));
    // Sorted because only the set of contents matters: each of the six must be there exactly once,
    // neither lost nor doubled, whatever name it ended up under.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    const std::vector<std::string> names = namesIn("Slots");
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with(".pm-move-"); }),
              1);
}

// With all eight slots taken there is no free one to absorb the push, so the call must refuse
// before it moves a single file.
TEST_F(SlotTest, AFullBankChangesNothing) {
    fill({"a", "b", "c", "d", "e", "f", "g", "h"});
    std::string err;
    EXPECT_TRUE(library.insertAt({preset("Free", "Src")}, bank("Slots"), 0, false, err).empty());
    EXPECT_EQ(err, "the bank is full");
    EXPECT_EQ(slotFiles(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(changes, 0);
}

TEST_F(SlotTest, CopyPlacedCountsWhatDidNotFit) {
    fill({"a", "b", "c", "d", "e", "f", "", "h"});
    put("Free/Two.orvanepreset", "two");
    put("Free/Three.orvanepreset", "three");
    // Two and Three were written after fill had indexed the folder, so the lookups below would
    // miss them without this.
    library.rescan();
    std::string err;
    const std::vector<int> placed = library.copyPlaced(
        {preset("Free", "Src"), preset("Free", "Two"), preset("Free", "Three")}, nullptr, bank("Slots"), -1, false,
        false, err);
    // A result and an error can come together: the first preset of the list takes slot 6, the only
    // free one, and the other two are counted in the message.
    EXPECT_EQ(placed.size(), 1u);
    EXPECT_EQ(err, "2 presets did not fit");
    EXPECT_EQ(slotFiles()[6], "src");
}

TEST_F(LibraryTest, CopyPlacedIntoAFreeBankNumbersTakenNames) {
    put("Pads/Bass.orvanepreset", "pads bass");
    put("Leads/Bass.orvanepreset", "leads bass");
    configureInstrument(library);
    // The order field belongs to the place in Leads; author belongs to the preset. Only the second
    // may reach the copy.
    library.index.setField(preset("Leads", "Bass"), "order", "3");
    library.index.setField(preset("Leads", "Bass"), "author", "Ann");
    std::string err;
    const std::vector<int> placed =
        library.copyPlaced({preset("Leads", "Bass")}, nullptr, bank("Pads"), -1, false, false, err);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(library.index.presets[placed[0]].path, folder + "/Pads/Bass (2).orvanepreset");
    // A copy keeps its fields but not its place in the old bank.
    EXPECT_EQ(library.index.presets[placed[0]].meta.fields, (std::map<std::string, std::string>{{"author", "Ann"}}));
    const int before = changes;
    // The fifth argument asks for a move. Moving a preset into the bank it is already in changes
    // nothing, where a copy would have made another numbered file.
    EXPECT_TRUE(library.copyPlaced({preset("Pads", "Bass")}, nullptr, bank("Pads"), -1, true, false, err).empty());
    EXPECT_EQ(changes, before);

    // Bass and Bass (2) are taken by now, so the failed write is aimed at Bass (3). The listing
    // below shows that no partial file stays behind.
    fs->fails = [](Op op, std::string_view) { return op == Op::Write; };
    EXPECT_TRUE(library.copyPlaced({preset("Leads", "Bass")}, nullptr, bank("Pads"), -1, false, false, err).empty());
    fs->fails = nullptr;
    EXPECT_EQ(err, "could not write " + folder + "/Pads/Bass (3).orvanepreset: No space left on device");
    EXPECT_EQ(listing("Pads"), (std::vector<std::string>{"Bass (2).orvanepreset", "Bass.orvanepreset"}));
}

// Another program takes the name a copy or an import planned just before
// the file is written: its file stays as it is, ours takes the next number
// and the metadata follows ours.
TEST_F(LibraryTest, ANameTakenAfterItWasPlannedMovesOnAndLeavesTheOtherFile) {
    const std::string ours = presetBytes(1);
    put("Leads/Bass.orvanepreset", ours);
    std::vector<uint8_t> bankFile;
    appendBankHeader(bankFile, {"", "x", 1});
    // The entry carries the same bytes and author as the preset in Leads, so both cases can share
    // one set of expectations.
    appendBankEntry(bankFile, {-1, "Bass", metaText("[p]\nauthor=Ann\n"), std::vector<uint8_t>(ours.begin(), ours.end())});
    // Placed beside the preset folder, not in it, so that its preset arrives only through the
    // import.
    put("../Imp.orvanebank", std::string(bankFile.begin(), bankFile.end()));
    configureInstrument(library);
    library.index.setField(preset("Leads", "Bass"), "author", "Ann");
    struct Case {
        const char* what;
        std::string bank;
        std::function<void(std::string& err)> run;
    };
    const Case cases[] = {
        {"a copy", "Pads",
         [&](std::string& err) {
             std::filesystem::create_directories(folder + "/Pads");
             // The new folder has to be indexed before bank("Pads") can find it.
             library.rescan();
             library.copyPlaced({preset("Leads", "Bass")}, nullptr, bank("Pads"), -1, false, false, err);
         }},
        {"an import", "Imp", [&](std::string& err) { library.importBankFile(folder + "/../Imp.orvanebank", err); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string planned = folder + "/" + c.bank + "/Bass.orvanepreset";
        // Here the hook is used for its timing, not to fail anything: it creates the other
        // program's file when the planned name is about to be written, then returns false so that
        // the operation goes on. The exists check keeps it from writing a second time, and
        // std::ofstream goes round fs, so the hook does not call itself.
        fs->fails = [&](Op op, std::string_view path) {
            if (op == Op::Write && path == planned && !std::filesystem::exists(planned))
                std::ofstream(planned, std::ios::binary) << "theirs";
            return false;
        };
        std::string err;
        c.run(err);
        fs->fails = nullptr;
        EXPECT_EQ(err, "");
        EXPECT_EQ(read(c.bank + "/Bass.orvanepreset"), "theirs");
        EXPECT_EQ(read(c.bank + "/Bass (2).orvanepreset"), ours);
        // Both lookups must succeed: the index has to know the other program's file as well as
        // ours.
        const int theirs = preset(c.bank, "Bass"), copy = preset(c.bank, "Bass (2)");
        ASSERT_GE(theirs, 0);
        ASSERT_GE(copy, 0);
        EXPECT_EQ(library.index.presets[size_t(copy)].meta.fields.at("author"), "Ann");
        EXPECT_TRUE(library.index.presets[size_t(theirs)].meta.empty());
        // A section under the planned name would give our author to their file. The closing
        // bracket keeps the section for Bass (2) from matching.
        EXPECT_EQ(read(".library").find("[" + c.bank + "/Bass.orvanepreset]"), std::string::npos);
    }
}

// Placing within a free bank changes order fields and leaves the file names alone; only a preset
// from another bank has its file moved.
TEST_F(LibraryTest, InsertFreeRewritesOnlyTheOrderFields) {
    for (const char* name : {"A", "B", "C", "D"})
        put(std::string("Pads/") + name + ".orvanepreset", name);
    put("Leads/E.orvanepreset", "E");
    configureInstrument(library);
    std::string err;
    std::vector<int> placed = library.insertFree({preset("Pads", "C"), preset("Pads", "D")}, bank("Pads"), 0, true, err);
    EXPECT_EQ(placed.size(), 2u);
    EXPECT_EQ(namesIn("Pads"), (std::vector<std::string>{"C", "D", "A", "B"}));
    // Order counts from 0, so the last of C, D, A, B has 3.
    EXPECT_EQ(library.index.presets[preset("Pads", "B")].meta.fields.at("order"), "3");
    EXPECT_EQ(listing("Pads").size(), 4u);
    placed = library.insertFree({preset("Leads", "E")}, bank("Pads"), 1, true, err);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(namesIn("Pads"), (std::vector<std::string>{"C", "E", "D", "A", "B"}));
    EXPECT_FALSE(exists("Leads/E.orvanepreset"));
    EXPECT_EQ(read("Pads/E.orvanepreset"), "E");
    // Read from the file and not the index, to show that the new order has been written out when
    // the call returns.
    EXPECT_NE(read(".library").find("[Pads/E.orvanepreset]\norder=1\n"), std::string::npos);
}

TEST_F(LibraryTest, PlacingRefusesReadOnlyAndMissingBanks) {
    put("Pads/A.orvanepreset", "a");
    configureInstrument(library);
    struct Case {
        int bank;
        const char* err;
    };
    for (const Case& c : {Case{0, "the factory banks are read-only"}, Case{42, "no bank"}, Case{-1, "no bank"}}) {
        // One string per call, so that a message left by one cannot pass for another's.
        std::string err1, err2, err3;
        EXPECT_TRUE(library.insertAt({preset("Pads", "A")}, c.bank, 0, false, err1).empty());
        EXPECT_TRUE(library.insertFree({preset("Pads", "A")}, c.bank, 0, false, err2).empty());
        EXPECT_TRUE(library.copyPlaced({preset("Pads", "A")}, nullptr, c.bank, 0, false, false, err3).empty());
        EXPECT_EQ(err1, c.err);
        EXPECT_EQ(err2, c.err);
        EXPECT_EQ(err3, c.err);
    }
}

// A move into another bank is told to the library's owner as a rename is,
// old path and new, before the change, so that a loaded preset follows its
// file: into a free bank, into a slotted one (where the presets it pushes
// on move too, through their parking names), and into a free bank's order.
TEST_F(SlotTest, AMoveIntoAnotherBankTellsTheOldAndTheNewPaths) {
    using Moves = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* how;
        std::function<std::vector<int>(std::string& err)> move;
        Moves moves; // below the preset folder
    };
    const Case cases[] = {
        {"into a free bank",
         [&](std::string& err) {
             return library.copyPlaced({preset("Free", "Src")}, nullptr, bank("Pads"), -1, true, false, err);
         },
         {{"Free/Src.orvanepreset", "Pads/Src.orvanepreset"}}},
        {"into a slot",
         [&](std::string& err) { return library.insertAt({preset("Free", "Src")}, bank("Slots"), 0, true, err); },
         {{"Free/Src.orvanepreset", "Slots/0 Src.orvanepreset"},
          {"Slots/0 a.orvanepreset", "Slots/1 a.orvanepreset"},
          {"Slots/1 b.orvanepreset", "Slots/2 b.orvanepreset"}}},
        {"into a free bank's order",
         [&](std::string& err) { return library.insertFree({preset("Free", "Src")}, bank("Pads"), 0, true, err); },
         {{"Free/Src.orvanepreset", "Pads/Src.orvanepreset"}}},
    };
    // Compared in order: the moved preset comes first, then the pushed ones by slot, each with its
    // final path and never a parking name.
    Moves told;
    // Starts at -1, a value the counter does not have, so a case in which nothing is told fails
    // too.
    int changesWhenTold = -1;
    library.onMoved = [&](const std::string& from, const std::string& to) {
        told.emplace_back(from.substr(folder.size() + 1), to.substr(folder.size() + 1));
        changesWhenTold = changes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from an empty folder. Other is written so that Pads exists as a bank,
        // and fill indexes everything again.
        std::filesystem::remove_all(folder);
        put("Pads/Other.orvanepreset", "other");
        fill({"a", "b"});
        told.clear();
        // Taken after the setup, so that only the move itself can raise the counter.
        const int before = changes;
        std::string err;
        EXPECT_EQ(c.move(err).size(), 1u) << err;
        EXPECT_EQ(told, c.moves);
        EXPECT_EQ(changesWhenTold, before) << "told before the change";
        EXPECT_EQ(read(c.moves.front().second), "src");
    }
    // A copy moves nothing.
    told.clear();
    std::string err;
    // Relies on the last case having left Src in Pads.
    library.copyPlaced({preset("Pads", "Src")}, nullptr, bank("Free"), -1, false, false, err);
    EXPECT_TRUE(told.empty());
}

// A preset whose file became something else after the scan (another
// program's doing) is not copied, and what could block or never end is not
// opened; one that is no file any more is said to be gone, as a rename or
// a delete of it says.
TEST_F(LibraryTest, ACopyOfAFileThatIsNoLongerAPresetIsRefusedUnopened) {
    const std::string path = folder + "/Pads/A.orvanepreset";
    for (Stranger stranger : {Stranger::Fifo, Stranger::DeviceLink, Stranger::Huge}) {
        SCOPED_TRACE(int(stranger));
        std::filesystem::remove_all(folder);
        put("Pads/A.orvanepreset", stateBlob());
        put("Keys/K.orvanepreset", stateBlob());
        configureInstrument(library);
        // Looked up while the file is still a preset. It is replaced below without a rescan, so
        // the index entry is out of date when the copy starts.
        const int a = preset("Pads", "A");
        ASSERT_GE(a, 0);
        std::filesystem::remove(path);
        putStranger("Pads/A.orvanepreset", stranger);
        bool opened = false;
        // Returning true makes the open fail, so a library that did try to open a FIFO would fail
        // the test instead of hanging it.
        fs->fails = [&](Op op, std::string_view p) {
            if (op != Op::OpenRead || p != path) return false;
            opened = true;
            return true;
        };
        std::string err;
        EXPECT_TRUE(library.copyPlaced({a}, nullptr, bank("Keys"), -1, false, false, err).empty());
        fs->fails = nullptr;
        // The huge file is still a regular file, so the copy is reported as failed; the other two
        // no longer count as a file and are reported as gone.
        EXPECT_EQ(err, stranger == Stranger::Huge ? "could not write " + folder + "/Keys/A.orvanepreset"
                                                  : std::string("A is no longer there"));
        EXPECT_FALSE(opened);
        EXPECT_FALSE(exists("Keys/A.orvanepreset"));
    }
}

// Finds a parameter's value by id. The entry count is at byte 12 and entries of 8 bytes, id then
// float, start at 16, so entry 2 has its id at 32 and its value at 36. The blob must be complete,
// 16 bytes plus 8 per entry.
float paramInBlob(const std::vector<uint8_t>& blob, uint32_t id) {
    uint32_t count = 0;
    std::memcpy(&count, blob.data() + 12, 4);
    for (uint32_t e = 0; e < count; ++e) {
        uint32_t entryId = 0;
        float value = 0;
        std::memcpy(&entryId, blob.data() + 16 + 8 * e, 4);
        std::memcpy(&value, blob.data() + 20 + 8 * e, 4);
        if (entryId == id) return value;
    }
    // Returned for an id that is absent; far from any expected value, so the comparison fails
    // visibly.
    return -1e9f;
}

TEST_F(LibraryTest, FactoryChunkIsTheCurrentStateWithTheProgramsValues) {
    configureInstrument(library);
    const PluginDescriptor& d = pluginDescriptor();
    // Power and Oversample keep what the instance has now.
    instance->setParamFromHost(41, 0.0f);
    instance->setParamFromHost(42, 1.0f);
    const int program = 3;
    std::vector<uint8_t> chunk;
    ASSERT_TRUE(library.defaultFactoryChunk(program, chunk));
    for (int j = 0; j < d.numParams; ++j) {
        if (d.params[j].flags & ParamDef::kNotSaved) continue;
        SCOPED_TRACE(d.params[j].name);
        // Values are indexed by position j, while the blob is searched by the parameter's id.
        const float expected = j == 41 || j == 42 ? instance->params.plainValue(j) : d.presets[program].values[j];
        EXPECT_FLOAT_EQ(paramInBlob(chunk, d.params[j].id), expected);
    }
    // Loaded only after the loop, because the expected values of 41 and 42 are read from the live
    // instance.
    EXPECT_TRUE(loadState(*instance, chunk.data(), chunk.size()));
    // Valid programs run from 0 to numPresets - 1; these two calls sit just outside either end.
    EXPECT_FALSE(library.defaultFactoryChunk(-1, chunk));
    EXPECT_FALSE(library.defaultFactoryChunk(d.numPresets, chunk));
}

} // namespace
} // namespace zra::test
