/*
 * Drives the preset save dialog and the preset browser panel with pointer and key events and
 * checks the outcome in three places: the widgets, the library's index and the files on disk. The
 * base fixture builds one plugin instance, one library and one dialog per test, and makeManager()
 * adds the panel where a test wants it. Events take effect when settle() or step() runs frames,
 * and what the panel puts off is done by poll(), which frame() calls. Preset and bank numbers
 * change with a rescan, so the tests look them up again by name or path. The derived fixtures add
 * a file-dialog portal, a bank of several hundred presets, and a second process writing the same
 * folder.
 */
#include "engine/orvane_dsp.h"
#include "qk/string/normal_form.h"
#include "portal_session.h"
#include "window_app.h"
#include "zra/presets/library_fixture.h"
#include "zra/presets/library_peer.h"
#include "support/scratch_mount.h"
#include "vg/vg_context.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/file/file_tree_walk.h"
#include "zr/runtime/process_env.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/state_blob.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"
#include "zra/presets/preset_save_dialog.h"
#include "zra/widgets/strip_menu_style.h"
#include "zr/list/zr_subtree_layout.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// The preset save dialog and browser panel in a real window on the tests' Xvfb, driven through
// XTest, saving into a preset folder under a temporary $XDG_DATA_HOME. A
// failing test leaves its last frame as a PNG.

