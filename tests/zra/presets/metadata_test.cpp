#include "library_fixture.h"

#include "zra/core/state_blob.h"
#include "zra/presets/meta_text.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <gtest/gtest.h>

namespace zra::test {
namespace {

constexpr const char* kHeader = "# preset metadata: tags and fields, by the preset's path under the preset folder\n";

// An index with one file preset and one factory program whose base has a
// tag and an author.
PresetIndex twoPresets() {
    PresetIndex index;
    index.tagId("Bass", true);
    index.tagId("Pad", true);
    const int user = index.bankAt("User");
    const int factory = index.bankAt("Factory");
    PresetRec file;
    file.path = "/p/Warm.orvanepreset";
    file.name = "Warm";
    file.bank = user;
    file.key = "Warm.orvanepreset";
    PresetRec program;
    program.program = 0;
    program.name = "Init";
    program.bank = factory;
    program.key = "factory:Factory/Init";
    program.base.tags = {0};
    program.base.fields["author"] = "Ann";
    program.meta = program.base;
    index.presets = {file, program};
    index.sortBanks();
    return index;
}

TEST(PresetMetadata, EmptyIndexWritesHeaderAndTagsLine) {
    EXPECT_EQ(PresetIndex().saveMeta(), std::string(kHeader) + "tags=\n");
}

TEST(PresetMetadata, OnlyDifferencesFromTheBaseAreWritten) {
    struct Case {
        const char* what;
        std::function<void(PresetIndex&)> edit;
        std::string sections;
    };
    const Case cases[] = {
        {"nothing changed", [](PresetIndex&) {}, ""},
        {"a field of a file", [](PresetIndex& x) { x.setField(0, "author", "Bo"); },
         "[Warm.orvanepreset]\nauthor=Bo\n"},
        {"a base field taken away", [](PresetIndex& x) { x.setField(1, "author", ""); },
         "[factory:Factory/Init]\nauthor=\n"},
        {"base tags reordered", [](PresetIndex& x) { x.presets[1].meta.tags = {1, 0}; },
         "[factory:Factory/Init]\ntags=Pad,Bass\n"},
        {"tag without a name", [](PresetIndex& x) { x.presets[0].meta.tags = {7, 1}; },
         "[Warm.orvanepreset]\ntags=Pad\n"},
        {"escapes", [](PresetIndex& x) { x.setField(0, "comment", "two\nlines \\n back\\ cr\r"); },
         "[Warm.orvanepreset]\ncomment=two\\nlines \\\\n back\\\\ cr\\r\n"},
        {"pending", [](PresetIndex& x) { x.pending["Gone.orvanepreset"].fields["author"] = "Cy"; },
         "[Gone.orvanepreset]\nauthor=Cy\n"},
        {"empty pending is dropped", [](PresetIndex& x) { x.pending["Gone.orvanepreset"]; }, ""},
        {"keys that cannot be read back", [](PresetIndex& x) {
             for (const char* key : {"a\nb", "k=v", "tags", "#c"})
                 x.setField(0, key, "v");
             x.setField(0, "[s", "v]");
             x.setField(0, "[t", "v");
         },
         "[Warm.orvanepreset]\n[t=v\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresetIndex index = twoPresets();
        c.edit(index);
        EXPECT_EQ(index.saveMeta(), std::string(kHeader) + "tags=Bass,Pad\n" + c.sections);
    }
}

TEST(PresetMetadata, ReaderAppliesSectionsAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint16_t> fileTags;
        std::map<std::string, std::string> fileFields;
        std::map<std::string, std::string> programFields;
        size_t pending;
    };
    const Case cases[] = {
        {"CR LF line ends", "tags=Bass\r\n[Warm.orvanepreset]\r\nauthor=Bo\r\ntags=Pad\r\n", {1}, {{"author", "Bo"}},
         {{"author", "Ann"}}, 0},
        {"tag pieces cleaned and merged", "[Warm.orvanepreset]\ntags= Pad ,pad,,[FX]\n", {1, 2}, {}, {{"author", "Ann"}}, 0},
        {"later section wins from the base", "[factory:Factory/Init]\ncomment=x\n[factory:Factory/Init]\nrating=3\n",
         {}, {}, {{"author", "Ann"}, {"rating", "3"}}, 0},
        {"removal of a base field", "[factory:Factory/Init]\nauthor=\n", {}, {}, {{"author", ""}}, 0},
        {"escapes undone", "[Warm.orvanepreset]\ncomment=a\\nb\\\\n\\q\\\n", {}, {{"comment", "a\nb\\nq\\"}},
         {{"author", "Ann"}}, 0},
        {"malformed lines skipped", "author=before any section\n[\nnoequals\n[Warm.orvanepreset]\nx\n=empty key\n",
         {}, {{"", "empty key"}}, {{"author", "Ann"}}, 0},
        {"unknown keys go to pending", "[Other.orvanepreset]\nauthor=Di\n[Warm.orvanepreset]\n", {}, {},
         {{"author", "Ann"}}, 1},
        {"escaped section key", "[W\\arm.orvanepreset]\nauthor=Ed\n", {}, {{"author", "Ed"}}, {{"author", "Ann"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresetIndex index = twoPresets();
        index.loadMeta(c.text);
        EXPECT_EQ(index.presets[0].meta.tags, c.fileTags);
        EXPECT_EQ(index.presets[0].meta.fields, c.fileFields);
        EXPECT_EQ(index.presets[1].meta.fields, c.programFields);
        EXPECT_EQ(index.pending.size(), c.pending);
    }
}

TEST(PresetMetadata, WrittenTextReadsBackToTheSameIndex) {
    PresetIndex index = twoPresets();
    index.setField(0, "comment", "line one\nline \\n two");
    index.setField(1, "author", "");
    index.setTag(0, index.tagId("New, tag", true), true);
    index.pending["Gone/x.orvanepreset"].tags = {1};
    const std::string text = index.saveMeta();
    PresetIndex again = twoPresets();
    again.loadMeta(text);
    EXPECT_EQ(again.tags, index.tags);
    EXPECT_EQ(again.presets[0].meta.fields, index.presets[0].meta.fields);
    EXPECT_EQ(again.presets[0].meta.tags, index.presets[0].meta.tags);
    // A base field taken away reads back as an empty value, which counts as none.
    EXPECT_EQ(again.presets[1].meta.fields, (std::map<std::string, std::string>{{"author", ""}}));
    EXPECT_EQ(again.saveMeta(), text);
    EXPECT_EQ(again.presets[0].hay, index.presets[0].hay);
}

TEST(PresetMetadata, TagIdsFoldCaseAndFollowATableReplacedWhole) {
    PresetIndex index;
    EXPECT_EQ(index.tagId("Bass", true), 0);
    EXPECT_EQ(index.tagId(" bASS ", true), 0);
    EXPECT_EQ(index.tagId("Keys", false), -1);
    EXPECT_EQ(index.tagId("Keys", true), 1);
    index.tags = {"Pad", "Lead"}; // assigned whole, as a copy does
    EXPECT_EQ(index.tagId("lead", false), 1);
    EXPECT_EQ(index.tagId("bass", false), -1);
    index.tags.clear();
    EXPECT_EQ(index.tagId("Pad", true), 0);
    PresetIndex copy = index;
    EXPECT_EQ(copy.tagId("PAD", false), 0);
}

// A tag line of the full table's size, each name twice: every name once in
// the table and once on the preset, in the line's order.
TEST(PresetMetadata, ALongTagLineReadsBackInOrderWithoutRepeats) {
    std::string line;
    constexpr int kTags = 0x10000;
    for (int k = 0; k < kTags; ++k) line += "t" + std::to_string(k) + ",T" + std::to_string(k) + ",";
    PresetIndex index;
    PresetRec rec;
    rec.key = "a";
    index.presets.push_back(rec);
    index.loadMeta("tags=" + line + "\n[a]\ntags=" + line + "\n");
    ASSERT_EQ(index.tags.size(), size_t(kTags));
    const std::vector<uint16_t>& tags = index.presets[0].meta.tags;
    ASSERT_EQ(tags.size(), size_t(kTags));
    for (int k = 0; k < kTags; ++k) ASSERT_EQ(tags[k], k);
    EXPECT_EQ(index.tagId("one more", true), -1) << "ids are 16 bits";
}

TEST_F(LibraryTest, MetadataFileIsReadOnTheFirstScanAndWrittenWhole) {
    put("Pads/Warm.orvanepreset", "x");
    put(".library",
        metaText("tags=Zeta\n[Pads/Warm.orvanepreset]\nauthor=Ann\ntags=Zeta,Bass\n[Gone.orvanepreset]\nauthor=Bo\n"));
    configureInstrument(library);
    const int warm = preset("Pads", "Warm");
    EXPECT_EQ(library.index.presets[warm].meta.fields.at("author"), "Ann");
    EXPECT_EQ(library.index.tags[0], "Bass");  // configured tags take the first ids
    EXPECT_EQ(library.index.tags[9], "Zeta");
    EXPECT_EQ(library.index.presets[warm].hay, "warm\npads\nzeta\nbass\nann");
    ASSERT_TRUE(library.writeMeta());
    EXPECT_EQ(read(".library"), library.index.saveMeta());
    EXPECT_NE(read(".library").find("[Gone.orvanepreset]\nauthor=Bo\n"), std::string::npos);
    // No temporary left; the folder's lock file stays for the next write.
    EXPECT_EQ(listing(""), (std::vector<std::string>{".library", ".library.lock", "Pads"}));
}

TEST_F(LibraryTest, AnUnreadableMetadataFileIsSetAsideNotOverwritten) {
    put("Pads/Warm.orvanepreset", "x");
    const std::string original = "[Pads/Warm.orvanepreset]\nauthor=Ann\n";
    put(".library", original);
    fs->fails = [](zr::test::FaultyFileSystem::Op op, std::string_view path) {
        return op == zr::test::FaultyFileSystem::Op::OpenRead && path.ends_with("/.library");
    };
    configureInstrument(library);
    fs->fails = nullptr;
    EXPECT_TRUE(library.index.presets[preset("Pads", "Warm")].meta.fields.empty());
    EXPECT_EQ(library.metaProblem(), folder + "/.library: cannot be opened");
    put(".library.bak", "older");
    ASSERT_TRUE(library.writeMeta());
    EXPECT_EQ(read(".library.bak"), "older");
    EXPECT_EQ(read(".library.bak2"), original);
    EXPECT_EQ(read(".library"), library.index.saveMeta());
}

// The same unreadable file met at every start (one that another program puts
// back each time) is set aside once, and the library names that copy; a
// different one is kept beside it.
TEST_F(LibraryTest, TheSameUnreadableMetadataFileMetAgainIsSetAsideOnce) {
    put("Pads/Warm.orvanepreset", "x");
    struct Step {
        const char* what;
        std::string text;
        std::string keptIn;
        std::vector<std::string> asides; // the folder's .library.bak files after
    };
    const Step steps[] = {
        {"met first", "garbage\n", ".library.bak", {".library.bak"}},
        {"met again", "garbage\n", ".library.bak", {".library.bak"}},
        {"a different one", "other\n", ".library.bak2", {".library.bak", ".library.bak2"}},
        {"the first again", "garbage\n", ".library.bak", {".library.bak", ".library.bak2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        put(".library", step.text);
        PresetLibrary lib;
        configureInstrument(lib);
        EXPECT_EQ(lib.metaAsidePath(), "") << "not set aside before the write";
        ASSERT_TRUE(lib.writeMeta());
        EXPECT_EQ(lib.metaAsidePath(), folder + "/" + step.keptIn);
        EXPECT_EQ(read(step.keptIn), step.text);
        EXPECT_EQ(read(".library"), lib.index.saveMeta());
        std::vector<std::string> asides;
        for (const std::string& name : listing(""))
            if (name.starts_with(".library.bak")) asides.push_back(name);
        EXPECT_EQ(asides, step.asides);
    }
}

// A metadata file larger than any this program reads (sparse, so nothing is
// stored), met at the first scan or when another program puts it there
// while this one runs: never read, named with the reason, and set aside at
// the next write, which writes the index anew. The library goes on.
TEST_F(LibraryTest, AMetadataFileTooLargeToReadIsNamedAndSetAsideNotRead) {
    put("Pads/Warm.orvanepreset", "x");
    for (const uint64_t size : {uint64_t(1) << 40, uint64_t(2) << 30}) {
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (atStart ? " bytes, at the first scan" : " bytes, put there later"));
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().filename().string().rfind(".library", 0) == 0) std::filesystem::remove(entry.path());
            // Renamed into place whole, as another program's save would.
            const std::string huge = root + "/huge";
            std::ofstream(huge, std::ios::binary).flush();
            std::filesystem::resize_file(huge, size);
            PresetLibrary lib;
            if (atStart) {
                std::filesystem::rename(huge, folder + "/.library");
                configureInstrument(lib);
            } else {
                put(".library", metaText("[Pads/Warm.orvanepreset]\nauthor=Ann\n"));
                configureInstrument(lib);
                ASSERT_EQ(lib.metaProblem(), "");
                std::filesystem::rename(huge, folder + "/.library");
                lib.takeInDiskChanges();
            }
            const std::string why =
                "larger than " + std::to_string(kMaxStateBytes) + " bytes (" + std::to_string(size) + ")";
            EXPECT_EQ(lib.metaProblem(), folder + "/.library: " + why);
            const int warm = presetNamed(lib, "Warm");
            ASSERT_GE(warm, 0) << "the scan went on";
            lib.index.setField(warm, "favorite", "1");
            std::string reason;
            ASSERT_TRUE(lib.writeMeta(&reason)) << reason;
            EXPECT_EQ(std::filesystem::file_size(folder + "/.library.bak"), size) << "set aside whole";
            EXPECT_NE(read(".library").find("favorite=1"), std::string::npos);
        }
    }
}

// A metadata file with lines this program never writes, or one that does not
// begin as its own text, is named (path and reason) and put aside at the
// next write; of the program's own text, what could be read stays in use.
TEST_F(LibraryTest, AMetadataFileWithUnreadableLinesIsReportedAndSetAside) {
    struct Case {
        const char* what;
        std::string text;
        bool refused;
        const char* author; // Warm's author as read
    };
    const std::string own = std::string(kHeader) + "tags=Bass\n\n[Pads/Warm.orvanepreset]\nauthor=Ann\n";
    const Case cases[] = {
        {"the program's own", own, false, "Ann"},
        {"a word", "garbage\n", true, ""},
        {"a zero byte after good lines",
         metaText("[Pads/Warm.orvanepreset]\nauthor=Ann\n" + std::string(1, '\0') + "\x01\x02"), true, "Ann"},
        {"a stray line", metaText("[Pads/Warm.orvanepreset]\nauthor=Ann\nwhat is this\n"), true, "Ann"},
        // Text that reads as metadata but does not begin as this program's:
        // none of it is taken.
        {"one = on a line", "x=y\n", true, ""},
        {"sections without the header", "[Pads/Warm.orvanepreset]\nauthor=Ann\n", true, ""},
        {"the header cut short", std::string(kHeader).substr(0, 20) + "\n[Pads/Warm.orvanepreset]\nauthor=Ann\n",
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        put("Pads/Warm.orvanepreset", "x");
        put(".library", c.text);
        PresetLibrary lib;
        configureInstrument(lib);
        const int warm = presetNamed(lib, "Warm");
        ASSERT_GE(warm, 0);
        const std::map<std::string, std::string>& fields = lib.index.presets[size_t(warm)].meta.fields;
        EXPECT_EQ(fields.contains("author") ? fields.at("author") : "", c.author);
        EXPECT_EQ(lib.metaProblem(),
                  c.refused ? folder + "/.library: not preset metadata this version reads" : std::string());
        ASSERT_TRUE(lib.writeMeta());
        EXPECT_EQ(read(".library"), lib.index.saveMeta());
        EXPECT_EQ(exists(".library.bak"), c.refused);
        if (c.refused) {
            EXPECT_EQ(read(".library.bak"), c.text) << "the file as it was, aside";
        }
    }
}

TEST_F(LibraryTest, AFailedMetadataWriteKeepsTheOldFile) {
    put("Pads/Warm.orvanepreset", "x");
    configureInstrument(library);
    library.index.setField(preset("Pads", "Warm"), "author", "Ann");
    ASSERT_TRUE(library.writeMeta());
    const std::string before = read(".library");
    library.index.setField(preset("Pads", "Warm"), "author", "Bo");
    fs->fails = [](zr::test::FaultyFileSystem::Op op, std::string_view) {
        return op == zr::test::FaultyFileSystem::Op::Write;
    };
    EXPECT_FALSE(library.writeMeta());
    fs->fails = nullptr;
    EXPECT_EQ(read(".library"), before);
    EXPECT_EQ(listing(""), (std::vector<std::string>{".library", ".library.lock", "Pads"}));
    EXPECT_EQ(library.index.presets[preset("Pads", "Warm")].meta.fields.at("author"), "Bo");
}

TEST(PresetMetadataFile, NothingIsWrittenWithoutAPresetFolder) {
    PresetLibrary lib;
    EXPECT_EQ(lib.presetDir(), "");
    EXPECT_FALSE(lib.writeMeta());
}

// A key goes where the moves its text had not seen take it: each rename in
// turn (a later one of a key it reached too), a folder's rename with every
// key under it, and no further once a delete ended it. A move its text had
// seen is passed over, unless an unseen one took the key there first.
TEST(PresetMetaMoves, AKeyFollowsTheMovesItsTextHadNotSeen) {
    const std::vector<MetaMove> moves = {
        {"01", "Pads/a.p", "Pads/b.p"},    {"02", "Pads/b.p", "Pads/c.p"}, {"03", "Pads/", "Soft/"},
        {"04", "Soft/x.p", ""},            {"05", "Lead/", ""},            {"06", "Soft/c.p", "Soft/d.p"},
    };
    struct Case {
        const char* key;
        std::set<std::string, std::less<>> known;
        std::optional<std::string> at;
    };
    const Case cases[] = {
        {"Pads/a.p", {}, "Soft/d.p"},
        {"Pads/b.p", {"01"}, "Soft/d.p"},
        {"Pads/b.p", {"01", "02", "03"}, "Pads/b.p"},
        {"Pads/a.p", {"02"}, "Soft/d.p"},  // b reached by an unseen move: the seen one counts after it
        {"Pads/x.p", {}, std::nullopt},
        {"Lead/y.p", {}, std::nullopt},
        {"Lead/y.p", {"05"}, "Lead/y.p"},
        {"Keys/a.p", {}, "Keys/a.p"},
        {"Soft/c.p", {"01", "02", "03"}, "Soft/d.p"},
    };
    for (const Case& c : cases) EXPECT_EQ(followMetaKey(c.key, moves, c.known), c.at) << c.key;
}

// A key meant for one file does not follow a move of another file from its
// name: that file had gone before, unless it was made after the one that
// moved. A move of a file written anew before it moved (saves over it) names
// every file it replaced, and a key meant for any of them goes along. A
// delete ends only its own file's key; a file that took a name ends every
// key meant for another file made before it took it. Files told by number
// alone (a file system without birth times) are one file where the numbers
// are; moves without a file (written by an earlier version, or of a file
// that could not be asked) and keys without one follow by name.
TEST(PresetMetaMoves, AKeyMeantForAnotherFileThanTheOneThatMovedGoesNowhere) {
    const FileId f7{7, 700}, f8{8, 800}, f9{9, 750}, old{5, 500}, reused{7, 950};
    std::vector<MetaMove> moves = {{"01", "Pads/a.p", "Pads/b.p", f7, {}},
                                   {"02", "Pads/a.p", "Pads/c.p", f8, {f9}},  // saved over, then moved
                                   {"03", "Pads/c.p", "Pads/d.p", f8, {}},
                                   {"04", "Pads/", "Soft/", {}, {}}};
    struct Case {
        const char* key;
        FileId file;
        std::optional<std::string> at;
        FileId after;
    };
    const Case cases[] = {
        {"Pads/a.p", f7, "Soft/b.p", f7},          // the file that moved first; the later moves are of another
        {"Pads/a.p", old, std::nullopt, old},      // a file older than all of them
        {"Pads/a.p", reused, "Soft/a.p", reused},  // 7's number again, made after every one of them
        {"Pads/a.p", {7, 0}, "Soft/b.p", f7},      // told by number alone
        {"Pads/a.p", {}, "Soft/b.p", {}},          // not known: by name
        {"Pads/x.p", old, "Soft/x.p", old},        // a folder's move takes every file
    };
    for (const Case& c : cases) {
        FileId file = c.file;
        EXPECT_EQ(followMetaKey(c.key, moves, {}, &file), c.at) << c.key << " " << fileIdText(c.file);
        EXPECT_EQ(file, c.after) << c.key << " " << fileIdText(c.file);
    }
    // Made after 7 left (its move seen) on 9, which was saved over and moved.
    FileId seen = f9;
    EXPECT_EQ(followMetaKey("Pads/a.p", moves, {"01"}, &seen), "Soft/d.p");
    EXPECT_EQ(seen, f8);
    FileId older = old;
    EXPECT_EQ(followMetaKey("Pads/a.p", moves, {"01"}, &older), std::nullopt);
    for (MetaMove& move : moves) move.file = {}, move.was.clear();
    FileId unnumbered = f9;
    EXPECT_EQ(followMetaKey("Pads/a.p", moves, {}, &unnumbered), "Soft/b.p");

    // A file saved over twice (11, then 12, now 13, which reuses 11's
    // number) and renamed, then a delete of a file made later under the old
    // name.
    const FileId s1{11, 1100}, s2{12, 1200}, s3{11, 1300}, gone{13, 1400};
    const std::vector<MetaMove> saves = {{"11", "Pads/p.p", "Pads/q.p", s3, {s1, s2}},
                                         {"12", "Pads/p.p", "", gone, {}}};
    const Case saved[] = {
        {"Pads/p.p", s1, "Pads/q.p", s3},                    // as it was before the first save
        {"Pads/p.p", s2, "Pads/q.p", s3},                    // after the first
        {"Pads/p.p", s3, "Pads/q.p", s3},                    // after the second
        {"Pads/p.p", {11, 1000}, std::nullopt, {11, 1000}},  // before all of them, under the same number
        {"Pads/p.p", {10, 1250}, std::nullopt, {10, 1250}},  // made between them: never saved over
        {"Pads/p.p", {14, 1350}, std::nullopt, {14, 1350}},  // made after the rename, then deleted
        {"Pads/p.p", gone, std::nullopt, gone},              // the file the delete took
        {"Pads/p.p", {15, 1500}, "Pads/p.p", {15, 1500}},    // made after the delete
    };
    for (const Case& c : saved) {
        FileId file = c.file;
        EXPECT_EQ(followMetaKey(c.key, saves, {}, &file), c.at) << c.key << " " << fileIdText(c.file);
        EXPECT_EQ(file, c.after) << c.key << " " << fileIdText(c.file);
    }

    // A file made long ago that took the name at time 0x2000 (stamps begin
    // with the time), moved there: a key meant for a file made before that
    // time, older or younger than the file, had gone; the file itself and
    // one made after it stay.
    const FileId taker{21, 0x500};
    const std::vector<MetaMove> taken = {{"0000000000002000-1", "Pads/t.p", "Pads/t.p", taker, {}}};
    const Case took[] = {
        {"Pads/t.p", {22, 0x400}, std::nullopt, {22, 0x400}},
        {"Pads/t.p", {23, 0x1000}, std::nullopt, {23, 0x1000}},
        {"Pads/t.p", {21, 0x1000}, std::nullopt, {21, 0x1000}},  // its number, another file
        {"Pads/t.p", taker, "Pads/t.p", taker},
        {"Pads/t.p", {24, 0x3000}, "Pads/t.p", {24, 0x3000}},
        {"Pads/t.p", {}, "Pads/t.p", {}},
        {"Pads/u.p", {22, 0x400}, "Pads/u.p", {22, 0x400}},
    };
    for (const Case& c : took) {
        FileId file = c.file;
        EXPECT_EQ(followMetaKey(c.key, taken, {}, &file), c.at) << c.key << " " << fileIdText(c.file);
        EXPECT_EQ(file, c.after) << c.key << " " << fileIdText(c.file);
    }

    // Another file renamed onto the name at time 0x2000: as one that took
    // it, for a key of that name; a key of the file itself, of its old name
    // or of a file the move does not name goes on by name, and so does
    // every key under a folder moved onto another folder's name.
    const FileId mover{31, 0x500};
    const std::vector<MetaMove> arrived = {{"0000000000002000-1", "Pads/s.p", "Pads/t.p", mover, {}},
                                           {"0000000000002000-2", "Keys/", "Soft/", {}, {}}};
    const Case onto[] = {
        {"Pads/t.p", {32, 0x400}, std::nullopt, {32, 0x400}},
        {"Pads/t.p", {32, 0x1000}, std::nullopt, {32, 0x1000}},  // younger than it, but before the rename
        {"Pads/t.p", {31, 0x1000}, std::nullopt, {31, 0x1000}},  // its number, another file
        {"Pads/t.p", {33, 0x3000}, "Pads/t.p", {33, 0x3000}},    // made there after it moved on
        {"Pads/t.p", mover, "Pads/t.p", mover},
        {"Pads/t.p", {}, "Pads/t.p", {}},
        {"Pads/s.p", mover, "Pads/t.p", mover},
        {"Soft/t.p", {32, 0x400}, "Soft/t.p", {32, 0x400}},
    };
    for (const Case& c : onto) {
        FileId file = c.file;
        EXPECT_EQ(followMetaKey(c.key, arrived, {}, &file), c.at) << c.key << " " << fileIdText(c.file);
        EXPECT_EQ(file, c.after) << c.key << " " << fileIdText(c.file);
    }
    std::vector<MetaMove> unnamed = arrived;
    unnamed[0].file = {};
    FileId file{32, 0x400};
    EXPECT_EQ(followMetaKey("Pads/t.p", unnamed, {}, &file), "Pads/t.p");
}

// The text of a file: its number, with its birth time where there is one;
// any other text is none.
TEST(PresetMetaMoves, AFileReadsBackFromItsText) {
    const FileId files[] = {{0x2a, 0}, {0xfedcba9876543210, 0x17d5e1a2b3c4d5e6}, {1, 1}};
    for (const FileId& id : files) EXPECT_EQ(fileIdFromText(fileIdText(id)), id) << fileIdText(id);
    EXPECT_EQ(fileIdText({0x2a, 0x10}), "2a-10");
    EXPECT_EQ(fileIdText({}), "");
    for (const char* text : {"", "0", "0-5", "12x", "2a-", "-5", "2a-5-6", "2A", "11112222333344445"})
        EXPECT_FALSE(fileIdFromText(text).known()) << text;
}

// The moves' lines read back as the same moves; a line of another shape, a
// move missing its target, or one of a folder to a file is left out.
TEST(PresetMetaMoves, TheirLinesReadBackAndOthersAreLeftOut) {
    std::vector<MetaMove> moves = {
        {"0a-1", "Pads/a\\b.p", "Pads/c=d.p"}, {"0b-2", "Pads/", ""}, {"0f-5", "Pads/g.p", "Pads/h.p"}};
    moves[2].file = {0xfedcba9876543210, 0x1234};
    moves[2].was = {{0x2a, 0}, {0x2b, 0x77}};
    moves[1].file = {0x2b, 0};  // a folder's delete reads back without it
    moves.push_back({"0f-6", "Pads/m.p", "", {0x2c, 0x99}});
    std::string text;
    appendMetaMoves(text, moves);
    EXPECT_NE(text.find("0f-5.file=fedcba9876543210-1234\n0f-5.was=2a,2b-77\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0f-6.gone=Pads/m.p\n0f-6.file=2c-99\n"), std::string::npos) << text;
    moves[1].file = {};
    // A number that is not one reads as none; a folder's move has none.
    text += "0c-3.from=Pads/e.p\n0d-4.from=Pads/\n0d-4.to=Soft/f.p\nnot-a-stamp!.gone=x\n0e.size=3\n";
    text += "10-6.from=Pads/i.p\n10-6.to=Pads/j.p\n10-6.file=12x\n";
    text += "11-7.from=Keys/\n11-7.to=Soft/\n11-7.file=5\n";
    // A part a reader does not know leaves the move as it is: so an earlier
    // version, which knows no number, reads a move of this one's.
    text += "12-8.from=Pads/k.p\n12-8.to=Pads/l.p\n12-8.size=3\n";
    moves.push_back({"10-6", "Pads/i.p", "Pads/j.p"});
    moves.push_back({"11-7", "Keys/", "Soft/"});
    moves.push_back({"12-8", "Pads/k.p", "Pads/l.p"});
    const MetaDocument doc = MetaDocument::read(std::string(kHeader) + text);
    EXPECT_EQ(doc.moves, moves);
    EXPECT_TRUE(doc.sections.empty());
    PresetIndex index;
    EXPECT_EQ(index.loadMeta(std::string(kHeader) + text), 0);
    EXPECT_EQ(index.moves, moves);
}

// The moves a rename and a delete leave in the metadata file (with the
// renamed file's number), as a version from before the moves reads and
// writes them: every line reads (so the file is not set aside as another
// program's), the moves are one section under a key no preset has, which
// that version keeps as metadata waiting for a file and writes back in its
// own order; this version then reads the same moves from it.
TEST_F(LibraryTest, AnEarlierVersionReadsTheMovesAsMetadataOfNoPresetAndKeepsThem) {
    for (const char* name : {"One", "Two", "Three"}) put("Pads/" + std::string(name) + ".orvanepreset", "x");
    configureInstrument(library);
    library.index.setTag(preset("Pads", "One"), library.index.tagId("Bass", false), true);
    std::string err;
    ASSERT_TRUE(library.rename(preset("Pads", "One"), "First", err, nullptr)) << err;
    ASSERT_EQ(library.remove({preset("Pads", "Two")}), 1);
    const std::string text = read(".library");
    ASSERT_EQ(library.index.moves.size(), 2u) << text;
    // The rename's move names its file, which that version keeps as a field too.
    EXPECT_TRUE(library.index.moves.front().file.known()) << text;
    EXPECT_NE(text.find(".file="), std::string::npos) << text;

    // What the earlier version's reader does with each line.
    class EarlierIndex : public MetaTextSink {
    public:
        void section(std::string key) override { current = &sections[std::move(key)]; }
        void tags(std::vector<std::string> pieces) override {
            std::string line;
            for (const std::string& piece : pieces) line += (line.empty() ? "" : ",") + piece;
            if (current != nullptr) (*current)["tags"] = line;
        }
        void field(std::string_view key, std::string value) override {
            if (current != nullptr) (*current)[std::string(key)] = std::move(value);
        }
        std::map<std::string, std::map<std::string, std::string>> sections;
        std::map<std::string, std::string>* current = nullptr;
    } earlier;
    EXPECT_EQ(readMetaText(text, earlier), 0) << text;
    std::vector<std::string> keys;
    for (const auto& [key, fields] : earlier.sections) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"/moves", "Pads/First.orvanepreset"}));
    for (const PresetRec& p : library.index.presets) EXPECT_FALSE(p.key.starts_with('/')) << p.key;

    // Written back as that version writes metadata waiting for a file: the
    // sections in key order, each field on its line.
    std::string written = metaText("tags=Bass\n");
    for (const auto& [key, fields] : earlier.sections) {
        written += "[" + PresetIndex::escape(key) + "]\n";
        for (const auto& [field, value] : fields) written += field + "=" + PresetIndex::escape(value) + "\n";
    }
    put(".library", written);
    PresetLibrary later;
    configureInstrument(later);
    EXPECT_EQ(later.index.moves, library.index.moves) << written;
    EXPECT_EQ(later.metaProblem(), "");
}

} // namespace
} // namespace zra::test
