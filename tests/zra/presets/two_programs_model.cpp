/*
 * Models a preset folder that two programs edit in turn, predicts the answer to each step and
 * compares a real run with the prediction. FolderModel holds what is on disk by id, plus one
 * possibly outdated list per program; meaningful judges a step against that list, and apply then
 * carries it out. randomHistory draws steps from such a model. runHistory replays steps in a fresh
 * model first, then on real files, and checkFolder compares the folder left behind. A failing
 * history can be cut down by shortened and printed by replayable.
 */
#include "two_programs_model.h"

#include "instrument_library.h"
#include "library_script.h"

#include "zra/presets/meta_document.h"
#include "zra/presets/preset_library.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

const char* const kTags[] = {"Bass", "Lead", "Pad", "FX"};
// Two of these are the banks kRandomStart begins with, so a drawn bank rename can hit a name
// already in use, or the bank's own, as well as a new one.
const char* const kBankNames[] = {"Pads", "Keys", "Soft", "Warm"};

// "Pads/p1" as a metadata key.
std::string keyOf(const std::string& preset) {
    return preset + ".orvanepreset";
}
std::string bankOfKey(const std::string& preset) {
    // Without a slash find gives npos, and the whole text comes back as the bank.
    return preset.substr(0, preset.find('/'));
}
std::string nameOfKey(const std::string& preset) {
    // "Pads/p1" gives "p1". Without a slash npos + 1 wraps to 0, so the whole text comes back here
    // too.
    return preset.substr(preset.find('/') + 1);
}
// A preset's key in a script line: quoted, as a moved one's "p1 (2)" has a blank.
std::string scripted(const std::string& preset) {
    std::ostringstream out;
    out << std::quoted(keyOf(preset));
    return out.str();
}
std::string quoted(const std::string& text) {
    std::ostringstream out;
    out << std::quoted(text);
    return out.str();
}

// replayable indexes this by Step::Kind, so the order has to stay that of the enumerators; a kind
// added to the enum needs its name here at the same position.
const char* const kKindNames[] = {"Tag",    "Untag", "Fav",  "Unfav", "Rename",  "Remove",   "Save",
                                  "RenameBank", "TakeIn", "Move", "Drag", "Replace", "SaveOver", "Erase"};

} // namespace

// For Save, RenameBank and SaveOver the preset field holds a bank name, which is written bare and
// without the file extension. The other kinds that use the field hold a "bank/name" key, which
// goes through scripted.
std::string Step::command() const {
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
    case Erase: return "erase " + scripted(preset);
    }
    return {};
}

std::string Step::shown() const {
    return "w" + std::to_string(program) + " " + command();
}

Step step(int program, Step::Kind kind, std::string preset, std::string arg) {
    return {program, kind, std::move(preset), std::move(arg)};
}

// Banks get the ids 0, 1, ... in order of first appearance: "Pads/p1", "Keys/p1" makes Pads 0 and
// Keys 1. Both programs start with a full list and full metadata, as if each had just scanned the
// folder.
FolderModel::FolderModel(const std::vector<std::string>& start) {
    for (const std::string& preset : start) {
        const std::string bank = bankOfKey(preset);
        if (bankIds(bank) < 0) banks[int(banks.size())] = bank;
        made(bankIds(bank), nameOfKey(preset));
    }
    for (View& view : shown) view = {onDisk(), bankNames()};
    for (auto& metadata : seen) metadata = presets;
}

