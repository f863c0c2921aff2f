/*
 * Builds the main window of the resource editor around one document that its dockable panes share.
 * onInit() loads the window's own layout, registers and docks the panes and reads the recent
 * files; after that onEvent() sends menu clicks to a handler per menu, which acts on the document,
 * its preview style sheet or the files. New, Open and Close pass through saveChecker, whose
 * callbacks lead back into this class. A successful load or save by path updates the title and the
 * recent list, and onDie() writes that list out.
 */
#include "resource_editor/main_window/resource_editor.h"

#include "resource_editor/window_designer.h"
#include "qk/string/format.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/window_settings.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/zr_label.h"
#include "zr/file/file.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

// Each row pairs a window name with the pane class that builds it. The name is also hashed into
// the id by which dockPanes() opens the window, and stands as an item id in the Window menu of
// kLayout, so a renamed pane has to change in all three places.
const ResourceEditor::PaneEntry ResourceEditor::kPanes[6] = {
    {"Design", "WindowDesigner"},
    {"Source Editor", "WindowSourceEditor"},
    {"Structure", "WindowStructure"},
    {"Document Structure", "WindowDocumentStructure"},
    {"Properties", "WindowProperties"},
    {"Registered Widgets", "WindowRegisteredWidgets"},
};

namespace {

constexpr ZRID kMenuFile = makeZRID("menu_file");
constexpr ZRID kMenuPreview = makeZRID("menu_preview");
constexpr ZRID kMenuEdit = makeZRID("menu_edit");
constexpr ZRID kMenuWindow = makeZRID("menu_window");
constexpr ZRID kRecent = makeZRID("recent");
constexpr ZRID kInheritCss = makeZRID("preview_inherit_css");
constexpr ZRID kCloseCommand = makeZRID("close");
constexpr uint32_t kItemChecked = 4;

// The tabs carry the nesting, so a line moved by one tab gets another parent. Ids written here are
// matched by hash in onInit() and in the click handlers: an id changed on one side only leaves a
// null widget or a menu item that does nothing.
const char* const kLayout = R"(WindowInfo
	title "Resource Editor"
	pos 180 100
	size 600 400
ZRBoxLayout
	axis y
	gravity all
	css-class container-layout
	ZRMenuBar
		id menubar
		ZRMenuButton
			id menu_file
			text File
			items
				item New
					id file_new
					shortcut Ctrl+N
				item Open...
					id file_open
					shortcut Ctrl+O
				item -
				item Save
					id file_save
					shortcut Ctrl+S
				item "Save As..."
					id file_save_as
				item -
				item "Copy Path"
					id file_copy_path
				item -
				item Recent
					id recent
				item -
				item Close
					id file_close
		ZRMenuButton
			id menu_preview
			text Preview
			items
				item "Load CSS..."
					id preview_load_css
				item "Reload CSS"
					id preview_reload_css
				item "Clear CSS"
					id preview_clear_css
				item -
				item "Inherit Outer CSS"
					id preview_inherit_css
					check-kind checkmark
		ZRMenuButton
			id menu_edit
			text Edit
			items
				item "Find ..."
					id find
					shortcut Ctrl+F
				item -
				item Undo
					id undo
					shortcut Ctrl+Z
				item Redo
					id redo
					shortcut Ctrl+Shift+Z
				item -
				item Cut
					id cut
					shortcut Ctrl+X
				item Copy
					id copy
					shortcut Ctrl+C
				item Paste
					id paste
					shortcut Ctrl+V
		ZRMenuButton
			id menu_window
			text Window
			items
				item Design
					id Design
				item "Source Editor"
					id "Source Editor"
				item Structure
					id Structure
				item "Document Structure"
					id "Document Structure"
				item Properties
					id Properties
				item "Registered Widgets"
					id "Registered Widgets"
				item -
				item "Save Window Layout"
					id save_window_layout
				item "Apply Window Layout"
					id apply_window_layout
				item "Edit Window Layouts"
					id edit_window_layouts
	ZRDockContainer
		id dock_container
		gravity all
	ZRBoxLayout
		css-class status-bar-text-editor
		gravity left right bottom
		ZRLabel
			id status_text
			text "Selected: 0"
)";

