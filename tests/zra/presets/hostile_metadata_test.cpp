// The metadata file can be written by any program that writes the preset
// folder, in a shared folder by another user. Keys in it that could name a
// place outside the preset folder (or another place than they say) are
// refused where they are read: in the moves record, in a preset's section
// and in a kept trash entry. Whatever the program then does, nothing
// outside the preset folder is touched or made, and the entries beside a
// refused one still work.
#include "library_fixture.h"
#include "shared_preset_folder.h"
#include "support/shared_folders.h"
#include "zra/presets/meta_moves.h"
#include "zra/presets/preset_index.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

// A folder part of a hostile key, given as the way from the preset
// folder: "<up>" stands for the ".." parts up to the test's own folder, in
// which "outside" holds another user's files.
struct Hostile {
    const char* what;
    const char* folder;
};

const Hostile kHostile[] = {
    {"up to a folder beside the preset folder", "<up>outside"},
    {"up to folders not there yet", "<up>made/below"},
    {"up from inside a bank", "Pads/../<up>outside"},
    {"up at the end", "Pads/Soft/../.."},
    {"just up", ".."},
    {"an absolute path", "<root>/outside"},
    {"a dot part", "Pads/."},
    {"an empty part", "Pads/"},
    {"an escape byte", "Pa\x1b[2Jds"},
    {"a delete byte", "Pads\x7f"},
};

void PrintTo(const Hostile& hostile, std::ostream* out) {
    *out << hostile.what;
}

// A preset folder with another user's folder beside it, and what another
// program's write of the metadata file can leave in it.
class OutsideFolderTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(root + "/outside");
        std::ofstream(root + "/outside/Warm.orvanepreset") << "theirs";
        std::ofstream(root + "/outside/notes.txt") << "their notes\n";
        before_ = outside();
    }
    // A hostile way (a Hostile's folder), from the preset folder.
    std::string wayOf(std::string way) const {
        std::string up;
        for (const char c : folder.substr(root.size())) up += c == '/' ? "../" : "";
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"<up>", up}, {"<root>", root}})
            if (const size_t at = way.find(mark); at != std::string::npos) way.replace(at, mark.size(), text);
        return way;
    }
    // Everything in the test's folder but the preset folder and the trash.
    std::map<std::string, std::string> outside() const {
        std::map<std::string, std::string> tree = zr::test::SharedFolders::treeOf(root);
        std::erase_if(tree, [&](const auto& entry) {
            return entry.first.starts_with(folder + "/") || entry.first.starts_with(root + "/data/Trash");
        });
        return tree;
    }
    void expectNothingOutsideTouched() const { EXPECT_EQ(outside(), before_) << "touched or made outside"; }
    // Appends lines to the metadata file, as another program's write would leave them.
    void appendToMeta(const std::string& lines) const {
        const std::string text = read(".library");
        put(".library", text + (text.ends_with('\n') ? "" : "\n") + lines);
    }
    // A move record of another program's.
    void appendMove(const std::string& from, const std::string& to) const {
        const std::string stamp = newMetaMove("a", "b").stamp;
        appendToMeta("[/moves]\n" + stamp + ".from=" + PresetIndex::escape(from) + "\n" + stamp +
                     ".to=" + PresetIndex::escape(to) + "\n");
    }

private:
    std::map<std::string, std::string> before_;
};

class HostileKeyTest : public OutsideFolderTest, public testing::WithParamInterface<Hostile> {
protected:
    void SetUp() override {
        OutsideFolderTest::SetUp();
        if (HasFatalFailure()) return;
        put("Pads/Warm.orvanepreset", "warm");
        put("Keys/Gamma.orvanepreset", "gamma");
        configureInstrument(library);
        library.index.setField(preset("Pads", "Warm"), "author", "Ann");
        library.index.setTag(preset("Keys", "Gamma"), library.index.tagId("Bass", true), true);
        ASSERT_TRUE(library.writeMeta());
    }
    std::string hostileFolder() const { return wayOf(GetParam().folder); }
    std::string hostileFile() const { return hostileFolder() + "/Warm.orvanepreset"; }
    // Another program renames Keys/Gamma to Delta: an ordinary move beside the hostile one.
    void renameGammaElsewhere() {
        PresetLibrary other;
        configureInstrument(other);
        std::string err;
        ASSERT_TRUE(other.rename(presetNamed(other, "Gamma"), "Delta", err, nullptr)) << err;
    }
    void expectGammaFollowedToDelta() {
        const int delta = presetNamed(library, "Delta");
        ASSERT_GE(delta, 0);
        EXPECT_EQ(library.index.presets[size_t(delta)].path, folder + "/Keys/Delta.orvanepreset");
        EXPECT_EQ(library.index.presets[size_t(delta)].meta.tags,
                  std::vector<uint16_t>{uint16_t(library.index.tagId("Bass", false))});
    }
};

