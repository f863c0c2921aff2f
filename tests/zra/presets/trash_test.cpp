#include "manager_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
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
    // its info says it was (percent-decoded), the info removed.
    void restoreAsAFileManager(const std::string& name) {
        const std::string info = slurp(trash("info/" + name + ".trashinfo"));
        const size_t at = info.find("Path=");
        ASSERT_NE(at, std::string::npos) << info;
        const std::string encoded = info.substr(at + 5, info.find('\n', at) - at - 5);
        std::string original;
        for (size_t i = 0; i < encoded.size(); ++i) {
            const bool escape = encoded[i] == '%' && i + 2 < encoded.size();
            original += escape ? char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16)) : encoded[i];
            if (escape) i += 2;
        }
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

// Two programs press Ctrl+Z for the same trashed preset: the other one puts
// it back before this one's Ctrl+Z, while this one looks whether the name is
// free, or just after that look. This one then says the preset is no longer
// in the trash, whatever stopped it, and the preset is back once, with its
// metadata in both.
TEST_F(PresetTrashTest, TheLoserOfTwoPutBacksAtOnceSaysThePresetIsNoLongerInTheTrash) {
    enum class When { BeforeCtrlZ, BeforeTheLook, AfterTheLook };
    for (const When when : {When::BeforeCtrlZ, When::BeforeTheLook, When::AfterTheLook}) {
        const char* const at[] = {"first", "before the look", "after the look"};
        SCOPED_TRACE("the other program puts it back " + std::string(at[int(when)]));
        PresetLibrary other;
        configureInstrument(other);
        const std::vector<std::string> stamps = trashWarm();
        other.takeInDiskChanges();
        bool done = false;
        std::string otherRefused;
        const auto otherPutsItBack = [&] {
            done = true;
            EXPECT_EQ(other.restoreTrashed(stamps, &otherRefused), 1) << otherRefused;
        };
        if (when == When::BeforeCtrlZ) otherPutsItBack();
        fs->looking = [&](std::string_view path, bool after) {
            if (!done && path == warm() && after == (when == When::AfterTheLook)) otherPutsItBack();
        };
        std::string refused;
        EXPECT_EQ(library.restoreTrashed(stamps, &refused), 0);
        fs->looking = nullptr;
        EXPECT_TRUE(done);
        EXPECT_EQ(refused, "Warm is no longer in the trash");
        library.takeInDiskChanges();
        other.takeInDiskChanges();
        EXPECT_EQ(slurp(warm()), "warm");
        EXPECT_EQ(described(library, warm()), kDescribed);
        EXPECT_EQ(described(other, warm()), kDescribed);
        EXPECT_FALSE(fs::exists(trash("files/Warm.orvanepreset")));
        EXPECT_FALSE(fs::exists(trash("info/Warm.orvanepreset.trashinfo")));
        EXPECT_TRUE(library.trashedPresets().empty());
    }
}