namespace e2e {
namespace {

// One empty widget as large as the window SetUp opens, 800 by 600. Its id is what widget("host")
// looks for when the dialog and the panel are added as children, so the id and those calls have to
// change together.
const char* const kScene = "ZRWidget\n"
                           "\tid host\n"
                           "\tlp\n\t\twidth 800\n\t\theight 600\n";

// The font family has to be the name SetUp registers with the font manager, where it stands for a
// monospaced face file. The colours set dialog, buttons, fields and selected rows apart in the
// frame a failing test leaves.
const char* const kSheet = "#root { background-color: #202020; color: #ffffff; font-family: \"Iosevka\"; font-size: 13px }"
                           ".pm-dialog { background-color: #303840 }"
                           ".pm-btn { background-color: #506070 }"
                           ".pm-field { background-color: #101010 }"
                           "ZRListRow:selected { background-color: #c03030 }";

// The entry is a function-local static: it is built at the first call and its address stays good
// for the rest of the run, so an instance may go on referring to it after init(). The lambda makes
// a fresh processor for each call.
const zra::PluginEntry& instrumentEntry() {
    static zra::PluginEntry entry{&zra::pluginDescriptor, []() -> zra::Processor* { return new orvane::OrvaneDSP; }};
    return entry;
}

// Binary mode keeps the bytes as they are, which the comparisons with state() need. A file that
// cannot be opened gives an empty string, just as an empty file does, so tests that care about the
// difference ask for the file's existence as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Base fixture of the window tests. The counters and lists at its end are filled by the callbacks
// of the dialog and the panel, so a test can see what was reported and how often. Derived fixtures
// call this SetUp first and then have to check for a skip or a failure themselves.
class PresetBrowserWindowConcurrent : public WindowApp {
protected:
    // The order matters: the data folder's variable is set before the library asks for its preset
    // folder, the fonts are there before the window lays out text, and the instance exists before
    // configure() hands it to the library.
    void SetUp() override {
        // Process id and test name together keep test processes running side by side out of each
        // other's folders. What a crashed run with the same id left behind is removed before the
        // folder is used.
        root = std::filesystem::temp_directory_path() /
               ("save-dialog-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        // The value is copied into a string because the setenv() below may invalidate the pointer
        // getenv() returned. The flag tells a variable that was unset from one that was set to an
        // empty text, so TearDown can restore either state.
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldXdg = old, hadXdg = true;
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        // The font manager is shared by the whole process. The flag remembers whether this fixture
        // started it, so that TearDown does not finalize a manager that someone else had running
        // before.
        if (!zr::FontManager::instance().initialized) {
            zr::FontManager::instance().initialize();
            startedFonts = true;
        }
        zr::FontManager::instance().addFaceInfo(qk::ImmutableString("Iosevka"),
                                                "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0);
        zr::installFontGlyphBaker();
        WindowApp::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked for here. Going on without the check would use a window and a viewport
        // that may not have been made.
        if (IsSkipped() || HasFatalFailure()) return;
        // The process-wide atlas pointer now refers to the atlas of this window's context.
        // TearDown sets it back to null after the window is gone, so that the next test does not
        // start with the old one.
        if (vgContext != nullptr) zr::ProcessEnv::ms_processEnv.textureAtlas = vgContext->atlas;
        open(800, 600, kScene, kSheet);
        if (HasFatalFailure()) return;
        // The root uses the fixture's own style context from here on. TearDown takes it away again
        // before the window is closed.
        viewport->root->setOwnStyleContext(&styles);
        instance = std::make_unique<zra::PluginInstance>();
        ASSERT_TRUE(instance->init(instrumentEntry()));
        configure();
        // Warm holds the text "old", which is no plugin state. A test can therefore tell a file
        // that was left alone ("old") from one that was saved over (equal to state()). Pads/Soft
        // gives the tree a bank below the top level.
        folder = library.presetDir();
        std::filesystem::create_directories(folder + "/Pads/Soft");
        std::ofstream(folder + "/Pads/Warm.orvanepreset", std::ios::binary) << "old";
        library.rescan();

        // The dialog is handed to the host widget and this fixture does not delete it. saved stays
        // -1 until a save reports the number of its preset, which is why the tests ask for saved
        // >= 0, and closed counts the closings.
        dialog = new zra::PresetSaveDialog;
        dialog->library = &library;
        dialog->onSaved = [this](int n) { saved = n; };
        dialog->onClosed = [this] { ++closed; };
        widget("host")->addChildRelative(dialog, zr::WidgetZRel::Before, nullptr);
        settle();
    }
    // Runs after a skipped or failed SetUp too, hence the null checks on the viewport. The steps
    // go backwards: style context, window, atlas, fonts, environment, folder. The error_code keeps
    // a folder that cannot be removed from throwing out of the teardown.
    void TearDown() override {
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        WindowApp::TearDown();
        zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
        if (startedFonts) zr::FontManager::instance().finalize();
        if (hadXdg)
            setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The order of the lists is relied on by number: tag 0 is Bass, 1 Lead, 2 Pad, and field 0 is
    // the author, so tagToggles[1] is Lead and fieldEdits[0] the author. Adding an entry in front
    // would shift those indices in the tests.
    void configure() {
        zra::PresetLibrary::Config config;
        config.presetExt = ".orvanepreset";
        config.bankExt = ".orvanebank";
        config.fields = {{"author", "Author", zra::MetaKind::Text, true},
                         {"comment", "Comment", zra::MetaKind::LongText, true},
                         {"rating", "Rating", zra::MetaKind::Rating, false}};
        config.tags = {"Bass", "Lead", "Pad"};
        std::string err;
        ASSERT_TRUE(library.configure(config, err)) << err;
        library.instance = instance.get();
        library.rescan();
    }
    void openDialog() {
        dialog->open({0, 0, 800, 600});
        settle();
    }
    // Pointer positions count from the content root, widget rectangles from the root, so the
    // content's origin is taken off. A widget at (110, 70) of 60 by 20 with the content at (10,
    // 30) gives 110 - 10 + 30 = 130 and 70 - 30 + 10 = 50.
    qk::Vec2T<int> centre(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {r.x - content.x + r.w / 2, r.y - content.y + r.h / 2};
    }
    void clickOn(zr::ZRWidget* w) {
        const qk::Vec2T<int> c = centre(w);
        click(c.x, c.y);
        settle();
    }
    // For plain letters and digits the X keysym equals the ASCII code. A capital is sent as its
    // small letter with Shift held: "W" becomes Shift and "w". Signs that need Shift get none, so
    // texts passed here should consist of letters, digits and spaces.
    void type(const std::string& text) {
        for (char c : text) {
            const bool shift = c >= 'A' && c <= 'Z';
            if (shift) holdKey(XK_Shift_L, true);
            tapKey(c == ' ' ? XK_space : (unsigned long)(unsigned char)(shift ? c - 'A' + 'a' : c));
            if (shift) holdKey(XK_Shift_L, false);
        }
        settle();
    }
    // The bytes a saved preset file is expected to hold. The buffer is made as large as
    // stateSize() says and then cut to the count saveState() returns. The comparison holds as long
    // as the instance has not changed since the save.
    std::string state() const {
        std::string blob(zra::stateSize(*instance), '\0');
        blob.resize(zra::saveState(*instance, reinterpret_cast<unsigned char*>(blob.data()), blob.size()));
        return blob;
    }
    // The cast is not checked at run time, so the widget passed has to be of a class derived from
    // ZRLabel. The text is copied, so it stays as it was when the widget changes later, which
    // clickAndWait() needs for its comparison.
    std::string text(const zr::ZRWidget& w) const {
        return std::string(static_cast<const zr::ZRLabel&>(w).getText().view());
    }
    // The dialog's field widgets stand in the order of the configured fields, so the index of the
    // key is the index of the widget. An unknown key gives null.
    zr::ZRWidget* fieldOf(const char* key) {
        for (size_t i = 0; i < library.config.fields.size(); ++i)
            if (library.config.fields[i].key == key) return dialog->fieldWidgets[i];
        return nullptr;
    }

    // The panel over the whole window, its menus in the strip's style, the
    // editor's per-frame call driven by the test.
    zra::PresetManager* makeManager() {
        // The panel is added to the host before it is given its rectangle and filled. Its
        // callbacks read and write the fixture's members at the time they are called, so a test
        // may set loaded after the panel was made. reload() fills the tree and the list from the
        // library's current index.
        auto* m = new zra::PresetManager;
        m->library = &library;
        m->loadedPreset = [this] { return loaded; };
        m->onLoad = [this](int n) { loads.push_back(n); };
        m->onClosed = [this] { ++managerClosed; };
        library.onMoved = [this](const std::string& from, const std::string& to) { renames.push_back({from, to}); };
        m->menuStyle = &kvui::kStripMenu;
        widget("host")->addChildRelative(m, zr::WidgetZRel::Before, nullptr);
        m->setRect(0, 0, 800, 600);
        m->reload();
        settle();
        return m;
    }
    // The keys typed so far reach the panel first.
    void frame(zra::PresetManager* m) {
        settle();
        // Stands for the call the editor makes once per frame. A rename confirmed with Enter and
        // an armed DELETE that runs out take effect here, so a test that checks them right after
        // the key or the wait needs frame() and not just settle().
        m->poll();
        settle();
    }
    // r counts the rows as listed, like manager->rows. The result is null for a row that is
    // scrolled out of view and has no widget. The tests fetch the widget again for later uses, as
    // reloading and scrolling can change which widget shows a row.
    zr::ZRListRow* listRow(zra::PresetManager* m, int r) {
        return m->presetList.getRowWidget(m->listSource.getIndexChild(r, m->listSource.getRootIndex()));
    }
    // Goes from the path to the bank's current number and from there to its row. Library and panel
    // have to agree on the numbers, so after a rescan the panel is reloaded before this is used.
    zr::ZRListRow* bankRow(zra::PresetManager* m, const char* path) {
        return m->bankTree.getRowWidget(m->bankSource.indexOfBank(library.index.bankAt(path)));
    }
    void rightClickOn(zr::ZRWidget* w) {
        const qk::Vec2T<int> c = centre(w);
        pointerTo(c.x, c.y);
        button(3, true);
        button(3, false);
        settle();
        // Thirty frames of 1/60 second are half a second of the window's time, in which the menu
        // can finish opening before its rows are measured and clicked.
        for (int i = 0; i < 30; ++i) step(1.0 / 60);
        settle();
    }
    // Presses on one widget, moves in steps to another and lets go there.
    // `dy` moves the end point from the target's centre.
    void dragOnto(zr::ZRWidget* from, zr::ZRWidget* to, int dy = 0) {
        // Both ends are worked out before the button goes down, so a change of layout during the
        // drag does not move the target. Eight steps give the window real motion to recognise a
        // drag by: from x 100 to 260 they are 120, 140 and so on, and the last lands on 260
        // exactly.
        const qk::Vec2T<int> a = centre(from), b{centre(to).x, centre(to).y + dy};
        pointerTo(a.x, a.y);
        button(1, true);
        settle();
        for (int i = 1; i <= 8; ++i) {
            pointerTo(a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8);
            step(1.0 / 60);
        }
        settle();
        button(1, false);
        settle();
    }
    // Walks the whole widget tree from the root for a menu opened for this target. Menus that are
    // closing are passed over: a test opening several in a row on the same panel would otherwise
    // be given the previous one while it goes away.
    zr::ZRMenuWindow* menuOf(zr::ZRWidget* target) {
        for (zr::ZRWidget* w = viewport->root; w != nullptr; w = w->findNextDeep(nullptr, 0)) {
            auto* menu = zr::typedCast<zr::ZRMenuWindow>(w);
            if (menu != nullptr && menu->getTarget() == target && !menu->isDying()) return menu;
        }
        return nullptr;
    }
    // The row is a plain number, so tests depend on the order of the menu's entries: the callers
    // use 1 for Rename, 2 for Duplicate in the bank menu and 7 for Delete in the list menu. A
    // missing row fails this helper, but the calling test goes on.
    void chooseRow(zr::ZRMenuWindow* menu, int row) {
        zr::ZRWidget* w = menu->getList().getRowWidget(row);
        ASSERT_NE(w, nullptr) << "row " << row;
        clickOn(w);
    }

    std::filesystem::path root;
    std::string folder, oldXdg;
    int loaded = -1, managerClosed = 0;
    std::vector<int> loads;
    // Pairs of old and new path in the order the library reported them through onMoved.
    std::vector<std::pair<std::string, std::string>> renames;
    bool hadXdg = false, startedFonts = false;
    // Declared before the library, which keeps a bare pointer to it. Members are destroyed in
    // reverse order, so the library goes first and its pointer does not outlive the instance.
    std::unique_ptr<zra::PluginInstance> instance;
    zra::PresetLibrary library;
    zra::PresetSaveDialog* dialog = nullptr;
    int saved = -1, closed = 0;
};

// Follows one save through each place it leaves a trace: the preset file, the dialog's settings
// file, the metadata file and the index. The second opening then shows which of the inputs are
// remembered.
TEST_F(PresetBrowserWindowConcurrent, TypingANameWithTagAndAuthorSavesIntoTheUserBankAndIsRememberedAtTheNextOpening) {
    openDialog();
    ASSERT_TRUE(dialog->isVisibleCombined());
    EXPECT_EQ(std::string(dialog->nameField.getText().view()), "User 1");
    EXPECT_EQ(text(dialog->whereLabel), "User");
    type("bass one");  // replaces the proposed name, which is selected
    EXPECT_EQ(std::string(dialog->nameField.getText().view()), "bass one");
    clickOn(dialog->tagToggles[0]);
    EXPECT_EQ(dialog->tagToggles[0]->getValue(), 1);
    clickOn(fieldOf("author"));
    type("ann");
    zr::ZRWidget* rating = fieldOf("rating");
    // Each click adds a star, so two clicks read "**" here and end up as rating=2 in the metadata
    // below.
    clickOn(rating);
    clickOn(rating);
    EXPECT_EQ(std::string(static_cast<zr::ZRButton*>(rating)->getText().view()), "**");

    clickOn(dialog->saveButton);
    ASSERT_GE(saved, 0) << text(dialog->statusLabel);
    EXPECT_FALSE(dialog->isVisibleCombined());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(readFile(folder + "/bass one.orvanepreset"), state());
    // The whole text is compared, so this also shows what is not remembered: the tag that was
    // switched on and the rating have no line in it.
    EXPECT_EQ(readFile(folder + "/.savedialog"), "tree=0\nbank=User\nfield.author=ann\n");
    const std::string meta = readFile(folder + "/.library");
    EXPECT_NE(meta.find("[bass one.orvanepreset]"), std::string::npos) << meta;
    EXPECT_NE(meta.find("author=ann"), std::string::npos) << meta;
    EXPECT_NE(meta.find("rating=2"), std::string::npos) << meta;
    EXPECT_EQ(library.index.presets[size_t(saved)].meta.tags, (std::vector<uint16_t>{0}));

    openDialog();
    EXPECT_EQ(std::string(static_cast<zra::PmField*>(fieldOf("author"))->getText().view()), "ann");
    EXPECT_EQ(dialog->tagToggles[0]->getValue(), 0) << "tags start off at every opening";
    EXPECT_EQ(text(dialog->whereLabel), "User");
}

// The button reads "REPLACE?" both before and after the confirmation has run out, so its caption
// proves nothing by itself. The file still holding "old" after the late click is what shows that
// the click armed the question anew instead of answering it.
TEST_F(PresetBrowserWindowConcurrent, AnExistingNameAsksReplaceAndOnlyASecondClickWithinFiveSecondsReplaces) {
    openDialog();
    type("Warm");  // replaces the proposed name, which is selected
    clickOn(dialog->chooseButton);
    ASSERT_TRUE(dialog->bankTree.isVisibleCombined());
    // Nothing has been saved at this point, so the bank is still empty and no field is listed.
    // After the save further down the same file names the bank and has a line for the author.
    EXPECT_EQ(readFile(folder + "/.savedialog"), "tree=1\nbank=\n") << "toggling writes at once";
    dialog->bankTree.expandAllRecursive(false);
    settle();
    zr::ZRListRow* pads = dialog->bankTree.getRowWidget(dialog->bankSource.indexOfBank(library.index.bankAt("Pads")));
    ASSERT_NE(pads, nullptr);
    clickOn(pads);
    EXPECT_EQ(text(dialog->whereLabel), "Pads");
    // Choosing a bank must leave a name that was typed before it alone; the save below depends on
    // both.
    ASSERT_EQ(std::string(dialog->nameField.getText().view()), "Warm");

    clickOn(dialog->saveButton);
    EXPECT_EQ(std::string(dialog->saveButton->getText().view()), "REPLACE?");
    EXPECT_EQ(text(dialog->statusLabel), "\"Warm\" is in Pads already: SAVE again to replace it");
    EXPECT_EQ(readFile(folder + "/Pads/Warm.orvanepreset"), "old");
    EXPECT_TRUE(dialog->isVisibleCombined());

    // Half a second more than the five the confirmation lasts.
    step(5.5);  // the confirmation runs out: the next click arms it again
    settle();
    clickOn(dialog->saveButton);
    EXPECT_EQ(std::string(dialog->saveButton->getText().view()), "REPLACE?");
    EXPECT_EQ(readFile(folder + "/Pads/Warm.orvanepreset"), "old");

    clickOn(dialog->saveButton);
    ASSERT_GE(saved, 0) << text(dialog->statusLabel);
    EXPECT_EQ(readFile(folder + "/Pads/Warm.orvanepreset"), state());
    // The author's line is there with an empty value because the field was left empty in this
    // save. The tree's state from the click on the choose button is kept alongside the new bank.
    EXPECT_EQ(readFile(folder + "/.savedialog"), "tree=1\nbank=Pads\nfield.author=\n");

    openDialog();
    EXPECT_TRUE(dialog->bankTree.isVisibleCombined()) << "the tree stays shown across openings";
    EXPECT_EQ(text(dialog->whereLabel), "Pads");
}

// Another program saves the same new name while the dialog is open: SAVE
// does not replace its file but asks, as for a name the list shows.
TEST_F(PresetBrowserWindowConcurrent, ANameAnotherProgramTookMeanwhileAsksReplaceToo) {
    openDialog();
    type("Late");
    // Written after the dialog opened and without a rescan, so the library's index does not list
    // the preset. The question below can come only from looking at the folder at the time of the
    // save.
    std::ofstream(folder + "/Late.orvanepreset", std::ios::binary) << "theirs";
    clickOn(dialog->saveButton);
    EXPECT_EQ(std::string(dialog->saveButton->getText().view()), "REPLACE?");
    EXPECT_EQ(text(dialog->statusLabel), "\"Late\" is in User already: SAVE again to replace it");
    EXPECT_EQ(readFile(folder + "/Late.orvanepreset"), "theirs");
    EXPECT_EQ(saved, -1);
    EXPECT_TRUE(dialog->isVisibleCombined());

    clickOn(dialog->saveButton);
    ASSERT_GE(saved, 0) << text(dialog->statusLabel);
    EXPECT_EQ(readFile(folder + "/Late.orvanepreset"), state());
    EXPECT_FALSE(dialog->isVisibleCombined());
}

// The metadata file's section of one preset, from its head to the next.
std::string sectionOf(const std::string& meta, const std::string& key) {
    // The search for the end starts one past the head and stops at a line break followed by a
    // bracket. For "[a]", "x=1", "[b]" on three lines the break is at offset 7, so 8 characters
    // are returned: the section with its own last line break. The last section runs to the end of
    // the text, and an unknown key gives an empty string.
    const size_t at = meta.find("[" + key + "]\n");
    if (at == std::string::npos) return {};
    const size_t end = meta.find("\n[", at + 1);
    return meta.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

// A save over shows the tags and fields of the preset it replaces wherever
// the user set none in this dialog, and says so; the second SAVE writes what
// is shown. An edit of the name takes the filling back.
TEST_F(PresetBrowserWindowConcurrent, ASaveOverFillsInTheReplacedPresetsTagsAndFieldsAndWritesWhatIsShown) {
    // Two presets with metadata of their own, and a settings file written by hand, so that the
    // author field starts with a remembered "ann". This lets the test tell three sources of a
    // value apart: remembered, taken from the replaced preset, and typed.
    std::ofstream(folder + "/gamma.orvanepreset", std::ios::binary) << "old";
    std::ofstream(folder + "/deep bass.orvanepreset", std::ios::binary) << "old";
    std::ofstream(folder + "/.savedialog", std::ios::binary) << "tree=0\nbank=User\nfield.author=ann\n";
    library.rescan();
    // The second argument asks for the tag to be made if it is missing. "Keys" is not among the
    // configured tags, so its toggle in the dialog comes from the library's index.
    const int keys = library.index.tagId("Keys", true);
    const int gamma = library.fileIndexOf(folder + "/gamma.orvanepreset");
    library.index.setTag(gamma, keys, true);
    library.index.setField(gamma, "comment", "gig opener");
    library.index.setField(gamma, "author", "me");
    library.index.setField(gamma, "rating", "3");
    library.index.setTag(library.fileIndexOf(folder + "/deep bass.orvanepreset"), 0, true); // Bass
    ASSERT_TRUE(library.writeMeta());
    // Gives -1 for a tag the library does not know or the dialog has no toggle for, so a missing
    // toggle fails the comparison instead of reading past the end of the list.
    const auto toggle = [&](const std::string& tag) {
        const int t = library.index.tagId(tag, false);
        return t >= 0 && size_t(t) < dialog->tagToggles.size() ? dialog->tagToggles[size_t(t)]->getValue() : -1;
    };
    const auto field = [&](const char* key) {
        return std::string(static_cast<zra::PmField*>(fieldOf(key))->getText().view());
    };

    openDialog();
    ASSERT_EQ(field("author"), "ann") << "remembered";
    type("gamma");
    clickOn(dialog->saveButton);
    EXPECT_EQ(std::string(dialog->saveButton->getText().view()), "REPLACE?");
    EXPECT_EQ(text(dialog->statusLabel),
              "\"gamma\" is in User already: SAVE again to replace it - its tags and fields are filled in");
    EXPECT_EQ(toggle("Keys"), 1);
    EXPECT_EQ(toggle("Bass"), 0);
    // "ann" was filled in by the dialog and not typed, so it does not count as set by the user and
    // gives way to the replaced preset's author.
    EXPECT_EQ(field("author"), "me");
    EXPECT_EQ(field("comment"), "gig opener");
    EXPECT_EQ(std::string(static_cast<zr::ZRButton*>(fieldOf("rating"))->getText().view()), "***");
    clickOn(&dialog->nameField);
    tapKey(XK_End);
    tapKey(XK_BackSpace); // another name: the filling goes with the question
    settle();
    ASSERT_EQ(std::string(dialog->nameField.getText().view()), "gamm");
    EXPECT_EQ(std::string(dialog->saveButton->getText().view()), "SAVE");
    EXPECT_EQ(toggle("Keys"), 0);
    // Taking the filling back restores what stood there before, the remembered author, rather than
    // leaving the field empty.
    EXPECT_EQ(field("author"), "ann");
    EXPECT_EQ(field("comment"), "");
    type("a");
    clickOn(dialog->saveButton);
    EXPECT_EQ(field("comment"), "gig opener");
    clickOn(dialog->saveButton);
    ASSERT_GE(saved, 0) << text(dialog->statusLabel);
    EXPECT_EQ(readFile(folder + "/gamma.orvanepreset"), state());
    // Compared as a whole, so a field or tag too many fails as well. The fields come in the order
    // they are configured.
    EXPECT_EQ(sectionOf(readFile(folder + "/.library"), "gamma.orvanepreset"),
              "[gamma.orvanepreset]\ntags=Keys\nauthor=me\ncomment=gig opener\nrating=3\n");

    // What the user set before SAVE stays as set: a tag switched on, the
    // author typed; the rest comes from "deep bass", typed in other capitals.
    saved = -1;
    openDialog();
    // Switching the tag and typing the author before SAVE are what mark them as set by the user.
    // Bass is not touched, so it may still be filled in from the preset that is replaced.
    clickOn(dialog->tagToggles[1]); // Lead
    clickOn(fieldOf("author"));
    // Ctrl+A selects the remembered text so that the typing replaces it instead of adding to it.
    // The name is replaced the same way below.
    holdKey(XK_Control_L, true);
    tapKey('a');
    holdKey(XK_Control_L, false);
    type("zed");
    clickOn(&dialog->nameField);
    holdKey(XK_Control_L, true);
    tapKey('a');
    holdKey(XK_Control_L, false);
    type("Deep Bass");
    clickOn(dialog->saveButton);
    EXPECT_EQ(text(dialog->statusLabel),
              "\"deep bass\" is in User already: SAVE again to replace it - its tags and fields are filled in");
    EXPECT_EQ(toggle("Bass"), 1);
    EXPECT_EQ(toggle("Lead"), 1);
    EXPECT_EQ(field("author"), "zed");
    clickOn(dialog->saveButton);
    ASSERT_GE(saved, 0) << text(dialog->statusLabel);
    // The save goes to the existing file in its own spelling. On a file system that tells capitals
    // apart, writing the typed spelling would have left two presets whose names differ in capitals
    // alone.
    EXPECT_EQ(library.index.presets[size_t(saved)].path, folder + "/deep bass.orvanepreset");
    EXPECT_EQ(readFile(folder + "/deep bass.orvanepreset"), state());
    EXPECT_FALSE(std::filesystem::exists(folder + "/Deep Bass.orvanepreset"));
    EXPECT_EQ(sectionOf(readFile(folder + "/.library"), "deep bass.orvanepreset"),
              "[deep bass.orvanepreset]\ntags=Bass,Lead\nauthor=zed\n");
}

// What REPLACE? says, and which file the second SAVE writes, where the typed
// name is there in other capitals or another normal form, once or twice.
TEST_F(PresetBrowserWindowConcurrent, ReplaceNamesTheFileItReplacesInItsOwnSpellingAndOfTwinsTheOneMeant) {
    // The same word in its two normal forms: the accented letter as one code point, and as a plain
    // letter followed by a combining accent. As file names they are different byte strings, so
    // both can lie in one folder.
    const std::string cafeNfc = "Caf\xC3\xA9", cafeNfd = "Cafe\xCC\x81";
    struct Case {
        // One situation: the files in the folder, what is typed, which preset counts as loaded,
        // the expected status line, and the name of the file expected to be overwritten.
        std::vector<std::string> files;
        std::string typed;
        std::string loaded; // "" for none
        std::string said;
        std::string replaced; // "" for none: nothing is written
    };
    const std::string again = " is in User already: SAVE again to replace it";
    // The rows show the order of choice. A file spelled exactly as typed wins; failing that, the
    // loaded preset if it is among the matches ("pAd" with "pad" loaded replaces "pad"); then a
    // single match. Several matches without either, as for "PAD", are listed and nothing is
    // written. In the list the decomposed spelling comes first, as its plain "e" sorts before the
    // accented letter's bytes.
    const Case cases[] = {
        {{"soft keys"}, "Soft Keys", "", "\"soft keys\"" + again, "soft keys"},
        {{"Pad", "pad"}, "Pad", "", "\"Pad\"" + again, "Pad"},
        {{"Pad", "pad"}, "pAd", "pad", "\"pad\"" + again, "pad"},
        {{"Pad", "pad"},
         "PAD",
         "",
         "several presets in User have that name: \"Pad\", \"pad\"; type one as it is written to replace it",
         ""},
        {{cafeNfc, cafeNfd}, cafeNfc, "", "\"" + cafeNfc + "\"" + again, cafeNfc},
        {{cafeNfc, cafeNfd},
         "CAF\xC3\x89",
         "",
         "several presets in User have that name: \"" + cafeNfd + "\", \"" + cafeNfc +
             "\"; type one as it is written to replace it",
         ""},
        {{cafeNfd}, "CAF\xC3\x89", "", "\"" + cafeNfd + "\"" + again, cafeNfd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        // The cases share one folder, so the preset files of the case before are removed first and
        // the library is rescanned once the new ones are there.
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".orvanepreset") std::filesystem::remove(e.path());
        for (const std::string& f : c.files) std::ofstream(folder + "/" + f + ".orvanepreset", std::ios::binary) << "old";
        library.rescan();
        const auto presetFiles = [&] {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(folder))
                if (e.path().extension() == ".orvanepreset") names.push_back(e.path().filename());
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = presetFiles();
        // The loaded preset is looked up after the rescan, because its number belongs to the index
        // that rescan built. -1 stands for no loaded preset.
        loaded = c.loaded.empty() ? -1 : library.fileIndexOf(folder + "/" + c.loaded + ".orvanepreset");
        dialog->loadedPreset = [this] { return loaded; };
        saved = -1;
        openDialog();
        if (qk::unicode::isAscii(c.typed)) type(c.typed);
        else dialog->nameField.setText(qk::ImmutableString(c.typed)); // keys for ASCII only
        settle();
        clickOn(dialog->saveButton);
        EXPECT_EQ(text(dialog->statusLabel), c.said);
        EXPECT_EQ(std::string(dialog->saveButton->getText().view()), c.replaced.empty() ? "SAVE" : "REPLACE?");
        // The second click is made in the refused cases too. There it has to give the same refusal
        // again, which shows that the first click did not arm a replacement.
        clickOn(dialog->saveButton);
        for (const std::string& f : c.files)
            EXPECT_EQ(readFile(folder + "/" + f + ".orvanepreset"), f == c.replaced ? state() : "old") << f;
        EXPECT_EQ(saved >= 0, !c.replaced.empty());
        if (c.replaced.empty()) {
            EXPECT_EQ(text(dialog->statusLabel), c.said) << "asked again, nothing written";
        }
        // The names are compared as a sorted list taken before and after, so a file written under
        // the typed spelling would show up as an extra entry.
        EXPECT_EQ(presetFiles(), before) << "no twin is written";
        dialog->close();
    }
}

TEST_F(PresetBrowserWindowConcurrent, EscClosesAndAFailedSaveLeavesTheDialogOpenWithTheLibrarysMessage) {
    openDialog();
    tapKey(XK_Escape);
    settle();
    EXPECT_FALSE(dialog->isVisibleCombined());
    EXPECT_EQ(closed, 1);

    openDialog();
    tapKey(XK_BackSpace);  // the selected name goes: nothing to save under
    settle();
    clickOn(dialog->saveButton);
    EXPECT_EQ(text(dialog->statusLabel), "a preset needs a name");
    EXPECT_TRUE(dialog->isVisibleCombined());

    // A bank folder that turned into a file under the dialog: the write fails.
    std::filesystem::remove_all(folder + "/Pads");
    // Pads is now a plain file, but without a rescan the index still lists it as a bank. The
    // dialog is therefore pointed at a bank that it knows and that cannot be written into.
    std::ofstream(folder + "/Pads", std::ios::binary) << "x";
    dialog->bankIndex = library.index.bankAt("Pads");
    clickOn(&dialog->nameField);
    type("x");
    clickOn(dialog->saveButton);
    // rfind with position 0 can match at the start alone, so this checks the beginning of the
    // message. The rest depends on the system's error and the path.
    EXPECT_EQ(text(dialog->statusLabel).rfind("not saved: ", 0), 0u) << text(dialog->statusLabel);
    EXPECT_TRUE(dialog->isVisibleCombined());
    EXPECT_EQ(saved, -1);
    // Neither opening, closing nor a save that failed writes the settings file. Had the dialog
    // stored them before the save went through, the file would be here.
    EXPECT_FALSE(std::filesystem::exists(folder + "/.savedialog"));
}

// The file system refuses the save: the status line gives the reason first
// and then the path, shortened in its middle to the line.
TEST_F(PresetBrowserWindowConcurrent, AFailedSaveSaysWhyFirstAndShortensThePathInItsMiddle) {
    openDialog();
    std::filesystem::remove_all(folder + "/Pads");
    std::ofstream(folder + "/Pads", std::ios::binary) << "x";
    dialog->bankIndex = library.index.bankAt("Pads");
    clickOn(&dialog->nameField);
    tapKey(XK_BackSpace);
    type("Deep Bass");
    clickOn(dialog->saveButton);
    settle();
    const std::string shown = text(dialog->statusLabel);
    // The system's text for the error comes before the path. The next two checks show that the
    // path keeps its end, with the dots standing in for a part further in.
    EXPECT_EQ(shown.rfind("not saved: Not a directory - ", 0), 0u) << shown;
    EXPECT_TRUE(shown.ends_with(".orvanepreset")) << shown;
    EXPECT_NE(shown.find("..."), std::string::npos) << "the path is longer than the line: " << shown;
    const zr::TextPaintConfig config =
        zr::FontStash::makeTextConfig(dialog->statusLabel.getFont(), qk::Color(0xFFFFFFFFu), zr::AlignLeft);
    // Measured with the label's own font against the space inside its padding, so the test follows
    // changes of the style sheet instead of relying on a number of characters.
    EXPECT_LE(zr::FontStash::textWidth(config, shown), float(dialog->statusLabel.getPaddingRect().w)) << shown;
    EXPECT_EQ(saved, -1);
}

// A preset whose file is a link to something that is no file (here a
// device node): the replace writes nothing, the node stays, and the status
// line says why.
TEST_F(PresetBrowserWindowConcurrent, AReplaceOfAPresetLinkedToADeviceSaysWhyAndLeavesTheNode) {
    // A small file system of its own for the device node, since making a node needs privileges and
    // a mount that allows it. Where that is not to be had the test is skipped and not failed.
    zr::test::ScratchMount disk("64k");
    if (!disk.ok()) GTEST_SKIP() << "needs root and a tmpfs, for a device node";
    const std::string device = disk / "zero";
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    std::filesystem::create_symlink(device, folder + "/Late.orvanepreset");
    openDialog();
    type("Late");
    clickOn(dialog->saveButton);
    // The link counts as an existing preset of that name, so the dialog asks first as for a plain
    // file. The refusal comes with the second click, when the write is tried.
    EXPECT_EQ(std::string(dialog->saveButton->getText().view()), "REPLACE?");
    clickOn(dialog->saveButton);
    settle();
    const std::string shown = text(dialog->statusLabel);
    EXPECT_EQ(shown.rfind("not saved: it is a link to a device - ", 0), 0u) << shown;
    EXPECT_EQ(saved, -1);
    // lstat looks at the node itself. It has to be a character device still, and the preset still
    // a link: a replacement that renamed a new file over either of them would change one of these
    // two answers.
    struct stat node {};
    ASSERT_EQ(::lstat(device.c_str(), &node), 0);
    EXPECT_TRUE(S_ISCHR(node.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/Late.orvanepreset"));
}

// The dialog's own settings file grown far past any it writes (sparse):
// not read, set aside whole, and said in the status line at the opening.
TEST_F(PresetBrowserWindowConcurrent, ADialogSettingsFileTooLargeToReadIsSetAsideAndSaid) {
    const std::string settings = folder + "/.savedialog";
    // The file is created empty and then grown to 2 << 30 = 2147483648 bytes without writing them,
    // which takes hardly any disk space on a file system with sparse files. The same number
    // appears in the expected message.
    std::ofstream(settings, std::ios::binary).flush();
    std::filesystem::resize_file(settings, uint64_t(2) << 30);
    openDialog();
    EXPECT_EQ(text(dialog->statusLabel), ".savedialog: larger than " + std::to_string(zra::kMaxStateBytes) +
                                             " bytes (2147483648), set aside as .savedialog.bad");
    // The full size under the new name shows that the file was set aside whole and not cut to the
    // part that may be read.
    EXPECT_EQ(std::filesystem::file_size(settings + ".bad"), uint64_t(2) << 30);
    EXPECT_EQ(std::string(dialog->nameField.getText().view()), "User 1");
}

TEST_F(PresetBrowserWindowConcurrent, EnterInTheCommentBreaksTheLineAndEnterInTheNameSaves) {
    openDialog();
    type("Keys");
    auto* comment = static_cast<zra::PmField*>(fieldOf("comment"));
    clickOn(comment);
    type("one");
    tapKey(XK_Return);
    type("two");
    EXPECT_EQ(comment->text(), "one\ntwo");
    EXPECT_TRUE(dialog->isVisibleCombined()) << "Enter in the comment does not save";

    // A field that commits when it loses the focus, as the panel's are.
    int commits = 0;
    // The dialog's field is switched to committing on blur here, so one test covers both uses of
    // the class: Enter as a line break, and a single commit when the click on the name takes the
    // focus away.
    comment->commitOnBlur = true;
    comment->onCommit = [&] { ++commits; };
    clickOn(&dialog->nameField);
    EXPECT_EQ(commits, 1);
    tapKey(XK_End);
    tapKey(XK_Return);
    settle();
    ASSERT_GE(saved, 0) << text(dialog->statusLabel);
    // The line break typed into the comment has to survive the save into the index. It must not
    // end the value or reach the name.
    EXPECT_EQ(library.index.presets[size_t(saved)].name, "Keys");
    EXPECT_EQ(library.index.presets[size_t(saved)].meta.fields.at("comment"), "one\ntwo");
}

// A comment keeps a bounded text, as a long line costs each frame its whole
// length: a paste beyond it keeps the beginning, and the field says so.
TEST_F(PresetBrowserWindowConcurrent, ACommentPastedBeyondItsBoundIsCutAndTheFieldSaysSo) {
    openDialog();
    auto* comment = static_cast<zra::PmField*>(fieldOf("comment"));
    clickOn(comment);
    std::string pasted;
    while (pasted.size() < size_t(zra::PmField::kLongTextMaxCharacters) + 1000) pasted += "one long line of words ";
    // The text is plain ASCII, so one byte is one character and substr() below cuts where the
    // field does. It is more than 1000 characters over the bound.
    zr::ZRSystem::setClipboardText(pasted);
    holdKey(XK_Control_L, true);
    tapKey(XK_v);
    holdKey(XK_Control_L, false);
    // The paste is waited for by its effect, as the clipboard's text may arrive some frames after
    // the key.
    ASSERT_TRUE(stepUntil([&] { return !comment->text().empty(); }));
    EXPECT_EQ(comment->text(), pasted.substr(0, size_t(zra::PmField::kLongTextMaxCharacters)));
    EXPECT_EQ(std::string(comment->getTooltipText().view()), "Cut to 262,144 characters");
}

TEST_F(PresetBrowserWindowConcurrent, ThePanelFiltersAsTheUserTypesAndTakesItsScopeFromTheBankTree) {
    // Built by hand and not by makeManager(), so the panel runs here without the callbacks for
    // loading, closing and the loaded preset.
    auto* manager = new zra::PresetManager;
    manager->library = &library;
    widget("host")->addChildRelative(manager, zr::WidgetZRel::Before, nullptr);
    manager->setRect(0, 0, 800, 600);
    manager->reload();
    settle();
    auto status = [&] { return text(manager->statusLabel); };
    // The count includes the presets that are not files, such as the instrument's factory
    // programs, so it is taken from the index and not written down as a number.
    const size_t all = library.index.presets.size();
    EXPECT_EQ(status(), std::to_string(all) + " presets");

    clickOn(&manager->searchField);
    type("wa");
    EXPECT_EQ(manager->rows.size(), 1u) << status();
    EXPECT_EQ(status(), "1 preset");
    EXPECT_EQ(manager->listSource.textOf(manager->listSource.getIndexChild(0, manager->listSource.getRootIndex())),
              "Warm   Pads");
    // Esc clears the search at once.
    tapKey(XK_Escape);
    settle();
    EXPECT_EQ(std::string(manager->searchField.getText().view()), "");
    EXPECT_EQ(manager->rows.size(), all);
    // The arrows step the list from the search field, which keeps the focus.
    tapKey(XK_Down);
    tapKey(XK_Down);
    settle();
    // The first Down selects the first row and the second one moves on, so the selection is
    // rows[1]. Up then goes back to rows[0], while the keys are still sent to the search field.
    ASSERT_EQ(manager->selectedPresets().size(), 1u);
    EXPECT_EQ(manager->selectedPresets().front(), manager->rows[1].preset);
    tapKey(XK_Up);
    settle();
    EXPECT_EQ(manager->selectedPresets().front(), manager->rows[0].preset);
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), &manager->searchField);

    zr::ZRListRow* pads = manager->bankTree.getRowWidget(manager->bankSource.indexOfBank(library.index.bankAt("Pads")));
    ASSERT_NE(pads, nullptr);
    clickOn(pads);
    EXPECT_EQ(manager->scopePath, "Pads");
    EXPECT_EQ(status(), "Pads: 1 preset");

    // A bank made from the panel appears in the tree and on disk at once.
    manager->newBank();
    settle();
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Pads/New Bank"));
    EXPECT_EQ(status(), "made Pads/New Bank - type its name, Enter");
    // A row widget for the new bank means that the tree shows it, which a bank below a collapsed
    // Pads would not get.
    EXPECT_NE(manager->bankTree.getRowWidget(manager->bankSource.indexOfBank(manager->scope)), nullptr);
}

TEST_F(PresetBrowserWindowConcurrent, DeleteAsksSureAndOnlyASecondClickWithinFiveSecondsDeletes) {
    auto* manager = new zra::PresetManager;
    manager->library = &library;
    widget("host")->addChildRelative(manager, zr::WidgetZRel::Before, nullptr);
    manager->setRect(0, 0, 800, 600);
    // The scope is set by number before the panel is filled. Warm is the one preset in Pads, so
    // row 0 of the list is Warm.
    manager->selectScope(library.index.bankAt("Pads"));
    manager->reload();
    settle();
    auto caption = [](zr::ZRButton* b) { return std::string(b->getText().view()); };
    zr::ZRListRow* warm = manager->presetList.getRowWidget(
        manager->listSource.getIndexChild(0, manager->listSource.getRootIndex()));
    ASSERT_NE(warm, nullptr);
    clickOn(warm);
    ASSERT_EQ(manager->selectedPresets().size(), 1u);

    clickOn(manager->deletePresetsButton);
    EXPECT_EQ(caption(manager->deletePresetsButton), "SURE?");
    EXPECT_EQ(readFile(folder + "/Pads/Warm.orvanepreset"), "old");
    // The other DELETE takes over the confirmation and gives the caption back.
    clickOn(manager->deleteBankButton);
    // Just one of the two buttons can be armed at a time. If both stayed armed, a click meant as
    // the first one on either button could delete at once.
    EXPECT_EQ(caption(manager->deletePresetsButton), "DELETE");
    EXPECT_EQ(caption(manager->deleteBankButton), "SURE?");
    EXPECT_TRUE(std::filesystem::exists(folder + "/Pads"));

    clickOn(manager->deletePresetsButton);
    // Lets the confirmation from the click before it run out, so the following click counts as a
    // first one. The caption is the same either way; the file still being there is the proof.
    step(5.5);  // too late: the click arms the button again
    settle();
    clickOn(manager->deletePresetsButton);
    EXPECT_EQ(caption(manager->deletePresetsButton), "SURE?");
    EXPECT_TRUE(std::filesystem::exists(folder + "/Pads/Warm.orvanepreset"));

    clickOn(manager->deletePresetsButton);
    EXPECT_EQ(caption(manager->deletePresetsButton), "DELETE");
    EXPECT_EQ(text(manager->statusLabel), "1 moved to the trash (Ctrl+Z puts it back)");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/Warm.orvanepreset"));
    // The trash lies under the data folder as the desktop's trash convention has it, so the
    // temporary data folder keeps the deleted preset out of the user's own trash.
    EXPECT_TRUE(std::filesystem::exists(root / "Trash/files/Warm.orvanepreset"));
    EXPECT_EQ(manager->scopePath, "Pads");
    EXPECT_TRUE(manager->rows.empty());

    // Factory programs are never deleted.
    manager->selectScope(library.index.bankAt("Factory"));
    settle();
    zr::ZRListRow* program = manager->presetList.getRowWidget(
        manager->listSource.getIndexChild(0, manager->listSource.getRootIndex()));
    ASSERT_NE(program, nullptr);
    clickOn(program);
    // Called directly, past the button and its question, so the refusal checked below comes from
    // the delete itself.
    manager->deleteSelected();
    EXPECT_EQ(text(manager->statusLabel), "nothing deleted (factory programs cannot be)");
}

// An armed DELETE of either kind that gets no second click reads "DELETE"
// again once its five seconds are out, as the editor polls the panel.
TEST_F(PresetBrowserWindowConcurrent, AnArmedDeleteGetsItsCaptionBackWhenItsTimeRunsOut) {
    zra::PresetManager* manager = makeManager();
    clickOn(bankRow(manager, "Pads"));
    clickOn(listRow(manager, 0));
    // 4.9 and then 0.2 more seconds put one look on each side of the five-second limit. frame() is
    // needed after each step because the caption is given back by poll() and not by the passing of
    // time alone.
    for (zr::ZRButton* b : {manager->deletePresetsButton, manager->deleteBankButton}) {
        clickOn(b);
        frame(manager);
        EXPECT_EQ(text(*b), "SURE?");
        step(4.9);
        frame(manager);
        EXPECT_EQ(text(*b), "SURE?") << "4.9 s after the click";
        step(0.2);
        frame(manager);
        EXPECT_EQ(text(*b), "DELETE") << "5.1 s after the click; " << saveLastFrame("still-sure");
    }
    EXPECT_EQ(readFile(folder + "/Pads/Warm.orvanepreset"), "old");
}

// The bank DELETE, clicked twice in the window, while another user swaps a
// folder of the bank for a link to this user's private folder just as the
// delete is about to go into it: the private folder keeps all its files.
TEST_F(PresetBrowserWindowConcurrent, TheBankDeleteNeverGoesThroughAFolderSwappedForALink) {
    namespace fs = std::filesystem;
    // The folder outside the bank holds files of the same names as the bank's. A delete that
    // followed the link would find "Air.orvanepreset" there and remove it, and the final reads
    // would no longer give "own".
    const std::string own = (root / "private").string();
    fs::create_directories(own);
    for (const char* name : {"Air.orvanepreset", "Warm.orvanepreset"}) std::ofstream(own + "/" + name) << "own";
    std::ofstream(folder + "/Pads/Soft/Air.orvanepreset", std::ios::binary) << "air";
    library.rescan();
    zra::PresetManager* manager = makeManager();
    clickOn(bankRow(manager, "Pads"));
    ASSERT_EQ(manager->scopePath, "Pads");
    const std::string soft = folder + "/Pads/Soft";
    bool swapped = false;
    // The hook is called at the steps of the tree walk, and the swap is made at the step that
    // opens Soft, the narrowest moment for it. swapped keeps it to one time, and also tells the
    // test afterwards that the hook was reached.
    zr::setFileTreeStepHook([&](zr::FileTreeStep step, const zr::FilePath& path) {
        if (step == zr::FileTreeStep::OpenFolder && path.view() == soft && !swapped) {
            fs::rename(soft, (root / "moved").string());
            fs::create_directory_symlink(own, soft);
            swapped = true;
        }
        return false;
    });
    clickOn(manager->deleteBankButton);
    clickOn(manager->deleteBankButton);
    frame(manager);
    // The hook is global and refers to local variables of this test, so it has to be cleared
    // before the test ends.
    zr::setFileTreeStepHook({});
    EXPECT_TRUE(swapped);
    EXPECT_EQ(text(manager->statusLabel), "deleted Pads");
    // symlink_status does not follow links, so a link left at that path would count as existing
    // even if its target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/Pads")));
    EXPECT_EQ(readFile(own + "/Air.orvanepreset"), "own");
    EXPECT_EQ(readFile(own + "/Warm.orvanepreset"), "own");
}

TEST_F(PresetBrowserWindowConcurrent, DraggingTheGapsBetweenTheColumnsResizesThemDownToTheirMinimum) {
    zra::PresetManager* manager = makeManager();
    // In window pixels: the middle of the gap after a column.
    auto gapAfter = [&](zr::ZRWidget* column) {
        const qk::RectT<int> r = column->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return qk::Vec2T<int>{r.x - content.x + r.w + 4, r.y - content.y + r.h / 2};
    };
    auto dragBy = [&](zr::ZRWidget* column, int dx) {
        const qk::Vec2T<int> a = gapAfter(column);
        pointerTo(a.x, a.y);
        settle();
        button(1, true);
        settle();
        for (int i = 1; i <= 6; ++i) {
            pointerTo(a.x + dx * i / 6, a.y);
            step(1.0 / 60);
        }
        button(1, false);
        frame(manager);
    };
    const int tree = manager->bankTree.getRect().w, list = manager->presetList.getRect().w;
    const int details = manager->detailsPane.getRect().w;
    ASSERT_GT(tree, 160);

    dragBy(&manager->bankTree, 60);
    EXPECT_NEAR(manager->bankTree.getRect().w, tree + 60, 1) << saveLastFrame("tree-gap");
    // What the tree gains the list loses, and the details keep their width. The tolerance of one
    // pixel allows for the pointer's whole-pixel steps.
    EXPECT_NEAR(manager->presetList.getRect().w, list - 60, 1);
    EXPECT_EQ(manager->presetList.getRect().x, manager->bankTree.getRect().w + 8);
    EXPECT_EQ(manager->detailsPane.getRect().w, details);

    // Far past the details' minimum: the gap stops there, and the pane's
    // editors are laid out at its new width.
    dragBy(&manager->presetList, 600);
    EXPECT_EQ(manager->detailsPane.getRect().w, 160) << saveLastFrame("list-gap");
    // The gap after the list moves width between list and details. With a list of 300 and details
    // of 200 at the start, the first drag leaves 240, and the details' fall to 160 frees 40 more,
    // giving 280.
    EXPECT_NEAR(manager->presetList.getRect().w, list - 60 + details - 160, 1);
    EXPECT_EQ(manager->nameField.getRect().w, 160 - 16);
}

TEST_F(PresetBrowserWindowConcurrent, TheDetailsPaneEditsTheSelectedPresetAndF2RenamesItInPlace) {
    // Cold sorts before Warm, so row 0 is Cold and row 1 is Warm in this test.
    std::ofstream(folder + "/Pads/Cold.orvanepreset", std::ios::binary) << "cold";
    library.rescan();
    zra::PresetManager* manager = makeManager();
    ASSERT_NE(bankRow(manager, "Pads"), nullptr);
    clickOn(bankRow(manager, "Pads"));
    ASSERT_EQ(manager->rows.size(), 2u);
    ASSERT_NE(listRow(manager, 1), nullptr);
    clickOn(listRow(manager, 1));  // Warm
    EXPECT_EQ(loads, std::vector<int>{manager->rows[1].preset}) << "PREVIEW loads a clicked preset";
    EXPECT_EQ(std::string(manager->nameField.getText().view()), "Warm");
    EXPECT_EQ(text(manager->caption), "Pads");

    // The author commits when the focus leaves its field.
    auto* author = static_cast<zra::PmField*>(manager->fieldEdits[0]);
    clickOn(author);
    type("ann");
    // This click does two things: it takes the focus from the author field, which commits the
    // text, and it switches the tag. The metadata read below has to contain the author although no
    // Enter was pressed.
    clickOn(manager->tagToggles[1]);
    EXPECT_EQ(text(manager->statusLabel), "tagged 1 with Lead");
    std::string meta = readFile(folder + "/.library");
    EXPECT_NE(meta.find("author=ann"), std::string::npos) << meta;
    EXPECT_EQ(manager->tagToggles[1]->getValue(), 1);

    // F2 in the list opens the row's editor; Escape leaves everything as it was.
    clickOn(listRow(manager, 1));
    tapKey(XK_F2);
    settle();
    ASSERT_EQ(manager->inlineField.getVisibility(), zr::Visibility::Visible) << saveLastFrame("no-inline-editor");
    EXPECT_EQ(manager->inlineField.text(), "Warm");
    // The editor opens with its text selected, so typing replaces the old name. Escape then has to
    // drop the text and end at the editor, without going on to close the panel.
    type("Zed");
    tapKey(XK_Escape);
    frame(manager);
    EXPECT_NE(manager->inlineField.getVisibility(), zr::Visibility::Visible);
    EXPECT_TRUE(manager->isShown()) << "Escape in the editor does not close the panel";
    EXPECT_TRUE(std::filesystem::exists(folder + "/Pads/Warm.orvanepreset"));

    // Enter renames on the next frame; the renamed preset stays selected.
    clickOn(listRow(manager, 1));
    tapKey(XK_F2);
    type("Arctic");
    tapKey(XK_Return);
    frame(manager);
    EXPECT_EQ(text(manager->statusLabel), "renamed");
    // The library's owner hears of the move, so a loaded preset can follow
    // its file.
    using Rename = std::pair<std::string, std::string>;
    // Exactly one move is reported, with full paths. The Escape before it must not have produced
    // an entry.
    EXPECT_EQ(renames, (std::vector<Rename>{{folder + "/Pads/Warm.orvanepreset", folder + "/Pads/Arctic.orvanepreset"}}));
    EXPECT_EQ(readFile(folder + "/Pads/Arctic.orvanepreset"), "old");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/Warm.orvanepreset"));
    ASSERT_EQ(manager->selectedPresets().size(), 1u);
    EXPECT_EQ(library.index.presets[size_t(manager->selectedPresets().front())].name, "Arctic");
    meta = readFile(folder + "/.library");
    EXPECT_NE(meta.find("[Pads/Arctic.orvanepreset]"), std::string::npos) << "the metadata went with it: " << meta;

    // A name that is taken: refused in the status line, both files kept.
    tapKey(XK_F2);
    // "Cold" is the other preset of this bank. Both files are read afterwards by content, so a
    // rename that overwrote one of them or exchanged them would be noticed.
    type("Cold");
    tapKey(XK_Return);
    frame(manager);
    EXPECT_EQ(text(manager->statusLabel), "not renamed: a preset of that name is there already");
    EXPECT_EQ(readFile(folder + "/Pads/Arctic.orvanepreset"), "old");
    EXPECT_EQ(readFile(folder + "/Pads/Cold.orvanepreset"), "cold");
}

TEST_F(PresetBrowserWindowConcurrent, RightClickMenusDeleteAPresetAndDuplicateAndRenameABank) {
    std::ofstream(folder + "/Pads/Cold.orvanepreset", std::ios::binary) << "cold";
    library.rescan();
    zra::PresetManager* manager = makeManager();
    clickOn(bankRow(manager, "Pads"));
    ASSERT_NE(listRow(manager, 0), nullptr);
    rightClickOn(listRow(manager, 0));  // Cold
    zr::ZRMenuWindow* menu = menuOf(manager);
    ASSERT_NE(menu, nullptr) << saveLastFrame("no-list-menu");
    // The right click has to select the row under the pointer first. Without that the menu's
    // Delete would act on the selection from before, which here is empty.
    EXPECT_EQ(manager->selectedPresets(), std::vector<int>{manager->rows[0].preset});
    chooseRow(menu, 7);  // Delete
    EXPECT_EQ(text(manager->statusLabel), "1 moved to the trash (Ctrl+Z puts it back)");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/Cold.orvanepreset"));
    EXPECT_TRUE(std::filesystem::exists(root / "Trash/files/Cold.orvanepreset"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Pads/Warm.orvanepreset"));

    rightClickOn(bankRow(manager, "Pads"));
    menu = menuOf(manager);
    ASSERT_NE(menu, nullptr) << saveLastFrame("no-bank-menu");
    chooseRow(menu, 2);  // Duplicate
    EXPECT_EQ(text(manager->statusLabel), "copied to Pads copy");
    EXPECT_EQ(readFile(folder + "/Pads copy/Warm.orvanepreset"), "old");
    // The copy becomes the scope, and the next right click works on it. Renaming the copy and not
    // Pads leaves the original in place.
    EXPECT_EQ(manager->scopePath, "Pads copy");

    rightClickOn(bankRow(manager, "Pads copy"));
    menu = menuOf(manager);
    ASSERT_NE(menu, nullptr);
    chooseRow(menu, 1);  // Rename
    ASSERT_EQ(manager->inlineField.getVisibility(), zr::Visibility::Visible) << saveLastFrame("no-bank-editor");
    type("Keys");
    tapKey(XK_Return);
    frame(manager);
    EXPECT_EQ(text(manager->statusLabel), "bank renamed");
    EXPECT_EQ(manager->scopePath, "Keys");
    EXPECT_EQ(readFile(folder + "/Keys/Warm.orvanepreset"), "old");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads copy"));
}

TEST_F(PresetBrowserWindowConcurrent, WithPreviewOffOnlyADoubleClickLoadsAndShortcutsCopyAndPaste) {
    zra::PresetManager* manager = makeManager();
    clickOn(manager->previewButton);
    EXPECT_EQ(text(manager->statusLabel), "preview off: Enter or a double click loads");
    clickOn(bankRow(manager, "Pads"));
    ASSERT_NE(listRow(manager, 0), nullptr);
    clickOn(listRow(manager, 0));
    EXPECT_TRUE(loads.empty());
    const qk::Vec2T<int> c = centre(listRow(manager, 0));
    // The two clicks follow each other without settling in between, so that they fall within the
    // double-click time. clickOn() would run frames after the first one.
    click(c.x, c.y);
    click(c.x, c.y);
    settle();
    // One entry in the list: the double click loads once, and the single click before it has
    // loaded nothing.
    EXPECT_EQ(loads, std::vector<int>{manager->rows[0].preset});

    // Ctrl+C in the list, then Ctrl+V into another bank.
    holdKey(XK_Control_L, true);
    tapKey(XK_c);
    holdKey(XK_Control_L, false);
    settle();
    EXPECT_EQ(text(manager->statusLabel), "1 copied: pick a bank (and a slot) and PASTE");
    manager->bankTree.expandAllRecursive(false);
    settle();
    ASSERT_NE(bankRow(manager, "Pads/Soft"), nullptr);
    clickOn(bankRow(manager, "Pads/Soft"));
    EXPECT_EQ(manager->scopePath, "Pads/Soft") << "a bank below the top level is chosen too";
    // Gives the keyboard focus to the list. After choosing the bank it was the tree that had been
    // clicked last, and the shortcut is meant for the list.
    clickOn(&manager->presetList);
    holdKey(XK_Control_L, true);
    tapKey(XK_v);
    holdKey(XK_Control_L, false);
    settle();
    EXPECT_EQ(text(manager->statusLabel), "1 pasted");
    EXPECT_EQ(readFile(folder + "/Pads/Soft/Warm.orvanepreset"), "old");
}

TEST_F(PresetBrowserWindowConcurrent, EscClearsTheSearchThenClosesOnceAndTheFadeEndsHidden) {
    zra::PresetManager* manager = makeManager();
    // Turns on the fade, so that the closing takes some frames and its states in between can be
    // looked at.
    manager->animate(true);
    clickOn(&manager->searchField);
    type("wa");
    tapKey(XK_Escape);
    frame(manager);
    EXPECT_EQ(std::string(manager->searchField.getText().view()), "");
    EXPECT_TRUE(manager->isShown()) << "the first Esc only clears the search";

    tapKey(XK_Escape);
    frame(manager);
    EXPECT_TRUE(manager->closing);
    // The panel is still drawn while it fades but takes no more input, and its closing has already
    // been reported. Further calls of close() in that time must not report it again.
    EXPECT_TRUE(manager->getIgnoreInput());
    EXPECT_EQ(managerClosed, 1);
    manager->close();  // again while it fades: nothing more
    EXPECT_EQ(managerClosed, 1);
    EXPECT_TRUE(manager->isVisibleCombined()) << "still fading out";

    // Twenty frames are a third of a second, enough for the fade to end. The opacity is back at 1
    // then, while the panel is hidden by its visibility.
    for (int i = 0; i < 20; ++i) step(1.0 / 60);
    frame(manager);
    EXPECT_FALSE(manager->closing);
    EXPECT_FALSE(manager->isVisibleCombined());
    EXPECT_FLOAT_EQ(manager->getOpacity(), 1.0f) << "ready for the next opening";
}

TEST_F(PresetBrowserWindowConcurrent, DraggingAPresetOntoABankMovesItAndWithCtrlCopiesIt) {
    std::ofstream(folder + "/Pads/Cold.orvanepreset", std::ios::binary) << "cold";
    library.rescan();
    zra::PresetManager* manager = makeManager();
    // Soft lies below Pads and gets a row once Pads is expanded. The tree is expanded again after
    // the first drop, which has changed the banks' contents and the panel with them.
    manager->bankTree.expandAllRecursive(false);
    settle();
    clickOn(bankRow(manager, "Pads"));
    ASSERT_NE(listRow(manager, 0), nullptr);
    ASSERT_NE(bankRow(manager, "Pads/Soft"), nullptr);
    dragOnto(listRow(manager, 0), bankRow(manager, "Pads/Soft"));  // Cold
    EXPECT_EQ(text(manager->statusLabel), "1 moved to Pads/Soft") << saveLastFrame("drag-move");
    EXPECT_EQ(readFile(folder + "/Pads/Soft/Cold.orvanepreset"), "cold");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/Cold.orvanepreset"));

    manager->bankTree.expandAllRecursive(false);
    clickOn(bankRow(manager, "Pads"));
    ASSERT_NE(listRow(manager, 0), nullptr);
    // Ctrl is held through the whole drag and released after the drop, as it is the state at the
    // drop that has to decide between copying and moving.
    holdKey(XK_Control_L, true);
    dragOnto(listRow(manager, 0), bankRow(manager, "Pads/Soft"));  // Warm
    holdKey(XK_Control_L, false);
    settle();
    EXPECT_EQ(text(manager->statusLabel), "1 copied to Pads/Soft") << saveLastFrame("drag-copy");
    EXPECT_EQ(readFile(folder + "/Pads/Soft/Warm.orvanepreset"), "old");
    EXPECT_EQ(readFile(folder + "/Pads/Warm.orvanepreset"), "old");
}

TEST_F(PresetBrowserWindowConcurrent, ATagChipFiltersAndCtrlClickSelectsSeveralForTheDetails) {
    std::ofstream(folder + "/Pads/Cold.orvanepreset", std::ios::binary) << "cold";
    std::ofstream(folder + "/Pads/Soft/Dim.orvanepreset", std::ios::binary) << "dim";
    library.rescan();
    zra::PresetManager* manager = makeManager();
    clickOn(bankRow(manager, "Pads"));
    ASSERT_EQ(manager->rows.size(), 2u);
    clickOn(listRow(manager, 0));
    // The first click was made without Ctrl and sets the selection; this one adds to it. The
    // caption then names the bank of one preset and counts the other as "+1 more".
    holdKey(XK_Control_L, true);
    clickOn(listRow(manager, 1));
    holdKey(XK_Control_L, false);
    settle();
    ASSERT_EQ(manager->selectedPresets().size(), 2u);
    EXPECT_EQ(text(manager->caption), "Pads   (+1 more)");
    clickOn(manager->tagToggles[2]);  // Pad on both
    EXPECT_EQ(text(manager->statusLabel), "tagged 2 with Pad");

    // The Pad chip over all presets finds exactly the two.
    zr::ZRListRow* all = manager->bankTree.getRowWidget(manager->bankSource.indexOfBank(-1));
    ASSERT_NE(all, nullptr);
    clickOn(all);
    // The row asked for with the number -1 stands for all presets and is no bank of the index.
    EXPECT_EQ(manager->scope, zra::kScopeAll);
    ASSERT_GE(manager->tagChips.size(), 3u);
    // The chips stand in the order of the tags, so number 2 is Pad as for the toggles. Dim has no
    // tag, so the chip leaves exactly the two presets tagged above, and a second click takes the
    // filter off again.
    clickOn(manager->tagChips[2]);
    EXPECT_EQ(manager->tagChips[2]->getValue(), 1);
    EXPECT_EQ(manager->rows.size(), 2u) << text(manager->statusLabel);
    EXPECT_EQ(text(manager->statusLabel), "2 presets");
    clickOn(manager->tagChips[2]);
    EXPECT_EQ(manager->rows.size(), library.index.presets.size());
    const std::string meta = readFile(folder + "/.library");
    EXPECT_NE(meta.find("[Pads/Cold.orvanepreset]\ntags=Pad"), std::string::npos) << meta;
}

TEST_F(PresetBrowserWindowConcurrent, TheTreeKeepsItsExpandedBanksByPathWhenAReloadRenumbersThem) {
    // The folder below Keys makes it a bank that could be expanded too. It has to stay collapsed,
    // which shows that the panel does not simply expand everything after the reload.
    std::filesystem::create_directories(folder + "/Keys/Old");
    library.rescan();
    zra::PresetManager* manager = makeManager();
    // A bank without a subtree widget counts as collapsed. The path is turned into a number at
    // each call, so the same question can be asked before and after the renumbering.
    auto expanded = [&](const char* path) {
        const zr::ZRSubtreeLayout* sub =
            manager->bankTree.getSubtreeWidget(manager->bankSource.indexOfBank(library.index.bankAt(path)), false);
        return sub != nullptr && sub->isExpanded();
    };
    zr::ZRSubtreeLayout* pads =
        manager->bankTree.getSubtreeWidget(manager->bankSource.indexOfBank(library.index.bankAt("Pads")), true);
    ASSERT_NE(pads, nullptr);
    pads->setExpanded(true, false);
    settle();
    ASSERT_TRUE(expanded("Pads"));
    ASSERT_FALSE(expanded("Keys"));
    const int padsBefore = library.index.bankAt("Pads");

    // A bank sorted before the others moves every bank's number on.
    std::filesystem::create_directories(folder + "/Aaa/Sub");
    library.rescan();
    manager->reload();
    settle();
    // Checks the premise: if Pads had kept its number, a panel that remembered numbers in place of
    // paths would pass as well.
    ASSERT_NE(library.index.bankAt("Pads"), padsBefore) << "the banks were renumbered";
    EXPECT_TRUE(expanded("Pads"));
    EXPECT_FALSE(expanded("Keys"));
    EXPECT_FALSE(expanded("Aaa"));
    EXPECT_EQ(manager->expandedPaths, std::vector<std::string>{"Pads"});
}

TEST_F(PresetBrowserWindowConcurrent, OpeningScrollsToTheLoadedPresetAndANewSearchScrollsBackToTheTop) {
    for (int n = 0; n < 80; ++n)
        std::ofstream(folder + "/Pads/P" + std::to_string(100 + n) + ".orvanepreset", std::ios::binary) << "p";
    library.rescan();
    zra::PresetManager* manager = makeManager();
    // The bank's own list of preset numbers, in the order shown. The names P100 to P179 have the
    // same number of digits, so sorting by name keeps them in number order, and Warm comes after
    // them.
    const std::vector<int32_t>& pads = library.index.banks[size_t(library.index.bankAt("Pads"))].presets;
    loaded = pads.back();
    ASSERT_EQ(library.index.presets[size_t(loaded)].name, "Warm");  // the last in Pads, after P179
    manager->revealLoaded();
    frame(manager);
    EXPECT_EQ(manager->scopePath, "Pads");
    EXPECT_GT(manager->presetList.getScrollInfo().y.position, 0) << saveLastFrame("not-scrolled");
    EXPECT_EQ(manager->selectedPresets(), std::vector<int>{loaded});

    clickOn(&manager->searchField);
    // "p1" matches all eighty numbered presets, so the result is still longer than the view. With
    // a search that leaves a few rows the list would stand at the top anyway, and the check below
    // would prove nothing.
    type("p1");
    frame(manager);
    EXPECT_EQ(manager->presetList.getScrollInfo().y.position, 0) << "a new search starts at the top";
}

TEST_F(PresetBrowserWindowConcurrent, NewBankOpensItsNameInPlaceAndEnterNamesIt) {
    zra::PresetManager* manager = makeManager();
    clickOn(bankRow(manager, "Pads"));
    clickOn(manager->newBankButton);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Pads/New Bank"));
    // The bank exists on disk right after the click, but the editor for its name opens with the
    // panel's next frame, when the new row has been laid out.
    frame(manager);
    ASSERT_EQ(manager->inlineField.getVisibility(), zr::Visibility::Visible) << saveLastFrame("no-new-bank-editor");
    EXPECT_EQ(manager->inlineField.text(), "New Bank");
    type("Strings");
    tapKey(XK_Return);
    frame(manager);
    EXPECT_EQ(text(manager->statusLabel), "bank renamed");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Pads/Strings"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/New Bank"));
    EXPECT_EQ(manager->scopePath, "Pads/Strings");
}

// The names the browser's COPY, CUT, PASTE and NEW BANK give step past
// those there in other capitals: no twin appears beside "pad", "lead" or
// the folder "new bank".
TEST_F(PresetBrowserWindowConcurrent, PasteAndNewBankBesideANameInOtherCapitalsTakeAnotherName) {
    // Each file holds its own name as content and those in Into hold "theirs", so a pasted file
    // can be told from one that was there before.
    for (const char* name : {"Pad", "Lead"}) std::ofstream(folder + "/Pads/" + name + ".orvanepreset", std::ios::binary) << name;
    std::filesystem::create_directories(folder + "/Into");
    for (const char* name : {"pad", "lead"}) std::ofstream(folder + "/Into/" + name + ".orvanepreset", std::ios::binary) << "theirs";
    std::filesystem::create_directories(folder + "/new bank");
    library.rescan();
    zra::PresetManager* manager = makeManager();
    // Looks the preset up by name among the rows of the bank that was just chosen. A name that is
    // not listed is recorded as a failure, but the test goes on.
    const auto pickRow = [&](const char* bank, const std::string& name) {
        clickOn(bankRow(manager, bank));
        frame(manager);
        for (size_t r = 0; r < manager->rows.size(); ++r)
            if (library.index.presets[size_t(manager->rows[r].preset)].name == name) {
                clickOn(listRow(manager, int(r)));
                return;
            }
        ADD_FAILURE() << name << " is not listed in " << bank;
    };
    const auto pasteInto = [&](const char* bank) {
        clickOn(bankRow(manager, bank));
        clickOn(manager->pasteButton);
        frame(manager);
    };
    pickRow("Pads", "Pad");
    clickOn(manager->copyButton);
    pasteInto("Into");
    pickRow("Pads", "Lead");
    clickOn(manager->cutButton);
    pasteInto("Into");
    std::vector<std::string> into;
    for (const auto& e : std::filesystem::directory_iterator(folder + "/Into")) into.push_back(e.path().filename());
    // The order in which a folder lists its files is not defined, so the names are sorted. Sorting
    // by bytes puts capitals before small letters, hence "Pad (2)" before "lead".
    std::sort(into.begin(), into.end());
    EXPECT_EQ(into, (std::vector<std::string>{"Lead (2).orvanepreset", "Pad (2).orvanepreset", "lead.orvanepreset",
                                              "pad.orvanepreset"}))
        << saveLastFrame("paste-twins");
    EXPECT_EQ(readFile(folder + "/Into/Pad (2).orvanepreset"), "Pad");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/Lead.orvanepreset"));

    // User is the preset folder itself, where "new bank" lies. Making the bank there is what
    // brings the two spellings together.
    clickOn(bankRow(manager, "User"));
    clickOn(manager->newBankButton);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/New Bank (2)")) << text(manager->statusLabel);
    EXPECT_FALSE(std::filesystem::exists(folder + "/New Bank"));
}

TEST_F(PresetBrowserWindowConcurrent, APresetDraggedAboveAnotherRowMovesThereInItsBank) {
    std::ofstream(folder + "/Pads/Cold.orvanepreset", std::ios::binary) << "cold";
    library.rescan();
    zra::PresetManager* manager = makeManager();
    clickOn(bankRow(manager, "Pads"));
    ASSERT_EQ(manager->rows.size(), 2u);
    auto names = [&] {
        std::vector<std::string> out;
        for (const zra::PresetRow& r : manager->rows) out.push_back(library.index.presets[size_t(r.preset)].name);
        return out;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"Cold", "Warm"}));
    const int h = listRow(manager, 0)->getRect().h;
    // A quarter of the height above the centre is well inside the row's upper half: in a row 20
    // high the drop lands 5 below its top edge. That means "before Cold", while the lower half
    // would mean after it.
    dragOnto(listRow(manager, 1), listRow(manager, 0), -h / 4);  // the upper half of Cold's row
    EXPECT_EQ(text(manager->statusLabel), "1 moved to Pads") << saveLastFrame("reorder");
    EXPECT_EQ(names(), (std::vector<std::string>{"Warm", "Cold"}));
    const std::string meta = readFile(folder + "/.library");
    EXPECT_NE(meta.find("order=0"), std::string::npos) << "the order is on disk: " << meta;
    EXPECT_EQ(readFile(folder + "/Pads/Warm.orvanepreset"), "old");
}

TEST_F(PresetBrowserWindowConcurrent, AReloadWhileAFieldIsBeingTypedInDiscardsTheTextInsteadOfWritingIt) {
    zra::PresetManager* manager = makeManager();
    clickOn(bankRow(manager, "Pads"));
    clickOn(listRow(manager, 0));
    const int warm = manager->selectedPresets().front();
    clickOn(manager->fieldEdits[0]);
    // No Enter and no click elsewhere, so the text is still uncommitted when the reload comes.
    // Taking the focus from the field during the reload must not be mistaken for the user leaving
    // it.
    type("half");
    manager->reload();  // the library changed under the panel
    settle();
    // The number taken before the reload is still valid because the library itself was not
    // rescanned.
    EXPECT_EQ(library.index.presets[size_t(warm)].meta.fields.count("author"), 0u);
    EXPECT_EQ(readFile(folder + "/.library").find("author=half"), std::string::npos);
}

// IMPORT and EXPORT with their file dialogs answered by a fake desktop portal
// on a private session bus. The user's music folder is the test's own, and
// PATH holds no zenity, so no real dialog can show up.
class PresetBankFilesWindowConcurrent : public PresetBrowserWindowConcurrent {
protected:
    // The two variables are saved before they are changed, and the panel is made last, when the
    // session is running and file dialogs are allowed.
    void SetUp() override {
        PresetBrowserWindowConcurrent::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        saved = std::make_unique<detached::test::SavedEnvironment>(
            std::initializer_list<const char*>{"HOME", "XDG_CONFIG_HOME"});
        const std::string home = (root / "home").string();
        std::filesystem::create_directories(home + "/config");
        // $HOME is written literally: it is part of the format of the user folders file and is
        // resolved by whoever reads it. HOME then points into the test's folder, so "Tunes" ends
        // up there.
        std::ofstream(home + "/config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        session = std::make_unique<detached::test::PortalSession>((root / "bin").string());
        ASSERT_TRUE(session->isRunning());
        allowFileDialogs();
        manager = makeManager();
    }
    // Goes backwards through SetUp: the portal session ends first, then the saved variables are
    // put back, then the base takes down the window and removes the folder they lived in.
    void TearDown() override {
        session.reset();
        saved.reset();
        PresetBrowserWindowConcurrent::TearDown();
    }
    // The portal that answers the next dialog: accepting with that file,
    // or cancelling when it is empty.
    void answerWith(const std::string& path) {
        ASSERT_TRUE(session->answerWith(path.empty() ? 1u : 0u, {"file://" + path}));
    }
    detached::test::FakePortal* portal() const { return session->portal(); }
    // Clicks the button, then runs frames until the status line changes:
    // the chooser is the portal's, which answers in its own time, however
    // many frames this process runs meanwhile.
    std::string clickAndWait(zr::ZRButton* b) {
        // The wait ends when the text differs from this one. If the expected message is the same
        // as the one already shown, no change is seen, so a test that expects a repeated message
        // has to clear the status line first.
        const std::string before = text(manager->statusLabel);
        clickOn(b);
        stepUntil([&] { return text(manager->statusLabel) != before; });
        settle();
        return text(manager->statusLabel);
    }

    // Hides the base fixture's integer of the same name. In this class and its tests saved means
    // the kept environment variables, while the dialog's callback still writes the base's member.
    std::unique_ptr<detached::test::SavedEnvironment> saved;
    std::unique_ptr<detached::test::PortalSession> session;
    zra::PresetManager* manager = nullptr;
};

TEST_F(PresetBankFilesWindowConcurrent, ABankExportedThroughTheDialogImportsAsANewBankAndADamagedFileSaysWhy) {
    // An import takes only what loads as a preset.
    const std::string preset = state();
    // Warm gets real state in place of "old", because otherwise the import would refuse the preset
    // that the export wrote.
    std::ofstream(folder + "/Pads/Warm.orvanepreset", std::ios::binary) << preset;
    ASSERT_NE(bankRow(manager, "Pads"), nullptr);
    clickOn(bankRow(manager, "Pads"));
    ASSERT_EQ(manager->scopePath, "Pads");

    // EXPORT proposes the bank's name in the instrument's folder of the
    // user's music folder, made for it; the answer without the extension
    // gets it added.
    const std::string out = (root / "out" / "pads").string();
    std::filesystem::create_directories(root / "out");
    answerWith(out);
    EXPECT_EQ(clickAndWait(manager->exportButton), "written " + out + ".orvanebank") << saveLastFrame("export");
    const std::string music = (root / "home" / "Tunes").string() + "/" +
                              zra::dataFolderName(*library.instance->descriptor);
    ASSERT_EQ(portal()->requests().size(), 1u);
    const std::string request = portal()->requests().front();
    EXPECT_EQ(request.rfind("SaveFile Export Pads ", 0), 0u) << request;
    // The blank behind the folder is part of the search, so a longer path that merely starts with
    // this one does not match.
    EXPECT_NE(request.find("current_folder=" + music + " "), std::string::npos) << request;
    EXPECT_NE(request.find("current_name=Pads.orvanebank"), std::string::npos) << request;
    EXPECT_TRUE(std::filesystem::is_directory(music));
    ASSERT_TRUE(std::filesystem::is_regular_file(out + ".orvanebank"));

    // IMPORT reads it into a new bank, which becomes the scope.
    const size_t banks = library.index.banks.size();
    answerWith(out + ".orvanebank");
    const std::string imported = clickAndWait(manager->importButton);
    ASSERT_EQ(imported.rfind("imported into ", 0), 0u) << imported << saveLastFrame("import");
    // The name is taken from the message and not assumed: Pads is still there, so the imported
    // bank needs a name of its own. The scope and the file below are checked against it.
    const std::string made = imported.substr(std::string("imported into ").size());
    EXPECT_EQ(library.index.banks.size(), banks + 1);
    EXPECT_EQ(manager->scopePath, made);
    EXPECT_EQ(readFile(folder + "/" + made + "/Warm.orvanepreset"), preset);
    // front() is now the import's request and no longer the export's: the list covers what came in
    // since the last answerWith().
    EXPECT_EQ(portal()->requests().front().rfind("OpenFile Import a bank ", 0), 0u) << portal()->requests().front();

    // A damaged file: the library's reason in the status line, no bank.
    const std::string damaged = (root / "out" / "damaged.orvanebank").string();
    std::ofstream(damaged, std::ios::binary) << "KVBANK2\nnothing";
    answerWith(damaged);
    EXPECT_EQ(clickAndWait(manager->importButton), "not imported: not a bank file");
    EXPECT_EQ(library.index.banks.size(), banks + 1);

    // A cancelled dialog changes nothing.
    answerWith("");
    clickOn(manager->importButton);
    // The request goes to the portal in its own time; its answer comes back
    // to the frames after it.
    EXPECT_TRUE(stepUntil([&] { return !portal()->requests().empty(); })) << "no request reached the portal";
    // The request has arrived, and these frames give its answer time to come back. Since nothing
    // may change, there is no event to wait for, just a fixed half second.
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    EXPECT_EQ(text(manager->statusLabel), "not imported: not a bank file");
    EXPECT_EQ(portal()->requests().size(), 1u);
    EXPECT_EQ(library.index.banks.size(), banks + 1);
}

// While the chooser is open the banks change (a new bank, another
// program's edit): its answer writes the bank that was chosen, found by
// its path, or is refused when that bank is gone.
TEST_F(PresetBankFilesWindowConcurrent, ExportWritesTheChosenBankEvenIfTheBanksChangedWhileTheChooserWasOpen) {
    const std::string out = (root / "out" / "pads").string();
    std::filesystem::create_directories(root / "out");
    // A change made while the chooser is open, and whether the export is expected to be written in
    // spite of it.
    struct Case {
        const char* change;
        std::function<void()> make;
        bool written;
    };
    // The order counts, as both cases work on the same folder: the second removes Pads, which the
    // first still needs.
    const Case cases[] = {
        {"a bank that sorts before it",
         [&] {
             std::filesystem::create_directories(folder + "/Aa");
             std::ofstream(folder + "/Aa/Other.orvanepreset", std::ios::binary) << "other";
         },
         true},
        {"the bank deleted", [&] { std::filesystem::remove_all(folder + "/Pads"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Removes what the case before has written, so that the check for the file's absence
        // speaks about this case.
        std::filesystem::remove(out + ".orvanebank");
        ASSERT_NE(bankRow(manager, "Pads"), nullptr);
        clickOn(bankRow(manager, "Pads"));
        ASSERT_EQ(manager->scopePath, "Pads");
        answerWith(out);
        // The chooser opens; its answer comes in a later frame, after the
        // change.
        manager->exportBank();
        c.make();
        library.rescan();
        manager->reload();
        // The reload can change the status line by itself, so a mere change is not enough here.
        // The wait goes on until the line begins with one of the two possible results.
        const auto answered = [&] {
            const std::string now = text(manager->statusLabel);
            return now.rfind("written ", 0) == 0 || now.rfind("not written: ", 0) == 0;
        };
        stepUntil(answered);
        settle();
        if (c.written) {
            EXPECT_EQ(text(manager->statusLabel), "written " + out + ".orvanebank");
            const std::string bankFile = readFile(out + ".orvanebank");
            // Aa now sorts in front and has moved Pads to another number. An export that kept the
            // number from the start would have written a different bank, possibly the one holding
            // "Other".
            EXPECT_NE(bankFile.find("Warm"), std::string::npos) << "the bank chosen";
            EXPECT_EQ(bankFile.find("Other"), std::string::npos) << "not the one at its number now";
        } else {
            EXPECT_EQ(text(manager->statusLabel), "not written: the bank Pads is gone");
            EXPECT_FALSE(std::filesystem::exists(out + ".orvanebank"));
        }
    }
}

// No portal on the bus and no zenity on the path: both buttons say that
// there is nothing to choose a file with, in place of doing nothing.
TEST_F(PresetBankFilesWindowConcurrent, WithNoFileChooserExportAndImportSaySo) {
    ASSERT_NE(bankRow(manager, "Pads"), nullptr);
    clickOn(bankRow(manager, "Pads"));
    ASSERT_EQ(manager->scopePath, "Pads");
    const size_t banks = library.index.banks.size();
    for (zr::ZRButton* button : {manager->exportButton, manager->importButton}) {
        // Both buttons are expected to give the same message. Without clearing the line the second
        // click would change nothing, and the wait for a change would run to its limit.
        manager->status("");
        EXPECT_EQ(clickAndWait(button), "no file chooser available: install zenity") << saveLastFrame("no-chooser");
    }
    EXPECT_EQ(library.index.banks.size(), banks);
}

// A long bank: the list keeps widgets only for the rows in view, so every
// row action has to work on a row that got its widget by scrolling in.
class PresetBrowserLongListConcurrent : public PresetBrowserWindowConcurrent {
protected:
    void SetUp() override {
        PresetBrowserWindowConcurrent::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (int n = 0; n < kMany; ++n)
            std::ofstream(folder + "/Pads/P" + std::to_string(100 + n) + ".orvanepreset", std::ios::binary) << "p";
        library.rescan();
        manager = makeManager();
        manager->bankTree.expandAllRecursive(false);
        settle();
        clickOn(bankRow(manager, "Pads"));
        // Choosing a bank scrolls its list to the top, and this frame lets that finish. Left
        // pending, it could undo the first scrolling a test does.
        frame(manager);  // the new scope's scroll to the top is done
        ASSERT_EQ(manager->rows.size(), size_t(kMany + 1));
    }
    // Widgets for far fewer rows than the bank holds: a screenful and the
    // cache around it.
    void expectFewRowWidgets() {
        EXPECT_LT(manager->presetList.getContainer().getRowWidgetCount(), 80)
            << "of " << manager->rows.size() << " rows";
    }
    // The row widget lies inside the list's visible area.
    void expectInView(const zr::ZRWidget* row) {
        ASSERT_NE(row, nullptr) << "no widget: the row is out of view";
        const qk::RectT<int> r = row->getRectInRoot(), list = manager->presetList.getRectInRoot();
        EXPECT_GE(r.y, list.y);
        EXPECT_LE(r.y + r.h, list.y + list.h);
    }
    // Frames until a smooth scroll has come to rest.
    void scrolled() {
        for (int i = 0; i < 40; ++i) step(1.0 / 60);
        frame(manager);
    }
    // Also the row number of Warm: rows 0 to 399 are P100 to P499, and row 400 is Warm, which
    // makes 401 rows. In general row n shows P(100 + n), so kMany - 5 is P495.
    static constexpr int kMany = 400;  // P100 ... P499, then Warm last
    zra::PresetManager* manager = nullptr;
};

TEST_F(PresetBrowserLongListConcurrent, EndScrollsTheLastRowInAndF2RenamesItInPlace) {
    expectFewRowWidgets();
    // Checks the premise of these tests. If the row had a widget from the start, nothing below
    // would show that scrolling gives it one.
    EXPECT_EQ(listRow(manager, kMany), nullptr) << "the last row has no widget while out of view";
    clickOn(listRow(manager, 0));
    tapKey(XK_End);
    scrolled();
    EXPECT_EQ(text(manager->nameField), "Warm") << saveLastFrame("end-not-selected");
    ASSERT_NO_FATAL_FAILURE(expectInView(listRow(manager, kMany)));
    expectFewRowWidgets();

    tapKey(XK_F2);
    frame(manager);
    ASSERT_EQ(manager->inlineField.getVisibility(), zr::Visibility::Visible) << saveLastFrame("no-inline-editor");
    EXPECT_EQ(manager->inlineField.text(), "Warm");
    // Both rectangles are in root coordinates and can be compared directly. The editor has to
    // follow the scrolled position of the row and not its place in the unscrolled list.
    const qk::RectT<int> field = manager->inlineField.getRectInRoot(), row = listRow(manager, kMany)->getRectInRoot();
    EXPECT_EQ(field.y, row.y) << "the editor lies over the row it renames";
    type("Cold");
    tapKey(XK_Return);
    frame(manager);
    EXPECT_EQ(readFile(folder + "/Pads/Cold.orvanepreset"), "old");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/Warm.orvanepreset"));
    EXPECT_EQ(text(manager->nameField), "Cold") << "the renamed preset stays selected";
}

TEST_F(PresetBrowserLongListConcurrent, TheMenusRenameOpensOnARowOutOfViewAfterScrollingItIn) {
    // Selected without scrolling, as a reload leaves it.
    manager->presetList.selectIndex(manager->listSource.getIndexChild(300, manager->listSource.getRootIndex()),
                                    zr::ItemSelectReason::Unknown);
    settle();
    // The selection alone has not scrolled the list, so row 300, P400, is selected without having
    // a widget.
    ASSERT_EQ(listRow(manager, 300), nullptr);
    // The same entry number that chooseRow() clicks for Rename, given to the panel without opening
    // a menu. The panel has to scroll the row in before it can lay the editor over it.
    manager->menuPick(1);
    frame(manager);
    ASSERT_EQ(manager->inlineField.getVisibility(), zr::Visibility::Visible) << saveLastFrame("no-inline-editor");
    EXPECT_EQ(manager->inlineField.text(), "P400");
    ASSERT_NO_FATAL_FAILURE(expectInView(listRow(manager, 300)));
    EXPECT_EQ(manager->inlineField.getRectInRoot().y, listRow(manager, 300)->getRectInRoot().y);
    type("Q");
    tapKey(XK_Return);
    frame(manager);
    EXPECT_TRUE(std::filesystem::exists(folder + "/Pads/Q.orvanepreset"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/P400.orvanepreset"));
}

TEST_F(PresetBrowserLongListConcurrent, ARowScrolledIntoViewDragsOntoABank) {
    clickOn(listRow(manager, 0));
    tapKey(XK_End);
    frame(manager);
    zr::ZRListRow* warm = listRow(manager, kMany);
    ASSERT_NO_FATAL_FAILURE(expectInView(warm));
    ASSERT_NE(bankRow(manager, "Pads/Soft"), nullptr);
    dragOnto(warm, bankRow(manager, "Pads/Soft"));
    EXPECT_EQ(text(manager->statusLabel), "1 moved to Pads/Soft") << saveLastFrame("drag-move");
    EXPECT_EQ(readFile(folder + "/Pads/Soft/Warm.orvanepreset"), "old");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/Warm.orvanepreset"));
}

TEST_F(PresetBrowserLongListConcurrent, ARefilterKeepsTheSelectionOfRowsOutOfView) {
    clickOn(&manager->searchField);
    type("p4");
    frame(manager);
    // The search goes by the name, so "p4" leaves P400 to P499. Row 10 is then P410 and row 90 is
    // P490, too far apart to be in view together.
    ASSERT_EQ(manager->rows.size(), 100u);  // P400 ... P499
    expectFewRowWidgets();
    const int first = manager->rows[10].preset, far = manager->rows[90].preset;
    using Op = zr::ItemSelectionSource::SelectOperation;
    // A list index that hides the fixture's folder path of the same name within this test.
    const zr::ItemIndex root = manager->listSource.getRootIndex();
    manager->presetList.selectIndex(manager->listSource.getIndexChild(10, root), Op::Set,
                                    zr::ItemSelectReason::Unknown);
    manager->presetList.selectIndex(manager->listSource.getIndexChild(90, root), Op::Toggle,
                                    zr::ItemSelectReason::Unknown);
    // Set starts a new selection and Toggle adds to it. The second call also leaves row 90 as the
    // focused one, which the Down key further below steps on from.
    ASSERT_EQ(manager->selectedPresets(), (std::vector<int>{first, far}));
    clickOn(manager->favButton);
    frame(manager);
    EXPECT_EQ(text(manager->statusLabel), "2 marked favourite");
    // Marking changes the presets' metadata and fills the list again. A selection kept in the row
    // widgets would lose row 90 here.
    EXPECT_EQ(manager->selectedPresets(), (std::vector<int>{first, far}));
    EXPECT_TRUE(library.isFavorite(first) && library.isFavorite(far));
    // Arrows from the search field step on from the focused row.
    clickOn(&manager->searchField);
    tapKey(XK_Down);
    frame(manager);
    EXPECT_EQ(manager->selectedPresets(), std::vector<int>{manager->rows[91].preset});
    ASSERT_NO_FATAL_FAILURE(expectInView(listRow(manager, 91)));
}

TEST_F(PresetBrowserLongListConcurrent, ADragBetweenRowsScrolledIntoViewShowsTheLineAndReordersThere) {
    clickOn(listRow(manager, 0));
    tapKey(XK_End);
    scrolled();
    zr::ZRListRow* warm = listRow(manager, kMany);
    zr::ZRListRow* above = listRow(manager, kMany - 5);  // P495
    ASSERT_NO_FATAL_FAILURE(expectInView(warm));
    ASSERT_NO_FATAL_FAILURE(expectInView(above));
    const int h = above->getRect().h;
    // The drag is done by hand and not with dragOnto(), because the line has to be looked at while
    // the button is still down. The point aimed at is in the upper half of P495's row, so the drop
    // goes before it.
    const qk::Vec2T<int> a = centre(warm), b{centre(above).x, centre(above).y - h / 4};
    pointerTo(a.x, a.y);
    button(1, true);
    settle();
    for (int i = 1; i <= 8; ++i) {
        pointerTo(a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8);
        step(1.0 / 60);
    }
    settle();
    const zr::ZRWidget* line = manager->presetList.getDropMarker();
    EXPECT_NE(line, nullptr) << saveLastFrame("no-drop-line");
    if (line != nullptr) {
        const qk::RectT<int> lr = line->getRectInRoot();
        // The line's middle is compared with the row's upper edge, where the preset will go. The
        // row is fetched again because the list may have been laid out anew during the drag.
        EXPECT_NEAR(lr.y + lr.h / 2, listRow(manager, kMany - 5)->getRectInRoot().y, 1) << "on the top edge of P495";
    }
    button(1, false);
    settle();
    EXPECT_EQ(text(manager->statusLabel), "1 moved to Pads") << saveLastFrame("reorder");
    EXPECT_EQ(manager->presetList.getDropMarker(), nullptr) << "the line goes with the drop";
    ASSERT_EQ(manager->rows.size(), size_t(kMany + 1));
    // Warm takes the place 395 that P495 had, and P495 moves on to 396. The number of rows stays
    // at 401, as the preset is moved and not copied.
    EXPECT_EQ(library.index.presets[size_t(manager->rows[kMany - 5].preset)].name, "Warm");
    EXPECT_EQ(library.index.presets[size_t(manager->rows[kMany - 4].preset)].name, "P495");
}


// Another program over the same folder: the test executable run again,
// writing the folder while the panel is in use. Both libraries are
// configured as the instrument's editor configures its own, and the
// panel takes the other's writes in as the editor does.
class PresetBrowserSharedFolderConcurrent : public PresetBrowserWindowConcurrent {
protected:
    void SetUp() override {
        PresetBrowserWindowConcurrent::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string err;
        // Replaces the base fixture's short configuration with the one the other process uses too.
        // With different tags and fields the two would not read each other's metadata alike.
        ASSERT_TRUE(zra::test::configureAsInstrument(library, instance.get(), err)) << err;
        for (int n = 0; n < 16; ++n)
            std::ofstream(folder + "/Pads/P" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".orvanepreset",
                          std::ios::binary)
                << "p";
        library.rescan();
        sync = root.string() + "/sync";
        std::filesystem::create_directories(sync);
        manager = makeManager();
        // Connects library and panel: when takeInDiskChanges() finds something new, the panel is
        // reloaded through this callback. It is set after the panel exists because it uses the
        // pointer.
        library.onDiskChanged = [this] { manager->reloadFromDisk(); };
        clickOn(bankRow(manager, "Pads"));
    }
    static int namedIn(const zra::PresetLibrary& lib, const std::string& name) {
        for (size_t n = 0; n < lib.index.presets.size(); ++n)
            if (lib.index.presets[n].name == name) return int(n);
        return -1;
    }
    int presetNamed(const std::string& name) const { return namedIn(library, name); }
    // The name has to be in this library's index, as the result of the search is used without a
    // check. The key is the one this library knows, which may be out of date once the other
    // program has renamed the file.
    std::string keyOf(const std::string& name) const { return library.index.presets[size_t(presetNamed(name))].key; }
    int rowOf(const std::string& name) const {
        // Rows that stand for no preset have a negative number and are passed over before it is
        // used as an index.
        for (size_t r = 0; r < manager->rows.size(); ++r)
            if (manager->rows[r].preset >= 0 && library.index.presets[size_t(manager->rows[r].preset)].name == name)
                return int(r);
        return -1;
    }
    std::vector<std::string> selectedNames() {
        std::vector<std::string> out;
        for (int n : manager->selectedPresets()) out.push_back(library.index.presets[size_t(n)].name);
        return out;
    }
    // Runs the other program's script to its end, then lets the panel take
    // its writes in, as the folder's watcher has it do.
    void otherProgramRuns(const std::vector<std::string>& script) {
        zra::test::LibraryPeer other(script, root.string(), sync);
        // finish() waits for the other process, so its writes are complete before this library
        // looks at the folder. Its output is checked line by line, since a command that failed
        // would make a later check fail for no visible reason.
        ASSERT_EQ(other.finish(), 0);
        for (const std::string& line : other.output()) EXPECT_TRUE(line == "ok" || line.starts_with("saved")) << line;
        EXPECT_TRUE(library.takeInDiskChanges()) << "the other program's write was not seen";
        settle();

    }
    // A fresh look at the folder's metadata, as a third program would have it.
    std::unique_ptr<zra::PresetLibrary> reread() {
        // A new library has nothing but what is on disk. Checking through the panel's own library
        // could pass on values that were changed in memory and never written.
        auto fresh = std::make_unique<zra::PresetLibrary>();
        std::string err;
        EXPECT_TRUE(zra::test::configureAsInstrument(*fresh, instance.get(), err)) << err;
        fresh->rescan();
        return fresh;
    }

    std::string sync;
    zra::PresetManager* manager = nullptr;
};

TEST_F(PresetBrowserSharedFolderConcurrent, AnotherProgramsWriteKeepsTheSelectionTheTypingAndTheMessage) {
    ASSERT_GE(rowOf("P03"), 0);
    clickOn(listRow(manager, rowOf("P03")));
    clickOn(manager->favButton);
    EXPECT_EQ(text(manager->statusLabel), "1 marked favourite");
    auto* author = static_cast<zra::PmField*>(manager->fieldEdits[0]);
    clickOn(author);
    type("ann");

    otherProgramRuns({"save Pads Fresh", "tag " + keyOf("P05") + " Keys"});
    ASSERT_GE(rowOf("Fresh"), 0) << "the other program's preset shows";
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"P03"});
    EXPECT_EQ(text(manager->statusLabel), "1 marked favourite") << "the message stays its time";
    // The field is fetched again because taking in the other program's write reloads the panel,
    // which may have put new field widgets in place of the old ones.
    author = static_cast<zra::PmField*>(manager->fieldEdits[0]);
    EXPECT_EQ(author->text(), "ann");
    const zr::ZRWidget* focused = zr::ZRWidget::getFocusedWidget();
    // The focus may lie on the field itself or on a widget inside it; both count as the user still
    // typing there.
    EXPECT_TRUE(focused == author || (focused != nullptr && author->isAncestorOf(focused))) << "it keeps the focus";

    // The typing goes on where it was, and Enter saves it into the preset.
    type("e");
    tapKey(XK_Return);
    settle();
    EXPECT_EQ(text(manager->statusLabel), "Author set on 1");
    const auto fresh = reread();
    const int p03 = namedIn(*fresh, "P03");
    ASSERT_GE(p03, 0);
    EXPECT_EQ(fresh->index.presets[size_t(p03)].meta.fields.count("author"), 1u);
    // "ann" was typed before the other program's write and "e" after it. The result shows that the
    // text, the place of the caret and the focus came through the reload.
    EXPECT_EQ(fresh->index.presets[size_t(p03)].meta.fields.at("author"), "anne");
    EXPECT_TRUE(fresh->isFavorite(p03));

    // Once its time is over a message gives way to the list's summary.
    step(zra::PresetManager::kMessageSeconds + 1);
    otherProgramRuns({"fav " + keyOf("P07")});
    EXPECT_NE(text(manager->statusLabel), "Author set on 1");
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"P03"});
}

// The other program renames one preset and deletes another while the list
// here still shows both under their old names: DELETE on the two deletes
// the renamed one where it is now, and says the other is gone.
TEST_F(PresetBrowserSharedFolderConcurrent, ADeleteTakesThePresetTheOtherProgramRenamedAndSaysWhichWasGone) {
    zra::test::LibraryPeer other({"rename " + keyOf("P03") + " Moved", "remove " + keyOf("P04")}, root.string(), sync);
    // The other program has finished, but its changes are deliberately not taken in here. The list
    // still shows P03 and P04, which the selection below needs.
    ASSERT_EQ(other.finish(), 0);
    ASSERT_EQ(other.output(), (std::vector<std::string>{"ok", "1"}));
    ASSERT_TRUE(std::filesystem::exists(folder + "/Pads/Moved.orvanepreset"));
    clickOn(listRow(manager, rowOf("P03")));
    holdKey(XK_Control_L, true);
    clickOn(listRow(manager, rowOf("P04")));
    holdKey(XK_Control_L, false);
    settle();
    ASSERT_EQ(selectedNames(), (std::vector<std::string>{"P03", "P04"}));
    clickOn(manager->deletePresetsButton);
    clickOn(manager->deletePresetsButton);
    // One of the two was found under its new name and moved to the trash; the other had been
    // removed already and is named. The panel reports both results in one line.
    EXPECT_EQ(text(manager->statusLabel), "1 moved to the trash (Ctrl+Z puts it back); P04 is no longer there");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/Moved.orvanepreset"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pads/P03.orvanepreset"));
    EXPECT_LT(rowOf("P03"), 0);
    EXPECT_LT(rowOf("Moved"), 0);
    EXPECT_LT(rowOf("P04"), 0);
    EXPECT_GE(rowOf("P05"), 0);
}

// Without a selection a tag's click says what it needs, as FAV's does.
TEST_F(PresetBrowserSharedFolderConcurrent, ATagOrFavouriteClickWithNothingSelectedSaysSo) {
    // Soft holds no presets in this fixture, so choosing it leaves the list and the selection
    // empty.
    clickOn(bankRow(manager, "Pads/Soft"));
    ASSERT_TRUE(manager->selectedPresets().empty());
    clickOn(manager->tagToggles[0]);
    EXPECT_EQ(text(manager->statusLabel), "select presets to tag");
    clickOn(manager->favButton);
    EXPECT_EQ(text(manager->statusLabel), "select presets to mark");
}

// Two editors mark eight presets each, turn about: each time the other
// program writes between this one's pick of a preset and its clicks on FAV
// and a tag. All sixteen favourites and tags stay.
TEST_F(PresetBrowserSharedFolderConcurrent, TwoEditorsMarkingPresetsAtOnceLoseNothing) {
    // The other program's part: for P08 to P15 it waits for a file go-0 to go-7, marks and tags
    // one preset and answers with done-0 to done-7. Number n - 8 pairs its preset with the one
    // this side marks in the same turn.
    std::vector<std::string> script;
    for (int n = 8; n < 16; ++n) {
        const std::string name = "P" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        script.push_back("wait go-" + std::to_string(n - 8));
        script.push_back("fav " + keyOf(name));
        script.push_back("tag " + keyOf(name) + " Bass");
        script.push_back("ready done-" + std::to_string(n - 8));
    }
    zra::test::LibraryPeer other(script, root.string(), sync);
    const int lead = library.index.tagId("Lead", false);
    ASSERT_GE(lead, 0);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        const std::string name = "P0" + std::to_string(n);
        ASSERT_GE(rowOf(name), 0);
        clickOn(listRow(manager, rowOf(name)));
        // Creating the file starts the other program's turn. The row was clicked just before, so
        // its write falls between the pick and the marking here.
        std::ofstream(sync + "/go-" + std::to_string(n)).close();
        const std::string done = sync + "/done-" + std::to_string(n);
        // Looks every 10 milliseconds and at most 3000 times, which makes about 30 seconds. After
        // that the check below fails, so a stuck process does not hang the test.
        for (int wait = 0; wait < 3000 && !std::filesystem::exists(done); ++wait) ::usleep(10000);
        ASSERT_TRUE(std::filesystem::exists(done)) << "the other program did not write";
        EXPECT_TRUE(library.takeInDiskChanges());
        settle();
        clickOn(manager->favButton);
        EXPECT_EQ(text(manager->statusLabel), "1 marked favourite");
        clickOn(manager->tagToggles[size_t(lead)]);
        EXPECT_EQ(text(manager->statusLabel), "tagged 1 with Lead");
    }
    ASSERT_EQ(other.finish(), 0);
    const auto fresh = reread();
    // Tag numbers belong to one library, so they are looked up again in the fresh one instead of
    // using lead from above.
    const int bass = fresh->index.tagId("Bass", false), freshLead = fresh->index.tagId("Lead", false);
    for (int n = 0; n < 16; ++n) {
        const std::string name = "P" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        SCOPED_TRACE(name);
        const int p = namedIn(*fresh, name);
        ASSERT_GE(p, 0);
        EXPECT_TRUE(fresh->isFavorite(p));
        const auto& tags = fresh->index.presets[size_t(p)].meta.tags;
        // Presets 0 to 7 were tagged with Lead by this side and 8 to 15 with Bass by the other.
        // Either side writing its own older view of the metadata over the other's would leave some
        // of them without favourite or tag.
        EXPECT_NE(std::find(tags.begin(), tags.end(), uint16_t(n < 8 ? freshLead : bass)), tags.end());
    }
}

} // namespace
} // namespace e2e
