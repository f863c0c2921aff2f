#pragma once

#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/property_mapped.h"
#include "zr/resource/property/property_value_traits.h"

#include <optional>

namespace zr {

// A value type whose members are sub-properties. Each such type specialises
// it with kIsComposite true and registerProperties(MultiPropertyBase&).
template <class T> struct RegisterTypeT {
    static constexpr bool kIsComposite = false;
};

// Hooks a registration may set to read or write the variant itself; true
// when they handled it.
using VariantReadHook = bool (*)(const PropertyContext& ctx, ZRValue& out);
using VariantWriteHook = bool (*)(const PropertyContext& ctx, const ZRValue& value);

namespace property_detail {

template <class V> constexpr bool kIsComposite = RegisterTypeT<V>::kIsComposite;

template <class V, bool = kIsComposite<V>> struct BaseOf {
    using Traits = PropertyValueTraits<V>;
    using type = std::conditional_t<
        Traits::kKind == PropertyKind::Flags, FlagsPropertyBase,
        std::conditional_t<Traits::kKind == PropertyKind::Enum, EnumPropertyBase,
                           PropertyMappedT<typename Traits::Mapped>>>;
};
template <class V> struct BaseOf<V, true> {
    using type = MultiPropertyBase;
};

// Clamps, slider range and decimals in the value's own type.
template <class V> struct RangeStore {
    std::optional<V> clampMin;
    std::optional<V> clampMax;
    std::optional<std::pair<V, V>> sliderRange;
    std::optional<uint8_t> numDecimalDigits;
};

} // namespace property_detail

// The typed layer of a property: text, variant, empty value and range of a
// value of type V. The accessor layer (PropertyDetailT) supplies the value.
template <class V, bool Composite = property_detail::kIsComposite<V>> class PropertyT;

template <class V> class PropertyT<V, false> : public property_detail::BaseOf<V>::type {
    using BaseClass = typename property_detail::BaseOf<V>::type;
    using Traits = PropertyValueTraits<V>;
    using M = typename Traits::Mapped;
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(PropertyT<ValueT>), BaseClass)

public:
    using ValueT = V;

    explicit PropertyT(const qk::ImmutableString& name, bool isChild = false, bool isArray = false,
                       bool third = false)
        : BaseClass(name, Traits::kKind, isChild, isArray, third) {
        if constexpr (Traits::kKind == PropertyKind::Enum || Traits::kKind == PropertyKind::Flags)
            this->enumInfo = &VirtualEnumInfoT<V>::instance();
    }

    using PropertyBase::getString;
    using PropertyBase::getVariant;
    virtual std::optional<V> getValueT(const PropertyContext& ctx, bool effective) const = 0;
    virtual void setValueT(const PropertyContext& ctx, const V& value) const = 0;

    void getString(const PropertyContext& ctx, qk::ImmutableString& out, bool effective) const override {
        std::optional<V> value = getValueT(ctx, effective);
        if (value) Traits::toText(*value, out);
        else out = qk::ImmutableString();
    }
    void getVariant(const PropertyContext& ctx, ZRValue& out, bool effective) const override {
        if (variantReadHook != nullptr && variantReadHook(ctx, out)) return;
        std::optional<V> value = getValueT(ctx, effective);
        if (value) Traits::toVariant(*value, out);
        else out.setNull();
    }
    bool setFromVariant(const PropertyContext& ctx, const ZRValue& variant) const override {
        if (variantWriteHook != nullptr && variantWriteHook(ctx, variant)) return true;
        V value{};
        VariantRead read = Traits::fromVariant(variant, value);
        if (read == VariantRead::Refused) return false;
        // A keyword the table does not know writes the current value again.
        if (read == VariantRead::Unmatched) value = getValueT(ctx, false).value_or(V{});
        setValueT(ctx, value);
        return true;
    }
    bool isValueEmpty(const PropertyContext& ctx) const override { return !getValueT(ctx, false); }

    std::optional<M> getValue(const PropertyContext& ctx, bool effective) const override {
        std::optional<V> value = getValueT(ctx, effective);
        return value ? std::optional<M>(M(*value)) : std::nullopt;
    }
    void setValue(const PropertyContext& ctx, const M& value) const override { setValueT(ctx, V(value)); }
    std::optional<M> getEmptyValue() const override {
        return emptyValue ? std::optional<M>(M(*emptyValue)) : std::nullopt;
    }
    ValueRangeInfo<M> getValueRangeInfo() const override {
        ValueRangeInfo<M> out;
        if (range.clampMin) out.clampMin = M(*range.clampMin);
        if (range.clampMax) out.clampMax = M(*range.clampMax);
        if (range.sliderRange) out.sliderRange = std::pair<M, M>(M(range.sliderRange->first), M(range.sliderRange->second));
        out.numDecimalDigits = range.numDecimalDigits;
        return out;
    }

    // A value equal to the empty value reads as absent.
    bool isEmptyValue(const V& value) const { return emptyValue && sameValue(*emptyValue, value); }

    std::optional<V> emptyValue;
    property_detail::RangeStore<V> range;
    VariantReadHook variantReadHook = nullptr;
    VariantWriteHook variantWriteHook = nullptr;
};

// Composites: written through their sub-properties, so their own text is
// empty and their variant only what the hooks make of it.
template <class T> class PropertyT<T, true> : public MultiPropertyBase {
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(PropertyT<ValueT>), MultiPropertyBase)

public:
    using ValueT = T;

    explicit PropertyT(const qk::ImmutableString& name, bool isChild = false, bool isArray = false,
                       bool third = false)
        : MultiPropertyBase(name, isChild, isArray, third) {}

    using PropertyBase::getString;
    using PropertyBase::getVariant;
    virtual std::optional<T> getValueT(const PropertyContext& ctx, bool effective) const = 0;
    virtual void setValueT(const PropertyContext& ctx, const T& value) const = 0;

    void getString(const PropertyContext&, qk::ImmutableString& out, bool) const override {
        out = qk::ImmutableString();
    }
    void getVariant(const PropertyContext& ctx, ZRValue& out, bool) const override {
        if (variantReadHook != nullptr && variantReadHook(ctx, out)) return;
        out.setNull();
    }
    bool setFromVariant(const PropertyContext& ctx, const ZRValue& variant) const override {
        return variantWriteHook != nullptr && variantWriteHook(ctx, variant);
    }
    bool isValueEmpty(const PropertyContext& ctx) const override { return !getValueT(ctx, false); }
    bool isEmptyValue(const T&) const { return false; }

    VariantReadHook variantReadHook = nullptr;
    VariantWriteHook variantWriteHook = nullptr;
};

} // namespace zr
