/*
 * Checks the two text parsers of the grid: track lists such as "100px 1fr" and templates of named
 * areas. Each case parses one string and compares the complete result, including what remains
 * after a fault. Output arguments are filled with stale values first, because both parsers must
 * replace what they are given. A track is a pair of minimum and maximum sizes, and an area is a
 * pair of 1-based line ranges with an exclusive end.
 */
#include "zr/layout/grid_track.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr {
namespace {

using K = GridTrackKind;

GridTrackMinMax track(K minKind, float minValue, K maxKind, float maxValue) {
    return {{minKind, minValue}, {maxKind, maxValue}};
}
// A size written alone, such as 1fr, counts as both minimum and maximum; minmax() is what makes
// the two differ.
GridTrackMinMax same(K kind, float value) { return track(kind, value, kind, value); }

std::vector<GridTrackMinMax> tracksOf(const GridTrackList& list) {
    return {list.begin(), list.end()};
}

TEST(GridTrackList, ReadsValidLists) {
    // A bare number is a length, and a blank may stand before its unit. The comma in minmax() and
    // after the repeat count may be left out. Line names in brackets add no track, and a bracket
    // that is never closed swallows the rest of the text, so "10px [unclosed 20px" gives one track
    // and still succeeds.
    struct Case {
        const char* text;
        std::vector<GridTrackMinMax> want;
    } cases[] = {
        {"", {}},
        {"   \t\n", {}},
        {"100", {same(K::Length, 100)}},
        {"100px", {same(K::Length, 100)}},
        {"100 px", {same(K::Length, 100)}},
        {"-2.5e1px 0.5fr", {same(K::Length, -25), same(K::Fraction, 0.5f)}},
        {"auto min-content max-content",
         {same(K::Auto, 0), same(K::MinContent, 0), same(K::MaxContent, 0)}},
        {"100px 1fr minmax(50px, 2fr)",
         {same(K::Length, 100), same(K::Fraction, 1), track(K::Length, 50, K::Fraction, 2)}},
        {"minmax(100px 1fr)", {track(K::Length, 100, K::Fraction, 1)}},
        {"minmax(1fr, auto)", {track(K::Fraction, 1, K::Auto, 0)}},
        {"minmax( min-content , max-content )", {track(K::MinContent, 0, K::MaxContent, 0)}},
        {"fit-content(80px)", {same(K::FitContent, 80)}},
        {"fit-content( 50 px )", {same(K::FitContent, 50)}},
        {"fit-content (7)", {same(K::FitContent, 7)}},
        {"repeat(2, 10px 1fr)",
         {same(K::Length, 10), same(K::Fraction, 1), same(K::Length, 10), same(K::Fraction, 1)}},
        {"repeat(2 1fr)", {same(K::Fraction, 1), same(K::Fraction, 1)}},
        {"repeat(3,)", {}},
        {"auto repeat(1, minmax(0, 1fr)) 5px",
         {same(K::Auto, 0), track(K::Length, 0, K::Fraction, 1), same(K::Length, 5)}},
        {"[a] 10px [b c] 20px [end]", {same(K::Length, 10), same(K::Length, 20)}},
        {"10px [unclosed 20px", {same(K::Length, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GridTrackList out;
        out.push_back(same(K::Length, 999)); // stale content must go
        EXPECT_TRUE(parseGridTrackList(c.text, out));
        EXPECT_EQ(tracksOf(out), c.want);
    }
}

TEST(GridTrackList, NullTextIsEmpty) {
    GridTrackList out;
    out.push_back(same(K::Auto, 0));
    EXPECT_TRUE(parseGridTrackList(nullptr, out));
    EXPECT_TRUE(out.empty());
}

TEST(GridTrackList, RepeatCountLimits) {
    GridTrackList out;
    EXPECT_TRUE(parseGridTrackList("repeat(127, 1px)", out));
    EXPECT_EQ(out.size(), 127u);
    EXPECT_FALSE(parseGridTrackList("repeat(0, 1px)", out));
    // The 127 tracks of the first call are gone, so the list is cleared on failure too. Counts
    // from 1 to 127 are accepted.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(parseGridTrackList("repeat(128, 1px)", out));
    EXPECT_FALSE(parseGridTrackList("repeat(-1, 1px)", out));
}

// Malformed lists fail and keep exactly the tracks read before the fault.
TEST(GridTrackList, MalformedListsKeepLeadingTracks) {
    // A number is stored as a length as soon as its suffix is not a known unit, and the suffix is
    // then the fault: "10em" keeps 10 and "1fr2fr" keeps a length of 1. Functions add their tracks
    // only when complete, so "4px repeat(2, 1px %)" keeps just the 4px. Neither another repeat()
    // nor a line name is accepted inside repeat().
    struct Case {
        const char* text;
        std::vector<GridTrackMinMax> kept;
    } cases[] = {
        {"1fr2fr", {same(K::Length, 1)}},
        {"1fr)", {same(K::Fraction, 1)}},
        {"10px 50% 20px", {same(K::Length, 10), same(K::Length, 50)}},
        {"10px, 20px", {same(K::Length, 10)}},
        {"10em", {same(K::Length, 10)}},
        {"autox", {}},
        {"px", {}},
        {"5px fit-content(10fr)", {same(K::Length, 5)}},
        {"fit-content(50%)", {}},
        {"fit-content 10px", {}},
        {"fit-content()", {}},
        {"fit-content(10px", {}},
        {"minmax(10px, fit-content(5px))", {}},
        {"minmax(10px 20px", {}},
        {"minmax 10px", {}},
        {"repeat 2", {}},
        {"repeat(x, 1px)", {}},
        {"repeat(2, 1px", {}},
        {"repeat(2, repeat(2, 1px))", {}},
        {"repeat(2, [a] 1px)", {}},
        {"4px repeat(2, 1px %)", {same(K::Length, 4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GridTrackList out;
        EXPECT_FALSE(parseGridTrackList(c.text, out));
        EXPECT_EQ(tracksOf(out), c.kept);
    }
}

struct AreaWant {
    std::string name;
    int rowStart, rowEnd, columnStart, columnEnd;
    friend bool operator==(const AreaWant&, const AreaWant&) = default;
};

// Lets a failed comparison print the areas in readable form.
std::ostream& operator<<(std::ostream& os, const AreaWant& a) {
    return os << a.name << " r" << a.rowStart << "-" << a.rowEnd << " c" << a.columnStart << "-"
              << a.columnEnd;
}

TEST(GridTemplateAreas, ReadsTemplates) {
    // In the first quoted template "a" fills two columns of row 1, so its lines are 1 to 2 and 1
    // to 3. A dot takes up a column but makes no area. Quotes, slashes and line feeds can all end
    // a row, and empty rows are not counted: after "b b b" the slashes and the empty quotes leave
    // the row count at 2.
    struct Case {
        const char* text;
        int rows, columns;
        std::vector<AreaWant> want;
    } cases[] = {
        {"", 0, 0, {}},
        {"\"a a .\" \"b c c\"", 2, 3, {{"a", 1, 2, 1, 3}, {"b", 2, 3, 1, 2}, {"c", 2, 3, 2, 4}}},
        {"'x .'\n'x .'", 2, 2, {{"x", 1, 3, 1, 2}}},
        {"a b / c d", 2, 2, {{"a", 1, 2, 1, 2}, {"b", 1, 2, 2, 3}, {"c", 2, 3, 1, 2}, {"d", 2, 3, 2, 3}}},
        {"a b\nc d", 2, 2, {{"a", 1, 2, 1, 2}, {"b", 1, 2, 2, 3}, {"c", 2, 3, 1, 2}, {"d", 2, 3, 2, 3}}},
        // A line feed after a blank continues the row.
        {"a b \nc d", 1, 4, {{"a", 1, 2, 1, 2}, {"b", 1, 2, 2, 3}, {"c", 1, 2, 3, 4}, {"d", 1, 2, 4, 5}}},
        // A carriage return right after a name belongs to the name.
        {"a\r\nb", 2, 1, {{"a\r", 1, 2, 1, 2}, {"b", 2, 3, 1, 2}}},
        // Rows of different length are not rejected; column count is the first row's.
        {"\"a\" \"b b b\" / / \"\"", 2, 1, {{"a", 1, 2, 1, 2}, {"b", 2, 3, 1, 4}}},
        // A scattered name spans from its first cell to its last.
        {"\"z .\" \". z\"", 2, 2, {{"z", 1, 3, 1, 3}}},
        {"\". .\"", 1, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GridAreaList out;
        out.push_back({"stale", 9, 9, 9, 9});
        // -1 is no possible count, so both outputs must be written even for an empty template.
        int rows = -1, columns = -1;
        EXPECT_TRUE(parseGridTemplateAreas(c.text, out, rows, columns));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, c.columns);
        std::vector<AreaWant> got;
        for (const auto& a : out)
            got.push_back({a.name.toString(), a.rowStart, a.rowEnd, a.columnStart, a.columnEnd});
        EXPECT_EQ(got, c.want);
    }
}

TEST(GridTemplateAreas, NullTextAndWrappingLines) {
    GridAreaList out;
    int rows = 5, columns = 5;
    EXPECT_TRUE(parseGridTemplateAreas(nullptr, out, rows, columns));
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(columns, 0);
    EXPECT_TRUE(out.empty());

    // Line numbers are 8-bit: a name in the 300th column wraps.
    std::string text;
    // 299 dots fill the columns before the name, which puts "w" in column 300.
    for (int i = 0; i < 299; ++i)
        text += ". ";
    text += "w";
    EXPECT_TRUE(parseGridTemplateAreas(text.c_str(), out, rows, columns));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(columns, 300);
    // The stored lines wrap to 300 - 256 = 44 and 45, while the column count is a plain int and
    // stays at 300.
    EXPECT_EQ(out[0].columnStart, 300 % 256);
    EXPECT_EQ(out[0].columnEnd, 301 % 256);
}

} // namespace
} // namespace zr
