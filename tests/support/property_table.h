#pragma once

#include "zr/resource/property/property_base.h"
#include "zr/resource/property/widget_type_properties.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace zr::test {

// One row of a class's property table as its registration should make it.
struct PropertyRow {
    const char* keyword;
    const char* displayName;
    const char* description;
    PropertyKind kind;
    uint32_t hints = 0;
};

// The class's set is its base's set followed by the rows, in this order,
// each with the class as owner and no metadata beyond the row's hints.
inline void expectPropertyTable(const WidgetTypeProperties& props, const WidgetTypeProperties& base,
                                const std::vector<PropertyRow>& rows, const char* owner) {
    SCOPED_TRACE(owner);
    const PropertyList& list = props.ownProps;
    const PropertyList& inherited = base.ownProps;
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

} // namespace zr::test
