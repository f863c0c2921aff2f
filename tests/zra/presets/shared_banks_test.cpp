// A preset folder that two musicians share as a group (2775, no sticky
// bit): the other one swaps a bank folder for a link to a folder of the
// musician's own outside it. Nothing the musician does in that bank then
// writes, moves or deletes anything anywhere, and each refusal says why;
// the bank itself is renamed or deleted as the link only. A bank that is
// the musician's own link keeps working. Two real users:
// children of the test that run as two uids.
#include "shared_preset_folder.h"

#include "support/user_process.h"
#include "zra/presets/preset_bank.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zra::test {
namespace {

namespace fs = std::filesystem;
using namespace zr::test;

constexpr const char* kOthersLink = "it passes through another user's link";

class SharedBankFolder : public SharedPresetFolderTest {
public:
    // For the steps of a table, which act on the fixture.
    using PresetManagerTest::choose;
    using PresetManagerTest::manager;
    using PresetManagerTest::statusText;
    using LibraryTest::bank;
    using LibraryTest::folder;
    using LibraryTest::instance;
    using LibraryTest::library;
    using LibraryTest::preset;

    void SetUp() override {
        SharedPresetFolderTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        strip.instance = instance.get();
        strip.extension = ".orvanepreset";
        strip.folderDepth = 6;
        strip.onProblem = [this](const std::string& problem) { told = problem; };
    }
    // A folder of the musician's own in the private home, with presets.
    std::string ownFolder(const std::string& name) {
        const std::string at = home + "/" + name;
        EXPECT_TRUE(SharedFolders::makeFolder(at, 0700, kMusician, kMusician));
        EXPECT_TRUE(SharedFolders::makeFolder(at + "/Soft", 0700, kMusician, kMusician));
        EXPECT_TRUE(SharedFolders::putFile(at + "/Warm.orvanepreset", presetBytes(7), 0600, kMusician, kMusician));
        EXPECT_TRUE(
            SharedFolders::putFile(at + "/Soft/Dim.orvanepreset", presetBytes(8), 0600, kMusician, kMusician));
        return at;
    }
    // Scanned again, as the folder's watch would.
    void rescan() {
        library.rescan();
        manager.reload();
        strip.scanUserPresets();
    }
    // `rel` put aside and `link` in its place, made by `who`.
    void swap(uid_t who, const std::string& rel, const std::string& target) {
        const std::string at = folder + "/" + rel;
        const std::string done = runAsUser(who, kSharedGroup, [&] {
            if (::rename(at.c_str(), (folder + "/.aside").c_str()) != 0) return std::string(std::strerror(errno));
            return std::string(::symlink(target.c_str(), at.c_str()) == 0 ? "swapped" : std::strerror(errno));
        });
        ASSERT_EQ(done, "swapped");
        rescan();
    }
    // A link at `rel` to `target`, made by `who`.
    void plantLink(uid_t who, const std::string& target, const std::string& rel) {
        const std::string at = folder + "/" + rel;
        const std::string done = runAsUser(who, kSharedGroup, [&] {
            return std::string(::symlink(target.c_str(), at.c_str()) == 0 ? "linked" : std::strerror(errno));
        });
        ASSERT_EQ(done, "linked");
        rescan();
    }
    // The strip's DELETE on the user preset at `path`; what it told.
    std::string stripDelete(const std::string& path) {
        const auto& paths = strip.userPathList();
        for (size_t u = 0; u < paths.size(); ++u) {
            if (paths[u].view() != path) continue;
            strip.apply(strip.factoryCount() + int(u));
            if (strip.current() != strip.factoryCount() + int(u)) return "not loaded";
            told.clear();
            strip.deleteCurrent();
            return fs::exists(fs::symlink_status(path)) ? told : "deleted";
        }
        return "not in the strip";
    }
    std::string pasteInto(const std::string& from, const std::string& name, const std::string& into, bool cut) {
        choose(from);
        selectRows({rowOf(name)});
        manager.copySelection(cut);
        choose(into);
        manager.paste();
        return statusText();
    }
    int rowOf(const std::string& name) {
        for (size_t r = 0; r < manager.rows.size(); ++r)
            if (manager.rows[r].preset >= 0 && library.index.presets[size_t(manager.rows[r].preset)].name == name)
                return int(r);
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    std::string deleteIn(const std::string& bankPath, const std::string& name) {
        choose(bankPath);
        selectRows({rowOf(name)});
        manager.deleteSelected();
        return statusText();
    }
    std::string saveAs(const std::string& bankPath, const std::string& name, bool overwrite) {
        std::string err;
        return library.saveInstance(bank(bankPath), -1, name, overwrite, err) >= 0 ? "saved" : err;
    }

    struct Step {
        const char* what;
        std::function<std::string()> run; // as the musician
        std::string answer;
    };
    // Each step from a fresh scan; what it answered.
    void runSteps(const std::vector<Step>& steps, const std::function<void(const Step&)>& after) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            rescan();
            EXPECT_EQ(runAsUser(kMusician, kSharedGroup, s.run), s.answer);
            after(s);
        }
    }

