#include "app_process.h"
#include "driver_files.h"
#include "jack_server.h"
#include "support/bounded_wait.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The plug-in guide's example program in its own process, with sound through
// a private JACK server and its window on the test's Xvfb; what it shows is
// read through the GUI driver.

namespace {

using orvane::e2e::AppProcess;
using orvane::e2e::DriverFiles;
using orvane::e2e::ScratchFolder;

// The descriptor's name, which the program's JACK client bears.
constexpr const char* kClientName = "Gain Example";
constexpr float kAmplitude = 0.5f;

bool within20s(const std::function<bool()>& done) {
    return zrtest::within(std::chrono::seconds(20), done);
}

// A test client that plays a steady 1 kHz sine into the ports it is joined to.
struct SteadySine {
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {};
    uint64_t frame = 0;

    bool open() {
        client = zrtest::openTestClient("gain_sine");
        if (client == nullptr) return false;
        for (int c = 0; c < 2; ++c)
            ports[c] = jack_port_register(client, c ? "out_2" : "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, &SteadySine::process, this);
        return ports[0] != nullptr && ports[1] != nullptr && jack_activate(client) == 0;
    }
    bool join(const std::vector<std::string>& inputs) {
        bool joined = inputs.size() >= 2;
        for (size_t c = 0; c < 2 && joined; ++c)
            joined = jack_connect(client, jack_port_name(ports[c]), inputs[c].c_str()) == 0;
        return joined;
    }
    ~SteadySine() {
        if (client != nullptr) zrtest::closeTestClient(client);
    }
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<SteadySine*>(arg);
        for (int c = 0; c < 2; ++c) {
            auto* out = static_cast<float*>(jack_port_get_buffer(self->ports[c], frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                out[i] = kAmplitude * float(std::sin(2.0 * M_PI * 1000.0 * double(self->frame + i) / 48000.0));
        }
        self->frame += frames;
        return 0;
    }
};

// The names of the ports of `clientName` that match `flags`.
std::vector<std::string> portsOf(jack_client_t* client, const std::string& clientName, unsigned long flags) {
    std::vector<std::string> found;
    const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    for (unsigned i = 0; names != nullptr && names[i] != nullptr; ++i) {
        const std::string name = names[i];
        if (name.rfind(clientName + ":", 0) == 0) found.push_back(name);
    }
    jack_free(names);
    return found;
}

// Every audio port of the server but the test's and the server's own.
std::vector<std::string> foreignPorts(jack_client_t* client) {
    std::vector<std::string> found;
    const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
    for (unsigned i = 0; names != nullptr && names[i] != nullptr; ++i) {
        const std::string name = names[i];
        if (name.rfind("system:", 0) != 0 && !jack_port_is_mine(client, jack_port_by_name(client, names[i])))
            found.push_back(name);
    }
    jack_free(names);
    return found;
}

class GainAppOnJack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(sine.open());
        orvane::e2e::useHomeFolders(scratch.path());
        std::vector<std::string> env = driver.env();
        env.insert(env.end(), {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
        app = std::make_unique<AppProcess>(std::vector<std::string>{GAIN_APP}, env, scratch.path() + "/gain-app.log");
        ASSERT_TRUE(app->isRunning());
        // The program registers its inputs before its outputs: both are waited for.
        const bool ports = within20s([&] {
            return portsOf(sine.client, kClientName, JackPortIsInput).size() == 2 &&
                   portsOf(sine.client, kClientName, JackPortIsOutput).size() == 2;
        });
        ASSERT_TRUE(ports) << "ports: " << describe(foreignPorts(sine.client)) << "\nlog: " << app->log();
    }
    void TearDown() override {
        if (app != nullptr && app->isRunning()) {
            driver.send("QUIT");
            EXPECT_EQ(app->waitExit(20), 0) << app->log();
        }
        app.reset();
    }
    static std::string describe(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += name + " ";
        return text;
    }
    // The meter's value in dB as the driver reads it, NaN when it answered
    // nothing readable.
    double meterValue() {
        const std::string answer = driver.send("QUERY_VALUE level");
        double value = std::nan("");
        if (std::sscanf(answer.c_str(), "OK value=%lf", &value) != 1) return std::nan("");
        return value;
    }

    ScratchFolder scratch{"gain-app"};
    zrtest::JackServer server;
    SteadySine sine;
    DriverFiles driver{scratch.path()};
    std::unique_ptr<AppProcess> app;
};

// One program for both checks: JACK names a client's socket after the
// client alone, so two of these programs on two test servers at once would
// take each other's.
//
// Its client and ports bear the descriptor's name. Then 0.5 at a gain of
// 0 dB is -6 dB, block after block; frames come far more often than blocks,
// and a frame between two blocks must show the last block's level, not the
// floor.
TEST_F(GainAppOnJack, BearsThePluginsNameAndItsMeterReadsASteadyToneAsASteadyLevel) {
    const std::vector<std::string> ins = portsOf(sine.client, kClientName, JackPortIsInput);
    const std::vector<std::string> outs = portsOf(sine.client, kClientName, JackPortIsOutput);
    EXPECT_EQ(ins.size(), 2u) << describe(foreignPorts(sine.client));
    EXPECT_EQ(outs.size(), 2u) << describe(foreignPorts(sine.client));
    EXPECT_TRUE(portsOf(sine.client, "Orvane", 0).empty()) << describe(foreignPorts(sine.client));

    ASSERT_TRUE(sine.join(ins));
    const double expected = 20.0 * std::log10(double(kAmplitude));
    ASSERT_TRUE(within20s([&] { return std::fabs(meterValue() - expected) < 0.5; })) << meterValue();
    std::vector<double> reads;
    int off = 0;
    for (int i = 0; i < 60; ++i) {
        const double value = meterValue();
        reads.push_back(value);
        if (!(std::fabs(value - expected) < 0.5)) ++off;
        std::this_thread::sleep_for(std::chrono::milliseconds(7 + (i % 5) * 3));
    }
    std::string text;
    for (double value : reads) text += std::to_string(value) + " ";
    EXPECT_EQ(off, 0) << "of 60 reads; read: " << text;
}

// Without a program's factory there is no application object and nothing to
// show: the program says so and ends, rather than keep an empty window.
TEST(GainAppWithoutFactory, SaysSoAndExitsWithAFailure) {
    ScratchFolder scratch("no-factory");
    orvane::e2e::useHomeFolders(scratch.path());
    DriverFiles driver(scratch.path());
    std::vector<std::string> env = driver.env();
    env.insert(env.end(), {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    AppProcess app(std::vector<std::string>{NO_FACTORY_PROGRAM}, env, scratch.path() + "/no-factory.log");
    ASSERT_TRUE(app.isRunning());
    EXPECT_EQ(app.waitExit(20), 1) << app.log();
    EXPECT_NE(app.log().find("no application factory is registered"), std::string::npos) << app.log();
}

} // namespace
