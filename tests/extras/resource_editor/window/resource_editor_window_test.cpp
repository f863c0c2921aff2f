/*
 * Runs a complete resource editor on pointer and keyboard input and compares the document text,
 * the built widgets, the panes and the file on disk. SetUp() opens the window and writes a corpus
 * file to a temporary path; openEditor() then creates the editor on it, after useFile() where a
 * test wants another file. Time is simulated: run() moves the event loop's clock and the frames
 * forward together, while settle() leaves that clock alone. Most helpers go through the editor
 * pointer, so they need a successful openEditor() first.
 */
#include "pane_rows.h"
#include "window_app.h"

#include "resource_editor/main_window/resource_editor.h"
#include "resource_editor/window_designer.h"
#include "resource_editor/window_document_structure.h"
#include "resource_editor/window_source_editor.h"
#include "text_editor/zr_text_editor.h"
#include "zr/list/zr_list_view.h"
#include "resource_editor/zr_grid_scroll_container.h"
#include "register.h"
#include "support/scoped_config_home.h"
#include "support/temp_path.h"
#include "zr/async/event_loop.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/text/zr_edit_field.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The resource editor in a real window: a resource file of the tree opened,
// a widget picked and dragged on the design surface, nudged with Ctrl+arrow,
// undone and redone with Ctrl+Z and Ctrl+Shift+Z, saved and read back.

