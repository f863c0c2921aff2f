#pragma once

#include "vg/stroker.h"
#include "vg/stroker_mesh.h"

// Anti-aliased stroke of one polyline, wider than the fringe. Across the line
// every place has a section of four vertices, left to right: left fringe,
// left core, right core, right fringe. The core is the width less one fringe;
// the fringe vertices, half a fringe outside the nominal edge, carry the
// colour with zero alpha. A segment is a body of six triangles between the
// section where it starts and the section where it ends; caps and joins add
// their own vertices and triangles. Dashed strokes split every join (each
// segment keeps its own section) and write distances along the line.
//
// Open polylines are stroked in stroker_polyline_aa.cpp, closed ones in
// stroker_closed_aa.cpp; both instantiate the one walk below.

namespace vg::strk {

// Closed polylines of at least two points; cap is ignored.
void strokeClosedAA(Stroker* s, const Vec2* points, uint32_t numPoints, float width, uint32_t color, LineJoin join,
                    float miterLimit, bool dashed, FlushCallback cb);

struct Section {
    uint32_t v[4]; // left fringe, left core, right core, right fringe
    uint32_t centre = 0;
    bool split = false; // the core of the body ending here fans through centre
};

template <bool Closed, LineCap Cap, LineJoin Join, bool Dashed>
class AAStroke {
public:
    AAStroke(Stroker* s, float width, uint32_t color, float miterLimit, FlushCallback cb)
        : s_(s), cb_(cb), solid_(color), clear_(transparent(color)) {
        f_ = s->fringeWidth;
        w_ = (width - f_) * 0.5f;
        W_ = w_ + f_;
        const ArcSteps arc = arcSteps(s->scale, w_, s->tessTolerance);
        halfCircle_ = arc.halfCirclePoints;
        stepFactor_ = 0.5f / arc.angle;
        reserve_ = 4 * halfCircle_ + 16;
        cap_ = s->vertexCap > reserve_ ? s->vertexCap : reserve_;
        miterLimitSq_ = miterLimitSquared(miterLimit);
        invOuterSq_ = W_ > 0.0f ? 1.0f / (W_ * W_) : 0.0f;
    }

