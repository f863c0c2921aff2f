/*
 * Makes, copies, renames and deletes banks in a real preset folder, then checks the library's
 * index, the files on disk and the metadata in .library against each other. Files and links are
 * put in place before configureInstrument, or followed by rescan, so that the index knows them.
 * Failures come in two ways: fs->fails refuses calls that go through the virtual file system,
 * while setFileTreeStepHook refuses steps of the tree delete. Both are cleared again before the
 * state left behind is checked.
 */
#include "library_fixture.h"
#include "zr/file/file_tree_walk.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zra::test {
namespace {

using Op = zr::test::FaultyFileSystem::Op;

TEST_F(LibraryTest, NewBankNamesAndNumbersFolders) {
    configureInstrument(library);
    // A parent of -1 is the top level; -2 stands for the Pads bank, whose index is known only at
    // run time and is looked up in the loop.
    struct Case {
        int parent;
        const char* name;
        const char* path;
    };
    // The order matters, as each case sees the folders made before it. An empty name gives "New
    // Bank"; three spaces count as empty too, and with that folder taken give "New Bank (2)";
    // asking for "New Bank" outright then gives "New Bank (3)". "../Out" loses its way up and
    // becomes "Out".
    const Case cases[] = {
        {-1, "", "New Bank"},       {-1, "   ", "New Bank (2)"}, {-1, "New Bank", "New Bank (3)"},
        {-1, "../Out", "Out"},  {-2, "Soft", "Pads/Soft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parent == -2 && bank("Pads") < 0) {
            std::string err;
            ASSERT_GE(library.newBank(-1, "Pads", err), 0);
        }
        std::string err;
        const int made = library.newBank(c.parent == -2 ? bank("Pads") : c.parent, c.name, err);
        ASSERT_GE(made, 0) << err;
        EXPECT_EQ(library.index.banks[made].path, c.path);
        EXPECT_EQ(library.index.banks[made].dir, folder + "/" + c.path);
    }
    // The name with "../" has to end as a real folder inside the preset folder, not beside it.
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Out"));
}

TEST_F(LibraryTest, NewBankFailures) {
    // A plain file is no bank, so its name is not numbered past as a taken bank's is: making the
    // folder fails instead.
    put("Taken", "a file, not a folder");
    configureInstrument(library);
    struct Case {
        int parent;
        const char* err;
    };
    const Case cases[] = {{99, "no bank"}, {0, "the factory banks are read-only"}};
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(library.newBank(c.parent, "x", err), -1);
        EXPECT_EQ(err, c.err);
    }
    std::string err;
    EXPECT_EQ(library.newBank(-1, "Taken", err), -1);
    EXPECT_EQ(err, "could not make " + folder + "/Taken");
    err.clear();
    fs->fails = [](Op op, std::string_view) { return op == Op::MakeDir; };
    EXPECT_EQ(library.newBank(-1, "Pads", err), -1);
    fs->fails = nullptr;
    EXPECT_EQ(err, "could not make " + folder + "/Pads");
    // None of the refused calls above may count as a change.
    EXPECT_EQ(changes, 0);
    PresetLibrary nowhere;
    err.clear();
    EXPECT_EQ(nowhere.newBank(-1, "x", err), -1);
    EXPECT_EQ(err, "no folder");
}

