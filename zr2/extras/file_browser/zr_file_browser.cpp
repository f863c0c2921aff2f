/*
 * Turns paths into selected rows and back over a file source held by value, as a tree or as one
 * flat folder. Setters and onInflate change what the source lists, and its rows may arrive later
 * than the call that needs them. A path without a row yet waits in the pending fields, and each
 * insertion of rows retries it through applyPendingSelection. A selection change made for any
 * reason but ItemsLoaded clears those fields, so code that both selects and waits must fill them
 * after selecting. updateGroupWidgets passes the resulting path on to the group.
 */
#include "file_browser/zr_file_browser.h"

#include "zr/controls/zr_label.h"
#include "zr/file/virtual_file_system.h"
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>

namespace zr {

namespace {

constexpr const char* kOwner = "ZRFileBrowser";

using Node = ItemNodeFileBrowser;

bool holdsOrContains(const ZRWidget* self, const ZRWidget* w) {
    return w != nullptr && (w == self || self->isAncestorOf(w));
}

// Searches depth first, the widget itself before its children, so the label found is the first in
// child order; null when there is none.
ZRLabel* firstLabelIn(ZRWidget* w) {
    if (w == nullptr) return nullptr;
    if (auto* label = typedCast<ZRLabel>(w)) return label;
    for (ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (ZRLabel* label = firstLabelIn(c)) return label;
    return nullptr;
}

} // namespace

ZRFileBrowser::ZRFileBrowser() {
    setColumnSizing(ColumnSizing::HeaderFixed);
    setArrowKeysCycle(false);
    setColumnDistribution(LayoutDistribution::Gravity);
    setPaintRowSpaces(false);
    setSelectMode(ItemSelectMode::Single);
    setSource(&source);
    setEnableStickyScroll(true);
    setRowSpacing(0);
    setEditingEnabled(true);
    setEditOnDoubleClick(false);
    dropPositionMode = 1; // onto rows, never between them
    setShowExpanderWhenUnknown(true);
    setDragFromContentOnly(true);
    transferReportSlot.setCallback(this, &ZRFileBrowser::onTransferReported);
    transferReportSlot.connect(source.transferReported);
    transferRunSlot.setCallback(this, &ZRFileBrowser::onTransferRunEnded);
    transferRunSlot.connect(source.transferRunEnded);
    deleteReportSlot.setCallback(this, &ZRFileBrowser::onDeleteReported);
    deleteReportSlot.connect(source.deleteReported);
}

ZRFileBrowser::~ZRFileBrowser() {
    // Letting go of the source clears the selection: nothing to tell the group.
    setGroupID(0);
    // The source is a member and is destroyed before the base view, so the view has to let go of
    // it while it still exists.
    setSource(nullptr);
}

// ---- Properties ----------------------------------------------------------------------------

WidgetTypeProperties& ZRFileBrowser::staticTypeProperties() {
    // Built once, on first use, from a copy of the tree view's properties, so that additions here
    // do not show up in the base class's own set.
    static WidgetTypeProperties properties = [] {
        using V = ZRFileBrowser;
        WidgetTypeProperties built(ZRTreeView::staticTypeProperties());
        static auto files = makeProperty("show-files", &V::setShowFiles, &V::getShowFiles, kOwner);
        describeLayoutProperty(built, files, "Show Files", "");
        static auto dirs = makeProperty("show-dirs", &V::setShowDirectories, &V::getShowDirectories, kOwner);
        describeLayoutProperty(built, dirs, "Show Directories", "");
        static auto hidden = makeProperty("show-hidden", &V::setShowHidden, &V::getShowHidden, kOwner);
        describeLayoutProperty(built, hidden, "Show Hidden", "");
        static auto columns =
            makeProperty("columns", &V::setColumnVisibility, &V::getColumnVisibility, kOwner);
        describeLayoutProperty(built, columns, "Columns", "");
        static auto readOnly = makeProperty("read-only", &V::setReadOnly, &V::getReadOnly, kOwner);
        describeLayoutProperty(built, readOnly, "Read Only", "");
        return built;
    }();
    return properties;
}

// Entries already listed are not filtered again: a change lists anew.
void ZRFileBrowser::setVisibilitySwitch(uint8_t& value, bool on) {
    // Any nonzero value counts as on. Leaving early on an unchanged switch matters because refresh
    // lists everything again, and onInflate calls each setter even when the attribute is absent.
    if ((value != 0) == on) return;
    value = on ? 1 : 0;
    refresh();
}

void ZRFileBrowser::setShowFiles(bool on) {
    setVisibilitySwitch(source.visibility.showFiles, on);
}

void ZRFileBrowser::setShowDirectories(bool on) {
    setVisibilitySwitch(source.visibility.showDirectories, on);
}

void ZRFileBrowser::setShowHidden(bool on) {
    setVisibilitySwitch(source.visibility.showHidden, on);
}

void ZRFileBrowser::setReadOnly(bool on) {
    readOnly = on;
    setEditingEnabled(!on);
}

void ZRFileBrowser::setColVis(ListColumn& column, FileBrowserColumnVisibility flags,
                              FileBrowserColumnVisibility bit) {
    column.setHidden((uint32_t(flags) & uint32_t(bit)) == 0);
}

void ZRFileBrowser::setColumnVisibility(FileBrowserColumnVisibility flags) {
    // Without a source the call is dropped whole: the flags are not stored either.
    if (getSource() == nullptr) return;
    columnVisibility = flags;
    std::vector<ListColumn>& columns = getColumnVector();
    // Bit c stands for column c: flags of 5 (binary 101) show columns 0 and 2 and hide column 1.
    // The second bound covers a column vector shorter than the constant.
    for (int c = 0; c < kFileBrowserColumnCount && c < int(columns.size()); ++c)
        setColVis(columns[size_t(c)], flags, FileBrowserColumnVisibility(1u << c));
    if (!columns.empty()) columns[0].setExpand(true);
    setColumnsDirty();
    invalidateList();
    invalidateLayout(3, true);
}

void ZRFileBrowser::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // The current value is the default, so an absent attribute changes nothing. The same holds
        // for the three switches after it.
        setShowFiles(node->getValueBool("show-files", getShowFiles(), logger));
        setShowDirectories(node->getValueBool("show-dirs", getShowDirectories(), logger));
        setShowHidden(node->getValueBool("show-hidden", getShowHidden(), logger));
        setReadOnly(node->getValueBool("read-only", readOnly, logger));
        // Asked for first because the setter below knows just two modes: without the check, an
        // absent attribute would turn any mode other than Multi into Single.
        if (node->getNode("multiselect") != nullptr) {
            const bool multi =
                node->getValueBool("multiselect", getSelectMode() == ItemSelectMode::Multi, logger);
            setSelectMode(multi ? ItemSelectMode::Multi : ItemSelectMode::Single);
        }
        if (node->getNode("click-expand") != nullptr)
            setSingleClickExpand(node->getValueBool("click-expand", getSingleClickExpand(), logger));
        const qk::ImmutableString columns = node->getValueString("columns", {}, logger);
        if (!columns.empty())
            setColumnVisibility(FileBrowserColumnVisibility(fileBrowserColumnsFromText(columns.view())));
    }
    ZRTreeView::onInflate(info);
}

