#include "app_session.h"
#include "support/forged_notes.h"
#include "support/read_only_folder.h"
#include "support/scratch_file_system.h"
#include "support/user_process.h"
#include "driver_session.h"
#include "window_probe.h"
#include "x_server.h"
#include "zr/file/desktop_integration.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/file_id.h"
#include "zra/presets/meta_moves.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The browser's Delete key and its menu's Delete in orvane-app, after the
// steps that leave the keys with the list: the presets go to the desktop's
// trash ($XDG_DATA_HOME/Trash of the test's home), Ctrl+Z puts them back
// with their tags, favourite and fields, and so does a file manager putting
// a file back under its name, while the program runs or before it starts.
// Where no trash can take a preset, the key asks first. Input is real X
// keys and clicks through XTest; what the browser says is read back through
// the automation driver, what the disk holds from the disk.

namespace orvane::e2e {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Five user presets in two banks; Gamma and Cold carry the tag Lush, Warm
// is a favourite, Gamma has a comment and an author.
const char* const kPresets[] = {"Pads/Warm", "Pads/Cold", "Pads/Soft Pad", "Keys/Gamma", "Keys/Soft Keys"};
const std::string kMeta = "# preset metadata: tags and fields, by the preset's path under the preset folder\n"
                          "tags=Lush\n"
                          "[Keys/Gamma.orvanepreset]\ntags=Lush\nauthor=me\ncomment=gig opener\n"
                          "[Pads/Cold.orvanepreset]\ntags=Lush\n"
                          "[Pads/Warm.orvanepreset]\nfavorite=1\n";

class OrvaneAppPresetTrash : public ::testing::Test {
protected:
    OrvaneAppPresetTrash()
        : session(::testing::UnitTest::GetInstance()->current_test_info()->name()), driver(session) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        useHomeFolders(session.home.path());
        zra::PluginInstance probeInstance;
        ASSERT_TRUE(probeInstance.init(zra::thisPlugin()));
        presets = std::string(zra::pluginPresetDir(zra::dataFolderName(*probeInstance.descriptor)).view());
        trash = session.home.path() + "/data/Trash";
    }
    void TearDown() override {
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }

    void putPresets() {
        for (const char* rel : kPresets) put(std::string(rel) + ".orvanepreset", rel);
        put(".library", kMeta);
    }
    void put(const std::string& rel, const std::string& bytes) const {
        const fs::path path = presets + "/" + rel;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    testing::AssertionResult start() {
        if (!session.startApp() || !probe.waitForTitle(name, name))
            return testing::AssertionFailure() << "the program or its window did not start";
        if (!waitForSettledLayout(driver, probe, name))
            return testing::AssertionFailure() << "no settled layout: " << session.app->log();
        return testing::AssertionSuccess();
    }
    std::string pick(const std::string& args) { return driver.send("PICK " + args); }
    testing::AssertionResult clickOn(const std::string& picked) { return clickOnPicked(probe, name, picked); }
    testing::AssertionResult rightClickOn(const std::string& picked) {
        if (picked.rfind("OK {", 0) != 0) return testing::AssertionFailure() << "not found: " << picked;
        int x = 0, y = 0;
        screenCentre(picked, probe.capture(name), x, y);
        probe.click(x, y, 3);
        return testing::AssertionSuccess();
    }
    std::string status() { return textOf(pick("by=class val=pm-status")); }
    testing::AssertionResult statusBecomes(const std::string& want) {
        std::string now;
        if (zrtest::eventually([&] { return (now = status()) == want; })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the status line reads \"" << now << "\", not \"" << want << "\"; "
                                           << shoot("status");
    }
    std::string focused() { return driver.send("QUERY_FOCUSED"); }
    // The first widget of the column ("pm-list", "pm-banks") whose text
    // begins with `text`, as a row shows it; an error when there is none.
    std::string rowIn(const char* column, const std::string& text) {
        const std::string box = pick(std::string("by=class val=") + column);
        const int left = number(box, "\"x\":"), top = number(box, "\"y\":");
        const int right = left + number(box, "\"w\":"), bottom = top + number(box, "\"h\":");
        for (int nth = 0; nth < 12; ++nth) {
            const std::string found = pick("by=text val=\"" + text + "\" nth=" + std::to_string(nth));
            if (found.rfind("OK {", 0) != 0) break;
            const int x = number(found, "\"x\":") + number(found, "\"w\":") / 2;
            const int y = number(found, "\"y\":") + number(found, "\"h\":") / 2;
            if (found.rfind("OK {\"type\":\"ZRTextArea\"", 0) == 0 && textOf(found).rfind(text, 0) == 0 && x > left &&
                x < right && y > top && y < bottom)
                return found;
        }
        return "ERROR no row " + text + " in " + column;
    }
    // The shown item of the open context menu that reads `text`; an error
    // when there is none.
    std::string menuItem(const std::string& text) {
        for (int nth = 0; nth < 8; ++nth) {
            const std::string found = pick("by=text val=\"" + text + "\" nth=" + std::to_string(nth));
            if (found.rfind("OK {", 0) != 0) break;
            if (textOf(found) == text && found.find("\"visible\":true") != std::string::npos) return found;
        }
        return "ERROR no menu item " + text;
    }
    std::string listRow(const std::string& text) {
        std::string row;
        zrtest::eventually([&] { return (row = rowIn("pm-list", text)).rfind("OK {", 0) == 0; });
        if (row.rfind("OK {", 0) != 0) row += "; status " + status() + "; " + shoot("no-row");
        return row;
    }
    // The tag chip above the list (the details pane has a toggle of that name too).
    std::string chip(const std::string& text) {
        const int listTop = number(pick("by=class val=pm-list"), "\"y\":");
        for (int nth = 0; nth < 8; ++nth) {
            const std::string found = pick("by=text val=\"" + text + "\" nth=" + std::to_string(nth));
            if (found.rfind("OK {", 0) != 0) break;
            if (textOf(found) == text && found.find("\"visible\":true") != std::string::npos &&
                number(found, "\"y\":") < listTop)
                return found;
        }
        return "ERROR no chip " + text;
    }
    std::string bankRow(const std::string& text) { return rowIn("pm-banks", text); }
    // The browse cap; the browser stands still, showing All Presets.
    testing::AssertionResult openBrowser() {
        if (auto clicked = clickOn(pick("by=type val=GlyphCap")); !clicked) return clicked;
        if (!waitForStillBrowser(driver, probe, name))
            return testing::AssertionFailure() << "the browser did not open; " << shoot("no-browser");
        return showBank("All Presets");
    }
    testing::AssertionResult showBank(const std::string& bank) {
        if (auto clicked = clickOn(bankRow(bank)); !clicked) return clicked;
        if (!zrtest::eventually([&] { return status().ends_with(" presets") || status().ends_with(" preset"); }))
            return testing::AssertionFailure() << bank << " was not shown: " << status();
        return testing::AssertionSuccess();
    }
    // A click on the row; the list has the keys then.
    testing::AssertionResult clickRow(const std::string& text) {
        if (auto clicked = clickOn(listRow(text)); !clicked) return clicked;
        if (!zrtest::eventually([&] { return focused().find("ZRListViewVirtual") != std::string::npos; }))
            return testing::AssertionFailure() << "the list does not have the keys: " << focused();
        return testing::AssertionSuccess();
    }
    std::string preset(const std::string& rel) const { return presets + "/" + rel + ".orvanepreset"; }
    std::string trashed(const std::string& rel) const {
        return trash + "/files/" + fs::path(rel).filename().string() + ".orvanepreset";
    }
    std::string trashInfo(const std::string& rel) const {
        return trash + "/info/" + fs::path(rel).filename().string() + ".orvanepreset.trashinfo";
    }
    // Each preset in the trash, its info naming where it was; none left
    // in its bank.
    testing::AssertionResult inTheTrash(const std::vector<std::string>& rels) {
        for (const std::string& rel : rels) {
            if (fs::exists(preset(rel))) return testing::AssertionFailure() << rel << " is still in its bank";
            if (readFile(trashed(rel)) != rel) return testing::AssertionFailure() << rel << " is not in the trash";
            const std::string info = readFile(trashInfo(rel));
            // The path percent-encoded, as the trash's rules write it.
            if (info.rfind("[Trash Info]\nPath=" + zr::fileUriOf(preset(rel)).substr(7) + "\nDeletionDate=", 0) != 0)
                return testing::AssertionFailure() << rel << "'s info reads " << info;
        }
        return testing::AssertionSuccess();
    }
    // Every preset back in its bank with its bytes, none in the trash, and
    // the metadata file holding their sections as at the start.
    testing::AssertionResult allBack() {
        for (const char* rel : kPresets) {
            if (readFile(preset(rel)) != rel) return testing::AssertionFailure() << rel << " is not back";
            if (fs::exists(trashed(rel)) || fs::exists(trashInfo(rel)))
                return testing::AssertionFailure() << rel << " is still in the trash";
        }
        std::string meta;
        const bool kept = zrtest::eventually([&] {
            meta = readFile(presets + "/.library");
            return meta.find("[Keys/Gamma.orvanepreset]\ntags=Lush\nauthor=me\ncomment=gig opener\n") !=
                       std::string::npos &&
                   meta.find("[Pads/Cold.orvanepreset]\ntags=Lush\n") != std::string::npos &&
                   meta.find("[Pads/Warm.orvanepreset]\nfavorite=1\n") != std::string::npos &&
                   meta.find("[/trash]") == std::string::npos;
        });
        if (!kept) return testing::AssertionFailure() << "the metadata reads:\n" << meta;
        return testing::AssertionSuccess();
    }
    // Delete as the keys have it now, then Ctrl+Z.
    testing::AssertionResult deleteThenUndo(const std::vector<std::string>& rels) {
        probe.pressKey("Delete");
        const std::string n = std::to_string(rels.size());
        if (auto said = statusBecomes(n + " moved to the trash (Ctrl+Z puts " + (rels.size() == 1 ? "it" : "them") +
                                      " back)");
            !said)
            return said;
        if (auto there = inTheTrash(rels); !there) return there;
        probe.pressChord({"Control_L", "z"});
        if (auto said = statusBecomes(n + " put back from the trash"); !said) return said;
        return allBack();
    }
    // The stamp the metadata file keeps the trashed preset under; empty
    // when it keeps none.
    std::string stampOf(const std::string& rel) {
        const std::string meta = readFile(presets + "/.library");
        // The newest, of a preset trashed more than once.
        const size_t at = meta.rfind(".key=" + rel + ".orvanepreset\n");
        if (at == std::string::npos) return {};
        const size_t start = meta.rfind('\n', at) + 1;
        return meta.substr(start, at - start);
    }
    // Sets parts of the record ("<stamp>.<part>") of the trashed preset, as
    // any program that writes the preset folder can: this user, or another
    // member of a shared folder, who writes a new file and renames it into
    // place.
    using Edits = std::vector<std::pair<std::string, std::string>>;
    testing::AssertionResult editRecord(const std::string& rel, const Edits& edits, bool byAnotherMember) {
        const std::string stamp = stampOf(rel);
        if (stamp.empty()) return testing::AssertionFailure() << "no record of " << rel;
        std::string meta = readFile(presets + "/.library");
        for (const auto& [part, value] : edits) {
            const std::string field = "\n" + stamp + "." + part + "=";
            const size_t at = meta.find(field);
            if (at == std::string::npos) return testing::AssertionFailure() << "no " << part << " in " << meta;
            const size_t from = at + field.size();
            meta.replace(from, meta.find('\n', from) - from, value);
        }
        const auto write = [&] {
            const std::string next = presets + "/.library.edit";
            std::ofstream(next, std::ios::binary) << meta;
            return std::string(std::rename(next.c_str(), (presets + "/.library").c_str()) == 0 ? "written"
                                                                                                : std::strerror(errno));
        };
        const std::string done =
            byAnotherMember ? zr::test::runAsUser(zr::test::kOtherUser, zr::test::kSharedGroup, write) : write();
        if (done != "written") return testing::AssertionFailure() << "the edit failed: " << done;
        return testing::AssertionSuccess();
    }
    // The preset folder and what it holds shared with a group whose other
    // member may write it (2775, no sticky bit), the folders above it open
    // to be passed. False where no other user can be had (not root).
    bool shareThePresetFolder() {
        if (!zr::test::canBecomeOtherUsers()) return false;
        for (fs::path at = fs::path(presets).parent_path(); at.string().size() >= session.home.path().size();
             at = at.parent_path())
            ::chmod(at.c_str(), 0755);
        const auto share = [](const fs::path& at) {
            return ::chown(at.c_str(), 0, zr::test::kSharedGroup) |
                   ::chmod(at.c_str(), fs::is_directory(at) ? 02775 : 0664);
        };
        bool shared = share(presets) == 0;
        for (const auto& entry : fs::recursive_directory_iterator(presets)) shared = shared && share(entry.path()) == 0;
        return shared;
    }
    // Deletes Warm, has the record edited, then Ctrl+Z; `check` looks at
    // what came of it. By this user, then (where there can be one) by
    // another member of the shared folder, Warm put back in between as a
    // file manager does.
    void deleteEditUndo(const std::function<Edits()>& edits, const std::function<void()>& check) {
        putPresets();
        const bool shared = shareThePresetFolder();
        ASSERT_TRUE(start());
        ASSERT_TRUE(openBrowser());
        ASSERT_TRUE(showBank("Pads"));
        for (const bool byAnotherMember : {false, true}) {
            SCOPED_TRACE(byAnotherMember ? "edited by another member of the shared folder" : "edited by this user");
            if (byAnotherMember && !shared) {
                std::printf("[ SKIPPED  ] not root: no other member of a shared folder to edit the record\n");
                break;
            }
            ASSERT_TRUE(clickRow("Warm"));
            probe.pressKey("Delete");
            ASSERT_TRUE(statusBecomes("1 moved to the trash (Ctrl+Z puts it back)"));
            ASSERT_TRUE(inTheTrash({"Pads/Warm"}));
            ASSERT_TRUE(zrtest::eventually([&] { return !stampOf("Pads/Warm").empty(); }));
            ASSERT_TRUE(editRecord("Pads/Warm", edits(), byAnotherMember));
            probe.pressChord({"Control_L", "z"});
            ASSERT_TRUE(zrtest::eventually([&] { return status().find(" put back from the trash") != std::string::npos; }))
                << status();
            check();
            if (HasFatalFailure() || fs::exists(preset("Pads/Warm"))) continue;
            // Back as a file manager puts it: the program gives it its metadata again.
            ASSERT_EQ(std::rename(trashed("Pads/Warm").c_str(), preset("Pads/Warm").c_str()), 0);
            ASSERT_TRUE(fs::remove(trashInfo("Pads/Warm")));
            ASSERT_EQ(listRow("Warm").rfind("OK {", 0), 0u);
            // The list shown again once it holds it, so the next click meets Warm's row.
            ASSERT_TRUE(showBank("Keys"));
            ASSERT_TRUE(showBank("Pads"));
            ASSERT_TRUE(zrtest::eventually([&] { return status() == "Pads: 3 presets"; })) << status();
        }
    }
    // A file of the musician's own beside the preset folder: 0600 in a 0700 folder.
    std::string ownFile() const {
        const std::string dir = session.home.path() + "/notes";
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0700);
        const std::string file = dir + "/todo.txt";
        if (!fs::exists(file)) std::ofstream(file) << "the musician's own notes\n";
        ::chmod(file.c_str(), 0600);
        return file;
    }

    std::string shoot(const char* tag) {
        const std::string path = std::string(ORVANE_E2E_OUTPUT "/orvane-app-trash-") + tag + ".png";
        return writePng(path, probe.capture(name)) ? "frame in " + path : "no frame";
    }
    // The row's context menu, then its Delete.
    testing::AssertionResult deleteThroughMenu(const std::string& row) {
        if (testing::AssertionResult opened = rightClickOn(listRow(row)); !opened) return opened;
        std::string item;
        if (!zrtest::eventually([&] { return (item = menuItem("Delete")).rfind("OK {", 0) == 0; }))
            return testing::AssertionFailure() << "no Delete in the menu; " << shoot("no-menu");
        return clickOn(item);
    }

    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    std::string presets, trash;
};

TEST_F(OrvaneAppPresetTrash, DeleteAfterEachOrdinaryStepGoesToTheTrashAndCtrlZPutsItBack) {
    putPresets();
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(showBank("Pads"));

    SCOPED_TRACE("a click on a row");
    ASSERT_TRUE(clickRow("Warm"));
    ASSERT_TRUE(deleteThenUndo({"Pads/Warm"}));

    SCOPED_TRACE("a click on a row after typing in the search field");
    ASSERT_TRUE(clickOn(pick("by=class val=pm-search")));
    driver.send("TYPE cold");
    ASSERT_TRUE(zrtest::eventually([&] { return status() == "1 preset"; })) << status();
    ASSERT_TRUE(clickRow("Cold"));
    ASSERT_TRUE(deleteThenUndo({"Pads/Cold"}));
    probe.pressKey("Escape");  // the search emptied
    ASSERT_TRUE(zrtest::eventually([&] { return textOf(pick("by=class val=pm-search")).empty(); }))
        << shoot("search-kept");

    SCOPED_TRACE("F2 and Enter");
    ASSERT_TRUE(clickRow("Soft Pad"));
    probe.pressKey("F2");
    ASSERT_TRUE(zrtest::eventually([&] { return focused().find(" text=\"Soft Pad\" ") != std::string::npos; }))
        << focused();
    probe.pressKey("Return");
    ASSERT_TRUE(zrtest::eventually([&] { return focused().find("ZRListViewVirtual") != std::string::npos; }))
        << focused();
    ASSERT_TRUE(deleteThenUndo({"Pads/Soft Pad"}));

    SCOPED_TRACE("Escape from the list's context menu");
    ASSERT_TRUE(rightClickOn(listRow("Warm")));
    ASSERT_TRUE(zrtest::eventually([&] { return menuItem("Delete").rfind("OK {", 0) == 0; })) << shoot("no-menu");
    probe.pressKey("Escape");
    ASSERT_TRUE(zrtest::eventually([&] { return menuItem("Delete").rfind("OK {", 0) != 0; })) << shoot("menu-stays");
    ASSERT_TRUE(deleteThenUndo({"Pads/Warm"}));

    SCOPED_TRACE("Ctrl+A in All Presets: every user preset of both banks, no factory program");
    ASSERT_TRUE(showBank("All Presets"));
    ASSERT_TRUE(clickRow("Init"));
    probe.pressChord({"Control_L", "a"});
    ASSERT_TRUE(deleteThenUndo({"Pads/Warm", "Pads/Cold", "Pads/Soft Pad", "Keys/Gamma", "Keys/Soft Keys"}));

    SCOPED_TRACE("in Favourites: the file, not the mark, and back marked");
    ASSERT_TRUE(showBank("Favourites"));
    ASSERT_TRUE(clickRow("Warm"));
    ASSERT_TRUE(deleteThenUndo({"Pads/Warm"}));
    EXPECT_EQ(listRow("Warm").rfind("OK {", 0), 0u) << "a favourite again";

    SCOPED_TRACE("under a tag filter, across banks");
    ASSERT_TRUE(showBank("All Presets"));
    ASSERT_TRUE(clickOn(chip("Lush")));
    ASSERT_TRUE(zrtest::eventually([&] { return status() == "2 presets"; })) << status() << "; " << shoot("tag");
    ASSERT_TRUE(clickRow("Cold"));
    probe.pressChord({"Control_L", "a"});
    ASSERT_TRUE(deleteThenUndo({"Pads/Cold", "Keys/Gamma"}));
    ASSERT_TRUE(clickOn(chip("Lush")));
    ASSERT_TRUE(zrtest::eventually([&] { return status() == "21 presets"; })) << status();

    SCOPED_TRACE("on search results across banks");
    ASSERT_TRUE(clickOn(pick("by=class val=pm-search")));
    driver.send("TYPE soft");
    ASSERT_TRUE(zrtest::eventually([&] { return status() == "2 presets"; })) << status();
    ASSERT_TRUE(clickRow("Soft Keys"));
    probe.pressChord({"Control_L", "a"});
    ASSERT_TRUE(deleteThenUndo({"Pads/Soft Pad", "Keys/Soft Keys"}));
}

// The list's context menu: its Delete runs at once, to the trash too.
TEST_F(OrvaneAppPresetTrash, TheMenusDeleteGoesToTheTrashAndCtrlZPutsItBack) {
    putPresets();
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(showBank("Keys"));
    ASSERT_TRUE(deleteThroughMenu("Gamma"));
    ASSERT_TRUE(statusBecomes("1 moved to the trash (Ctrl+Z puts it back)"));
    ASSERT_TRUE(inTheTrash({"Keys/Gamma"}));
    ASSERT_TRUE(clickRow("Soft Keys"));
    probe.pressChord({"Control_L", "z"});
    ASSERT_TRUE(statusBecomes("1 put back from the trash"));
    EXPECT_TRUE(allBack());
}

// A file manager puts the file back under its name: with the program
// running, the preset shows again with its metadata; with none running,
// the next start finds it so.
TEST_F(OrvaneAppPresetTrash, AFileManagersRestoreBringsBackTheMetadataWhileRunningAndAfterARestart) {
    putPresets();
    const auto restoreAsAFileManager = [&](const std::string& rel) {
        ASSERT_EQ(std::rename(trashed(rel).c_str(), preset(rel).c_str()), 0);
        ASSERT_TRUE(fs::remove(trashInfo(rel)));
    };
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(showBank("Keys"));
    ASSERT_TRUE(clickRow("Gamma"));
    probe.pressKey("Delete");
    ASSERT_TRUE(statusBecomes("1 moved to the trash (Ctrl+Z puts it back)"));
    ASSERT_TRUE(inTheTrash({"Keys/Gamma"}));
    restoreAsAFileManager("Keys/Gamma");
    EXPECT_TRUE(allBack()) << "while it runs";
    ASSERT_EQ(listRow("Gamma").rfind("OK {", 0), 0u) << shoot("not-back");

    ASSERT_TRUE(showBank("Pads"));
    ASSERT_TRUE(clickRow("Warm"));
    probe.pressKey("Delete");
    ASSERT_TRUE(statusBecomes("1 moved to the trash (Ctrl+Z puts it back)"));
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
    restoreAsAFileManager("Pads/Warm");
    ASSERT_TRUE(start());
    EXPECT_TRUE(allBack()) << "after a restart";
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(showBank("Favourites"));
    EXPECT_EQ(listRow("Warm").rfind("OK {", 0), 0u) << "a favourite again; " << shoot("no-favourite");
}

// Another program (another user of a shared folder) writes a move of
// Pads/Warm out of the preset folder and a section under a key outside it
// into the metadata file: Delete and Ctrl+Z act on the preset in its bank,
// the file outside stays as it is, and the tag the section names is none.
TEST_F(OrvaneAppPresetTrash, AMetadataFileLeadingOutsideThePresetFolderMovesNothingThere) {
    putPresets();
    const std::string outside = session.home.path() + "/outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/Warm.orvanepreset", std::ios::binary) << "theirs";
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(showBank("Pads"));
    std::string up;
    for (const char c : presets.substr(session.home.path().size())) up += c == '/' ? "../" : "";
    const std::string stamp = zra::newMetaMove("a", "b").stamp;
    std::ofstream(presets + "/.library", std::ios::binary | std::ios::app)
        << "[" << up << "outside/Cold.orvanepreset]\ntags=Evil\n"
        << "[/moves]\n" << stamp << ".from=Pads/Warm.orvanepreset\n" << stamp << ".to=" << up
        << "outside/Warm.orvanepreset\n";
    ASSERT_TRUE(clickRow("Warm"));
    ASSERT_TRUE(deleteThenUndo({"Pads/Warm"}));
    EXPECT_EQ(readFile(outside + "/Warm.orvanepreset"), "theirs");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    ASSERT_TRUE(showBank("All Presets"));
    EXPECT_EQ(chip("Lush").rfind("OK {", 0), 0u) << shoot("no-chip");
    EXPECT_NE(chip("Evil").rfind("OK {", 0), 0u) << "a tag of the section outside";
}

