#include "app_session.h"
#include "driver_session.h"
#include "engine/param_table.h"
#include "jack_server.h"
#include "program_ports.h"
#include "window_probe.h"
#include "x_server.h"
#include "zr/file/zr_id.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/settings_files.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// orvane-app driven through the automation driver's files, without a JACK
// server but where a test needs one.

namespace orvane::e2e {
namespace {

// Whether an EVENTS answer holds an event of TYPE whose record contains FIELD.
bool hasEvent(const std::string& events, const std::string& type, const std::string& field) {
    const std::string typeField = "\"type\":\"" + type + "\"";
    for (size_t at = events.find(typeField); at != std::string::npos; at = events.find(typeField, at + 1)) {
        const size_t end = events.find('}', at);
        if (events.substr(at, end == std::string::npos ? std::string::npos : end - at).find(field) != std::string::npos)
            return true;
    }
    return false;
}

// The PNG's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
std::vector<uint32_t> readPng(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return out;
}

bool containsFileNamed(const std::string& folder, const std::string& part) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().find(part) != std::string::npos) return true;
    return false;
}

// orvane-app with the driver on, started by each test.
class OrvaneAppGuiDriver : public ::testing::Test {
protected:
    OrvaneAppGuiDriver() : session("driver"), driver(session) {}

    // The program runs, with `env` added to its environment, and its window
    // is titled.
    bool start(const std::vector<std::string>& env = {}) {
        return detached::test::XServer::shared().isRunning() && !session.home.path().empty() &&
               session.startApp(nullptr, env) && probe.waitForTitle(name, name);
    }

    // Starts the program without file paths for the driver and points the
    // driver session at the files its registry entry names.
    bool startWithDefaultFiles(const std::vector<std::string>& env = {});
    void TearDown() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
        if (!registry.empty()) std::remove(registry.c_str());
    }

    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    // Set by startWithDefaultFiles: the registry entry, its text and the
    // folder of the files.
    std::string registry, entry, folder;
};

TEST_F(OrvaneAppGuiDriver, ScreenshotMatchesTheWindowOnScreen) {
    ASSERT_TRUE(start()) << "Xvfb, the program or its window did not start";
    ASSERT_EQ(driver.send("FPS off"), "OK {\"show\":false}\n") << "the overlay changes every frame";
    driver.send("WAIT 3");
    const std::string path = session.home.path() + "/shot.png";
    const std::string answer = driver.send("SCREENSHOT " + path);
    ASSERT_EQ(answer.rfind("OK path=" + path + " width=", 0), 0u) << answer << session.app->log();
    const WindowProbe::Shot screen = probe.capture(name);
    int w = 0, h = 0;
    const std::vector<uint32_t> png = readPng(path, w, h);
    ASSERT_FALSE(png.empty());
    ASSERT_EQ(w, screen.windowWidth);
    ASSERT_EQ(h, screen.windowHeight);
    ASSERT_EQ(screen.width, w) << "the window lies wholly on the screen";
    size_t differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = png[size_t(y) * size_t(w) + size_t(x)], b = screen.at(x, y);
            for (int c = 0; c < 24; c += 8)
                if (std::abs(int((a >> c) & 0xFF) - int((b >> c) & 0xFF)) > 2) {
                    ++differ;
                    break;
                }
        }
    EXPECT_LT(differ, png.size() / 100) << "the screenshot shows what the window shows; "
                                          << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-driver-shot.png", screen)
                                                  ? "frame saved"
                                                  : "");
    EXPECT_EQ(driver.send("QUIT"), "OK\n");
    EXPECT_EQ(session.app->waitExit(20), 0);
    std::remove(("/tmp/zr2_apps/" + std::to_string(session.app->processId()) + ".json").c_str());
}