// ---- Nodes and paths ---------------------------------------------------------------------------

ItemNodeFileBrowser* ZRFileBrowser::nodeAt(const ItemIndex& index) {
    return source.nodeOf(index);
}

// Gives an empty path when the index has no node, such as when nothing is focused; callers test
// for that instead of an error.
FilePath ZRFileBrowser::pathOf(const ItemIndex& index) {
    const Node* node = nodeAt(index);
    return node != nullptr ? node->path : FilePath();
}

FilePath ZRFileBrowser::getRootPath() {
    return source.getRootPath();
}

void ZRFileBrowser::setRootPath(std::string_view path, bool force) {
    const FilePath p(path);
    // Compares path text and does not look at the disk. Callers that need the same folder listed
    // anew, as setIsTree does, pass force.
    if (!force && p.view() == source.getRootPath().view()) return;
    source.setRootPath(p);
    if (!getIsTree()) updateGroupWidgets(p.view(), this);
}

FilePath ZRFileBrowser::getSelectedFilePath() {
    return pathOf(focusedRow());
}

ItemNodeFileBrowser* ZRFileBrowser::getSelectedNode() {
    return nodeAt(focusedRow());
}

FilePath ZRFileBrowser::getSelectedDirectoryPath() {
    return FilePath(getSelectedFilePath().getDirectory());
}