// "<folder>/<base>.zr2" for a path with another extension.
std::string withResourceExtension(std::string_view path) {
    if (path.size() >= 4 && path.substr(path.size() - 4) == ".zr2") return std::string(path);
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "/a/old.txt" becomes "/a/old.zr2", while in
    // "/v1.2/readme" the dot belongs to the folder and the result is "/v1.2/readme.zr2".
    const size_t cut = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash) ? dot
                                                                                                         : path.size();
    return std::string(path.substr(0, cut)) + ".zr2";
}

std::string_view fileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

// Bases are constructed before members, so the base gets a reference to a document that does not
// exist yet and may only store it. The callbacks capture this and are valid only as long as the
// window lives.
ResourceEditor::ResourceEditor() : ResEditWindowBase(ownDocument) {
    saveChecker.onSaveFile = [this](const qk::ImmutableString& path) { saveFile(path.view()); };
    saveChecker.onNewFile = [this] { fileNew(); };
    saveChecker.onOpenFile = [this](const qk::ImmutableString& path) { fileOpen(path); };
    saveChecker.onGetFilePath = [this] { return ownDocument.getFilePath(); };
    saveChecker.onIsModified = [this] { return ownDocument.isModified(); };
    saveChecker.filters.push_back({qk::ImmutableString("Resource Files"), qk::ImmutableString("zr2")});
    saveChecker.attachToWindow(this);
    ownDocument.setMainWindow(this);
}

// The panes were created on ownDocument, so they are closed and killed first, while the document
// still has its main window.
ResourceEditor::~ResourceEditor() {
    windowManager.closeAllWindows();
    windowManager.killAllWindows();
    recentMenu.deleteAllItems();
    ownDocument.setMainWindow(nullptr);
}

void ResourceEditor::registerEditor() {}

// Opens an editor for a text, a file or both, and returns false when both are empty or there is no
// main root. A true result does not mean that the file was loaded: load() reports its own failure
// in a dialog.
bool ResourceEditor::createEditor(ZRWidget*, std::string_view text, std::string_view path) {
    if (text.empty() && path.empty()) return false;
    ZRViewportRoot* root = ZRSystem::getMainRoot();
    if (root == nullptr) return false;
    root->makeWidgetDefaultsCurrent();
    auto* editor = new ResourceEditor();
    const qk::RectT<int> area = root->getPaddingRect();
    const int margin = std::min(area.w, area.h) / 8;
    root->addChildRelative(editor, WidgetZRel::Before, nullptr);
    editor->setRect({area.x + margin, area.y + margin, area.w - 2 * margin, area.h - 2 * margin});
    if (!path.empty()) {
        const std::string target = text.empty() ? std::string(path) : withResourceExtension(path);
        // A file already at the target wins over the text passed in. With a text and "/a/old.txt"
        // the target is "/a/old.zr2": if that exists it is loaded and the text is ignored,
        // otherwise the text is shown under that path, with nothing written to disk yet.
        if (text.empty() || File::fileExists(target)) {
            editor->load(false, target);
        } else {
            editor->ownDocument.loadFromString(text);
            editor->setFilePath(target);
        }
    } else {
        editor->ownDocument.loadFromString(text);
    }
    // A window of its own where the platform has them (the in-app title bar
    // then goes), else the whole of the program's window.
    ViewportMgr* viewports = ViewportMgr::current();
    const qk::RectT<int> placed = editor->getRectInRoot();
    // The window is created by the last operand, so it is tried only where the platform supports
    // it; a failed attempt gives null and falls back to the maximized form.
    const bool own = viewports != nullptr && viewports->hasPlatformWindows() &&
                     viewports->canCreatePlatformWindows() &&
                     viewports->platformCreateWindow(editor, 3, nullptr, &placed) != nullptr;
    if (own) {
        editor->setWindowSetting(window_setting::kTitleBar, false);
    } else {
        AnimationBlocker blocked(true);
        editor->setMaximized(true);
    }
    editor->activate(0, FocusReason(0));
    return true;
}

// ---- Set-up ------------------------------------------------------------------------------

