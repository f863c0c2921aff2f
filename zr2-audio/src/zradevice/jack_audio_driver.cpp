#include "zradevice/jack_audio_driver.h"

#include "zradevice/audio_device_id_table.h"
#include "zradevice/audio_device_watcher.h"
#include "zradevice/jack_call_thread.h"
#include "zradevice/jack_clients.h"
#include "zradevice/jack_cycle_host.h"
#include "zradevice/jack_port_links.h"
#include "zradevice/jack_server_watch.h"
#include "zradevice/jack_shutdown_notice.h"
#include "zradevice/jack_thread_name.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <sched.h>
#include <string>
#include <vector>

namespace zr {

namespace {

constexpr char const* kNoServer = "No JACK server is running";
constexpr char const* kNotOpened = "The JACK server did not open the client";
constexpr char const* kNotAnswering = "JACK is not answering; restart Orvane to get the sound back";
constexpr char const* kDisconnected = "The audio device was disconnected";
constexpr unsigned kMaxChannels = 2;
// The longest period a server sets (jackd's limit, PipeWire's largest
// quantum): the stream is made ready for it, so that a new period needs
// neither a new stream nor an allocation. Longer ones run in pieces.
constexpr unsigned kLargestPeriod = 8192;
// A MIDI device takes an input and an output port at most.
constexpr unsigned kMaxMidiPorts = 2;

thread_local bool tInsideProcess = false;

struct PortList {
    char const** names = nullptr;
    explicit PortList(jack_client_t* client, char const* type, unsigned long flags) {
        JackCallName named("jack_get_ports");
        names = jack_get_ports(client, nullptr, type, flags);
    }
    ~PortList() {
        if (names) jack_free(names);
    }
    PortList(PortList const&) = delete;
    PortList& operator=(PortList const&) = delete;
};

std::string clientOf(char const* portName) {
    char const* colon = std::strchr(portName, ':');
    return colon ? std::string(portName, size_t(colon - portName)) : std::string(portName);
}

// The devices a stream follows by default: jackd's "system", else (on
// PipeWire, whose sound cards are clients of their own names) the first
// client with physical ports that way; PipeWire lists its default sink and
// source first.
struct DefaultDevices {
    std::string sink, source;

    void see(std::string const& owner, int flags) {
        std::string& side = (flags & JackPortIsOutput) ? source : sink;
        if (owner == "system" || (side.empty() && (flags & JackPortIsPhysical))) side = owner;
    }
};

class JackAudioDriver final : public AudioDriver, public JackCycleHost {
public:
    explicit JackAudioDriver(char const* name) : clientNameWanted(name && *name ? name : "zr2") {
        links.setWake([](void* self) { static_cast<JackAudioDriver*>(self)->raiseWatcher(); }, this);
    }
    ~JackAudioDriver() override {
        serverWatch.stop();
        close();
        closeClient();
    }

    AudioAPIName api() const override { return {"JACK", kAudioApiJack}; }

    // Each call into libjack below runs on the JACK call thread.
    void enumerate(std::vector<AudioDeviceInfo>& devices, bool) override {
        releaseDeadClient();
        runJackCall([&] { enumerateHere(devices); });
    }

    bool open(AudioDriverStream& request) override {
        releaseDeadClient();
        bool opened = false;
        runJackCall([&] { opened = openHere(request); });
        return opened;
    }

    bool start() override {
        if (!opened.load()) return false;
        if (running.load()) return true;
        frameCounter = 0;
        running.store(true, std::memory_order_release);
        return true;
    }

    void stop() override {
        running.store(false);
        if (tInsideProcess) return;
        while (executing.load() != 0) sched_yield();
    }

    void close() override {
        stop();
        {
            // A server that another of our clients heard go first is this
            // stream's end too: it is told so as it closes, since its own
            // client's word would come to a closed stream.
            std::lock_guard lock(failureMutex);
            if (client && (serverGone.load() || jackServerGone())) failStreamLocked();
            opened.store(false);
        }
        while (executing.load() != 0 && !tInsideProcess) sched_yield();
        // The client's close at the end removes its connections anyway.
        if (!jackCallsEnding()) runJackCall([this] { disconnectStream(); });
        inputScratch.clear();
        outputScratch.clear();
    }

