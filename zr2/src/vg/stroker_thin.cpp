// Thin anti-aliased strokes: lines no wider than the fringe are drawn as a
// ridge, full colour on the centre line fading to zero alpha one fringe to
// each side. The caller has already scaled the alpha by the line's width, so
// every thin line has the same geometry. Across each point the ridge has a
// triple of vertices (left edge, centre, right edge); round caps are drawn as
// square ones and round joins as bevels, so no arc is ever built.

#include "vg/stroker.h"
#include "vg/stroker_mesh.h"

namespace vg {

using namespace strk;

namespace {

// Vertex indices of one cross-section. They count only for the mesh being built, so a triple kept
// across a flush must be added again.
struct Triple {
    uint32_t left;
    uint32_t centre;
    uint32_t right;
};

// Most vertices a join may add (six) plus a carried triple, with room left
// for the end.
constexpr uint32_t kJoinReserve = 20;

// Builds the ridge as a strip. walkOpen and walkClosed drive the private methods; previous_ is the
// triple where the next quad starts. One object draws one line, since run() resets neither
// distance_ nor flushed_.
template <LineCap Cap, LineJoin Join, bool Dashed>
class ThinStroke {
public:
    ThinStroke(Stroker* s, uint32_t color, float miterLimit, FlushCallback cb)
        : s_(s), cb_(cb), centreColor_(color), edgeColor_(transparent(color)) {
        f_ = s->fringeWidth;
        invFringeSq_ = f_ > 0.0f ? 1.0f / (f_ * f_) : 0.0f;
        miterLimitSq_ = miterLimitSquared(miterLimit);
        // The floor of 20 covers a flush followed by a join and an end: 3 carried vertices, up to
        // 6 from the join and 3 from the end make 12.
        cap_ = s->vertexCap > kJoinReserve ? s->vertexCap : kJoinReserve;
    }

    void run(const Vec2* p, uint32_t n, bool closed) {
        resetCounts(s_);
        if (closed) {
            runClosed(p, n);
        } else {
            walkOpen(*this, p, n);
        }
        deliver(s_, cb_, true, Dashed);
    }

private:
    template <typename S>
    friend void strk::walkOpen(S&, const Vec2*, uint32_t);
    template <typename S>
    friend float strk::walkClosed(S&, const Vec2*, uint32_t);

    uint32_t add(Vec2 v, uint32_t color, float distance) {
        const uint32_t i = addVertex(s_, v, color);
        if constexpr (Dashed) s_->distances[i] = distance;
        return i;
    }

    // The 12 indices are for the one quad that an end cap or closing segment draws to this triple.
    Triple addTriple(Vec2 left, Vec2 centre, Vec2 right, float distance) {
        ensureRoom(s_, 3, 12, Dashed);
        return {add(left, edgeColor_, distance), add(centre, centreColor_, distance),
                add(right, edgeColor_, distance)};
    }

    // Four triangles, two on each side of the centre line. The edge between the two centres is
    // shared, so full colour holds along the line and alpha falls only sideways.
    void quad(Triple from, Triple to) {
        addTriangle(s_, from.left, from.centre, to.centre);
        addTriangle(s_, from.left, to.centre, to.left);
        addTriangle(s_, from.centre, from.right, to.right);
        addTriangle(s_, from.centre, to.right, to.centre);
    }

    // For a square cap only the edge vertices move back by one fringe. The centre stays at p, so
    // the added length fades out.
    void startCap(Vec2 p, Vec2 d) {
        const Vec2 normal = leftNormal(d) * f_;
        const Vec2 back = Cap == LineCap::Square ? d * f_ : Vec2{0.0f, 0.0f};
        previous_ = addTriple(p - back + normal, p, p - back - normal, 0.0f);
    }

    void endCap(Vec2 p, Vec2 d, float lastLength) {
        const Vec2 normal = leftNormal(d) * f_;
        const Vec2 ahead = Cap == LineCap::Square ? d * f_ : Vec2{0.0f, 0.0f};
        quad(previous_, addTriple(p + ahead + normal, p, p + ahead - normal, distance_ + lastLength));
    }

    void runClosed(const Vec2* p, uint32_t n) {
        const float closingLength = walkClosed(*this, p, n);
        // After a flush point 0's vertices are gone; dashed lines need the
        // closing triple to carry a distance of its own.
        Triple first = first_;
        if (flushed_ || Dashed) {
            first = addTriple(firstPositions_[0], firstPositions_[1], firstPositions_[2], distance_ + closingLength);
        } else {
            // The first triple is still in this mesh and is reused, so the closing quad needs
            // indices only.
            ensureRoom(s_, 0, 12, Dashed);
        }
        quad(previous_, first);
    }