// Random sequences of what a user does with the trash: deleting some
// presets, Ctrl+Z, a file manager putting one back, a start of another
// program; checked after each step against what the user meant: every
// preset either in its bank with its own tags and fields, or in the trash
// with its info, and Ctrl+Z putting back those of the last delete still there.
TEST_F(PresetTrashTest, RandomDeletesAndPutBacksKeepEachPresetWithItsOwnMetadata) {
    const std::vector<std::string> rels = {"Pads/Warm", "Pads/Cold", "Keys/Gamma", "Keys/Soft Keys"};
    put("Pads/Cold.orvanepreset", "cold");
    put("Keys/Soft Keys.orvanepreset", "soft keys");
    library.rescan();
    for (const std::string& rel : rels) {
        const int n = library.fileIndexOf(folder + "/" + rel + ".orvanepreset");
        ASSERT_GE(n, 0) << rel;
        library.index.setTag(n, library.index.tagId(rel.substr(0, rel.find('/')), true), true);
        library.index.setField(n, "comment", "about " + rel);
    }
    ASSERT_TRUE(library.writeMeta());
    const auto path = [&](const std::string& rel) { return folder + "/" + rel + ".orvanepreset"; };
    const auto bytes = [](const std::string& rel) {
        std::string name = rel.substr(rel.find('/') + 1);
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    const auto meant = [&](const std::string& rel) {
        const std::string bank = rel.substr(0, rel.find('/'));
        // Warm had its description from the start.
        return (rel == "Pads/Warm" ? "Keys,gig,Pads | 1 | about " + rel + " | me" : bank + " |  | about " + rel + " | ");
    };
    const auto leaf = [](const std::string& rel) { return rel.substr(rel.find('/') + 1) + ".orvanepreset"; };
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::set<std::string> trashed;              // what the model has in the trash
        std::vector<std::string> lastStamps, lastRels;  // the last delete, which Ctrl+Z puts back
        for (int step = 0; step < 40; ++step) {
            const int op = int(random() % 4);
            SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
            if (op == 0) {
                std::vector<int> chosen;
                std::vector<std::string> chosenRels;
                for (const std::string& rel : rels)
                    if (!trashed.contains(rel) && random() % 2 == 0) {
                        chosen.push_back(library.fileIndexOf(path(rel)));
                        chosenRels.push_back(rel);
                    }
                if (chosen.empty()) continue;
                std::vector<std::string> stamps;
                std::string refused;
                ASSERT_EQ(library.remove(chosen, &refused, PresetLibrary::RemoveWay::Trash, &stamps),
                          int(chosen.size()))
                    << refused;
                lastStamps = stamps;
                lastRels = chosenRels;
                trashed.insert(chosenRels.begin(), chosenRels.end());
            } else if (op == 1) {
                int still = 0;
                for (const std::string& rel : lastRels) still += trashed.erase(rel) ? 1 : 0;
                std::string refused;
                EXPECT_EQ(library.restoreTrashed(std::exchange(lastStamps, {}), &refused), still) << refused;
                lastRels.clear();
            } else if (op == 2) {
                if (trashed.empty()) continue;
                auto rel = trashed.begin();
                std::advance(rel, random() % trashed.size());
                restoreAsAFileManager(leaf(*rel));
                trashed.erase(rel);
                library.takeInDiskChanges();
                library.retryMetaWrite();
            } else {
                PresetLibrary other;
                configureInstrument(other);
                for (const std::string& rel : rels) {
                    if (!trashed.contains(rel)) {
                        EXPECT_EQ(described(other, path(rel)), meant(rel)) << rel;
                    }
                }
                other.retryMetaWrite();
                library.takeInDiskChanges();
            }
            for (const std::string& rel : rels) {
                SCOPED_TRACE(rel);
                if (trashed.contains(rel)) {
                    EXPECT_FALSE(fs::exists(path(rel)));
                    EXPECT_EQ(slurp(trash("files/" + leaf(rel))), bytes(rel));
                    EXPECT_TRUE(fs::exists(trash("info/" + leaf(rel) + ".trashinfo")));
                } else {
                    EXPECT_EQ(slurp(path(rel)), bytes(rel));
                    EXPECT_EQ(described(library, path(rel)), meant(rel));
                    EXPECT_FALSE(fs::exists(trash("files/" + leaf(rel))));
                    EXPECT_FALSE(fs::exists(trash("info/" + leaf(rel) + ".trashinfo")));
                }
            }
            if (HasFailure()) return;
        }
        // All back for the next seed, as a file manager would.
        for (const std::string& rel : trashed) restoreAsAFileManager(leaf(rel));
        library.takeInDiskChanges();
    }
}

// What a put-back says of a record no longer kept.
constexpr const char* kLeftOut = "the metadata no longer keeps one of them as trashed";

