/*
 * Runs one take at a time by passing control between the calling thread and JACK's process
 * callback. play() prepares the buffers and counters and sets `armed` last; from then on process()
 * sends the due events, copies the inputs and finally sets `done`, which waitDone() polls before
 * it ends freewheeling. The plain members `pending`, `recorded`, `length` and `nextEvent` have no
 * lock, so play() must not be called while a take is running, and the recording is complete only
 * once waitDone() has returned true. writeWav() is independent of the client.
 */
#include "take_client.h"

#include "jack_server.h"

#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

namespace orvane::e2e {

TakeClient::TakeClient() {
    client = zrtest::openTestClient("e2e_take");
    if (client == nullptr) return;
    midiOut = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    audioIn[0] = jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    audioIn[1] = jack_port_register(client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // JACK accepts callbacks only while the client is inactive, so they are set before
    // jack_activate().
    jack_set_process_callback(client, &TakeClient::processEntry, this);
    jack_set_xrun_callback(client, &TakeClient::xrunEntry, this);
    jack_set_freewheel_callback(client, &TakeClient::freewheelEntry, this);
    // After a failure the client is null again, which is what isOpen(), the connect calls and the
    // destructor test.
    if (midiOut == nullptr || audioIn[0] == nullptr || audioIn[1] == nullptr || jack_activate(client) != 0) {
        zrtest::closeTestClient(client);
        client = nullptr;
    }
}

TakeClient::~TakeClient() {
    if (client != nullptr) zrtest::closeTestClient(client);
}

std::vector<std::string> TakeClient::foreignPorts(const char* type, unsigned long flags,
                                                  const std::string& suffix) const {
    std::vector<std::string> found;
    if (client == nullptr) return found;
    const char** names = jack_get_ports(client, nullptr, type, flags);
    for (unsigned i = 0; names != nullptr && names[i] != nullptr; ++i) {
        const std::string name = names[i];
        if (jack_port_is_mine(client, jack_port_by_name(client, names[i]))) continue;
        if (name.rfind("system:", 0) == 0) continue;
        // The size test keeps the subtraction from wrapping on a short name; an empty suffix
        // matches every name.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(name);
    }
    if (names != nullptr) jack_free(names);
    return found;
}

namespace {

// An existing connection counts as success, so connectTo() can be repeated after an attempt that
// joined only some ports.
bool joined(int rc) { return rc == 0 || rc == EEXIST; }

} // namespace

bool TakeClient::connectMidiTo(const std::string& midiInput) {
    return client != nullptr && joined(jack_connect(client, jack_port_name(midiOut), midiInput.c_str()));
}

bool TakeClient::connectTo(const std::string& midiInput, const std::vector<std::string>& audioOutputs) {
    if (client == nullptr || audioOutputs.size() < 2) return false;
    if (!connectMidiTo(midiInput)) return false;
    for (int c = 0; c < 2; ++c)
        if (!joined(jack_connect(client, audioOutputs[size_t(c)].c_str(), jack_port_name(audioIn[c])))) return false;
    return true;
}

void TakeClient::play(std::vector<TimedMidi> events, uint32_t frames, bool freewheel) {
    pending = std::move(events);
    length = frames;
    recorded[0].assign(frames, 0.0f);
    recorded[1].assign(frames, 0.0f);
    nextEvent = 0;
    started.store(false);
    xrunCount.store(0);
    peakLoad.store(0.0f);
    done.store(false);
    // If the server refuses to freewheel, the take runs in real time and `awaitWheel` stays false;
    // otherwise process() would wait for a switch that never comes.
    freewheeling = freewheel && jack_set_freewheel(client, 1) == 0;
    awaitWheel.store(freewheeling);
    // Last, with release: a process() that sees `armed` also sees everything prepared above.
    armed.store(true, std::memory_order_release);
}

bool TakeClient::waitDone() {
    // At 48 frames per millisecond, 78848 frames give 3285 ms, plus the fixed 10000.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * length / 48 + 10000);
    while (!done.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > limit) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (freewheeling) jack_set_freewheel(client, 0);
    freewheeling = false;
    // After a timeout this keeps later cycles from continuing the take; `done` is still false, so
    // the caller is told.
    armed.store(false);
    return done.load();
}

int TakeClient::xrunEntry(void* self) {
    auto* t = static_cast<TakeClient*>(self);
    if (!t->armed.load() || t->done.load() || !t->started.load(std::memory_order_acquire)) return 0;
    // fetch_add() returns the old count, so only the first report stores its frame.
    if (t->xrunCount.fetch_add(1) == 0) t->xrunFrame.store(uint32_t(jack_frame_time(t->client) - t->startFrame.load()));
    return 0;
}

void TakeClient::freewheelEntry(int starting, void* self) {
    static_cast<TakeClient*>(self)->wheeling.store(starting != 0, std::memory_order_release);
}

int TakeClient::processEntry(jack_nframes_t frames, void* self) { return static_cast<TakeClient*>(self)->process(frames); }

int TakeClient::process(jack_nframes_t frames) {
    void* midi = jack_port_get_buffer(midiOut, frames);
    // Cleared ahead of the early returns, so that an idle cycle sends no leftover events.
    jack_midi_clear_buffer(midi);
    if (!armed.load(std::memory_order_acquire) || done.load(std::memory_order_relaxed)) return 0;
    // The server switches to freewheeling some cycles after the request;
    // a take begun before then could still see a missed real-time cycle.
    if (awaitWheel.load(std::memory_order_relaxed) && !wheeling.load(std::memory_order_acquire)) return 0;
    const uint64_t now = jack_last_frame_time(client);
    if (!started.load(std::memory_order_relaxed)) {
        // Stored before `started` is released, because xrunEntry() subtracts it as soon as it sees
        // `started`.
        startFrame.store(now);
        started.store(true, std::memory_order_release);
    }
    const uint64_t pos = now - startFrame.load(std::memory_order_relaxed);
    // With 256-frame cycles, an event at frame 300 waits for the cycle at pos 256 and goes out at
    // offset 44. One whose frame has already passed goes out at offset 0.
    while (nextEvent < pending.size() && pending[nextEvent].frame < pos + frames) {
        const TimedMidi& e = pending[nextEvent++];
        const jack_nframes_t at = e.frame > pos ? jack_nframes_t(e.frame - pos) : 0;
        jack_midi_event_write(midi, at, e.bytes.data(), e.bytes.size());
    }
    for (int c = 0; c < 2; ++c) {
        const float* in = static_cast<const float*>(jack_port_get_buffer(audioIn[c], frames));
        // Indexed by the server's clock: frames of a skipped cycle stay zero and later sound keeps
        // its place. Input past `length` is dropped.
        for (jack_nframes_t i = 0; i < frames && pos + i < length; ++i) recorded[c][pos + i] = in[i];
    }
    // At pos 0 the load could only describe cycles before the take.
    if (pos > 0) {
        const float load = jack_cpu_load(client);
        if (load > peakLoad.load(std::memory_order_relaxed)) peakLoad.store(load, std::memory_order_relaxed);
    }
    if (pos + frames >= length) done.store(true, std::memory_order_release);
    return 0;
}

bool writeWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right) {
    const uint32_t frames = uint32_t(std::min(left.size(), right.size()));
    const uint32_t dataBytes = frames * 8;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // 36 is "WAVE" (4), the whole fmt chunk (24) and the data chunk's header (8).
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3); // IEEE float
    u16(2);
    u32(48000);
    u32(48000 * 8);
    u16(8);
    u16(32);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        out.write(reinterpret_cast<const char*>(&left[i]), 4);
        out.write(reinterpret_cast<const char*>(&right[i]), 4);
    }
    return bool(out);
}

} // namespace orvane::e2e
