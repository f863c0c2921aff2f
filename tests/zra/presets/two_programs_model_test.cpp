// Two programs (w0 and w1) over one preset folder, step by step, against a
// model of what the musician means: each step is a real edit through one
// of two libraries, made on the presets as that program's list last showed
// them. Every tag and favourite added or taken away lands on the preset it
// was made on, wherever renames of it or of its bank, or moves into other
// banks, took it; a deleted preset's go with it; a rename, a move, a delete
// or a save of a preset or bank the other program renamed or moved goes
// where it is now, and of one it deleted says so. The histories are those that found the faults and some of renamed
// banks, then random ones (seeded, bounded), run through two libraries of
// this process and through two programs.
#include "library_fixture.h"
#include "library_peer.h"

#include "zra/presets/meta_document.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

const char* const kTags[] = {"Bass", "Lead", "Pad", "FX"};
const char* const kBankNames[] = {"Pads", "Keys", "Soft", "Warm"};

// "Pads/p1" as a metadata key.
std::string keyOf(const std::string& preset) {
    return preset + ".orvanepreset";
}
std::string bankOfKey(const std::string& preset) {
    return preset.substr(0, preset.find('/'));
}
std::string nameOfKey(const std::string& preset) {
    return preset.substr(preset.find('/') + 1);
}
// A preset's key in a script line: quoted, as a moved one's "p1 (2)" has a blank.
std::string scripted(const std::string& preset) {
    std::ostringstream out;
    out << std::quoted(keyOf(preset));
    return out.str();
}

struct Step {
    // Move: a paste or a drop onto a bank in the tree; Drag: a drop onto
    // the top row of a bank's list.
    // Replace: the preset's file deleted and written anew under its name
    // by another tool (a file manager, a copy), which records nothing;
    // SaveOver: a save over the preset of that name (the same preset).
    enum Kind { Tag, Untag, Fav, Unfav, Rename, Remove, Save, RenameBank, TakeIn, Move, Drag, Replace, SaveOver };
    int program = 0;
    Kind kind = TakeIn;
    std::string preset;  // "Pads/p1" as the program's list shows it; a bank for RenameBank
    std::string arg;     // a tag, a new name, the name saved, or the bank moved into

    // The line of the libraries' script.
    std::string command() const {
        switch (kind) {
        case Tag: return "tag " + scripted(preset) + " " + arg;
        case Untag: return "untag " + scripted(preset) + " " + arg;
        case Fav: return "fav " + scripted(preset);
        case Unfav: return "unfav " + scripted(preset);
        case Rename: return "rename " + scripted(preset) + " " + arg;
        case Remove: return "remove " + scripted(preset);
        case Save: return "save " + preset + " " + arg;
        case RenameBank: return "renamebank " + preset + " " + arg;
        case TakeIn: return "takein";
        case Move: return "move " + scripted(preset) + " " + arg;
        case Drag: return "drag " + scripted(preset) + " " + arg;
        case Replace: return "replace " + scripted(preset);
        case SaveOver: return "saveover " + preset + " " + arg;
        }
        return {};
    }
    std::string shown() const { return "w" + std::to_string(program) + " " + command(); }
};

// What the folder holds: banks and presets by identity, each preset with
// its bank, the name of its file, its tags and whether it is a favourite;
// what each program's list shows (presets and banks as at its last scan,
// with its own saves and deletes since, under the names the other's renames
// gave them as it took them in, and anew after its own renames); and the
// metadata each program showed after its last step (every step takes in
// what the other wrote).
class FolderModel {
public:
    struct Preset {
        int bank = 0;
        std::string name;
        std::set<std::string> tags;
        bool favourite = false;
    };
    struct View {
        std::map<std::string, int> presets;  // "Pads/p1" to the preset
        std::map<std::string, int> banks;    // "Pads" to the bank
    };

