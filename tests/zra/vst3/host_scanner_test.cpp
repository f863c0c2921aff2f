#include "test_host.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zra::test {
namespace {

constexpr const char* kScanner = "/usr/lib/ardour7/ardour-vst3-scanner";

struct ScanResult {
    int exitCode = -1;
    std::string output;
};

// Runs a real host's plug-in scanner over the bundle, in a home folder of its
// own so that its cache stays out of the user's.
ScanResult scan(const std::filesystem::path& bundle) {
    char home[] = "/tmp/vst3-scan-XXXXXX";
    ScanResult result;
    if (mkdtemp(home) == nullptr) return result;
    const std::string command = "env LD_LIBRARY_PATH=/usr/lib/ardour7 HOME='" + std::string(home) + "' " +
                                kScanner + " -f '" + bundle.string() + "' 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            result.output.append(buffer, n);
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove_all(home);
    return result;
}

TEST(Vst3HostScanner, ArdoursScannerFindsTheInstrument) {
    if (access(kScanner, X_OK) != 0) GTEST_SKIP() << "Debian's ardour is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a bundle built with sanitizers loads only into a host built with them";
#endif
    // The library lies in Contents/<architecture>-linux inside the bundle.
    const std::filesystem::path bundle =
        std::filesystem::path(bundlePath()).parent_path().parent_path().parent_path();
    ASSERT_EQ(bundle.extension(), ".vst3") << bundle;
    const ScanResult result = scan(bundle);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Found Plugin: KQ-Orvane"), std::string::npos) << result.output;
}

} // namespace
} // namespace zra::test
