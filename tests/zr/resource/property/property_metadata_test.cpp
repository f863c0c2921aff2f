/*
 * Checks how limits, ranges and hints are resolved for a property. A property carries typed
 * defaults, and a class may lay an override record over them, found through the index in its list
 * entry. A derived class copies its base's properties and gets a record of its own once it adds an
 * override. resolvePropertyMetadata takes the index directly, while PropertyContext::getMetadata
 * finds it through the widget's class. The property objects come from one static MetadataProps, so
 * changes to them are seen by later tests.
 */
#include "test_widget.h"

#include "zr/resource/property/widget_type_properties.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::PropWidget;

// Property objects live as long as the store's records refer to them.
struct MetadataProps {
    static MetadataProps& get() {
        static MetadataProps props;
        return props;
    }
    // These are the typed defaults that the tests build on: index gets a slider range and an empty
    // value but no clamps, and ratio gets a lower clamp only.
    MetadataProps() {
        index.range.sliderRange = std::pair<int, int>(0, 100);
        index.range.numDecimalDigits = 0;
        index.emptyValue = -1;
        ratio.range.clampMin = 0.5;
    }
    decltype(makeProperty("index", &PropWidget::writeValue, &PropWidget::readValue)) index =
        makeProperty("index", &PropWidget::writeValue, &PropWidget::readValue);
    decltype(makeProperty("ratio", &PropWidget::writeRatio, &PropWidget::readRatio)) ratio =
        makeProperty("ratio", &PropWidget::writeRatio, &PropWidget::readRatio);
    decltype(makeProperty("child", &PropWidget::writeValue, &PropWidget::readValue)) child =
        makeProperty("child", &PropWidget::writeValue, &PropWidget::readValue);
};

TEST(ResourcePropertyMetadata, TypedDefaults) {
    MetadataProps& p = MetadataProps::get();
    PropertyMetadata m = resolvePropertyMetadata(&p.index, PropertyList::kNoOverride);
    PropertyContext none;
    EXPECT_EQ(m.getSliderRange<int>(none), (std::pair<int, int>(0, 100)));
    EXPECT_EQ(m.getEmptyValue<int>(), -1);
    // A limit that was never set reads as nullopt and not as 0, so "no limit" and "limit 0" stay
    // apart.
    EXPECT_EQ(m.getClampMin<int>(none), std::nullopt);
    EXPECT_TRUE(m.hasNumDecimalDigits);
    EXPECT_TRUE(m.hasOverrides());
    PropertyMetadata r = resolvePropertyMetadata(&p.ratio, PropertyList::kNoOverride);
    EXPECT_EQ(r.getClampMin<double>(none), 0.5);
    EXPECT_FALSE(resolvePropertyMetadata(nullptr, PropertyList::kNoOverride).hasOverrides());
}

TEST(ResourcePropertyMetadata, ClassOverridesAreSeededAndInherited) {
    MetadataProps& p = MetadataProps::get();
    PropertyContext none;
    WidgetTypeProperties base;
    base.add(p.index);
    // The lower limit is stored as a number, the upper one as a callback that is asked when the
    // limit is read. Here the callback ignores its context and gives 7.
    base.addMetadataOverride(qk::ImmutableString("index"))
        .setClampMin(0)
        .setClampMaxCallback([](const PropertyContext&) { return MetadataValue::ofInt(7); });
    // Index is the only property in base, so its entry is number 0.
    uint32_t baseIndex = base.ownProps.entry(0).overrideIndex;
    PropertyMetadata baseMeta = resolvePropertyMetadata(&p.index, baseIndex);
    EXPECT_EQ(baseMeta.getClampMin<int>(none), 0);
    EXPECT_EQ(baseMeta.getClampMax<int>(none), 7);
    EXPECT_EQ(baseMeta.getSliderRange<int>(none), (std::pair<int, int>(0, 100))); // kept from the defaults

    // A subclass starts from the base's record and leaves it alone.
    WidgetTypeProperties derived(base);
    derived.addMetadataOverride(qk::ImmutableString("index")).setClampMin(2.7);
    uint32_t derivedIndex = derived.ownProps.entry(0).overrideIndex;
    EXPECT_NE(derivedIndex, baseIndex);
    EXPECT_EQ(resolvePropertyMetadata(&p.index, derivedIndex).getClampMin<int>(none), 2); // truncated
    // The upper limit was not set again in derived; its 7 comes from the copy of the base's
    // record.
    EXPECT_EQ(resolvePropertyMetadata(&p.index, derivedIndex).getClampMax<int>(none), 7);
    EXPECT_EQ(resolvePropertyMetadata(&p.index, baseIndex).getClampMin<int>(none), 0);

    // An id the class does not have gives a builder that changes nothing.
    size_t records = getMetadataOverrides().size();
    base.addMetadataOverride(qk::ImmutableString("nothing")).setClampMin(5).setPublished(false);
    EXPECT_EQ(getMetadataOverrides().size(), records);
    EXPECT_EQ(getMetadataOverride(PropertyList::kNoOverride), nullptr);
}

