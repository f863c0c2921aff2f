/*
 * Puts presets into a bank by copy or by move. The work runs in stages: changes by other programs
 * are merged in, new names are planned in memory, metadata is written ahead under those names
 * through index.pending, and then files are moved or written. insertAt makes room in a slotted
 * bank by shifting neighbours, and passes a bank without slots to insertFree, which sets order
 * fields and leaves presets from elsewhere to copyPlaced. Finished moves are recorded in
 * index.moves, so that later merges can follow the files. Preset indices are not relied on across
 * changed(): results are looked up by path.
 */
#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/same_name.h"

#include "zr/file/virtual_file_system.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/state_blob.h"
#include "zr/file/regular_file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

namespace zra {

namespace {

// Lowest byte first, whatever the machine's own byte order: 01 02 00 00 reads as 513.
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void addReason(std::string& reasons, const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + reason;
}

// The reasons `gone` go before the message `err` already holds.
void sayGoneFirst(std::string& err, const std::string& gone) {
    if (!gone.empty()) err = err.empty() ? gone : gone + "; " + err;
}

// One preset file to write while inserting into a slotted bank.
struct InsertJob {
    int preset = -1;
    std::string origin; // the file before the move, also while parked
    // Where the file is now: the origin at first, the parking name once it is parked.
    std::string source;
    // Emptied when the move or write fails, which keeps the preset out of the result.
    std::string destination;
    bool move = false;
    // True for a preset the caller asked to insert, false for a neighbour that only shifts to make
    // room.
    bool placed = false;
    // The file as it was before it moved: a file system that copies a file
    // as it renames it (an overlay's lower layer) gives it another birth.
    FileId was;
};


} // namespace

// Takes the instance's current state as a template and writes the program's values over its
// entries, so the header and any entry not matched stay as saveState made them. An entry is eight
// bytes from offset 16 on: the parameter's id, then its value.
bool PresetLibrary::defaultFactoryChunk(int program, std::vector<uint8_t>& out) const {
    if (instance == nullptr || instance->descriptor == nullptr) return false;
    const PluginDescriptor& d = *instance->descriptor;
    if (program < 0 || program >= d.numPresets || d.presets == nullptr || d.presets[program].values == nullptr)
        return false;
    const unsigned long capacity = stateSize(*instance);
    if (capacity == 0) return false;
    // Sized for the largest state, then cut to what saveState really wrote; the checks below rely
    // on that size.
    std::vector<uint8_t> blob(capacity);
    blob.resize(saveState(*instance, blob.data(), capacity));
    if (blob.size() <= 15) return false;
    const uint64_t count = readU32(blob.data() + 12);
    // The count comes from the blob itself, so it is checked before the loop writes by it. Three
    // entries need 16 + 8 * 3 = 40 bytes. The sum is made in 64 bits, where no 32-bit count can
    // overflow it.
    if (blob.size() < 16 + 8 * count) return false;
    const float* values = d.presets[program].values;
    for (uint64_t e = 0; e < count; ++e) {
        uint8_t* entry = blob.data() + 16 + 8 * e;
        const uint32_t id = readU32(entry);
        for (int j = 0; j < d.numParams; ++j) {
            if (d.params[j].id != id) continue;
            // The program's values go by the parameter's position j, the entries by its id. A
            // parameter that keepParam names keeps the instance's current value.
            if (!(keepParam && keepParam(j))) std::memcpy(entry + 4, &values[j], 4);
            break;
        }
    }
    out = std::move(blob);
    return true;
}

// A preset file gives its bytes as they are, up to the size limit. For a program of the plugin the
// factoryChunk hook goes first when there is one; its failure is final and does not fall back to
// the default.
bool PresetLibrary::readChunk(int n, std::vector<uint8_t>& out) const {
    const PresetRec& p = index.presets[n];
    if (p.isFile()) return zr::readRegularFile(p.path, kMaxStateBytes, out);
    if (factoryChunk) return factoryChunk(p.program, out);
    return defaultFactoryChunk(p.program, out);
}

// Keeps the order of the presets still there and collects the reasons for the others in `gone`,
// apart from `err`, so that one lost preset does not stop the rest.
std::vector<int> PresetLibrary::presetsStillThere(const std::vector<int>& presets, std::string& gone) {
    // Where the presets and the banks are now: another program may have
    // renamed, moved or deleted them.
    takeInMetaFile();
    std::vector<int> there;
    for (int n : presets) {
        if (const std::string reason = goneOf(index.presets[size_t(n)]); !reason.empty())
            addReason(gone, reason);
        else
            there.push_back(n);
    }
    return there;
}

// Plans the bank as a table of slots, and touches files only once the table has room for every
// preset and the metadata is written ahead.
std::vector<int> PresetLibrary::insertAt(const std::vector<int>& wanted, int bank, int slot, bool move,
                                         std::string& err) {
    std::string gone;
    const std::vector<int> presets = presetsStillThere(wanted, gone);
    // The returns below go through this, so the reasons for lost presets reach `err` even when the
    // others were placed: a filled `err` does not mean an empty result.
    const auto done = [&](std::vector<int> placed) {
        sayGoneFirst(err, gone);
        return placed;
    };
    if (presets.empty()) return done({});
    if (!checkTargetBank(bank, err)) return done({});
    const BankRec& target = index.banks[bank];
    if (!target.slotted()) return done(insertFree(presets, bank, slot, move, err));
    const int slots = target.layout->slots;

    std::vector<int> table(slots, -1);
    std::vector<bool> vacated(slots, false);
    std::vector<bool> placed(slots, false);
    // When two files claim one slot, the later in the bank's list holds it in the table; the other
    // is neither shifted nor counted.
    for (int n : target.presets)
        if (index.presets[n].slot >= 0 && index.presets[n].slot < slots) table[index.presets[n].slot] = n;

    std::vector<int> order = presets;
    // Presets of this bank come first, by slot. Those from elsewhere share the key slots + 1, and
    // the stable sort keeps them in the order they were asked for.
    auto keyOf = [&](int n) { return index.presets[n].bank == bank ? index.presets[n].slot : slots + 1; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keyOf(a) < keyOf(b); });
    if (move) {
        // Moved presets leave their slots before room is sought, so a full bank can still be
        // rearranged. Only the preset that the table shows in a slot may vacate it.
        for (int n : order) {
            const PresetRec& p = index.presets[n];
            if (p.bank == bank && p.slot >= 0 && p.slot < slots && table[p.slot] == n) {
                table[p.slot] = -1;
                vacated[p.slot] = true;
            }
        }
    }

