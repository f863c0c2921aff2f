/*
 * Describes a property's editor metadata, namely clamps, slider range, empty value, decimals,
 * hints and published state, and the builder that edits it. Each plain value has a flag telling
 * whether it is set, and some also have a callback that is asked first. Numbers sit in an untagged
 * union, so the record's isInt decides how every one of them is read. The builder writes through
 * setNumber, which keeps the stored member and isInt in step for Int and Float properties.
 */
#pragma once

#include "qk/container/function.h"
#include "zr/resource/property/property_kind.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zr {

// Declarations are enough here, as both classes are used only through pointers and references.
class PropertyBase;
class PropertyContext;

// A clamp or empty value: an int for Int properties, a double otherwise.
struct MetadataValue {
    // Nothing in the value tells which member is in use; the owning record's isInt does, so a
    // value means little apart from its record.
    union {
        int32_t i;
        double d;
    };
    MetadataValue() : d(0) {}
    static MetadataValue ofInt(int32_t v) {
        MetadataValue m;
        m.i = v;
        return m;
    }
    static MetadataValue ofDouble(double v) {
        MetadataValue m;
        m.d = v;
        return m;
    }
};

using MetadataRange = std::pair<double, double>;

// What editors need of a property beyond its value. Typed properties supply
// defaults; a class may override them for itself through the store below.
class PropertyMetadata {
public:
    template <class T> std::optional<T> getClampMin(const PropertyContext& ctx) const {
        return pick<T>(clampMinCallback, ctx, clampMin, hasClampMin);
    }
    template <class T> std::optional<T> getClampMax(const PropertyContext& ctx) const {
        return pick<T>(clampMaxCallback, ctx, clampMax, hasClampMax);
    }
    template <class T> std::optional<std::pair<T, T>> getSliderRange(const PropertyContext& ctx) const {
        std::optional<MetadataRange> range;
        // The callback replaces a stored range completely, even when it returns the same bounds
        // for every context.
        if (sliderRangeCallback) range = sliderRangeCallback(ctx);
        else if (hasSliderRange) range = sliderRange;
        if (!range) return std::nullopt;
        // Converting to int drops the fraction: a range of 0.5 to 9.9 is returned as 0 to 9.
        return std::pair<T, T>(T(range->first), T(range->second));
    }
    template <class T> std::optional<T> getEmptyValue() const {
        // The empty value has no callback, so this getter needs no context.
        if (!hasEmptyValue) return std::nullopt;
        return read<T>(emptyValue);
    }
    bool hasOverrides() const;
    void mergeFrom(const PropertyMetadata& other);

    // Which member of a MetadataValue holds the number; set from the kind.
    bool isInt = false;

    // A separate flag is needed because every number, zero included, is a valid clamp.
    MetadataValue clampMin;
    bool hasClampMin = false;
    MetadataValue clampMax;
    bool hasClampMax = false;
    MetadataRange sliderRange{0, 0};
    bool hasSliderRange = false;
    MetadataValue emptyValue;
    bool hasEmptyValue = false;
    uint8_t numDecimalDigits = 0;
    bool hasNumDecimalDigits = false;
    bool published = false;
    bool hasPublished = false;
    // Bits of PropertyHint, kept in two masks so that a record can state changes to a property's
    // hints without knowing the hints themselves.
    uint32_t hintsAdded = 0;
    uint32_t hintsRemoved = 0;
    qk::Function<bool(const PropertyContext&)> publishedCallback;
    qk::Function<MetadataValue(const PropertyContext&)> clampMinCallback;
    qk::Function<MetadataValue(const PropertyContext&)> clampMaxCallback;
    qk::Function<MetadataRange(const PropertyContext&)> sliderRangeCallback;

private:
    // Picks the member by isInt first and converts afterwards: a stored double 2.75 read as int
    // gives 2, a stored int 7 read as double gives 7.0.
    template <class T> T read(const MetadataValue& value) const {
        if constexpr (std::is_same_v<T, int>) return isInt ? value.i : int(value.d);
        else return isInt ? double(value.i) : value.d;
    }
    template <class T>
    std::optional<T> pick(const qk::Function<MetadataValue(const PropertyContext&)>& callback,
                          const PropertyContext& ctx, const MetadataValue& stored, bool has) const {
        // The callback's result is read like a stored value, so it must fill the member that isInt
        // names.
        if (callback) return read<T>(callback(ctx));
        if (has) return read<T>(stored);
        return std::nullopt;
    }
};