// Two presets trashed at once and put back by a program started since: each
// by its own record; the one whose record was made to point out of the
// preset folder stays in the trash alone.
TEST_F(PresetTrashTest, TwoPresetsArePutBackAfterARestartEachByItsOwnRecord) {
    for (const bool spoiled : {false, true}) {
        SCOPED_TRACE(spoiled ? "Gamma's record spoiled" : "both records sound");
        std::vector<std::string> stamps;
        std::string refused;
        ASSERT_EQ(library.remove({preset("Pads", "Warm"), preset("Keys", "Gamma")}, &refused,
                                 PresetLibrary::RemoveWay::Trash, &stamps),
                  2)
            << refused;
        ASSERT_EQ(stamps.size(), 2u);
        if (spoiled) {
            std::string meta = read(".library");
            const std::string field = "\n" + stamps[1] + ".key=Keys/Gamma.orvanepreset\n";
            ASSERT_NE(meta.find(field), std::string::npos) << meta;
            meta.replace(meta.find(field), field.size(), "\n" + stamps[1] + ".key=../Gamma.orvanepreset\n");
            put(".library", meta);
        }
        PresetLibrary later;
        configureInstrument(later);
        std::vector<std::string> paths;
        EXPECT_EQ(later.restoreTrashed(stamps, &refused, &paths), spoiled ? 1 : 2);
        // The start let the spoiled record go: it names nothing this program put in the trash.
        EXPECT_EQ(refused, spoiled ? kLeftOut : "");
        EXPECT_EQ(described(later, warm()), kDescribed);
        EXPECT_EQ(slurp(folder + "/Keys/Gamma.orvanepreset"), spoiled ? "" : "gamma");
        EXPECT_FALSE(fs::exists(folder + "/../Gamma.orvanepreset"));
        EXPECT_EQ(fs::exists(trash("files/Gamma.orvanepreset")), spoiled);
        EXPECT_EQ(fs::exists(trash("info/Gamma.orvanepreset.trashinfo")), spoiled);
        library.rescan();
    }
}

// The record of a trashed preset in the metadata file, and the trash's own
// files, as another program that writes the folder (or the trash) may leave
// them. The record says which preset it was; the put-back takes the item's
// plain name from it and nothing else: the item is looked for in the trash
// this program picks, goes back where that trash's info says, and only
// where that is the place of its key inside the preset folder.
struct HostileRecordCase {
    const char* label;
    // Parts of the record set ("key", "at", "info", "file"); in values,
    // $root is the test's folder, $folder the preset folder, $trash the
    // home trash, $victim a file of the user's own beside them, $victimId
    // that file's number and birth time.
    std::vector<std::pair<std::string, std::string>> record;
    // A change made to the trash itself, or none.
    void (*inTrash)(const std::string& trash, const std::string& folder);
    int back;
    const char* refusal;  // what the put-back says of Warm; "" when none
    // A record whose key could name no preset may be left out where the
    // metadata file is read; the put-back then says this instead.
    bool mayBeLeftOut = false;
};


void PrintTo(const HostileRecordCase& c, std::ostream* out) {
    *out << c.label;
}

void pathInInfoIs(const std::string& trash, const std::string& value) {
    std::ofstream(trash + "/info/Warm.orvanepreset.trashinfo", std::ios::binary)
        << "[Trash Info]\nPath=" << value << "\nDeletionDate=2026-01-01T10:00:00\n";
}

