#include "file_browser/file_clipboard.h"
#include "file_browser/file_source_loader.h"
#include "file_browser/zr_file_browser.h"
#include "native_drag_backend.h"
#include "support/pool_drain.h"
#include "window_app.h"
#include "x_server.h"
#include "zr/async/event_loop.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/file/file_tree_walk.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"

#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Last: Xlib's macros clash with the framework's names.
#include "child_process.h"
#include "selection_source.h"
#include "xdnd_drag_source.h"
#include "xdnd_drop_target.h"

// The file browser in a real window: files dragged in from another X client
// through XDND are copied into the folder under the pointer, rows dragged
// with the mouse leave as a file drag another client receives, Ctrl+C and
// Ctrl+V copy files, and folder icons and the name editor fit the rows.

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Wide enough for a dialog's line.
constexpr int kWidth = 480, kHeight = 240;

const char* const kScene = "ZRFileBrowser\n"
                           "\tid files\n"
                           "\tshow-files true\n"
                           "\tlp\n\t\twidth 300\n\t\theight 220\n";

const char* const kSheet = "#root { background-color: #ffffff }";

class FileBrowserWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::async::EventLoop::init();
        zr::VirtualFileSystem::instance().initialize();
        zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
        if (!registry.isRegistered("ZRFileBrowser"))
            registry.registerWidget<zr::ZRFileBrowser>(zr::ZRValue::String);
        open(kWidth, kHeight, kScene, kSheet);
        if (HasFatalFailure()) return;
        browser = zr::typedCast<zr::ZRFileBrowser>(widget("files"));
        ASSERT_NE(browser, nullptr);
        dir = fs::temp_directory_path() / ("file-browser-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "shown" / "target");
        fs::create_directories(dir / "outside");
        std::ofstream(dir / "shown" / "take one.txt") << "one\n";
        std::ofstream(dir / "outside" / "kick drum.wav") << "kick\n";
        browser->setRootPath((dir / "shown").string() + "/", true);
        ASSERT_TRUE(stepUntil([&] { return row("target") != nullptr && row("take one.txt") != nullptr; }))
            << saveLastFrame("listing");
        settle();
        Display* x = static_cast<Display*>(xDisplay);
        ::Window child = 0;
        XTranslateCoordinates(x, ::Window(native->xWindow()), DefaultRootWindow(x), 0, 0, &originX, &originY,
                              &child);
    }
    void TearDown() override {
        if (drags != nullptr) {
            context->backend = savedBackend;
            zr::ZRSystem::getIO().platformFeatures = savedDragFeatures;
        }
        dragSource.reset();
        dropTarget.reset();
        WindowApp::TearDown();
        // A copy of a drop may still be under way on a worker.
        zr::test::drainPool(zr::ZRSystem::getThreadPool());
        zr::VirtualFileSystem::instance().shutdown();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::string shown(const std::string& name) const { return (dir / "shown" / name).string(); }
    zr::ZRVirtualTreeRow* row(const std::string& name) {
        zr::ItemNodeFileBrowser* node = browser->getFileSource().findNodeExact(zr::FilePath(shown(name)));
        if (node == nullptr) return nullptr;
        browser->validateList();
        return browser->getRowWidget(browser->getFileSource().nodeIndex(node));
    }
    // The middle of a row's name text, in window pixels.
    qk::Vec2T<int> nameOf(const std::string& name) {
        zr::ZRVirtualTreeRow* r = row(name);
        if (r == nullptr) return {-1, -1};
        zr::ZRWidget* shownPart = &r->getInnerRow();
        for (zr::ZRWidget* w = shownPart; w != nullptr; w = w->findNextDeep(shownPart, 0))
            if (zr::typedCast<zr::ZRLabel>(w) != nullptr) {
                shownPart = w;
                break;
            }
        const qk::RectT<int> rect = shownPart->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {rect.x - content.x + 4, rect.y - content.y + rect.h / 2};
    }
    // Taps a key with a modifier held, as a user types Ctrl+C.
    void chord(unsigned long modifier, unsigned long keysym) {
        holdKey(modifier, true);
        tapKey(keysym);
        holdKey(modifier, false);
        settle(2);
    }
    // Until the drag source has heard `count` answers; true when it has.
    bool awaitReplies(size_t count) {
        return stepUntil([&] {
            dragSource->serve();
            return dragSource->replies.size() >= count;
        });
    }
    // A drag of `uriList` from another client onto the row `name`: two
    // positions, each answered before the next, then the drop unless the
    // row refused. The source's answers.
    std::vector<std::string> dragOntoRow(const std::string& name, const std::string& uriList) {
        dragSource = std::make_unique<detached::test::DragSource>(NativeWindow::display());
        dragSource->uriList = uriList;
        const ::Window target = ::Window(native->xWindow());
        const qk::Vec2T<int> over = nameOf(name);
        EXPECT_GE(over.x, 0) << name;
        dragSource->enter(target, dragSource->atom("text/uri-list"));
        for (int dx : {0, 2}) {
            dragSource->position(target, originX + over.x + dx, originY + over.y);
            EXPECT_TRUE(awaitReplies(dragSource->replies.size() + 1)) << "no answer to a position";
        }
        if (dragSource->replies.back().rfind("XdndStatus 1", 0) != 0) return dragSource->replies;
        dragSource->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
        EXPECT_TRUE(awaitReplies(dragSource->replies.size() + 1)) << "no answer to the drop";
        return dragSource->replies;
    }
    zr::ZRMessageDialog* shownDialog() const {
        for (zr::ZRWidget* c = viewport->root->getLastChild(); c != nullptr; c = c->getPrevSibling())
            if (auto* d = zr::typedCast<zr::ZRMessageDialog>(c); d != nullptr && !d->isDying()) return d;
        return nullptr;
    }
    // The text a shown dialog's message reads, when it lies in the window.
    std::string shownMessage() {
        capture();
        zr::ZRMessageDialog* d = shownDialog();
        auto* label = d != nullptr ? d->findWidget<zr::ZRLabel>(zr::ZRMessageDialog::kMessageFieldId) : nullptr;
        if (label == nullptr) return "(no dialog)";
        const qk::RectT<int> r = label->getRectInRoot();
        if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > kWidth || r.y + r.h > kHeight)
            return "(out of sight: " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) +
                   "x" + std::to_string(r.h) + ")";
        return label->getText().toString();
    }

    // Answers the shown dialog with OK.
    void closeDialog() {
        zr::ZRMessageDialog* d = shownDialog();
        ASSERT_NE(d, nullptr);
        d->invokeCallback(zr::message_button::kOk);
        if (d == shownDialog()) d->die();
    }

    // What the GTK drag source said of its drag so far.
    struct GtkSaid {
        int answers = 0;         // answers to positions it heard
        bool heardCopy = false;  // one took the drag as a copy
        std::string end;         // "dropped N" once the drag ended
        bool gone = false;       // its output ended
    };
    void hear(const std::string& line) {
        if (line.empty()) {
            gtkSaid.gone = true;
        } else if (line.rfind("status ", 0) == 0) {
            ++gtkSaid.answers;
        } else if (line == "action 2") {
            gtkSaid.heardCopy = true;
        } else if (line.rfind("dropped", 0) == 0) {
            gtkSaid.end = line;
        }
    }
    // Takes what GTK has said by now, without waiting for more.
    void hearGtk(detached::test::ChildProcess& gtk) {
        while (!gtkSaid.gone && gtk.hasOutput()) hear(gtk.readLine());
    }
    // A step that failed may have left the button down: each drag starts
    // from it up, so that one failure does not fail every later case.
    void releaseIfHeld() {
        Display* x = static_cast<Display*>(xDisplay);
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned mask = 0;
        XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
        if (mask & Button1Mask) releaseButton();
    }

    // A GTK 3 program dragging `uris` as a GTK file manager does: a press on
    // its window and a move past GTK's drag threshold, then, once GTK's drag
    // has begun, moves over to (toX, toY) on the screen, a frame of ours
    // after each; the button stays down. Null when the program did not show
    // its window or its drag never began.
    std::unique_ptr<detached::test::ChildProcess> startGtkDrag(const std::string& uris, int toX, int toY,
                                                              bool verbatim = false) {
        releaseIfHeld();
        gtkSaid = GtkSaid();
        std::ofstream(dir / "uris") << uris;
        // As for a row drag: the last drop's handler holds the mouse until
        // it faded out, in the harness's time.
        for (int i = 0; i < 3; ++i) step(0.1);
        // Eight places on the screen, taken in turn: a drag's window is
        // gone long before its place comes round again.
        const int place = gtkDrags++ % 8;
        const int kLeft = 600 + 160 * (place % 4), kTop = 700 + 150 * (place / 4);
        std::vector<std::string> args{GTK_DRAG_SOURCE, (dir / "uris").string(), std::to_string(kLeft),
                                      std::to_string(kTop)};
        if (verbatim) args.push_back("verbatim");
        auto gtk = std::make_unique<detached::test::ChildProcess>(args, std::string(), true);
        if (gtk->readLine() != "ready") return nullptr;
        Display* x = static_cast<Display*>(xDisplay);
        XTestFakeMotionEvent(x, -1, kLeft + 60, kTop + 60, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XSync(x, False);
        // GTK's drag follows only the moves that come after it took the
        // pointer, which it has once it says so: earlier moves are lost to
        // it, and its drag would stay where the move that started it left it.
        const int fromX = kLeft + 40, fromY = kTop + 40;
        XTestFakeMotionEvent(x, -1, fromX, fromY, CurrentTime);
        XSync(x, False);
        std::string line = gtk->readLine();
        for (; !line.empty() && line != "began"; line = gtk->readLine()) hear(line);
        if (line != "began") {
            releaseButton();
            return nullptr;
        }
        for (int step = 1; step <= 20; ++step) {
            XTestFakeMotionEvent(x, -1, fromX + (toX - fromX) * step / 20, fromY + (toY - fromY) * step / 20,
                                 CurrentTime);
            XSync(x, False);
            settle(1);
        }
        return gtk;
    }
    // The same drag onto the row `name`, on until GTK has told our window
    // the pointer is there. Null also when it never did.
    std::unique_ptr<detached::test::ChildProcess> startGtkDragOntoRow(const std::string& name,
                                                                     const std::string& uris,
                                                                     bool verbatim = false) {
        const qk::Vec2T<int> over = nameOf(name);
        lastDragOver = {-1, -1};
        std::unique_ptr<detached::test::ChildProcess> gtk =
            startGtkDrag(uris, originX + over.x, originY + over.y, verbatim);
        if (gtk == nullptr) return nullptr;
        // GTK tells the next position only once it heard our answer to the
        // last, and drops the moves it gets meanwhile: its drag may stop
        // short of the row. After each answer GTK hears, the pointer moves
        // by a pixel on the row, until our window has the drag there.
        Display* x = static_cast<Display*>(xDisplay);
        int answersAtMove = 0, aside = 0;
        const bool overRow = stepUntilDone([&] {
            hearGtk(*gtk);
            if (lastDragOver.y == over.y && (lastDragOver.x == over.x || lastDragOver.x == over.x + 1)) return true;
            if (gtkSaid.gone) return true;
            if (gtkSaid.answers != answersAtMove) {
                aside ^= 1;
                XTestFakeMotionEvent(x, -1, originX + over.x + aside, originY + over.y, CurrentTime);
                XSync(x, False);
                answersAtMove = gtkSaid.answers;
            }
            return false;
        });
        if (!overRow || gtkSaid.gone) {
            ADD_FAILURE() << "GTK's drag never reached the row: our window had it last at " << lastDragOver.x << ","
                          << lastDragOver.y << ", not " << over.x << "," << over.y;
            releaseButton();
            return nullptr;
        }
        return gtk;
    }
    // Where the last drag over our window was, in window pixels.
    void dragOver(int x, int y) override {
        lastDragOver = {x, y};
        WindowApp::dragOver(x, y);
    }
    // Waits until GTK has heard that the drag is taken as a copy: GTK drops
    // only then, and a release before that leaves the target instead.
    bool heardCopy(detached::test::ChildProcess& gtk) {
        stepUntilDone([&] {
            hearGtk(gtk);
            return gtkSaid.heardCopy || gtkSaid.gone;
        });
        return gtkSaid.heardCopy;
    }
    // How GTK says its drag ended, past the answers it heard on the way.
    std::string dropEnd(detached::test::ChildProcess& gtk) {
        stepUntilDone([&] {
            hearGtk(gtk);
            return !gtkSaid.end.empty() || gtkSaid.gone;
        });
        return gtkSaid.end;
    }
    void releaseButton() {
        Display* x = static_cast<Display*>(xDisplay);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }

    // Steps frames until `done`, for work of many files on workers or the
    // answer of another program busy with a long list; false if it never
    // comes (a bound only a fault reaches). Where `progress` is given, the
    // bound counts from the last time it changed: the rows of a long
    // transfer come with the frames, and a busy machine draws few.
    bool stepUntilDone(const std::function<bool()>& done, const std::function<long()>& progress = {}) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        long seen = progress ? progress() : 0;
        while (!done()) {
            if (progress && progress() != seen) {
                seen = progress();
                giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            }
            if (std::chrono::steady_clock::now() > giveUp) return false;
            settle(1);
            ::poll(nullptr, 0, 2);
        }
        return true;
    }

    // Outgoing row drags reach the native layer, as the program's own
    // backend hands them on.
    void useNativeDrags() {
        drags = std::make_unique<NativeDragBackend>(clock, native->backendInterface());
        savedBackend = std::exchange(context->backend, drags.get());
        savedDragFeatures = std::exchange(zr::ZRSystem::getIO().platformFeatures,
                                          zr::ZRSystem::getIO().platformFeatures | 1u << 6); // file drags
    }
    // Presses the row `name` and drags it with the mouse to (toX, toY) in
    // window pixels, a frame or more after each move; the button stays
    // down. False when the row is not shown.
    bool dragRowTo(const std::string& name, int toX, int toY) {
        zr::ItemNodeFileBrowser* node = browser->getFileSource().findNodeExact(zr::FilePath(shown(name)));
        const qk::Vec2T<int> at = nameOf(name);
        if (node == nullptr || at.x < 0) return false;
        releaseIfHeld();
        browser->selectIndex(browser->getFileSource().nodeIndex(node), zr::ItemSelectReason::Unknown);
        pump(2);
        // The handler of the last drop in holds the mouse until it faded
        // out, in the harness's time.
        for (int i = 0; i < 3; ++i) step(0.1);
        pointerTo(at.x, at.y);
        pump(1);
        button(1, true);
        pump(1);
        for (int dx : {3, 8, 14, 20}) {
            pointerTo(at.x + dx, at.y);
            pump(2);
        }
        for (int dx : {0, 2, 4}) {
            pointerTo(toX + dx, toY);
            pump(3);
        }
        return true;
    }
    // A file of `outside` dropped on the folder row "target" by another
    // program, through XDND by hand or by GTK: copied, the original kept.
    void expectDropsFromOtherProgramsCopied(const std::string& file) {
        const fs::path original = dir / "outside" / file, copy = dir / "shown" / "target" / file;
        const std::vector<std::string> replies = dragOntoRow("target", "file://" + original.string() + "\r\n");
        EXPECT_EQ(replies.back(), "XdndFinished 1 XdndActionCopy") << "the source was told a copy";
        EXPECT_TRUE(stepUntil([&] { return fs::exists(copy); })) << saveLastFrame("drop-after-drag-out");
        EXPECT_TRUE(fs::exists(original)) << "a drop from another program is a copy, not the browser's move";
        fs::remove(copy);
        ASSERT_TRUE(stepUntil([&] { return row("target") != nullptr; }));
        std::unique_ptr<detached::test::ChildProcess> gtk =
            startGtkDragOntoRow("target", "file://" + original.string() + "\n");
        ASSERT_TRUE(gtk != nullptr);
        ASSERT_TRUE(stepUntilDone([&] { return browser->getDragHoverIndex().isValid(); })) << saveLastFrame("gtk-over");
        ASSERT_TRUE(heardCopy(*gtk)) << "GTK never heard the copy";
        releaseButton();
        EXPECT_TRUE(stepUntilDone([&] { return fs::exists(copy); })) << saveLastFrame("gtk-drop-after-drag-out");
        EXPECT_EQ(dropEnd(*gtk), "dropped 1");
        EXPECT_TRUE(fs::exists(original)) << "GTK's drop is a copy, not the browser's move";
        fs::remove(copy);
        ASSERT_TRUE(stepUntil([&] { return row("target") != nullptr; }));
        settle();
    }

    void pump(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            if (dragSource) dragSource->serve();
            if (dropTarget) dropTarget->serve();
            settle(1);
        }
    }
    // Steps frames, the drop target answering as it hears, until `heard`.
    bool awaitTarget(const std::function<bool()>& heard) {
        return stepUntilDone([&] {
            dropTarget->serve();
            return heard();
        });
    }
    bool targetHeardLast(const char* message) {
        return awaitTarget([&] { return !dropTarget->messages.empty() && dropTarget->messages.back() == message; });
    }

    zr::ZRFileBrowser* browser = nullptr;
    int gtkDrags = 0;
    GtkSaid gtkSaid;
    qk::Vec2T<int> lastDragOver{-1, -1};
    fs::path dir;
    int originX = 0, originY = 0;
    std::unique_ptr<detached::test::DragSource> dragSource;
    std::unique_ptr<detached::test::DropTarget> dropTarget;
    std::unique_ptr<NativeDragBackend> drags;
    zr::BackendI* savedBackend = nullptr;
    uint32_t savedDragFeatures = 0;
};

