#include "vg/damage_tracker.h"

#include "qk/hash/mix64.h"
#include "vg/command_list.h"
#include "vg/layer.h"
#include "vg/vg_context.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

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
        if (r.parent < records.size())
            seen[records[r.parent].id].children.push_back(r.id);
        else
            top.push_back(r.id);
    }
    return seen;
}

// The names both lists hold, in the order of `a`.
std::vector<uint64_t> common(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    const std::unordered_set<uint64_t> inB(b.begin(), b.end());
    std::vector<uint64_t> out;
    for (uint64_t id : a)
        if (inB.count(id) != 0) out.push_back(id);
    return out;
}

// The marks that stayed inside a mark (or at the top) but now lie in
// another order: where they are and were, with what lies inside them.
void addReordered(const std::vector<uint64_t>& now, const std::vector<uint64_t>& was,
                  const std::unordered_map<uint64_t, DamageTracker::Seen>& nowSeen,
                  const std::unordered_map<uint64_t, DamageTracker::Seen>& wasSeen, MarkBox& damage) {
    if (now.size() < 2 || was.size() < 2 || now == was) return;
    const std::vector<uint64_t> a = common(now, was), b = common(was, now);
    if (a == b) return;
    // From the first place where the orders differ to the last (a mark
    // drawn more often than before counts as moved).
    size_t first = 0, endA = a.size(), endB = b.size();
    while (first < endA && first < endB && a[first] == b[first])
        ++first;
    while (endA > first && endB > first && a[endA - 1] == b[endB - 1]) {
        --endA;
        --endB;
    }
    for (size_t i = first; i < endA; ++i)
        damage.add(nowSeen.at(a[i]).all);
    for (size_t i = first; i < endB; ++i)
        damage.add(wasSeen.at(b[i]).all);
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
        if (!redrawn && seen.children == was.children) continue;
        if (((seen.flags | was.flags) & MarkFlags::InLayer) != 0) {
            full = true;
            break;
        }
        if (redrawn) {
            damage.add(seen.own);
            damage.add(was.own);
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