    // `at` is a gap between slots rather than a slot: 0 lies before the first one, and `slots`
    // after the last.
    int at = std::clamp(slot, 0, slots);
    for (int h : order) {
        // Room is sought first in the nearest slot that a moved preset left, which keeps presets
        // beyond it where they are. Failing that, the first empty slot from the gap upward serves,
        // then the nearest one below it.
        int free = -1;
        for (int d = 1; d <= slots && free < 0; ++d) {
            if (at - d >= 0 && vacated[at - d] && table[at - d] < 0) free = at - d;
            else if (at + d - 1 < slots && vacated[at + d - 1] && table[at + d - 1] < 0) free = at + d - 1;
        }
        for (int t = at; t < slots && free < 0; ++t)
            if (table[t] < 0) free = t;
        for (int t = at - 1; t >= 0 && free < 0; --t)
            if (table[t] < 0) free = t;
        // No file or metadata has been written so far, so a bank without room stays as it was.
        if (free < 0) {
            err = "the bank is full";
            return done({});
        }
        vacated[free] = false;
        // Presets between the free slot and the gap close up downward. With A B C D and A moved to
        // gap 2, slot 0 is free: B goes to 0 and A to 1, which gives B A C D. The gap stays at 2,
        // so the next preset still lands behind A.
        if (free < at) {
            for (int t = free; t < at - 1; ++t) {
                table[t] = table[t + 1];
                placed[t] = placed[t + 1];
            }
            table[at - 1] = h;
            placed[at - 1] = true;
        } else {
            // Presets from the gap up to the free slot shift up by one. With A B C, slot 3 empty
            // and X put at 1, the result is A X B C. The gap then steps past X, so that the next
            // preset follows it.
            for (int t = free; t > at; --t) {
                table[t] = table[t - 1];
                placed[t] = placed[t - 1];
            }
            table[at] = h;
            placed[at] = true;
            ++at;
        }
    }

