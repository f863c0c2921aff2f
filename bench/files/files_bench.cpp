// Listing a folder of 100,000 entries and ordering the names as the file
// browser shows them, against GLib's enumerator with its file-name collation
// keys on the same folder. Both sides read each entry's kind, size and
// modification time and end with the names in display order.
// Prints one "ratio NAME = X.XX" line (our throughput over the peer's).

#include "common/ratio.h"
#include "file_browser/file_source_loader.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gio/gio.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Builds a temporary folder of generated .wav names, lists it once through each side as a check,
// then times both listings and deletes the folder. The two listing functions take the same path
// and return the entry count, which main compares with this constant before any timing. Setup
// failures abort, so a ratio is printed only for a folder that both sides have listed in full
// once.
constexpr int kEntries = 100000;
constexpr int kNameWidth = 24;

std::string makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrfiles-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so pattern holds the real folder path from here
    // on.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    static const char* const stems[] = {"Take ", "kick_", "Snare-", "pad ", "lead.v", "bass"};
    for (int i = 0; i < kEntries; ++i) {
        // 7919 shares no factor with 100000, so the numbers run through 0 to 99999 once each in
        // scattered order: i = 1 gives kick_7919.wav and i = 13 gives kick_2947.wav. Without a
        // repeat, O_EXCL finds no name already taken.
        const std::string name =
            pattern + "/" + stems[i % 6] + std::to_string((i * 7919) % kEntries) + ".wav";
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0) std::abort();
        ::close(fd);
    }
    return pattern;
}

size_t listOurs(const std::string& folder) {
    std::vector<zr::ItemNodeFileBrowser*> dirs, files;
    std::atomic<bool> never{false};
    zr::FileVisibility shown;
    shown.showFiles = 1;
    zr::FileSourceLoader::listSorted(zr::FilePath(folder + "/"), shown, never, dirs, files);
    const size_t count = dirs.size() + files.size();
    // The loader hands over raw nodes that this function has to delete, and their deletion falls
    // inside the timed call.
    for (auto* n : dirs)
        delete n;
    for (auto* n : files)
        delete n;
    return count;
}

size_t listGlib(const std::string& folder) {
    GFile* dir = g_file_new_for_path(folder.c_str());
    GFileEnumerator* it =
        g_file_enumerate_children(dir, "standard::name,standard::type,standard::size,time::modified",
                                  G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (it == nullptr) std::abort();
    struct Entry {
        std::string key, name;
        bool folder;
        goffset size;
        guint64 modified;
    };
    std::vector<Entry> entries;
    // A null info means the end or, as no error pointer is passed, a failed read; main's count
    // check tells the two apart on the first listing.
    while (GFileInfo* info = g_file_enumerator_next_file(it, nullptr, nullptr)) {
        const char* name = g_file_info_get_name(info);
        gchar* key = g_utf8_collate_key_for_filename(name, -1);
        entries.push_back({key, name, g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY,
                           g_file_info_get_size(info),
                           g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED)});
        g_free(key);
        g_object_unref(info);
    }
    g_object_unref(it);
    g_object_unref(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        return a.key < b.key;
    });
    return entries.size();
}

} // namespace

int main() {
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    if (vfs.getFileSystems().empty()) vfs.initialize();
    const std::string folder = makeFolder();
    if (listOurs(folder) != size_t(kEntries) || listGlib(folder) != size_t(kEntries)) std::abort();
    double ours = 0, peer = 0;
    bench::alternateBest(
        5, [&] { listOurs(folder); }, [&] { listGlib(folder); }, ours, peer);
    bench::printTimeRatio("list_sort_100k", ours, peer, kNameWidth);
    std::filesystem::remove_all(folder);
    return 0;
}
