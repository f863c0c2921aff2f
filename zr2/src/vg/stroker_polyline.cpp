// Plain polyline stroke: one colour, no fringe. Each segment is a quad
// between the pair of vertices where it starts and the pair where it ends;
// caps and joins add their own vertices and triangles. Dashed strokes keep
// every join split, so that each segment owns its pair, and write distances.

#include "vg/stroker.h"
#include "vg/stroker_mesh.h"

namespace vg {

using namespace strk;

namespace {

// Indices of the two vertices across the line at one place, left and right as seen along its
// direction. They refer to the mesh being built and go stale once deliver empties it.
struct Pair {
    uint32_t left;
    uint32_t right;
};

// The walks drive an instance: a join draws the segment behind it as a quad from pending_, then
// stores in pending_ the pair where the next segment starts. One instance strokes one line, since
// run does not reset distance_.
template <bool Closed, LineCap Cap, LineJoin Join, bool Dashed>
class PlainStroke {
public:
    PlainStroke(Stroker* s, float width, float miterLimit, FlushCallback cb) : s_(s), cb_(cb) {
        h_ = width * 0.5f;
        invHalfWidthSq_ = h_ > 0.0f ? 1.0f / (h_ * h_) : 0.0f;
        const ArcSteps arc = arcSteps(s->scale, h_, s->tessTolerance);
        halfCircle_ = arc.halfCirclePoints;
        // joinArc multiplies the swept angle by this: with arc.angle at 0.25 the factor is 2, and
        // a quarter turn of 1.57 gives 3.14, cut down to 3 steps.
        stepFactor_ = 0.5f / arc.angle;
        // Covers a join plus what may follow it without a flush check. With halfCircle_ at 8 the
        // reserve is 26: a flush carries over 2 vertices, a split round join appends at most 12
        // and a round end cap 8, which makes 22.
        reserve_ = 2 * halfCircle_ + 10;
        // A cap below the reserve acts as the reserve: one join always fits.
        cap_ = s->vertexCap > reserve_ ? s->vertexCap : reserve_;
        miterLimitSq_ = miterLimitSquared(miterLimit);
    }

    void run(const Vec2* p, uint32_t n) {
        resetCounts(s_);
        if constexpr (Closed) {
            runClosed(p, n);
        } else {
            walkOpen(*this, p, n);
        }
        deliver(s_, cb_, false, Dashed);
    }

private:
    template <typename S>
    friend void strk::walkOpen(S&, const Vec2*, uint32_t);
    template <typename S>
    friend float strk::walkClosed(S&, const Vec2*, uint32_t);

    uint32_t add(Vec2 v, float distance) {
        const uint32_t i = addVertex(s_, v);
        if constexpr (Dashed) s_->distances[i] = distance;
        return i;
    }

    void room(uint32_t vertices, uint32_t indices) {
        ensureRoom(s_, vertices, indices, Dashed);
    }

    void runClosed(const Vec2* p, uint32_t n) {
        const float closingLength = walkClosed(*this, p, n);
        // A flush since point 0, or a closing pair with distances of its own,
        // needs the remembered pair appended again.
        Pair first = first_;
        if (flushed_ || Dashed) {
            room(2, 6);
            // distance_ already counts the closing segment, because point 0's join advanced it by
            // that length. On a dashed square of side 10 the joins bring it to 10, 20, 30 and 40,
            // and the closing pair gets 50.
            first.left = add(firstPositions_[0], distance_ + closingLength);
            first.right = add(firstPositions_[1], distance_ + closingLength);
        } else {
            room(0, 6);
        }
        addQuad(s_, pending_.left, pending_.right, first.left, first.right);
    }

    // Must run before anything can flush: the indices are still valid here, and the copied
    // positions outlive the mesh they came from.
    void firstJoined(Pair incoming) {
        first_ = incoming;
        firstPositions_[0] = s_->positions[incoming.left];
        firstPositions_[1] = s_->positions[incoming.right];
        flushed_ = false;
    }

