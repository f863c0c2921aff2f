#include "manager_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Presets deleted from the browser go to the desktop's trash (the home
// trash under the test's $XDG_DATA_HOME) and come back with their tags,
// favourite and fields: by the browser's Ctrl+Z, or by a file manager
// putting the file back under its name, while the program runs or after a
// restart. A new preset saved under the name is another file and takes
// none of it.

namespace zra::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// "YYYY-MM-DDThh:mm:ss" and the line's end.
bool isDeletionDate(const std::string& text) {
    const std::string shape = "dddd-dd-ddTdd:dd:dd\n";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != shape[i]) return false;
    return true;
}

class PresetTrashTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        put("Pads/Warm.orvanepreset", "warm");
        put("Keys/Gamma.orvanepreset", "gamma");
        configureInstrument(library);
        describe(library, preset("Pads", "Warm"));
        ASSERT_TRUE(library.writeMeta());
    }
    std::string trash(const std::string& rel) const { return root + "/data/Trash/" + rel; }
    // Tags, favourite, comment and author, as a user gives them.
    static void describe(PresetLibrary& lib, int n) {
        lib.index.setTag(n, lib.index.tagId("Keys", true), true);
        lib.index.setTag(n, lib.index.tagId("gig", true), true);
        lib.index.setField(n, lib.config.favoriteKey, "1");
        lib.index.setField(n, "comment", "gig opener");
        lib.index.setField(n, "author", "me");
    }
    // What the preset shows of its metadata: "tags | favourite | comment | author".
    static std::string described(const PresetLibrary& lib, const std::string& path) {
        const int n = lib.fileIndexOf(path);
        if (n < 0) return "(no preset)";
        const PresetRec& p = lib.index.presets[size_t(n)];
        std::string out;
        for (uint16_t t : p.meta.tags) out += (out.empty() ? "" : ",") + lib.index.tags[t];
        const auto field = [&](const std::string& key) {
            const auto it = p.meta.fields.find(key);
            return it == p.meta.fields.end() ? std::string() : it->second;
        };
        return out + " | " + field("favorite") + " | " + field("comment") + " | " + field("author");
    }
    std::string warm() const { return folder + "/Pads/Warm.orvanepreset"; }
    static constexpr const char* kDescribed = "Keys,gig | 1 | gig opener | me";
    // Puts the trashed file back as a file manager does: renamed to where
    // its info says it was, the info removed.
    void restoreAsAFileManager(const std::string& name) {
        const std::string info = slurp(trash("info/" + name + ".trashinfo"));
        const size_t at = info.find("Path=");
        ASSERT_NE(at, std::string::npos) << info;
        const std::string original = info.substr(at + 5, info.find('\n', at) - at - 5);
        ASSERT_EQ(std::rename(trash("files/" + name).c_str(), original.c_str()), 0);
        ASSERT_TRUE(fs::remove(trash("info/" + name + ".trashinfo")));
    }
    std::vector<std::string> trashWarm() {
        std::vector<std::string> stamps;
        std::string refused;
        EXPECT_EQ(library.remove({preset("Pads", "Warm")}, &refused, PresetLibrary::RemoveWay::Trash, &stamps), 1)
            << refused;
        return stamps;
    }
};

TEST_F(PresetTrashTest, ATrashedPresetLiesInTheTrashWithItsInfoAndItsMetadataWaitsThroughARestart) {
    ASSERT_EQ(trashWarm().size(), 1u);
    EXPECT_FALSE(fs::exists(warm()));
    EXPECT_EQ(slurp(trash("files/Warm.orvanepreset")), "warm");
    const std::string info = slurp(trash("info/Warm.orvanepreset.trashinfo"));
    const std::string head = "[Trash Info]\nPath=" + folder + "/Pads/Warm.orvanepreset\nDeletionDate=";
    ASSERT_EQ(info.rfind(head, 0), 0u) << info;
    EXPECT_TRUE(isDeletionDate(info.substr(head.size()))) << info;
    // Not shown as a preset's any more, but kept.
    const std::string meta = read(".library");
    EXPECT_EQ(meta.find("[Pads/Warm.orvanepreset]"), std::string::npos) << meta;
    EXPECT_NE(meta.find("[/trash]\n"), std::string::npos) << meta;
    EXPECT_NE(meta.find(".key=Pads/Warm.orvanepreset\n"), std::string::npos) << meta;
    EXPECT_NE(meta.find(".field.comment=gig opener\n"), std::string::npos) << meta;

    PresetLibrary later;
    configureInstrument(later);
    const std::vector<TrashedPreset> kept = later.trashedPresets();
    ASSERT_EQ(kept.size(), 1u) << read(".library");
    EXPECT_EQ(kept[0].key, "Pads/Warm.orvanepreset");
    EXPECT_EQ(kept[0].trash.file, trash("files/Warm.orvanepreset"));
    EXPECT_EQ(kept[0].trash.info, trash("info/Warm.orvanepreset.trashinfo"));
    EXPECT_EQ(kept[0].tags, (std::vector<std::string>{"Keys", "gig"}));
    EXPECT_EQ(kept[0].fields.at("comment"), "gig opener");
    EXPECT_EQ(kept[0].fields.at("favorite"), "1");
}

