/*
 * Checks a vector that keeps a fixed number of elements inside itself and moves to the heap when
 * they no longer fit. Logged elements count live objects and record destructions, and the fixture
 * demands a live count of zero after each of its tests, which makes those tests leak checks too.
 * Trivially copyable elements are tried beside Logged in several places, since both kinds must
 * give the same results. valuesOf and growthTrace turn a vector into plain data to compare, and
 * the death tests at the end cover the fatal error paths.
 */
#include "qk/container/small_vector.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// An element that logs its life so tests can check construction, move and
// destruction order.
struct Logged {
    // Shared by all Logged objects. Only destructors write to it, with entries such as ~3.
    static inline std::vector<std::string> log;
    static inline int live = 0;

    int value = 0;

    Logged() { ++live; }
    // Implicit on purpose of use: lists such as {1, 2, 3} and push_back(i) rely on the conversion
    // from int.
    Logged(int v) : value(v) { ++live; }
    Logged(const Logged& o) : value(o.value) { ++live; }
    Logged(Logged&& o) noexcept : value(o.value) {
        // Marks the source as moved from: reading it later gives -1, and its destruction logs ~-1
        // instead of the old value.
        o.value = -1;
        ++live;
    }
    Logged& operator=(const Logged& o) {
        value = o.value;
        return *this;
    }
    Logged& operator=(Logged&& o) noexcept {
        value = o.value;
        o.value = -1;
        return *this;
    }
    ~Logged() {
        log.push_back(std::string("~").append(std::to_string(value)));
        --live;
    }
    bool operator==(const Logged& o) const { return value == o.value; }
};

class SmallVectorTest : public ::testing::Test {
protected:
    // The counters are static and would otherwise carry over from the test before.
    void SetUp() override {
        Logged::log.clear();
        Logged::live = 0;
    }
    // The test body's locals are gone by now. A positive count means an element was not destroyed,
    // a negative one that some element was destroyed more often than constructed.
    void TearDown() override { EXPECT_EQ(Logged::live, 0) << "elements leaked or destroyed twice"; }
};

template <class V>
std::vector<int> valuesOf(const V& v) {
    std::vector<int> out;
    for (const auto& e : v) {
        // Logged has no conversion to int, so the cast in the other branch must be discarded at
        // compile time for it.
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Logged>)
            out.push_back(e.value);
        else
            out.push_back(static_cast<int>(e));
    }
    return out;
}

// Pushes count elements and records the capacity after each push, with a
// flag telling whether the storage is the inline buffer.
template <class V>
std::vector<std::pair<size_t, bool>> growthTrace(V& v, int count) {
    std::vector<std::pair<size_t, bool>> trace;
    for (int i = 0; i < count; ++i) {
        v.push_back(i);
        trace.push_back({v.capacity(), v.isSmall()});
    }
    return trace;
}

TEST_F(SmallVectorTest, GrowthKeepsInlineStorageThenDoublesPlusOne) {
    using Trace = std::vector<std::pair<size_t, bool>>;
    // A full vector grows from n to 2n + 1: the fifth push takes 4 to 9, and the tenth takes 9 to
    // 19.
    const Trace inline4 = {{4, true}, {4, true}, {4, true}, {4, true}, {9, false}, {9, false}, {9, false},
                           {9, false}, {9, false}, {19, false}};
    // Without inline room the very first push allocates, and the same rule gives 1, 3, 7 and 15.
    const Trace inline0 = {{1, false}, {3, false}, {3, false}, {7, false}, {7, false}, {7, false}, {7, false},
                           {15, false}};
    const Trace inline1 = {{1, true}, {3, false}, {3, false}, {7, false}};
    {
        SCOPED_TRACE("trivially copyable, 4 inline");
        qk::SmallVector<int, 4> v;
        EXPECT_EQ(growthTrace(v, 10), inline4);
    }
    {
        SCOPED_TRACE("non-trivial, 4 inline");
        qk::SmallVector<Logged, 4> v;
        EXPECT_EQ(growthTrace(v, 10), inline4);
    }
    {
        SCOPED_TRACE("trivially copyable, no inline room");
        qk::SmallVector<int, 0> v;
        EXPECT_EQ(growthTrace(v, 8), inline0);
    }
    {
        SCOPED_TRACE("non-trivial, no inline room");
        qk::SmallVector<Logged, 0> v;
        EXPECT_EQ(growthTrace(v, 8), inline0);
    }
    {
        SCOPED_TRACE("16-bit elements, 1 inline");
        // Elements this narrow use 64-bit counts, yet capacity must grow just as it does for wider
        // ones.
        qk::SmallVector<uint16_t, 1> v;
        EXPECT_EQ(growthTrace(v, 4), inline1);
    }
}

