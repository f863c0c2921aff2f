// Copies, moves and deletes of trees that lie on a memory mount of the
// virtual file system, which has no folder handles: they go by path.
#include "file_browser/file_tree_ops.h"
#include "file_browser_fixture.h"
#include "support/pool_drain.h"
#include "zr/file/memory_file_system.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zr {
namespace {

// Mounts a small in-memory tree under /memtest beside the fixture's real folder, so one transfer
// can have its source and its target on different file systems.
class FileTreeOnMemoryMount : public test::FileBrowserFixture {
protected:
    void SetUp() override {
        FileBrowserFixture::SetUp();
        memory = new MemoryFileSystem();
        // The length leaves out the terminating NUL, so "A" is stored as one byte and reads back
        // equal to "A".
        for (const auto& [path, bytes] : files)
            memory->addFile(path, reinterpret_cast<const uint8_t*>(bytes), std::char_traits<char>::length(bytes));
        // The mount list changes only while no listing runs.
        test::drainPool(ZRSystem::getThreadPool());
        VirtualFileSystem::instance().registerFileSystem(memory, makeZRID("memtest"));
    }
    void TearDown() override {
        // The order matters: running pool work may still use the mount, so it ends first, then the
        // mount leaves the list, and only then is it freed.
        test::drainPool(ZRSystem::getThreadPool());
        VirtualFileSystem::instance().unregisterFileSystem(memory);
        delete memory;
        FileBrowserFixture::TearDown();
    }
    // Reads through the virtual file system, not the disk, and returns at most 64 bytes. "(none)"
    // marks a file that did not open, which an empty string would not tell from an empty file.
    static std::string readThrough(const std::string& path) {
        std::unique_ptr<FileSystemFileI> file(VirtualFileSystem::instance().openRead(path));
        if (!file) return "(none)";
        std::string out(64, '\0');
        out.resize(file->read(out.data(), 1, out.size()));
        return out;
    }

    static constexpr std::pair<const char*, const char*> files[] = {{"/memtest/docs/a.txt", "A"},
                                                                     {"/memtest/docs/deep/c.txt", "C"}};
    // Owned by the fixture: made in SetUp, deleted in TearDown once unregistered.
    MemoryFileSystem* memory = nullptr;
};

TEST_F(FileTreeOnMemoryMount, ACopyOrMoveOutOfTheMountReachesTheDisk) {
    // Both rounds share one mount; the move can follow the copy, and each has its own target
    // folder.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const std::string to = dir / (move ? "moved" : "copied");
        const FileTransferResult result = transferPath(FilePath("/memtest/docs"), FilePath(to), move, false);
        // Holds for the move too: sources that could not be removed are reported in leftBehind and
        // do not make the transfer fail.
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(dir.read(move ? "moved/a.txt" : "copied/a.txt"), "A");
        EXPECT_EQ(dir.read(move ? "moved/deep/c.txt" : "copied/deep/c.txt"), "C");
        // The mount is read-only: a move leaves its sources there and says so.
        EXPECT_EQ(readThrough("/memtest/docs/a.txt"), "A");
        if (move) {
            EXPECT_NE(std::find_if(result.leftBehind.begin(), result.leftBehind.end(),
                                   [](const FilePath& p) { return p.view() == "/memtest/docs/a.txt"; }),
                      result.leftBehind.end());
        }
    }
    // A single file as the source, where the rounds above took a folder.
    EXPECT_TRUE(copyPathRecursive(FilePath("/memtest/docs/a.txt"), FilePath(dir / "single.txt"), false));
    EXPECT_EQ(dir.read("single.txt"), "A");
}

TEST_F(FileTreeOnMemoryMount, WhatTheMountCannotTakeFailsAndKeepsItsFiles) {
    const FileDeleteResult deleted = deletePath(FilePath("/memtest/docs"));
    EXPECT_FALSE(deleted.ok);
    // A failed delete names a path it failed at; the file checked next lies two folders down, so a
    // partial delete would show.
    EXPECT_FALSE(deleted.failedPath.empty());
    EXPECT_EQ(readThrough("/memtest/docs/deep/c.txt"), "C");
    EXPECT_FALSE(deletePathRecursive(FilePath("/memtest/docs/a.txt")));
    EXPECT_EQ(readThrough("/memtest/docs/a.txt"), "A");

    dir.write("mine/b.txt", "B");
    // The opposite direction, from disk into the mount, as a copy: it must report failure and
    // leave the source on disk as it was.
    const FileTransferResult into = transferPath(FilePath(dir / "mine"), FilePath("/memtest/docs/mine"), false, false);
    EXPECT_FALSE(into.ok);
    EXPECT_EQ(dir.read("mine/b.txt"), "B");
}

} // namespace
} // namespace zr
