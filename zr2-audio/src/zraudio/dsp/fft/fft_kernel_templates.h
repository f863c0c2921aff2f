// The FFT kernels, written once over a lane type V: `float` (one value per
// step), the back end's four-lane type V4 or its widest type VWide (V4 itself,
// or eight lanes where the processor has them). Each back end includes this
// file inside its own namespace, after defining V4, VWide and kIsaName, so every back end
// (and on x86_64 each instruction-set build) owns a separate copy and no
// instance of one build can stand in for another's at link time.
//
// Rounding: every +, − and · rounds by itself (the tree is built without
// contraction); mulAdd/mulSub are single-rounding fused operations. All
// instances of a kernel do the same operations in the same order, which is
// what makes the back ends agree bit for bit.
//
// Needs <bit>, <cstdint> and fft_isa.h included before the namespace opens.

// The butterflies and their helpers must melt into the pass loops: called
// out of line they would pass every leg through memory.
#ifndef ZR_FFT_INLINE
#define ZR_FFT_INLINE inline __attribute__((always_inline))
#endif

ZR_FFT_INLINE float mulAdd(float acc, float a, float b) { return __builtin_fmaf(a, b, acc); }
ZR_FFT_INLINE float mulSub(float acc, float a, float b) { return __builtin_fmaf(-a, b, acc); }

// Vector lane types: width is the number of floats in one register.
template <class V>
struct Lanes {
    static constexpr uint64_t width = sizeof(V) / sizeof(float);
    static V load(float const* p) { return V::load(p); }
    static void store(float* p, V v) { V::store(p, v); }
    static V loadReversed(float const* p) { return V::reverse(V::load(p)); }
    static void storeReversed(float* p, V v) { V::store(p, V::reverse(v)); }
    static void loadPairs(float const* p, V& re, V& im) { V::loadPairs(p, re, im); }
    static void storePairs(float* p, V re, V im) { V::storePairs(p, re, im); }
    static V broadcast(float x) { return V::broadcast(x); }
};

constexpr bool kEightLanes = Lanes<VWide>::width == 8;

template <>
struct Lanes<float> {
    static constexpr uint64_t width = 1;
    static float load(float const* p) { return *p; }
    static void store(float* p, float v) { *p = v; }
    static float loadReversed(float const* p) { return *p; }
    static void storeReversed(float* p, float v) { *p = v; }
    static void loadPairs(float const* p, float& re, float& im) {
        re = p[0];
        im = p[1];
    }
    static void storePairs(float* p, float re, float im) {
        p[0] = re;
        p[1] = im;
    }
    static float broadcast(float x) { return x; }
};

template <class V>
struct Cx {
    V re, im;
};

template <class V>
ZR_FFT_INLINE Cx<V> operator+(Cx<V> a, Cx<V> b) {
    return {a.re + b.re, a.im + b.im};
}
template <class V>
ZR_FFT_INLINE Cx<V> operator-(Cx<V> a, Cx<V> b) {
    return {a.re - b.re, a.im - b.im};
}

template <class V, bool Interleaved>
ZR_FFT_INLINE Cx<V> loadAt(float const* re, float const* im, uint64_t element) {
    Cx<V> x;
    if constexpr (Interleaved) {
        Lanes<V>::loadPairs(re + 2 * element, x.re, x.im);
    } else {
        x.re = Lanes<V>::load(re + element);
        x.im = Lanes<V>::load(im + element);
    }
    return x;
}

template <class V, bool Interleaved>
ZR_FFT_INLINE void storeAt(float* re, float* im, uint64_t element, Cx<V> x) {
    if constexpr (Interleaved) {
        Lanes<V>::storePairs(re + 2 * element, x.re, x.im);
    } else {
        Lanes<V>::store(re + element, x.re);
        Lanes<V>::store(im + element, x.im);
    }
}

// y·w forward, y·conj(w) inverse; the first product rounds alone.
template <bool Inverse, class V>
ZR_FFT_INLINE Cx<V> rotate(Cx<V> y, V wr, V wi) {
    if constexpr (!Inverse) return {mulSub(y.re * wr, y.im, wi), mulAdd(y.re * wi, y.im, wr)};
    else return {mulAdd(y.re * wr, y.im, wi), mulSub(y.im * wr, y.re, wi)};
}