const HostileRecordCase kHostileRecords[] = {
    {"a key climbing out", {{"key", "../../outside/Warm.orvanepreset"}}, nullptr, 0,
     "Warm: refused, its record names no place in the preset folders", true},
    {"an absolute key", {{"key", "$root/outside/Warm.orvanepreset"}}, nullptr, 0,
     "Warm: refused, its record names no place in the preset folders", true},
    {"a key climbing out from a bank", {{"key", "Pads/../../outside/Warm.orvanepreset"}}, nullptr, 0,
     "Warm: refused, its record names no place in the preset folders", true},
    {"a key through '.'", {{"key", "./Pads/Warm.orvanepreset"}}, nullptr, 0,
     "Warm: refused, its record names no place in the preset folders", true},
    {"a key with an empty part", {{"key", "Pads//Warm.orvanepreset"}}, nullptr, 0,
     "Warm: refused, its record names no place in the preset folders", true},
    {"a key with a control byte", {{"key", "Pads\x01/Warm.orvanepreset"}}, nullptr, 0,
     "Warm: refused, its record names no place in the preset folders", true},
    {"the key of another bank", {{"key", "Keys/Warm.orvanepreset"}}, nullptr, 0,
     "Warm: refused, the trash has it from another place"},
    {"another file of the same file system", {{"at", "$victim"}, {"file", "$victimId"}}, nullptr, 0,
     "Warm is no longer in the trash"},
    {"another file's number only", {{"file", "$victimId"}}, nullptr, 0, "Warm is no longer in the trash"},
    {"the trash's info as the item", {{"at", "$trash/info/Warm.orvanepreset.trashinfo"}}, nullptr, 0,
     "Warm is no longer in the trash"},
    {"'..' as the item", {{"at", "$trash/files/.."}}, nullptr, 0,
     "Warm: refused, its record names no item of the trash"},
    {"a folder as the item", {{"at", "$trash/files/"}}, nullptr, 0,
     "Warm: refused, its record names no item of the trash"},
    {"info naming another file", {{"info", "$victim"}}, nullptr, 1, ""},
    // A record of a trash that has moved since: its item is taken by its name.
    {"the item named in another folder", {{"at", "$root/elsewhere/Warm.orvanepreset"}}, nullptr, 1, ""},
    {"the trash's info naming another bank", {},
     [](const std::string& trash, const std::string& folder) { pathInInfoIs(trash, folder + "/Keys/Warm.orvanepreset"); },
     0, "Warm: refused, the trash has it from another place"},
    {"the trash's info naming a place above its own", {},
     [](const std::string& trash, const std::string& folder) {
         pathInInfoIs(trash, folder + "/Pads/%2E%2E/../outside/Warm.orvanepreset");
     },
     0, "Warm: refused, the trash has it from another place"},
    {"the trash's info with a broken escape", {},
     [](const std::string& trash, const std::string& folder) {
         pathInInfoIs(trash, folder + "/Pads/Warm%2.orvanepreset");
     },
     0, "Warm: refused, the trash keeps no readable info of it"},
    {"the trash's info a link to one that would do", {},
     [](const std::string& trash, const std::string& folder) {
         const std::string info = trash + "/info/Warm.orvanepreset.trashinfo";
         std::filesystem::rename(info, folder + "/../kept.trashinfo");
         std::filesystem::create_symlink(folder + "/../kept.trashinfo", info);
     },
     0, "Warm: refused, the trash keeps no readable info of it"},
    {"the trash's info gone",{},
     [](const std::string& trash, const std::string&) {
         std::filesystem::remove(trash + "/info/Warm.orvanepreset.trashinfo");
     },
     0, "Warm: refused, the trash keeps no readable info of it"},
};

class HostileTrashRecord : public PresetTrashTest, public testing::WithParamInterface<HostileRecordCase> {
protected:
    std::string victim() const { return root + "/notes/todo.txt"; }
    std::string expand(std::string value) const {
        const std::pair<std::string, std::string> names[] = {
            {"$root", root}, {"$folder", folder}, {"$trash", root + "/data/Trash"},
            {"$victimId", fileIdText(fileIdOf(victim()))}, {"$victim", victim()}};
        for (const auto& [name, meaning] : names)
            for (size_t at; (at = value.find(name)) != std::string::npos;) value.replace(at, name.size(), meaning);
        return value;
    }
    // Every entry below the folder, with the bytes of its files.
    static std::map<std::string, std::string> tree(const std::string& top) {
        std::map<std::string, std::string> out;
        std::error_code ignored;
        for (const auto& e : fs::recursive_directory_iterator(top, ignored))
            out[e.path().string()] = e.is_symlink() ? "->" : e.is_regular_file() ? slurp(e.path()) : "/";
        return out;
    }
};

