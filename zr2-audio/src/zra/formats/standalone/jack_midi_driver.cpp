#include "zra/formats/standalone/jack_midi_driver.h"

#include "zra/formats/standalone/midi_assembler.h"
#include "zradevice/jack_call_thread.h"
#include "zradevice/jack_clients.h"
#include "zradevice/jack_cycle_host.h"
#include "zradevice/jack_midi_sources.h"
#include "zradevice/jack_port_links.h"
#include "zradevice/jack_shutdown_notice.h"
#include "zradevice/jack_thread_name.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace zr {

namespace {

// With a host, the ports are the audio client's and run in its cycle: a
// note comes into the very block of the period it was played in. Without
// one the driver opens a client of its own, whose cycles the server runs
// apart from the audio's; its input then waits in the device's ring for the
// next block.
class JackMidiDriver final : public MidiDriver, private JackCycleGuest {
public:
    explicit JackMidiDriver(JackCycleHost* host) : host(host) {}
    ~JackMidiDriver() override { close(); }

    // Each call into libjack below runs on the JACK call thread.
    bool openInput(const char* name, MidiDevice* target) override {
        if (host) host->releaseDeadClient();
        bool opened = false;
        runJackCall([&] { opened = openInputHere(name, target); });
        return opened;
    }

    bool openOutput(const char* name, MidiDevice* target) override {
        if (host) host->releaseDeadClient();
        bool opened = false;
        runJackCall([&] { opened = openOutputHere(name, target); });
        return opened;
    }

    std::vector<MidiLink> links() override {
        std::vector<MidiLink> found;
        runJackCall([&] {
            if (!reachable()) return;
            for (jack_port_t* port : {inPort.load(), outPort.load()}) {
                if (!port) continue;
                const char** peers = jack_port_get_all_connections(client, port);
                for (unsigned i = 0; peers && peers[i]; ++i) found.push_back({jack_port_short_name(port), peers[i]});
                if (peers) jack_free(peers);
            }
        });
        return found;
    }

    void setLinks(const std::vector<MidiLink>& wanted) override {
        runJackCall([&] {
            jack_port_t* in = inPort.load();
            jack_port_t* out = outPort.load();
            if (!reachable()) return;
            disconnectPorts();
            for (const MidiLink& link : wanted) {
                if (in && link.port == jack_port_short_name(in))
                    join(in, link.peer);
                else if (out && link.port == jack_port_short_name(out))
                    join(out, link.peer);
            }
        });
    }

    void close() override {
        if (shared) {
            leaveHost();
        } else {
            if (client && shutdownNotice.stands()) noteJackServerGone(); // as if heard at once
            closeJackClient(client, gate); // no callback reaches the driver after this
        }
        client = nullptr;
        gate = nullptr;
        inPort.store(nullptr);
        outPort.store(nullptr);
    }

private:
    // The remembered sources are joined; with none, the first other
    // program's output, on the host's client also one that comes later.
    bool openInputHere(const char* name, MidiDevice* target) {
        if (!ensureClient(name, target)) return false;
        jack_port_t* port = registerPort(name, "midi_in", true);
        if (!port) return false;
        assembler->reset();
        inPort.store(port, std::memory_order_release);
        if (shared) {
            host->portLinks().restore(port);
            host->portLinks().joinFirstSource(port);
        } else if (std::string const source = firstForeignMidiSource(client); !source.empty()) {
            join(port, source);
        }
        return true;
    }

    bool openOutputHere(const char* name, MidiDevice* target) {
        if (!ensureClient(name, target)) return false;
        jack_port_t* port = registerPort(name, "midi_out", false);
        if (!port) return false;
        outPort.store(port, std::memory_order_release);
        if (shared) host->portLinks().restore(port);
        return true;
    }

    // On the host's client a port keeps the full name it had on a client
    // of its own ("<name>:midi_in") as an alias, so that links made by that
    // name (a patchbay's, a script's) still reach it.
    jack_port_t* registerPort(const char* clientName, const char* portName, bool input) {
        if (!shared) {
            JackCallName named("jack_port_register");
            return jack_port_register(client, portName, JACK_DEFAULT_MIDI_TYPE,
                                      input ? JackPortIsInput : JackPortIsOutput, 0);
        }
        jack_port_t* port = host->midiPort(portName, input);
        if (!port) return nullptr;
        std::string const oldName = std::string(clientName) + ":" + portName;
        std::vector<std::string> const names = JackPortLinks::namesOf(port);
        if (std::find(names.begin() + 1, names.end(), oldName) == names.end()) {
            JackCallName named("jack_port_set_alias");
            jack_port_set_alias(port, oldName.c_str());
        }
        return port;
    }

    // The program's own link; on the host's client it is not taken for the
    // user's.
    void join(jack_port_t* ours, const std::string& peer) {
        if (shared) {
            host->portLinks().connect(ours, peer);
            return;
        }
        JackCallName named("jack_connect");
        if (jack_port_flags(ours) & JackPortIsInput)
            jack_connect(client, peer.c_str(), jack_port_name(ours));
        else
            jack_connect(client, jack_port_name(ours), peer.c_str());
    }

    bool ensureClient(const char* name, MidiDevice* target) {
        if (client) return true;
        device = target;
        serverGone.store(false);
        return host ? joinHost() : openOwnClient(name);
    }

