#pragma once

#include "qk/container/signal.h"
#include "zr/model/item_source.h"
#include "zr/runtime/log_sink_memory.h"

namespace zr {

// The lines of an in-memory log sink as a flat one-column source: row r is
// sink line (first shown line + r). Follows the sink's update signal, turning
// appends, text changes and clears into inserts, data changes and resets;
// never polls. Rows are read-only multi-line text areas, coloured by level
// when colorize is on.
//
// UI thread only: the sink signals on the UI thread.
class ItemSourceMemLogSink : public ItemSource {
    ZR_TYPED_OBJECT(ItemSourceMemLogSink, ItemSource)

public:
    explicit ItemSourceMemLogSink(LogSinkMemory* sink = nullptr);
    ~ItemSourceMemLogSink() override;

    void setLogSink(LogSinkMemory* sink);
    LogSinkMemory* getLogSink() const { return sink; }
    // Hides every line known so far; resetToStart shows them all again.
    void resetToStartAtCurrent();
    void resetToStart();
    void onLogUpdate(LogSinkMemory::Update update, int line);

    void setColorize(bool on) { colorize = on; }
    bool getColorize() const { return colorize; }
    int getRowCount() const { return sink != nullptr ? knownLines - firstShownLine : 0; }
    int getFirstShownLine() const { return firstShownLine; }
    // The text of a row, empty for rows that do not exist.
    qk::ImmutableString getRowText(int row) const;

    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return 1; }
    void getColumnParams(int column, ColumnParameters& params) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
    ItemIndex getIndexChild(int row, const ItemIndex& parent) override;
    ItemIndex getIndexNext(const ItemIndex& index) override;
    ItemIndex getIndexPrev(const ItemIndex& index) override;
    ItemIndex getIndexParent(const ItemIndex& index) override;
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override { return getIndexChild(0, parent); }
    ItemIndex getIndexLastChild(const ItemIndex& parent) override {
        return getIndexChild(getRowCount() - 1, parent);
    }
    int getNumChildren(const ItemIndex& index) override { return index.id == ItemIndex::kRootId ? getRowCount() : 0; }
    bool getHasChildren(const ItemIndex& index) override { return getNumChildren(index) > 0; }

private:
    bool isRow(const ItemIndex& index) const {
        return index.source == this && index.id != ItemIndex::kRootId && index.row >= 0 && index.row < getRowCount();
    }
    void setFirstShownLine(int line);

    qk::Slot<LogSinkMemory::Update, int> updateSlot;
    LogSinkMemory* sink = nullptr;
    int32_t firstShownLine = 0;
    int32_t knownLines = 0;
    bool colorize = false;
};

} // namespace zr
