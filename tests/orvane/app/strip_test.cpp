#include "app_session.h"
#include "driver_session.h"
#include "support/shared_folders.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/state_blob.h"
#include "zra/formats/standalone/settings_files.h"
#include "zra/presets/preset_library.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

// The strip's preset row and load readout of orvane-app, and the browser
// above it, as a musician meets them: input through XTest on the program's
// window on the shared Xvfb, the widgets' texts and states read back through
// the automation driver, colours from the window's pixels.

namespace orvane::e2e {
namespace {

// "/resources/orvane/preset_manager.css": the wells of the browser's
// columns, the face of a selected row and of the bank a drag would drop
// into.
constexpr uint32_t kWell = 0x121211, kSelected = 0x3D3526, kDrop = 0x6B5423;

// A tmpfs of its own over a folder, which can be made read-only; unmounted
// when it goes.
class TmpfsOver {
public:
    explicit TmpfsOver(std::string folder) : dir(std::move(folder)) {
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    ~TmpfsOver() {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
    }
    TmpfsOver(const TmpfsOver&) = delete;
    TmpfsOver& operator=(const TmpfsOver&) = delete;
    bool isMounted() const { return mounted; }
    bool makeReadOnly() { return ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m") == 0; }

private:
    std::string dir;
    bool mounted = false;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class OrvaneAppStrip : public ::testing::Test {
protected:
    OrvaneAppStrip() : session(::testing::UnitTest::GetInstance()->current_test_info()->name()), driver(session) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(session.home.path().empty());
        // The test's own folder functions answer the program's paths.
        useHomeFolders(session.home.path());
        zra::PluginInstance probeInstance;
        ASSERT_TRUE(probeInstance.init(zra::thisPlugin()));
        folderName = zra::dataFolderName(*probeInstance.descriptor);
        presets = std::string(zra::pluginPresetDir(folderName.c_str()).view());
    }
    void TearDown() override {
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }

    // The program runs, its window is titled and its layout settled; the
    // strip's DELETE (unarmed, the first in the tree) is found.
    testing::AssertionResult start(const std::vector<std::string>& env = {},
                                   const std::vector<std::string>& launcher = {}) {
        if (!session.startApp(nullptr, env, launcher) || !probe.waitForTitle(name, name))
            return testing::AssertionFailure() << "the program or its window did not start";
        if (!waitForSettledLayout(driver, probe, name))
            return testing::AssertionFailure() << "no settled layout: " << session.app->log();
        stripDelete = pick("by=text val=DELETE");
        if (stripDelete.rfind("OK {\"type\":\"ZRButton\"", 0) != 0)
            return testing::AssertionFailure() << "no DELETE in the strip: " << stripDelete;
        return testing::AssertionSuccess();
    }
    std::string pick(const std::string& args) { return driver.send("PICK " + args); }
    bool visible(const char* type) {
        return pick(std::string("by=type val=") + type).find("\"visible\":true") != std::string::npos;
    }
    // XTest: a click on the centre of the widget a PICK answer names.
    testing::AssertionResult clickOn(const std::string& picked) { return clickOnPicked(probe, name, picked); }
    // XTest: keys for lower-case letters, digits and spaces.
    void type(const std::string& text) {
        for (char c : text) {
            const char key[2] = {c, 0};
            probe.pressKey(c == ' ' ? "space" : key);
        }
    }
    std::string stripName() { return textOf(pick("by=type val=PresetField")); }
    // The strip's DELETE under either caption: the button reading so that
    // stands where it does (the browser's come later in the tree, and a
    // notice in the meter may hold the word too).
    std::string deleteNow() {
        const auto rectOf = [](const std::string& picked) {
            const size_t at = picked.find("\"rect\":");
            return at == std::string::npos ? std::string() : picked.substr(at, picked.find('}', at) - at);
        };
        for (const char* caption : {"DELETE", "SURE?"}) {
            for (int nth = 0; nth < 4; ++nth) {
                const std::string found = pick(std::string("by=text val=") + caption + " nth=" + std::to_string(nth));
                if (found.rfind("OK {", 0) != 0) break;
                if (rectOf(found) == rectOf(stripDelete)) return found;
            }
        }
        return {};
    }
    std::string meterText() { return textOf(pick("by=type val=CpuMeter")); }
    // SAVE in the strip, then Return in the dialog: the proposed name is
    // saved into the user bank and loaded in the strip.
    testing::AssertionResult saveAsProposed(const std::string& expected) {
        if (auto clicked = clickOn(pick("by=text val=SAVE")); !clicked) return clicked;
        std::string focused;
        if (!zrtest::eventually([&] {
                focused = driver.send("QUERY_FOCUSED");
                return visible("PresetSaveDialog") && focused.rfind("OK type=PmField ", 0) == 0;
            }))
            return testing::AssertionFailure() << "the save dialog does not take the keys: " << focused;
        probe.pressKey("Return");
        if (!zrtest::eventually([&] { return stripName() == expected; }))
            return testing::AssertionFailure() << "the strip shows \"" << stripName() << "\"";
        return testing::AssertionSuccess();
    }
    // The browse cap; waits until the browser stands still in its place:
    // two captures agree from below its search field (where the caret
    // blinks) to its bottom edge.
    testing::AssertionResult openBrowser() {
        if (auto clicked = clickOn(pick("by=type val=GlyphCap")); !clicked) return clicked;
        if (!waitForStillBrowser(driver, probe, name))
            return testing::AssertionFailure() << "the browser did not open; " << shoot("no-browser");
        return testing::AssertionSuccess();
    }
    // A pixel of a picked widget: `fromRight` in from its right edge, at its
    // middle.
    uint32_t pixelIn(const WindowProbe::Shot& shot, const std::string& picked, int fromRight) {
        const int x = number(picked, "\"x\":") + number(picked, "\"w\":") - fromRight;
        return shot.at(x, number(picked, "\"y\":") + number(picked, "\"h\":") / 2);
    }
    // The inline editor over a row, opened by the last gesture, takes the
    // keys with the row's name: a new name typed, then Return.
    testing::AssertionResult renameInPlace(const std::string& was, const std::string& typed) {
        std::string focused;
        if (!zrtest::eventually([&] {
                focused = driver.send("QUERY_FOCUSED");
                return focused.find(" text=\"" + was + "\" ") != std::string::npos &&
                       focused.rfind("OK type=PmField ", 0) == 0;
            }))
            return testing::AssertionFailure() << "no editor: " << focused << "; " << shoot("no-editor");
        type(typed);
        probe.pressKey("Return");
        return testing::AssertionSuccess();
    }
    // A user preset file holding factory program `program`'s sound.
    void putPreset(const std::string& rel, int program) {
        zra::PluginInstance source;
        ASSERT_TRUE(source.init(zra::thisPlugin()));
        ASSERT_TRUE(source.loadPreset(uint16_t(program)));
        std::string blob(zra::stateSize(source), '\0');
        blob.resize(zra::saveState(source, reinterpret_cast<unsigned char*>(blob.data()), blob.size()));
        ASSERT_FALSE(blob.empty());
        const std::filesystem::path path = presets + "/" + rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << blob;
    }
    // The text of a row holding `text` in a column of the browser
    // ("pm-list", "pm-banks"): the first such text inside the column's
    // rectangle; an error when there is none.
    std::string rowIn(const char* column, const std::string& text) {
        const std::string box = pick(std::string("by=class val=") + column);
        const int left = number(box, "\"x\":"), top = number(box, "\"y\":");
        const int right = left + number(box, "\"w\":"), bottom = top + number(box, "\"h\":");
        for (int nth = 0; nth < 8; ++nth) {
            const std::string found = pick("by=text val=\"" + text + "\" nth=" + std::to_string(nth));
            if (found.rfind("OK {", 0) != 0) break;
            const int x = number(found, "\"x\":") + number(found, "\"w\":") / 2;
            const int y = number(found, "\"y\":") + number(found, "\"h\":") / 2;
            if (found.rfind("OK {\"type\":\"ZRTextArea\"", 0) == 0 && x > left && x < right && y > top && y < bottom)
                return found;
        }
        return "ERROR no row " + text + " in " + column;
    }
    // What a second program over the same preset folder sees: an instance
    // and a library of its own, with `fields`, scanned.
    testing::AssertionResult openOtherLibrary(zra::PluginInstance& other, zra::PresetLibrary& library,
                                              std::vector<zra::MetaField> fields = {}) {
        if (!other.init(zra::thisPlugin()))
            return testing::AssertionFailure() << "the second instance did not start";
        zra::PresetLibrary::Config config;
        config.folder = presets;
        config.presetExt = ".orvanepreset";
        config.fields = std::move(fields);
        std::string err;
        if (!library.configure(std::move(config), err)) return testing::AssertionFailure() << err;
        library.instance = &other;
        library.rescan();
        return testing::AssertionSuccess();
    }
    std::string listRow(const std::string& text) { return rowIn("pm-list", text); }
    std::string bankRow(const std::string& text) { return rowIn("pm-banks", text); }
    std::string status() { return textOf(pick("by=class val=pm-status")); }
    // The row's face: right of its text, where only the face shows.
    bool drawnAs(const std::string& row, uint32_t face) {
        return row.rfind("OK {", 0) == 0 && nearColour(pixelIn(probe.capture(name), row, 6), face, 2);
    }
    std::string shoot(const char* tag) {
        const std::string path = std::string(ORVANE_E2E_OUTPUT "/orvane-app-strip-") + tag + ".png";
        return writePng(path, probe.capture(name)) ? "frame saved as " + path : "";
    }

    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    std::string folderName, presets, stripDelete;
};

// One slip must not delete the user's work: the first click only arms
// DELETE ("SURE?"), the second deletes and the strip steps to the preset
// before, the last factory program.
TEST_F(OrvaneAppStrip, DeleteTakesTheUsersPresetOnlyAtItsSecondClick) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(saveAsProposed("User 1"));
    const std::string file = presets + "/User 1.orvanepreset";
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    ASSERT_TRUE(zrtest::eventually([&] { return enabledIn(deleteNow()); })) << deleteNow();

    ASSERT_TRUE(clickOn(stripDelete));
    EXPECT_TRUE(zrtest::eventually([&] { return textOf(deleteNow()) == "SURE?"; })) << deleteNow();
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "one click deletes nothing";
    EXPECT_EQ(stripName(), "User 1");

    ASSERT_TRUE(clickOn(stripDelete));
    EXPECT_TRUE(zrtest::eventually([&] { return !std::filesystem::exists(file); })) << "the second click deletes";
    const zra::PluginDescriptor& d = zra::thisPlugin().descriptor();
    EXPECT_TRUE(zrtest::eventually([&] { return stripName() == d.presets[d.numPresets - 1].name; })) << stripName();
    const std::string after = deleteNow();
    EXPECT_EQ(textOf(after), "DELETE") << after;
    EXPECT_FALSE(enabledIn(after)) << "a factory program is not deleted: " << after;
}

// A user preset deleted from the strip takes its metadata with it: the
// next one saved under its name (the save dialog proposes the first free
// "User N") is another sound and starts with none of it.
TEST_F(OrvaneAppStrip, APresetSavedUnderTheNameOfOneDeletedFromTheStripStartsWithoutItsMetadata) {
    putPreset("User 1.orvanepreset", 3);
    std::ofstream(presets + "/.library")
        << "# preset metadata: tags and fields, by the preset's path under the preset folder\n"
           "[User 1.orvanepreset]\ntags=Bass\nfavorite=1\nauthor=Ann\ncomment=the old sound\n";
    ASSERT_TRUE(start());
    // PREVIOUS from the first factory program wraps to the last preset: the user's.
    ASSERT_TRUE(clickOn(pick("by=type val=GlyphCap nth=1")));
    ASSERT_TRUE(zrtest::eventually([&] { return stripName() == "User 1" && enabledIn(deleteNow()); }))
        << stripName() << " " << deleteNow();
    const std::string file = presets + "/User 1.orvanepreset";
    ASSERT_TRUE(clickOn(stripDelete));
    ASSERT_TRUE(zrtest::eventually([&] { return textOf(deleteNow()) == "SURE?"; })) << deleteNow();
    ASSERT_TRUE(clickOn(stripDelete));
    ASSERT_TRUE(zrtest::eventually([&] { return !std::filesystem::exists(file); }));
    ASSERT_TRUE(saveAsProposed("User 1"));
    ASSERT_TRUE(std::filesystem::is_regular_file(file));

    zra::PluginInstance other;
    zra::PresetLibrary library;
    ASSERT_TRUE(openOtherLibrary(other, library,
                                 {{"author", "Author", zra::MetaKind::Text, true},
                                  {"comment", "Comment", zra::MetaKind::LongText, true}}));
    int saved = -1;
    for (size_t n = 0; n < library.index.presets.size(); ++n)
        if (library.index.presets[n].path == file) saved = int(n);
    ASSERT_GE(saved, 0);
    const zra::PresetRec& p = library.index.presets[size_t(saved)];
    EXPECT_FALSE(library.isFavorite(saved)) << readFile(presets + "/.library");
    EXPECT_TRUE(p.meta.tags.empty()) << readFile(presets + "/.library");
    EXPECT_FALSE(p.meta.fields.contains("author")) << readFile(presets + "/.library");
    EXPECT_FALSE(p.meta.fields.contains("comment")) << readFile(presets + "/.library");
}

// The loaded preset renamed in the browser the way a musician does it:
// saved from the strip, its row clicked, F2, a new name and Return. The
// file is renamed and the strip follows it, DELETE still on.
TEST_F(OrvaneAppStrip, RenamingTheLoadedPresetInTheBrowserKeepsItInTheStrip) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(saveAsProposed("User 1"));
    ASSERT_TRUE(openBrowser());
    // The strip's name comes first in the tree, the browser's row next.
    const std::string row = pick("by=text val=\"User 1\" nth=1");
    ASSERT_EQ(row.rfind("OK {\"type\":\"ZRTextArea\"", 0), 0u) << row;
    ASSERT_TRUE(clickOn(row));
    probe.pressKey("F2");
    ASSERT_TRUE(renameInPlace("User 1", "arctic")) << "F2 opens the row's editor";