TEST(ResourcePropertyMetadata, BuilderStoresNumbersByKind) {
    PropertyMetadata floatRecord;
    // Each number is stored in the property's kind, so the integer 3 can be read back as the
    // double 3.0.
    MetadataOverrideBuilder(floatRecord, PropertyKind::Float).setClampMin(3).setEmptyValue(1.5);
    PropertyContext none;
    EXPECT_EQ(floatRecord.getClampMin<double>(none), 3.0);
    EXPECT_EQ(floatRecord.getEmptyValue<double>(), 1.5);
    PropertyMetadata ranged;
    // Both ends are truncated, not rounded: 0.9 becomes 0 and 10.99 becomes 10. The digit count
    // keeps its low eight bits, so 0x102 ends up as 2.
    MetadataOverrideBuilder(ranged, PropertyKind::Int).setSliderRange(0.9, 10.99).setNumDecimalDigits(0x102);
    EXPECT_EQ(ranged.getSliderRange<int>(none), (std::pair<int, int>(0, 10)));
    EXPECT_EQ(ranged.numDecimalDigits, 2);

    PropertyMetadata merged;
    merged.hintsAdded = HintFile;
    PropertyMetadata other;
    MetadataOverrideBuilder(other, PropertyKind::Int).setClampMax(4).addHint(HintReadOnly).setPublished(false);
    // Merging combines hints from both sides, so HintFile survives beside HintReadOnly, while
    // settings made in other are taken over.
    merged.mergeFrom(other);
    EXPECT_EQ(merged.getClampMax<int>(none), 4);
    EXPECT_EQ(merged.hintsAdded, uint32_t(HintFile | HintReadOnly));
    // Published is false both when unset and when set to false, so a second flag records that it
    // was set.
    EXPECT_TRUE(merged.hasPublished);
    EXPECT_FALSE(merged.published);
}

TEST(ResourcePropertyMetadata, ContextPicksTheClassOverride) {
    struct Widget : ZRWidget {
        static WidgetTypeProperties& props() {
            // The lambda fills the set once, on first use, and every later call returns the same
            // object.
            static WidgetTypeProperties type = [] {
                WidgetTypeProperties t;
                MetadataProps& p = MetadataProps::get();
                t.add(p.index);
                // The mark comes before the add so that the property lands among the lent ones.
                // The limit of 9 given to it below is then not what the context reports.
                p.child.isChild = true;
                t.add(p.child);
                t.addMetadataOverride(qk::ImmutableString("index")).setClampMax(3);
                t.addMetadataOverride(qk::ImmutableString("child")).setClampMax(9);
                return t;
            }();
            return type;
        }
        WidgetTypeProperties& getTypeProperties() const override { return props(); }
    };
    Widget widget;
    MetadataProps& p = MetadataProps::get();
    EXPECT_EQ(PropertyContext(&widget, &p.index, 0).getMetadata().getClampMax<int>(PropertyContext()), 3);
    // Lent properties and untyped targets get the typed defaults.
    EXPECT_EQ(PropertyContext(&widget, &p.child, 0).getMetadata().getClampMax<int>(PropertyContext()),
              std::nullopt);
    PropWidget plain;
    EXPECT_EQ(PropertyContext(&plain, &p.index, 0).getMetadata().getClampMax<int>(
                  PropertyContext()),
              std::nullopt);
}

} // namespace
} // namespace zr
