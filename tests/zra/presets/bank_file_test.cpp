/*
 * Builds bank files from small byte-writing helpers and runs them through the library's export and
 * import, then compares exact bytes, messages, bank paths and folder listings. The expected bytes
 * come from the helpers and not from the exporter, so writer and reader are each held to the
 * format and not just to each other. A test that needs presets on disk puts the files first and
 * then calls configureInstrument, so that the library's index knows them before bank() or preset()
 * looks them up. Import takes the bank's name from the file name, not from the header, and returns
 * the new bank's index or a negative number.
 */
#include "library_fixture.h"

#include "support/saved_file_checks.h"

#include "zra/core/patch_file.h"
#include "zra/core/state_blob.h"
#include "zra/presets/bank_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <gtest/gtest.h>

namespace zra::test {
namespace {

using Op = zr::test::FaultyFileSystem::Op;

// Writes the low byte first whatever the byte order of the host: 0x0102 becomes 02 01 00 00.
std::string u32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
// A length in bytes, then the bytes with no terminator: "B" takes five bytes, 01 00 00 00 42, and
// an empty string is four zero bytes.
std::string text(const std::string& s) {
    return u32(uint32_t(s.size())) + s;
}
// The count is written as given and is not tied to the entries appended afterwards, which lets a
// test announce more entries than the file holds.
std::string header(const std::string& layout, const std::string& name, uint32_t count) {
    return "KVBANK1\n" + text(layout) + text(name) + u32(count);
}
// A slot of -1 goes out as FF FF FF FF, which is what the export of a plain folder bank is
// expected to hold.
std::string entry(int32_t slot, const std::string& name, const std::string& meta, const std::string& chunk) {
    return u32(uint32_t(slot)) + text(name) + text(meta) + text(chunk);
}
// The head that an exported entry's metadata starts with, even where the preset has no tags. A
// tag's id is its place in this list counted from 0, so 5 is Pad, and the nine names take ids 0 to
// 8.
const std::string kMetaHead =
    "# preset metadata: tags and fields, by the preset's path under the preset folder\n"
    "tags=Bass,Brass,Keys,Lead,Organ,Pad,Strings,Winds,FX\n";

TEST_F(LibraryTest, ExportWritesTheBankByteForByte) {
    put("Pads/Warm.orvanepreset", "WARM");
    put("Pads/Air.orvanepreset", "AIR");
    // The dot file makes the folder exist without giving it a preset, so the bank is there but
    // empty.
    put("Empty/.keep", "");
    configureInstrument(library);
    library.index.setTag(preset("Pads", "Warm"), 5, true);
    library.index.setField(preset("Pads", "Warm"), "favorite", "1");
    std::string err;
    ASSERT_TRUE(library.exportBank(bank("Pads"), root + "/out/pads.orvanebank", err)) << err;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(loadBlobFile(root + "/out/pads.orvanebank", bytes));
    // Air comes before Warm although it was put second, so entries follow the bank's order and not
    // that of creation. Warm's metadata stands under [p] and not under its path, which would mean
    // nothing in another library; Air has none and stops after the tag table.
    const std::string expected = header("", "Pads", 2) + entry(-1, "Air", kMetaHead, "AIR") +
                                 entry(-1, "Warm", kMetaHead + "[p]\ntags=Pad\nfavorite=1\n", "WARM");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    ASSERT_TRUE(library.exportBank(bank("Empty"), root + "/out/empty.orvanebank", err));
    ASSERT_TRUE(loadBlobFile(root + "/out/empty.orvanebank", bytes));
    // 8 bytes of magic and three u32 values (layout length, name length, count) make 20, and the
    // name "Empty" adds 5.
    EXPECT_EQ(bytes.size(), 20u + 5u);
    // Beside the bank "Empty", a bank "empty" would be its twin.
    const int made = library.importBankFile(root + "/out/empty.orvanebank", err);
    EXPECT_EQ(made, bank("empty (2)"));
    EXPECT_TRUE(library.index.banks[made].presets.empty());
    EXPECT_EQ(err, "");
}

TEST_F(LibraryTest, ExportRefusesAPresetThatCannotBeRead) {
    // A preset file of no bytes counts as unreadable. The export must then fail as a whole,
    // without leaving a bank file that lacks the preset.
    put("Pads/Warm.orvanepreset", "");
    configureInstrument(library);
    std::string err;
    EXPECT_FALSE(library.exportBank(bank("Pads"), root + "/x.orvanebank", err));
    EXPECT_EQ(err, "could not read Warm");
    EXPECT_FALSE(std::filesystem::exists(root + "/x.orvanebank"));
    put("Pads/Warm.orvanepreset", "w");
    // The preset can be read now, so the export gets as far as storing the bank and fails there,
    // since each write is made to fail. The message must carry the path and the system's reason.
    fs->fails = [](Op op, std::string_view) { return op == Op::Write; };
    err.clear();
    EXPECT_FALSE(library.exportBank(bank("Pads"), root + "/x.orvanebank", err));
    fs->fails = nullptr;
    EXPECT_EQ(err, "could not write " + root + "/x.orvanebank: No space left on device");
    // Counting the entries of root also catches a temporary file left behind under some other
    // name, which a check for x.orvanebank alone would miss.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1);  // only data/
}

// An export over a file of the user's keeps that file what it was: a link
// stays a link, a private file private, and a full disk changes nothing.
TEST_F(LibraryTest, ExportOverAnExistingFileKeepsTheUsersFile) {
    put("Pads/Warm.orvanepreset", presetBytes(1));
    configureInstrument(library);
    zr::test::expectSaveKeepsTheUsersFile({"pads.orvanebank", "an older export",
                                           [&](const std::string& path) {
                                               std::string err;
                                               return library.exportBank(bank("Pads"), path, err);
                                           },
                                           {"pads.orvanebank.tmp", ".pads.orvanebank.part"}});
}

TEST_F(LibraryTest, ExportedFactoryBankImportsAsStateBlobs) {
    configureInstrument(library);
    std::string err;
    // The bank extension is recognised in any case.
    ASSERT_TRUE(library.exportBank(0, root + "/Factory Copy.ORVANEBANK", err)) << err;
    const int made = library.importAny(root + "/Factory Copy.ORVANEBANK", err);
    ASSERT_GE(made, 0) << err;
    EXPECT_EQ(library.index.banks[made].path, "Factory Copy");
    EXPECT_EQ(library.index.banks[made].presets.size(), library.index.banks[0].presets.size());
    // A factory program is a bank entry like others once exported. After the import each one must
    // stand as a file of its own whose bytes loadState accepts.
    for (int n : library.index.banks[made].presets) {
        std::vector<unsigned char> blob;
        ASSERT_TRUE(loadBlobFile(library.index.presets[n].path, blob));
        EXPECT_TRUE(loadState(*instance, blob.data(), blob.size())) << library.index.presets[n].name;
    }
}

TEST_F(LibraryTest, ImportNamesPresetsAndCarriesTheirMetadata) {
    configureInstrument(library);
    // Made after configureInstrument, so the name is taken by a folder that was not there when the
    // library was set up. The import has to step on to "My Bank (2)" and leave this folder alone.
    std::filesystem::create_directories(folder + "/My Bank");
    const std::string one = presetBytes(1);
    // The second "Bass" becomes "Bass (2)". An empty name and one of dots alone give no usable
    // file name, so they fall back to "Preset" and the entry's place counted from 1, here 3 and 4.
    // The header's layout and bank name leave no trace in the result.
    const std::string file = header("some-layout", "Ignored", 4) +
                             entry(5, "Bass", "tags=Glass\n[p]\ntags=Glass,Pad\nauthor=Ann\norder=2\n", one) +
                             entry(-1, "Bass", "", presetBytes(2)) +
                             entry(-1, "", "[p]\nfavorite=1\n", presetBytes(3)) + entry(-1, "...", "", presetBytes(4));
    put("../My Bank.orvanebank", file);
    std::string err;
    const int made = library.importAny(folder + "/../My Bank.orvanebank", err);
    ASSERT_GE(made, 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(library.index.banks[made].path, "My Bank (2)");
    EXPECT_EQ(listing("My Bank (2)"),
              (std::vector<std::string>{"Bass (2).orvanepreset", "Bass.orvanepreset", "Preset 3.orvanepreset",
                                        "Preset 4.orvanepreset"}));
    EXPECT_EQ(read("My Bank (2)/Bass.orvanepreset"), one);
    const PresetRec& bass = library.index.presets[preset("My Bank (2)", "Bass")];
    const int glass = library.index.tagId("Glass", false);
    // Ids 0 to 8 belong to the built-in tags, so a tag that the import brings in starts at 9 or
    // above.
    ASSERT_GE(glass, 9);
    // The tags keep the order of the entry's own line, Glass before Pad, and are not sorted by id.
    EXPECT_EQ(bass.meta.tags, (std::vector<uint16_t>{uint16_t(glass), 5}));
    EXPECT_EQ(bass.meta.fields.at("order"), "2");
    EXPECT_TRUE(library.isFavorite(preset("My Bank (2)", "Preset 3")));
    EXPECT_EQ(namesIn("My Bank (2)").front(), "Bass");  // its order came along
    EXPECT_EQ(changes, 2);  // the new bank, then the import
}

TEST_F(LibraryTest, DamagedBankFilesImportWhatCanBeRead) {
    configureInstrument(library);
    const std::string a = presetBytes(1), b = presetBytes(2), c = presetBytes(3), d = presetBytes(4);
    // The header announces four entries but three follow. Each case that starts from this string
    // supplies its own fourth, or a broken one.
    const std::string good = header("", "B", 4) + entry(-1, "a", "", a) + entry(-1, "b", "", b) +
                             entry(-1, "c", "", c);
    // The first 9 bytes of this entry are the slot (4), the name's length (4) and the name "d"
    // (1), so the cut falls just before the metadata's length.
    const std::string fourth = entry(-1, "d", "", d);
    // The two cut headers end inside a number. 14 bytes are the magic (8), the empty layout's
    // length (4) and two of the four bytes of the name's length; 19 bytes leave two of the four
    // bytes of the count.
    struct Case {
        const char* what;
        std::string bytes;
        int presets;  // -1: no bank is made
        // Compared whole. Damage and skipped entries can be reported together, joined by "; ",
        // with the damage first.
        std::string err;
    };
    // In the cut file, entry "c" lacks its last 5 bytes but still claims its full length, so it
    // swallows the slot and one length byte of "z". The 12 bytes left read as a slot, an empty
    // name and empty metadata, and then end before a chunk length. That makes the file damaged as
    // well as "c" unloadable, and two presets remain.
    const Case cases[] = {
        {"ends inside the fourth entry", good + fourth.substr(0, 9), 3,
         "the bank file is damaged; what could be read was imported"},
        {"length past the end", good + u32(0) + u32(0xFFFFFFFFu), 3,
         "the bank file is damaged; what could be read was imported"},
        {"empty chunk", header("", "B", 2) + entry(-1, "a", "", a) + entry(-1, "z", "", ""), 1,
         "skipped 1 entry: \"z\" (no preset data)"},
        {"empty chunks between good ones",
         header("", "B", 4) + entry(-1, "a", "", a) + entry(-1, "Empty", "[p]\ntags=Pad\n", "") +
             entry(-1, "", "", "") + entry(-1, "d", "", d),
         2, "skipped 2 entries: \"Empty\" (no preset data), \"Preset 3\" (no preset data)"},
        // The cut entry runs into the next one, and loads as no preset.
        {"an empty chunk in a cut file", good.substr(0, good.size() - 5) + entry(-1, "z", "", ""), 2,
         "the bank file is damaged; what could be read was imported; skipped 1 entry: \"c\" (not a preset this "
         "version can load)"},
        {"wrong magic", "KVBANK2\n" + good.substr(8), -1, "not a bank file"},
        {"seven bytes", "KVBANK1", -1, "not a bank file"},
        {"header cut in the name", header("", "Bank name", 0).substr(0, 14), -1, "not a bank file"},
        {"header cut in the count", header("", "B", 0).substr(0, 19), -1, "not a bank file"},
        {"empty file", "", -1, "not a bank file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("../Damaged.orvanebank", c.bytes);
        const size_t banks = library.index.banks.size();
        std::string err;
        const int made = library.importBankFile(folder + "/../Damaged.orvanebank", err);
        EXPECT_EQ(err, c.err);
        if (c.presets < 0) {
            EXPECT_EQ(made, -1);
            EXPECT_EQ(library.index.banks.size(), banks);
            continue;
        }
        ASSERT_GE(made, 0);
        EXPECT_EQ(library.index.banks[made].presets.size(), size_t(c.presets));
        // Taken away again, so that the next case starts without the bank this one made.
        ASSERT_TRUE(library.deleteBank(made, err));
    }
    std::string err;
    // No file of this name is written here: the extension alone decides, before the content
    // matters.
    EXPECT_EQ(library.importAny(folder + "/../Damaged.txt", err), -1);
    EXPECT_EQ(err, "no format reads this file");
    err.clear();
    // A name that is nothing but the extension counts as having none.
    EXPECT_EQ(library.importAny(".orvanebank", err), -1);
    EXPECT_EQ(err, "no format reads this file");
}

// Tags travel by name: an import finds each preset's tags again in a
// library whose table is large.
TEST_F(LibraryTest, TagsOfExportedEntriesComeBackByName) {
    put("Pads/Warm.orvanepreset", presetBytes(1));
    put("Pads/Air.orvanepreset", presetBytes(2));
    configureInstrument(library);
    const int extra = library.index.tagId("Glass", true);
    // Two thousand further tags make the table far larger than what the presets use. Warm must
    // come back with its own two tags and Air with none.
    for (int k = 0; k < 2000; ++k) library.index.tagId("t" + std::to_string(k), true);
    library.index.setTag(preset("Pads", "Warm"), extra, true);
    library.index.setTag(preset("Pads", "Warm"), 5, true);
    std::string err;
    ASSERT_TRUE(library.exportBank(bank("Pads"), folder + "/../Pads.orvanebank", err)) << err;
    const int made = library.importBankFile(folder + "/../Pads.orvanebank", err);
    ASSERT_GE(made, 0) << err;
    EXPECT_EQ(err, "");
    // The bank "Pads" is still there, so the import gets another path, which has to be asked for.
    const std::string path = library.index.banks[made].path;
    ASSERT_GE(preset(path, "Warm"), 0);
    ASSERT_GE(preset(path, "Air"), 0);
    const PresetRec& warm = library.index.presets[preset(path, "Warm")];
    std::vector<std::string> names;
    // Names are compared instead of ids, and sorted, so the test does not depend on the order the
    // tags are held in.
    for (uint16_t t : warm.meta.tags) names.push_back(library.index.tags[t]);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Glass", library.index.tags[5]}));
    EXPECT_TRUE(library.index.presets[preset(path, "Air")].meta.tags.empty());
}

TEST_F(LibraryTest, ImportAnyHandsOtherFilesToTheirFormat) {
    configureInstrument(library);
    PresetLibrary::BankFormat format;
    format.name = "Other";
    // Given in capitals without the dot, and matched below against ".oth" and ".Oth", so the
    // comparison ignores case.
    format.extensions = {"OTH"};
    // The importer reports the folder it made through the list, and importAny turns that path into
    // the index of a bank. It ignores its source path, so "/a/b.Oth" need not exist.
    format.importer = [](PresetLibrary& lib, const std::string&, std::vector<std::string>& out, std::string&) {
        out.push_back(lib.presetDir() + "/Other");
        std::filesystem::create_directories(out.back());
        return 1;
    };
    library.formats.push_back(format);
    EXPECT_EQ(library.formatFor("/a/b.oth"), &library.formats[0]);
    EXPECT_EQ(library.formatFor("/a/b"), nullptr);
    std::string err;
    const int made = library.importAny("/a/b.Oth", err);
    ASSERT_GE(made, 0);
    EXPECT_EQ(library.index.banks[made].path, "Other");
    EXPECT_EQ(changes, 1);
}

// Each entry is loaded as a preset before it is written: one that would
// make a file nothing can load (cut short, garbage, a parameter that is not
// a number) is left out, counted and named with the reason, and the others
// come in whole.
TEST_F(LibraryTest, EntriesThatAreNoPresetsAreSkippedWithTheReason) {
    configureInstrument(library);
    const std::string blob = presetBytes(7);
    std::string nan = blob;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(nan.data() + 20, &notANumber, 4); // the first saved parameter's value
    put("../Mixed.orvanebank", header("", "x", 5) + entry(-1, "Whole", "", blob) +
                                  entry(-1, "Cut", "", blob.substr(0, blob.size() - 3)) +
                                  entry(-1, "Garbage", "[p]\ntags=Pad\n", "not a state blob at all") +
                                  entry(-1, "NaN", "", nan) + entry(-1, "Also whole", "", blob));
    std::string err;
    const int made = library.importBankFile(folder + "/../Mixed.orvanebank", err);
    ASSERT_GE(made, 0) << err;
    EXPECT_EQ(err, "skipped 3 entries: \"Cut\" (not a preset this version can load), \"Garbage\" (not a preset "
                   "this version can load), \"NaN\" (not a preset this version can load)");
    EXPECT_EQ(listing("Mixed"), (std::vector<std::string>{"Also whole.orvanepreset", "Whole.orvanepreset"}));
    // The skipped entry had a tag, but metadata for a preset that was not written must not reach
    // the metadata file either.
    EXPECT_EQ(read(".library").find("Garbage"), std::string::npos);

    // A second instance starts without the state the first one holds, so the value compared below
    // comes from the imported file.
    PluginInstance fresh;
    ASSERT_TRUE(fresh.init(*instance->entry));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(loadBlobFile(folder + "/Mixed/Whole.orvanepreset", bytes));
    EXPECT_TRUE(loadState(fresh, bytes.data(), bytes.size()));
    EXPECT_EQ(fresh.params.plainValue(0), instance->params.plainValue(0));
}

TEST(BankFileReader, LengthsNeverWrapTheEndCheck) {
    // The header takes 21 bytes, the slot and the length 8 more, so the name would start at 29 in
    // a file of 30 bytes. In 32 bits 29 + 0xFFFFFFF0 wraps to 13, which looks as if it were inside
    // the file; the end check must still say no.
    std::string bytes = header("", "B", 1) + u32(0) + u32(0xFFFFFFF0u) + "x";
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    BankFileReader reader(data);
    BankFileHeader head;
    ASSERT_TRUE(reader.readHeader(head));
    EXPECT_EQ(head.bankName, "B");
    BankFileEntry e;
    EXPECT_FALSE(reader.readEntry(e));
}

// A bank file larger than any state (a sparse one of 1 TiB here, on the
// disk the tests run on) is refused from its size, before a byte of it is
// read, and no bank is made for it.
TEST_F(LibraryTest, ABankFileLargerThanAStateIsRefusedUnread) {
    put("Pads/Warm.orvanepreset", presetBytes(1));
    configureInstrument(library);
    const std::string huge = root + "/Huge.orvanebank";
    {
        // A valid header, so that a refusal cannot come from a wrong magic. The block closes the
        // stream, and with it writes the bytes out, before the file is resized.
        std::ofstream file(huge, std::ios::binary);
        file << header("", "Huge", 1);
    }
    constexpr uintmax_t kTebibyte = uintmax_t(1) << 40;
    std::error_code error;
    // Growing the file this way leaves a hole instead of written data where the file system
    // supports it; where it fails, the test is skipped.
    std::filesystem::resize_file(huge, kTebibyte, error);
    if (error) GTEST_SKIP() << "no sparse file of 1 TiB here: " << error.message();
    const std::vector<std::string> banksBefore = bankPaths();
    std::string err;
    EXPECT_LT(library.importAny(huge, err), 0);
    EXPECT_EQ(err, "larger than " + std::to_string(kMaxStateBytes) + " bytes (" + std::to_string(kTebibyte) + ")");
    EXPECT_EQ(bankPaths(), banksBefore);
    std::filesystem::remove(huge);
}

} // namespace
} // namespace zra::test
