#pragma once

#include "zra/core/plugin_instance.h"

#include <array>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

// Two programs (w0 and w1) over one preset folder, step by step, against a
// model of what the musician means: each step is a real edit through one
// of two libraries, made on the presets as that program's list last showed
// them. Every tag and favourite added or taken away lands on the preset it
// was made on, wherever renames of it or of its bank, or moves into other
// banks, took it; a deleted preset's go with it, and so does an edit meant
// for a file gone (deleted by a program or by another tool); a rename, a
// move, a delete or a save of a preset or bank the other program renamed or
// moved goes where it is now, and of one gone says so. The suite runs
// histories through two libraries of one process and through two programs;
// a fuzz target runs longer ones.
namespace zra::test {

struct Step {
    // Move: a paste or a drop onto a bank in the tree; Drag: a drop onto
    // the top row of a bank's list.
    // Replace: the preset's file deleted and written anew under its name
    // by another tool (a file manager, a copy), which records nothing;
    // SaveOver: a save over the preset of that name (the same preset);
    // Erase: the preset's file deleted by another tool.
    enum Kind { Tag, Untag, Fav, Unfav, Rename, Remove, Save, RenameBank, TakeIn, Move, Drag, Replace, SaveOver, Erase };
    int program = 0;
    Kind kind = TakeIn;
    std::string preset;  // "Pads/p1" as the program's list shows it; a bank for Save, SaveOver, RenameBank
    std::string arg;     // a tag, a new name, the name saved, or the bank moved into

    // The line of the libraries' script (LibraryScript).
    std::string command() const;
    // "w0 <command>".
    std::string shown() const;
};

Step step(int program, Step::Kind kind, std::string preset = {}, std::string arg = {});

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

    explicit FolderModel(const std::vector<std::string>& start);

    // Whether the step is one a musician makes with the program's list: a
    // tag or favourite set where the program shows none, taken away where
    // it shows one. Another tool deletes a file by the name it has now.
    bool meaningful(const Step& s) const;
    // Whether both lists show the preset of the file under the name.
    bool bothShow(const std::string& key) const;
    // Applies the step; answers the library's line for it.
    std::string apply(const Step& s);

    std::string keyOfPreset(int id) const;
    // "Pads/p1" to the preset, of the files there.
    std::map<std::string, int> onDisk() const;

    std::map<int, Preset> presets;
    std::map<int, std::string> banks;
    std::array<View, 2> shown;
    std::array<std::map<int, Preset>, 2> seen;
    // "Pads/p1" of each file another tool deleted, in its bank as that is
    // named now: the file's metadata waits under its name (nothing told the
    // programs it went).
    std::set<std::string> erasedNames() const;

private:
    std::map<std::string, int> bankNames() const;
    int bankIds(const std::string& name) const;
    void rescanned(View& view) const;
    // The program's scan: what it shows gone is found gone.
    void rescanOf(int program);
    void followed(View& view) const;
    std::string nameShown(const View& view, int id, const std::string& picked) const;
    std::string applied(const Step& s);
    int made(int bank, const std::string& name);
    int nextId = 1;
    // The presets another tool deleted, as they were then (in their banks
    // as those are named now, where the programs' lists show them), and
    // those of them a program's record cut off: a move or delete from where
    // they were, or a file taking their name from a program that knew one
    // of them there.
    // A list that takes the record in leaves the preset where it showed it,
    // as it does a deleted one.
    std::map<int, Preset> erased_;
    std::set<int> cut_;
    // Of each program, those its scans or deletes found gone.
    std::array<std::set<int>, 2> foundGone_;
    std::string erasedKey(int id) const;
    void cutAt(const std::string& key);
    void nameTaken(const std::string& key, int program);
};

// Whether every step is meaningful where it comes, and (`drawn`) one a
// random history draws.
bool meaningfulHistory(const std::vector<std::string>& start, const std::vector<Step>& steps, bool drawn = false);

// Where a random history's choices come from.
class Choices {
public:
    virtual ~Choices() = default;
    // 0 to n - 1.
    virtual int pick(int n) = 0;
    // Whether there is nothing left to draw from.
    virtual bool spent() const { return false; }
};

class SeededChoices : public Choices {
public:
    explicit SeededChoices(unsigned seed) : random_(seed) {}
    int pick(int n) override;

private:
    std::mt19937 random_;
};

// The bytes of a fuzzer's input, one a choice; 0 once they are spent.
class ByteChoices : public Choices {
public:
    ByteChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int pick(int n) override;
    bool spent() const override { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The steps a random history draws from: tags, favourites, renames,
// deletes, saves and bank renames always; moves between banks; saves over
// presets and deletes by another tool.
struct HistoryMix {
    bool moves = false;
    bool outside = false;
};

// The presets there before the first step of a random history.
extern const std::vector<std::string> kRandomStart;
// A random history of up to `length` steps, each made on what its
// program's list shows; shorter when the choices are spent. Another tool
// deletes only a file that both lists show: nothing records such a delete,
// so a program that never saw the file, giving its name to another, could
// not tell the other program that the file it shows is not the new one.
std::vector<Step> randomHistory(Choices& choices, int length, HistoryMix mix);

// A history run: the model's answers, the libraries', and what disagrees
// (each answer, which files are there, each preset's tags and favourite,
// metadata under a name without a file); no faults when all agree.
struct HistoryRun {
    std::vector<Step> steps;
    std::vector<std::string> expected;
    std::vector<std::string> lines;
    std::vector<std::string> faults;
    std::string metaText;  // the metadata file at the end

    bool failed() const { return !faults.empty(); }
    // The steps with both answers, the faults and the metadata file.
    std::string story() const;
};

// Runs the steps (the libraries' answers) on the folder as the history's
// start left it.
using StepRunner = std::function<std::vector<std::string>(const std::vector<Step>&)>;

// Empties the preset folder, puts the start presets into it, runs the
// history and checks it against the model; `instance` is the plug-in
// instance of the libraries that check. `settle`, when given, runs once the
// start presets are there (an overlay makes them its lower layer).
HistoryRun runHistory(const std::string& folder, PluginInstance& instance, const std::vector<std::string>& start,
                      const std::vector<Step>& steps, const StepRunner& run,
                      const std::function<void()>& settle = {});
// The steps on two libraries of this process.
std::vector<std::string> runInOneProcess(PluginInstance& instance, const std::vector<Step>& steps);
// A shorter history that still fails (each step left out in turn while the
// rest stays one a random history draws and `fails`).
std::vector<Step> shortened(const std::vector<std::string>& start, std::vector<Step> steps,
                            const std::function<bool(const std::vector<Step>&)>& fails);
// The history as an entry of the list of found histories.
std::string replayable(const std::string& what, const std::vector<std::string>& start,
                       const std::vector<Step>& steps);

} // namespace zra::test