// Constants as exact bit patterns, so they cannot depend on how a decimal
// literal is rounded.
constexpr float kHalf = 0.5f;
constexpr float kSin60 = std::bit_cast<float>(0x3F5DB3D7u);
constexpr float kCos72 = std::bit_cast<float>(0x3E9E377Au);
constexpr float kCos144 = std::bit_cast<float>(0xBF4F1BBDu);
constexpr float kSin72 = std::bit_cast<float>(0x3F737871u);
constexpr float kSin144 = std::bit_cast<float>(0x3F167918u);
constexpr float kSqrtHalf = std::bit_cast<float>(0x3F3504F3u);

template <bool Inverse, class V>
ZR_FFT_INLINE void butterfly2(Cx<V> const* x, Cx<V>* y) {
    y[0] = x[0] + x[1];
    y[1] = x[0] - x[1];
}

template <bool Inverse, class V>
ZR_FFT_INLINE void butterfly3(Cx<V> const* x, Cx<V>* y) {
    V const half = Lanes<V>::broadcast(kHalf);
    V const c = Lanes<V>::broadcast(kSin60);
    V const sR = x[1].re + x[2].re, sI = x[1].im + x[2].im;
    V const dR = x[1].re - x[2].re, dI = x[1].im - x[2].im;
    y[0] = {sR + x[0].re, sI + x[0].im};
    V const mR = mulSub(x[0].re, half, sR), mI = mulSub(x[0].im, half, sI);
    V p, q;
    if constexpr (!Inverse) {
        p = dI * c;
        q = dR * -c;
    } else {
        p = dI * -c;
        q = dR * c;
    }
    y[1] = {mR + p, mI + q};
    y[2] = {mR - p, mI - q};
}

template <bool Inverse, class V>
ZR_FFT_INLINE void butterfly4(Cx<V> const* x, Cx<V>* y) {
    Cx<V> const a = x[0] + x[2], b = x[0] - x[2], c = x[1] + x[3], d = x[1] - x[3];
    y[0] = a + c;
    y[2] = a - c;
    Cx<V> const minusI = {b.re + d.im, b.im - d.re}; // b − i·d
    Cx<V> const plusI = {b.re - d.im, b.im + d.re};  // b + i·d
    y[1] = Inverse ? plusI : minusI;
    y[3] = Inverse ? minusI : plusI;
}

template <bool Inverse, class V>
ZR_FFT_INLINE void butterfly5(Cx<V> const* x, Cx<V>* y) {
    V const c1 = Lanes<V>::broadcast(kCos72), c2 = Lanes<V>::broadcast(kCos144);
    V const s1 = Lanes<V>::broadcast(kSin72), s2 = Lanes<V>::broadcast(kSin144);
    V const negS1 = Lanes<V>::broadcast(-kSin72);
    V const tr = x[1].re + x[4].re, ti = x[1].im + x[4].im;
    V const ur = x[2].re + x[3].re, ui = x[2].im + x[3].im;
    V const dr = x[1].re - x[4].re, di = x[1].im - x[4].im;
    V const er = x[2].re - x[3].re, ei = x[2].im - x[3].im;
    y[0] = {x[0].re + (tr + ur), x[0].im + (ti + ui)};
    V const pr = mulAdd(mulAdd(x[0].re, c1, tr), c2, ur), pi = mulAdd(mulAdd(x[0].im, c1, ti), c2, ui);
    V const qr = mulAdd(mulAdd(x[0].re, c2, tr), c1, ur), qi = mulAdd(mulAdd(x[0].im, c2, ti), c1, ui);
    V const sr = mulAdd(s1 * dr, s2, er), si = mulAdd(s1 * di, s2, ei);
    V const vr = mulAdd(s2 * dr, negS1, er), vi = mulAdd(s2 * di, negS1, ei);
    Cx<V> const a = {pr + si, pi - sr}, b = {pr - si, pi + sr};
    Cx<V> const c = {qr + vi, qi - vr}, d = {qr - vi, qi + vr};
    y[1] = Inverse ? b : a;
    y[4] = Inverse ? a : b;
    y[2] = Inverse ? d : c;
    y[3] = Inverse ? c : d;
}