TEST_F(FileBrowserWindowConcurrent, AFileDroppedFromAnotherClientIsCopiedIntoTheFolderUnderThePointer) {
    const fs::path outside = dir / "outside" / "kick drum.wav";
    const std::vector<std::string> replies =
        dragOntoRow("target", "file://" + (dir / "outside").string() + "/kick%20drum.wav\r\n");
    EXPECT_EQ(replies, (std::vector<std::string>{"XdndStatus 1 XdndActionCopy", "XdndStatus 1 XdndActionCopy",
                                                 "XdndFinished 1 XdndActionCopy"}))
        << "the folder row takes the file as a copy";
    ASSERT_TRUE(stepUntil([&] { return fs::exists(dir / "shown" / "target" / "kick drum.wav"); }))
        << saveLastFrame("drop-in");
    EXPECT_TRUE(fs::exists(outside)) << "files from elsewhere are copied, not moved";
    std::ifstream copied(dir / "shown" / "target" / "kick drum.wav");
    std::string text;
    std::getline(copied, text);
    EXPECT_EQ(text, "kick");
    EXPECT_EQ(shownDialog(), nullptr) << "a drop that took everything says nothing";
}

// Source A enters, leaves, and answers the request for its list only once
// source B is over the row and waits on its own; then B answers and drops.
// B's file is the one copied: the answer of a drag that left is not the
// next drag's.
TEST_F(FileBrowserWindowConcurrent, ALateAnswerOfADragThatLeftIsNotTakenForTheNextDrag) {
    std::ofstream(dir / "outside" / "secret") << "secret\n";
    const ::Window target = ::Window(native->xWindow());
    const qk::Vec2T<int> over = nameOf("target");
    ASSERT_GE(over.x, 0);
    detached::test::DragSource first(NativeWindow::display());
    first.uriList = "file://" + (dir / "outside").string() + "/secret\r\n";
    first.holdRequests = true;
    first.enter(target, first.atom("text/uri-list"));
    first.position(target, originX + over.x, originY + over.y);
    ASSERT_TRUE(stepUntil([&] {
        first.serve();
        return first.heldRequests() == 1;
    })) << "the first drag's list was never asked for";
    first.send(target, "XdndLeave", 0, 0, 0, 0);
    dragSource = std::make_unique<detached::test::DragSource>(NativeWindow::display());
    dragSource->uriList = "file://" + (dir / "outside").string() + "/kick%20drum.wav\r\n";
    dragSource->holdRequests = true;
    dragSource->enter(target, dragSource->atom("text/uri-list"));
    dragSource->position(target, originX + over.x, originY + over.y);
    ASSERT_TRUE(stepUntil([&] {
        dragSource->serve();
        return dragSource->heldRequests() == 1;
    })) << "the second drag's list was never asked for";
    // The late answer reaches the window before the one awaited.
    first.answerHeld();
    dragSource->answerHeld();
    ASSERT_TRUE(awaitReplies(1)) << "no answer to the position";
    EXPECT_EQ(dragSource->replies.back(), "XdndStatus 1 XdndActionCopy");
    dragSource->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(awaitReplies(2)) << "no answer to the drop";
    EXPECT_EQ(dragSource->replies.back(), "XdndFinished 1 XdndActionCopy");
    ASSERT_TRUE(stepUntil([&] { return fs::exists(dir / "shown" / "target" / "kick drum.wav"); }))
        << saveLastFrame("second-drag");
    EXPECT_FALSE(fs::exists(dir / "shown" / "target" / "secret")) << "the drag that left was copied";
    EXPECT_TRUE(fs::exists(dir / "outside" / "kick drum.wav")) << "copied, not moved";
}