    // The indices serve while point 0's mesh is still open; the positions let runClosed() add the
    // triple again after a flush.
    void firstJoined(Triple incoming) {
        first_ = incoming;
        firstPositions_[0] = s_->positions[incoming.left];
        firstPositions_[1] = s_->positions[incoming.centre];
        firstPositions_[2] = s_->positions[incoming.right];
    }

    // Delivers the mesh so far and starts the next with a copy of previous_, so the strip goes on
    // without a gap. Positions and distances are copied out first because the old indices do not
    // outlast deliver().
    void flush() {
        Vec2 positions[3] = {s_->positions[previous_.left], s_->positions[previous_.centre],
                             s_->positions[previous_.right]};
        float distances[3] = {};
        if constexpr (Dashed) {
            distances[0] = s_->distances[previous_.left];
            distances[1] = s_->distances[previous_.centre];
            distances[2] = s_->distances[previous_.right];
        }
        deliver(s_, cb_, true, Dashed);
        ensureRoom(s_, 3, 0, Dashed);
        previous_ = {add(positions[0], edgeColor_, distances[0]), add(positions[1], centreColor_, distances[1]),
                     add(positions[2], edgeColor_, distances[2])};
        flushed_ = true;
    }

    // The join at p between the segment from q (direction a) and the next
    // one (b). Returns the triple where the incoming segment ends.
    Triple join(Vec2 q, Vec2 p, Vec2 a, float inLenSq, Vec2 b, float outLenSq, bool firstOfClosed) {
        // This has to come before the join adds anything, or its indices would belong to the
        // delivered mesh. The first join of a closed line has no previous_ to carry over.
        if (!firstOfClosed && s_->numVertices + kJoinReserve > cap_) flush();
        // Worst case: six vertices for a split corner with a miter tip, and 12 indices for the
        // quad plus 6 for two corner triangles.
        ensureRoom(s_, 6, 18, Dashed);

        const Vec2 na = leftNormal(a), nb = leftNormal(b);
        const Vec2 m0 = (na + nb) * 0.5f;
        // For unit directions this is the squared cosine of half the turn: 1 when straight, 0.5 at
        // a right angle, near 0 when the line doubles back.
        const float q2 = dot(m0, m0);
        // Dividing by q2 puts the corner one fringe away from both segments: at a right angle m0
        // is 0.707 long and o 1.414 fringes. The limit of 100 and the 1e-6 test keep near
        // reversals from giving huge or infinite offsets.
        const Vec2 o = m0 * (f_ * (q2 > 1e-6f ? (1.0f / q2 < 100.0f ? 1.0f / q2 : 100.0f) : 1.0f));
        // +1 when the line turns towards its left normal, which makes the left edge the inner one.
        // A straight run counts as +1 too.
        const float side = dot(o, b) >= 0.0f ? 1.0f : -1.0f;
        const float shorterSq = inLenSq < outLenSq ? inLenSq : outLenSq;
        // The shared inner corner lies fringe * tan(half turn) back along each segment and must
        // not pass the shorter one's far end. At a right angle that asks for at least one fringe
        // of length. Dashed lines are split so that each segment has inner vertices with distances
        // of its own.
        const bool innerOk = !Dashed && q2 * (shorterSq * invFringeSq_ + 1.0f) >= 1.0f;
        const bool miter = Join == LineJoin::Miter && q2 * miterLimitSq_ >= 1.0f;

        const float length = std::sqrt(inLenSq);
        const float reached = distance_ + length;
        auto projected = [&](Vec2 v) { return projectedDistance(distance_, v, q, p, length, inLenSq); };
        auto ordered = [side](uint32_t inner, uint32_t centre, uint32_t outer) {
            return side > 0.0f ? Triple{inner, centre, outer} : Triple{outer, centre, inner};
        };
        // Swapping the outer vertices with the side keeps these triangles wound like those of
        // quad().
        auto bevel = [&](uint32_t centre, uint32_t o0, uint32_t o1) {
            if (side > 0.0f) {
                addTriangle(s_, centre, o0, o1);
            } else {
                addTriangle(s_, centre, o1, o0);
            }
        };
        const Vec2 inner = p + o * side, outer = p - o * side;
        const Vec2 outer0 = p - na * (side * f_), outer1 = p - nb * (side * f_);

        Triple incoming, outgoing;
        if (innerOk && miter) {
            const uint32_t i = add(inner, edgeColor_, reached);
            const uint32_t c = add(p, centreColor_, reached);
            const uint32_t t = add(outer, edgeColor_, reached);
            incoming = outgoing = ordered(i, c, t);
            endSegment(incoming, firstOfClosed);
        } else if (innerOk) {
            const uint32_t i = add(inner, edgeColor_, reached);
            const uint32_t c = add(p, centreColor_, reached);
            const uint32_t o0 = add(outer0, edgeColor_, reached);
            const uint32_t o1 = add(outer1, edgeColor_, reached);
            incoming = ordered(i, c, o0);
            outgoing = ordered(i, c, o1);
            endSegment(incoming, firstOfClosed);
            bevel(c, o0, o1);
        } else {
            // Without a shared inner corner both segments keep square-cut ends, which overlap on
            // the inner side.
            const Vec2 inner0 = p + na * (side * f_);
            const uint32_t i0 = add(inner0, edgeColor_, projected(inner0));
            const uint32_t c = add(p, centreColor_, reached);
            const uint32_t o0 = add(outer0, edgeColor_, projected(outer0));
            const uint32_t o1 = add(outer1, edgeColor_, reached);
            const uint32_t i1 = add(p + nb * (side * f_), edgeColor_, reached);
            incoming = ordered(i0, c, o0);
            outgoing = ordered(i1, c, o1);
            endSegment(incoming, firstOfClosed);
            if (miter) {
                const uint32_t t = add(outer, edgeColor_, reached);
                addTriangle(s_, c, o0, t);
                addTriangle(s_, o1, c, t);
            } else {
                bevel(c, o0, o1);
            }
        }
        distance_ = reached;
        previous_ = outgoing;
        return incoming;
    }

