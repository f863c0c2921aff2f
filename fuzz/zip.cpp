// Feeds arbitrary bytes to the zip reader and the zip file system: nothing
// may read outside the input, and no mounted entry may lie outside its mount.
#include "zr/file/zip_file_system.h"
#include "zr/file/zip_reader.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// 1 MiB; caps both the buffer allocated for an entry and the files opened during the walk.
constexpr uint64_t kMaxExtractBytes = 1 << 20;

void extractAll(uint8_t const* data, size_t size) {
    zr::ZipReader reader;
    if (!reader.open(data, size)) return;
    for (uint32_t i = 0; i < reader.entryCount(); ++i) {
        zr::ZipReader::EntryStat stat;
        // The size is tested before it decides the allocation below; an entry that fails is
        // skipped and the later ones are still tried.
        if (!reader.stat(i, stat) || stat.uncompressedSize > kMaxExtractBytes) continue;
        std::vector<uint8_t> out(stat.uncompressedSize);
        // The result is ignored, because a damaged entry may fail to extract.
        reader.extractTo(i, out.data(), out.size());
        reader.sizeIsPlausible(i);
    }
}

// Walks depth first with an explicit stack instead of recursion. visited counts entries over all
// directories together, so 10000 of them end both the inner and the outer loop.
void mountAndWalk(uint8_t const* data, size_t size) {
    zr::ZipFileSystem fs;
    if (!fs.addZipArchiveMem("/m", data, size)) return;
    zr::FilePath const mount("/m");
    std::vector<zr::FilePath> pending{zr::FilePath("/")};
    size_t visited = 0;
    while (!pending.empty() && visited < 10000) {
        zr::FilePath dir = pending.back();
        pending.pop_back();
        void* handle = nullptr;
        zr::FilePath entry;
        for (bool ok = fs.iteratorOpenHandle(&handle, dir, entry); ok && visited < 10000;
             ok = fs.iteratorNext(&handle, dir, entry), ++visited) {
            // Listing the root yields the mount point itself, which containsPath need not cover,
            // so it is accepted by name.
            if (!(entry.view() == "/m" || mount.containsPath(entry))) std::abort();
            zr::FileInfo info;
            fs.iteratorGetFileInfo(info, handle, entry);
            if (info.type == zr::FileInfo::File && info.size <= kMaxExtractBytes) {
                std::unique_ptr<zr::FileSystemFileI> file(fs.openRead(entry.view()));
                uint8_t buffer[64];
                if (file) file->read(buffer, 1, sizeof buffer);
            } else if (entry.size() > dir.size()) {
                // Only a path longer than the directory being listed is queued, so an entry naming
                // that directory again cannot keep the walk going round.
                pending.push_back(entry);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    extractAll(data, size);
    mountAndWalk(data, size);
    return 0;
}