    EXPECT_TRUE(zrtest::eventually([&] { return std::filesystem::is_regular_file(presets + "/arctic.orvanepreset"); }))
        << shoot("not-renamed");
    EXPECT_FALSE(std::filesystem::exists(presets + "/User 1.orvanepreset"));
    EXPECT_TRUE(zrtest::eventually([&] { return stripName() == "arctic"; }))
        << "the strip shows \"" << stripName() << "\"; " << shoot("rename-lost");
    EXPECT_TRUE(enabledIn(deleteNow())) << "DELETE stays on: " << deleteNow();
}

// Another program over the same preset folder (a second editor: this test
// with a library of its own) saves a preset and marks it favourite while
// the browser is open on the favourites: it shows there without a reopen,
// and a click loads it into the strip as a user preset.
TEST_F(OrvaneAppStrip, APresetAnotherProgramSavesShowsInTheOpenBrowserAndLoadsIntoTheStrip) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(clickOn(pick("by=text val=Favourites")));
    ASSERT_TRUE(zrtest::eventually([&] { return pick("by=text val=Visitor").rfind("OK {", 0) != 0; }));

    zra::PluginInstance other;
    zra::PresetLibrary library;
    ASSERT_TRUE(openOtherLibrary(other, library));
    int user = -1;
    for (size_t b = 0; b < library.index.banks.size(); ++b)
        if (library.index.banks[b].path == "User") user = int(b);
    std::string err;
    const int saved = library.saveInstance(user, -1, "Visitor", false, err);
    ASSERT_GE(saved, 0) << err;
    library.index.setField(saved, library.config.favoriteKey, "1");
    ASSERT_TRUE(library.writeMeta(&err)) << err;