// Another member of a shared preset folder forges notes beside the
// musician's entries before the program starts: links of the musician's own
// group-writable presets, with note text that would have Warm unlinked, the
// private bank's presets moved into the member's folder Mine and the empty
// bank removed. The program started with them planted shows every preset
// in its bank and Mine empty, says nothing of a rename, and the disk holds
// what it held; in a sticky preset folder, then in one that is not.
TEST_F(OrvaneAppPresetTrash, NotesAnotherMemberForgedMoveAndRemoveNothingAtTheStart) {
    if (!zr::test::canBecomeOtherUsers()) GTEST_SKIP() << "needs root, for another member of the folder";
    fs::create_directories(presets);
    for (fs::path at = fs::path(presets).parent_path(); at.string().size() >= session.home.path().size();
         at = at.parent_path())
        ::chmod(at.c_str(), 0755);
    for (const mode_t mode : {mode_t(03775), mode_t(02775)}) {
        SCOPED_TRACE(mode == 03775 ? "sticky" : "not sticky");
        fs::remove_all(presets);
        ASSERT_TRUE(zr::test::fillSharedPresetFolder(presets, mode, ::geteuid()));
        ASSERT_EQ(zr::test::plantForgedNotes(presets), "planted");
        const auto before = zr::test::SharedFolders::treeOf(presets);
        ASSERT_TRUE(start());
        ASSERT_TRUE(openBrowser());
        EXPECT_EQ(status().find("cut short"), std::string::npos) << status();
        ASSERT_TRUE(showBank("Pads"));
        EXPECT_TRUE(statusBecomes("Pads: 3 presets"));
        EXPECT_EQ(listRow("Warm").rfind("OK {", 0), 0u);
        ASSERT_TRUE(showBank("Private"));
        EXPECT_TRUE(statusBecomes("Private: 2 presets"));
        ASSERT_TRUE(showBank("Mine"));
        EXPECT_TRUE(statusBecomes("Mine: 0 presets"));
        EXPECT_EQ(bankRow("Empty").rfind("OK {", 0), 0u) << shoot("no-empty-bank");
        EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        auto after = zr::test::SharedFolders::treeOf(presets);
        // The metadata file and its lock, which the program may make.
        std::erase_if(after, [&](const auto& entry) { return entry.first.starts_with(presets + "/.library"); });
        EXPECT_EQ(after, before);
    }
}