    void startCap(Vec2 p, Vec2 d) {
        const Vec2 l = leftNormal(d);
        room(reserve_, 3 * halfCircle_);
        if constexpr (Cap == LineCap::Butt) {
            pending_ = {add(p + l * h_, 0.0f), add(p - l * h_, 0.0f)};
        } else if constexpr (Cap == LineCap::Square) {
            const Vec2 back = p - d * h_;
            pending_ = {add(back + l * h_, 0.0f), add(back - l * h_, 0.0f)};
        } else {
            // The arc runs from the left corner backwards round to the right one. For a line along
            // +x with halfCircle_ at 5 the angles are 90, 135, 180, 225 and 270 degrees, so the
            // first and last points serve as the segment's starting pair. Fewer than 2 points
            // would divide by zero.
            const float a = std::atan2(l.y, l.x);
            const uint32_t first = s_->numVertices;
            for (uint32_t j = 0; j < halfCircle_; ++j) {
                const float aj = a + float(j) * kPi / float(halfCircle_ - 1);
                add(p + Vec2{std::cos(aj), std::sin(aj)} * h_, 0.0f);
            }
            for (uint32_t j = 1; j + 1 < halfCircle_; ++j) addTriangle(s_, first, first + j, first + j + 1);
            pending_ = {first, first + halfCircle_ - 1};
        }
    }

    void endCap(Vec2 p, Vec2 d, float lastLength) {
        const Vec2 l = leftNormal(d);
        const float distance = distance_ + lastLength;
        // There is no flush check here, as reserve_ leaves space for this cap after the last join
        // or the start cap.
        room(halfCircle_, 3 * halfCircle_ + 6);
        if constexpr (Cap == LineCap::Butt) {
            const uint32_t left = add(p + l * h_, distance);
            addQuad(s_, pending_.left, pending_.right, left, add(p - l * h_, distance));
        } else if constexpr (Cap == LineCap::Square) {
            const Vec2 ahead = p + d * h_;
            const uint32_t left = add(ahead + l * h_, distance);
            addQuad(s_, pending_.left, pending_.right, left, add(ahead - l * h_, distance));
        } else {
            // The arc runs forwards from left to right, opposite to the start cap's, so the fan
            // below swaps its last two indices to keep the winding.
            const float a = std::atan2(l.y, l.x);
            const uint32_t first = s_->numVertices;
            for (uint32_t j = 0; j < halfCircle_; ++j) {
                const float aj = a - float(j) * kPi / float(halfCircle_ - 1);
                add(p + Vec2{std::cos(aj), std::sin(aj)} * h_, distance);
            }
            addQuad(s_, pending_.left, pending_.right, first, first + halfCircle_ - 1);
            for (uint32_t j = 1; j + 1 < halfCircle_; ++j) addTriangle(s_, first, first + j + 1, first + j);
        }
    }

    // Starts a new mesh that continues from the pending pair.
    void flush() {
        // Positions and distances are copied out before deliver empties the mesh. The pair then
        // becomes vertices 0 and 1 of the new one, where the segment in progress can still be
        // drawn whole.
        const Vec2 left = s_->positions[pending_.left];
        const Vec2 right = s_->positions[pending_.right];
        float leftDistance = 0.0f, rightDistance = 0.0f;
        if constexpr (Dashed) {
            leftDistance = s_->distances[pending_.left];
            rightDistance = s_->distances[pending_.right];
        }
        deliver(s_, cb_, false, Dashed);
        room(2, 0);
        pending_ = {add(left, leftDistance), add(right, rightDistance)};
        flushed_ = true;
    }

