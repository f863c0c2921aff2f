/*
 * Runs the file operations of ZRFileBrowser on real folders: context menu, clipboard, paste,
 * delete, new folder, rename and drag and drop. A test selects rows, sends a shortcut or calls the
 * browser, then compares the disk, the node tree, the status text and the shared FileClipboard.
 * Some results arrive through work posted back to the test thread, so tests pump with waitFor()
 * until a result shows, and call settleWork() before checking that nothing more happened. Refusals
 * by the disk are real ones, made with a file size limit and small tmpfs volumes.
 */
#include "file_browser/file_drop_rules.h"
#include "file_browser_widget_fixture.h"
#include "support/file_size_limit.h"
#include "support/scoped_tmpfs.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/dragdrop/drag_drop.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr {
namespace {

namespace fs = std::filesystem;
using namespace message_button;

// A browser with files over "docs" (a.txt, b.txt), "target" and "notes.txt",
// both folders listed.
class FileBrowserOps : public test::FileBrowserWidgetFixture {
protected:
    // The files are written before the folders are listed, so that node() and indexOf() can find
    // them. A failed ASSERT ends this method, and gtest then doesn't run the test body.
    void SetUp() override {
        FileBrowserWidgetFixture::SetUp();
        dir.write("docs/a.txt", "A");
        dir.write("docs/b.txt", "B");
        dir.mkdir("target");
        dir.write("notes.txt", "N");
        show(browser);
        ASSERT_TRUE(loadFolder(browser, "docs"));
        ASSERT_TRUE(loadFolder(browser, "target"));
        frames();
    }
    struct Row {
        std::string text;
        uint32_t flags;
        bool operator==(const Row&) const = default;
    };
    // Fills a source of its own and opens no menu. The flags are masked to Separator and Disabled,
    // so any other flag an entry carries doesn't disturb the comparison.
    std::vector<Row> menuFor(const ItemIndex& index) {
        StringItemSource items;
        browser->onPopulateContextMenu(items, index);
        std::vector<Row> out;
        for (ItemIndex i = items.getIndexFirstChild(items.getRootIndex()); i.isValid();
             i = items.getIndexNext(i))
            out.push_back({items.getString(i, 0).toString(),
                           items.getFlags(i) & (ItemFlags::Separator | ItemFlags::Disabled)});
        return out;
    }
    // Searches from the last child back, so the menu added last is found first. A menu that is
    // closing can still be a child, hence the isDying() test.
    ZRMenuWindow* openMenu() const {
        for (ZRWidget* c = root->getLastChild(); c != nullptr; c = c->getPrevSibling())
            if (auto* m = typedCast<ZRMenuWindow>(c); m != nullptr && !m->isDying()) return m;
        return nullptr;
    }
    bool exists(const std::string& relative) const { return fs::exists(dir / relative); }
    // Gives false after ten seconds, so a result that doesn't come fails the test instead of
    // hanging it.
    bool waitFor(const std::function<bool()>& done) { return pump(done, std::chrono::seconds(10)); }
    // Sends the shortcut straight to the widget, with no key press or key binding involved. The
    // event carries the hashed name in its signed value field, hence the casts.
    void shortcut(ZRWidget* to, const char* name) {
        WidgetEvent e(EventType::Shortcut);
        e.value = int32_t(uint32_t(makeZRID(name)));
        to->invokeEvent(e);
    }
};

TEST_F(FileBrowserOps, TheContextMenuOffersWhatTheClickedPlaceAllows) {
    const uint32_t sep = ItemFlags::Separator, off = ItemFlags::Disabled;
    // With no row under the pointer, the commands that need an entry are left out. Paste is listed
    // but disabled, as the clipboard is empty; the next line fills it, which enables Paste in the
    // second menu.
    EXPECT_EQ(menuFor(ItemIndex::kInvalidIndex),
              (std::vector<Row>{{"Paste", off}, {"-", sep}, {"New Folder", 0}}));
    FileClipboard::instance().paths.emplace_back(at("notes.txt"));
    EXPECT_EQ(menuFor(indexOf(browser, "docs/a.txt")), (std::vector<Row>{{"Rename", 0},
                                                                         {"-", sep},
                                                                         {"Cut", 0},
                                                                         {"Copy", 0},
                                                                         {"Paste", 0},
                                                                         {"Delete", 0},
                                                                         {"-", sep},
                                                                         {"New Folder", 0}}));

    // A right click on a row selects it and opens the menu; its choice comes back.
    ZRVirtualTreeRow* row = rowOf(browser, "notes.txt");
    ASSERT_NE(row, nullptr);
    WidgetEvent press(EventType::ContextMenu);
    row->getInnerRow().invokeEvent(press);
    EXPECT_EQ(browser->getFocusedIndex(), indexOf(browser, "notes.txt"));
    ZRMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getID(), ZRFileBrowser::kContextMenuId);
    // The count includes the two separators.
    EXPECT_EQ(browser->getContextMenuSource().getNumChildren(browser->getContextMenuSource().getRootIndex()),
              8);
    StringItemSource& items = browser->getContextMenuSource();
    // Child 3 is Copy: Rename is 0, the separator 1 and Cut 2.
    ItemIndex copyRow = items.getIndexChild(3, items.getRootIndex());
    WidgetEvent chosen(EventType::Click, copyRow);
    // The event is made by hand, so it must name the menu as its target, as a real choice from
    // that menu would.
    chosen.target = menu;
    EXPECT_TRUE(browser->onEvent(chosen));
    // The clipboard already held this path, so a size of one shows that Copy replaces the set and
    // doesn't add to it.
    ASSERT_EQ(FileClipboard::instance().paths.size(), 1u);
    EXPECT_EQ(FileClipboard::instance().paths[0].view(), at("notes.txt"));
}