// A folder that lets no file go (a read-only file system as root, a
// read-only folder otherwise) has no trash: Delete asks as the DELETE
// button does and takes nothing away at once.
TEST_F(OrvaneAppPresetTrash, WhereNoTrashCanTakeThePresetTheKeyAsksFirst) {
    putPresets();
    const std::string locked = presets + "/Locked";
    const zr::test::ReadOnlyFolder folder(locked, [&] { put("Locked/Kept.orvanepreset", "kept"); });
    if (!folder.ok()) GTEST_SKIP() << "as root, a tmpfs is needed for a folder root cannot write";
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(showBank("Locked"));
    ASSERT_TRUE(clickRow("Kept"));
    probe.pressKey("Delete");
    EXPECT_TRUE(statusBecomes("no trash can take it here: Delete again (or SURE?) deletes for good"));
    EXPECT_EQ(pick("by=text val=SURE?").rfind("OK {\"type\":\"ZRButton\"", 0), 0u) << "the DELETE button asks";
    EXPECT_EQ(readFile(locked + "/Kept.orvanepreset"), "kept");
    EXPECT_FALSE(fs::exists(trash + "/files/Kept.orvanepreset"));
    // The second press means it; the folder still keeps its file.
    probe.pressKey("Delete");
    EXPECT_TRUE(zrtest::eventually([&] { return status().rfind("nothing deleted: ", 0) == 0; })) << status();
    EXPECT_EQ(readFile(locked + "/Kept.orvanepreset"), "kept");
}

