/*
 * Checks how StringBuilder collects pieces of text as segments and joins them into one string.
 * Appending records a segment that views the caller's text, owns a copy of it or shares a counted
 * buffer, and building copies the segments in order into a new buffer without using them up. The
 * tests tell these cases apart by segment kind, by data pointers and by the reference count of the
 * shared buffer.
 */
#include "qk/string/string_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "qk/string/string_buffer.h"

namespace {

using qk::ImmutableString;
using qk::StringBuilder;

// Needs a string that has a buffer: an empty one built by the builder has a null buffer pointer,
// which this would dereference.
int32_t refCountOf(const ImmutableString& s) { return s.buffer()->refCount.load(); }

TEST(StringBuilder, JoinsEveryKindOfPieceInOrderAndSkipsEmptyOnes) {
    const std::string cd = "cd";
    const ImmutableString ef("ef");
    StringBuilder builder;
    // The null pointer and the empty pieces add no segment, so only "ab", the copied "cd" and the
    // shared "ef" are counted below.
    builder.append(std::string_view("ab")).append("").append(cd).append(ef);
    builder.append(static_cast<const char*>(nullptr)).append(std::string()).append(ImmutableString());
    EXPECT_EQ(builder.segmentCount(), 3u);
    EXPECT_EQ(builder.totalLength(), 6u);
    EXPECT_EQ(builder.segment(0).kind(), StringBuilder::Segment::kView);
    EXPECT_EQ(builder.segment(1).kind(), StringBuilder::Segment::kOwned);
    EXPECT_EQ(builder.segment(2).kind(), StringBuilder::Segment::kShared);

    const ImmutableString built = builder.build();
    EXPECT_EQ(built.view(), "abcdef");
    EXPECT_EQ(built.buffer()->capacity, 6u);
    // The capacity of 6 leaves out the terminator, which sits right after it at index 6.
    EXPECT_EQ(built.data()[6], '\0');
    EXPECT_EQ(builder.buildStdString(), "abcdef");
}

TEST(StringBuilder, ViewsPointAtCallerTextAndOwnedCopiesDoNot) {
    std::string caller = "xy";
    StringBuilder builder;
    builder += std::string_view(caller);
    builder += caller;
    caller[0] = 'Q'; // the view sees the change, the copy does not
    EXPECT_EQ(builder.build().view(), "Qyxy");
}

TEST(StringBuilder, EmptyBuilderBuildsEmptyStringWithoutBuffer) {
    StringBuilder builder;
    const ImmutableString built = builder.build();
    EXPECT_TRUE(built.empty());
    EXPECT_EQ(built.buffer(), nullptr);
    EXPECT_EQ(builder.buildStdString(), "");
}

TEST(StringBuilder, NinthSegmentMovesSegmentsToHeapInOrder) {
    const ImmutableString shared("S");
    StringBuilder builder;
    std::string expected;
    // Twelve pieces, four of each kind in turn, make "0Sv3Sv6Sv9Sv". The text from to_string dies
    // at the end of its statement, so the builder has to own it.
    for (int i = 0; i < 12; ++i) {
        switch (i % 3) {
        case 0: builder += std::to_string(i); break;
        case 1: builder += shared; break;
        default: builder += "v"; break;
        }
        expected += i % 3 == 0 ? std::to_string(i) : i % 3 == 1 ? "S" : "v";
    }
    EXPECT_EQ(builder.segmentCount(), 12u);
    EXPECT_EQ(builder.build().view(), expected);
    // Four shared segments plus the original: moving the segments did not
    // leave extra counts behind.
    EXPECT_EQ(refCountOf(shared), 5);
}

TEST(StringBuilder, MovedStringIsTakenOverAndLeftEmpty) {
    // A hundred characters are more than common std::string implementations keep inside the
    // object, so the move hands over the allocation and the data pointer stays the same. A short
    // text would be copied and its pointer would differ.
    std::string text(100, 'm');
    const char* storage = text.data();
    StringBuilder builder;
    builder += std::move(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(builder.segment(0).text().data(), storage);
    EXPECT_EQ(builder.totalLength(), 100u);
}

TEST(StringBuilder, SharedSegmentHoldsOneCountUntilDestroyed) {
    const ImmutableString shared("counted text");
    {
        // The inner scope destroys the builder, which has to give back the count its segment held.
        StringBuilder builder;
        builder.append(shared);
        EXPECT_EQ(refCountOf(shared), 2);
        EXPECT_EQ(builder.segment(0).text().data(), shared.data());
    }
    EXPECT_EQ(refCountOf(shared), 1);

    using namespace qk::literals;
    const ImmutableString borrowed = "literal"_is;
    StringBuilder builder;
    builder += borrowed;
    // The literal's characters are pointed at as well, not copied.
    EXPECT_EQ(builder.segment(0).text().data(), borrowed.data());
    EXPECT_EQ(builder.build().view(), "literal");
}

TEST(StringBuilder, BuildTwiceGivesSeparateStringsWithSameText) {
    StringBuilder builder;
    builder += "one ";
    builder += std::string("two");
    // A build leaves the segments in place, so it can be repeated; each result gets a buffer of
    // its own.
    const ImmutableString first = builder.build();
    const ImmutableString second = builder.build();
    EXPECT_EQ(first.view(), "one two");
    EXPECT_EQ(second.view(), "one two");
    EXPECT_NE(first.buffer(), second.buffer());
}

TEST(StringBuilder, SegmentCopyAndMoveFollowTheirKind) {
    const ImmutableString shared("shared");
    StringBuilder::Segment owned(std::string("owned"));
    StringBuilder::Segment view(std::string_view("view"));
    StringBuilder::Segment sharing(shared);

    // A copied owned segment needs storage of its own, or it would depend on the life of the
    // first.
    StringBuilder::Segment copy(owned);
    EXPECT_EQ(copy.text(), "owned");
    EXPECT_NE(copy.text().data(), owned.text().data());

    // The assignment drops the owned text and takes a count: `shared`, `sharing` and `copy` make
    // 3.
    copy = sharing;
    EXPECT_EQ(copy.kind(), StringBuilder::Segment::kShared);
    EXPECT_EQ(refCountOf(shared), 3);

    // A move passes the count on, so it stays at 3 and the source is left empty.
    StringBuilder::Segment moved(std::move(sharing));
    EXPECT_EQ(moved.text().data(), shared.data());
    EXPECT_TRUE(sharing.text().empty());
    EXPECT_EQ(refCountOf(shared), 3);

    // Taking the view releases the count `copy` held, which leaves `shared` and `moved`.
    copy = std::move(view);
    EXPECT_EQ(copy.kind(), StringBuilder::Segment::kView);
    EXPECT_EQ(refCountOf(shared), 2);
    EXPECT_EQ(view.text(), "view"); // a view is copied, not emptied
}

} // namespace
