/*
 * Decides on paths alone, with no disk touched: where a transfer into a folder would put a source,
 * or that it is skipped, and which child name in a folder is still free. Both functions under test
 * ask a callback what exists, so sets of strings settle the outcome of each case.
 */
#include "file_browser/file_transfer_plan.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace zr {
namespace {

// A disk of known paths: folders end in "/" in the set.
struct FakeDisk {
    std::set<std::string> files, folders;
    // Paths match exactly as spelled; one in neither set keeps the type of a default FileInfo,
    // which is how "/src/missing" is answered.
    FileInfo operator()(const FilePath& p) const {
        FileInfo info;
        const std::string s(p.view());
        if (files.count(s)) info.type = FileInfo::File;
        if (folders.count(s)) info.type = FileInfo::Directory;
        return info;
    }
};

TEST(FileTransferPlan, SkipsWhatMustNotMoveAndStaysInsideTheTarget) {
    FakeDisk disk;
    disk.folders = {"/t", "/t/sub", "/src", "/src/dir"};
    disk.files = {"/src/a.txt", "/t/a.txt", "/src/-rf", "/src/line\nbreak", "/t/own.txt"};
    auto lookup = [&disk](const FilePath& p) { return disk(p); };
    struct Case {
        // A std::string, not a char pointer, so that a row can hold a NUL: 10 characters, the NUL
        // and "/x" make the 13 given.
        std::string path;
        bool move;
        const char* destination; // null: skipped
        // When true the destination keeps the plain name even if taken: "/src/a.txt" plans
        // "/t/a.txt", where false gives "/t/a copy.txt".
        bool nameWhenMade = false;
    } cases[] = {
        {"/src/a.txt", false, "/t/a copy.txt"},
        {"/src/a.txt", false, "/t/a.txt", true}, // its free name comes when it is made
        {"/t/own.txt", false, "/t/own.txt", true},
        {"/t", false, nullptr, true},
        {"/src/-rf", false, "/t/-rf"},
        {"/src/line\nbreak", true, "/t/line\nbreak"},
        {"/src/dir/", true, "/t/dir"},
        {"/t/own.txt", true, nullptr}, // onto its own folder
        {"/t/own.txt", false, "/t/own copy.txt"},
        {"/t", false, nullptr}, // into itself
        {"/", false, nullptr},
        {"relative/a.txt", false, nullptr},
        {"/src/missing", false, nullptr},
        {"/src/../src/a.txt", false, "/t/a copy.txt"},
        {std::string("/src/a.txt\0/x", 13), false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        TransferPlan plan;
        const bool planned = planTransfer(FilePath("/t"), c.path, c.move, false, lookup, plan, c.nameWhenMade);
        EXPECT_EQ(planned, c.destination != nullptr) << c.path;
        // The check above does not stop the test, so this keeps a null destination out of the
        // comparison.
        if (planned && c.destination) {
            EXPECT_EQ(plan.destination.view(), c.destination) << c.path;
        }
    }
    // A folder never goes below itself either.
    TransferPlan plan;
    EXPECT_FALSE(planTransfer(FilePath("/t/sub"), "/t", false, false, lookup, plan));
}

TEST(FileTransferPlan, UniqueNamesCountUpAndRefuseNamesThatLeave) {
    std::set<std::string> taken = {"/f/notes.txt", "/f/notes copy.txt", "/f/notes copy 2.txt", "/f/.rc"};
    auto isTaken = [&taken](const FilePath& p) { return taken.count(std::string(p.view())) > 0; };
    // The name and its first two copies are taken, so the count reaches 3; the suffix goes before
    // the extension.
    EXPECT_EQ(uniqueChildPathIn(FilePath("/f"), "notes.txt", isTaken).view(), "/f/notes copy 3.txt");
    // A leading dot starts no extension, so the suffix goes at the end.
    EXPECT_EQ(uniqueChildPathIn(FilePath("/f"), ".rc", isTaken).view(), "/f/.rc copy");
    EXPECT_EQ(uniqueChildPathIn(FilePath("/f/"), "new", isTaken).view(), "/f/new");
    for (const char* name : {"..", ".", "", "a/b", "a\\b", "../../etc/passwd"})
        EXPECT_TRUE(uniqueChildPathIn(FilePath("/f"), name, isTaken).empty()) << name;
    // With every candidate taken the search must still end, and answers with an empty path.
    EXPECT_TRUE(uniqueChildPathIn(FilePath("/f"), "x", [](const FilePath&) { return true; }).empty());
}

} // namespace
} // namespace zr