template <bool Inverse, class V>
ZR_FFT_INLINE void butterfly8(Cx<V> const* x, Cx<V>* y) {
    V const c = Lanes<V>::broadcast(kSqrtHalf);
    Cx<V> a[4], b[4];
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m) {
        a[m] = x[m] + x[m + 4];
        b[m] = x[m] - x[m + 4];
    }
    Cx<V> const s02 = a[0] + a[2], s13 = a[1] + a[3];
    y[0] = s02 + s13;
    y[4] = s02 - s13;
    Cx<V> const d02 = a[0] - a[2], d13 = a[1] - a[3];
    Cx<V> const evenMinusI = {d02.re + d13.im, d02.im - d13.re};
    Cx<V> const evenPlusI = {d02.re - d13.im, d02.im + d13.re};
    y[2] = Inverse ? evenPlusI : evenMinusI;
    y[6] = Inverse ? evenMinusI : evenPlusI;

    V const pr = b[1].re + b[3].im, pi = b[1].im - b[3].re; // b1 − i·b3
    V const qr = b[1].re - b[3].im, qi = b[1].im + b[3].re; // b1 + i·b3
    Cx<V> u0, u1, t0, t1;
    if constexpr (!Inverse) {
        u0 = {b[0].re + b[2].im, b[0].im - b[2].re};
        u1 = {b[0].re - b[2].im, b[0].im + b[2].re};
        t0 = {(pi + pr) * c, (pi - pr) * c};
        t1 = {(qi - qr) * c, (qi + qr) * -c};
    } else {
        u0 = {b[0].re - b[2].im, b[0].im + b[2].re};
        u1 = {b[0].re + b[2].im, b[0].im - b[2].re};
        t0 = {(qr - qi) * c, (qi + qr) * c};
        t1 = {(pi + pr) * -c, (pr - pi) * c};
    }
    y[1] = u0 + t0;
    y[5] = u0 - t0;
    y[3] = u1 + t1;
    y[7] = u1 - t1;
}

template <class V>
ZR_FFT_INLINE void sumAndDifference(Cx<V> x, Cx<V> y, Cx<V>& sum, Cx<V>& difference) {
    sum = x + y;
    difference = x - y;
}

// butterfly8 in an order that keeps few values live: the legs are loaded
// (load(j)) as they are needed and each output is handed on (emit(j, y)) as
// soon as it is known, so that eight lanes of sixteen legs and outputs need
// not all sit in registers at once. Every output is computed by exactly the
// operations of butterfly8.
template <bool Inverse, class V, class Load, class Emit>
ZR_FFT_INLINE void butterfly8Streamed(Load const& load, Emit const& emit) {
    V const c = Lanes<V>::broadcast(kSqrtHalf);
    Cx<V> a0, b0, a2, b2, a1, b1, a3, b3;
    sumAndDifference(load(0), load(4), a0, b0);
    sumAndDifference(load(2), load(6), a2, b2);
    Cx<V> const s02 = a0 + a2, d02 = a0 - a2;
    Cx<V> u0, u1;
    if constexpr (!Inverse) {
        u0 = {b0.re + b2.im, b0.im - b2.re};
        u1 = {b0.re - b2.im, b0.im + b2.re};
    } else {
        u0 = {b0.re - b2.im, b0.im + b2.re};
        u1 = {b0.re + b2.im, b0.im - b2.re};
    }
    sumAndDifference(load(1), load(5), a1, b1);
    sumAndDifference(load(3), load(7), a3, b3);
    Cx<V> const s13 = a1 + a3;
    emit(0, s02 + s13);
    emit(4, s02 - s13);
    Cx<V> const d13 = a1 - a3;
    Cx<V> const evenMinusI = {d02.re + d13.im, d02.im - d13.re};
    Cx<V> const evenPlusI = {d02.re - d13.im, d02.im + d13.re};
    emit(2, Inverse ? evenPlusI : evenMinusI);
    emit(6, Inverse ? evenMinusI : evenPlusI);
    V const pr = b1.re + b3.im, pi = b1.im - b3.re; // b1 − i·b3
    V const qr = b1.re - b3.im, qi = b1.im + b3.re; // b1 + i·b3
    Cx<V> t0, t1;
    if constexpr (!Inverse) {
        t0 = {(pi + pr) * c, (pi - pr) * c};
        t1 = {(qi - qr) * c, (qi + qr) * -c};
    } else {
        t0 = {(qr - qi) * c, (qi + qr) * c};
        t1 = {(pi + pr) * -c, (pr - pi) * c};
    }
    emit(1, u0 + t0);
    emit(5, u0 - t0);
    emit(3, u1 + t1);
    emit(7, u1 - t1);
}