    bool isOpen() const override { return opened.load(); }
    bool isRunning() const override { return running.load(); }
    bool hasFailed() const override {
        return failed.load() || (client && (jackServerGone() || shutdownNotice.stands()));
    }
    void* workgroup() const override { return nullptr; }
    // A server that starts is a change too: the device list is read again
    // at once, not at the next retry.
    void setWatcher(AudioDeviceWatcher* w) override {
        watcher.store(w);
        if (!w) serverWatch.stop();
        else serverWatch.start([this] { raiseWatcher(); });
    }
    char const* statusText() const override { return jackNotAnswering() ? kNotAnswering : status; }
    std::string clientName() const override { return client ? ownName : clientNameWanted; }
    JackCycleHost* cycleHost() override { return this; }

    // A client of a server that went away is left to the device's close.
    void followPorts() override {
        bool again = false;
        runJackCall([&] { again = client && !serverGone.load() && !jackServerGone() && links.follow(); });
        if (again) raiseWatcher();
        if (shutdownNotice.takeOutlived())
            sayAboutJack("JACK: the server reported an error about an object that went; the client still runs and stays open");
    }
    void settleLinksBeforeEnd() override {
        if (hearsServer()) links.settleBeforeEnd();
    }
    uint32_t blockFrames() const override { return period.load(); }
    ClientLinks rememberedLinks() const override {
        std::lock_guard lock(linksOwnerMutex);
        return {underOwnName ? linksOwner : std::string(), links.memory().links(links.heardUntilMs())};
    }
    void rememberLinks(std::vector<ClientLinks> const& saved) override {
        std::lock_guard lock(linksOwnerMutex);
        savedLinks = saved;
    }
    uint64_t rememberedLinksChanges() const override { return links.memory().changes(links.heardUntilMs()); }
    bool rememberedLinksSettling() const override { return links.memory().settling(links.heardUntilMs()); }
    JackPortLinks& portLinks() override { return links; }

    // A client of a server that went away is closed in a JACK call of its
    // own, before the call that lists or opens on the next server.
    void releaseDeadClient() override {
        if (!client || onJackCallThread()) return;
        if (!serverGone.load() && shutdownNotice.stands()) serverWentAway();
        if (!serverGone.load() && !jackServerGone()) return;
        serverWentAway(); // another of our clients may have heard it first
        closeClient();
    }

    jack_client_t* cycleClient() override {
        ensureClient();
        return client;
    }

    jack_port_t* midiPort(char const* name, bool input) override {
        if (!client) return nullptr;
        unsigned const count = midiPortCount.load(std::memory_order_relaxed);
        for (unsigned i = 0; i < count; ++i)
            if (midiPorts[i].input == input && std::strcmp(midiPorts[i].name, name) == 0) return midiPorts[i].port;
        if (count == kMaxMidiPorts) return nullptr;
        JackCallName named("jack_port_register");
        jack_port_t* port =
            jack_port_register(client, name, JACK_DEFAULT_MIDI_TYPE, input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!port) return nullptr;
        MidiPort& kept = midiPorts[count];
        std::snprintf(kept.name, sizeof kept.name, "%s", name);
        kept.port = port;
        kept.input = input;
        midiPortCount.store(count + 1, std::memory_order_release); // the process thread sees it whole
        return port;
    }

    uint64_t clientSerial() const override { return serial.load(); }

    void setCycleGuest(JackCycleGuest* next) override {
        // Only a guest replaced may still be inside a cycle.
        if (guest.exchange(next) != nullptr && !tInsideProcess) awaitCyclesBefore(cyclesIn.load());
    }

    void dropCycleGuest(JackCycleGuest* leaving) override {
        guest.compare_exchange_strong(leaving, nullptr);
        if (!tInsideProcess) awaitCyclesBefore(cyclesIn.load());
    }

private:
    void enumerateHere(std::vector<AudioDeviceInfo>& devices) {
        if (!ensureClient()) return;
        std::string const& self = ownName;
        uint32_t const rate = jack_get_sample_rate(client);
        PortList ports(client, JACK_DEFAULT_AUDIO_TYPE, 0);
        std::vector<AudioDeviceInfo> found;
        DefaultDevices defaults;
        for (size_t i = 0; ports.names && ports.names[i]; ++i) {
            char const* portName = ports.names[i];
            std::string const owner = clientOf(portName);
            if (owner == self || isJackMonitorPort(portName)) continue;
            jack_port_t* port = jack_port_by_name(client, portName);
            if (!port) continue;
            auto it = std::find_if(found.begin(), found.end(), [&](auto& d) { return d.name == owner; });
            if (it == found.end()) {
                AudioDeviceInfo info;
                info.name = owner;
                info.id = ids.idFor(owner);
                info.preferredSampleRate = rate;
                info.sampleRates = {rate};
                found.push_back(info);
                it = found.end() - 1;
            }
            // A port we read from is one of the device's inputs, and the other
            // way round.
            int const flags = jack_port_flags(port);
            if (flags & JackPortIsOutput)
                ++it->inputChannels;
            else
                ++it->outputChannels;
            defaults.see(owner, flags);
        }
        for (auto& d : found) {
            d.isDefaultInput = d.inputChannels > 0 && d.name == defaults.source;
            d.isDefaultOutput = d.outputChannels > 0 && d.name == defaults.sink;
            devices.push_back(std::move(d));
        }
    }

