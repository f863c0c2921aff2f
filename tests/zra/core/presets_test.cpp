/*
 * Checks how presets reach an instance, how the editor's state and size are handled, and how
 * preset files are saved, read, listed and deleted. A preset loaded from the UI queues edit events
 * for the host, while one applied by the host queues none. The file tests use the UserFolders
 * fixture, which points XDG_DATA_HOME at a temporary folder and registers a file system, since the
 * file functions need one and not every test makes an instance first. Several tests save with one
 * instance and load into another, or plant old content first, so that a load or save that did
 * nothing would be noticed.
 */
#include "support/saved_file_checks.h"
#include "support/scratch_mount.h"
#include "test_plugin.h"
#include "zr/file/file_path.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/data_folders.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_vfs.h"
#include "zra/core/state_blob.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace zra::test {
namespace {

TEST(Presets, IsInitName) {
    struct Case {
        const char* name;
        bool init;
    };
    // The whole name has to match and only the case of the letters is free, so a trailing space or
    // a longer word fails. Empty and null names are valid arguments and give false.
    const Case cases[] = {{"init", true}, {"INIT", true},   {"Init", true},
                          {"inIT", true}, {"init ", false}, {"Initial", false},
                          {"ini", false}, {"", false},      {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        EXPECT_EQ(isInitName(c.name), c.init);
    }
}

TEST(Presets, LoadPresetFromUiTellsTheHostAndTheProcessor) {
    TestPlugin plugin;
    static const uint8_t extra[] = {4, 5};
    plugin.presets[1].extra = extra;
    plugin.presets[1].extraSize = 2;
    plugin.params[2].flags |= ParamDef::kNotSaved;
    auto instance = plugin.makeInstance(false);
    // Bit n of the mask locks parameter n, so 1u << 3 locks parameter 3 alone.
    plugin.probe(*instance)->lockedMask = 1u << 3;
    ASSERT_TRUE(instance->loadPreset(1));
    EXPECT_FLOAT_EQ(instance->params.plainValue(0), 0.2f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(1), 0.2f);
    EXPECT_FLOAT_EQ(instance->params.plainValue(2), 0.5f); // not saved, not set by presets
    EXPECT_FLOAT_EQ(instance->params.plainValue(3), 0.5f); // locked by the processor
    EXPECT_EQ(instance->presetRow, 1);
    EXPECT_EQ(instance->patchLoadCount, 1);
    ProbeProcessor& probe = *plugin.probe(*instance);
    EXPECT_EQ(probe.patchLoadedCount, 1);
    EXPECT_EQ(probe.loadedExtra, (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(probe.loadedVersion, 3u);
    EditEvent e;
    int edits = 0;
    while (instance->popEdit(e))
        edits += 1;
    // One event for each parameter the preset changed, 0 and 1. Parameter 2 is not saved and
    // parameter 3 is locked, so the host hears nothing about them.
    EXPECT_EQ(edits, 2);

    // The test plugin has rows 0 to 3, so 4 is the first index past the end.
    EXPECT_FALSE(instance->loadPreset(4)); // no such row: nothing changes
    EXPECT_EQ(instance->presetRow, 1);
    EXPECT_EQ(instance->patchLoadCount, 1);
}

TEST(Presets, HostPresetLeavesTheParameterTheUserHolds) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    // The gesture is never ended, so the user still holds parameter 1 when the host's preset
    // arrives.
    instance->beginGestureFromUi(1);
    instance->setParamFromUi(1, 0.9f);
    // Empties the queue of the events made by the gesture and the edit, so that an event found at
    // the end could come only from the preset.
    while (true) {
        EditEvent e;
        if (!instance->popEdit(e)) break;
    }
    ASSERT_TRUE(instance->loadPresetFromHost(3));
    EXPECT_FLOAT_EQ(instance->params.plainValue(0), 0.4f);
    // Row 3 would set this to 0.4 as it did parameter 0, but the held parameter keeps the user's
    // 0.9.
    EXPECT_FLOAT_EQ(instance->params.plainValue(1), 0.9f);
    EditEvent e;
    EXPECT_FALSE(instance->popEdit(e)); // host-side application sends nothing back
}

TEST(Presets, EditorStateSlot) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    const unsigned char bytes[] = {1, 2, 3};
    // Storing the state leaves the load counter alone; only loadEditorState, used below for a
    // state that comes from outside, raises it.
    instance->setEditorState(bytes, 3);
    EXPECT_EQ(instance->editorStateLoads.load(), 0);
    instance->loadEditorState(bytes + 1, 2);
    EXPECT_EQ(instance->editorStateLoads.load(), 1);
    std::vector<unsigned char> out;
    instance->editorState(out);
    EXPECT_EQ(out, (std::vector<unsigned char>{2, 3}));
}

TEST(Presets, EditorSizeConstraints) {
    struct Case {
        const char* name;
        // The parts of the editor's width and height that do not follow the aspect ratio. They are
        // taken off before the ratio is applied and added back after it.
        int fixedW, fixedH;
        float aspect, scale;
        int width, height;
        int expectedW, expectedH;
    };
    // With an aspect ratio the width decides and the height passed in is ignored. The limits are
    // 900 to 4000 wide and 289 to 1284 high, so at aspect 2 the width can reach only 1284 * 2 =
    // 2568. With fixed parts of 100 and 50, a width of 1100 gives (1100 - 100) / 2 + 50 = 550. At
    // scale 2 limits and fixed parts double: (1800 - 200) / 2 + 100 = 900. In the last case 289 *
    // 3.5 = 1011.5 becomes 1012.
    const Case cases[] = {
        {"aspect 2 below the minimum", 0, 0, 2.0f, 1.0f, 500, 500, 900, 450},
        {"aspect 2 above the maximum", 0, 0, 2.0f, 1.0f, 9000, 10, 2568, 1284},
        {"aspect with fixed parts", 100, 50, 2.0f, 1.0f, 1100, 1, 1100, 550},
        {"no aspect: clamped per side", 0, 0, 0.0f, 1.0f, 500, 5000, 900, 1284},
        {"no aspect: inside the limits untouched", 0, 0, 0.0f, 1.0f, 1000, 400, 1000, 400},
        {"scaled limits", 0, 0, 0.0f, 2.0f, 1000, 400, 1800, 578},
        {"scale 0 counts as 1", 0, 0, 0.0f, 0.0f, 10, 10, 900, 289},
        {"fixed parts scale with the limits", 100, 50, 2.0f, 2.0f, 1000, 1, 1800, 900},
        {"width implied by the minimum height rounds half away", 0, 0, 3.5f, 1.0f, 500, 1, 1012, 289},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlugin plugin;
        plugin.descriptor.editorMinWidth = 900;
        plugin.descriptor.editorMinHeight = 289;
        plugin.descriptor.editorMaxWidth = 4000;
        plugin.descriptor.editorMaxHeight = 1284;
        auto instance = plugin.makeInstance(false);
        instance->editorFixedWidth = c.fixedW;
        instance->editorFixedHeight = c.fixedH;
        instance->editorAspect = c.aspect;
        int w = c.width, h = c.height;
        instance->applyEditorSizeConstraints(w, h, c.scale);
        EXPECT_EQ(w, c.expectedW);
        EXPECT_EQ(h, c.expectedH);
    }
}

// A temporary folder used as XDG_DATA_HOME for the test's lifetime.
class UserFolders : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and root is copied from it afterwards.
        char pattern[] = "/tmp/orvane-presets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        hadOld = old != nullptr;
        // The text is copied because the pointer from getenv may no longer be valid after the
        // setenv below.
        if (hadOld) oldValue = old;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        // The file functions work through the virtual file system, which an
        // instance's init would otherwise set up.
        ensureFallbackFileSystem();
    }
    void TearDown() override {
        if (hadOld) {
            setenv("XDG_DATA_HOME", oldValue.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(root);
    }
    std::string root;
    // Tells a variable that was unset from one that was set but empty, so that TearDown puts back
    // exactly what was there.
    bool hadOld = false;
    std::string oldValue;
};

TEST_F(UserFolders, DataFoldersFollowXdg) {
    EXPECT_EQ(std::string(pluginDataDir("Orvane").view()), root + "/data/Orvane");
    EXPECT_EQ(std::string(pluginPresetDir("Orvane").view()), root + "/data/Orvane/presets");
    const std::string music(pluginRecordingDir("Orvane").view());
    // The fixture does not control where recordings go, so only the last 7 characters, the length
    // of "/Orvane", are compared.
    EXPECT_EQ(music.substr(music.size() - 7), "/Orvane");
}

TEST_F(UserFolders, UserPresetRoundTripsThroughThePresetFolder) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    instance->setParamFromHost(0, 0.125f);
    instance->setCcForParam(1, 3);
    const std::string folder(pluginPresetDir("Probe").view());
    const std::string path = folder + "/Warm pad.orvanepreset";
    // Nothing has created the preset folder yet, so the save has to make the missing folders
    // itself.
    ASSERT_TRUE(savePatchFile(*instance, path));
    flushUserData();
    EXPECT_TRUE(std::filesystem::exists(path));

    // A second instance still has its defaults, so the values checked here can come only from the
    // file.
    auto other = plugin.makeInstance(false);
    ASSERT_TRUE(loadPatchFile(*other, path));
    EXPECT_EQ(other->params.plainValue(0), 0.125f);
    EXPECT_EQ(other->ccForParam(1), 3);

    std::vector<unsigned char> blob;
    ASSERT_TRUE(loadBlobFile(path, blob));
    // The file holds the bare state blob, with nothing added before or after it.
    EXPECT_EQ(blob.size(), stateSize(*instance));
    EXPECT_TRUE(deletePatchFile(path));
    EXPECT_FALSE(loadPatchFile(*other, path));
    EXPECT_FALSE(loadBlobFile(path, blob));
    // A failed load empties the vector, so the content of the earlier successful read cannot be
    // mistaken for a new result.
    EXPECT_TRUE(blob.empty());
}

TEST_F(UserFolders, BadPresetFilesAreRefused) {
    const std::string folder = root + "/bad";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/empty.orvanepreset").close();
    std::ofstream(folder + "/junk.orvanepreset") << "not a state blob at all";
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    instance->setParamFromHost(0, 0.75f);
    // Starts with one byte so that the check below shows the vector was cleared and not just left
    // alone.
    std::vector<unsigned char> blob = {1};
    EXPECT_FALSE(loadBlobFile(folder + "/empty.orvanepreset", blob));
    EXPECT_TRUE(blob.empty());
    EXPECT_FALSE(loadPatchFile(*instance, folder + "/junk.orvanepreset"));
    EXPECT_EQ(instance->params.plainValue(0), 0.75f);
    // Null data with a size and real data with size 0 are both refused.
    EXPECT_FALSE(saveBlobFile(folder + "/x", nullptr, 4));
    EXPECT_FALSE(saveBlobFile(folder + "/x", "abc", 0));
}

// A save that fails part way leaves the preset it would replace whole and
// nothing beside it: on a real disk that fills up (a tmpfs of 64 KiB), and
// where a limit on file sizes cuts the write short.
TEST_F(UserFolders, AFailedSaveLeavesThePresetItWouldReplaceWhole) {
    zr::test::ScratchMount disk;
    // Mounting needs rights that the machine running the tests may not grant, so the test is
    // skipped there and does not fail.
    if (!disk.ok()) GTEST_SKIP() << "no tmpfs could be mounted";
    const std::string path = disk / "Keep.orvanepreset";
    // The two contents differ in both length and letter, so a file that mixes old and new bytes
    // cannot pass for either.
    const std::string original(200, 'k');
    const std::string replacement(3000, 'r');
    auto contentOf = [](const std::string& file) {
        std::vector<unsigned char> blob;
        return loadBlobFile(file, blob) ? std::string(blob.begin(), blob.end()) : std::string();
    };
    struct Case {
        const char* fault;
        std::function<bool()> failedSave;
    };
    const Case cases[] = {
        {"the disk is full",
         [&] {
             // The filler is as large as the whole disk, so no room is left for the 3000 new
             // bytes.
             std::ofstream(disk / "filler", std::ios::binary) << std::string(64 * 1024, 'f');
             const bool refused = !saveBlobFile(path, replacement.data(), replacement.size());
             // Has to go before the folder is counted below, where a single entry is expected.
             std::filesystem::remove(disk / "filler");
             return refused;
         }},
        {"the write is cut short",
         [&] {
             // The limit of 1000 bytes lies inside the 3000 to be written, so the write starts and
             // then fails. The inner function returns 0 when the save was refused.
             return zr::test::runWithFileSizeLimit(1000, [&] {
                        return saveBlobFile(path, replacement.data(), replacement.size()) ? 1 : 0;
                    }) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(saveBlobFile(path, original.data(), original.size()));
        EXPECT_TRUE(c.failedSave());
        EXPECT_EQ(contentOf(path), original);
        // Nothing else is left behind in the folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()), {}), 1);
        // Once the fault is gone the same save must succeed, so the failure may not leave anything
        // behind that blocks the next attempt.
        ASSERT_TRUE(saveBlobFile(path, replacement.data(), replacement.size()));
        EXPECT_EQ(contentOf(path), replacement);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()), {}), 1);
    }
}