template <int Radix, bool Inverse, class V>
ZR_FFT_INLINE void butterfly(Cx<V> const* x, Cx<V>* y) {
    if constexpr (Radix == 2) butterfly2<Inverse>(x, y);
    else if constexpr (Radix == 3) butterfly3<Inverse>(x, y);
    else if constexpr (Radix == 4) butterfly4<Inverse>(x, y);
    else if constexpr (Radix == 5) butterfly5<Inverse>(x, y);
    else butterfly8<Inverse>(x, y);
}

// A butterfly over legs fetched by load(j), its outputs handed to emit(j, y).
template <int Radix, bool Inverse, class V, class Load, class Emit>
ZR_FFT_INLINE void butterflyStreamed(Load const& load, Emit const& emit) {
    if constexpr (Radix == 8) {
        butterfly8Streamed<Inverse, V>(load, emit);
    } else {
        Cx<V> x[Radix], y[Radix];
#pragma GCC unroll 8
        for (int j = 0; j < Radix; ++j) x[j] = load(j);
        butterfly<Radix, Inverse>(x, y);
#pragma GCC unroll 8
        for (int j = 0; j < Radix; ++j) emit(j, y[j]);
    }
}

// A pass whose stride is exactly one vector: each group is a single
// butterfly, so the loop runs over the groups and loads each factor where it
// is used. Holding the factors of a group in registers across an inner loop
// of one step only costs spills and pointer set-up per group.
template <class V, int Radix, bool Inverse, bool InterleavedIn, bool InterleavedOut>
ZR_FFT_INLINE void passOneVectorPerGroup(PassArgs const& args) {
    constexpr uint64_t s = Lanes<V>::width;
    float const* const inRe = args.inRe;
    float const* const inIm = args.inIm;
    float* const outRe = args.outRe;
    float* const outIm = args.outIm;
    float const* const twRe = args.twRe;
    float const* const twIm = args.twIm;
    uint64_t const groups = args.groups;
    uint64_t const quarter = s * groups;
    butterflyStreamed<Radix, Inverse, V>(
        [&](int j) { return loadAt<V, InterleavedIn>(inRe, inIm, j * quarter); },
        [&](int j, Cx<V> y) { storeAt<V, InterleavedOut>(outRe, outIm, j * s, y); });
    for (uint64_t g = 1; g < groups; ++g) {
        uint64_t const out = g * Radix * s;
        butterflyStreamed<Radix, Inverse, V>(
            [&](int j) { return loadAt<V, InterleavedIn>(inRe, inIm, j * quarter + g * s); },
            [&](int j, Cx<V> y) {
                if (j == 0) {
                    storeAt<V, InterleavedOut>(outRe, outIm, out, y);
                    return;
                }
                V const wr = Lanes<V>::broadcast(twRe[(j - 1) * groups + g]);
                V const wi = Lanes<V>::broadcast(twIm[(j - 1) * groups + g]);
                storeAt<V, InterleavedOut>(outRe, outIm, out + j * s, rotate<Inverse>(y, wr, wi));
            });
    }
}