    explicit FolderModel(const std::vector<std::string>& start) {
        for (const std::string& preset : start) {
            const std::string bank = bankOfKey(preset);
            if (bankIds(bank) < 0) banks[int(banks.size())] = bank;
            made(bankIds(bank), nameOfKey(preset));
        }
        for (View& view : shown) view = {onDisk(), bankNames()};
        for (auto& metadata : seen) metadata = presets;
    }

    // Whether the step is one a musician makes with the program's list: a
    // tag or favourite set where the program shows none, taken away where
    // it shows one.
    bool meaningful(const Step& s) const {
        const View& view = shown[size_t(s.program)];
        if (s.kind == Step::TakeIn) return true;
        if (s.kind == Step::Save || s.kind == Step::RenameBank || s.kind == Step::SaveOver)
            return view.banks.contains(s.preset);
        const auto shownAs = view.presets.find(s.preset);
        if (shownAs == view.presets.end()) return false;
        // Into another bank than the one the list shows it in.
        if (s.kind == Step::Move || s.kind == Step::Drag)
            return view.banks.contains(s.arg) && bankOfKey(s.preset) != s.arg;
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
        seen[size_t(s.program)] = presets;
        return line;
    }

    std::string keyOfPreset(int id) const {
        const Preset& p = presets.at(id);
        return banks.at(p.bank) + "/" + p.name;
    }
    std::map<std::string, int> onDisk() const {
        std::map<std::string, int> keys;
        for (const auto& [id, p] : presets) keys[keyOfPreset(id)] = id;
        return keys;
    }

    std::map<int, Preset> presets;
    std::map<int, std::string> banks;
    std::array<View, 2> shown;
    std::array<std::map<int, Preset>, 2> seen;

private:
    std::map<std::string, int> bankNames() const {
        std::map<std::string, int> names;
        for (const auto& [id, name] : banks) names[name] = id;
        return names;
    }
    int bankIds(const std::string& name) const {
        for (const auto& [id, bank] : banks)
            if (bank == name) return id;
        return -1;
    }
    void rescanned(View& view) const { view = {onDisk(), bankNames()}; }

    // The list after the program took in what the other wrote: its
    // presets and banks under their names now (a deleted one stays under
    // the name it had, in its bank as that is named now, until a scan,
    // behind one that took that name since).
    void followed(View& view) const {
        std::map<std::string, int> keys;
        for (const auto& [key, id] : view.presets)
            if (presets.contains(id)) keys[keyOfPreset(id)] = id;
        for (const auto& [key, id] : view.presets) {
            if (presets.contains(id)) continue;
            const auto bank = view.banks.find(bankOfKey(key));
            const std::string shownBank = bank != view.banks.end() ? banks.at(bank->second) : bankOfKey(key);
            keys.try_emplace(shownBank + "/" + nameOfKey(key), id);
        }
        view.presets = std::move(keys);
        std::map<std::string, int> names;
        for (const auto& [name, bank] : view.banks) names[banks.at(bank)] = bank;
        view.banks = std::move(names);
    }

