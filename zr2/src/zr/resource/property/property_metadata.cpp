/*
 * Stores, merges and edits the metadata records that classes use to override a property's
 * defaults. A class allocates a record, keeps its index and fills it through
 * MetadataOverrideBuilder, whose setters find the record again on every call.
 * resolvePropertyMetadata turns that index back into metadata and falls back to the typed
 * property's own range when the index names no record. All records live in one shared vector,
 * reached through getMetadataOverrides.
 */
#include "zr/resource/property/property_metadata.h"

#include "zr/resource/property/property_mapped.h"

namespace zr {

// A set isInt does not count, since it only tells how the numbers are stored.
bool PropertyMetadata::hasOverrides() const {
    return hasClampMin || hasClampMax || hasSliderRange || hasEmptyValue || hasNumDecimalDigits || hasPublished ||
           hintsAdded != 0 || hintsRemoved != 0 || publishedCallback || clampMinCallback || clampMaxCallback ||
           sliderRangeCallback;
}

// Whatever other has set wins and the rest stays: a record with clampMin 0 merged with one that
// has only clampMax 10 ends up with both.
void PropertyMetadata::mergeFrom(const PropertyMetadata& other) {
    // Both records describe one property, so its numbers are of one kind.
    if (other.hasClampMin || other.hasClampMax || other.hasEmptyValue) isInt = other.isInt;
    if (other.hasClampMin) {
        clampMin = other.clampMin;
        hasClampMin = true;
    }
    if (other.hasClampMax) {
        clampMax = other.clampMax;
        hasClampMax = true;
    }
    if (other.hasSliderRange) {
        sliderRange = other.sliderRange;
        hasSliderRange = true;
    }
    if (other.hasEmptyValue) {
        emptyValue = other.emptyValue;
        hasEmptyValue = true;
    }
    if (other.hasNumDecimalDigits) {
        numDecimalDigits = other.numDecimalDigits;
        hasNumDecimalDigits = true;
    }
    if (other.hasPublished) {
        published = other.published;
        hasPublished = true;
    }
    // An empty callback in other means "not set", so it must not replace one held here.
    if (other.publishedCallback) publishedCallback = other.publishedCallback;
    if (other.clampMinCallback) clampMinCallback = other.clampMinCallback;
    if (other.clampMaxCallback) clampMaxCallback = other.clampMaxCallback;
    if (other.sliderRangeCallback) sliderRangeCallback = other.sliderRangeCallback;
    // Hint masks accumulate, so a merge can add bits to either mask but never clear one.
    hintsAdded |= other.hintsAdded;
    hintsRemoved |= other.hintsRemoved;
}

std::vector<PropertyMetadata>& getMetadataOverrides() {
    // Built on first use, so static objects in other source files can allocate overrides during
    // their own initialization.
    static std::vector<PropertyMetadata> store;
    return store;
}

uint32_t allocateMetadataOverride() {
    getMetadataOverrides().emplace_back();
    // The first call returns 0, the next 1. New records start with nothing set.
    return uint32_t(getMetadataOverrides().size() - 1);
}

PropertyMetadata* getMetadataOverride(uint32_t index) {
    std::vector<PropertyMetadata>& store = getMetadataOverrides();
    // PropertyList::kNoOverride lies beyond any real size, so entries without an override get null
    // here.
    return index < store.size() ? &store[index] : nullptr;
}

namespace {

// The typed defaults of one numeric property.
template <class M, class Store> void fillFromRange(PropertyMetadata& out, const PropertyMappedT<M>& typed, Store store) {
    // The store argument picks the union member to write and has to agree with the record's isInt.
    // Only values the typed property supplies get their flag set.
    ValueRangeInfo<M> range = typed.getValueRangeInfo();
    if (range.clampMin) {
        out.clampMin = store(*range.clampMin);
        out.hasClampMin = true;
    }
    if (range.clampMax) {
        out.clampMax = store(*range.clampMax);
        out.hasClampMax = true;
    }
    if (range.sliderRange) {
        // Slider bounds are kept as doubles for both kinds, so an int range of 0 to 100 becomes
        // 0.0 to 100.0.
        out.sliderRange = MetadataRange(double(range.sliderRange->first), double(range.sliderRange->second));
        out.hasSliderRange = true;
    }
    if (range.numDecimalDigits) {
        out.numDecimalDigits = *range.numDecimalDigits;
        out.hasNumDecimalDigits = true;
    }
    if (std::optional<M> empty = typed.getEmptyValue()) {
        out.emptyValue = store(*empty);
        out.hasEmptyValue = true;
    }
}

} // namespace

PropertyMetadata resolvePropertyMetadata(const PropertyBase* property, uint32_t index) {
    // A stored record is returned as a copy and taken whole; the typed defaults are read only when
    // the index names none.
    if (PropertyMetadata* stored = getMetadataOverride(index)) return *stored;
    PropertyMetadata out;
    if (property == nullptr) return out;
    // Kinds other than Int and Float, and properties whose cast fails, get a record without any
    // values. Hints, published and callbacks are not filled from the property.
    if (property->kind == PropertyKind::Int) {
        out.isInt = true;
        if (auto* typed = typedCast<PropertyMappedT<int>>(property))
            fillFromRange(out, *typed, [](int v) { return MetadataValue::ofInt(v); });
    } else if (property->kind == PropertyKind::Float) {
        if (auto* typed = typedCast<PropertyMappedT<double>>(property))
            fillFromRange(out, *typed, [](double v) { return MetadataValue::ofDouble(v); });
    }
    return out;
}

PropertyMetadata* MetadataOverrideBuilder::record() const {
    // A record given by reference takes precedence; otherwise the index is looked up afresh, which
    // stays correct after the store has grown.
    if (direct != nullptr) return direct;
    return getMetadataOverride(storeIndex);
}

MetadataOverrideBuilder& MetadataOverrideBuilder::setSliderRange(double min, double max) {
    if (PropertyMetadata* r = record()) {
        r->sliderRange = MetadataRange(min, max);
        r->hasSliderRange = true;
    }
    return *this;
}

MetadataOverrideBuilder& MetadataOverrideBuilder::setNumDecimalDigits(int digits) {
    if (PropertyMetadata* r = record()) {
        // Only the low eight bits are kept, so digits should lie between 0 and 255.
        r->numDecimalDigits = uint8_t(digits);
        r->hasNumDecimalDigits = true;
    }
    return *this;
}

MetadataOverrideBuilder& MetadataOverrideBuilder::addHint(PropertyHint hint) {
    // Bits add up over calls: HintFile followed by HintReadOnly gives 0x84. The hintsRemoved mask
    // is not touched.
    if (PropertyMetadata* r = record()) r->hintsAdded |= hint;
    return *this;
}

MetadataOverrideBuilder& MetadataOverrideBuilder::removeHint(PropertyHint hint) {
    if (PropertyMetadata* r = record()) r->hintsRemoved |= hint;
    return *this;
}

MetadataOverrideBuilder& MetadataOverrideBuilder::setPublished(bool published) {
    if (PropertyMetadata* r = record()) {
        r->published = published;
        r->hasPublished = true;
    }
    return *this;
}

MetadataOverrideBuilder& MetadataOverrideBuilder::setPublishedCallback(qk::Function<bool(const PropertyContext&)> f) {
    if (PropertyMetadata* r = record()) r->publishedCallback = f;
    return *this;
}

MetadataOverrideBuilder&
MetadataOverrideBuilder::setClampMinCallback(qk::Function<MetadataValue(const PropertyContext&)> f) {
    // Once set, the callback hides a stored clampMin, because getClampMin asks it first.
    if (PropertyMetadata* r = record()) r->clampMinCallback = f;
    return *this;
}

MetadataOverrideBuilder&
MetadataOverrideBuilder::setClampMaxCallback(qk::Function<MetadataValue(const PropertyContext&)> f) {
    if (PropertyMetadata* r = record()) r->clampMaxCallback = f;
    return *this;
}

MetadataOverrideBuilder&
MetadataOverrideBuilder::setSliderRangeCallback(qk::Function<MetadataRange(const PropertyContext&)> f) {
    if (PropertyMetadata* r = record()) r->sliderRangeCallback = f;
    return *this;
}

} // namespace zr
