#pragma once

namespace zr::treeanim {

// Visible pre-order rows the tree state counts but the view does not show
// (yet): the unrevealed part of an expand band, the ungrown part of an
// inserted run. Fractional at a partly shown row.
struct HiddenSpan {
    double start = 0;
    double length = 0;
};

// Rows that removed rows still show as ghosts while the tree state no
// longer counts them. `ownerPosition` is the row the ghosts belong to in a
// range count: the host above them, or their own position.
struct GhostSpan {
    double position = 0;
    double rows = 0;
    double ownerPosition = 0;
};

inline constexpr int kMaxHiddenSpans = 32;
inline constexpr int kMaxGhostSpans = 16;

// A fixed array of spans and how many of them are in use.
template <typename Span> struct SpanList {
    const Span* spans = nullptr;
    int count = 0;
    const Span* begin() const { return spans; }
    const Span* end() const { return spans + count; }
};

// Both sorted inserts keep equal keys in arrival order and drop the span
// when the array is full; they return the new count.
int insertHiddenSpan(HiddenSpan* spans, int count, int max, const HiddenSpan& span);
int insertGhostSpan(GhostSpan* spans, int count, int max, const GhostSpan& span);
// Joins overlapping sorted spans (a nested band inside a hidden one adds
// nothing); returns the merged count.
int mergeHiddenSpans(HiddenSpan* spans, int count);

// The ghosts lie on a row the spans hide wholly, or inside a span.
bool ghostsHidden(const GhostSpan& g, SpanList<HiddenSpan> hidden);
// Visible rows corrected by the spans: `rows` counted by the tree state.
double correctedTotal(double rows, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts);
// Rows above pre-order row `r` that show.
double correctedRowsBefore(double r, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts);
// Rows that show from pre-order row `ra` through `rb`, ghosts counted with
// the row that owns them.
double correctedRowsInRange(double ra, double rb, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts);
// The pre-order row that shows as visual row `f` (rows the spans hide
// skipped, ghost rows counted), at most `lastRow`, and the visual row that
// one starts at.
struct SpanRow {
    double row = 0;
    double visual = 0;
};
SpanRow preOrderRowAtVisual(double f, double lastRow, SpanList<HiddenSpan> hidden, SpanList<GhostSpan> ghosts);
// What a capped animation adds to the scroll range beyond the `cap` rows
// it animates out of `total`, in proportion to the `shown` ones.
double cappedRemainder(double cap, double shown, double total);

} // namespace zr::treeanim
