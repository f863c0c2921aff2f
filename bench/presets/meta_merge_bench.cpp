#include "meta_merge_bench.h"

#include "bench_library.h"
#include "common/paired_ratio.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_library.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPresets = 10000;
constexpr int kRenamed = 1000;
constexpr int kRounds = 3;

constexpr const char* kHead =
    "# preset metadata: tags and fields, by the preset's path under the preset folder\n";


std::string presetName(int k) {
    return "Big/Preset " + std::to_string(k) + ".orvanepreset";
}

std::string tagName(int t) {
    char name[16];
    std::snprintf(name, sizeof name, "Tag %05d", t);
    return name;
}

// Every tag name from `first` on, `count` of them, as one tag line's value.
std::string tagList(int first, int count) {
    std::string out;
    for (int t = first; t < first + count; ++t) {
        if (t > first) out += ',';
        out += tagName(t);
    }
    return out;
}

// The folder's metadata as a program wrote it: the table with `tableTags`
// names more than the instrument's, a fifth of the presets favourites, and
// `sections` more lines (each ending with a line feed).
std::string metaText(int tableTags, const std::string& sections) {
    std::string text = kHead;
    text += "tags=Bass,Brass,Keys,Lead,Organ,Pad,Strings,Winds,FX";
    if (tableTags > 0) {
        text += ',';
        text += tagList(0, tableTags);
    }
    text += '\n';
    text += sections;
    for (int k = 0; k < kPresets; k += 5) {
        text += '[';
        text += presetName(k);
        text += "]\nfavorite=1\n";
    }
    return text;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Another program's write: a process of its own renames files (pairs of
// paths under the folder) and puts `text` in place of the metadata file, as
// a program does, through a file beside it.
void writeAsAnotherProcess(const std::string& folder, const std::string& text,
                           const std::vector<std::pair<std::string, std::string>>& renames = {}) {
    const std::string target = folder + "/.library";
    const std::string staged = folder + "/.library.other";
    const pid_t child = ::fork();
    if (child == 0) {
        for (const auto& [from, to] : renames)
            if (::rename((folder + "/" + from).c_str(), (folder + "/" + to).c_str()) != 0) ::_exit(2);
        const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) ::_exit(3);
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) ::_exit(4);
            done += size_t(n);
        }
        ::close(fd);
        ::_exit(::rename(staged.c_str(), target.c_str()) == 0 ? 0 : 5);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
}

int presetWithKey(const zra::PresetLibrary& lib, const std::string& key) {
    for (size_t n = 0; n < lib.index.presets.size(); ++n)
        if (lib.index.presets[n].key == key) return int(n);
    std::abort();
}