TEST_F(OrvaneAppGuiDriver, FindsDragsOpensDebugInfoAndQuits) {
    ASSERT_TRUE(start()) << "Xvfb, the program or its window did not start";
    ASSERT_TRUE(waitForSettledLayout(driver, probe, name)) << session.app->log();

    // The editor's parameter sliders.
    std::string slider;
    zrtest::eventually([&] {
        slider = driver.send("PICK by=type val=OrvSlider");
        return slider.rfind("OK {\"type\":", 0) == 0;
    });
    ASSERT_EQ(slider.rfind("OK {\"type\":\"OrvSlider\"", 0), 0u) << slider << session.app->log();
    const int x = number(slider, "\"x\":"), y = number(slider, "\"y\":");
    const int w = number(slider, "\"w\":"), h = number(slider, "\"h\":");
    const int cx = x + w / 2;
    const int before = number(driver.send("EVENTS max=1"), "\"next_seq\":");
    EXPECT_EQ(driver.send("MOUSE_DOWN " + std::to_string(cx) + " " + std::to_string(y + h - 4)), "OK\n");
    EXPECT_EQ(driver.send("MOUSE_MOVE " + std::to_string(cx) + " " + std::to_string(y + 4)), "OK\n");
    EXPECT_EQ(driver.send("MOUSE_UP " + std::to_string(cx) + " " + std::to_string(y + 4)), "OK\n");
    const std::string sliderId = std::to_string(std::strtoul(slider.c_str() + slider.find("\"id_hash\":") + 10, nullptr, 10));
    // The press lands on the slider itself or on its cap, whichever lies
    // under the pointer at the slider's current value.
    const auto reached = [&](const std::string& events, const std::string& type) {
        return hasEvent(events, type, "\"widget_id_hash\":" + sliderId + ",") ||
               hasEvent(events, type, "\"widget_class\":\"OrvCap\"");
    };
    std::string drag;
    EXPECT_TRUE(zrtest::eventually([&] {
        drag = driver.send("EVENTS since=" + std::to_string(before));
        return reached(drag, "MouseUp");
    })) << "the release reached the slider: " << drag.substr(0, 600);
    EXPECT_TRUE(reached(drag, "MouseDown")) << "the press reached the slider";

    EXPECT_EQ(driver.send("KEY_PRESS pgup"), "ERROR unknown key: pgup\n");
    EXPECT_EQ(driver.send("KEY_PRESS i super shift"), "ERROR modifiers are one word joined by + or |: super shift\n");
    // The words name the keys a Linux user presses: the logo key with
    // Shift and I opens nothing, Ctrl+Shift+I opens Debug Info.
    EXPECT_EQ(driver.send("KEY_PRESS i shift+super"), "OK\n");
    EXPECT_EQ(driver.send("WAIT 5"), "OK\n");
    EXPECT_EQ(driver.send("PICK by=type val=ZRDebugWindow"), "OK null\n");
    EXPECT_EQ(driver.send("KEY_PRESS i ctrl+shift"), "OK\n");
    std::string debug;
    EXPECT_TRUE(zrtest::eventually([&] {
        debug = driver.send("PICK by=type val=ZRDebugWindow");
        return debug.find("\"text\":\"Debug Info\"") != std::string::npos;
    })) << "Ctrl+Shift+I opens Debug Info: " << debug;

    const std::string all = driver.send("EVENTS since=0");
    const int next = number(all, "\"next_seq\":");
    ASSERT_GT(next, 0) << all;
    driver.send("MOUSE_MOVE 5 5");
    const std::string newer = driver.send("EVENTS since=" + std::to_string(next));
    EXPECT_EQ(number(newer, "\"first_seq\":"), next + 1) << newer.substr(0, 200);
    std::set<int> seqs;
    for (size_t at = newer.find("{\"seq\":"); at != std::string::npos; at = newer.find("{\"seq\":", at + 1))
        EXPECT_TRUE(seqs.insert(std::atoi(newer.c_str() + at + 7)).second) << "no event twice";
    for (const int s : seqs) EXPECT_GT(s, next) << "only newer events";

    // Ctrl+Shift+S shows the developer tools' render statistics window.
    EXPECT_EQ(driver.send("KEY_PRESS s ctrl+shift"), "OK\n");
    std::string stats;
    EXPECT_TRUE(zrtest::eventually([&] {
        stats = driver.send("PICK by=type val=RenderStatsWindow");
        return stats.rfind("OK {\"type\":\"RenderStatsWindow\"", 0) == 0;
    })) << stats;

    // The frame-cost record counts the frames since its reset.
    EXPECT_EQ(driver.send("FRAMES reset").rfind("OK {\"frames\":0,", 0), 0u);
    EXPECT_EQ(driver.send("WAIT 5"), "OK\n");
    const std::string frames = driver.send("FRAMES");
    EXPECT_GE(number(frames, "\"frames\":"), 5) << frames;
    EXPECT_EQ(driver.send("FRAMES now"), "ERROR FRAMES requires reset|query\n");

    const std::string registry = "/tmp/zr2_apps/" + std::to_string(session.app->processId()) + ".json";
    struct stat st;
    EXPECT_EQ(::stat(registry.c_str(), &st), 0) << "the registry names the process";
    EXPECT_EQ(driver.send("QUIT"), "OK\n");
    EXPECT_EQ(session.app->waitExit(20), 0) << session.app->log();
    EXPECT_NE(::stat(registry.c_str(), &st), 0) << "the registry entry goes with the program";
    std::remove(registry.c_str());
}

