/*
 * Spells names as raw UTF-8 bytes, so that the normal form of each is fixed in the source, and
 * checks that the library's search, tags, saves, renames, copies and imports agree on when two
 * names are one. sameNamedFile answers for a path, replacedBy picks the file that a save over
 * would write or lists the twins it cannot choose between, and saveInstance can be given that
 * choice as a path. Files put on disk directly need a rescan or configureInstrument before the
 * index knows them. Several cases need a file system that holds "Pad" and "pad" as two files.
 */
#include "library_fixture.h"
#include "qk/string/name_key.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/presets/preset_save_dialog.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

// Names as a person reads them: found, taken and ordered the same whether
// they were typed in NFC, stored in NFD (as a Mac's disk holds them) or
// written in other capitals. The files keep their bytes throughout.

namespace zra::test {
namespace {

// Café, パッド, 따뜻한 and 한 in both normal forms.
const std::string kCafeNfc = "Caf\xC3\xA9";
// A plain e followed by the combining acute U+0301, where the NFC form has the single letter
// U+00E9.
const std::string kCafeNfd = "Cafe\xCC\x81";
const std::string kPadNfc = "\xE3\x83\x91\xE3\x83\x83\xE3\x83\x89";
// The first and last letters are split into a base letter and a combining sound mark, U+309A and
// U+3099; the middle one has no parts.
const std::string kPadNfd = "\xE3\x83\x8F\xE3\x82\x9A\xE3\x83\x83\xE3\x83\x88\xE3\x82\x99";
const std::string kWarmNfc = "\xEB\x94\xB0\xEB\x9C\xBB\xED\x95\x9C";
// Three syllables of 9 bytes in all become eight separate jamo of 24 bytes, so neither bytes nor
// lengths of the two forms match.
const std::string kWarmNfd =
    "\xE1\x84\x84\xE1\x85\xA1\xE1\x84\x84\xE1\x85\xB3\xE1\x86\xBA\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";

// Twins of one name in two banks, as a user copies presets from a Mac;
// Greek and Latin names in capitals and small letters.
class FoldedNamesTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        for (const std::string& rel :
             {"Pads/" + kCafeNfc + " Pad.orvanepreset", "Mac/" + kCafeNfd + " Pad.orvanepreset",
              "Pads/" + kPadNfc + ".orvanepreset", "Mac/" + kPadNfd + ".orvanepreset",
              "Pads/" + kWarmNfc + " Pad.orvanepreset", "Mac/" + kWarmNfd + " Pad.orvanepreset",
              std::string("Leads/\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 Lead.orvanepreset"), // Αλφα
              std::string("Leads/\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91 Saw.orvanepreset"),  // ΑΛΦΑ
              std::string("Leads/Bass Lead.orvanepreset"), std::string("Leads/BASS Saw.orvanepreset")})
            put(rel, presetBytes(1));
        configureInstrument(library);
        // Raw directory listings, taken before a test acts. Comparing them again later shows that
        // no file was renamed or added, not even to another form of its own name.
        before = listingsNow();
    }
    // The preset files found (the factory's programs have bass sounds too).
    std::vector<std::string> found(const std::string& text) const {
        PresetIndex::Query q;
        q.text = text;
        std::vector<int> out;
        library.index.filter(q, out);
        std::vector<std::string> names;
        for (int n : out)
            if (library.index.presets[size_t(n)].isFile())
                names.push_back(library.index.presets[size_t(n)].name);
        return names;
    }
    // Lists the folders on disk and not the index, which could hide a change in the bytes of a
    // name.
    std::vector<std::vector<std::string>> listingsNow() const {
        return {listing("Pads"), listing("Mac"), listing("Leads")};
    }
    std::vector<std::vector<std::string>> before;
};

