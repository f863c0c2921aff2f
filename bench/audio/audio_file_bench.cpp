// WAV reading and writing against libsndfile on the same files, and the
// linear resampler against libsamplerate's medium and best sinc converters
// (speed, and the signal-to-noise ratio of a resampled sine for quality).
// Prints one "ratio NAME = X.XX" line per comparison (ours over the peer's);
// the speed figures are medians of interleaved pairs (common/paired_ratio.h).

#include "common/paired_ratio.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zraudio/file/audio_file_formats.h"
#include "zraudio/file/audio_file_source.h"
#include "zraudio/file/memory_audio_file_reader.h"
#include "zraudio/file/resampling_audio_source.h"
#include "zraudio/file/wav_file_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <samplerate.h>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = kRate * 20; // 20 s of stereo
constexpr uint32_t kBlock = 4096;
constexpr int kWavPairs = 11;
constexpr int kNameWidth = 34; // the widest comparison name, so the times line up

std::vector<float> stereoSignal(int frames) {
    std::vector<float> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        samples[2 * size_t(i)] = float(0.5 * std::sin(2 * M_PI * 441.0 * i / kRate));
        samples[2 * size_t(i) + 1] = float(0.4 * std::sin(2 * M_PI * 882.0 * i / kRate));
    }
    return samples;
}

struct Planar {
    std::vector<float> left, right;
    zr::BufferView<float> view;
    explicit Planar(uint32_t frames) : left(frames), right(frames) {
        view.channels[0] = left.data();
        view.channels[1] = right.data();
        view.numChannels = 2;
        view.numFrames = frames;
    }
};

double sink = 0; // keeps results alive

// The comparisons to run: those whose name contains this text (all by default).
char const* gOnly = "";
bool selected(char const* name) { return std::strstr(name, gOnly) != nullptr; }

void ourRead(std::string const& path) {
    zr::File file;
    file.openRead(zr::FilePath(path));
    zr::WavFileReader reader(&file);
    Planar block(kBlock);
    for (int64_t start = 0; start < reader.lengthInSamples; start += kBlock) {
        reader.read(block.view, start);
        sink += block.left[0];
    }
}

// libsndfile hands over interleaved frames, our reader planar ones. With
// `planar` the peer's caller splits each block into the same planar buffers
// ours fills, so that both deliver the same layout; without it the peer is
// spared that pass, as in the comparison first recorded.
void peerRead(std::string const& path, bool planar) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> interleaved(size_t(kBlock) * 2);
    Planar block(kBlock);
    sf_count_t frames;
    while ((frames = sf_readf_float(file, interleaved.data(), kBlock)) > 0) {
        if (planar) {
            for (sf_count_t i = 0; i < frames; ++i) {
                block.left[size_t(i)] = interleaved[2 * size_t(i)];
                block.right[size_t(i)] = interleaved[2 * size_t(i) + 1];
            }
        }
        sink += planar ? block.left[0] : interleaved[0];
    }
    sf_close(file);
}

// Both writers start on a fresh file: truncating the last run's file makes
// ext4 write its delayed blocks back first, which would time the disk.
void ourWrite(std::string const& path, std::vector<float> const& signal, uint32_t bits) {
    unlink(path.c_str());
    zr::File file;
    file.openWrite(zr::FilePath(path));
    std::unique_ptr<zr::AudioFileWriter> writer(zr::WavFileFormat().createWriter(&file, kRate, 2, bits));
    Planar block(kBlock);
    for (int start = 0; start < kFrames; start += int(kBlock)) {
        // The last block is short: the signal ends at kFrames.
        uint32_t const frames = uint32_t(std::min<int>(int(kBlock), kFrames - start));
        block.view.numFrames = frames;
        // The planar copy is the caller's work in both cases: libsndfile
        // takes interleaved frames, our writer planar views.
        for (uint32_t i = 0; i < frames; ++i) {
            block.left[i] = signal[2 * (size_t(start) + i)];
            block.right[i] = signal[2 * (size_t(start) + i) + 1];
        }
        writer->write(block.view.asConst());
    }
}

void peerWrite(std::string const& path, std::vector<float> const& signal, int format) {
    unlink(path.c_str());
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = kRate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    for (int start = 0; start < kFrames; start += int(kBlock))
        sf_writef_float(file, signal.data() + size_t(start) * 2, std::min<int>(int(kBlock), kFrames - start));
    sf_close(file);
}