namespace e2e {
namespace {

// The scene's one widget takes the same 1100 by 760 pixels that SetUp() passes to open().
const char* const kScene = "ZRWidget\n"
                           "\tid host\n"
                           "\tlp\n\t\twidth 1100\n\t\theight 760\n";
const char* const kSheet = "#root { background-color: #202020 }";

// Binary mode keeps the bytes as they are, because the tests compare them with the document text.
// A file that cannot be opened gives an empty string, which is how SetUp() notices a missing
// corpus file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// editor and designer are plain pointers that the fixture never deletes. A test that closes the
// editor itself has to set editor to null afterwards, or TearDown() would call die() on it a
// second time.
class ResourceEditorWindowConcurrent : public PointerDrag<WindowApp> {
protected:
    // The widget classes, the file system and the loop's clock are all in place before open(), so
    // the window and the editors created later find them from their first frame.
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        // The process's frame time would step back from where the last
        // test's clock left it to this test's new clock, and the windows'
        // fade-in would wait out the difference.
        zr::ProcessEnv::ms_processEnv.lastTime = 0.0;
        zr::registerDockWidgets();
        zr::registerMenuWidgets();
        zr::registerValueWidgets();
        zr::registerExtrasWidgets();
        zr::VirtualFileSystem::instance().registerFileSystem(&disk, zr::VirtualFileSystem::kPlatformId);
        // Timers (the source pane's reparse pause) run on the frames' time.
        loopNs = zr::async::EventLoop::current().now();
        // The replaced clock starts at the loop's present time and so continues without a jump.
        // The loop keeps the address of loopNs, so TearDown() has to put the old source back
        // before the fixture is destroyed.
        zr::async::EventLoop::current().setTimeSource(&loopClock, &loopNs);
        open(1100, 760, kScene, kSheet);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(config.ok());
        path = zr::test::tempPath("window_panel.zr2");
        original = readFile(std::string(ZR_FUZZ_CORPUS) + "/widget_inflate/window_panel.zr2");
        ASSERT_FALSE(original.empty());
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // an editor reads the file.
        std::ofstream(path, std::ios::binary) << original;
    }
    // Opens an editor as the program does and finds its design pane.
    void openEditor(std::string_view withText, std::string_view atPath) {
        ASSERT_TRUE(zr::ResourceEditor::createEditor(nullptr, withText, atPath));
        // One second of frames takes the new windows through their fade-in before their panes are
        // looked up and measured.
        run(1.0);
        // Cleared first, so that an editor left from an earlier call cannot satisfy the check
        // after the search.
        editor = nullptr;
        // Editors are direct children of the main root. The loop runs to the end, so with several
        // of them the last one is taken.
        for (zr::ZRWidget* w = zr::ZRSystem::getMainRoot()->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* e = zr::typedCast<zr::ResourceEditor>(w)) editor = e;
        ASSERT_NE(editor, nullptr) << frame("no-editor");
        designer = zr::typedCast<zr::WindowDesigner>(editor->findOpenPane("WindowDesigner"));
        ASSERT_NE(designer, nullptr) << frame("no-designer");
        ASSERT_TRUE(panesPlaced()) << frame("panes-unplaced");
    }
    // Whether the shown panes, and the source pane's text, have an area.
    bool panesPlaced() {
        // A pane can be open and still have no width because layout has not reached it, and clicks
        // computed from such a rectangle would go astray.
        for (const char* name : {"WindowStructure", "WindowSourceEditor", "WindowProperties"}) {
            zr::ResEditWindowBase* shown = editor->findOpenPane(name);
            if (shown == nullptr || shown->getRectInRoot().w <= 0) return false;
        }
        // The loop has already returned if this pane is not open. Its code editor is measured
        // separately, since the pane can have an area while the text has none.
        auto* source = pane<zr::WindowSourceEditor>("WindowSourceEditor");
        return source->getEditor() != nullptr && source->getEditor()->getRectInRoot().w > 0;
    }
    // Frames of 1/60 s over `seconds` (windows fade in and out), then the
    // tree settles.
    void run(double seconds) {
        // The count is cut to whole frames: 1.0 gives 60 and 0.5 gives 30. Each frame adds
        // 16666666 ns, so 60 of them make 999999960 ns, a little under a second. A wait for a loop
        // timer therefore needs a margin, such as the 0.1 s added to kRefreshDelayMs by the
        // callers.
        for (int i = 0; i < int(seconds * 60); ++i) {
            // The clock moves before the frame is stepped, so a timer that falls due in this frame
            // sees the new time.
            loopNs += 1'000'000'000 / 60;
            step(1.0 / 60);
        }
        settle(4);
    }
    // The loop takes a plain function and a context pointer; SetUp() passes the address of loopNs
    // as that context.
    static int64_t loopClock(void* user) { return *static_cast<int64_t*>(user); }
    // Closes the question without answering it. The frames that follow let the dialog leave the
    // root's children, after which dialog() returns null. Without a dialog only time passes.
    void closeDialog() {
        if (zr::ZRMessageDialog* d = dialog()) d->die();
        run(1.0);
    }
    // Searches depth first in child order and tests the start widget itself too, so the first
    // match in document order is returned. The start widget must not be null, as its children are
    // read when it does not match.
    template <class T> static T* findDeep(zr::ZRWidget* in) {
        if (auto* found = zr::typedCast<T>(in)) return found;
        for (zr::ZRWidget* c = in->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (T* found = findDeep<T>(c)) return found;
        return nullptr;
    }
    // The design fills the surface, and the file's panel, which its parent
    // gives no place, gets one the way the property grid writes it.
    zr::ZRWidget* placePanel() {
        designer->setAdaptToContainer(true);
        settle();
        zr::ZRWidget* panel = editor->getData().getBuildContainer().findWidget<zr::ZRWidget>(zr::makeZRID("panel"));
        if (panel == nullptr) return nullptr;
        // The rectangle is given as x, y, width and height, but the text holds its edges: 40 + 240
        // = 280 and 30 + 140 = 170, so the line written is "rect 40 30 280 170".
        panel->setRect({40, 30, 240, 140});
        // setRect() changes the built widget alone. This call carries the new value into the
        // document text, and from there it takes part in undo and saving.
        if (!editor->getData().writeChangedProperty("rect", zr::PropertyContext(panel, nullptr, 0), nullptr, false))
            return nullptr;
        settle();
        return panel;
    }
    // A docked pane of the editor by class, or null.
    template <class P> P* pane(const char* className) { return zr::typedCast<P>(editor->findOpenPane(className)); }
    // The source pane with its code editor; null, with a failure, without.
    zr::WindowSourceEditor* sourcePane() {
        auto* source = pane<zr::WindowSourceEditor>("WindowSourceEditor");
        if (source == nullptr || source->getEditor() == nullptr) ADD_FAILURE() << frame("no-source");
        return source != nullptr && source->getEditor() != nullptr ? source : nullptr;
    }
    // Writes a resource file of the tree at `path` instead of the panel.
    void useFile(const char* name) {
        // Call it before openEditor(), so that the editor reads the new content. original is
        // replaced as well, because every later comparison and originalWith() start from it.
        original = readFile(std::string(ZR_FUZZ_CORPUS) + "/widget_inflate/" + name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
    }
    // A message dialog shown over the editor, or null.
    zr::ZRMessageDialog* dialog() {
        // Only direct children of the main root are examined, and the first dialog among them is
        // returned.
        for (zr::ZRWidget* w = zr::ZRSystem::getMainRoot()->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* d = zr::typedCast<zr::ZRMessageDialog>(w)) return d;
        return nullptr;
    }
    // The sheet goes first, while the editor whose style context holds it still exists. The editor
    // then closes and settles before the window below it is torn down.
    void TearDown() override {
        if (themeSheet != nullptr) themedContext->removeProvider(themeSheet);
        if (editor != nullptr) editor->die();
        editor = nullptr;
        settle();
        std::remove(path.c_str());
        WindowApp::TearDown();
        // The event loop and the virtual file system outlive the fixture but hold the addresses of
        // loopNs and disk, so both are released here, after the window no longer needs them.
        zr::async::EventLoop::current().setTimeSource(nullptr, nullptr);
        zr::VirtualFileSystem::instance().unregisterFileSystem(&disk);
    }
    // The window as it is now, written as a PNG; the path.
    std::string frame(const char* name) {
        // Takes a new picture, where saveLastFrame() alone would write the one captured last. When
        // streamed into an assertion it runs only if the assertion fails, so passing checks cost
        // no capture.
        capture();
        return saveLastFrame(name);
    }
    std::string text() { return std::string(editor->getData().getSource().view()); }
    // The centre of a widget in window pixels.
    qk::Vec2T<int> centreOf(zr::ZRWidget* w) {
        // getRectInRoot() counts from the main root and the pointer functions from the window, so
        // the content root's position is subtracted. A widget at x 130 with width 40, under
        // content at x 10, gives 130 - 10 + 20 = 140.
        const qk::RectT<int> r = w->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {r.x - content.x + r.w / 2, r.y - content.y + r.h / 2};
    }
    // A point in root pixels, in window pixels.
    qk::Vec2T<int> inWindow(qk::Vec2T<int> p) {
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {p.x - content.x, p.y - content.y};
    }
    // A widget's row in the structure tree, laid out, in window pixels.
    qk::Vec2T<int> rowOf(zr::WindowStructure& structure, zr::ZRWidget* widget) {
        // The first result is dropped. The point is asked for again after settle(), when the rows
        // have their final places. Callers read a negative x as a widget without a row.
        structureRowPoint(structure, widget);
        settle();
        return inWindow(structureRowPoint(structure, widget));
    }
    // The pointer comes to rest over a point before it clicks there.
    void pick(qk::Vec2T<int> at) {
        pointerTo(at.x, at.y);
        settle(2);
        // Press and release are kept apart by a settle(), so the press has been handled before the
        // release arrives.
        button(1, true);
        settle(2);
        button(1, false);
        settle();
    }
    // Looks the widget up anew on each call, so it also gives the right one after an undo, a redo
    // or a re-parse has rebuilt the tree. The result is null when no widget has the id.
    zr::ZRWidget* built(const char* id) {
        return editor->getData().getBuildContainer().findWidget<zr::ZRWidget>(zr::makeZRID(id));
    }
    // Ctrl goes down first and comes up last, so the key arrives with every modifier held. A
    // modifier left down would turn the next typed letter into a shortcut.
    void withCtrl(unsigned long key, bool shift = false) {
        holdKey(XK_Control_L, true);
        if (shift) holdKey(XK_Shift_L, true);
        tapKey(key);
        if (shift) holdKey(XK_Shift_L, false);
        holdKey(XK_Control_L, false);
        settle();
    }
    // Picks the widget of a node in the structure tree and finds the
    // control of type T in the grid row of one of its properties; null, with
    // a failure, when a step fails.
    template <class T> T* gridControlOf(const char* nodePath, const char* keyword) {
        auto* structure = pane<zr::WindowStructure>("WindowStructure");
        auto* grid = pane<zr::WindowProperties>("WindowProperties");
        zr::ResourceEditorData& doc = editor->getData();
        // The path names node types from the document's root downwards, as in
        // "ZRBoxLayout>ZRLabel". The node is then mapped to the widget built from it.
        zr::ZRWidget* widget = doc.getWidgetFromNode(doc.getRoot().getNode(nodePath));
        if (structure == nullptr || grid == nullptr || widget == nullptr) {
            ADD_FAILURE() << "no structure pane, grid or " << nodePath << " " << frame("no-pane");
            return nullptr;
        }
        const qk::Vec2T<int> row = rowOf(*structure, widget);
        // A missing row is not reported here: without a click the selection does not change to the
        // widget, and the next check catches that together with a click that landed elsewhere.
        if (row.x >= 0) pick(row);
        if (doc.getPrimarySelectedWidget() != widget) {
            ADD_FAILURE() << nodePath << " not picked " << frame("pick");
            return nullptr;
        }
        // A property inside a collapsed group has no row to click, so all groups are opened and
        // laid out before the search.
        grid->getTreeView()->expandAllRecursive();
        settle();
        const zr::ItemIndex property = propertyRow(*grid, keyword);
        settle();
        // A keyword that the grid does not list gives an invalid index; no control is looked up
        // then, and the null ends in the same failure as a row without a fitting control.
        T* control = property.isValid() ? propertyControl<T>(*grid, property) : nullptr;
        if (control == nullptr) ADD_FAILURE() << "no control for " << keyword << " " << frame("grid");
        return control;
    }
    // The file's text with one of its lines replaced.
    std::string originalWith(const std::string& line, const std::string& replacement) const {
        // Replaces the first match only. Passing the line break along with the line keeps "text
        // OK" from matching the beginning of a longer value. If the line is missing, the check
        // fails and the unchanged text is returned.
        std::string out = original;
        const size_t at = out.find(line);
        // EXPECT_ and not ASSERT_, since the latter contains a bare return that a function with a
        // result cannot use.
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos) out.replace(at, line.size(), replacement);
        return out;
    }
    // Letters, digits and the underscore as a keyboard types them, capitals
    // and the underscore with Shift.
    void typeText(std::string_view text) {
        for (char c : text) {
            const bool upper = c >= 'A' && c <= 'Z';
            const bool shifted = upper || c == '_';
            // For ASCII letters and digits the X11 key symbol equals the character code, so only
            // capitals and the underscore need mapping. "Apply" is sent as Shift with a, then p,
            // p, l, y, and "_" as Shift with the minus key.
            const unsigned long key = upper ? (unsigned long)(c - 'A' + 'a')
                                      : c == '_' ? XK_minus
                                                 : (unsigned long)(unsigned char)c;
            if (shifted) holdKey(XK_Shift_L, true);
            tapKey(key);
            if (shifted) holdKey(XK_Shift_L, false);
        }
        settle();
    }
    // Adds a sheet to the context the editor's windows are styled by, at a
    // theme's priority.
    void styleEditorWith(const char* sheet) {
        // Uses fatal assertions, which only leave this function, so callers check
        // HasFatalFailure() after it.
        zr::css::StyleContext* themed = editor->getStyleContext();
        ASSERT_NE(themed, nullptr);
        auto* parsed = new zr::css::StyleSheet();
        ASSERT_TRUE(zr::css::CSSParser::parse(sheet, *parsed, themed, nullptr, nullptr, false, nullptr));
        themed->addProvider(parsed, zr::css::kPriorityTheme, true);
        // Remembered only once the sheet has been added, so TearDown() removes nothing that was
        // never there. There is room for one sheet, so a test can call this once.
        themeSheet = parsed;
        themedContext = themed;
        settle();
    }

    // The editor keeps its recent files in the settings folder.
    zr::test::ScopedConfigHome config;
    // Registered by address in SetUp(), so it has to live until TearDown() unregisters it.
    zr::PlatformFileSystem disk{"./"};
    // The event loop's time in nanoseconds. After SetUp() only run() moves it, so a loop timer
    // stays pending through any number of settle() calls.
    int64_t loopNs = 0;
    // The temporary file the editor works on; TearDown() deletes it.
    std::string path;
    // The bytes that SetUp() or useFile() last took from the corpus, which stay the reference when
    // an edit or a save changes the file at path.
    std::string original;
    zr::ResourceEditor* editor = nullptr;
    zr::WindowDesigner* designer = nullptr;
    // Set together with themedContext; null means that there is no sheet to remove.
    const zr::css::StyleSheet* themeSheet = nullptr;
    zr::css::StyleContext* themedContext = nullptr;
};

// The text passes through three states, placed, moved and nudged. Undo walks them backwards and
// redo forwards, and the last one has to be what reaches the disk.
TEST_F(ResourceEditorWindowConcurrent, DragNudgeUndoRedoAndSaveKeepTheTextInStep) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::ResourceEditorData& doc = editor->getData();
    EXPECT_EQ(text(), original);
    zr::ZRWidget* panel = placePanel();
    ASSERT_NE(panel, nullptr) << frame("no-panel");
    ASSERT_NE(doc.getNodeFromWidget(panel), nullptr);
    const std::string placed = text();
    ASSERT_NE(placed.find("rect 40 30 280 170"), std::string::npos) << placed;
    const qk::Vec2T<int> at = centreOf(panel);
    click(at.x, at.y);
    settle();
    ASSERT_EQ(doc.getPrimarySelectedWidget(), panel) << frame("select");
    {
        // The selection outline: a dark line just outside the panel's left
        // edge, on the light design background.
        const qk::RectT<int> r = panel->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        // Picture and rectangles have to belong to the same moment, so nothing is settled between
        // reading them.
        const Screenshot shot = capture();
        uint32_t darkest = 0xFF;
        // Takes the darkest low colour byte, the blue one, over the four columns left of the
        // panel, a third of the way down. The outline is found in whichever of these columns it is
        // drawn.
        for (int dx = 1; dx <= 4; ++dx)
            darkest = std::min(darkest, shot.at(r.x - content.x - dx, r.y - content.y + r.h / 3) & 0xFF);
        EXPECT_LT(darkest, 0xC0u) << saveLastFrame("outline");
        // The panel's centre has to stay light; without this a surface that is dark all over would
        // pass as an outline.
        EXPECT_GT(shot.at(r.x - content.x + r.w / 2, r.y - content.y + r.h / 2) & 0xFF, 0xC0u) << saveLastFrame("inside");
    }