TEST_F(FoldedNamesTest, SearchFindsANameHoweverItAndTheQueryWereWritten) {
    struct Case {
        std::string query;
        std::vector<std::string> names; // in display order: Leads, Mac, Pads
    };
    // The NFD twin comes first in each pair, because the bank Mac is listed before Pads.
    const std::vector<std::string> cafe = {kCafeNfd + " Pad", kCafeNfc + " Pad"};
    const std::vector<std::string> pad = {kPadNfd, kPadNfc};
    const std::vector<std::string> warm = {kWarmNfd + " Pad", kWarmNfc + " Pad"};
    const std::vector<std::string> alpha = {"\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1 Lead",
                                            "\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91 Saw"};
    // Folding covers case and normal form but does not strip accents, so "cafe" finds nothing. The
    // query of the single syllable has to match three jamo within a longer name, which works only
    // if both sides are brought to one form before they are compared.
    const Case cases[] = {
        {kPadNfc, pad},
        {kPadNfd, pad},
        {kCafeNfc, cafe},
        {kCafeNfd, cafe},
        {"caf\xC3\x89", cafe}, // cafÉ
        {"CAFE\xCC\x81 pad", cafe},
        {"cafe", {}}, // the accent is a letter of its own
        {kWarmNfc, warm},
        {kWarmNfd, warm},
        {"\xED\x95\x9C", warm},                      // 한 as typed finds the syllable inside the NFD name
        {"\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", alpha}, // αλφα
        {"\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91", alpha}, // ΑΛΦΑ
        {"bass", {"Bass Lead", "BASS Saw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.query));
        EXPECT_EQ(found(c.query), c.names);
    }
    EXPECT_EQ(listingsNow(), before) << "a search renames nothing";
}

TEST_F(FoldedNamesTest, ATagIsOneTagInEitherFormAndCase) {
    const int tag = library.index.tagId(kCafeNfc, true);
    ASSERT_GE(tag, 0);
    // The last spelling also has spaces around it, which must not make a new tag.
    for (const std::string& typed : {kCafeNfd, std::string("CAF\xC3\x89"), std::string(" cafe\xCC\x81 ")}) {
        SCOPED_TRACE(testing::PrintToString(typed));
        // Creation is allowed here, so a spelling that was not recognised would show up as a new
        // id.
        EXPECT_EQ(library.index.tagId(typed, true), tag);
    }
    EXPECT_EQ(library.index.tags.back(), kCafeNfc) << "kept as first typed";
    // A metadata file that holds the tag in both forms, on the table and on
    // a preset, gives one tag, carried once, and finds it by either.
    const size_t tags = library.index.tags.size();
    put(".library", metaText("tags=" + kCafeNfd + ",Bass\n[Mac/" + kPadNfd +
                             ".orvanepreset]\ntags=" + kCafeNfc + "," + kCafeNfd + ",CAF\xC3\x89\n"));
    // A second library on the same folder reads the metadata from disk and shares nothing in
    // memory with the first.
    PresetLibrary other;
    configureInstrument(other);
    // The table line brings in one tag beyond the built-in ones, as the first library has, and the
    // three spellings on the preset add none.
    ASSERT_EQ(other.index.tags.size(), tags) << testing::PrintToString(other.index.tags);
    const int n = presetNamed(other, kPadNfd);
    ASSERT_GE(n, 0);
    const int otherTag = other.index.tagId(kCafeNfc, false);
    ASSERT_GE(otherTag, 0);
    EXPECT_EQ(other.index.presets[size_t(n)].meta.tags, std::vector<uint16_t>{uint16_t(otherTag)});
    PresetIndex::Query byTag;
    // The preset's line ends in a capital spelling and the table line holds the NFD one; the query
    // must reach the same id.
    byTag.tags = {other.index.tagId(kCafeNfd, false)};
    std::vector<int> out;
    other.index.filter(byTag, out);
    EXPECT_EQ(out, std::vector<int>{n});
}

TEST_F(FoldedNamesTest, SavingANameThatIsThereInAnotherFormOrCaseAsksFirstAndReplacesThatFile) {
    const int mac = bank("Mac");
    const int old = preset("Mac", kCafeNfd + " Pad");
    library.index.setField(old, "author", "Ann");
    const size_t presets = library.index.presets.size();
    for (const std::string& typed : {kCafeNfc + " Pad", std::string("CAF\xC3\x89 pad")}) {
        SCOPED_TRACE(testing::PrintToString(typed));
        std::string err;
        // Without leave to overwrite, the save fails and only reports that the name is taken,
        // which is the caller's cue to ask.
        EXPECT_EQ(library.saveInstance(mac, -1, typed, false, err), -1);
        EXPECT_EQ(err, "occupied");
    }
    // The search stays within the folder of the path given: the same name under Leads finds
    // nothing, and neither does the name without its accent.
    EXPECT_EQ(library.sameNamedFile(dir() + "/Mac/" + kCafeNfc + " Pad.orvanepreset"), old);
    EXPECT_EQ(library.sameNamedFile(dir() + "/Mac/cafe Pad.orvanepreset"), -1);
    EXPECT_EQ(library.sameNamedFile(dir() + "/Leads/" + kCafeNfc + " Pad.orvanepreset"), -1);

    std::string err;
    const int replaced = library.saveInstance(mac, -1, kCafeNfc + " Pad", true, err);
    ASSERT_GE(replaced, 0) << err;
    // The path keeps the NFD spelling of the file on disk although the NFC one was typed. Writing
    // to the typed path would leave two files that read the same.
    EXPECT_EQ(library.index.presets[size_t(replaced)].path, dir() + "/Mac/" + kCafeNfd + " Pad.orvanepreset");
    // Metadata belongs to the preset replaced and outlives the save over it.
    EXPECT_EQ(library.index.presets[size_t(replaced)].meta.fields.at("author"), "Ann");
    EXPECT_EQ(library.index.presets.size(), presets);
    EXPECT_EQ(read("Mac/" + kCafeNfd + " Pad.orvanepreset"), stateBlob());
    EXPECT_EQ(listingsNow(), before) << "the NFD file keeps its name, no twin is written";
}

TEST_F(FoldedNamesTest, TheSaveDialogProposesANameNoPresetHasInAnyCase) {
    // One name lies at the top and the other in the bank Mac, so the proposal must look through
    // all banks: 1 and 2 are taken whatever their capitals, and 3 is free.
    put("user 1.orvanepreset", presetBytes(2));
    put("Mac/USER 2.orvanepreset", presetBytes(2));
    library.rescan();
    EXPECT_EQ(firstFreeUserName(library.index), "User 3");
}

TEST_F(FoldedNamesTest, RenamingOntoAnotherPresetsNameInAnotherFormIsRefused) {
    put("Mac/Other.orvanepreset", presetBytes(2));
    library.rescan();
    std::string err;
    EXPECT_FALSE(library.rename(preset("Mac", "Other"), kCafeNfc + " PAD", err, nullptr));
    EXPECT_EQ(err, "a preset of that name is there already");
    // A preset's own name in other capitals is a rename like any other.
    err.clear();
    // Receives the preset's index after the rename; the old index may no longer fit, since the new
    // name can sort elsewhere.
    int renamed = -1;
    ASSERT_TRUE(library.rename(preset("Mac", kCafeNfd + " Pad"), kCafeNfd + " PAD", err, &renamed)) << err;
    EXPECT_EQ(library.index.presets[size_t(renamed)].name, kCafeNfd + " PAD");
    // A bank, likewise, beside a folder whose name reads the same.
    put("Caf\xC3\xA9/x.orvanepreset", presetBytes(3));
    library.rescan();
    err.clear();
    // The folder made above is spelt in NFC and the new name in NFD, so comparing bytes would let
    // it through.
    EXPECT_FALSE(library.renameBank(bank("Mac"), kCafeNfd, err));
    EXPECT_EQ(err, "a bank of that name is there already");
}

TEST_F(FoldedNamesTest, NamesSortAsTheyReadAndTheFactoryBankKeepsItsOrder) {
    // \303\211 is written in octal because a hex escape would take the c of "cho" as a further
    // digit.
    for (const char* name : {"Zebra", "\xC4\xB0nce Pad", "ince Pad", "Alpha", "\303\211cho", "bass 10",
                             "Bass 9", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1"})
        put(std::string("Sorted/") + name + ".orvanepreset", presetBytes(4));
    for (const char* name : {"Zulu", "\xC3\x89t\xC3\xA9", "alpha"})
        put(std::string("Sorted/") + name + "/x.orvanepreset", "x");
    library.rescan();
    // Numbers compare by value, 9 before 10, and capitals do not separate "Bass" from "bass". The
    // accented E sorts among the E's instead of after Z, and Greek follows Latin.
    EXPECT_EQ(namesIn("Sorted"),
              (std::vector<std::string>{"Alpha", "Bass 9", "bass 10", "\303\211cho", "ince Pad",
                                        "\xC4\xB0nce Pad", "Zebra", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1"}));
    std::vector<std::string> children;
    for (int32_t c : library.index.banks[size_t(bank("Sorted"))].children)
        children.push_back(library.index.banks[size_t(c)].name);
    EXPECT_EQ(children, (std::vector<std::string>{"alpha", "\xC3\x89t\xC3\xA9", "Zulu"}));
    const PluginDescriptor& d = *instance->descriptor;
    std::vector<std::string> factory, programs;
    for (int n : library.index.banks[size_t(bank("Factory"))].presets)
        factory.push_back(library.index.presets[size_t(n)].name);
    for (int p = 0; p < int(d.numPresets); ++p)
        programs.push_back(d.presets[p].name);
    // The factory's programs stay in the order of the descriptor's table, whatever their names.
    EXPECT_EQ(factory, programs);
}

// What a save over replaces, by the file's own spelling: the exact one of
// twins, else the preset loaded, else none and the twins are named.
TEST_F(LibraryTest, ASaveOverReplacesTheFileItNamesAndOfTwinsTheExactThenTheLoadedOne) {
    // The two forms of one name are distinct files on disk, so they can be twins just as "Pad" and
    // "pad" can.
    const std::string cafeNfc = "Caf\xC3\xA9", cafeNfd = "Cafe\xCC\x81";
    struct Case {
        std::string bank;
        std::vector<std::string> files;
        std::string typed;
        std::string loaded;   // "" for none
        std::string replaced; // "" where none is
        std::vector<std::string> twins;
    };
    // For the files "Pad" and "pad": typing "Pad" takes the exact file even with "pad" loaded;
    // "pAd" matches neither exactly, so the loaded "pad" is taken; "PAD" with nothing loaded
    // leaves no choice, and both are named. A single file that differs only in case is replaced
    // without being loaded. Sharp s is not ss, so the last case replaces nothing.
    const Case cases[] = {
        {"Keys", {"soft keys"}, "Soft Keys", "", "soft keys", {}},
        {"Pads", {"Pad", "pad"}, "Pad", "pad", "Pad", {}},
        {"Pads", {"Pad", "pad"}, "pad", "", "pad", {}},
        {"Pads", {"Pad", "pad"}, "PAD", "", "", {"Pad", "pad"}},
        {"Pads", {"Pad", "pad"}, "pAd", "pad", "pad", {}},
        {"Pads", {"Pad", "pad"}, "PAD", "Pad", "Pad", {}},
        {"Cafes", {cafeNfc, cafeNfd}, "CAF\xC3\x89", "", "", {cafeNfd, cafeNfc}},
        {"Cafes", {cafeNfc, cafeNfd}, cafeNfc, cafeNfd, cafeNfc, {}},
        {"Cafes", {cafeNfc, cafeNfd}, cafeNfd, "", cafeNfd, {}},
        {"Cafes", {cafeNfc, cafeNfd}, "CAF\xC3\x89", cafeNfd, cafeNfd, {}},
        {"Words", {"Masse"}, "Ma\xC3\x9F" "e", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed) + " in " + c.bank);
        // Cases reuse bank names, so files left from the case before would count as twins.
        std::filesystem::remove_all(dir() + "/" + c.bank);
        // Each file gets a content of its own, so that the check at the end can tell which one was
        // written.
        for (size_t i = 0; i < c.files.size(); ++i) put(c.bank + "/" + c.files[i] + ".orvanepreset", "old " + std::to_string(i));
        configureInstrument(library);
        const auto pathOf = [&](const std::string& stem) { return dir() + "/" + c.bank + "/" + stem + ".orvanepreset"; };
        const int loaded = c.loaded.empty() ? -1 : library.fileIndexOf(pathOf(c.loaded));
        std::vector<int> twins;
        // Gives the index of the preset to replace, or -1. The list is filled only where several
        // files match and none can be preferred.
        const int replaced = library.replacedBy(pathOf(c.typed), loaded, &twins);
        EXPECT_EQ(replaced < 0 ? std::string() : library.fileStem(library.index.presets[size_t(replaced)].path), c.replaced);
        std::vector<std::string> named;
        for (int t : twins) named.push_back(library.fileStem(library.index.presets[size_t(t)].path));
        EXPECT_EQ(named, c.twins);

        std::string err;
        const int b = bank(c.bank);
        if (!c.twins.empty()) {
            // Leave to overwrite is given, yet the save must refuse, because it does not say which
            // of the twins is meant.
            EXPECT_EQ(library.saveInstance(b, -1, c.typed, true, err), -1);
            EXPECT_EQ(err, "several presets have that name: " + library.quotedNames(twins));
        } else if (!c.replaced.empty()) {
            // Naming the file to replace is not leave to replace it: without the overwrite flag
            // the answer is still "occupied".
            EXPECT_EQ(library.saveInstance(b, -1, c.typed, false, err, pathOf(c.replaced)), -1);
            EXPECT_EQ(err, "occupied");
            err.clear();
            const int saved = library.saveInstance(b, -1, c.typed, true, err, pathOf(c.replaced));
            ASSERT_GE(saved, 0) << err;
            // The sound went to the file named, under that file's own spelling, not the typed one.
            EXPECT_EQ(library.index.presets[size_t(saved)].path, pathOf(c.replaced));
        } else {
            EXPECT_GE(library.saveInstance(b, -1, c.typed, false, err), 0) << err << ": a name of its own";
        }
        // Only the file named took the sound; no twin was written.
        for (size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(read(c.bank + "/" + c.files[i] + ".orvanepreset"),
                      c.files[i] == c.replaced ? stateBlob() : "old " + std::to_string(i))
                << c.files[i];
        // One file more is expected only where the name was free: "Masse" with "Maße" typed ends
        // with two files, the other cases with as many as before.
        EXPECT_EQ(listing(c.bank).size(), c.files.size() + (c.replaced.empty() && c.twins.empty() ? 1 : 0));
    }
}

// Names that simple case folding keeps apart are two names to every check
// of identity: the existing-name check, a rename and a tag; those it joins
// are one.
TEST_F(LibraryTest, IdentityFollowsSimpleCaseFoldingInSavesRenamesAndTags) {
    struct Case {
        const char* what;
        // Literals are split after some escapes because the letter that follows, such as e or E,
        // would be read as part of the hex number.
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"sharp s", "Ma\xC3\x9F" "e", "Masse", false},
        {"sharp s in a rename", "Busse", "Bu\xC3\x9F" "e", false},
        {"capital sharp s", "MA\xE1\xBA\x9E" "E", "ma\xC3\x9F" "e", true},
        {"sigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true},
        {"dotted I", "\xC4\xB0nce", "ince", false},
        {"dotless i", "\xC4\xB1nce", "Ince", false},
        {"Kelvin sign", "\xE2\x84\xAA" "elvin", "kelvin", true},
        {"ligature", "\xEF\xAC\x81le", "file", false},
        {"NFC and NFD", "Caf\xC3\xA9", "CAFE\xCC\x81", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir() + "/Words");
        put("Words/" + c.a + ".orvanepreset", presetBytes(1));
        put("Words/Other.orvanepreset", presetBytes(2));
        configureInstrument(library);
        const int b = bank("Words");
        std::string err;
        EXPECT_EQ(library.sameNamedFile(dir() + "/Words/" + c.b + ".orvanepreset") >= 0, c.same);
        const int saved = library.saveInstance(b, -1, c.b, false, err);
        // Overwriting is not allowed, so a failure here means that the name counted as taken.
        EXPECT_EQ(saved < 0, c.same) << err;
        if (saved >= 0) {
            // The save that succeeded has put a file of this very name there. It has to go, or the
            // rename below would be refused because of it and not because of the pair under test.
            std::filesystem::remove(dir() + "/Words/" + c.b + ".orvanepreset");
            library.rescan();
        }
        err.clear();
        EXPECT_EQ(library.rename(preset("Words", "Other"), c.b, err, nullptr), !c.same) << err;
        if (c.same) {
            EXPECT_EQ(err, "a preset of that name is there already");
        }
        // Both calls may create the tag, so equal ids mean that the two spellings are one tag
        // whichever call ran first.
        EXPECT_EQ(library.index.tagId(c.a, true) == library.index.tagId(c.b, true), c.same);
    }
}

// Every name the library picks for a new preset or bank steps past those
// that are there in another case or form.
TEST_F(LibraryTest, NamesTheLibraryPicksAreNoTwinsOfNamesThere) {
    const std::string cafeNfc = "Caf\xC3\xA9", cafeNfd = "Cafe\xCC\x81";
    // "From" holds names that meet a twin in "Into": two by capitals and one by normal form. The
    // banks below do the same for newBank and duplicateBank.
    put("From/Pad.orvanepreset", presetBytes(1));
    put("From/" + cafeNfc + ".orvanepreset", presetBytes(2));
    put("From/Lead.orvanepreset", presetBytes(3));
    put("Into/pad.orvanepreset", presetBytes(4));
    put("Into/" + cafeNfd + ".orvanepreset", presetBytes(5));
    put("Into/lead.orvanepreset", presetBytes(6));
    put("new bank/x.orvanepreset", presetBytes(7));
    put("Keys/x.orvanepreset", presetBytes(8));
    put("keys copy/x.orvanepreset", presetBytes(8));
    configureInstrument(library);
    std::string err;
    const std::vector<int> copied =
        library.copyPlaced({preset("From", "Pad"), preset("From", cafeNfc)}, nullptr, bank("Into"), -1, false, false, err);
    EXPECT_EQ(copied.size(), 2u) << err;
    // The same call with its move flag set, so the source must be gone afterwards, while the name
    // is still chosen as for a copy.
    const std::vector<int> moved = library.copyPlaced({preset("From", "Lead")}, nullptr, bank("Into"), -1, true, false, err);
    EXPECT_EQ(moved.size(), 1u) << err;
    // The numbered names keep the spelling of the source, as in "Lead (2)" beside "lead". The
    // listing is in byte order, with capitals before small letters.
    EXPECT_EQ(listing("Into"), (std::vector<std::string>{cafeNfd + ".orvanepreset", cafeNfc + " (2).orvanepreset",
                                                         "Lead (2).orvanepreset", "Pad (2).orvanepreset",
                                                         "lead.orvanepreset", "pad.orvanepreset"}));
    EXPECT_FALSE(exists("From/Lead.orvanepreset"));

    // Two entries of a bank file whose names differ in case come in as two names.
    put("Twins/Pad.orvanepreset", presetBytes(1));
    put("Twins/pad.orvanepreset", presetBytes(2));
    library.rescan();
    ASSERT_TRUE(library.exportBank(bank("Twins"), root + "/keys.orvanebank", err)) << err;
    const int imported = library.importBankFile(root + "/keys.orvanebank", err);
    ASSERT_GE(imported, 0) << err;
    // The file is called "keys" and a bank "Keys" is there, so the new bank steps on to a number
    // too.
    EXPECT_EQ(library.index.banks[size_t(imported)].path, "keys (2)");
    // The first entry keeps its name; the second is compared with what the import has already
    // placed and gets the number.
    EXPECT_EQ(listing("keys (2)"), (std::vector<std::string>{"Pad.orvanepreset", "pad (2).orvanepreset"}));

    const int made = library.newBank(-1, "New Bank", err);
    ASSERT_GE(made, 0) << err;
    EXPECT_EQ(library.index.banks[size_t(made)].path, "New Bank (2)");
    const int duplicate = library.duplicateBank(bank("Keys"), err);
    ASSERT_GE(duplicate, 0) << err;
    // "Keys copy" is the name a duplicate would get, but "keys copy" is there already.
    EXPECT_EQ(library.index.banks[size_t(duplicate)].path, "Keys copy (2)");
}

// Each folder below the preset folder whose entries include two of one
// name in other capitals or forms, with those names.
std::string twinsUnder(const std::string& top) {
    std::string found;
    // The top folder is not among the entries that the recursive walk gives, so it is added by
    // hand.
    std::vector<std::string> folders{top};
    for (const auto& e : std::filesystem::recursive_directory_iterator(top))
        if (e.is_directory()) folders.push_back(e.path().string());
    for (const std::string& f : folders) {
        // A map for each folder, since the same name in two folders is no twin. Files and
        // subfolders go into the same map.
        std::map<std::string, std::string> byKey;
        for (const auto& e : std::filesystem::directory_iterator(f)) {
            const std::string name = e.path().filename().string();
            // Names with a leading dot, such as the metadata file .library, are not presets or
            // banks.
            if (name.front() == '.') continue;
            // emplace keeps the entry that is there: when fresh is false, at points to the earlier
            // name with the same key, and both can be reported.
            auto [at, fresh] = byKey.emplace(qk::unicode::nameKey(name), name);
            if (!fresh) found += f + ": \"" + at->second + "\" and \"" + name + "\"\n";
        }
    }
    return found;
}

// Random sequences of the edits that name files, over names that are one
// name or two by case, normal form and ß: saves (over a file as the save
// dialog asks, with a preset loaded or not), renames, copies, moves, new
// banks and imports. The program never makes a twin of a name, and a save
// over writes the file it was told of. A failure prints its seed and steps;
// ZR_NAMES_SEED=N runs that sequence alone.
TEST_F(LibraryTest, RandomEditsOverCaseFormAndSharpSNeverMakeATwin) {
    // Ten spellings of four names: Pad, Café, Maße and Masse. So few names make clashes frequent.
    const std::vector<std::string> names = {"Pad",   "pad",   "PAD",   "Caf\xC3\xA9", "Cafe\xCC\x81", "CAF\xC3\x89",
                                            "Ma\xC3\x9F" "e", "Masse", "MASSE", "MA\xE1\xBA\x9E" "E"};
    std::vector<unsigned> seeds;
    if (const char* one = std::getenv("ZR_NAMES_SEED")) seeds.push_back(unsigned(std::atoi(one)));
    for (unsigned s = 0; s < 30 && seeds.empty(); ++s) seeds.push_back(s);
    for (unsigned seed : seeds) {
        // Empties the preset folder before each sequence, so the result depends on the seed alone
        // and not on the sequence before.
        for (const auto& e : std::filesystem::directory_iterator(dir())) std::filesystem::remove_all(e.path());
        put("A/Pad.orvanepreset", presetBytes(1));
        put("B/Masse.orvanepreset", presetBytes(2));
        configureInstrument(library);
        std::mt19937 rng(seed);
        // The standard fixes the output of mt19937 for a seed, and the plain remainder keeps the
        // choice the same with any standard library, which a distribution class would not. n must
        // not be 0.
        const auto pick = [&](size_t n) { return size_t(rng() % n); };
        std::string steps;
        for (int step = 0; step < 25; ++step) {
            // Collected anew for each step, because an edit can renumber the banks and presets. No
            // step deletes a bank, so there is one to pick from.
            std::vector<int> banks, files;
            for (size_t b = 0; b < library.index.banks.size(); ++b)
                if (library.index.banks[b].writable() && !library.index.banks[b].slotted()) banks.push_back(int(b));
            for (size_t n = 0; n < library.index.presets.size(); ++n)
                if (library.index.presets[n].isFile()) files.push_back(int(n));
            const std::string name = names[pick(names.size())];
            const int bank = banks[pick(banks.size())];
            const std::string into = library.index.banks[size_t(bank)].path;
            std::string err;
            // Without files only the first three edits are possible, since the others need a
            // preset to act on. Of six numbers, 4 and 5 both fall to the default, so copies and
            // moves together come up twice as often as a rename.
            switch (pick(files.empty() ? 3 : 6)) {
            case 0: {
                const std::string path = library.index.banks[size_t(bank)].dir + "/" + name + ".orvanepreset";
                const int loaded = files.empty() || pick(2) == 0 ? -1 : files[pick(files.size())];
                std::vector<int> twins;
                // Done as the save dialog does it: first ask what would be replaced, then save
                // with that answer.
                const int target = library.replacedBy(path, loaded, &twins);
                steps += "save " + name + " in " + into + (loaded >= 0 ? " loaded " + library.index.presets[size_t(loaded)].path : "") + "\n";
                // Copied as a path before the save, since the index in target may name another
                // preset afterwards.
                const std::string told = target >= 0 ? library.index.presets[size_t(target)].path : std::string();
                const int saved = library.saveInstance(bank, -1, name, target >= 0, err, told);
                // With a target, the save must succeed and write that file. With twins and no
                // target it must refuse. A name that is free has no check here beyond the one for
                // twins below.
                if (target >= 0) {
                    ASSERT_GE(saved, 0) << err << "\nseed " << seed << ":\n" << steps;
                    EXPECT_EQ(library.index.presets[size_t(saved)].path, told) << "seed " << seed << ":\n" << steps;
                    // read takes a path relative to the preset folder, so the folder and the slash
                    // after it are cut off.
                    EXPECT_EQ(read(told.substr(dir().size() + 1)), stateBlob()) << "seed " << seed << ":\n" << steps;
                } else if (!twins.empty()) {
                    EXPECT_EQ(saved, -1) << "seed " << seed << ":\n" << steps;
                }
                break;
            }
            case 1:
                steps += "new bank " + name + "\n";
                library.newBank(-1, name, err);
                break;
            case 2: {
                const std::string file = root + "/" + name + ".orvanebank";
                steps += "export " + into + " and import it as " + name + "\n";
                if (library.exportBank(bank, file, err)) library.importBankFile(file, err);
                // The bank file lies outside the preset folder, so it is removed here and not by
                // the clearing at the start of a sequence.
                std::filesystem::remove(file);
                break;
            }
            case 3: {
                const int n = files[pick(files.size())];
                steps += "rename " + library.index.presets[size_t(n)].path + " to " + name + "\n";
                // The result is ignored: a refusal is a proper answer to a name that is taken.
                // What counts is the state of the folders afterwards.
                library.rename(n, name, err, nullptr);
                break;
            }
            default: {
                const int n = files[pick(files.size())];
                const bool move = pick(2) == 0;
                steps += std::string(move ? "move " : "copy ") + library.index.presets[size_t(n)].path + " to " + into + "\n";
                library.copyPlaced({n}, nullptr, bank, -1, move, false, err);
                break;
            }
            }
            const std::string twins = twinsUnder(dir());
            // Checked after each step, so the last line of steps is the edit that made the twin;
            // each edit is noted before it runs.
            ASSERT_EQ(twins, "") << "seed " << seed << ":\n" << steps;
        }
    }
}

} // namespace
} // namespace zra::test
