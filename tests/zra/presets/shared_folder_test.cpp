// Two programs over one preset folder, as two editors (or two plug-in
// instances) of one user: each is a process with a library of its own.
#include "library_fixture.h"
#include "library_peer.h"

#include "support/forged_notes.h"
#include "support/scratch_file_system.h"
#include "support/scratch_mount.h"
#include "support/user_process.h"
#include "zr/file/file_system_watcher.h"
#include "zr/runtime/main_thread_post.h"
#include "zra/core/patch_file.h"
#include "zra/core/state_blob.h"
#include "zra/presets/bank_file.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

namespace zra::test {
namespace {

namespace fs = std::filesystem;
using Op = zr::test::FaultyFileSystem::Op;

std::string keyOf(const std::string& bank, const std::string& name) {
    return bank + "/" + name + ".orvanepreset";
}

int presetWithKey(const PresetLibrary& lib, const std::string& key) {
    for (size_t n = 0; n < lib.index.presets.size(); ++n)
        if (lib.index.presets[n].key == key) return int(n);
    return -1;
}

std::vector<std::string> tagNames(const PresetLibrary& lib, int n) {
    std::vector<std::string> names;
    for (uint16_t t : lib.index.presets[size_t(n)].meta.tags) names.push_back(lib.index.tags[t]);
    return names;
}

bool waitForFileIn(const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(path))
        if (std::chrono::steady_clock::now() > until) return false;
        else std::this_thread::sleep_for(std::chrono::microseconds(200));
    return true;
}

std::string fieldOf(const PresetLibrary& lib, int n, const std::string& key) {
    const auto& fields = lib.index.presets[size_t(n)].meta.fields;
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

// The id of a process that has ended and been reaped; -1 when none could
// be started.
pid_t endedProcessId() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return pid;
}

// Each edit of the other program, and one of this program's own that it had
// not written yet, after this program's next write: in its index and in
// the file as a third program reads it.
TEST_F(LibraryTest, AnotherProgramsEditsSurviveThisOnesNextWriteKeyByKey) {
    for (const char* name : {"Lead1", "Lead2", "Lead3", "Old"}) put("Pads/" + std::string(name) + ".orvanepreset", "x");
    configureInstrument(library);
    library.index.setField(preset("Pads", "Old"), "favorite", "1");
    ASSERT_TRUE(library.writeMeta());
    // Not written yet: it must win over what the other program puts in the same field.
    library.index.setField(preset("Pads", "Lead3"), "author", "Ann");

    LibraryPeer other({"fav " + keyOf("Pads", "Lead1"), "tag " + keyOf("Pads", "Lead2") + " Warm",
                       "field " + keyOf("Pads", "Lead2") + " author Bo", "field " + keyOf("Pads", "Lead3") + " author Cy",
                       "fav " + keyOf("Pads", "Lead3"), "rename " + keyOf("Pads", "Old") + " New"},
                      root);
    ASSERT_EQ(other.finish(), 0);
    EXPECT_EQ(other.output(), std::vector<std::string>(6, "ok"));

    std::string err;
    ASSERT_GE(library.saveInstance(bank("User"), -1, "Mine", false, err), 0) << err;
    struct Check {
        const char* what;
        std::string key;
        bool favourite;
        std::vector<std::string> tags;
        std::string author;
    };
    const Check checks[] = {
        {"a favourite", keyOf("Pads", "Lead1"), true, {}, ""},
        {"a new tag and an author", keyOf("Pads", "Lead2"), false, {"Warm"}, "Bo"},
        {"this program's field over theirs, their favourite beside it", keyOf("Pads", "Lead3"), true, {}, "Ann"},
        {"the favourite of a renamed preset", keyOf("Pads", "New"), true, {}, ""},
    };
    PresetLibrary third;
    configureInstrument(third);
    for (const PresetLibrary* lib : {&library, &third}) {
        SCOPED_TRACE(lib == &library ? "this program" : "a program started afterwards");
        EXPECT_LT(presetWithKey(*lib, keyOf("Pads", "Old")), 0);
        EXPECT_GE(presetWithKey(*lib, "Mine.orvanepreset"), 0);
        for (const Check& c : checks) {
            SCOPED_TRACE(c.what);
            const int n = presetWithKey(*lib, c.key);
            ASSERT_GE(n, 0);
            EXPECT_EQ(lib->isFavorite(n), c.favourite);
            EXPECT_EQ(tagNames(*lib, n), c.tags);
            EXPECT_EQ(fieldOf(*lib, n, "author"), c.author);
        }
    }
}

// The test thread plays the UI thread: the watcher's deliveries wait here.
class MainQueue {
public:
    MainQueue() {
        current = this;
        zr::setMainThreadPoster(&post);
    }
    ~MainQueue() {
        zr::setMainThreadPoster(nullptr);
        current = nullptr;
    }
    // Runs deliveries as they come until `done` holds (false after 20 s).
    template <class Done> bool runUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (!runFor(until)) return false;
        }
        return true;
    }
    // Runs deliveries until none has come for a while.
    void settle() {
        while (runFor(std::chrono::steady_clock::now() + std::chrono::milliseconds(400))) {
        }
    }

private:
    static void post(zr::MainThreadTask task) {
        std::lock_guard<std::mutex> guard(current->lock_);
        current->tasks_.push_back(std::move(task));
        current->posted_.notify_one();
    }
    bool runFor(std::chrono::steady_clock::time_point until) {
        std::deque<zr::MainThreadTask> ready;
        {
            std::unique_lock<std::mutex> guard(lock_);
            if (!posted_.wait_until(guard, until, [&] { return !tasks_.empty(); })) return false;
            ready.swap(tasks_);
        }
        for (auto& task : ready) task();
        return true;
    }

    static inline MainQueue* current = nullptr;
    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<zr::MainThreadTask> tasks_;
};