    std::vector<InsertJob> jobs;
    for (int j = 0; j < slots; ++j) {
        const int h = table[j];
        if (h < 0) continue;
        const PresetRec& p = index.presets[h];
        const bool fromFactory = p.bank >= 0 && index.banks[p.bank].factory;
        // A shifted neighbour is renamed even when the insert is a copy; a placed preset is
        // renamed only for a move. Factory presets, and those without a file, are written as new
        // files instead.
        const bool moves = p.isFile() && !fromFactory && (!placed[j] || move);
        if (moves && p.bank == bank && p.slot == j) continue;
        // One source that may not be moved ends the whole insert here, while every file is still
        // in its old place.
        if (moves && moveRefused(p, err)) return done({});
        const std::string name = p.name.empty() ? index.title(h) : p.name;
        jobs.push_back({h, p.path, p.path,
                        target.dir + "/" + target.layout->fileStem(j, fileSafeName(name)) + config.presetExt, moves,
                        placed[j], FileId()});
    }
    // Every preset's metadata goes under its new name before a file moves.
    std::vector<PlacePlan> held;
    for (const InsertJob& job : jobs) {
        PlacePlan plan;
        plan.destination = job.destination;
        plan.meta = index.presets[job.preset].meta;
        held.push_back(std::move(plan));
    }
    std::string why;
    if (!holdMetaAtNewNames(held, why)) {
        for (const PlacePlan& plan : held) index.pending.erase(relKey(plan.destination));
        err = "could not write " + target.dir + ": the metadata could not be saved: " + why;
        return done({});
    }
    // The files in flight, for noteNameTaken: a record listed under a destination whose own file
    // is moving too is no sign that a file vanished from that name.
    std::vector<FileId> moving;
    for (InsertJob& job : jobs) {
        if (!job.move) continue;
        moving.push_back(index.presets[job.preset].file);
        job.was = fileIdOf(job.source);
    }
    // Files are parked under temporary names first, because a destination may be the name that
    // another job's file still has, and a move does not replace a file. One that cannot be parked
    // keeps its source and is moved straight from there below.
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!jobs[i].move) continue;
        const std::string parked = target.dir + "/.pm-move-" + std::to_string(i) + config.presetExt;
        if (moveFile(jobs[i].source, parked)) jobs[i].source = parked;
    }
    for (InsertJob& job : jobs) {
        bool ok = false;
        why.clear();
        if (job.move) {
            ok = moveFile(job.source, job.destination, &why);
            // The metadata already waits under the new name; the old record gives it up so that it
            // is not kept under both.
            if (ok) index.presets[job.preset].meta = PresetMeta();
            if (ok) noteNameTaken(job.destination, index.presets[job.preset].file, moving);
            // This has to come before noteMove, which hands on the files that saves replaced under
            // the old name as earlier forms of this one. When another tool has put a different
            // file there since it was listed, that history is dropped first. Both use the origin,
            // so the parking name enters no record.
            if (ok) noteReplacedOutside(relKey(job.origin), index.presets[job.preset].file, job.was);
            if (ok) noteMove(relKey(job.origin), relKey(job.destination), job.was);
            if (ok && onMoved) onMoved(job.origin, job.destination);
        } else {
            std::vector<uint8_t> chunk;
            if (readChunk(job.preset, chunk)) {
                // Never over a file the plan did not account for.
                const zr::ReplaceFileResult saved = saveInside(
                    job.destination, std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()),
                    zr::SaveMode::NewName);
                ok = saved.ok();
                if (!ok) why = reasonOf(saved);
            }
        }
        if (!ok) {
            // Metadata held for a file that did not come must not wait for a later file of that
            // name.
            index.pending.erase(relKey(job.destination));
            err = "could not write " + job.destination + (why.empty() ? "" : ": " + why);
            job.destination.clear();
        }
    }
    if (jobs.empty()) return done({});

    std::vector<std::string> newPaths;
    // A preset without a placed job was already in its slot, so its old path still holds.
    for (int n : order) {
        auto job = std::find_if(jobs.begin(), jobs.end(), [&](const InsertJob& j) { return j.placed && j.preset == n; });
        if (job == jobs.end())
            newPaths.push_back(index.presets[n].path);
        else if (!job->destination.empty())
            newPaths.push_back(job->destination);
    }
    changed();
    std::vector<int> result;
    for (const std::string& path : newPaths)
        if (const int n = fileIndexOf(path); n >= 0) result.push_back(n);
    return done(result);
}

