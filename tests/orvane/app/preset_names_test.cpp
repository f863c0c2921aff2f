#include "app_session.h"
#include "driver_session.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// Preset names in orvane-app as a user meets them when some were typed here
// (NFC, as keyboards give them) and some came from a Mac's disk (NFD), in
// capitals or not: the browser's search finds them either way, lists them in
// the order they read, the save dialog asks before it replaces one under
// its other form, and a tag is one tag in either form. No file is renamed.
// Typed through the automation driver, read back from the widget tree.

namespace orvane::e2e {
namespace {

const std::string kCafeNfc = "Caf\xC3\xA9";
const std::string kCafeNfd = "Cafe\xCC\x81";
const std::string kPadNfc = "\xE3\x83\x91\xE3\x83\x83\xE3\x83\x89";                         // パッド
const std::string kPadNfd = "\xE3\x83\x8F\xE3\x82\x9A\xE3\x83\x83\xE3\x83\x88\xE3\x82\x99"; // the same in NFD
const std::string kWarmNfc = "\xEB\x94\xB0\xEB\x9C\xBB\xED\x95\x9C";                        // 따뜻한
const std::string kWarmNfd =
    "\xE1\x84\x84\xE1\x85\xA1\xE1\x84\x84\xE1\x85\xB3\xE1\x86\xBA\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";

class OrvaneAppPresetNames : public ::testing::Test {
protected:
    OrvaneAppPresetNames()
        : session(::testing::UnitTest::GetInstance()->current_test_info()->name()), driver(session) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        useHomeFolders(session.home.path());
        zra::PluginInstance probeInstance;
        ASSERT_TRUE(probeInstance.init(zra::thisPlugin()));
        presets = std::string(zra::pluginPresetDir(zra::dataFolderName(*probeInstance.descriptor)).view());
    }
    void TearDown() override {
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }

    void put(const std::string& rel, const std::string& bytes = "x") {
        const std::filesystem::path path = presets + "/" + rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Every entry under the preset folder, by its bytes, but for the files
    // the program keeps beside the presets.
    std::vector<std::string> onDisk() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(presets)) {
            const std::string rel = e.path().string().substr(presets.size() + 1);
            if (rel.front() != '.') out.push_back(rel);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(presets + "/" + rel, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    testing::AssertionResult start() {
        if (!session.startApp() || !probe.waitForTitle(name, name))
            return testing::AssertionFailure() << "the program or its window did not start";
        if (!waitForSettledLayout(driver, probe, name))
            return testing::AssertionFailure() << "no settled layout: " << session.app->log();
        return testing::AssertionSuccess();
    }
    std::string pick(const std::string& args) { return driver.send("PICK " + args); }
    bool shown(const std::string& args) { return pick(args).find("\"visible\":true") != std::string::npos; }
    testing::AssertionResult clickOn(const std::string& picked) { return clickOnPicked(probe, name, picked); }
    // A click on the field that `find` picks, which then has the keys.
    testing::AssertionResult focusOn(const std::function<std::string()>& find) {
        if (auto clicked = clickOn(find()); !clicked) return clicked;
        std::string field;
        if (!zrtest::eventually(
                [&] { return (field = find()).find("\"state\":[\"focus\"") != std::string::npos; }))
            return testing::AssertionFailure() << "the field does not take the keys: " << field;
        return testing::AssertionSuccess();
    }
    // The save dialog's `nth` text field (the browser keeps fields too).
    std::string dialogField(size_t nth) {
        const std::string dialog = pick("by=class val=pm-dialog");
        for (const std::string& field : pickAll("by=class val=pm-field"))
            if (shownWithin(field, dialog) && nth-- == 0) return field;
        return "ERROR no such field";
    }
    // The browser, searching all banks, its search field with the keys.
    testing::AssertionResult openBrowser() {
        if (auto clicked = clickOn(pick("by=type val=GlyphCap")); !clicked) return clicked;
        if (!zrtest::eventually([&] { return shown("by=type val=PresetManager"); }))
            return testing::AssertionFailure() << "the browser did not open";
        // The search runs over the bank chosen in the tree: all of them.
        if (auto clicked = clickOn(pick("by=text val=\"All Presets\"")); !clicked) return clicked;
        if (!zrtest::eventually([&] {
                const std::string summary = status("pm-status");
                return summary.find(':') == std::string::npos && summary.ends_with(" presets");
            }))
            return testing::AssertionFailure()
                   << "the tree's All Presets was not taken: " << status("pm-status");
        return focusOn([&] { return pick("by=class val=pm-search"); });
    }
    // Every widget a PICK of `args` finds, in tree order (at most `most`).
    std::vector<std::string> pickAll(const std::string& args, int most = 100) {
        std::vector<std::string> found;
        for (int nth = 0; nth < most; ++nth) {
            std::string one = pick(args + " nth=" + std::to_string(nth));
            if (one.rfind("OK {", 0) != 0) break;
            found.push_back(std::move(one));
        }
        return found;
    }
    // Whether the picked widget is shown with its top left corner inside
    // the picked `box` (the browser keeps hidden widgets of its own).
    static bool shownWithin(const std::string& picked, const std::string& box) {
        const int x = number(picked, "\"x\":"), y = number(picked, "\"y\":");
        const int left = number(box, "\"x\":"), top = number(box, "\"y\":");
        return picked.find("\"visible\":true") != std::string::npos && x >= left && y >= top &&
               x < left + number(box, "\"w\":") && y < top + number(box, "\"h\":");
    }
    // Those of `names` that a row of the preset list shows (with the bank
    // that a search adds after three spaces), top to bottom.
    std::vector<std::string> rowsShowing(const std::vector<std::string>& names) {
        const std::string list = pick("by=class val=pm-list");
        std::vector<std::pair<int, std::string>> rows;
        for (const std::string& name : names)
            for (const std::string& row : pickAll("by=text val=\"" + name + "\"", 8))
                if (row.rfind("OK {\"type\":\"ZRTextArea\"", 0) == 0 && shownWithin(row, list) &&
                    textOf(row).rfind(name + "   ", 0) == 0)
                    rows.emplace_back(number(row, "\"y\":"), name);
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> shown;
        for (auto& [y, name] : rows)
            shown.push_back(std::move(name));
        return shown;
    }
    // Esc empties the search, then the text is typed as characters; the
    // list must come to show `rows` in that order, and no others.
    testing::AssertionResult search(const std::string& text, const std::vector<std::string>& rows) {
        // (Esc in an empty search closes the browser.)
        if (!textOf(pick("by=class val=pm-search")).empty()) probe.pressKey("Escape");
        if (!zrtest::eventually([&] { return textOf(pick("by=class val=pm-search")).empty(); }))
            return testing::AssertionFailure() << "the search was not emptied";
        driver.send("TYPE " + text);
        const std::string count = std::to_string(rows.size()) + (rows.size() == 1 ? " preset" : " presets");
        std::vector<std::string> seen;
        if (zrtest::eventually([&] {
                seen = rowsShowing(rows);
                return seen == rows && status("pm-status") == count;
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << testing::PrintToString(text) << " lists " << testing::PrintToString(seen) << ", \""
               << status("pm-status") << "\"";
    }
    std::string status(const char* cssClass) { return textOf(pick(std::string("by=class val=") + cssClass)); }
    // The whole text of the first widget whose text holds `part`.
    std::string textIn(const std::string& part) { return textOf(pick("by=text val=\"" + part + "\"")); }
    // How many of the save dialog's tag toggles read exactly `text`.
    size_t togglesReading(const std::string& text) {
        const std::string dialog = pick("by=class val=pm-dialog");
        const std::vector<std::string> chips = pickAll("by=class val=pm-chip");
        return size_t(std::count_if(chips.begin(), chips.end(), [&](const std::string& c) {
            return textOf(c) == text && shownWithin(c, dialog);
        }));
    }

    // The value of the save dialog's tag toggle that reads `text`; -1 for none.
    int toggleValue(const std::string& text) {
        const std::string dialog = pick("by=class val=pm-dialog");
        for (const std::string& chip : pickAll("by=class val=pm-chip"))
            if (textOf(chip) == text && shownWithin(chip, dialog)) return number(chip, "\"value\":");
        return -1;
    }
    // Opens the save dialog, types the name over the proposed one and
    // presses Enter: the answer is REPLACE?.
    testing::AssertionResult saveAs(const std::string& typed) {
        if (auto clicked = clickOn(pick("by=text val=SAVE")); !clicked) return clicked;
        if (!zrtest::eventually([&] { return shown("by=type val=PresetSaveDialog"); }))
            return testing::AssertionFailure() << "the save dialog did not open";
        if (auto focused = focusOn([&] { return dialogField(0); }); !focused) return focused;
        driver.send("KEY_PRESS a ctrl");
        driver.send("TYPE " + typed);
        probe.pressKey("Return");
        if (!zrtest::eventually([&] { return !textIn("REPLACE?").empty(); }))
            return testing::AssertionFailure() << "SAVE did not ask: " << textIn(" ");
        return testing::AssertionSuccess();
    }
    // The second SAVE, which replaces: the question lasts a few seconds,
    // longer than reading the dialog may take on a loaded machine, so the
    // name is typed again (which drops the question), asked afresh and
    // answered at once.
    testing::AssertionResult replaceAs(const std::string& typed) {
        if (auto focused = focusOn([&] { return dialogField(0); }); !focused) return focused;
        driver.send("KEY_PRESS a ctrl");
        driver.send("TYPE " + typed);
        if (!zrtest::eventually([&] { return textIn("REPLACE?").empty(); }))
            return testing::AssertionFailure() << "typing did not drop the question";
        probe.pressKey("Return");
        probe.pressKey("Return");
        if (!zrtest::eventually([&] { return !shown("by=type val=PresetSaveDialog"); }))
            return testing::AssertionFailure() << "the dialog stayed: " << textIn(" ");
        return testing::AssertionSuccess();
    }

    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    std::string presets;
};

TEST_F(OrvaneAppPresetNames, TheBrowsersSearchFindsANameInEitherNormalFormAndAnyCase) {
    for (const std::string& rel :
         {"Pads/" + kCafeNfc + " Pad.orvanepreset", "Mac/" + kCafeNfd + " Pad.orvanepreset",
          "Pads/" + kPadNfc + ".orvanepreset", "Mac/" + kPadNfd + ".orvanepreset",
          "Pads/" + kWarmNfc + " Pad.orvanepreset", "Mac/" + kWarmNfd + " Pad.orvanepreset",
          std::string("Pads/\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1.orvanepreset"),   // Αλφα
          std::string("Mac/\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91 2.orvanepreset")}) // ΑΛΦΑ 2
        put(rel);
    const std::vector<std::string> before = onDisk();
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    struct Case {
        std::string query;
        std::vector<std::string> rows; // the bank Mac comes before Pads
    };
    const std::vector<std::string> cafe = {kCafeNfd + " Pad", kCafeNfc + " Pad"};
    const std::vector<std::string> pad = {kPadNfd, kPadNfc};
    const std::vector<std::string> warm = {kWarmNfd + " Pad", kWarmNfc + " Pad"};
    const std::vector<std::string> alpha = {"\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91 2",
                                            "\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1"};
    const Case cases[] = {
        {kPadNfc, pad},        {kPadNfd, pad},
        {kCafeNfc, cafe},      {kCafeNfd, cafe},
        {"CAF\xC3\x89", cafe}, {kWarmNfc, warm},
        {kWarmNfd, warm},      {"\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", alpha}, // αλφα
    };
    for (const Case& c : cases)
        EXPECT_TRUE(search(c.query, c.rows));
    EXPECT_EQ(status("pm-status"), "2 presets");
    EXPECT_EQ(onDisk(), before) << "nothing was renamed";
}

TEST_F(OrvaneAppPresetNames, TheBrowserListsNamesBeyondAsciiAmongTheLatinOnes) {
    for (const char* stem :
         {"Zebra Zq", "\xC4\xB0nce Zq", "ince Zq", "\303\211cho Zq", "Alpha Zq", "bass Zq 10", "Bass Zq 9"})
        put(std::string("Sorted/") + stem + ".orvanepreset");
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    EXPECT_TRUE(search("zq", {"Alpha Zq", "Bass Zq 9", "bass Zq 10", "\303\211cho Zq", "ince Zq",
                              "\xC4\xB0nce Zq", "Zebra Zq"}));
}

// The user bank holds "Café Pad" as a Mac wrote it; the name typed here is
// the NFC one. SAVE asks first; the second SAVE writes the sound into the
// NFD file, which keeps its name, and no twin appears beside it. A tag typed
// in the other form is the tag the library has.
TEST_F(OrvaneAppPresetNames, SavingTheOtherFormOfANameAsksReplaceAndKeepsTheFilesName) {
    const std::string file = kCafeNfd + " Pad.orvanepreset";
    put(file, "old sound");
    put(".library", "# preset metadata: tags and fields, by the preset's path under the preset folder\n"
                    "tags=Bass,Brass,Keys,Lead,Organ,Pad,Strings,Winds,FX," +
                        kCafeNfc + "\n");
    const std::vector<std::string> before = onDisk();
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn(pick("by=text val=SAVE")));
    ASSERT_TRUE(zrtest::eventually([&] { return shown("by=type val=PresetSaveDialog"); }));
    ASSERT_EQ(togglesReading(kCafeNfc), 1u);

    ASSERT_TRUE(focusOn([&] { return dialogField(1); })); // the tag field
    driver.send("TYPE CAFE\xCC\x81");
    probe.pressKey("Return");
    EXPECT_TRUE(zrtest::eventually([&] { return !textIn("tag " + kCafeNfc + " made").empty(); }))
        << "the tag typed in NFD is the one there";
    EXPECT_EQ(togglesReading(kCafeNfc), 1u) << "no second chip";

    ASSERT_TRUE(focusOn([&] { return dialogField(0); })); // the name field
    driver.send("KEY_PRESS a ctrl");
    driver.send("TYPE " + kCafeNfc + " Pad");
    probe.pressKey("Return");
    EXPECT_TRUE(zrtest::eventually([&] { return !textIn("REPLACE?").empty(); })) << "SAVE asks first";
    const std::string asked = pick("by=text val=already");
    // It names the file it replaces as the file spells it.
    EXPECT_NE(
        asked.find("\"text\":\"\\\"" + kCafeNfd + " Pad\\\" is in User already: SAVE again to replace it\""),
        std::string::npos)
        << asked;
    EXPECT_EQ(read(file), "old sound") << "nothing is written before the answer";

    probe.pressKey("Return");
    EXPECT_TRUE(zrtest::eventually([&] { return !shown("by=type val=PresetSaveDialog"); }));
    EXPECT_TRUE(zrtest::eventually([&] { return read(file) != "old sound"; })) << "the second SAVE replaces";
    EXPECT_EQ(onDisk(), before) << "the NFD file keeps its name, no NFC twin appears";
    EXPECT_TRUE(zrtest::eventually([&] {
        return textOf(pick("by=type val=PresetField")) == kCafeNfd + " Pad";
    })) << textOf(pick("by=type val=PresetField"));

    // After a restart the user finds it all as they left it: the preset
    // loaded under its file's name, one tag, no twin on disk.
    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    ASSERT_TRUE(start());
    EXPECT_TRUE(zrtest::eventually([&] {
        return textOf(pick("by=type val=PresetField")) == kCafeNfd + " Pad";
    })) << textOf(pick("by=type val=PresetField"));
    ASSERT_TRUE(clickOn(pick("by=text val=SAVE")));
    ASSERT_TRUE(zrtest::eventually([&] { return shown("by=type val=PresetSaveDialog"); }));
    EXPECT_EQ(togglesReading(kCafeNfc) + togglesReading(kCafeNfd), 1u) << "one tag, in either form";
    EXPECT_EQ(onDisk(), before);
    EXPECT_NE(read(file), "old sound");
}

// A save over, as a new user makes one: the dialog shows the replaced
// preset's tags, comment and author, says so, and the second SAVE keeps
// them; the question names the file as it is spelled, and that file takes
// the sound.
TEST_F(OrvaneAppPresetNames, ASaveOverShowsAndKeepsThePresetsTagsAndFieldsAndNamesItsFile) {
    put("gamma.orvanepreset", "old gamma");
    put("deep bass.orvanepreset", "old bass");
    put(".library", "# preset metadata: tags and fields, by the preset's path under the preset folder\n"
                    "tags=Bass,Brass,Keys,Lead,Organ,Pad,Strings,Winds,FX\n"
                    "[gamma.orvanepreset]\ntags=Keys\nauthor=me\ncomment=gig opener\n"
                    "[deep bass.orvanepreset]\ntags=Bass\n");
    const std::vector<std::string> before = onDisk();
    ASSERT_TRUE(start());
    const std::string filled = " is in User already: SAVE again to replace it - its tags and fields are filled in";

    // The status line's text as the driver gives it, quotes escaped.
    const auto says = [&](const std::string& text) {
        std::string json;
        for (char c : text) json += c == '"' ? std::string("\\\"") : std::string(1, c);
        const std::string line = pick("by=text val=already");
        return line.find("\"text\":\"" + json + "\"") != std::string::npos ? testing::AssertionSuccess()
                                                                          : testing::AssertionFailure() << line;
    };
    ASSERT_TRUE(saveAs("gamma"));
    EXPECT_TRUE(says("\"gamma\"" + filled));
    EXPECT_EQ(toggleValue("Keys"), 1);
    EXPECT_EQ(toggleValue("Bass"), 0);
    EXPECT_EQ(textOf(dialogField(2)), "me");
    EXPECT_EQ(textOf(dialogField(3)), "gig opener");
    EXPECT_TRUE(replaceAs("gamma"));
    EXPECT_TRUE(zrtest::eventually([&] { return read("gamma.orvanepreset") != "old gamma"; }));
    EXPECT_NE(read(".library").find("[gamma.orvanepreset]\ntags=Keys\nauthor=me\ncomment=gig opener\n"),
              std::string::npos)
        << read(".library");

    ASSERT_TRUE(saveAs("Deep Bass"));
    EXPECT_TRUE(says("\"deep bass\"" + filled));
    EXPECT_EQ(toggleValue("Bass"), 1);
    EXPECT_TRUE(replaceAs("Deep Bass"));
    EXPECT_TRUE(zrtest::eventually([&] { return read("deep bass.orvanepreset") != "old bass"; }));
    EXPECT_NE(read(".library").find("[deep bass.orvanepreset]\ntags=Bass\n"), std::string::npos) << read(".library");
    EXPECT_EQ(onDisk(), before) << "no \"Deep Bass\" beside \"deep bass\"";
    EXPECT_TRUE(zrtest::eventually([&] { return textOf(pick("by=type val=PresetField")) == "deep bass"; }))
        << textOf(pick("by=type val=PresetField"));
}

} // namespace
} // namespace orvane::e2e