    // The join at p between the segment from q (direction d0) and the next
    // one (d1). Returns the pair where the incoming segment ends.
    Pair join(Vec2 q, Vec2 p, Vec2 d0, float len0Sq, Vec2 d1, float len1Sq, bool firstOfClosed) {
        // Flushing is decided before the join appends anything, since its triangles can only index
        // vertices of their own mesh. Point 0 of a closed line starts on an empty mesh, with no
        // pending pair to carry over.
        if (!firstOfClosed && s_->numVertices + reserve_ > cap_) flush();
        room(reserve_, 3 * halfCircle_ + 12);

        float meanSq;
        const Vec2 m = miterVector(leftNormal(d0), leftNormal(d1), meanSq);
        // dot(m, d1) has the sign of cross(d0, d1), so true means a left turn; a straight line or
        // zero width counts as left too.
        const bool left = h_ * dot(m, d1) >= 0.0f;
        const float side = left ? 1.0f : -1.0f;
        const Vec2 n0 = leftNormal(d0) * side;
        const Vec2 n1 = leftNormal(d1) * side;
        const Vec2 mi = m * side;
        const float shorterSq = len0Sq < len1Sq ? len0Sq : len1Sq;
        // The shared inner corner lies h_ / sqrt(meanSq) from p and is used only while that is
        // within the hypotenuse of h_ and the shorter segment. At a right angle meanSq is 0.5:
        // with h_ 2 and a shorter segment of 2 the sum is 0.5 + 0.5 * 4 / 4 = 1 and passes; with a
        // segment of 1 it is 0.625 and the join is split.
        const bool innerOk = meanSq + meanSq * shorterSq * invHalfWidthSq_ >= 1.0f;
        // The tip is 1 / sqrt(meanSq) half widths from p, 1.41 at a right angle. A limit of 2
        // gives 4 * 0.5 = 2 and keeps it; a limit of 1.4 gives 0.98 and falls back to a bevel.
        const bool withinLimit = miterLimitSq_ * meanSq >= 1.0f;
        const bool miter = Join == LineJoin::Miter && withinLimit;

        const float length = std::sqrt(len0Sq);
        const float reached = distance_ + length;
        auto projected = [&](Vec2 v) { return projectedDistance(distance_, v, q, p, length, len0Sq); };
        auto pairOf = [left](uint32_t inner, uint32_t outer) {
            return left ? Pair{inner, outer} : Pair{outer, inner};
        };
        auto fan = [&](uint32_t a, uint32_t b, uint32_t c) {
            if (left) {
                addTriangle(s_, a, b, c);
            } else {
                addTriangle(s_, a, c, b);
            }
        };

        Pair incoming, outgoing;
        if (innerOk && !Dashed) {
            const uint32_t inner = add(p + mi * h_, reached);
            if (miter) {
                const uint32_t tip = add(p - mi * h_, reached);
                incoming = outgoing = pairOf(inner, tip);
                endSegment(incoming, firstOfClosed);
            } else {
                const uint32_t o0 = add(p - n0 * h_, reached);
                // Nothing may be appended between o0 and this call: outerFan expects the arc
                // points at o0 + 1 onwards.
                const uint32_t o1 = outerArc(p, d0, d1, left, reached);
                incoming = pairOf(inner, o0);
                outgoing = pairOf(inner, o1);
                endSegment(incoming, firstOfClosed);
                outerFan(inner, o0, o1, fan);
            }
        } else {
            const Vec2 i0 = p + n0 * h_;
            const Vec2 o0v = p - n0 * h_;
            const uint32_t inner0 = add(i0, projected(i0));
            const uint32_t centre = add(p, reached);
            const uint32_t o0 = add(o0v, projected(o0v));
            const uint32_t o1 = outerArc(p, d0, d1, left, reached);
            const uint32_t inner1 = add(p + n1 * h_, reached);
            incoming = pairOf(inner0, o0);
            outgoing = pairOf(inner1, o1);
            endSegment(incoming, firstOfClosed);
            if (Join == LineJoin::Miter && withinLimit) {
                const uint32_t tip = add(p - mi * h_, reached);
                fan(centre, o0, o1);
                addTriangle(s_, o0, o1, tip);
            } else {
                outerFan(centre, o0, o1, fan);
            }
        }
        // The segment just ended is measured from the old distance_ and drawn from the old
        // pending_, so both move on last.
        distance_ = reached;
        pending_ = outgoing;
        return incoming;
    }

    // Appends the outer corner of the outgoing segment, preceded by the arc
    // points of a round join; returns the corner's index.
    uint32_t outerArc(Vec2 p, Vec2 d0, Vec2 d1, bool left, float distance) {
        // arc_ is kept for outerFan, which must use the same step count. Steps 0 and arc_.steps
        // are the corners themselves, so only the points between them are added here.
        if constexpr (Join == LineJoin::Round) {
            arc_ = joinArc(d0, d1, left, stepFactor_, halfCircle_);
            for (uint32_t j = 1; j < arc_.steps; ++j) add(p + arc_.unit(j) * h_, distance);
        }
        const Vec2 n1 = leftNormal(d1) * (left ? 1.0f : -1.0f);
        return add(p - n1 * h_, distance);
    }