TEST_P(HostileTrashRecord, PutsBackOnlyTheTrashsOwnItemWhereItsInfoSays) {
    const HostileRecordCase& c = GetParam();
    fs::create_directories(root + "/notes");
    std::ofstream(victim()) << "the user's own notes\n";
    ::chmod((root + "/notes").c_str(), 0700);
    ::chmod(victim().c_str(), 0600);
    const std::vector<std::string> stamps = trashWarm();
    ASSERT_EQ(stamps.size(), 1u);
    std::string meta = read(".library");
    for (const auto& [part, value] : c.record) {
        const std::string field = "\n" + stamps[0] + "." + part + "=";
        const size_t at = meta.find(field);
        ASSERT_NE(at, std::string::npos) << meta;
        const size_t from = at + field.size();
        meta.replace(from, meta.find('\n', from) - from, expand(value));
    }
    put(".library", meta);
    if (c.inTrash != nullptr) c.inTrash(root + "/data/Trash", folder);
    const auto before = tree(folder);
    const auto trashBefore = tree(root + "/data/Trash");

    std::string refused;
    std::vector<std::string> paths;
    EXPECT_EQ(library.restoreTrashed(stamps, &refused, &paths), c.back);
    if (!c.mayBeLeftOut || refused != kLeftOut) {
        EXPECT_EQ(refused, c.refusal);
    }
    EXPECT_EQ(slurp(victim()), "the user's own notes\n");
    EXPECT_FALSE(fs::exists(root + "/outside"));
    EXPECT_FALSE(fs::exists(folder + "/Keys/Warm.orvanepreset"));
    if (c.back == 1) {
        EXPECT_EQ(paths, std::vector<std::string>{warm()});
        EXPECT_EQ(slurp(warm()), "warm");
        EXPECT_EQ(described(library, warm()), kDescribed);
        EXPECT_FALSE(fs::exists(trash("files/Warm.orvanepreset")));
        EXPECT_FALSE(fs::exists(trash("info/Warm.orvanepreset.trashinfo"))) << "a stray info stays";
    } else {
        // Nothing moved, made or removed, in the preset folder or the trash.
        std::map<std::string, std::string> after = tree(folder);
        after.erase(folder + "/.library");
        std::map<std::string, std::string> was = before;
        was.erase(folder + "/.library");
        EXPECT_EQ(after, was);
        EXPECT_EQ(tree(root + "/data/Trash"), trashBefore);
    }
    // A start after it reads the record again, and touches nothing for it.
    const auto trashNow = tree(root + "/data/Trash");
    PresetLibrary later;
    configureInstrument(later);
    EXPECT_EQ(tree(root + "/data/Trash"), trashNow);
    EXPECT_EQ(slurp(victim()), "the user's own notes\n");
    EXPECT_FALSE(fs::exists(root + "/outside"));
}

