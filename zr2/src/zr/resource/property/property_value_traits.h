#pragma once

#include "qk/math/color.h"
#include "qk/string/format.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/property/enum_info.h"
#include "zr/resource/property/property_kind.h"

#include <type_traits>

namespace zr {

// How one declared value type of a property becomes text and a variant, and
// which variants it accepts. Numbers travel as their mapped type: int for
// the integer types, double for the floating ones.
template <class V, class = void> struct PropertyValueTraits;

// What reading a variant gave.
enum class VariantRead { Refused, Read, Unmatched };

inline bool isNumberVariant(const ZRValue& value) {
    ZRValue::Type type = value.getType();
    return type == ZRValue::Double || type == ZRValue::Int || type == ZRValue::Uint64;
}

template <> struct PropertyValueTraits<bool> {
    using Mapped = bool;
    static constexpr PropertyKind kKind = PropertyKind::Bool;
    static constexpr bool kHasRange = false;
    static void toText(bool v, qk::ImmutableString& out) { out = qk::ImmutableString(v ? "true" : "false"); }
    static void toVariant(bool v, ZRValue& out) { out.setBool(v); }
    static VariantRead fromVariant(const ZRValue& value, bool& out) {
        if (value.isNull() || value.getType() == ZRValue::Color) return VariantRead::Refused;
        out = value.getBool();
        return VariantRead::Read;
    }
};

// Integers of any width: read as int and cut to the type.
template <class V>
struct PropertyValueTraits<V, std::enable_if_t<std::is_same_v<V, int> || std::is_same_v<V, short> ||
                                               std::is_same_v<V, unsigned char>>> {
    using Mapped = int;
    static constexpr PropertyKind kKind = PropertyKind::Int;
    static constexpr bool kHasRange = true;
    static void toText(V v, qk::ImmutableString& out) { qk::sPrintf(out, "%d", int(v)); }
    static void toVariant(V v, ZRValue& out) { out.setInt(int(v)); }
    static VariantRead fromVariant(const ZRValue& value, V& out) {
        if (!isNumberVariant(value)) return VariantRead::Refused;
        out = V(value.getInt());
        return VariantRead::Read;
    }
};

template <class V>
struct PropertyValueTraits<V, std::enable_if_t<std::is_same_v<V, float> || std::is_same_v<V, double>>> {
    using Mapped = double;
    static constexpr PropertyKind kKind = PropertyKind::Float;
    static constexpr bool kHasRange = true;
    static void toText(V v, qk::ImmutableString& out) { qk::sPrintf(out, "%.4g", double(v)); }
    static void toVariant(V v, ZRValue& out) { out.setDouble(double(v)); }
    static VariantRead fromVariant(const ZRValue& value, V& out) {
        if (!isNumberVariant(value)) return VariantRead::Refused;
        out = V(value.getDouble());
        return VariantRead::Read;
    }
};

// Ids: the hash of a name, shown as its signed decimal.
template <> struct PropertyValueTraits<ZRID> {
    using Mapped = ZRID;
    static constexpr PropertyKind kKind = PropertyKind::Id;
    static constexpr bool kHasRange = false;
    static void toText(ZRID v, qk::ImmutableString& out) { qk::sPrintf(out, "%d", int32_t(v)); }
    static void toVariant(ZRID v, ZRValue& out) { out.setId(v); }
    static VariantRead fromVariant(const ZRValue& value, ZRID& out) {
        switch (value.getType()) {
        case ZRValue::String: out = resourceId(value.stringValue().view()); break;
        case ZRValue::Int: out = ZRID(value.getInt()); break;
        case ZRValue::Id: out = ZRID(value.getUint64()); break;
        default: out = 0; break;
        }
        return VariantRead::Read;
    }
};

template <> struct PropertyValueTraits<qk::ImmutableString> {
    using Mapped = qk::ImmutableString;
    static constexpr PropertyKind kKind = PropertyKind::String;
    static constexpr bool kHasRange = false;
    static void toText(const qk::ImmutableString& v, qk::ImmutableString& out) { out = v; }
    static void toVariant(const qk::ImmutableString& v, ZRValue& out) { out.setString(v); }
    static VariantRead fromVariant(const ZRValue& value, qk::ImmutableString& out) {
        if (value.isNull()) return VariantRead::Refused;
        out = value.getAsString();
        return VariantRead::Read;
    }
};

template <> struct PropertyValueTraits<qk::Color> {
    using Mapped = qk::Color;
    static constexpr PropertyKind kKind = PropertyKind::Color;
    static constexpr bool kHasRange = false;
    static void toText(qk::Color v, qk::ImmutableString& out) { v.toString(out); }
    static void toVariant(qk::Color v, ZRValue& out) { out.setColor(v); }
    static VariantRead fromVariant(const ZRValue& value, qk::Color& out) {
        switch (value.getType()) {
        case ZRValue::String: return out.setFromString(value.stringValue().view()) ? VariantRead::Read
                                                                                  : VariantRead::Refused;
        case ZRValue::Int: out = qk::Color(uint32_t(value.getInt())); return VariantRead::Read;
        case ZRValue::Color: out = value.getColor(); return VariantRead::Read;
        default: return VariantRead::Refused;
        }
    }
};

// Enums and flag sets: keywords from the enum's table.
template <class E> struct PropertyValueTraits<E, std::enable_if_t<std::is_enum_v<E> && HasEnumInfo<E>>> {
    using Mapped = long long;
    static constexpr PropertyKind kKind = EnumInfoDef<E>::kIsFlags ? PropertyKind::Flags : PropertyKind::Enum;
    static constexpr bool kHasRange = false;
    static void toText(E v, qk::ImmutableString& out) { enumTableOf<E>().toString((long long)v, out, " "); }
    static void toVariant(E v, ZRValue& out) {
        qk::ImmutableString text;
        toText(v, text);
        out.setString(static_cast<qk::ImmutableString&&>(text));
    }
    static VariantRead fromVariant(const ZRValue& value, E& out) {
        if (value.getType() != ZRValue::String) return VariantRead::Refused;
        bool found = false;
        long long read = enumTableOf<E>().fromString(value.stringValue().view(), 0, found);
        if (!found) return VariantRead::Unmatched;
        out = E(read);
        return VariantRead::Read;
    }
};

template <class A, class B> bool sameValue(const A& a, const B& b) {
    if constexpr (std::is_same_v<A, qk::ImmutableString>) return a.view() == b.view();
    else return a == b;
}

} // namespace zr