// One Stockham pass: butterfly (g, k) reads legs j·stride·groups + g·stride + k
// and writes output j to (g·Radix + j)·stride + k, rotated by the group's
// factors from group 1 on. Lanes run along k.
template <class V, int Radix, bool Inverse, bool InterleavedIn, bool InterleavedOut>
void passQ(PassArgs const& args) {
    uint64_t const s = args.stride;
    if (s == 0) return;
    if constexpr (Lanes<V>::width > 1) {
        if (s == Lanes<V>::width) {
            passOneVectorPerGroup<V, Radix, Inverse, InterleavedIn, InterleavedOut>(args);
            return;
        }
    }
    // Local copies: the compiler cannot keep fields of the record in registers
    // across the stores otherwise.
    float const* const inRe = args.inRe;
    float const* const inIm = args.inIm;
    float* const outRe = args.outRe;
    float* const outIm = args.outIm;
    uint64_t const groups = args.groups;
    uint64_t const quarter = s * groups; // distance between legs
    constexpr uint64_t width = Lanes<V>::width;
    for (uint64_t k = 0; k < s; k += width) {
        butterflyStreamed<Radix, Inverse, V>(
            [&](int j) { return loadAt<V, InterleavedIn>(inRe, inIm, j * quarter + k); },
            [&](int j, Cx<V> y) { storeAt<V, InterleavedOut>(outRe, outIm, j * s + k, y); });
    }
    for (uint64_t g = 1; g < groups; ++g) {
        V wr[Radix], wi[Radix];
#pragma GCC unroll 8
        for (int j = 1; j < Radix; ++j) {
            wr[j] = Lanes<V>::broadcast(args.twRe[(j - 1) * groups + g]);
            wi[j] = Lanes<V>::broadcast(args.twIm[(j - 1) * groups + g]);
        }
        float const* const groupRe = InterleavedIn ? inRe + 2 * g * s : inRe + g * s;
        float const* const groupIm = InterleavedIn ? inIm : inIm + g * s;
        uint64_t const out = g * Radix * s;
        for (uint64_t k = 0; k < s; k += width) {
            butterflyStreamed<Radix, Inverse, V>(
                [&](int j) { return loadAt<V, InterleavedIn>(groupRe, groupIm, j * quarter + k); },
                [&](int j, Cx<V> y) {
                    if (j == 0) storeAt<V, InterleavedOut>(outRe, outIm, out + k, y);
                    else storeAt<V, InterleavedOut>(outRe, outIm, out + j * s + k, rotate<Inverse>(y, wr[j], wi[j]));
                });
        }
    }
}

// Writes one output part of the first pass: group g + l owns the Radix values
// from Radix·(g + l). For vector lanes the values are transposed on the way out.
template <int Radix>
ZR_FFT_INLINE void storeGroups(float* out, uint64_t g, float const* y) {
    for (int j = 0; j < Radix; ++j) out[Radix * g + j] = y[j];
}

template <int Radix, class V>
ZR_FFT_INLINE void storeGroups(float* out, uint64_t g, V const* y) {
    if constexpr (Lanes<V>::width == 8) {
        if constexpr (Radix == 4) V::storeQuads(out + 4 * g, y[0], y[1], y[2], y[3]);
        else V::storeOctets(out + 8 * g, y[0], y[1], y[2], y[3], y[4], y[5], y[6], y[7]);
    } else if constexpr (Radix == 4) {
        V4::storeQuads(out + 4 * g, y[0], y[1], y[2], y[3]);
    } else {
        V4 lo[4] = {y[0], y[1], y[2], y[3]}, hi[4] = {y[4], y[5], y[6], y[7]};
        V4::transpose4(lo[0], lo[1], lo[2], lo[3]);
        V4::transpose4(hi[0], hi[1], hi[2], hi[3]);
        for (int l = 0; l < 4; ++l) {
            V4::store(out + 8 * (g + l), lo[l]);
            V4::store(out + 8 * (g + l) + 4, hi[l]);
        }
    }
}

