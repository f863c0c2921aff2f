/*
 * Plays the part of the audio device for an AudioProcessorManager, calling start, data, error and
 * stop by hand and checking who is called and in what order. Listeners and processors append to a
 * shared Journal, so one comparison covers the order across objects as well as the arguments.
 * Input listeners come first, then processors working in place on the output block, then output
 * listeners, which so see the processed samples. Later tests cover joining and leaving a running
 * stream, destroying the manager before its members, and a block that arrives while another thread
 * holds the lock.
 */
#include "zraudio/device/audio_processor_manager.h"
#include "support/thread_gate.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using zr::AudioProcessorManager;
using zr::AudioStreamParameters;
using zr::BufferView;

// A one-channel, one-frame view of `sample`.
template <typename T> BufferView<T> oneSample(T* sample) {
    // The view holds a bare pointer, so the sample must outlive it.
    BufferView<T> view;
    view.channels[0] = sample;
    view.numChannels = 1;
    view.numFrames = 1;
    return view;
}

// Has no lock, so entries must come from one thread at a time. The tests declare it first, so that
// it outlives the objects that hold a reference to it.
struct Journal {
    std::vector<std::string> entries;
};

class RecordingListener : public zr::AudioListener {
public:
    RecordingListener(std::string name, Journal& journal) : name(std::move(name)), journal(journal) {}
    void onAudioData(BufferView<float const> const& block, double, zr::AudioStreamStatus) override {
        // std::to_string prints six decimals, so 0.5 is logged as "0.500000". The block needs at
        // least one channel and one frame.
        journal.entries.push_back(name + " data " + std::to_string(block.channels[0][0]));
    }
    void onAudioStart(int rate, int channels) override {
        journal.entries.push_back(name + " start " + std::to_string(rate) + "/" + std::to_string(channels));
    }
    void onAudioStop() override { journal.entries.push_back(name + " stop"); }
    void onAudioError(zr::AudioErrorType error) override {
        journal.entries.push_back(name + " error " + std::to_string(int(error)));
    }
    std::string name;
    Journal& journal;
};

// Its entries carry no name, so with two doublers in one journal the tests see how many were
// called, not which came first.
class Doubler : public zr::AudioProcessor {
public:
    explicit Doubler(Journal& journal) : journal(journal) {}
    void onAudioData(BufferView<float>& block, double, zr::AudioStreamStatus) override {
        block.channels[0][0] *= 2;
        journal.entries.push_back("doubler data");
    }
    void onAudioStart(int, int channels) override {
        journal.entries.push_back("doubler start " + std::to_string(channels));
    }
    void onAudioStop() override { journal.entries.push_back("doubler stop"); }
    void onAudioError(zr::AudioErrorType) override { journal.entries.push_back("doubler error"); }
    Journal& journal;
};

AudioStreamParameters stream(uint32_t inputs, uint32_t outputs) {
    AudioStreamParameters parameters;
    parameters.sampleRate = 48000;
    parameters.inputChannels = inputs;
    parameters.outputChannels = outputs;
    return parameters;
}

TEST(AudioProcessorManager, BlocksFlowThroughInputsProcessorsAndOutputsInOrder) {
    Journal journal;
    AudioProcessorManager manager;
    RecordingListener in("in", journal), out("out", journal);
    Doubler first(journal), second(journal);
    manager.addInputListener(&in);
    manager.addProcessor(&first);
    manager.addProcessor(&second);
    manager.addOutputListener(&out);
    // Input listeners are told the input channel count, processors and output listeners the output
    // count: here 1, 2 and 2.
    manager.onAudioStart(stream(1, 2));
    float inputSample = 0.5f, outputSample = 1.0f;
    BufferView<float const> input = oneSample<float const>(&inputSample);
    BufferView<float> output = oneSample<float>(&outputSample);
    // The input listener logs the untouched 0.5. The two doublers then turn the output sample from
    // 1.0 into 2.0 and 4.0, which the output listener logs.
    manager.onAudioData(input, output, 0.0, 0);
    manager.onError(zr::AudioErrorType::DeviceDisconnected, "gone");
    manager.onStop();
    manager.onStop(); // only once
    EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                   "in start 48000/1", "doubler start 2", "doubler start 2",
                                   "out start 48000/2", "in data 0.500000", "doubler data", "doubler data",
                                   "out data 4.000000", "in error 5", "doubler error", "doubler error",
                                   "out error 5", "in stop", "doubler stop", "doubler stop", "out stop"}));
    EXPECT_EQ(outputSample, 4.0f);
}

