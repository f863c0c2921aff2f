// The preset library on a folder of 5,000 presets in 100 banks with a full
// metadata file: a rescan against a bare walk that lists and stats the same
// files, and 1,000 queries (words, a tag, favourites) against SQLite FTS5
// over the same rows and words. Then a save and a rescan as the editor runs
// them (the library's, then the strip's) in one bank of 1,000, 10,000 and
// 20,000 presets, against the folder's own listing.
// Prints one "ratio NAME = X.XX" line per comparison (our throughput over the peer's),
// then the preset browser panel's reload and keystroke times over the same library
// (built beside the render tests' support, also with the frames rasterised).
// Last, the tag toggle after another process rewrote the metadata file
// (meta_merge_bench.cpp).

#include "bench_library.h"
#include "common/paired_ratio.h"
#include "common/ratio.h"
#include "meta_merge_bench.h"
#include "panel_bench.h"
#include "engine/orvane_dsp.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_bank.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_save_dialog.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kBanks = 100;
constexpr int kPerBank = 50;
constexpr int kQueries = 1000;
// Tags on one preset in the toggle after another process's write.
constexpr int kManyTags = 50000;

const char* const kWords[] = {"warm", "bright", "glass", "deep", "soft", "hollow", "brass", "air",
                              "dark", "wide", "sub", "pluck", "drone", "shimmer", "grit", "velvet"};
const char* const kAuthors[] = {"ann", "bo", "cy", "di", "ed", "flo"};
constexpr int kWordCount = 16;
// The same library named in other scripts, some words decomposed (NFD, as
// a Mac's disk holds them): every name and search text goes through
// utf8proc.
const char* const kWordsBeyondAscii[] = {
    "warm\xC3\xA9", "\xE3\x83\x91\xE3\x83\x83\xE3\x83\x89", "gla\xC3\x9F", "\xCE\xB2\xCE\xB1\xCE\xB8\xCF\x8D",
    "so\xCC\x88\x66t", "\xD0\xB1\xD0\xB0\xD1\x81", "\xEB\x94\xB0\xEB\x9C\xBB\xED\x95\x9C", "a\xCC\x80ir",
    "\xC4\xB0nce", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "s\xC3\xBB\x62", "\303\211cho",
    "\xD7\x91\xD7\xA1", "\xE0\xA4\x95\xE0\xA4\xBF", "gri\xCC\x81t", "\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91"};

struct Row {
    std::string name;
    std::string bank;
    std::string author;
    std::string comment;
    std::vector<int> tags;
    bool favourite = false;
};

unsigned next(unsigned& x) {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
}

std::vector<Row> makeRows(const char* const* words = kWords) {
    std::vector<Row> rows;
    unsigned x = 12345;
    for (int b = 0; b < kBanks; ++b) {
        for (int p = 0; p < kPerBank; ++p) {
            Row r;
            r.bank = "Bank " + std::to_string(b);
            r.name = std::string(words[next(x) % kWordCount]) + " " + words[next(x) % kWordCount] + " " +
                     std::to_string(p);
            r.author = kAuthors[next(x) % 6];
            r.comment = std::string(words[next(x) % kWordCount]) + " " + words[next(x) % kWordCount] + " patch";
            r.tags = {int(next(x) % 9)};
            if (next(x) % 3 == 0) r.tags.push_back(int(next(x) % 9));
            if (r.tags.size() == 2 && r.tags[0] == r.tags[1]) r.tags.pop_back();
            r.favourite = next(x) % 5 == 0;
            rows.push_back(r);
        }
    }
    return rows;
}



constexpr const char* kMetaHead =
    "# preset metadata: tags and fields, by the preset's path under the preset folder\n"
    "tags=Bass,Brass,Keys,Lead,Organ,Pad,Strings,Winds,FX\n";

void writeFolder(const std::string& folder, const std::vector<Row>& rows) {
    std::string meta = kMetaHead;
    for (const Row& r : rows) {
        std::filesystem::create_directories(folder + "/" + r.bank);
        std::ofstream(folder + "/" + r.bank + "/" + r.name + ".orvanepreset") << "ZRAS";
        meta += "[" + r.bank + "/" + r.name + ".orvanepreset]\ntags=";
        for (size_t i = 0; i < r.tags.size(); ++i)
            meta += std::string(i ? "," : "") + kBenchTags[r.tags[i]];
        meta += "\nauthor=" + r.author + "\ncomment=" + r.comment + "\n";
        if (r.favourite) meta += "favorite=1\n";
    }
    std::ofstream(folder + "/.library") << meta;
}

// What a scan cannot do without: list every folder and stat every entry.
size_t bareWalk(const std::string& dir) {
    size_t count = 0;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return 0;
    std::vector<std::string> subs;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        ++count;
        if (S_ISDIR(st.st_mode)) subs.push_back(path);
    }
    closedir(d);
    for (const std::string& sub : subs)
        count += bareWalk(sub);
    return count;
}