TEST_F(LibraryTest, DuplicateBankCopiesOwnPresetsBesideIt) {
    put("Pads/Warm.orvanepreset", "w");
    put("Pads/Soft/Air.orvanepreset", "a");
    configureInstrument(library);
    library.index.setField(preset("Pads", "Warm"), "author", "Ann");
    // Set only to be lost: the copy keeps the author but not the order, which the comparison of
    // the whole field map below proves.
    library.index.setField(preset("Pads", "Warm"), "order", "4");
    std::string err;
    const int copy = library.duplicateBank(bank("Pads"), err);
    ASSERT_GE(copy, 0) << err;
    EXPECT_EQ(library.index.banks[copy].path, "Pads copy");
    EXPECT_EQ(namesIn("Pads copy"), std::vector<std::string>{"Warm"});
    EXPECT_TRUE(library.index.banks[copy].children.empty());  // sub-banks are not copied
    const PresetRec& warm = library.index.presets[preset("Pads copy", "Warm")];
    EXPECT_EQ(warm.meta.fields, (std::map<std::string, std::string>{{"author", "Ann"}}));
    EXPECT_EQ(read("Pads copy/Warm.orvanepreset"), "w");
    // "Pads copy" is taken by now, so the second copy gets a number.
    EXPECT_EQ(library.index.banks[library.duplicateBank(bank("Pads"), err)].path, "Pads copy (2)");
    // A nested bank's copy lands in the same parent, not at the top level.
    EXPECT_EQ(library.index.banks[library.duplicateBank(bank("Pads/Soft"), err)].path, "Pads/Soft copy");

    const int factoryCopy = library.duplicateBank(bank("Factory"), err);
    ASSERT_GE(factoryCopy, 0) << err;
    EXPECT_EQ(library.index.banks[factoryCopy].path, "Factory Factory");
    // Sorted on both sides, since only the set of names has to agree, not the order the two banks
    // list them in.
    std::vector<std::string> copied = namesIn("Factory Factory");
    std::vector<std::string> programs = namesIn("Factory");
    std::sort(copied.begin(), copied.end());
    std::sort(programs.begin(), programs.end());
    EXPECT_EQ(copied, programs);
    // One string served all four copies, so this also shows that success writes no error.
    EXPECT_EQ(err, "");
}