    const qk::RectT<int> before = panel->getRect();
    pointerTo(at.x, at.y);
    button(1, true);
    // The pointer moves in two stages that end 24 right of and 12 below the press. The panel has
    // to follow the whole distance, so from x 40 it comes to 64.
    pointerTo(at.x + 10, at.y + 6);
    pointerTo(at.x + 24, at.y + 12);
    button(1, false);
    settle();
    const std::string moved = text();
    EXPECT_NE(moved, placed) << frame("move");
    EXPECT_NE(moved.find("rect"), std::string::npos) << moved;
    EXPECT_EQ(panel->getRect().x, before.x + 24) << frame("move-x");

    // Key presses go to the focused widget, so the design surface needs the focus for Ctrl+arrow
    // to nudge the selection.
    zr::ZRWidget::setFocusedWidget(designer->getScrollContainer(), zr::FocusReason(0));
    withCtrl(XK_Right);
    const std::string nudged = text();
    EXPECT_NE(nudged, moved) << frame("nudge");
    // One press moves the panel by one pixel: 24 from the drag and 1 from the key make 25.
    EXPECT_EQ(panel->getRect().x, before.x + 25) << frame("nudge-x");

    // The first undo takes back the nudge alone and the second the whole drag, so the two edits
    // were recorded as separate steps and the drag's two moves as one.
    withCtrl(XK_z);
    EXPECT_EQ(text(), moved) << frame("undo-nudge");
    withCtrl(XK_z);
    EXPECT_EQ(text(), placed) << frame("undo-move");
    withCtrl(XK_z, true);
    EXPECT_EQ(text(), moved) << frame("redo-move");
    withCtrl(XK_z, true);
    EXPECT_EQ(text(), nudged) << frame("redo-nudge");