void ResourceEditor::onInit() {
    // Comes first because the lookups below search the widgets this layout creates. The call is
    // qualified because the class's own loadResourceString() would load the text into the edited
    // document.
    ResEditWindowBase::loadResourceString(qk::ImmutableString(kLayout));
    setText(qk::ImmutableString("Resource Editor"));
    dockContainer = findWidget<ZRDockContainer>(makeZRID("dock_container"));
    statusLabel = findWidget<ZRLabel>(makeZRID("status_text"));
    fileMenu = findWidget<ZRMenuButton>(kMenuFile);
    windowManager.setDockContainer(dockContainer);
    windowManager.setRootWidget(getParentRoot());
    windowManager.setOwnerWindow(this);
    // Registration must come before docking, since dockPanes() opens the windows by their
    // registered names.
    registerPanes();
    dockPanes();
    ownDocument.structureChanged.emit(this);
    readIni();
    updateStatusBar();
    if (fileMenu != nullptr) {
        MenuItemSource& items = fileMenu->getItems();
        const ItemIndex rootIndex = items.getRootIndex();
        for (int i = 0; i < items.getNumChildren(rootIndex); ++i) {
            const ItemIndex index = items.getIndexChild(i, rootIndex);
            // The Recent submenu points at a member of this window, which onMenuFileOpening()
            // fills anew when the File menu opens.
            if (MenuItem* item = items.itemOf(index); item != nullptr && item->id == kRecent) item->subSource = &recentMenu;
        }
    }
}

void ResourceEditor::registerPanes() {
    registerPaneClasses();
    WndowRegistrationParams params;
    params.flags = WndowRegistrationParams::KeepAlive;
    params.maxInstances = 1;
    for (const PaneEntry& pane : kPanes) {
        const ResEditWindowBase::PaneClass* kind = ResEditWindowBase::findPaneClass(pane.className);
        if (kind == nullptr) continue;
        ResEditWindowBase::Factory create = kind->create;
        windowManager.getRegistry().registerInternal(
            pane.name, [this, create]() -> ZRWindow* { return create(ownDocument); }, kind->typeId, params);
    }
}

void ResourceEditor::dockPanes() {
    if (dockContainer == nullptr) return;
    auto pane = [this](const char* name) { return typedCast<ZRDockWindow>(windowManager.getOpenWindow(makeZRID(name))); };
    // The first layout is in place when the window shows: nothing slides.
    AnimationBlocker blocked(true);
    // The windows are opened before the docking starts, because pane() finds open windows only and
    // several steps need a second window as their anchor.
    for (const PaneEntry& entry : kPanes)
        windowManager.showWindow(makeZRID(entry.name));
    if (ZRDockWindow* design = pane("Design")) design->dockTo(dockContainer);
    ZRDockWindow* design = pane("Design");
    ZRDockWindow* documentPane = pane("Document Structure");
    if (ZRDockWindow* source = pane("Source Editor"); source != nullptr && design != nullptr)
        source->dockTo(design, DockSlot::Bottom);
    // Order matters here: Structure takes the left side, Document Structure goes below it, and
    // Registered Widgets joins Document Structure in the center slot. A missing window skips the
    // steps that involve it.
    if (ZRDockWindow* structure = pane("Structure")) dockContainer->dockWindowToSide(structure, DockSlot::Left);
    if (ZRDockWindow* structure = pane("Structure"); structure != nullptr && documentPane != nullptr)
        documentPane->dockTo(structure, DockSlot::Bottom);
    if (ZRDockWindow* registered = pane("Registered Widgets"); registered != nullptr && documentPane != nullptr)
        registered->dockTo(documentPane, DockSlot::Center);
    if (ZRDockWindow* properties = pane("Properties")) dockContainer->dockWindowToSide(properties, DockSlot::Right);
}

ResEditWindowBase* ResourceEditor::findOpenPane(const char* className) {
    const ResEditWindowBase::PaneClass* kind = ResEditWindowBase::findPaneClass(className);
    if (kind == nullptr) return nullptr;
    const WindowRegistry::Handle handle = windowManager.getRegistry().findHandle(kind->typeId);
    return typedCast<ResEditWindowBase>(windowManager.getOpenWindow(handle));
}