    std::string row;
    EXPECT_TRUE(zrtest::eventually([&] {
        row = pick("by=text val=Visitor");
        return row.rfind("OK {\"type\":\"ZRTextArea\"", 0) == 0;
    })) << "the browser's favourites do not show it: " << row << "; " << shoot("no-visitor");
    ASSERT_TRUE(clickOn(row));
    EXPECT_TRUE(zrtest::eventually([&] { return stripName() == "Visitor"; })) << "the strip shows \"" << stripName()
                                                                             << "\"; " << shoot("not-loaded");
    EXPECT_TRUE(zrtest::eventually([&] { return enabledIn(deleteNow()); })) << "a user preset: " << deleteNow();
}

// Opened, the browser shows the loaded preset selected in its bank: both
// rows wear the selection's face, their neighbours the well's.
TEST_F(OrvaneAppStrip, TheBrowserDrawsTheSelectedBankAndPreset) {
    ASSERT_TRUE(start());
    const std::string loaded = stripName();
    ASSERT_FALSE(loaded.empty());
    ASSERT_TRUE(openBrowser());
    const zra::PluginDescriptor& d = zra::thisPlugin().descriptor();
    ASSERT_GE(d.numPresets, 2);
    ASSERT_EQ(loaded, d.presets[0].name) << "a first start loads the first program";
    struct Row {
        const char* what;
        std::string pick;
        uint32_t face;
    };
    const Row rows[] = {
        {"the loaded program's bank", pick("by=text val=Factory"), kSelected},
        {"a bank above it", pick("by=text val=Favourites"), kWell},
        {"the loaded program", pick("by=text val=\"" + loaded + "\" nth=1"), kSelected},
        {"the program after it", pick("by=text val=\"" + std::string(d.presets[1].name) + "\""), kWell},
    };
    const WindowProbe::Shot shot = probe.capture(name);
    bool drawn = true;
    for (const Row& r : rows) {
        ASSERT_EQ(r.pick.rfind("OK {\"type\":\"ZRTextArea\"", 0), 0u) << r.what << ": " << r.pick;
        // Right of the text, where only the row's face shows.
        const uint32_t pixel = pixelIn(shot, r.pick, 6);
        drawn = drawn && nearColour(pixel, r.face, 2);
        EXPECT_TRUE(nearColour(pixel, r.face, 2)) << r.what << ": " << std::hex << pixel << " for " << r.face;
    }
    if (!drawn) ADD_FAILURE() << shoot("selection");
}

// The save dialog opened over the browser and closed with Escape gives the
// keys back to the browser: the next Escape closes it.
TEST_F(OrvaneAppStrip, EscapeAfterTheSaveDialogClosesTheBrowser) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(clickOn(pick("by=text val=SAVE")));
    ASSERT_TRUE(zrtest::eventually([&] { return visible("PresetSaveDialog"); }));
    probe.pressKey("Escape");
    ASSERT_TRUE(zrtest::eventually([&] { return !visible("PresetSaveDialog"); })) << "Escape closes the dialog";
    EXPECT_TRUE(visible("PresetManager")) << "and only the dialog";
    probe.pressKey("Escape");
    EXPECT_TRUE(zrtest::eventually([&] { return !visible("PresetManager"); }))
        << "the second Escape closes the browser; the keys are at " << driver.send("QUERY_FOCUSED");
}

