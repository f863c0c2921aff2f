/*
 * Sorts the browser's events into commands and carries them out on the selected or focused rows.
 * Menu clicks and shortcuts meet in the same copy, cut, paste and delete methods, which leave the
 * file work to the item source. Copy and cut fill the shared FileClipboard, which paste reads and,
 * after a cut, empties. A delete question or a name editor can outlast its command, so rows are
 * held as SafeItemIndex and checked before use. Results return through the report methods, which
 * word them for the status line or a dialog.
 */
#include "file_browser/file_clipboard.h"
#include "file_browser/zr_file_browser.h"
#include "zr/containers/message_dialog.h"
#include "zr/controls/menu/show_menu_params.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/runtime/zr_system.h"

#include <cstdio>
#include <memory>
#include <string>

// The browser's commands: its event dispatch, the context menu, copy, cut
// and paste of files, delete after asking, and new entries named in place.

namespace zr {

namespace {

using Node = ItemNodeFileBrowser;

constexpr ZRID kShortcutCopy = makeZRID("copy");
constexpr ZRID kShortcutCut = makeZRID("cut");
constexpr ZRID kShortcutPaste = makeZRID("paste");
constexpr ZRID kShortcutDelete = makeZRID("delete");

bool isFileDragEvent(EventType type) {
    return type == EventType::DragEnter || type == EventType::DragOver || type == EventType::DragLeave ||
           type == EventType::DragDrop;
}

// The walk ends before stop, which is not tested itself; running out of parents also gives false.
bool insideRow(const ZRWidget* w, const ZRWidget* stop) {
    for (; w != nullptr && w != stop; w = w->getParent())
        if (typedCast<ZRVirtualTreeRow>(w) != nullptr) return true;
    return false;
}

// Gives "/a/b" for "/a/b/". Paths pass through here before they are compared, quoted or put on the
// clipboard, so that both spellings of a folder count as one.
FilePath withoutTrailingSlash(const FilePath& path) {
    FilePath bare(path);
    bare.removeTrailingSlash();
    return bare;
}

} // namespace

// ---- Event dispatch ----------------------------------------------------------------------------

bool ZRFileBrowser::onEvent(const WidgetEvent& event) {
    // The browser's own commands see the event first, and what none of them takes falls through to
    // the tree at the end. A read-only browser skips drops, shortcuts and drag starts, but its
    // folders can still be entered through handleListNavigation.
    if (!readOnly && isFileDragEvent(event.type) && handleFileDrop(event)) return true;
    if (event.type == EventType::ContextMenu && handleContextMenuEvent(event)) return true;
    if (event.type == EventType::Click && event.targetId() == kContextMenuId) {
        // A chosen item is asked for its id through its source; without one, the event's value is
        // taken as the id.
        const ItemIndex& chosen = event.getItemIndex();
        const ZRID id = chosen.isValid() && chosen.source != nullptr ? chosen.source->getID(chosen)
                                                                     : ZRID(uint32_t(event.value));
        performContextAction(id);
        return true;
    }
    if (!readOnly && event.type == EventType::Shortcut && handleShortcut(event)) return true;
    if (handleListNavigation(event)) return true;
    if (!readOnly && event.type == EventType::Custom && event.target == this &&
        uint32_t(event.value) == kDragStartId) {
        startFileDrag(event.touch);
        return true;
    }
    return ZRTreeView::onEvent(event);
}

bool ZRFileBrowser::handleContextMenuEvent(const WidgetEvent& event) {
    if (!contextMenuEnabled || readOnly || event.target == nullptr) return false;
    // A press on a row reaches the browser twice: first from the row, which
    // the tree turns into one about the browser with the row's item.
    if (event.target != this && (!isAncestorOf(event.target) || insideRow(event.target, this))) return false;
    // A press outside the rows gives the invalid index, for which the standard menu holds just
    // Paste and New Folder.
    const ItemIndex index = event.target == this ? event.getItemIndex() : ItemIndex::kInvalidIndex;
    // The commands act on the selection, so a row outside it is selected first. A row already in
    // it changes nothing, which keeps a multiple selection whole.
    if (index.isValid() && index.id != ItemIndex::kRootId && !isSelected(index))
        selectIndex(index, ItemSelectReason::Unknown);
    showContextMenu(index, event.target->convertToRoot(qk::Vec2T<int>{event.targetX, event.targetY}));
    return true;
}

bool ZRFileBrowser::handleShortcut(const WidgetEvent& event) {
    // A shortcut inside the name editor is the editor's.
    if (isEditing()) return false;
    const uint32_t command = uint32_t(event.value);
    if (command == kShortcutCopy)
        copySelection();
    else if (command == kShortcutCut)
        cutSelection();
    else if (command == kShortcutPaste)
        pasteIntoSelection();
    else if (command == kShortcutDelete)
        deleteSelection();
    else
        return false;
    return true;
}

bool ZRFileBrowser::handleListNavigation(const WidgetEvent& event) {
    // Entering a folder by making it the new root is for list mode only; in tree mode the event is
    // left to the tree.
    if (getIsTree() || getSource() == nullptr || event.target != this) return false;
    ItemIndex index;
    // Every second click of a quick series counts as a double click: counts 2, 4 and 6 pass, 1, 3
    // and 5 do not.
    if (event.type == EventType::Click && event.count > 0 && event.count % 2 == 0)
        index = event.getItemIndex();
    else if (event.type == EventType::KeyDown && event.key == Key::Enter)
        index = focusedRow();
    else
        return false;
    const Node* node = nodeAt(index);
    // A file is not used up here, so its double click or Enter goes on to the tree.
    if (node == nullptr || !node->isDir()) return false;
    setRootPath(node->path.view(), false);
    return true;
}

// ---- Context menu ------------------------------------------------------------------------------

void ZRFileBrowser::showContextMenu(const ItemIndex& index, qk::Vec2T<int> position) {
    contextMenuSource.deleteAllItems(); // one reset, only when it held rows
    onPopulateContextMenu(contextMenuSource, index);
    const ItemIndex root = contextMenuSource.getRootIndex();
    // An empty menu is not opened, unless the root's flags say that rows may still come.
    if (contextMenuSource.getNumChildren(root) == 0 &&
        (contextMenuSource.getFlags(root) & (ItemFlags::MayHaveChildren | ItemFlags::ChildrenUnknown)) == 0)
        return;
    // Clicks in the menu come back to onEvent under kContextMenuId. The menu reads its rows from
    // contextMenuSource, a member, because they must outlive this call.
    auto* menu = new ZRMenuWindow(this, kContextMenuId, 0);
    ShowMenuParams params;
    params.alignment = PopupAlignment(position, Align::Bottom);
    params.source = &contextMenuSource;
    menu->show(params);
}

void ZRFileBrowser::onPopulateContextMenu(StringItemSource& items, const ItemIndex& index) {
    const bool item = index.isValid() && index.id != ItemIndex::kRootId;
    auto add = [&items](const char* text, ZRID id, uint32_t flags) {
        items.addStringItem(new StringItem(qk::ImmutableString(text), id, flags));
    };
    if (item) {
        add("Rename", kMenuRename, 0);
        add("-", 0, ItemFlags::Separator);
        add("Cut", kMenuCut, 0);
        add("Copy", kMenuCopy, 0);
    }
    // Stays in the menu but disabled while the clipboard holds no paths.
    add("Paste", kMenuPaste, FileClipboard::instance().paths.empty() ? uint32_t(ItemFlags::Disabled) : 0u);
    if (item) add("Delete", kMenuDelete, 0);
    add("-", 0, ItemFlags::Separator);
    add("New Folder", kMenuNewFolder, 0);
}

void ZRFileBrowser::performContextAction(ZRID id) {
    switch (id) {
    case kMenuRename:
        renameSelected();
        break;
    case kMenuCut:
        cutSelection();
        break;
    case kMenuCopy:
        copySelection();
        break;
    case kMenuPaste:
        pasteIntoSelection();
        break;
    case kMenuDelete:
        deleteSelection();
        break;
    case kMenuNewFolder:
        newFolderInSelection();
        break;
    default:
        break;
    }
}

// ---- Copy, cut and paste -----------------------------------------------------------------------

void ZRFileBrowser::copySelection() {
    std::vector<ItemIndex> selected;
    getSelectedIndices(selected);
    FileClipboard& clipboard = FileClipboard::instance();
    // The old content goes even when the selection gives no paths; the system clipboard is then
    // left untouched.
    clipboard.paths.clear();
    clipboard.cut = false;
    for (const ItemIndex& index : selected) {
        const Node* node = nodeAt(index);
        if (node == nullptr || index.id == ItemIndex::kRootId) continue;
        clipboard.paths.emplace_back(withoutTrailingSlash(node->path).view());
    }
    // The system clipboard gets the same paths in two forms, as lines and as a URI list. Whether
    // they were cut is not passed on, so only FileClipboard knows that.
    if (!clipboard.paths.empty()) ZRSystem::setClipboardFiles(filePathLines(clipboard.paths), fileUriList(clipboard.paths));
}

void ZRFileBrowser::cutSelection() {
    copySelection();
    // copySelection clears this flag, so it has to be set afterwards.
    FileClipboard::instance().cut = true;
}

ItemIndex ZRFileBrowser::pasteTarget() {
    const ItemIndex target = source.resolveDirTarget(focusedRow());
    // When the source finds no folder for the focused row, the root takes the new files.
    return target.isValid() ? target : getRootIndex();
}

void ZRFileBrowser::pasteIntoSelection() {
    FileClipboard& clipboard = FileClipboard::instance();
    if (clipboard.paths.empty()) return;
    const bool move = clipboard.cut;
    // Copied: the transfer may run while the clipboard changes.
    const std::vector<qk::ImmutableString> paths = clipboard.paths;
    source.transferInto(pasteTarget(), paths, move, false);
    if (!move) return;
    // A cut serves one paste, while copied paths stay and can be pasted again.
    clipboard.paths.clear();
    clipboard.cut = false;
}

// ---- Delete ----------------------------------------------------------------------------------------

void ZRFileBrowser::deleteSelection() {
    std::vector<ItemIndex> selected;
    getSelectedIndices(selected);
    if (selected.empty()) return;
    // Without a question nothing can change in between, so the plain indices are used at once.
    if (!confirmDelete) {
        source.deleteNodes(selected);
        return;
    }
    // The answer may come after rows have gone, so guarded indices are kept. The shared pointer
    // lets copies of the callback use one list.
    auto doomed = std::make_shared<std::vector<SafeItemIndex>>();
    qk::ImmutableString name;
    for (const ItemIndex& index : selected) {
        const Node* node = nodeAt(index);
        if (node == nullptr || index.id == ItemIndex::kRootId) continue;
        // Only the first name is kept, for the message about a single item; two or more items are
        // given as a count.
        if (doomed->empty()) name = node->name;
        doomed->emplace_back(index);
    }
    if (doomed->empty()) return;
    std::string message;
    if (doomed->size() == 1) {
        message = "Permanently delete '" + std::string(name.view()) + "'? This cannot be undone.";
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "Permanently delete %d items? This cannot be undone.",
                      int(doomed->size()));
        message = text;
    }
    MessageDialog dialog(MessageDialogKind::YesNo, 0);
    dialog.title = qk::ImmutableString("Delete");
    dialog.message = qk::ImmutableString(message);
    ItemSourceFileBrowser* fileSource = &source;
    dialog.show(this, [doomed, fileSource](ZRID button, ZRMessageDialog*) {
        if (button != message_button::kYes) return;
        // The tree may have changed meanwhile: only what is still there goes.
        // A valid index also means the source still exists.
        std::vector<ItemIndex> left;
        for (const SafeItemIndex& index : *doomed)
            if (index.isValid()) left.push_back(index.get());
        if (!left.empty()) fileSource->deleteNodes(left);
    });
}