// Entries that hold nothing to copy: the drop is finished as refused, the
// folder stays empty, and a dialog in the window says which entry and why.
TEST_F(FileBrowserWindowConcurrent, ADropOfNothingCopyableIsRefusedAndSaysWhy) {
    const fs::path pipe = dir / "outside" / "pipe";
    const fs::path dangling = dir / "outside" / "dangling";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(dir / "outside" / "nowhere", dangling);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {pipe.string(), "'pipe' is a named pipe"},
        {"/dev/zero", "'zero' is a device"},
        {dangling.string(), "'dangling' is a link to nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> replies = dragOntoRow("target", "file://" + c.path + "\r\n");
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.back(), "XdndFinished 0 None");
        ASSERT_TRUE(stepUntil([&] { return shownDialog() != nullptr; })) << saveLastFrame("refused-drop");
        settle();
        EXPECT_EQ(shownMessage(), "Nothing was copied: " + c.reason + ".") << saveLastFrame("refused-drop");
        closeDialog();
        settle();
        EXPECT_TRUE(fs::is_empty(dir / "shown" / "target")) << "nothing was copied";
    }
    // All three in one drop: each counts, in a note that fits the window.
    const std::vector<std::string> all =
        dragOntoRow("target", "file://" + pipe.string() + "\r\nfile:///dev/zero\r\nfile://" + dangling.string() + "\r\n");
    EXPECT_EQ(all.back(), "XdndFinished 0 None");
    ASSERT_TRUE(stepUntil([&] { return shownDialog() != nullptr; })) << saveLastFrame("refused-drop");
    settle();
    EXPECT_EQ(shownMessage(), "Nothing was copied: 3 entries hold nothing to copy.")
        << saveLastFrame("three-refused");
    closeDialog();
    settle();
    EXPECT_TRUE(fs::is_empty(dir / "shown" / "target"));
    // Beside a file that can be taken, the file is copied and the pipe named.
    const std::vector<std::string> replies = dragOntoRow(
        "target", "file://" + pipe.string() + "\r\nfile://" + (dir / "outside").string() + "/kick%20drum.wav\r\n");
    EXPECT_EQ(replies.back(), "XdndFinished 1 XdndActionCopy");
    ASSERT_TRUE(stepUntil([&] { return fs::exists(dir / "shown" / "target" / "kick drum.wav"); }));
    ASSERT_TRUE(stepUntil([&] { return shownDialog() != nullptr; }));
    EXPECT_EQ(shownMessage(), "Not copied: 'pipe' is a named pipe.") << saveLastFrame("partly-refused-drop");
    EXPECT_FALSE(fs::exists(dir / "shown" / "target" / "pipe"));
}