// Position in a bank without slots is only the "order" field. Presets that move within the bank
// keep their files and get a new number; the others come in through copyPlaced first. In the
// result the bank's own presets stand before the newcomers, whatever their order in `wanted`.
std::vector<int> PresetLibrary::insertFree(const std::vector<int>& wanted, int bank, int slot, bool move,
                                           std::string& err) {
    std::string gone;
    const std::vector<int> presets = presetsStillThere(wanted, gone);
    const auto done = [&](std::vector<int> placed) {
        sayGoneFirst(err, gone);
        return placed;
    };
    if (presets.empty() || !checkTargetBank(bank, err)) return done({});
    const std::string bankPath = index.banks[bank].path;
    const std::vector<int32_t> current = index.banks[bank].presets;
    const int m = std::clamp(slot, 0, int(current.size()));

    std::vector<int> reordered;
    std::vector<int> toCopy;
    for (int n : presets) {
        if (move && index.presets[n].bank == bank)
            reordered.push_back(n);
        else
            toCopy.push_back(n);
    }
    // The insertion point is kept as the path of the first preset from there on that does not
    // itself move. With A B C D and B and C moved to 1, both are passed over and D is the anchor.
    // It stays empty when nothing that stays follows.
    std::string anchor;
    for (int k = m; k < int(current.size()); ++k) {
        if (std::find(reordered.begin(), reordered.end(), current[k]) == reordered.end()) {
            anchor = index.presets[current[k]].path;
            break;
        }
    }
    std::vector<std::string> inserted;
    for (int n : reordered)
        inserted.push_back(index.presets[n].path);
    if (!toCopy.empty()) {
        for (int n : copyPlaced(toCopy, nullptr, bank, -1, move, false, err))
            inserted.push_back(index.presets[n].path);
    }

    // copyPlaced may have changed the list of banks, so the bank is found again by its path.
    int b = -1;
    for (size_t i = 0; i < index.banks.size() && b < 0; ++i)
        if (index.banks[i].path == bankPath) b = int(i);
    if (b < 0 || inserted.empty()) return done({});

    std::vector<std::string> order;
    bool anchorMet = false;
    for (int n : index.banks[b].presets) {
        const std::string& path = index.presets[n].path;
        if (std::find(inserted.begin(), inserted.end(), path) != inserted.end()) continue;
        if (!anchor.empty() && path == anchor) {
            order.insert(order.end(), inserted.begin(), inserted.end());
            anchorMet = true;
        }
        order.push_back(path);
    }
    // An insert at the end has no anchor, and an anchor may have gone meanwhile; both append.
    if (!anchorMet) order.insert(order.end(), inserted.begin(), inserted.end());
    // The whole bank is numbered anew from 0, not just the inserted presets, so no old number can
    // tie with a new one.
    for (size_t k = 0; k < order.size(); ++k)
        if (const int n = fileIndexOf(order[k]); n >= 0) index.setField(n, "order", std::to_string(k));

    writeMeta();
    index.sortBanks();
    std::vector<int> result;
    for (const std::string& path : inserted)
        if (const int n = fileIndexOf(path); n >= 0) result.push_back(n);
    if (onChanged) onChanged();
    return done(result);
}

