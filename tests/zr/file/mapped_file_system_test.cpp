/*
 * Checks a read-only view of a real folder under a virtual path, and the finding and mounting of
 * resource folders built on it. A virtual path is first turned into a real one or refused, and
 * files are opened, described and listed by such virtual paths. The later tests fill the shared
 * VirtualFileSystem from a folder's subfolders or from tables in memory, and search for the
 * resource folder of a module. Since that instance outlives a test, each test that fills it ends
 * with shutdown().
 */
#include "file_system_reads.h"
#include "temp_dir.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/mapped_file_system.h"
#include "zr/file/module_resources.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr::FileInfo;
using zr::FilePath;
using zr::MappedFileSystem;
using zr::test::TempDir;
using zr::test::readAll;

TEST(MappedFileSystem, MapsVirtualPathsOntoTheRealFolderOnly) {
    MappedFileSystem fs("/resources/", "/real/res/");
    EXPECT_EQ(fs.mountPoint().view(), "/resources");
    EXPECT_EQ(fs.realDirectory().view(), "/real/res");
    struct Case {
        char const* path;
        bool ok;
        char const* real;
    };
    // What counts is the path after its .. parts are folded. In /resources/a/../../../x the first
    // .. takes away a, the second resources, and the third has nothing left, so the path is
    // outside. /resourcesX/a shares only its first letters with the mount point, and a backslash
    // doesn't count as a separator.
    Case const cases[] = {
        {"/resources", true, "/real/res"},
        {"/resources/", true, "/real/res"},
        {"/resources/a//b", true, "/real/res/a/b"},
        {"/resources/a/../b", true, "/real/res/b"},
        {"/resources\\x", false, ""},
        {"/resourcesX/a", false, ""},
        {"/res", false, ""},
        {"/resources/../etc/passwd", false, ""},
        {"/resources/a/../../../x", false, ""},
        {"/resources/..", false, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        FilePath real;
        EXPECT_EQ(fs.toRealPath(c.path, real), c.ok);
        if (c.ok) {
            EXPECT_EQ(real.view(), c.real);
        }
    }
    // An empty mount point stands for /, so the whole virtual path goes below the real folder.
    MappedFileSystem root("", "/r");
    FilePath real;
    EXPECT_EQ(root.mountPoint().view(), "/");
    ASSERT_TRUE(root.toRealPath("/x/y", real));
    EXPECT_EQ(real.view(), "/r/x/y");
}

TEST(MappedFileSystem, ServesMappedFilesAndNativeInfo) {
    TempDir dir;
    dir.write("res/ten.bin", "0123456789");
    dir.write("res/empty", "");
    dir.write("res/.dot", "d");
    dir.mkdir("res/sub");
    dir.write("secret", "outside");
    MappedFileSystem fs("/resources", dir / "res");

    std::unique_ptr<zr::FileSystemFileI> file(fs.openRead("/resources/ten.bin"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getVirtualFileType(), zr::Mapped);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(file->getMemoryFileData().first), 10), "0123456789");
    ASSERT_TRUE(file->seek(4, zr::FileSystemFileI::Begin));
    char items[8];
    // From position 4 there are 6 bytes left: one whole item of 4 is read, and the 2 bytes over
    // aren't taken, so the position is 8 and not 10.
    EXPECT_EQ(file->read(items, 4, 2), 1u);
    EXPECT_EQ(file->tell(), 8);
    EXPECT_TRUE(file->seek(0, zr::FileSystemFileI::End));
    EXPECT_FALSE(file->seek(1, zr::FileSystemFileI::End));
    EXPECT_EQ(file->tell(), 10);

    // mmap refuses a length of zero, so an empty file needs care of its own: it must still open,
    // and be at its end at once.
    std::unique_ptr<zr::FileSystemFileI> empty(fs.openRead("/resources/empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 0u);
    EXPECT_EQ(empty->read(items, 1, 1), 0u);
    EXPECT_TRUE(empty->atEnd());
    EXPECT_EQ(fs.openRead("/resources/sub"), nullptr);
    // secret is really there beside res, so the null comes from the refused path and not from a
    // missing file.
    EXPECT_EQ(fs.openRead("/resources/../secret"), nullptr);
    EXPECT_EQ(fs.openWrite("/resources/new"), nullptr);

    EXPECT_EQ(fs.getFileInfo("/resources/ten.bin").size, 10u);
    EXPECT_EQ(fs.getFileInfo("/resources/sub").type, FileInfo::Directory);
    EXPECT_TRUE(fs.getFileInfo("/resources/.dot").isHidden);
    EXPECT_EQ(fs.getFileInfo("/resources/missing").type, FileInfo::NotFound);
    EXPECT_EQ(fs.getFileInfo("/elsewhere/ten.bin").type, FileInfo::NotFound);
    EXPECT_EQ(fs.getFileInfo("/resources/../secret").type, FileInfo::NotFound);
}

TEST(MappedFileSystem, ListsWithVirtualNames) {
    TempDir dir;
    dir.write("res/a", "");
    dir.write("res/b/c", "");
    MappedFileSystem fs("/resources", dir / "res");
    std::vector<std::string> names;
    void* handle = nullptr;
    FilePath entry;
    FilePath const d("/resources");
    // Opening already gives the first entry, so the body runs before the first iteratorNext. The
    // entries come in no fixed order, hence the sort below.
    for (bool ok = fs.iteratorOpenHandle(&handle, d, entry); ok; ok = fs.iteratorNext(&handle, d, entry))
        names.emplace_back(entry.view());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"/resources/a", "/resources/b"}));
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(fs.iteratorOpenHandle(&handle, FilePath("/other"), entry));
}