// A GTK 3 program drags files onto the folder row as a GTK file manager
// does, started by a press and moves through XTest: the files are copied
// and GTK hears the drop taken. Its list of 6,000 files comes by INCR.
TEST_F(FileBrowserWindowConcurrent, FilesDraggedFromAGtkProgramAreCopiedIntoTheFolder) {
    struct Case {
        const char* name;
        int files;
    };
    const Case cases[] = {{"two files", 2}, {"6,000 files by INCR", 6000}};
    ASSERT_GE(nameOf("target").x, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path from = dir / ("from-" + std::to_string(c.files));
        fs::create_directories(from);
        std::string uris;
        for (int i = 0; i < c.files; ++i) {
            const std::string file = "take " + std::to_string(i) + ".txt";
            std::ofstream(from / file) << i << "\n";
            uris += "file://" + from.string() + "/take%20" + std::to_string(i) + ".txt\n";
        }
        std::unique_ptr<detached::test::ChildProcess> gtk = startGtkDragOntoRow("target", uris);
        ASSERT_TRUE(gtk != nullptr);
        // The row takes the drag once its answers reached GTK.
        ASSERT_TRUE(stepUntilDone([&] { return browser->getDragHoverIndex().isValid(); })) << saveLastFrame("gtk-over");
        ASSERT_TRUE(heardCopy(*gtk)) << "GTK never heard the copy";
        releaseButton();
        const fs::path into = dir / "shown" / "target";
        const auto copied = [&] { return long(std::distance(fs::directory_iterator(into), fs::directory_iterator())); };
        EXPECT_TRUE(stepUntilDone(
            [&] { return fs::exists(into / ("take " + std::to_string(c.files - 1) + ".txt")) && copied() == c.files; },
            copied))
            << copied() << " files copied; " << saveLastFrame("gtk-drop");
        settle(4);
        EXPECT_EQ(dropEnd(*gtk), "dropped 1") << "GTK hears the drop taken";
        EXPECT_TRUE(fs::exists(from / "take 0.txt")) << "files from elsewhere are copied, not moved";
        EXPECT_EQ(shownDialog(), nullptr);
        zr::test::drainPool(zr::ZRSystem::getThreadPool());
        fs::remove_all(into);
        fs::create_directories(into);
        ASSERT_TRUE(stepUntil([&] { return row("target") != nullptr; }));
        settle();
    }
}

// A whole list whose last line has no line end still names its file: from
// a client of our own and from GTK handing over those bytes as they are.
TEST_F(FileBrowserWindowConcurrent, TheLastFileOfAWholeListIsCopiedWithOrWithoutItsLineEnd) {
    std::ofstream(dir / "outside" / "snare.wav") << "snare\n";
    const std::string outside = "file://" + (dir / "outside").string();
    const std::string list = outside + "/kick%20drum.wav\r\n" + outside + "/snare.wav";
    const fs::path into = dir / "shown" / "target";
    const std::vector<std::string> replies = dragOntoRow("target", list);
    EXPECT_EQ(replies.back(), "XdndFinished 1 XdndActionCopy");
    EXPECT_TRUE(stepUntil([&] { return fs::exists(into / "kick drum.wav") && fs::exists(into / "snare.wav"); }))
        << saveLastFrame("unended-list");
    fs::remove_all(into);
    fs::create_directories(into);
    ASSERT_TRUE(stepUntil([&] { return row("target") != nullptr; }));
    settle();
    std::unique_ptr<detached::test::ChildProcess> gtk = startGtkDragOntoRow("target", list, true);
    ASSERT_TRUE(gtk != nullptr);
    ASSERT_TRUE(stepUntilDone([&] { return browser->getDragHoverIndex().isValid(); })) << saveLastFrame("gtk-over");
    ASSERT_TRUE(heardCopy(*gtk)) << "GTK never heard the copy";
    releaseButton();
    EXPECT_TRUE(stepUntilDone([&] { return fs::exists(into / "kick drum.wav") && fs::exists(into / "snare.wav"); }))
        << saveLastFrame("gtk-unended-list");
    EXPECT_EQ(dropEnd(*gtk), "dropped 1");
}