// Puts presets into a bank without shifting any already there. `slots`, when given, runs parallel
// to `presets`, and an entry below 0 means the next slot in turn; `slot` below 0 starts at the
// first free one. With `replace`, a preset in the way is deleted, otherwise used slots are
// skipped. A preset that cannot be placed is passed over and the rest go on.
std::vector<int> PresetLibrary::copyPlaced(const std::vector<int>& presets, const std::vector<int>* slots, int bank,
                                           int slot, bool move, bool replace, std::string& err) {
    // Where the presets and the bank are now: another program may have
    // renamed, moved or deleted them.
    takeInMetaFile();
    std::string gone;
    const auto done = [&](std::vector<int> placed) {
        sayGoneFirst(err, gone);
        return placed;
    };
    if (!checkTargetBank(bank, err)) return done({});
    const BankRec target = index.banks[bank];
    const int slotCount = target.slotted() ? target.layout->slots : 0;
    std::vector<bool> used(slotCount, false);
    for (int n : target.presets)
        if (index.presets[n].slot >= 0 && index.presets[n].slot < slotCount) used[index.presets[n].slot] = true;
    int currentSlot = slot;
    if (slotCount > 0 && currentSlot < 0) {
        auto it = std::find(used.begin(), used.end(), false);
        currentSlot = it == used.end() ? -1 : int(it - used.begin());
    }

    auto& vfs = zr::VirtualFileSystem::instance();
    int notFitting = 0;
    // Planned in full first: the metadata of every preset goes to its new
    // name before any file is written or moved.
    std::vector<PlacePlan> plans;
    std::set<std::string> planned;
    std::optional<FolderNames> names;  // a free bank's, listed once
    for (size_t f = 0; f < presets.size(); ++f) {
        const int g = presets[f];
        const PresetRec& p = index.presets[g];
        if (const std::string reason = goneOf(p); !reason.empty()) {
            addReason(gone, reason);
            continue;
        }
        if (move && moveRefused(p, err)) continue;
        PlacePlan plan;
        plan.preset = g;
        if (slotCount > 0) {
            if (slots != nullptr && f < slots->size() && (*slots)[f] >= 0) currentSlot = (*slots)[f];
            // With slots 0, 1 and 3 of five used and no start given, the first preset takes 2, the
            // second skips 3 and takes 4, and a third runs past the end and is counted as not
            // fitting.
            if (!replace)
                while (currentSlot >= 0 && currentSlot < slotCount && used[currentSlot])
                    ++currentSlot;
            if (currentSlot < 0 || currentSlot >= slotCount) {
                ++notFitting;
                continue;
            }
            int holder = -1;
            for (int n : target.presets)
                if (index.presets[n].slot == currentSlot && holder < 0) holder = n;
            if (holder >= 0 && holder != g) {
                if (!replace) {
                    ++notFitting;
                    continue;
                }
                // Only noted here; the file is deleted right before its successor is put in place.
                plan.replaced = index.presets[holder].path;
            }
            plan.place = {target.dir, target.layout->fileStem(currentSlot, fileSafeName(p.name))};
            used[currentSlot] = true;
            ++currentSlot;
        } else {
            // The last value marks the name as one that may take a number. A slotted place lacks
            // it, as its name is bound to the slot.
            plan.place = {target.dir, fileSafeName(p.name.empty() ? index.title(g) : p.name), true};
            // A copy into the preset's own bank takes a free name; only a
            // move may land on the file it comes from (and then stays). A
            // name there in another case or form is taken too.
            if (!names) names.emplace(target.dir);
            auto taken = [&](const std::string& path) {
                if (move && path == p.path) return planned.contains(path);
                return names->holds(path) || vfs.fileExists(path);
            };
            while (taken(pathOf(plan.place))) ++plan.place.number;
            // Added at once, so that two presets of one name in the same call get different names.
            names->add(pathOf(plan.place));
        }
        plan.destination = pathOf(plan.place);
        // Already where it should go: nothing is done, and it does not appear in the result.
        if (plan.destination == p.path) continue;
        plan.meta = p.meta;
        // The number gave its position in the old bank and says nothing about this one.
        plan.meta.fields.erase("order");
        const bool fromFactory = p.bank >= 0 && index.banks[p.bank].factory;
        plan.move = move && p.isFile() && !fromFactory;
        planned.insert(plan.destination);
        plans.push_back(std::move(plan));
    }
    std::string metaFailure;
    const bool metaHeld = holdMetaAtNewNames(plans, metaFailure);
    std::vector<FileId> moving;
    for (const PlacePlan& plan : plans)
        if (plan.move) moving.push_back(index.presets[plan.preset].file);
    std::vector<std::string> placements;
    for (PlacePlan& plan : plans) {
        const int g = plan.preset;
        std::string why;
        bool ok = false;
        // A move without its metadata saved ahead could lose it, so it is refused. A copy goes on,
        // as its original keeps both file and metadata.
        if (plan.move && !metaHeld) {
            index.pending.erase(relKey(plan.destination));
            why = "the metadata could not be saved: " + metaFailure;
        } else if (!plan.replaced.empty() && !deleteInside(plan.replaced, &why)) {
            index.pending.erase(relKey(plan.destination));
        } else if (plan.move) {
            const std::string origin = index.presets[g].path;
            // As it was before it moved (see InsertJob::was).
            const FileId before = fileIdOf(origin);
            // The answer tells putAtFreePlace how to go on: 0 for done, 1 for a name taken
            // meanwhile, 2 for a failure that another name would not cure. A failed move with a
            // file at the target counts as a taken name.
            ok = putAtFreePlace(plan.place, [&](const std::string& path) {
                if (moveFile(origin, path, &why)) return 0;
                return vfs.fileExists(path) ? 1 : 2;
            });
            if (ok) index.presets[g].meta = PresetMeta();
            if (ok) noteNameTaken(pathOf(plan.place), index.presets[g].file, moving);
            if (ok) noteReplacedOutside(relKey(origin), index.presets[g].file, before);
            if (ok) noteMove(relKey(origin), relKey(pathOf(plan.place)), before);
            if (ok && onMoved) onMoved(origin, pathOf(plan.place));
        } else {
            std::vector<uint8_t> chunk;
            if (!readChunk(g, chunk)) index.pending.erase(relKey(plan.destination));
            ok = !chunk.empty() &&
                 writeAtFreePlace(plan.place, std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()),
                                  why);
        }
        if (!ok) {
            err = "could not write " + pathOf(plan.place) + (why.empty() ? "" : ": " + why);
            continue;
        }
        placements.push_back(pathOf(plan.place));
    }
    // `err` carries one message for the placing: this count takes the place of a failure noted
    // above, and a later failure there that of an earlier one.
    if (notFitting > 0)
        err = std::to_string(notFitting) + (notFitting == 1 ? " preset did" : " presets did") + " not fit";
    if (placements.empty()) {
        // What was written ahead for presets that did not come is taken back.
        if (!plans.empty() && metaHeld) writeMeta();
        return done({});
    }
    changed();
    std::vector<int> result;
    for (const std::string& placed : placements)
        if (const int n = fileIndexOf(placed); n >= 0) result.push_back(n);
    return done(result);
}