    // Triangles from the centre over the outer corners (and arc points,
    // which lie between o0 and o1 in index order).
    template <typename Fan>
    void outerFan(uint32_t centre, uint32_t o0, uint32_t o1, Fan fan) {
        if constexpr (Join == LineJoin::Round) {
            uint32_t prev = o0;
            for (uint32_t j = 1; j < arc_.steps; ++j) {
                fan(centre, prev, o0 + j);
                prev = o0 + j;
            }
            fan(centre, prev, o1);
        } else {
            fan(centre, o0, o1);
        }
    }

    // Point 0 of a closed line has no pending pair yet; runClosed draws its incoming segment at
    // the end.
    void endSegment(Pair end, bool firstOfClosed) {
        if (!firstOfClosed) addQuad(s_, pending_.left, pending_.right, end.left, end.right);
    }

    Stroker* s_;
    FlushCallback cb_;
    float h_ = 0.0f;
    float invHalfWidthSq_ = 0.0f;
    float stepFactor_ = 0.0f;
    float miterLimitSq_ = 0.0f;
    uint32_t halfCircle_ = 2;
    uint32_t reserve_ = 0;
    uint32_t cap_ = 0;
    float distance_ = 0.0f;
    Pair pending_{};
    Pair first_{};
    Vec2 firstPositions_[2] = {};
    // Set once first_'s indices have gone stale, which tells runClosed to append that pair again.
    bool flushed_ = false;
    JoinArc arc_{};
};

template <bool Closed, LineCap Cap, LineJoin Join, bool Dashed>
void polylineStroke(Stroker* s, const Vec2* points, uint32_t numPoints, float width, float miterLimit,
                    FlushCallback cb) {
    PlainStroke<Closed, Cap, Join, Dashed>(s, width, miterLimit, cb).run(points, numPoints);
}

using StrokeFn = void (*)(Stroker*, const Vec2*, uint32_t, float, float, FlushCallback);

template <bool Dashed, LineJoin Join>
constexpr StrokeFn pickCap(bool closed, LineCap cap) {
    // A closed line has no caps, so every cap value shares the Butt instance.
    if (closed) return polylineStroke<true, LineCap::Butt, Join, Dashed>;
    switch (cap) {
    case LineCap::Butt: return polylineStroke<false, LineCap::Butt, Join, Dashed>;
    case LineCap::Round: return polylineStroke<false, LineCap::Round, Join, Dashed>;
    case LineCap::Square: return polylineStroke<false, LineCap::Square, Join, Dashed>;
    }
    return nullptr;
}

template <bool Dashed>
StrokeFn pickJoin(bool closed, LineCap cap, LineJoin join) {
    switch (join) {
    case LineJoin::Miter: return pickCap<Dashed, LineJoin::Miter>(closed, cap);
    case LineJoin::Round: return pickCap<Dashed, LineJoin::Round>(closed, cap);
    case LineJoin::Bevel: return pickCap<Dashed, LineJoin::Bevel>(closed, cap);
    }
    return nullptr;
}

} // namespace

void strokerPolylineStroke(Stroker* s, const float* vertices, uint32_t numPoints, bool closed, float width,
                           LineCap cap, LineJoin join, float miterLimit, bool dashed, FlushCallback cb) {
    // A lone point with butt caps has nothing to show, even if marked closed. The early returns
    // leave the callback uncalled.
    if (numPoints == 0 || (numPoints == 1 && cap == LineCap::Butt)) return;
    // For such values pickJoin could return null, which is called below. The unsigned cast also
    // catches negative ones.
    if (uint32_t(cap) > 2 || uint32_t(join) > 2) return;
    if (!usablePoints(vertices, numPoints) || !usableValue(width)) return;
    if (width < 0.0f) width = 0.0f;
    const auto* points = reinterpret_cast<const Vec2*>(vertices);
    // A single point becomes a tiny horizontal segment whose caps draw it.
    Vec2 segment[2];
    if (numPoints == 1) {
        // Width 20 gives a segment of 0.02; width 0.05 would give 0.00005 and is raised to 0.0001.
        points = dotSegment(points, width * 0.001f, segment);
        numPoints = 2;
        closed = false;
    }
    const StrokeFn fn = dashed ? pickJoin<true>(closed, cap, join) : pickJoin<false>(closed, cap, join);
    fn(s, points, numPoints, width, miterLimit, cb);
}

} // namespace vg
