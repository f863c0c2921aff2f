#pragma once

#include "app_process.h"
#include "jack_server.h"
#include "smf_file.h"
#include "take_client.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::e2e {

// The bank render's phrase as a MIDI file's events: a program change on the
// first frame, then the notes 100 ms later, full velocity.
std::vector<TimedMidi> phraseWithProgramChange(int program);

// One session of the program: a scratch home, a private JACK server (started
// or not), orvane-app on the shared Xvfb, and the test's take client once
// the program's ports exist.
class AppSession {
public:
    explicit AppSession(const char* tag);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;
    bool startServer() { return server.start(); }
    void stopServer() { server.stop(); }
    // On the shared Xvfb unless `display` names another; `env` is added
    // to the program's environment; a `launcher` runs it (as AppProcess).
    bool startApp(const char* display = nullptr, const std::vector<std::string>& env = {},
                  const std::vector<std::string>& launcher = {});
    // Waits (bounded) for the program's ports, then joins them.
    bool joinTake();
    // The instrument's oscillators, LFO and chorus run on from the stream's
    // start until it has been quiet for five seconds, when the engine holds
    // still. Waits (by the server's clock, bounded) until the program has
    // idled that long, then runs the server freewheeling for as many quiet
    // frames, so a take starts from the state an offline render reaches
    // after the same quiet lead: in real time a client on a busy machine
    // misses cycles, and the server's clock runs ahead of what it rendered.
    bool waitUntilIdle();
    static constexpr uint32_t kIdleLead = 6 * 48000;
    // Plays the events and records `frames`; false when the take did not end.
    bool record(std::vector<TimedMidi> events, uint32_t frames, bool freewheel = true);
    // Records again until the take's first channel hears something (10 s at
    // most): a take's first cycles may pass before the server uses
    // connections just made. False when nothing was heard.
    bool recordUntilHeard(const std::vector<TimedMidi>& events, uint32_t frames);

    ScratchFolder home;
    zrtest::JackServer server;
    std::unique_ptr<AppProcess> app;
    std::unique_ptr<TakeClient> take;
    // The server's frame when the program's ports were first seen.
    uint64_t portsSeenFrame = 0;
};

// The frame offset of the first sample above `threshold`, or -1.
long firstSound(const std::vector<float>& samples, float threshold = 1e-3f);
// The largest difference between take[i + shift] and reference[i] over the
// reference's length (a missing take sample counts as silence).
float largestDifference(const std::vector<float>& take, const std::vector<float>& reference, long shift);
// Spectral centroid in Hz of the frames [from, from + 4096), Hann-windowed.
double spectralCentroid(const std::vector<float>& samples, size_t from);

} // namespace orvane::e2e