INSTANTIATE_TEST_SUITE_P(, HostileTrashRecord, testing::ValuesIn(kHostileRecords),
                         [](const testing::TestParamInfo<HostileRecordCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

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
    // The folder's metadata files are only these, the unreadable one as
    // ".library".
    void putOnlyMetadata(const std::string& unreadable, const std::vector<std::pair<std::string, std::string>>& asides) {
        for (auto const& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(".library")) fs::remove(entry.path());
        for (auto const& [name, bytes] : asides) put(name, bytes);
        put(".library", unreadable);
    }
    // A library read afresh from the folder, and a browser over it.
    struct FreshBrowser {
        PresetLibrary library;
        PresetManager panel;
        explicit FreshBrowser(ManagerTrashTest& test) {
            test.configureInstrument(library);
            panel.library = &library;
            panel.reload();
        }
    };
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
// next write; the browser says so rather than show its tags gone silently,
// and names the file it is kept in once the write has put it there: at once
// where the line still says the earlier word, and where it shows what the
// user did (the write's own action among it) once the list's summary is back.
TEST_F(ManagerTrashTest, AForeignMetadataFileIsToldInTheStatusLine) {
    std::string const foreign = "tags=Keys\n[Pads/Warm.orvanepreset]\ntags=Keys\n";
    std::string const problem = ".library: not preset metadata this version reads: its tags and fields are not shown";
    for (bool const userMessage : {false, true}) {
        SCOPED_TRACE(userMessage ? "a message of the user's on the line" : "the earlier word on the line");
        putOnlyMetadata(foreign, {});
        FreshBrowser shown(*this);
        PresetLibrary& fresh = shown.library;
        PresetManager& panel = shown.panel;
        panel.tellMetaProblem();
        EXPECT_EQ(std::string(panel.statusLabel.getText().view()), problem + ", and it is set aside at the next save");
        if (userMessage) {
            panel.status("something else");
            panel.tellMetaProblem();
            EXPECT_EQ(std::string(panel.statusLabel.getText().view()), "something else") << "told once";
        }
        ASSERT_TRUE(fresh.writeMeta());
        EXPECT_EQ(read(".library.bak"), foreign);
        panel.tellMetaProblem();
        if (userMessage) {
            EXPECT_EQ(std::string(panel.statusLabel.getText().view()), "something else") << "what the user did stands";
            panel.refilter(false);
            panel.tellMetaProblem();
        }
        EXPECT_EQ(std::string(panel.statusLabel.getText().view()), problem + ", and it is kept as .library.bak");
        panel.refilter(false);
        std::string const summary(panel.statusLabel.getText().view());
        panel.tellMetaProblem();
        EXPECT_EQ(std::string(panel.statusLabel.getText().view()), summary) << "told once";
    }
}

// Where the unreadable file goes, whatever was set aside before: the status
// line names the file that holds its bytes after the write, and the
// metadata is saved however many names are taken.
TEST_F(ManagerTrashTest, TheStatusLineNamesTheFileThatKeepsTheUnreadableMetadata) {
    std::string const foreign = "tags=Keys\n[Pads/Warm.orvanepreset]\ntags=Keys\n";
    struct Case {
        char const* what;
        std::vector<std::pair<std::string, std::string>> before; // set aside earlier: name, bytes
        std::string keptIn;
        size_t asidesAfter; // .library.bak files
    };
    std::vector<std::pair<std::string, std::string>> full;
    for (int n = 1; n <= 999; ++n)
        full.emplace_back(n == 1 ? ".library.bak" : ".library.bak" + std::to_string(n), "older " + std::to_string(n));
    std::vector<std::pair<std::string, std::string>> fullWithIt = full;
    fullWithIt[499].second = foreign;
    Case const cases[] = {
        {"none before", {}, ".library.bak", 1},
        {"a different file before", {{".library.bak", "older"}}, ".library.bak2", 2},
        {"the same bytes before", {{".library.bak", foreign}}, ".library.bak", 1},
        {"the same bytes under a later number", {{".library.bak", "older"}, {".library.bak2", foreign}},
         ".library.bak2", 2},
        {"every name up to 999 taken", full, ".library.bak1000", 1000},
        {"every name up to 999 taken, the 500th the same", fullWithIt, ".library.bak500", 999},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        putOnlyMetadata(foreign, c.before);
        FreshBrowser shown(*this);
        PresetLibrary& fresh = shown.library;
        PresetManager& panel = shown.panel;
        fresh.index.setField(presetNamed(fresh, "Warm"), "author", "Ann");
        std::string reason;
        ASSERT_TRUE(fresh.writeMeta(&reason)) << reason;
        EXPECT_NE(read(".library").find("author=Ann"), std::string::npos) << "the metadata is saved";
        panel.tellMetaProblem();
        EXPECT_EQ(std::string(panel.statusLabel.getText().view()),
                  ".library: not preset metadata this version reads: its tags and fields are not shown, and it is "
                  "kept as " +
                      c.keptIn);
        EXPECT_EQ(read(c.keptIn), foreign) << "the file named holds it";
        size_t copies = 0, asides = 0;
        for (auto const& entry : fs::directory_iterator(folder)) {
            std::string const name = entry.path().filename().string();
            if (!name.starts_with(".library.bak")) continue;
            ++asides;
            copies += read(name) == foreign;
        }
        EXPECT_EQ(copies, 1u) << "kept once";
        EXPECT_EQ(asides, c.asidesAfter) << "nothing else moved or removed";
    }
}

} // namespace
} // namespace zra::test