TEST_F(LibraryTest, AnotherProgramsNewPresetsAndMetadataShowWhenItWritesThem) {
    for (const char* name : {"Lead1", "Lead2"}) put("Pads/" + std::string(name) + ".orvanepreset", "x");
    MainQueue queue;
    zr::FileSystemWatcher watcher;
    configureInstrument(library);
    int outside = 0;
    library.onDiskChanged = [&] { ++outside; };
    library.watch(&watcher);

    LibraryPeer other({"save Pads Fresh", "fav " + keyOf("Pads", "Lead1")}, root);
    ASSERT_EQ(other.finish(), 0);
    EXPECT_EQ(other.output(), (std::vector<std::string>{"saved " + keyOf("Pads", "Fresh"), "ok"}));
    EXPECT_TRUE(queue.runUntil([&] {
        const int lead = preset("Pads", "Lead1");
        return preset("Pads", "Fresh") >= 0 && lead >= 0 && library.isFavorite(lead);
    })) << "the other program's preset and favourite never showed";
    EXPECT_GE(outside, 1);
    EXPECT_EQ(changes, 0);

    // This program's own edits are no news from outside.
    queue.settle();
    const int before = outside;
    std::string err;
    ASSERT_GE(library.saveInstance(bank("Pads"), -1, "Own", false, err), 0) << err;
    library.index.setTag(preset("Pads", "Lead2"), 5, true);
    ASSERT_TRUE(library.writeMeta());
    ASSERT_TRUE(library.rename(preset("Pads", "Own"), "Own 2", err, nullptr)) << err;
    queue.settle();
    EXPECT_EQ(outside, before);
    library.watch(nullptr);
}

