/*
 * Drives one AudioDevice from three threads at once: the driver's audio thread runs blocks, a
 * worker keeps switching devices, and the test's own thread swaps the callback, pumps and reads
 * meters. ThreadedDriver supplies the real thread, and its stop joins that thread, so a device
 * switch has to wait for the block in progress. The test passes when blocks still reach the
 * callback after the switching ends and a final stop leaves the driver idle.
 */
#include "zraudio/device/audio_device.h"
#include "zradevice/audio_device_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zr {
namespace {

// A driver with a real audio thread: blocks run while the stream runs, and
// stop waits for the thread like a system driver does.
class ThreadedDriver : public AudioDriver {
public:
    // Filled before initialize and left unchanged afterwards, which is why enumerate can read it
    // from several threads without a lock.
    std::vector<AudioDeviceInfo> list;
    // Read by the audio thread without a lock. That works because open replaces it only after
    // close has joined the thread.
    AudioDriverStream stream;
    AudioDeviceWatcher* watch = nullptr;
    std::atomic<bool> running{false};
    std::atomic<long> blocks{0};
    std::thread thread;
    bool opened = false;

    ~ThreadedDriver() override { close(); }
    AudioAPIName api() const override { return {"Threaded", 1}; }
    void enumerate(std::vector<AudioDeviceInfo>& out, bool) override { out.insert(out.end(), list.begin(), list.end()); }
    bool open(AudioDriverStream& s) override {
        close();
        s.bufferFrames = 64;
        s.sampleRate = 48000;
        stream = s;
        return opened = true;
    }
    bool start() override {
        if (!opened) return false;
        // A second start must leave here: assigning to a std::thread that is still joinable
        // terminates the program.
        if (running.exchange(true)) return true;
        thread = std::thread([this] {
            std::vector<float> in(2 * 64, 0.25f), out(2 * 64);
            while (running.load()) {
                stream.process(stream.user, out.data(), in.data(), 64, 0.0, 0);
                blocks.fetch_add(1);
                std::this_thread::yield();
            }
        });
        return true;
    }
    void stop() override {
        // The flag has to drop before the join, or the loop would never end. The joinable check
        // lets close and the destructor run on a driver that was never started.
        running.store(false);
        if (thread.joinable()) thread.join();
    }
    void close() override {
        stop();
        opened = false;
    }
    bool isOpen() const override { return opened; }
    bool isRunning() const override { return running.load(); }
    bool hasFailed() const override { return false; }
    void* workgroup() const override { return nullptr; }
    void setWatcher(AudioDeviceWatcher* w) override { watch = w; }
    char const* statusText() const override { return ""; }
};

AudioDeviceInfo device(uint32_t id, bool isDefault) {
    AudioDeviceInfo d;
    d.name = "dev" + std::to_string(id);
    d.id = id;
    d.inputChannels = d.outputChannels = 2;
    d.isDefaultInput = d.isDefaultOutput = isDefault;
    d.sampleRates = {48000};
    d.preferredSampleRate = 48000;
    return d;
}

TEST(AudioDeviceConcurrent, ControlFromOtherThreadsWhileBlocksRun) {
    auto* driver = new ThreadedDriver;
    driver->list = {device(1, true), device(2, false)};
    AudioDevice dev;
    dev.initialize(audio_api_select::kDefaultOutput | audio_api_select::kDefaultInput, driver);
    std::atomic<long> calls{0};
    auto callback = [&calls](BufferView<float const> const& in, BufferView<float>& out, double, AudioStreamStatus) {
        for (uint32_t i = 0; i < out.numFrames; ++i) out.channels[0][i] = out.channels[1][i] = in.channels[0][i];
        out.hasData = true;
        calls.fetch_add(1);
    };
    dev.setAudioCallback(callback);
    ASSERT_TRUE(dev.start());

    // A worker switches devices (as the choosers do) while the UI thread
    // replaces the callback, pumps and reads the meters.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            AudioStreamParameters p = dev.getStreamParameters();
            // Even rounds pick device 2 and odd ones device 1, so each start names another device
            // than the round before; the last, i = 49, ends on device 1.
            p.outputDeviceId = p.inputDeviceId = (i % 2) ? 1 : 2;
            p.useDefaultInput = p.useDefaultOutput = false;
            dev.start(p);
        }
        done.store(true);
    });
    float peaks = 0.0f;
    while (!done.load()) {
        dev.setAudioCallback(callback);
        driver->watch->raise();
        dev.pumpDeviceChanges();
        dev.pumpDeferredStop();
        peaks += dev.getOutputPeak(0) + dev.getInputPeak(1);
        (void)dev.getAudioDevices();
    }
    worker.join();
    long const before = calls.load();
    // Waits up to 10000 sleeps of 1 ms, about ten seconds, for ten more blocks, and leaves early
    // once they have arrived.
    for (int i = 0; i < 10000 && calls.load() < before + 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(calls.load(), before + 10) << "blocks still reach the callback";
    EXPECT_TRUE(dev.isRunning());
    // The sum gives the meter reads a use; a NaN from one of them would fail this comparison.
    EXPECT_GE(peaks, 0.0f);
    dev.stop();
    EXPECT_FALSE(driver->isRunning());
}

} // namespace
} // namespace zr
