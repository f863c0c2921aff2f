#include "app_process.h"
#include "driver_files.h"
#include "support/bounded_wait.h"
#include "zr/file/file_path.h"
#include "zr/file/module_resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The guides' code as they write it. Each code block of docs/*.md headed by
// a line "<!-- guide-project: FOLDER/FILE -->" is taken from the guide's text
// and appended to that file, in the order the guides and blocks come; each
// folder is then a project of its own, configured and built against this
// build tree's package as the guides tell a reader outside the tree to. The
// widget's program then runs on Xvfb; the plug-in's bundle holds its files
// where its editor looks for them.

namespace {

using orvane::e2e::AppProcess;
using orvane::e2e::DriverFiles;
using orvane::e2e::ScratchFolder;
namespace fs = std::filesystem;

#if defined(__aarch64__)
constexpr const char* kBundleArch = "aarch64-linux";
#else
constexpr const char* kBundleArch = "x86_64-linux";
#endif

// In the order a reader meets them: the widget's program takes its sheet
// reader from the first window's guide.
const char* const kGuides[] = {"first-window.md", "custom-widgets.md", "plugin-editors.md"};
constexpr std::string_view kMark = "<!-- guide-project:";

size_t indentOf(const std::string& line) {
    const size_t n = line.find_first_not_of(' ');
    return n == std::string::npos ? line.size() : n;
}

bool blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Appends each marked block of the guide at `path` to `files`; false, with
// `error` saying where, for a mark without a code block under it.
bool collectBlocks(const std::string& path, std::map<std::string, std::string>& files, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t markIndent = indentOf(lines[i]);
        if (lines[i].compare(markIndent, kMark.size(), kMark) != 0) continue;
        const size_t end = lines[i].find("-->");
        std::string name = lines[i].substr(markIndent + kMark.size(), end - markIndent - kMark.size());
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        size_t j = i + 1;
        while (j < lines.size() && blank(lines[j]))
            ++j;
        // An indented code block: four columns past the mark's own.
        const size_t indent = j < lines.size() ? indentOf(lines[j]) : 0;
        if (end == std::string::npos || name.empty() || name.find("..") != std::string::npos ||
            indent < markIndent + 4) {
            error = path + ":" + std::to_string(i + 1) + ": a mark without a code block under it";
            return false;
        }
        std::string block, blanks;
        for (; j < lines.size() && (blank(lines[j]) || indentOf(lines[j]) >= indent); ++j) {
            if (blank(lines[j])) {
                blanks += "\n";
                continue;
            }
            block += blanks + lines[j].substr(indent) + "\n";
            blanks.clear();
        }
        std::string& file = files[name];
        if (!file.empty()) file += "\n";
        file += block;
        i = j - 1;
    }
    return true;
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Configures and builds the project in `source` into `build`.
void buildProject(const std::string& source, const std::string& build, const std::string& log) {
    AppProcess configure({CMAKE_COMMAND, "-S", source, "-B", build, "-G", "Ninja",
                          "-DCMAKE_MAKE_PROGRAM=" MAKE_PROGRAM, "-DCMAKE_CXX_COMPILER=" CXX_COMPILER,
                          "-DZr_DIR=" ZR_BUILD_TREE},
                         {}, log);
    ASSERT_EQ(configure.waitExit(120), 0) << configure.log();
    AppProcess compile({CMAKE_COMMAND, "--build", build, "-j2"}, {}, log);
    ASSERT_EQ(compile.waitExit(280), 0) << compile.log();
}

// The widget's program shows the ring with its value from the resource
// text, and the label follows a wheel step on it.
void runWidgetProgram(const ScratchFolder& scratch, const std::string& build) {
    orvane::e2e::useHomeFolders(scratch.path());
    DriverFiles driver(scratch.path());
    AppProcess app({build + "/my_app"}, driver.env(), scratch.path() + "/my_app.log");
    ASSERT_TRUE(app.isRunning());
    std::string rect;
    const bool shown = zrtest::within(std::chrono::seconds(20), [&] {
        rect = driver.send("QUERY_RECT level");
        return rect.rfind("OK rect=", 0) == 0;
    });
    ASSERT_TRUE(shown) << rect << driver.send("QUERY_TREE") << "\nlog: " << app.log();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(rect.c_str(), "OK rect=%d,%d,%d,%d", &x, &y, &w, &h), 4) << rect;
    EXPECT_EQ(driver.send("QUERY_WIDGET level").rfind("OK type=Ring", 0), 0u);
    EXPECT_EQ(driver.send("QUERY_VALUE level"), "OK value=30\n");
    driver.send("MOUSE_WHEEL " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2) + " 0 -1");
    EXPECT_TRUE(zrtest::within(std::chrono::seconds(20),
                               [&] { return driver.send("QUERY_TEXT readout") == "OK text=\"Level 31\"\n"; }))
        << driver.send("QUERY_TEXT readout") << "\nlog: " << app.log();
    // The sheet the program read itself: the ring's colour is the sheet's.
    const std::string styles = driver.send("STYLES level");
    EXPECT_NE(styles.find("e09a2c"), std::string::npos) << styles;
    EXPECT_EQ(driver.send("QUIT"), "OK\n");
    EXPECT_EQ(app.waitExit(20), 0) << app.log();
}

