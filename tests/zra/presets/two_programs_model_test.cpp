// The two-program model (two_programs_model.h) over the histories that
// found the faults and random ones (seeded, bounded), each run through two
// libraries of this process and through two programs. A failing random
// history is shortened and printed as an entry of the found histories.
#include "library_fixture.h"
#include "library_peer.h"
#include "two_programs_model.h"

#include "support/scratch_file_system.h"
#include "support/user_process.h"
#include "zr/file/move_note.h"
#include "zra/presets/preset_manager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

// One entry of the table of found histories. The steps are played strictly in their order, and
// each names its preset as the acting program's list shows it at that moment, so taking a step out
// or swapping two can leave a later one naming a preset that its program does not show.
struct History {
    // Points at a string literal of the table, so it stays valid however the entry is copied. It
    // is printed only as the trace of a failing check.
    const char* what;
    std::vector<std::string> start;  // the presets there before the first step
    // Each step carries the program that makes it, 0 or 1. Steps of the two may follow each other
    // in any mix, and a TakeIn step is where a program only catches up.
    std::vector<Step> steps;
};

// The histories that found the faults, and two of a renamed bank.
std::vector<History> foundHistories() {
    using S = Step;
    // How to read an entry, with the first: program 0 tags p2 Bass, program 1 takes that in and
    // renames p2 to p3. Program 0 has made no step since, so its list still shows Pads/p2 and its
    // FX tag is given under that name. Program 1 then renames p3 to p4. One preset has been meant
    // throughout, so it must end as Pads/p4 with both Bass and FX. An entry holds no expected
    // result: the model works it out from the steps, so a new entry needs only a name, the start
    // presets and the steps.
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
        {"a tag for a preset the other program saved over, which this one took in, and renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::SaveOver, "Pads", "p1"), step(1, S::TakeIn), step(0, S::Rename, "Pads/p1", "p3"),
          step(1, S::Tag, "Pads/p1", "FX")}},
        {"a favourite for a preset the other program saved over, which this one took in, and moved to another bank",
         {"Pads/p1", "Pads/p2", "Keys/p4"},
         {step(0, S::SaveOver, "Pads", "p1"), step(1, S::TakeIn), step(0, S::Move, "Pads/p1", "Keys"),
          step(1, S::Fav, "Pads/p1")}},
        {"a tag for a preset the other program saved over twice, of which this one took in the first, and renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::SaveOver, "Pads", "p1"), step(1, S::TakeIn), step(0, S::SaveOver, "Pads", "p1"),
          step(0, S::Rename, "Pads/p1", "p3"), step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a preset saved over several times, of which this one took in the middle one, and dropped onto another bank",
         {"Pads/p1", "Keys/p4"},
         {step(0, S::SaveOver, "Pads", "p1"), step(0, S::SaveOver, "Pads", "p1"), step(1, S::TakeIn),
          step(0, S::SaveOver, "Pads", "p1"), step(0, S::SaveOver, "Pads", "p1"), step(0, S::Drag, "Pads/p1", "Keys"),
          step(1, S::Tag, "Pads/p1", "Lead")}},
        {"a tag for a preset deleted by another tool and saved again several times, the newest then renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p1", "Bass"), step(1, S::TakeIn), step(0, S::Erase, "Pads/p1"),
          step(0, S::Save, "Pads", "p1"), step(0, S::TakeIn), step(0, S::Erase, "Pads/p1"), step(0, S::Save, "Pads", "p1"),
          step(0, S::Erase, "Pads/p1"), step(0, S::Save, "Pads", "p1"), step(0, S::Rename, "Pads/p1", "p3"),
          step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a preset deleted by another tool and saved again by the program that did not see it go",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Erase, "Pads/p1"), step(0, S::Save, "Pads", "p1"), step(1, S::Tag, "Pads/p1", "FX"),
          step(1, S::Fav, "Pads/p1")}},
        {"a tag for a preset deleted by another tool, then a scan, then a new one under its name",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Erase, "Pads/p1"), step(0, S::TakeIn), step(0, S::SaveOver, "Pads", "p1"),
          step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a preset deleted by another tool, whose name a rename and a move then took",
         {"Pads/p1", "Pads/p2", "Keys/p1", "Keys/p2"},
         {step(1, S::Erase, "Pads/p1"), step(0, S::Rename, "Pads/p2", "p1"), step(1, S::Tag, "Pads/p1", "FX"),
          step(0, S::Erase, "Keys/p2"), step(0, S::TakeIn), step(0, S::Move, "Pads/p1", "Keys"),
          step(1, S::Tag, "Keys/p2", "Lead")}},
        {"a tag for a preset deleted by another tool, which the other program's delete found gone, then saved again",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Erase, "Pads/p2"), step(0, S::Remove, "Pads/p2"), step(0, S::Save, "Pads", "p2"),
          step(1, S::Tag, "Pads/p2", "FX")}},
        {"edits of a preset the other saved over, deleted by another tool, whose name a program that knew an older file of it gave another",
         {"Pads/p1", "Keys/p1"},
         {step(0, S::SaveOver, "Pads", "p6"), step(1, S::TakeIn), step(1, S::SaveOver, "Pads", "p6"),
          step(1, S::Erase, "Pads/p6"), step(0, S::SaveOver, "Pads", "p6"), step(1, S::Tag, "Pads/p6", "FX"),
          step(1, S::Move, "Pads/p6", "Keys")}},
        {"a tag for a preset the other saved over where a preset another tool deleted had been",
         {"Pads/p1", "Pads/p2"},
         {step(1, S::Tag, "Pads/p1", "Pad"), step(0, S::Rename, "Pads/p1", "p5"), step(1, S::Erase, "Pads/p5"),
          step(0, S::SaveOver, "Pads", "p5"), step(1, S::SaveOver, "Pads", "p5"), step(1, S::Tag, "Pads/p5", "Bass")}},
        {"a save over a preset the other renamed onto the name of one another tool deleted",
         {"Pads/p1", "Pads/p3"},
         {step(0, S::Save, "Pads", "p7"), step(1, S::TakeIn), step(0, S::Erase, "Pads/p3"),
          step(1, S::Rename, "Pads/p7", "p3"), step(0, S::SaveOver, "Pads", "p3"), step(1, S::Tag, "Pads/p3", "Lead"),
          step(0, S::Fav, "Pads/p1"), step(0, S::Untag, "Pads/p3", "Lead")}},
        {"a save under the name of a preset another tool deleted after the other program had moved it there",
         {"Pads/p1", "Pads/p2", "Keys/p1"},
         {step(0, S::Save, "Pads", "p7"), step(1, S::TakeIn), step(0, S::Move, "Pads/p7", "Keys"),
          step(0, S::Remove, "Pads/p2"), step(0, S::Move, "Keys/p7", "Pads"), step(0, S::Tag, "Pads/p7", "Pad"),
          step(0, S::Rename, "Pads/p7", "p2"), step(1, S::Erase, "Pads/p2"), step(1, S::SaveOver, "Pads", "p2")}},
        {"a drop of a preset the other saved over, deleted by another tool, whose name a new file took in a bank then renamed",
         {"Pads/p1", "Pads/p2", "Pads/p3", "Keys/p1", "Keys/p4"},
         {step(0, S::Tag, "Pads/p1", "Bass"), step(1, S::SaveOver, "Pads", "p2"), step(1, S::RenameBank, "Keys", "Warm"),
          step(0, S::SaveOver, "Pads", "p4"), step(1, S::Tag, "Pads/p3", "Bass"), step(1, S::SaveOver, "Pads", "p3"),
          step(0, S::Erase, "Pads/p3"), step(1, S::Save, "Pads", "p3"), step(1, S::RenameBank, "Pads", "Soft"),
          step(0, S::Tag, "Pads/p2", "Pad"), step(0, S::Drag, "Soft/p3", "Warm")}},
        {"a favourite moved onto the name of a preset another tool deleted, which a delete of the other program found gone",
         {"Pads/p1", "Pads/p2", "Pads/p3", "Keys/p1", "Keys/p4"},
         {step(1, S::Fav, "Keys/p1"), step(1, S::RenameBank, "Keys", "Warm"), step(0, S::Erase, "Warm/p1"),
          step(1, S::RenameBank, "Warm", "Keys"), step(1, S::Erase, "Pads/p1"), step(1, S::Fav, "Pads/p2"),
          step(1, S::Rename, "Pads/p2", "p1"), step(0, S::Remove, "Keys/p1"), step(1, S::Move, "Pads/p1", "Keys"),
          step(1, S::SaveOver, "Keys", "p5"), step(0, S::TakeIn), step(0, S::Tag, "Keys/p5", "Lead")}},
        {"a tag for a preset another tool deleted, whose name a rename gave another after a bank rename's scan",
         {"Pads/p1", "Pads/p2", "Pads/p3", "Keys/p1", "Keys/p4"},
         {step(0, S::Save, "Pads", "p7"), step(1, S::Move, "Keys/p4", "Pads"), step(1, S::Move, "Pads/p7", "Keys"),
          step(1, S::SaveOver, "Keys", "p3"), step(0, S::Erase, "Keys/p7"), step(1, S::RenameBank, "Keys", "Soft"),
          step(1, S::Rename, "Soft/p3", "p7"), step(0, S::RenameBank, "Keys", "Soft"), step(0, S::Tag, "Pads/p7", "Bass")}},
        {"a tag of each program on a preset one of them renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p1", "Pad"), step(1, S::TakeIn), step(0, S::Rename, "Pads/p1", "p5"),
          step(1, S::Tag, "Pads/p1", "Lead")}},
        {"a tag on a preset the other renamed after renaming its bank",
         {"Pads/p1", "Pads/p2", "Keys/p1"},
         {step(0, S::Tag, "Pads/p1", "Pad"), step(0, S::RenameBank, "Pads", "Soft"), step(0, S::Rename, "Soft/p1", "p5"),
          step(1, S::Tag, "Pads/p1", "Lead")}},
        {"a tag for a preset saved over, then replaced by another tool several times, the newest then renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::SaveOver, "Pads", "p1"), step(0, S::Replace, "Pads/p1"), step(0, S::Replace, "Pads/p1"),
          step(0, S::Rename, "Pads/p1", "p3"), step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a preset saved over by turns with replaces by another tool, the newest then renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p1", "Bass"), step(0, S::SaveOver, "Pads", "p1"), step(0, S::Replace, "Pads/p1"),
          step(0, S::SaveOver, "Pads", "p1"), step(0, S::SaveOver, "Pads", "p1"), step(0, S::Replace, "Pads/p1"),
          step(0, S::Rename, "Pads/p1", "p3"), step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a preset saved over, replaced by another tool, taken in and renamed",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p1", "Bass"), step(0, S::SaveOver, "Pads", "p1"), step(0, S::Replace, "Pads/p1"),
          step(0, S::TakeIn), step(0, S::Rename, "Pads/p1", "p3"), step(1, S::Tag, "Pads/p1", "FX")}},
        {"a tag for a preset saved over after another tool replaced it",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::SaveOver, "Pads", "p1"), step(0, S::Replace, "Pads/p1"), step(0, S::SaveOver, "Pads", "p1"),
          step(1, S::Tag, "Pads/p1", "FX"), step(0, S::Fav, "Pads/p1")}},
        {"a tag for a preset another tool deleted unseen by the other program, whose rename then took its name",
         {"Pads/p0", "Pads/p1", "Pads/p2"},
         {step(0, S::Save, "Pads", "p4"), step(1, S::Erase, "Pads/p4"), step(1, S::Rename, "Pads/p2", "p4"),
          step(0, S::Tag, "Pads/p4", "FX")}},
        {"a tag of the program that took in the rename onto the name of its preset another tool deleted",
         {"Pads/p0", "Pads/p1", "Pads/p2"},
         {step(0, S::Save, "Pads", "p4"), step(1, S::Erase, "Pads/p4"), step(1, S::Rename, "Pads/p2", "p4"),
          step(0, S::TakeIn), step(0, S::Tag, "Pads/p4", "FX")}},
        {"a tag for a preset the other program moved onto the name of one another tool deleted unseen",
         {"Pads/p1", "Keys/p1", "Keys/p2"},
         {step(0, S::Save, "Keys", "p3"), step(1, S::Erase, "Keys/p3"), step(1, S::Rename, "Pads/p1", "p3"),
          step(1, S::Move, "Pads/p3", "Keys"), step(0, S::Tag, "Keys/p3", "Lead"), step(1, S::Tag, "Keys/p3", "Pad")}},
        {"a tag of a program that never scanned again, for a preset long gone, whose name a later file renamed away",
         {"Pads/p0", "Pads/p1", "Pads/p2"},
         {step(1, S::Save, "Pads", "p0"), step(1, S::Tag, "Pads/p2", "Bass"), step(1, S::Fav, "Pads/p0"),
          step(1, S::Erase, "Pads/p2"), step(0, S::Save, "Pads", "p2"), step(1, S::Unfav, "Pads/p0"),
          step(1, S::Erase, "Pads/p2"), step(0, S::Save, "Pads", "p2"), step(1, S::Tag, "Pads/p1", "FX"),
          step(1, S::Save, "Pads", "p4"), step(1, S::Save, "Pads", "p2"), step(1, S::Remove, "Pads/p1"),
          step(1, S::Save, "Pads", "p1"), step(0, S::Save, "Pads", "p1"), step(1, S::Erase, "Pads/p1"),
          step(0, S::Erase, "Pads/p0"), step(1, S::TakeIn), step(1, S::TakeIn), step(1, S::TakeIn),
          step(1, S::Save, "Pads", "p1"), step(1, S::Fav, "Pads/p4"), step(0, S::Erase, "Pads/p2"),
          step(1, S::Rename, "Pads/p1", "p3"), step(1, S::TakeIn), step(0, S::Tag, "Pads/p1", "FX")}},
        {"edits of a preset deleted by another tool while no file took its name",
         {"Pads/p1", "Pads/p2"},
         {step(0, S::Tag, "Pads/p1", "Bass"), step(1, S::TakeIn), step(1, S::Erase, "Pads/p1"),
          step(0, S::Untag, "Pads/p1", "Bass"), step(1, S::Fav, "Pads/p1"), step(0, S::Rename, "Pads/p1", "p4"),
          step(1, S::Remove, "Pads/p1"), step(0, S::TakeIn), step(0, S::Save, "Pads", "p1")}},
    };
}

