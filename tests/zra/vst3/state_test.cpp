/*
 * Saves and restores plug-in state through the built bundle, with MemoryStream as the host's
 * stream. Good state must survive the trip into a new instance byte for byte, while damaged or
 * oversized streams must be refused and leave state() as it was. The refusal tests take a copy of
 * the state before the first bad stream and compare against it afterwards.
 */
#include "test_host.h"
#include "zra/core/plugin_descriptor.h"

#include <gtest/gtest.h>
#include <random>

namespace zra::test {
namespace {

using namespace vst3;

constexpr uint64_t kLimit = 0x4000000; // 64 MiB

// Moves a few parameters and the program away from their defaults.
void edit(HostedPlugin& p) {
    const PluginDescriptor& d = pluginDescriptor();
    ASSERT_EQ(p.controller->setParamNormalized(0x3FFFFFFF, 0.2), result::kOk);
    // Takes every fifth parameter and spreads the values between 0.1 and about 0.83: i = 0 gives
    // 0.1, and i = 5 gives 185 % 11 = 9, so about 0.75.
    for (unsigned i = 0; i < d.numParams; i += 5)
        ASSERT_EQ(p.controller->setParamNormalized(d.params[i].id, 0.1 + 0.8 * ((i * 37) % 11) / 11.0),
                  result::kOk);
}

TEST(Vst3State, SavedStateRestoresIntoAFreshInstanceByteForByte) {
    Bundle bundle;
    HostedPlugin a(bundle);
    ASSERT_TRUE(a.ok());
    edit(a);
    const std::vector<unsigned char> saved = a.state();
    ASSERT_FALSE(saved.empty());

    for (bool sizeUnknown : {false, true}) {
        HostedPlugin b(bundle);
        ASSERT_TRUE(b.ok());
        // Without this check a restore that did nothing could pass.
        ASSERT_NE(b.state(), saved) << "the edits must show in the state";
        MemoryStream in;
        in.bytes = saved;
        // With this set, seeking to the end fails, so the reader can't learn the length beforehand
        // and has to read until the stream runs dry.
        in.sizeUnknown = sizeUnknown;
        // Hosts hand the same blob to the component and to the controller.
        ASSERT_EQ(b.component->setState(&in), result::kOk);
        in.pos = 0;
        ASSERT_EQ(b.controller->setState(&in), result::kOk);
        EXPECT_EQ(b.controller->setComponentState(&in), result::kOk);
        EXPECT_EQ(b.state(), saved) << "size unknown: " << sizeUnknown;
        for (unsigned i = 0; i < pluginDescriptor().numParams; ++i) {
            const ParamID id = pluginDescriptor().params[i].id;
            String128 ta, tb;
            // Compares the text a user would see, which also covers the controller's view of the
            // value.
            ASSERT_EQ(a.controller->getParamStringByValue(id, a.controller->getParamNormalized(id), ta),
                      result::kOk);
            ASSERT_EQ(b.controller->getParamStringByValue(id, b.controller->getParamNormalized(id), tb),
                      result::kOk);
            EXPECT_EQ(narrow(tb), narrow(ta)) << pluginDescriptor().params[i].name;
        }
    }
}

TEST(Vst3State, DamagedStreamsAreRefusedWithTheInstanceUnchanged) {
    Bundle bundle;
    HostedPlugin source(bundle);
    ASSERT_TRUE(source.ok());
    edit(source);
    const std::vector<unsigned char> good = source.state();
    // The cases below index the first byte and cut the blob in half, so it mustn't be tiny.
    ASSERT_GT(good.size(), 16u);

    // The fixed seed gives the same bytes on each run.
    std::mt19937 rng(59);
    std::vector<unsigned char> random(good.size());
    for (auto& b : random)
        b = static_cast<unsigned char>(rng());
    std::vector<unsigned char> wrongMagic = good;
    wrongMagic[0] ^= 0xFF;
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {good[0]}},
        {"half", std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"one byte long", longer},
        {"random", random},
        {"wrong magic", wrongMagic},
    };
    // One instance takes the whole series, so a trace left by any case also shows in the
    // comparisons after it.
    HostedPlugin target(bundle);
    ASSERT_TRUE(target.ok());
    const std::vector<unsigned char> before = target.state();
    for (const Case& c : cases)
        for (bool sizeUnknown : {false, true}) {
            MemoryStream in;
            in.bytes = c.bytes;
            in.sizeUnknown = sizeUnknown;
            EXPECT_EQ(target.component->setState(&in), result::kFalse) << c.what;
            EXPECT_EQ(target.state(), before) << c.what;
        }
    // A missing stream is a caller's error and is told apart from bad content, which gives kFalse.
    EXPECT_EQ(target.component->setState(nullptr), result::kInvalidArgument);
    EXPECT_EQ(target.component->getState(nullptr), result::kInvalidArgument);
}

TEST(Vst3State, StreamsBeyondTheSizeLimitAreRefused) {
    Bundle bundle;
    HostedPlugin p(bundle);
    ASSERT_TRUE(p.ok());
    const std::vector<unsigned char> before = p.state();
    struct Case {
        uint64_t size;
        bool sizeUnknown;
        uint64_t maxRead; // how far the reader may go before it gives up
    };
    const Case cases[] = {
        {kLimit, false, kLimit},            // read whole, then refused as a blob
        {kLimit + 1, false, kLimit + 4096}, // too large to take in one piece
        {kLimit + 1, true, kLimit + 4096},
    };
    for (const Case& c : cases) {
        MemoryStream in;
        // The stream makes up its content as it is read, so these cases need no 64 MiB buffer of
        // their own.
        in.virtualSize = c.size;
        in.sizeUnknown = c.sizeUnknown;
        EXPECT_EQ(p.component->setState(&in), result::kFalse) << c.size;
        EXPECT_LE(static_cast<uint64_t>(in.pos), c.maxRead) << c.size;
        // Together the bounds pin where the reader stops: not before kLimit, and at most 4096
        // bytes past it.
        EXPECT_GE(static_cast<uint64_t>(in.pos), kLimit) << c.size;
    }
    EXPECT_EQ(p.state(), before);
}

} // namespace
} // namespace zra::test