// A drop of many files is copied on a worker, one after another, whatever
// the frames do: once the drop is answered no frame is drawn, and still
// every file arrives. The rows come as the frames take the results.
TEST_F(FileBrowserWindowConcurrent, ManyDroppedFilesAreCopiedWithoutWaitingForFrames) {
    constexpr int kFiles = 6000;
    const fs::path from = dir / "many";
    fs::create_directories(from);
    std::string uris;
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream(from / ("take " + std::to_string(i) + ".txt")) << i << "\n";
        uris += "file://" + from.string() + "/take%20" + std::to_string(i) + ".txt\r\n";
    }
    const std::vector<std::string> replies = dragOntoRow("target", uris);
    ASSERT_EQ(replies.back(), "XdndFinished 1 XdndActionCopy");
    const fs::path into = dir / "shown" / "target";
    const auto copied = [&] { return long(std::distance(fs::directory_iterator(into), fs::directory_iterator())); };
    // Bounded from the last file that came: only a stalled copy reaches it.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (long seen = copied(); seen < kFiles; seen = copied()) {
        ::poll(nullptr, 0, 20);
        if (copied() != seen) giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << seen << " of " << kFiles << " copied without frames";
    }
    EXPECT_EQ(copied(), kFiles);
    EXPECT_TRUE(fs::exists(from / "take 0.txt")) << "copied, not moved";
    browser->setIndexExpanded(row("target")->getItemIndex(), true);
    const auto rows = [&]() -> long {
        zr::ItemNodeFileBrowser* folder = browser->getFileSource().findNodeExact(zr::FilePath(shown("target")));
        return folder != nullptr ? folder->childCount() : 0;
    };
    EXPECT_TRUE(stepUntilDone([&] { return rows() == kFiles; }, rows)) << rows() << " rows; " << saveLastFrame("many-rows");
    EXPECT_EQ(shownDialog(), nullptr);
}

// A GTK drag of a list past the bound (INCR): the drag is taken, so that
// GTK drops it, and the drop is finished as refused with a dialog saying
// why; nothing is copied.
TEST_F(FileBrowserWindowConcurrent, AGtkDragOfAListPastTheBoundIsRefusedAndSaysWhy) {
    std::string uris;
    const std::string uri = "file://" + (dir / "outside").string() + "/" + std::string(200, 'n') + "\n";
    while (uris.size() <= (size_t(16) << 20)) uris += uri;
    // Our window answers GTK with no record of its own for the frames
    // (wherever the drag is, the drop is refused): GTK hears the copy once
    // the list has come past the bound.
    const qk::Vec2T<int> over = nameOf("target");
    std::unique_ptr<detached::test::ChildProcess> gtk = startGtkDrag(uris, originX + over.x, originY + over.y);
    ASSERT_TRUE(gtk != nullptr);
    EXPECT_TRUE(heardCopy(*gtk)) << "GTK never heard the copy";
    releaseButton();
    // GTK, still holding a list of 16 MiB, may take its time under load.
    ASSERT_TRUE(stepUntilDone([&] { return shownDialog() != nullptr; })) << saveLastFrame("gtk-too-long");
    settle();
    EXPECT_EQ(shownMessage(), "Nothing was copied: the list of files is too long.") << saveLastFrame("gtk-too-long");
    EXPECT_EQ(dropEnd(*gtk), "dropped 0");
    EXPECT_TRUE(fs::is_empty(dir / "shown" / "target"));
}

// A source whose file list never comes whole: the drop is finished as
// refused, nothing is copied, and a dialog in the window says why.
TEST_F(FileBrowserWindowConcurrent, ADropWhoseFileListNeverComesWholeIsRefusedAndSaysWhy) {
    std::string manyFiles;
    for (int i = 0; i < 6000; ++i)
        manyFiles += "file://" + (dir / "outside").string() + "/kick%20drum.wav\r\n";
    struct Case {
        const char* name;
        detached::test::Answer answer;
        std::string list;
        std::string told;
    };
    const Case cases[] = {
        {"a list past the bound", detached::test::Answer::InPieces, std::string(size_t(16) << 20, '#') + "\r\n",
         "Nothing was copied: the list of files is too long."},
        {"a source gone mid-list", detached::test::Answer::DiesMidIncr, manyFiles,
         "Nothing was copied: the other program went away."},
    };
    const ::Window target = ::Window(native->xWindow());
    const qk::Vec2T<int> over = nameOf("target");
    ASSERT_GE(over.x, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dragSource = std::make_unique<detached::test::DragSource>(NativeWindow::display());
        // Takes the drag's selection from the source and answers for it.
        detached::test::SelectionSource owner(detached::test::XServer::shared().display(), "XdndSelection", c.answer,
                                              c.list, "text/uri-list");
        dragSource->enter(target, dragSource->atom("text/uri-list"));
        dragSource->position(target, originX + over.x, originY + over.y);
        dragSource->send(target, "XdndDrop", 0, CurrentTime, 0, 0);
        // The owner may build a list of 16 MiB for long on a busy machine.
        ASSERT_TRUE(stepUntilDone([&] {
            dragSource->serve();
            return !dragSource->replies.empty() && dragSource->replies.back().rfind("XdndFinished", 0) == 0;
        })) << "the source never heard the drop's end: " << testing::PrintToString(dragSource->replies) << " "
             << owner.requests() << " requests";
        EXPECT_EQ(dragSource->replies.back(), "XdndFinished 0 None");
        ASSERT_TRUE(stepUntil([&] { return shownDialog() != nullptr; })) << saveLastFrame("unread-drop");
        settle();
        EXPECT_EQ(shownMessage(), c.told) << saveLastFrame("unread-drop");
        closeDialog();
        settle();
        EXPECT_TRUE(fs::is_empty(dir / "shown" / "target")) << "nothing was copied";
    }
}

TEST_F(FileBrowserWindowConcurrent, ARowDraggedOntoAnotherClientLeavesAsItsFileUri) {
    useNativeDrags();
    constexpr int kTargetX = kWidth + 40, kTargetY = 10;
    dropTarget = std::make_unique<detached::test::DropTarget>(NativeWindow::display(), originX + kTargetX,
                                                              originY + kTargetY);
    settle();
    ASSERT_TRUE(dragRowTo("take one.txt", kTargetX + 5, kTargetY + 6)) << saveLastFrame("drag-out");
    EXPECT_EQ(browser->getSelectedFilePath().view(), shown("take one.txt"));
    button(1, false);
    ASSERT_TRUE(awaitTarget([&] { return !dropTarget->uriList.empty(); }))
        << testing::PrintToString(dropTarget->messages) << saveLastFrame("drag-out");
    EXPECT_EQ(dropTarget->messages.front(), "XdndEnter v5 text/uri-list");
    EXPECT_EQ(dropTarget->messages.back(), "XdndDrop");
    EXPECT_EQ(dropTarget->uriList, "file://" + (dir / "shown").string() + "/take%20one.txt\r\n");
    EXPECT_TRUE(fs::exists(dir / "shown" / "take one.txt")) << "the receiver decides what happens to it";
}

