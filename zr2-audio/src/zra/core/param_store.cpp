/*
 * Holds the live parameter values and converts them between plain units, the normalized 0..1 range
 * and text. init must come first: it records the descriptor that the conversions read and builds
 * the sorted id table that indexOfId searches. Setting a plain value clamps and snaps it, derives
 * the normalized form from the result and stores both in one atomic word. Text parsing reuses the
 * formatter to recognise named steps, then falls back to toggle words and numbers.
 */
#include "zra/core/param_store.h"
#include "qk/string/format.h"
#include "qk/string/number_text.h"

#include "qk/string/cstring.h"
#include "zra/core/plugin_descriptor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zra {

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the audio thread reads parameter values");

// Can be called again, since it first frees the old arrays; no other thread may be using the store
// meanwhile. The descriptor is kept by pointer and must outlive the store. It is assigned before
// the loop because toNormalized reads the definitions through it.
bool ParamStore::init(const PluginDescriptor& d) {
    shutdown();
    descriptor = &d;
    const unsigned n = d.numParams;
    values = new std::atomic<uint64_t>[n > 0 ? n : 1];
    idIndex = new IdEntry[n > 0 ? n : 1];
    for (unsigned i = 0; i < n; ++i) {
        const float v = d.params[i].defaultValue;
        setValue(i, v, toNormalized(i, v));
        idIndex[i] = {d.params[i].id, i};
    }
    // indexOfId does a binary search, so the table must be ordered by id.
    std::stable_sort(idIndex, idIndex + n, [](const IdEntry& a, const IdEntry& b) { return a.id < b.id; });
    return true;
}

// Safe to repeat: the pointers are nulled and delete[] accepts null, so the destructor may follow
// an explicit call.
void ParamStore::shutdown() {
    delete[] values;
    delete[] idIndex;
    values = nullptr;
    idIndex = nullptr;
    descriptor = nullptr;
}

unsigned ParamStore::count() const {
    return descriptor ? descriptor->numParams : 0;
}

const ParamDef& ParamStore::def(unsigned index) const {
    return descriptor->params[index];
}

ParamStore::Value ParamStore::value(unsigned index) const {
    // A single load yields both halves from the same write. Relaxed order promises nothing about
    // other parameters or other memory.
    const uint64_t word = values[index].load(std::memory_order_relaxed);
    const uint32_t plainBits = uint32_t(word), normalizedBits = uint32_t(word >> 32);
    Value v;
    std::memcpy(&v.plain, &plainBits, 4);
    std::memcpy(&v.normalized, &normalizedBits, 4);
    return v;
}

void ParamStore::setValue(unsigned index, float plainValue, float normalizedValue) {
    uint32_t plainBits, normalizedBits;
    std::memcpy(&plainBits, &plainValue, 4);
    std::memcpy(&normalizedBits, &normalizedValue, 4);
    values[index].store(uint64_t(normalizedBits) << 32 | plainBits, std::memory_order_relaxed);
}

void ParamStore::setPlain(unsigned index, float plainValue) {
    // The normalized form comes from the clamped value, so the pair agrees. With range 0..10 and 5
    // steps, 3.2 snaps to 4 and is stored with 0.4.
    const float v = clamp(index, plainValue);
    setValue(index, v, toNormalized(index, v));
}