// The file comes back under its name as the same file, and so its
// metadata: put back by the program, or by a file manager while the
// program runs or while none runs.
TEST_F(PresetTrashTest, APresetPutBackFromTheTrashHasItsTagsFavouriteAndFieldsAgain) {
    enum class Way { ByTheProgram, ByAFileManagerWhileRunning, ByAFileManagerThenARestart };
    for (Way way : {Way::ByTheProgram, Way::ByAFileManagerWhileRunning, Way::ByAFileManagerThenARestart}) {
        SCOPED_TRACE(int(way));
        const std::vector<std::string> stamps = trashWarm();
        ASSERT_EQ(described(library, warm()), "(no preset)");
        if (way == Way::ByTheProgram) {
            std::string refused;
            std::vector<std::string> paths;
            ASSERT_EQ(library.restoreTrashed(stamps, &refused, &paths), 1) << refused;
            EXPECT_EQ(paths, std::vector<std::string>{warm()});
            EXPECT_FALSE(fs::exists(trash("info/Warm.orvanepreset.trashinfo")));
        } else {
            restoreAsAFileManager("Warm.orvanepreset");
        }
        if (way == Way::ByAFileManagerWhileRunning) {
            ASSERT_TRUE(library.takeInDiskChanges());
            // Owed to the file for the other programs; the editor's idle time writes it.
            EXPECT_TRUE(library.retryMetaWrite());
        }
        if (way == Way::ByAFileManagerThenARestart) {
            PresetLibrary later;
            configureInstrument(later);
            EXPECT_EQ(described(later, warm()), kDescribed);
            EXPECT_TRUE(later.trashedPresets().empty());
            EXPECT_TRUE(later.retryMetaWrite());
            library.rescan();
        }
        EXPECT_EQ(slurp(warm()), "warm");
        EXPECT_EQ(described(library, warm()), kDescribed);
        EXPECT_TRUE(library.trashedPresets().empty());
        const std::string meta = read(".library");
        EXPECT_NE(meta.find("[Pads/Warm.orvanepreset]\n"), std::string::npos) << meta;
        EXPECT_EQ(meta.find("[/trash]"), std::string::npos) << meta;
        PresetLibrary after;
        configureInstrument(after);
        EXPECT_EQ(described(after, warm()), kDescribed) << "after a restart";
    }
}

TEST_F(PresetTrashTest, ANewPresetSavedUnderTheNameTakesNoneOfItAndIsNotReplacedByAPutBack) {
    const std::vector<std::string> stamps = trashWarm();
    std::string err;
    ASSERT_GE(library.saveInstance(bank("Pads"), -1, "Warm", false, err), 0) << err;
    EXPECT_EQ(described(library, warm()), " |  |  | ");
    std::string refused;
    EXPECT_EQ(library.restoreTrashed(stamps, &refused), 0);
    EXPECT_EQ(refused, "Warm: a preset of that name is there now");
    EXPECT_TRUE(fs::exists(trash("files/Warm.orvanepreset")));
    ASSERT_EQ(library.trashedPresets().size(), 1u) << "still waiting for its file";

    PresetLibrary later;
    configureInstrument(later);
    EXPECT_EQ(described(later, warm()), " |  |  | ") << read(".library");
    EXPECT_EQ(later.trashedPresets().size(), 1u);
}

TEST_F(PresetTrashTest, EmptyingTheTrashLetsTheKeptMetadataGoAtTheNextStart) {
    const std::vector<std::string> stamps = trashWarm();
    fs::remove_all(trash("files"));
    fs::remove_all(trash("info"));
    std::string refused;
    EXPECT_EQ(library.restoreTrashed(stamps, &refused), 0);
    EXPECT_EQ(refused, "Warm is no longer in the trash");

    PresetLibrary later;
    configureInstrument(later);
    EXPECT_TRUE(later.trashedPresets().empty());
    EXPECT_TRUE(later.retryMetaWrite()) << "owed to the file";
    // A file made under the name later is a new one.
    put("Pads/Warm.orvanepreset", "new");
    later.rescan();
    EXPECT_EQ(described(later, warm()), " |  |  | ");
    EXPECT_EQ(read(".library").find("[/trash]"), std::string::npos) << read(".library");
}