    withCtrl(XK_s);
    EXPECT_EQ(readFile(path), nudged) << frame("save");
    EXPECT_FALSE(doc.isModified());
    // A second document reads the file from disk, so this check does not lean on anything the
    // editor's own document remembers.
    zr::ResourceEditorData reopened;
    ASSERT_TRUE(reopened.loadFile(path));
    EXPECT_EQ(std::string(reopened.getSource().view()), nudged);
}

TEST_F(ResourceEditorWindowConcurrent, OpensTheResourceBesideAnotherFileAndTitlesIt) {
    // With neither a text nor a path there is nothing to open, and createEditor() reports failure.
    EXPECT_FALSE(zr::ResourceEditor::createEditor(nullptr, "", ""));
    std::string other = path;
    // Swaps the four characters of ".zr2" for ".txt". Nothing is written at the new path; only the
    // .zr2 file with the same stem exists, and that one has to be opened.
    other.replace(other.size() - 4, 4, ".txt");
    openEditor("ZRLabel\n", other);
    if (HasFatalFailure()) return;
    EXPECT_EQ(text(), original) << "the .zr2 file beside it wins over the text";
    EXPECT_EQ(editor->getData().getFilePath().view(), path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // The title of an unmodified document ends in a single space. After the edit below there are
    // two spaces and a star instead.
    EXPECT_EQ(editor->getText().view(), "Resource Editor - " + name + " ");
    EXPECT_EQ(editor->getRecentFiles().size(), 1);
    EXPECT_EQ(editor->findWidget<zr::ZRWidget>(zr::makeZRID("status_text"))->getText().view(), "Selected: 1");

    zr::ZRWidget* panel = editor->getData().getBuildContainer().findWidget<zr::ZRWidget>(zr::makeZRID("panel"));
    ASSERT_NE(panel, nullptr);
    panel->setOpacity(0.5f);
    // The opacity set on the widget counts as a change to the document only once it is written to
    // the text; the title shows it directly, with no frame in between.
    editor->getData().writeChangedProperty("opacity", zr::PropertyContext(panel, nullptr, 0), nullptr, false);
    EXPECT_EQ(editor->getText().view(), "Resource Editor - " + name + "  *");
}

TEST_F(ResourceEditorWindowConcurrent, AFileChangedOnDiskIsNotOverwrittenWithoutAsking) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::ZRWidget* panel = editor->getData().getBuildContainer().findWidget<zr::ZRWidget>(zr::makeZRID("panel"));
    ASSERT_NE(panel, nullptr);
    // Gives the document an unsaved change of its own, so that its text and the file on disk now
    // differ on both sides.
    panel->setOpacity(0.5f);
    editor->getData().writeChangedProperty("opacity", zr::PropertyContext(panel, nullptr, 0), nullptr, false);
    const std::string theirs = "ZRWidget\n\tid theirs\n";
    // Stands in for another program that writes the file while the editor has it open.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << theirs;

    zr::ZRWidget::setFocusedWidget(designer->getScrollContainer(), zr::FocusReason(0));
    // Saving has to stop at a question here. The dialog is an ordinary widget in the tree, so the
    // test goes on running and can inspect it.
    withCtrl(XK_s);
    zr::ZRMessageDialog* asking = dialog();
    ASSERT_NE(asking, nullptr) << frame("no-question");
    EXPECT_EQ(readFile(path), theirs) << "nothing written before the answer";
    EXPECT_TRUE(editor->getData().isModified());
    (void)asking;
    // Closing the dialog counts as a refusal: the file keeps its content, and a second Ctrl+S has
    // to ask again.
    closeDialog();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(readFile(path), theirs) << "closing the question keeps their file";

    // Asked again and told to overwrite, the file takes the document's text.
    withCtrl(XK_s);
    ASSERT_NE(dialog(), nullptr);
    zr::ZRWidget* ok = dialog()->findWidget<zr::ZRWidget>(zr::message_button::kOk);
    ASSERT_NE(ok, nullptr) << frame("no-ok");
    const qk::Vec2T<int> okAt = centreOf(ok);
    click(okAt.x, okAt.y);
    // The answer is acted on and the dialog fades out during these frames, so the file is read
    // only after them.
    run(1.0);
    EXPECT_EQ(readFile(path), text()) << frame("overwrite");
    EXPECT_FALSE(editor->getData().isModified());
    // Once the file is loaded again, the document and the disk agree. Ctrl+S then writes without a
    // question and leaves the same bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
    ASSERT_TRUE(editor->getData().loadFile(path));
    withCtrl(XK_s);
    EXPECT_EQ(dialog(), nullptr) << "unchanged since it was read: no question";
    EXPECT_EQ(readFile(path), original);
}

TEST_F(ResourceEditorWindowConcurrent, ARightClickOpensTheSharedEditMenuOverTheDesign) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::ZRWidget* panel = placePanel();
    ASSERT_NE(panel, nullptr);
    const std::string placed = text();
    const qk::Vec2T<int> at = centreOf(panel);
    // The panel is selected with the left button first, so the right click opens the menu over an
    // existing selection.
    click(at.x, at.y);
    settle();
    ASSERT_EQ(editor->getData().getPrimarySelectedWidget(), panel) << frame("select");
    pointerTo(at.x, at.y);
    button(3, true);
    button(3, false);
    settle();
    // The menu's place in the tree is not assumed; the search covers everything below the main
    // root.
    zr::ZRMenuWindow* menu = findDeep<zr::ZRMenuWindow>(zr::ZRSystem::getMainRoot());
    ASSERT_NE(menu, nullptr) << frame("no-menu");
    zr::MenuItemSource* items = zr::ResEditWindowBase::editContextMenuSource();
    // Compares the addresses of the sources, so a separate menu with equal entries would not pass.
    EXPECT_EQ(menu->getSource(), items);
    menu->close();
    run(0.5);
    EXPECT_EQ(text(), placed) << "opening the menu changes nothing";
}

TEST_F(ResourceEditorWindowConcurrent, TheStatusLineNamesThePreviewSheetWithoutItsFolder) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::ZRWidget* status = editor->findWidget<zr::ZRWidget>(zr::makeZRID("status_text"));
    ASSERT_NE(status, nullptr);
    zr::BuildContainer& build = editor->getData().getBuildContainer();
    // No sheet path has been set yet, so the reload must leave the status line without a CSS part.
    editor->previewReloadCSS();
    EXPECT_EQ(status->getText().view(), "Selected: 1") << "nothing stored, nothing to reload";

    const std::string sheet = zr::test::tempPath("preview.css");
    std::ofstream(sheet, std::ios::binary) << "ZRWindowPanel { opacity: 0.5 }\n";
    ASSERT_TRUE(build.setPreviewCSSPath(sheet));
    editor->previewReloadCSS();
    // The status line shows only what follows the last slash, while the stored path stays
    // complete.
    const std::string name = sheet.substr(sheet.find_last_of('/') + 1);
    EXPECT_EQ(status->getText().view(), "Selected: 1 | CSS: " + name);
    EXPECT_EQ(build.getPreviewCSSPath().view(), sheet) << "reloaded from the same path";
    editor->previewClearCSS();
    EXPECT_EQ(status->getText().view(), "Selected: 1");
    EXPECT_TRUE(build.getPreviewCSSPath().empty());
    // With the file deleted, the same path that was accepted above has to be refused, and an
    // explicit status update must not bring the sheet's name back.
    std::remove(sheet.c_str());
    EXPECT_FALSE(build.setPreviewCSSPath(sheet)) << "a sheet that is gone";
    editor->updateStatusBar();
    EXPECT_EQ(status->getText().view(), "Selected: 1");
}

