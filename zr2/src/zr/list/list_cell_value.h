#pragma once

#include "zr/object/zr_value.h"

#include <cstdint>

namespace zr {

// Where a direct child of a row (or of a header) sits among the columns,
// kept in the child's layout value as an unsigned 64-bit word: the column
// the last layout gave it, whether it was invisible, whether it stays out of
// the column layout, and its span (0 or less: to the last column).
struct ListCellValue {
    static constexpr uint64_t kColumnMask = 0x3FFFFFFFu;
    static constexpr uint64_t kWasInvisible = 1ull << 30;
    static constexpr uint64_t kExcluded = 1ull << 31;

    uint64_t bits = uint64_t(uint32_t(1)) << 32;

    // A value that is not a cell word reads as span 1, column 0.
    static ListCellValue read(const ZRValue& v) {
        ListCellValue c;
        if (v.getType() == ZRValue::Uint64) c.bits = v.getUint64();
        return c;
    }
    void writeTo(ZRValue& v) const { v.setUint64(bits); }

    int column() const {
        const int raw = int(bits & kColumnMask);
        return (raw & 0x20000000) != 0 ? raw - 0x40000000 : raw; // 30-bit signed
    }
    void setColumn(int c) { bits = (bits & ~kColumnMask) | (uint64_t(uint32_t(c)) & kColumnMask); }
    int span() const { return int32_t(uint32_t(bits >> 32)); }
    void setSpan(int s) { bits = (bits & 0xFFFFFFFFull) | (uint64_t(uint32_t(s)) << 32); }
    bool excluded() const { return (bits & kExcluded) != 0; }
    void setExcluded(bool on) { bits = on ? bits | kExcluded : bits & ~kExcluded; }
    bool wasInvisible() const { return (bits & kWasInvisible) != 0; }
    void setWasInvisible(bool on) { bits = on ? bits | kWasInvisible : bits & ~kWasInvisible; }
};

} // namespace zr