TEST(AudioProcessorManager, MembersJoiningOrLeavingARunningStreamAreStartedAndStopped) {
    Journal journal;
    AudioProcessorManager manager;
    // The stream runs before anyone registers. Each add then brings a start call at once, even
    // with 0 channels, whereas members registered before such a stream starts get none.
    manager.onAudioStart(stream(0, 0));
    RecordingListener in("in", journal), out("out", journal), stranger("stranger", journal);
    Doubler processor(journal);
    manager.addInputListener(&in);
    manager.addOutputListener(&out);
    manager.addProcessor(&processor);
    EXPECT_EQ(&manager, in.registry);
    manager.removeListener(&stranger); // never added: ignored
    in.removeFromManager();
    EXPECT_EQ(in.registry, nullptr);
    {
        Doubler shortLived(journal);
        manager.addProcessor(&shortLived);
    } // its destructor unregisters it, without a call into the destroyed part
    // The last entry is the start of `shortLived`, with no stop after it. `out` and `processor`
    // have no stop either, as they are still registered here.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"in start 48000/0", "out start 48000/0",
                                                         "doubler start 0", "in stop", "doubler start 0"}));
}

TEST(AudioProcessorManager, StreamWithoutChannelsStartsNoMemberOfThatSide) {
    Journal journal;
    AudioProcessorManager manager;
    RecordingListener in("in", journal), out("out", journal);
    Doubler processor(journal);
    manager.addInputListener(&in);
    manager.addProcessor(&processor);
    manager.addOutputListener(&out);
    manager.onAudioStart(stream(0, 0));
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_TRUE(manager.isStarted());
    EXPECT_TRUE(in.isOfTypeId(zr::AudioListener::staticTypeId()));
    EXPECT_STREQ(manager.className(), "AudioProcessorManager");
}

TEST(AudioProcessorManager, DestroyedManagerLeavesItsMembersUnregisteredWithoutCalls) {
    Journal journal;
    RecordingListener in("in", journal), out("out", journal);
    Doubler processor(journal);
    {
        AudioProcessorManager manager;
        manager.addInputListener(&in);
        manager.addProcessor(&processor);
        manager.addOutputListener(&out);
        manager.onAudioStart(stream(1, 1));
        // Drops the start entries, so that whatever is in the journal at the end came from the
        // manager's destruction or from the removals after it.
        journal.entries.clear();
    }
    EXPECT_EQ(in.registry, nullptr);
    EXPECT_EQ(processor.registry, nullptr);
    EXPECT_EQ(out.registry, nullptr);
    EXPECT_EQ(in.getList(), nullptr);
    // Leaving a manager that is gone must not reach it.
    in.removeFromManager();
    processor.removeFromManager();
    EXPECT_TRUE(journal.entries.empty());
}

// Blocks inside its start call, which the manager makes while holding its
// lock, until the test lets it go.
class GateListener : public zr::AudioListener, public zr::test::ThreadGate {
public:
    void onAudioStart(int, int) override { holdHere(); }
};

TEST(AudioProcessorManagerConcurrent, AudioThreadSkipsTheBlockWhileRegistrationHoldsTheLock) {
    Journal journal;
    AudioProcessorManager manager;
    RecordingListener in("in", journal), out("out", journal);
    Doubler processor(journal);
    manager.addInputListener(&in);
    manager.addProcessor(&processor);
    manager.addOutputListener(&out);
    manager.onAudioStart(stream(1, 1));
    journal.entries.clear();

    GateListener gate;
    // The stream is already running, so this add calls the gate's onAudioStart on the registrar
    // thread and stays there.
    std::thread registrar([&] { manager.addOutputListener(&gate); });
    // Without this wait the block below could arrive before the registrar has taken the lock, and
    // would then be processed.
    gate.waitUntilInside();

    float inputSample = 0.5f, outputSample = 1.0f;
    BufferView<float const> input = oneSample<float const>(&inputSample);
    BufferView<float> output = oneSample<float>(&outputSample);
    // Returns at once (a waiting audio thread would never get here) and
    // nobody sees the block; the device's output stays as it was.
    manager.onAudioData(input, output, 0.0, 0);
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(outputSample, 1.0f);

    gate.release();
    registrar.join();
    // The same block goes through once the lock is free: the output still holds 1.0, so a single
    // doubling gives 2.0.
    manager.onAudioData(input, output, 0.0, 0);
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"in data 0.500000", "doubler data", "out data 2.000000"}));
    manager.removeListener(&gate);
}

} // namespace
