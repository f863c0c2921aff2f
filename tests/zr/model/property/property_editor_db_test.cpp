/*
 * Checks how the editor database ranks its entries for a tree row and what it hands to the chosen
 * factory. Entries are registered with the addresses of distinct chars in place of editor types,
 * so a match is read off by comparing pointers and no editor is ever built. The tests show a
 * property list, register entries, then look rows up by name.
 */
#include "property_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Stand-in editor types: only their identities matter here.
char generic, byKeyword, byKeywordFirst, byHint, byHintAndKeyword, byHintAndKeywordLast, flagItems;

PropertyEditorBase* none(const PropertyBase*, const PropertyContext&) { return nullptr; }

class PropertyEditorDbMatch : public PropertyTreeFixture {
protected:
    // Gives the identity of the winning entry, or null when no entry fits the row, so both
    // outcomes can be compared in one expression.
    const void* match(std::string_view row) {
        const PropertyEditorDb::Entry* entry = db.findBestMatch(nodeNamed(row));
        return entry != nullptr ? entry->editorType : nullptr;
    }
    PropertyEditorDb db;
    Panel target;
};

TEST_F(PropertyEditorDbMatch, KeywordAndHintOutrankKeywordOutranksHintOutranksGeneric) {
    auto plain = makeProperty("plain", &Panel::setOn, &Panel::getOn, "Panel");
    auto hinted = makeProperty("hinted", &Panel::setOn, &Panel::getOn, "Panel");
    hinted.hints = HintToggleSwitch;
    auto mixed = makeProperty("mixed", &Panel::setOn, &Panel::getOn, "Panel");
    mixed.hints = HintToggleSwitch | HintShowEffective; // not the hint word asked for
    auto named = makeProperty("named", &Panel::setOn, &Panel::getOn, "Panel");
    named.hints = HintToggleSwitch;
    PropertyList list;
    for (PropertyBase* p : std::initializer_list<PropertyBase*>{&plain, &hinted, &mixed, &named}) list.add(*p);
    show(list, target, GroupBy::Flat);

    const auto kBool = PropertyKind::Bool;
    db.registerEditorForMapped(kBool, &none, &generic);
    db.registerEditorForMapped(kBool, qk::ImmutableString(), HintToggleSwitch, &none, &byHint);
    // The same keyword is registered twice on purpose: with equal rank the order of registration
    // decides. The first wins among keyword entries, but the last among entries with both keyword
    // and hint.
    db.registerEditorForMapped(kBool, qk::ImmutableString("named"), 0, &none, &byKeywordFirst);
    db.registerEditorForMapped(kBool, qk::ImmutableString("named"), 0, &none, &byKeyword);
    db.registerEditorForMapped(kBool, qk::ImmutableString("named"), HintToggleSwitch, &none, &byHintAndKeyword);
    db.registerEditorForMapped(kBool, qk::ImmutableString("named"), HintToggleSwitch, &none, &byHintAndKeywordLast);
    db.registerEditorForMapped(kBool, qk::ImmutableString("plain"), 0, &none, &byKeywordFirst);
    db.registerEditorForMapped(kBool, qk::ImmutableString("plain"), 0, &none, &byKeyword);

    struct Case {
        const char* row;
        const void* expected;
    };
    const Case cases[] = {
        {"plain", &byKeywordFirst},         // two keyword entries: the first
        {"hinted", &byHint},                // exact hint word
        {"mixed", &generic},                // more bits than the hint: generic
        {"named", &byHintAndKeywordLast},   // keyword and hint: the last
    };
    for (const Case& c : cases) EXPECT_EQ(match(c.row), c.expected) << c.row;
}

TEST_F(PropertyEditorDbMatch, ArraysAndFlagsGetEditorsPerItem) {
    // Two elements give the array item rows beneath its own row, and the two sorts of row are
    // matched separately.
    target.sizes = {1, 2};
    show(props.base, target, GroupBy::Flat);
    db.registerEditorForMapped(PropertyKind::Int, &none, &generic);
    db.registerEditorForMapped(PropertyKind::Flags, &none, &byKeyword);
    // Flag items are registered without a kind, in a list of their own, so they don't compete with
    // the Flags entry above.
    db.registerEditorForFlag(none, &flagItems);
    EXPECT_EQ(match("sizes"), nullptr);        // the array's own row
    EXPECT_EQ(match("item [0]"), &generic);    // its items, as Int values
    EXPECT_EQ(match("edges"), &byKeyword);     // a flags property's own row uses the kind's list
    EXPECT_EQ(match("top"), &flagItems);       // its keywords the flag-item list
    EXPECT_EQ(match("frame"), nullptr);        // no Multi entry
    EXPECT_EQ(db.findBestMatch(PropertyTreeNode()), nullptr);
}

TEST_F(PropertyEditorDbMatch, FactoriesGetTheRowsPropertyAndContext) {
    show(props.base, target, GroupBy::Flat);
    const PropertyBase* seen = nullptr;
    void* seenTarget = nullptr;
    db.registerEditorForMapped(
        PropertyKind::Int,
        [&](const PropertyBase* p, const PropertyContext& c) -> PropertyEditorBase* {
            seen = p;
            seenTarget = c.target;
            return nullptr;
        },
        &generic);
    EXPECT_EQ(db.createEditor(nodeNamed("count")), nullptr);
    EXPECT_EQ(seen, &props.count);
    // The context was built from a TypedObject pointer, so the expected address needs the same
    // cast before it is compared as void*.
    EXPECT_EQ(seenTarget, static_cast<TypedObject*>(&target));
    EXPECT_EQ(db.createEditor(nodeNamed("count"), nullptr), nullptr);
}

} // namespace
} // namespace zr::test