// A metadata file without the program's head line: its tags are not
// shown, and the browser says why, and that the next save keeps the file
// aside. A delete is such a save: its own word stays on the line, and the
// file's name comes with the list's summary next.
TEST_F(OrvaneAppPresetTrash, AForeignMetadataFileIsSaidInTheStatusLine) {
    const std::string foreign = "tags=Lush\n[Keys/Gamma.orvanepreset]\ntags=Lush\n";
    for (const char* rel : kPresets) put(std::string(rel) + ".orvanepreset", rel);
    put(".library", foreign);
    ASSERT_TRUE(start());
    ASSERT_TRUE(clickOn(pick("by=type val=GlyphCap")));
    const std::string problem = ".library: not preset metadata this version reads: its tags and fields are not shown";
    EXPECT_TRUE(statusBecomes(problem + ", and it is set aside at the next save"));
    ASSERT_TRUE(waitForStillBrowser(driver, probe, name));
    ASSERT_TRUE(showBank("Keys"));
    ASSERT_TRUE(deleteThroughMenu("Gamma"));
    ASSERT_TRUE(statusBecomes("1 moved to the trash (Ctrl+Z puts it back)"));
    EXPECT_EQ(readFile(presets + "/.library.bak"), foreign);
    ASSERT_TRUE(clickOn(bankRow("Pads")));
    EXPECT_TRUE(statusBecomes(problem + ", and it is kept as .library.bak"));
}

