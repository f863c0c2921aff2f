// Two programs over one preset folder, as two editors (or two plug-in
// instances) of one user: each is a process with a library of its own.
#include "library_fixture.h"
#include "library_peer.h"

#include "support/scratch_mount.h"
#include "zr/file/file_system_watcher.h"
#include "zr/runtime/main_thread_post.h"
#include "zra/core/patch_file.h"
#include "zra/core/state_blob.h"
#include "zra/presets/bank_file.h"

#include <chrono>
#include <condition_variable>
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

std::string fieldOf(const PresetLibrary& lib, int n, const std::string& key) {
    const auto& fields = lib.index.presets[size_t(n)].meta.fields;
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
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
// the first scan; those of a save that may still be running (its program
// is alive), and the user's own files of like names, stay.
TEST_F(LibraryTest, LeftoversOfSavesOfAnEarlierRunGoAtTheFirstScan) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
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
        {"Pads/.Warm.orvanepreset." + std::string(ownHex) + "-0-5-0.part", true},
        {"Pads/notes.saving", true},
        {"Pads/.Warm.part", true},
        {"Pads/Warm.orvanepreset", true},
    };
    for (const Case& c : cases) put(c.rel, "bytes");
    configureInstrument(library);
    for (const Case& c : cases) EXPECT_EQ(exists(c.rel), c.stays) << c.rel;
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