// Tells whether the program's own list would offer the step, even when that list is outdated. This
// is the precondition of apply, which looks the same names up with at() and would throw on one
// that is missing.
bool FolderModel::meaningful(const Step& s) const {
    const View& view = shown[size_t(s.program)];
    if (s.kind == Step::TakeIn) return true;
    if (s.kind == Step::Save || s.kind == Step::RenameBank || s.kind == Step::SaveOver)
        return view.banks.contains(s.preset);
    // An erase comes from outside both programs, so it is judged by the disk and not by a list.
    if (s.kind == Step::Erase) return onDisk().contains(s.preset);
    const auto shownAs = view.presets.find(s.preset);
    if (shownAs == view.presets.end()) return false;
    // Into another bank than the one the list shows it in.
    if (s.kind == Step::Move || s.kind == Step::Drag)
        return view.banks.contains(s.arg) && bankOfKey(s.preset) != s.arg;
    // Tags and favourites are compared with what the program knew after its own last step. If
    // program 1 has since tagged a preset "Bass", program 0 may still tag it "Bass", and the
    // model's set simply stays as it is. A preset missing from this metadata counts as untagged
    // and no favourite.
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

std::string FolderModel::apply(const Step& s) {
    // Another tool's delete shows in no program until its next scan.
    if (s.kind == Step::Erase) {
        // The id moves from presets to erased_ with its bank, name and tags. Neither shown nor
        // seen is touched, so both programs go on offering the preset.
        const int id = onDisk().at(s.preset);
        erased_[id] = presets.at(id);
        presets.erase(id);
        return "ok";
    }
    const std::string line = applied(s);
    // Taken after the step, so the program knows its own change along with everything the other
    // wrote before it.
    seen[size_t(s.program)] = presets;
    return line;
}

std::set<std::string> FolderModel::erasedNames() const {
    // Includes the erased presets that are in cut_ too, so checkFolder accepts leftover metadata
    // for those as well.
    std::set<std::string> names;
    for (const auto& [id, p] : erased_) names.insert(erasedKey(id));
    return names;
}

std::string FolderModel::erasedKey(int id) const {
    const Preset& p = erased_.at(id);
    // The bank is looked up by id, so an erased preset's key follows a later rename of its bank.
    return banks.at(p.bank) + "/" + p.name;
}

void FolderModel::cutAt(const std::string& key) {
    // From here on an erased preset with this key is treated like one deleted by a program:
    // followed keeps it by its old listed key, and rescans no longer note it in foundGone_.
    for (const auto& [id, p] : erased_)
        if (erasedKey(id) == key) cut_.insert(id);
}

void FolderModel::nameTaken(const std::string& key, int program) {
    // Called when a program puts a preset under a key. An erased preset there is cut off only if
    // this program knows of it, either because its list shows that very id under the key or
    // because it found the id gone earlier. Otherwise the erased entry stays as it was.
    const View& view = shown[size_t(program)];
    const auto there = view.presets.find(key);
    bool known = false;
    for (const auto& [id, p] : erased_)
        known = known || (erasedKey(id) == key && ((there != view.presets.end() && there->second == id) ||
                                                   foundGone_[size_t(program)].contains(id)));
    if (known) cutAt(key);
}

bool FolderModel::bothShow(const std::string& key) const {
    // Compares ids and not names, since a list may show the preset under an older name. The lambda
    // reads the iterator only after the end check in the return has passed, so that check must
    // stay first.
    const std::map<std::string, int> keys = onDisk();
    const auto there = keys.find(key);
    const auto showsIt = [&](const View& view) {
        return std::any_of(view.presets.begin(), view.presets.end(),
                           [&](const auto& entry) { return entry.second == there->second; });
    };
    return there != keys.end() && showsIt(shown[0]) && showsIt(shown[1]);
}

std::string FolderModel::keyOfPreset(int id) const {
    const Preset& p = presets.at(id);
    return banks.at(p.bank) + "/" + p.name;
}

std::map<std::string, int> FolderModel::onDisk() const {
    std::map<std::string, int> keys;
    for (const auto& [id, p] : presets) keys[keyOfPreset(id)] = id;
    return keys;
}

std::map<std::string, int> FolderModel::bankNames() const {
    std::map<std::string, int> names;
    for (const auto& [id, name] : banks) names[name] = id;
    return names;
}

int FolderModel::bankIds(const std::string& name) const {
    // Names are unique among the banks because the constructor and RenameBank both ask here first;
    // -1 means there is no such bank.
    for (const auto& [id, bank] : banks)
        if (bank == name) return id;
    return -1;
}

void FolderModel::rescanned(View& view) const {
    view = {onDisk(), bankNames()};
}

void FolderModel::rescanOf(int program) {
    View& view = shown[size_t(program)];
    // Must run before the list is replaced: the old list is what tells which erased presets this
    // program had shown and now misses.
    for (const auto& [key, id] : view.presets)
        if (erased_.contains(id) && !cut_.contains(id)) foundGone_[size_t(program)].insert(id);
    rescanned(view);
}

// The list after the program took in what the other wrote: its presets
// and banks under their names now (a deleted one stays under the name it
// had, in its bank as that is named now, until a scan, behind one that took
// that name since; one another tool deleted, where the moves recorded
// before took it).
void FolderModel::followed(View& view) const {
    // Living presets go in first, and the later try_emplace calls do not overwrite, so a deleted
    // preset drops out of the list when a living one has its key.
    std::map<std::string, int> keys;
    for (const auto& [key, id] : view.presets)
        if (presets.contains(id)) keys[keyOfPreset(id)] = id;
    for (const auto& [key, id] : view.presets) {
        if (presets.contains(id)) continue;
        if (erased_.contains(id) && !cut_.contains(id)) {
            keys.try_emplace(erasedKey(id), id);
            continue;
        }
        // The old listed bank name is turned into an id and then into the current name. If bank 0
        // went from "Pads" to "Soft", a deleted "Pads/p1" is now listed as "Soft/p1". This needs
        // view.banks as it was, so the banks are renewed last.
        const auto bank = view.banks.find(bankOfKey(key));
        const std::string shownBank = bank != view.banks.end() ? banks.at(bank->second) : bankOfKey(key);
        keys.try_emplace(shownBank + "/" + nameOfKey(key), id);
    }
    view.presets = std::move(keys);
    std::map<std::string, int> names;
    for (const auto& [name, bank] : view.banks) names[banks.at(bank)] = bank;
    view.banks = std::move(names);
}

// The name under which the list shows the preset now, or else the one it
// was picked by.
std::string FolderModel::nameShown(const View& view, int id, const std::string& picked) const {
    for (const auto& [key, shownId] : view.presets)
        if (shownId == id) return nameOfKey(key);
    return nameOfKey(picked);
}

std::string FolderModel::applied(const Step& s) {
    // Carries out the step and returns the answer line expected from the real program. Expects a
    // step that meaningful has accepted.
    View& view = shown[size_t(s.program)];
    if (s.kind == Step::TakeIn) {
        rescanOf(s.program);
        return "ok";
    }
    // What the step is made on, as the list shows it; then every step
    // takes in what the other wrote.
    const bool onBank = s.kind == Step::Save || s.kind == Step::RenameBank || s.kind == Step::SaveOver;
    const bool intoBank = s.kind == Step::Move || s.kind == Step::Drag;
    // Names are resolved to ids before followed renews the list, because the step refers to names
    // as the program showed them. Afterwards the same name may be gone or belong to another
    // preset.
    const int bank = onBank ? view.banks.at(s.preset) : intoBank ? view.banks.at(s.arg) : -1;
    const int id = onBank ? -1 : view.presets.at(s.preset);
    followed(view);
    // This is end() when the other program or another tool removed the preset, and also for steps
    // on a bank, whose id is -1.
    const auto alive = presets.find(id);
    switch (s.kind) {
    case Step::Save: {
        const std::string key = banks.at(bank) + "/" + s.arg;
        if (onDisk().contains(key)) return "refused occupied";
        nameTaken(key, s.program);
        // The new preset is added to the list without a rescan, so deleted presets the list still
        // shows stay in it.
        view.presets[key] = made(bank, s.arg);
        return "saved " + keyOf(key);
    }
    case Step::SaveOver: {
        const std::string key = banks.at(bank) + "/" + s.arg;
        const std::map<std::string, int> keys = onDisk();
        const auto there = keys.find(key);
        if (there == keys.end()) nameTaken(key, s.program);
        // Saving over an existing file keeps its id, and with it the tags and the favourite mark.
        // A new id is made only when the key is free.
        view.presets[key] = there != keys.end() ? there->second : made(bank, s.arg);
        return "saved " + keyOf(key);
    }
    case Step::RenameBank:
        if (banks.at(bank) == s.arg) return "ok";
        if (bankIds(s.arg) >= 0) return "a bank of that name is there already";
        // Presets refer to the bank by id, so this one change gives all of them their new keys.
        banks[bank] = s.arg;
        rescanOf(s.program);
        return "ok";
    case Step::Tag:
    case Step::Untag:
        // Tagging a preset that is gone still answers "ok" and changes nothing.
        if (alive == presets.end()) return "ok";
        if (s.kind == Step::Tag) alive->second.tags.insert(s.arg);
        else alive->second.tags.erase(s.arg);
        return "ok";
    case Step::Fav:
    case Step::Unfav:
        if (alive != presets.end()) alive->second.favourite = s.kind == Step::Fav;
        return "ok";
    case Step::Rename:
        if (alive == presets.end()) return nameShown(view, id, s.preset) + " is no longer there";
        if (alive->second.name == s.arg) return "ok";
        if (onDisk().contains(banks.at(alive->second.bank) + "/" + s.arg)) return "a preset of that name is there already";
        // The old key has to be cut while the preset still has its old name, since keyOfPreset
        // reads the current one.
        cutAt(keyOfPreset(id));
        nameTaken(banks.at(alive->second.bank) + "/" + s.arg, s.program);
        alive->second.name = s.arg;
        rescanOf(s.program);
        return "ok";
    case Step::Remove: {
        // One found gone leaves the list too.
        const std::string gone = "0 " + nameShown(view, id, s.preset) + " is no longer there";
        std::erase_if(view.presets, [&](const auto& entry) { return entry.second == id; });
        if (erased_.contains(id) && !cut_.contains(id)) foundGone_[size_t(s.program)].insert(id);
        if (alive == presets.end()) return gone;
        cutAt(keyOfPreset(id));
        presets.erase(alive);
        return "1";
    }
    case Step::Replace: {
        // Another file under the name, with the metadata the name had
        // (nothing tells the programs otherwise); the other program's
        // list still shows the old one.
        if (alive == presets.end()) return "no file";
        // A copy, since erasing the entry would leave a reference dangling.
        const Preset was = alive->second;
        presets.erase(alive);
        std::erase_if(view.presets, [&](const auto& entry) { return entry.second == id; });
        // The new id is what marks this as a different file. The other list keeps the old id, now
        // in neither presets nor erased_, so followed treats it as deleted and the new preset
        // takes the key.
        const int fresh = made(was.bank, was.name);
        presets[fresh] = was;
        view.presets[keyOfPreset(fresh)] = fresh;
        return "ok";
    }
    case Step::Move:
    case Step::Drag: {
        if (alive == presets.end()) return "0 " + nameShown(view, id, s.preset) + " is no longer there";
        // Moved there by the other program already: a paste places
        // nothing, a drop onto the list only orders it.
        if (alive->second.bank == bank) return s.kind == Step::Move ? "0" : "1";
        // Under the first free name of "p1", "p1 (2)", ...
        const std::string stem = alive->second.name;
        std::string name = stem;
        // Moving "p1" into a bank that has "p1" and "p1 (2)" tries both, then settles on "p1 (3)".
        // Erased presets are not on disk and so do not block a name.
        for (int n = 2; onDisk().contains(banks.at(bank) + "/" + name); ++n)
            name = stem + " (" + std::to_string(n) + ")";
        // As with a rename, the old key is cut before bank and name change.
        cutAt(keyOfPreset(id));
        nameTaken(banks.at(bank) + "/" + name, s.program);
        alive->second.bank = bank;
        alive->second.name = name;
        rescanOf(s.program);
        return "1";
    }
    default: return {};
    }
}

int FolderModel::made(int bank, const std::string& name) {
    // Ids count up and are not reused, so an id left in an outdated list cannot come to mean a
    // newer preset.
    presets[nextId] = {bank, name, {}, false};
    return nextId++;
}

// Replays the steps in a model of its own, as each one is judged in the state the earlier ones
// leave. With drawn set, an erase must also hit a preset both lists show, the same rule
// randomHistory draws by.
bool meaningfulHistory(const std::vector<std::string>& start, const std::vector<Step>& steps, bool drawn) {
    FolderModel model(start);
    for (const Step& s : steps) {
        if (!model.meaningful(s) || (drawn && s.kind == Step::Erase && !model.bothShow(s.preset))) return false;
        model.apply(s);
    }
    return true;
}

int SeededChoices::pick(int n) {
    // Both ends are included, so n has to be at least 1.
    return int(std::uniform_int_distribution<int>(0, n - 1)(random_));
}

int ByteChoices::pick(int n) {
    // Once the bytes run out the answer is 0, which lets a step begun near the end still be
    // completed.
    if (at_ >= size_) return 0;
    // A byte is folded into 0 to n - 1: with n = 100, the byte 230 gives 30. Values past 255 are
    // out of reach, so n should stay at 256 or below.
    return int(data_[at_++] % unsigned(n));
}

// "p1" is in both banks, so moving one across meets a taken name at once and becomes "p1 (2)".
const std::vector<std::string> kRandomStart = {"Pads/p1", "Pads/p2", "Pads/p3", "Keys/p1", "Keys/p4"};

std::vector<Step> randomHistory(Choices& choices, int length, HistoryMix mix) {
    // The model advances with the drawn steps, so later draws choose from the lists as they would
    // be by then.
    FolderModel model(kRandomStart);
    std::vector<Step> steps;
    auto pick = [&](int n) { return choices.pick(n); };
    // Draws that make no meaningful step are retried, a bounded number of times.
    for (int tries = 0; int(steps.size()) < length && tries < 50 * length && !choices.spent(); ++tries) {
        Step s;
        s.program = pick(2);
        const FolderModel::View& view = model.shown[size_t(s.program)];
        // The thresholds are running sums: a roll of 60 is past 54 and below 68, so it gives
        // Rename, which has 14 in 100. TakeIn gets the remaining 12.
        const int roll = pick(100);
        if (mix.moves && pick(100) < 14) s.kind = pick(2) == 0 ? Step::Move : Step::Drag;
        else s.kind = roll < 28 ? Step::Tag
                 : roll < 42 ? Step::Untag
                 : roll < 49 ? Step::Fav
                 : roll < 54 ? Step::Unfav
                 : roll < 68 ? Step::Rename
                 : roll < 76 ? Step::Remove
                 : roll < 84 ? Step::Save
                 : roll < 88 ? Step::RenameBank
                             : Step::TakeIn;
        // Applied last, so it can override a move drawn above: of 100 draws about 12 become
        // SaveOver and 6 Erase. The order and number of picks decide what a given seed or byte
        // string yields, so changing them changes old histories.
        if (mix.outside && pick(100) < 18) s.kind = pick(3) < 2 ? Step::SaveOver : Step::Erase;
        const std::string name = "p" + std::to_string(1 + pick(7));
        if (s.kind == Step::Save || s.kind == Step::RenameBank) {
            s.preset = std::next(view.banks.begin(), pick(int(view.banks.size())))->first;
            s.arg = s.kind == Step::Save ? name : kBankNames[pick(4)];
        } else if (s.kind == Step::SaveOver) {
            // Mostly over a preset the list shows, else under any name.
            if (view.presets.empty() || pick(4) == 0) {
                s.preset = std::next(view.banks.begin(), pick(int(view.banks.size())))->first;
                s.arg = name;
            } else {
                const std::string& shownAs = std::next(view.presets.begin(), pick(int(view.presets.size())))->first;
                s.preset = bankOfKey(shownAs);
                s.arg = nameOfKey(shownAs);
            }
        } else if (s.kind == Step::Erase) {
            const std::map<std::string, int> keys = model.onDisk();
            if (keys.empty()) continue;
            s.preset = std::next(keys.begin(), pick(int(keys.size())))->first;
        } else if (s.kind != Step::TakeIn) {
            // pick needs at least one entry to choose from; an emptied list costs a try and draws
            // again.
            if (view.presets.empty()) continue;
            s.preset = std::next(view.presets.begin(), pick(int(view.presets.size())))->first;
        }
        if (s.kind == Step::Move || s.kind == Step::Drag)
            s.arg = std::next(view.banks.begin(), pick(int(view.banks.size())))->first;
        if (s.kind == Step::Tag || s.kind == Step::Untag) s.arg = kTags[pick(4)];
        if (s.kind == Step::Rename) s.arg = name;
        if (!model.meaningful(s) || (s.kind == Step::Erase && !model.bothShow(s.preset))) continue;
        model.apply(s);
        steps.push_back(s);
    }
    return steps;
}

std::string HistoryRun::story() const {
    std::ostringstream out;
    // The answers can be fewer than the steps, for instance when runHistory stopped before running
    // them; "?" fills the gap.
    for (size_t i = 0; i < steps.size(); ++i)
        out << "\n  " << steps[i].shown() << "  ->  " << (i < lines.size() ? lines[i] : "?") << "   (model: "
            << (i < expected.size() ? expected[i] : "?") << ")";
    for (const std::string& fault : faults) out << "\n  * " << fault;
    out << "\n" << metaText;
    return out.str();
}

namespace {

void freshFolder(const std::string& folder, PluginInstance& instance, const std::vector<std::string>& start) {
    // Clears everything in the folder, including the metadata file of an earlier run. The folder
    // itself must exist.
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    int n = 0;
    for (const std::string& preset : start) {
        const fs::path path = folder + "/" + keyOf(preset);
        fs::create_directories(path.parent_path());
        // Each preset gets its own number, starting from 1, to make its contents from.
        std::ofstream(path, std::ios::binary) << presetBytesOf(instance, ++n);
    }
}

std::string readWhole(const std::string& path) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string namesOf(const std::set<std::string>& names) {
    std::string text = "{";
    for (const std::string& name : names) text += (text.size() > 1 ? ", " : "") + name;
    return text + "}";
}

// What a program started afterwards reads of every preset against the
// model, and that the metadata file holds nothing under a name without a
// file (but one whose file another tool deleted, whose metadata waits).
void checkFolder(const FolderModel& model, PluginInstance& instance, HistoryRun& run) {
    // A new library with its own scan, so the check rests on what was written to the folder and
    // not on what the two programs hold in memory.
    PresetLibrary after;
    std::string err;
    if (!configureAsInstrument(after, &instance, err)) {
        run.faults.push_back("the library was not configured: " + err);
        return;
    }
    after.rescan();
    const std::map<std::string, int> disk = model.onDisk();
    std::set<std::string> files, keys;
    for (const PresetRec& p : after.index.presets)
        if (p.isFile()) files.insert(p.key);
    for (const auto& [key, id] : disk) keys.insert(keyOf(key));
    if (files != keys) run.faults.push_back("the files are " + namesOf(files) + ", the model's " + namesOf(keys));
    for (const auto& [key, id] : disk) {
        const std::string wanted = keyOf(key);
        const auto found = std::find_if(after.index.presets.begin(), after.index.presets.end(),
                                        [&](const PresetRec& p) { return p.key == wanted; });
        // A missing file was already reported by the comparison of names above.
        if (found == after.index.presets.end()) continue;
        std::set<std::string> tags;
        // The metadata holds tags as indices into the library's tag list; the model holds their
        // names.
        for (uint16_t t : found->meta.tags) tags.insert(after.index.tags[t]);
        const FolderModel::Preset& meant = model.presets.at(id);
        if (tags != meant.tags) run.faults.push_back(key + " has the tags " + namesOf(tags) + ", meant " + namesOf(meant.tags));
        const bool favourite = after.isFavorite(int(found - after.index.presets.begin()));
        if (favourite != meant.favourite)
            run.faults.push_back(key + (favourite ? " is a favourite" : " is no favourite") + ", meant otherwise");
    }
    std::set<std::string> waiting;
    for (const std::string& name : model.erasedNames()) waiting.insert(keyOf(name));
    for (const auto& [key, section] : MetaDocument::read(run.metaText).sections)
        if (!key.starts_with("factory:") && !files.contains(key) && !waiting.contains(key))
            run.faults.push_back("metadata under " + key + ", which no file has");
}

} // namespace

HistoryRun runHistory(const std::string& folder, PluginInstance& instance, const std::vector<std::string>& start,
                      const std::vector<Step>& steps, const StepRunner& run,
                      const std::function<void()>& settle) {
    HistoryRun result;
    result.steps = steps;
    FolderModel model(start);
    // The whole history goes through the model before the folder is touched, so a step no list
    // would offer ends the run with the files untouched and no answers.
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!model.meaningful(steps[i])) {
            result.faults.push_back("step " + std::to_string(i) + " (" + steps[i].shown() + ") is not one a list allows");
            return result;
        }
        result.expected.push_back(model.apply(steps[i]));
    }
    freshFolder(folder, instance, start);
    if (settle) settle();
    result.lines = run(steps);
    result.metaText = readWhole(folder + "/.library");
    for (size_t i = 0; i < steps.size(); ++i) {
        // A runner that gives up returns fewer lines: its message is compared with step 0, and the
        // later steps count as "no answer".
        const std::string line = i < result.lines.size() ? result.lines[i] : "no answer";
        if (line != result.expected[i])
            result.faults.push_back("step " + std::to_string(i) + " (" + steps[i].shown() + ") answered \"" + line +
                                    "\", the model \"" + result.expected[i] + "\"");
    }
    checkFolder(model, instance, result);
    return result;
}