// Plays a history through either runner and hands it to runHistory() for the check against the
// model. The tests of this fixture work on the folder as it is; the fixture derived from it puts a
// file system of its own under the folder and fills in `settle`.
class TwoProgramsModelTest : public LibraryTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is asked for here
    // before anything is built on `root`.
    void SetUp() override {
        LibraryTest::SetUp();
        if (HasFatalFailure()) return;
        sync = root + "/sync";
    }

    // The steps through two programs, one step at a time.
    std::vector<std::string> runInPrograms(const std::vector<Step>& steps) {
        // Markers of the run before would be taken for this one's: a go0 left behind would release
        // the first step at once, and a done0 would end the wait for it before it was made.
        fs::remove_all(sync);
        fs::create_directories(sync);
        std::array<std::vector<std::string>, 2> scripts;
        // The distance of the script from the start of the array is the program's number, so the
        // two report as started0 and started1.
        for (auto& script : scripts) script.push_back("ready started" + std::to_string(&script - scripts.data()));
        // Each step becomes three lines in the script of its own program: wait for go<i>, the
        // command, report done<i>. The number is the step's place in the whole history, not in the
        // program's share, so a program whose turn it is not stays at its next wait. With steps of
        // programs 0, 1, 0, program 0 waits for go0 and then for go2.
        for (size_t i = 0; i < steps.size(); ++i) {
            auto& script = scripts[size_t(steps[i].program)];
            script.push_back("wait go" + std::to_string(i));
            script.push_back(steps[i].command());
            script.push_back("ready done" + std::to_string(i));
        }
        // Both scripts are whole before either program starts; from here on only the marker files
        // steer them.
        LibraryPeer w0(scripts[0], root, sync), w1(scripts[1], root, sync);
        // Neither program may still be starting up while the other makes its first edit, so both
        // have to report before go0 is written.
        if (!waitFor("started0") || !waitFor("started1")) return {"the programs did not start"};
        for (size_t i = 0; i < steps.size(); ++i) {
            // The file's existence is the signal and it stays empty. The next go is written only
            // after this step's done has appeared, so two steps never overlap and the order is
            // that of the history, as it is in one process.
            std::ofstream(sync + "/go" + std::to_string(i)).close();
            // On a timeout this one line comes back in place of the answers, so the reason shows
            // up in the comparison with the model.
            if (!waitFor("done" + std::to_string(i))) return {"step " + std::to_string(i) + " did not end"};
        }
        // The outputs are read only once both programs have ended, so no line is still on its way.
        if (w0.finish() != 0 || w1.finish() != 0) return {"a program failed"};
        const std::array<std::vector<std::string>, 2> outputs{w0.output(), w1.output()};
        std::array<size_t, 2> at{1, 1};
        std::vector<std::string> lines;
        // Puts the two outputs back into the order of the history by walking the steps and keeping
        // a separate place for each program.
        for (const Step& s : steps) {
            const size_t w = size_t(s.program);
            // A program that answered too little gives "no answer" for the steps left over, so the
            // list keeps one line a step and nothing is read past the end.
            lines.push_back(at[w] + 1 < outputs[w].size() ? outputs[w][at[w] + 1] : "no answer");
            at[w] += 3;
        }
        return lines;
    }

    // Polls for a marker file in `sync` and answers false when it has not come after 60 seconds,
    // so a program that hangs fails the test instead of holding it up for good.
    bool waitFor(const std::string& name) const {
        // The steady clock does not jump when the system's time is set, so the limit stays 60
        // seconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The time is looked at only when the file is missing, so a marker that is there counts
        // even after the limit has passed.
        while (!fs::exists(sync + "/" + name))
            if (std::chrono::steady_clock::now() > until) return false;
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
        return true;
    }

    // Both runners give one answer a step in the history's order, which lets the same model check
    // either. An empty `settle` is passed on as it is and means that nothing is to be done after
    // the start presets.
    HistoryRun run(const std::vector<std::string>& start, const std::vector<Step>& steps, bool inPrograms) {
        return runHistory(
            folder, *instance, start, steps,
            [&](const std::vector<Step>& all) { return inPrograms ? runInPrograms(all) : runInOneProcess(*instance, all); },
            settle);
    }

    // Runs a history and checks every answer and what a program started
    // afterwards reads of every preset, and that the metadata file holds
    // nothing under a name without a file.
    void check(const std::vector<std::string>& start, const std::vector<Step>& steps, bool inPrograms) {
        // The check does not end the test when it fails, so the histories after this one are still
        // run.
        const HistoryRun done = run(start, steps, inPrograms);
        EXPECT_FALSE(done.failed()) << done.story();
    }

    // `histories` random histories of `steps` steps of the mix, from the
    // seed; the first that fails ends the run, shortened (in this process)
    // and printed as an entry of the found histories.
    void checkRandomHistories(unsigned seed, int histories, int steps, bool inPrograms, HistoryMix mix = {}) {
        // One generator serves all the histories of a seed, one after the other. History 7 can be
        // drawn again only by drawing 0 to 6 first with the same number of steps and the same mix,
        // which is why a failure is printed as steps and not just as a seed.
        SeededChoices choices(seed);
        for (int h = 0; h < histories; ++h) {
            const std::vector<Step> history = randomHistory(choices, steps, mix);
            // Seeded choices are never spent, so a history shorter than asked for means that the
            // drawing itself stopped early, and the test would be checking less than its numbers
            // say.
            ASSERT_EQ(int(history.size()), steps);
            const HistoryRun done = run(kRandomStart, history, inPrograms);
            if (!done.failed()) continue;
            const std::string what = "history " + std::to_string(h) + " of seed " + std::to_string(seed);
            // Each shorter candidate is played from the start presets again, through the same
            // runner as the history that failed, and is kept only if it fails too. With two
            // programs every candidate starts both of them anew.
            const std::vector<Step> shorter = shortened(kRandomStart, history, [&](const std::vector<Step>& fewer) {
                return run(kRandomStart, fewer, inPrograms).failed();
            });
            // The whole story comes first, then the entry to paste into the table, then the story
            // of the shortened history, which is played once more for it. The shortened one may
            // fail with another fault than the long one, so both are shown.
            ADD_FAILURE() << what << (inPrograms ? ", two programs" : ", two libraries of one program") << done.story()
                          << "\nShortened, as a found history:\n"
                          << replayable(what, kRandomStart, shorter) << run(kRandomStart, shorter, inPrograms).story();
            return;
        }
    }

    // Holds the marker files through which a test and its programs signal each other. Whoever
    // starts programs empties it first.
    std::string sync;
    // Empty unless a derived fixture sets it. Calling it directly while it is empty would throw;
    // runHistory() takes an empty one as nothing to do.
    std::function<void()> settle;
};

