#pragma once

#include "qk/string/immutable_string.h"
#include "zr/model/item_source.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <vector>

namespace zr {

// One column of a list box. The settings come from the application or the
// item source; the geometry is written by the list box's column layout and
// the measured sizes grow while the cells report theirs.
struct ListColumn {
    // Name and flags word, laid out like the item model's column parameters.
    struct Parameters {
        enum Flags : uint32_t { Expand = 1, Hidden = 2, NoTextSelect = 4, ReadOnly = 8 };
        qk::ImmutableString name;
        uint32_t flags = 0;

        Parameters() = default;
        Parameters(const ColumnParameters& p) : name(p.name), flags(p.flags) {} // NOLINT: assignable from it
        Parameters(qk::ImmutableString n, uint32_t f) : name(std::move(n)), flags(f) {}
    };

    int x = 0;
    int width = 0;
    bool laidOut = true;
    int minWidth = 0;
    int prefWidth = 0;
    int maxWidth = 10000;
    int gravity = 0; // OR of the Gravity bits of every cell reported
    // Adaptive sizing: a relative share (1 = unchanged). Fixed sizing: the
    // width in pixels, 0 while the user has not fixed it.
    double gapScale = 0.0;
    Parameters params;

    void setName(const qk::ImmutableString& n) { params.name = n; }
    qk::ImmutableString getName() const { return params.name; }
    void setExpand(bool on) { setBit(Parameters::Expand, on); }
    bool getExpand() const { return (params.flags & Parameters::Expand) != 0; }
    void setHidden(bool on) { setBit(Parameters::Hidden, on); }
    bool getHidden() const { return (params.flags & Parameters::Hidden) != 0; }
    void setNoTextSelect(bool on) { setBit(Parameters::NoTextSelect, on); }
    bool getNoTextSelect() const { return (params.flags & Parameters::NoTextSelect) != 0; }

private:
    void setBit(uint32_t bit, bool on) { params.flags = on ? params.flags | bit : params.flags & ~bit; }
};

// The columns of a list box and the state of their layout.
struct ListColumns {
    struct SumPrefSize {
        int min = 0, pref = 0, max = 0;
    };

    std::vector<ListColumn> columns = std::vector<ListColumn>(1);
    // Moves (wrapping) at every column layout; rows keep a copy.
    uint16_t layoutVersion = 0;
    int firstLaidOutColumn = 0;
    int lastLaidOutColumn = 0;
    int layoutWidth = 0;
    int laidOutWidth = 0;
    SumPrefSize sumPrefSize;
    bool columnsDirty = true;
    bool sumPrefSizeDirty = true;
    // The UI scale the cells reported their sizes at.
    float measuredScale = 0;

    int count() const { return int(columns.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }
};

} // namespace zr
