#pragma once

#include "zr/styling/css/css_tokenizer.h"
#include "zr/styling/css/css_value.h"

#include <cmath>
#include <cstdint>

// Small pieces the grammar files share.

namespace zr::css {

// Counts one nesting level for as long as it lives.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

inline bool isNumberLike(const Token& t) {
    return t.kind == TokenType::Number || t.kind == TokenType::Dimension;
}

// Rounded half away from zero into the 16-bit pixel range of shadow records.
inline int16_t roundToInt16(float v) {
    const float r = std::round(v);
    if (!(r > -32768.0f)) return -32768; // NaN too
    return r > 32767.0f ? int16_t(32767) : int16_t(r);
}

// True when a value (as read, and after resolving references) waits for a
// variable that cannot be known while parsing.
inline bool waitsForVariable(const CSSValue& raw, const CSSValue& resolved) {
    return raw.isDeferred() || resolved.isDeferred() || (raw.kind == ValueKind::VarRef && !resolved.valid());
}

} // namespace zr::css