    PresetBank strip;
    std::string told;
};

// One thing the musician does in the bank "Pads" after the other user
// swapped it for a link to the musician's folder "bank", and what the
// musician is told.
struct InSwappedBank {
    const char* name;
    std::function<std::string(SharedBankFolder&)> run; // as the musician
    std::function<std::string(const SharedBankFolder&)> answer;
};

class SwappedBank : public SharedBankFolder, public testing::WithParamInterface<InSwappedBank> {};

std::string refusedInto(const SharedBankFolder& t, const char* bank) {
    return "could not write " + t.folder + "/" + bank + ": " + kOthersLink;
}

TEST_P(SwappedBank, ActsNowhereAndSaysWhy) {
    const std::string mine = ownFolder("bank");
    // A save's leftover there, of a program long gone, which a first scan
    // would remove from a bank of its own.
    ASSERT_TRUE(SharedFolders::putFile(mine + "/.Warm.orvanepreset.7ffffffe-0-0-0.part", "kept", 0600, kMusician,
                                       kMusician));
    swap(kOtherUser, "Pads", mine);
    ASSERT_GE(preset("Pads", "Warm"), 0) << "the scan shows the musician's own preset in the bank";
    const auto homeBefore = SharedFolders::treeOf(home);
    const auto folderBefore = SharedFolders::treeOf(folder);
    EXPECT_EQ(runAsUser(kMusician, kSharedGroup, [&] { return GetParam().run(*this); }), GetParam().answer(*this));
    EXPECT_EQ(SharedFolders::treeOf(home), homeBefore) << "the musician's own folder changed";
    EXPECT_EQ(SharedFolders::treeOf(folder), folderBefore) << "the preset folder changed";
}

const InSwappedBank kInSwappedBank[] = {
    {"SaveOverAPreset", [](SharedBankFolder& t) { return t.saveAs("Pads", "Warm", true); },
     [](const SharedBankFolder& t) { return refusedInto(t, "Pads"); }},
    {"SaveANewPreset", [](SharedBankFolder& t) { return t.saveAs("Pads", "Fresh", false); },
     [](const SharedBankFolder& t) { return refusedInto(t, "Pads"); }},
    {"PasteACopy", [](SharedBankFolder& t) { return t.pasteInto("User", "Loose", "Pads", false); },
     [](const SharedBankFolder& t) { return "0 pasted - " + refusedInto(t, "Pads"); }},
    {"MoveIn", [](SharedBankFolder& t) { return t.pasteInto("User", "Loose", "Pads", true); },
     [](const SharedBankFolder& t) { return "0 pasted - " + refusedInto(t, "Pads"); }},
    {"MoveOut", [](SharedBankFolder& t) { return t.pasteInto("Pads", "Warm", "User", true); },
     [](const SharedBankFolder& t) { return "0 pasted - " + refusedInto(t, "Pads"); }},
    {"Rename",
     [](SharedBankFolder& t) {
         t.manager.renamePreset(t.preset("Pads", "Warm"), "Cold");
         return t.statusText();
     },
     [](const SharedBankFolder& t) { return "not renamed: " + refusedInto(t, "Pads"); }},
    {"Delete", [](SharedBankFolder& t) { return t.deleteIn("Pads", "Warm"); },
     [](const SharedBankFolder&) { return std::string("nothing deleted: ") + kOthersLink; }},
    {"DeleteFromTheStrip", [](SharedBankFolder& t) { return t.stripDelete(t.folder + "/Pads/Warm.orvanepreset"); },
     [](const SharedBankFolder& t) { return t.folder + "/Pads/Warm.orvanepreset: not deleted, " + kOthersLink; }},
    {"MakeABankInIt",
     [](SharedBankFolder& t) {
         t.choose("Pads");
         t.manager.newBank();
         return t.statusText();
     },
     [](const SharedBankFolder& t) { return "no bank made: " + refusedInto(t, "Pads"); }},
    {"RenameABankInIt",
     [](SharedBankFolder& t) {
         std::string err;
         return t.library.renameBank(t.bank("Pads/Soft"), "Dark", err) ? "renamed" : err;
     },
     [](const SharedBankFolder& t) { return refusedInto(t, "Pads/Soft"); }},
    {"DeleteABankInIt",
     [](SharedBankFolder& t) {
         t.choose("Pads/Soft");
         t.manager.deleteBank();
         return t.statusText();
     },
     [](const SharedBankFolder& t) { return refusedInto(t, "Pads/Soft"); }},
    {"CleanUpAtAFirstScan",
     [](SharedBankFolder& t) {
         PresetLibrary fresh;
         std::string err;
         if (!configureAsInstrument(fresh, t.instance.get(), err)) return err;
         fresh.rescan();
         return std::string("scanned");
     },
     [](const SharedBankFolder&) { return std::string("scanned"); }},
};