// Plays every entry twice, first through two libraries here and then through two programs, so the
// trace of a failure tells which of the two ways goes wrong.
TEST_F(TwoProgramsModelTest, TheHistoriesThatFoundTheFaultsKeepEveryEditOnItsPreset) {
    for (const History& history : foundHistories()) {
        for (const bool inPrograms : {false, true}) {
            SCOPED_TRACE(std::string(history.what) + (inPrograms ? ", two programs" : ", two libraries of one program"));
            check(history.start, history.steps, inPrograms);
        }
    }
}

// Here 60 histories of 24 steps, 1440 steps in all, with the default mix: no moves between banks
// and no other tool at work.
TEST_F(TwoProgramsModelTest, RandomHistoriesKeepEveryEditOnItsPreset) {
    checkRandomHistories(20261231, 60, 24, false);
}

// The same mix through programs: 4 histories of 24 steps, 96 steps that each pass through the go
// and done files.
TEST_F(TwoProgramsModelTest, RandomHistoriesOfTwoProgramsKeepEveryEditOnItsPreset) {
    checkRandomHistories(31122026, 4, 24, true);
}

// Adds moves and drops between banks to the mix, so a preset's bank can change as well as its
// name; files are still touched by the two libraries alone.
TEST_F(TwoProgramsModelTest, RandomHistoriesWithMovesBetweenBanksKeepEveryEditOnItsPreset) {
    checkRandomHistories(20270101, 40, 24, false, {.moves = true});
}