// Preset files and other whole files are saved over the user's file as it
// is: a link stays a link, a private file stays private, and a file planted
// at a name a save once wrote through first is left alone.
TEST_F(UserFolders, WholeFileSavesKeepTheUsersFile) {
    TestPlugin plugin;
    auto instance = plugin.makeInstance(false);
    // Builds the 64 names from ".saving" number 0 to 63 for this process, such as
    // "look.zrlook.<pid>-0.saving", for the helper that checks they are left alone.
    auto oldScratchNames = [](const std::string& name) {
        std::vector<std::string> names;
        for (int n = 0; n < 64; ++n)
            names.push_back(name + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".saving");
        return names;
    };
    zr::test::expectSaveKeepsTheUsersFile({"Warm.orvanepreset", "old preset",
                                           [&](const std::string& path) { return savePatchFile(*instance, path); },
                                           oldScratchNames("Warm.orvanepreset")});
    const std::string bytes = "new bytes";
    zr::test::expectSaveKeepsTheUsersFile(
        {"look.zrlook", "old look",
         [&](const std::string& path) { return saveBlobFile(path, bytes.data(), bytes.size()); },
         oldScratchNames("look.zrlook")});
}

TEST_F(UserFolders, ListingFindsPresetsSortedAndKeepsEarlierEntries) {
    const std::string folder = root + "/list";
    // A folder whose name contains the extension but does not end in it, which must not be listed.
    std::filesystem::create_directories(folder + "/sub.orvanepreset.d");
    for (const char* name :
         {"b.orvanepreset", "a.orvanepreset", "a.txt", "ab.orvanepreset", "c.ORVANEPRESET"})
        std::ofstream(folder + "/" + name) << "x";
    std::vector<qk::ImmutableString> out;
    // The new paths start with a slash, which sorts before the letter k. A sort over the whole
    // vector would move this entry to the end, so finding it first shows that just the added part
    // is sorted.
    out.push_back(qk::ImmutableString("keep"));
    // The count covers the files added and not the entry already there. The extension is matched
    // by case, so c.ORVANEPRESET is left out along with a.txt.
    EXPECT_EQ(listPatchFiles(folder, ".orvanepreset", out), 3u);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].view(), "keep");
    EXPECT_EQ(std::string(out[1].view()), folder + "/a.orvanepreset");
    EXPECT_EQ(std::string(out[2].view()), folder + "/ab.orvanepreset");
    EXPECT_EQ(std::string(out[3].view()), folder + "/b.orvanepreset");
    // A missing folder counts as an empty one.
    EXPECT_EQ(listPatchFiles(root + "/missing", ".orvanepreset", out), 0u);
}

} // namespace
} // namespace zra::test