// The trash section of the metadata file is written by whoever writes the
// preset folder. A key pointing out of the preset folders puts nothing
// there, makes no folder there, and the status says so; the preset stays
// in the trash, listed by its info.
TEST_F(OrvaneAppPresetTrash, APutBackToAKeyOutsideThePresetFoldersIsRefused) {
    const fs::path outside = fs::path(presets).parent_path().parent_path() / "outside";
    deleteEditUndo([] { return Edits{{"key", "../../outside/Warm.orvanepreset"}}; }, [&] {
        EXPECT_EQ(status().rfind("0 put back from the trash: ", 0), 0u) << status();
        EXPECT_FALSE(fs::exists(outside)) << "a folder was made outside";
        EXPECT_TRUE(inTheTrash({"Pads/Warm"}));
    });
}

// The record's info names another file: the put-back goes on, that file
// stays, and the real info goes with the item.
TEST_F(OrvaneAppPresetTrash, APutBackRemovesTheTrashsOwnInfoNotTheFileTheRecordNames) {
    std::string victim;
    deleteEditUndo([&] { return Edits{{"info", victim = ownFile()}}; }, [&] {
        EXPECT_EQ(status(), "1 put back from the trash");
        EXPECT_EQ(readFile(victim), "the musician's own notes\n");
        EXPECT_EQ(readFile(preset("Pads/Warm")), "Pads/Warm");
        EXPECT_FALSE(fs::exists(trashInfo("Pads/Warm"))) << "a stray info stays";
        EXPECT_FALSE(fs::exists(trashed("Pads/Warm")));
    });
}