INSTANTIATE_TEST_SUITE_P(SharedBankFolder, SwappedBank, testing::ValuesIn(kInSwappedBank),
                         [](const testing::TestParamInfo<InSwappedBank>& info) { return info.param.name; });

// The bank the other user swapped for a link to the musician's folder is
// renamed and deleted from the browser as the link, in the preset folder:
// the musician can clear what was planted, nothing behind the link is
// touched, and the metadata of the presets listed through it goes with
// the bank.
TEST_F(SharedBankFolder, ABankSwappedForAnotherUsersLinkIsRenamedAndDeletedAsTheLink) {
    const std::string mine = ownFolder("bank");
    swap(kOtherUser, "Pads", mine);
    // And one planted beside the banks.
    const std::string more = ownFolder("more");
    ASSERT_NO_FATAL_FAILURE(plantLink(kOtherUser, more, "Extra"));
    const auto homeBefore = SharedFolders::treeOf(home);
    auto tagWarm = [&](const std::string& inBank) {
        library.index.setTag(preset(inBank, "Warm"), library.index.tagId("Bass", true), true);
        std::string err;
        return library.writeMeta(&err) ? std::string() : "not tagged: " + err;
    };
    EXPECT_EQ(runAsUser(kMusician, kSharedGroup,
                        [&] {
                            std::string err = tagWarm("Pads");
                            if (err.empty() && !library.renameBank(bank("Pads"), "Planted", err)) return err;
                            return err.empty() ? std::string("renamed") : err;
                        }),
              "renamed");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/Pads")));
    std::error_code unread;
    EXPECT_EQ(fs::read_symlink(folder + "/Planted", unread), mine) << "not renamed as the link";
    EXPECT_NE(read(".library").find("[Planted/Warm.orvanepreset]"), std::string::npos) << read(".library");

    rescan();
    EXPECT_EQ(runAsUser(kMusician, kSharedGroup,
                        [&] {
                            if (std::string err = tagWarm("Extra"); !err.empty()) return err;
                            choose("Extra");
                            manager.deleteBank();
                            return statusText();
                        }),
              "deleted Extra");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/Extra")));
    rescan();
    EXPECT_EQ(bank("Extra"), -1);
    EXPECT_EQ(read(".library").find("[Extra/"), std::string::npos) << read(".library");
    EXPECT_EQ(SharedFolders::treeOf(home), homeBefore) << "the musician's own folder changed";
    EXPECT_EQ(SharedFolders::read(folder + "/.aside/Warm.orvanepreset"), "a") << "the bank put aside";
}