TEST_F(ResourceEditorWindowConcurrent, TheTestWindowShowsTheCurrentTextOnItsOwn) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::ZRWidget* panel = placePanel();
    ASSERT_NE(panel, nullptr);
    // Both ways of opening the test window have to give the same result, so one body checks them
    // in turn.
    for (bool automatic : {false, true}) {
        designer->openTestWindow(automatic);
        run(0.5);
        // The editor is a dock window as well and has to be skipped; what remains is the window
        // just opened.
        zr::ZRDockWindow* shown = nullptr;
        for (zr::ZRWidget* w = zr::ZRSystem::getMainRoot()->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* d = zr::typedCast<zr::ZRDockWindow>(w); d != nullptr && d != editor) shown = d;
        ASSERT_NE(shown, nullptr) << frame("no-test-window");
        zr::ZRWidget* copy = shown->findWidget<zr::ZRWidget>(zr::makeZRID("panel"));
        ASSERT_NE(copy, nullptr) << automatic;
        // A different address shows that the test window has widgets of its own, and the equal
        // rectangle that they come from the current text, as the file on disk has no place for the
        // panel.
        EXPECT_NE(copy, panel) << "built anew from the text";
        EXPECT_EQ(copy->getRect(), panel->getRect()) << "with the rectangle the text now holds";
        EXPECT_TRUE(shown->hasWindowSetting(1024)) << "stays on top";
        EXPECT_TRUE(zr::ZRSystem::getMainRoot()->getRect().contains(shown->getRect())) << "inside the program's window";
        // Closed before the next round, so that the search there cannot find this window again.
        shown->die();
        run(0.5);
    }
}

TEST_F(ResourceEditorWindowConcurrent, RecentFilesOpenWithoutThePromptAndAreKept) {
    const std::string second = zr::test::tempPath("second.zr2");
    std::ofstream(second, std::ios::binary) << "ZRWidget\n\tid second\n";
    openEditor("", path);
    if (HasFatalFailure()) return;
    // The second file moves to the front of the list, which leaves the first one at index 1.
    editor->load(false, second);
    ASSERT_EQ(text(), "ZRWidget\n\tid second\n");
    ASSERT_EQ(editor->getRecentFiles().size(), 2);
    // The list holds normalised paths.
    const std::string firstPath(zr::FilePath(path).view()), secondPath(zr::FilePath(second).view());
    EXPECT_EQ(editor->getRecentFiles().getEntries()[0].view(), secondPath) << "most recent first";
    zr::ZRWidget* root = editor->getData().getBuildContainer().getFirstChild();
    // Leaves an unsaved change behind. Without it the missing question after the click on the
    // recent file would prove nothing.
    root->setOpacity(0.5f);
    editor->getData().writeChangedProperty("opacity", zr::PropertyContext(root, nullptr, 0), nullptr, false);
    ASSERT_TRUE(editor->getData().isModified());

    editor->onMenuFileOpening();
    // Index 1 is the file opened first. Opening it moves it to the front, so the two entries
    // change places.
    editor->onClickRecentFile(1);
    run(0.5);
    EXPECT_EQ(dialog(), nullptr) << "no unsaved-changes question";
    EXPECT_EQ(text(), original);
    EXPECT_EQ(editor->getRecentFiles().getEntries()[0].view(), firstPath);

    // The list outlives the window in the settings file.
    editor->die();
    // Set to null so that TearDown() does not close the editor again.
    editor = nullptr;
    run(0.5);
    // Filled from the settings file alone, so the entries compared below cannot come from the
    // closed editor's memory.
    zr::re::RecentFiles kept;
    zr::re::readRecentFiles(zr::ResourceEditor::getIniPath(), kept);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.getEntries()[0].view(), firstPath);
    EXPECT_EQ(kept.getEntries()[1].view(), secondPath);
    std::remove(second.c_str());
}

// The panes docked together: a pick on the design surface reaches the
// structure tree, the node tree and the source pane.
TEST_F(ResourceEditorWindowConcurrent, AWidgetPickedOnTheSurfaceIsSelectedInEveryPane) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    auto* structure = pane<zr::WindowStructure>("WindowStructure");
    auto* nodes = pane<zr::WindowDocumentStructure>("WindowDocumentStructure");
    auto* source = pane<zr::WindowSourceEditor>("WindowSourceEditor");
    ASSERT_NE(structure, nullptr) << frame("no-structure");
    ASSERT_NE(nodes, nullptr) << frame("no-nodes");
    ASSERT_NE(source, nullptr) << frame("no-source");
    zr::ZRWidget* panel = placePanel();
    ASSERT_NE(panel, nullptr) << frame("no-panel");
    zr::ResourceEditorData& doc = editor->getData();
    // The panel must not be selected yet, or the click would have nothing to show.
    ASSERT_NE(doc.getPrimarySelectedWidget(), panel);
    const qk::Vec2T<int> at = centreOf(panel);
    click(at.x, at.y);
    settle();
    ASSERT_EQ(doc.getPrimarySelectedWidget(), panel) << frame("select");
    zr::ZRNode* node = doc.getNodeFromWidget(panel);
    ASSERT_NE(node, nullptr);

    // Each pane has its own way of finding its row, the structure tree by widget and the node tree
    // by node, and both have to end at the same panel.
    EXPECT_TRUE(structure->getTreeView()->isSelected(structure->getIndexForWidget(panel))) << frame("structure");
    EXPECT_TRUE(nodes->getListView()->isSelected(nodes->indexOfNode(node))) << frame("nodes");
    zr::NodeSyntaxHighlighter& marks = source->getHighlighter();
    const zr::ParserPosition& p = node->getPosition();
    // The highlight starts at a position in the text engine, which is converted to an offset in
    // the whole text before it is compared with the parser's position.
    EXPECT_EQ(doc.textOfsGetGlobalOfs(marks.getNodeHighlightStart()), p.nameOffset) << frame("source");
    ASSERT_EQ(marks.getNodeHighlightLength(), p.nameLength);
    // Offset and length have to cut out exactly the 13 characters of the node's name.
    EXPECT_EQ(text().substr(p.nameOffset, p.nameLength), "ZRWindowPanel");
}

