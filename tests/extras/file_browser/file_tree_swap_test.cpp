// Another user who may write to a folder inside a tree being copied, moved
// or deleted swaps one of its folders for a link to this user's private
// folder while the walk runs: nothing outside the tree may change.
#include "file_browser/file_tree_ops.h"
#include "file_browser_fixture.h"
#include "support/faulty_file_system.h"
#include "support/pool_drain.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace zr {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? uint32_t(st.st_mode & 07777) : 0;
}

// While it lives, a file system whose renames fail as between two volumes,
// so that a move copies and then deletes.
class RenamesFail {
public:
    RenamesFail() {
        faulty->fails = [](test::FaultyFileSystem::Op op, std::string_view) {
            return op == test::FaultyFileSystem::Op::Rename;
        };
        VirtualFileSystem::instance().registerFileSystem(faulty.get(), makeZRID("faulty"));
    }
    ~RenamesFail() { VirtualFileSystem::instance().unregisterFileSystem(faulty.get()); }
    RenamesFail(const RenamesFail&) = delete;
    RenamesFail& operator=(const RenamesFail&) = delete;

private:
    std::unique_ptr<test::FaultyFileSystem> faulty = std::make_unique<test::FaultyFileSystem>();
};

// The private folder the swapped links lead to: this user's own, never
// part of the tree.
class FileTreeSwapConcurrent : public test::FileBrowserFixture {
protected:
    void SetUp() override {
        FileBrowserFixture::SetUp();
        dir.write("home/private/own.txt", "O");
        dir.write("home/private/keep/deep.txt", "D");
        // Named as the files of the trees below, so that a delete that went
        // through a link would find them.
        for (const char* name : {"a.txt", "c.txt", "d.txt", "x.txt", "y.txt", "z.txt"})
            dir.write(std::string("home/private/") + name, "own");
        ASSERT_EQ(::chmod((dir / "home/private").c_str(), 0700), 0);
        privateListing = listing(dir / "home/private");
    }
    void TearDown() override {
        test::drainPool(ZRSystem::getThreadPool());
        setFileTreeStepHook({});
        FileBrowserFixture::TearDown();
    }

