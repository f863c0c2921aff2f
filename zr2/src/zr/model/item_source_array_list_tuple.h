#pragma once

#include "qk/container/list_backend.h"
#include "qk/string/number_text.h"
#include "zr/model/item_source_array_list.h"

#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zr {

// A table row: one tuple of cell values, the child list and the parent
// link that the array-list source needs.
template <typename TupleT>
struct SourceItemTupleT {
    qk::ListAutoDeleteOf<SourceItemTupleT> children;
    SourceItemTupleT* parent = nullptr;
    TupleT values;

    SourceItemTupleT() = default;
    explicit SourceItemTupleT(TupleT values) : values(std::move(values)) {}
};

namespace tuple_cell {

// The text of one cell: strings as they are, floats as "%g", integers as "%d".
inline qk::ImmutableString text(const qk::ImmutableString& v) { return v; }
inline qk::ImmutableString text(float v) {
    char buffer[32];
    qk::writeNumber(buffer, sizeof(buffer), double(v), 'g');
    return qk::ImmutableString(std::string_view(buffer));
}
inline qk::ImmutableString text(int v) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", v);
    return qk::ImmutableString(std::string_view(buffer));
}

// Three-way order of two cells: texts by their bytes, numbers by value.
inline int compare(const qk::ImmutableString& a, const qk::ImmutableString& b) {
    const int c = a.view().compare(b.view());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
template <typename T>
    requires std::is_arithmetic_v<T>
int compare(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace tuple_cell

// An array-list source of table rows, one column per tuple element. Cells
// show their element's text and sort by the element's own order; column
// headers are set by the owner.
template <typename TupleT>
class ItemSourceArrayListTupleT : public ItemSourceArrayListBaseT<SourceItemTupleT<TupleT>> {
    using Item = SourceItemTupleT<TupleT>;
    using Base = ItemSourceArrayListBaseT<Item>;
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(ItemSourceArrayListTupleT<TupleT>), Base)

public:
    static constexpr int kColumns = int(std::tuple_size_v<TupleT>);

    ~ItemSourceArrayListTupleT() override { this->clearItems(); }

    int getNumColumns() override { return kColumns; }
    void setColumnParams(int column, const ColumnParameters& params) {
        if (column >= 0 && column < kColumns) columns[size_t(column)] = params;
    }
    void getColumnParams(int column, ColumnParameters& params) override {
        params = column >= 0 && column < kColumns ? columns[size_t(column)] : ColumnParameters();
    }

    ZRValue getValue(const ItemIndex& index, int column) override {
        const Item* item = index.id != ItemIndex::kRootId ? this->itemOf(index) : nullptr;
        if (item == nullptr || column < 0 || column >= kColumns) return ZRValue();
        return cell(item->values, column, std::make_index_sequence<kColumns>());
    }
    int sortCompare(const Item* a, const Item* b, int column) const override {
        if (column < 0 || column >= kColumns) return 0;
        return order(a->values, b->values, column, std::make_index_sequence<kColumns>());
    }

    // Appends a row of values at the end of the top level.
    ItemIndex addRow(TupleT values, bool silent = false) {
        return this->addItem(this->getRootIndex(), new Item(std::move(values)), silent);
    }
    int getRowCount() { return this->getNumChildren(this->getRootIndex()); }

private:
    template <size_t... I>
    static ZRValue cell(const TupleT& values, int column, std::index_sequence<I...>) {
        ZRValue value;
        ((column == int(I) ? (void)value.setString(tuple_cell::text(std::get<I>(values))) : void()), ...);
        return value;
    }
    template <size_t... I>
    static int order(const TupleT& a, const TupleT& b, int column, std::index_sequence<I...>) {
        int result = 0;
        ((column == int(I) ? (void)(result = tuple_cell::compare(std::get<I>(a), std::get<I>(b))) : void()), ...);
        return result;
    }

    std::array<ColumnParameters, size_t(kColumns)> columns{};
};

} // namespace zr
