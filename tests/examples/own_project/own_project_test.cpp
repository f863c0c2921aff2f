#include "app_process.h"
#include "driver_files.h"
#include "support/bounded_wait.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A plug-in of one's own in a project outside the tree, configured and
// built against this build tree through the package the build writes
// (ZrConfig.cmake), as the guides tell a plug-in developer to: its program
// then runs and shows its editor, read from files beside it, and its VST 3
// bundle plays in the in-process host.

namespace {

using orvane::e2e::AppProcess;
using orvane::e2e::DriverFiles;
using orvane::e2e::ScratchFolder;
using namespace zra::vst3;

#if defined(__aarch64__)
constexpr const char* kBundleArch = "aarch64-linux";
#else
constexpr const char* kBundleArch = "x86_64-linux";
#endif

void runStandalone(const ScratchFolder& scratch, const std::string& build) {
    orvane::e2e::useHomeFolders(scratch.path());
    DriverFiles driver(scratch.path());
    std::vector<std::string> env = driver.env();
    env.insert(env.end(), {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    AppProcess app({build + "/own-volume-app"}, env, scratch.path() + "/app.log");
    ASSERT_TRUE(app.isRunning());
    std::string tree;
    const bool shown = zrtest::within(std::chrono::seconds(20), [&] {
        tree = driver.send("QUERY_TREE");
        return tree.find("ParamKnob") != std::string::npos;
    });
    EXPECT_TRUE(shown) << tree << "\nlog: " << app.log();
    // The editor's resource text came from the zr2res folder the project's
    // build put beside the program.
    EXPECT_NE(tree.find("text=\"Volume\""), std::string::npos) << tree;
    EXPECT_EQ(driver.send("QUIT"), "OK\n");
    EXPECT_EQ(app.waitExit(20), 0) << app.log();
}

// The bundle as a host finds it, one block through it at the default
// volume and one at half of it, set by the host.
void hostBundle(const std::string& build) {
    const std::string path = build + "/Own-Volume.vst3/Contents/" + kBundleArch + "/Own-Volume.so";
    zra::test::Bundle bundle(path);
    ASSERT_TRUE(bundle.loaded()) << path;
    PClassInfo info;
    ASSERT_EQ(bundle.factory()->getClassInfo(0, &info), result::kOk);
    EXPECT_STREQ(info.name, "Own Volume");
    zra::test::HostedPlugin plugin(bundle);
    ASSERT_TRUE(plugin.ok());
    ASSERT_TRUE(plugin.setup(48000.0, 64));

    constexpr int32_t kFrames = 64;
    std::vector<float> in(kFrames, 0.5f), outLeft(kFrames), outRight(kFrames);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    AudioBusBuffers inBus{2, 0, {inputs}}, outBus{2, 0, {outputs}};
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = kFrames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    ASSERT_EQ(plugin.processor->process(data), result::kOk);
    EXPECT_FLOAT_EQ(outLeft[kFrames - 1], 0.5f);
    EXPECT_FLOAT_EQ(outRight[kFrames - 1], 0.5f);

    constexpr ParamID kVolume = 1;
    zra::test::ParameterChanges changes;
    changes.add(kVolume, {{0, plugin.controller->plainParamToNormalized(kVolume, 50.0)}});
    data.inputParameterChanges = &changes;
    ASSERT_EQ(plugin.processor->process(data), result::kOk);
    EXPECT_NEAR(outLeft[kFrames - 1], 0.25f, 1e-5f);
    EXPECT_NEAR(outRight[kFrames - 1], 0.25f, 1e-5f);
}

TEST(OwnProjectAgainstTheBuildTree, ConfiguresBuildsAndRuns) {
    ScratchFolder scratch("own-project");
    const std::string build = scratch.path() + "/build";
    const std::string log = scratch.path() + "/cmake.log";
    AppProcess configure({CMAKE_COMMAND, "-S", OWN_PROJECT_DIR, "-B", build, "-G", "Ninja",
                          "-DCMAKE_MAKE_PROGRAM=" MAKE_PROGRAM, "-DCMAKE_CXX_COMPILER=" CXX_COMPILER,
                          "-DZr_DIR=" ZR_BUILD_TREE},
                         {}, log);
    ASSERT_EQ(configure.waitExit(120), 0) << configure.log();
    AppProcess compile({CMAKE_COMMAND, "--build", build, "-j2"}, {}, log);
    ASSERT_EQ(compile.waitExit(280), 0) << compile.log();

    {
        SCOPED_TRACE("the standalone program");
        runStandalone(scratch, build);
    }
    {
        SCOPED_TRACE("the VST 3 bundle");
        hostBundle(build);
    }
}

// A tree built with warnings as errors (CI's) must not stop the build of a
// project that uses its package over a warning of that project's own.
TEST(OwnProjectAgainstTheBuildTree, ThePackagePassesWarningsOnNotErrors) {
    std::ifstream targets(ZR_BUILD_TREE "/ZrTargets.cmake");
    ASSERT_TRUE(targets.good());
    std::stringstream text;
    text << targets.rdbuf();
    EXPECT_NE(text.str().find("-Wall"), std::string::npos);
    EXPECT_EQ(text.str().find("-Werror"), std::string::npos);
}

// The headers' inline code (the engine's processors, the DSP helpers) rounds
// in a project that uses the package as it does in the tree: no fused
// multiply-adds, so that project sounds the same on arm64 and x86_64.
TEST(OwnProjectAgainstTheBuildTree, ThePackageKeepsMultiplyAndAddApart) {
    std::ifstream targets(ZR_BUILD_TREE "/ZrTargets.cmake");
    ASSERT_TRUE(targets.good());
    std::stringstream text;
    text << targets.rdbuf();
    EXPECT_NE(text.str().find("-ffp-contract=off"), std::string::npos);
}

} // namespace
