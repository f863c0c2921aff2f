/*
 * Sizes the tracks of one axis and then positions them. makeGridTracks sets a starting base and
 * limit, the two intrinsic passes raise them from the items, resolveFrTracks turns them into final
 * sizes and applyContentAlignment places the result. Each step works on what the earlier ones left
 * in the same track list, so the order matters: the spanning pass builds on the bases of the
 * single pass, and the flexible pass copies limits into bases. Items are only read, through
 * axisOf, which lets the same code serve columns and rows.
 */
#include "zr/layout/grid_track_sizing.h"

#include <algorithm>
#include <cmath>

namespace zr {
namespace {

using K = GridTrackKind;

struct AxisView {
    int start, end;
    float minSize, prefSize;
};

AxisView axisOf(const GridItemCalc& item, bool isColumn) {
    if (isColumn)
        return {item.columnStart, item.columnEnd, float(item.minWidth), float(item.prefWidth)};
    return {item.rowStart, item.rowEnd, float(item.minHeight), float(item.prefHeight)};
}

// The first contribution replaces an open limit instead of being compared with it, because `limit`
// has no meaning while limitInfinite is set.
void raiseLimit(GridTrackCalc& t, float contribution) {
    if (t.limitInfinite) {
        t.limit = contribution;
        t.limitInfinite = false;
    } else {
        t.limit = std::max(t.limit, contribution);
    }
}

// resolveFrTracks copies a finite limit into the base, so a limit must not stay below it:
// minmax(100px, 50px) starts with base 100 and limit 50 and would end at 50 without this.
void clampLimitsToBase(GridTrackCalcList& tracks) {
    for (GridTrackCalc& t : tracks)
        if (!t.limitInfinite && t.limit < t.base)
            t.limit = t.base;
}

bool isFlexible(const GridTrackCalc& t) { return t.def.max.kind == K::Fraction; }

} // namespace

GridTrackCalcList makeGridTracks(int count, const GridTrackList& defs, const GridTrackMinMax& autoSize) {
    GridTrackCalcList tracks(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        GridTrackCalc& t = tracks[size_t(i)];
        t.def = i < int(defs.size()) ? defs[size_t(i)] : autoSize;
        // A side that is not a plain length waits for the items: a 1fr track starts with base 0
        // and an open limit.
        t.base = t.def.min.kind == K::Length ? t.def.min.value : 0.0f;
        t.limitInfinite = t.def.max.kind != K::Length;
        t.limit = t.limitInfinite ? 0.0f : t.def.max.value;
    }
    return tracks;
}

void resolveIntrinsicSingle(GridTrackCalcList& tracks, const GridItemList& items, bool isColumn) {
    const int count = int(tracks.size());
    for (const GridItemCalc& item : items) {
        const AxisView a = axisOf(item, isColumn);
        // Passes over items without a start, those beginning past the last track, and spanning
        // ones, which resolveIntrinsicMulti handles.
        if (a.start < 0 || a.start >= count || a.end - a.start != 1)
            continue;
        GridTrackCalc& t = tracks[size_t(a.start)];
        switch (t.def.min.kind) {
        case K::Auto:
        case K::MinContent: t.base = std::max(t.base, a.minSize); break;
        case K::MaxContent: t.base = std::max(t.base, a.prefSize); break;
        default: break;
        }
        switch (t.def.max.kind) {
        case K::Auto:
        case K::MaxContent: raiseLimit(t, a.prefSize); break;
        case K::MinContent: raiseLimit(t, a.minSize); break;
        // fit-content(80px) takes 80 from an item that prefers 120, but 50 from one that prefers
        // 50.
        case K::FitContent: raiseLimit(t, std::min(a.prefSize, t.def.max.value)); break;
        default: break;
        }
    }
    clampLimitsToBase(tracks);
}

void resolveIntrinsicMulti(GridTrackCalcList& tracks, const GridItemList& items, bool isColumn, int gapPx) {
    const int count = int(tracks.size());
    // Items are taken in list order and each sees the sizes raised by those before it, so the
    // result can depend on that order.
    for (const GridItemCalc& item : items) {
        const AxisView a = axisOf(item, isColumn);
        if (a.end - a.start < 2 || a.start < 0 || a.start >= count)
            continue;
        const int last = std::min(a.end, count);
        const int span = a.end - a.start;
        const float gaps = float((span - 1) * gapPx);

        float sumBase = 0.0f;
        int unfixedMin = 0;
        for (int i = a.start; i < last; ++i) {
            sumBase += tracks[size_t(i)].base;
            unfixedMin += tracks[size_t(i)].def.min.kind != K::Length;
        }
        // What is lacking goes to the tracks without a fixed minimum, or to the whole span if
        // there are none. Two auto tracks with bases 10 and 20, a gap of 10 and an item minimum of
        // 60 lack 20 and grow to 20 and 30.
        const float extraBase = a.minSize - (sumBase + gaps);
        if (extraBase > 0.0f) {
            for (int i = a.start; i < last; ++i) {
                GridTrackCalc& t = tracks[size_t(i)];
                if (unfixedMin == 0)
                    t.base += extraBase / float(span);
                else if (t.def.min.kind != K::Length)
                    t.base += extraBase / float(unfixedMin);
            }
        }

        float sumLimit = 0.0f;
        int unfixedMax = 0;
        for (int i = a.start; i < last; ++i) {
            const GridTrackCalc& t = tracks[size_t(i)];
            // An open limit counts as its base; the share added below then makes it finite.
            sumLimit += t.limitInfinite ? t.base : t.limit;
            unfixedMax += t.def.max.kind != K::Length;
        }
        const float extraLimit = a.prefSize - (sumLimit + gaps);
        if (extraLimit <= 0.0f)
            continue;
        for (int i = a.start; i < last; ++i) {
            GridTrackCalc& t = tracks[size_t(i)];
            float share;
            if (unfixedMax == 0)
                share = extraLimit / float(span);
            else if (t.def.max.kind != K::Length)
                share = extraLimit / float(unfixedMax);
            else
                continue;
            if (t.limitInfinite) {
                t.limit = t.base + share;
                t.limitInfinite = false;
            } else {
                t.limit += share;
            }
        }
    }
    clampLimitsToBase(tracks);
}

void resolveFrTracks(GridTrackCalcList& tracks, float available, int gapPx) {
    if (tracks.empty())
        return;
    float used = float(gapPx) * float(tracks.size() - 1);
    float frSum = 0.0f;
    for (GridTrackCalc& t : tracks) {
        if (isFlexible(t)) {
            frSum += t.def.max.value;
            continue;
        }
        if (!t.limitInfinite)
            t.base = t.limit;
        used += t.base;
    }
    // With no fr factor to share by, tracks settle at their limit, or at their base if the limit
    // is still open.
    if (frSum <= 0.0f) {
        for (GridTrackCalc& t : tracks) {
            if (t.limitInfinite) {
                t.limit = t.base;
                t.limitInfinite = false;
            } else {
                t.base = t.limit;
            }
        }
        return;
    }

    // Held at zero so that an overfull grid does not give fr tracks negative sizes.
    const float freeSpace = std::max(available - used, 0.0f);
    float hyp = freeSpace / frSum;
    float remaining = freeSpace;
    // A flexible track whose share is below its base keeps the base and drops
    // out of the share; at most two rounds of this.
    qk::SmallVector<bool, 8> frozen(tracks.size(), false);
    // In 120 pixels without gaps, minmax(50px, 1fr) 1fr 1fr has a share of 40; the first track
    // keeps its 50 and the others split 70 into 35 each.
    for (int round = 0; round < 2; ++round) {
        bool changed = false;
        for (size_t i = 0; i < tracks.size(); ++i) {
            GridTrackCalc& t = tracks[i];
            if (!isFlexible(t) || frozen[i] || t.def.max.value * hyp >= t.base)
                continue;
            frozen[i] = true;
            t.limit = t.base;
            t.limitInfinite = false;
            remaining -= t.base;
            frSum -= t.def.max.value;
            changed = true;
        }
        if (!changed || frSum <= 0.0f)
            break;
        hyp = remaining / frSum;
    }

    int lastSized = -1;
    for (size_t i = 0; i < tracks.size(); ++i) {
        GridTrackCalc& t = tracks[i];
        // hyp only falls as tracks freeze, so a frozen track still fails this test and keeps its
        // base.
        if (!isFlexible(t) || t.def.max.value * hyp < t.base)
            continue;
        const float size = std::floor(t.def.max.value * hyp);
        t.base = t.limit = size;
        t.limitInfinite = false;
        remaining -= size;
        lastSized = int(i);
    }
    if (lastSized < 0)
        return;
    // Pixels lost to flooring go to the last flexible tracks.
    int leftover = int(std::floor(remaining));
    // 100 pixels over three 1fr tracks without gaps give 33 each, and the pixel left over makes
    // the last one 34.
    for (int i = lastSized; i >= 0 && leftover > 0; --i) {
        GridTrackCalc& t = tracks[size_t(i)];
        if (!isFlexible(t) || t.def.max.value * hyp < t.base)
            continue;
        t.base += 1.0f;
        t.limit += 1.0f;
        --leftover;
    }
}

void applyContentAlignment(GridTrackCalcList& tracks, float available, int gapPx, GridAlignContent align) {
    if (tracks.empty())
        return;
    const int count = int(tracks.size());
    float sum = 0.0f;
    for (const GridTrackCalc& t : tracks)
        sum += t.base;
    const float gaps = count >= 2 ? float(gapPx) * float(count - 1) : 0.0f;
    // Never negative, so tracks that overflow are packed from the start whatever the alignment.
    const float freeSpace = std::max(available - gaps - sum, 0.0f);

    float offset = 0.0f, extra = 0.0f;
    switch (align) {
    case GridAlignContent::Start: break;
    case GridAlignContent::Center: offset = freeSpace / 2.0f; break;
    case GridAlignContent::End: offset = freeSpace; break;
    case GridAlignContent::Stretch: {
        auto isAuto = [](const GridTrackCalc& t) { return t.def.min.kind == K::Auto || t.def.max.kind == K::Auto; };
        // With no auto track this is zero, but then the division below is not reached.
        const auto autos = std::count_if(tracks.begin(), tracks.end(), isAuto);
        for (GridTrackCalc& t : tracks)
            if (isAuto(t))
                t.base += freeSpace / float(autos);
        break;
    }
    case GridAlignContent::SpaceBetween: extra = count >= 2 ? freeSpace / float(count - 1) : 0.0f; break;
    // With two tracks and 60 free pixels, 30 go between them and 15 to each end; SpaceEvenly puts
    // 20 in all three places.
    case GridAlignContent::SpaceAround:
        extra = freeSpace / float(count);
        offset = extra / 2.0f;
        break;
    case GridAlignContent::SpaceEvenly:
        extra = freeSpace / float(count + 1);
        offset = extra;
        break;
    }
    float position = offset;
    for (GridTrackCalc& t : tracks) {
        t.position = position;
        position += t.base + float(gapPx) + extra;
    }
}

} // namespace zr