// The musician's own bank that is a link to a folder of the musician's own
// (another disk, say) keeps every edit.
TEST_F(SharedBankFolder, ABankThatIsTheMusiciansOwnLinkKeepsWorking) {
    const std::string mine = ownFolder("disk");
    ASSERT_NO_FATAL_FAILURE(plantLink(kMusician, mine, "Mine"));
    ASSERT_GE(preset("Mine", "Warm"), 0);
    auto present = [&](const std::string& rel) { return fs::exists(fs::symlink_status(mine + "/" + rel)); };
    struct Kept {
        const char* rel;
        bool there;
    };
    std::map<std::string, std::vector<Kept>> after;
    const std::vector<Step> steps = {
        {"a new preset saved there", [&] { return saveAs("Mine", "Fresh", false); }, "saved"},
        {"a save over a preset there", [&] { return saveAs("Mine", "Warm", true); }, "saved"},
        {"a copy pasted there", [&] { return pasteInto("User", "Loose", "Mine", false); }, "1 pasted"},
        {"a rename there",
         [&] {
             manager.renamePreset(preset("Mine", "Warm"), "Cold");
             return statusText();
         },
         "renamed"},
        {"the strip's DELETE there", [&] { return stripDelete(folder + "/Mine/Soft/Dim.orvanepreset"); }, "deleted"},
        {"a new bank in it",
         [&] {
             choose("Mine");
             manager.newBank();
             return statusText();
         },
         "made Mine/New Bank - type its name, Enter"},
        {"a bank in it renamed",
         [&] {
             std::string err;
             return library.renameBank(bank("Mine/Soft"), "Dark", err) ? "renamed" : err;
         },
         "renamed"},
    };
    after["a new preset saved there"] = {{"Fresh.orvanepreset", true}};
    after["a copy pasted there"] = {{"Loose.orvanepreset", true}};
    after["a rename there"] = {{"Cold.orvanepreset", true}, {"Warm.orvanepreset", false}};
    after["the strip's DELETE there"] = {{"Soft/Dim.orvanepreset", false}};
    after["a new bank in it"] = {{"New Bank", true}};
    after["a bank in it renamed"] = {{"Dark", true}, {"Soft", false}};
    runSteps(steps, [&](const Step& s) {
        for (const Kept& k : after[s.what]) EXPECT_EQ(present(k.rel), k.there) << k.rel;
        EXPECT_TRUE(fs::is_symlink(folder + "/Mine"));
    });
    struct stat info {};
    ASSERT_EQ(::stat((mine + "/Fresh.orvanepreset").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kMusician) << "the musician's save";
}

// The musician's own bank link renamed and deleted from the browser goes
// as the link, as any link deleted in a file manager does: the folder it
// leads to keeps all it holds.
TEST_F(SharedBankFolder, TheMusiciansOwnBankLinkIsRenamedAndDeletedAsTheLink) {
    const std::string mine = ownFolder("disk");
    ASSERT_NO_FATAL_FAILURE(plantLink(kMusician, mine, "Mine"));
    const auto homeBefore = SharedFolders::treeOf(home);
    EXPECT_EQ(runAsUser(kMusician, kSharedGroup,
                        [&] {
                            std::string err;
                            if (!library.renameBank(bank("Mine"), "Disk", err)) return err;
                            choose("Disk");
                            manager.deleteBank();
                            return statusText();
                        }),
              "deleted Disk");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/Mine")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/Disk")));
    EXPECT_EQ(SharedFolders::treeOf(home), homeBefore) << "the folder behind the link changed";
}

// The other user swaps the bank an import made while the import writes its
// presets: the one being written lands in the folder the import made,
// wherever that is now, and the next is refused; nothing reaches the
// musician's folder.
TEST_F(SharedBankFolder, ABankSwappedWhileAnImportWritesItGetsNothingOutside) {
    put("Night/One.orvanepreset", presetBytes(1));
    put("Night/Two.orvanepreset", presetBytes(2));
    rescan();
    std::string err;
    const std::string file = root + "/Incoming.orvanebank";
    ASSERT_TRUE(library.exportBank(bank("Night"), file, err)) << err;
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const std::string mine = ownFolder("bank");
    const auto homeBefore = SharedFolders::treeOf(home);

    int cue[2], done[2];
    ASSERT_EQ(::pipe(cue), 0);
    ASSERT_EQ(::pipe(done), 0);
    const std::string incoming = folder + "/Incoming";
    auto wait = [](int fd) {
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        return ::poll(&p, 1, 60000) == 1 && ::read(fd, &byte, 1) == 1;
    };
    zr::test::UserProcess other(kOtherUser, kSharedGroup, [&] {
        if (!wait(cue[0])) return std::string("no cue");
        const bool swapped = ::rename(incoming.c_str(), (folder + "/.aside").c_str()) == 0 &&
                             ::symlink(mine.c_str(), incoming.c_str()) == 0;
        const std::string answer = swapped ? "swapped" : std::strerror(errno);
        return ::write(done[1], "x", 1) == 1 ? answer : std::string("no answer");
    });
    // Just before the first preset's bytes go out.
    fs->fails = [&, cued = false](Op op, std::string_view path) mutable {
        if (op == Op::Write && path.ends_with("/One.orvanepreset") && !cued) {
            cued = true;
            if (::write(cue[1], "x", 1) == 1) wait(done[0]);
        }
        return false;
    };
    const std::string answer = runAsUser(kMusician, kSharedGroup, [&] {
        std::string why;
        const int made = library.importAny(file, why);
        return made >= 0 ? library.index.banks[size_t(made)].path + ": " + why : "not imported: " + why;
    });
    fs->fails = nullptr;
    EXPECT_EQ(other.finish(), "swapped");
    EXPECT_EQ(answer, "Incoming: skipped 1 entry: \"Two\" (could not write " + incoming +
                          "/Two.orvanepreset: " + kOthersLink + ")");
    EXPECT_EQ(SharedFolders::treeOf(home), homeBefore) << "the musician's own folder changed";
    EXPECT_EQ(SharedFolders::read(folder + "/.aside/One.orvanepreset"), presetBytes(1));
    for (int fd : {cue[0], cue[1], done[0], done[1]}) ::close(fd);
}

} // namespace
} // namespace zra::test
