// Plays a fixed phrase through every factory program of the instrument,
// driven through the plug-in instance as a host would, and writes each take as
// a 32-bit float WAV with the project's own writer. Prints per program the
// peak and RMS level and the realtime factor (seconds of audio rendered per
// second of one core).
//
// Usage: bench_bank_render [--seconds S] [--program ROW] [output-folder]
// The default folder is "bank" next to the build tree's bin folder. With
// --seconds only the first S seconds of each take are rendered, with
// --program only that row of the bank (a bank compared under an emulator,
// which plays far slower than real time, one process a program).

#include "engine/descriptor.h"
#include "engine/orvane_dsp.h"
#include "voice_phrase.h"
#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/transport_info.h"
#include "zraudio/file/audio_file_formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr unsigned kBlock = 256;
constexpr double kPhraseSeconds = 4.0;
constexpr double kTailSeconds = 1.0; // lets releases ring out
// Silent blocks played after loading a program and before its phrase, not
// written or timed: the smoothed controls and the circuits glide from the
// previous values to the program's, and the first note should not hear that.
constexpr double kSettleSeconds = 0.5;
constexpr float kVelocity = 0.8f;

double threadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct TimedNote {
    uint64_t frame;
    zra::NoteEvent event;
};

// The one-second phrase of the engine tests, repeated, as timed note events.
std::vector<TimedNote> phraseEvents() {
    std::vector<TimedNote> events;
    for (double start = 0.0; start + 1.0 <= kPhraseSeconds + 1e-9; start += 1.0) {
        for (auto const& note : voicetest::oneSecondPhrase()) {
            zra::NoteEvent on;
            on.kind = zra::NoteEvent::NoteOn;
            on.number = uint8_t(note.key);
            on.value = kVelocity;
            zra::NoteEvent off = on;
            off.kind = zra::NoteEvent::NoteOff;
            off.value = 0.0f;
            events.push_back({uint64_t((start + note.onSeconds) * kSampleRate), on});
            events.push_back({uint64_t((start + note.offSeconds) * kSampleRate), off});
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](auto const& a, auto const& b) { return a.frame < b.frame; });
    return events;
}

std::string defaultFolder() {
    std::error_code error;
    std::filesystem::path const exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "bank";
    return (exe.parent_path().parent_path() / "bank").string();
}

// A file name from the program's name up to its bracketed translation:
// ASCII letters and digits kept, every run of anything else one '_'.
std::string fileNameFor(int row, char const* name) {
    char prefix[8];
    std::snprintf(prefix, sizeof(prefix), "%02d-", row);
    std::string out = prefix;
    for (char const* p = name; *p && *p != '('; ++p) {
        char const c = *p;
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain)
            out += c;
        else if (out.back() != '_' && out.back() != '-')
            out += '_';
    }
    while (out.back() == '_')
        out.pop_back();
    return out + ".wav";
}

struct Result {
    float peak = 0.0f;
    double sumSquares = 0.0;
    uint64_t samples = 0;
    double cpuSeconds = 0.0;
    bool written = false;
};

zra::Processor* createOrvane() {
    return new orvane::OrvaneDSP;
}

