/*
 * Loads key and text pairs into a Language table from strings and files, then reads them back
 * through hashed keys. Loads pile up in the same table, so within a test the order of loads and
 * clears decides which value a lookup finds.
 */
#include "zr/resource/language/language.h"

#include "zr/file/platform_file_system.h"
#include "zr/file/temp_dir.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/capture_log.h"
#include "zr/resource/parser/resource_id.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

struct ResourceLanguage : ::testing::Test {
    void SetUp() override { table.clear(); }
    // A lookup without a fallback argument gives a marker text for an absent key, so an empty
    // result here means a stored empty value.
    std::string text(std::string_view key) { return table.getString(resourceId(key)).toString(); }

    test::CaptureLog log;
    Language table;
};

TEST_F(ResourceLanguage, EntriesFromTopLevelLines) {
    ASSERT_TRUE(table.loadFromString("cut Cut\ncopy Copy\nduplicate: 'Duplicate'\nquoted 'As is'\n"
                                     "flag yes\nempty\ncut Cut again\nparent Parent\n\tnested Nested\n", log.logger));
    EXPECT_EQ(text("copy"), "Copy");
    EXPECT_EQ(text("cut"), "Cut again"); // the later line wins
    EXPECT_EQ(text("duplicate"), "Duplicate");
    EXPECT_EQ(text("quoted"), "'As is'");
    // The unquoted word yes is parsed as a boolean and read back in its string form, so the
    // original spelling is gone.
    EXPECT_EQ(text("flag"), "true");
    EXPECT_TRUE(table.hasString(resourceId("empty")));
    EXPECT_EQ(text("empty"), "");
    EXPECT_FALSE(table.hasString(resourceId("nested")));
    EXPECT_EQ(text("nested"), "<TRANSLATE!>");
    EXPECT_EQ(table.getString(resourceId("nope"), qk::ImmutableString("fallback")).toString(), "fallback");
}

TEST_F(ResourceLanguage, LaterLoadsOverrideKeyByKey) {
    ASSERT_TRUE(table.loadFromString("a A\nb B\n", log.logger));
    ASSERT_TRUE(table.loadFromString("b B2\nc C\n", log.logger));
    EXPECT_EQ(text("a"), "A");
    EXPECT_EQ(text("b"), "B2");
    EXPECT_EQ(text("c"), "C");
    table.clear();
    EXPECT_EQ(text("a"), "<TRANSLATE!>");
    EXPECT_FALSE(table.hasString(resourceId("c")));
}

TEST_F(ResourceLanguage, KeysHashBytesAsSignedChars) {
    ASSERT_TRUE(table.loadFromString("\xC3\xA9t\xC3\xA9 Summer\n", log.logger));
    EXPECT_EQ(text("\xC3\xA9t\xC3\xA9"), "Summer");
    // A byte from 0x80 up is sign-extended before it is mixed in.
    EXPECT_EQ(resourceId("\xE9"), (0x811c9dc5u ^ 0xFFFFFFE9u) * 0x01000193u);
    // The empty key hashes to 0, not to the start value 0x811c9dc5 used above.
    EXPECT_EQ(resourceId(""), 0u);
}

TEST_F(ResourceLanguage, FilesAreReadThroughTheFileSystem) {
    // Loading a path goes through this shared instance, so a file system must be registered before
    // the first load.
    VirtualFileSystem::instance().registerFileSystem(new PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
    test::TempDir dir;
    dir.write("lng_en.zr2", "ok OK\ncancel Cancel\n");
    ASSERT_TRUE(table.loadFromString("ok Old\n", log.logger));
    EXPECT_TRUE(table.load(dir / "lng_en.zr2", log.logger));
    EXPECT_FALSE(table.load(dir / "missing.zr2", log.logger));
    // Checked after the failed load, which must leave the earlier entries in place.
    EXPECT_EQ(text("ok"), "OK");
    EXPECT_EQ(text("cancel"), "Cancel");
    VirtualFileSystem::instance().deleteAllFileSystems();
}

TEST_F(ResourceLanguage, FinalizeEmptiesTheTable) {
    ASSERT_TRUE(table.loadFromString("a A\n", log.logger));
    int before = table.finalizations;
    table.finalize();
    EXPECT_EQ(table.finalizations, before + 1);
    EXPECT_FALSE(table.hasString(resourceId("a")));
}

} // namespace
} // namespace zr