void ResourceEditor::onDie() {
    // Files added by load(), writeFile() and setFilePath() change only the list in memory; it is
    // written here, before the base class's own onDie().
    writeIni();
    ResEditWindowBase::onDie();
}

void ResourceEditor::readIni() {
    re::readRecentFiles(getIniPath(), recentFiles);
}

void ResourceEditor::writeIni() {
    re::writeRecentFiles(getIniPath(), recentFiles);
}

// ---- Events ------------------------------------------------------------------------------------

bool ResourceEditor::onEvent(const WidgetEvent& event) {
    const ZRID target = event.targetId();
    // The check mark is set from the build container when the menu opens, so
    // previewToggleInheritCSS() does not have to touch the menu.
    if (event.type == EventType::Menu && target == kMenuPreview) {
        if (auto* preview = findWidget<ZRMenuButton>(kMenuPreview)) {
            MenuItemSource& items = preview->getItems();
            const ItemIndex rootIndex = items.getRootIndex();
            for (int i = 0; i < items.getNumChildren(rootIndex); ++i)
                if (MenuItem* item = items.itemOf(items.getIndexChild(i, rootIndex)); item != nullptr && item->id == kInheritCss)
                    item->setIsChecked(ownDocument.getBuildContainer().styleRoot().inheritCSS);
        }
        return true;
    }
    if (event.type == EventType::Menu && target == kMenuFile) {
        onMenuFileOpening();
        return true;
    }
    if (event.type == EventType::Click) {
        // Recent entries are told apart by their item source and go by row. Their id is 0, so the
        // id switches below could not identify them.
        if (event.itemIndex.isValid() && event.itemIndex.source == &recentMenu) {
            onClickRecentFile(event.itemIndex.row);
            return true;
        }
        const ZRID id = ZRID(event.value);
        switch (target) {
        case kMenuFile: onClickFileMenu(id); return true;
        case kMenuPreview: onClickPreviewMenu(id); return true;
        case kMenuEdit: onClickEditMenu(id); return true;
        case kMenuWindow:
            if (id != 0) onClickWindowMenu(id);
            return true;
        default: break;
        }
    }
    if (event.type == EventType::Shortcut && ZRID(event.value) == kCloseCommand) return false;
    return ResEditWindowBase::onEvent(event);
}

// New, Open and Close go through saveChecker and come back by the callbacks set in the
// constructor; calling fileNew() or fileOpen() from here would bypass it. An unknown id does
// nothing.
void ResourceEditor::onClickFileMenu(ZRID id) {
    switch (id) {
    case makeZRID("file_new"): saveChecker.checkSaveNewFile(); break;
    case makeZRID("file_close"): saveChecker.checkSaveClose(); break;
    case makeZRID("file_open"): saveChecker.checkSaveOpenFile(); break;
    case makeZRID("file_save"): fileSave(); break;
    case makeZRID("file_save_as"): fileSaveAs(); break;
    case makeZRID("file_copy_path"): ZRSystem::setClipboardText(ownDocument.getFilePath().view()); break;
    default: break;
    }
}

void ResourceEditor::onClickPreviewMenu(ZRID id) {
    switch (id) {
    case makeZRID("preview_inherit_css"): previewToggleInheritCSS(); break;
    case makeZRID("preview_reload_css"): previewReloadCSS(); break;
    case makeZRID("preview_clear_css"): previewClearCSS(); break;
    case makeZRID("preview_load_css"): previewLoadCSS(); break;
    default: break;
    }
}

void ResourceEditor::onClickEditMenu(ZRID id) {
    switch (id) {
    case makeZRID("find"): ownDocument.cmdFind(); break;
    case makeZRID("paste"): ownDocument.cmdPaste(this); break;
    case makeZRID("undo"): ownDocument.cmdUndo(this); break;
    case makeZRID("redo"): ownDocument.cmdRedo(this); break;
    case makeZRID("cut"): ownDocument.cmdCut(this); break;
    case makeZRID("copy"): ownDocument.cmdCopy(); break;
    default: break;
    }
}

