#pragma once

#include <atomic>
#include <cstdint>

namespace zr {

// Captures what the system plays and offers it as a stereo input. On JACK it
// is a client of its own whose inputs follow the playback monitor ports, or,
// while our own stream plays to the playback ports, the other ports feeding
// them (never the ports of `ignored`, our own stream's client). Its process callback writes a lock-free stereo
// ring that the audio device's callback reads.
class SystemAudioTap {
public:
    static constexpr uint32_t kRingFrames = 16384;

    SystemAudioTap() = default;
    ~SystemAudioTap();
    SystemAudioTap(SystemAudioTap const&) = delete;
    SystemAudioTap& operator=(SystemAudioTap const&) = delete;

    // (Re)starts the capture; false (with nothing left behind) when no
    // server runs or nothing can be tapped.
    bool start(uint32_t sampleRate);
    void stop();
    // Re-joins the sources after the connections between programs changed.
    void follow();

    // Client name whose ports are never tapped.
    void setIgnoredClient(char const* name);

    // Consumer: destination channel j gets ring channel j % 2; frames not
    // available are zeroed.
    void read(float* const* channels, uint32_t channelCount, uint32_t frames);
    // Producers: write what fits, drop the rest.
    void pushPlanar(float const* left, float const* right, uint32_t frames);
    void pushInterleaved(float const* samples, uint32_t stride, uint32_t frames);

    bool isRunning() const { return running.load(std::memory_order_acquire); }
    uint32_t channelCount() const { return channels; }
    uint32_t rate() const { return sampleRate; }
    // The capture's own client name while it runs ("" otherwise); device
    // lists leave it out.
    char const* clientName() const { return ownName; }

private:
    bool startHere(uint32_t sampleRate);
    template <typename Get> void push(uint32_t frames, Get&& get);

    float ring[2][kRingFrames] = {};
    std::atomic<uint64_t> written{0};
    std::atomic<uint64_t> readCount{0};
    std::atomic<bool> running{false};
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    char ignored[64] = {};
    char ownName[128] = {};
    void* backend = nullptr; // the capture client, owned by the backend file
    friend struct SystemAudioTapBackend;
};

} // namespace zr