struct Query {
    zra::PresetIndex::Query ours;
    std::string match;  // FTS5 query; empty for the favourites filter alone
};

int tagIndex(const zra::PresetIndex& index, const char* name) {
    for (size_t t = 0; t < index.tags.size(); ++t)
        if (index.tags[t] == name) return int(t);
    std::abort();
}

std::vector<Query> makeQueries(const zra::PresetIndex& index) {
    std::vector<Query> out;
    unsigned x = 777;
    for (int i = 0; i < kQueries; ++i) {
        Query q;
        switch (i % 3) {
        case 0: {
            const std::string a = kWords[next(x) % kWordCount];
            const std::string b = kAuthors[next(x) % 6];
            q.ours.text = a + " " + b;
            q.match = "hay:" + a + " AND hay:" + b;
            break;
        }
        case 1: {
            const char* tag = kBenchTags[next(x) % 9];
            q.ours.tags = {tagIndex(index, tag)};
            q.match = std::string("tags:") + tag;
            break;
        }
        default:
            q.ours.field = "favorite";
            q.ours.text = kWords[next(x) % kWordCount];
            q.match = std::string("hay:") + q.ours.text;
            break;
        }
        out.push_back(q);
    }
    return out;
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3* buildFts(const zra::PresetIndex& index) {
    sqlite3* db = nullptr;
    check(sqlite3_open(":memory:", &db), db);
    check(sqlite3_exec(db, "CREATE VIRTUAL TABLE p USING fts5(hay, tags, fav UNINDEXED, pos UNINDEXED)", nullptr,
                       nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO p VALUES (?, ?, ?, ?)", -1, &insert, nullptr), db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    std::vector<int> order;
    zra::PresetIndex::Query all;
    index.filter(all, order);
    for (size_t pos = 0; pos < order.size(); ++pos) {
        const zra::PresetRec& p = index.presets[order[pos]];
        std::string tags;
        for (uint16_t t : p.meta.tags)
            tags += index.tags[t] + " ";
        const bool fav = p.meta.fields.count("favorite") > 0;
        sqlite3_bind_text(insert, 1, p.hay.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, tags.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, fav ? 1 : 0);
        sqlite3_bind_int(insert, 4, int(pos));
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_finalize(insert);
    return db;
}

// One bank of `count` presets, a fifth of them favourites, in the preset
// folder that the strip scans (its place follows XDG_DATA_HOME).
std::string writeOneBank(const std::string& data, int count, zra::PluginInstance& instance) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string folder(zra::pluginPresetDir(zra::dataFolderName(*instance.descriptor)).view());
    std::filesystem::create_directories(folder + "/Big");
    std::string meta = kMetaHead;
    for (int k = 0; k < count; ++k) {
        const std::string name = "Preset " + std::to_string(k) + ".orvanepreset";
        std::ofstream(folder + "/Big/" + name) << "ZRAS";
        if (k % 5 == 0) meta += "[Big/" + name + "]\nfavorite=1\n";
    }
    std::ofstream(folder + "/.library") << meta;
    return folder;
}

// The strip over the library's folder, in the library's order and rescanned
// at each of its changes, as the editor has them; both scanned once.
void bindStrip(zra::PresetBank& strip, zra::PresetLibrary& lib, zra::PluginInstance& instance) {
    strip.instance = &instance;
    strip.extension = ".orvanepreset";
    strip.folderDepth = 6;
    strip.order = [&lib](std::string_view path) { return lib.orderOf(path, 0x40000000); };
    lib.onChanged = [&strip] { strip.rescan(); };
    lib.rescan();
    strip.rescan();
}

// The index of the bank at `path`; there is one.
int bankAt(const zra::PresetLibrary& lib, std::string_view path) {
    for (size_t b = 0; b < lib.index.banks.size(); ++b)
        if (lib.index.banks[b].path == path) return int(b);
    std::abort();
}

bench::PairedRatio firstScanVsWalk(zra::PluginInstance& instance, const std::string& folder, size_t& walked,
                                   size_t& scanned);

// A save of the loaded sound over a preset of the bank, with the strip's
// rescan that follows every change, and a rescan of both, each against a
// listing of the folder.
void runSaveScaling(zra::PluginInstance& instance, const std::string& root, const std::vector<int>& counts) {
    for (int count : counts) {
        const std::string folder = writeOneBank(root + "/scale-" + std::to_string(count), count, instance);
        size_t walked = 0, scanned = 0;
        const bench::PairedRatio first = firstScanVsWalk(instance, folder, walked, scanned);
        zra::PresetLibrary lib;
        configureBenchLibrary(lib, instance, folder);
        zra::PresetBank strip;
        bindStrip(strip, lib, instance);
        size_t listed = 0;
        auto listing = [&] { listed = bareWalk(folder); };
        const bench::PairedRatio save = bench::comparePaired(
            [&] {
                std::string err;
                if (lib.saveInstance(bankAt(lib, "Big"), -1, "Preset 1", true, err) < 0) std::abort();
            },
            listing);
        const bench::PairedRatio rescan = bench::comparePaired(
            [&] {
                lib.rescan();
                strip.rescan();
            },
            listing);
        std::printf("%d presets: first scan %.1f ms, save %.1f ms, rescan %.1f ms, listing %.1f ms of %zu entries; "
                    "strip lists %zu\n",
                    count, first.ourSeconds * 1000, save.ourSeconds * 1000, rescan.ourSeconds * 1000,
                    save.peerSeconds * 1000, listed, strip.userPathList().size());
        bench::printPairedRatio(("first_scan_vs_walk_" + std::to_string(count)).c_str(), first);
        bench::printPairedRatio(("save_vs_listing_" + std::to_string(count)).c_str(), save);
        bench::printPairedRatio(("rescan_vs_listing_" + std::to_string(count)).c_str(), rescan);
    }
}

// The user bank holding "User 1" to "User N": the save dialog's name for a
// new preset (the first free "User N"), its save and the strip's rescan,
// then its delete, against a listing of the folder.
void runNewSaveScaling(zra::PluginInstance& instance, const std::string& root) {
    for (int count : {1000, 10000}) {
        setenv("XDG_DATA_HOME", (root + "/users-" + std::to_string(count)).c_str(), 1);
        const std::string folder(zra::pluginPresetDir(zra::dataFolderName(*instance.descriptor)).view());
        std::filesystem::create_directories(folder);
        std::string meta = kMetaHead;
        for (int k = 1; k <= count; ++k) {
            const std::string name = "User " + std::to_string(k) + ".orvanepreset";
            std::ofstream(folder + "/" + name) << "ZRAS";
            if (k % 5 == 0) meta += "[" + name + "]\nfavorite=1\n";
        }
        std::ofstream(folder + "/.library") << meta;
        zra::PresetLibrary lib;
        configureBenchLibrary(lib, instance, folder);
        zra::PresetBank strip;
        bindStrip(strip, lib, instance);
        const int userBank = bankAt(lib, "User");
        size_t listed = 0;
        const bench::PairedRatio save = bench::comparePaired(
            [&] {
                std::string err;
                const int made = lib.saveInstance(userBank, -1, zra::firstFreeUserName(lib.index), false, err);
                if (made < 0 || lib.remove({made}) != 1) std::abort();
            },
            [&] { listed = bareWalk(folder); });
        const bench::PairedRatio rescan = bench::comparePaired([&] { strip.rescan(); }, [&] { listed = bareWalk(folder); });
        std::printf("%d user presets: new save and delete %.1f ms, strip rescan %.1f ms, listing %.1f ms of %zu entries\n",
                    count, save.ourSeconds * 1000, rescan.ourSeconds * 1000, save.peerSeconds * 1000, listed);
        bench::printPairedRatio(("new_save_vs_listing_" + std::to_string(count)).c_str(), save);
        bench::printPairedRatio(("strip_rescan_vs_listing_" + std::to_string(count)).c_str(), rescan);
    }
}

// The first scan of the folder by a library of its own against the walk of
// it, timed in interleaved pairs, so that load from elsewhere on a shared
// machine falls on both alike.
bench::PairedRatio firstScanVsWalk(zra::PluginInstance& instance, const std::string& folder, size_t& walked,
                                   size_t& scanned) {
    return bench::comparePaired(
        [&] {
            zra::PresetLibrary lib;
            configureBenchLibrary(lib, instance, folder);
            lib.rescan();
            scanned = lib.index.presets.size();
        },
        [&] { walked = bareWalk(folder); });
}

// A library whose every name is beyond ASCII: its first scan (nothing
// folded yet) and a rescan of a library that scanned it before, each
// against the walk of the same folder.
void runBeyondAscii(zra::PluginInstance& instance, const std::string& root) {
    const std::string folder = root + "/beyond";
    writeFolder(folder, makeRows(kWordsBeyondAscii));
    size_t walked = 0;
    size_t scanned = 0;
    const bench::PairedRatio first = firstScanVsWalk(instance, folder, walked, scanned);
    zra::PresetLibrary lib;
    configureBenchLibrary(lib, instance, folder);
    lib.rescan();
    const bench::PairedRatio again =
        bench::comparePaired([&] { lib.rescan(); }, [&] { walked = bareWalk(folder); });
    std::printf("names beyond ASCII: walk %zu entries, first scan %.1f ms, rescan %.1f ms, walk %.1f ms\n", walked,
                first.ourSeconds * 1000, again.ourSeconds * 1000, first.peerSeconds * 1000);
    bench::printPairedRatio("first_scan_beyond_ascii_vs_bare_walk", first);
    bench::printPairedRatio("rescan_beyond_ascii_vs_bare_walk", again);
}

} // namespace

int main(int argc, char** argv) {
    // "rescan" runs the first comparison only, "save [N...]" the first
    // scans, saves and rescans by size only (1,000, 10,000 and 20,000 presets
    // unless given), "newsave" the new saves by size only (for profiling),
    // "tags [N]" the toggles after another process's write only, with N
    // tags on one preset (50,000 unless given), "beyond" the scans of a
    // library named beyond ASCII only.
    const bool rescanOnly = argc > 1 && std::string(argv[1]) == "rescan";
    const bool saveOnly = argc > 1 && std::string(argv[1]) == "save";
    char pattern[] = "/tmp/orvane-bench-presets-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string root = pattern;
    const std::string folder = root + "/presets";
    const std::vector<Row> rows = makeRows();
    writeFolder(folder, rows);

    zr::VirtualFileSystem::instance().registerFileSystem(new zr::PlatformFileSystem("./"),
                                                         zr::VirtualFileSystem::kPlatformId);
    static zra::PluginEntry entry{&zra::pluginDescriptor, []() -> zra::Processor* { return new orvane::OrvaneDSP; }};
    zra::PluginInstance instance;
    if (!instance.init(entry)) return 1;

    if (argc > 1 && std::string(argv[1]) == "tags") {
        runMetaMergeBench(instance, root, argc > 2 ? std::atoi(argv[2]) : kManyTags);
        std::filesystem::remove_all(root);
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "beyond") {
        runBeyondAscii(instance, root);
        std::filesystem::remove_all(root);
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "newsave") {
        runNewSaveScaling(instance, root);
        std::filesystem::remove_all(root);
        return 0;
    }
    if (saveOnly) {
        std::vector<int> counts;
        for (int a = 2; a < argc; ++a)
            counts.push_back(std::atoi(argv[a]));
        if (counts.empty()) counts = {1000, 10000, 20000};
        runSaveScaling(instance, root, counts);
        runNewSaveScaling(instance, root);
        std::filesystem::remove_all(root);
        return 0;
    }
    // Each comparison times its two sides in interleaved pairs, so that load
    // from elsewhere on a shared machine falls on both alike.
    size_t walked = 0;
    size_t scanned = 0;
    const bench::PairedRatio scan = firstScanVsWalk(instance, folder, walked, scanned);
    std::printf("walk: %zu entries, rescan: %zu presets\n", walked, scanned);
    bench::printPairedRatio("rescan_vs_bare_walk", scan);
    if (rescanOnly) {
        std::filesystem::remove_all(root);
        return 0;
    }

    zra::PresetLibrary lib;
    configureBenchLibrary(lib, instance, folder);
    lib.rescan();
    const std::vector<Query> queries = makeQueries(lib.index);
    sqlite3* db = buildFts(lib.index);
    sqlite3_stmt* byMatch = nullptr;
    sqlite3_stmt* byMatchFav = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT pos FROM p WHERE p MATCH ? ORDER BY pos", -1, &byMatch, nullptr), db);
    check(sqlite3_prepare_v2(db, "SELECT pos FROM p WHERE p MATCH ? AND fav = 1 ORDER BY pos", -1, &byMatchFav,
                             nullptr),
          db);

    size_t ourHits = 0;
    size_t peerHits = 0;
    const bench::PairedRatio queried = bench::comparePaired(
        [&] {
            ourHits = 0;
            std::vector<int> out;
            for (const Query& q : queries) {
                lib.index.filter(q.ours, out);
                ourHits += out.size();
            }
        },
        [&] {
            peerHits = 0;
            for (const Query& q : queries) {
                sqlite3_stmt* s = q.ours.field.empty() ? byMatch : byMatchFav;
                sqlite3_bind_text(s, 1, q.match.c_str(), -1, SQLITE_STATIC);
                while (sqlite3_step(s) == SQLITE_ROW)
                    ++peerHits;
                sqlite3_reset(s);
            }
        });
    std::printf("query hits: ours %zu, fts5 %zu\n", ourHits, peerHits);
    bench::printPairedRatio("queries_vs_sqlite_fts5", queried);
    sqlite3_finalize(byMatch);
    sqlite3_finalize(byMatchFav);
    sqlite3_close(db);
    runSaveScaling(instance, root, {1000, 10000, 20000});
    runMetaMergeBench(instance, root, kManyTags);
    runBeyondAscii(instance, root);
    runPanelBench(lib);
#ifdef PRESETS_BENCH_RASTER
    if (!runPanelRasterBench(lib)) std::printf("rasterised keystroke: no EGL device\n");
#endif
    std::filesystem::remove_all(root);
    return 0;
}