// However a drag of a row out of the browser ends, the drag is over with
// it: later drops from other programs, by hand or from GTK, are the copies
// their sources were told, never taken for the browser's own move.
TEST_F(FileBrowserWindowConcurrent, AfterARowDraggedOutDropsFromOtherProgramsStayCopies) {
    useNativeDrags();
    std::ofstream(dir / "outside" / "snare.wav") << "snare\n";
    constexpr int kTargetX = kWidth + 40, kTargetY = 10;
    const std::string dragged = "file://" + (dir / "shown").string() + "/take%20one.txt";
    struct Case {
        const char* name;
        std::function<void()> release;
        bool targetAccepts = true;
    };
    std::unique_ptr<detached::test::ChildProcess> gtkTarget;
    const Case cases[] = {
        {"dropped on a GTK program",
         [&] {
             button(1, false);
             EXPECT_EQ(gtkTarget->readLine(), "uri " + dragged);
             EXPECT_EQ(gtkTarget->readLine(), "received 1");
         }},
        {"refused by its target",
         [&] {
             button(1, false);
             EXPECT_TRUE(targetHeardLast("XdndLeave"))
                 << testing::PrintToString(dropTarget->messages) << saveLastFrame("drag-out");
         },
         false},
        {"called off with Escape",
         [&] {
             tapKey(XK_Escape);
             EXPECT_TRUE(targetHeardLast("XdndLeave"))
                 << testing::PrintToString(dropTarget->messages) << saveLastFrame("drag-out");
             button(1, false);
         }},
        {"dropped on a target that never finishes",
         [&] {
             dropTarget->finishes = false;
             button(1, false);
             EXPECT_TRUE(awaitTarget([&] { return !dropTarget->uriList.empty(); }))
                 << testing::PrintToString(dropTarget->messages);
             EXPECT_EQ(dropTarget->uriList, dragged + "\r\n");
         }},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (first) {
            gtkTarget = std::make_unique<detached::test::ChildProcess>(
                std::vector<std::string>{GTK_DROP_TARGET, std::to_string(originX + kTargetX),
                                         std::to_string(originY + kTargetY)},
                std::string(), true);
            ASSERT_EQ(gtkTarget->readLine(), "ready");
        } else {
            gtkTarget.reset();
            dropTarget = std::make_unique<detached::test::DropTarget>(NativeWindow::display(), originX + kTargetX,
                                                                      originY + kTargetY);
            dropTarget->accept = c.targetAccepts;
        }
        first = false;
        settle();
        ASSERT_TRUE(dragRowTo("take one.txt", kTargetX + 10, kTargetY + 10)) << saveLastFrame("drag-out");
        c.release();
        EXPECT_TRUE(fs::exists(dir / "shown" / "take one.txt")) << "the receiver decides what happens to it";
        expectDropsFromOtherProgramsCopied("kick drum.wav");
        expectDropsFromOtherProgramsCopied("snare.wav");
        dropTarget.reset();
    }
}

// The press on a row, moves past the drag's threshold and the release all
// reach the window before a frame of the app, as on a busy machine: the
// frame asks for the drag out once the press is over. That drag ends
// unbegun, and drops from other programs are still copies.
TEST_F(FileBrowserWindowConcurrent, ARowReleasedBeforeItsDragOutBeganLeavesDropsFromOtherProgramsCopies) {
    useNativeDrags();
    const qk::Vec2T<int> at = nameOf("take one.txt");
    ASSERT_GE(at.x, 0);
    pointerTo(at.x, at.y);
    settle();
    button(1, true);
    for (int dx : {3, 8, 14, 20, 40}) pointerTo(at.x + dx, at.y);
    button(1, false);
    ASSERT_TRUE(stepUntil([&] { return context->fileDragSource.get() != nullptr; })) << "the row's drag never began";
    EXPECT_TRUE(stepUntil([&] { return context->fileDragSource.get() == nullptr; })) << "the drag out never ended";
    expectDropsFromOtherProgramsCopied("kick drum.wav");
}

// The browser's own row dragged onto one of its folders is still a move,
// before and after drops from other programs.
TEST_F(FileBrowserWindowConcurrent, ARowDraggedOntoAFolderOfTheBrowserIsMoved) {
    useNativeDrags();
    expectDropsFromOtherProgramsCopied("kick drum.wav");
    const qk::Vec2T<int> folder = nameOf("target");
    ASSERT_GE(folder.x, 0);
    ASSERT_TRUE(dragRowTo("take one.txt", folder.x, folder.y)) << saveLastFrame("drag-within");
    ASSERT_TRUE(stepUntil([&] { return browser->getDragHoverIndex().isValid(); })) << saveLastFrame("drag-within");
    button(1, false);
    EXPECT_TRUE(stepUntil([&] { return fs::exists(dir / "shown" / "target" / "take one.txt"); }))
        << saveLastFrame("moved-within");
    EXPECT_TRUE(stepUntil([&] { return !fs::exists(dir / "shown" / "take one.txt"); })) << "moved, not copied";
    settle();
    expectDropsFromOtherProgramsCopied("kick drum.wav");
}

// XTest's events reach the window's own connection in the server's time,
// which a loaded machine stretches past any count of frames: each step
// waits for what the last one did before the next.
TEST_F(FileBrowserWindowConcurrent, CtrlCAndCtrlVCopyAFileIntoTheSelectedFolder) {
    const qk::Vec2T<int> file = nameOf("take one.txt");
    ASSERT_GE(file.x, 0);
    click(file.x, file.y);
    ASSERT_TRUE(stepUntil([&] { return browser->getSelectedFilePath().view() == shown("take one.txt"); }))
        << saveLastFrame("select");
    chord(XK_Control_L, XK_c);
    EXPECT_TRUE(stepUntil([&] {
        return std::string(zr::ZRSystem::getClipboardText().view()) == shown("take one.txt") + "\n";
    })) << std::string(zr::ZRSystem::getClipboardText().view());
    const qk::Vec2T<int> folder = nameOf("target");
    click(folder.x, folder.y);
    ASSERT_TRUE(stepUntil([&] { return browser->getSelectedFilePath().view() == shown("target") + "/"; }))
        << saveLastFrame("select-folder") << " selected: " << std::string(browser->getSelectedFilePath().view());
    chord(XK_Control_L, XK_v);
    ASSERT_TRUE(stepUntil([&] { return fs::exists(dir / "shown" / "target" / "take one.txt"); }))
        << saveLastFrame("paste");
    EXPECT_TRUE(fs::exists(dir / "shown" / "take one.txt"));
}