    // Without an audio client there is no stream to play the notes: the
    // device waits to be opened again, as it does without a server.
    bool joinHost() {
        client = host->cycleClient();
        if (!client) return false;
        serial = host->clientSerial();
        shared = true;
        host->setCycleGuest(this);
        return true;
    }

    bool openOwnClient(const char* name) {
        client = openJackClient(name);
        if (!client) return false;
        shutdownNotice.reset();
        gate = new JackCallbackGate(this);
        jack_set_process_callback(client, &JackMidiDriver::processEntry, gate);
        jack_on_shutdown(client, &JackMidiDriver::shutdownEntry, gate);
        jack_set_thread_init_callback(client, &nameJackThread, nullptr);
        if (JackCallName named("jack_activate"); jack_activate(client) != 0) {
            close();
            return false;
        }
        return true;
    }

    // The host's ports stay with its client; the next device to use them
    // starts without the connections this one had. They are undone while
    // still shared, so that the host does not take that for the user's
    // doing, and a client that went away is not asked.
    void leaveHost() {
        host->dropCycleGuest(this);
        // The close at the end removes the connections anyway, and a call
        // into a server that does not answer must not hold the end.
        if (!jackCallsEnding())
            runJackCall([this] {
                if (!reachable()) return;
                host->portLinks().joinFirstSource(nullptr);
                disconnectPorts();
            });
        shared = false;
    }

    // JACK call thread: whether the client may still be asked. A shared one
    // goes with the audio's, which a server that went away takes along.
    bool reachable() const {
        if (!client) return false;
        return !shared || (host->clientSerial() == serial && !jackServerGone());
    }

    void disconnectPorts() {
        JackCallName named("jack_port_disconnect");
        for (jack_port_t* port : {inPort.load(), outPort.load()}) {
            if (port && shared) host->portLinks().disconnectAll(port);
            else if (port) jack_port_disconnect(client, port);
        }
    }

    // A process thread, ours or the host's: copies only.
    void readInput(jack_nframes_t frames) {
        device->countInputCycle();
        jack_port_t* port = inPort.load(std::memory_order_acquire);
        if (!port) return;
        void* buffer = jack_port_get_buffer(port, frames);
        uint32_t const count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0)
                assembler->feed(event.buffer, uint32_t(event.size), *device, event.time);
        }
    }

    void writeOutput(jack_nframes_t frames) {
        jack_port_t* port = outPort.load(std::memory_order_acquire);
        if (!port) return;
        void* buffer = jack_port_get_buffer(port, frames);
        jack_midi_clear_buffer(buffer);
        jack_nframes_t last = 0;
        device->outputRing().drain([&](uint32_t offset, const uint8_t* bytes, uint32_t length) {
            // Events must not go back in time or past the period.
            jack_nframes_t at = offset < frames ? offset : frames - 1;
            if (at < last) at = last;
            if (jack_midi_event_write(buffer, at, bytes, length) != 0) return false;
            last = at;
            return true;
        });
    }

    void cycleBegins(jack_nframes_t frames) override { readInput(frames); }
    // The stream's block, if one ran, came between the two.
    void cycleEnds(jack_nframes_t frames) override {
        writeOutput(frames);
        device->inputCycleEnds();
    }

    int process(jack_nframes_t frames) {
        readInput(frames);
        writeOutput(frames);
        return 0;
    }

    // A shutdown of another of our clients means the same server is gone.
    bool hasFailed() const override {
        if (shared) return host->clientSerial() != serial || jackServerGone();
        return serverGone.load() || (client && (jackServerGone() || shutdownNotice.stands()));
    }

    // Through the gate: a client given up while closing may call in after
    // the driver is gone.
    static void shutdownEntry(void* gate) {
        JackCallbackGate::Pass pass(gate);
        auto* self = pass.owner<JackMidiDriver>();
        if (self && !self->shutdownNotice.heard()) return;
        JackCallbackGate::ShutdownPass end(gate);
        if (!self) return;
        noteJackServerGone();
        self->serverGone.store(true);
    }

    static int processEntry(jack_nframes_t frames, void* gate) {
        nameJackProcessThread(kJackMidiThreadName);
        JackCallbackGate::Pass pass(gate);
        auto* self = pass.owner<JackMidiDriver>();
        if (self) self->shutdownNotice.cycleBegins();
        return self ? self->process(frames) : 0;
    }

    JackCycleHost* const host;
    jack_client_t* client = nullptr; // the host's while shared
    bool shared = false;
    uint64_t serial = 0; // the host client's when joined
    JackCallbackGate* gate = nullptr;
    MidiDevice* device = nullptr;
    std::unique_ptr<MidiAssembler> assembler{new MidiAssembler};
    std::atomic<jack_port_t*> inPort{nullptr};
    std::atomic<jack_port_t*> outPort{nullptr};
    std::atomic<bool> serverGone{false};
    JackShutdownNotice shutdownNotice; // of the driver's own client
};

} // namespace

MidiDriver* createJackMidiDriver(JackCycleHost* host) { return new JackMidiDriver(host); }
MidiDriver* createMidiDriver(JackCycleHost* host) { return createJackMidiDriver(host); }

} // namespace zr