TEST_F(LibraryTest, RenameBankKeepsMetadataOfNestedPresets) {
    put("Pads/Warm.orvanepreset", "w");
    put("Pads/Soft/Air.orvanepreset", "a");
    put("Leads/Saw.orvanepreset", "s");
    configureInstrument(library);
    library.index.setField(preset("Pads", "Warm"), "favorite", "1");
    library.index.setTag(preset("Pads/Soft", "Air"), 3, true);
    // In the bank column -2 stands for Pads and -3 for User; 99 and 0 are used as they are, an
    // index past the end and the factory bank.
    struct Case {
        const char* what;
        int bank;
        const char* name;
        bool ok;
        const char* err;
    };
    const Case cases[] = {
        {"no bank", 99, "x", false, "no bank"},
        {"factory", 0, "x", false, "the factory banks are read-only"},
        {"user", -3, "x", false, "this bank cannot be renamed"},
        {"empty name", -2, " ", false, "a bank needs a name"},
        {"sibling", -2, "Leads", false, "a bank of that name is there already"},
        {"same", -2, " Pads", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int b = c.bank == -2 ? bank("Pads") : c.bank == -3 ? bank("User") : c.bank;
        std::string err;
        EXPECT_EQ(library.renameBank(b, c.name, err), c.ok);
        EXPECT_EQ(err, c.err);
    }
    // This covers the "same" case too: " Pads" is trimmed to the present name, so the call
    // succeeds without changing anything.
    EXPECT_EQ(changes, 0);
    std::string err;
    ASSERT_TRUE(library.renameBank(bank("Pads"), "Keys", err));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(library.isFavorite(preset("Keys", "Warm")));
    // The metadata goes by path, so the rename has to carry over the sections of sub-banks as well
    // as the bank's own.
    EXPECT_EQ(library.index.presets[preset("Keys/Soft", "Air")].meta.tags, std::vector<uint16_t>{3});
    // No section under the old folder; the moves keep the rename.
    EXPECT_EQ(read(".library").find("[Pads/"), std::string::npos);
}

TEST_F(LibraryTest, DeleteBankRemovesTheTreeButNeverWhatALinkPointsTo) {
    put("Pads/Warm.orvanepreset", "w");
    put("Pads/Soft/Air.orvanepreset", "a");
    put("Pads/notes.txt", "n");
    const std::string outside = root + "/outside";
    std::filesystem::create_directories(outside + "/inner");
    std::ofstream(outside + "/keep.orvanepreset") << "k";
    // One link to a folder, deep in the tree, and one to a file: a delete that followed either
    // would take files from outside.
    std::filesystem::create_directory_symlink(outside, folder + "/Pads/Soft/linked");
    std::filesystem::create_symlink(outside + "/keep.orvanepreset", folder + "/Pads/file-link.orvanepreset");
    configureInstrument(library);
    library.index.setField(preset("Pads/Soft", "Air"), "author", "Ann");
    std::string err;
    EXPECT_FALSE(library.deleteBank(bank("User"), err));
    EXPECT_EQ(err, "this bank cannot be deleted");
    err.clear();
    ASSERT_TRUE(library.deleteBank(bank("Pads"), err)) << err;
    EXPECT_FALSE(exists("Pads"));
    EXPECT_TRUE(std::filesystem::exists(outside + "/keep.orvanepreset"));
    EXPECT_TRUE(std::filesystem::is_directory(outside + "/inner"));
    EXPECT_EQ(bank("Pads"), -1);
    EXPECT_EQ(read(".library").find("Air"), std::string::npos);
    // The refused delete of User adds nothing, and the whole tree counts as one change.
    EXPECT_EQ(changes, 1);

    // A bank whose folder is a link: the link goes, the folder it names stays.
    std::filesystem::create_directory_symlink(outside, folder + "/Linked");
    // The link was made after the library was set up, so it has no bank until the folder is read
    // again.
    library.rescan();
    ASSERT_GE(bank("Linked"), 0);
    EXPECT_EQ(namesIn("Linked"), std::vector<std::string>{"keep"});
    ASSERT_TRUE(library.deleteBank(bank("Linked"), err)) << err;
    EXPECT_FALSE(exists("Linked"));
    EXPECT_TRUE(std::filesystem::exists(outside + "/keep.orvanepreset"));
}

// A bank that is a link and cannot be deleted stays, with its presets'
// metadata, and says why.
TEST_F(LibraryTest, ABankLinkThatCannotBeDeletedStaysWithItsMetadata) {
    const std::string outside = root + "/outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/keep.orvanepreset") << "k";
    std::filesystem::create_directory_symlink(outside, folder + "/Linked");
    configureInstrument(library);
    library.index.setField(preset("Linked", "keep"), "author", "Ann");
    // Puts the author on disk before the failing delete, so that the check of .library at the end
    // has a section to find.
    ASSERT_TRUE(library.writeMeta());
    // Refuses just the removal of the link itself, which goes through the virtual file system as
    // the delete of a file.
    fs->fails = [](Op op, std::string_view path) { return op == Op::DeleteFile && path.ends_with("/Linked"); };
    std::string err;
    EXPECT_FALSE(library.deleteBank(bank("Linked"), err));
    fs->fails = nullptr;
    EXPECT_EQ(err, "could not delete the bank: the link could not be deleted");
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/Linked"));
    EXPECT_NE(read(".library").find("[Linked/keep.orvanepreset]\nauthor=Ann"), std::string::npos) << read(".library");
}

TEST_F(LibraryTest, PartlyDeletedBankStaysWithItsRestAndLosesMetadata) {
    put("Pads/Warm.orvanepreset", "w");
    put("Pads/Cold.orvanepreset", "c");
    // The hook below refuses only Cold, yet this file must also be there afterwards.
    put("Pads/.keep/x", "hidden folder");
    configureInstrument(library);
    library.index.setField(preset("Pads", "Cold"), "author", "Ann");
    // The delete walks through folder handles, past the virtual file system.
    zr::setFileTreeStepHook([](zr::FileTreeStep step, const zr::FilePath& path) {
        // Returning true makes the step fail; Warm gets false and is deleted.
        return step == zr::FileTreeStep::Delete && path.view().ends_with("Cold.orvanepreset");
    });
    std::string err;
    EXPECT_FALSE(library.deleteBank(bank("Pads"), err));
    zr::setFileTreeStepHook({});
    EXPECT_EQ(err, "some files could not be deleted");
    EXPECT_EQ(namesIn("Pads"), std::vector<std::string>{"Cold"});
    // The file survived, but its metadata did not.
    EXPECT_TRUE(library.index.presets[preset("Pads", "Cold")].meta.fields.empty());
    EXPECT_TRUE(exists("Pads/.keep/x"));
    // The call returned false, yet Warm is gone, so the change still has to be reported, once.
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace zra::test
