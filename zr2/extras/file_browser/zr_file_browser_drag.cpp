/*
 * Starts a file drag from the selected rows, and turns a file list dropped on the tree into a move
 * or copy done by the item source. handleFileDrop runs for hover, leave and drop events alike: on
 * hover and drop it works out the target folder and the effect anew, but it transfers only on the
 * drop. dragHoverIndex and dragHoverStart live on between hover events, so that a closed folder
 * can open once the drag has rested on it.
 */
#include "file_browser/file_drop_rules.h"
#include "file_browser/zr_file_browser.h"
#include "zr/containers/message_dialog.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/dragdrop/zr_drag_info_text_widget.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"

#include <memory>
#include <string>

// Files dragged out of the browser (to another application through the
// platform, else within this one) and file lists dropped onto it: moved
// between browsers, copied from anywhere else.

namespace zr {

namespace {

using Node = ItemNodeFileBrowser;

constexpr int kDragImageOffset = 15;

// The slash goes first so that a folder still yields its name: "/a/b/" gives "b", while three
// paths give "3 items".
qk::ImmutableString dragLabel(const std::vector<qk::ImmutableString>& paths) {
    if (paths.size() != 1) return qk::ImmutableString(std::to_string(paths.size()) + " items");
    FilePath path(paths[0].view());
    path.removeTrailingSlash();
    return qk::ImmutableString(path.getFileNameView());
}

} // namespace

void ZRFileBrowser::startFileDrag(bool touch) {
    std::vector<ItemIndex> selected;
    getSelectedIndices(selected);
    std::vector<qk::ImmutableString> paths;
    for (const ItemIndex& index : selected)
        if (const Node* node = nodeAt(index)) paths.emplace_back(node->path.view());
    if (paths.empty()) return;
    // The platform gets the first try unless the drag came from touch; only when it declines does
    // the drag go on below with a label of its own.
    if (!touch && ZRSystem::startFileDrag(paths, this)) return;
    auto* image = new ZRDragInfoTextWidget();
    image->setText(dragLabel(paths));
    DragDrop::startDragDrop(this, new DragFileList(std::move(paths)), image,
                            dimConv().dipToPx(qk::Vec2T<int>{kDragImageOffset, kDragImageOffset}));
}

bool ZRFileBrowser::wouldAcceptTransfer(const ItemIndex& target, std::span<const qk::ImmutableString> paths,
                                        bool move) {
    const Node* folder = nodeAt(target);
    if (folder == nullptr || !folder->isDir()) return false;
    return dropWouldTransfer(folder->path.view(), paths, move);
}

bool ZRFileBrowser::handleFileDrop(const WidgetEvent& event) {
    DragDrop* drop = DragDrop::fromEvent(event);
    const std::vector<qk::ImmutableString>* files = drop != nullptr ? drop->getFileList() : nullptr;
    // This stands ahead of the empty check, so that a refused drop with no files in its list still
    // tells the user the reason.
    if (files != nullptr && event.type == EventType::DragDrop && !drop->getFileRefusal().empty()) {
        clearDropFeedback();
        dragHoverIndex.reset();
        tellRefusedDrop(std::string(drop->getFileRefusal()));
        return true;
    }
    // Drags without files are not handled here, so onEvent can pass them on to the tree.
    if (files == nullptr || files->empty()) return false;
    if (event.type == EventType::DragLeave) {
        clearDropFeedback();
        dragHoverIndex.reset();
        return true;
    }
    ItemIndex target;
    TreeDropPosition position = TreeDropPosition::Inside;
    // Over a row the source picks the folder that takes the files; where the tree finds no drop
    // target, the root does. The position is not used further, since files can only go into a
    // folder.
    target = getDropTarget(event, target, position) ? source.resolveDirTarget(target) : getRootIndex();
    // Files from elsewhere are copied; between browsers they move unless Alt is held.
    const ZRWidget* from = drop->getSourceWidget();
    const bool fromElsewhere = from == nullptr || typedCast<ZRFileBrowser>(from) == nullptr;
    const bool copy = fromElsewhere || (ZRSystem::getIO().lastModifiers & modifier::kAlt) != 0;
    const bool move = !copy;
    const bool accept = wouldAcceptTransfer(target, *files, move);
    if (event.type != EventType::DragDrop) {
        if (accept) {
            setDropFeedback(target, TreeDropPosition::Inside);
            drop->setAcceptedDropEffect(copy ? DropCopy : DropMove);
            maybeAutoExpandDuringDrag(target);
        } else {
            clearDropFeedback();
            drop->setAcceptedDropEffect(DropNone);
            dragHoverIndex.reset();
        }
        return true;
    }
    clearDropFeedback();
    dragHoverIndex.reset();
    if (!accept) return true;
    // Copied because the drag's own list is const, while these paths may be filtered and are later
    // moved into the dialog's callback.
    std::vector<qk::ImmutableString> paths = *files;
    if (fromElsewhere) {
        DroppedEntries entries = sortDroppedEntries(paths);
        // The other program hears that nothing was taken, the user why.
        if (entries.taken.empty()) drop->setAcceptedDropEffect(DropNone);
        tellRefusedDrop(describeRefusedDrop(entries));
        paths = std::move(entries.taken);
        if (paths.empty()) return true;
    }
    // Only a move with confirmMove set is asked about; a copy starts at once.
    if (!move || !confirmMove) {
        // What a drop from another program could not copy is told when it ends.
        source.transferInto(target, paths, move, false, fromElsewhere ? TransferNotice::InWindow : TransferNotice::StatusLine);
        return true;
    }
    MessageDialog dialog(MessageDialogKind::YesNo, 0);
    dialog.title = qk::ImmutableString("Move");
    dialog.message = paths.size() == 1
                         ? qk::ImmutableString("Move '" + std::string(dragLabel(paths).view()) + "' here?")
                         : qk::ImmutableString("Move the selected items here?");
    // The tree may change before the answer comes, so the target is held as a SafeItemIndex and
    // checked on Yes. Copies of the callback share this one guard.
    auto held = std::make_shared<SafeItemIndex>(target);
    ItemSourceFileBrowser* fileSource = &source;
    dialog.show(this, [held, paths = std::move(paths), fileSource](ZRID button, ZRMessageDialog*) {
        // A valid target also means the source still exists.
        if (button == message_button::kYes && held->isValid())
            fileSource->transferInto(held->get(), paths, true, false);
    });
    return true;
}

void ZRFileBrowser::tellRefusedDrop(const std::string& text) {
    tellInWindow(text, text);
}

void ZRFileBrowser::tellInWindow(const std::string& note, const std::string& status) {
    // An empty note means there is nothing to tell, so callers can pass their text unchecked and
    // the status line keeps what it had.
    if (note.empty()) return;
    setStatusText(status);
    MessageDialog dialog(MessageDialogKind::Ok, 0);
    dialog.title = qk::ImmutableString("Copy");
    dialog.message = qk::ImmutableString(note);
    dialog.show(this);
}

bool ZRFileBrowser::isFolderExpanded(const ItemIndex& index) {
    // While expand animations exist the slow lookup answers. Otherwise a folder with no recorded
    // state follows the auto-expand default, and only a recorded one is asked for its own state.
    if (!getExpandAnims().empty()) return isIndexExpandedSlow(index);
    ListviewTreeState& state = getTreeState();
    if (state.isNone(state.findNode(index))) return getAutoExpand();
    return isIndexExpanded(index);
}

// The first call on a closed folder notes the time, and a later call on the same folder opens it
// once kDragExpandDelay has passed. Moving to another folder starts the wait again. No timer is
// set here, so the folder opens on the first call after the delay, not at the moment it ends.
void ZRFileBrowser::maybeAutoExpandDuringDrag(const ItemIndex& target) {
    const bool expandable =
        target.isValid() && target.id != ItemIndex::kRootId &&
        (source.getHasChildren(target) ||
         (source.getFlags(target) & (ItemFlags::MayHaveChildren | ItemFlags::ChildrenUnknown)) != 0);
    if (!expandable || isFolderExpanded(target)) {
        dragHoverIndex.reset();
        return;
    }
    if (dragHoverIndex != target) {
        dragHoverIndex = target;
        dragHoverStart = ZRSystem::getTime();
        return;
    }
    if (ZRSystem::getTime() - dragHoverStart < kDragExpandDelay) return;
    setIndexExpanded(target, true);
    dragHoverIndex.reset();
}

} // namespace zr