// The first pass (stride 1) across groups: lane l handles group g + l with its
// own factors, group 0 included.
template <int Radix, class V, bool Inverse, bool InterleavedIn>
ZR_FFT_INLINE void firstPassGroups(PassArgs const& args, uint64_t g) {
    uint64_t const groups = args.groups;
    if constexpr (Lanes<V>::width == 8 && Radix == 8) {
        // Eight lanes of sixteen outputs and the transpose's temporaries do
        // not fit in the sixteen registers: the outputs go to a tile as they
        // are known and come back row by row for the transpose, which leaves
        // the butterfly the registers it needs.
        alignas(32) float tile[2][Radix * 8];
        butterflyStreamed<Radix, Inverse, V>(
            [&](int m) { return loadAt<V, InterleavedIn>(args.inRe, args.inIm, m * groups + g); },
            [&](int j, Cx<V> y) {
                if (j != 0) {
                    V const wr = Lanes<V>::load(args.twRe + (j - 1) * groups + g);
                    V const wi = Lanes<V>::load(args.twIm + (j - 1) * groups + g);
                    y = rotate<Inverse>(y, wr, wi);
                }
                Lanes<V>::store(tile[0] + 8 * j, y.re);
                Lanes<V>::store(tile[1] + 8 * j, y.im);
            });
        float* const outs[2] = {args.outRe, args.outIm};
        for (int part = 0; part < 2; ++part) {
            V rows[Radix];
#pragma GCC unroll 8
            for (int j = 0; j < Radix; ++j) rows[j] = Lanes<V>::load(tile[part] + 8 * j);
            storeGroups<Radix>(outs[part], g, rows);
        }
        return;
    }
    V re[Radix], im[Radix];
    butterflyStreamed<Radix, Inverse, V>(
        [&](int m) { return loadAt<V, InterleavedIn>(args.inRe, args.inIm, m * groups + g); },
        [&](int j, Cx<V> y) {
            if (j != 0) {
                V const wr = Lanes<V>::load(args.twRe + (j - 1) * groups + g);
                V const wi = Lanes<V>::load(args.twIm + (j - 1) * groups + g);
                y = rotate<Inverse>(y, wr, wi);
            }
            re[j] = y.re;
            im[j] = y.im;
        });
    storeGroups<Radix>(args.outRe, g, re);
    storeGroups<Radix>(args.outIm, g, im);
}

// Each group gives the same bits whichever lane width computes it, so the
// split into blocks is free: single groups, then at most one block of four
// where eight lanes run the rest.
template <int Radix, class V, bool Inverse, bool InterleavedIn>
ZR_FFT_INLINE void passFirst(PassArgs const& args) {
    uint64_t const groups = args.groups;
    uint64_t const quads = groups & ~uint64_t(3);
    for (uint64_t g = quads; g < groups; ++g) firstPassGroups<Radix, float, Inverse, InterleavedIn>(args, g);
    uint64_t const octets = Lanes<V>::width == 8 ? groups & ~uint64_t(7) : 0;
    for (uint64_t g = octets; g < quads; g += 4) firstPassGroups<Radix, V4, Inverse, InterleavedIn>(args, g);
    if constexpr (Lanes<V>::width == 8)
        for (uint64_t g = 0; g < octets; g += 8) firstPassGroups<Radix, V, Inverse, InterleavedIn>(args, g);
}

template <class V, bool Inverse, bool InterleavedIn>
void passFirst8(PassArgs const& args) {
    passFirst<8, V, Inverse, InterleavedIn>(args);
}

template <class V, bool Inverse, bool InterleavedIn>
void passFirst4(PassArgs const& args) {
    passFirst<4, V, Inverse, InterleavedIn>(args);
}

// One pair (or four pairs) k of the real split: bins k and h − k of the packed
// spectrum from Z[k] and Z[h − k]. The partners of four lanes are the four
// floats ending at h − k, taken in reverse.
template <class V>
ZR_FFT_INLINE void splitPairs(RealArgs const& args, uint64_t k) {
    using L = Lanes<V>;
    uint64_t const m = args.bins - k - (L::width - 1);
    V const half = L::broadcast(kHalf);
    V const zrk = L::load(args.inRe + k), zik = L::load(args.inIm + k);
    V const zrm = L::loadReversed(args.inRe + m), zim = L::loadReversed(args.inIm + m);
    V const wr = L::load(args.twRe + k), wi = L::load(args.twIm + k);
    V const er = (zrk + zrm) * half, ei = (zik - zim) * half;
    V const ar = (zrk - zrm) * half, ai = (zik + zim) * half;
    V const p = mulSub(wr * ar, wi, ai), q = mulAdd(wi * ar, wr, ai);
    L::store(args.outRe + k, er + q);
    L::store(args.outIm + k, ei - p);
    L::storeReversed(args.outRe + m, er - q);
    L::storeReversed(args.outIm + m, -(ei + p));
}