// The moves again, through programs, with a seed of its own and so with histories other than those
// of the test above.
TEST_F(TwoProgramsModelTest, RandomHistoriesOfTwoProgramsWithMovesBetweenBanksKeepEveryEditOnItsPreset) {
    checkRandomHistories(1012027, 4, 24, true, {.moves = true});
}

// Every kind of step: saves over presets and deletes by another tool too.
TEST_F(TwoProgramsModelTest, RandomHistoriesOfEveryEditKeepEveryEditOnItsPreset) {
    // The largest run, 300 histories of 24 steps or 7200 steps. With `outside` set, files can
    // vanish without a record, so a library has to find out by itself that the file under a name
    // is no longer the one it knew.
    checkRandomHistories(20270102, 300, 24, false, {.moves = true, .outside = true});
}

// The full mix through programs: 30 histories, 720 steps.
TEST_F(TwoProgramsModelTest, RandomHistoriesOfTwoProgramsOfEveryEditKeepEveryEditOnItsPreset) {
    checkRandomHistories(2012027, 30, 24, true, {.moves = true, .outside = true});
}

// The histories on each kind of file system a preset folder may be on. Where
// the file system's birth times do not tell files apart (none kept, or an
// overlay's, new at each copy-up) and a deleted file's number may go to the
// next file, the library says so (and the panel tells the user once), and
// the histories where another tool deletes or replaces files are left out;
// everywhere else, and in every other history, every edit is kept.
class TwoProgramsOnFileSystemTest : public TwoProgramsModelTest,
                                    public testing::WithParamInterface<zr::test::FileSystemKind> {
protected:
    // Each stage needs the one before: `root` from the base, then the mount namespace, then the
    // disk, then the preset folder. Where the machine does not allow a mount or lacks the file
    // system, the test is skipped with the reason and does not fail.
    void SetUp() override {
        TwoProgramsModelTest::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        // Mounts made in a namespace of one's own are not seen by the rest of the system and go
        // when its last process ends, even if a test crashes.
        if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
        disk = std::make_unique<zr::test::ScratchFileSystem>(GetParam(), root + "/data", root + "/disk");
        if (!disk->ok()) GTEST_SKIP() << zr::test::nameOf(GetParam()) << ": " << disk->why();
        // Made only now: a mount hides what its mount point held before, so a preset folder made
        // earlier would not lie on the file system under test.
        fs::create_directories(folder);
        // Runs after the start presets of each history are written, not just once for the test,
        // since every history empties the folder and fills it again.
        settle = [this] { EXPECT_TRUE(disk->relayer()) << disk->why(); };
    }
    // Undoes SetUp in reverse: the disk lies under `root`, so it goes before the base fixture
    // cleans up. This runs after a skipped SetUp too, where `disk` may still be null and the reset
    // does nothing.
    void TearDown() override {
        disk.reset();
        TwoProgramsModelTest::TearDown();
    }

    // Asks a library newly opened on the folder. The tests below leave histories out on the
    // strength of this answer, and SaysWhetherItCanTellARemadeFile holds it against the file
    // system, so a wrong yes cannot quietly shrink what is tested.
    bool remadeFilesLookAlike() {
        PresetLibrary lib;
        configureInstrument(lib);
        return lib.remadeFilesLookAlike();
    }
    // True for a history with at least one Erase or Replace, the two kinds in which a file goes
    // without either library having done it.
    static bool byAnotherTool(const std::vector<Step>& steps) {
        return std::any_of(steps.begin(), steps.end(),
                           [](const Step& s) { return s.kind == Step::Erase || s.kind == Step::Replace; });
    }

    // Null until SetUp has come as far as the disk.
    std::unique_ptr<zr::test::ScratchFileSystem> disk;
};

