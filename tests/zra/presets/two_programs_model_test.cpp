// Two programs (w0 and w1) over one preset folder, step by step, against a
// model of what the musician means: each step is a real edit through one
// of two libraries, made on the presets as that program's list last showed
// them. Every tag and favourite added or taken away lands on the preset it
// was made on, wherever renames took it; a deleted preset's go with it; a
// rename or a delete of a preset the other program renamed goes to the
// preset where it is now, and of one it deleted says so. The histories are
// the six that found the faults, then random ones (seeded, bounded), run
// through two libraries of this process and through two programs.
#include "library_fixture.h"
#include "library_peer.h"

#include "zra/presets/meta_document.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBank = "Pads";
const char* const kTags[] = {"Bass", "Lead", "Pad", "FX"};

std::string keyOf(const std::string& name) {
    return std::string(kBank) + "/" + name + ".orvanepreset";
}

struct Step {
    enum Kind { Tag, Untag, Fav, Unfav, Rename, Remove, Save, TakeIn };
    int program = 0;
    Kind kind = TakeIn;
    std::string name;  // the preset as the program's list shows it, or the name saved
    std::string arg;   // a tag, or the new name

    // The line of the libraries' script.
    std::string command() const {
        switch (kind) {
        case Tag: return "tag " + keyOf(name) + " " + arg;
        case Untag: return "untag " + keyOf(name) + " " + arg;
        case Fav: return "fav " + keyOf(name);
        case Unfav: return "unfav " + keyOf(name);
        case Rename: return "rename " + keyOf(name) + " " + arg;
        case Remove: return "remove " + keyOf(name);
        case Save: return std::string("save ") + kBank + " " + name;
        case TakeIn: return "takein";
        }
        return {};
    }
    std::string shown() const { return "w" + std::to_string(program) + " " + command(); }
};

// What the folder holds: presets by identity, each with the name of its
// file, its tags and whether it is a favourite; what each program's list
// shows (as at its last scan, with its own saves and deletes since, and
// anew after its renames); and the metadata each program showed after its
// last step (every step but a refused save takes in what the other wrote).
class FolderModel {
public:
    struct Preset {
        std::string name;
        std::set<std::string> tags;
        bool favourite = false;
    };

    explicit FolderModel(const std::vector<std::string>& names) {
        for (const std::string& name : names) made(name);
        for (auto& list : shown) list = onDisk();
        for (auto& metadata : seen) metadata = presets;
    }

    // Whether the step is one a musician makes with the program's list: a
    // tag or favourite set where the program shows none, taken away where
    // it shows one.
    bool meaningful(const Step& s) const {
        const auto& list = shown[size_t(s.program)];
        if (s.kind == Step::Save || s.kind == Step::TakeIn) return true;
        const auto shownAs = list.find(s.name);
        if (shownAs == list.end()) return false;
        const auto& metadata = seen[size_t(s.program)];
        const auto known = metadata.find(shownAs->second);
        const bool tagged = known != metadata.end() && known->second.tags.contains(s.arg);
        const bool favourite = known != metadata.end() && known->second.favourite;
        switch (s.kind) {
        case Step::Tag: return !tagged;
        case Step::Untag: return tagged;
        case Step::Fav: return !favourite;
        case Step::Unfav: return favourite;
        default: return true;
        }
    }

    // Applies the step; answers the library's line for it.
    std::string apply(const Step& s) {
        const std::string line = applied(s);
        // A save refused for its name reads nothing.
        if (line != "refused occupied") seen[size_t(s.program)] = presets;
        return line;
    }

    std::map<std::string, int> onDisk() const {
        std::map<std::string, int> names;
        for (const auto& [id, p] : presets) names[p.name] = id;
        return names;
    }

