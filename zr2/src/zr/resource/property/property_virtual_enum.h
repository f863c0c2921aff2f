/*
 * Binds an enum-like value to a pair of plain function pointers instead of a field, with its
 * keywords taken from a table object handed in at construction. Clearing and the emptiness test
 * add no storage of their own: the first goes through setValue, the second through getValue. One
 * instance with its own table, functions and empty value therefore describes one property, with no
 * subclass needed.
 */
#pragma once

#include "zr/resource/property/enum_info.h"
#include "zr/resource/property/property_mapped.h"

namespace zr {

class ZRWidget;

// An enum property over a table chosen while the program runs, for lists of
// names that no enum type declares (a synth's parameters, say). Reads and
// writes go through the two functions, and only on widget targets.
class PropertyVirtualEnum : public EnumPropertyBase {
    ZR_TYPED_OBJECT(PropertyVirtualEnum, EnumPropertyBase)

public:
    using Setter = void (*)(ZRWidget*, long long);
    using Getter = long long (*)(const ZRWidget*);

    PropertyVirtualEnum(const qk::ImmutableString& name, const VirtualEnumInfoI& info, Setter setter, Getter getter,
                        long long emptyValue);

    using PropertyBase::getString;
    using PropertyBase::getVariant;
    std::optional<long long> getValue(const PropertyContext& ctx, bool effective) const override;
    void setValue(const PropertyContext& ctx, const long long& value) const override;
    std::optional<long long> getEmptyValue() const override { return emptyValue; }
    ValueRangeInfo<long long> getValueRangeInfo() const override { return {}; }

    void getString(const PropertyContext& ctx, qk::ImmutableString& out, bool effective) const override;
    void getVariant(const PropertyContext& ctx, ZRValue& out, bool effective) const override;
    bool setFromVariant(const PropertyContext& ctx, const ZRValue& value) const override;
    // Clearing is an ordinary write: with an emptyValue of -1, setValue receives -1 like any other
    // number.
    void clearValue(const PropertyContext& ctx) const override { setValue(ctx, emptyValue); }
    // Empty means that getValue returns nullopt, not that the number equals emptyValue. A getter
    // result of 0 is a value here unless getValue itself holds it back.
    bool isValueEmpty(const PropertyContext& ctx) const override { return !getValue(ctx, false); }
    int arraySize(const PropertyContext&) const override { return 1; }
    bool addArrayItem(const PropertyContext&) const override { return false; }
    bool getValueToBuffer(const PropertyContext& ctx, void* buffer, bool effective, bool inPlace) const override;
    void setValueFromBuffer(const PropertyContext& ctx, const void* buffer) const override;
    bool treeWalkStart(const PropertyContext& ctx, const PropertyContext* chain, int count, TreeWalkOp op,
                       void* data) const override;
    bool treeWalkAccess(void*, const PropertyContext*, int, TreeWalkOp, void*) const override { return false; }
    void* getImmediateTarget(void*, int) const override { return nullptr; }

    // Held by reference, so the table must outlive the property.
    const VirtualEnumInfoI& info;
    Setter setter;
    Getter getter;
    long long emptyValue;
};

} // namespace zr