TEST_P(TwoProgramsOnFileSystemTest, SaysWhetherItCanTellARemadeFile) {
    using zr::test::FileSystemKind;
    // An overlay's birth times change as it copies files up; tmpfs has
    // birth times only on newer kernels.
    struct statx sx {};
    // A successful statx is not enough: the kernel sets a field's bit in stx_mask only when it has
    // filled the field in, so a missing birth time shows there and not in the return value.
    const bool born = ::statx(AT_FDCWD, folder.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0;
    // The overlay is named by its kind because it may well report a birth time, only not a lasting
    // one; asking statx alone would take it for a file system that tells files apart. Tmpfs is not
    // named, so its answer follows the kernel: with birth times false, without them true. Ext4
    // with inodes of the usual size comes out false.
    const bool alike = GetParam() == FileSystemKind::Ext4SmallInodes || GetParam() == FileSystemKind::Fuse ||
                       GetParam() == FileSystemKind::Overlay || !born;
    EXPECT_EQ(remadeFilesLookAlike(), alike);
    PresetLibrary lib;
    configureInstrument(lib);
    PresetManager manager;
    // A plain pointer, so the library is declared before the manager and outlives it.
    manager.library = &lib;
    manager.reload();
    // Copied into a string of its own, since the next reload may change the text that the view
    // looks into.
    const std::string first(manager.statusLabel.getText().view());
    manager.reload();
    const std::string second(manager.statusLabel.getText().view());
    // The notice belongs to the first reload and only to these file systems; elsewhere showing it
    // would be as wrong as leaving it out here.
    if (alike) EXPECT_EQ(first, kRemadeFilesLookAlike);
    else EXPECT_NE(first, kRemadeFilesLookAlike);
    // Checked on every file system: the second reload of the same manager must not repeat the
    // notice, whether or not the first one gave it.
    EXPECT_NE(second, kRemadeFilesLookAlike) << "said more than once";
}

TEST_P(TwoProgramsOnFileSystemTest, TheHistoriesThatFoundTheFaultsKeepEveryEditOnItsPreset) {
    // Asked once, before the first history: the answer depends on the file system and not on the
    // presets in the folder.
    const bool alike = remadeFilesLookAlike();
    for (const History& history : foundHistories()) {
        // Only the entries with such a step are passed over, one by one; all the others are still
        // played on a file system where remade files look alike.
        if (alike && byAnotherTool(history.steps)) continue;
        for (const bool inPrograms : {false, true}) {
            SCOPED_TRACE(std::string(history.what) + (inPrograms ? ", two programs" : ", two libraries of one program"));
            check(history.start, history.steps, inPrograms);
        }
    }
}

TEST_P(TwoProgramsOnFileSystemTest, RandomHistoriesKeepEveryEditOnItsPreset) {
    // One call of checkRandomHistories() with its arguments, the 24 steps aside.
    struct Seed {
        unsigned seed;
        int histories;
        bool inPrograms;
        HistoryMix mix;
    };
    // The first two seeds, 14 histories, are played on every file system. The other two, 22
    // histories, need one that tells a remade file from the old one. Each mix is played both in
    // this process and through programs.
    const Seed seeds[] = {
        {20270201, 12, false, {.moves = true}},
        {20270202, 2, true, {.moves = true}},
        {20270203, 20, false, {.moves = true, .outside = true}},
        {20270204, 2, true, {.moves = true, .outside = true}},
    };
    const bool alike = remadeFilesLookAlike();
    for (const Seed& s : seeds) {
        // Goes by the mix and not by the steps drawn, so the whole seed is left out, even if one
        // of its histories happened to hold no delete by another tool.
        if (alike && s.mix.outside) continue;
        SCOPED_TRACE("seed " + std::to_string(s.seed));
        // A failing seed ends its own run only; the loop goes on with the next one.
        checkRandomHistories(s.seed, s.histories, 24, s.inPrograms, s.mix);
    }
}

// What a library shows of the folder: each preset as "<bank>/<name>" with
// its tags.
std::map<std::string, std::set<std::string>> presetsWithTags(const PresetLibrary& lib) {
    // Keyed by bank path and name and holding tag names, so what two libraries show, or what a
    // test expects, can be compared with a plain ==.
    std::map<std::string, std::set<std::string>> out;
    for (const PresetRec& p : lib.index.presets) {
        // Entries that are not files cannot be renamed or lost on the disk, so they stay out of
        // the count and the comparison.
        if (!p.isFile()) continue;
        // Looking the key up creates it, so a preset without tags is in the map too, with an empty
        // set. Otherwise the loss of an untagged preset would go unnoticed.
        std::set<std::string>& tags = out[lib.index.banks[size_t(p.bank)].path + "/" + p.name];
        // A preset holds numbers into its own library's tag list, and the same tag may have
        // another number in another library; only the names can be compared.
        for (const uint16_t tag : p.meta.tags) tags.insert(lib.index.tags[tag]);
    }
    return out;
}

// A program killed at any step of a rename, where the file system takes
// several (an overlay's folder of its lower layer moves entry by entry;
// FUSE renames a bank onto a claimed folder and a preset by a hard link),
// leaves each preset whole under one name for the next program that starts:
// every preset with its tags, a bank folder with the bank's mode (the other
// members of a shared folder still reach it), no stray, and a status line
// that says so. A bank's rename is undone where the kill came before it was
// whole; a preset left under both names keeps the new one. Elsewhere a
// rename takes one step and is never stopped: the ordinary rename.
TEST_P(TwoProgramsOnFileSystemTest, AProgramKilledAtAnyStepOfARenameLeavesEachPresetWholeUnderOneName) {
    using zr::test::FileSystemKind;
    // One place at which to kill a rename and what the next program should then find.
    struct Stop {
        bool bank; // else the bank's preset p1
        // The name of the step as the peer's stopat command takes it.
        const char* step;
        // Counts how often the step is reached: "entry" 3 lets two entries pass and stops at the
        // third.
        int nth;
        // Whether the new name holds after the kill. It matters only if the program was really
        // stopped; a rename that ran through always has the new name.
        bool renamed;
    };
    // The turning point differs between the two kinds. A bank killed at "claimed", or with three
    // of its entries reached, goes back to its old name, and only "moved" makes the new one hold.
    // A preset has its new name from "claimed" on.
    const Stop stops[] = {{true, "noted", 1, false},  {true, "claimed", 1, false}, {true, "entry", 1, false},
                          {true, "entry", 3, false},  {true, "moved", 1, true},    {false, "noted", 1, false},
                          {false, "claimed", 1, true}, {false, "moved", 1, true}};
    const std::string ext = ".orvanepreset";
    // Stop k works on a bank of its own, Bank<k>, so the stops do not get in each other's way.
    // Eight stops with four presets each make 32 presets, and four are enough for the stop at the
    // third entry to be reached.
    const int count = int(std::size(stops));
    for (int k = 0; k < count; ++k)
        for (int i = 1; i <= 4; ++i) put("Bank" + std::to_string(k) + "/p" + std::to_string(i) + ext, presetBytes(i));
    {
        // This library lives only in this block and is gone before the folder's layers are changed
        // under it.
        PresetLibrary first;
        configureInstrument(first);
        // Only p1 of each bank gets the tag. The three beside it stay bare, so a tag that landed
        // on the wrong preset would show as surely as one that was lost.
        for (size_t n = 0; n < first.index.presets.size(); ++n)
            if (first.index.presets[n].name == "p1") first.index.setTag(int(n), first.index.tagId("Bass", true), true);
        std::string why;
        ASSERT_TRUE(first.writeMeta(&why)) << why;
    }
    // Comes after the metadata is written, so that on an overlay the presets and their tags both
    // lie in the lower layer, which is what makes a bank's rename there go entry by entry.
    settle();
    // Set on the folder as it is now: an overlay's lower layer keeps no such bits.
    constexpr mode_t kShared = 02775;
    // The mode is 02775: everything for owner and group, reading and entering for others, and the
    // set-group bit, by which new files take the folder's group. The group is set before the mode
    // because a chown may clear that bit.
    for (int k = 0; k < count; ++k) {
        const std::string bankDir = folder + "/Bank" + std::to_string(k);
        ASSERT_EQ(::chown(bankDir.c_str(), 0, zr::test::kSharedGroup), 0);
        ASSERT_EQ(::chmod(bankDir.c_str(), kShared), 0);
    }
    // A library opened after all the preparations gives the state that the first stop starts from.
    PresetLibrary before;
    configureInstrument(before);
    auto shown = presetsWithTags(before);
    // All 32 presets have to be there before the first kill, or a loss found later could not be
    // put down to a rename.
    ASSERT_EQ(shown.size(), size_t(4 * count));

    for (int k = 0; k < count; ++k) {
        const Stop& stop = stops[k];
        const std::string bankName = "Bank" + std::to_string(k);
        // Of the bank's folder, or of the preset's file.
        const std::string from = stop.bank ? bankName : bankName + "/p1", to = stop.bank ? "Soft" + std::to_string(k)
                                                                                          : bankName + "/q1";
        SCOPED_TRACE(std::string(stop.bank ? "a bank" : "a preset") + " killed at " + stop.step + " #" +
                     std::to_string(stop.nth));
        // A "stopped" marker left by the stop before would be taken for this one's, and the
        // program would be killed at some other point.
        fs::remove_all(sync);
        fs::create_directories(sync);
        bool stopped = false;
        {
            // The first line arms the stop, the second runs into it. A bank's rename is given the
            // whole new name, a preset's only the new name within its bank. The peer ends with
            // this block, so no other program holds the folder when the next library opens.
            LibraryPeer peer({"stopat " + std::string(stop.step) + " " + std::to_string(stop.nth),
                              stop.bank ? "renamebank " + from + " " + to : "rename " + from + " q1"},
                             root, sync);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // Ends in one of three ways: the marker shows that the program is held at the step,
            // two lines of output show that the rename ran through without reaching it, or the
            // time is up.
            while (!(stopped = fs::exists(sync + "/stopped")) && peer.output().size() < 2 &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // The program is killed while it is held, so the folder stays just as that step left
            // it. If there was no stop, both commands must have answered ok; a program that hung
            // has not, and fails here.
            if (stopped) peer.kill();
            else ASSERT_EQ(peer.output(), (std::vector<std::string>{"ok", "ok"}));
            // The result is not looked at, because a program that was killed does not end with 0.
            peer.finish();
        }
        // Which stops must really be reached, so that the test cannot pass by never stopping
        // anything. On FUSE that is all but the two "entry" ones, 6 of 8; on an overlay the 5
        // stops of banks; on the other file systems none.
        const bool inSteps = GetParam() == FileSystemKind::Fuse ? std::string(stop.step) != "entry"
                                                                : GetParam() == FileSystemKind::Overlay && stop.bank;
        EXPECT_EQ(stopped, inSteps);
        // Every other rename's note taken away, as another member of a
        // shared folder may: the next program finds it by its record alone.
        if (k % 2 == 1) {
            // The notes are gathered first and removed afterwards, since removing entries from a
            // folder while an iterator walks through it leaves open what the iterator meets next.
            std::vector<fs::path> notes;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
                if (zr::isMoveNoteName(entry.path().filename().string())) notes.push_back(entry.path());
            // Holds both ways: a rename cut short must have left a note, and one that ran through
            // must have cleared its own away.
            EXPECT_EQ(notes.empty(), !stopped);
            for (const fs::path& note : notes) fs::remove(note);
        }
        // A rename that was never stopped is complete, whatever the table says for that stop.
        const bool renamed = !stopped || stop.renamed;

        // Stands for the next program to start. It has no knowledge of the rename beyond what lies
        // in the folder, and it must put things right by itself before its list is compared.
        PresetLibrary next;
        configureInstrument(next);
        PresetManager manager;
        manager.library = &next;
        manager.reload();
        const std::string said(manager.statusLabel.getText().view());
        // The check after an ordinary rename looks for the shorter text, so that a notice worded a
        // little differently is caught as well.
        if (stopped) EXPECT_NE(said.find("was cut short"), std::string::npos) << said;
        else EXPECT_EQ(said.find("cut short"), std::string::npos) << said;

        // What the musician meant: each preset under one name, with its tags.
        std::map<std::string, std::set<std::string>> expected;
        for (const auto& [key, tags] : shown) {
            // The slash keeps a bank's name from matching a longer one that begins with it, as
            // Bank1 would match Bank10/p1. A preset must match its whole key, so only p1 counts as
            // renamed and not its neighbours.
            const bool moved = renamed && (stop.bank ? key.starts_with(from + "/") : key == from);
            // The part after the old name is put behind the new one: Bank4/p3 becomes Soft4/p3.
            // For a preset nothing is left over, and Bank6/p1 becomes Bank6/q1. The tags go along
            // unchanged.
            expected[moved ? to + key.substr(from.size()) : key] = tags;
        }
        // Compares all 32 presets and not just those of this bank, so a recovery that touched
        // another bank, left a preset under both names or dropped a tag fails here.
        EXPECT_EQ(presetsWithTags(next), expected);
        // Only a bank's rename that held changes the folder to look at; after a preset's rename
        // the bank is where it was.
        const std::string bankNow = stop.bank && renamed ? to : bankName;
        struct stat held;
        ASSERT_EQ(::lstat((folder + "/" + bankNow).c_str(), &held), 0);
        // The mask drops the bits for the kind of file and keeps the permissions with the
        // set-group bit. A folder made anew during the rename or its undoing would have the mode
        // of a new folder unless the old one was put back.
        EXPECT_EQ(held.st_mode & 07777, kShared);
        // Looks through the whole folder, so a note left by an earlier stop would be found too. A
        // note in the way of the next stop would also upset the check that a finished rename
        // leaves none.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            EXPECT_FALSE(zr::isMoveNoteName(entry.path().filename().string())) << entry.path();
        // Taken as it is now by the programs that follow.
        shown.swap(expected);
    }
}

// With the empty prefix a test is named by the fixture alone, with the kind of file system after
// the slash, which is handy for a filter that picks one kind.
INSTANTIATE_TEST_SUITE_P(, TwoProgramsOnFileSystemTest,
                         testing::Values(zr::test::FileSystemKind::Tmpfs, zr::test::FileSystemKind::Ext4,
                                         zr::test::FileSystemKind::Ext4SmallInodes, zr::test::FileSystemKind::Overlay,
                                         zr::test::FileSystemKind::Fuse),
                         [](const testing::TestParamInfo<zr::test::FileSystemKind>& info) {
                             // GoogleTest takes only letters, digits and underscores here and
                             // wants each name once, so the name of a new kind has to keep to
                             // that.
                             return std::string(zr::test::nameOf(info.param));
                         });

} // namespace
} // namespace zra::test