    void endSegment(Triple end, bool firstOfClosed) {
        // The segment into point 0 has no start triple yet; runClosed() draws it last.
        if (!firstOfClosed) quad(previous_, end);
    }

    Stroker* s_;
    FlushCallback cb_;
    uint32_t centreColor_;
    uint32_t edgeColor_;
    float f_ = 0.0f;
    float invFringeSq_ = 0.0f;
    float miterLimitSq_ = 0.0f;
    uint32_t cap_ = 0;
    float distance_ = 0.0f;
    Triple previous_{};
    Triple first_{};
    Vec2 firstPositions_[3] = {};
    bool flushed_ = false;
};

template <LineCap Cap, LineJoin Join, bool Dashed>
void polylineStrokeAAThin(Stroker* s, const Vec2* points, uint32_t numPoints, uint32_t color, bool closed,
                          float miterLimit, FlushCallback cb) {
    ThinStroke<Cap, Join, Dashed>(s, color, miterLimit, cb).run(points, numPoints, closed);
}

using ThinFn = void (*)(Stroker*, const Vec2*, uint32_t, uint32_t, bool, float, FlushCallback);

// Round caps draw as square ones and round joins as bevels.
template <bool Dashed>
ThinFn pickThin(LineCap cap, LineJoin join) {
    const bool square = cap != LineCap::Butt;
    if (join == LineJoin::Miter) {
        return square ? polylineStrokeAAThin<LineCap::Square, LineJoin::Miter, Dashed>
                      : polylineStrokeAAThin<LineCap::Butt, LineJoin::Miter, Dashed>;
    }
    return square ? polylineStrokeAAThin<LineCap::Square, LineJoin::Bevel, Dashed>
                  : polylineStrokeAAThin<LineCap::Butt, LineJoin::Bevel, Dashed>;
}

} // namespace

void strokerPolylineStrokeAAThin(Stroker* s, const float* xy, uint32_t numPoints, bool closed, uint32_t color,
                                 LineCap cap, LineJoin join, float miterLimit, bool dashed, FlushCallback cb) {
    if (numPoints == 0 || (numPoints == 1 && cap == LineCap::Butt)) return;
    // Values above 2 would otherwise pass through pickThin() as square caps or bevels.
    if (uint32_t(cap) > 2 || uint32_t(join) > 2) return;
    if (!usablePoints(xy, numPoints) || !usableValue(s->fringeWidth)) return;
    const auto* points = reinterpret_cast<const Vec2*>(xy);
    // A single point becomes a tiny horizontal segment whose extended edges
    // draw a dot.
    Vec2 segment[2];
    if (numPoints == 1) {
        // The storage for segment sits outside this block because it has to last until fn returns.
        points = dotSegment(points, s->fringeWidth * 0.001f, segment);
        numPoints = 2;
        closed = false;
    }
    const ThinFn fn = dashed ? pickThin<true>(cap, join) : pickThin<false>(cap, join);
    fn(s, points, numPoints, color, closed, miterLimit, cb);
}

} // namespace vg
