// Which keys the metadata file may name presets, bank folders and its own
// sections by: plain names below the preset folder. A file another program
// named with blank control bytes is a preset like any other.
#include "library_fixture.h"
#include "zra/presets/library_key.h"
#include "zra/presets/preset_index.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zra::test {
namespace {

namespace fs = std::filesystem;

// Puts one key to three checks that differ in what they admit. In the table, a key that passes as
// a preset passes the other two as well, a folder key with its closing slash passes only the
// second, and a leading slash passes only as a section, with a single plain name after it.
TEST(LibraryKey, OnlyPlainNamesBetweenSingleSlashesAreKeys) {
    struct Case {
        // A string rather than a char pointer, so that a key can hold a zero byte; such rows give
        // their length, as in 5 + 4 + 1 + 13 = 23 for the first.
        std::string key;
        bool preset, presetOrFolder, section;
    };
    // Dots are refused only where "." or ".." is a whole part: "Pads/.." fails,
    // "Pads/..Warm.orvanepreset" passes. Tab, line feed and carriage return pass, the other
    // control bytes here do not. The literal split before "ash" keeps the "a" from being read as a
    // further hex digit.
    const Case cases[] = {
        {"Warm.orvanepreset", true, true, true},
        {"Pads/Warm.orvanepreset", true, true, true},
        {"Pads/Soft/Warm.orvanepreset", true, true, true},
        {"Pads/", false, true, false},
        {"Pads/Soft/", false, true, false},
        {".hidden/Warm.orvanepreset", true, true, true},
        {"Pads/..Warm.orvanepreset", true, true, true},
        {"Pads/Warm...", true, true, true},
        {"back\\slash/Warm.orvanepreset", true, true, true},
        {"Pads/two\rlines.orvanepreset", true, true, true},
        {"Pads/two\nlines.orvanepreset", true, true, true},
        {"Pads/Caf\xc3\xa9.orvanepreset", true, true, true},
        {"/trash", false, false, true},
        {"/moves", false, false, true},
        {"", false, false, false},
        {"/", false, false, false},
        {"//", false, false, false},
        {"/trash/Warm.orvanepreset", false, false, false},
        {"/..", false, false, false},
        {"/.", false, false, false},
        {"..", false, false, false},
        {".", false, false, false},
        {"../Warm.orvanepreset", false, false, false},
        {"../../outside/Warm.orvanepreset", false, false, false},
        {"Pads/../../Warm.orvanepreset", false, false, false},
        {"Pads/..", false, false, false},
        {"Pads/../", false, false, false},
        {"./Warm.orvanepreset", false, false, false},
        {"Pads/./Warm.orvanepreset", false, false, false},
        {"Pads/.", false, false, false},
        {"Pads//Warm.orvanepreset", false, false, false},
        {"Pads//", false, false, false},
        {"/tmp/Warm.orvanepreset", false, false, false},
        {"/home/", false, false, false},
        {std::string("Pads/Warm\0.orvanepreset", 23), false, false, false},
        {std::string("..\0x/Warm", 9), false, false, false},
        {"Pads/Warm\x01.orvanepreset", false, false, false},
        {"Pads/Warm\t.orvanepreset", true, true, true},
        {"Pads/\x1b[2JWarm.orvanepreset", false, false, false},
        {"Pads/Warm\x7f.orvanepreset", false, false, false},
        {"/tr\x1b" "ash", false, false, false},
    };
    for (const Case& c : cases) {
        // Escaped, because a raw key may hold line feeds or other control bytes that would garble
        // the message.
        SCOPED_TRACE(PresetIndex::escape(c.key));
        EXPECT_EQ(isPresetKey(c.key), c.preset);
        EXPECT_EQ(isPresetOrFolderKey(c.key), c.presetOrFolder);
        EXPECT_EQ(isSectionKey(c.key), c.section);
    }
}

// A file another program named with a tab, a line feed or a carriage
// return keeps its metadata: at a new start, through another program's
// rename of it, and through the trash and back.
TEST_F(LibraryTest, ANameWithABlankControlByteKeepsItsMetadataThroughRenamesAndTheTrash) {
    for (const std::string name : {"with\ttab", "with\nline", "with\rreturn"}) {
        SCOPED_TRACE(PresetIndex::escape(name));
        // Clears what the round before left on disk, the renamed preset and its metadata included;
        // put makes the folder again.
        fs::remove_all(folder);
        // These bytes need not load as a preset, since the test works on names and metadata alone.
        put("Pads/" + name + ".orvanepreset", "odd");
        configureInstrument(library);
        ASSERT_GE(preset("Pads", name), 0);
        library.index.setTag(preset("Pads", name), library.index.tagId("Odd", true), true);
        ASSERT_TRUE(library.writeMeta());
        // Looks the tag up in the index of the library passed in, as ids of one library need not
        // hold in another. The whole list is compared, so a lost tag fails and so does an extra
        // one.
        const auto tagged = [](PresetLibrary& lib, const std::string& shown) {
            const int n = presetNamed(lib, shown);
            return n >= 0 && lib.index.presets[size_t(n)].meta.tags ==
                                 std::vector<uint16_t>{uint16_t(lib.index.tagId("Odd", false))};
        };
        // Made only after writeMeta, so it can know the tag from the disk alone. It plays the
        // other program from here on.
        PresetLibrary other;
        configureInstrument(other);
        EXPECT_TRUE(tagged(other, name)) << "at a new start";
        std::vector<std::string> stamps;
        // The stamps filled in here are what restoreTrashed needs to find the same preset again.
        ASSERT_EQ(library.remove({preset("Pads", name)}, nullptr, PresetLibrary::RemoveWay::Trash, &stamps), 1);
        std::string refused;
        ASSERT_EQ(library.restoreTrashed(stamps, &refused), 1) << refused;
        EXPECT_TRUE(tagged(library, name)) << "back from the trash";
        // The other library has not looked at the disk since before the removal, so it takes in
        // the way out and back as one step.
        other.takeInDiskChanges();
        EXPECT_TRUE(tagged(other, name)) << "back from the trash, in the other program";
        std::string err;
        ASSERT_TRUE(other.rename(presetNamed(other, name), "Plain", err, nullptr)) << err;
        // This library still lists the old name; it has to notice the rename on disk and carry the
        // tag over to "Plain".
        ASSERT_TRUE(library.takeInDiskChanges());
        EXPECT_TRUE(tagged(library, "Plain")) << "renamed by the other program";
    }
}

} // namespace
} // namespace zra::test