// Another program on the folder sees the preset go and come back with its
// tags, as the two share the metadata file.
TEST_F(PresetTrashTest, AnotherProgramSeesThePutBackPresetWithItsMetadata) {
    PresetLibrary other;
    configureInstrument(other);
    ASSERT_EQ(described(other, warm()), kDescribed);
    const std::vector<std::string> stamps = trashWarm();
    other.takeInDiskChanges();
    EXPECT_EQ(described(other, warm()), "(no preset)");
    ASSERT_EQ(library.restoreTrashed(stamps), 1);
    other.takeInDiskChanges();
    EXPECT_EQ(described(other, warm()), kDescribed) << read(".library");
    EXPECT_TRUE(other.trashedPresets().empty());
}

class ManagerTrashTest : public PresetManagerTest {
protected:
    std::string trash(const std::string& rel) const { return root + "/data/Trash/" + rel; }
    std::vector<std::string> selectedNames() {
        std::vector<std::string> names;
        for (int n : manager.selectedPresets()) names.push_back(library.index.presets[size_t(n)].name);
        return names;
    }
    int rowOf(const std::string& name) const {
        for (size_t r = 0; r < manager.rows.size(); ++r)
            if (manager.rows[r].preset >= 0 && library.index.presets[size_t(manager.rows[r].preset)].name == name)
                return int(r);
        return -1;
    }
};

TEST_F(ManagerTrashTest, DeleteMovesThePresetsOfTwoBanksToTheTrashAndUndoPutsThemBack) {
    library.index.setTag(preset("Pads", "Warm"), library.index.tagId("Pad", false), true);
    ASSERT_TRUE(library.writeMeta());
    manager.selectScope(kScopeAll);
    selectRows({rowOf("Warm"), rowOf("Bass")});
    ASSERT_EQ(selectedNames().size(), 2u);
    manager.deleteSelected();
    EXPECT_EQ(statusText(), "2 moved to the trash (Ctrl+Z puts them back)");
    EXPECT_FALSE(exists("Pads/Warm.orvanepreset"));
    EXPECT_FALSE(exists("Slots/1 Bass.orvanepreset"));
    EXPECT_TRUE(fs::exists(trash("files/Warm.orvanepreset")));
    EXPECT_TRUE(fs::exists(trash("files/1 Bass.orvanepreset")));
    EXPECT_LT(rowOf("Warm"), 0);

    manager.undoDelete();
    EXPECT_EQ(statusText(), "2 put back from the trash");
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), "a");
    EXPECT_EQ(read("Slots/1 Bass.orvanepreset"), "d");
    EXPECT_FALSE(fs::exists(trash("files/Warm.orvanepreset")));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"Warm", "Bass"}));
    const auto& tags = library.index.presets[size_t(preset("Pads", "Warm"))].meta.tags;
    EXPECT_EQ(tags, std::vector<uint16_t>{uint16_t(library.index.tagId("Pad", false))});

    manager.undoDelete();
    EXPECT_EQ(statusText(), "nothing to put back");
}

TEST_F(ManagerTrashTest, InFavouritesTheFilesGoToTheTrashAndComeBackMarked) {
    library.index.setField(preset("Pads", "Warm"), library.config.favoriteKey, "1");
    ASSERT_TRUE(library.writeMeta());
    choose("*");
    ASSERT_EQ(manager.rows.size(), 1u);
    selectRows({0});
    manager.deleteSelected();
    EXPECT_EQ(statusText(), "1 moved to the trash (Ctrl+Z puts it back)");
    EXPECT_TRUE(fs::exists(trash("files/Warm.orvanepreset")));
    manager.undoDelete();
    EXPECT_EQ(statusText(), "1 put back from the trash");
    EXPECT_TRUE(library.isFavorite(preset("Pads", "Warm")));
    EXPECT_EQ(manager.rows.size(), 1u);
}

// A metadata file of another program's (no head line) is set aside at the
// next write; the browser says so rather than show its tags gone silently.
TEST_F(ManagerTrashTest, AForeignMetadataFileIsToldInTheStatusLine) {
    put(".library", "tags=Keys\n[Pads/Warm.orvanepreset]\ntags=Keys\n");
    PresetLibrary fresh;
    configureInstrument(fresh);
    PresetManager panel;
    panel.library = &fresh;
    panel.reload();
    panel.tellMetaProblem();
    EXPECT_EQ(std::string(panel.statusLabel.getText().view()),
              ".library: not preset metadata this version reads: its tags and fields are not shown, and it is kept "
              "as .library.bak");
    ASSERT_TRUE(fresh.writeMeta());
    EXPECT_EQ(read(".library.bak"), "tags=Keys\n[Pads/Warm.orvanepreset]\ntags=Keys\n");
    panel.status("something else");
    panel.tellMetaProblem();
    EXPECT_EQ(std::string(panel.statusLabel.getText().view()), "something else") << "told once";
}

} // namespace
} // namespace zra::test
