#include "vg/damage_tracker.h"

#include "qk/hash/mix64.h"
#include "vg/command_list.h"
#include "vg/layer.h"
#include "vg/vg_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vg {

namespace {

// A frame that has to draw more than this share of the target draws it whole.
constexpr double kWholeShare = 0.6;

PixelRect pixelsOf(const MarkBox& box, int width, int height) {
    if (box.empty()) return {};
    // A pixel is touched when a triangle covers its centre; one more pixel
    // around takes up any rounding of the coverage rules.
    PixelRect r;
    r.x0 = std::max(0, int(std::floor(box.lo[0])) - 1);
    r.y0 = std::max(0, int(std::floor(box.lo[1])) - 1);
    r.x1 = std::min(width, int(std::ceil(box.hi[0])) + 1);
    r.y1 = std::min(height, int(std::ceil(box.hi[1])) + 1);
    return r.empty() ? PixelRect{} : r;
}

// The marks of one frame by name; a name drawn twice counts as one drawing
// of both.
std::unordered_map<uint64_t, DamageTracker::Seen> byName(const Context* ctx, uint32_t stamp,
                                                         std::vector<uint64_t>& top) {
    const std::vector<MarkRecord>& records = ctx->marks.records;
    std::unordered_map<uint64_t, DamageTracker::Seen> seen;
    seen.reserve(records.size());
    for (const MarkRecord& r : records) {
        DamageTracker::Seen& s = seen[r.id];
        s.own.add(r.own);
        s.all.add(r.all);
        s.drawing = qk::mix64(s.drawing ^ r.drawing);
        uint8_t flags = r.flags;
        // The flag speaks of this paint only; a stretch kept from an older
        // one says nothing.
        if (r.stamp != stamp) flags &= uint8_t(~MarkFlags::Changed);
        s.flags |= flags;
        if (r.parent < records.size()) {
            const uint64_t parent = records[r.parent].id;
            s.places.push_back({parent, r.place, false});
            seen[parent].children.push_back(r.id);
        } else {
            s.places.push_back({0, 0, true});
            top.push_back(r.id);
        }
    }
    return seen;
}

// Of a sequence of distinct numbers, which entries form a longest rising
// run.
std::vector<bool> longestRising(const std::vector<size_t>& values) {
    constexpr size_t kNone = SIZE_MAX;
    std::vector<size_t> tails; // entry ending the lowest run of each length
    std::vector<size_t> before(values.size(), kNone);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&](size_t entry, size_t value) { return values[entry] < value; });
        if (at != tails.begin()) before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> in(values.size(), false);
    for (size_t i = tails.empty() ? kNone : tails.back(); i != kNone; i = before[i])
        in[i] = true;
    return in;
}

// Of the names both lists of siblings hold (a name's k-th entry in one
// taken for its k-th in the other), those outside a longest run that keeps
// its order have moved: they count where they are and were, with what lies
// inside them. Names in one list only came, went or changed parent.
void addReordered(const std::vector<uint64_t>& now, const std::vector<uint64_t>& was,
                  const std::unordered_map<uint64_t, DamageTracker::Seen>& nowSeen,
                  const std::unordered_map<uint64_t, DamageTracker::Seen>& wasSeen, MarkBox& damage) {
    if (now == was) return;
    // Ends that agree keep their order.
    size_t first = 0, endNow = now.size(), endWas = was.size();
    while (first < endNow && first < endWas && now[first] == was[first])
        ++first;
    while (endNow > first && endWas > first && now[endNow - 1] == was[endWas - 1]) {
        --endNow;
        --endWas;
    }
    std::unordered_map<uint64_t, std::vector<size_t>> wasAt;
    for (size_t i = first; i < endWas; ++i)
        wasAt[was[i]].push_back(i);
    std::unordered_map<uint64_t, size_t> taken;
    std::vector<uint64_t> names;
    std::vector<size_t> places; // in `was`, of the names in the order of `now`
    for (size_t i = first; i < endNow; ++i) {
        const auto at = wasAt.find(now[i]);
        if (at == wasAt.end()) continue;
        size_t& k = taken[now[i]];
        if (k == at->second.size()) continue;
        names.push_back(now[i]);
        places.push_back(at->second[k++]);
    }
    const std::vector<bool> kept = longestRising(places);
    for (size_t i = 0; i < names.size(); ++i) {
        if (kept[i]) continue;
        damage.add(nowSeen.at(names[i]).all);
        damage.add(wasSeen.at(names[i]).all);
    }
}

} // namespace

bool DamageTracker::drawsBeyondVertices(const Context* ctx) {
    for (uint32_t i = 0; i < ctx->numDrawCommands; ++i) {
        const DrawCommand::Type type = ctx->drawCommands[i].type;
        if (type == DrawCommand::Type::Callback || type == DrawCommand::Type::ResidentMesh ||
            ctx->drawCommands[i].instanceCount != 0)
            return true;
    }
    for (uint16_t i = 0; i < ctx->numLayers; ++i)
        if ((ctx->layers[i].flags & LayerFlags::Backdrop) != 0) return true;
    return false;
}

PixelRect DamageTracker::frame(const Context* ctx, uint32_t stamp, int width, int height, bool kept) {
    const PixelRect whole{0, 0, width, height};
    std::vector<uint64_t> top;
    std::unordered_map<uint64_t, Seen> now = byName(ctx, stamp, top);
    bool full = !kept || !valid || drawsBeyondVertices(ctx);
    MarkBox damage;
    for (const auto& [id, seen] : now) {
        if (full) break;
        const auto before = last.find(id);
        if (before == last.end()) {
            // Boxes inside a layer are in its own space, not the target's.
            full = (seen.flags & MarkFlags::InLayer) != 0;
            damage.add(seen.own);
            continue;
        }
        const Seen& was = before->second;
        const bool redrawn = !(seen.own == was.own) || seen.drawing != was.drawing ||
                             (seen.flags & (MarkFlags::Changed | MarkFlags::SamplesImages)) ==
                                 (MarkFlags::Changed | MarkFlags::SamplesImages);
        const bool moved = seen.places != was.places;
        if (!redrawn && !moved && seen.children == was.children) continue;
        if (((seen.flags | was.flags) & MarkFlags::InLayer) != 0) {
            full = true;
            break;
        }
        if (redrawn) {
            damage.add(seen.own);
            damage.add(was.own);
        }
        // In another mark, or elsewhere in its parent's drawing: it and
        // what lies inside it are now drawn before or after other things.
        if (moved) {
            damage.add(seen.all);
            damage.add(was.all);
        }
        addReordered(seen.children, was.children, now, last, damage);
    }
    if (!full) addReordered(top, lastTop, now, last, damage);
    for (const auto& [id, was] : last) {
        if (full) break;
        if (now.find(id) != now.end()) continue;
        full = (was.flags & MarkFlags::InLayer) != 0;
        damage.add(was.own);
    }
    // Drawing outside every mark is drawn again every frame.
    damage.add(ctx->marks.unmarked);
    damage.add(lastUnmarked);

    last = std::move(now);
    lastTop = std::move(top);
    lastUnmarked = ctx->marks.unmarked;
    valid = true;
    if (full) return whole;
    const PixelRect box = pixelsOf(damage, width, height);
    return double(box.area()) > kWholeShare * double(whole.area()) ? whole : box;
}

void DamageTracker::forget() {
    last.clear();
    lastTop.clear();
    lastUnmarked = MarkBox();
    valid = false;
}

} // namespace vg
