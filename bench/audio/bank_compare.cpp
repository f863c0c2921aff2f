// Compares two folders of takes written by bench_bank_render (say, one
// rendered on x86_64 and one on arm64) sample by sample. Prints per take the
// largest difference in dBFS, or that the two are bit-identical, and fails
// when a take is missing, differs in length or layout, or differs by more
// than the limit anywhere.
//
// Usage: bench_bank_compare FOLDER_A FOLDER_B [LIMIT_DBFS]
// The default limit is -140 dBFS: a few units in the last place of a float
// near full scale.

#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/audio_file_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Take {
    bool read = false;
    uint32_t channels = 0;
    std::vector<float> samples[2];
};

Take readTake(std::string const& path) {
    Take take;
    zr::File file;
    if (!file.openRead(zr::FilePath(path))) return take;
    std::unique_ptr<zr::AudioFileReader> reader(zr::createAudioFileReader(&file));
    if (!reader || reader->lengthInSamples <= 0 || reader->numChannels == 0 || reader->numChannels > 2) return take;
    take.channels = reader->numChannels;
    zr::BufferView<float> view;
    for (uint32_t c = 0; c < take.channels; ++c) {
        take.samples[c].resize(size_t(reader->lengthInSamples));
        view.channels[c] = take.samples[c].data();
    }
    view.numChannels = take.channels;
    view.numFrames = uint32_t(reader->lengthInSamples);
    view.hasData = true;
    take.read = reader->read(view, 0);
    return take;
}

// The largest absolute difference between two takes of the same layout.
float worstDifference(Take const& a, Take const& b) {
    float worst = 0.0f;
    for (uint32_t c = 0; c < a.channels; ++c)
        for (size_t i = 0; i < a.samples[c].size(); ++i)
            worst = std::max(worst, std::fabs(a.samples[c][i] - b.samples[c][i]));
    return worst;
}

bool sameLayout(Take const& a, Take const& b) {
    return a.channels == b.channels && a.samples[0].size() == b.samples[0].size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER_A FOLDER_B [LIMIT_DBFS]\n", argv[0]);
        return 2;
    }
    std::string const folderA = argv[1], folderB = argv[2];
    double const limitDb = argc > 3 ? std::atof(argv[3]) : -140.0;
    // Files are opened through the process's virtual file system.
    zr::VirtualFileSystem& files = zr::VirtualFileSystem::instance();
    if (files.getFileSystems().empty())
        files.registerFileSystem(new zr::PlatformFileSystem("./"), zr::VirtualFileSystem::kPlatformId);

    std::vector<std::string> names;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folderA, error))
        if (entry.path().extension() == ".wav") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        std::fprintf(stderr, "no takes in %s\n", folderA.c_str());
        return 1;
    }

    int failures = 0;
    double overall = -999.0;
    std::printf("%-36s %14s\n", "take", "worst dBFS");
    for (std::string const& name : names) {
        Take const a = readTake(folderA + "/" + name);
        Take const b = readTake(folderB + "/" + name);
        if (!a.read || !b.read || !sameLayout(a, b)) {
            std::printf("%-36s %14s\n", name.c_str(), !a.read || !b.read ? "unreadable" : "other length");
            ++failures;
            continue;
        }
        float const worst = worstDifference(a, b);
        if (worst == 0.0f) {
            std::printf("%-36s %14s\n", name.c_str(), "bit-identical");
            continue;
        }
        double const db = 20.0 * std::log10(double(worst));
        overall = std::max(overall, db);
        bool const over = db > limitDb;
        std::printf("%-36s %14.1f%s\n", name.c_str(), db, over ? "  over the limit" : "");
        if (over) ++failures;
    }
    if (overall > -999.0)
        std::printf("worst of all: %.1f dBFS (limit %.1f dBFS)\n", overall, limitDb);
    else if (failures == 0)
        std::printf("every take bit-identical\n");
    return failures == 0 ? 0 : 1;
}