    std::string applied(const Step& s) {
        View& view = shown[size_t(s.program)];
        if (s.kind == Step::TakeIn) {
            rescanned(view);
            return "ok";
        }
        // What the step is made on, as the list shows it; then every step
        // takes in what the other wrote.
        const bool onBank = s.kind == Step::Save || s.kind == Step::RenameBank || s.kind == Step::SaveOver;
        const bool intoBank = s.kind == Step::Move || s.kind == Step::Drag;
        const int bank = onBank ? view.banks.at(s.preset) : intoBank ? view.banks.at(s.arg) : -1;
        const int id = onBank ? -1 : view.presets.at(s.preset);
        followed(view);
        const auto alive = presets.find(id);
        switch (s.kind) {
        case Step::Save: {
            const std::string key = banks.at(bank) + "/" + s.arg;
            if (onDisk().contains(key)) return "refused occupied";
            view.presets[key] = made(bank, s.arg);
            return "saved " + keyOf(key);
        }
        case Step::SaveOver: {
            const std::string key = banks.at(bank) + "/" + s.arg;
            const std::map<std::string, int> keys = onDisk();
            const auto there = keys.find(key);
            view.presets[key] = there != keys.end() ? there->second : made(bank, s.arg);
            return "saved " + keyOf(key);
        }
        case Step::RenameBank:
            if (banks.at(bank) == s.arg) return "ok";
            if (bankIds(s.arg) >= 0) return "a bank of that name is there already";
            banks[bank] = s.arg;
            rescanned(view);
            return "ok";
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
            if (alive == presets.end()) return nameOfKey(s.preset) + " is no longer there";
            if (alive->second.name == s.arg) return "ok";
            if (onDisk().contains(banks.at(alive->second.bank) + "/" + s.arg)) return "a preset of that name is there already";
            alive->second.name = s.arg;
            rescanned(view);
            return "ok";
        case Step::Remove:
            // One found gone leaves the list too.
            std::erase_if(view.presets, [&](const auto& entry) { return entry.second == id; });
            if (alive == presets.end()) return "0 " + nameOfKey(s.preset) + " is no longer there";
            presets.erase(alive);
            return "1";
        case Step::Replace: {
            // Another file under the name, with the metadata the name had
            // (nothing tells the programs otherwise); the other program's
            // list still shows the old one.
            if (alive == presets.end()) return "no file";
            const Preset was = alive->second;
            presets.erase(alive);
            std::erase_if(view.presets, [&](const auto& entry) { return entry.second == id; });
            const int fresh = made(was.bank, was.name);
            presets[fresh] = was;
            view.presets[keyOfPreset(fresh)] = fresh;
            return "ok";
        }
        case Step::Move:
        case Step::Drag: {
            if (alive == presets.end()) return "0 " + nameOfKey(s.preset) + " is no longer there";
            // Moved there by the other program already: a paste places
            // nothing, a drop onto the list only orders it.
            if (alive->second.bank == bank) return s.kind == Step::Move ? "0" : "1";
            // Under the first free name of "p1", "p1 (2)", ...
            const std::string stem = alive->second.name;
            std::string name = stem;
            for (int n = 2; onDisk().contains(banks.at(bank) + "/" + name); ++n)
                name = stem + " (" + std::to_string(n) + ")";
            alive->second.bank = bank;
            alive->second.name = name;
            rescanned(view);
            return "1";
        }
        default: return {};
        }
    }

    int made(int bank, const std::string& name) {
        presets[nextId] = {bank, name, {}, false};
        return nextId++;
    }
    int nextId = 1;
};

const std::vector<std::string> kRandomStart = {"Pads/p1", "Pads/p2", "Pads/p3", "Keys/p1", "Keys/p4"};

struct History {
    const char* what;
    std::vector<std::string> start;  // the presets there before the first step
    std::vector<Step> steps;
};

Step step(int program, Step::Kind kind, std::string preset = {}, std::string arg = {}) {
    return {program, kind, std::move(preset), std::move(arg)};
}