// The read system calls this process has made so far (read, pread and the
// like, as the kernel counts them), or -1 where the kernel does not say.
long readCallsSoFar() {
    FILE* io = std::fopen("/proc/self/io", "r");
    if (!io) return -1;
    long count = -1;
    char key[32];
    long value;
    while (std::fscanf(io, "%31s %ld", key, &value) == 2)
        if (std::strcmp(key, "syscr:") == 0) count = value;
    std::fclose(io);
    return count;
}

// Read calls one run of `run` makes, the counter's own reads taken off.
template <class Run> long readCalls(Run&& run) {
    long const first = readCallsSoFar(), unread = readCallsSoFar();
    run();
    long const after = readCallsSoFar();
    return first < 0 || after < 0 ? -1 : (after - unread) - (unread - first);
}

void printReadCalls(char const* name, std::string const& path) {
    std::printf("read calls %-*s ours %ld, peer %ld (one whole file)\n", kNameWidth, name,
                readCalls([&] { ourRead(path); }), readCalls([&] { peerRead(path, false); }));
}

void benchWav(std::string const& dir) {
    std::vector<float> const signal = stereoSignal(kFrames);
    struct Case {
        char const* read;
        char const* planarRead;
        char const* write;
        int format;
        uint32_t bits;
    };
    Case const cases[] = {
        {"wav_read_16bit_vs_sndfile", "wav_read_16bit_vs_sndfile_planar", "wav_write_16bit_vs_sndfile",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16},
        {"wav_read_24bit_vs_sndfile", "wav_read_24bit_vs_sndfile_planar", "wav_write_24bit_vs_sndfile",
         SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24},
        {"wav_read_float_vs_sndfile", "wav_read_float_vs_sndfile_planar", "wav_write_float_vs_sndfile",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32},
    };
    for (auto const& c : cases) {
        std::string const path = dir + "/bench.wav";
        peerWrite(path, signal, c.format);
        // Each run is one whole file (a few milliseconds): a pair is a slice
        // of runs of each side, and the first, untimed runs warm the page
        // cache. Eleven pairs: single pairs swing by half on a shared machine.
        for (bool const planar : {false, true}) {
            char const* const name = planar ? c.planarRead : c.read;
            if (!selected(name)) continue;
            bench::PairedRatio const r =
                bench::comparePaired([&] { ourRead(path); }, [&] { peerRead(path, planar); }, kWavPairs);
            bench::printPairedRatio(name, r);
            std::printf("per file   %-*s ours %.3f ms, peer %.3f ms (medians)\n", kNameWidth, name,
                        r.ourSeconds * 1e3, r.peerSeconds * 1e3);
            if (!planar) printReadCalls(name, path);
        }
        std::string const ourPath = dir + "/ours.wav", peerPath = dir + "/peer.wav";
        if (selected(c.write))
            bench::printPairedRatio(c.write, bench::comparePaired([&] { ourWrite(ourPath, signal, c.bits); },
                                                                  [&] { peerWrite(peerPath, signal, c.format); },
                                                                  kWavPairs));
    }
}

// Resamples a mono sine from 44100 to 48000 Hz; returns the output.
std::vector<float> ourResample(std::vector<float> const& input, double inRate, double outRate,
                               int outFrames) {
    auto* reader = new zr::MemoryAudioFileReader(nullptr);
    reader->setDecoded(std::vector<float>(input), 1, inRate, int64_t(input.size()));
    zr::AudioFileSource source(reader, true);
    zr::ResamplingAudioSource resampler(&source, false, 1);
    resampler.setResamplingRatio(inRate / outRate);
    resampler.prepareToPlay(int(kBlock), outRate);
    std::vector<float> out(static_cast<size_t>(outFrames));
    zr::BufferView<float> view;
    view.numChannels = 1;
    for (int start = 0; start < outFrames; start += int(kBlock)) {
        view.channels[0] = out.data() + start;
        view.numFrames = uint32_t(std::min<int>(int(kBlock), outFrames - start));
        resampler.getNextAudioBlock(view);
    }
    return out;
}