void ResourceEditor::onMenuFileOpening() {
    recentMenu.deleteAllItems();
    const int count = std::min(recentFiles.size(), re::RecentFiles::kMaxEntries);
    for (int i = 0; i < count; ++i) {
        const qk::ImmutableString path(recentFiles.getEntries()[size_t(i)].view());
        auto* item = new MenuItem(path, ZRID(0), 0u);
        // The tag carries the full path, which onClickRecentFile() reads back, so the menu text
        // can change without breaking the click.
        item->tag = ZRValue(qk::ImmutableString(path));
        recentMenu.addMenuItem(item, true);
    }
}

void ResourceEditor::onClickRecentFile(int index) {
    const ItemIndex at = recentMenu.getIndexChild(index, recentMenu.getRootIndex());
    MenuItem* item = recentMenu.itemOf(at);
    const qk::ImmutableString path = item != nullptr ? item->tag.getString() : qk::ImmutableString();
    load(false, path.view());
}

// ---- Files --------------------------------------------------------------------------------------

void ResourceEditor::fileNew() {
    ownDocument.clear();
    updateTitle();
}

// The message names the file without its folder: "/a/b.zr2" with the verb "load" reads "Could not
// load file 'b.zr2'".
void ResourceEditor::showError(const char* title, const char* verb, std::string_view path) {
    MessageDialog dialog(MessageDialogKind::Ok);
    dialog.title = qk::ImmutableString(title);
    dialog.message = qk::formatImmutable("Could not {} file '{}'", verb, fileNameOf(path));
    dialog.show(this);
}

void ResourceEditor::load(bool askFirst, std::string_view path) {
    // With askFirst the path is only handed to saveChecker, so the caller must not take the file
    // as loaded when this returns.
    if (askFirst) {
        saveChecker.checkSaveOpenFile(qk::ImmutableString(path));
        return;
    }
    if (ownDocument.loadFile(path)) {
        recentFiles.add(FilePath(path));
        updateTitle();
        return;
    }
    // A failed load leaves an empty document, not the one that was open before.
    ownDocument.loadFromString("");
    showError("Error Loading File", "load", path);
}

void ResourceEditor::saveFile(std::string_view path) {
    // If the file was not changed by another program it is written at once; otherwise the write
    // waits for the dialog, and an answer other than OK leaves the file as it is.
    if (!ownDocument.changedOnDisk(path)) {
        writeFile(path);
        return;
    }
    MessageDialog dialog(MessageDialogKind::OkCancel);
    dialog.title = qk::ImmutableString("File Changed on Disk");
    dialog.message = qk::formatImmutable("'{}' was changed by another program since it was opened.\nOverwrite it?",
                                         fileNameOf(path));
    // The answer may come after this function has returned, or even after the window is gone. The
    // callback therefore owns a copy of the path, since the view could dangle, and reaches the
    // editor through a safe pointer that it checks first.
    const std::string target(path);
    WidgetSafePtr self(this);
    dialog.show(this, [self, target](ZRID button, ZRMessageDialog*) {
        auto* editor = typedCast<ResourceEditor>(self.get());
        if (editor != nullptr && button == message_button::kOk) editor->writeFile(target);
    });
}

void ResourceEditor::writeFile(std::string_view path) {
    if (!ownDocument.saveFile(path)) {
        showError("Error Saving File", "save", path);
        return;
    }
    updateTitle();
    recentFiles.add(FilePath(path));
}

void ResourceEditor::fileSave() {
    // A copy: saving replaces the document's path text.
    const std::string path(ownDocument.getFilePath().view());
    // A path whose file does not exist goes to Save As too, such as the one createEditor() sets
    // for a text that was never written.
    if (!path.empty() && File::fileExists(path)) saveFile(path);
    else fileSaveAs();
}

void ResourceEditor::fileSaveAs() {
    FileDialog dialog(FileDialogKind::Save);
    dialog.setDefaultPath(qk::ImmutableString(fileNameOf(ownDocument.getFilePath().view())));
    dialog.addFilter({qk::ImmutableString("Resource Files"), qk::ImmutableString("zr2")});
    WidgetSafePtr self(this);
    dialog.open(this, qk::Function<void(const qk::ImmutableString&)>([self](const qk::ImmutableString& path) {
                    if (auto* editor = typedCast<ResourceEditor>(self.get())) editor->saveFile(path.view());
                }));
}

