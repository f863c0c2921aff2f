// The browser's edits on a preset folder that cannot take them: a disk that
// is full, and one mounted read-only. Each edit says that it could not be
// saved and why; the edits stay in memory and go into the next write.
#include "manager_fixture.h"

#include "support/scratch_mount.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

// The panel's folder moved onto a small disk of its own, files and all.
class ManagerOnASmallDisk : public PresetManagerTest {
protected:
    void SetUp() override {
        PresetManagerTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string kept = root + "/kept";
        fs::copy(folder, kept, fs::copy_options::recursive);
        disk = std::make_unique<zr::test::ScratchMount>(folder, "64k");
        if (!disk->ok()) GTEST_SKIP() << "no tmpfs could be mounted";
        fs::copy(kept, folder, fs::copy_options::recursive);
        choose("Pads");
        selectRows({0});
        ASSERT_EQ(manager.selectedPresets(), std::vector<int>{preset("Pads", "Warm")});
    }
    void TearDown() override {
        disk.reset();
        PresetManagerTest::TearDown();
    }
    // Fills what is left of the disk.
    void fill() {
        std::ofstream filler(folder + "/.filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int k = 0; k < 64 && filler.write(block.data(), std::streamsize(block.size())); ++k) {
        }
    }

    std::unique_ptr<zr::test::ScratchMount> disk;
};

TEST_F(ManagerOnASmallDisk, EveryEditSaysItCouldNotBeSavedAndTheNextWriteSavesIt) {
    struct Disk {
        const char* what;
        std::function<void()> refuse;
        std::function<void()> free;
        std::string reason;
    };
    const Disk disks[] = {
        {"a full disk", [this] { fill(); }, [this] { fs::remove(folder + "/.filler"); }, "No space left on device"},
        {"a read-only disk", [this] { ASSERT_TRUE(disk->makeReadOnly()); },
         [this] { ASSERT_TRUE(disk->makeWritable()); }, "Read-only file system"},
    };
    for (const Disk& d : disks) {
        SCOPED_TRACE(d.what);
        fs::remove(folder + "/.library");
        const std::string warm = "Pads/Warm.orvanepreset";
        d.refuse();
        struct Edit {
            const char* what;
            std::function<void(PresetManager&)> run;
            std::string status;
        };
        const std::string unsaved = ", but it could not be saved: " + d.reason;
        const Edit edits[] = {
            {"favourite", [](PresetManager& m) { m.toggleFavorite(); }, "1 marked favourite" + unsaved},
            {"tag", [](PresetManager& m) { m.toggleTag(5); }, "tagged 1 with Pad" + unsaved},
            {"new tag",
             [](PresetManager& m) {
                 m.searchField.setText(qk::ImmutableString("Glass"));
                 m.addTagFromSearch();
             },
             "tag Glass made" + unsaved},
            {"rename", [this](PresetManager& m) { m.renamePreset(preset("Pads", "Warm"), "Hot"); },
             "not renamed: could not rename: the metadata could not be saved: " + d.reason},
        };
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.what);
            selectRows({0});
            e.run(manager);
            EXPECT_EQ(statusText(), e.status);
            EXPECT_EQ(library.metaWriteFailure(), d.reason);
        }
        // Kept in memory all along.
        const int n = preset("Pads", "Warm");
        ASSERT_GE(n, 0) << "the refused rename kept the preset where it was";
        EXPECT_TRUE(library.isFavorite(n));
        EXPECT_EQ(library.index.presets[size_t(n)].meta.tags, std::vector<uint16_t>{5});
        EXPECT_TRUE(exists(warm));
        EXPECT_FALSE(exists("Pads/Hot.orvanepreset"));
        EXPECT_FALSE(exists(".library"));

        // The next edit that can be written saves the earlier ones with it.
        d.free();
        selectRows({0});
        manager.toggleTag(1);
        EXPECT_EQ(statusText(), "tagged 1 with Brass");
        EXPECT_EQ(library.metaWriteFailure(), "");
        const std::string meta = read(".library");
        EXPECT_NE(meta.find("[" + warm + "]\ntags=Pad,Brass\nfavorite=1\n"), std::string::npos) << meta;
        EXPECT_NE(meta.find(",Glass\n"), std::string::npos) << meta;
        // Back to the start for the next disk.
        manager.toggleTag(1);
        manager.toggleTag(5);
        manager.toggleFavorite();
    }
}

// An edit of files that went through says so when the metadata file could
// not be written after it: what waits in memory is named unsaved.
TEST_F(ManagerOnASmallDisk, AnEditOfFilesSaysWhenTheMetadataCouldNotBeSavedAfterIt) {
    fill();
    selectRows({0});
    manager.toggleFavorite();
    ASSERT_EQ(statusText(), "1 marked favourite, but it could not be saved: No space left on device");
    // A rename needs no room, and Loose has no metadata to carry.
    ASSERT_TRUE(manager.renamePreset(preset("User", "Loose"), "Tight"));
    EXPECT_EQ(statusText(), "renamed - the metadata could not be saved: No space left on device");
    EXPECT_TRUE(exists("Tight.orvanepreset"));
    fs::remove(folder + "/.filler");
    ASSERT_TRUE(library.writeMeta());
    EXPECT_NE(read(".library").find("[Pads/Warm.orvanepreset]\nfavorite=1\n"), std::string::npos);
}

} // namespace
} // namespace zra::test
