#pragma once

#include "zradevice/audio_stream_status.h"
#include "zradevice/port_link_memory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zr {

class AudioDeviceWatcher;
class JackCycleHost;

// Driver kind. The only driver on this platform talks to a JACK server.
using AudioAPI = uint32_t;
constexpr AudioAPI kAudioApiJack = 1;

struct AudioAPIName {
    std::string name;
    AudioAPI api = 0;
};

// One entry of the device list. On JACK a device is a client that owns audio
// ports: its capture ports are our input channels, its playback ports our
// output channels.
struct AudioDeviceInfo {
    std::string name;
    std::vector<uint32_t> sampleRates; // ascending
    uint32_t id = 0;                   // 0xFFFFFFFF: the system-audio loopback entry
    uint32_t outputChannels = 0;
    uint32_t inputChannels = 0;
    uint32_t preferredSampleRate = 0;
    bool isDefaultOutput = false;
    bool isDefaultInput = false;
    bool isLoopback = false;
};

// Called once per block on the driver's audio thread with planar buffers:
// channel c of a side starts at c * frames.
using AudioDriverProcess = void (*)(void* user, float* output, float const* input, unsigned frames,
                                    double timeSeconds, AudioStreamStatus status);
// Called from any thread; `text` has static lifetime.
using AudioDriverError = void (*)(void* user, AudioErrorType type, char const* text);

// What the audio device asks a driver to open; `open` writes back the block
// size, the rate and the channel counts it settled on.
struct AudioDriverStream {
    uint32_t inputDeviceId = 0;
    uint32_t inputChannels = 0;
    uint32_t outputDeviceId = 0;
    uint32_t outputChannels = 0;
    uint32_t sampleRate = 0;
    uint32_t bufferFrames = 0; // 0 means 512
    // Written back: the longest block the stream may bring while it stays
    // open (a server may change its period); 0 when no longer than bufferFrames.
    uint32_t largestBlockFrames = 0;
    AudioDriverProcess process = nullptr;
    AudioDriverError error = nullptr;
    void* user = nullptr;
};

// The seam between the audio device and the system's audio service. Every
// call except the process and error callbacks comes from the thread that owns
// the audio device, under its control mutex.
class AudioDriver {
public:
    virtual ~AudioDriver() = default;

    virtual AudioAPIName api() const = 0;
    // Appends the devices present now; `includeLoopback` is informational.
    virtual void enumerate(std::vector<AudioDeviceInfo>& devices, bool includeLoopback) = 0;
    // Opens a stream; on failure reports StreamOpenFailed through the stream's
    // error function and returns false.
    virtual bool open(AudioDriverStream& stream) = 0;
    virtual bool start() = 0;
    // Safe to call from inside the process function (it then does not wait).
    virtual void stop() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isRunning() const = 0;
    // True once the stream can no longer run as opened (server gone, block
    // size changed); the device closes and reopens it.
    virtual bool hasFailed() const = 0;
    // Opaque audio workgroup of the driver's thread, or null.
    virtual void* workgroup() const = 0;
    // Raises `watcher` whenever the device list or the defaults may have
    // changed; null stops that.
    virtual void setWatcher(AudioDeviceWatcher* watcher) = 0;
    // Why the last enumerate or open found nothing, for the user ("" when fine).
    virtual char const* statusText() const = 0;
    // Name under which the stream shows to other programs ("" when none);
    // the loopback never captures it.
    virtual std::string clientName() const { return {}; }
    // The JACK client the stream runs on, for a MIDI device of the same
    // server to take its ports there; null for a driver of another system.
    virtual JackCycleHost* cycleHost() { return nullptr; }
    // The watcher rang: a driver that keeps its ports' links with other
    // programs reads what changed and makes the remembered links again.
    virtual void followPorts() {}
    // The program ends and nothing follows the ports any more: a link the
    // user undid just before is taken in and given the time to count, or
    // to be kept where its other program went (a second at most; never
    // calls the sound system).
    virtual void settleLinksBeforeEnd() {}
    // The block size the open stream runs at now, which the sound system
    // may change under it (0: the one it opened with).
    virtual uint32_t blockFrames() const { return 0; }
    // The links of the stream's ports with other programs' that the user
    // made, to be made again whenever both ends are there (any thread),
    // under the client name they belong to: empty while the stream's
    // client holds no name of its own (they are not to be saved then).
    virtual ClientLinks rememberedLinks() const { return {}; }
    // The links saved for each client name: the driver takes those of the
    // name its client comes to hold.
    virtual void rememberLinks(std::vector<ClientLinks> const& saved) { (void)saved; }
    // Changes whenever the remembered links do.
    virtual uint64_t rememberedLinksChanges() const { return 0; }
    // True while a link the user undid is not yet forgotten: it changes
    // once more within a second.
    virtual bool rememberedLinksSettling() const { return false; }
};

// The platform's driver (JACK), owned by the caller.
AudioDriver* createAudioDriver();

// What to tell the user while the sound system has not come back from a
// call for so long that it never will, else null. Never waits (any thread).
char const* audioDriverNotAnswering();

// Runs `wake` (which must not block; null for none) once the sound system
// has been in a call that long, so that a frame comes to say so.
void setAudioDriverNotAnsweringWake(void (*wake)());

} // namespace zr