// While a path waits for its row it is reported as the selection, so a path just set reads back at
// once, before its folder is listed.
FilePath ZRFileBrowser::getSelectedPath() {
    if (!getIsTree()) return getRootPath();
    if (pendingSelection) return pendingPath;
    return getSelectedFilePath();
}

void ZRFileBrowser::setText(const qk::ImmutableString& text) {
    setSelectedPath(text.view(), true);
}

qk::ImmutableString ZRFileBrowser::getText() const {
    return qk::ImmutableString(const_cast<ZRFileBrowser*>(this)->getSelectedPath().view());
}

bool ZRFileBrowser::isInteracting() {
    return holdsOrContains(this, getFocusedWidget()) || holdsOrContains(this, getCapturedWidget());
}

void ZRFileBrowser::takePendingSelection(const FilePath& path, bool interacting) {
    // Must come before the pending fields are set: clearing the selection can reach
    // onSelectionChanged, which would wipe them.
    selectIndex(ItemIndex::kInvalidIndex, ItemSelectReason::Unknown);
    pendingSelection = true;
    pendingPath = path;
    pendingScroll = !interacting;
    pendingSmooth = !AnimationManager::current().isBlocked();
    updateGroupWidgets(getSelectedPath().view(), this);
}

// With checkFileSystem, a path that does not exist leaves the selected row alone, though an
// earlier pending path is already dropped by then. Without it nothing is looked up, and a trailing
// slash alone marks a folder.
void ZRFileBrowser::setSelectedPath(std::string_view text, bool checkFileSystem) {
    pendingSelection = false;
    pendingPath.clear();
    FilePath p(text);
    p.makeAbsolute();
    bool isDir = p.hasTrailingSlash();
    if (checkFileSystem) {
        const FileInfo info = VirtualFileSystem::instance().getFileInfo(p.view());
        if (!info.exists()) return;
        isDir = info.type == FileInfo::Directory;
        if (isDir) p.addTrailingSlash();
    }
    const bool interacting = isInteracting();
    const bool animated = !AnimationManager::current().isBlocked();
    ItemIndex target;
    if (getIsTree()) {
        // With files hidden a file has no row, so its folder is looked up instead.
        target = source.getIndexFromPath(isDir || getShowFiles() ? p : FilePath(p.getDirectory()));
    } else {
        setRootPath(isDir ? p.view() : p.getDirectory(), false);
        target = source.getIndexFromPath(p);
    }
    // The source may answer with the nearest listed ancestor. For /a/b/c.txt with only /a/ listed,
    // the target is valid but its path differs, so the full path is left pending.
    const bool matched = target.isValid() && pathOf(target).view() == p.view();
    if (matched)
        selectIndex(target, ItemSelectReason::Unknown);
    else
        takePendingSelection(p, interacting);
    // While the user has focus or the mouse capture in here, the selection still changes, but
    // nothing scrolls or opens under their hands.
    if (interacting) return;
    if (!getIsTree()) {
        if (target.isValid()) scrollToIndex(target);
        return;
    }
    // Opens a matched folder, or the ancestor found in its place, whose rows then bring
    // applyPendingSelection closer to the path.
    if (target.isValid()) setIndexExpanded(target, true);
    if (matched && focusedRow().isValid()) {
        scrollToSelectedSubtree(animated);
    } else if (!matched && target.isValid()) {
        scrollToIndex(target);
    }
}

void ZRFileBrowser::scrollToSelectedSubtree(bool smooth) {
    const ItemIndex focused = focusedRow();
    if (!focused.isValid()) return;
    expandToIndex(focused);
    if (smooth)
        scrollToIndexSmooth(focused);
    else
        scrollToIndex(focused);
}

// Runs after every insertion and moves at most one level each time. For /a/b/c.txt it opens /a/,
// then /a/b/ once that row is in, then selects the file. With no valid index it keeps waiting.
void ZRFileBrowser::applyPendingSelection() {
    if (!pendingSelection) return;
    const ItemIndex target = source.getIndexFromPath(pendingPath);
    if (!target.isValid()) return;
    if (pathOf(target).view() != pendingPath.view()) {
        // Only an ancestor is in: open it so the next level loads.
        if (getIsTree()) setIndexExpanded(target, true);
        return;
    }
    // Cleared here because onSelectionChanged returns early for ItemsLoaded and would leave the
    // path pending.
    pendingSelection = false;
    pendingPath.clear();
    if (!(focusedRow() == target)) selectIndex(target, ItemSelectReason::ItemsLoaded);
    if (!pendingScroll) return;
    if (getIsTree())
        scrollToSelectedSubtree(pendingSmooth);
    else
        scrollToIndex(target);
}