// The toggle as the browser makes it: the tag set or taken away on the
// preset, then the metadata file written (which takes in the other's
// write first). Seconds.
double toggle(zra::PresetLibrary& lib, int n, int tag, bool on) {
    const auto start = std::chrono::steady_clock::now();
    lib.index.setTag(n, tag, on);
    if (!lib.writeMeta()) std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

size_t tagCount(const zra::PresetLibrary& lib, const std::string& key) {
    return lib.index.presets[size_t(presetWithKey(lib, key))].meta.tags.size();
}

void report(const char* what, const std::vector<double>& times) {
    std::printf("%s: %.1f ms (median of %zu; min %.1f, max %.1f)\n", what, bench::medianOf(times) * 1000,
                times.size(), *std::min_element(times.begin(), times.end()) * 1000,
                *std::max_element(times.begin(), times.end()) * 1000);
    std::fflush(stdout);
}

// Bass1 given `tags` tags by another process, then one toggle of Pad; then
// the other process changes Bass1 again (a comment, the tags as they are)
// and Pad is toggled back.
void runManyTags(zra::PluginInstance& instance, const std::string& folder, int tags) {
    const std::string plain = metaText(0, "");
    const std::string key = "Bass1.orvanepreset";
    const std::string many = metaText(tags, "[" + key + "]\ntags=" + tagList(0, tags) + "\n");
    std::vector<double> first, again;
    for (int round = 0; round < kRounds; ++round) {
        writeFile(folder + "/.library", plain);
        zra::PresetLibrary lib;
        configureBenchLibrary(lib, instance, folder);
        lib.rescan();
        const int bass1 = presetWithKey(lib, key);
        const int pad = lib.index.tagId("Pad", false);
        writeAsAnotherProcess(folder, many);
        first.push_back(toggle(lib, bass1, pad, true));
        if (tagCount(lib, key) != size_t(tags) + 1) std::abort();
        // The file as this program left it, with a comment of the other's.
        std::ifstream in(folder + "/.library", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string header = "[" + key + "]\n";
        const size_t at = text.find(header);
        if (at == std::string::npos) std::abort();
        text.insert(at + header.size(), "comment=round " + std::to_string(round) + "\n");
        writeAsAnotherProcess(folder, text);
        again.push_back(toggle(lib, bass1, pad, false));
        if (tagCount(lib, key) != size_t(tags)) std::abort();
    }
    report(("toggle after another process gave one preset " + std::to_string(tags) + " tags").c_str(), first);
    report(("toggle after another process changed that preset again (" + std::to_string(tags) +
            " tags on both sides)")
               .c_str(),
           again);
}

// Another process renames a thousand presets and tags each; one toggle
// here follows every rename with its list and brings the tags along.
void runManyMoves(zra::PluginInstance& instance, const std::string& folder) {
    const std::string plain = metaText(0, "");
    std::vector<std::pair<std::string, std::string>> renames, back;
    std::string sections, moves = "[/moves]\n";
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
    for (int k = 0; k < kRenamed; ++k) {
        const std::string from = presetName(k * (kPresets / kRenamed) + 1);
        const std::string to = "Big/Renamed " + std::to_string(k) + ".orvanepreset";
        renames.emplace_back(from, to);
        back.emplace_back(to, from);
        sections += "[" + to + "]\ntags=Lead,FX\n";
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "%016llx-%08x", static_cast<unsigned long long>(now + k),
                      unsigned(k));
        moves += std::string(stamp) + ".from=" + from + "\n" + stamp + ".to=" + to + "\n";
    }
    const std::string renamed = metaText(0, sections) + moves;
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        writeFile(folder + "/.library", plain);
        zra::PresetLibrary lib;
        configureBenchLibrary(lib, instance, folder);
        lib.rescan();
        const int bass1 = presetWithKey(lib, "Bass1.orvanepreset");
        writeAsAnotherProcess(folder, renamed, renames);
        times.push_back(toggle(lib, bass1, lib.index.tagId("Pad", false), true));
        if (tagCount(lib, "Big/Renamed 7.orvanepreset") != 2) std::abort();
        for (const auto& [from, to] : back) std::filesystem::rename(folder + "/" + from, folder + "/" + to);
    }
    report("toggle after another process renamed and tagged 1000 presets", times);
}

// The first scan of a file whose table holds `tags` names, every preset's
// section naming one of them: the table's last names, then its first.
void runWideTable(zra::PluginInstance& instance, const std::string& folder, int tags) {
    for (const bool last : {true, false}) {
        std::string sections;
        for (int k = 0; k < kPresets; ++k) {
            sections += '[';
            sections += presetName(k);
            sections += "]\ntags=";
            sections += tagName(last ? tags - 1 - k % 100 : k % 100);
            sections += '\n';
        }
        writeFile(folder + "/.library", metaText(tags, sections));
        std::vector<double> times;
        for (int round = 0; round < kRounds; ++round) {
            zra::PresetLibrary lib;
            configureBenchLibrary(lib, instance, folder);
            const auto start = std::chrono::steady_clock::now();
            lib.rescan();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        report(("first scan, table of " + std::to_string(tags) +
                " tags, each preset tagged with one of its " + (last ? "last" : "first") + " 100")
                   .c_str(),
               times);
    }
}

} // namespace

void runMetaMergeBench(zra::PluginInstance& instance, const std::string& root, int tags) {
    const std::string folder = root + "/merge";
    std::filesystem::create_directories(folder + "/Big");
    for (int k = 0; k < kPresets; ++k) std::ofstream(folder + "/" + presetName(k)) << "ZRAS";
    std::ofstream(folder + "/Bass1.orvanepreset") << "ZRAS";
    std::printf("%d presets and Bass1 in the user bank, a fifth of them favourites\n", kPresets);
    runManyTags(instance, folder, tags);
    runManyMoves(instance, folder);
    runWideTable(instance, folder, tags);
}