std::vector<std::string> runInOneProcess(PluginInstance& instance, const std::vector<Step>& steps) {
    std::array<PresetLibrary, 2> libs;
    // Both libraries scan before the first step, which matches the model's start, where both lists
    // are complete.
    for (PresetLibrary& lib : libs) {
        std::string err;
        if (!configureAsInstrument(lib, &instance, err)) return {"the library was not configured: " + err};
        lib.rescan();
    }
    std::array<LibraryScript, 2> scripts{LibraryScript(libs[0]), LibraryScript(libs[1])};
    std::vector<std::string> lines;
    for (const Step& s : steps) lines.push_back(scripts[size_t(s.program)].run(s.command()));
    return lines;
}

std::vector<Step> shortened(const std::vector<std::string>& start, std::vector<Step> steps,
                            const std::function<bool(const std::vector<Step>&)>& fails) {
    // Tries to drop each step in turn, from the last to the first, and keeps a removal if the rest
    // is still meaningful and still fails. Passes repeat because one removal can make another
    // possible; each repeated pass has dropped at least one step, so the loop ends.
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (size_t i = steps.size(); i-- > 0;) {
            std::vector<Step> without = steps;
            without.erase(without.begin() + std::ptrdiff_t(i));
            // Dropping a step can strand a later one, such as a tag on a preset whose save is
            // gone. Such a history is rejected before the costlier call to fails.
            if (!meaningfulHistory(start, without, true) || !fails(without)) continue;
            steps = std::move(without);
            shorter = true;
        }
    }
    return steps;
}

std::string replayable(const std::string& what, const std::vector<std::string>& start, const std::vector<Step>& steps) {
    std::ostringstream out;
    out << "{" << quoted(what) << ",\n {";
    for (size_t i = 0; i < start.size(); ++i) out << (i > 0 ? ", " : "") << quoted(start[i]);
    out << "},\n {";
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        out << (i > 0 ? ",\n  " : "") << "step(" << s.program << ", S::" << kKindNames[s.kind];
        // An empty preset is still written when there is an argument, to keep the argument in its
        // place. A step with neither comes out as step(0, S::TakeIn).
        if (!s.preset.empty() || !s.arg.empty()) out << ", " << quoted(s.preset);
        if (!s.arg.empty()) out << ", " << quoted(s.arg);
        out << ")";
    }
    out << "}},";
    return out.str();
}

} // namespace zra::test