// The histories that found the faults, and two of a renamed bank.
std::vector<History> foundHistories() {
    using S = Step;
    return {
        {"a tag carried to a renamed preset twice over",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p2", "Bass"), step(1, S::TakeIn), step(1, S::Rename, "Pads/p2", "p3"),
          step(0, S::Tag, "Pads/p2", "FX"), step(1, S::Rename, "Pads/p3", "p4")}},
        {"a removal made before the other's rename was seen",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p2", "Bass"), step(1, S::TakeIn), step(0, S::Rename, "Pads/p2", "p3"),
          step(1, S::Untag, "Pads/p2", "Bass")}},
        {"a rename onto the name of a preset the other deleted",
         {"Pads/p1", "Pads/p2"},
         {step(1, S::Tag, "Pads/p1", "Lead"), step(0, S::Remove, "Pads/p2"), step(1, S::Rename, "Pads/p1", "p2")}},
        {"a stale tag on a renamed name and a new preset under the rename's target name",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Rename, "Pads/p1", "p5"), step(0, S::Remove, "Pads/p5"), step(0, S::Save, "Pads", "p5"),
          step(1, S::Tag, "Pads/p1", "Bass"), step(0, S::Tag, "Pads/p2", "Lead")}},
        {"a later preset under a renamed name deleted",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p1", "Bass"), step(0, S::Rename, "Pads/p1", "p5"), step(1, S::TakeIn),
          step(1, S::Save, "Pads", "p1"), step(1, S::Tag, "Pads/p1", "Bass"), step(0, S::Tag, "Pads/p2", "Lead"),
          step(1, S::Remove, "Pads/p1"), step(0, S::Tag, "Pads/p2", "FX")}},
        {"a deleted preset's tag and a rename onto its name",
         {"Pads/p1", "Pads/p2", "Pads/p3"},
         {step(0, S::Tag, "Pads/p3", "Pad"), step(1, S::TakeIn), step(0, S::Remove, "Pads/p3"),
          step(1, S::Tag, "Pads/p3", "FX"), step(0, S::Rename, "Pads/p1", "p3")}},
        {"a tag on a preset the other renamed before this one's watch ran",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Rename, "Pads/p1", "p5"), step(1, S::Tag, "Pads/p1", "Bass"), step(1, S::TakeIn),
          step(1, S::Save, "Pads", "p1"), step(0, S::TakeIn)}},
        {"a delete of a preset the other renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p2", "Pad"), step(1, S::TakeIn), step(0, S::Rename, "Pads/p2", "p6"),
          step(1, S::Remove, "Pads/p2")}},
        {"edits in a bank the other renamed",
         {"Pads/p1", "Pads/p2", "Keys/p1"},
         {step(0, S::Tag, "Pads/p1", "Bass"), step(1, S::TakeIn), step(0, S::RenameBank, "Pads", "Soft"),
          step(1, S::Untag, "Pads/p1", "Bass"), step(1, S::Fav, "Soft/p2"), step(1, S::Rename, "Soft/p2", "p4"),
          step(0, S::Tag, "Keys/p1", "FX")}},
        {"a save into a bank the other renamed",
         {"Pads/p1", "Keys/p1"},
         {step(0, S::RenameBank, "Pads", "Soft"), step(1, S::Save, "Pads", "p3"), step(1, S::Tag, "Soft/p3", "Lead"),
          step(0, S::Tag, "Soft/p1", "Pad")}},
        {"a bank renamed by both",
         {"Pads/p1", "Keys/p1"},
         {step(0, S::Tag, "Pads/p1", "Pad"), step(1, S::TakeIn), step(0, S::RenameBank, "Pads", "Soft"),
          step(1, S::RenameBank, "Pads", "Warm"), step(0, S::Tag, "Soft/p1", "Lead"), step(1, S::Remove, "Warm/p1")}},
        {"a move into another bank of a preset the other renamed",
         {"Pads/p1", "Pads/p2", "Keys/p1"},
         {step(0, S::Tag, "Pads/p2", "Bass"), step(1, S::Rename, "Pads/p2", "p3"), step(0, S::Move, "Pads/p2", "Keys")}},
        {"a drop onto another bank's list of a preset the other renamed",
         {"Pads/p1", "Pads/p2", "Keys/p1"},
         {step(0, S::Tag, "Pads/p2", "Bass"), step(1, S::Rename, "Pads/p2", "p3"), step(0, S::Drag, "Pads/p2", "Keys")}},
        {"moves of presets the other deleted",
         {"Pads/p1", "Pads/p2", "Keys/p1"},
         {step(0, S::Tag, "Pads/p2", "Bass"), step(1, S::Remove, "Pads/p2"), step(0, S::Move, "Pads/p2", "Keys"),
          step(1, S::Remove, "Keys/p1"), step(0, S::Drag, "Keys/p1", "Pads")}},
        {"edits of a preset the other moved into another bank",
         {"Pads/p1", "Pads/p2", "Keys/p1"},
         {step(0, S::Tag, "Pads/p2", "Pad"), step(1, S::TakeIn), step(1, S::Move, "Pads/p2", "Keys"),
          step(0, S::Untag, "Pads/p2", "Pad"), step(0, S::Tag, "Keys/p2", "Lead"), step(0, S::Rename, "Keys/p2", "p5"),
          step(1, S::Fav, "Keys/p2"), step(0, S::Move, "Keys/p5", "Pads"), step(1, S::Tag, "Keys/p5", "FX"),
          step(0, S::Tag, "Pads/p1", "Bass"), step(0, S::Move, "Pads/p5", "Keys"), step(1, S::Remove, "Pads/p5")}},
        {"a move onto a name the bank has and edits of the moved preset",
         {"Pads/p1", "Keys/p1"},
         {step(0, S::Tag, "Keys/p1", "Bass"), step(1, S::TakeIn), step(0, S::Move, "Keys/p1", "Pads"),
          step(1, S::Tag, "Keys/p1", "FX"), step(1, S::TakeIn), step(1, S::Rename, "Pads/p1 (2)", "p4"),
          step(0, S::Fav, "Pads/p1 (2)"), step(0, S::Move, "Pads/p1", "Keys")}},
        {"a tag for a preset deleted and saved again several times, the newest then renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Remove, "Pads/p1"), step(0, S::Save, "Pads", "p1"), step(1, S::TakeIn),
          step(0, S::Remove, "Pads/p1"), step(0, S::Save, "Pads", "p1"), step(0, S::Remove, "Pads/p1"),
          step(0, S::Save, "Pads", "p1"), step(0, S::Rename, "Pads/p1", "p3"), step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a file replaced several times by another tool, the newest then renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p1", "Bass"), step(1, S::TakeIn), step(0, S::Replace, "Pads/p1"),
          step(0, S::Replace, "Pads/p1"), step(0, S::Replace, "Pads/p1"), step(0, S::Rename, "Pads/p1", "p3"),
          step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a preset the other program saved over and renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::SaveOver, "Pads", "p1"), step(0, S::TakeIn), step(0, S::Rename, "Pads/p1", "p3"),
          step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag of the program that saved over a preset the other then renamed",
         {"Pads/p1", "Pads/p2"},
         {step(1, S::SaveOver, "Pads", "p1"), step(0, S::Rename, "Pads/p1", "p3"), step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a preset renamed before a new one took its name, that one renamed too",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Rename, "Pads/p1", "p5"), step(0, S::Save, "Pads", "p1"),
          step(0, S::Rename, "Pads/p1", "p3"), step(1, S::Tag, "Pads/p1", "FX")}},
        {"a move into a bank the other renamed",
         {"Pads/p1", "Keys/p1"},
         {step(0, S::Tag, "Pads/p1", "Pad"), step(0, S::RenameBank, "Keys", "Soft"), step(1, S::Move, "Pads/p1", "Keys"),
          step(1, S::Tag, "Soft/p1 (2)", "Lead"), step(0, S::Tag, "Soft/p1", "FX")}},
    };
}