    bool openHere(AudioDriverStream& request) {
        close();
        stream = request;
        if (!ensureClient()) return fail(status);
        unsigned inChannels = stream.inputDeviceId ? std::min(stream.inputChannels, kMaxChannels) : 0;
        unsigned outChannels = stream.outputDeviceId ? std::min(stream.outputChannels, kMaxChannels) : 0;
        if (inChannels == 0 && outChannels == 0) return fail("No audio device to open");
        std::vector<std::string> sources, sinks;
        if (inChannels && !devicePorts(stream.inputDeviceId, JackPortIsOutput, inChannels, sources))
            return fail("The input device does not have the requested channels");
        if (outChannels && !devicePorts(stream.outputDeviceId, JackPortIsInput, outChannels, sinks))
            return fail("The output device does not have the requested channels");
        openedFrames = jack_get_buffer_size(client);
        period.store(openedFrames);
        largestBlock = std::max(openedFrames, kLargestPeriod);
        sampleRate = jack_get_sample_rate(client);
        inputScratch.assign(size_t(kMaxChannels) * largestBlock, 0.0f);
        outputScratch.assign(size_t(kMaxChannels) * largestBlock, 0.0f);
        if (!ensurePorts(inPorts, inChannels, JackPortIsInput, "in") ||
            !ensurePorts(outPorts, outChannels, JackPortIsOutput, "out"))
            return fail("Could not open the audio device");
        inCount = inChannels;
        outCount = outChannels;
        for (unsigned c = 0; c < inChannels; ++c)
            if (!joinDevice(inPorts[c], sources[c])) return fail("Could not open the audio device");
        for (unsigned c = 0; c < outChannels; ++c)
            if (!joinDevice(outPorts[c], sinks[c])) return fail("Could not open the audio device");
        for (jack_port_t* port : {inPorts[0], inPorts[1], outPorts[0], outPorts[1]}) links.restore(port);
        stream.inputChannels = inChannels;
        stream.outputChannels = outChannels;
        stream.bufferFrames = openedFrames;
        stream.largestBlockFrames = largestBlock;
        stream.sampleRate = sampleRate;
        request.inputChannels = inChannels;
        request.outputChannels = outChannels;
        request.bufferFrames = openedFrames;
        request.largestBlockFrames = largestBlock;
        request.sampleRate = sampleRate;
        failed.store(false);
        opened.store(true, std::memory_order_release);
        return true;
    }

    bool fail(char const* message) {
        close();
        if (stream.error) stream.error(stream.user, AudioErrorType::StreamOpenFailed, message);
        return false;
    }

    // The client lives from the first use until the server goes away; it
    // stays active so that its callbacks report changes while no stream runs.
    bool ensureClient() {
        if (client && !serverGone.load() && shutdownNotice.stands()) serverWentAway();
        if (client && (serverGone.load() || jackServerGone())) {
            serverWentAway(); // another of our clients may have heard it first
            closeClient();
        }
        if (client) return true;
        jack_status_t answer{};
        askForFirstName();
        client = openJackClientUnderOwnName(clientNameWanted.c_str(), heldName, &answer);
        if (!client) {
            status = (answer & JackServerFailed) != 0 ? kNoServer : kNotOpened;
            return false;
        }
        serverGone.store(false);
        shutdownNotice.reset();
        ownName = jack_get_client_name(client);
        takeLinksOfName();
        gate = new JackCallbackGate(this);
        jack_set_process_callback(client, &JackAudioDriver::processEntry, gate);
        jack_on_shutdown(client, &JackAudioDriver::shutdownEntry, gate);
        jack_set_client_registration_callback(client, &JackAudioDriver::clientEntry, gate);
        jack_set_port_registration_callback(client, &JackAudioDriver::portEntry, gate);
        jack_set_buffer_size_callback(client, &JackAudioDriver::bufferSizeEntry, gate);
        jack_set_port_connect_callback(client, &JackAudioDriver::connectEntry, gate);
        jack_set_thread_init_callback(client, &nameJackThread, nullptr);
        links.attach(client);
        if (JackCallName named("jack_activate"); jack_activate(client) != 0) { // the server answered the open
            closeClient();
            status = kNotOpened;
            return false;
        }
        status = "";
        return true;
    }

