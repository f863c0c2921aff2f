/*
 * Mounts a small table of compiled-in files into the virtual file system, then reads them back by
 * path to check the mount count, the content and the refusal to write.
 */
#include "file_system_reads.h"
#include "zr/file/embedded_files.h"
#include "zr/file/virtual_file_system.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

const uint8_t kSheet[] = {'a', '{', '}'};
const uint8_t kFont[] = {0, 1, 0, 0};

const EmbeddedResourceTable::Entry kEntries[] = {
    {"pkg/sheet.css", kSheet, sizeof(kSheet)},
    {"pkg/fonts/face.ttf", kFont, sizeof(kFont)},
};

class EmbeddedFiles : public ::testing::Test {
protected:
    // The instance outlives each test, so it is shut down here to give the next one an unstarted
    // file system.
    void TearDown() override { vfs.shutdown(); }
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
};

TEST_F(EmbeddedFiles, NothingIsAddedBeforeTheFileSystemStarts) {
    EXPECT_EQ(mountEmbeddedFiles(vfs, "/resources", kEntries, 2), 0u);
    EXPECT_FALSE(vfs.fileExists("/resources/pkg/sheet.css"));
}

TEST_F(EmbeddedFiles, EntriesAppearUnderTheMountPathOnce) {
    vfs.initialize();
    struct Case {
        const char* mount;
        const char* path;
    };
    // The second mount path ends in a slash, which must not be doubled when the entry name is
    // joined on.
    const Case cases[] = {{"/resources", "/resources/pkg/sheet.css"}, {"/other/", "/other/pkg/sheet.css"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        EXPECT_EQ(mountEmbeddedFiles(vfs, c.mount, kEntries, 2), 2u);
        EXPECT_EQ(test::readAll(vfs.openRead(c.path)), "a{}");
        EXPECT_EQ(mountEmbeddedFiles(vfs, c.mount, kEntries, 2), 0u) << "mounting again adds nothing";
    }
    // The explicit length is needed because the first byte is zero; without it the expected string
    // would be empty.
    EXPECT_EQ(test::readAll(vfs.openRead("/resources/pkg/fonts/face.ttf")), std::string("\0\1\0\0", 4));
    EXPECT_EQ(vfs.openWrite("/resources/pkg/sheet.css"), nullptr) << "compiled-in files are read-only";
}

} // namespace
} // namespace zr
