/*
 * Drives file browser widgets over real files in a temporary folder and hides the waiting that
 * background listings need. A test creates entries through `dir`, calls `show` to point a browser
 * at that folder, then names rows by paths relative to it. A lookup finds an entry only once its
 * parent folder has been listed, so `show` and then `loadFolder`, one level at a time, come before
 * `indexOf`, `select` or `rowOf`. The file clipboard and the virtual file system are shared by the
 * whole process, so each test starts and ends with a fresh clipboard.
 */
#pragma once

#include "file_browser/file_clipboard.h"
#include "file_browser/zr_file_browser.h"
#include "file_browser_fixture.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/zr_label.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/message_handler_private.h"
#include "zr/tree/tree_fixture_cells.h"
#include "zr/widget/frame_fixture.h"
#include "zr/widget/widget_animation_manager.h"

#include <optional>
#include <string>
#include <vector>

namespace zr::test {

// A file browser of 300 x 200 in a frame over a fresh temporary folder,
// rows of 20 pixels from fixed cells. The test thread is the UI thread:
// `pump` runs frames and what workers post back, `advance` moves the clock
// for delayed messages. Animations end at once.
class FileBrowserWidgetFixture : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        blocker.emplace(true);
        async::EventLoop::init();
        VirtualFileSystem& vfs = VirtualFileSystem::instance();
        // The file systems stay registered between tests of one process, so only the first test to
        // get here initializes them.
        if (vfs.getFileSystems().empty()) vfs.initialize();
        FileClipboard::instance() = FileClipboard();
        browser = addBrowser({0, 0, 300, 200});
    }
    void TearDown() override {
        // The last child is read again on each pass because the loop shrinks the list. This also
        // deletes `browser`, hence the reset to null below.
        for (ZRWidget* c = root->getLastChild(); c != nullptr; c = root->getLastChild()) {
            root->removeChild(c);
            delete c;
        }
        browser = nullptr;
        // The condition is never true, so this spends its full 50 ms handling what workers still
        // post back, before the clipboard is reset and the base fixture goes down.
        pumpUntil([] { return false; }, std::chrono::milliseconds(50));
        FileClipboard::instance() = FileClipboard();
        blocker.reset();
        FrameFixture::TearDown();
    }

    ZRFileBrowser* addBrowser(qk::RectT<int> r) {
        auto* b = new ZRFileBrowser();
        b->setRect(r);
        // The browser serves as view of its own file source. It gets a pointer to the fixture's
        // `cells`, which outlives it because TearDown deletes the widgets first.
        b->setSource(&b->getFileSource(), ItemIndex::kInvalidIndex, &cells);
        root->addChildRelative(b, WidgetZRel::Before, nullptr);
        return b;
    }
    // Shows the temporary folder in a browser and waits for its listing.
    void show(ZRFileBrowser* b, bool files = true) {
        b->setShowFiles(files);
        b->setRootPath(dir.path() + "/", true);
        b->getFileSource().loadChildren(b->getFileSource().getRootIndex());
        frames();
        // The result of the wait is dropped, so a listing that never comes shows up only in the
        // test's later checks.
        pump([&] { return ItemSourceFileBrowser::isDirLoaded(&b->getFileSource().getRootItem()); });
    }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            runFrame();
    }
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return pumpUntil(done, limit, [this] { runFrame(); });
    }
    // Lets background work finish: deletes and transfers report nothing.
    void settleWork() {
        pump([] { return false; }, std::chrono::milliseconds(200));
    }
    // Moves the simulated clock and handles due messages once, without sleeping. Steps add up: 0.2
    // and then 0.1 put the clock 0.3 seconds further.
    void advance(double seconds) {
        backend.time += seconds;
        MessageHandlerPrivate::current()->processMessages();
    }

    std::string at(const std::string& relative) const { return dir.path() + "/" + relative; }
    ItemNodeFileBrowser* node(ZRFileBrowser* b, const std::string& relative) {
        return b->getFileSource().findNodeExact(FilePath(at(relative)));
    }
    ItemIndex indexOf(ZRFileBrowser* b, const std::string& relative) {
        return b->getFileSource().nodeIndex(node(b, relative));
    }
    // Returns false both when the folder has no node yet and when its listing does not arrive in
    // time. For "x/y", "x" must be loaded first.
    bool loadFolder(ZRFileBrowser* b, const std::string& relative) {
        ItemNodeFileBrowser* folder = node(b, relative);
        if (folder == nullptr) return false;
        b->setIndexExpanded(b->getFileSource().nodeIndex(folder), true);
        b->getFileSource().loadChildren(b->getFileSource().nodeIndex(folder));
        return pump([folder] { return ItemSourceFileBrowser::isDirLoaded(folder); });
    }
    // The first path replaces the selection and the others extend it. An empty list changes only
    // the select mode.
    void select(ZRFileBrowser* b, std::initializer_list<std::string> relatives) {
        b->setSelectMode(ItemSelectMode::Multi);
        bool first = true;
        for (const std::string& r : relatives) {
            b->selectIndex(indexOf(b, r),
                           first ? ItemSelectionSource::SelectOperation::Set
                                 : ItemSelectionSource::SelectOperation::Add,
                           ItemSelectReason::Unknown);
            first = false;
        }
    }
    ZRVirtualTreeRow* rowOf(ZRFileBrowser* b, const std::string& relative) {
        b->validateList();
        return b->getRowWidget(indexOf(b, relative));
    }

    // The in-app message dialog on top, and its answer.
    ZRMessageDialog* shownDialog() const {
        for (ZRWidget* c = root->getLastChild(); c != nullptr; c = c->getPrevSibling())
            if (auto* d = typedCast<ZRMessageDialog>(c); d != nullptr && !d->isDying()) return d;
        return nullptr;
    }
    // Gives an empty string when there is no dialog or no such label, so an expected empty text
    // does not prove that a dialog is shown.
    std::string dialogText(ZRID labelId) const {
        ZRMessageDialog* d = shownDialog();
        auto* label = d != nullptr ? d->findWidget<ZRLabel>(labelId) : nullptr;
        return label != nullptr ? label->getText().toString() : std::string();
    }
    // The assertion leaves only this helper; the calling test goes on.
    void answer(ZRID button) {
        ZRMessageDialog* d = shownDialog();
        ASSERT_NE(d, nullptr);
        d->invokeCallback(button);
        // The callback may already have closed the dialog, so it is told to die only if it is
        // still the one shown. The updates below then finish its closing and delete it before the
        // test looks again.
        if (d == shownDialog()) d->die();
        AnimationManager::current().update();
        if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
            animations->deletePendingWidgets();
    }

    // Optional so that it begins in SetUp and ends in TearDown ahead of the base fixture, not with
    // the fixture object.
    std::optional<AnimationBlocker> blocker;
    TempDir dir;
    FixedCellBuilder cells;
    ZRFileBrowser* browser = nullptr;
};

} // namespace zr::test