// The projects' files as the guides write them, under `source`; false, with
// `error` saying why, when a guide cannot be read, a mark has no code block
// or a file the projects need is not in the guides.
bool writeGuideProjects(const fs::path& source, std::string& error) {
    std::map<std::string, std::string> files;
    for (const char* guide : kGuides)
        if (!collectBlocks(std::string(ZR_SOURCE_TREE "/docs/") + guide, files, error)) return false;
    for (const char* expected :
         {"widget/CMakeLists.txt", "widget/main.cpp", "widget/my_widget.h", "widget/my_widget.cpp",
          "widget/style_sheet.cpp", "widget/zr2res/resources/my_app/window.zr2",
          "widget/zr2res/resources/my_app/window.css", "plugin/CMakeLists.txt"}) {
        if (files.count(expected) != 0) continue;
        error = std::string(expected) + " is not in the guides; found";
        for (const auto& [name, text] : files)
            error += " " + name;
        return false;
    }
    for (const auto& [name, text] : files)
        writeFile(source / name, text);
    return true;
}

TEST(GuideProjectsAgainstTheBuildTree, TheWidgetGuidesProgramBuildsAndRuns) {
    ScratchFolder scratch("guide-widget");
    const fs::path source = fs::path(scratch.path()) / "source";
    std::string error;
    ASSERT_TRUE(writeGuideProjects(source, error)) << error;
    const std::string build = scratch.path() + "/build";
    buildProject((source / "widget").string(), build, scratch.path() + "/cmake.log");
    if (HasFatalFailure()) return;
    runWidgetProgram(scratch, build);
}

TEST(GuideProjectsAgainstTheBuildTree, ThePluginGuidesBundleBuildsWithItsFiles) {
    ScratchFolder scratch("guide-plugin");
    const fs::path source = fs::path(scratch.path()) / "source";
    std::string error;
    ASSERT_TRUE(writeGuideProjects(source, error)) << error;
    // The plug-in guide starts from a copy of the gain example under names
    // of one's own, and its editor's files in zr2res/.
    const fs::path example = fs::path(ZR_SOURCE_TREE) / "examples/gain_plugin";
    const fs::path plugin = source / "plugin";
    fs::copy_file(example / "gain_processor.h", plugin / "gain_processor.h");
    fs::copy_file(example / "gain_processor.cpp", plugin / "my_processor.cpp");
    fs::copy_file(example / "gain_editor.cpp", plugin / "my_editor.cpp");
    fs::copy_file(example / "main.cpp", plugin / "main.cpp");
    writeFile(plugin / "zr2res/resources/my_plugin/editor.zr2", "ZRLabel\n\ttext: \"My plug-in\"\n");

    const std::string build = scratch.path() + "/build";
    buildProject(plugin.string(), build, scratch.path() + "/cmake.log");
    if (HasFatalFailure()) return;
    const fs::path bundle = fs::path(build) / "MyPlugin.vst3/Contents";
    EXPECT_TRUE(fs::exists(bundle / kBundleArch / "MyPlugin.so"));
    EXPECT_TRUE(fs::exists(build + "/my-plugin-app"));
    EXPECT_TRUE(fs::exists(build + "/zr2res/resources/my_plugin/editor.zr2"));
    // The folder the framework finds for the bundle's library holds the
    // files: Resources/zr2res beside the library's folder.
    zr::FilePath found;
    ASSERT_TRUE(zr::findResourceDirForModule((bundle / kBundleArch / "MyPlugin.so").string(), found));
    EXPECT_EQ(fs::path(std::string(found.view())), bundle / "Resources/zr2res");
    EXPECT_TRUE(fs::exists(bundle / "Resources/zr2res/resources/my_plugin/editor.zr2"));
}

} // namespace