    // Every entry below `path`, links not followed, with its content or target.
    static std::vector<std::string> listing(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(path)) {
            std::string line = e.path().string();
            if (e.is_symlink())
                line += " -> " + fs::read_symlink(e.path()).string();
            else if (e.is_regular_file())
                line += " = " + contentOf(e.path().string());
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void expectPrivateUntouched() {
        struct stat st {};
        ASSERT_EQ(::lstat((dir / "home/private").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << "the private folder's mode changed";
        EXPECT_EQ(listing(dir / "home/private"), privateListing);
    }
    // Puts a link to the private folder where the folder `path` is, the
    // folder moved aside as the other user would; false when `path` is no
    // real folder (any more).
    bool swapForLink(const std::string& path) {
        std::error_code error;
        if (fs::is_symlink(path) || !fs::is_directory(path)) return false;
        fs::rename(path, path + ".moved", error);
        return !error && fs::exists(path + ".moved") &&
               (fs::create_directory_symlink(dir / "home/private", path, error), !error);
    }
    // At the `at`-th step a walk takes, swaps the first of `folders` that
    // is still a real folder. `reached` tells whether the walk came that
    // far, `swapped` whether there was a folder to swap.
    struct Swap {
        std::atomic<bool> reached{false}, swapped{false};
    };
    void swapAtStep(int at, std::vector<std::string> folders, Swap& swap) {
        auto steps = std::make_shared<int>(0);
        setFileTreeStepHook([this, at, folders, steps, &swap](FileTreeStep, const FilePath&) {
            if ((*steps)++ != at) return false;
            swap.reached = true;
            for (const std::string& f : folders)
                if (swapForLink(dir / f)) {
                    swap.swapped = true;
                    break;
                }
            return false;
        });
    }
    // Runs `round` with the swap at each step in turn, until a walk no
    // longer comes that far; the rounds that had a folder to swap.
    int swapsAtEveryStep(const std::string& what, const std::function<void(int at, Swap&)>& round) {
        int swaps = 0;
        for (int at = 0;; ++at) {
            SCOPED_TRACE(what + "swapped at step " + std::to_string(at));
            Swap swap;
            round(at, swap);
            if (!swap.reached) break;
            swaps += swap.swapped ? 1 : 0;
        }
        return swaps;
    }

    // The tree the copies and moves take: a file and a folder of two.
    void writeDocs() {
        dir.write("docs/a.txt", "A");
        dir.write("docs/deep/c.txt", "C");
        dir.write("docs/deep/d.txt", "D");
    }
    // Copies or moves docs into a new shared folder across volumes, the
    // first real folder of `folders` swapped at the `at`-th step.
    FileTransferResult transferAcrossVolumes(bool move, int at, std::vector<std::string> folders,
                                             Swap& swap) {
        dir.mkdir("shared");
        const RenamesFail renamesFail;
        swapAtStep(at, std::move(folders), swap);
        const FileTransferResult result =
            transferPath(FilePath(dir / "docs"), FilePath(dir / "shared/docs"), move, false);
        setFileTreeStepHook({});
        return result;
    }
    void removeAll(std::initializer_list<const char*> rels) {
        std::error_code ignored;
        for (const char* rel : rels)
            fs::remove_all(dir / rel, ignored);
    }

    std::vector<std::string> privateListing;
};

// The other user swaps a folder of the tree at each step in turn, the one
// being walked or one not reached yet: the private folder keeps every file.
TEST_F(FileTreeSwapConcurrent, ADeleteNeverGoesThroughAFolderSwappedForALink) {
    const int swaps = swapsAtEveryStep("", [&](int at, Swap& swap) {
        dir.write("shared/a/x.txt", "X");
        dir.write("shared/b/y.txt", "Y");
        dir.write("shared/b/c/z.txt", "Z");
        swapAtStep(at, {"shared/b/c", "shared/b", "shared/a"}, swap);
        deletePath(FilePath(dir / "shared"));
        setFileTreeStepHook({});
        expectPrivateUntouched();
        // A swapped folder goes as the link it became; what the other user
        // moved aside is theirs.
        for (const char* folder : {"shared/a", "shared/b", "shared/b/c"})
            EXPECT_FALSE(fs::is_symlink(dir / folder)) << folder;
        removeAll({"shared"});
    });
    EXPECT_GE(swaps, 3);
}

// The browser's DELETE, the way it was found: a folder inside is swapped
// once the delete has found it is a folder, before it goes into it.
TEST_F(FileTreeSwapConcurrent, TheBrowsersDeleteLeavesThePrivateFolderWhole) {
    dir.write("shared/first/a.txt", "A");
    dir.write("shared/second/b.txt", "B");
    ASSERT_TRUE(load(&root()));
    const std::string second = dir / "shared/second";
    std::atomic<bool> swapped{false};
    setFileTreeStepHook([&](FileTreeStep step, const FilePath& path) {
        if (step == FileTreeStep::OpenFolder && path.view() == second && !swapped) swapped = swapForLink(second);
        return false;
    });
    const ItemIndex picked[] = {source->nodeIndex(node("shared"))};
    source->deleteNodes(picked);
    ASSERT_TRUE(pump([&] { return swapped && !fs::exists(fs::symlink_status(second)); }));
    // The delete's worker is done with the hook before it goes.
    test::drainPool(ZRSystem::getThreadPool());
    pump([] { return false; }, std::chrono::milliseconds(50));
    expectPrivateUntouched();
    EXPECT_FALSE(fs::exists(dir / "shared/first"));
}

// A second writer racing the delete with no hook at all: it swaps the
// folders for links as fast as it can while the delete walks them.
TEST_F(FileTreeSwapConcurrent, ADeleteRacedByASecondWriterLosesNothingOutsideTheTree) {
    for (int round = 0; round < 20; ++round) {
        for (int n = 0; n < 8; ++n)
            dir.write("shared/f" + std::to_string(n) + "/x.txt", "X");
        std::atomic<bool> done{false};
        std::thread other([&] {
            while (!done)
                for (int n = 0; n < 8; ++n)
                    swapForLink(dir / ("shared/f" + std::to_string(n)));
        });
        deletePath(FilePath(dir / "shared"));
        done = true;
        other.join();
        expectPrivateUntouched();
        removeAll({"shared"});
    }
}

// A folder copied or moved into the shared folder: its copy, or a folder
// inside it, swapped for a link at each step in turn. The private folder
// keeps its mode and gets no file; the copy's files land only in the
// folders the copy made.
TEST_F(FileTreeSwapConcurrent, ACopyOrMoveNeverFillsOrOpensAFolderSwappedForALink) {
    for (const bool move : {false, true}) {
        const int swaps = swapsAtEveryStep(move ? "move, " : "copy, ", [&](int at, Swap& swap) {
            writeDocs();
            ASSERT_EQ(::chmod((dir / "docs").c_str(), 0755), 0);
            ASSERT_EQ(::chmod((dir / "docs/deep").c_str(), 0755), 0);
            const FileTransferResult result =
                transferAcrossVolumes(move, at, {"shared/docs/deep", "shared/docs"}, swap);
            expectPrivateUntouched();
            if (!swap.swapped) {
                EXPECT_TRUE(result.ok) << result.reason;
                EXPECT_EQ(dir.read("shared/docs/deep/c.txt"), "C");
                EXPECT_EQ(modeOf(dir / "shared/docs"), 0755u);
            }
            removeAll({"shared", "docs"});
        });
        if (HasFatalFailure()) return;
        EXPECT_GE(swaps, 5);
    }
}

// A move across volumes deletes what it copied: a source folder swapped for
// a link at each step in turn, also between the check that a file is as it
// was read and its delete, never lets that delete reach the private folder.
TEST_F(FileTreeSwapConcurrent, AMoveNeverDeletesItsSourcesThroughAFolderSwappedForALink) {
    const int swaps = swapsAtEveryStep("", [&](int at, Swap& swap) {
        writeDocs();
        const FileTransferResult result = transferAcrossVolumes(true, at, {"docs/deep", "docs"}, swap);
        expectPrivateUntouched();
        // Nothing of the tree is lost: each file is in its copy or still
        // somewhere the other user moved it.
        for (const char* content : {"A", "C", "D"}) {
            bool found = false;
            for (const auto& e : fs::recursive_directory_iterator(dir.path()))
                found = found || (e.is_regular_file() && !e.is_symlink() && contentOf(e.path().string()) == content);
            EXPECT_TRUE(found) << content << " lost; " << result.reason;
        }
        removeAll({"shared", "docs", "docs.moved", "docs/deep.moved"});
    });
    EXPECT_GE(swaps, 5);
}

// A link put where the copy's folder is to be made, before the copy starts:
// the copy is refused there, not merged into what the link leads to.
TEST_F(FileTreeSwapConcurrent, ACopyIsNeverMergedThroughALinkThatStandsInItsPlace) {
    dir.write("docs/a.txt", "A");
    dir.mkdir("shared");
    fs::create_directory_symlink(dir / "home/private", dir / "shared/docs");
    EXPECT_FALSE(copyPathRecursive(FilePath(dir / "docs"), FilePath(dir / "shared/docs"), true));
    expectPrivateUntouched();
    EXPECT_TRUE(fs::is_symlink(dir / "shared/docs"));
}

} // namespace
} // namespace zr
