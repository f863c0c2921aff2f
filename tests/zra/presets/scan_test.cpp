#include "file_birth.h"
#include "library_fixture.h"

#include "zra/core/plugin_descriptor.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace zra::test {
namespace {

TEST_F(LibraryTest, EmptyFolderGivesTheFactoryAndUserBanks) {
    configureInstrument(library);
    EXPECT_EQ(library.presetDir(), folder);
    ASSERT_EQ(bankPaths(), (std::vector<std::string>{"Factory", "User"}));
    const BankRec& factory = library.index.banks[0];
    EXPECT_TRUE(factory.factory && factory.programs);
    EXPECT_TRUE(factory.dir.empty());
    const PluginDescriptor& d = pluginDescriptor();
    ASSERT_EQ(factory.presets.size(), d.numPresets);
    for (int p = 0; p < d.numPresets; ++p) {
        const PresetRec& rec = library.index.presets[factory.presets[p]];
        EXPECT_EQ(rec.program, p);
        EXPECT_EQ(rec.name, d.presets[p].name);
        EXPECT_EQ(rec.key, std::string("factory:Factory/") + d.presets[p].name);
    }
    EXPECT_EQ(library.index.banks[1].dir, folder);
    EXPECT_TRUE(library.index.banks[1].presets.empty());
    ASSERT_EQ(library.index.fields.size(), 4u);  // the favourite mark goes in front
    EXPECT_EQ(library.index.fields[0].key, "favorite");
    EXPECT_EQ(library.index.fields[0].kind, MetaKind::Toggle);
    EXPECT_EQ(library.index.tags.size(), 9u);
}

TEST_F(LibraryTest, WithoutInstanceNothingIsScanned) {
    put("Pads/a.orvanepreset", "x");
    PresetLibrary lib;
    lib.config.presetExt = ".orvanepreset";
    lib.config.tags = {"Bass"};
    lib.rescan();
    EXPECT_TRUE(lib.index.banks.empty());
    EXPECT_TRUE(lib.index.presets.empty());
    EXPECT_EQ(lib.index.tags, std::vector<std::string>{"Bass"});
    EXPECT_EQ(lib.readMetaFile(), "");
}

TEST_F(LibraryTest, FoldersBecomeBanksDownToTheSixthLevel) {
    const std::string blob = stateBlob();
    struct File {
        const char* rel;
    };
    const File files[] = {
        {"B/one.orvanepreset"},
        {"a/two.orvanepreset"},
        {"Pads/Soft/three.orvanepreset"},
        {"Pads/four.orvanepreset"},
        {"Pads/pad 10.orvanepreset"},
        {"Pads/pad 2.orvanepreset"},
        {"1/2/3/4/5/six.orvanepreset"},
        {"1/2/3/4/5/6/sixth.orvanepreset"},
        {"1/2/3/4/5/6/7/seventh.orvanepreset"},  // below the sixth level: ignored
        {".hidden/h.orvanepreset"},
        {"Pads/.dot/d.orvanepreset"},
        {"Pads/stray.txt"},
        {"Pads/x.orvanepreset.bak"},
        {"Pads/y.orvanepreset.12-0.saving"},  // a save cut short
        {"loose.orvanepreset"},
        {"User/joined.orvanepreset"},
        {"Factory/own.orvanepreset"},
    };
    for (const File& f : files)
        put(f.rel, blob);
    configureInstrument(library);
    // A top-level folder named like the user bank joins it where the
    // folder scan meets it.
    EXPECT_EQ(bankPaths(), (std::vector<std::string>{"Factory", "1", "1/2", "1/2/3", "1/2/3/4", "1/2/3/4/5", "1/2/3/4/5/6",
                                                     "B", "Pads", "Pads/Soft", "User", "a"}));
    struct Expect {
        const char* bank;
        std::vector<std::string> names;
    };
    const Expect expects[] = {
        {"1/2/3/4/5", {"six"}},
        {"1/2/3/4/5/6", {"sixth"}},
        {"B", {"one"}},
        {"a", {"two"}},
        {"Pads", {"four", "pad 2", "pad 10"}},
        {"Pads/Soft", {"three"}},
        {"User", {"joined", "loose"}},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.bank);
        EXPECT_EQ(namesIn(e.bank), e.names);
    }
    // The factory bank's folder adds its presets after the programs.
    EXPECT_EQ(namesIn("Factory").back(), "own");
    EXPECT_EQ(library.index.banks[bank("User")].dir, folder);
    const int pads = preset("Pads", "four");
    EXPECT_EQ(library.index.presets[pads].key, "Pads/four.orvanepreset");
    EXPECT_EQ(library.index.presets[pads].path, folder + "/Pads/four.orvanepreset");
    // Every bank's children in natural order; the parent comes first.
    const BankRec& top1 = library.index.banks[bank("1")];
    EXPECT_EQ(top1.children, std::vector<int32_t>{bank("1/2")});
    for (size_t i = 0; i < library.index.banks.size(); ++i)
        EXPECT_LT(library.index.banks[i].parent, int(i));
}