// A random history of `length` steps, each made on what its program's
// list shows; with moves between banks when `moves`.
std::vector<Step> randomHistory(std::mt19937& random, int length, bool moves) {
    FolderModel model(kRandomStart);
    std::vector<Step> steps;
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    while (int(steps.size()) < length) {
        Step s;
        s.program = pick(2);
        const FolderModel::View& view = model.shown[size_t(s.program)];
        const int roll = pick(100);
        if (moves && pick(100) < 14) s.kind = pick(2) == 0 ? Step::Move : Step::Drag;
        else s.kind = roll < 28 ? Step::Tag
                 : roll < 42 ? Step::Untag
                 : roll < 49 ? Step::Fav
                 : roll < 54 ? Step::Unfav
                 : roll < 68 ? Step::Rename
                 : roll < 76 ? Step::Remove
                 : roll < 84 ? Step::Save
                 : roll < 88 ? Step::RenameBank
                             : Step::TakeIn;
        const std::string name = "p" + std::to_string(1 + pick(7));
        if (s.kind == Step::Save || s.kind == Step::RenameBank) {
            s.preset = std::next(view.banks.begin(), pick(int(view.banks.size())))->first;
            s.arg = s.kind == Step::Save ? name : kBankNames[pick(4)];
        } else if (s.kind != Step::TakeIn) {
            if (view.presets.empty()) continue;
            s.preset = std::next(view.presets.begin(), pick(int(view.presets.size())))->first;
        }
        if (s.kind == Step::Move || s.kind == Step::Drag)
            s.arg = std::next(view.banks.begin(), pick(int(view.banks.size())))->first;
        if (s.kind == Step::Tag || s.kind == Step::Untag) s.arg = kTags[pick(4)];
        if (s.kind == Step::Rename) s.arg = name;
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
        for (const std::string& preset : start) put(keyOf(preset), presetBytes(++n));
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
        std::set<std::string> files, keys;
        for (const PresetRec& p : after.index.presets)
            if (p.isFile()) files.insert(p.key);
        for (const auto& [key, id] : disk) keys.insert(keyOf(key));
        EXPECT_EQ(files, keys) << told;
        for (const auto& [key, id] : disk) {
            const int n = presetWithKey(after, keyOf(key));
            if (n < 0) continue;
            std::set<std::string> tags;
            for (uint16_t t : after.index.presets[size_t(n)].meta.tags) tags.insert(after.index.tags[t]);
            const FolderModel::Preset& meant = model.presets.at(id);
            EXPECT_EQ(tags, meant.tags) << key << told;
            EXPECT_EQ(after.isFavorite(n), meant.favourite) << key << told;
        }
        for (const auto& [key, section] : MetaDocument::read(read(".library")).sections)
            EXPECT_TRUE(key.starts_with("factory:") || files.contains(key))
                << "metadata under " << key << ", which no file has" << told;
    }

    static int presetWithKey(const PresetLibrary& lib, const std::string& key) {
        for (size_t n = 0; n < lib.index.presets.size(); ++n)
            if (lib.index.presets[n].key == key) return int(n);
        return -1;
    }
    // `histories` random histories of `steps` steps, from the seed; the
    // first that fails ends the run.
    void checkRandomHistories(unsigned seed, int histories, int steps, bool inPrograms, bool moves = false) {
        std::mt19937 random(seed);
        for (int h = 0; h < histories && !HasFailure(); ++h) {
            const std::vector<Step> history = randomHistory(random, steps, moves);
            SCOPED_TRACE("history " + std::to_string(h) + " of seed " + std::to_string(seed));
            check(kRandomStart, history, inPrograms);
        }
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
    checkRandomHistories(20261231, 60, 24, false);
}

TEST_F(TwoProgramsModelTest, RandomHistoriesOfTwoProgramsKeepEveryEditOnItsPreset) {
    checkRandomHistories(31122026, 4, 24, true);
}

TEST_F(TwoProgramsModelTest, RandomHistoriesWithMovesBetweenBanksKeepEveryEditOnItsPreset) {
    checkRandomHistories(20270101, 40, 24, false, true);
}

TEST_F(TwoProgramsModelTest, RandomHistoriesOfTwoProgramsWithMovesBetweenBanksKeepEveryEditOnItsPreset) {
    checkRandomHistories(1012027, 4, 24, true, true);
}

} // namespace
} // namespace zra::test
namespace zra::test {
namespace {
class TmpSearch : public TwoProgramsModelTest {};
}
}