// The record names another file of the same file system, with its number
// and birth time: it is not moved in, and the trashed preset stays in the
// trash with its info.
TEST_F(OrvaneAppPresetTrash, APutBackNeverMovesInAnotherFileTheRecordNames) {
    std::string victim;
    deleteEditUndo(
        [&] {
            victim = ownFile();
            return Edits{{"at", victim}, {"file", zra::fileIdText(zra::fileIdOf(victim))}};
        },
        [&] {
            EXPECT_EQ(status(), "0 put back from the trash: Warm is no longer in the trash");
            EXPECT_EQ(readFile(victim), "the musician's own notes\n");
            EXPECT_FALSE(fs::exists(presets + "/Pads/todo.txt"));
            EXPECT_TRUE(inTheTrash({"Pads/Warm"}));
        });
}

// Deleted, then its bank renamed by another program before Ctrl+Z: the
// preset goes back where it was, its folder made again.
TEST_F(OrvaneAppPresetTrash, CtrlZPutsThePresetBackWhereItWasAfterItsBankWasRenamed) {
    putPresets();
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(showBank("Pads"));
    ASSERT_TRUE(clickRow("Warm"));
    probe.pressKey("Delete");
    ASSERT_TRUE(statusBecomes("1 moved to the trash (Ctrl+Z puts it back)"));
    ASSERT_EQ(std::rename((presets + "/Pads").c_str(), (presets + "/Pads Old").c_str()), 0);
    ASSERT_TRUE(zrtest::eventually([&] { return bankRow("Pads Old").rfind("OK {", 0) == 0; })) << shoot("no-rename");
    probe.pressChord({"Control_L", "z"});
    ASSERT_TRUE(statusBecomes("1 put back from the trash"));
    EXPECT_EQ(readFile(preset("Pads/Warm")), "Pads/Warm");
    EXPECT_FALSE(fs::exists(trashed("Pads/Warm")));
    EXPECT_FALSE(fs::exists(trashInfo("Pads/Warm")));
    EXPECT_EQ(readFile(preset("Pads Old/Cold")), "Pads/Cold");
}