TEST_F(SmallVectorTest, GrowthKeepsElementsInOrder) {
    // Twenty elements take the capacity from 2 through 5 and 11 to 23, so the early ones are moved
    // three times.
    qk::SmallVector<Logged, 2> v;
    for (int i = 0; i < 20; ++i) v.emplace_back(i);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(valuesOf(v), expected);

    qk::SmallVector<uint64_t, 2> pod;
    for (uint64_t i = 0; i < 20; ++i) pod.push_back(i * 3);
    for (uint64_t i = 0; i < 20; ++i) EXPECT_EQ(pod[i], i * 3);
}

TEST(SmallVector, SizeTypeIs64BitOnlyForElementsNarrowerThanFourBytes) {
    static_assert(std::is_same_v<qk::SmallVectorSizeType<uint16_t>, uint64_t>);
    static_assert(std::is_same_v<qk::SmallVectorSizeType<char>, uint64_t>);
    static_assert(std::is_same_v<qk::SmallVectorSizeType<uint32_t>, uint32_t>);
    static_assert(std::is_same_v<qk::SmallVectorSizeType<std::string>, uint32_t>);
    // Header of pointer plus two 32-bit counts, inline buffer right behind it.
    static_assert(sizeof(qk::SmallVector<uint32_t, 4>) == 16 + 16);
    // Two 64-bit counts and an eight-byte pointer make 24, and four 16-bit elements add 8. With
    // 32-bit elements the header is 8 + 4 + 4 = 16.
    static_assert(sizeof(qk::SmallVector<uint16_t, 4>) == 24 + 8);
}

TEST_F(SmallVectorTest, PushBackOfOwnElementWhileFullAppendsValueBeforeGrowth) {
    {
        qk::SmallVector<Logged, 4> v{1, 2, 3};
        // A count of zero must leave the vector as it is.
        v.insert(v.begin() + 1, 0, v[0]);
        // Five elements do not fit in four slots, so the vector grows while the argument still
        // refers to the old storage. The value inserted twice must be the 3 it held before.
        v.insert(v.begin() + 1, 2, v[2]);
        EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 3, 3, 2, 3}));
    }
    {
        qk::SmallVector<int, 2> v{7, 8};
        // Both inline slots are taken, so this push reallocates while its argument lies in the
        // storage being replaced.
        v.push_back(v[0]);
        EXPECT_EQ(valuesOf(v), (std::vector<int>{7, 8, 7}));
    }
    {
        qk::SmallVector<Logged, 2> v{7, 8};
        v.push_back(v[0]);
        EXPECT_EQ(valuesOf(v), (std::vector<int>{7, 8, 7}));
        // The capacity is 5 after the previous growth, so this push and the next both append in
        // place.
        v.push_back(v[2]);
        v.emplace_back(v[1]);
        EXPECT_EQ(valuesOf(v), (std::vector<int>{7, 8, 7, 7, 8}));
    }
    {
        // Too big to be passed by value: the reference is re-derived.
        struct Big {
            int64_t a[8];
        };
        qk::SmallVector<Big, 1> v;
        v.push_back(Big{{5, 0, 0, 0, 0, 0, 0, 9}});
        // The only inline slot is in use, so this grows. The first and last array entries are
        // checked to see that the whole object came across.
        v.push_back(v[0]);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[1].a[0], 5);
        EXPECT_EQ(v[1].a[7], 9);
    }
    {
        // Forty characters are more than the usual standard libraries store inside the string
        // object, so reading the source after it had been moved from would not yield the same
        // text.
        qk::SmallVector<std::string, 1> v{std::string(40, 'x')};
        v.push_back(v[0]);
        EXPECT_EQ(v[1], std::string(40, 'x'));
    }
}

