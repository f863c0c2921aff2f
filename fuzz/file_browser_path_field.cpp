// Feeds arbitrary bytes as the text of a file browser's path field, typed
// and set, to a group holding a tree browser, a list browser and the
// parent-folder button. The field tells the group the folder typed: the
// tree selects it or waits for it, the list shows it, the button takes it.
// Whatever arrives, each browser keeps an absolute root path that ends in
// "/", a path it waits for is absolute, and a selected row lies below the
// tree's root.
#include "file_browser/zr_file_browser.h"
#include "file_browser/zr_file_browser_button_parent_dir.h"
#include "file_browser/zr_file_browser_path_edit.h"
#include "zr/async/event_loop.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// A small real tree, listed once; the tree browser keeps it for every input.
struct Scene {
    std::string folder;
    zr::ZRWidget holder;
    zr::ZRFileBrowser* tree = new zr::ZRFileBrowser();
    zr::ZRFileBrowser* list = new zr::ZRFileBrowser();
    zr::ZRFileBrowserPathEdit* edit = new zr::ZRFileBrowserPathEdit();
    zr::ZRFileBrowserButtonParentDir* button = new zr::ZRFileBrowserButtonParentDir();

    Scene() {
        folder = (std::filesystem::temp_directory_path() / "zr-fuzz-path-field").string();
        for (const char* sub : {"a/b/c", "with space/x", "\xC3\xA9t\xC3\xA9", "a/b2"})
            std::filesystem::create_directories(folder + "/" + sub);
        holder.setRect(0, 0, 400, 300);
        holder.setIsGroupRoot(true);
        for (zr::ZRWidget* w : {static_cast<zr::ZRWidget*>(tree), static_cast<zr::ZRWidget*>(list),
                                static_cast<zr::ZRWidget*>(edit), static_cast<zr::ZRWidget*>(button)}) {
            holder.addChildRelative(w, zr::WidgetZRel::Before, nullptr);
            w->setGroupID(zr::makeZRID("fuzz"));
        }
        list->setIsTree(false);
        tree->setRootPath(folder + "/", true);
        load(tree, tree->getFileSource().getRootIndex());
        load(tree, tree->getFileSource().getIndexFromPath(zr::FilePath(folder + "/a/")));
    }
    static void load(zr::ZRFileBrowser* browser, const zr::ItemIndex& index) {
        zr::ItemSourceFileBrowser& source = browser->getFileSource();
        source.loadChildren(index);
        const zr::ItemNodeFileBrowser* node = source.nodeOf(index);
        for (int i = 0; i < 1000000 && node != nullptr && !zr::ItemSourceFileBrowser::isDirLoaded(node); ++i)
            zr::async::EventLoop::current().tick();
    }
};

Scene& scene() {
    static Scene* made = [] {
        zr::async::EventLoop::init();
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        zr::Context* context = zr::ZRSystem::createContext(nullptr);
        if (context == nullptr) std::abort();
        zr::ZRSystem::setCurrentContext(context);
        return new Scene();
    }();
    return *made;
}

void checkRoot(zr::ZRFileBrowser* browser) {
    const zr::FilePath root = browser->getRootPath();
    check(root.isAbsolute() && root.hasTrailingSlash());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scene& s = scene();
    const uint8_t mode = size > 0 ? data[0] : 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    s.list->setShowFiles((mode & 2) != 0);
    if ((mode & 1) != 0)
        s.edit->setText(qk::ImmutableString(text));
    else
        s.edit->engine().setText(qk::ImmutableString(text));
    for (int i = 0; i < 4; ++i)
        zr::async::EventLoop::current().tick();
    checkRoot(s.tree);
    checkRoot(s.list);
    for (zr::ZRFileBrowser* browser : {s.tree, s.list})
        if (browser->hasPendingSelection()) check(browser->getPendingPath().isAbsolute());
    if (zr::ItemNodeFileBrowser* selected = s.tree->getSelectedNode())
        check(s.tree->getRootPath().containsPath(selected->path));
    // The next input starts from the listed tree again.
    s.list->setRootPath(s.folder + "/", false);
    return 0;
}
