// Another user who may write to a folder inside a bank swaps one of its
// folders for a link to this user's private folder while the bank is
// deleted: nothing outside the bank may go.
#include "library_fixture.h"
#include "zr/file/file_tree_walk.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

class BankDeleteSwapConcurrent : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        privateDir = root + "/private";
        // Named as the bank's files, so that a delete through a link finds them.
        for (const char* name : {"Warm.orvanepreset", "Air.orvanepreset", "Dim.orvanepreset", "Deep/Dim.orvanepreset"}) {
            fs::create_directories(fs::path(privateDir + "/" + name).parent_path());
            std::ofstream(privateDir + "/" + name) << "own";
        }
        ASSERT_EQ(::chmod(privateDir.c_str(), 0700), 0);
        privateListing = listing(privateDir);
    }
    void TearDown() override {
        zr::setFileTreeStepHook({});
        LibraryTest::TearDown();
    }
    void putBank() {
        put("Pads/Warm.orvanepreset", "w");
        put("Pads/Soft/Air.orvanepreset", "a");
        put("Pads/Soft/Deep/Dim.orvanepreset", "d");
        configureInstrument(library);
    }
    static std::vector<std::string> listing(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(path))
            out.push_back(e.path().string() + (e.is_symlink() ? " (link)" : ""));
        std::sort(out.begin(), out.end());
        return out;
    }
    void expectPrivateUntouched() const {
        struct stat st {};
        ASSERT_EQ(::lstat(privateDir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(listing(privateDir), privateListing);
    }
    // The other user's swap: the folder moved aside, a link to the private
    // folder in its place; false when it is no real folder (any more).
    bool swapForLink(const std::string& rel) const {
        const std::string path = folder + "/" + rel;
        std::error_code error;
        if (fs::is_symlink(path) || !fs::is_directory(path)) return false;
        fs::rename(path, root + "/moved-" + std::to_string(++moves_), error);
        return !error && (fs::create_directory_symlink(privateDir, path, error), !error);
    }

    std::string privateDir;
    std::vector<std::string> privateListing;

private:
    mutable std::atomic<int> moves_{0};
};

// The swap comes at each step of the delete in turn, to the folder being
// walked or one not reached yet.
TEST_F(BankDeleteSwapConcurrent, ADeletedBankNeverTakesFilesThroughAFolderSwappedForALink) {
    int swaps = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE("swapped at step " + std::to_string(at));
        putBank();
        std::atomic<bool> reached{false}, swapped{false};
        auto steps = std::make_shared<int>(0);
        zr::setFileTreeStepHook([&, steps](zr::FileTreeStep, const zr::FilePath&) {
            if ((*steps)++ != at) return false;
            reached = true;
            for (const char* f : {"Pads/Soft/Deep", "Pads/Soft"})
                if (swapForLink(f)) {
                    swapped = true;
                    break;
                }
            return false;
        });
        std::string err;
        const bool ok = library.deleteBank(bank("Pads"), err);
        zr::setFileTreeStepHook({});
        expectPrivateUntouched();
        // A folder that became a link went as the link.
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/Pads"))) << err;
        EXPECT_TRUE(ok) << err;
        std::error_code ignored;
        fs::remove_all(folder + "/Pads", ignored);
        if (!reached) break;
        swaps += swapped ? 1 : 0;
    }
    EXPECT_GE(swaps, 4);
}

// A second writer with no hook at all, swapping the folders for links as
// fast as it can while the bank goes.
TEST_F(BankDeleteSwapConcurrent, ADeleteRacedByASecondWriterLosesNothingOutsideTheBank) {
    for (int round = 0; round < 20; ++round) {
        for (int n = 0; n < 8; ++n) put("Pads/B" + std::to_string(n) + "/Air.orvanepreset", "a");
        configureInstrument(library);
        std::atomic<bool> done{false};
        std::thread other([&] {
            while (!done)
                for (int n = 0; n < 8; ++n) swapForLink("Pads/B" + std::to_string(n));
        });
        std::string err;
        library.deleteBank(bank("Pads"), err);
        done = true;
        other.join();
        expectPrivateUntouched();
        std::error_code ignored;
        fs::remove_all(folder + "/Pads", ignored);
    }
}

} // namespace
} // namespace zra::test
