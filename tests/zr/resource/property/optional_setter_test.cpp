/*
 * Checks what clearing a property does when its setter takes a std::optional, using one such
 * member setter, one free function and one plain int setter. Values go in through setFromVariant,
 * clearValue then calls the setter with no value, and the owner's shared writes counter shows
 * whether a setter ran at all.
 */
#include "zr/resource/property/property_detail.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zr {
namespace {

// An owner whose values can be taken away: their setters take an optional.
struct Limits : TypedObject {
    void setLimit(std::optional<int> v) {
        limit = v;
        ++writes;
    }
    // The getter returns a plain int, so a missing limit reads as -1; the checks look at the
    // optional itself to tell the two apart.
    int getLimit() const { return limit.value_or(-1); }
    void setPlain(int v) {
        plain = v;
        ++writes;
    }
    int getPlain() const { return plain; }

    std::optional<int> limit = 4;
    std::optional<qk::ImmutableString> label = qk::ImmutableString("first");
    int plain = 7;
    int writes = 0;
};

void setLabel(Limits* owner, const std::optional<qk::ImmutableString>& v) {
    owner->label = v;
    ++owner->writes;
}
qk::ImmutableString getLabel(Limits* owner) {
    return owner->label.value_or(qk::ImmutableString());
}

TEST(OptionalSetter, ClearingCallsTheSetterWithNoValue) {
    static auto limit = makeProperty("limit", &Limits::setLimit, &Limits::getLimit, "Limits");
    static auto label = makeProperty("label", &setLabel, &getLabel, "Limits");
    static auto plain = makeProperty("plain", &Limits::setPlain, &Limits::getPlain, "Limits");
    Limits owner;
    PropertyContext limitCtx(&owner, &limit, 0);
    PropertyContext labelCtx(&owner, &label, 0);
    PropertyContext plainCtx(&owner, &plain, 0);

    // Values reach such setters like any other.
    ZRValue nine;
    nine.setInt(9);
    ASSERT_TRUE(limit.setFromVariant(limitCtx, nine));
    EXPECT_EQ(owner.limit, 9);
    ASSERT_TRUE(label.setFromVariant(labelCtx, ZRValue(qk::ImmutableString("second"))));
    EXPECT_EQ(label.getString(labelCtx, false).toString(), "second");

    limit.clearValue(limitCtx);
    EXPECT_FALSE(owner.limit.has_value());
    label.clearValue(labelCtx);
    EXPECT_FALSE(owner.label.has_value());
    // Two sets and two clears make four setter calls. The same count after plain.clearValue proves
    // that setPlain was not called.
    EXPECT_EQ(owner.writes, 4);

    // A setter that cannot be given "no value" is left alone.
    plain.clearValue(plainCtx);
    EXPECT_EQ(owner.plain, 7);
    EXPECT_EQ(owner.writes, 4);
}

} // namespace
} // namespace zr
