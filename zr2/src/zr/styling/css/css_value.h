#pragma once

#include "zr/resource/parser/resource_id.h"
#include "zr/styling/css/css_vocabulary.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zr::css {

// Id of a name as CSS stores it: the same hash as resource names, over the
// raw bytes as written (no case folding, escapes kept).
constexpr uint32_t cssId(std::string_view text) {
    return resourceId(text);
}

enum class ValueKind : uint8_t {
    Invalid = 0,
    Keyword,
    Integer,
    Number,
    Color,
    Name,
    Inherit,
    VarRef,
    Calc,
};

// One parsed component value in 64 bits: kind, unit, auxiliary, payload.
struct CSSValue {
    ValueKind kind = ValueKind::Invalid;
    uint8_t unit = kUnitNone;
    // VarRef: fallback handle (index + 1, 0 none). Invalid: kDeferredBit
    // marks a value that waits for a variable unknown while parsing.
    uint16_t aux = 0;
    uint32_t payload = 0;

    static constexpr uint16_t kDeferredBit = 2;
    // Number: already in pixels, no unit conversion wanted.
    static constexpr uint16_t kPixelsBit = 1;

    static constexpr CSSValue make(ValueKind kind, uint32_t payload, uint8_t unit = 0, uint16_t aux = 0) {
        CSSValue v;
        v.kind = kind;
        v.unit = unit;
        v.aux = aux;
        v.payload = payload;
        return v;
    }
    static constexpr CSSValue invalid() { return {}; }
    static constexpr CSSValue deferred() { return make(ValueKind::Invalid, 0, 0, kDeferredBit); }
    static constexpr CSSValue keyword(CSSKeyword k) { return make(ValueKind::Keyword, k); }
    static constexpr CSSValue integer(int32_t i, uint8_t unit = 0) {
        return make(ValueKind::Integer, static_cast<uint32_t>(i), unit);
    }
    static CSSValue number(float f, uint8_t unit = 0) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return make(ValueKind::Number, bits, unit);
    }
    static constexpr CSSValue color(uint32_t word) { return make(ValueKind::Color, word); }
    static constexpr CSSValue name(uint32_t id) { return make(ValueKind::Name, id); }
    static constexpr CSSValue inherit() { return make(ValueKind::Inherit, 0); }
    static constexpr CSSValue varRef(uint32_t id, uint16_t fallback) {
        return make(ValueKind::VarRef, id, 0, fallback);
    }

    bool valid() const { return kind != ValueKind::Invalid; }
    bool isDeferred() const { return kind == ValueKind::Invalid && (aux & kDeferredBit) != 0; }
    bool isKeyword(CSSKeyword k) const { return kind == ValueKind::Keyword && payload == k; }
    bool isNumeric() const { return kind == ValueKind::Integer || kind == ValueKind::Number; }
    int32_t asInt() const { return static_cast<int32_t>(payload); }
    float asFloat() const {
        float f;
        std::memcpy(&f, &payload, 4);
        return f;
    }
    // Integer or float payload as a float.
    float numeric() const { return kind == ValueKind::Integer ? float(asInt()) : asFloat(); }

    friend bool operator==(const CSSValue& a, const CSSValue& b) {
        return a.kind == b.kind && a.unit == b.unit && a.aux == b.aux && a.payload == b.payload;
    }
};
static_assert(sizeof(CSSValue) == 8);

} // namespace zr::css