// What other programs read after Ctrl+C on a row: the path as text and its
// URI as text/uri-list; a name that is no UTF-8 goes as its URI in the text
// too, so no reader gets invalid UTF-8.
TEST_F(FileBrowserWindowConcurrent, CtrlCOffersThePathAsTextAndAsItsUri) {
    const std::string latin1Name = "n\xE9" "e-latin1.txt";
    std::ofstream(dir / "shown" / latin1Name) << "x\n";
    ASSERT_TRUE(stepUntil([&] { return row(latin1Name) != nullptr; })) << saveLastFrame("listing");
    settle();
    const std::string uriOfLatin1 = "file://" + (dir / "shown").string() + "/n%E9e-latin1.txt\r\n";
    struct Case {
        std::string name;
        std::string text;
        std::string uriList;
    };
    const Case cases[] = {
        {"take one.txt", shown("take one.txt") + "\n", "file://" + (dir / "shown").string() + "/take%20one.txt\r\n"},
        {latin1Name, uriOfLatin1, uriOfLatin1},
    };
    auto read = [](const char* target) {
        return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", target});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const qk::Vec2T<int> at = nameOf(c.name);
        ASSERT_GE(at.x, 0);
        clickSettled(at.x, at.y);
        ASSERT_EQ(browser->getSelectedFilePath().view(), shown(c.name)) << saveLastFrame("select");
        chord(XK_Control_L, XK_c);
        EXPECT_TRUE(stepUntil([&] { return read("text/uri-list") == c.uriList; })) << read("text/uri-list");
        EXPECT_EQ(read("UTF8_STRING"), c.text);
        std::string withLf = c.text;
        if (withLf.ends_with("\r\n")) withLf.erase(withLf.size() - 2, 1);
        EXPECT_EQ(read("STRING"), withLf) << "ASCII, so Latin-1 too, with LF line breaks as GTK writes STRING";
    }
}

TEST_F(FileBrowserWindowConcurrent, FolderIconsFollowExpansionAndTheNameEditorSkipsTheIcon) {
    zr::ZRVirtualTreeRow* folder = row("target");
    ASSERT_NE(folder, nullptr);
    zr::ZRIcon* icon = zr::ItemSourceFileBrowser::findIconImage(&folder->getInnerRow());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getCSSClassString().view(), "fb-icon folder closed");
    browser->setIndexExpanded(folder->getItemIndex(), true);
    settle();
    EXPECT_EQ(icon->getCSSClassString().view(), "fb-icon folder open");
    browser->setIndexExpanded(folder->getItemIndex(), false);
    settle();
    EXPECT_EQ(icon->getCSSClassString().view(), "fb-icon folder closed");

    zr::ZRVirtualTreeRow* file = row("take one.txt");
    ASSERT_NE(file, nullptr);
    browser->selectIndex(file->getItemIndex(), zr::ItemSelectReason::Unknown);
    browser->renameSelected();
    settle();
    ASSERT_TRUE(browser->isEditing());
    zr::ZRWidget* scroll = browser->getScrollRoot();
    const qk::RectT<int> editor = browser->getEditor()->getRectInAncestor(scroll, false);
    zr::ZRIcon* fileIcon = zr::ItemSourceFileBrowser::findIconImage(&file->getInnerRow());
    ASSERT_NE(fileIcon, nullptr);
    const qk::RectT<int> iconRect = fileIcon->getRectInAncestor(scroll, false);
    const qk::RectT<int> rowRect = file->getInnerRow().getRectInAncestor(scroll, false);
    EXPECT_GE(editor.x, iconRect.x + iconRect.w) << "the editor leaves the icon in view";
    EXPECT_EQ(editor.x + editor.w, rowRect.x + rowRect.w);
    browser->endEdit(false, false);
}

// Holds the copies of transfers before the bytes of their n-th file until
// released: the test's own point in the middle of a drop, whatever the
// disk's speed. Set while no walk runs; a pass-through once released.
class CopyHold {
public:
    explicit CopyHold(int atFile) : state(std::make_shared<State>()) {
        state->atFile = atFile;
        zr::setFileTreeStepHook([held = state](zr::FileTreeStep step, const zr::FilePath&) {
            if (step != zr::FileTreeStep::WriteFile) return false;
            std::unique_lock lock(held->mutex);
            if (++held->seen != held->atFile) return false;
            held->holding = true;
            held->changed.notify_all();
            held->changed.wait(lock, [&] { return held->released; });
            return false;
        });
    }
    ~CopyHold() { release(); }
    bool isHolding() {
        std::lock_guard lock(state->mutex);
        return state->holding;
    }
    void release() {
        std::lock_guard lock(state->mutex);
        state->released = true;
        state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int atFile = 0;
        int seen = 0;
        bool holding = false;
        bool released = false;
    };
    std::shared_ptr<State> state;
};

// Files "STEM 0.txt" ... in a folder of their own, and their list with
// the line ends given (GTK's file of them takes "\n", a list of XDND "\r\n").
std::string makeFiles(const fs::path& folder, const std::string& stem, int count, const char* lineEnd = "\n") {
    fs::create_directories(folder);
    std::string uris;
    for (int i = 0; i < count; ++i) {
        std::ofstream(folder / (stem + " " + std::to_string(i) + ".txt")) << stem << " " << i << "\n";
        uris += "file://" + folder.string() + "/" + stem + "%20" + std::to_string(i) + ".txt" + lineEnd;
    }
    return uris;
}

