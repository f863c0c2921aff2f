// Reading many small files through the virtual file system against direct
// POSIX reads, and extracting a zip archive through the zip file system
// against `unzip -p` on the same archive (the process is timed whole).
// Prints one "ratio NAME = X.XX" line per comparison (our throughput over the peer's).

#include "common/ratio.h"
#include "zip_writer.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/virtual_file_system.h"
#include "zr/file/zip_file_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Writes generated text to a temporary directory, then runs two comparisons there, each timing our
// side and the peer separately and keeping the best of several runs. The timed functions return
// byte totals where they can, and a mismatch aborts before a ratio is printed. The virtual file
// system is set up before the first comparison and shut down after the last, and the directory is
// then removed.
extern char** environ;

namespace {

constexpr int kNameWidth = 28; // the widest comparison name, so the times line up

// The text depends only on size and seed. Unsigned arithmetic wraps, and the word is picked from
// the upper bits because the low bits of such a generator repeat quickly. Seed 0 starts with x =
// 1, whose next value shifted right by 16 is 15496; modulo 11 that gives 8, "oscillator ".
std::string textBlock(size_t size, unsigned seed) {
    static char const* const words[] = {"filter ",     "cutoff ", "resonance ", "envelope ",
                                        "attack ",     "decay ",  "sustain ",   "release ",
                                        "oscillator ", "voice ",  "\n"};
    std::string out;
    unsigned x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x = x * 1664525u + 1013904223u;
        out += words[(x >> 16) % 11];
    }
    // The loop may overshoot by part of a word, so the text is cut to the exact size that the byte
    // totals depend on.
    out.resize(size);
    return out;
}

size_t readThroughVfs(std::vector<std::string> const& paths, std::vector<char>& buffer) {
    size_t total = 0;
    for (std::string const& p : paths) {
        zr::File file;
        if (!file.openRead(zr::FilePath(p))) std::abort();
        uint64_t size = file.size();
        // Each file overwrites the last one's contents, and only the byte count is kept. A file
        // larger than the buffer would be counted up to the buffer's size.
        total += file.read(buffer.data(), 1, std::min<uint64_t>(size, buffer.size()));
    }
    return total;
}

size_t readThroughPosix(std::vector<std::string> const& paths, std::vector<char>& buffer) {
    size_t total = 0;
    for (std::string const& p : paths) {
        int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) std::abort();
        struct stat st;
        // Asking for the size matches the `size()` call on our side, so both loops do a size query
        // and one read per file.
        fstat(fd, &st);
        ssize_t got =
            read(fd, buffer.data(), std::min<size_t>(static_cast<size_t>(st.st_size), buffer.size()));
        // A failed read returns -1, which would become a huge value as size_t; counting it as 0
        // leaves the total short instead.
        total += got > 0 ? static_cast<size_t>(got) : 0;
        close(fd);
    }
    return total;
}

void benchSmallFiles(std::string const& dir) {
    constexpr int kFiles = 2000;
    constexpr size_t kFileBytes = 1024;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        paths.push_back(dir + "/small/f" + std::to_string(i) + ".css");
        std::filesystem::create_directories(dir + "/small");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(paths.back(), std::ios::binary) << textBlock(kFileBytes, i);
    }
    std::vector<char> buffer(64 * 1024);
    size_t ours = 0, peer = 0;
    double oursSeconds = bench::bestOf(15, [&] { ours = readThroughVfs(paths, buffer); });
    double peerSeconds = bench::bestOf(15, [&] { peer = readThroughPosix(paths, buffer); });
    // Both totals should be 2000 * 1024 = 2,048,000 bytes; a difference means the two sides did
    // different work.
    if (ours != peer) std::abort();
    bench::printTimeRatio("vfs_small_files_vs_posix", oursSeconds, peerSeconds, kNameWidth);
}

// A new file system is made on each call, so registering the archive is part of the measured time.
// The archive bytes belong to the caller and outlive it.
size_t extractAllThroughZipFs(std::vector<uint8_t> const& archive, std::vector<std::string> const& names) {
    zr::ZipFileSystem fs;
    if (!fs.addZipArchiveMem("/bench", archive.data(), archive.size())) std::abort();
    size_t total = 0;
    for (std::string const& name : names) {
        // `openRead` hands back a raw pointer, which the unique_ptr deletes at the end of each
        // pass.
        std::unique_ptr<zr::FileSystemFileI> file(fs.openRead("/bench/" + name));
        if (!file) std::abort();
        total += file->getMemoryFileData().second;
    }
    return total;
}

void runUnzip(std::string const& archivePath) {
    char const* argv[] = {"unzip", "-p", archivePath.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output is discarded, so neither a pipe nor a terminal slows it down.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number directly rather than setting errno, so anything but 0
    // is a failure.
    if (posix_spawnp(&pid, "unzip", &actions, nullptr, const_cast<char**>(argv), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code is meaningful only after a normal exit, hence the order of the tests.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

void benchZipExtraction(std::string const& dir) {
    constexpr int kEntries = 200;
    constexpr size_t kEntryBytes = 256 * 1024;
    zr::test::ZipWriter writer;
    std::vector<std::string> names;
    for (int i = 0; i < kEntries; ++i) {
        names.push_back("panel/part" + std::to_string(i) + ".svg");
        writer.add(names.back(), textBlock(kEntryBytes, i));
    }
    std::vector<uint8_t> archive = writer.build();
    std::string const archivePath = dir + "/bench.zip";
    // The peer needs the archive as a file, while our side reads the same bytes from memory.
    std::ofstream(archivePath, std::ios::binary)
        .write(reinterpret_cast<char const*>(archive.data()), archive.size());

    size_t extracted = 0;
    double oursSeconds = bench::bestOf(7, [&] { extracted = extractAllThroughZipFs(archive, names); });
    // Expects 200 * 262,144 = 52,428,800 bytes, so an entry that came out short stops the run.
    if (extracted != kEntries * kEntryBytes) std::abort();
    double peerSeconds = bench::bestOf(7, [&] { runUnzip(archivePath); });
    bench::printTimeRatio("zip_extract_vs_unzip_p", oursSeconds, peerSeconds, kNameWidth);
}

} // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrbench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so from here on `pattern` holds the real
    // directory name.
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    // The process's usual list: native, memory and zip file systems.
    vfs.initialize();
    benchSmallFiles(pattern);
    benchZipExtraction(pattern);
    vfs.shutdown();
    std::filesystem::remove_all(pattern);
    return 0;
}