// The loaded preset moved into another bank in the browser by each of the
// musician's gestures, one after the other: CUT, a click on the bank and
// PASTE; Ctrl+X in the list, a click on the bank and Ctrl+V with no click
// in the list; a drag onto a bank, which shows the drop mark on that bank
// while held. After each the strip still shows the preset with DELETE on,
// and the browser shows it selected in its new bank.
TEST_F(OrvaneAppStrip, TheStripFollowsTheLoadedPresetMovedIntoAnotherBankByEveryGesture) {
    std::filesystem::create_directories(presets + "/Night");
    std::filesystem::create_directories(presets + "/Dawn");
    ASSERT_TRUE(start());
    ASSERT_TRUE(saveAsProposed("User 1"));
    ASSERT_TRUE(openBrowser());
    auto clickBank = [&](const char* bank) { return clickOn(bankRow(bank)); };
    struct Gesture {
        const char* how;
        const char* into;
        std::function<void()> run;
    };
    const Gesture gestures[] = {
        {"CUT, the bank, PASTE", "Night",
         [&] {
             ASSERT_TRUE(clickOn(pick("by=class val=pm-presetbtn nth=1"))); // CUT
             ASSERT_TRUE(clickBank("Night"));
             ASSERT_TRUE(clickOn(pick("by=class val=pm-presetbtn nth=2"))); // PASTE
         }},
        {"Ctrl+X, the bank, Ctrl+V", "Dawn",
         [&] {
             ASSERT_TRUE(clickOn(listRow("User 1")));
             probe.pressChord({"Control_L", "x"});
             ASSERT_TRUE(zrtest::eventually([&] { return status().rfind("1 cut", 0) == 0; })) << status();
             ASSERT_TRUE(clickBank("Dawn"));
             probe.pressChord({"Control_L", "v"});
         }},
        {"a drag onto the bank", "Night",
         [&] {
             const WindowProbe::Shot shot = probe.capture(name);
             int fromX = 0, fromY = 0, toX = 0, toY = 0;
             screenCentre(listRow("User 1"), shot, fromX, fromY);
             const std::string night = bankRow("Night");
             screenCentre(night, shot, toX, toY);
             probe.pressAndMove(fromX, fromY, toX, toY);
             const bool marked = zrtest::eventually([&] { return drawnAs(bankRow("Night"), kDrop); });
             const std::string frame = marked ? "" : shoot("no-drop-mark");
             probe.release();
             EXPECT_TRUE(marked) << "the bank under the drag shows the drop mark; " << frame;
         }},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.how);
        g.run();
        if (HasFatalFailure()) return;
        const std::string file = presets + "/" + g.into + "/User 1.orvanepreset";
        EXPECT_TRUE(zrtest::eventually([&] { return std::filesystem::is_regular_file(file); })) << shoot("not-moved");
        EXPECT_TRUE(zrtest::eventually([&] { return stripName() == "User 1"; }))
            << "the strip shows \"" << stripName() << "\"; " << shoot("move-lost");
        EXPECT_TRUE(enabledIn(deleteNow())) << "DELETE stays on: " << deleteNow();
        EXPECT_TRUE(zrtest::eventually([&] { return drawnAs(listRow("User 1"), kSelected); }))
            << "the preset is selected in its new bank; " << shoot("move-unselected");
        EXPECT_TRUE(drawnAs(bankRow(g.into), kSelected)) << "its new bank is selected";
    }
}