// ---- Status ------------------------------------------------------------------------------------

namespace {

std::string quoted(const FilePath& path) {
    // Built in place: gcc's -O3 misreads a literal + string chain as an
    // overlapping copy.
    std::string text(1, '\'');
    text += withoutTrailingSlash(path).view();
    text += '\'';
    return text;
}

// "'path': " when the failure lies inside what was asked for, then the reason.
std::string whereAndWhy(const FilePath& asked, const FilePath& failed, const std::string& reason) {
    std::string text;
    // Both sides lose their trailing slash first, so a failure at "/a/b" when "/a/b/" was asked
    // for is the same path and is not named twice.
    if (!failed.empty() && withoutTrailingSlash(failed).view() != withoutTrailingSlash(asked).view())
        text = quoted(failed) + ": ";
    return text + reason;
}

std::string entries(size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// A move of "/a/x" to "/b/x" that fails at "/a/x/y" with the reason "no access" and keeps a
// partial copy reads: Could not move '/a/x' to '/b': '/a/x/y': no access. The original was kept;
// what was copied whole stays in '/b/x'.
std::string describeTransfer(const FileTransferResult& result) {
    const char* verb = result.move ? "move" : "copy";
    if (!result.ok) {
        std::string text = std::string("Could not ") + verb + " " + quoted(result.source) + " to " +
                           quoted(FilePath(result.destination.getParent())) + ": " +
                           whereAndWhy(result.source, result.failedPath, result.reason);
        if (result.move) text += ". The original was kept";
        if (result.partialCopyKept)
            text += std::string(result.move ? "; what" : ". What") + " was copied whole stays in " +
                    quoted(result.destination);
        // A failed copy that kept nothing ends with the bare reason; the longer forms are closed
        // with a period.
        return result.move || result.partialCopyKept ? text + "." : text;
    }
    // A successful result is worded by what it left behind, so leftBehind must hold at least one
    // entry here: front() is undefined on an empty list.
    const size_t count = result.leftBehind.size();
    const std::string example = ", such as " + quoted(result.leftBehind.front()) + ".";
    if (!result.move)
        return "Copied " + quoted(result.source) + " to " + quoted(result.destination) + " without " +
               entries(count) + " no copy can stand for (a socket or a device)" + example;
    return "Moved " + quoted(result.source) + " to " + quoted(result.destination) + ", but " +
           entries(count) + " it had not copied stayed behind" + example;
}

// A drop's entries that were not copied, counted, and the first named: a
// short note for the window ("Not copied: 'take 3.txt': ..." or "Not
// copied: 3 of 10 entries, the first 'take 3.txt'.") and, for the status
// line, the whole sentence with the path and the reason.
struct RunFailureWords {
    // Both stay empty when nothing failed, which tellInWindow takes as nothing to tell.
    std::string note, status;
};

// Say 3 of 10 copies into "/b" failed, the first "/a/t.txt" with the reason "disk full". The note
// is: Not copied: 3 of 10 entries, the first 't.txt'. The status is: 3 of 10 entries were not
// copied, such as '/a/t.txt' into '/b': disk full.
RunFailureWords describeRunFailures(const FileTransferRunReport& report) {
    // The count and the list are separate fields, so both are checked before the first failure is
    // read.
    if (report.failed == 0 || report.failures.empty()) return {};
    const FileTransferResult& first = report.failures.front();
    const char* done = report.move ? "moved" : "copied";
    const char* notDone = report.move ? "Not moved: " : "Not copied: ";
    const std::string name = quoted(FilePath(withoutTrailingSlash(first.source).getFileNameView()));
    std::string status = report.failed == 1 ? quoted(first.source) + " was not " + done
                                            : std::to_string(report.failed) + " of " + entries(report.entries) +
                                                  " were not " + done + ", such as " + quoted(first.source);
    status += " into " + quoted(report.target) + ": " + whereAndWhy(first.source, first.failedPath, first.reason) +
              (first.partialCopyKept ? "; what was copied whole stays in " + quoted(first.destination) : "") + ".";
    if (report.failed == 1) return {notDone + name + ": " + first.reason + ".", status};
    return {notDone + std::to_string(report.failed) + " of " + entries(report.entries) + ", the first " + name + ".",
            status};
}

// If "/a" was to go but "/a/b" failed with the reason "in use", this gives: Could not delete '/a':
// '/a/b': in use.
std::string describeDelete(const FileDeleteResult& result) {
    return "Could not delete " + quoted(result.path) + ": " +
           whereAndWhy(result.path, result.failedPath, result.reason) + ".";
}

} // namespace

void ZRFileBrowser::setStatusText(std::string_view text) {
    // Stored before the signal goes out, so the new text is in place when listeners run.
    statusText = qk::ImmutableString(text);
    statusChanged.emit(statusText);
}

void ZRFileBrowser::onTransferReported(const FileTransferResult& result) {
    setStatusText(describeTransfer(result));
}

void ZRFileBrowser::onTransferRunEnded(const FileTransferRunReport& report) {
    // A paste or a move of rows said each failure on the status line already.
    if (report.notice != TransferNotice::InWindow) return;
    // handleFileDrop asks for InWindow when files come from elsewhere. A run without failures
    // gives empty words, and no dialog appears.
    const RunFailureWords words = describeRunFailures(report);
    tellInWindow(words.note, words.status);
}

void ZRFileBrowser::onDeleteReported(const FileDeleteResult& result) {
    setStatusText(describeDelete(result));
}

// ---- Rename and new entries --------------------------------------------------------------------

void ZRFileBrowser::renameSelected() {
    const ItemIndex index = focusedRow();
    if (!index.isValid() || index.id == ItemIndex::kRootId) return;
    // The name is edited in the row's widget, so the list is brought up to date first and a row
    // that has no widget is scrolled to before the editor opens.
    validateList();
    if (getRowWidget(index) == nullptr) scrollToIndex(index);
    beginEdit(index, 0);
}

void ZRFileBrowser::newEntryInSelection(bool folder) {
    const ItemIndex target = pasteTarget();
    // The folder is opened first so that the new entry has a row that can be selected, scrolled to
    // and named. The root needs no opening.
    if (target.isValid() && target.id != ItemIndex::kRootId) setIndexExpanded(target, true);
    const ItemIndex made = folder ? source.createFolderIn(target) : source.createFileIn(target);
    // When nothing was made, the selection and newItemIndex stay as they were and no editor opens.
    if (!made.isValid()) return;
    selectIndex(made, ItemSelectReason::Unknown);
    scrollToIndex(made);
    validateList();
    // Marks the entry as just made; onEditEnded compares the edited row with it to tell a new
    // entry from a plain rename.
    newItemIndex = made;
    beginEdit(made, 0);
}

void ZRFileBrowser::onEditEnded(const ItemIndex& index, int, bool committed) {
    // The mark is taken and cleared whatever the outcome, so it counts for one edit only: giving
    // up a later rename of the same entry deletes nothing.
    const SafeItemIndex fresh = std::move(newItemIndex);
    newItemIndex.reset();
    // Giving up on the name of a folder or file just made takes it back.
    if (!committed && fresh.isValid() && fresh.get() == index) {
        const ItemIndex doomed[] = {index};
        source.deleteNodes(doomed);
    }
}

} // namespace zr