// A preset's record is never taken outside: a rename and a delete of it
// act on its own file in its bank.
TEST_P(HostileKeyTest, APresetMoveToTheKeyIsRefused) {
    renameGammaElsewhere();
    appendMove("Pads/Warm.orvanepreset", hostileFile());
    const int warm = preset("Pads", "Warm");
    ASSERT_GE(warm, 0);
    std::string err;
    int renamed = -1;
    ASSERT_TRUE(library.rename(warm, "Warmer", err, &renamed)) << err;
    ASSERT_GE(renamed, 0);
    expectGammaFollowedToDelta();
    EXPECT_EQ(library.index.presets[size_t(renamed)].path, folder + "/Pads/Warmer.orvanepreset");
    EXPECT_EQ(read("Pads/Warmer.orvanepreset"), "warm");
    EXPECT_EQ(library.index.presets[size_t(renamed)].meta.fields.at("author"), "Ann");
    std::string refused;
    EXPECT_EQ(library.remove({renamed}, &refused), 1) << refused;
    EXPECT_FALSE(exists("Pads/Warmer.orvanepreset"));
    expectNothingOutsideTouched();
    const std::string meta = read(".library");
    EXPECT_EQ(meta.find(PresetIndex::escape(hostileFile())), std::string::npos) << meta;
}

// A bank's folder is never taken outside: a save into the bank and its
// delete stay in its own folder.
TEST_P(HostileKeyTest, ABankMoveToTheKeyIsRefused) {
    renameGammaElsewhere();
    appendMove("Pads/", hostileFolder() + "/");
    std::string err;
    ASSERT_GE(library.saveInstance(bank("Pads"), -1, "New", false, err), 0) << err;
    expectGammaFollowedToDelta();
    ASSERT_GE(bank("Pads"), 0);
    EXPECT_EQ(library.index.banks[size_t(bank("Pads"))].dir, folder + "/Pads");
    EXPECT_EQ(read("Pads/New.orvanepreset"), stateBlob());
    ASSERT_TRUE(library.deleteBank(bank("Pads"), err)) << err;
    EXPECT_FALSE(exists("Pads"));
    expectNothingOutsideTouched();
}

// A section under the key takes nothing in, not even a tag name, and is
// not written back; the sections beside it keep their metadata.
TEST_P(HostileKeyTest, ASectionUnderTheKeyIsLeftOut) {
    appendToMeta("[" + PresetIndex::escape(hostileFile()) + "]\ntags=Evil\nauthor=Mallory\n" +
                 "[Keys/Gamma.orvanepreset]\ntags=Bass,Sub\n");
    const auto shows = [&](const PresetLibrary& lib) {
        EXPECT_EQ(lib.metaProblem(), "");
        EXPECT_EQ(std::count(lib.index.tags.begin(), lib.index.tags.end(), "Evil"), 0);
        EXPECT_FALSE(lib.index.pending.contains(hostileFile()));
        const PresetRec& warm = lib.index.presets[size_t(lib.fileIndexOf(folder + "/Pads/Warm.orvanepreset"))];
        EXPECT_EQ(warm.meta.fields.at("author"), "Ann");
        const PresetRec& gamma = lib.index.presets[size_t(lib.fileIndexOf(folder + "/Keys/Gamma.orvanepreset"))];
        EXPECT_EQ(gamma.meta.tags.size(), 2u);
    };
    {
        SCOPED_TRACE("taken in while running");
        ASSERT_TRUE(library.takeInDiskChanges());
        shows(library);
    }
    {
        SCOPED_TRACE("at a new start");
        PresetLibrary later;
        configureInstrument(later);
        shows(later);
    }
    library.index.setField(preset("Pads", "Warm"), "comment", "kept");
    ASSERT_TRUE(library.writeMeta());
    const std::string meta = read(".library");
    EXPECT_EQ(meta.find("Mallory"), std::string::npos) << meta;
    EXPECT_NE(meta.find("[Keys/Gamma.orvanepreset]\ntags=Bass,Sub\n"), std::string::npos) << meta;
    expectNothingOutsideTouched();
}