    // The name whose links the memory holds is asked for first at every
    // open, whatever the client held since: when the server comes back,
    // each copy gets its own name and links again.
    void askForFirstName() {
        std::lock_guard lock(linksOwnerMutex);
        if (!linksOwner.empty()) heldName = linksOwner;
    }

    // The links remembered are those of the first name the client held
    // as its own, for the program's whole run: under another name, none
    // are saved, so that no other copy's are overwritten.
    void takeLinksOfName() {
        std::lock_guard lock(linksOwnerMutex);
        if (linksOwner.empty() && !heldName.empty()) {
            linksOwner = heldName;
            links.memory().setLinks(linksOfClient(savedLinks, linksOwner));
        }
        bool const was = underOwnName;
        underOwnName = !linksOwner.empty() && heldName == linksOwner;
        if (was && !underOwnName)
            sayAboutJack("JACK: another client holds \"" + linksOwner + "\" now; the links of \"" + ownName +
                         "\" are not remembered");
    }

    // A guest of this client learns from the serial that its ports went.
    void closeClient() {
        if (!client) return;
        guest.store(nullptr);
        links.detach();
        streamLinks.clear();
        closeJackClient(client, gate);
        client = nullptr;
        gate = nullptr;
        inPorts[0] = inPorts[1] = outPorts[0] = outPorts[1] = nullptr;
        inCount = outCount = 0;
        midiPortCount.store(0);
        serial.fetch_add(1);
    }

    // Waits until the cycles begun before `entered` have ended, a second
    // at most: a process thread the server stopped never ends its cycle,
    // and one stopped before our callback has not begun it.
    void awaitCyclesBefore(uint64_t entered) const {
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (cyclesOut.load() < entered && std::chrono::steady_clock::now() < until) sched_yield();
    }

    // A MIDI output nobody writes this cycle must not play the last one's
    // events again.
    void clearMidiOutputs(jack_nframes_t frames) {
        unsigned const count = midiPortCount.load(std::memory_order_acquire);
        for (unsigned i = 0; i < count; ++i)
            if (!midiPorts[i].input) jack_midi_clear_buffer(jack_port_get_buffer(midiPorts[i].port, frames));
    }

    // Full names of the first `channels` ports of a device with `flags`.
    bool devicePorts(uint32_t id, unsigned long flags, unsigned channels, std::vector<std::string>& out) {
        char const* owner = ids.keyFor(id);
        if (!owner) return false;
        PortList ports(client, JACK_DEFAULT_AUDIO_TYPE, flags);
        for (size_t i = 0; ports.names && ports.names[i] && out.size() < channels; ++i)
            if (clientOf(ports.names[i]) == owner && !isJackMonitorPort(ports.names[i]))
                out.push_back(ports.names[i]);
        return out.size() == channels;
    }

    // Ports stay registered for the client's life; a stream only changes
    // their connections. jackd may give a port registered right after an
    // unregistered one that port's slot with its connections still in place:
    // an input taking an output's slot came up wired to the playback ports
    // and stalled the server.
    bool ensurePorts(jack_port_t** ports, unsigned count, unsigned long flags, char const* prefix) {
        char name[16];
        for (unsigned c = 0; c < count; ++c) {
            if (ports[c]) continue;
            std::snprintf(name, sizeof name, "%s_%u", prefix, c + 1);
            JackCallName named("jack_port_register");
            ports[c] = jack_port_register(client, name, JACK_DEFAULT_AUDIO_TYPE, flags, 0);
            if (!ports[c]) return false;
        }
        return true;
    }