    std::map<int, Preset> presets;
    std::array<std::map<std::string, int>, 2> shown;
    std::array<std::map<int, Preset>, 2> seen;

private:
    std::string applied(const Step& s) {
        std::map<std::string, int>& list = shown[size_t(s.program)];
        if (s.kind == Step::TakeIn) {
            list = onDisk();
            return "ok";
        }
        if (s.kind == Step::Save) {
            if (onDisk().contains(s.name)) return "refused occupied";
            list[s.name] = made(s.name);
            return "saved " + keyOf(s.name);
        }
        const int id = list.at(s.name);
        const auto alive = presets.find(id);
        switch (s.kind) {
        case Step::Tag:
        case Step::Untag:
            if (alive == presets.end()) return "ok";
            if (s.kind == Step::Tag) alive->second.tags.insert(s.arg);
            else alive->second.tags.erase(s.arg);
            return "ok";
        case Step::Fav:
        case Step::Unfav:
            if (alive != presets.end()) alive->second.favourite = s.kind == Step::Fav;
            return "ok";
        case Step::Rename:
            if (alive == presets.end()) return s.name + " is no longer there";
            if (alive->second.name == s.arg) return "ok";
            if (onDisk().contains(s.arg)) return "a preset of that name is there already";
            alive->second.name = s.arg;
            list = onDisk();
            return "ok";
        case Step::Remove:
            // One found gone leaves the list too.
            list.erase(s.name);
            if (alive == presets.end()) return "0 " + s.name + " is no longer there";
            presets.erase(alive);
            return "1";
        default: return {};
        }
    }

    int made(const std::string& name) {
        presets[nextId] = {name, {}, false};
        return nextId++;
    }
    int nextId = 1;
};

const std::vector<std::string> kRandomStart = {"p1", "p2", "p3", "p4"};

struct History {
    const char* what;
    std::vector<std::string> start;  // the presets there before the first step
    std::vector<Step> steps;
};

Step step(int program, Step::Kind kind, std::string name = {}, std::string arg = {}) {
    return {program, kind, std::move(name), std::move(arg)};
}

// The histories that found the faults.
std::vector<History> foundHistories() {
    using S = Step;
    return {
        {"a tag carried to a renamed preset twice over",
         {"p1", "p2"},
         {step(0, S::Tag, "p2", "Bass"), step(1, S::TakeIn), step(1, S::Rename, "p2", "p3"), step(0, S::Tag, "p2", "FX"),
          step(1, S::Rename, "p3", "p4")}},
        {"a removal made before the other's rename was seen",
         {"p1", "p2"},
         {step(0, S::Tag, "p2", "Bass"), step(1, S::TakeIn), step(0, S::Rename, "p2", "p3"),
          step(1, S::Untag, "p2", "Bass")}},
        {"a rename onto the name of a preset the other deleted",
         {"p1", "p2"},
         {step(1, S::Tag, "p1", "Lead"), step(0, S::Remove, "p2"), step(1, S::Rename, "p1", "p2")}},
        {"a stale tag on a renamed name and a new preset under the rename's target name",
         {"p1", "p2"},
         {step(0, S::Rename, "p1", "p5"), step(0, S::Remove, "p5"), step(0, S::Save, "p5"), step(1, S::Tag, "p1", "Bass"),
          step(0, S::Tag, "p2", "Lead")}},
        {"a later preset under a renamed name deleted",
         {"p1", "p2"},
         {step(0, S::Tag, "p1", "Bass"), step(0, S::Rename, "p1", "p5"), step(1, S::TakeIn), step(1, S::Save, "p1"),
          step(1, S::Tag, "p1", "Bass"), step(0, S::Tag, "p2", "Lead"), step(1, S::Remove, "p1"),
          step(0, S::Tag, "p2", "FX")}},
        {"a deleted preset's tag and a rename onto its name",
         {"p1", "p2", "p3"},
         {step(0, S::Tag, "p3", "Pad"), step(1, S::TakeIn), step(0, S::Remove, "p3"), step(1, S::Tag, "p3", "FX"),
          step(0, S::Rename, "p1", "p3")}},
        {"a tag on a preset the other renamed before this one's watch ran",
         {"p1", "p2"},
         {step(0, S::Rename, "p1", "p5"), step(1, S::Tag, "p1", "Bass"), step(1, S::TakeIn), step(1, S::Save, "p1"),
          step(0, S::TakeIn)}},
        {"a delete of a preset the other renamed",
         {"p1", "p2"},
         {step(0, S::Tag, "p2", "Pad"), step(1, S::TakeIn), step(0, S::Rename, "p2", "p6"), step(1, S::Remove, "p2")}},
    };
}

