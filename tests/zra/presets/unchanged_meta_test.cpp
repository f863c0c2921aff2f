// The metadata file is left alone when it already holds what a write would
// put there: a save over a preset makes no new file and no syncs for it.
// Another program's write in the meantime stays, and any write that has
// something to change, to put back or to set aside is still made.
#include "library_fixture.h"
#include "library_peer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace zra::test {
namespace {

namespace fs = std::filesystem;
using Op = zr::test::FaultyFileSystem::Op;

class UnchangedMetaTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        for (const char* name : {"Lead1", "Lead2", "Lead3", "Warm"})
            put(keyOf(name), presetBytes(1));
        // Metadata as this program writes it, so that the first scan's
        // reading of it already matches what a write would put there.
        PresetLibrary first;
        configureInstrument(first);
        first.index.setField(presetWithKey(first, keyOf("Lead1")), "favorite", "1");
        first.index.setTag(presetWithKey(first, keyOf("Warm")), first.index.tagId("Pad", true), true);
        first.index.setField(presetWithKey(first, keyOf("Warm")), "author", "Ann");
        ASSERT_TRUE(first.writeMeta());
        sync = root + "/sync";
        fs::create_directories(sync);
    }

    // What tells a file replaced or rewritten from one left as it was.
    struct FileSeen {
        bool exists = false;
        ino_t inode = 0;
        int64_t modified = 0;
        int64_t changed = 0;
        bool operator==(const FileSeen&) const = default;
    };

    static FileSeen seenAt(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return {};
        return {true, st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    }

    static std::string keyOf(const std::string& name) { return "Pads/" + name + ".orvanepreset"; }

    static int presetWithKey(const PresetLibrary& lib, const std::string& key) {
        for (size_t n = 0; n < lib.index.presets.size(); ++n)
            if (lib.index.presets[n].key == key) return int(n);
        return -1;
    }

    static bool hasTag(const PresetLibrary& lib, const std::string& key, const std::string& tag) {
        const int n = presetWithKey(lib, key);
        if (n < 0) return false;
        for (uint16_t t : lib.index.presets[size_t(n)].meta.tags)
            if (lib.index.tags[t] == tag) return true;
        return false;
    }

    std::string metaFile() const { return folder + "/.library"; }

    // The save dialog's REPLACE over a preset of the bank: the metadata
    // does not change.
    void saveOver(PresetLibrary& lib, const std::string& name) {
        int pads = -1;
        for (size_t b = 0; b < lib.index.banks.size(); ++b)
            if (lib.index.banks[b].path == "Pads") pads = int(b);
        ASSERT_GE(pads, 0);
        std::string err;
        ASSERT_GE(lib.saveInstance(pads, -1, name, true, err), 0) << err;
    }

    std::string sync;
};

