#pragma once

// Four single-precision lanes held as plain floats. Every operation works lane
// by lane with ordinary float arithmetic, so its results match the vector unit's
// bit for bit; mulAdd and mulSub round once, as the vector instructions do.

#include <cstdint>

namespace zr::simd::scalar {

struct f32x4 {
    float lane[4];

    static f32x4 load(float const* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static void store(float* p, f32x4 v) {
        for (int l = 0; l < 4; ++l) p[l] = v.lane[l];
    }
    static void loadPairs(float const* p, f32x4& re, f32x4& im) {
        for (int l = 0; l < 4; ++l) {
            re.lane[l] = p[2 * l];
            im.lane[l] = p[2 * l + 1];
        }
    }
    static void storePairs(float* p, f32x4 re, f32x4 im) {
        for (int l = 0; l < 4; ++l) {
            p[2 * l] = re.lane[l];
            p[2 * l + 1] = im.lane[l];
        }
    }
    static void storeQuads(float* p, f32x4 a, f32x4 b, f32x4 c, f32x4 d) {
        for (int l = 0; l < 4; ++l) {
            p[4 * l] = a.lane[l];
            p[4 * l + 1] = b.lane[l];
            p[4 * l + 2] = c.lane[l];
            p[4 * l + 3] = d.lane[l];
        }
    }
    static void transpose4(f32x4& a, f32x4& b, f32x4& c, f32x4& d) {
        f32x4 const r[4] = {a, b, c, d};
        f32x4* out[4] = {&a, &b, &c, &d};
        for (int m = 0; m < 4; ++m)
            for (int l = 0; l < 4; ++l) out[l]->lane[m] = r[m].lane[l];
    }
    static f32x4 reverse(f32x4 v) { return {{v.lane[3], v.lane[2], v.lane[1], v.lane[0]}}; }
    static f32x4 broadcast(float x) { return {{x, x, x, x}}; }
    static f32x4 zero() { return {{0.0f, 0.0f, 0.0f, 0.0f}}; }
};

inline f32x4 operator+(f32x4 a, f32x4 b) {
    return {{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1], a.lane[2] + b.lane[2], a.lane[3] + b.lane[3]}};
}
inline f32x4 operator-(f32x4 a, f32x4 b) {
    return {{a.lane[0] - b.lane[0], a.lane[1] - b.lane[1], a.lane[2] - b.lane[2], a.lane[3] - b.lane[3]}};
}
inline f32x4 operator*(f32x4 a, f32x4 b) {
    return {{a.lane[0] * b.lane[0], a.lane[1] * b.lane[1], a.lane[2] * b.lane[2], a.lane[3] * b.lane[3]}};
}
inline f32x4 operator-(f32x4 a) { return {{-a.lane[0], -a.lane[1], -a.lane[2], -a.lane[3]}}; }

// acc + a·b and acc − a·b, each rounded once.
inline f32x4 mulAdd(f32x4 acc, f32x4 a, f32x4 b) {
    f32x4 r;
    for (int l = 0; l < 4; ++l) r.lane[l] = __builtin_fmaf(a.lane[l], b.lane[l], acc.lane[l]);
    return r;
}
inline f32x4 mulSub(f32x4 acc, f32x4 a, f32x4 b) {
    f32x4 r;
    for (int l = 0; l < 4; ++l) r.lane[l] = __builtin_fmaf(-a.lane[l], b.lane[l], acc.lane[l]);
    return r;
}

} // namespace zr::simd::scalar
