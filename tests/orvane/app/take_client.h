#pragma once

#include "smf_file.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::e2e {

// The test's JACK client: plays timed MIDI out of its port and records two
// audio inputs, both counted from the first cycle after play(). Everything
// is prepared before play(), so the process callback only copies.
class TakeClient {
public:
    TakeClient();
    ~TakeClient();
    TakeClient(const TakeClient&) = delete;
    TakeClient& operator=(const TakeClient&) = delete;

    bool isOpen() const { return client != nullptr; }
    std::string clientName() const { return client != nullptr ? jack_get_client_name(client) : ""; }
    // Our MIDI output to the program's MIDI input, the program's audio
    // outputs to our inputs. False until the program's ports all exist.
    bool connectTo(const std::string& midiInput, const std::vector<std::string>& audioOutputs);
    // Our MIDI output alone, for a program that has no audio ports yet.
    bool connectMidiTo(const std::string& midiInput);
    // Starts the take; `events` must be ordered by frame. In freewheel mode
    // the server runs each cycle once every client has finished the last,
    // so no client can miss one on a busy machine; the take's first cycle
    // is the first one freewheeling.
    void play(std::vector<TimedMidi> events, uint32_t frames, bool freewheel = true);
    // Waits (bounded by twice the take's length plus 10 s) for its end.
    bool waitDone();
    const std::vector<float>& channel(int c) const { return recorded[c & 1]; }
    // The highest DSP load the server reported during the take.
    float maxDspLoad() const { return peakLoad.load(); }
    // The server's frame clock now, and at the take's first cycle.
    uint64_t frameNow() const { return client != nullptr ? jack_frame_time(client) : 0; }
    uint64_t takeStartFrame() const { return startFrame.load(); }
    // Overruns the server reported during the take (some client missed its
    // cycle), and the take frame at the first report.
    int xruns() const { return xrunCount.load(); }
    uint32_t firstXrunFrame() const { return xrunFrame.load(); }

    // Ports of other clients, by JACK type, direction and a name suffix.
    std::vector<std::string> foreignPorts(const char* type, unsigned long flags, const std::string& suffix) const;

private:
    static int processEntry(jack_nframes_t frames, void* self);
    static int xrunEntry(void* self);
    static void freewheelEntry(int starting, void* self);
    int process(jack_nframes_t frames);

    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* audioIn[2] = {};
    std::vector<TimedMidi> pending;
    std::vector<float> recorded[2];
    uint32_t length = 0;
    size_t nextEvent = 0;
    std::atomic<uint64_t> startFrame{0};
    std::atomic<bool> started{false};
    bool freewheeling = false;
    std::atomic<bool> awaitWheel{false};
    std::atomic<bool> wheeling{false};
    std::atomic<bool> armed{false};
    std::atomic<bool> done{false};
    std::atomic<float> peakLoad{0.0f};
    std::atomic<int> xrunCount{0};
    std::atomic<uint32_t> xrunFrame{0};
};

// Writes the two channels as a 32-bit float WAV at 48 kHz.
bool writeWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right);

} // namespace orvane::e2e