// After each way of coming to hold what the file holds, a save over a preset
// (then a plain write) leaves the file itself as it was: same inode, same
// times, same bytes.
TEST_F(UnchangedMetaTest, ASaveThatChangesNoMetadataLeavesTheFileAsItIs) {
    struct Case {
        const char* what;
        std::function<void(PresetLibrary&)> before;
    };
    const Case cases[] = {
        {"the file as the first scan read it", [](PresetLibrary&) {}},
        {"after this program's own write",
         [](PresetLibrary& lib) {
             lib.index.setField(presetWithKey(lib, keyOf("Lead2")), "comment", "bright");
             ASSERT_TRUE(lib.writeMeta());
         }},
        {"after an edit taken back",
         [](PresetLibrary& lib) {
             const int lead3 = presetWithKey(lib, keyOf("Lead3"));
             lib.index.setField(lead3, "favorite", "1");
             lib.index.setField(lead3, "favorite", "");
         }},
        {"after a rescan", [](PresetLibrary& lib) { lib.rescan(); }},
        {"after another program's write, taken in",
         [this](PresetLibrary& lib) {
             LibraryPeer other({"tag " + keyOf("Lead2") + " Keys"}, root, sync);
             ASSERT_EQ(other.finish(), 0);
             ASSERT_EQ(other.output(), std::vector<std::string>{"ok"});
             lib.takeInDiskChanges();
             ASSERT_TRUE(hasTag(lib, keyOf("Lead2"), "Keys"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresetLibrary lib;
        configureInstrument(lib);
        c.before(lib);
        if (HasFatalFailure()) return;
        const FileSeen was = seenAt(metaFile());
        const std::string bytes = read(".library");
        ASSERT_TRUE(was.exists);
        ASSERT_EQ(bytes, lib.index.saveMeta()) << "the case does not hold what a write would put there";
        saveOver(lib, "Warm");
        EXPECT_EQ(seenAt(metaFile()), was) << "the metadata file was written again";
        EXPECT_TRUE(lib.writeMeta());
        EXPECT_EQ(seenAt(metaFile()), was);
        EXPECT_EQ(read(".library"), bytes);
        EXPECT_FALSE(lib.metaWriteOwed());
        EXPECT_EQ(listing(""), (std::vector<std::string>{".library", ".library.lock", "Pads"}))
            << "nothing staged";
    }
}

// The other program writes while this one saves over a preset (between the
// save's own read of the file and its metadata write): its edit stays in the
// file, which is its very file, and this program's next edit is written
// beside it.
TEST_F(UnchangedMetaTest, AnotherProgramsWriteDuringASaveThatChangesNoMetadataIsKept) {
    configureInstrument(library);
    LibraryPeer other({"wait go", "tag " + keyOf("Lead2") + " Keys", "fav " + keyOf("Lead3")}, root, sync);
    bool triggered = false;
    FileSeen theirs;
    fs->fails = [&](Op op, std::string_view path) {
        if (op == Op::Write && !triggered && path.find("Warm") != std::string_view::npos) {
            triggered = true;
            std::ofstream(sync + "/go").close();
            if (other.waitForOutput(3)) theirs = seenAt(metaFile());
        }
        return false;
    };
    saveOver(library, "Warm");
    fs->fails = nullptr;
    ASSERT_TRUE(triggered) << "the save wrote no preset file through the file system";
    ASSERT_EQ(other.finish(), 0);
    EXPECT_EQ(other.output(), (std::vector<std::string>{"ok", "ok", "ok"}));
    ASSERT_TRUE(theirs.exists);
    EXPECT_EQ(seenAt(metaFile()), theirs) << "the other program's file was replaced";
    EXPECT_TRUE(hasTag(library, keyOf("Lead2"), "Keys"));
    EXPECT_TRUE(library.isFavorite(presetWithKey(library, keyOf("Lead3"))));

    library.index.setField(presetWithKey(library, keyOf("Lead2")), "author", "Bo");
    ASSERT_TRUE(library.writeMeta());
    PresetLibrary after;
    configureInstrument(after);
    EXPECT_TRUE(hasTag(after, keyOf("Lead2"), "Keys"));
    EXPECT_TRUE(after.isFavorite(presetWithKey(after, keyOf("Lead3"))));
    EXPECT_TRUE(after.isFavorite(presetWithKey(after, keyOf("Lead1"))));
    EXPECT_TRUE(hasTag(after, keyOf("Warm"), "Pad"));
    EXPECT_EQ(after.index.presets[size_t(presetWithKey(after, keyOf("Lead2")))].meta.fields.at("author"),
              "Bo");
}

// Where the file does not hold what this program would write, a save over a
// preset writes it: an edit of this program's, a file another program
// deleted or put its own text in since the read, a write that failed or was
// refused for the lock before.
TEST_F(UnchangedMetaTest, ASaveWritesTheFileWhereItDoesNotHoldTheIndex) {
    struct Case {
        const char* what;
        std::function<void(PresetLibrary&)> before;
        const char* setAside; // what the file held, kept as .library.bak
    };
    const Case cases[] = {
        {"an edit of the metadata",
         [](PresetLibrary& lib) { lib.index.setField(presetWithKey(lib, keyOf("Lead2")), "favorite", "1"); },
         nullptr},
        {"the file deleted by another program", [this](PresetLibrary&) { fs::remove(metaFile()); }, nullptr},
        {"the file replaced by one this version does not read",
         [this](PresetLibrary&) { put(".library", "garbage\n"); }, "garbage\n"},
        {"an earlier write that failed",
         [this](PresetLibrary& lib) {
             lib.index.setField(presetWithKey(lib, keyOf("Lead2")), "author", "Bo");
             fs->fails = [](Op op, std::string_view path) {
                 return op == Op::Write && path.find(".library") != std::string_view::npos;
             };
             EXPECT_FALSE(lib.writeMeta());
             fs->fails = nullptr;
         },
         nullptr},
        {"an earlier write refused for the lock",
         [this](PresetLibrary& lib) {
             fs::remove(sync + "/go");
             LibraryPeer other({"lockfolder", "wait go", "unlockfolder"}, root, sync);
             ASSERT_TRUE(other.waitForOutput(1));
             lib.index.setField(presetWithKey(lib, keyOf("Lead2")), "author", "Cy");
             std::string why;
             EXPECT_FALSE(lib.writeMeta(&why));
             EXPECT_EQ(why, "another program keeps the preset folder locked");
             EXPECT_TRUE(lib.metaWriteOwed());
             std::ofstream(sync + "/go").close();
             ASSERT_EQ(other.finish(), 0);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* aside : {".library.bak", ".library.bak2"})
            fs::remove(folder + "/" + aside);
        // The file as the fixture wrote it, read by a new program.
        {
            PresetLibrary reset;
            configureInstrument(reset);
            reset.index.setField(presetWithKey(reset, keyOf("Lead2")), "favorite", "");
            reset.index.setField(presetWithKey(reset, keyOf("Lead2")), "author", "");
            ASSERT_TRUE(reset.writeMeta());
        }
        PresetLibrary lib;
        configureInstrument(lib);
        const FileSeen was = seenAt(metaFile());
        c.before(lib);
        if (HasFatalFailure()) return;
        saveOver(lib, "Warm");
        EXPECT_NE(seenAt(metaFile()), was) << "the metadata file was not written";
        EXPECT_EQ(read(".library"), lib.index.saveMeta());
        EXPECT_FALSE(lib.metaWriteOwed());
        EXPECT_EQ(exists(".library.bak"), c.setAside != nullptr);
        if (c.setAside != nullptr) {
            EXPECT_EQ(read(".library.bak"), c.setAside);
        }
        // What a program started afterwards reads: the fixture's metadata
        // with the case's edit.
        PresetLibrary after;
        configureInstrument(after);
        EXPECT_EQ(after.index.saveMeta(), lib.index.saveMeta());
        EXPECT_TRUE(after.isFavorite(presetWithKey(after, keyOf("Lead1"))));
    }
}

} // namespace
} // namespace zra::test