// A bank folder that is a bind mount of a folder of the home's own file
// system: no rename reaches the home trash from it, so Delete uses the
// trash of the mount's top directory, and Ctrl+Z brings the preset back.
TEST_F(OrvaneAppPresetTrash, APresetOnABindMountGoesToItsMountsTrashAndComesBack) {
    std::string why;
    if (!zr::test::enterPrivateMountNamespace(why)) GTEST_SKIP() << why;
    putPresets();
    const std::string source = session.home.path() + "/elsewhere/Bound", bound = presets + "/Bound";
    fs::create_directories(source);
    fs::create_directories(bound);
    std::ofstream(source + "/Cold.orvanepreset", std::ios::binary) << "Bound/Cold";
    ASSERT_EQ(::mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } const unmount{bound};
    ASSERT_TRUE(start());
    ASSERT_TRUE(openBrowser());
    ASSERT_TRUE(showBank("Bound"));
    ASSERT_TRUE(clickRow("Cold"));
    probe.pressKey("Delete");
    ASSERT_TRUE(statusBecomes("1 moved to the trash (Ctrl+Z puts it back)"));
    const std::string mountTrash = bound + "/.Trash-" + std::to_string(::getuid());
    EXPECT_FALSE(fs::exists(bound + "/Cold.orvanepreset"));
    EXPECT_EQ(readFile(mountTrash + "/files/Cold.orvanepreset"), "Bound/Cold");
    EXPECT_EQ(readFile(mountTrash + "/info/Cold.orvanepreset.trashinfo").rfind("[Trash Info]\nPath=Cold.orvanepreset\n", 0),
              0u);
    EXPECT_FALSE(fs::exists(trash + "/files/Cold.orvanepreset"));
    probe.pressChord({"Control_L", "z"});
    ASSERT_TRUE(statusBecomes("1 put back from the trash"));
    EXPECT_EQ(readFile(bound + "/Cold.orvanepreset"), "Bound/Cold");
    EXPECT_FALSE(fs::exists(mountTrash + "/files/Cold.orvanepreset"));
    EXPECT_FALSE(fs::exists(mountTrash + "/info/Cold.orvanepreset.trashinfo"));

    // Mounted read-only, the mount has no trash: the key asks first, and
    // says why when the delete for good cannot be done either.
    fs::remove_all(mountTrash);
    // The program may be writing on the mount just then (the scan that the
    // removal starts); the kernel refuses the remount meanwhile.
    int remounted = -1, failure = 0;
    zrtest::eventually([&] {
        remounted = ::mount(nullptr, bound.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
        failure = errno;
        return remounted == 0 || failure != EBUSY;
    });
    ASSERT_EQ(remounted, 0) << std::strerror(failure);
    ASSERT_TRUE(clickRow("Cold"));
    probe.pressKey("Delete");
    EXPECT_TRUE(statusBecomes("no trash can take it here: Delete again (or SURE?) deletes for good"));
    EXPECT_EQ(pick("by=text val=SURE?").rfind("OK {\"type\":\"ZRButton\"", 0), 0u) << "the DELETE button asks";
    probe.pressKey("Delete");
    EXPECT_TRUE(zrtest::eventually([&] { return status().find("Read-only file system") != std::string::npos; }))
        << status();
    EXPECT_EQ(readFile(bound + "/Cold.orvanepreset"), "Bound/Cold");
}

} // namespace
} // namespace orvane::e2e
