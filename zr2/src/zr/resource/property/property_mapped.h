#pragma once

#include "zr/resource/property/enum_info.h"
#include "zr/resource/property/property_base.h"

#include <optional>
#include <utility>

namespace zr {

// The numeric face a property advertises to editors: clamps, a slider range
// and decimals, all optional.
template <class M> struct ValueRangeInfo {
    std::optional<M> clampMin;
    std::optional<M> clampMax;
    std::optional<std::pair<M, M>> sliderRange;
    std::optional<uint8_t> numDecimalDigits;
};

// A single value seen through its mapped type M (bool, int, double, text, id,
// colour, or a 64-bit integer for enums), whatever the declared type.
template <class M> class PropertyMappedT : public PropertyBase {
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(PropertyMappedT<MappedT>), PropertyBase)

public:
    using MappedT = M;
    using PropertyBase::PropertyBase;

    virtual std::optional<M> getValue(const PropertyContext& ctx, bool effective) const = 0;
    virtual void setValue(const PropertyContext& ctx, const M& value) const = 0;
    virtual std::optional<M> getEmptyValue() const = 0;
    virtual ValueRangeInfo<M> getValueRangeInfo() const = 0;

protected:
    bool getMappedValue(const PropertyContext& ctx, void* out, bool effective) const override {
        std::optional<M> value = getValue(ctx, effective);
        if (!value) return false;
        *static_cast<M*>(out) = *value;
        return true;
    }
    bool setMappedValue(const PropertyContext& ctx, const void* in) const override {
        setValue(ctx, *static_cast<const M*>(in));
        return true;
    }
};

// Enum and flag-set properties: 64-bit values named by keywords.
class EnumPropertyBase : public PropertyMappedT<long long> {
    ZR_TYPED_OBJECT(EnumPropertyBase, PropertyMappedT<long long>)

public:
    using PropertyMappedT<long long>::PropertyMappedT;

    // The keywords and values the property takes, for editors and the
    // inspector; set by the typed layers, null when unknown.
    const VirtualEnumInfoI* getEnumInfo() const { return enumInfo; }

protected:
    const VirtualEnumInfoI* enumInfo = nullptr;
};

class FlagsPropertyBase : public EnumPropertyBase {
    ZR_TYPED_OBJECT(FlagsPropertyBase, EnumPropertyBase)

public:
    using EnumPropertyBase::EnumPropertyBase;

    // The value shares a bit with flag.
    bool getFlag(const PropertyContext& ctx, int64_t flag, bool effective) const {
        std::optional<long long> value = getValue(ctx, effective);
        return value && (*value & flag) != 0;
    }
    void setFlag(const PropertyContext& ctx, int64_t flag, bool on) const {
        long long value = getValue(ctx, false).value_or(0);
        setValue(ctx, on ? (value | flag) : (value & ~flag));
    }
};

} // namespace zr
