/*
 * Keeps a window of rows over a memory log sink, described by firstShownLine and knownLines, whose
 * difference is the row count. Sink updates arrive in onLogUpdate, which changes those two numbers
 * between the matching before and after calls, so viewers can relate old rows to new ones. Text is
 * not copied into the source; cells and widgets read it from the sink by adding firstShownLine to
 * the row.
 */
#include "zr/model/item_source_mem_log_sink.h"

#include "zr/runtime/log_msg.h"
#include "zr/text/zr_text_area.h"

namespace zr {

ItemSourceMemLogSink::ItemSourceMemLogSink(LogSinkMemory* s) {
    updateSlot.setCallback(this, &ItemSourceMemLogSink::onLogUpdate);
    setLogSink(s);
}

// Dropping the sink first disconnects the slot and shows viewers an empty source. The delete
// notice is sent here, while this class's overrides still answer; from a base destructor they no
// longer would.
ItemSourceMemLogSink::~ItemSourceMemLogSink() {
    setLogSink(nullptr);
    invokeBeforeSourceDelete();
}

void ItemSourceMemLogSink::setLogSink(LogSinkMemory* s) {
    if (s == sink) return;
    invokeBeforeSourceReset();
    updateSlot.disconnect();
    sink = s;
    firstShownLine = 0;
    knownLines = 0;
    if (sink != nullptr) {
        updateSlot.connect(sink->updateSignal);
        // Lines already in the sink become rows through this reset, so only later ones are
        // announced as inserts.
        knownLines = int32_t(sink->getEntryCount());
    }
    invokeAfterSourceReset();
}

// Moving the window renumbers the rows, hence a full reset.
void ItemSourceMemLogSink::setFirstShownLine(int line) {
    if (line == firstShownLine) return;
    invokeBeforeSourceReset();
    firstShownLine = line;
    invokeAfterSourceReset();
}

// With 40 known lines the first shown line becomes 40 and the row count 0; the next appended line
// is then row 0.
void ItemSourceMemLogSink::resetToStartAtCurrent() {
    setFirstShownLine(knownLines);
}

void ItemSourceMemLogSink::resetToStart() {
    setFirstShownLine(0);
}

void ItemSourceMemLogSink::onLogUpdate(LogSinkMemory::Update update, int line) {
    if (sink == nullptr) return;
    switch (update) {
    case LogSinkMemory::Update::EntriesAdded: {
        const int32_t n = int32_t(sink->getEntryCount());
        if (n <= knownLines) return;
        invokeBeforeItemsInsert(getRootIndex(), RowInsertion{{knownLines - firstShownLine, n - knownLines}});
        knownLines = n;
        invokeAfterItemsInserted();
        return;
    }
    case LogSinkMemory::Update::EntryChanged:
        // Hidden lines have no row, and lines not yet counted will arrive with their insert.
        if (line >= firstShownLine && line < knownLines)
            invokeAfterItemDataChanged(getIndexChild(line - firstShownLine, getRootIndex()));
        return;
    // Opens a reset that AfterClear closes; in between the source has no rows.
    case LogSinkMemory::Update::BeforeClear:
        invokeBeforeSourceReset();
        firstShownLine = 0;
        knownLines = 0;
        return;
    case LogSinkMemory::Update::AfterClear:
        knownLines = int32_t(sink->getEntryCount());
        invokeAfterSourceReset();
        return;
    }
}

qk::ImmutableString ItemSourceMemLogSink::getRowText(int row) const {
    if (sink == nullptr || row < 0 || row >= getRowCount()) return {};
    return sink->getEntry(uint64_t(firstShownLine + row)).text;
}

ZRValue ItemSourceMemLogSink::getValue(const ItemIndex& index, int column) {
    if (!isRow(index) || column != 0) return {};
    return ZRValue(getRowText(index.row));
}

void ItemSourceMemLogSink::getColumnParams(int, ColumnParameters& params) {
    params.setExpand(true);
}

ZRWidget* ItemSourceMemLogSink::createItemWidget(const ItemIndex& index, int, ZRWidget* reuse, ItemSourceViewer*,
                                                 int&) {
    // isRow also fails without a sink, since the row count is then 0, so the sink can be used
    // below.
    if (!isRow(index)) return nullptr;
    const LogMsg& entry = sink->getEntry(uint64_t(firstShownLine + index.row));
    auto* area = typedCast<ZRTextArea>(reuse);
    if (area == nullptr) {
        area = new ZRTextArea();
        area->setMultiline(true);
        area->setWordWrap(true);
        area->setSqueezable(true);
        area->setGravity(Gravity::All);
        area->setUseTextSelectArea(true);
        area->setIsFocusable(false);
    }
    // The format is set on both paths because a reused area may have been filled under the other
    // colorize setting.
    if (colorize) {
        area->setTextFormatType(TextFormatType::Ansi);
        area->setText(wrapWithAnsiLevelColor(entry.text.view(), entry.level));
    } else {
        area->setTextFormatType(TextFormatType::None);
        area->setText(entry.text);
    }
    return area;
}

// Rows carry id 0, so only the root id is accepted as a parent and rows have no children. The
// range check also ends the next and previous steps, which pass row + 1 or row - 1 unchecked.
ItemIndex ItemSourceMemLogSink::getIndexChild(int row, const ItemIndex& parent) {
    if (sink == nullptr || parent.id != ItemIndex::kRootId || row < 0 || row >= getRowCount())
        return ItemIndex::kInvalidIndex;
    return ItemIndex{0, this, row, 0};
}

ItemIndex ItemSourceMemLogSink::getIndexNext(const ItemIndex& index) {
    return isRow(index) ? getIndexChild(index.row + 1, getRootIndex()) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceMemLogSink::getIndexPrev(const ItemIndex& index) {
    return isRow(index) ? getIndexChild(index.row - 1, getRootIndex()) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceMemLogSink::getIndexParent(const ItemIndex& index) {
    return isRow(index) ? getRootIndex() : ItemIndex::kInvalidIndex;
}

} // namespace zr