// A bank renamed in the browser with its preset selected there: the row
// stays selected under the new name, and the strip follows the file.
TEST_F(OrvaneAppStrip, ABankRenamedInTheBrowserKeepsItsPresetSelected) {
    putPreset("Night/Soft.orvanepreset", 1);
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(clickOn(bankRow("Night")));
    ASSERT_TRUE(zrtest::eventually([&] { return listRow("Soft").rfind("OK {", 0) == 0; })) << listRow("Soft");
    ASSERT_TRUE(clickOn(listRow("Soft")));
    ASSERT_TRUE(zrtest::eventually([&] { return stripName() == "Soft"; })) << "PREVIEW loads it: " << stripName();
    ASSERT_TRUE(drawnAs(listRow("Soft"), kSelected)) << shoot("not-selected");

    ASSERT_TRUE(clickOn(pick("by=class val=pm-bankbtn nth=2"))); // RENAME
    ASSERT_TRUE(renameInPlace("Night", "dusk")) << "RENAME opens the bank's editor";

    EXPECT_TRUE(zrtest::eventually([&] { return std::filesystem::is_regular_file(presets + "/dusk/Soft.orvanepreset"); }))
        << shoot("bank-not-renamed");
    EXPECT_TRUE(zrtest::eventually([&] { return stripName() == "Soft"; })) << stripName();
    EXPECT_TRUE(zrtest::eventually([&] { return drawnAs(listRow("Soft"), kSelected); }))
        << "the preset's row stays selected; " << shoot("rename-unselected");
    EXPECT_TRUE(drawnAs(bankRow("dusk"), kSelected)) << "the renamed bank is selected";
}