// Opens the folders above the row, not the row itself. They are gathered from the inside out and
// opened in reverse, so for c in /a/b/ first a opens, then b.
void ZRFileBrowser::expandToIndex(const ItemIndex& index) {
    if (!index.isValid()) return;
    const ItemIndex root = getRootIndex();
    std::vector<ItemIndex> ancestors;
    for (ItemIndex up = source.getIndexParent(index); up.isValid() && up.row >= 0 && !(up == root);
         up = source.getIndexParent(up))
        ancestors.push_back(up);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        setIndexExpanded(*it, true);
}

void ZRFileBrowser::refresh() {
    // Read before the source lists anew, since the focused row may not outlast that. The pending
    // fields are set afterwards, so a selection change during the refresh cannot clear them.
    const FilePath remembered = getSelectedFilePath();
    source.refresh();
    if (remembered.empty() || remembered.view() == getRootPath().view()) return;
    pendingPath = remembered;
    pendingSelection = true;
    pendingScroll = true;
    pendingSmooth = true;
}

void ZRFileBrowser::setIsTree(bool on) {
    if (on == getIsTree()) return;
    ZRTreeView::setIsTree(on);
    // The path is unchanged, so force is needed to get past the equality check in setRootPath.
    setRootPath(getRootPath().view(), true);
}

// ---- Source notifications ----------------------------------------------------------------------

void ZRFileBrowser::onAfterSourceChanged() {
    ZRTreeView::onAfterSourceChanged();
    setColumnVisibility(columnVisibility);
}

void ZRFileBrowser::onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) {
    ZRTreeView::onAfterItemsInserted(parent, insertion);
    enqueuePeekCandidates(parent, insertion);
    applyPendingSelection();
}

void ZRFileBrowser::onAfterSourceReset() {
    ZRTreeView::onAfterSourceReset();
    // Queued paths belong to the rows from before the reset.
    peekQueue.clear();
}

void ZRFileBrowser::onSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                                       ItemSelectReason reason) {
    ZRTreeView::onSelectionChanged(deselected, selected, reason);
    // This reason marks a selection made by applyPendingSelection, not a new choice. Other changes
    // go on to end the wait, so that a late listing cannot pull the selection away from a newer
    // one.
    if (reason == ItemSelectReason::ItemsLoaded) return;
    if (getIsTree()) updateGroupWidgets(getSelectedPath().view(), this);
    pendingSelection = false;
    pendingPath.clear();
}

void ZRFileBrowser::onRowExpandedChanged(ZRVirtualTreeRow* row) {
    ZRTreeView::onRowExpandedChanged(row);
    if (row == nullptr) return;
    source.restampRowIcon(&row->getInnerRow(), row->getItemIndex(), row->isExpanded());
}

void ZRFileBrowser::restampAllIcons() {
    for (ZRVirtualTreeRow* row : getTreeBuilder().getBuiltRows()) {
        const ItemIndex& index = row->getItemIndex();
        // The root has no row icon of its own to stamp.
        if (!index.isValid() || index.id == ItemIndex::kRootId) continue;
        source.restampRowIcon(&row->getInnerRow(), index, row->isExpanded());
    }
}

void ZRFileBrowser::onMessageReceived(Message* message) {
    if (message->id == kPeekScanMessage) runPeekScan();
}

qk::RectT<int> ZRFileBrowser::computeInlineEditorRect(ZRVirtualTreeRow* row, int column, ZRWidget* cell) {
    const qk::RectT<int> base = ZRTreeView::computeInlineEditorRect(row, column, cell);
    if (row == nullptr || cell == nullptr || column != 0) return base;
    ZRWidget* scroll = getScrollRoot();
    const qk::RectT<int> r = row->getInnerRow().getRectInAncestor(scroll, false);
    const ZRLabel* label = firstLabelIn(cell);
    // In column 0 the editor starts at the label and runs to the row's right edge: a row at x 0,
    // 200 wide, with its label at 40 gives left 40 and width 160. Without a label it covers the
    // whole row.
    const int left = label != nullptr ? label->getRectInAncestor(scroll, false).x : r.x;
    return {left, r.y, r.x + r.w - left, r.h};
}

} // namespace zr
