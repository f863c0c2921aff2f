/*
 * Runs one recorded session of the program and measures what was recorded. The server and the
 * program are started first; joinTake then opens the client that waitUntilIdle and the record
 * calls need, and without it they return false. joinTake also leaves in portsSeenFrame the server
 * frame from which waitUntilIdle counts the quiet time. The free functions at the end work on
 * plain sample vectors and need no session.
 */
#include "app_session.h"

#include "voice_phrase.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <complex>
#include <cstdio>
#include <future>

namespace orvane::e2e {

std::vector<TimedMidi> phraseWithProgramChange(int program) {
    // 100 ms at 48 kHz. A note on at 0.5 s lands on frame 4800 + 24000 = 28800.
    constexpr uint32_t kLead = 4800;
    std::vector<TimedMidi> events{{0, {0xC0, uint8_t(program)}}};
    std::vector<TimedMidi> notes;
    for (const voicetest::PhraseNote& n : voicetest::oneSecondPhrase()) {
        const uint8_t key = uint8_t(n.key);
        notes.push_back({kLead + uint32_t(std::lround(n.onSeconds * 48000.0)), {0x90, key, 127}});
        notes.push_back({kLead + uint32_t(std::lround(n.offSeconds * 48000.0)), {0x80, key, 0}});
    }
    // A note off at the frame of the next note on goes first, as in the render.
    std::stable_sort(notes.begin(), notes.end(), [](const TimedMidi& a, const TimedMidi& b) {
        // The mask drops the channel, leaving 0x80 for a note off and 0x90 for a note on, so the
        // off sorts first. The other way round, a key repeated without a gap would be cut as it
        // starts.
        return a.frame != b.frame ? a.frame < b.frame : (a.bytes[0] & 0xF0) < (b.bytes[0] & 0xF0);
    });
    events.insert(events.end(), notes.begin(), notes.end());
    return events;
}

AppSession::AppSession(const char* tag) : home(tag) {}

AppSession::~AppSession() {
    if (!take) return;
    // A server wedged by a client that stopped answering (a host's, say)
    // never answers the take client's close either; ended, it lets libjack
    // give up. The close is waited for a minute first.
    auto closed = std::async(std::launch::async, [this] { take.reset(); });
    if (closed.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "the take client's close has not returned for 60 s: its server is stopped\n");
        server.stop();
    }
    // The close must be over before the members go, as its thread uses this object. They go in
    // reverse order of declaration: the program is stopped before the server object ends, and the
    // home folder is removed last.
    closed.get();
}

bool AppSession::startApp(const char* display, const std::vector<std::string>& env,
                          const std::vector<std::string>& launcher) {
    app = std::make_unique<AppProcess>(home.path(), display, env, launcher);
    // True says only that the process exists; its ports may appear later, which joinTake waits
    // for.
    return app->isRunning();
}

bool AppSession::joinTake() {
    take = std::make_unique<TakeClient>();
    if (!take->isOpen()) return false;
    std::vector<std::string> midiIn, audioOut;
    const bool found = zrtest::eventually([&] {
        midiIn = take->foreignPorts(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, ":midi_in");
        audioOut = take->foreignPorts(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, "");
        // Overwritten at each poll, so it ends as the frame of the poll that found the ports.
        portsSeenFrame = take->frameNow();
        return !midiIn.empty() && audioOut.size() >= 2;
    });
    return found && take->connectTo(midiIn[0], audioOut);
}

bool AppSession::waitUntilIdle() {
    if (!take) return false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool idle = true;
    // The server's clock decides when the lead of 288000 frames has passed; the 15 s limit ends
    // the wait if that clock stands still.
    while (take->frameNow() - portsSeenFrame < kIdleLead) {
        if (std::chrono::steady_clock::now() > limit) {
            idle = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return idle && record({}, kIdleLead);
}

bool AppSession::record(std::vector<TimedMidi> events, uint32_t frames, bool freewheel) {
    if (!take) return false;
    take->play(std::move(events), frames, freewheel);
    return take->waitDone();
}

bool AppSession::recordUntilHeard(const std::vector<TimedMidi>& events, uint32_t frames) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The limit is checked between takes only: at least one is recorded, and the last may end
    // after it.
    do {
        if (!record(events, frames)) return false;
        if (firstSound(take->channel(0)) >= 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < limit);
    return false;
}

long firstSound(const std::vector<float>& samples, float threshold) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold) return long(i);
    return -1;
}

float largestDifference(const std::vector<float>& take, const std::vector<float>& reference, long shift) {
    float worst = 0.0f;
    for (size_t i = 0; i < reference.size(); ++i) {
        // With shift 3, reference[0] is compared with take[3]; with shift -3, it is compared with
        // silence. Take samples beyond the reference's shifted end are not looked at.
        const long at = long(i) + shift;
        const float t = at >= 0 && size_t(at) < take.size() ? take[size_t(at)] : 0.0f;
        worst = std::max(worst, std::fabs(t - reference[i]));
    }
    return worst;
}

double spectralCentroid(const std::vector<float>& samples, size_t from) {
    constexpr size_t kSize = 4096;
    if (from + kSize > samples.size()) return 0.0;
    // A plain DFT over the bins up to 12 kHz: a few seconds of work at most.
    double weighted = 0.0, total = 0.0;
    const double pi = std::acos(-1.0);
    // Bin 0, the constant offset, is left out; the last bin, 1023, lies at 1023 * 48000 / 4096 =
    // 11988 Hz.
    for (size_t bin = 1; bin < kSize / 4; ++bin) {
        std::complex<double> sum;
        const std::complex<double> step = std::polar(1.0, -2.0 * pi * double(bin) / double(kSize));
        std::complex<double> w = 1.0;
        for (size_t i = 0; i < kSize; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(kSize));
            sum += w * (hann * samples[from + i]);
            w *= step;
        }
        const double magnitude = std::abs(sum);
        weighted += magnitude * double(bin) * 48000.0 / double(kSize);
        total += magnitude;
    }
    // Silence has no magnitude to divide by and gives 0, as does a window that runs past the end.
    return total > 0.0 ? weighted / total : 0.0;
}

} // namespace orvane::e2e
