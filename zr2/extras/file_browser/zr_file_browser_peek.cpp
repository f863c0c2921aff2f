/*
 * Turns newly created rows and inserted children into background peeks through one delayed
 * message. onCreateRowWidget only asks for a scan, enqueuePeekCandidates also remembers paths, and
 * runPeekScan spends one budget on the view and then on the queue. The queue holds paths instead
 * of indexes, so each is looked up in the current tree when it is taken.
 */
#include "file_browser/zr_file_browser.h"

// Which unloaded folders to peek, and how fast: a few at a time, the rows in
// view first, then the folders that were inserted, newest first.

namespace zr {

namespace {
using Node = ItemNodeFileBrowser;
} // namespace

bool ZRFileBrowser::isPeekCandidate(const ItemIndex& index) {
    if (!index.isValid() || index.id == ItemIndex::kRootId) return false;
    return ItemSourceFileBrowser::acceptsPeek(nodeAt(index));
}

void ZRFileBrowser::schedulePeekScan() {
    if (peekScanScheduled) return;
    peekScanScheduled = true;
    postNewMessageDelayed(kPeekScanMessage, nullptr, kPeekScanDelay);
}

void ZRFileBrowser::onCreateRowWidget(ZRVirtualTreeRow* row) {
    if (!peekEnabled || !getIsTree() || peekScanScheduled || row == nullptr) return;
    if (isPeekCandidate(row->getItemIndex())) schedulePeekScan();
}

void ZRFileBrowser::enqueuePeekCandidates(const ItemIndex& parent, const RowInsertion& insertion) {
    if (!peekEnabled || !getIsTree()) return;
    bool added = false;
    for (const RowAndCount& run : insertion.entries) {
        for (int32_t row = run.row; row < run.row + run.count; ++row) {
            const ItemIndex child = source.getIndexChild(row, parent);
            const Node* node = nodeAt(child);
            // Folders come first: the first file ends the run's folders.
            if (node == nullptr || !node->isDir()) break;
            // A full queue drops the folder, which can still be peeked once its row is in view.
            if (!isPeekCandidate(child) || peekQueue.size() >= kPeekQueueLimit) continue;
            peekQueue.emplace_back(node->path.view());
            added = true;
        }
    }
    if (added) schedulePeekScan();
}

void ZRFileBrowser::submitPeeksInView(int& budget) {
    ZRVirtualTreeRow* first = getFirstRowInView();
    ZRVirtualTreeRow* last = getLastRowInView();
    if (first == nullptr || last == nullptr) return;
    // The row after the last visible one, so that one is included; null when nothing follows, and
    // then the loop ends on the null row.
    ZRVirtualTreeRow* end = last->nextRowPreOrder(true);
    for (ZRVirtualTreeRow* row = first; row != nullptr && row != end && budget > 0;
         row = row->nextRowPreOrder(true)) {
        const ItemIndex index = row->getItemIndex();
        if (!isPeekCandidate(index)) continue;
        source.submitPeek(index);
        --budget;
    }
}

void ZRFileBrowser::runPeekScan() {
    // Cleared first, since schedulePeekScan below would otherwise refuse to post the next message.
    peekScanScheduled = false;
    if (!peekEnabled || !getIsTree()) {
        peekQueue.clear();
        return;
    }
    int budget = kPeekBudget;
    submitPeeksInView(budget);
    // taken counts every popped path, even a stale one, while budget counts only submitted peeks;
    // both bound one scan.
    for (int taken = 0; taken < kPeekQueueTakes && !peekQueue.empty() && budget > 0; ++taken) {
        const FilePath path(peekQueue.back());
        peekQueue.pop_back();
        const ItemIndex index = source.getIndexFromPath(path);
        // The lookup may answer with a node other than the one asked for, so its path must match.
        if (!isPeekCandidate(index) || pathOf(index).view() != path.view()) continue;
        source.submitPeek(index);
        --budget;
    }
    if (!peekQueue.empty()) schedulePeekScan();
}

} // namespace zr
