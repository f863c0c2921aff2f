// A preset folder that two musicians share as a group (2775, no sticky
// bit): the other one swaps the metadata file or a preset for a link to
// the musician's private notes. The musician's next favourite click or
// save over that preset writes nothing anywhere and says why in the
// browser. Two real users: children of the test that run as two uids.
#include "shared_preset_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zra::test {
namespace {

namespace fs = std::filesystem;
using namespace zr::test;

class SharedPresetFolder : public SharedPresetFolderTest {
protected:
    void SetUp() override {
        SharedPresetFolderTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        choose("Pads");
        selectRows({0});
        ASSERT_EQ(manager.selectedPresets(), std::vector<int>{preset("Pads", "Warm")});
    }
};

TEST_F(SharedPresetFolder, AFavouriteClickNeverWritesThroughTheOtherUsersLink) {
    plantLink(".library");
    const std::string answer = runAsUser(kMusician, kSharedGroup, [&] {
        manager.toggleFavorite();
        return statusText();
    });
    EXPECT_EQ(answer,
              "1 marked favourite, but it could not be saved: it is a link that another user put there");
    expectNotesAndLinkKept(".library");
}

TEST_F(SharedPresetFolder, ASaveOverAPresetNeverWritesThroughTheOtherUsersLink) {
    plantLink("Pads/Warm.orvanepreset");
    const std::string path = folder + "/Pads/Warm.orvanepreset";
    const std::string answer = runAsUser(kMusician, kSharedGroup, [&] {
        std::string err;
        const int saved = library.saveInstance(bank("Pads"), -1, "Warm", true, err);
        return saved >= 0 ? std::string("saved") : err;
    });
    EXPECT_EQ(answer, "could not write " + path + ": it is a link that another user put there");
    expectNotesAndLinkKept("Pads/Warm.orvanepreset");
}

// Run as root, a metadata file that is a link to a device: the favourite
// stays in memory, the browser says why it was not saved, and the device
// node itself is still there.
TEST_F(SharedPresetFolder, AMetadataFileLinkedToADeviceLeavesTheDeviceAlone) {
    zr::test::ScratchMount disk("64k");
    ASSERT_TRUE(disk.ok());
    const std::string device = disk / "zero";
    const dev_t number = makedev(1, 5);
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, number), 0);
    fs::remove(folder + "/.library");
    fs::create_symlink(device, folder + "/.library");
    manager.toggleFavorite();
    EXPECT_EQ(statusText(), "1 marked favourite, but it could not be saved: it is a link to a device");
    EXPECT_TRUE(library.isFavorite(preset("Pads", "Warm")));
    struct stat node {};
    ASSERT_EQ(::lstat(device.c_str(), &node), 0);
    EXPECT_TRUE(S_ISCHR(node.st_mode));
    EXPECT_EQ(node.st_rdev, number);
    EXPECT_TRUE(fs::is_symlink(folder + "/.library"));
}

} // namespace
} // namespace zra::test
