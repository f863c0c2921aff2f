#pragma once

#include "resource_editor/recent_files.h"
#include "resource_editor/res_edit_window_base.h"
#include "resource_editor/resource_editor_data.h"
#include "resource_editor/resource_editor_host.h"
#include "window_manager/zr_window_manager.h"
#include "zr/model/menu_item.h"
#include "zr_save_checker.h"

#include <memory>
#include <string_view>

namespace zr {

class ZRDockContainer;
class ZRLabel;
class ZRMenuButton;

// The document, built before the pane base binds to it and released after.
struct ResourceEditorDocumentHolder {
    ResourceEditorData ownDocument;
};

// The resource editor's window: a menu bar, the dock of the panes and a
// status line, over one document. It runs the file commands behind the
// unsaved-changes prompt, keeps the recent files and shows the file's name
// and modified state in its title.
class ResourceEditor : private ResourceEditorDocumentHolder, public ResEditWindowBase, public ResourceEditorHost {
    ZR_TYPED_OBJECT(ResourceEditor, ResEditWindowBase)

public:
    // The panes: window name and pane class name, in registration order.
    struct PaneEntry {
        const char* name;
        const char* className;
    };
    static const PaneEntry kPanes[6];

    ResourceEditor();
    ~ResourceEditor() override;

    // Kept for the application's start-up; the editor is opened on demand.
    static void registerEditor();
    // Opens an editor on text, on the file at path, or on text to be saved
    // at path; false when both are empty or there is no main root.
    static bool createEditor(ZRWidget* unused, std::string_view text, std::string_view path);

    ResourceEditorData& getData() { return ownDocument; }
    SaveChecker& getSaveChecker() { return saveChecker; }
    const re::RecentFiles& getRecentFiles() const { return recentFiles; }

    void onInit() override;
    void onDie() override;
    bool onEvent(const WidgetEvent& event) override;
    void onSourceLoaded(Origin) override {
        updateTitle();
        // A load selects the first widget without telling the panes.
        updateStatusBar();
    }
    void onStructureChanged(Origin) override { checkTitleModified(); }
    void onSelectedWidgetChanged(Origin) override { updateStatusBar(); }
    void onNodeAdded(Origin) override { checkTitleModified(); }
    void onValueChanged(Origin) override { checkTitleModified(); }

    // ResourceEditorHost
    ResEditWindowBase* hostWindow() override { return this; }
    WindowManager* getWindowManager() override { return &windowManager; }
    void fileSave() override;
    void fileSaveAs() override;
    void checkSaveNewFile() override { saveChecker.checkSaveNewFile(); }
    void checkSaveOpenFile() override { saveChecker.checkSaveOpenFile(); }
    ResEditWindowBase* findOpenPane(const char* className) override;

    void onClickFileMenu(ZRID id);
    void onClickPreviewMenu(ZRID id);
    void onClickEditMenu(ZRID id);
    void onClickWindowMenu(ZRID id) { windowManager.showWindow(id); }
    void onMenuFileOpening();
    void onClickRecentFile(int index);
    void fileNew();
    void fileOpen(const qk::ImmutableString& path) { load(false, path.view()); }
    void load(bool askFirst, std::string_view path);
    // Writes the document to path: through a temporary file, and after asking
    // when the file there changed since it was read.
    void saveFile(std::string_view path);
    void setFilePath(std::string_view path);
    void loadResourceString(bool askFirst, std::string_view text);
    void previewLoadCSS();
    void previewReloadCSS();
    void previewClearCSS();
    void previewToggleInheritCSS();
    void updateTitle();
    void checkTitleModified();
    void updateStatusBar();
    void readIni();
    void writeIni();
    static FilePath getIniPath() { return re::getEditorIniPath(); }

    // Makes the pane classes of this build known to the pane base.
    static void registerPaneClasses();

private:
    void registerPanes();
    void dockPanes();
    void writeFile(std::string_view path);
    void showError(const char* title, const char* verb, std::string_view path);

    re::RecentFiles recentFiles;
    WindowManager windowManager;
    SaveChecker saveChecker;
    MenuItemSource recentMenu;
    ZRDockContainer* dockContainer = nullptr;
    ZRLabel* statusLabel = nullptr;
    ZRMenuButton* fileMenu = nullptr;
    bool titleModified = false;
};

} // namespace zr