std::vector<float> peerResample(std::vector<float> const& input, double inRate, double outRate, int outFrames,
                                int converter) {
    int error = 0;
    SRC_STATE* state = src_new(converter, 1, &error);
    std::vector<float> out(static_cast<size_t>(outFrames));
    SRC_DATA data{};
    data.src_ratio = outRate / inRate;
    long consumed = 0, produced = 0;
    while (produced < outFrames) {
        long const inLeft = long(input.size()) - consumed;
        data.data_in = input.data() + consumed;
        data.input_frames = std::min<long>(inLeft, kBlock);
        data.data_out = out.data() + produced;
        data.output_frames = std::min<long>(outFrames - produced, kBlock);
        data.end_of_input = inLeft <= long(kBlock);
        if (src_process(state, &data) != 0) break;
        consumed += data.input_frames_used;
        produced += data.output_frames_gen;
        if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
    }
    src_delete(state);
    return out;
}

// SNR in dB of a resampled sine against the ideal one, skipping the
// converter's start-up (its delay is found by aligning the first peak).
double snrDb(std::vector<float> const& out, double toneHz, double outRate) {
    double best = 0;
    int bestLag = 0;
    for (int lag = 0; lag < 200; ++lag) {
        double dot = 0;
        for (int k = 2000; k < 4000; ++k)
            dot += out[size_t(k + lag)] * std::sin(2 * M_PI * toneHz * k / outRate);
        if (dot > best) best = dot, bestLag = lag;
    }
    double signal = 0, noise = 0;
    for (size_t k = 4000; k + 4000 < out.size() - size_t(bestLag); ++k) {
        double const ideal = std::sin(2 * M_PI * toneHz * double(k) / outRate);
        double const error = out[k + size_t(bestLag)] - ideal;
        signal += ideal * ideal;
        noise += error * error;
    }
    return 10 * std::log10(signal / noise);
}

void benchResampler() {
    double const inRate = 44100, outRate = 48000, toneHz = 1000;
    int const inFrames = int(inRate) * 10;
    int const outFrames = int(double(inFrames) * outRate / inRate) - 256;
    std::vector<float> input(static_cast<size_t>(inFrames));
    for (int i = 0; i < inFrames; ++i)
        input[size_t(i)] = float(std::sin(2 * M_PI * toneHz * i / inRate));
    std::vector<float> oursOut;
    auto const ours = [&] { oursOut = ourResample(input, inRate, outRate, outFrames); };
    ours();
    double const oursSnr = snrDb(oursOut, toneHz, outRate);
    struct Peer {
        char const* speed;
        char const* quality;
        int converter;
    };
    Peer const peers[] = {
        {"resample_speed_vs_src_medium", "resample_snr_vs_src_medium", SRC_SINC_MEDIUM_QUALITY},
        {"resample_speed_vs_src_best", "resample_snr_vs_src_best", SRC_SINC_BEST_QUALITY},
    };
    for (auto const& peer : peers) {
        if (!selected(peer.speed) && !selected(peer.quality)) continue;
        std::vector<float> peerOut;
        auto const peerRun = [&] { peerOut = peerResample(input, inRate, outRate, outFrames, peer.converter); };
        bench::printPairedRatio(peer.speed, bench::comparePaired(ours, peerRun, 5));
        double const peerSnr = snrDb(peerOut, toneHz, outRate);
        std::printf("%-34s ours %6.1f dB   peer %6.1f dB (1 kHz sine, 44.1 -> 48 kHz)\n", peer.quality,
                    oursSnr, peerSnr);
        bench::printRatio(peer.quality, oursSnr / peerSnr);
    }
}

} // namespace

// Usage: bench_audio_files [TEXT]: only the comparisons whose name contains TEXT.
int main(int argc, char** argv) {
    if (argc > 1) gOnly = argv[1];
    zr::VirtualFileSystem::instance().registerFileSystem(new zr::PlatformFileSystem("./"),
                                                         zr::VirtualFileSystem::kPlatformId);
    std::string pattern = (std::filesystem::temp_directory_path() / "zraudio-bench-XXXXXX").string();
    std::string const dir = mkdtemp(pattern.data()) ? pattern : ".";
    benchWav(dir);
    benchResampler();
    std::filesystem::remove_all(dir);
    zr::VirtualFileSystem::instance().deleteAllFileSystems();
    std::printf("(checksum %.3f)\n", sink);
    return 0;
}