    void run(const Vec2* p, uint32_t n) {
        resetCounts(s_);
        if constexpr (Closed) {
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

    void room(uint32_t vertices, uint32_t indices) {
        ensureRoom(s_, vertices, indices, Dashed);
    }

    void runClosed(const Vec2* p, uint32_t n) {
        const float closingLength = walkClosed(*this, p, n);
        // The closing body always takes the plain form, ending on point 0's
        // section; after a flush, or to carry its own distances, that section
        // is appended again.
        Section first = first_;
        first.split = false;
        if (flushed_ || Dashed) {
            room(4, 18);
            const float distance = distance_ + closingLength;
            for (int k = 0; k < 4; ++k)
                first.v[k] = add(firstPositions_[k], k == 1 || k == 2 ? solid_ : clear_, distance);
        } else {
            room(0, 18);
        }
        body(first, true);
    }

    void firstJoined(const Section& incoming) {
        first_ = incoming;
        for (int k = 0; k < 4; ++k) firstPositions_[k] = s_->positions[incoming.v[k]];
        flushed_ = false;
    }

    void startCap(Vec2 p, Vec2 d) {
        const Vec2 l = leftNormal(d);
        room(reserve_, 9 * halfCircle_);
        if constexpr (Cap == LineCap::Round) {
            const uint32_t first = roundCap(p, std::atan2(l.y, l.x), kPi, 0.0f);
            const uint32_t last = first + 2 * (halfCircle_ - 1);
            for (uint32_t j = 1; j + 1 < halfCircle_; ++j) addTriangle(s_, first, first + 2 * j, first + 2 * j + 2);
            for (uint32_t j = 0; j + 1 < halfCircle_; ++j) {
                const uint32_t c = first + 2 * j;
                addTriangle(s_, c, c + 1, c + 3);
                addTriangle(s_, c, c + 3, c + 2);
            }
            pending_ = {{first + 1, first, last, last + 1}};
        } else {
            // Butt: only the fringe reaches behind the point. Square: the
            // core reaches back by its half width, the fringe by its own.
            const float coreBack = Cap == LineCap::Square ? w_ : 0.0f;
            const float fringeBack = Cap == LineCap::Square ? W_ : f_;
            const uint32_t s0 = add(p + l * W_ - d * fringeBack, clear_, 0.0f);
            const uint32_t s1 = add(p + l * w_ - d * coreBack, solid_, 0.0f);
            const uint32_t s2 = add(p - l * w_ - d * coreBack, solid_, 0.0f);
            const uint32_t s3 = add(p - l * W_ - d * fringeBack, clear_, 0.0f);
            addTriangle(s_, s0, s2, s1);
            addTriangle(s_, s0, s3, s2);
            pending_ = {{s0, s1, s2, s3}};
        }
    }

    void endCap(Vec2 p, Vec2 d, float lastLength) {
        const Vec2 l = leftNormal(d);
        const float distance = distance_ + lastLength;
        room(2 * halfCircle_, 9 * halfCircle_ + 18);
        if constexpr (Cap == LineCap::Round) {
            const uint32_t first = roundCap(p, std::atan2(l.y, l.x), -kPi, distance);
            const uint32_t last = first + 2 * (halfCircle_ - 1);
            body({{first + 1, first, last, last + 1}, 0, false}, true);
            for (uint32_t j = 1; j + 1 < halfCircle_; ++j) addTriangle(s_, first, first + 2 * j + 2, first + 2 * j);
            for (uint32_t j = 0; j + 1 < halfCircle_; ++j) {
                const uint32_t c = first + 2 * j;
                addTriangle(s_, c, c + 3, c + 1);
                addTriangle(s_, c, c + 2, c + 3);
            }
        } else {
            const float coreAhead = Cap == LineCap::Square ? w_ : 0.0f;
            const float fringeAhead = Cap == LineCap::Square ? W_ : f_;
            const uint32_t e0 = add(p + l * W_ + d * fringeAhead, clear_, distance);
            const uint32_t e1 = add(p + l * w_ + d * coreAhead, solid_, distance);
            const uint32_t e2 = add(p - l * w_ + d * coreAhead, solid_, distance);
            const uint32_t e3 = add(p - l * W_ + d * fringeAhead, clear_, distance);
            body({{e0, e1, e2, e3}, 0, false}, true);
            addTriangle(s_, e0, e1, e2);
            addTriangle(s_, e0, e2, e3);
        }
    }

    // Core and fringe vertex at each of the half circle's angles, from
    // start through sweep; returns the first core vertex.
    uint32_t roundCap(Vec2 p, float start, float sweep, float distance) {
        const uint32_t first = s_->numVertices;
        for (uint32_t j = 0; j < halfCircle_; ++j) {
            const float a = start + float(j) * sweep / float(halfCircle_ - 1);
            const Vec2 u{std::cos(a), std::sin(a)};
            add(p + u * w_, solid_, distance);
            add(p + u * W_, clear_, distance);
        }
        return first;
    }

    // The body of the pending segment up to its end section.
    void body(const Section& end, bool leftTurn) {
        const uint32_t* a = pending_.v;
        const uint32_t* b = end.v;
        addTriangle(s_, a[0], a[1], b[1]);
        addTriangle(s_, a[0], b[1], b[0]);
        if (!end.split) {
            addTriangle(s_, a[1], a[2], b[2]);
            addTriangle(s_, a[1], b[2], b[1]);
        } else if (leftTurn) {
            addTriangle(s_, a[1], end.centre, b[1]);
            addTriangle(s_, a[1], a[2], end.centre);
            addTriangle(s_, a[2], b[2], end.centre);
        } else {
            addTriangle(s_, a[1], b[1], end.centre);
            addTriangle(s_, a[1], end.centre, a[2]);
            addTriangle(s_, a[2], end.centre, b[2]);
        }
        addTriangle(s_, a[2], a[3], b[3]);
        addTriangle(s_, a[2], b[3], b[2]);
    }

    // Triangles from centre over consecutive outer (core, fringe) pairs, the
    // first pair's core at index first, each pair two vertices on.
    void outerFan(uint32_t centre, uint32_t first, uint32_t pairs, bool leftTurn) {
        for (uint32_t k = 0; k + 1 < pairs; ++k) {
            const uint32_t c0 = first + 2 * k, f0 = c0 + 1, c1 = c0 + 2, f1 = c0 + 3;
            if (leftTurn) {
                addTriangle(s_, centre, c0, c1);
                addTriangle(s_, c0, f0, f1);
                addTriangle(s_, c0, f1, c1);
            } else {
                addTriangle(s_, centre, c1, c0);
                addTriangle(s_, c0, f1, f0);
                addTriangle(s_, c0, c1, f1);
            }
        }
    }

    // Starts a new mesh that continues from the pending section.
    void flush() {
        Vec2 positions[4];
        uint32_t colors[4];
        float distances[4] = {};
        for (int k = 0; k < 4; ++k) {
            positions[k] = s_->positions[pending_.v[k]];
            colors[k] = s_->colors[pending_.v[k]];
            if constexpr (Dashed) distances[k] = s_->distances[pending_.v[k]];
        }
        deliver(s_, cb_, true, Dashed);
        room(4, 0);
        for (int k = 0; k < 4; ++k) pending_.v[k] = add(positions[k], colors[k], distances[k]);
        flushed_ = true;
    }

    // A section listed inner to outer, put in left-to-right order.
    static Section ordered(uint32_t innerFringe, uint32_t innerCore, uint32_t outerCore, uint32_t outerFringe,
                           bool leftTurn) {
        if (leftTurn) return {{innerFringe, innerCore, outerCore, outerFringe}, 0, false};
        return {{outerFringe, outerCore, innerCore, innerFringe}, 0, false};
    }

    // The join at p between the segment from q (direction d0) and the next
    // one (d1). Returns the section where the incoming segment ends.
    Section join(Vec2 q, Vec2 p, Vec2 d0, float len0Sq, Vec2 d1, float len1Sq, bool firstOfClosed) {
        if (!firstOfClosed && s_->numVertices + reserve_ > cap_) flush();
        room(reserve_, 9 * halfCircle_ + 48);

        const Vec2 l0 = leftNormal(d0), l1 = leftNormal(d1);
        float meanSq;
        const Vec2 m = miterVector(l0, l1, meanSq);
        const bool left = cross(d0, d1) >= 0.0f;
        const float side = left ? 1.0f : -1.0f;
        const Vec2 n0 = l0 * side, n1 = l1 * side, mi = m * side;
        const float shorterSq = len0Sq < len1Sq ? len0Sq : len1Sq;
        const bool innerOk = meanSq * (1.0f + shorterSq * invOuterSq_) >= 1.0f;
        const bool miter = Join == LineJoin::Miter && miterLimitSq_ * meanSq >= 1.0f;
        const float turnBack = -dot(d0, d1);
        const float k = Join == LineJoin::Round ? 0.0f : (turnBack > 0.0f ? turnBack : 0.0f) * f_;

        const float length = std::sqrt(len0Sq);
        const float reached = distance_ + length;
        auto projected = [&](Vec2 v) { return projectedDistance(distance_, v, q, p, length, len0Sq); };

        Section incoming, outgoing;
        if (innerOk && !Dashed) {
            const uint32_t innerFringe = add(p + mi * W_, clear_, reached);
            const uint32_t innerCore = add(p + mi * w_, solid_, reached);
            if (miter) {
                const uint32_t tipCore = add(p - mi * w_, solid_, reached);
                const uint32_t tipFringe = add(p - mi * W_, clear_, reached);
                incoming = outgoing = ordered(innerFringe, innerCore, tipCore, tipFringe, left);
                endSegment(incoming, left, firstOfClosed);
            } else {
                const uint32_t o0 = s_->numVertices;
                const uint32_t pairs = outerPairs(p, d0, d1, n0, n1, k, false, left, reached);
                const uint32_t o1 = o0 + 2 * (pairs - 1);
                incoming = ordered(innerFringe, innerCore, o0, o0 + 1, left);
                outgoing = ordered(innerFringe, innerCore, o1, o1 + 1, left);
                endSegment(incoming, left, firstOfClosed);
                outerFan(innerCore, o0, pairs, left);
            }
        } else {
            const Vec2 innerFringe0 = p + n0 * W_ - d0 * k;
            const Vec2 innerCore0 = p + n0 * w_ - d0 * k;
            const uint32_t if0 = add(innerFringe0, clear_, projected(innerFringe0));
            const uint32_t ic0 = add(innerCore0, solid_, projected(innerCore0));
            const uint32_t centre = add(splitCentre(p, d0, d1, n0, n1, k), solid_, reached);
            const uint32_t o0 = s_->numVertices;
            const uint32_t pairs = outerPairs(p, d0, d1, n0, n1, k, miter, left, reached);
            const uint32_t o1 = o0 + 2 * (pairs - 1);
            const uint32_t if1 = add(p + n1 * W_ + d1 * k, clear_, reached);
            const uint32_t ic1 = add(p + n1 * w_ + d1 * k, solid_, reached);
            // Point 0's section is remembered without its centre.
            incoming = ordered(if0, ic0, o0, o0 + 1, left);
            outgoing = ordered(if1, ic1, o1, o1 + 1, left);
            Section splitEnd = incoming;
            splitEnd.split = true;
            splitEnd.centre = centre;
            endSegment(splitEnd, left, firstOfClosed);
            outerFan(centre, o0, pairs, left);
        }
        distance_ = reached;
        pending_ = outgoing;
        return incoming;
    }

    // Where the two cut lines of a split miter or bevel meet; the point
    // itself for round joins.
    Vec2 splitCentre(Vec2 p, Vec2 d0, Vec2 d1, Vec2 n0, Vec2 n1, float k) const {
        if constexpr (Join == LineJoin::Round) {
            return p;
        } else {
            const float det = cross(d0, d1);
            if (std::fabs(det) <= 1e-8f) {
                const Vec2 oc0 = p - n0 * w_ - d0 * k;
                const Vec2 oc1 = p - n1 * w_ + d1 * k;
                return (oc0 + oc1) * 0.5f;
            }
            return p + Vec2{-k * (d0.y + d1.y) / det, k * (d0.x + d1.x) / det};
        }
    }

    // Appends the outer (core, fringe) pairs of a join from the incoming
    // segment's outer corner to the outgoing one's: two for a bevel, three
    // with a miter tip, an arc for round joins. Returns the pair count.
    uint32_t outerPairs(Vec2 p, Vec2 d0, Vec2 d1, Vec2 n0, Vec2 n1, float k, bool miterTip, bool left,
                        float distance) {
        add(p - n0 * w_ - d0 * k, solid_, distance);
        add(p - n0 * W_, clear_, distance);
        uint32_t pairs = 2;
        if constexpr (Join == LineJoin::Round) {
            const JoinArc arc = joinArc(d0, d1, left, stepFactor_, halfCircle_);
            for (uint32_t j = 1; j < arc.steps; ++j) {
                const Vec2 u = arc.unit(j);
                add(p + u * w_, solid_, distance);
                add(p + u * W_, clear_, distance);
            }
            pairs = arc.steps + 1;
        } else if (miterTip) {
            float meanSq;
            const Vec2 mo = miterVector(leftNormal(d0), leftNormal(d1), meanSq) * (left ? -1.0f : 1.0f);
            add(p + mo * w_, solid_, distance);
            add(p + mo * W_, clear_, distance);
            pairs = 3;
        }
        add(p - n1 * w_ + d1 * k, solid_, distance);
        add(p - n1 * W_, clear_, distance);
        return pairs;
    }

    void endSegment(const Section& end, bool left, bool firstOfClosed) {
        if (!firstOfClosed) body(end, left);
    }

    Stroker* s_;
    FlushCallback cb_;
    uint32_t solid_;
    uint32_t clear_;
    float f_ = 0.0f;
    float w_ = 0.0f;
    float W_ = 0.0f;
    float stepFactor_ = 0.0f;
    float miterLimitSq_ = 0.0f;
    float invOuterSq_ = 0.0f;
    uint32_t halfCircle_ = 2;
    uint32_t reserve_ = 0;
    uint32_t cap_ = 0;
    float distance_ = 0.0f;
    Section pending_{};
    Section first_{};
    Vec2 firstPositions_[4] = {};
    bool flushed_ = false;
};

template <bool Closed, LineCap Cap, LineJoin Join, bool Dashed>
void polylineStrokeAA(Stroker* s, const Vec2* points, uint32_t numPoints, float width, uint32_t color,
                      float miterLimit, FlushCallback cb) {
    AAStroke<Closed, Cap, Join, Dashed>(s, width, color, miterLimit, cb).run(points, numPoints);
}

} // namespace vg::strk
