/*
 * Saves, renames and deletes presets through the fixture's library in a real folder, then checks
 * the returned index or count, the error text, the files and the `.library` metadata file. Files
 * put before `configureInstrument` are in the index once it returns; one added later needs a
 * `rescan`. The counter `changes` must stay at 0 when a call is refused and go up by one when it
 * altered the disk. Disk faults come from the `fs->fails` hook, which is set back to null once the
 * failing call has returned.
 */
#include "library_fixture.h"

#include "zra/core/patch_file.h"
#include "zra/core/state_blob.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

using Op = zr::test::FaultyFileSystem::Op;

// A refused save returns -1, gives its reason in `err` and leaves both the file and `changes` as
// they were. Names are cleaned before they are compared, so " Warm " meets the existing Warm and
// is occupied, while "/:*?" has nothing left to serve as a name.
TEST_F(LibraryTest, SaveRefusesWithItsMessages) {
    put("Pads/Warm.orvanepreset", "old");
    configureInstrument(library);
    struct Case {
        const char* what;
        int bank;
        const char* name;
        const char* err;
    };
    const Case cases[] = {
        {"no bank", 99, "x", "no bank"},
        {"negative bank", -1, "x", "no bank"},
        {"factory", 0, "x", "the factory banks are read-only"},
        {"spaces only", 1, "   ", "a preset needs a name"},
        {"unsafe only", 1, "/:*?", "a preset needs a name"},
        {"taken", 1, " Warm ", "occupied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 1 in the table means the Pads bank, whose index is looked up after the scan; 99, -1
        // and 0 are passed on as they are.
        const int b = c.bank == 1 ? bank("Pads") : c.bank;
        std::string err;
        EXPECT_EQ(library.saveInstance(b, -1, c.name, false, err), -1);
        EXPECT_EQ(err, c.err);
    }
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), "old");
    EXPECT_EQ(changes, 0);
    // Only the folder is set here, without `configureInstrument`. The save returns -1 with no
    // message, so callers must test the result and not take an empty `err` for success.
    PresetLibrary noInstance;
    noInstance.config.folder = folder;
    std::string err;
    EXPECT_EQ(noInstance.saveInstance(0, -1, "x", false, err), -1);
    EXPECT_EQ(err, "");
}

TEST_F(LibraryTest, SavedPresetHoldsTheStateAndOverwriteKeepsMetadata) {
    put("Pads/Warm.orvanepreset", "old");
    configureInstrument(library);
    // The test never calls `writeMeta` itself, so the `.library` check at the end relies on the
    // saves to write these two fields out.
    library.index.setField(preset("Pads", "Warm"), "author", "Ann");
    library.index.setField(preset("Pads", "Warm"), "favorite", "1");
    std::string err;
    const int made = library.saveInstance(bank("User"), -1, "My: Lead", false, err);
    ASSERT_GE(made, 0) << err;
    // The colon turns into a blank next to the one already there, hence two blanks in the file
    // name.
    EXPECT_EQ(library.index.presets[made].path, folder + "/My  Lead.orvanepreset");
    EXPECT_EQ(read("My  Lead.orvanepreset"), stateBlob());
    EXPECT_EQ(changes, 1);
    // The preset file loads back through the state reader.
    std::vector<unsigned char> blob;
    ASSERT_TRUE(loadBlobFile(library.index.presets[made].path, blob));
    EXPECT_TRUE(loadState(*instance, blob.data(), blob.size()));

    // With overwrite set, the sound is replaced but the preset keeps its author and favorite mark.
    // The index returned by the save is used from here on, not one looked up earlier.
    const int replaced = library.saveInstance(bank("Pads"), -1, "Warm", true, err);
    ASSERT_GE(replaced, 0) << err;
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), stateBlob());
    EXPECT_EQ(library.index.presets[replaced].meta.fields.at("author"), "Ann");
    EXPECT_TRUE(library.isFavorite(replaced));
    EXPECT_NE(read(".library").find("[Pads/Warm.orvanepreset]\nauthor=Ann\nfavorite=1\n"), std::string::npos);
}

TEST_F(LibraryTest, AFailedSaveLeavesFilesAndIndexAsTheyWere) {
    put("Pads/Warm.orvanepreset", "old");
    configureInstrument(library);
    library.index.setField(preset("Pads", "Warm"), "author", "Ann");
    const size_t presets = library.index.presets.size();
    // Every write fails while this is set, whatever the path, so the overwrite breaks off before
    // the old file may be touched.
    fs->fails = [](Op op, std::string_view) { return op == Op::Write; };
    std::string err;
    EXPECT_EQ(library.saveInstance(bank("Pads"), -1, "Warm", true, err), -1);
    fs->fails = nullptr;
    EXPECT_EQ(err, "could not write " + folder + "/Pads/Warm.orvanepreset: No space left on device");
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), "old");
    // The full listing also shows that the save leaves no half-written file of its own beside the
    // old preset.
    EXPECT_EQ(listing("Pads"), std::vector<std::string>{"Warm.orvanepreset"});
    EXPECT_EQ(library.index.presets.size(), presets);
    EXPECT_EQ(changes, 0);
}