    // The stream's own link to its device's port; one that is there
    // already (the user made it) stays the user's.
    bool joinDevice(jack_port_t* ours, std::string const& devicePort) {
        int const answer = links.connect(ours, devicePort);
        if (answer == 0) streamLinks.push_back({ours, devicePort});
        return answer == 0 || answer == EEXIST;
    }

    // Only the links the stream made go: those of other programs and the
    // user's stay through a change of device.
    void disconnectStream() {
        inCount = outCount = 0;
        std::vector<std::pair<jack_port_t*, std::string>> made;
        made.swap(streamLinks);
        if (!client || serverGone.load() || jackServerGone()) return;
        for (auto const& [ours, peer] : made) links.disconnect(ours, peer);
    }

    void raiseWatcher() {
        if (AudioDeviceWatcher* w = watcher.load()) w->raise();
    }

    // Audio thread: never allocates, locks or waits.
    // The guest's MIDI comes in before the block and goes out after it, so
    // both belong to this period.
    int process(jack_nframes_t frames) {
        executing.fetch_add(1);
        tInsideProcess = true;
        shutdownNotice.cycleBegins();
        cyclesIn.fetch_add(1);
        JackCycleGuest* const visitor = guest.load();
        clearMidiOutputs(frames);
        if (visitor) visitor->cycleBegins(frames);
        if (opened.load(std::memory_order_acquire)) {
            float* outs[kMaxChannels] = {};
            for (unsigned c = 0; c < outCount; ++c) {
                outs[c] = static_cast<float*>(jack_port_get_buffer(outPorts[c], frames));
                std::memset(outs[c], 0, frames * sizeof(float));
            }
            if (running.load(std::memory_order_acquire) && !failed.load()) runChunks(frames, outs);
        }
        if (visitor) visitor->cycleEnds(frames);
        cyclesOut.fetch_add(1);
        tInsideProcess = false;
        executing.fetch_sub(1);
        return 0;
    }

    // Runs the stream in blocks no longer than it was made ready for, so a
    // period past kLargestPeriod does not overrun the prepared buffers.
    void runChunks(jack_nframes_t frames, float* const* outs) {
        float const* ins[kMaxChannels] = {};
        for (unsigned c = 0; c < inCount; ++c)
            ins[c] = static_cast<float const*>(jack_port_get_buffer(inPorts[c], frames));
        for (jack_nframes_t f = 0; f < frames;) {
            unsigned const n = std::min<unsigned>(frames - f, largestBlock);
            for (unsigned c = 0; c < inCount; ++c) std::memcpy(&inputScratch[c * n], ins[c] + f, n * sizeof(float));
            double const time = double(frameCounter) / (sampleRate ? sampleRate : 48000);
            stream.process(stream.user, outputScratch.data(), inCount ? inputScratch.data() : nullptr, n, time,
                           audio_stream_status::kNormal);
            for (unsigned c = 0; c < outCount; ++c) std::memcpy(outs[c] + f, &outputScratch[c * n], n * sizeof(float));
            frameCounter += n;
            f += n;
        }
    }

    // The callbacks reach the driver through its gate: a client given up
    // while closing may call in after the driver is gone.
    static int processEntry(jack_nframes_t frames, void* gate) {
        nameJackProcessThread(kJackAudioThreadName);
        JackCallbackGate::Pass pass(gate);
        auto* self = pass.owner<JackAudioDriver>();
        return self ? self->process(frames) : 0;
    }

    // Heard by the client's own shutdown callback, or by a use that found
    // the server gone through another of our clients. The stream is told
    // before the failure shows: a user that sees it has the error.
    void serverWentAway() {
        links.serverEnded();
        serverGone.store(true);
        {
            std::lock_guard lock(failureMutex);
            failStreamLocked();
        }
        noteJackServerGone();
        raiseWatcher();
    }

    // The failure, told once to a stream still open, whichever thread
    // comes first: the stream's end and its word go under one lock.
    void failStreamLocked() {
        if (failed.load()) return;
        if (opened.load(std::memory_order_acquire) && stream.error)
            stream.error(stream.user, AudioErrorType::DeviceDisconnected, kDisconnected);
        failed.store(true);
    }

    // A notice held back is weighed at the next look at the driver.
    static void shutdownEntry(void* gate) {
        JackCallbackGate::Pass pass(gate);
        auto* self = pass.owner<JackAudioDriver>();
        if (self && !self->shutdownNotice.heard()) {
            self->raiseWatcher();
            return;
        }
        JackCallbackGate::ShutdownPass end(gate);
        if (self) self->serverWentAway();
    }