// Two programs save one new name at the same moment, round after round:
// one saves, the other is told that the name is taken, and the file is
// the first one's, whole.
TEST_F(LibraryTest, OfTwoProgramsSavingOneNewNameAtOnceTheSecondIsToldItIsTaken) {
    constexpr int kRounds = 12;
    const std::string sync = root + "/sync";
    fs::create_directories(sync);
    auto script = [&](int who) {
        std::vector<std::string> lines;
        for (int r = 0; r < kRounds; ++r) {
            lines.push_back("ready p" + std::to_string(who) + "-" + std::to_string(r));
            lines.push_back("wait go-" + std::to_string(r));
            lines.push_back("save User Race " + std::to_string(r));
        }
        return lines;
    };
    LibraryPeer first(script(0), root, sync), second(script(1), root, sync);
    for (int r = 0; r < kRounds; ++r) {
        for (int who = 0; who < 2; ++who) {
            const std::string ready = sync + "/p" + std::to_string(who) + "-" + std::to_string(r);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!fs::exists(ready) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::ofstream(sync + "/go-" + std::to_string(r)).close();
    }
    ASSERT_EQ(first.finish(), 0);
    ASSERT_EQ(second.finish(), 0);
    const std::vector<std::string> a = first.output(), b = second.output();
    ASSERT_EQ(a.size(), size_t(3 * kRounds));
    ASSERT_EQ(b.size(), size_t(3 * kRounds));
    for (int r = 0; r < kRounds; ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        const std::string saved = "saved Race " + std::to_string(r) + ".orvanepreset";
        const std::string& x = a[size_t(3 * r + 2)];
        const std::string& y = b[size_t(3 * r + 2)];
        EXPECT_TRUE((x == saved && y == "refused occupied") || (y == saved && x == "refused occupied"))
            << x << " / " << y;
        std::vector<unsigned char> blob;
        ASSERT_TRUE(loadBlobFile(folder + "/Race " + std::to_string(r) + ".orvanepreset", blob));
        EXPECT_TRUE(loadState(*instance, blob.data(), blob.size()));
    }
}

// Files a save of an earlier run left when it was stopped are removed at
// the first scan, also one under this process's id that no save holds (an
// earlier process of that id); those of an earlier version's save whose
// program is alive, and the user's own files of like names, stay.
TEST_F(LibraryTest, LeftoversOfSavesOfAnEarlierRunGoAtTheFirstScan) {
    const pid_t gone = endedProcessId();
    ASSERT_GT(gone, 0);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%x", unsigned(gone));
    char ownHex[32];
    std::snprintf(ownHex, sizeof ownHex, "%x", unsigned(::getpid()));
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
    struct Case {
        std::string rel;
        bool stays;
    };
    const Case cases[] = {
        {"..library." + std::string(hex) + "-0-1f3a-0.part", false},
        {"Pads/.Warm.orvanepreset." + std::string(hex) + "-2-ab-1.part", false},
        {"Pads/Warm.orvanepreset." + dead + "-3.saving", false},
        {".library." + dead + "-0.saving", false},
        {"Pads/Soft/.Dim.orvanepreset." + std::string(hex) + "-0-5-0.part", false},
        {"Pads/Warm.orvanepreset." + alive + "-0.saving", true},
        {"Pads/.Warm.orvanepreset." + std::string(ownHex) + "-0-5-0.part", false},
        {"Pads/notes.saving", true},
        {"Pads/.Warm.part", true},
        {"Pads/Warm.orvanepreset", true},
    };
    for (const Case& c : cases) put(c.rel, "bytes");
    configureInstrument(library);
    for (const Case& c : cases) EXPECT_EQ(exists(c.rel), c.stays) << c.rel;
}

// Metadata left under a name whose file is gone, as a delete by another
// program or a rename killed between its metadata and its file's move
// leaves it, goes to no new file of that name: one saved here or by
// another program, copied in or imported starts with only what it brings.
TEST_F(LibraryTest, ANewFileUnderANameLeftWithMetadataStartsWithNone) {
    const std::string stray = "tags=Bass\nfavorite=1\nauthor=Ann\ncomment=the old sound\n";
    struct Way {
        const char* what;
        bool fileWas;  // the name had a file, deleted by another program
        bool seen;     // this program rescanned after that
    };
    const Way ways[] = {{"deleted by another program, not seen here", true, false},
                        {"deleted by another program, seen here", true, true},
                        {"a rename killed before its file moved", false, false}};
    struct Maker {
        const char* what;
        std::string bank;
        std::function<bool(PresetLibrary&, std::string&)> make;
    };
    const std::string bankFile = root + "/Imp.orvanebank";
    const Maker makers[] = {
        {"saved here", "Pads",
         [&](PresetLibrary& lib, std::string& err) {
             return lib.saveInstance(lib.index.bankAt("Pads"), -1, "New", false, err) >= 0;
         }},
        {"saved by another program", "Pads",
         [&](PresetLibrary&, std::string& err) {
             LibraryPeer other({"save Pads New"}, root);
             const bool done = other.finish() == 0;
             err = done && !other.output().empty() ? other.output()[0] : "the other program failed";
             return err == "saved " + keyOf("Pads", "New");
         }},
        {"copied in", "Pads",
         [&](PresetLibrary& lib, std::string& err) {
             const int from = presetWithKey(lib, keyOf("Src", "New"));
             return from >= 0 && lib.copyPlaced({from}, nullptr, lib.index.bankAt("Pads"), -1, false, false, err).size() == 1;
         }},
        {"imported", "Imp",
         [&](PresetLibrary& lib, std::string& err) { return lib.importBankFile(bankFile, err) >= 0; }},
    };
    {
        std::vector<uint8_t> file;
        appendBankHeader(file, {"", "Imp", 1});
        const std::string blob = presetBytes(2);
        BankFileEntry entry;
        entry.name = "New";
        entry.chunk.assign(blob.begin(), blob.end());
        appendBankEntry(file, entry);
        std::ofstream(bankFile, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    for (const Way& way : ways) {
        for (const Maker& maker : makers) {
            SCOPED_TRACE(std::string(way.what) + ", the new file " + maker.what);
            for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
            const std::string key = keyOf(maker.bank, "New");
            put("Pads/Old.orvanepreset", presetBytes(1));
            put("Src/New.orvanepreset", presetBytes(3));
            if (way.fileWas) put(key, presetBytes(4));
            const std::string old = way.fileWas ? "" : "[" + keyOf("Pads", "Old") + "]\n" + stray;
            put(".library", metaText(old + "[" + key + "]\n" + stray));
            PresetLibrary lib;
            configureInstrument(lib);
            // A bank's only preset goes with its folder, which an import would otherwise number.
            if (way.fileWas) fs::remove_all(folder + "/" + (maker.bank == "Imp" ? maker.bank : key));
            if (way.seen) lib.takeInDiskChanges();
            std::string err;
            ASSERT_TRUE(maker.make(lib, err)) << err;
            ASSERT_TRUE(exists(key));
            PresetLibrary after;
            configureInstrument(after);
            for (const PresetLibrary* seen : {&lib, &after}) {
                SCOPED_TRACE(seen == &lib ? "this program" : "a program started afterwards");
                // The other program's save shows here at the next look.
                if (seen == &lib && std::string(maker.what) == "saved by another program") continue;
                const int n = presetWithKey(*seen, key);
                ASSERT_GE(n, 0);
                EXPECT_FALSE(seen->isFavorite(n));
                EXPECT_EQ(tagNames(*seen, n), std::vector<std::string>{});
                EXPECT_EQ(fieldOf(*seen, n, "author"), "");
                EXPECT_EQ(fieldOf(*seen, n, "comment"), "");
            }
            if (!way.fileWas) {
                const int o = presetWithKey(after, keyOf("Pads", "Old"));
                ASSERT_GE(o, 0);
                EXPECT_TRUE(after.isFavorite(o)) << "the preset the rename was of keeps its metadata";
            }
        }
    }
}

// What this program renamed: a tag, a favourite or a field the other
// program put on the old name before it saw the rename goes to the new
// name, whichever of the two wrote first; and a tag each added to one
// preset without seeing the other's write stays with both.
TEST_F(LibraryTest, EditsOfTwoProgramsThatDidNotSeeEachOthersWriteAllStay) {
    for (const char* name : {"Old", "Both", "Gone"}) put("Pads/" + std::string(name) + ".orvanepreset", presetBytes(1));
    // Old has metadata already, so the rename writes a copy of it under the new name first.
    const std::string initial = metaText("[" + keyOf("Pads", "Both") + "]\ntags=Pad,FX\n[" + keyOf("Pads", "Gone") +
                                         "]\ntags=Pad\n[" + keyOf("Pads", "Old") + "]\ncomment=first\n");
    put(".library", initial);
    const std::string sync = root + "/sync";
    fs::create_directories(sync);
    struct Order {
        const char* what;
        bool renameFirst;
    };
    for (const Order order : {Order{"the rename written first", true}, Order{"the other's edits written first", false}}) {
        SCOPED_TRACE(order.what);
        fs::remove_all(sync);
        fs::create_directories(sync);
        PresetLibrary lib;
        configureInstrument(lib);
        // The other program reads the folder now and writes only when told.
        LibraryPeer other({"ready read", "wait go", "fav " + keyOf("Pads", "Old"), "tag " + keyOf("Pads", "Old") + " Warm",
                           "field " + keyOf("Pads", "Old") + " author Bo", "tag " + keyOf("Pads", "Both") + " Keys",
                           "untag " + keyOf("Pads", "Gone") + " Pad"},
                          root, sync);
        ASSERT_TRUE(waitForFileIn(sync + "/read"));
        std::string err;
        auto renameHere = [&] {
            lib.index.setTag(presetWithKey(lib, keyOf("Pads", "Both")), lib.index.tagId("Bass", true), true);
            lib.index.setTag(presetWithKey(lib, keyOf("Pads", "Gone")), lib.index.tagId("Lead", true), true);
            ASSERT_TRUE(lib.rename(presetWithKey(lib, keyOf("Pads", "Old")), "New", err, nullptr)) << err;
        };
        if (order.renameFirst) renameHere();
        std::ofstream(sync + "/go").close();
        ASSERT_EQ(other.finish(), 0);
        EXPECT_EQ(other.output(), (std::vector<std::string>{"ok", "ok", "ok", "ok", "ok", "ok", "ok"}));
        if (!order.renameFirst) renameHere();
        ASSERT_TRUE(lib.writeMeta());
        PresetLibrary after;
        configureInstrument(after);
        for (const PresetLibrary* seen : {&lib, &after}) {
            SCOPED_TRACE(seen == &lib ? "this program" : "a program started afterwards");
            const int n = presetWithKey(*seen, keyOf("Pads", "New"));
            ASSERT_GE(n, 0);
            EXPECT_TRUE(seen->isFavorite(n));
            EXPECT_EQ(tagNames(*seen, n), std::vector<std::string>{"Warm"});
            EXPECT_EQ(fieldOf(*seen, n, "author"), "Bo");
            EXPECT_EQ(fieldOf(*seen, n, "comment"), "first");
            std::vector<std::string> both = tagNames(*seen, presetWithKey(*seen, keyOf("Pads", "Both")));
            std::sort(both.begin(), both.end());
            EXPECT_EQ(both, (std::vector<std::string>{"Bass", "FX", "Keys", "Pad"}));
            EXPECT_EQ(tagNames(*seen, presetWithKey(*seen, keyOf("Pads", "Gone"))), std::vector<std::string>{"Lead"});
        }
        EXPECT_EQ(read(".library").find("[" + keyOf("Pads", "Old") + "]"), std::string::npos) << read(".library");
        // Back for the next order.
        ASSERT_TRUE(lib.rename(presetWithKey(lib, keyOf("Pads", "New")), "Old", err, nullptr)) << err;
        put(".library", initial);
    }
}

// A name this program renamed a preset away from is free for another
// program's new preset: what that program gives its new file stays its
// own and does not follow the rename.
TEST_F(LibraryTest, AnotherProgramsNewPresetUnderARenamedPresetsOldNameKeepsItsOwnMetadata) {
    put("Pads/Old.orvanepreset", presetBytes(1));
    configureInstrument(library);
    std::string err;
    ASSERT_TRUE(library.rename(preset("Pads", "Old"), "New", err, nullptr)) << err;
    LibraryPeer other({"save Pads Old", "fav " + keyOf("Pads", "Old")}, root);
    ASSERT_EQ(other.finish(), 0);
    EXPECT_EQ(other.output(), (std::vector<std::string>{"saved " + keyOf("Pads", "Old"), "ok"}));
    library.index.setField(preset("Pads", "New"), "author", "Ann");
    ASSERT_TRUE(library.writeMeta());
    library.takeInDiskChanges();
    PresetLibrary after;
    configureInstrument(after);
    for (const PresetLibrary* seen : {&library, &after}) {
        SCOPED_TRACE(seen == &library ? "this program" : "a program started afterwards");
        const int fresh = presetWithKey(*seen, keyOf("Pads", "Old")), renamed = presetWithKey(*seen, keyOf("Pads", "New"));
        ASSERT_GE(fresh, 0);
        ASSERT_GE(renamed, 0);
        EXPECT_TRUE(seen->isFavorite(fresh));
        EXPECT_FALSE(seen->isFavorite(renamed));
        EXPECT_EQ(fieldOf(*seen, renamed, "author"), "Ann");
    }
}

// A preset that another program moved into a bank it made after this
// program's scan shows where it was until the next scan; a tag, a rename
// or a delete of it there goes to its file where it is now.
TEST_F(LibraryTest, EditsOfAPresetTheOtherProgramMovedIntoABankMadeSinceGoWhereItIs) {
    put("Pads/Warm.orvanepreset", presetBytes(1));
    put("Pads/Cold.orvanepreset", presetBytes(2));
    configureInstrument(library);
    PresetLibrary other;
    configureInstrument(other);
    auto moveAway = [&](const std::string& name, const std::string& into) {
        std::string err;
        const int made = other.newBank(-1, into, err);
        ASSERT_GE(made, 0) << err;
        ASSERT_EQ(other.copyPlaced({presetNamed(other, name)}, nullptr, made, -1, true, false, err).size(), 1u) << err;
    };
    moveAway("Warm", "Night");
    const int warm = preset("Pads", "Warm");
    library.index.setTag(warm, library.index.tagId("Bass", true), true);
    ASSERT_TRUE(library.writeMeta());
    EXPECT_EQ(library.index.presets[size_t(warm)].path, folder + "/Night/Warm.orvanepreset");
    std::string err;
    ASSERT_TRUE(library.rename(warm, "Deep", err, nullptr)) << err;
    EXPECT_EQ(listing("Night"), std::vector<std::string>{"Deep.orvanepreset"});
    EXPECT_EQ(listing("Pads"), std::vector<std::string>{"Cold.orvanepreset"});

    moveAway("Cold", "Dawn");
    std::string refused;
    EXPECT_EQ(library.remove({preset("Pads", "Cold")}, &refused), 1) << refused;
    EXPECT_TRUE(listing("Dawn").empty());
    PresetLibrary after;
    configureInstrument(after);
    const int deep = presetWithKey(after, keyOf("Night", "Deep"));
    ASSERT_GE(deep, 0);
    EXPECT_EQ(tagNames(after, deep), std::vector<std::string>{"Bass"});
}

// A factory program's own author restated by the other program's file (a
// hand edit, or a version with other factory metadata) is no change of
// this program's: when the other program then writes another author, this
// program's next write keeps it.
TEST_F(LibraryTest, AValueTheOtherProgramRestatesIsNoChangeOfThisOnes) {
    auto ownAuthor = [](PresetLibrary& lib) {
        lib.factoryMeta = [](int32_t program, std::vector<std::string>&, std::map<std::string, std::string>& fields) {
            if (program == 0) fields["author"] = "Ann";
        };
    };
    ownAuthor(library);
    configureInstrument(library);
    ASSERT_FALSE(library.index.presets.empty());
    const PresetRec& first = library.index.presets[0];
    ASSERT_EQ(first.program, 0);
    const std::string key = first.key;
    put(".library", metaText("[" + key + "]\nauthor=Ann\n"));
    library.rescan();
    // Longer, so that its stamp differs however close the writes come.
    put(".library", metaText("[" + key + "]\nauthor=Bob\ncomment=new\n"));
    library.index.setTag(0, library.index.tagId("Bass", true), true);
    ASSERT_TRUE(library.writeMeta());
    EXPECT_EQ(fieldOf(library, 0, "author"), "Bob");
    PresetLibrary after;
    ownAuthor(after);
    configureInstrument(after);
    EXPECT_EQ(fieldOf(after, 0, "author"), "Bob") << read(".library");
}

// A save running in another program keeps its file, whatever process id
// the file's name gives (one this program cannot see, as from another PID
// namespace); once that program ended, the next first scan removes it.
TEST_F(LibraryTest, ASaveRunningInAnotherProgramKeepsItsFileAtTheFirstScan) {
    const pid_t gone = endedProcessId();
    ASSERT_GT(gone, 0);
    char name[96];
    std::snprintf(name, sizeof name, ".Warm.orvanepreset.%x-0-77-0.part", unsigned(gone));
    const std::string rel = std::string("Pads/") + name;
    put("Pads/Warm.orvanepreset", presetBytes(1));
    const std::string sync = root + "/sync";
    fs::create_directories(sync);
    {
        LibraryPeer saving({"hold " + rel, "ready held", "wait done"}, root, sync);
        ASSERT_TRUE(saving.waitForOutput(2)) << "the other program did not start";
        ASSERT_EQ(saving.output()[0], "ok");
        PresetLibrary lib;
        configureInstrument(lib);
        EXPECT_TRUE(exists(rel)) << "a running save's file was removed";
        std::ofstream(sync + "/done").close();
        ASSERT_EQ(saving.finish(), 0);
    }
    PresetLibrary next;
    configureInstrument(next);
    EXPECT_FALSE(exists(rel)) << "a dead save's file stayed";
}

// Waits (bounded) until the process is stopped by a signal.
bool waitUntilStopped(pid_t pid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T') return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// The preset folder on a FUSE file system (bindfs over a folder of the
// test's own), which cannot make nameless files, as a network share or a
// stick's driver may not: saves there fall back on named ones. Unmounted
// when it goes; ok() is false where bindfs or FUSE is missing.
class FuseFolder {
public:
    FuseFolder(const std::string& backing, const std::string& at) : at_(at) {
        fs::create_directories(backing);
        const std::string command = "bindfs --no-allow-other '" + backing + "' '" + at + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
    }
    ~FuseFolder() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    FuseFolder(const FuseFolder&) = delete;
    FuseFolder& operator=(const FuseFolder&) = delete;
    bool ok() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

// Whether the folder's file system makes nameless (O_TMPFILE) files.
bool makesNamelessFiles(const std::string& folder) {
    const int nameless = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (nameless >= 0) ::close(nameless);
    return nameless >= 0;
}

// Without nameless files, a save's own file is never seen unlocked under a
// name that another program's first scan removes: a scan in a second
// process, round after round while this one saves, takes none of them, and
// every save goes through.
TEST_F(LibraryTest, WithoutNamelessFilesNoSavesFileIsTakenByAnotherProgramsScan) {
    FuseFolder fuse(root + "/backing", folder);
    if (!fuse.ok()) GTEST_SKIP() << "bindfs could not mount a FUSE folder";
    ASSERT_FALSE(makesNamelessFiles(folder)) << "this file system makes nameless files";
    put("Pads/Warm.orvanepreset", presetBytes(1));
    const std::string stop = root + "/stop";
    // Several other programs starting over and over, each first scan
    // clearing what it takes for dead saves' files.
    std::vector<pid_t> scanners;
    for (int k = 0; k < 4; ++k) {
        const pid_t scanner = ::fork();
        if (scanner == 0) {
            int scans = 0;
            while (!fs::exists(stop) && scans < 100000) {
                PresetLibrary lib;
                std::string err;
                if (!configureAsInstrument(lib, instance.get(), err)) ::_exit(2);
                lib.rescan();
                ++scans;
            }
            ::_exit(scans > 0 ? 0 : 3);
        }
        ASSERT_GT(scanner, 0);
        scanners.push_back(scanner);
    }
    // And one that looks as closely as it can: told by the folder under
    // the FUSE mount the moment a save's file gets its scratch name, it
    // stops the saving process there and tries to lock the file while it
    // still has that name, as a scan would before removing it.
    const std::string counts = root + "/watched";
    const pid_t saver = ::getpid();
    const int events = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(::inotify_add_watch(events, (root + "/backing/Pads").c_str(), IN_CREATE | IN_MOVED_TO), 0);
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        long seen = 0, unlocked = 0;
        alignas(inotify_event) char buffer[8192];
        while (!fs::exists(stop)) {
            pollfd ready{events, POLLIN, 0};
            if (::poll(&ready, 1, 100) != 1) continue;
            const ssize_t n = ::read(events, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                long pid = 0;
                if (event->len == 0 || !zr::isScratchFileName(event->name, pid)) continue;
                ::kill(saver, SIGSTOP);
                const bool stopped = waitUntilStopped(saver);
                const std::string path = folder + "/Pads/" + event->name;
                const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (stopped && fd >= 0) {
                    ++seen;
                    struct stat opened {}, named {};
                    if (::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                        ::lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino)
                        ++unlocked;
                }
                if (fd >= 0) ::close(fd);
                ::kill(saver, SIGCONT);
            }
        }
        std::ofstream(counts) << seen << " " << unlocked;
        ::_exit(0);
    }
    ::close(events);
    ASSERT_GT(watcher, 0);
    scanners.push_back(watcher);
    const std::string bytes = presetBytes(2);
    int failures = 0;
    std::string first;
    for (int save = 0; save < 400; ++save) {
        const zr::ReplaceFileResult saved = zr::saveUserFile(folder + "/Pads/Warm.orvanepreset", bytes);
        if (saved) continue;
        if (failures++ == 0) first = saved.reason();
    }
    std::ofstream(stop).close();
    for (const pid_t scanner : scanners) {
        int status = -1;
        ASSERT_EQ(::waitpid(scanner, &status, 0), scanner);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    long seen = 0, unlocked = -1;
    std::ifstream(counts) >> seen >> unlocked;
    EXPECT_EQ(unlocked, 0) << "of " << seen << " save files seen";
    EXPECT_GT(seen, 100) << "too few save files seen to tell";
    EXPECT_EQ(failures, 0) << "the first: " << first;
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), bytes);
}

// The name of the file an event's descriptor holds.
std::string nameOfOpened(int fd) {
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::error_code error;
    return fs::read_symlink(link, error).filename().string();
}

// Lets the open of an event go on, and closes the event's descriptor.
void letThrough(int group, int fd) {
    const fanotify_response answer{fd, FAN_ALLOW};
    (void)!::write(group, &answer, sizeof answer);
    ::close(fd);
}

// Lets through each open of the events read from the group, from whichever
// process.
void allowAll(int group, const char* events, ssize_t n) {
    for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const fanotify_event_metadata*>(events + at);
        at += ssize_t(event->event_len);
        if (event->fd >= 0) letThrough(group, event->fd);
    }
}

// Another program's first scan of the folder, in a process of its own,
// while the opens in the folder (its own among them) are let through;
// whether it went through.
bool scanWhileLettingOpensThrough(int group, PluginInstance* instance) {
    int done[2];
    if (::pipe2(done, O_CLOEXEC) != 0) return false;
    const pid_t scan = ::fork();
    if (scan == 0) {
        PresetLibrary lib;
        std::string err;
        const bool configured = configureAsInstrument(lib, instance, err);
        if (configured) lib.rescan();
        const char ok = configured ? 'y' : 'n';
        (void)!::write(done[1], &ok, 1);
        ::_exit(0);
    }
    ::close(done[1]);
    char ok = 'n';
    alignas(fanotify_event_metadata) char events[4096];
    while (scan > 0) {
        pollfd ready[2] = {{group, POLLIN, 0}, {done[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) continue;
        if (ready[1].revents != 0) {
            (void)!::read(done[0], &ok, 1);
            break;
        }
        allowAll(group, events, ::read(group, events, sizeof events));
    }
    ::close(done[0]);
    if (scan > 0) ::waitpid(scan, nullptr, 0);
    return ok == 'y';
}

// Without nameless files, a save's file that another program's look holds
// locked the moment it is made (a first scan testing whether a writer
// still holds it) is not the one the save goes on with: the next scan,
// while the save is still to give it its name, takes nothing, and the save
// goes through. The other program's look comes before the saver's own
// lock, held there by the open's permission event; its scan comes when the
// saver next opens the folder itself, to keep the note of a rename that
// must not replace, and the saver waits for it there.
TEST_F(LibraryTest, WithoutNamelessFilesASavesFileLookedAtAsItIsMadeIsNotTakenByTheNextScan) {
    FuseFolder fuse(root + "/backing", folder);
    if (!fuse.ok()) GTEST_SKIP() << "bindfs could not mount a FUSE folder";
    ASSERT_FALSE(makesNamelessFiles(folder)) << "this file system makes nameless files";
    put("Pads/Warm.orvanepreset", presetBytes(1));
    const int group = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (group < 0) GTEST_SKIP() << "no fanotify permission events: " << std::strerror(errno);
    ASSERT_EQ(::fanotify_mark(group, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD | FAN_ONDIR, AT_FDCWD,
                              (folder + "/Pads").c_str()),
              0)
        << std::strerror(errno);
    int quit[2];
    ASSERT_EQ(::pipe2(quit, O_CLOEXEC), 0);
    const pid_t saver = ::getpid();
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(quit[1]);
        int look = -1;
        bool looked = false, scanned = false, scanOk = false;
        alignas(fanotify_event_metadata) char events[4096];
        for (;;) {
            pollfd ready[2] = {{group, POLLIN, 0}, {quit[0], POLLIN, 0}};
            if (::poll(ready, 2, -1) < 0) continue;
            if (ready[1].revents != 0) break;
            const ssize_t n = ::read(group, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const fanotify_event_metadata*>(events + at);
                at += ssize_t(event->event_len);
                if (event->fd < 0) continue;
                const std::string name = nameOfOpened(event->fd);
                long pid = 0;
                struct stat opened {};
                const bool folderItself = ::fstat(event->fd, &opened) == 0 && S_ISDIR(opened.st_mode);
                if (event->pid == saver && !looked && zr::isPendingScratchName(name, pid) &&
                    ::flock(event->fd, LOCK_SH | LOCK_NB) == 0) {
                    look = ::fcntl(event->fd, F_DUPFD_CLOEXEC, 0);
                    looked = true;
                } else if (event->pid == saver && looked && !scanned && folderItself) {
                    ::close(look);
                    scanOk = scanWhileLettingOpensThrough(group, instance.get());
                    scanned = true;
                }
                letThrough(group, event->fd);
            }
        }
        ::_exit(!looked ? 2 : !scanned ? 3 : !scanOk ? 4 : 0);
    }
    // The group lives in the other program alone: should it end, the opens
    // it has not answered are let through.
    ::close(group);
    ::close(quit[0]);
    ASSERT_GT(other, 0);
    const std::string bytes = presetBytes(2);
    const zr::ReplaceFileResult saved =
        zr::saveUserFile(folder + "/Pads/Cold.orvanepreset", bytes, zr::SaveMode::NewName);
    ::close(quit[1]);
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NE(WEXITSTATUS(status), 2) << "the other program never looked at the save's file as it was made";
    ASSERT_NE(WEXITSTATUS(status), 3) << "the saver opened nothing in the folder after its file was made";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other program's scan failed";
    EXPECT_TRUE(saved) << saved.reason();
    EXPECT_EQ(read("Pads/Cold.orvanepreset"), bytes);
    for (const std::string& name : listing("Pads")) {
        long pid = 0;
        EXPECT_FALSE(zr::isLeftoverSaveName(name, pid)) << name << " stayed";
    }
}

// A write of the metadata file on a slow disk (its bytes take longer to
// reach the disk than another program waits for the folder's lock) keeps
// no other program from writing meanwhile, and takes in what it wrote.
// And a write that another program's lock refused is owed and made once
// the lock is free, not dropped.
TEST_F(LibraryTest, NoEditIsLostToAWriteOnASlowDiskOrToAHeldLock) {
    for (const char* name : {"Lead1", "Lead2", "Lead3"}) put("Pads/" + std::string(name) + ".orvanepreset", "x");
    configureInstrument(library);
    const std::string sync = root + "/sync";
    fs::create_directories(sync);
    {
        SCOPED_TRACE("a slow disk");
        LibraryPeer other({"wait go", "fav " + keyOf("Pads", "Lead1")}, root, sync);
        bool slowed = false;
        fs->fails = [&](Op op, std::string_view path) {
            if (op == Op::Write && !slowed && path.find(".library") != std::string_view::npos) {
                slowed = true;
                std::ofstream(sync + "/go").close();
                // Longer than a write waits for the lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(3300));
            }
            return false;
        };
        library.index.setTag(preset("Pads", "Lead2"), library.index.tagId("Warm", true), true);
        EXPECT_TRUE(library.writeMeta());
        fs->fails = nullptr;
        ASSERT_EQ(other.finish(), 0);
        EXPECT_EQ(other.output(), (std::vector<std::string>{"ok", "ok"})) << "the other program could not write";
    }
    {
        SCOPED_TRACE("a held lock");
        fs::remove(sync + "/go");
        LibraryPeer other({"lockfolder", "wait go", "unlockfolder"}, root, sync);
        ASSERT_TRUE(other.waitForOutput(1));
        library.index.setField(preset("Pads", "Lead3"), "author", "Ann");
        std::string why;
        EXPECT_FALSE(library.writeMeta(&why));
        EXPECT_EQ(why, "another program keeps the preset folder locked");
        EXPECT_TRUE(library.metaWriteOwed());
        EXPECT_FALSE(library.retryMetaWrite()) << "written while the lock was held";
        std::ofstream(sync + "/go").close();
        ASSERT_EQ(other.finish(), 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!library.retryMetaWrite() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(library.metaWriteOwed());
    }
    PresetLibrary after;
    configureInstrument(after);
    EXPECT_TRUE(after.isFavorite(presetWithKey(after, keyOf("Pads", "Lead1"))));
    EXPECT_EQ(tagNames(after, presetWithKey(after, keyOf("Pads", "Lead2"))), std::vector<std::string>{"Warm"});
    EXPECT_EQ(fieldOf(after, presetWithKey(after, keyOf("Pads", "Lead3")), "author"), "Ann");
}

// The metadata file's new text goes where a save of it would: through a
// link to the file it names, with that file's permission bits.
TEST_F(LibraryTest, TheMetadataFileIsWrittenThroughItsLinkWithItsMode) {
    put("Pads/Warm.orvanepreset", "x");
    const std::string elsewhere = root + "/kept/library.txt";
    fs::create_directories(root + "/kept");
    std::ofstream(elsewhere) << metaText("");
    fs::permissions(elsewhere, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(elsewhere, folder + "/.library");
    configureInstrument(library);
    library.index.setField(preset("Pads", "Warm"), "favorite", "1");
    ASSERT_TRUE(library.writeMeta());
    EXPECT_TRUE(fs::is_symlink(folder + "/.library"));
    EXPECT_NE(read(".library").find("favorite=1"), std::string::npos);
    EXPECT_EQ(fs::status(elsewhere).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    for (const auto& entry : fs::directory_iterator(root + "/kept")) EXPECT_EQ(entry.path().string(), elsewhere);
}

// Another member of the shared preset folder forges notes beside the
// musician's entries (links of the musician's own presets, holding note
// text that would have a preset unlinked, the private bank moved into the
// other member's folder and an empty bank removed): the musician's program
// at its start lists every preset where it was, says nothing of a rename,
// and moves or removes nothing, in a sticky preset folder and in one that
// is not.
TEST_F(LibraryTest, NotesAnotherMemberForgedMoveAndRemoveNothingOfTheMusiciansAtItsStart) {
    if (!zr::test::canBecomeOtherUsers()) GTEST_SKIP() << "needs root, for two users";
    constexpr PeerUser kMusician{zr::test::kMusician, zr::test::kSharedGroup};
    for (fs::path at = fs::path(folder).parent_path(); at.string().size() >= root.size(); at = at.parent_path())
        ASSERT_EQ(::chmod(at.c_str(), 0755), 0) << at;
    const std::string sync = root + "/sync";
    fs::create_directories(sync);
    ASSERT_EQ(::chmod(sync.c_str(), 0777), 0);
    for (const mode_t mode : {mode_t(03775), mode_t(02775)}) {
        SCOPED_TRACE(mode == 03775 ? "sticky" : "not sticky");
        fs::remove_all(folder);
        ASSERT_TRUE(zr::test::fillSharedPresetFolder(folder, mode));
        ASSERT_EQ(zr::test::plantForgedNotes(folder), "planted");
        const auto before = zr::test::SharedFolders::treeOf(folder);
        LibraryPeer musician({"presets", "cutmoves"}, root, sync, &kMusician);
        ASSERT_EQ(musician.finish(), 0);
        EXPECT_EQ(musician.output(),
                  (std::vector<std::string>{"Loose.orvanepreset, Pads/Cold.orvanepreset, Pads/Junk.orvanepreset, "
                                            "Pads/Warm.orvanepreset, Private/One.orvanepreset, "
                                            "Private/Two.orvanepreset, Spare.orvanepreset",
                                            "none"}));
        auto after = zr::test::SharedFolders::treeOf(folder);
        // The metadata file and its lock, which the program may make.
        std::erase_if(after, [&](const auto& entry) { return entry.first.starts_with(folder + "/.library"); });
        EXPECT_EQ(after, before);
    }
}

// A shared preset folder on FUSE: another member renames the musician's
// preset, which the kernel refuses them a hard link to, so a stand-in
// claims the new name; their program is killed right after. The musician's
// next start says so and leaves it; the member's next start takes the
// stand-in away. Nothing is lost: the preset keeps its name, its bytes and
// its tag, and no stand-in or note stays.
TEST_F(LibraryTest, AStandInLeftByAnotherMembersKilledRenameGoesAtTheirNextStart) {
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    {
        std::ifstream in("/proc/sys/fs/protected_hardlinks");
        int on = 0;
        if (!(in >> on) || on != 1) GTEST_SKIP() << "fs.protected_hardlinks is off: the kernel allows the link";
    }
    zr::test::ScratchFileSystem fuse(zr::test::FileSystemKind::Fuse, folder, root + "/fuse", true);
    if (!fuse.ok()) GTEST_SKIP() << fuse.why();
    constexpr PeerUser kMusician{zr::test::kMusician, zr::test::kSharedGroup};
    constexpr PeerUser kMember{zr::test::kOtherUser, zr::test::kSharedGroup};
    for (fs::path at = folder; at.string().size() >= root.size(); at = at.parent_path())
        ASSERT_EQ(::chmod(at.c_str(), 0755), 0) << at;
    const std::string sync = root + "/sync";
    fs::create_directories(sync);
    ASSERT_EQ(::chmod(sync.c_str(), 0777), 0);
    put("Pads/Warm.orvanepreset", presetBytes(1));
    for (const std::string& rel : {std::string(), std::string("/Pads"), std::string("/Pads/Warm.orvanepreset")}) {
        const std::string path = folder + rel;
        ASSERT_EQ(::chown(path.c_str(), kMusician.uid, kMusician.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), rel.ends_with(".orvanepreset") ? 0644 : 02775), 0);
    }
    const std::string bytes = read("Pads/Warm.orvanepreset");
    LibraryPeer tagger({"tag Pads/Warm Bass", "write"}, root, sync, &kMusician);
    ASSERT_EQ(tagger.finish(), 0);
    {
        LibraryPeer member({"stopat claimed 1", "rename Pads/Warm Cold"}, root, sync, &kMember);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(sync + "/stopped") && member.output().size() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(fs::exists(sync + "/stopped")) << "the rename took no stand-in";
        member.kill();
        member.finish();
    }
    struct stat standIn {};
    ASSERT_EQ(::lstat((folder + "/Pads/Cold.orvanepreset").c_str(), &standIn), 0);
    EXPECT_EQ(standIn.st_size, 0);

    LibraryPeer musician({"cutmoves"}, root, sync, &kMusician);
    ASSERT_EQ(musician.finish(), 0);
    ASSERT_EQ(musician.output().size(), 1u);
    EXPECT_NE(musician.output()[0].find("Pads/Warm.orvanepreset to Pads/Cold.orvanepreset was cut short in another "
                                        "user's program"),
              std::string::npos)
        << musician.output()[0];
    EXPECT_TRUE(exists("Pads/Cold.orvanepreset")) << "the musician's program took another user's stand-in";

    LibraryPeer member({"cutmoves"}, root, sync, &kMember);
    ASSERT_EQ(member.finish(), 0);
    EXPECT_EQ(member.output(), (std::vector<std::string>{"renaming Pads/Warm.orvanepreset to "
                                                         "Pads/Cold.orvanepreset was cut short: "
                                                         "Pads/Warm.orvanepreset keeps its name"}));
    EXPECT_EQ(listing("Pads"), (std::vector<std::string>{"Warm.orvanepreset"}));
    EXPECT_EQ(read("Pads/Warm.orvanepreset"), bytes);
    PresetLibrary next;
    configureInstrument(next);
    const int warm = presetNamed(next, "Warm");
    ASSERT_GE(warm, 0);
    const int bass = next.index.tagId("Bass", false);
    const auto& tags = next.index.presets[size_t(warm)].meta.tags;
    EXPECT_NE(std::find(tags.begin(), tags.end(), uint16_t(bass)), tags.end());
}

// A preset folder on a disk of its own, for kills in the middle of edits.
class KilledEditTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (HasFatalFailure()) return;
        disk = std::make_unique<zr::test::ScratchMount>(folder, "256m");
        if (!disk->ok()) GTEST_SKIP() << "no tmpfs could be mounted";
    }
    void TearDown() override {
        disk.reset();
        LibraryTest::TearDown();
    }

    // Runs the edit in another program and kills it after a random part of
    // the time it takes, round after round (at most `budget`); `check`
    // answers how many presets lost their metadata in that round.
    void killRounds(const std::function<void()>& prepare, const std::vector<std::string>& edit,
                    const std::function<int()>& check, int rounds, std::chrono::seconds budget) {
        prepare();
        std::vector<std::string> script = {"started"};
        script.insert(script.end(), edit.begin(), edit.end());
        double editSeconds = 0;
        {
            LibraryPeer whole(script, root);
            ASSERT_TRUE(whole.waitForOutput(1));
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(whole.finish(), 0);
            editSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ASSERT_EQ(check(), 0) << "an edit that ran to its end lost metadata";
        }
        std::mt19937 random(12345);
        const auto until = std::chrono::steady_clock::now() + budget;
        int lost = 0, ran = 0;
        for (; ran < rounds && std::chrono::steady_clock::now() < until; ++ran) {
            prepare();
            LibraryPeer killed(script, root);
            ASSERT_TRUE(killed.waitForOutput(1));
            const double wait = std::uniform_real_distribution<double>(0, editSeconds)(random);
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            killed.kill();
            killed.finish();
            const int roundLost = check();
            if (roundLost > 0) ++lost;
            EXPECT_EQ(roundLost, 0) << "round " << ran << ", killed after " << wait * 1000 << " ms of "
                                    << editSeconds * 1000;
            // Nothing of a killed save is left once the next program has looked.
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                long pid = 0;
                EXPECT_FALSE(zr::isLeftoverSaveName(entry.path().filename().string(), pid)) << entry.path();
            }
        }
        EXPECT_EQ(lost, 0) << "of " << ran << " rounds";
        EXPECT_GE(ran, 5);
    }

    // A program started after the kill, as the user's next start.
    std::unique_ptr<PresetLibrary> restart() {
        auto lib = std::make_unique<PresetLibrary>();
        configureInstrument(*lib);
        return lib;
    }
    void clearFolder() {
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    }

    std::unique_ptr<zr::test::ScratchMount> disk;
};

TEST_F(KilledEditTest, AKillDuringABankRenameLosesNoFavourite) {
    constexpr int kPresets = 2000;
    auto prepare = [&] {
        clearFolder();
        for (int k = 0; k < kPresets; ++k) put("Big/Preset " + std::to_string(k) + ".orvanepreset", "x");
        PresetLibrary lib;
        configureInstrument(lib);
        for (int n : lib.index.banks[size_t(lib.index.bankAt("Big"))].presets) lib.index.setField(n, "favorite", "1");
        ASSERT_TRUE(lib.writeMeta());
    };
    auto check = [&] {
        const auto lib = restart();
        int lost = 0, found = 0;
        for (size_t n = 0; n < lib->index.presets.size(); ++n) {
            if (!lib->index.presets[n].isFile()) continue;
            ++found;
            lost += lib->isFavorite(int(n)) ? 0 : 1;
        }
        EXPECT_EQ(found, kPresets);
        return lost;
    };
    killRounds(prepare, {"renamebank Big Bigger"}, check, 10, std::chrono::seconds(6));
}

// A rename killed anywhere, also after its metadata went under the new
// name and before its file moved: the preset keeps its metadata under
// whichever name it has, and a new preset saved under the name it did not
// reach starts with none of it.
TEST_F(KilledEditTest, AKillDuringARenameHandsItsMetadataToNoNewPreset) {
    auto prepare = [&] {
        clearFolder();
        for (int k = 0; k < 200; ++k) put("Pads/Other " + std::to_string(k) + ".orvanepreset", "x");
        put("Pads/Old.orvanepreset", presetBytes(1));
        PresetLibrary lib;
        configureInstrument(lib);
        const int n = presetWithKey(lib, keyOf("Pads", "Old"));
        ASSERT_GE(n, 0);
        lib.index.setField(n, "favorite", "1");
        lib.index.setField(n, "author", "Ann");
        ASSERT_TRUE(lib.writeMeta());
    };
    auto check = [&] {
        const auto lib = restart();
        const int old = presetWithKey(*lib, keyOf("Pads", "Old")), renamed = presetWithKey(*lib, keyOf("Pads", "New"));
        const int kept = renamed >= 0 ? renamed : old;
        int lost = kept >= 0 && lib->isFavorite(kept) && fieldOf(*lib, kept, "author") == "Ann" ? 0 : 1;
        if (renamed < 0) {
            std::string err;
            const int made = lib->saveInstance(lib->index.bankAt("Pads"), -1, "New", false, err);
            EXPECT_GE(made, 0) << err;
            if (made >= 0) {
                EXPECT_FALSE(lib->isFavorite(made)) << "the new preset took the killed rename's metadata";
                EXPECT_EQ(fieldOf(*lib, made, "author"), "");
            }
        }
        return lost;
    };
    killRounds(prepare, {"rename " + keyOf("Pads", "Old") + " New"}, check, 10, std::chrono::seconds(6));
}

TEST_F(KilledEditTest, AKillDuringAnImportLosesNoImportedPresetsMetadata) {
    constexpr int kEntries = 400;
    std::vector<uint8_t> file;
    appendBankHeader(file, {"", "Imported", kEntries});
    const std::string blob = presetBytes(5);
    for (int k = 0; k < kEntries; ++k) {
        BankFileEntry entry;
        entry.name = "Preset " + std::to_string(k);
        entry.meta = metaText("tags=Pad\n[p]\ntags=Pad\nfavorite=1\n");
        entry.chunk.assign(blob.begin(), blob.end());
        appendBankEntry(file, entry);
    }
    const std::string bankFile = root + "/Imported.orvanebank";
    std::ofstream(bankFile, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    auto check = [&] {
        const auto lib = restart();
        int lost = 0;
        for (size_t n = 0; n < lib->index.presets.size(); ++n) {
            const PresetRec& p = lib->index.presets[n];
            if (!p.isFile()) continue;
            lost += lib->isFavorite(int(n)) && tagNames(*lib, int(n)) == std::vector<std::string>{"Pad"} ? 0 : 1;
        }
        return lost;
    };
    killRounds([&] { clearFolder(); }, {"import " + bankFile}, check, 10, std::chrono::seconds(6));
}

} // namespace
} // namespace zra::test