// Names as long as a file name can take are saved (the save's own file
// takes a shorter name); a longer one says why it is refused. What a name
// cannot begin with goes, blanks and all.
TEST_F(LibraryTest, ANameSavesAsLongAsTheFileNameFitsAndLosesOnlyWhatItCannotBeginWith) {
    configureInstrument(library);
    struct Case {
        const char* what;
        std::string name;
        std::string file;  // empty: refused
    };
    // The extension takes 13 bytes, so 242 + 13 = 255 just fits the usual limit for a file name,
    // and 243 + 13 = 256 does not. In " . . y" dots and blanks alternate, so both kinds have to be
    // dropped until the first other character.
    const Case cases[] = {
        {"230 bytes", std::string(230, 'a'), std::string(230, 'a')},
        {"242 bytes, the longest that fits", std::string(242, 'b'), std::string(242, 'b')},
        {"243 bytes", std::string(243, 'c'), ""},
        {"a path up a folder", "../x", "x"},
        {"dots and blanks", " . . y", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        const int made = library.saveInstance(bank("User"), -1, c.name, false, err);
        if (c.file.empty()) {
            EXPECT_EQ(made, -1);
            EXPECT_EQ(err, "could not write " + folder + "/" + c.name + ".orvanepreset: File name too long");
            // A refused save returned -1, which must not be used as an index below.
            continue;
        }
        ASSERT_GE(made, 0) << err;
        EXPECT_EQ(library.index.presets[size_t(made)].path, folder + "/" + c.file + ".orvanepreset");
        EXPECT_EQ(read(c.file + ".orvanepreset"), stateBlob());
    }
}

// A file that another program named with a carriage return keeps its
// metadata across a write and a new start.
TEST_F(LibraryTest, ACarriageReturnInAFileNameKeepsItsMetadata) {
    // The path becomes a section header in the line-based `.library` file, so the carriage return
    // has to survive both writing and reading for the section to match its file again.
    put("Pads/two\rlines.orvanepreset", "x");
    configureInstrument(library);
    const int n = preset("Pads", "two\rlines");
    ASSERT_GE(n, 0);
    library.index.setField(n, "favorite", "1");
    ASSERT_TRUE(library.writeMeta());
    // A second library on the same folder plays the new start: it can know the favorite only from
    // what `writeMeta` left on disk.
    PresetLibrary again;
    configureInstrument(again);
    const int found = presetNamed(again, "two\rlines");
    ASSERT_GE(found, 0);
    EXPECT_TRUE(again.isFavorite(found));
    EXPECT_EQ(again.metaProblem(), "");
}

// The layout has four slots, 0 to 3. Files hold 0, 1 and 3, so the first save with slot -1 gets 2.
// The file numbered 7 lies outside the layout, and the next save finds the bank full.
TEST_F(LibraryTest, SavingIntoASlottedBankPicksTheFirstFreeSlot) {
    const BankLayout layout = digitLayout(4);
    library.layoutFor = [&](const BankRec& b) { return b.path == "Slots" ? &layout : nullptr; };
    for (const char* rel : {"Slots/0 a.orvanepreset", "Slots/1 b.orvanepreset", "Slots/3 d.orvanepreset",
                            "Slots/7 far.orvanepreset"})
        put(rel, "x");
    configureInstrument(library);
    std::string err;
    // An empty name is accepted here, unlike in a plain bank, because the slot number already
    // gives the file a name: "2 .orvanepreset".
    const int made = library.saveInstance(bank("Slots"), -1, "", false, err);
    ASSERT_GE(made, 0) << err;
    EXPECT_EQ(library.index.presets[made].slot, 2);
    EXPECT_EQ(library.index.presets[made].path, folder + "/Slots/2 .orvanepreset");
    EXPECT_EQ(library.saveInstance(bank("Slots"), -1, "e", false, err), -1);
    EXPECT_EQ(err, "the bank is full");
    err.clear();
    // The slot decides, not the name: "new" differs from "b", yet slot 1 is occupied unless
    // overwrite is set.
    EXPECT_EQ(library.saveInstance(bank("Slots"), 1, "new", false, err), -1);
    EXPECT_EQ(err, "occupied");
    err.clear();
    // Replacing a slot whose file has another stem: the new file is written
    // and the old one goes, its metadata carried over.
    library.index.setField(preset("Slots", "b"), "author", "Ann");
    const int replaced = library.saveInstance(bank("Slots"), 1, "new", true, err);
    ASSERT_GE(replaced, 0) << err;
    EXPECT_FALSE(exists("Slots/1 b.orvanepreset"));
    EXPECT_EQ(library.index.presets[replaced].meta.fields.at("author"), "Ann");
}

TEST_F(LibraryTest, RenameMovesTheFileAndItsMetadata) {
    put("Pads/Warm.orvanepreset", "w");
    put("Pads/Cold.orvanepreset", "c");
    // This section names a file that does not exist, and it must still be there after the rename
    // rewrites `.library`.
    put(".library", metaText("[Gone.orvanepreset]\nauthor=Bo\n"));
    configureInstrument(library);
    const int warm = preset("Pads", "Warm");
    library.index.setField(warm, "favorite", "1");
    library.index.setTag(warm, 2, true);
    struct Case {
        const char* what;
        int n;
        const char* name;
        bool ok;
        const char* err;
    };
    const Case cases[] = {
        {"factory program", 0, "x", false, "the factory banks are read-only"},
        {"empty", warm, " . ", false, "a preset needs a name"},
        {"taken", warm, "Cold", false, "a preset of that name is there already"},
        {"same after cleaning", warm, " Warm ", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        // Starting from -2, which is no index in the table, shows that `rename` sets `now` even
        // when it refuses: the preset keeps its index.
        int now = -2;
        EXPECT_EQ(library.rename(c.n, c.name, err, &now), c.ok);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(now, c.n);
    }
    EXPECT_EQ(changes, 0);  // none of these touched the disk

    std::string err;
    int now = -1;
    ASSERT_TRUE(library.rename(warm, "Hot", err, &now));
    EXPECT_EQ(library.index.presets[now].name, "Hot");
    EXPECT_TRUE(library.isFavorite(now));
    EXPECT_EQ(library.index.presets[now].meta.tags, std::vector<uint16_t>{2});
    EXPECT_EQ(read("Pads/Hot.orvanepreset"), "w");
    EXPECT_EQ(listing("Pads"), (std::vector<std::string>{"Cold.orvanepreset", "Hot.orvanepreset"}));
    EXPECT_EQ(read(".library").find("[Pads/Warm"), std::string::npos);
    // Metadata of a preset that is not there is kept across the rename.
    EXPECT_NE(read(".library").find("[Gone.orvanepreset]\nauthor=Bo\n"), std::string::npos);
    EXPECT_EQ(changes, 1);

    // Only renames of preset files fail, so a rename of any other file, such as `.library`, would
    // still go through.
    fs->fails = [](Op op, std::string_view path) { return op == Op::Rename && path.ends_with(".orvanepreset"); };
    EXPECT_FALSE(library.rename(now, "Warm", err, nullptr));
    fs->fails = nullptr;
    EXPECT_EQ(err, "could not rename");
    EXPECT_EQ(read("Pads/Hot.orvanepreset"), "w");
}

TEST_F(LibraryTest, RemoveDeletesUserPresetsAndTheirMetadata) {
    put("Pads/A.orvanepreset", "a");
    put("Pads/B.orvanepreset", "b");
    put("Pads/C.orvanepreset", "c");
    configureInstrument(library);
    for (const char* name : {"A", "B", "C"})
        library.index.setField(preset("Pads", name), "author", name);
    ASSERT_TRUE(library.writeMeta());
    // The result counts deleted files. Factory programs are passed over without an error, and a
    // call that deletes nothing reports no change.
    EXPECT_EQ(library.remove({0, 1}), 0);  // factory programs only
    EXPECT_EQ(changes, 0);

    fs->fails = [](Op op, std::string_view path) { return op == Op::DeleteFile && path.ends_with("/B.orvanepreset"); };
    // One file goes, one fails and one is a factory program, so the count is 1. The failure on B
    // does not undo the deletion of A, and the whole call reports a single change.
    EXPECT_EQ(library.remove({preset("Pads", "A"), preset("Pads", "B"), 0}), 1);
    fs->fails = nullptr;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(listing("Pads"), (std::vector<std::string>{"B.orvanepreset", "C.orvanepreset"}));
    const std::string meta = read(".library");
    EXPECT_EQ(meta.find("[Pads/A.orvanepreset]"), std::string::npos);
    // B's file is still there, so its metadata has to stay as well; only A's section goes.
    EXPECT_NE(meta.find("[Pads/B.orvanepreset]\nauthor=B"), std::string::npos);
}

TEST_F(LibraryTest, PendingMetadataWaitsForItsFile) {
    configureInstrument(library);
    PresetMeta meta;
    meta.fields["author"] = "Ann";
    // The file does not exist yet, so there is no index to return and the result is -1. The
    // metadata is still written to `.library` and waits in `index.pending`.
    EXPECT_EQ(library.finishWrite(folder + "/Later.orvanepreset", &meta), -1);
    EXPECT_NE(read(".library").find("[Later.orvanepreset]\nauthor=Ann\n"), std::string::npos);
    put("Later.orvanepreset", "x");
    // The rescan finds the file, hands it the waiting author and empties the pending list.
    library.rescan();
    EXPECT_EQ(library.index.presets[preset("User", "Later")].meta.fields.at("author"), "Ann");
    EXPECT_TRUE(library.index.pending.empty());
}

} // namespace
} // namespace zra::test
