/*
 * Turns the base signature and the time-signature markers into consecutive spans that carry their
 * own bar and beat lengths, so that a bar number can be worked out from a span's start and
 * firstBar.
 */
#include "zraudio/seq/roll_sig_span.h"

#include <algorithm>

namespace zr::seq {
namespace {

void setSignature(RollSigSpan& span, int num, int den) {
    span.num = std::max(num, 1);
    span.den = std::max(den, 1);
    span.beatTicks = Tick(uint32_t(kWholeNoteTicks) / uint32_t(span.den));
    span.barTicks = span.num * span.beatTicks;
}

Tick ceilDiv(Tick a, Tick b) { return (a + b - 1) / b; }

} // namespace

void buildSigSpans(int baseNum, int baseDen, const std::vector<RollMarker>& markers, std::vector<RollSigSpan>& spans) {
    spans.clear();
    RollSigSpan first;
    first.start = 0;
    setSignature(first, baseNum, baseDen);
    spans.push_back(first);

    std::vector<const RollMarker*> sigs;
    for (const RollMarker& m : markers)
        if (m.kind == RollMarker::TimeSignature)
            sigs.push_back(&m);
    // The stable sort keeps markers at one position in list order, so the last of them decides the
    // signature.
    std::stable_sort(sigs.begin(), sigs.end(), [](const RollMarker* a, const RollMarker* b) { return a->pos < b->pos; });

    for (const RollMarker* m : sigs) {
        RollSigSpan& last = spans.back();
        // A marker at the open span's start rewrites that span, which avoids empty spans; one at
        // or before 0 replaces the base signature.
        if (m->pos <= last.start) {
            setSignature(last, m->num, m->den);
            continue;
        }
        last.end = m->pos;
        RollSigSpan next;
        next.start = m->pos;
        // A started bar counts as whole: with 96-tick bars, a change 240 ticks in moves the number
        // on by 3. Read last before the push_back below, which may move the spans.
        next.firstBar = last.firstBar + int32_t(ceilDiv(m->pos - last.start, last.barTicks));
        setSignature(next, m->num, m->den);
        spans.push_back(next);
    }
    spans.back().end = kOpenEndTicks;
}

} // namespace zr::seq