// Names the document without reading or writing a file; the path enters the recent list even if no
// file is there yet.
void ResourceEditor::setFilePath(std::string_view path) {
    ownDocument.setFilePath(path);
    updateTitle();
    recentFiles.add(FilePath(path));
}

void ResourceEditor::loadResourceString(bool askFirst, std::string_view text) {
    if (!askFirst || !ownDocument.isModified()) {
        ownDocument.loadFromString(text);
        return;
    }
    // Copied because the callback may run after the caller's text is gone; a cancelled question
    // leaves the document as it is.
    const std::string kept(text);
    WidgetSafePtr self(this);
    saveChecker.checkSave(SaveChecker::kOpenFileDialogId, [self, kept](bool cancelled) {
        auto* editor = typedCast<ResourceEditor>(self.get());
        if (editor != nullptr && !cancelled) editor->ownDocument.loadFromString(kept);
    });
}

// ---- Preview style sheet ----------------------------------------------------------------------

void ResourceEditor::previewLoadCSS() {
    FileDialog dialog(FileDialogKind::Open);
    dialog.addFilter({qk::ImmutableString("CSS Files"), qk::ImmutableString("css")});
    WidgetSafePtr self(this);
    dialog.open(this, qk::Function<void(const qk::ImmutableString&)>([self](const qk::ImmutableString& path) {
                    auto* editor = typedCast<ResourceEditor>(self.get());
                    if (editor == nullptr) return;
                    // A failed load is logged and not shown in a dialog; the status bar is
                    // refreshed either way and shows whichever path the container then holds.
                    if (!editor->ownDocument.getBuildContainer().setPreviewCSSPath(path.view()))
                        ZRSystem::getLogger().logPrintf(LogLevel::Warning, "Preview CSS: failed to load \"%.*s\"",
                                                        int(path.view().size()), path.view().data());
                    editor->updateStatusBar();
                }));
}

void ResourceEditor::previewReloadCSS() {
    BuildContainer& build = ownDocument.getBuildContainer();
    if (build.getPreviewCSSPath().empty()) return;
    // Setting the same path again is what reloads the sheet. The path is copied first, since the
    // container's own text may change while the call still reads it.
    const std::string path(build.getPreviewCSSPath().view());
    build.setPreviewCSSPath(path);
    updateStatusBar();
}

void ResourceEditor::previewClearCSS() {
    ownDocument.getBuildContainer().clearPreviewCSS();
    updateStatusBar();
}

void ResourceEditor::previewToggleInheritCSS() {
    BuildContainer& build = ownDocument.getBuildContainer();
    build.setInheritCSS(!build.styleRoot().inheritCSS);
}

// ---- Title and status --------------------------------------------------------------------------

void ResourceEditor::updateTitle() {
    // Remembers the state the title was built from, for checkTitleModified() to compare. It is set
    // before the early return, so a modified untitled document, whose title has no star, does not
    // rebuild its title at each check.
    titleModified = ownDocument.isModified();
    if (ownDocument.getFilePath().empty()) {
        setText(qk::ImmutableString("Resource Editor - Untitled"));
        return;
    }
    setText(qk::formatImmutable("Resource Editor - {} {}", saveChecker.getFileName().view(),
                                titleModified ? " *" : ""));
}

// Rebuilds the title only when the modified state differs from the one last shown, so repeated
// calls cost little.
void ResourceEditor::checkTitleModified() {
    if (ownDocument.isModified() != titleModified) updateTitle();
}

void ResourceEditor::updateStatusBar() {
    if (statusLabel == nullptr) return;
    const int count = ownDocument.getSelectedWidgetCount();
    const qk::ImmutableString& css = ownDocument.getBuildContainer().getPreviewCSSPath();
    // Two selected widgets with "/t/base.css" loaded give "Selected: 2 | CSS: base.css"; without a
    // sheet the second half is left out.
    statusLabel->setText(css.empty() ? qk::formatImmutable("Selected: {}", count)
                                     : qk::formatImmutable("Selected: {} | CSS: {}", count, fileNameOf(css.view())));
}

} // namespace zr