TEST_F(SmallVectorTest, InsertSingleElementMatchesSequenceInsert) {
    struct Case {
        const char* name;
        size_t pos;
    };
    const Case cases[] = {{"front", 0}, {"middle", 2}, {"before last", 3}, {"end", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> expected{1, 2, 3, 4};
        expected.insert(expected.begin() + c.pos, 99);
        for (bool full : {false, true}) {
            // roomy has spare slots and shifts its elements in place, while tight is full and must
            // reallocate. Both convert to SmallVectorImpl, which does not depend on the inline
            // count, so v can refer to either.
            qk::SmallVector<Logged, 8> roomy{1, 2, 3, 4};
            qk::SmallVector<Logged, 4> tight{1, 2, 3, 4};
            auto& v = full ? static_cast<qk::SmallVectorImpl<Logged>&>(tight)
                           : static_cast<qk::SmallVectorImpl<Logged>&>(roomy);
            auto it = v.insert(v.begin() + c.pos, Logged(99));
            // begin is read again after the insert, because the storage may have changed; the
            // returned iterator must point into the new one.
            EXPECT_EQ(it, v.begin() + c.pos);
            EXPECT_EQ(valuesOf(v), expected);
        }
    }
}

TEST_F(SmallVectorTest, InsertOfOwnElementUsesValueBeforeShift) {
    // The referenced element moves one place on; the inserted value must
    // still be the one it had before the insert.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "with room");
        qk::SmallVector<Logged, 8> roomy{1, 2, 3, 4};
        qk::SmallVector<Logged, 4> tight{1, 2, 3, 4};
        auto& v = full ? static_cast<qk::SmallVectorImpl<Logged>&>(tight)
                       : static_cast<qk::SmallVectorImpl<Logged>&>(roomy);
        // Refers to slot 2 inside v. Once the elements have shifted, that slot holds 2, so reading
        // the reference too late would give 1, 2, 2, 3, 4.
        const Logged& third = v[2];
        v.insert(v.begin() + 1, third);
        EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 3, 2, 3, 4}));
    }
    qk::SmallVector<std::pair<uint16_t, uint32_t>, 2> pairs{{1, 10}, {2, 20}};
    // The vector is full, so this insert also grows. The pair with 20 must end up at the front as
    // well as at index 2, where the original has moved.
    pairs.insert(pairs.begin(), pairs[1]);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], (std::pair<uint16_t, uint32_t>{2, 20}));
    EXPECT_EQ(pairs[2], (std::pair<uint16_t, uint32_t>{2, 20}));
}