// A kept trash entry whose key was changed to the hostile one is no entry:
// its preset stays in the trash, and the one trashed beside it comes back.
TEST_P(HostileKeyTest, ATrashEntryUnderTheKeyIsLeftOut) {
    std::vector<std::string> stamps;
    std::string refused;
    ASSERT_EQ(library.remove({preset("Pads", "Warm"), preset("Keys", "Gamma")}, &refused,
                             PresetLibrary::RemoveWay::Trash, &stamps),
              2)
        << refused;
    std::string meta = read(".library");
    const std::string key = ".key=Pads/Warm.orvanepreset\n";
    const size_t at = meta.find(key);
    ASSERT_NE(at, std::string::npos) << meta;
    put(".library", meta.replace(at, key.size(), ".key=" + PresetIndex::escape(hostileFile()) + "\n"));
    std::vector<std::string> paths;
    EXPECT_EQ(library.restoreTrashed(stamps, &refused, &paths), 1) << refused;
    EXPECT_EQ(paths, std::vector<std::string>{folder + "/Keys/Gamma.orvanepreset"});
    EXPECT_EQ(read("Keys/Gamma.orvanepreset"), "gamma");
    EXPECT_FALSE(exists("Pads/Warm.orvanepreset"));
    EXPECT_TRUE(fs::exists(root + "/data/Trash/files/Warm.orvanepreset"));
    expectNothingOutsideTouched();
    PresetLibrary later;
    configureInstrument(later);
    EXPECT_TRUE(later.trashedPresets().empty());
    const int gamma = later.fileIndexOf(folder + "/Keys/Gamma.orvanepreset");
    ASSERT_GE(gamma, 0);
    EXPECT_EQ(later.index.presets[size_t(gamma)].meta.tags.size(), 1u) << "its tag came back with it";
}

// In a preset folder shared as a group, the other member writes moves of a
// preset onto the musician's private notes and of a bank onto the
// musician's home: what the musician then does to that preset and bank is
// done to their own files in the preset folder, and the home stays as it was.
TEST_F(SharedPresetFolderTest, AnotherMembersMovesIntoTheMusiciansHomeTouchNothingThere) {
    std::string up;
    for (const char c : folder.substr(root.size())) up += c == '/' ? "../" : "";
    const std::string first = newMetaMove("a", "b").stamp, second = newMetaMove("a", "b").stamp;
    const std::string moves = "[/moves]\n" + first + ".from=Pads/Warm.orvanepreset\n" + first + ".to=" + up +
                              "home/notes.txt\n" + second + ".from=Pads/Soft/\n" + second + ".to=" + up + "home/\n";
    const std::string meta = folder + "/.library";
    ASSERT_TRUE(library.writeMeta());
    shareWithTheGroup(meta);
    ASSERT_EQ(zr::test::runAsUser(zr::test::kOtherUser, zr::test::kSharedGroup,
                                  [&] {
                                      std::ofstream(meta, std::ios::binary | std::ios::app) << moves;
                                      return std::string(fs::file_size(meta) >= moves.size() ? "written" : "not written");
                                  }),
              "written");
    const auto homeBefore = zr::test::SharedFolders::treeOf(home);
    const std::string done = zr::test::runAsUser(zr::test::kMusician, zr::test::kSharedGroup, [&] {
        std::string err, refused;
        if (library.remove({preset("Pads", "Warm")}, &refused) != 1) return "Warm not deleted: " + refused;
        if (library.saveInstance(bank("Pads/Soft"), -1, "New", false, err) < 0) return "New not saved: " + err;
        if (!library.deleteBank(bank("Pads/Soft"), err)) return "Pads/Soft not deleted: " + err;
        return std::string("done");
    });
    EXPECT_EQ(done, "done");
    EXPECT_EQ(zr::test::SharedFolders::read(notes()), kNotes);
    EXPECT_EQ(zr::test::SharedFolders::treeOf(home), homeBefore) << "the musician's home changed";
    EXPECT_FALSE(exists("Pads/Warm.orvanepreset"));
    EXPECT_FALSE(exists("Pads/Soft"));
    EXPECT_EQ(read("Pads/Slots/0 Lead.orvanepreset"), "c");
}

// Random histories of ordinary edits by two programs on one folder, each
// played twice: once as it is, once with another program's hostile
// records (moves out of the folder, sections outside it) written into the
// metadata file after every step. Each edit comes to the same in both,
// both end with the same presets, each with the same tags and fields, and
// nothing outside is touched.
class HostileHistoryTest : public OutsideFolderTest {
protected:
    // What each step came to; each preset file's key with its bytes, tags
    // and fields, as a new start shows them; whether the metadata file
    // keeps a hostile record.
    using Outcome = std::map<std::string, std::string>;

