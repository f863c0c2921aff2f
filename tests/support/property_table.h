#pragma once

#include "zr/resource/property/enum_info.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_base.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_type_properties.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace zr::test {

// Codes of VirtualEnumInfoI::getUnderlying.
constexpr int kSigned32 = 2;
constexpr int kUnsigned8 = 4;
constexpr int kUnsigned32 = 6;
// The hint bit of values that only change how a widget paints.
constexpr uint32_t kPaintOnlyHint = 0x100;

// One row of a class's property table as its registration should make it.
struct PropertyRow {
    const char* keyword;
    const char* displayName;
    const char* description;
    PropertyKind kind;
    uint32_t hints = 0;
};

// A list of a class's set (its own properties, or those it lends to its
// children) is its base's list followed by the rows, in this order, each
// with the owner given and no metadata beyond the row's hints.
inline void expectPropertyRows(const PropertyList& list, const PropertyList& inherited,
                               const std::vector<PropertyRow>& rows, const char* owner) {
    SCOPED_TRACE(owner);
    ASSERT_EQ(list.count(), inherited.count() + int(rows.size()));
    for (int i = 0; i < inherited.count(); ++i)
        EXPECT_EQ(list.get(i), inherited.get(i)) << "#" << i;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PropertyBase* p = list.get(inherited.count() + int(i));
        const PropertyRow& r = rows[i];
        EXPECT_EQ(p->keyword.view(), r.keyword) << "#" << i;
        EXPECT_EQ(p->displayName.view(), r.displayName) << r.keyword;
        EXPECT_EQ(p->description.view(), r.description) << r.keyword;
        EXPECT_EQ(p->kind, r.kind) << r.keyword;
        EXPECT_EQ(p->ownerClassName.view(), owner) << r.keyword;
        EXPECT_EQ(p->hints, r.hints) << r.keyword;
        EXPECT_FALSE(p->third) << r.keyword;
    }
}

// The class's own properties.
inline void expectPropertyTable(const WidgetTypeProperties& props, const WidgetTypeProperties& base,
                                const std::vector<PropertyRow>& rows, const char* owner) {
    expectPropertyRows(props.ownProps, base.ownProps, rows, owner);
}

// One member of a composite; it has no description and, unless the row
// names one, its key as its label.
struct SubPropertyRow {
    const char* keyword;
    PropertyKind kind;
    uint32_t hints = 0;
    const char* label = nullptr;
};

inline void expectSubProperties(const PropertyBase* composite, const std::vector<SubPropertyRow>& rows,
                                const char* owner) {
    ASSERT_NE(composite, nullptr);
    SCOPED_TRACE(composite->keyword.view());
    const auto* multi = typedCast<MultiPropertyBase>(composite);
    ASSERT_NE(multi, nullptr);
    const PropertyList& subs = *multi->getSubProps();
    ASSERT_EQ(subs.count(), int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const PropertyBase* p = subs.get(int(i));
        const SubPropertyRow& r = rows[i];
        EXPECT_EQ(p->keyword.view(), r.keyword) << "#" << i;
        EXPECT_EQ(p->displayName.view(), r.label != nullptr ? r.label : r.keyword) << r.keyword;
        EXPECT_TRUE(p->description.empty()) << r.keyword;
        EXPECT_EQ(p->kind, r.kind) << r.keyword;
        EXPECT_EQ(p->ownerClassName.view(), owner) << r.keyword;
        EXPECT_EQ(p->hints, r.hints) << r.keyword;
    }
}

// An enum's keyword table in index order: every entry shown, none a flag.
struct KeywordRow {
    const char* keyword;
    long long value;
};

inline void expectKeywords(const VirtualEnumInfoI& info, const std::vector<KeywordRow>& rows, int underlying) {
    ASSERT_EQ(info.count(), int(rows.size()));
    EXPECT_EQ(info.getVisibleCount(), int(rows.size()));
    EXPECT_FALSE(info.isFlags());
    EXPECT_EQ(info.getUnderlying(), underlying);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].keyword);
        EXPECT_EQ(info.getKeywordFromIndex(int(i)), rows[i].keyword);
        EXPECT_EQ(info.getValueFromIndex(int(i)), rows[i].value);
        EXPECT_TRUE(info.getShowInEditor(int(i)));
    }
}

// What each key reads as text on a widget, own keys first, then the keys
// its parent lends it.
struct TextRow {
    const char* keyword;
    const char* text;
};

inline void expectTexts(ZRWidget& widget, const PropertyList& list, const std::vector<TextRow>& rows,
                        ZRWidget* lender = nullptr) {
    for (const TextRow& r : rows) {
        SCOPED_TRACE(r.keyword);
        const PropertyBase* p = list.getProp(r.keyword);
        ASSERT_NE(p, nullptr);
        const PropertyContext ctx = lender != nullptr ? PropertyContext(&widget, lender, p, 0)
                                                      : PropertyContext(&widget, p, 0);
        EXPECT_EQ(p->getString(ctx, false).view(), r.text);
    }
}

// The same for the members of a composite of widget.
inline void expectSubTexts(ZRWidget& widget, const PropertyBase* composite, const std::vector<TextRow>& rows) {
    ASSERT_NE(composite, nullptr);
    SCOPED_TRACE(composite->keyword.view());
    const PropertyContext top(&widget, composite, 0);
    const PropertyList& subs = *typedCast<MultiPropertyBase>(composite)->getSubProps();
    for (const TextRow& r : rows) {
        SCOPED_TRACE(r.keyword);
        const PropertyBase* p = subs.getProp(r.keyword);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getString(top.getChildContext(p, 0), false).view(), r.text);
    }
}

inline ZRValue textValue(const char* text) {
    ZRValue v;
    v.setString(qk::ImmutableString(text));
    return v;
}

inline ZRValue intValue(int i) {
    ZRValue v;
    v.setInt(i);
    return v;
}

} // namespace zr::test