namespace {

// NaN fails both comparisons and comes back unchanged, so callers have to test for it themselves.
float clampTo(float x, float lo, float hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

float clamp01(float x) {
    return clampTo(x, 0.0f, 1.0f);
}

float signOf(float x) {
    return x < 0.0f ? -1.0f : x > 0.0f ? 1.0f : 0.0f;
}

// An exponent left at 0 acts as 1, which makes the power scale linear and avoids dividing by zero
// in toNormalized.
float powerExponent(const ParamDef& p) {
    return p.exponent > 0.0f ? p.exponent : 1.0f;
}

// The curved scale kinds use their own formulas only when their ranges make
// sense; otherwise they fall back to the linear ones.
bool ownFormulaHolds(const ParamDef& p) {
    const float lo = p.minValue, hi = p.maxValue, e = p.exponent;
    switch (p.scale) {
    case ParamDef::kLog:
        return lo > 0.0f && hi > 0.0f;
    case ParamDef::kLogLinear:
        // The range must straddle 1, because this curve is logarithmic up to 1 and linear above
        // it.
        return lo > 0.0f && lo < 1.0f && hi > 1.0f;
    case ParamDef::kLogOffset:
    case ParamDef::kSymmetricPower:
        return e > 0.0f && lo < hi;
    default:
        return false;
    }
}

// Call only when ownFormulaHolds is true: the logarithms and divisions rely on its range checks,
// and the default case stands for the symmetric power scale alone. For kLog over 20..20000, 200
// gives log(10) / log(1000), about 0.333.
float curvedToNormalized(const ParamDef& p, float x) {
    const double lo = p.minValue, hi = p.maxValue, e = p.exponent;
    x = clampTo(x, p.minValue, p.maxValue);
    switch (p.scale) {
    case ParamDef::kLog:
        return lo == hi ? 0.0f : float(std::log(x / lo) / std::log(hi / lo));
    case ParamDef::kLogLinear: {
        // With lo 0.25 and hi 7, 0.5 gives (-1 + 2) / 8 = 0.125 and 3 gives 4 / 8 = 0.5.
        const double r = x <= 1.0f ? (std::log2(double(x)) - std::log2(lo)) / (hi + 1) : (x + 1.0) / (hi + 1);
        return clamp01(float(r));
    }
    case ParamDef::kLogOffset:
        return clamp01(float(std::log((x - lo) / e + 1) / std::log((hi - lo) / e + 1)));
    default: { // symmetric power
        const double mid = (lo + hi) / 2, half = (hi - lo) / 2;
        const float t = clampTo(float((x - mid) / half), -1.0f, 1.0f);
        // The root is taken of the magnitude and the sign put back, as pow of a negative base with
        // a fractional exponent is NaN. Over -12..12 with exponent 2, 3 gives t = 0.25, root 0.5
        // and result 0.75.
        return float((signOf(t) * std::pow(std::fabs(t), 1.0 / e) + 1) / 2);
    }
    }
}

// Inverse of curvedToNormalized under the same precondition; a change to one formula needs the
// matching change in the other.
float curvedToPlain(const ParamDef& p, float n) {
    const double lo = p.minValue, hi = p.maxValue, e = p.exponent;
    switch (p.scale) {
    case ParamDef::kLog:
        return float(lo * std::pow(hi / lo, double(n)));
    case ParamDef::kLogLinear: {
        const double f = std::exp2((hi + 1) * n + std::log2(lo));
        return float(f <= 1.0 ? f : (hi + 1) * n - 1);
    }
    case ParamDef::kLogOffset:
        return float(lo + e * (std::pow((hi - lo) / e + 1, double(n)) - 1));
    default: {
        const double f = 2.0 * n - 1, mid = (lo + hi) / 2, half = (hi - lo) / 2;
        return float(mid + half * signOf(float(f)) * std::pow(std::fabs(f), e));
    }
    }
}

} // namespace

float ParamStore::snapToSteps(const ParamDef& p, float value) const {
    if (p.steps == 0) return value;
    const float step = (p.maxValue - p.minValue) / p.steps;
    if (!(step > 0.0f)) return value;
    // Steps are counted from minValue, not from zero: with range 1..10 and 3 steps, 5 is 1.33
    // steps up and snaps to 4.
    return p.minValue + std::round((value - p.minValue) / step) * step;
}

float ParamStore::clamp(unsigned index, float x) const {
    const ParamDef& p = def(index);
    // NaN has to be caught first, as it would pass both range tests below.
    if (std::isnan(x)) return p.defaultValue;
    if (x < p.minValue) return p.minValue;
    if (x > p.maxValue) return p.maxValue;
    return snapToSteps(p, x);
}

float ParamStore::toNormalized(unsigned index, float x) const {
    const ParamDef& p = def(index);
    if (std::isnan(x)) x = p.defaultValue;
    if (ownFormulaHolds(p)) return curvedToNormalized(p, x);
    if (p.maxValue == p.minValue) return 0.0f;
    const float t = clamp01((x - p.minValue) / (p.maxValue - p.minValue));
    // These curves undo the ones in toPlain: on a squared 0..100 scale, 25 gives t = 0.25 and
    // returns 0.5, which toPlain squares back to 25.
    switch (p.scale) {
    case ParamDef::kSquared:
        return std::sqrt(t);
    case ParamDef::kSquareRoot:
        return t * t;
    case ParamDef::kPower:
        return std::pow(t, 1.0f / powerExponent(p));
    default:
        return t;
    }
}

float ParamStore::toPlain(unsigned index, float n) const {
    const ParamDef& p = def(index);
    if (std::isnan(n)) return p.defaultValue;
    n = clamp01(n);
    if (ownFormulaHolds(p)) {
        const float r = curvedToPlain(p, n);
        if (std::isnan(r)) return p.defaultValue;
        // Rounding in pow or exp2 can land just outside the range even for n within 0..1.
        if (r < p.minValue) return p.minValue;
        if (r > p.maxValue) return p.maxValue;
        return snapToSteps(p, r);
    }
    switch (p.scale) {
    case ParamDef::kSquared:
        n = n * n;
        break;
    case ParamDef::kSquareRoot:
        n = std::sqrt(n);
        break;
    case ParamDef::kPower:
        n = std::pow(n, powerExponent(p));
        break;
    default:
        break;
    }
    // With 4 steps, n = 0.85 falls in bin floor(4.25) = 4, but kRoundSteps gives floor(3.9) = 3.
    // At n = 1 the equal bins yield 5, which the clamp brings back to 4.
    if (p.steps > 0) {
        // Equal bins by default, so that n = 1 still lands on the top value.
        float k = (p.flags & ParamDef::kRoundSteps) ? std::floor(n * p.steps + 0.5f)
                                                    : std::floor(n * (p.steps + 1));
        k = clampTo(k, 0.0f, float(p.steps));
        return p.minValue + k * (p.maxValue - p.minValue) / p.steps;
    }
    const float r = p.minValue + n * (p.maxValue - p.minValue);
    if (std::isnan(r)) return p.defaultValue;
    return clampTo(r, p.minValue, p.maxValue);
}

namespace {

bool isToggle(const ParamDef& p) {
    return (p.flags & ParamDef::kToggle) || ((p.flags & ParamDef::kStepped) && p.steps == 1);
}

} // namespace

// A formatter that needs the store wins over the plain one, and both win over the toggle and unit
// texts. A toggle reads "On" from the midpoint of its range upwards.
int ParamStore::formatValue(unsigned index, float x, char* buffer, unsigned long size) const {
    const ParamDef& p = def(index);
    if (p.formatInStore) return p.formatInStore(*this, x, buffer, size);
    if (p.format) return p.format(x, buffer, size);
    if (isToggle(p))
        return std::snprintf(buffer, size, "%s", x >= (p.minValue + p.maxValue) * 0.5f ? "On" : "Off");
    if (p.unit && p.unit[0]) return qk::snPrintf(buffer, size, "%.2f %s", double(x), p.unit);
    return qk::snPrintf(buffer, size, "%.2f", double(x));
}

// Formats every step and compares the texts, so it follows whatever the formatter prints. An exact
// match wins at once; otherwise the first match ignoring case is used. Needs steps > 0, since it
// divides by that count.
bool ParamStore::parseChoice(unsigned index, const char* text, float& out) const {
    const ParamDef& p = def(index);
    bool haveLoose = false;
    float loose = 0.0f;
    for (unsigned s = 0; s <= p.steps; ++s) {
        const float v = p.minValue + (float(s) / p.steps) * (p.maxValue - p.minValue);
        char choice[64] = {};
        formatValue(index, v, choice, sizeof choice);
        if (std::strcmp(choice, text) == 0) {
            out = v;
            return true;
        }
        if (!haveLoose && qk::strEqualsIgnoreCase(choice, text)) {
            haveLoose = true;
            loose = v;
        }
    }
    if (haveLoose) out = loose;
    return haveLoose;
}

bool ParamStore::parseValue(unsigned index, const char* text, float& out) const {
    const ParamDef& p = def(index);
    // A custom parser decides alone: its result is not clamped here, and null text is passed on to
    // it.
    if (p.parse) return p.parse(text, out);
    if (text == nullptr) return false;
    const bool hasFormatter = p.format || p.formatInStore;
    // Text that names no step carries on below, so a number can still be entered for a stepped
    // parameter.
    if (hasFormatter && (p.flags & ParamDef::kStepped) && p.steps > 0 && parseChoice(index, text, out))
        return true;
    if (isToggle(p)) {
        if (qk::strEqualsIgnoreCase(text, "true") || qk::strEqualsIgnoreCase(text, "on")) {
            out = p.maxValue;
            return true;
        }
        if (qk::strEqualsIgnoreCase(text, "false") || qk::strEqualsIgnoreCase(text, "off")) {
            out = p.minValue;
            return true;
        }
    }
    char* end = nullptr;
    const float v = qk::textToFloat(text, &end);
    // Nothing was read as a number. Text after a number is not examined, so a unit may follow it.
    if (end == text) return false;
    out = std::isnan(v) ? p.defaultValue : clamp(index, v);
    return true;
}

// An empty or shut-down store starts with hi = -1, skips the loop and returns -1, as for an
// unknown id.
int ParamStore::indexOfId(unsigned id) const {
    int lo = 0, hi = int(count()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (idIndex[mid].id == id) return int(idIndex[mid].index);
        if (idIndex[mid].id < id) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

} // namespace zra