TEST(ModuleResources, MountsEachVisibleSubfolder) {
    TempDir dir;
    dir.write("zr2res/resources/default.css", "css");
    dir.write("zr2res/fonts/f.ttf", "ttf");
    dir.mkdir("zr2res/.git");
    dir.write("zr2res/plain-file", "not mounted");
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    vfs.registerFileSystem(new zr::PlatformFileSystem("./"), zr::VirtualFileSystem::kPlatformId);
    // Of the four entries only resources and fonts count: .git is hidden and plain-file is no
    // folder. An empty or missing path gives 0.
    EXPECT_EQ(zr::mountResourceDir(vfs, dir / "zr2res"), 2u);
    EXPECT_EQ(zr::mountResourceDir(vfs, ""), 0u);
    EXPECT_EQ(zr::mountResourceDir(vfs, dir / "missing"), 0u);
    std::vector<std::string> mounts;
    for (auto const& entry : vfs.getFileSystems()) {
        if (auto* mapped = zr::typedCast<MappedFileSystem>(entry.fileSystem)) {
            EXPECT_EQ(entry.id, zr::VirtualFileSystem::kMappedId);
            mounts.emplace_back(mapped->mountPoint().view());
        }
    }
    std::sort(mounts.begin(), mounts.end());
    EXPECT_EQ(mounts, (std::vector<std::string>{"/fonts", "/resources"}));
    EXPECT_EQ(readAll(vfs.openRead("/resources/default.css")), "css");
    EXPECT_STREQ(vfs.getFileSystems().back().fileSystem->className(), "MappedFileSystem");
    // The mounts point into dir, which goes away with this test, so they must not stay in the
    // shared instance.
    vfs.shutdown();
}

TEST(ModuleResources, EmbeddedTablesGoToTheMemoryFileSystem) {
    static uint8_t const bytes[] = {'i', 'c', 'o', 'n'};
    static zr::EmbeddedResourceTable::Entry const entries[] = {{"/resources/icons/a.svg", bytes, 4}};
    // The list links the tables by address through next and outlives the test, so they have to be
    // static.
    static zr::EmbeddedResourceTable table{entries, 1, nullptr};
    static zr::EmbeddedResourceTable later{entries, 1, nullptr};
    zr::registerEmbeddedResources(table);
    zr::registerEmbeddedResources(later);
    EXPECT_EQ(zr::embeddedResourceTables(), &later);
    EXPECT_EQ(later.next, &table);
    // Registering a table again leaves the list as it is instead of looping it.
    zr::registerEmbeddedResources(table);
    // The list runs from later to table. Putting either in front again would set its next to the
    // current head: table would lead to later and back, or later to itself.
    zr::registerEmbeddedResources(later);
    EXPECT_EQ(zr::embeddedResourceTables(), &later);
    EXPECT_EQ(later.next, &table);
    EXPECT_NE(table.next, &table);
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    vfs.initialize();
    EXPECT_EQ(readAll(vfs.openRead("/resources/icons/a.svg")), "icon");
    vfs.shutdown();
}

// The search runs over a module placed in a temporary bundle layout, so the
// test never creates folders beside the real executable, where other test
// processes of the same build look for their resources at the same time.
TEST(ModuleResources, FindsTheResourceFolderNextToTheModule) {
    TempDir dir;
    std::string const module = dir / "Bundle/Contents/MacOS/module";
    std::string const beside = module + ".zr2res";
    std::string const inFolder = dir / "Bundle/Contents/MacOS/zr2res";
    std::string const bundle = dir / "Bundle/Contents/Resources/zr2res";
    dir.write("Bundle/Contents/MacOS/module", "binary");

    FilePath found("/unchanged");
    EXPECT_FALSE(zr::findResourceDirForModule(module, found));
    EXPECT_EQ(found.view(), "/unchanged");

    // The places are filled from the last choice to the first while the earlier folders stay, so
    // each new find shows that its place wins: Resources, then zr2res in the module's folder, then
    // module.zr2res.
    dir.mkdir("Bundle/Contents/Resources/zr2res");
    ASSERT_TRUE(zr::findResourceDirForModule(module, found));
    EXPECT_EQ(found.view(), bundle);

    // A plain file at a candidate place is passed over.
    dir.write("Bundle/Contents/MacOS/zr2res", "plain");
    ASSERT_TRUE(zr::findResourceDirForModule(module, found));
    EXPECT_EQ(found.view(), bundle);
    // The plain file has to go first, as a folder can't be made under its name.
    std::filesystem::remove(inFolder);
    dir.mkdir("Bundle/Contents/MacOS/zr2res/resources");
    ASSERT_TRUE(zr::findResourceDirForModule(module, found));
    EXPECT_EQ(found.view(), inFolder);

    dir.write("Bundle/Contents/MacOS/module.zr2res/resources/x.css", "beside");
    ASSERT_TRUE(zr::findResourceDirForModule(module, found));
    EXPECT_EQ(found.view(), beside);

    // Candidates climb no further than the text allows: a module directly
    // below the root has no bundle folder above it.
    EXPECT_FALSE(zr::findResourceDirForModule("/module-without-resources", found));
    EXPECT_FALSE(zr::findResourceDirForModule("module-without-slash", found));

    // The running module searches from its own resolved file name.
    FilePath fromModule, fromExecutable;
    bool const viaModule = zr::findModuleResourceDir(fromModule);
    bool const viaExecutable =
        zr::findResourceDirForModule(std::filesystem::canonical("/proc/self/exe").string(), fromExecutable);
    // Whether a folder is found depends on where the test runs, so only agreement is checked
    // between the two searches.
    EXPECT_EQ(viaModule, viaExecutable);
    EXPECT_EQ(fromModule.view(), fromExecutable.view());
}

} // namespace