// A widget picked in the structure tree and a check box clicked in the
// grid: one line changes, as one step that Ctrl+Z takes back.
TEST_F(ResourceEditorWindowConcurrent, AGridEditRewritesOneLineAsOneUndoStep) {
    useFile("controls.zr2");
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::ZRCheckBox* box = gridControlOf<zr::ZRCheckBox>("ZRBoxLayout>ZRLabel", "squeezable");
    if (box == nullptr) return;
    const qk::RectT<int> r = box->getRectInRoot(false);
    // Clicks at most 8 pixels from the left end: a control 120 wide is hit at 8, one 12 wide at
    // its middle, 6. In a wide row the point stays near the box itself.
    pick(inWindow({r.x + std::min(r.w / 2, 8), r.y + r.h / 2}));

    EXPECT_EQ(text(), originalWith("\t\tsqueezable true\n", "\t\tsqueezable false\n")) << frame("clicked");
    withCtrl(XK_z);
    EXPECT_EQ(text(), original) << frame("undo");
    EXPECT_TRUE(editor->getData().undoRedo.undos.empty()) << "the edit was one step";
}

// A row dragged onto another in the structure tree: the built widget moves
// with the text through undo and redo.
TEST_F(ResourceEditorWindowConcurrent, ARowDraggedInTheTreeMovesTheBuiltWidgetThroughUndoAndRedo) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    auto* structure = pane<zr::WindowStructure>("WindowStructure");
    ASSERT_NE(structure, nullptr) << frame("no-structure");
    const auto parentOfInside = [&] {
        zr::ZRWidget* inside = built("inside");
        return inside != nullptr ? inside->getParent() : nullptr;
    };
    // Fixes the starting state: the widget sits inside the panel, one level deeper than where the
    // drag takes it.
    ASSERT_EQ(parentOfInside(), built("panel"));
    // Both points are taken before the button goes down, because rowOf() settles the window and
    // must not run in the middle of the drag.
    const qk::Vec2T<int> from = rowOf(*structure, built("inside"));
    const qk::Vec2T<int> onto = rowOf(*structure, built("host"));
    ASSERT_GE(from.x, 0) << frame("no-row");
    ASSERT_GE(onto.x, 0) << frame("no-row");
    // Selects the row first, so the drag starts on a selected row.
    pick(from);
    dragWithPointer(from, onto);

    // Dropped on host, the widget becomes its last child: its line moves out to one tab and its id
    // to two, behind the panel's own lines.
    const std::string moved = "ZRWidget\n\tid host\n\tZRWindowPanel\n\t\tid panel\n\t\ttext \"Panel\"\n"
                              "\tZRWidget\n\t\tid inside\n";
    EXPECT_EQ(text(), moved) << frame("dropped");
    EXPECT_EQ(parentOfInside(), built("host")) << frame("surface-dropped");
    withCtrl(XK_z);
    EXPECT_EQ(text(), original) << frame("undo");
    EXPECT_EQ(parentOfInside(), built("panel"));
    withCtrl(XK_z, true);
    EXPECT_EQ(text(), moved) << frame("redo");
    EXPECT_EQ(parentOfInside(), built("host")) << frame("surface-redone");
    // Undoes once more after the redo, so the restored step has to be usable again and not only
    // the first time.
    withCtrl(XK_z);
    EXPECT_EQ(text(), original) << frame("undo-again");
}

// Typing in the source pane: the surface follows once the pause is over,
// and the saved file opens again with the same bytes.
TEST_F(ResourceEditorWindowConcurrent, TypingInTheSourceRebuildsAfterThePauseAndSavesTheBytes) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::WindowSourceEditor* source = sourcePane();
    if (source == nullptr) return;
    zr::ResourceEditorData& doc = editor->getData();
    ASSERT_NE(placePanel(), nullptr) << frame("no-panel");
    const std::string placed = text();
    // The click gives the code editor the focus; the caret is then put at an exact offset,
    // whatever the click hit.
    pick(centreOf(source->getEditor()));
    // The panel's left edge, 40 in the text, becomes 140.
    const size_t at = placed.find("rect 40 ") + 5;
    ASSERT_NE(at, std::string::npos + 5);
    doc.caretSetGlobalOfs(int(at), false, true);
    tapKey(XK_1);
    settle();
    std::string edited = placed;
    edited.insert(at, "1");
    ASSERT_EQ(text(), edited) << frame("typed");
    // The text has changed at once, but the re-parse is still waiting, since settle() does not
    // move the loop's clock.
    EXPECT_TRUE(source->hasPendingRefresh());
    // The delay is turned into seconds and extended by 0.1 s, which makes up for the frames and
    // nanoseconds that run() rounds away.
    run(double(zr::WindowSourceEditor::kRefreshDelayMs) / 1000 + 0.1);
    EXPECT_FALSE(source->hasPendingRefresh());
    // The re-parse builds the widgets anew, so the panel is looked up again instead of using the
    // pointer from placePanel().
    ASSERT_NE(built("panel"), nullptr) << frame("reparsed");
    EXPECT_EQ(built("panel")->getRect().x, 140) << frame("reparsed");

    withCtrl(XK_s);
    EXPECT_EQ(readFile(path), edited) << frame("save");
    EXPECT_FALSE(doc.isModified());
    // Closes the editor and lets it leave the tree before the next one opens, so that openEditor()
    // finds only the new one.
    editor->die();
    editor = nullptr;
    run(0.5);
    openEditor("", path);
    if (HasFatalFailure()) return;
    EXPECT_EQ(text(), edited);
    ASSERT_NE(built("panel"), nullptr);
    EXPECT_EQ(built("panel")->getRect().x, 140);
}