    static void clientEntry(char const*, int, void* gate) {
        JackCallbackGate::Pass pass(gate);
        if (auto* self = pass.owner<JackAudioDriver>()) self->raiseWatcher();
    }

    // The port and link notices of a server that is going are not the
    // user's doing.
    bool hearsServer() const { return !serverGone.load() && !jackServerGone(); }

    static void portEntry(jack_port_id_t id, int registered, void* gate) {
        JackCallbackGate::Pass pass(gate);
        auto* self = pass.owner<JackAudioDriver>();
        if (!self) return;
        if (self->hearsServer()) self->links.heardPort(id, registered != 0);
        self->raiseWatcher(); // ours too: libjack is not asked from its own thread
    }

    static void connectEntry(jack_port_id_t a, jack_port_id_t b, int made, void* gate) {
        JackCallbackGate::Pass pass(gate);
        auto* self = pass.owner<JackAudioDriver>();
        if (!self) return;
        if (self->hearsServer()) self->links.heardLink(a, b, made != 0);
        self->raiseWatcher();
    }

    // A new period keeps the stream: it was made ready for the longest.
    // The device reads the new size from blockFrames().
    static int bufferSizeEntry(jack_nframes_t frames, void* gate) {
        JackCallbackGate::Pass pass(gate);
        auto* self = pass.owner<JackAudioDriver>();
        if (self && self->period.exchange(frames) != frames) self->raiseWatcher();
        return 0;
    }

    std::string clientNameWanted;
    std::string ownName; // the open client's, as the server made it
    std::string heldName; // the name confirmed as the client's own, tried first at the next open
    mutable std::mutex linksOwnerMutex;
    std::vector<ClientLinks> savedLinks;
    std::string linksOwner; // whose links the memory holds
    bool underOwnName = false;
    jack_client_t* client = nullptr;
    JackCallbackGate* gate = nullptr; // the client's, handed over with it when it closes
    AudioDeviceIdTable ids;
    AudioDriverStream stream;
    char const* status = "";
    jack_port_t* inPorts[kMaxChannels] = {};
    jack_port_t* outPorts[kMaxChannels] = {};
    unsigned inCount = 0;
    unsigned outCount = 0;
    unsigned openedFrames = 0;
    unsigned largestBlock = 0; // the longest block the stream takes in one piece
    std::atomic<unsigned> period{0};
    unsigned sampleRate = 0;
    uint64_t frameCounter = 0;
    std::vector<float> inputScratch;
    std::vector<float> outputScratch;
    std::atomic<bool> opened{false};
    std::atomic<bool> running{false};
    std::atomic<bool> failed{false};
    std::mutex failureMutex; // the failure's word and the stream's end
    std::atomic<bool> serverGone{false};
    JackShutdownNotice shutdownNotice;
    std::atomic<int> executing{0};
    std::atomic<AudioDeviceWatcher*> watcher{nullptr};
    JackServerWatch serverWatch;
    JackPortLinks links;
    std::vector<std::pair<jack_port_t*, std::string>> streamLinks; // made by the open, undone by the close
    // The MIDI device's share of the client: its ports, registered on the
    // JACK call thread and read by the process thread up to the count.
    struct MidiPort {
        char name[32] = {};
        jack_port_t* port = nullptr;
        bool input = false;
    };
    MidiPort midiPorts[kMaxMidiPorts];
    std::atomic<unsigned> midiPortCount{0};
    std::atomic<JackCycleGuest*> guest{nullptr};
    // Cycles begun and ended, so that a guest let go knows when it is out.
    std::atomic<uint64_t> cyclesIn{0};
    std::atomic<uint64_t> cyclesOut{0};
    std::atomic<uint64_t> serial{0};
};

} // namespace

bool isJackMonitorPort(char const* portName) {
    char const* colon = std::strchr(portName, ':');
    return std::strncmp(colon ? colon + 1 : portName, "monitor", 7) == 0;
}

AudioDriver* createJackAudioDriver(char const* clientName) { return new JackAudioDriver(clientName); }

AudioDriver* createAudioDriver() { return new JackAudioDriver("Orvane"); }

char const* audioDriverNotAnswering() { return jackNotAnswering() ? kNotAnswering : nullptr; }

void setAudioDriverNotAnsweringWake(void (*wake)()) { setJackNotAnsweringWake(wake); }

} // namespace zr