TEST_F(FileBrowserOps, CopyPutsOnePathALineOnTheClipboard) {
    // A known text, so that the checks can tell a copy that wrote the clipboard from one that left
    // it alone.
    ZRSystem::setClipboardText("before");
    select(browser, {"docs", "docs/a.txt"});
    shortcut(browser, "copy");
    // One line a path, each ending with a newline; the selection keeps no order of its own.
    const std::string text(ZRSystem::getClipboardText().view());
    // The folder and a file inside it both get a line: selecting a folder doesn't swallow the
    // entries below it. The folder's path has no slash at the end here, unlike in a file drag.
    const std::string one = at("docs") + "\n" + at("docs/a.txt") + "\n";
    const std::string other = at("docs/a.txt") + "\n" + at("docs") + "\n";
    EXPECT_TRUE(text == one || text == other) << text;
    EXPECT_FALSE(FileClipboard::instance().cut);

    ZRSystem::setClipboardText("before");
    browser->selectIndex(browser->getRootIndex(), ItemSelectReason::Unknown);
    // With just the root selected, the two paths from before are dropped from FileClipboard, while
    // the system clipboard keeps its text.
    browser->copySelection();
    EXPECT_TRUE(FileClipboard::instance().paths.empty()) << "the root is never copied";
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "before");
}