// A random history of `length` steps, each made on what its program's
// list shows.
std::vector<Step> randomHistory(std::mt19937& random, int length) {
    FolderModel model(kRandomStart);
    std::vector<Step> steps;
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    while (int(steps.size()) < length) {
        Step s;
        s.program = pick(2);
        const auto& list = model.shown[size_t(s.program)];
        const int roll = pick(100);
        s.kind = roll < 30 ? Step::Tag
                 : roll < 45 ? Step::Untag
                 : roll < 52 ? Step::Fav
                 : roll < 57 ? Step::Unfav
                 : roll < 72 ? Step::Rename
                 : roll < 80 ? Step::Remove
                 : roll < 88 ? Step::Save
                             : Step::TakeIn;
        const std::string other = "p" + std::to_string(1 + pick(7));
        if (s.kind == Step::Save) s.name = other;
        else if (s.kind != Step::TakeIn) {
            if (list.empty()) continue;
            s.name = std::next(list.begin(), pick(int(list.size())))->first;
        }
        if (s.kind == Step::Tag || s.kind == Step::Untag) s.arg = kTags[pick(4)];
        if (s.kind == Step::Rename) s.arg = other;
        if (!model.meaningful(s)) continue;
        model.apply(s);
        steps.push_back(s);
    }
    return steps;
}

class TwoProgramsModelTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (HasFatalFailure()) return;
        sync = root + "/sync";
    }

    void freshFolder(const std::vector<std::string>& start) {
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        int n = 0;
        for (const std::string& name : start) put(keyOf(name), presetBytes(++n));
        fs::remove_all(sync);
        fs::create_directories(sync);
    }

    // The lines of the two libraries of this process for the steps.
    std::vector<std::string> runHere(const std::vector<Step>& steps) {
        std::array<PresetLibrary, 2> libs;
        for (PresetLibrary& lib : libs) configureInstrument(lib);
        std::array<LibraryScript, 2> scripts{LibraryScript(libs[0]), LibraryScript(libs[1])};
        std::vector<std::string> lines;
        for (const Step& s : steps) lines.push_back(scripts[size_t(s.program)].run(s.command()));
        return lines;
    }

    // The same through two programs, one step at a time.
    std::vector<std::string> runInPrograms(const std::vector<Step>& steps) {
        std::array<std::vector<std::string>, 2> scripts;
        for (auto& script : scripts) script.push_back("ready started" + std::to_string(&script - scripts.data()));
        for (size_t i = 0; i < steps.size(); ++i) {
            auto& script = scripts[size_t(steps[i].program)];
            script.push_back("wait go" + std::to_string(i));
            script.push_back(steps[i].command());
            script.push_back("ready done" + std::to_string(i));
        }
        LibraryPeer w0(scripts[0], root, sync), w1(scripts[1], root, sync);
        if (!waitFor("started0") || !waitFor("started1")) return {"the programs did not start"};
        for (size_t i = 0; i < steps.size(); ++i) {
            std::ofstream(sync + "/go" + std::to_string(i)).close();
            if (!waitFor("done" + std::to_string(i))) return {"step " + std::to_string(i) + " did not end"};
        }
        if (w0.finish() != 0 || w1.finish() != 0) return {"a program failed"};
        const std::array<std::vector<std::string>, 2> outputs{w0.output(), w1.output()};
        std::array<size_t, 2> at{1, 1};
        std::vector<std::string> lines;
        for (const Step& s : steps) {
            const size_t w = size_t(s.program);
            lines.push_back(at[w] + 1 < outputs[w].size() ? outputs[w][at[w] + 1] : "no answer");
            at[w] += 3;
        }
        return lines;
    }

    bool waitFor(const std::string& name) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(sync + "/" + name))
            if (std::chrono::steady_clock::now() > until) return false;
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
        return true;
    }

    // The steps with the lines the libraries answered and the model's.
    static std::string story(const std::vector<Step>& steps, const std::vector<std::string>& lines,
                             const std::vector<std::string>& expected) {
        std::ostringstream out;
        for (size_t i = 0; i < steps.size(); ++i)
            out << "\n  " << steps[i].shown() << "  ->  " << (i < lines.size() ? lines[i] : "?") << "   (model: "
                << expected[i] << ")";
        return out.str();
    }

    // Runs a history and checks every answer and what a program started
    // afterwards reads of every preset, and that the metadata file holds
    // nothing under a name without a file.
    void check(const std::vector<std::string>& start, const std::vector<Step>& steps, bool inPrograms) {
        freshFolder(start);
        FolderModel model(start);
        std::vector<std::string> expected;
        for (const Step& s : steps) {
            ASSERT_TRUE(model.meaningful(s)) << s.shown();
            expected.push_back(model.apply(s));
        }
        const std::vector<std::string> lines = inPrograms ? runInPrograms(steps) : runHere(steps);
        const std::string told = story(steps, lines, expected) + "\n" + read(".library");
        EXPECT_EQ(lines, expected) << told;
        PresetLibrary after;
        configureInstrument(after);
        const std::map<std::string, int> disk = model.onDisk();
        std::set<std::string> files;
        for (const PresetRec& p : after.index.presets)
            if (p.isFile()) files.insert(p.name);
        std::set<std::string> names;
        for (const auto& [name, id] : disk) names.insert(name);
        EXPECT_EQ(files, names) << told;
        for (const auto& [name, id] : disk) {
            const int n = presetWithKey(after, keyOf(name));
            if (n < 0) continue;
            std::set<std::string> tags;
            for (uint16_t t : after.index.presets[size_t(n)].meta.tags) tags.insert(after.index.tags[t]);
            const FolderModel::Preset& meant = model.presets.at(id);
            EXPECT_EQ(tags, meant.tags) << name << told;
            EXPECT_EQ(after.isFavorite(n), meant.favourite) << name << told;
        }
        for (const auto& [key, section] : MetaDocument::read(read(".library")).sections)
            EXPECT_TRUE(key.rfind(std::string(kBank) + "/", 0) != 0 || files.contains(nameOfKey(key)))
                << "metadata under " << key << ", which no file has" << told;
    }

    static int presetWithKey(const PresetLibrary& lib, const std::string& key) {
        for (size_t n = 0; n < lib.index.presets.size(); ++n)
            if (lib.index.presets[n].key == key) return int(n);
        return -1;
    }
    static std::string nameOfKey(const std::string& key) {
        const std::string leaf = key.substr(key.rfind('/') + 1);
        return leaf.substr(0, leaf.size() - std::string(".orvanepreset").size());
    }

    std::string sync;
};

TEST_F(TwoProgramsModelTest, TheHistoriesThatFoundTheFaultsKeepEveryEditOnItsPreset) {
    for (const History& history : foundHistories()) {
        for (const bool inPrograms : {false, true}) {
            SCOPED_TRACE(std::string(history.what) + (inPrograms ? ", two programs" : ", two libraries of one program"));
            check(history.start, history.steps, inPrograms);
        }
    }
}

TEST_F(TwoProgramsModelTest, RandomHistoriesKeepEveryEditOnItsPreset) {
    constexpr int kHistories = 60, kSteps = 24;
    std::mt19937 random(20261231);
    for (int h = 0; h < kHistories; ++h) {
        const std::vector<Step> steps = randomHistory(random, kSteps);
        SCOPED_TRACE("history " + std::to_string(h));
        check(kRandomStart, steps, false);
        if (HasFailure()) break;
    }
}

TEST_F(TwoProgramsModelTest, RandomHistoriesOfTwoProgramsKeepEveryEditOnItsPreset) {
    constexpr int kHistories = 4, kSteps = 24;
    std::mt19937 random(31122026);
    for (int h = 0; h < kHistories; ++h) {
        const std::vector<Step> steps = randomHistory(random, kSteps);
        SCOPED_TRACE("history " + std::to_string(h));
        check(kRandomStart, steps, true);
        if (HasFailure()) break;
    }
}

} // namespace
} // namespace zra::test