// Links to folders already met (the bank itself, its parent, the preset
// folder, a sibling) add no bank; each real folder is visited once.
TEST_F(LibraryTest, LinkedFoldersAreScannedOnce) {
    put("Pads/Soft/a.orvanepreset", "A");
    put("Keys/k.orvanepreset", "K");
    for (int k = 0; k < 8; ++k)
        std::filesystem::create_directory_symlink(".", folder + "/Pads/Soft/self" + std::to_string(k));
    std::filesystem::create_directory_symlink("..", folder + "/Pads/Soft/up");
    std::filesystem::create_directory_symlink(folder, folder + "/Pads/root");
    std::filesystem::create_directory_symlink(".", folder + "/here");
    std::filesystem::create_directory_symlink(folder + "/Keys", folder + "/Pads/keys");
    configureInstrument(library);
    EXPECT_EQ(bankPaths(), (std::vector<std::string>{"Factory", "Keys", "Pads", "Pads/Soft", "User"}));
    EXPECT_EQ(namesIn("Pads/Soft"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(namesIn("Keys"), (std::vector<std::string>{"k"}));
    // A link to a folder met nowhere else is a bank of its own.
    put("../Elsewhere/e.orvanepreset", "E");
    std::filesystem::create_directory_symlink(folder + "/../Elsewhere", folder + "/Far");
    library.rescan();
    EXPECT_EQ(namesIn("Far"), (std::vector<std::string>{"e"}));
}

TEST_F(LibraryTest, OrderFieldPlacesFreePresets) {
    for (const char* name : {"Pad 10", "Pad 2", "Pad 3"})
        put(std::string("Pads/") + name + ".orvanepreset", "x");
    configureInstrument(library);
    EXPECT_EQ(namesIn("Pads"), (std::vector<std::string>{"Pad 2", "Pad 3", "Pad 10"}));
    struct Case {
        const char* value;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"1", {"Pad 10", "Pad 2", "Pad 3"}},
        {" +1", {"Pad 10", "Pad 2", "Pad 3"}},
        {"-5", {"Pad 10", "Pad 2", "Pad 3"}},
        {"1073741824", {"Pad 2", "Pad 3", "Pad 10"}},  // the same as no order
        {"2000000000", {"Pad 2", "Pad 3", "Pad 10"}},
        {"abc", {"Pad 10", "Pad 2", "Pad 3"}},  // no digits: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        library.index.setField(preset("Pads", "Pad 10"), "order", c.value);
        library.rescan();
        EXPECT_EQ(namesIn("Pads"), c.names);
    }
}

TEST_F(LibraryTest, RescanKeepsTagIdsAndInMemoryMetadata) {
    put("Pads/Warm.orvanepreset", "x");
    configureInstrument(library);
    const int warm = preset("Pads", "Warm");
    const int extra = library.index.tagId("Extra", true);
    library.index.setTag(warm, extra, true);
    library.index.setField(warm, "author", "Ann");
    put("Pads/New.orvanepreset", "x");
    library.rescan();  // nothing was written, yet nothing is lost
    const int again = preset("Pads", "Warm");
    EXPECT_EQ(library.index.presets[again].meta.tags, std::vector<uint16_t>{uint16_t(extra)});
    EXPECT_EQ(library.index.presets[again].meta.fields.at("author"), "Ann");
    EXPECT_EQ(library.index.tags[extra], "Extra");
    EXPECT_GE(preset("Pads", "New"), 0);
    EXPECT_FALSE(exists(".library"));
}

// Each scan knows every preset file as itself (its number and birth time),
// whether the scan asked the file or carried it over from a scan before
// (a folder that did not change since): a file deleted and made again
// under its name (once the file clock has passed the first one's birth),
// most often with the same number, is told from the one before, right
// after a scan as well as once its folder had long been still; and the
// others keep what they were.
TEST_F(LibraryTest, EveryScanTellsAFileMadeAgainUnderItsNameFromTheOneBefore) {
    const auto idOf = [&](const char* name) {
        const int n = preset("Pads", name);
        return n >= 0 ? library.index.presets[size_t(n)].file : FileId();
    };
    const auto pathOf = [&](const char* name) { return folder + "/Pads/" + name + ".orvanepreset"; };
    // Until the folder's times lie well behind the system clock, as a scan
    // judges a folder that nothing changes within a file clock's tick.
    const auto untilStill = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            struct stat st {};
            ASSERT_EQ(::stat((folder + "/Pads").c_str(), &st), 0);
            const auto changed = std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec);
            if (std::chrono::system_clock::now().time_since_epoch() - changed > std::chrono::milliseconds(120)) return;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "the folder still before the scan" : "right after a scan");
        std::filesystem::remove_all(folder + "/Pads");
        put("Pads/p1.orvanepreset", "one");
        put("Pads/p2.orvanepreset", "two");
        configureInstrument(library);
        if (still) {
            untilStill();
            library.rescan();
        }
        const FileId first = idOf("p1"), other = idOf("p2");
        ASSERT_TRUE(first.known());
        EXPECT_EQ(first, fileIdOf(pathOf("p1")));
        library.rescan();
        EXPECT_EQ(idOf("p1"), first) << "the same file";
        int reused = 0;
        FileId again;
        for (int attempt = 0; attempt < 20 && reused == 0; ++attempt) {
            waitPastBirthOf(pathOf("p1"));
            std::filesystem::remove(pathOf("p1"));
            put("Pads/p1.orvanepreset", "one again");
            library.rescan();
            again = idOf("p1");
            EXPECT_FALSE(again.sameFile(first)) << fileIdText(again) << " was " << fileIdText(first);
            EXPECT_EQ(again, fileIdOf(pathOf("p1")));
            reused += again.number == first.number;
        }
        EXPECT_EQ(idOf("p2"), other);
        EXPECT_EQ(other, fileIdOf(pathOf("p2")));
        RecordProperty(still ? "reused_number_still" : "reused_number", reused);
    }
}

} // namespace
} // namespace zra::test