TEST_F(SmallVectorTest, InsertRangeMatchesSequenceInsert) {
    struct Case {
        const char* name;
        size_t pos;
        std::vector<int> range;
    };
    // The position sets the length of the tail: with six elements, position 4 leaves two behind
    // it. When the range is longer than the tail, part of it lands beyond the old end, where no
    // elements exist yet to assign to.
    const Case cases[] = {
        {"range shorter than tail", 1, {10, 11}},
        {"range as long as tail", 3, {10, 11, 12}},
        {"range longer than tail", 4, {10, 11, 12, 13}},
        {"range longer than whole vector at front", 0, {10, 11, 12, 13, 14, 15, 16, 17}},
        {"at end", 6, {10, 11}},
        {"empty range", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> expected{1, 2, 3, 4, 5, 6};
        expected.insert(expected.begin() + c.pos, c.range.begin(), c.range.end());

        // No slot is spare here, so any range that is not empty forces a reallocation.
        qk::SmallVector<Logged, 6> tracked{1, 2, 3, 4, 5, 6};
        auto it = tracked.insert(tracked.begin() + c.pos, c.range.begin(), c.range.end());
        EXPECT_EQ(it, tracked.begin() + c.pos);
        EXPECT_EQ(valuesOf(tracked), expected);

        // The longest case needs 6 + 8 = 14 slots, so with 16 inline this vector shifts in place
        // each time.
        qk::SmallVector<int, 16> pod{1, 2, 3, 4, 5, 6};
        pod.insert(pod.begin() + c.pos, c.range.begin(), c.range.end());
        EXPECT_EQ(valuesOf(pod), expected);
    }
}

TEST_F(SmallVectorTest, RangeConstructorCopiesInOrder) {
    const int source[] = {4, 5, 6, 7, 8};
    qk::SmallVector<Logged, 2> v(std::begin(source), std::end(source));
    EXPECT_EQ(valuesOf(v), (std::vector<int>{4, 5, 6, 7, 8}));
    // The exact length and the growth rule, 2 * 2 + 1, both come to 5.
    EXPECT_EQ(v.capacity(), 5u);
}

TEST_F(SmallVectorTest, MoveAssignFromHeapVectorStealsStorageAndLeavesSourceWithoutRoom) {
    qk::SmallVector<Logged, 2> source{1, 2, 3};
    // Three elements do not fit in two slots; only heap storage can be handed over by pointer.
    ASSERT_FALSE(source.isSmall());
    const Logged* storage = source.data();
    qk::SmallVector<Logged, 2> target{9};
    target = std::move(source);
    EXPECT_EQ(target.data(), storage);
    EXPECT_EQ(valuesOf(target), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.capacity(), 0u);
    EXPECT_TRUE(source.isSmall());

    // The source counts as small again but reports no capacity, despite its two inline slots. The
    // next push therefore allocates, with 2 * 0 + 1 = 1 slot.
    source.push_back(4);
    EXPECT_EQ(source.capacity(), 1u);
    EXPECT_FALSE(source.isSmall());
}

TEST_F(SmallVectorTest, MoveAssignFromSmallVectorMovesElementsAndKeepsSourceInline) {
    struct Case {
        const char* name;
        std::vector<int> target;
    };
    // Inline elements cannot be handed over by pointer, so they are moved one by one, into live
    // elements of the target or into free slots, and any surplus in the target is destroyed.
    const Case cases[] = {{"target longer", {7, 7, 7, 7}}, {"target shorter with room", {7}},
                          {"target empty", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qk::SmallVector<Logged, 4> source{1, 2, 3};
        qk::SmallVector<Logged, 4> target(c.target.begin(), c.target.end());
        target = std::move(source);
        EXPECT_EQ(valuesOf(target), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(source.size(), 0u);
        EXPECT_EQ(source.capacity(), 4u);
        EXPECT_TRUE(source.isSmall());
    }
    qk::SmallVector<Logged, 4> source{1, 2, 3};
    qk::SmallVector<Logged, 1> target{7};
    // Vectors with different inline counts are different types, so the assignment goes through
    // their common base. Three elements exceed the target's single slot, so it has to find room
    // elsewhere while the source keeps its inline four.
    static_cast<qk::SmallVectorImpl<Logged>&>(target) = std::move(source);
    EXPECT_EQ(valuesOf(target), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(source.capacity(), 4u);
}

TEST_F(SmallVectorTest, CopyAssignCoversShrinkGrowAndInPlaceCases) {
    struct Case {
        const char* name;
        std::vector<int> target;
        std::vector<int> source;
    };
    const Case cases[] = {
        {"target longer", {9, 9, 9, 9, 9}, {1, 2}},
        {"target shorter, needs storage", {9}, {1, 2, 3, 4, 5, 6, 7}},
        {"target shorter, has room", {9}, {1, 2, 3}},
        {"empty source", {9, 9}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qk::SmallVector<Logged, 4> target(c.target.begin(), c.target.end());
        const qk::SmallVector<Logged, 4> source(c.source.begin(), c.source.end());
        target = source;
        EXPECT_EQ(valuesOf(target), c.source);
        EXPECT_EQ(valuesOf(source), c.source);
    }
    qk::SmallVector<Logged, 4> self{1, 2};
    // Self-assignment must leave the elements alone; clearing the target first would also empty
    // the source.
    self = *&self;
    EXPECT_EQ(valuesOf(self), (std::vector<int>{1, 2}));
}

TEST_F(SmallVectorTest, CopyAssignDropsExcessFromTheBack) {
    qk::SmallVector<Logged, 4> target{1, 2, 3, 4};
    const qk::SmallVector<Logged, 4> source{5};
    // Clears the entries left by the temporaries of the two initialiser lists, so the log covers
    // only the assignment.
    Logged::log.clear();
    target = source;
    // The first element is assigned over, not destroyed, so there is no ~1. The surplus goes from
    // the back.
    EXPECT_EQ(Logged::log, (std::vector<std::string>{"~4", "~3", "~2"}));
}

TEST_F(SmallVectorTest, SwapExchangesHeapStorageAndCopiesSmallContents) {
    {
        SCOPED_TRACE("both on the heap");
        // One inline slot puts both vectors on the heap, so swapping needs only to exchange
        // pointers and counts.
        qk::SmallVector<Logged, 1> a{1, 2, 3};
        qk::SmallVector<Logged, 1> b{4, 5};
        const Logged* aData = a.data();
        const Logged* bData = b.data();
        a.swap(b);
        EXPECT_EQ(a.data(), bData);
        EXPECT_EQ(b.data(), aData);
        EXPECT_EQ(valuesOf(a), (std::vector<int>{4, 5}));
        EXPECT_EQ(valuesOf(b), (std::vector<int>{1, 2, 3}));
    }
    {
        SCOPED_TRACE("small with heap");
        // Only b is on the heap here, so elements have to cross over one by one, and a must grow
        // to take four.
        qk::SmallVector<Logged, 2> a{1};
        qk::SmallVector<Logged, 2> b{4, 5, 6, 7};
        const Logged* bData = b.data();
        a.swap(b);
        EXPECT_EQ(valuesOf(a), (std::vector<int>{4, 5, 6, 7}));
        EXPECT_EQ(valuesOf(b), (std::vector<int>{1}));
        EXPECT_EQ(b.data(), bData) << "elements are copied, storage stays";
        // Neither vector is inline any more: a has grown, and b kept its heap block although it
        // holds one element.
        b.swap(a);
        EXPECT_EQ(valuesOf(b), (std::vector<int>{4, 5, 6, 7}));
        EXPECT_EQ(valuesOf(a), (std::vector<int>{1}));
    }
    {
        SCOPED_TRACE("with itself");
        qk::SmallVector<uint64_t, 2> a{1, 2, 3};
        // Swapping a vector with itself must not lose or repeat anything.
        a.swap(a);
        EXPECT_EQ(valuesOf(a), (std::vector<int>{1, 2, 3}));
    }
}

TEST_F(SmallVectorTest, ResizeValueInitialisesAndShrinksFromTheBack) {
    qk::SmallVector<int, 2> ints{5};
    ints.resize(6);
    EXPECT_EQ(valuesOf(ints), (std::vector<int>{5, 0, 0, 0, 0, 0}));

    qk::SmallVector<Logged, 2> v{1, 2, 3, 4};
    Logged::log.clear();
    v.resize(1);
    EXPECT_EQ(Logged::log, (std::vector<std::string>{"~4", "~3", "~2"}));
    // The new elements are default constructed with value 0; the 2 and 3 dropped earlier must not
    // reappear.
    v.resize(3);
    EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 0, 0}));
}

TEST_F(SmallVectorTest, DestructorDestroysLastFirst) {
    {
        qk::SmallVector<Logged, 2> v{1, 2, 3};
        // Placed after construction, so the initialiser list's temporaries are not in the log that
        // the closing brace adds to.
        Logged::log.clear();
    }
    EXPECT_EQ(Logged::log, (std::vector<std::string>{"~3", "~2", "~1"}));
}

TEST_F(SmallVectorTest, GrowthMovesElementsThatHoldSmallVectors) {
    qk::SmallVector<qk::SmallVector<Logged, 2>, 1> outer;
    outer.emplace_back();
    outer[0].push_back(1);
    // The outer vector has one inline slot, so this grows it and moves outer[0], which still holds
    // its element inline. A plain byte copy would leave the inner data pointer aimed at the old
    // location.
    outer.emplace_back();
    outer[1].append({2, 3, 4});
    outer.emplace_back();
    ASSERT_EQ(outer.size(), 3u);
    EXPECT_EQ(valuesOf(outer[0]), (std::vector<int>{1}));
    EXPECT_TRUE(outer[0].isSmall());
    EXPECT_EQ(valuesOf(outer[1]), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(outer[2].empty());
    // An inner vector built in heap storage still has its own two inline slots.
    EXPECT_EQ(outer[2].capacity(), 2u);
}

TEST_F(SmallVectorTest, EraseAndPopBackKeepOrder) {
    qk::SmallVector<Logged, 4> v{1, 2, 3, 4, 5, 6};
    v.erase(v.begin() + 1);
    EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 3, 4, 5, 6}));
    // The end of the range is excluded: this removes 3 and 4 and keeps 5.
    v.erase(v.begin() + 1, v.begin() + 3);
    EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 5, 6}));
    v.pop_back();
    EXPECT_EQ(valuesOf(v), (std::vector<int>{1, 5}));
    v.clear();
    EXPECT_TRUE(v.empty());
}

