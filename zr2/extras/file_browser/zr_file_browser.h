#pragma once

#include "file_browser/file_browser_columns.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/model/safe_index.h"
#include "zr/model/string_item.h"
#include "zr/runtime/message_handler.h"
#include "zr/tree/zr_tree_view.h"

#include <span>
#include <vector>

namespace zr {

struct ListColumn;

// A folder of the virtual file system as a tree (folders open in place, the
// selection is the widget's path) or as a flat list of one folder (the
// folder is the widget's path; double click or Enter goes into a folder).
// It keeps a path field and a parent-folder button of the same group in
// step, peeks unloaded folders in the background so that only folders with
// something inside show an expander, and offers the usual file operations:
// a context menu, copy, cut and paste of files, delete after asking, new
// folder, rename in place, and dragging files out and in.
class ZRFileBrowser : public ZRTreeView, public MessageHandler {
    ZR_TYPED_OBJECT(ZRFileBrowser, ZRTreeView)

public:
    // Menu rows, the menu window, the tree's drag request and the peek pacing.
    static constexpr ZRID kMenuRename = 0xCAEED524;
    static constexpr ZRID kMenuCut = 0xD29AE09A;
    static constexpr ZRID kMenuCopy = 0xFE7D8367;
    static constexpr ZRID kMenuPaste = 0x7E41FEFD;
    static constexpr ZRID kMenuDelete = 0x838CE125;
    static constexpr ZRID kMenuNewFolder = 0x39FE3B70;
    static constexpr ZRID kContextMenuId = 0x44C50CD8;
    static constexpr ZRID kDragStartId = 0xB2717AF8;
    static constexpr ZRID kPeekScanMessage = 0x731A1A9B;
    static constexpr double kPeekScanDelay = 0.25;
    static constexpr int kPeekBudget = 16;
    static constexpr int kPeekQueueTakes = 128;
    static constexpr size_t kPeekQueueLimit = 100000;
    static constexpr double kDragExpandDelay = 0.5;

    ZRFileBrowser();
    ~ZRFileBrowser() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    ZRValue::Type getSyncType() const override { return ZRValue::String; }

    ItemSourceFileBrowser& getFileSource() { return source; }
    StringItemSource& getContextMenuSource() { return contextMenuSource; }

    // ---- Switches and columns ------------------------------------------------------------
    void setShowFiles(bool on);
    bool getShowFiles() const { return source.visibility.showFiles != 0; }
    void setShowDirectories(bool on);
    bool getShowDirectories() const { return source.visibility.showDirectories != 0; }
    void setShowHidden(bool on);
    bool getShowHidden() const { return source.visibility.showHidden != 0; }
    void setColumnVisibility(FileBrowserColumnVisibility flags);
    FileBrowserColumnVisibility getColumnVisibility() const { return columnVisibility; }
    static void setColVis(ListColumn& column, FileBrowserColumnVisibility flags,
                          FileBrowserColumnVisibility bit);
    void setReadOnly(bool on);
    bool getReadOnly() const { return readOnly; }
    bool contextMenuEnabled = true;
    bool confirmDelete = true;
    bool confirmMove = false;
    bool peekEnabled = true;

    // ---- Paths and selection -------------------------------------------------------------------
    virtual FilePath getRootPath();
    virtual void setRootPath(std::string_view path, bool force);
    virtual FilePath getSelectedPath();
    virtual void setSelectedPath(std::string_view path, bool checkFileSystem);
    FilePath getSelectedFilePath();
    ItemNodeFileBrowser* getSelectedNode();
    FilePath getSelectedDirectoryPath();
    void setText(const qk::ImmutableString& text) override;
    qk::ImmutableString getText() const override;
    void browseToFile(std::string_view path) { setSelectedPath(path, true); }
    void scrollToSelectedSubtree(bool smooth);
    void expandToIndex(const ItemIndex& index);
    void applyPendingSelection();
    bool hasPendingSelection() const { return pendingSelection; }
    const FilePath& getPendingPath() const { return pendingPath; }
    void refresh();
    void restampAllIcons();
    // Tells every other widget of the sender's group the path: file
    // browsers select it, other widgets take it as their text. Calls made
    // while a broadcast runs do nothing.
    static void updateGroupWidgets(std::string_view path, ZRWidget* from);