    void play(uint32_t seed, bool hostile, Outcome& out) {
        fs::remove_all(folder);
        fs::remove_all(root + "/data/Trash");
        for (const char* rel : {"Pads/p0", "Pads/p1", "Pads/p2", "Keys/k0", "Keys/k1"})
            put(std::string(rel) + ".orvanepreset", rel);
        PresetLibrary programs[2];
        for (PresetLibrary& lib : programs) configureInstrument(lib);
        out.clear();
        std::mt19937 random(seed);
        for (int step = 0; step < 24; ++step) {
            PresetLibrary& lib = programs[random() % 2];
            const std::vector<std::string> keys = presetKeys();
            const std::string key = keys[random() % keys.size()];
            // The edit comes before the folder's watch tells of the latest
            // write, unless the list does not show the preset yet.
            if (lib.fileIndexOf(folder + "/" + key) < 0) lib.takeInDiskChanges();
            const int n = lib.fileIndexOf(folder + "/" + key);
            const uint32_t what = random() % 5;
            ASSERT_GE(n, 0) << "step " << step << ": " << key << " not listed";
            const std::string done = act(lib, n, what, "n" + std::to_string(step), random());
            out[std::string(step < 10 ? "step 0" : "step ") + std::to_string(step)] =
                std::to_string(what) + " on " + key + ": " + done;
            if (hostile) writeHostile(step, key);
        }
        for (PresetLibrary& lib : programs) {
            lib.takeInDiskChanges();
            EXPECT_TRUE(lib.writeMeta());
        }
        PresetLibrary fresh;
        configureInstrument(fresh);
        for (const std::string& key : presetKeys()) {
            const int n = fresh.fileIndexOf(folder + "/" + key);
            std::string shown = read(key) + " |";
            if (n >= 0) {
                const PresetRec& p = fresh.index.presets[size_t(n)];
                std::set<std::string> tags;
                for (uint16_t t : p.meta.tags) tags.insert(fresh.index.tags[t]);
                for (const std::string& tag : tags) shown += " " + tag;
                for (const auto& [field, value] : p.meta.fields) shown += " " + field + "=" + value;
            }
            out[key] = shown;
        }
        const std::string meta = read(".library");
        out[".library"] = meta.find("Mallory") != std::string::npos || meta.find("..") != std::string::npos
                              ? "keeps a hostile record"
                              : "";
    }
    // What the edit came to: "ok", or why not.
    static std::string act(PresetLibrary& lib, int n, uint32_t what, const std::string& name, uint32_t pick) {
        static const char* const kTags[] = {"Bass", "Lead", "Pad"};
        std::string err;
        const auto written = [&] { return lib.writeMeta(&err) ? std::string("ok") : err; };
        switch (what) {
        case 0: {
            const int tag = lib.index.tagId(kTags[pick % 3], true);
            const auto& tags = lib.index.presets[size_t(n)].meta.tags;
            lib.index.setTag(n, tag, std::find(tags.begin(), tags.end(), uint16_t(tag)) == tags.end());
            return written();
        }
        case 1: lib.index.setField(n, "comment", pick % 2 ? name : ""); return written();
        case 2: return lib.rename(n, name, err, nullptr) ? "ok" : err;
        case 3: {
            std::vector<std::string> stamps;
            if (lib.remove({n}, &err, PresetLibrary::RemoveWay::Trash, &stamps) != 1) return "not trashed: " + err;
            return lib.restoreTrashed(stamps, &err) == 1 ? "ok" : "not put back: " + err;
        }
        default: return lib.saveInstance(lib.index.presets[size_t(n)].bank, -1, name, false, err) >= 0 ? "ok" : err;
        }
    }
    // Another program's records that lead out of the folder: a move of the
    // preset, a move of its bank, a section; by turns.
    void writeHostile(int step, const std::string& key) const {
        const std::string way = wayOf(kHostile[size_t(step) % std::size(kHostile)].folder);
        const std::string bank = key.substr(0, key.find('/') + 1);
        switch (step % 3) {
        case 0: appendMove(key, way + "/" + key.substr(key.find('/') + 1)); break;
        case 1: appendMove(bank, way + "/"); break;
        default:
            appendToMeta("[" + PresetIndex::escape(way + "/" + key) + "]\ntags=Evil\ncomment=Mallory\n");
        }
    }
    std::vector<std::string> presetKeys() const {
        std::vector<std::string> keys;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".orvanepreset")
                keys.push_back(fs::relative(entry.path(), folder).string());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

TEST_F(HostileHistoryTest, HostileRecordsAmongOrdinaryEditsChangeNothingTheEditsMade) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Outcome plain, withHostile;
        play(seed, false, plain);
        if (HasFatalFailure()) return;
        play(seed, true, withHostile);
        if (HasFatalFailure()) return;
        EXPECT_EQ(withHostile, plain);
        expectNothingOutsideTouched();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, HostileKeyTest, testing::ValuesIn(kHostile), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

} // namespace
} // namespace zra::test
