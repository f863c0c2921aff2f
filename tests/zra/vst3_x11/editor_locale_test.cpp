// The bundle's editor in a host whose whole process writes a decimal comma
// (a host built on Qt sets LC_ALL from the desktop's language): a host of
// its own process sets its locale before it loads the bundle, opens the
// editor at the panel's design size on an Xvfb of the test's and hands back
// the widget tree and what the server shows. Under de_DE.UTF-8 both must be
// those of the same host under C.UTF-8; the fault lost every slider, whose
// panel attribute "100,320" the C library read as one number. A failing
// test saves both frames and their difference as PNG.
#include "support/decimal_comma_locale.h"
#include "support/temp_path.h"
#include "child_process.h"
#include "x_server.h"
#include "zr/graphics/image/image_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zra::test {
namespace {

constexpr int kPanelWidth = 1400, kPanelHeight = 449;

struct LocaleRun {
    int status = -1;
    std::string output;
    std::string tree;
    std::vector<unsigned char> rgb; // kPanelWidth x kPanelHeight
};

std::string wholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

LocaleRun runLocaleHost(const std::string& locale, const char* display) {
    LocaleRun run;
    const std::string folder = zr::test::tempPath("editor-locale-" + locale);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        detached::test::ChildProcess host({ZRA_VST3_LOCALE_HOST, locale, folder}, {}, true, display);
        // A line for each step, each within its own limit.
        for (std::string line = host.readLine(); !line.empty(); line = host.readLine()) {
            run.output += line + "\n";
            if (line == "captured" || line.rfind("error: ", 0) == 0) break;
        }
        run.status = host.waitExit(std::chrono::seconds(60));
    }
    run.tree = wholeFile(folder + "/tree.txt");
    const std::string ppm = wholeFile(folder + "/frame.ppm");
    const std::string header = "P6\n" + std::to_string(kPanelWidth) + " " + std::to_string(kPanelHeight) + "\n255\n";
    if (ppm.rfind(header, 0) == 0 && ppm.size() == header.size() + size_t(kPanelWidth) * kPanelHeight * 3)
        run.rgb.assign(ppm.begin() + std::ptrdiff_t(header.size()), ppm.end());
    std::filesystem::remove_all(folder);
    return run;
}

// The first line where two texts part, with its number.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string x, y;
    for (int line = 1;; ++line) {
        const bool more = bool(std::getline(left, x)), moreToo = bool(std::getline(right, y));
        if (!more && !moreToo) return "none";
        if (!more || !moreToo || x != y)
            return "line " + std::to_string(line) + ": \"" + (more ? x : "(end)") + "\" against \"" +
                   (moreToo ? y : "(end)") + "\"";
    }
}

void saveFrame(const std::string& name, const std::vector<unsigned char>& rgb) {
    std::vector<unsigned char> rgba;
    rgba.reserve(rgb.size() / 3 * 4);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    const std::string path = "Vst3EditorLocale-" + name + ".png";
    if (zr::writePngFile(path.c_str(), rgba.data(), kPanelWidth, kPanelHeight, zr::PngSpeed::Fast))
        std::fprintf(stderr, "frame saved as %s\n", path.c_str());
}

TEST(Vst3EditorLocale, ADecimalCommaHostShowsTheSameEditorAsTheCLocale) {
    // Room for the panel at its design size, which the shared server lacks.
    detached::test::XServer server("1600x900x24");
    if (!server.isRunning()) GTEST_SKIP() << "no Xvfb";
    {
        // Only to learn here that the locale is there: the hosts set their own.
        ZR_ENTER_DECIMAL_COMMA_LOCALE(available);
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const LocaleRun plain = runLocaleHost("C.UTF-8", server.display());
    ASSERT_EQ(plain.status, 0) << plain.output;
    ASSERT_EQ(plain.rgb.size(), size_t(kPanelWidth) * kPanelHeight * 3);
    const LocaleRun comma = runLocaleHost(DecimalCommaLocale::kName, server.display());
    ASSERT_EQ(comma.status, 0) << comma.output;
    ASSERT_EQ(comma.rgb.size(), plain.rgb.size());

    // The panel's sliders are in the tree at all: the fault made none.
    EXPECT_NE(plain.tree.find("OrvSlider"), std::string::npos) << plain.tree.substr(0, 2000);
    EXPECT_TRUE(comma.tree == plain.tree) << "the widget trees part at " << firstDifference(comma.tree, plain.tree);

    std::vector<unsigned char> difference(plain.rgb.size(), 0);
    size_t differing = 0;
    for (size_t i = 0; i < plain.rgb.size(); i += 3) {
        const bool same = plain.rgb[i] == comma.rgb[i] && plain.rgb[i + 1] == comma.rgb[i + 1] &&
                          plain.rgb[i + 2] == comma.rgb[i + 2];
        if (!same) {
            ++differing;
            difference[i] = 255;
        }
    }
    EXPECT_EQ(differing, 0u) << "pixels that differ from the editor under C.UTF-8";
    if (HasFailure()) {
        saveFrame("C.UTF-8", plain.rgb);
        saveFrame(DecimalCommaLocale::kName, comma.rgb);
        saveFrame("difference", difference);
    }
}

} // namespace
} // namespace zra::test