// A favourite marked while another program holds the preset folder's lock
// (this test, as a second editor writing) is refused after the wait and
// said so. When the program then quits with the lock still held, it says
// on standard error what was not saved; when the lock was given back, the
// favourite is on disk by the time it has ended.
TEST_F(OrvaneAppStrip, AFavouriteALockRefusedIsSavedOrSaidByTheProgramsEnd) {
    putPreset("Pads/Warm.orvanepreset", 1);
    const std::string meta = presets + "/.library";
    const std::string unsaved = "not saved: the preset metadata (tags, favourites, fields) in " + meta +
                                ": another program keeps the preset folder locked";
    for (const bool keptLocked : {true, false}) {
        SCOPED_TRACE(keptLocked ? "the lock held to the end" : "the lock given back before the end");
        std::filesystem::remove(meta);
        const int lock = ::open((presets + "/.library.lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0200);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        ASSERT_TRUE(start());
        ASSERT_TRUE(openBrowser());
        ASSERT_TRUE(clickOn(bankRow("Pads")));
        ASSERT_TRUE(zrtest::eventually([&] { return listRow("Warm").rfind("OK {", 0) == 0; })) << listRow("Warm");
        ASSERT_TRUE(clickOn(listRow("Warm")));
        ASSERT_TRUE(clickOn(pick("by=text val=\"\u2605 FAV\"")));
        EXPECT_TRUE(zrtest::eventually([&] {
            return status() == "1 marked favourite, but it could not be saved: another program keeps the preset folder locked";
        })) << status() << "; " << shoot("favourite-refused");
        if (!keptLocked) ::close(lock);
        EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        const std::string log = session.app->log();
        const std::string written = readFile(meta);
        if (keptLocked) {
            ::close(lock);
            EXPECT_NE(log.find(unsaved), std::string::npos) << log;
            EXPECT_EQ(written.find("favorite=1"), std::string::npos) << written;
        } else {
            EXPECT_EQ(log.find("not saved"), std::string::npos) << log;
            EXPECT_NE(written.find("[Pads/Warm.orvanepreset]\nfavorite=1\n"), std::string::npos) << written;
        }
    }
}

// Armed and left alone, the strip's DELETE reads "DELETE" again once its
// five seconds are out, though nothing else happens in the window.
TEST_F(OrvaneAppStrip, AnArmedDeleteLeftAloneGetsItsCaptionBack) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(saveAsProposed("User 1"));
    ASSERT_TRUE(zrtest::eventually([&] { return enabledIn(deleteNow()); })) << deleteNow();
    ASSERT_TRUE(clickOn(stripDelete));
    ASSERT_TRUE(zrtest::eventually([&] { return textOf(deleteNow()) == "SURE?"; })) << deleteNow();
    EXPECT_TRUE(zrtest::eventually([&] { return textOf(deleteNow()) == "DELETE"; })) << deleteNow();
    EXPECT_TRUE(std::filesystem::is_regular_file(presets + "/User 1.orvanepreset"));
    EXPECT_EQ(stripName(), "User 1");
}

// DELETE confirmed on a preset folder that has become read-only: the file
// stays, the strip stays on it, and says why.
TEST_F(OrvaneAppStrip, ADeleteTheDiskRefusesKeepsThePresetAndSaysWhy) {
    std::filesystem::create_directories(presets);
    TmpfsOver folder(presets);
    if (!folder.isMounted()) GTEST_SKIP() << "no tmpfs could be mounted";
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(start());
    ASSERT_TRUE(saveAsProposed("User 1"));
    ASSERT_TRUE(zrtest::eventually([&] { return enabledIn(deleteNow()); })) << deleteNow();
    ASSERT_TRUE(folder.makeReadOnly());
    ASSERT_TRUE(clickOn(stripDelete));
    ASSERT_TRUE(zrtest::eventually([&] { return textOf(deleteNow()) == "SURE?"; })) << deleteNow();
    ASSERT_TRUE(clickOn(stripDelete));

    EXPECT_TRUE(zrtest::eventually([&] { return meterText() == "User 1.orvanepreset: not deleted, Read-only file system"; }))
        << "the strip reads \"" << meterText() << "\"; " << shoot("delete-refused");
    EXPECT_TRUE(std::filesystem::is_regular_file(presets + "/User 1.orvanepreset"));
    EXPECT_EQ(stripName(), "User 1");
    EXPECT_TRUE(enabledIn(deleteNow())) << deleteNow();
    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
}

// A bank holding every kind of thing that is no loadable preset between
// two presets: PREVIOUS and NEXT go from one to the other in one click,
// the strip names the files it stepped over with the reason, and the log
// holds each.
TEST_F(OrvaneAppStrip, PreviousAndNextStepOverEveryKindOfUnloadableFile) {
    putPreset("Night/A.orvanepreset", 1);
    putPreset("Night/C.orvanepreset", 2);
    const std::string night = presets + "/Night/";
    std::ofstream(night + "B1.orvanepreset", std::ios::binary);
    std::ofstream(night + "B2.orvanepreset", std::ios::binary) << readFile(night + "A.orvanepreset").substr(0, 40);
    std::ofstream(night + "B3.orvanepreset", std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(300, 'x');
    std::ofstream(night + "B4.orvanepreset", std::ios::binary) << readFile(night + "A.orvanepreset");
    std::filesystem::resize_file(night + "B4.orvanepreset", 100u << 20);
    std::filesystem::create_directories(night + "B5.orvanepreset");
    std::filesystem::create_symlink(night + "nowhere", night + "B6.orvanepreset");
    ASSERT_EQ(mkfifo((night + "B7.orvanepreset").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", night + "B8.orvanepreset");
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(start());
    const zra::PluginDescriptor& d = zra::thisPlugin().descriptor();
    ASSERT_EQ(stripName(), d.presets[0].name);

    int x = 0, y = 0;
    auto step = [&](const char* cap) {
        screenCentre(pick(std::string("by=type val=GlyphCap nth=") + cap), probe.capture(name), x, y);
        probe.click(x, y);
    };
    struct Step {
        const char* cap; // nth GlyphCap: 1 PREVIOUS, 2 NEXT
        const char* shown;
    };
    const Step steps[] = {{"1", "C"}, {"1", "A"}, {"2", "C"}};
    for (const Step& st : steps) {
        step(st.cap);
        EXPECT_TRUE(zrtest::eventually([&] { return stripName() == st.shown; }))
            << "the strip shows \"" << stripName() << "\" for " << st.shown << "; " << shoot("stuck");
    }
    EXPECT_EQ(meterText().rfind("B4.orvanepreset: skipped, larger than", 0), 0u)
        << "the strip reads \"" << meterText() << "\"";

    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    const std::string log = session.app->log();
    for (const char* told : {"B1.orvanepreset: skipped, empty", "B2.orvanepreset: skipped, not a preset",
                             "B3.orvanepreset: skipped, not a preset", "B4.orvanepreset: skipped, larger than"})
        EXPECT_NE(log.find(night + told), std::string::npos) << told << " in\n" << log;
    for (const char* unlisted : {"B5", "B6", "B7", "B8"})
        EXPECT_EQ(log.find(night + unlisted), std::string::npos) << unlisted << " is no preset:\n" << log;
}

// Files the program found but could not use are named in the strip with
// their reason, one after the other, each until a click on it; then the
// load readout is back. The log holds their paths, and the refused
// metadata file is not written over.
TEST_F(OrvaneAppStrip, RefusedFilesAreNamedInTheStripWithTheirReasonUntilAClick) {
    const std::string state(zra::statePath(folderName.c_str()).view());
    std::filesystem::create_directories(state);
    const std::string library = presets + "/.library";
    std::filesystem::create_directories(presets);
    std::ofstream(library, std::ios::binary) << "garbage\n";
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(start());

    const char* const notices[] = {"state.zra: a folder is in its place",
                                   ".library: not preset metadata this version reads"};
    for (const char* notice : notices) {
        SCOPED_TRACE(notice);
        // Whole, not cut to the first characters.
        EXPECT_TRUE(zrtest::eventually([&] { return meterText() == notice; }))
            << "the strip reads \"" << meterText() << "\"; " << shoot("notice");
        ASSERT_TRUE(clickOn(pick("by=type val=CpuMeter")));
    }
    EXPECT_TRUE(zrtest::eventually([&] { return meterText().rfind("CPU ", 0) == 0; }))
        << "the load readout is back: \"" << meterText() << "\"";

    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    const std::string log = session.app->log();
    EXPECT_NE(log.find(state + ": a folder is in its place"), std::string::npos) << log;
    EXPECT_NE(log.find(library + ": not preset metadata this version reads"), std::string::npos) << log;
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(presets))
        kept = kept || (entry.path().filename().string().rfind(".library", 0) == 0 &&
                        readFile(entry.path().string()) == "garbage\n");
    EXPECT_TRUE(kept) << "the refused file's bytes are kept";
}

// Files far larger than any the program reads whole (sparse: nothing is
// stored), met at the start and put in the preset folder by another program
// while it runs: named in the strip with the reason, never read (a read
// would exhaust memory or stall the program for seconds), and the program
// goes on; the state file is set aside whole.
TEST_F(OrvaneAppStrip, FilesTooLargeToReadAreNamedAndTheProgramGoesOn) {
    auto sparse = [](const std::string& path, uint64_t size) {
        std::ofstream(path, std::ios::binary).flush();
        std::filesystem::resize_file(path, size);
    };
    const uint64_t tebibyte = uint64_t(1) << 40, twoGibibytes = uint64_t(2) << 30;
    const std::string state(zra::statePath(folderName.c_str()).view());
    std::filesystem::create_directories(presets);
    sparse(presets + "/.library", tebibyte);
    sparse(state, twoGibibytes);
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(start());
    const std::string larger = "larger than " + std::to_string(zra::kMaxStateBytes) + " bytes (";
    const std::string notices[] = {
        "state.zra: " + larger + std::to_string(twoGibibytes) + "), set aside as state.zra.bad",
        ".library: " + larger + std::to_string(tebibyte) + ")",
    };
    for (const std::string& notice : notices) {
        SCOPED_TRACE(notice);
        EXPECT_TRUE(zrtest::eventually([&] { return meterText() == notice; }))
            << "the strip reads \"" << meterText() << "\"; " << shoot("too-large");
        ASSERT_TRUE(clickOn(pick("by=type val=CpuMeter")));
    }

    // Another program's save puts a new one in place: the folder's watch
    // meets it.
    sparse(presets + "/.incoming", twoGibibytes);
    std::filesystem::rename(presets + "/.incoming", presets + "/.library");
    const std::string later = ".library: " + larger + std::to_string(twoGibibytes) + ")";
    EXPECT_TRUE(zrtest::eventually([&] { return meterText() == later; }))
        << "the strip reads \"" << meterText() << "\"; " << shoot("too-large-later");
    EXPECT_TRUE(session.app->isRunning());

    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    const std::string log = session.app->log();
    EXPECT_NE(log.find(presets + "/.library: " + larger + std::to_string(tebibyte) + ")"), std::string::npos) << log;
    EXPECT_NE(log.find(presets + "/.library: " + larger + std::to_string(twoGibibytes) + ")"), std::string::npos)
        << log;
    EXPECT_EQ(std::filesystem::file_size(state + ".bad"), twoGibibytes);
}

// The preset folder shared with another user as a group (2775, no sticky
// bit), the program run as the musician. While it runs, the other user
// swaps the bank the musician last saved into for a link to a folder of
// the musician's own: SAVE and Return in the strip write nothing anywhere,
// and the save dialog says why.
TEST_F(OrvaneAppStrip, ASaveIntoABankAnotherUserSwappedForALinkWritesNothingAndSaysWhy) {
    using zr::test::kMusician;
    using zr::test::kSharedGroup;
    namespace fs = std::filesystem;
    if (!zr::test::canBecomeOtherUsers()) GTEST_SKIP() << "needs root, for two users";
    const std::string home = session.home.path();
    putPreset("Night/Soft.orvanepreset", 1);
    // The bank of the musician's last save, which the dialog proposes.
    std::ofstream(presets + "/.savedialog") << "tree=0\nbank=Night\n";
    for (const char* own : {"/config", "/runtime", "/cache"}) fs::create_directories(home + own);
    // The program's folders are the musician's; the preset folder and what
    // it holds the group's.
    for (fs::path at = fs::path(presets).parent_path(); at.string().size() >= home.size(); at = at.parent_path())
        ASSERT_EQ(::chown(at.c_str(), kMusician, kMusician) | ::chmod(at.c_str(), 0755), 0) << at;
    for (const char* own : {"/config", "/runtime", "/cache"})
        ASSERT_EQ(::chown((home + own).c_str(), kMusician, kMusician) | ::chmod((home + own).c_str(), 0700), 0);
    auto share = [](const fs::path& at) {
        return ::chown(at.c_str(), 0, kSharedGroup) | ::chmod(at.c_str(), fs::is_directory(at) ? 02775 : 0664);
    };
    ASSERT_EQ(share(presets), 0);
    for (const auto& entry : fs::recursive_directory_iterator(presets)) ASSERT_EQ(share(entry.path()), 0);
    const std::string mine = home + "/notes";
    ASSERT_TRUE(zr::test::SharedFolders::makeFolder(mine, 0700, kMusician, kMusician));
    ASSERT_TRUE(zr::test::SharedFolders::putFile(mine + "/todo.txt", "the musician's own notes\n", 0600, kMusician,
                                                 kMusician));
    driver.owner = kMusician;
    ASSERT_TRUE(start({"HOME=" + home, "XDG_RUNTIME_DIR=" + home + "/runtime", "XDG_CACHE_HOME=" + home + "/cache"},
                      {"setpriv", "--reuid=" + std::to_string(kMusician), "--regid=" + std::to_string(kSharedGroup),
                       "--clear-groups"}));
    const std::string loaded = stripName();

    const std::string night = presets + "/Night";
    const std::string swapped = zr::test::runAsUser(zr::test::kOtherUser, kSharedGroup, [&] {
        const bool done = ::rename(night.c_str(), (presets + "/.aside").c_str()) == 0 &&
                          ::symlink(mine.c_str(), night.c_str()) == 0;
        return std::string(done ? "swapped" : std::strerror(errno));
    });
    ASSERT_EQ(swapped, "swapped");
    const auto homeBefore = zr::test::SharedFolders::treeOf(mine);
    const auto presetsBefore = zr::test::SharedFolders::treeOf(presets);

    ASSERT_TRUE(clickOn(pick("by=text val=SAVE")));
    std::string focused;
    ASSERT_TRUE(zrtest::eventually([&] {
        focused = driver.send("QUERY_FOCUSED");
        return visible("PresetSaveDialog") && focused.rfind("OK type=PmField ", 0) == 0;
    })) << "the save dialog does not take the keys: " << focused;
    probe.pressKey("Return");
    // The dialog's own status line (the browser's comes first in the tree):
    // the reason, then as much of the bank's path as fits.
    const std::string said = "not saved: it passes through another user's link - ";
    std::string shown;
    EXPECT_TRUE(zrtest::eventually([&] {
        shown.clear();
        for (int nth = 0; nth < 3; ++nth) {
            const std::string status = pick("by=class val=pm-status nth=" + std::to_string(nth));
            if (status.find("\"visible\":true") != std::string::npos && textOf(status).rfind(said, 0) == 0) return true;
            shown += status + "\n";
        }
        return false;
    })) << "the dialog does not say why: " << shown << shoot("swapped-bank");
    EXPECT_EQ(zr::test::SharedFolders::treeOf(mine), homeBefore) << "the musician's own folder changed";
    EXPECT_EQ(zr::test::SharedFolders::treeOf(presets), presetsBefore) << "the preset folder changed";
    EXPECT_EQ(stripName(), loaded);
}

// Where a picked widget's text has ink: the columns of its rectangle in
// which some pixel stands out from the widget's face (its commonest colour:
// a row's text may stand at either end), as [first, last] stretches of ink
// between gaps.
struct InkStretch {
    int first, last;
};
std::vector<InkStretch> inkIn(const WindowProbe::Shot& shot, const std::string& picked) {
    const int left = number(picked, "\"x\":"), top = number(picked, "\"y\":");
    const int w = number(picked, "\"w\":"), h = number(picked, "\"h\":");
    std::map<uint32_t, int> colours;
    for (int y = top + 1; y < top + h - 1; ++y)
        for (int x = left; x < left + w; ++x)
            ++colours[shot.at(x, y)];
    uint32_t face = 0;
    int most = 0;
    for (const auto& [colour, count] : colours)
        if (count > most) face = colour, most = count;
    std::vector<InkStretch> out;
    for (int x = left; x < left + w - 6; ++x) {
        bool ink = false;
        for (int y = top + 1; y < top + h - 1 && !ink; ++y)
            ink = !nearColour(shot.at(x, y), face, 40);
        if (!ink) continue;
        if (!out.empty() && out.back().last == x - 1)
            out.back().last = x;
        else
            out.push_back({x, x});
    }
    return out;
}

// The ink left and right of its widest gap (between words).
void splitAtWidestGap(const std::vector<InkStretch>& ink, int& leftWidth, int& rightWidth) {
    leftWidth = rightWidth = 0;
    if (ink.size() < 2) return;
    size_t gap = 1;
    for (size_t i = 1; i < ink.size(); ++i)
        if (ink[i].first - ink[i - 1].last > ink[gap].first - ink[gap - 1].last) gap = i;
    leftWidth = ink[gap - 1].last - ink.front().first + 1;
    rightWidth = ink.back().last - ink[gap].first + 1;
}

// Names in a right-to-left script, emoji sequences and a decomposed name,
// as the browser's list and the strip draw them: the Hebrew words in
// display order (the first, short word on the right), each emoji sequence
// one picture, a combining acute on its letter.
TEST_F(OrvaneAppStrip, NamesInOtherScriptsAreDrawnShapedInDisplayOrder) {
    const std::string hebrew = "\xD7\x91\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7"; // בס עמוק
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                               "\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    const std::string composed = "Caf\xC3\xA9", decomposed = "Cafe\xCC\x81";
    for (const std::string* n : {&hebrew, &family, &thumb, &composed, &decomposed})
        putPreset("User/" + *n + ".orvanepreset", 1);
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(clickOn(bankRow("User")));
    int wide = 0, narrow = 0;
    std::string row;
    EXPECT_TRUE(zrtest::eventually([&] {
        row = listRow(hebrew);
        splitAtWidestGap(inkIn(probe.capture(name), row), wide, narrow);
        return wide > narrow && narrow > 0;
    })) << "the list's Hebrew row reads " << wide << " then " << narrow << " px from the left; " << shoot("hebrew-row");
    // One picture each: less than half as wide again as the row is high
    // (four people side by side, or a thumb and a brown square, are two to
    // four times that).
    for (const std::string* n : {&family, &thumb}) {
        int extent = 0, height = 0;
        EXPECT_TRUE(zrtest::eventually([&] {
            row = listRow(*n);
            const std::vector<InkStretch> ink = inkIn(probe.capture(name), row);
            height = number(row, "\"h\":");
            extent = ink.empty() ? 0 : ink.back().last - ink.front().first + 1;
            return extent > height / 3 && 2 * extent < 3 * height;
        })) << testing::PrintToString(*n) << ": ink " << extent << " px wide in a " << height << " px row; "
            << shoot("emoji-row");
    }
    // The decomposed name's acute sits on its e: as wide as the composed twin.
    int composedWidth = 0, decomposedWidth = 0;
    EXPECT_TRUE(zrtest::eventually([&] {
        const WindowProbe::Shot shot = probe.capture(name);
        const std::vector<InkStretch> a = inkIn(shot, listRow(composed)), b = inkIn(shot, listRow(decomposed));
        composedWidth = a.empty() ? 0 : a.back().last - a.front().first + 1;
        decomposedWidth = b.empty() ? 0 : b.back().last - b.front().first + 1;
        return composedWidth > 0 && std::abs(composedWidth - decomposedWidth) <= 1;
    })) << "Caf\xC3\xA9 " << composedWidth << " px, decomposed " << decomposedWidth << " px; " << shoot("nfd-row");
    ASSERT_TRUE(clickOn(listRow(hebrew)));
    ASSERT_TRUE(zrtest::eventually([&] { return stripName() == hebrew; })) << stripName();
    EXPECT_TRUE(zrtest::eventually([&] {
        splitAtWidestGap(inkIn(probe.capture(name), pick("by=type val=PresetField")), wide, narrow);
        return wide > narrow && narrow > 0;
    })) << "the strip's name reads " << wide << " then " << narrow << " px from the left; " << shoot("hebrew-strip");
}

}  // namespace
}  // namespace orvane::e2e