// "OK" changed to "Apply" in the grid: the button shows every keystroke at
// once, the text takes the word when the entry ends, and one Ctrl+Z gives
// "OK" back, however the entry ends.
TEST_F(ResourceEditorWindowConcurrent, AWordTypedInTheGridIsOneUndoStepHoweverTheEntryEnds) {
    useFile("controls.zr2");
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::ResourceEditorData& doc = editor->getData();
    // Computed after useFile(), because originalWith() works on whatever original holds at the
    // time.
    const std::string expected = originalWith("\t\ttext OK\n", "\t\ttext Apply\n");
    // end finishes the entry in one particular way; saves marks the way that must also write the
    // file.
    struct Case {
        const char* name;
        std::function<void()> end;
        bool saves;
    };
    const Case cases[] = {
        {"Enter", [&] { tapKey(XK_Return); }, false},
        {"a click on the design surface", [&] { pick(centreOf(designer->getScrollContainer())); }, false},
        {"Ctrl+S with the field focused", [&] { withCtrl(XK_s); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from the file's first bytes, so no case depends on what the one
        // before it left in the file or the document.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
        ASSERT_TRUE(doc.loadFile(path));
        settle();
        zr::ZREditField* field = gridControlOf<zr::ZREditField>("ZRBoxLayout>ZRButton", "text");
        if (field == nullptr) return;
        ASSERT_EQ(field->getText().view(), "OK");
        const qk::RectT<int> r = field->getRectInRoot(false);
        pick(inWindow({r.x + r.w / 2, r.y + r.h / 2}));
        // The field holds "OK", so End and two Backspaces empty it before the new word is typed.
        tapKey(XK_End);
        tapKey(XK_BackSpace);
        tapKey(XK_BackSpace);
        typeText("Apply");
        // The built button already shows the new word while the document text is still the old
        // one. The preview and the written change are thus separate, and only the second makes an
        // undo step.
        zr::ZRWidget* button = doc.getWidgetFromNode(doc.getRoot().getNode("ZRBoxLayout>ZRButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getText().view(), "Apply") << frame("typed");
        EXPECT_EQ(text(), original) << "nothing is written while the word is typed";

        c.end();
        settle();
        EXPECT_EQ(text(), expected) << frame("ended");
        if (c.saves) {
            EXPECT_EQ(readFile(path), expected) << "saved with the word";
        }
        // Focus goes to the design surface, so that Ctrl+Z acts on the document whichever field
        // the entry left focused.
        zr::ZRWidget::setFocusedWidget(designer->getScrollContainer(), zr::FocusReason(0));
        withCtrl(XK_z);
        EXPECT_EQ(text(), original) << frame("undo");
        EXPECT_TRUE(doc.undoRedo.undos.empty()) << "the word was one step";
    }
}

// A name typed into an id row of the grid: the text takes the name (an id
// keeps only its hash, which would read back as a number), the widget the
// name's id, and one Ctrl+Z gives the text back, for a row the text had no
// line for and for one whose line is rewritten.
TEST_F(ResourceEditorWindowConcurrent, ANameTypedIntoAnIdRowIsWrittenAsTheName) {
    useFile("controls.zr2");
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::ResourceEditorData& doc = editor->getData();
    struct Case {
        const char* keyword;
        const char* typed;
        std::string expected;
        // A pointer to the getter lets one loop check the id and the group id alike.
        zr::ZRID (zr::ZRWidget::*read)() const;
    };
    // The button has no id line, so one is inserted in front of its first child, the ZRLabel. Its
    // group-id line exists and is rewritten in place.
    const Case cases[] = {
        {"id", "apply_button", originalWith("\t\tZRLabel\n\t\t\ttext icon\n",
                                            "\t\tid apply_button\n\t\tZRLabel\n\t\t\ttext icon\n"),
         &zr::ZRWidget::getID},
        {"group-id", "choices", originalWith("\t\tgroup-id g\n", "\t\tgroup-id choices\n"),
         &zr::ZRWidget::getGroupID},
        // A name that reads as a number keeps its quotes.
        {"group-id", "42", originalWith("\t\tgroup-id g\n", "\t\tgroup-id: \"42\"\n"), &zr::ZRWidget::getGroupID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.typed);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
        ASSERT_TRUE(doc.loadFile(path));
        settle();
        zr::ZREditField* field = gridControlOf<zr::ZREditField>("ZRBoxLayout>ZRButton", c.keyword);
        if (field == nullptr) return;
        const qk::RectT<int> r = field->getRectInRoot(false);
        pick(inWindow({r.x + r.w / 2, r.y + r.h / 2}));
        // End followed by Shift+Home selects whatever the field holds, so the typed name replaces
        // it; in an empty field this changes nothing.
        tapKey(XK_End);
        holdKey(XK_Shift_L, true);
        tapKey(XK_Home);
        holdKey(XK_Shift_L, false);
        typeText(c.typed);
        tapKey(XK_Return);
        settle();
        EXPECT_EQ(text(), c.expected) << frame("written");
        zr::ZRWidget* button = doc.getWidgetFromNode(doc.getRoot().getNode("ZRBoxLayout>ZRButton"));
        ASSERT_NE(button, nullptr);
        // The widget is compared through the hash of the typed name, the text above through the
        // name itself, as the name cannot be recovered from an id.
        EXPECT_EQ((button->*c.read)(), zr::makeZRID(c.typed));
        // A fresh document parses the expected text, which shows that the written form, with its
        // quotes where it has them, leads back to the same id.
        zr::ResourceEditorData reread;
        reread.loadFromString(c.expected);
        zr::ZRWidget* again = reread.getWidgetFromNode(reread.getRoot().getNode("ZRBoxLayout>ZRButton"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ((again->*c.read)(), zr::makeZRID(c.typed)) << "the text reads back as the same id";

        zr::ZRWidget::setFocusedWidget(designer->getScrollContainer(), zr::FocusReason(0));
        withCtrl(XK_z);
        EXPECT_EQ(text(), original) << frame("undo");
        EXPECT_TRUE(doc.undoRedo.undos.empty()) << "the name was one step";
    }
}

// The Nodes pane's root row stands for the whole document: picking it
// selects all of the text in the source pane, where a node's row selects
// the node's name and value.
TEST_F(ResourceEditorWindowConcurrent, TheRootRowOfTheNodesPaneSelectsTheWholeText) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    auto* nodes = pane<zr::WindowDocumentStructure>("WindowDocumentStructure");
    ASSERT_NE(nodes, nullptr) << frame("no-nodes");
    zr::ResourceEditorData& doc = editor->getData();
    // Taken before any row is picked; selecting text from the Nodes pane must not change it.
    zr::ZRWidget* selected = doc.getPrimarySelectedWidget();
    zr::ZRNode* panel = doc.getRoot().getNode("ZRWidget>ZRWindowPanel");
    ASSERT_NE(panel, nullptr);
    const zr::ParserPosition& p = panel->getPosition();
    struct Case {
        const char* name;
        zr::ItemIndex row;
        int start, end;
    };
    // A node's range runs from the start of its name to the end of its value, children included if
    // the value holds them. The root row covers everything from 0 to the size of the file.
    const Case cases[] = {
        {"a node's row", nodes->indexOfNode(panel), p.nameOffset, p.valueOffset + p.valueLength},
        {"the root row", nodes->getItemSource().getRootIndex(), 0, int(original.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(nodes->getListView()->selectIndex(c.row, zr::ItemSelectReason(2), zr::ZRListView::Select::Single));
        settle();
        ASSERT_TRUE(doc.selectionIsSelected()) << frame("nothing-selected");
        const zr::StyleEdit& engine = doc;
        EXPECT_EQ(doc.textOfsGetGlobalOfs(engine.selection.start), c.start);
        EXPECT_EQ(doc.textOfsGetGlobalOfs(engine.selection.stop), c.end);
        // The caret belongs at the start of the selection and not at its end.
        EXPECT_EQ(doc.caretGetGlobalOfs(), c.start);
        EXPECT_EQ(doc.getPrimarySelectedWidget(), selected) << "the widget selection stays";
    }
    // The root row was the last case, so its selection is still in force here.
    EXPECT_TRUE(doc.selectionIsAllSelected());
}

// Ctrl+End in the source pane goes behind the file's final line break, so
// what is typed there ends the file and is saved with it.
TEST_F(ResourceEditorWindowConcurrent, CtrlEndInTheSourceReachesTheEndOfTheFile) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::WindowSourceEditor* source = sourcePane();
    if (source == nullptr) return;
    zr::ResourceEditorData& doc = editor->getData();
    // The test depends on a final line break: without one, the end of the last line and the end of
    // the file would be the same place.
    ASSERT_EQ(original.back(), '\n');
    pick(centreOf(source->getEditor()));
    withCtrl(XK_End);
    // The size is the offset just behind the last byte, so the caret stands after the line break
    // and not before it.
    EXPECT_EQ(doc.caretGetGlobalOfs(), int(original.size())) << frame("end");
    withCtrl(XK_Home, true);
    EXPECT_TRUE(doc.selectionIsAllSelected()) << "Shift+Ctrl+Home from the end takes in every byte";
    // Drops the selection that covers the whole text; otherwise the typed letter would replace the
    // file instead of being appended.
    withCtrl(XK_End);
    typeText("x");
    EXPECT_EQ(text(), original + "x") << frame("typed");
    // Lets the waiting re-parse run first, so the saved text is also one that the document has
    // parsed.
    run(double(zr::WindowSourceEditor::kRefreshDelayMs) / 1000 + 0.1);
    withCtrl(XK_s);
    EXPECT_EQ(readFile(path), original + "x") << frame("save");
}

// Typing at the end of the text, then a click on another widget's line
// before the pause is over and one after it: each click selects a widget of
// the tree the document holds, and the Nodes pane follows it there.
TEST_F(ResourceEditorWindowConcurrent, ClicksAroundTheReparseSelectWithinTheCurrentTree) {
    openEditor("", path);
    if (HasFatalFailure()) return;
    zr::WindowSourceEditor* source = sourcePane();
    if (source == nullptr) return;
    auto* nodes = pane<zr::WindowDocumentStructure>("WindowDocumentStructure");
    ASSERT_NE(nodes, nullptr) << frame("no-nodes");
    zr::ResourceEditorData& doc = editor->getData();
    // The middle of a line of the text, past its end: the caret goes there.
    const auto lineOf = [&](std::string_view line) {
        zr::TextOfs at;
        // The offset is looked up in original, which remains right after the edit because the
        // typed letter goes behind all of these lines.
        EXPECT_TRUE(doc.textOfsSetGlobalOfs(at, int(original.find(line)), true)) << line;
        const zr::StyleEdit& engine = doc;
        const qk::RectT<int> box = source->getEditor()->getRectInRoot();
        // The line's position counts from the top of the text, so the padding is added and the
        // scroll offset subtracted; half the line's height then leads to its middle. Without the
        // scroll part the point would be wrong once Ctrl+End has scrolled the view.
        return inWindow({box.x + box.w / 2, box.y + engine.paddingTop + at.block->ypos - engine.scrollY +
                                                 at.block->height / 2});
    };
    struct Case {
        const char* typed;
        bool backspace;
    };
    // With Backspace the text ends up as it was, yet a re-parse is still pending, so equal text
    // must not be taken for an up-to-date tree.
    const Case cases[] = {{"a character", false}, {"a character and Backspace", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(doc.loadFile(path));
        settle();
        pick(lineOf("\tid host"));
        withCtrl(XK_End);
        typeText("x");
        if (c.backspace) {
            tapKey(XK_BackSpace);
            settle();
        }
        const std::string typed = c.backspace ? original : original + "x";
        ASSERT_EQ(text(), typed) << frame("typed");
        // Makes sure that the first click really falls into the pause; a re-parse that had already
        // run would make both clicks the same case.
        ASSERT_TRUE(source->hasPendingRefresh()) << "parsed before the click";
        struct Click {
            const char* when;
            const char* line;
            const char* selects;
        };
        const Click clicks[] = {{"before the re-parse", "\t\tid panel", "panel"},
                                {"after the re-parse", "\t\t\tid inside", "inside"}};
        for (const Click& k : clicks) {
            SCOPED_TRACE(k.when);
            // Only the second click waits out the pause. The comparison goes through a string_view
            // so that it looks at the characters and not at the pointers.
            if (k.selects == std::string_view("inside")) run(double(zr::WindowSourceEditor::kRefreshDelayMs) / 1000 + 0.1);
            pick(lineOf(k.line));
            // built() searches the present tree, so a selection that still points into a replaced
            // one fails here.
            ASSERT_EQ(doc.getPrimarySelectedWidget(), built(k.selects)) << frame("selection");
            zr::ZRNode* node = doc.getNodeFromWidget(built(k.selects));
            ASSERT_NE(node, nullptr);
            // The node has to hang below the document's current root, which a node kept from
            // before the re-parse would not.
            EXPECT_TRUE(zr::ResourceEditorData::isNodeAncestor(&doc.getRoot(), node)) << "a node of another tree";
            EXPECT_TRUE(nodes->getListView()->isSelected(nodes->indexOfNode(node))) << frame("nodes");
        }
        EXPECT_EQ(text(), typed);
    }
}

// Under a sheet that colours selected tree rows, as a theme does, the
// structure tree shows which widget is selected, whether it was picked on
// the surface or in the tree.
TEST_F(ResourceEditorWindowConcurrent, TheStructureTreeDrawsTheSelectedRow) {
    // The same colour as in the sheet given to styleEditorWith() below; the two have to be changed
    // together.
    constexpr uint32_t kSelected = 0xC03030;
    openEditor("", path);
    if (HasFatalFailure()) return;
    styleEditorWith("ZRVirtualTreeInnerRow:selected { background-color: #c03030 }");
    if (HasFatalFailure()) return;
    auto* structure = pane<zr::WindowStructure>("WindowStructure");
    ASSERT_NE(structure, nullptr) << frame("no-structure");
    zr::ZRWidget* panel = placePanel();
    ASSERT_NE(panel, nullptr) << frame("no-panel");
    struct Case {
        const char* how;
        std::function<void()> select;
        const char* selected;
    };
    // The third case repeats the first, so a row that was coloured and then lost the selection has
    // to show it again, and the row of inside has to lose it.
    const Case cases[] = {
        {"picked on the surface", [&] { pick(centreOf(panel)); }, "panel"},
        {"picked in the tree", [&] { pick(rowOf(*structure, built("inside"))); }, "inside"},
        {"picked on the surface again", [&] { pick(centreOf(panel)); }, "panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.select();
        ASSERT_EQ(editor->getData().getPrimarySelectedWidget(), built(c.selected)) << frame("select");
        std::vector<std::pair<std::string, qk::Vec2T<int>>> rows;
        // All three points are collected before the picture is taken, because rowOf() settles the
        // window and could change what it shows.
        for (const char* id : {"host", "panel", "inside"}) rows.emplace_back(id, rowOf(*structure, built(id)));
        const Screenshot shot = capture();
        for (const auto& [id, at] : rows) {
            ASSERT_GE(at.x, 0) << id << frame("no-row");
            // Checks both directions: the selected row must have the colour, within a tolerance of
            // 8, and the other two rows must not.
            EXPECT_EQ(nearColour(shot.at(at.x, at.y), kSelected, 8), id == c.selected)
                << id << " " << saveLastFrame("rows");
        }
    }
}

} // namespace
} // namespace e2e