// Empty when the preset can still be used. A program of the plugin has no file that could go, so
// only files are asked about.
std::string PresetLibrary::goneOf(const PresetRec& p) const {
    return p.isFile() ? goneReason(p) : std::string();
}

bool PresetLibrary::moveRefused(const PresetRec& p, std::string& err) const {
    // A move empties a folder as much as it fills one: a source reached
    // through another user's link would be the musician's own file.
    if (!p.isFile() || (p.bank >= 0 && index.banks[p.bank].factory)) return false;
    // The source's bank must pass the same check as a target. Presets that a move would only copy
    // have returned above, since their source stays untouched.
    return !checkTargetBank(p.bank, err);
}

// Writes the metadata under the planned names ahead of the files, so that a program stopped in
// between leaves it where the files are going. When nothing waits under the names and nothing is
// brought, no write is made and the answer is true.
bool PresetLibrary::holdMetaAtNewNames(const std::vector<PlacePlan>& plans, std::string& why) {
    if (!plans.empty()) takeInMetaFile();
    bool any = false;
    for (const PlacePlan& plan : plans) {
        // A new file starts with what it brings: whatever waited under its
        // name was of a file that is gone.
        const std::string key = relKey(plan.destination);
        if (!zr::VirtualFileSystem::instance().fileExists(plan.destination)) {
            any = any || index.pending.contains(key) || fileIndexOf(plan.destination) >= 0;
            forgetName(plan.destination);
        }
        if (plan.meta.empty()) continue;
        index.pending[key] = plan.meta;
        any = true;
    }
    return !any || writeMeta(&why);
}