// Instantiated for element types of differing width, because both the count type and the byte size
// decide where the limit lies.
template <class T>
void reserveElements(size_t count) {
    qk::SmallVector<T, 2> v;
    v.reserve(count);
}

// The pattern ^$ demands that the dying process writes nothing to stderr. For uint16_t the count
// is 2^63, and at two bytes each that makes 2^64 bytes, one more than 64 bits can express.
TEST(SmallVectorDeathTest, LimitOverflowAbortsSilently) {
    // Above the 32-bit size limit.
    EXPECT_EXIT(reserveElements<uint32_t>(size_t(0xFFFFFFFF) + 1), ::testing::KilledBySignal(SIGABRT), "^$");
    EXPECT_EXIT(reserveElements<std::string>(size_t(0xFFFFFFFF) + 1), ::testing::KilledBySignal(SIGABRT), "^$");
    // 64-bit sizes: the byte size no longer fits in 64 bits.
    EXPECT_EXIT(reserveElements<uint16_t>(SIZE_MAX / 2 + 1), ::testing::KilledBySignal(SIGABRT), "^$");
}

// The second argument picks the way out: true raises SIGABRT, false exits with code 1. In both
// cases the message text must not appear on stderr.
TEST(SmallVectorDeathTest, FatalErrorAbortsOrExitsSilently) {
    EXPECT_EXIT(qk::report_fatal_error("boom", true), ::testing::KilledBySignal(SIGABRT), "^$");
    EXPECT_EXIT(qk::report_fatal_error("boom", false), ::testing::ExitedWithCode(1), "^$");
}

} // namespace
