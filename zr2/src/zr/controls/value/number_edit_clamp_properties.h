#pragma once

#include "zr/controls/value/number_edit_clamp.h"
#include "zr/resource/property/property_detail.h"

namespace zr {

// The two bounds of a clamp, each optional, as sub-properties "min" and "max".
template <typename ValueT> struct RegisterTypeT<NumberEditClampT<ValueT>> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent) {
        using Owner = NumberEditClampT<ValueT>;
        static auto min = makeSubProperty<Owner>("min", &Owner::min, "NumberEditClampT<ValueT>");
        static auto max = makeSubProperty<Owner>("max", &Owner::max, "NumberEditClampT<ValueT>");
        attachSubProperty(parent, min);
        attachSubProperty(parent, max);
    }
};

} // namespace zr