// The value of a string member of a one-line JSON object, without escapes.
std::string jsonText(const std::string& json, const std::string& key) {
    const std::string open = "\"" + key + "\":\"";
    const size_t at = json.find(open);
    if (at == std::string::npos) return "";
    const size_t from = at + open.size();
    return json.substr(from, json.find('"', from) - from);
}

bool OrvaneAppGuiDriver::startWithDefaultFiles(const std::vector<std::string>& env) {
    ::unsetenv("ZR2_GUI_CMD_PATH");
    ::unsetenv("ZR2_GUI_RESP_PATH");
    if (!start(env)) return false;
    registry = "/tmp/zr2_apps/" + std::to_string(session.app->processId()) + ".json";
    const bool found = zrtest::eventually([&] {
        std::ifstream in(registry);
        std::getline(in, entry);
        return !entry.empty();
    });
    driver.cmd = jsonText(entry, "cmd");
    driver.resp = jsonText(entry, "resp");
    folder = driver.resp.substr(0, driver.resp.rfind('/'));
    return found;
}

// With no paths given the driver's files live in a folder of their own that
// only this user may enter; the registry entry names them, and both go when
// the program quits.
TEST_F(OrvaneAppGuiDriver, DefaultFilesArePrivateAndTheEntryGoesWithTheProgram) {
    ASSERT_TRUE(startWithDefaultFiles())
        << "Xvfb, the program, its window or its registry entry did not start";
    EXPECT_EQ(folder.rfind("/tmp/zr2_pid_" + std::to_string(session.app->processId()) + "_", 0), 0u) << entry;
    EXPECT_EQ(driver.cmd, folder + "/cmd.txt") << entry;
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << entry;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    EXPECT_EQ(driver.send("FPS off"), "OK {\"show\":false}\n");
    ASSERT_EQ(::lstat(driver.resp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string shot = driver.send("SCREENSHOT");
    EXPECT_EQ(shot.rfind("OK path=" + folder + "/zr2_screenshot.png width=", 0), 0u) << shot;
    ASSERT_EQ(::lstat((folder + "/zr2_screenshot.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(driver.send("QUIT"), "OK\n");
    EXPECT_EQ(session.app->waitExit(20), 0) << session.app->log();
    EXPECT_NE(::lstat(registry.c_str(), &st), 0) << "the registry entry goes with the program";
    EXPECT_NE(::lstat(folder.c_str(), &st), 0) << "the folder goes with its answer and screenshot";
}

// The answer to the command that ends the program lies in the folder that
// goes with the program: it waits there for its reader, however late the
// reader comes (here once the program has let go of its registry entry),
// and the folder goes once it was taken. A reader that never comes holds
// the end back for some seconds only.
TEST_F(OrvaneAppGuiDriver, TheAnswerThatEndsTheProgramWaitsForItsReader) {
    struct Case {
        const char* command;
        const char* answer; // null: nobody reads it
    } const cases[] = {{"QUIT", "OK\n"}, {"CLOSE", "OK\n"}, {"REQUEST_QUIT", "OK quit\n"}, {"QUIT", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.answer != nullptr ? "" : ", never read"));
        ASSERT_TRUE(startWithDefaultFiles())
            << "Xvfb, the program, its window or its registry entry did not start";
        ASSERT_TRUE(driver.post(c.command));
        struct stat st;
        ASSERT_TRUE(zrtest::eventually([&] { return ::lstat(registry.c_str(), &st) != 0; }))
            << "the program ends and its registry entry goes";
        if (c.answer != nullptr) {
            EXPECT_EQ(driver.awaitAnswer(), c.answer);
        }
        EXPECT_EQ(session.app->waitExit(20), 0) << session.app->log();
        EXPECT_NE(::lstat(folder.c_str(), &st), 0) << "the folder goes with its answer";
        std::filesystem::remove_all(folder);
    }
}

// Ended by SIGTERM, as a session manager ends it, the
// program leaves no folder with pictures of its window behind either.
TEST_F(OrvaneAppGuiDriver, TerminatedItLeavesNoFolderOrEntry) {
    ASSERT_TRUE(startWithDefaultFiles())
        << "Xvfb, the program, its window or its registry entry did not start";
    const std::string shot = driver.send("SCREENSHOT");
    EXPECT_EQ(shot.rfind("OK path=" + folder + "/zr2_screenshot.png width=", 0), 0u) << shot;
    struct stat st;
    ASSERT_EQ(::lstat((folder + "/resp.txt").c_str(), &st), 0);
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
    EXPECT_NE(::lstat(registry.c_str(), &st), 0) << "the registry entry goes with the program";
    EXPECT_NE(::lstat(folder.c_str(), &st), 0) << "the folder goes with its answer and screenshot";
}

TEST_F(OrvaneAppGuiDriver, DragsASliderAndSavesANamedPreset) {
    ASSERT_TRUE(start()) << "Xvfb, the program or its window did not start";
    ASSERT_TRUE(waitForSettledLayout(driver, probe, name)) << session.app->log();

    // A drag well past either end leaves the volume slider at that end, whose
    // value reads back as the slider holds it: 0 or 1. The
    // presses alternate between two points far enough apart that none of
    // them counts as a double click, which would reset the slider.
    const std::string volume = driver.send("PICK by=id val=volume");
    ASSERT_EQ(volume.rfind("OK {\"type\":\"OrvSlider\"", 0), 0u) << volume;
    const int cx = number(volume, "\"x\":") + number(volume, "\"w\":") / 2;
    const int cy = number(volume, "\"y\":") + number(volume, "\"h\":") / 2, quarter = number(volume, "\"h\":") / 4;
    const struct {
        int from, step;
        const char* value;
    } drags[] = {{cy - quarter, 100, "OK value=0\n"}, {cy + quarter, -100, "OK value=1\n"},
                 {cy - quarter, 100, "OK value=0\n"}};
    for (const auto& drag : drags) {
        const auto point = [&](int i) { return std::to_string(cx) + " " + std::to_string(drag.from + drag.step * i); };
        EXPECT_EQ(driver.send("MOUSE_DOWN " + point(0)), "OK\n");
        for (int i = 1; i <= 8; ++i) driver.send("MOUSE_MOVE " + point(i));
        EXPECT_EQ(driver.send("MOUSE_UP " + point(8)), "OK\n");
        EXPECT_EQ(driver.send("QUERY_VALUE volume"), drag.value) << "after a drag by " << drag.step * 8;
    }

    const std::string save = driver.send("PICK by=text val=SAVE");
    ASSERT_EQ(save.rfind("OK {\"type\":\"ZRButton\"", 0), 0u) << save;
    EXPECT_EQ(driver.send("MOUSE_CLICK " + centreOf(save)), "OK\n");
    std::string dialog;
    ASSERT_TRUE(zrtest::eventually([&] {
        dialog = driver.send("PICK by=type val=PresetSaveDialog");
        return dialog.find("\"visible\":true") != std::string::npos;
    })) << "SAVE opens the save dialog: " << dialog;
    std::string field;
    EXPECT_TRUE(zrtest::eventually([&] {
        field = driver.send("QUERY_FOCUSED");
        return field.rfind("OK type=PmField ", 0) == 0;
    })) << "the name field takes the keys: " << field;
    EXPECT_EQ(driver.send("KEY_PRESS a ctrl"), "OK\n");
    EXPECT_EQ(driver.send("TYPE Driven Pad"), "OK\n");
    EXPECT_NE(driver.send("QUERY_FOCUSED").find(" text=\"Driven Pad\" "), std::string::npos);
    EXPECT_EQ(driver.send("KEY_PRESS enter"), "OK\n");
    EXPECT_TRUE(zrtest::eventually([&] { return containsFileNamed(session.home.path(), "Driven Pad"); }))
        << "the preset is saved under the typed name";

    EXPECT_EQ(driver.send("QUIT"), "OK\n");
    EXPECT_EQ(session.app->waitExit(20), 0) << session.app->log();
    std::remove(("/tmp/zr2_apps/" + std::to_string(session.app->processId()) + ".json").c_str());
    // The parameter itself moved: the state saved at the quit holds the
    // volume at its bottom, which is not where a new instance starts.
    zra::PluginInstance fresh, saved;
    ASSERT_TRUE(fresh.init(zra::thisPlugin()));
    ASSERT_NE(fresh.params.normalizedValue(orvane::kVolume), 0.0f);
    ASSERT_TRUE(saved.init(zra::thisPlugin()));
    ASSERT_TRUE(zra::restoreStateFile(saved)) << "the state file of the quit";
    EXPECT_EQ(saved.params.normalizedValue(orvane::kVolume), 0.0f);
}

// The driver's press is none the X server saw, so nothing of the X layer's
// may let go of it: the value's readout, in a window of its own that narrows
// and widens with its text, resizes between the moves. The first move only
// starts the drag; every one after it moves the value by the same step,
// down to the slider's end.
TEST_F(OrvaneAppGuiDriver, ADrivenDragGoesOnWhileItsReadoutResizes) {
    ASSERT_TRUE(start()) << "Xvfb, the program or its window did not start";
    ASSERT_TRUE(waitForSettledLayout(driver, probe, name)) << session.app->log();
    const std::string volume = driver.send("PICK by=id val=volume");
    ASSERT_EQ(volume.rfind("OK {\"type\":\"OrvSlider\"", 0), 0u) << volume;
    const int cx = number(volume, "\"x\":") + number(volume, "\"w\":") / 2;
    const int cy = number(volume, "\"y\":") + number(volume, "\"h\":") / 2;
    const auto point = [&](int i) { return std::to_string(cx) + " " + std::to_string(cy + 20 * i); };
    const auto value = [&] {
        const std::string answer = driver.send("QUERY_VALUE volume");
        EXPECT_EQ(answer.rfind("OK value=", 0), 0u) << answer;
        return std::strtod(answer.c_str() + answer.find('=') + 1, nullptr);
    };
    const double before = value();
    ASSERT_GT(before, 0.5) << "room to move down";
    EXPECT_EQ(driver.send("MOUSE_DOWN " + point(0)), "OK\n");
    std::vector<double> values;
    std::set<int> widths;
    for (int i = 1; i <= 14; ++i) {
        EXPECT_EQ(driver.send("MOUSE_MOVE " + point(i)), "OK\n");
        // Frames for the readout's new size to reach the X server and
        // its answer to come back.
        EXPECT_EQ(driver.send("WAIT 3"), "OK\n");
        values.push_back(value());
        widths.insert(probe.capturePopup(name).windowWidth);
    }
    EXPECT_EQ(driver.send("MOUSE_UP " + point(14)), "OK\n");
    EXPECT_GT(widths.size(), 1u) << "the readout's window resized during the drag";
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values[0], before) << "the first move only starts the drag";
    const double step = values[0] - values[1];
    EXPECT_GT(step, 0.02);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_NEAR(values[i], std::max(0.0, before - double(i) * step), 1e-9) << "after move " << i + 1;
}

// Ended while a JACK client's close does not come back, the program ends
// without exit handlers; it still leaves neither the folder nor the entry.
TEST_F(OrvaneAppGuiDriver, EndedPastAJackCloseThatDoesNotComeBackItLeavesNoFolderOrEntry) {
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    zrtest::CloseHold hold(session.home.path());
    // The close held for ever holds the JACK clients' turn with it: with a
    // turn of its own the program holds up no other test's program, and
    // none that holds the turn (another such close) keeps its end from
    // reaching the held close in time.
    const std::string ownTurn = session.home.path() + "/own-turn";
    ASSERT_EQ(::mkdir(ownTurn.c_str(), 0700), 0);
    std::vector<std::string> env = orvane::e2e::jackHoldPreload();
    env.insert(env.end(), {hold.env(), "XDG_RUNTIME_DIR=" + ownTurn});
    ASSERT_TRUE(startWithDefaultFiles(env))
        << "Xvfb, the program, its window or its registry entry did not start";
    EXPECT_TRUE(zrtest::eventually([&] { return probe.titleStartingWith(name) == name; }))
        << "the stream runs: " << probe.titleStartingWith(name);
    hold.arm(-1);
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
    EXPECT_TRUE(hold.allTaken()) << "the end met the held close";
    struct stat st;
    EXPECT_NE(::lstat(registry.c_str(), &st), 0) << "the registry entry goes with the program";
    EXPECT_NE(::lstat(folder.c_str(), &st), 0) << "the folder goes with its answer";
}

} // namespace
} // namespace orvane::e2e
