#pragma once

#include "file_browser/file_name_order.h"
#include "file_browser/file_source_loader.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "support/runtime_fixture.h"
#include "zr/async/event_loop.h"
#include "zr/file/temp_dir.h"
#include "zr/file/virtual_file_system.h"
#include "zr/model/item_source_viewer.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace zr::test {

// Runs what workers post back to the UI thread, and `step` after each
// round, until done() holds; false when the time ran out.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      const std::function<void()>& step = {}) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        async::EventLoop::current().tick();
        if (step) step();
        std::this_thread::yield();
    }
    async::EventLoop::current().tick();
    if (step) step();
    return true;
}

// The names of a folder node's children in row order.
inline std::vector<std::string> childNames(const ItemNodeFileBrowser& folder) {
    std::vector<std::string> out;
    for (int32_t row = 0; row < folder.childCount(); ++row)
        out.push_back(folder.childAt(row)->name.toString());
    return out;
}

// Writes every change a source announces as one line.
class RecordingViewer : public ItemSourceViewer {
public:
    std::vector<std::string> log;

    void onBeforeSourceDelete() override {}
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override {}
    void onBeforeSourceReset() override { log.push_back("reset"); }
    void onAfterSourceReset() override { log.push_back("reset done"); }
    void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) override {
        log.push_back("data " + nameOf(parent) + " " +
                      std::to_string(change.ranges.empty() ? -1 : change.ranges[0].first));
    }
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override {
        log.push_back("insert " + nameOf(parent) + " " + std::to_string(insertion.entries[0].row) + "+" +
                      std::to_string(insertion.entries[0].count));
    }
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override {}
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override {
        log.push_back("remove " + nameOf(parent) + " " + std::to_string(removal.ranges[0].first));
    }
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override {}
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override {}

    size_t count(std::string_view prefix) const {
        return size_t(std::count_if(log.begin(), log.end(),
                                    [&](const std::string& s) { return s.starts_with(prefix); }));
    }

private:
    static std::string nameOf(const ItemIndex& index) {
        if (index.id == ItemIndex::kRootId) return "/";
        auto* source = static_cast<ItemSourceFileBrowser*>(index.source);
        const ItemNodeFileBrowser* node = source != nullptr ? source->nodeOf(index) : nullptr;
        return node != nullptr ? node->name.toString() : "?";
    }
};

// A file-system source over a fresh temporary folder, showing files too,
// with a viewer that records its announcements. The test thread is the UI
// thread: `pump` runs what workers post back until a condition holds.
class FileBrowserFixture : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        async::EventLoop::init();
        VirtualFileSystem& vfs = VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        source = std::make_unique<ItemSourceFileBrowser>();
        source->visibility.showFiles = 1;
        viewer.setSource(source.get());
        source->setRootPath(FilePath(dir.path() + "/"));
        viewer.log.clear();
    }
    void TearDown() override {
        viewer.setSource(nullptr);
        source.reset();
        // Work still in flight ends before the next test starts.
        pump([] { return false; }, std::chrono::milliseconds(50));
        RuntimeFixture::TearDown();
    }

    bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20),
              const std::function<void()>& step = {}) {
        return pumpUntil(done, limit, step);
    }

    ItemNodeFileBrowser& root() { return source->getRootItem(); }
    ItemNodeFileBrowser* node(const std::string& relative) {
        return source->findNodeExact(FilePath(dir.path() + "/" + relative));
    }
    // Loads a folder node and waits until its listing is in.
    bool load(ItemNodeFileBrowser* folder) {
        if (folder == nullptr) return false;
        source->loadChildren(source->nodeIndex(folder));
        return pump([folder] { return ItemSourceFileBrowser::isDirLoaded(folder); });
    }
    static std::vector<std::string> names(const ItemNodeFileBrowser& folder) { return childNames(folder); }
    // What the disk holds, by readdir, in the browser's order.
    static std::vector<std::string> diskNames(const std::string& path) {
        std::vector<std::string> dirs, files;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                struct stat st;
                if (stat((path + "/" + name).c_str(), &st) != 0) continue; // dangling or looping links
                (S_ISDIR(st.st_mode) ? dirs : files).push_back(name);
            }
            closedir(d);
        }
        auto natural = [](const std::string& a, const std::string& b) {
            return compareFileNamesNatural(a, b) < 0;
        };
        std::sort(dirs.begin(), dirs.end(), natural);
        std::sort(files.begin(), files.end(), natural);
        dirs.insert(dirs.end(), files.begin(), files.end());
        return dirs;
    }

    TempDir dir;
    std::unique_ptr<ItemSourceFileBrowser> source;
    RecordingViewer viewer;
};

} // namespace zr::test