// Edits one metadata record, either directly or in the store by index.
// Setters do nothing when there is no record.
class MetadataOverrideBuilder {
public:
    // Keeps only the address, so the record must outlive the builder and must not move while it is
    // in use.
    MetadataOverrideBuilder(PropertyMetadata& record, PropertyKind kind) : direct(&record), kind(kind) {}
    // Keeps the index rather than a pointer, so the builder goes on working when later allocations
    // move the records.
    MetadataOverrideBuilder(uint32_t index, PropertyKind kind) : storeIndex(index), kind(kind) {}

    MetadataOverrideBuilder& setClampMin(double v) { return setNumber(&PropertyMetadata::clampMin, &PropertyMetadata::hasClampMin, v); }
    MetadataOverrideBuilder& setClampMax(double v) { return setNumber(&PropertyMetadata::clampMax, &PropertyMetadata::hasClampMax, v); }
    MetadataOverrideBuilder& setEmptyValue(double v) { return setNumber(&PropertyMetadata::emptyValue, &PropertyMetadata::hasEmptyValue, v); }
    MetadataOverrideBuilder& setClampMin(int v) { return setNumber(&PropertyMetadata::clampMin, &PropertyMetadata::hasClampMin, v); }
    MetadataOverrideBuilder& setClampMax(int v) { return setNumber(&PropertyMetadata::clampMax, &PropertyMetadata::hasClampMax, v); }
    MetadataOverrideBuilder& setEmptyValue(int v) { return setNumber(&PropertyMetadata::emptyValue, &PropertyMetadata::hasEmptyValue, v); }
    MetadataOverrideBuilder& setSliderRange(double min, double max);
    // Lets int arguments through without a cast; the range is stored as doubles whatever the kind.
    MetadataOverrideBuilder& setSliderRange(int min, int max) { return setSliderRange(double(min), double(max)); }
    MetadataOverrideBuilder& setNumDecimalDigits(int digits);
    MetadataOverrideBuilder& addHint(PropertyHint hint);
    MetadataOverrideBuilder& removeHint(PropertyHint hint);
    MetadataOverrideBuilder& setPublished(bool published);
    MetadataOverrideBuilder& setPublishedCallback(qk::Function<bool(const PropertyContext&)> callback);
    MetadataOverrideBuilder& setClampMinCallback(qk::Function<MetadataValue(const PropertyContext&)> callback);
    MetadataOverrideBuilder& setClampMaxCallback(qk::Function<MetadataValue(const PropertyContext&)> callback);
    MetadataOverrideBuilder& setSliderRangeCallback(qk::Function<MetadataRange(const PropertyContext&)> callback);

    // Null when the builder has no direct record and the index is not in the store. For a stored
    // record, do not hold the pointer across allocateMetadataOverride.
    PropertyMetadata* record() const;

private:
    // Takes the value and its flag as member pointers so that all clamp and empty value setters
    // share one conversion. On an Int property 2.9 is stored as int 2; on a Float property int 3
    // is stored as 3.0.
    template <class T>
    MetadataOverrideBuilder& setNumber(MetadataValue PropertyMetadata::*field, bool PropertyMetadata::*flag, T v) {
        if (PropertyMetadata* r = record()) {
            // Int properties keep an int (doubles truncated), Float ones a double.
            bool asInt = std::is_same_v<T, int> ? kind != PropertyKind::Float : kind == PropertyKind::Int;
            r->*field = asInt ? MetadataValue::ofInt(int32_t(v)) : MetadataValue::ofDouble(double(v));
            r->*flag = true;
            // Readers choose the union member by this, so it is written together with the number.
            r->isInt = kind == PropertyKind::Int;
        }
        return *this;
    }

    PropertyMetadata* direct = nullptr;
    // This default matches no record; it stays in place when the builder edits a direct record.
    uint32_t storeIndex = 0xFFFFFFFFu;
    PropertyKind kind;
};

// Overrides of all classes in one growing array. Nothing is ever removed, so
// an index keeps naming its record; a pointer may move when the array grows.
uint32_t allocateMetadataOverride();
// Returns null for an index that was never allocated.
PropertyMetadata* getMetadataOverride(uint32_t index);
std::vector<PropertyMetadata>& getMetadataOverrides();
// The result is a copy, so editing it leaves the store unchanged. The property may be null, which
// gives a blank record unless the index names a stored one.
PropertyMetadata resolvePropertyMetadata(const PropertyBase* property, uint32_t index);

} // namespace zr