Result renderProgram(int row, std::vector<TimedNote> const& events, double seconds, std::string const& path) {
    Result result;
    zra::PluginEntry entry;
    entry.descriptor = &orvane::descriptor;
    entry.createProcessor = &createOrvane;
    zra::PluginInstance instance;
    if (!instance.init(entry)) return result;
    zra::ProcessSetup setup;
    setup.sampleRate = kSampleRate;
    setup.maxBlockFrames = kBlock;
    setup.mainOutputs = 2;
    instance.prepare(setup);
    instance.loadPresetFromHost(uint16_t(row));

    zr::File file;
    if (!file.openWrite(zr::FilePath(path))) return result;
    std::unique_ptr<zr::AudioFileWriter> writer(zr::WavFileFormat().createWriter(&file, kSampleRate, 2, 32));
    if (!writer) return result;

    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (uint64_t start = 0; start < uint64_t(kSettleSeconds * kSampleRate); start += kBlock)
        instance.process(nullptr, outputs, kBlock, zra::TransportInfo{}, nullptr, 0, nullptr, 0);
    std::vector<zra::NoteEvent> blockEvents;
    uint64_t const totalFrames = uint64_t(seconds * kSampleRate);
    size_t next = 0;
    for (uint64_t start = 0; start < totalFrames; start += kBlock) {
        unsigned const frames = unsigned(std::min<uint64_t>(kBlock, totalFrames - start));
        blockEvents.clear();
        for (; next < events.size() && events[next].frame < start + frames; ++next) {
            zra::NoteEvent event = events[next].event;
            event.sampleOffset = uint32_t(events[next].frame - start);
            blockEvents.push_back(event);
        }
        double const t0 = threadSeconds();
        instance.process(nullptr, outputs, frames, zra::TransportInfo{}, blockEvents.data(),
                         unsigned(blockEvents.size()), nullptr, 0);
        result.cpuSeconds += threadSeconds() - t0;
        for (unsigned k = 0; k < frames; ++k) {
            for (float sample : {left[k], right[k]}) {
                result.peak = std::max(result.peak, std::fabs(sample));
                result.sumSquares += double(sample) * sample;
            }
        }
        result.samples += 2 * frames;
        zr::BufferView<float const> block;
        block.channels[0] = left.data();
        block.channels[1] = right.data();
        block.numChannels = 2;
        block.numFrames = frames;
        block.hasData = true;
        writer->write(block);
    }
    writer.reset(); // final header, then the file is closed
    instance.shutdown();
    result.written = true;
    return result;
}

double toDb(double value) {
    return value > 0 ? 20.0 * std::log10(value) : -999.0;
}

// The program's name up to its bracketed translation, so the table's
// columns line up in a terminal.
std::string shownName(char const* name) {
    std::string shown(name, std::strcspn(name, "("));
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = kPhraseSeconds + kTailSeconds;
    int only = -1;
    int arg = 1;
    for (; arg + 1 < argc; arg += 2) {
        if (std::strcmp(argv[arg], "--seconds") == 0)
            seconds = std::clamp(std::atof(argv[arg + 1]), 0.01, kPhraseSeconds + kTailSeconds);
        else if (std::strcmp(argv[arg], "--program") == 0)
            only = std::atoi(argv[arg + 1]);
        else
            break;
    }
    std::string const folder = arg < argc ? argv[arg] : defaultFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string const absolute = std::filesystem::absolute(folder, error).string();

    zra::PluginDescriptor const& descriptor = orvane::descriptor();
    std::vector<TimedNote> const events = phraseEvents();
    if (only >= int(descriptor.numPresets)) {
        std::fprintf(stderr, "the bank has no program %d\n", only);
        return 1;
    }
    std::printf("Rendering %u programs, %g s each at %.0f Hz into %s\n", only >= 0 ? 1u : descriptor.numPresets, seconds,
                kSampleRate, absolute.c_str());
    std::printf("%-4s %-28s %9s %9s %9s\n", "row", "program", "peak dB", "rms dB", "realtime");
    int failures = 0;
    for (int row = 0; row < descriptor.numPresets; ++row) {
        if (only >= 0 && row != only) continue;
        char const* name = descriptor.presets[row].name;
        std::string const shown = shownName(name);
        std::string const path = absolute + "/" + fileNameFor(row, name);
        Result const r = renderProgram(row, events, seconds, path);
        if (!r.written) {
            std::printf("%-4d %-28s could not be rendered to %s\n", row, shown.c_str(), path.c_str());
            ++failures;
            continue;
        }
        double const rms = std::sqrt(r.sumSquares / double(std::max<uint64_t>(r.samples, 1)));
        double const realtime = r.cpuSeconds > 0 ? seconds / r.cpuSeconds : 0.0;
        std::printf("%-4d %-28s %9.2f %9.2f %8.1fx\n", row, shown.c_str(), toDb(r.peak), toDb(rms), realtime);
    }
    return failures == 0 ? 0 : 1;
}