// Numbers up to 1 add nothing: stem "Pad" gives "Pad", and with number 3 "Pad (3)", each before
// the extension.
std::string PresetLibrary::pathOf(const NewPlace& place) const {
    std::string path = place.dir + "/" + place.stem;
    if (place.number > 1) path += " (" + std::to_string(place.number) + ")";
    return path + config.presetExt;
}

// `place` goes in as planned and comes out as used, so callers ask pathOf(place) again afterwards.
// Only a taken name of a numbered place is tried again, at most 1000 times in all; any other
// failure ends it at once.
bool PresetLibrary::putAtFreePlace(NewPlace& place, const std::function<int(const std::string& path)>& attempt) {
    const std::string plannedKey = relKey(pathOf(place));
    auto& vfs = zr::VirtualFileSystem::instance();
    bool done = false;
    for (int tries = 0; tries < 1000 && !done; ++tries) {
        const int outcome = attempt(pathOf(place));
        done = outcome == 0;
        if (done) break;
        if (outcome != 1 || !place.numbered) break;
        // Listed now: another program took the planned name meanwhile.
        const FolderNames names(place.dir);
        do ++place.number;
        while (names.holds(pathOf(place)) || vfs.fileExists(pathOf(place)));
    }
    // The metadata held ahead follows the file. If "Pad" was planned but "Pad (2)" was used, the
    // entry moves to the second key, after whatever waited there for another file is dropped.
    const std::string placedKey = relKey(pathOf(place));
    if (done && placedKey != plannedKey) index.pending.erase(placedKey);
    auto waiting = index.pending.find(plannedKey);
    if (waiting == index.pending.end()) return done;
    PresetMeta meta = std::move(waiting->second);
    index.pending.erase(waiting);
    // Metadata of a file that did not come goes; the next write drops it.
    if (done) index.pending[placedKey] = std::move(meta);
    return done;
}

bool PresetLibrary::writeAtFreePlace(NewPlace& place, std::string_view bytes, std::string& why) {
    return putAtFreePlace(place, [&](const std::string& path) {
        // Saved as a new name, so a file that appeared since the plan is not written over: EEXIST
        // asks for the next number instead.
        const zr::ReplaceFileResult saved = saveInside(path, bytes, zr::SaveMode::NewName);
        if (saved) return 0;
        why = reasonOf(saved);
        return saved.error == EEXIST ? 1 : 2;
    });
}

std::string PresetLibrary::reasonOf(const zr::ReplaceFileResult& result) {
    return result.why();
}

// Presets keep their slots when both banks have the same number of them; otherwise they fill the
// target from its first free slot on. Both lists are built in the source's order, because
// copyPlaced pairs them by position. A negative bank does nothing and sets no error.
void PresetLibrary::copyAllInto(int from, int to, std::string& err, bool replace) {
    if (from < 0 || to < 0) return;
    const BankRec& source = index.banks[from];
    const BankRec& target = index.banks[to];
    const bool sameSlots = source.layout && target.layout && source.layout->slots == target.layout->slots;
    std::vector<int> slots;
    for (int n : source.presets)
        slots.push_back(sameSlots ? index.presets[n].slot : -1);
    const std::vector<int> presets(source.presets.begin(), source.presets.end());
    copyPlaced(presets, &slots, to, -1, false, replace, err);
}

} // namespace zra