// A single path with a CR or LF switches the whole list to file URIs with CRLF line ends, so
// "/a/plain" becomes a URI because of its neighbour. In the plain form a space or percent sign
// stays as it is; in the URI form "/a/100% b" becomes "/a/100%25%20b".
TEST(FileClipboardText, NamesWithLineBreaksGoAsFileUris) {
    struct Case {
        std::vector<std::string> paths;
        std::string text;
    } const cases[] = {
        {{"/a/b c", "/a/100%"}, "/a/b c\n/a/100%\n"},
        {{"/a/line\nbreak", "/a/plain"}, "file:///a/line%0Abreak\r\nfile:///a/plain\r\n"},
        {{"/a/plain", "/a/cr\r"}, "file:///a/plain\r\nfile:///a/cr%0D\r\n"},
        {{"/a/\n", "/a/100% b"}, "file:///a/%0A\r\nfile:///a/100%25%20b\r\n"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<qk::ImmutableString> paths(c.paths.begin(), c.paths.end());
        EXPECT_EQ(filePathLines(paths), c.text) << c.text;
    }
}

TEST_F(FileBrowserOps, CutAndPasteMovesOnceAndEmptiesTheClipboard) {
    select(browser, {"docs/a.txt", "docs/b.txt"});
    shortcut(browser, "cut");
    EXPECT_TRUE(exists("docs/a.txt")) << "nothing moves before the paste";
    browser->selectIndex(indexOf(browser, "target"), ItemSelectReason::Unknown);
    shortcut(browser, "paste");
    // Nothing is pumped between the paste and these checks, so a move within one volume must be
    // complete, on disk and in the tree, when the shortcut returns.
    EXPECT_EQ(dir.read("target/a.txt"), "A");
    EXPECT_EQ(dir.read("target/b.txt"), "B");
    EXPECT_FALSE(exists("docs/a.txt"));
    EXPECT_EQ(test::childNames(*node(browser, "target")), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(FileClipboard::instance().paths.empty());
    // The first paste emptied the clipboard, so a second one must neither move anything nor add
    // rows.
    browser->pasteIntoSelection();
    settleWork();
    EXPECT_EQ(test::childNames(*node(browser, "target")), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A real refusal by the kernel: the child process running this browser may
// not write files past 64 KiB. The cut folder lives on another volume
// (tmpfs), so the move is a copy, and its large file is refused only in
// the last flush. Nothing of the original goes, no partial copy stays, and
// the status names the path and the reason; a plain copy says so too.
TEST_F(FileBrowserOps, PastingOntoAFullVolumeKeepsTheOriginalAndSaysWhy) {
    struct stat here, shm;
    // Equal device numbers mean one volume, where a move can be a plain rename that writes no file
    // data and so meets no limit.
    if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second volume at /dev/shm";
    // In this style gtest starts the test program anew for the child instead of continuing from a
    // fork, which matters because worker threads may be running here. The child goes through
    // SetUp() again and has its own temporary folder, so the expected text below matches paths by
    // pattern.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t kLimit = 64 * 1024;
    auto pasteOntoFullDisk = [this] {
        char pattern[] = "/dev/shm/zr-full-volume-XXXXXX";
        if (mkdtemp(pattern) == nullptr) test::endChild("no folder\n", 100);
        const std::string outside = pattern;
        fs::create_directories(outside + "/docs");
        std::ofstream(outside + "/docs/small.txt") << "S";
        std::ofstream(outside + "/docs/big.bin") << std::string(kLimit + 100, 'b');
        // The limit comes after the files are written, since big.bin, at 65536 + 100 = 65636
        // bytes, is itself over it.
        if (!test::limitFileSizes(kLimit)) test::endChild("no limit\n", 100);
        std::string report;
        // A failed expectation in the child wouldn't reach the parent, so failures are counted
        // here and handed to endChild(), and the parent expects exit code 0.
        int failures = 0;
        auto paste = [&](const std::string& path, bool cut) {
            // Cleared first, so that the next non-empty status is the answer to this paste and not
            // left from the one before.
            browser->setStatusText("");
            FileClipboard::instance() = FileClipboard{{qk::ImmutableString(path)}, cut};
            browser->selectIndex(indexOf(browser, "target"), ItemSelectReason::Unknown);
            browser->pasteIntoSelection();
            if (!waitFor([&] { return !browser->getStatusText().empty(); })) ++failures;
            report += browser->getStatusText().toString() + "\n";
        };
        auto check = [&](bool good, const char* what) {
            if (!good) {
                ++failures;
                report += std::string("failed: ") + what + "\n";
            }
        };
        paste(outside + "/docs", true);
        std::error_code missing;
        // The overload with an error code doesn't throw: for a missing file it returns the largest
        // value, which fails the comparison like a wrong size would.
        check(fs::file_size(outside + "/docs/big.bin", missing) == kLimit + 100, "the original is whole");
        check(fs::exists(outside + "/docs/small.txt"), "the rest of the original stays");
        check(!exists("target/docs/big.bin"), "no partial copy");
        paste(outside + "/docs/big.bin", false);
        check(!exists("target/big.bin"), "no partial plain copy");
        fs::remove_all(outside, missing);
        test::endChild(report, failures);
    };
    // Both status texts must appear in this order, the move first. Only the move speaks of the
    // original and of what stays in the target.
    EXPECT_EXIT(pasteOntoFullDisk(), testing::ExitedWithCode(0),
                "Could not move '/dev/shm/zr-full-volume-.*/docs' to '.*/target': "
                "'.*/docs/big.bin': File too large. The original was kept; what was copied whole "
                "stays in '.*/target/docs'.\n.*"
                "Could not copy '.*/docs/big.bin' to '.*/target': File too large\n");
}

// Feeds hand-made results to the browser and compares the sentences it builds; none of these paths
// is touched on disk.
TEST_F(FileBrowserOps, TheStatusTellsWhatATransferCouldNotDoAndWhy) {
    struct Case {
        bool move, ok;
        // When this is the source itself, the status gives the path once. When it lies deeper, as
        // '/v/docs/b.txt' does under '/v/docs', it is named separately before the reason.
        const char* failed;
        const char* reason;
        // The status gives the number of these and the first as an example: x and y/ make "2
        // entries ... such as '/v/docs/x'".
        std::vector<std::string> left;
        const char* status;
    } const cases[] = {
        {false, false, "/v/a.wav", "No space left on device", {},
         "Could not copy '/v/a.wav' to '/t': No space left on device"},
        {true, false, "/v/docs/b.txt", "File too large", {},
         "Could not move '/v/docs' to '/t': '/v/docs/b.txt': File too large. The original was kept."},
        {true, true, "", "", {"/v/docs/new.txt"},
         "Moved '/v/docs' to '/t/docs', but 1 entry it had not copied stayed behind, such as "
         "'/v/docs/new.txt'."},
        {true, true, "", "", {"/v/docs/x", "/v/docs/y/"},
         "Moved '/v/docs' to '/t/docs', but 2 entries it had not copied stayed behind, such as '/v/docs/x'."},
        {false, true, "", "", {"/v/docs/app.sock"},
         "Copied '/v/docs' to '/t/docs' without 1 entry no copy can stand for (a socket or a device), "
         "such as '/v/docs/app.sock'."},
    };
    std::vector<std::string> heard;
    struct Listener {
        std::vector<std::string>* out;
        void hear(const qk::ImmutableString& text) { out->push_back(text.toString()); }
    } listener{&heard};
    qk::Slot<const qk::ImmutableString&> slot;
    slot.setCallback(&listener, &Listener::hear);
    slot.connect(browser->statusChanged);
    for (const Case& c : cases) {
        FileTransferResult result;
        // The moves and the copy with entries left behind are about the folder; the plain failed
        // copy is about a single file.
        const bool folder = c.move || !c.left.empty();
        result.source = FilePath(folder ? "/v/docs" : "/v/a.wav");
        result.destination = FilePath(folder ? "/t/docs" : "/t/a.wav");
        result.move = c.move;
        result.ok = c.ok;
        result.failedPath = FilePath(c.failed);
        result.reason = c.reason;
        for (const std::string& l : c.left)
            result.leftBehind.emplace_back(l);
        browser->getFileSource().transferReported.emit(result);
        EXPECT_EQ(browser->getStatusText().view(), c.status);
    }
    // One statusChanged for each result: none swallowed and none sent twice.
    EXPECT_EQ(heard.size(), std::size(cases));
}

// Two volumes of the test's own inside the browser's folder: "locked", made
// read-only once it holds a song and a folder of takes, and "tiny", 64 KiB.
class FileBrowserOpsOnOwnVolumes : public FileBrowserOps {
protected:
    void SetUp() override {
        FileBrowserOps::SetUp();
        // A skip in SetUp() also keeps the test body from running, so the tests can rely on both
        // volumes being there.
        if (!locked.mounted() || !tiny.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
        std::ofstream(locked / "song.wav") << "S";
        fs::create_directories(locked / "takes");
        std::ofstream(locked / "takes/take 1.wav") << "T";
        ASSERT_TRUE(locked.makeReadOnly());
        dir.write("big/small.txt", "s");
        // 100 KiB can't fit into the 64 KiB volume, while small.txt beside it can. That gives a
        // folder move which fails part way.
        dir.write("big/big.bin", std::string(100 * 1024, 'b'));
        // The folder is made after the first listing and no refresh is asked for, so its row has
        // to turn up before a test can select or paste it.
        ASSERT_TRUE(waitFor([&] { return node(browser, "big") != nullptr; }));
        for (const char* folder : {"locked", "locked/takes", "tiny"})
            ASSERT_TRUE(loadFolder(browser, folder)) << folder;
    }
    // Pastes one path into a folder and waits for what the browser says.
    std::string paste(const std::string& path, bool cut, const std::string& into) {
        browser->setStatusText("");
        FileClipboard::instance() = FileClipboard{{qk::ImmutableString(at(path))}, cut};
        browser->selectIndex(indexOf(browser, into), ItemSelectReason::Unknown);
        browser->pasteIntoSelection();
        // The result of the wait isn't looked at: after a timeout the status is still empty, and
        // the caller's comparison fails.
        waitFor([&] { return !browser->getStatusText().empty(); });
        return browser->getStatusText().toString();
    }

    // As members of the derived class, the volumes are created after the temporary folder they sit
    // in and destroyed before it.
    test::ScopedTmpfs locked{dir / "locked"};
    test::ScopedTmpfs tiny{dir / "tiny", "64k"};
};

// The kernel refuses the delete: the browser says so, naming the path and
// the reason, and the row that went at once comes back with the answer.
TEST_F(FileBrowserOpsOnOwnVolumes, ADeleteTheDiskRefusesSaysWhyAndTheRowComesBack) {
    struct Case {
        // For a folder the status names two paths: the row that was to go and the entry below it
        // that the disk refused.
        std::string row, status;
    } const cases[] = {
        {"locked/song.wav", "Could not delete '" + at("locked/song.wav") + "': Read-only file system."},
        {"locked/takes", "Could not delete '" + at("locked/takes") + "': '" + at("locked/takes/take 1.wav") +
                             "': Read-only file system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The first case leaves its message behind; without this the wait below would end at once
        // on the old text.
        browser->setStatusText("");
        select(browser, {c.row});
        shortcut(browser, "delete");
        answer(kYes);
        EXPECT_EQ(node(browser, c.row), nullptr) << "the row goes at once";
        EXPECT_TRUE(waitFor([&] { return !browser->getStatusText().empty(); }));
        EXPECT_EQ(browser->getStatusText().view(), c.status);
        EXPECT_NE(node(browser, c.row), nullptr) << "and is back with the answer";
        EXPECT_TRUE(exists(c.row));
    }
}

// A copy or move onto a volume that refuses it names the volume's own
// reason; a folder move that filled the disk part way says that what it
// copied whole stays there.
TEST_F(FileBrowserOpsOnOwnVolumes, TransfersOntoAReadOnlyOrFullVolumeSayWhy) {
    // The first move fails before anything is copied, so its status stops at "The original was
    // kept." The last one had copied small.txt by then, so it also says where that stays. A failed
    // copy doesn't mention the original, which a copy leaves in place anyway.
    struct Case {
        std::string path;
        bool cut;
        std::string into, status;
    } const cases[] = {
        {"docs", true, "locked",
         "Could not move '" + at("docs") + "' to '" + at("locked") +
             "': Read-only file system. The original was kept."},
        {"notes.txt", false, "locked",
         "Could not copy '" + at("notes.txt") + "' to '" + at("locked") + "': Read-only file system"},
        {"big", true, "tiny",
         "Could not move '" + at("big") + "' to '" + at("tiny") + "': '" + at("big/big.bin") +
             "': No space left on device. The original was kept; what was copied whole stays in '" +
             at("tiny/big") + "'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paste(c.path, c.cut, c.into), c.status);
    // The refused move of docs took nothing from its source.
    EXPECT_EQ(dir.read("docs/a.txt"), "A");
    EXPECT_EQ(fs::file_size(at("big/big.bin")), 100u * 1024);
    EXPECT_EQ(dir.read("tiny/big/small.txt"), "s");
    EXPECT_FALSE(exists("tiny/big/big.bin")) << "no partial copy";
}

TEST_F(FileBrowserOps, PastingACopyIntoItsOwnFolderTwiceNamesBothCopies) {
    // The selection is a file, so the paste goes into the folder that holds it, where the name
    // a.txt is taken.
    select(browser, {"docs/a.txt"});
    browser->copySelection();
    browser->pasteIntoSelection();
    // The second paste must find "a copy.txt" in place, since its own name depends on which ones
    // are taken. The number goes before the extension.
    ASSERT_TRUE(waitFor([&] { return node(browser, "docs/a copy.txt") != nullptr; }));
    browser->pasteIntoSelection();
    ASSERT_TRUE(waitFor([&] { return node(browser, "docs/a copy 2.txt") != nullptr; }));
    EXPECT_EQ(dir.read("docs/a copy 2.txt"), "A");
    EXPECT_EQ(dir.read("docs/a.txt"), "A");
    EXPECT_EQ(FileClipboard::instance().paths.size(), 1u) << "a copied set stays";
}

TEST_F(FileBrowserOps, DeleteAsksFirstAndOnlyYesDeletes) {
    select(browser, {"notes.txt"});
    shortcut(browser, "delete");
    ASSERT_NE(shownDialog(), nullptr);
    // One entry is asked about by name; several are given as a number.
    EXPECT_EQ(dialogText(ZRMessageDialog::kTitleFieldId), "Delete");
    EXPECT_EQ(dialogText(ZRMessageDialog::kMessageFieldId),
              "Permanently delete 'notes.txt'? This cannot be undone.");
    answer(kNo);
    // Gives a delete started by mistake the time to show before the checks.
    settleWork();
    EXPECT_TRUE(exists("notes.txt"));
    EXPECT_NE(node(browser, "notes.txt"), nullptr);

    select(browser, {"docs/a.txt", "docs/b.txt", "target"});
    browser->deleteSelection();
    EXPECT_EQ(dialogText(ZRMessageDialog::kMessageFieldId),
              "Permanently delete 3 items? This cannot be undone.");
    // One of them goes before the answer: the others still go.
    const ItemIndex early[] = {indexOf(browser, "docs/b.txt")};
    // Goes past the dialog, which is still open with b.txt in its set, so that entry no longer
    // exists when Yes arrives.
    browser->getFileSource().deleteNodes(early);
    answer(kYes);
    ASSERT_TRUE(waitFor([&] { return !exists("docs/a.txt") && !exists("target") && !exists("docs/b.txt"); }));
    EXPECT_EQ(node(browser, "target"), nullptr);
    EXPECT_TRUE(exists("notes.txt"));
}

TEST_F(FileBrowserOps, ANewFolderGoesAgainWhenItsNameIsCancelled) {
    browser->selectIndex(indexOf(browser, "target"), ItemSelectReason::Unknown);
    browser->newFolderInSelection();
    // The folder is made on disk under a placeholder name first, and the editor then opens on its
    // row.
    ASSERT_TRUE(browser->isEditing());
    EXPECT_TRUE(exists("target/untitled folder"));
    EXPECT_EQ(browser->getFocusedIndex(), indexOf(browser, "target/untitled folder"));
    // False as the first argument cancels the edit. For a folder just made that means deleting it
    // again, not leaving it under the placeholder name.
    browser->endEdit(false, false);
    EXPECT_EQ(node(browser, "target/untitled folder"), nullptr) << "the row goes at once";
    // A re-listing that was under way may bring it back for a moment.
    ASSERT_TRUE(waitFor(
        [&] { return !exists("target/untitled folder") && !node(browser, "target/untitled folder"); }));

    // Committed, it stays under the new name.
    browser->selectIndex(indexOf(browser, "target"), ItemSelectReason::Unknown);
    browser->newFolderInSelection();
    ASSERT_TRUE(browser->isEditing());
    browser->getEditor()->setText(qk::ImmutableString("named"));
    browser->endEdit(true, false);
    // Checked without pumping: a committed name is on disk when endEdit() returns.
    EXPECT_TRUE(fs::is_directory(dir / "target/named"));
    EXPECT_NE(node(browser, "target/named"), nullptr);
    // A listing started before the rename can still bring the old name in, so the wait is for the
    // new row without the old one.
    ASSERT_TRUE(
        waitFor([&] { return node(browser, "target/named") && !node(browser, "target/untitled folder"); }));

    // A cancelled rename of an older entry changes nothing.
    browser->selectIndex(indexOf(browser, "notes.txt"), ItemSelectReason::Unknown);
    browser->renameSelected();
    ASSERT_TRUE(browser->isEditing());
    shortcut(browser->getEditor(), "copy");
    EXPECT_TRUE(FileClipboard::instance().paths.empty()) << "the editor's shortcuts are its own";
    // The same call that removed the new folder above must leave an entry alone that existed
    // before the edit.
    browser->endEdit(false, false);
    settleWork();
    EXPECT_TRUE(exists("notes.txt"));
}

// A drop counts when it would change something and no path in the list is the target or contains
// it. One such path refuses the whole list: a.txt could move to target, but not together with
// target itself. Links are followed, so alias/deep is docs/deep, and docs can't go there.
TEST_F(FileBrowserOps, DropsAreRefusedWhenNothingWouldMoveOrAFolderWouldEnterItself) {
    dir.mkdir("docs/deep");
    fs::create_directory_symlink(at("docs"), at("alias"));
    const std::string d = at("docs"), t = at("target");
    struct Case {
        std::string target;
        std::vector<std::string> paths;
        bool move, accepted;
    } cases[] = {
        {t, {d + "/a.txt"}, true, true},
        {d, {d + "/a.txt"}, true, false},     // onto its own folder
        {d, {d + "/a.txt"}, false, true},     // a copy there is fine
        {d + "/", {d + "/"}, false, false},   // onto itself
        {d + "/deep", {d}, false, false},     // into its own subfolder
        {t, {d + "/a.txt", t}, true, false},  // the target itself is in the list
        {t, {"", t + "/x.txt"}, true, false}, // empty entries count for nothing
        {t, {}, false, false},
        {at("alias/deep"), {d}, false, false}, // into itself through a link
        {d + "/deep", {at("alias")}, true, false},
        {t, {at("alias")}, false, true},
    };
    for (const Case& c : cases) {
        std::vector<qk::ImmutableString> paths;
        for (const std::string& p : c.paths)
            paths.emplace_back(p);
        EXPECT_EQ(dropWouldTransfer(c.target, paths, c.move), c.accepted) << c.target << " " << c.move;
    }
    // The list is empty and the target is a file, so this can't be accepted on either ground.
    EXPECT_FALSE(browser->wouldAcceptTransfer(indexOf(browser, "notes.txt"), {}, false))
        << "a file is no target";
}

TEST_F(FileBrowserOps, FilesDraggedBetweenBrowsersMoveAndWithAltCopy) {
    ZRFileBrowser* other = addBrowser({0, 200, 300, 100});
    show(other);
    ASSERT_TRUE(loadFolder(other, "target"));
    frames();
    // Plays a whole drag by hand onto the "target" row of the second browser. The widget passed as
    // the source matters: from a browser the files move, from another widget they are copied. An
    // ASSERT in here ends just the lambda, so the checks after each call still run.
    auto dropOnTarget = [&](ZRWidget* from, const std::string& file) {
        ZRDragHandlerWidget* handler =
            DragDrop::startDragDrop(from, new DragFileList({qk::ImmutableString(at(file))}), nullptr, {0, 0});
        ASSERT_NE(handler, nullptr);
        ZRVirtualTreeRow* row = rowOf(other, "target");
        ASSERT_NE(row, nullptr);
        // The order of a real drag: the row is entered and hovered before the drop, and on both of
        // those events it must offer an effect.
        for (EventType type : {EventType::DragEnter, EventType::DragOver, EventType::DragDrop}) {
            WidgetEvent e(type);
            e.refObject = handler;
            e.targetX = 5;
            e.targetY = 5;
            row->getInnerRow().invokeEvent(e);
            if (type != EventType::DragDrop) {
                EXPECT_NE(handler->getDragDrop().getAcceptedDropEffect(), uint32_t(DropNone)) << file;
            }
        }
        // No mouse button is released in this test, so the handler is ended by hand before the
        // next drag starts.
        handler->invokeDragCancel();
        settleWork();
    };
    dropOnTarget(browser, "docs/a.txt");
    ASSERT_TRUE(waitFor([&] { return exists("target/a.txt") && !exists("docs/a.txt"); }));
    // The modifier is global input state, so it is put back right after the drop; otherwise the
    // later drops would run with Alt held as well.
    ZRSystem::getIO().lastModifiers = modifier::kAlt;
    dropOnTarget(browser, "docs/b.txt");
    ZRSystem::getIO().lastModifiers = 0;
    ASSERT_TRUE(waitFor([&] { return exists("target/b.txt"); }));
    EXPECT_TRUE(exists("docs/b.txt")) << "Alt copies";
    // From a widget that is no browser (as files from other programs are): a copy.
    dropOnTarget(root, "notes.txt");
    ASSERT_TRUE(waitFor([&] { return exists("target/notes.txt"); }));
    EXPECT_TRUE(exists("notes.txt"));
    EXPECT_NE(node(other, "target/notes.txt"), nullptr);

    // Asked first when told to; No leaves the file.
    other->confirmMove = true;
    dir.write("docs/c.txt", "C");
    dropOnTarget(browser, "docs/c.txt");
    // The drop has only asked so far; the move waits for the answer.
    EXPECT_EQ(dialogText(ZRMessageDialog::kMessageFieldId), "Move 'c.txt' here?");
    answer(kYes);
    ASSERT_TRUE(waitFor([&] { return exists("target/c.txt") && !exists("docs/c.txt"); }));
}

TEST_F(FileBrowserOps, WithoutANativeDragTheFilesDragWithinTheProgram) {
    select(browser, {"docs", "notes.txt"});
    browser->startFileDrag(false);
    ZRDragHandlerWidget* handler = nullptr;
    // The loop runs to the end, so if there are several handlers the one added last is taken.
    for (ZRWidget* c = root->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (auto* h = typedCast<ZRDragHandlerWidget>(c)) handler = h;
    ASSERT_NE(handler, nullptr) << "the platform offers no file drag here";
    const std::vector<qk::ImmutableString>* files = handler->getDragDrop().getFileList();
    ASSERT_NE(files, nullptr);
    std::vector<std::string> paths;
    for (const qk::ImmutableString& p : *files)
        paths.emplace_back(p.view());
    // Sorted because the order of the selection isn't fixed.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{at("docs/"), at("notes.txt")})) << "folders keep their slash";
    EXPECT_EQ(handler->getDragDrop().getSourceWidget(), browser);
    handler->invokeDragCancel();
}

TEST_F(FileBrowserOps, AFolderHeldUnderADragOpensAfterHalfASecond) {
    dir.mkdir("target/inner");
    dir.mkdir("docs/deep");
    // The subfolders were made after the first listing, so the browser has to list again to know
    // them.
    browser->refresh();
    show(browser);
    const ItemIndex target = indexOf(browser, "target");
    const ItemIndex docs = indexOf(browser, "docs");
    ASSERT_FALSE(browser->isIndexExpanded(target));
    // Starts the wait on target at time 0. The clock is the backend's and moves only when the test
    // adds to it, so the steps are exact.
    browser->maybeAutoExpandDuringDrag(target);
    backend.time += 0.3;
    browser->maybeAutoExpandDuringDrag(docs);
    // Now 0.6 s since the drag began but 0.3 s on docs, so docs must stay closed. The next step
    // makes it 0.55 s, past the half second.
    backend.time += 0.3;
    browser->maybeAutoExpandDuringDrag(docs);
    EXPECT_FALSE(browser->isIndexExpanded(docs)) << "moving to another folder restarts the wait";
    backend.time += 0.25;
    browser->maybeAutoExpandDuringDrag(docs);
    EXPECT_TRUE(browser->isIndexExpanded(docs));
    // Opening the folder ends the wait, so no hovered folder is remembered.
    EXPECT_FALSE(browser->getDragHoverIndex().isValid());
    EXPECT_FALSE(browser->isIndexExpanded(target));
}

TEST_F(FileBrowserOps, ReadOnlyIgnoresEveryFileOperation) {
    // Also turns off editing in the tree, which is what keeps renameSelected() from opening an
    // editor further down.
    browser->setReadOnly(true);
    EXPECT_FALSE(browser->getEditingEnabled());
    select(browser, {"notes.txt"});
    // Both shortcuts reach the browser with a row selected, so it is the read-only state that
    // stops them: no path is taken and no question is asked.
    shortcut(browser, "copy");
    shortcut(browser, "delete");
    EXPECT_TRUE(FileClipboard::instance().paths.empty());
    EXPECT_EQ(shownDialog(), nullptr);
    WidgetEvent press(EventType::ContextMenu);
    rowOf(browser, "notes.txt")->getInnerRow().invokeEvent(press);
    EXPECT_EQ(openMenu(), nullptr);
    browser->renameSelected();
    EXPECT_FALSE(browser->isEditing());
    // The drag itself starts normally, as it comes from another widget; it is the browser that has
    // to turn it down.
    ZRDragHandlerWidget* handler = DragDrop::startDragDrop(
        root, new DragFileList({qk::ImmutableString(at("notes.txt"))}), nullptr, {0, 0});
    ASSERT_NE(handler, nullptr);
    WidgetEvent over(EventType::DragOver);
    over.refObject = handler;
    over.target = browser;
    // False means the event wasn't taken, so the browser doesn't present itself as a drop target.
    EXPECT_FALSE(browser->onEvent(over)) << "no drops";
    handler->invokeDragCancel();
}

} // namespace
} // namespace zr