    // ---- Peeking -----------------------------------------------------------------------------
    void schedulePeekScan();
    void runPeekScan();
    void enqueuePeekCandidates(const ItemIndex& parent, const RowInsertion& insertion);
    bool isPeekCandidate(const ItemIndex& index);
    bool isPeekScanScheduled() const { return peekScanScheduled; }
    const std::vector<qk::ImmutableString>& getPeekQueue() const { return peekQueue; }

    // ---- File operations ------------------------------------------------------------------------
    void showContextMenu(const ItemIndex& index, qk::Vec2T<int> position);
    virtual void onPopulateContextMenu(StringItemSource& items, const ItemIndex& index);
    void performContextAction(ZRID id);
    void copySelection();
    void cutSelection();
    void pasteIntoSelection();
    void deleteSelection();
    void renameSelected();
    void newFolderInSelection() { newEntryInSelection(true); }
    void newFileInSelection() { newEntryInSelection(false); }
    void startFileDrag(bool touch);
    bool handleFileDrop(const WidgetEvent& event);
    // Shows why entries of a drop were not taken, in the status and a note
    // in the window; nothing for an empty text.
    void tellRefusedDrop(const std::string& text);
    // A short note in the window, the whole of it in the status.
    void tellInWindow(const std::string& note, const std::string& status);
    bool wouldAcceptTransfer(const ItemIndex& target, std::span<const qk::ImmutableString> paths, bool move);
    void maybeAutoExpandDuringDrag(const ItemIndex& target);
    const ItemIndex& getDragHoverIndex() const { return dragHoverIndex.get(); }

    // ---- Status -------------------------------------------------------------------------------
    // The last word of background work worth telling: a copy, move or
    // delete that failed (with the path and the reason) or a copy or move
    // that left entries behind. Empty until then; a window shows it where
    // it likes.
    const qk::ImmutableString& getStatusText() const { return statusText; }
    void setStatusText(std::string_view text);
    qk::Signal<const qk::ImmutableString&> statusChanged;

    // ---- Overrides -------------------------------------------------------------------------------
    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;
    void setIsTree(bool on) override;
    void onEditEnded(const ItemIndex& index, int column, bool committed) override;
    void onAfterSourceChanged() override;
    void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) override;
    void onAfterSourceReset() override;
    void onSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                            ItemSelectReason reason) override;
    void onCreateRowWidget(ZRVirtualTreeRow* row) override;
    void onRowExpandedChanged(ZRVirtualTreeRow* row) override;
    void onMessageReceived(Message* message) override;
    qk::RectT<int> computeInlineEditorRect(ZRVirtualTreeRow* row, int column, ZRWidget* cell) override;

private:
    // The selection's focused row; the view's own copy follows it only
    // after the selection has announced its change.
    const ItemIndex& focusedRow() { return getSelectionSource().focusIndex.get(); }
    void setVisibilitySwitch(uint8_t& value, bool on);
    ItemNodeFileBrowser* nodeAt(const ItemIndex& index);
    FilePath pathOf(const ItemIndex& index);
    bool isInteracting();
    void takePendingSelection(const FilePath& path, bool interacting);
    bool handleListNavigation(const WidgetEvent& event);
    bool handleShortcut(const WidgetEvent& event);
    bool handleContextMenuEvent(const WidgetEvent& event);
    void newEntryInSelection(bool folder);
    ItemIndex pasteTarget();
    bool isFolderExpanded(const ItemIndex& index);
    void submitPeeksInView(int& budget);

    void onTransferReported(const FileTransferResult& result);
    void onTransferRunEnded(const FileTransferRunReport& report);
    void onDeleteReported(const FileDeleteResult& result);

    ItemSourceFileBrowser source;
    qk::Slot<const FileTransferResult&> transferReportSlot;
    qk::Slot<const FileTransferRunReport&> transferRunSlot;
    qk::Slot<const FileDeleteResult&> deleteReportSlot;
    qk::ImmutableString statusText;
    StringItemSource contextMenuSource;
    FileBrowserColumnVisibility columnVisibility = FileBrowserColumnVisibility::Name;
    FilePath pendingPath;
    SafeItemIndex dragHoverIndex;
    SafeItemIndex newItemIndex;
    double dragHoverStart = 0;
    bool pendingSelection = false;
    bool pendingScroll = false;
    bool pendingSmooth = false;
    bool readOnly = false;
    bool peekScanScheduled = false;
    std::vector<qk::ImmutableString> peekQueue;
};

} // namespace zr