template <class V>
ZR_FFT_INLINE void mergePairs(RealArgs const& args, uint64_t k) {
    using L = Lanes<V>;
    uint64_t const m = args.bins - k - (L::width - 1);
    V const s = L::broadcast(args.scale);
    V const xrk = L::load(args.inRe + k), xik = L::load(args.inIm + k);
    V const xrm = L::loadReversed(args.inRe + m), xim = L::loadReversed(args.inIm + m);
    V const wr = L::load(args.twRe + k), wi = L::load(args.twIm + k);
    V const sr = s * (xrk + xrm), di = s * (xik - xim);
    V const dr = s * (xrk - xrm), si = s * (xik + xim);
    V const u = mulAdd(wr * dr, wi, si), v = mulSub(wr * si, wi, dr);
    L::store(args.outRe + k, sr - v);
    L::store(args.outIm + k, di + u);
    L::storeReversed(args.outRe + m, sr + v);
    L::storeReversed(args.outIm + m, -(di - u));
}

// Pairs 1 … ⌈h/2⌉ − 1: the odd few one at a time, the rest four per step, or
// eight per step after at most one step of four.
template <void (*Single)(RealArgs const&, uint64_t), void (*Quad)(RealArgs const&, uint64_t),
          void (*Wide)(RealArgs const&, uint64_t), uint64_t WideWidth>
ZR_FFT_INLINE void forEachPair(RealArgs const& args) {
    uint64_t const pairs = (args.bins + 1) / 2 - 1;
    uint64_t k = 1;
    for (; k <= pairs % 4; ++k) Single(args, k);
    if constexpr (WideWidth == 8) {
        if ((pairs / 4) % 2 != 0) {
            Quad(args, k);
            k += 4;
        }
        for (; k <= pairs; k += 8) Wide(args, k);
    } else {
        for (; k <= pairs; k += 4) Quad(args, k);
    }
}

template <class V>
void realForwardSplit(RealArgs const& args) {
    uint64_t const h = args.bins;
    float const zr0 = args.inRe[0], zi0 = args.inIm[0];
    args.outRe[0] = zr0 + zi0;
    args.outIm[0] = zr0 - zi0;
    if (h < 2) return;
    forEachPair<splitPairs<float>, splitPairs<V4>, splitPairs<V>, Lanes<V>::width>(args);
    if (h % 2 == 0) {
        args.outRe[h / 2] = args.inRe[h / 2];
        args.outIm[h / 2] = -args.inIm[h / 2];
    }
}

template <class V>
void realInverseMerge(RealArgs const& args) {
    uint64_t const h = args.bins;
    float const s = args.scale;
    float const xr0 = args.inRe[0], xi0 = args.inIm[0];
    args.outRe[0] = s * (xr0 + xi0);
    args.outIm[0] = s * (xr0 - xi0);
    if (h < 2) return;
    forEachPair<mergePairs<float>, mergePairs<V4>, mergePairs<V>, Lanes<V>::width>(args);
    if (h % 2 == 0) {
        args.outRe[h / 2] = (s + s) * args.inRe[h / 2];
        args.outIm[h / 2] = (s * -2.0f) * args.inIm[h / 2];
    }
}

template <bool Accumulate, class V>
ZR_FFT_INLINE void spectrumProductStep(float const* aRe, float const* aIm, float const* bRe, float const* bIm,
                                       float* outRe, float* outIm, uint64_t i) {
    using L = Lanes<V>;
    V const ar = L::load(aRe + i), ai = L::load(aIm + i), br = L::load(bRe + i), bi = L::load(bIm + i);
    V tr = mulSub(ar * br, ai, bi), ti = mulAdd(ar * bi, br, ai);
    if constexpr (Accumulate) {
        tr = tr + L::load(outRe + i);
        ti = ti + L::load(outIm + i);
    }
    L::store(outRe + i, tr);
    L::store(outIm + i, ti);
}