std::string textOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first transfer into the folder is held half way while a second one
// comes: the same files dropped again, other files, files dropped beside a
// move. Every file of both arrives, the same files again each under its
// first free copy name, and the rows show them by the names they took.
TEST_F(FileBrowserWindowConcurrent, ADropWhileAnotherTransferStillCopiesKeepsEveryFileOfBoth) {
    constexpr int kFiles = 400;
    const std::string takes = makeFiles(dir / "takes", "take", kFiles);
    const std::string snares = makeFiles(dir / "snares", "snare", kFiles);
    const fs::path into = dir / "shown" / "target";
    struct stat here {}, shm {};
    const bool otherVolume = ::stat(dir.c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev;
    const fs::path kit = fs::path("/dev/shm") / ("zr-drop-kit-" + std::to_string(::getpid()));
    struct Expect {
        fs::path at;
        fs::path from;
    };
    using Gtk = std::unique_ptr<detached::test::ChildProcess>;
    struct Case {
        const char* name;
        std::function<void(std::vector<Gtk>&)> first;
        std::string second;
        std::function<std::vector<Expect>()> expected;
    };
    // A GTK drop of `uris` onto the row, its program kept to hear its end.
    // The release comes once the row shows that it takes the drag.
    const auto gtkDrop = [&](const std::string& uris, std::vector<Gtk>& gtks) {
        Gtk gtk = startGtkDragOntoRow("target", uris);
        ASSERT_TRUE(gtk != nullptr);
        ASSERT_TRUE(stepUntilDone([&] {
            zr::ZRVirtualTreeRow* over = browser->getDropTargetRow();
            return over != nullptr && over == row("target");
        })) << saveLastFrame("gtk-over");
        ASSERT_TRUE(heardCopy(*gtk)) << "GTK never heard the copy";
        releaseButton();
        gtks.push_back(std::move(gtk));
    };
    const auto allOf = [&](const std::string& stem, const std::string& suffix, const fs::path& from) {
        std::vector<Expect> out;
        for (int i = 0; i < kFiles; ++i)
            out.push_back({into / (stem + " " + std::to_string(i) + suffix + ".txt"),
                           from / (stem + " " + std::to_string(i) + ".txt")});
        return out;
    };
    const auto both = [](std::vector<Expect> a, const std::vector<Expect>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto dropTakes = [&](std::vector<Gtk>& gtks) { gtkDrop(takes, gtks); };
    const Case cases[] = {
        {"the same files again", dropTakes, takes,
         [&] { return both(allOf("take", "", dir / "takes"), allOf("take", " copy", dir / "takes")); }},
        {"other files", dropTakes, snares,
         [&] { return both(allOf("take", "", dir / "takes"), allOf("snare", "", dir / "snares")); }},
        {"files beside a move",
         [&](std::vector<Gtk>&) {
             makeFiles(kit, "kick", kFiles);
             zr::FileClipboard::instance() = zr::FileClipboard{{qk::ImmutableString(kit.string())}, true};
             browser->selectIndex(row("target")->getItemIndex(), zr::ItemSelectReason::Unknown);
             browser->pasteIntoSelection();
         },
         takes,
         [&] {
             std::vector<Expect> moved;
             for (int i = 0; i < kFiles; ++i)
                 moved.push_back({into / kit.filename() / ("kick " + std::to_string(i) + ".txt"), fs::path()});
             return both(moved, allOf("take", "", dir / "takes"));
         }},
    };
    const zr::FileSourceLoader& loader = browser->getFileSource().getLoader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isMove = std::string(c.name) == "files beside a move";
        if (isMove && !otherVolume) continue; // a move by copy needs two volumes
        std::vector<Gtk> gtks;
        {
            CopyHold hold(kFiles / 5);
            c.first(gtks);
            ASSERT_TRUE(stepUntilDone([&] { return hold.isHolding(); })) << "the first transfer never got half way";
            gtkDrop(c.second, gtks);
            ASSERT_TRUE(stepUntilDone([&] { return loader.pendingTransferCount() == 2; }))
                << "the second drop was never taken";
        }
        const std::vector<Expect> expected = c.expected();
        const auto arrived = [&] {
            long count = 0;
            for (const Expect& e : expected) count += fs::exists(e.at) ? 1 : 0;
            return count;
        };
        EXPECT_TRUE(stepUntilDone([&] { return arrived() == long(expected.size()); }, arrived))
            << arrived() << " of " << expected.size() << " arrived";
        ASSERT_TRUE(stepUntilDone([&] { return loader.pendingTransferCount() == 0; }));
        for (const Gtk& gtk : gtks)
            EXPECT_EQ(dropEnd(*gtk), "dropped 1");
        for (const Expect& e : expected) {
            if (e.from.empty()) continue;
            EXPECT_EQ(textOf(e.at), textOf(e.from)) << e.at;
        }
        const long top = long(std::distance(fs::directory_iterator(into), fs::directory_iterator()));
        const long expectedTop = isMove ? kFiles + 1 : 2 * kFiles;
        EXPECT_EQ(top, expectedTop) << "nothing else, no scratch file, in the folder";
        if (isMove) {
            EXPECT_FALSE(fs::exists(kit)) << "the move took its folder";
        }
        browser->setIndexExpanded(row("target")->getItemIndex(), true);
        const auto rows = [&]() -> long {
            zr::ItemNodeFileBrowser* folder = browser->getFileSource().findNodeExact(zr::FilePath(shown("target")));
            return folder != nullptr ? folder->childCount() : 0;
        };
        EXPECT_TRUE(stepUntilDone([&] { return rows() == expectedTop; }, rows)) << rows() << " rows";
        EXPECT_EQ(shownDialog(), nullptr) << shownMessage();
        browser->setIndexExpanded(row("target")->getItemIndex(), false);
        fs::remove_all(into);
        fs::create_directories(into);
        ASSERT_TRUE(stepUntil([&] { return row("target") != nullptr; }));
        settle();
    }
    zr::setFileTreeStepHook({});
    std::error_code ignored;
    fs::remove_all(kit, ignored);
}

// While the drop is held half way, its folder moves aside and a link to a
// folder elsewhere takes its name: the rest of the drop still goes into the
// folder it was given, nothing through the link.
TEST_F(FileBrowserWindowConcurrent, ADropGoesOnIntoItsFolderWhenItsPathTurnsIntoALink) {
    constexpr int kFiles = 200;
    const std::string takes = makeFiles(dir / "takes", "take", kFiles, "\r\n");
    const fs::path into = dir / "shown" / "target", aside = dir / "shown" / "target aside";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    {
        CopyHold hold(kFiles / 2);
        const std::vector<std::string> replies = dragOntoRow("target", takes);
        ASSERT_EQ(replies.back(), "XdndFinished 1 XdndActionCopy");
        ASSERT_TRUE(stepUntilDone([&] { return hold.isHolding(); })) << "the drop never got half way";
        fs::rename(into, aside);
        fs::create_directory_symlink(elsewhere, into);
    }
    const auto arrived = [&] { return long(std::distance(fs::directory_iterator(aside), fs::directory_iterator())); };
    EXPECT_TRUE(stepUntilDone([&] { return arrived() == kFiles; }, arrived)) << arrived() << " arrived";
    zr::test::drainPool(zr::ZRSystem::getThreadPool());
    EXPECT_EQ(arrived(), kFiles);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the drop followed the link";
    zr::setFileTreeStepHook({});
}

// Sources that went while the drop was held: each entry not copied is
// counted and the first named with its reason, in a note in the window.
TEST_F(FileBrowserWindowConcurrent, EveryEntryOfADropThatIsNotCopiedIsNamedOrCounted) {
    constexpr int kFiles = 20;
    struct Case {
        int gone;
        std::string told;
    };
    const Case cases[] = {
        {1, "Not copied: 'take 19.txt': No such file or directory."},
        {5, "Not copied: 5 of 20 entries, the first 'take 15.txt'."},
    };
    const fs::path into = dir / "shown" / "target";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        const std::string uris = makeFiles(dir / "takes", "take", kFiles, "\r\n");
        {
            CopyHold hold(kFiles / 2);
            const std::vector<std::string> replies = dragOntoRow("target", uris);
            ASSERT_EQ(replies.back(), "XdndFinished 1 XdndActionCopy");
            ASSERT_TRUE(stepUntilDone([&] { return hold.isHolding(); })) << "the drop never got half way";
            for (int i = kFiles - c.gone; i < kFiles; ++i)
                fs::remove(dir / "takes" / ("take " + std::to_string(i) + ".txt"));
        }
        ASSERT_TRUE(stepUntilDone([&] { return shownDialog() != nullptr; })) << saveLastFrame("not-copied");
        settle();
        EXPECT_EQ(shownMessage(), c.told) << saveLastFrame("not-copied");
        EXPECT_NE(browser->getStatusText().view().find("No such file or directory"), std::string_view::npos)
            << "the status line has the reason";
        EXPECT_EQ(long(std::distance(fs::directory_iterator(into), fs::directory_iterator())), kFiles - c.gone);
        closeDialog();
        settle();
        zr::test::drainPool(zr::ZRSystem::getThreadPool());
        fs::remove_all(into);
        fs::create_directories(into);
        ASSERT_TRUE(stepUntil([&] { return row("target") != nullptr; }));
        settle();
    }
    zr::setFileTreeStepHook({});
}

} // namespace
} // namespace e2e