// out (+)= a·b over packed spectra; bin 0 holds two real values (DC and
// Nyquist) and is redone at the end from the values read first.
template <bool Accumulate>
void spectrumProduct(float const* aRe, float const* aIm, float const* bRe, float const* bIm, float* outRe,
                     float* outIm, uint64_t n) {
    if (n == 0) return;
    float const dcA = aRe[0], nyA = aIm[0], dcB = bRe[0], nyB = bIm[0];
    float const dcOut = Accumulate ? outRe[0] : 0.0f, nyOut = Accumulate ? outIm[0] : 0.0f;
    uint64_t i = 0;
    // The vector steps and the single-value tail round differently; the tail
    // is the last n mod 4 values on every back end, whatever its width.
    if constexpr (kEightLanes)
        for (; i + 8 <= n; i += 8) spectrumProductStep<Accumulate, VWide>(aRe, aIm, bRe, bIm, outRe, outIm, i);
    for (; i + 4 <= n; i += 4) spectrumProductStep<Accumulate, V4>(aRe, aIm, bRe, bIm, outRe, outIm, i);
    for (; i < n; ++i) {
        float tr = mulAdd(-(aIm[i] * bIm[i]), aRe[i], bRe[i]);
        float ti = mulAdd(bRe[i] * aIm[i], aRe[i], bIm[i]);
        if constexpr (Accumulate) {
            tr = tr + outRe[i];
            ti = ti + outIm[i];
        }
        outRe[i] = tr;
        outIm[i] = ti;
    }
    outRe[0] = mulAdd(dcOut, dcA, dcB);
    outIm[0] = mulAdd(nyOut, nyA, nyB);
}

template <class V, int Radix>
PassFn passForSlot(unsigned slot) {
    switch (slot) {
    case 0: return &passQ<V, Radix, false, false, false>;
    case 1: return &passQ<V, Radix, false, false, true>;
    case 2: return &passQ<V, Radix, false, true, false>;
    case 3: return &passQ<V, Radix, false, true, true>;
    case 4: return &passQ<V, Radix, true, false, false>;
    case 5: return &passQ<V, Radix, true, false, true>;
    case 6: return &passQ<V, Radix, true, true, false>;
    default: return &passQ<V, Radix, true, true, true>;
    }
}

template <class V>
PassFn passForRadix(int32_t radix, unsigned slot) {
    switch (radix) {
    case 2: return passForSlot<V, 2>(slot);
    case 3: return passForSlot<V, 3>(slot);
    case 4: return passForSlot<V, 4>(slot);
    case 5: return passForSlot<V, 5>(slot);
    case 8: return passForSlot<V, 8>(slot);
    default: return nullptr;
    }
}

inline PassFn firstPassKernel(int32_t radix, bool inverse, bool interleavedIn) {
    unsigned const slot = (inverse ? 2u : 0u) + (interleavedIn ? 1u : 0u);
    if (radix == 8) {
        PassFn const kernels[4] = {&passFirst8<VWide, false, false>, &passFirst8<VWide, false, true>,
                                   &passFirst8<VWide, true, false>, &passFirst8<VWide, true, true>};
        return kernels[slot];
    }
    PassFn const kernels[4] = {&passFirst4<VWide, false, false>, &passFirst4<VWide, false, true>,
                               &passFirst4<VWide, true, false>, &passFirst4<VWide, true, true>};
    return kernels[slot];
}

PassFn selectPass(int32_t radix, uint64_t stride, bool first, bool inverse, bool interleavedIn, bool interleavedOut) {
    if (first) return firstPassKernel(radix, inverse, interleavedIn);
    unsigned const slot = (inverse ? 4u : 0u) + (interleavedIn ? 2u : 0u) + (interleavedOut ? 1u : 0u);
    if (stride % 4 != 0) return passForRadix<float>(radix, slot);
    if (kEightLanes && stride % 8 == 0 && stride != 0) return passForRadix<VWide>(radix, slot);
    return passForRadix<V4>(radix, slot);
}

RealFn selectRealSplit() { return &realForwardSplit<VWide>; }
RealFn selectRealMerge() { return &realInverseMerge<VWide>; }

IsaTable const& isa() {
    static IsaTable const table{&selectPass,
                                &selectRealSplit,
                                &selectRealMerge,
                                &spectrumProduct<true>,
                                &spectrumProduct<false>,
                                int32_t(Lanes<VWide>::width),
                                kIsaName};
    return table;
}
