/*
 * Tests ZRValue, a variant holding numbers, text, colors, ids, objects or arrays, together with
 * ZRValueArray and the number-text helpers. The tests set a value of one kind and read it back as
 * others, then follow ownership through copy, move, takeOver and release, using a counter that
 * goes up when an object dies. Several cases hand a value something stored inside itself, where
 * the order of reading and releasing matters. The last part covers parsing of text into typed
 * values or lists, ordering, and tokenizing.
 */
#include "zr/object/zr_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zr/object/typed_object.h"

namespace zr {
namespace {

using qk::ImmutableString;

class Counted : public TypedObject {
    ZR_TYPED_OBJECT(Counted, TypedObject)
public:
    explicit Counted(int* deletions) : m_deletions(deletions) {}
    ~Counted() override { ++*m_deletions; }

private:
    // Shared with the test rather than owned, so the counter has to be declared before whatever
    // holds the object.
    int* m_deletions;
};

ZRValue parsed(const char* text) {
    ZRValue v;
    v.setFromStringAuto(ImmutableString(text));
    return v;
}

std::string str(const ImmutableString& s) {
    return s.toString();
}

TEST(ZRValue, KindConstructorsGiveEmptyValues) {
    // Codes 3 and 4 both give an Int, and codes outside the known kinds, such as 11 and -1, fall
    // back to Null. Object and Array start out owned, but an Object value still holds a null
    // pointer while an Array value has a real, empty array.
    struct Case {
        int kind;
        ZRValue::Type type;
        bool owned;
    } cases[] = {
        {0, ZRValue::Null, false},     {1, ZRValue::String, false}, {2, ZRValue::Double, false},
        {3, ZRValue::Int, false},      {4, ZRValue::Int, false},    {5, ZRValue::Uint64, false},
        {6, ZRValue::Color, false},    {7, ZRValue::Id, false},     {8, ZRValue::Object, true},
        {9, ZRValue::ObjectReference, false}, {10, ZRValue::Array, true}, {11, ZRValue::Null, false},
        {-1, ZRValue::Null, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ZRValue v{ZRValue::Type(c.kind)};
        EXPECT_EQ(v.getType(), c.type);
        EXPECT_EQ(v.isOwned(), c.owned);
        EXPECT_EQ(v.getInt(), 0);
        EXPECT_EQ(v.getObject(), nullptr);
    }
    ZRValue array(ZRValue::Array);
    ASSERT_NE(array.getArray(), nullptr);
    EXPECT_EQ(array.getArray()->count(), 0);
}

TEST(ZRValue, TextConstructorTakesTheString) {
    ImmutableString text("hello");
    ZRValue v(std::move(text));
    EXPECT_EQ(v.getType(), ZRValue::String);
    EXPECT_EQ(str(v.stringValue()), "hello");
    // The constructor moves from its argument, so the caller's string is left empty.
    EXPECT_TRUE(text.empty());
}

TEST(ZRValue, BoolKeepsItsKindAndText) {
    ZRValue v;
    v.setBool(true);
    EXPECT_EQ(v.getType(), ZRValue::Bool);
    EXPECT_EQ(str(v.getAsString()), "true");
    EXPECT_EQ(v.getInt(), 1);
    v.setBool(false);
    EXPECT_EQ(str(v.getAsString()), "false");
}

TEST(ZRValue, ConversionsByKind) {
    ZRValue s;
    // Number conversions read the leading digits and ignore the rest, so "42abc" is 42; text
    // without leading digits gives 0.
    s.setString(ImmutableString("42abc"));
    EXPECT_EQ(s.getInt(), 42);
    EXPECT_EQ(s.getUint64(), 42u);
    EXPECT_DOUBLE_EQ(s.getDouble(), 42.0);
    EXPECT_TRUE(s.getBool());
    EXPECT_EQ(ZRValue().setString(ImmutableString("abc")).getInt(), 0);

    ZRValue d;
    // Conversion to int drops the fraction towards zero: -2.75 becomes -2, not -3.
    d.setDouble(-2.75);
    EXPECT_EQ(d.getInt(), -2);
    EXPECT_FLOAT_EQ(d.getFloat(), -2.75f);
    EXPECT_TRUE(d.getBool());
    EXPECT_EQ(d.getColor(), qk::Color());
    // NaN counts as true because it is not equal to zero, yet converts to the integer 0. Values
    // too large for the target, such as 1e300, stop at its maximum.
    d.setDouble(std::nan(""));
    EXPECT_TRUE(d.getBool());
    EXPECT_EQ(d.getInt(), 0);
    d.setDouble(1e300);
    EXPECT_EQ(d.getInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(d.getUint64(), std::numeric_limits<uint64_t>::max());
    // A negative double wraps as a signed integer would, giving 2^64 - 3. C++ leaves a direct cast
    // of a negative double to an unsigned type undefined, so the conversion cannot simply cast.
    d.setDouble(-3.0);
    EXPECT_EQ(d.getUint64(), uint64_t(-3));

    ZRValue i;
    i.setInt(-5);
    EXPECT_EQ(i.getUint64(), uint64_t(-5));
    EXPECT_DOUBLE_EQ(i.getDouble(), -5.0);
    EXPECT_EQ(i.getColor(), qk::Color(uint32_t(-5)));
    EXPECT_EQ(str(i.getAsString()), "-5");

    ZRValue u;
    // Narrowing keeps the low 32 bits: 0x1234567890 becomes 0x34567890, both as an int and as a
    // packed color.
    u.setUint64(0x1234567890ull);
    EXPECT_EQ(u.getInt(), 0x34567890);
    EXPECT_EQ(u.getColor(), qk::Color(0x34567890u));
    EXPECT_DOUBLE_EQ(u.getDouble(), double(0x1234567890ull));
    EXPECT_EQ(str(u.getAsString()), "78187493520");

    ZRValue c;
    // The packed number has alpha in the top byte, then blue, green and red: ff, 80, 00 with alpha
    // 80 gives 0x800080ff. The text runs the other way, red first and alpha last. A color reads as
    // false and 0.0 even when its packed number is not zero.
    c.setColor(qk::Color(0xff, 0x80, 0x00, 0x80));
    EXPECT_EQ(c.getInt(), int32_t(0x800080ffu));
    EXPECT_EQ(c.getUint64(), 0x800080ffu);
    EXPECT_FALSE(c.getBool());
    EXPECT_EQ(c.getDouble(), 0.0);
    EXPECT_EQ(str(c.getAsString()), "#FF800080");

    ZRValue id;
    // An id widens to 64 bits without sign extension, though the same bits read as int give -1.
    // Unlike Int and Uint64, it does not convert to a color.
    id.setId(0xFFFFFFFFu);
    EXPECT_EQ(id.getColor(), qk::Color());
    EXPECT_EQ(id.getUint64(), 0xFFFFFFFFu);
    EXPECT_EQ(id.getInt(), -1);
    EXPECT_EQ(str(id.getAsString()), "4294967295");

    ZRValue b;
    b.setBool(true);
    EXPECT_EQ(b.getColor(), qk::Color());
}

// The words match in any letter case but must match whole, so "yess" is false. Other text is true
// when it reads as a nonzero number, as "7" and "-1" do.
TEST(ZRValue, StringBoolWords) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"", false}, {"TRUE", true}, {"Yes", true}, {"false", false}, {"No", false},
                 {"0", false}, {"7", true},   {"abc", false}, {"-1", true},   {"yess", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZRValue().setString(ImmutableString(c.text)).getBool(), c.value);
    }
}

TEST(ZRValue, StringConversionsStopAtTheViewEnd) {
    // A borrowed or narrowed string need not end where its bytes end.
    static const char digits[] = "123456";
    ZRValue v;
    // The view covers "12" of "123456". A conversion that ran on to the terminating zero would
    // return 123456.
    v.setString(ImmutableString::borrowStatic(std::string_view(digits, 2)));
    EXPECT_EQ(v.getInt(), 12);
    EXPECT_DOUBLE_EQ(v.getDouble(), 12.0);
    EXPECT_EQ(v.getUint64(), 12u);
    EXPECT_EQ(ZRValue().setString(ImmutableString("#ff8000")).getColor(), qk::Color(0xff, 0x80, 0x00));
    // The value is 1e-101, whose only nonzero digit is the last of 103 characters. Cutting the
    // text to a shorter buffer would turn it into 0.
    std::string longNumber = "0." + std::string(100, '0') + "1";
    EXPECT_GT(ZRValue().setString(ImmutableString(longNumber)).getDouble(), 0.0);
}

TEST(ZRValue, DoubleText) {
    // Six significant digits are kept, so 1234567 becomes 1.23457e+06, and a whole number such as
    // 2.0 is written without a decimal point.
    const std::pair<double, const char*> cases[] = {{0.5, "0.5"}, {2.0, "2"}, {1234567.0, "1.23457e+06"}};
    for (const auto& [value, text] : cases) {
        ZRValue v;
        v.setDouble(value);
        EXPECT_EQ(str(v.getAsString()), text);
    }
}

TEST(ZRValue, GetStringConvertsInPlace) {
    ZRValue v;
    v.setInt(12);
    // Reading through getString changes the value itself from Int to String. Objects and arrays
    // keep their kind: an object answers with its class name and an array with empty text.
    EXPECT_EQ(str(v.getString()), "12");
    EXPECT_EQ(v.getType(), ZRValue::String);
    int deletions = 0;
    ZRValue object;
    object.setObject(new Counted(&deletions));
    EXPECT_EQ(str(object.getString()), "Counted");
    EXPECT_EQ(object.getType(), ZRValue::Object);
    ZRValue array(ZRValue::Array);
    EXPECT_TRUE(array.getString().empty());
    EXPECT_EQ(array.getType(), ZRValue::Array);
    EXPECT_TRUE(ZRValue(ZRValue::Object).getAsString().empty());
}

TEST(ZRValue, OwnedObjectsAreDeletedOnRelease) {
    int deletions = 0;
    {
        ZRValue v;
        v.setObject(new Counted(&deletions));
        // Setting the pointer already held must not delete it, since the value would then keep a
        // dangling pointer. The next change of kind does delete it, and the second object goes
        // when v leaves the block.
        TypedObject* same = v.getObject();
        v.setObject(same);
        EXPECT_EQ(deletions, 0);
        v.setInt(1);
        EXPECT_EQ(deletions, 1);
        v.setObject(new Counted(&deletions));
    }
    EXPECT_EQ(deletions, 2);
    // Lives on the stack, so a value or a copy of it that deleted this object would be an error;
    // references leave the count at 2. Its own destructor runs after the last check, while the
    // counter declared earlier still exists.
    Counted kept(&deletions);
    {
        ZRValue ref;
        ref.setObjectReference(&kept);
        ZRValue copy(ref);
        EXPECT_EQ(copy.getObject(), &kept);
    }
    EXPECT_EQ(deletions, 2);
}

// An owned object has one owner and is not duplicated. The copy keeps the kind Object and the
// owned flag but holds null, so the two values can never delete the same object.
TEST(ZRValue, CopyingAnObjectGivesNull) {
    int deletions = 0;
    ZRValue v;
    v.setObject(new Counted(&deletions));
    ZRValue copy;
    copy.copy(v);
    EXPECT_EQ(copy.getType(), ZRValue::Object);
    EXPECT_EQ(copy.getObject(), nullptr);
    EXPECT_TRUE(copy.isOwned());
}

TEST(ZRValue, CopyingNestedArraysCopiesEveryLevel) {
    ZRValue outer(ZRValue::Array);
    // This pointer is used again after another addValue on the outer array, so elements have to
    // keep their addresses while the array grows.
    ZRValue* inner = outer.getArray()->addValue();
    inner->setArray(new ZRValueArray(), ZRValue::TakeOwnership);
    inner->getArray()->addValue()->setInt(7);
    outer.getArray()->addValue()->setString(ImmutableString("x"));

    ZRValue copy(outer);
    ASSERT_NE(copy.getArray(), outer.getArray());
    ZRValue* copiedInner = copy.getArray()->getValue(0);
    ASSERT_NE(copiedInner->getArray(), inner->getArray());
    EXPECT_EQ(copiedInner->getArray()->getValue(0)->getInt(), 7);
    EXPECT_EQ(str(copy.getArray()->getValue(1)->stringValue()), "x");
    // Positions outside the array, past the end as well as negative, give null.
    EXPECT_EQ(copy.getArray()->getValue(2), nullptr);
    EXPECT_EQ(copy.getArray()->getValue(-1), nullptr);
}

// Reference stores the caller's pointer and leaves the array alone on release, Copy clones it, and
// TakeOwnership makes the value responsible for deleting it. An unknown policy does not take
// ownership, which matters here because the array is on the stack. A null array gives a Null value
// whatever ownership was asked for.
TEST(ZRValue, ArrayPolicies) {
    ZRValueArray given;
    given.addValue()->setInt(3);

    ZRValue referenced;
    referenced.setArray(&given, ZRValue::Reference);
    EXPECT_EQ(referenced.getArray(), &given);
    EXPECT_FALSE(referenced.isOwned());
    referenced.setNull();
    EXPECT_EQ(given.count(), 1);

    ZRValue copied;
    copied.setArray(&given, ZRValue::Copy);
    EXPECT_NE(copied.getArray(), &given);
    EXPECT_TRUE(copied.isOwned());
    EXPECT_EQ(copied.getArray()->getValue(0)->getInt(), 3);

    ZRValue oddPolicy;
    oddPolicy.setArray(&given, ZRValue::SetPolicy(7));
    EXPECT_FALSE(oddPolicy.isOwned());
    oddPolicy.setArray(nullptr, ZRValue::TakeOwnership);
    EXPECT_EQ(oddPolicy.getType(), ZRValue::Null);

    ZRValue owner;
    owner.setArray(new ZRValueArray(), ZRValue::TakeOwnership);
    EXPECT_TRUE(owner.isOwned());
}

TEST(ZRValue, OwnArrayHandedBackStaysValid) {
    ZRValue v(ZRValue::Array);
    v.getArray()->addValue()->setInt(5);
    // The argument is the array the value already owns. Releasing it before cloning would copy
    // from freed memory, and TakeOwnership below must not delete the array it is about to keep.
    v.setArray(v.getArray(), ZRValue::Copy);
    ASSERT_NE(v.getArray(), nullptr);
    EXPECT_EQ(v.getArray()->getValue(0)->getInt(), 5);
    v.setArray(v.getArray(), ZRValue::TakeOwnership);
    EXPECT_EQ(v.getArray()->getValue(0)->getInt(), 5);
    EXPECT_TRUE(v.isOwned());
}

TEST(ZRValue, AssigningFromAnElementOfItsOwnArray) {
    ZRValue v(ZRValue::Array);
    v.getArray()->addValue()->setString(ImmutableString("inner"));
    v.getArray()->addValue()->setArray(new ZRValueArray(), ZRValue::TakeOwnership);
    ZRValue w(v);
    // The source sits inside the array that this assignment releases, so its content has to be
    // secured before the array goes. The move and the setString below meet the same condition.
    v.copy(*v.getArray()->getValue(0));
    EXPECT_EQ(str(v.stringValue()), "inner");
    w = std::move(*w.getArray()->getValue(1));
    EXPECT_EQ(w.getType(), ZRValue::Array);
    EXPECT_EQ(w.getArray()->count(), 0);
    ZRValue x(ZRValue::Array);
    x.getArray()->addValue()->setString(ImmutableString("deep"));
    x.setString(x.getArray()->getValue(0)->stringValue());
    EXPECT_EQ(str(x.stringValue()), "deep");
}

TEST(ZRValue, MovingLeavesTheSourceNull) {
    ZRValue a;
    a.setString(ImmutableString("text"));
    ZRValue b;
    b = std::move(a);
    EXPECT_EQ(a.getType(), ZRValue::Null);
    EXPECT_EQ(str(b.stringValue()), "text");

    int deletions = 0;
    ZRValue owner;
    owner.setObject(new Counted(&deletions));
    ZRValue moved(std::move(owner));
    EXPECT_EQ(owner.getType(), ZRValue::Null);
    EXPECT_TRUE(moved.isOwned());
    moved.setNull();
    EXPECT_EQ(deletions, 1);
    // Makes the next line a self-move, which must keep the text rather than null the value as an
    // ordinary move does to its source.
    ZRValue& alias = b;
    b = std::move(alias);
    EXPECT_EQ(str(b.stringValue()), "text");
}

TEST(ZRValue, TakeOverByKind) {
    ZRValueArray given;
    given.addValue()->setInt(9);
    ZRValue source;
    source.setArray(&given, ZRValue::Reference);
    ZRValue target;
    // The source merely refers to the array, so the target clones it and owns the clone. The
    // caller's array keeps its one element, and the source becomes Null as with the other kinds.
    target.takeOver(source);
    EXPECT_EQ(source.getType(), ZRValue::Null);
    EXPECT_TRUE(target.isOwned());
    EXPECT_NE(target.getArray(), &given);
    EXPECT_EQ(given.count(), 1);

    auto* heapArray = new ZRValueArray();
    ZRValue ownedSource;
    ownedSource.setArray(heapArray, ZRValue::TakeOwnership);
    // An array the source owns changes hands by pointer, without a clone. The object further down
    // moves likewise, so the count stays 0 until the target takes a string and releases it.
    target.takeOver(ownedSource);
    EXPECT_EQ(target.getArray(), heapArray);
    EXPECT_TRUE(target.isOwned());

    int deletions = 0;
    ZRValue objectSource;
    objectSource.setObject(new Counted(&deletions));
    target.takeOver(objectSource);
    EXPECT_EQ(objectSource.getType(), ZRValue::Null);
    EXPECT_NE(target.getObject(), nullptr);
    EXPECT_EQ(deletions, 0);

    ZRValue stringSource;
    stringSource.setString(ImmutableString("s"));
    target.takeOver(stringSource);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(str(target.stringValue()), "s");
    EXPECT_EQ(stringSource.getType(), ZRValue::Null);

    ZRValue number;
    number.setDouble(1.5);
    target.takeOver(number);
    EXPECT_EQ(target.getDouble(), 1.5);
    EXPECT_EQ(number.getType(), ZRValue::Null);
}

// Parsing is stricter than getBool: "True" stays a String, although it still reads as true. A
// number may carry trailing spaces but no leading space or exponent, and "1,2" without a space is
// plain text. A leading plus works for one number, while "+1 2" is not taken as a list.
TEST(ZRValue, ParsesUnquotedText) {
    struct Case {
        const char* text;
        ZRValue::Type type;
        const char* asString;
    } cases[] = {
        {"", ZRValue::Null, ""},           {"True", ZRValue::String, "True"}, {"true", ZRValue::Bool, "true"},
        {"no", ZRValue::Bool, "false"},    {"12", ZRValue::Int, "12"},       {"12.0", ZRValue::Double, "12"},
        {"-.5", ZRValue::Double, "-0.5"},  {"5.", ZRValue::Double, "5"},     {"+5", ZRValue::Int, "5"},
        {"5 ", ZRValue::Int, "5"},         {"1,2", ZRValue::String, "1,2"},  {"a b", ZRValue::String, "a b"},
        {" 1", ZRValue::String, " 1"},     {"1e5", ZRValue::String, "1e5"},  {".", ZRValue::String, "."},
        {"+", ZRValue::String, "+"},       {"1.x", ZRValue::String, "1.x"},  {"+1 2", ZRValue::String, "+1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZRValue v = parsed(c.text);
        EXPECT_EQ(v.getType(), c.type);
        EXPECT_EQ(str(v.getAsString()), c.asString);
    }
    EXPECT_TRUE(parsed("True").getBool());
    EXPECT_DOUBLE_EQ(parsed("-.5").getDouble(), -0.5);
}

// Text that begins with a number and has a space inside becomes an array. Runs of spaces and
// commas count as one separator, so "-1.5  ,, 2 yes" gives three elements, and each is typed by
// itself: Double, Int and Bool.
TEST(ZRValue, ParsesListsIntoArrays) {
    struct Case {
        const char* text;
        std::vector<std::pair<ZRValue::Type, std::string>> elements;
    } cases[] = {
        {"1 2 3", {{ZRValue::Int, "1"}, {ZRValue::Int, "2"}, {ZRValue::Int, "3"}}},
        {"10, 20", {{ZRValue::Int, "10"}, {ZRValue::Int, "20"}}},
        {"1 x", {{ZRValue::Int, "1"}, {ZRValue::String, "x"}}},
        {"-1.5  ,, 2 yes", {{ZRValue::Double, "-1.5"}, {ZRValue::Int, "2"}, {ZRValue::Bool, "true"}}},
        {".5 -.5", {{ZRValue::Double, "0.5"}, {ZRValue::Double, "-0.5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZRValue v = parsed(c.text);
        ASSERT_EQ(v.getType(), ZRValue::Array);
        EXPECT_TRUE(v.isOwned());
        ASSERT_EQ(v.getArray()->count(), int(c.elements.size()));
        for (int i = 0; i < v.getArray()->count(); ++i) {
            EXPECT_EQ(v.getArray()->getValue(i)->getType(), c.elements[size_t(i)].first);
            EXPECT_EQ(str(v.getArray()->getValue(i)->getAsString()), c.elements[size_t(i)].second);
        }
    }
}

TEST(ZRValue, ParsingItsOwnText) {
    ZRValue v;
    v.setString(ImmutableString("4 5"));
    // The argument is the value's own string, which parsing replaces, so the text must stay alive
    // until the new content has been built.
    v.setFromStringAuto(v.stringValue());
    ASSERT_EQ(v.getType(), ZRValue::Array);
    EXPECT_EQ(v.getArray()->count(), 2);
    v.setString(ImmutableString("7"));
    v.setFromStringAuto(v.stringValue());
    EXPECT_EQ(v.getInt(), 7);
}

TEST(ZRValue, OrderingByKindThenValue) {
    auto text = [](const char* s) { return ZRValue().setString(ImmutableString(s)); };
    // Text compares by unsigned bytes: "B" is 0x42 and comes before "a" at 0x61, and a prefix
    // comes before the longer text. With signed chars 0x80 would be negative and sort before 0x7f.
    EXPECT_TRUE(text("B") < text("a"));
    EXPECT_TRUE(text("ab") < text("abc"));
    EXPECT_FALSE(text("abc") < text("ab"));
    EXPECT_FALSE(text("") < text(""));
    EXPECT_TRUE(text("") < text("a"));
    EXPECT_TRUE(text("\x7f") < text("\x80"));
    ZRValue big;
    big.setInt(1000000);
    ZRValue small;
    small.setUint64(0);
    // The kind decides first, so an Int of 1000000 comes before a Uint64 of 0.
    EXPECT_TRUE(big < small);
    ZRValue neg;
    neg.setInt(-1);
    EXPECT_TRUE(neg < big);
    ZRValue nan;
    nan.setDouble(std::nan(""));
    ZRValue one;
    one.setDouble(1.0);
    EXPECT_TRUE(nan < one);
    EXPECT_TRUE(one < nan);
    ZRValue c1;
    c1.setColor(qk::Color(0x7FFFFFFFu));
    ZRValue c2;
    c2.setColor(qk::Color(0x80000000u));
    // Colors compare as unsigned numbers; as signed ints 0x80000000 would be negative and come
    // first.
    EXPECT_TRUE(c1 < c2);
    EXPECT_FALSE(ZRValue() < ZRValue());
}

TEST(ZRValueArray, CloneOfNestedValues) {
    ZRValueArray source;
    source.addValue()->setInt(1);
    source.addValue()->setString(ImmutableString("two"));
    // The clone is a separate heap array that the caller has to delete.
    ZRValueArray* copy = ZRValueArray::clone(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count(), 2);
    EXPECT_EQ(str(copy->getValue(1)->stringValue()), "two");
    delete copy;
}

// Looks at the beginning of the text alone, so "5px" passes. A minus or a point must lead to a
// digit, and a plus is not accepted.
TEST(NumberText, StartOfNumber) {
    struct Case {
        std::string_view text;
        bool expected;
    } cases[] = {
        {"", false},   {"5", true},   {"-5", true},  {".5", true},  {"-.5", true}, {"+5", false},
        {"-", false},  {".", false},  {"-.", false}, {"-.a", false}, {"a1", false}, {"--1", false},
        {"5px", true}, {" 5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_start_of_number(c.text), c.expected);
    }
    // Reads no further than the view.
    EXPECT_FALSE(is_start_of_number(std::string_view("-.5", 2)));
}

// Trailing spaces are harmless to both checks, but a tab is not treated as a space. In "1  ," the
// comma after the spaces makes them inner ones.
TEST(NumberText, NumberOnlyAndSpaces) {
    struct Case {
        const char* text;
        bool numberOnly;
        bool innerSpace;
    } cases[] = {
        {"5.", true, false},  {".5", true, false},   {"-.5", true, false}, {"7  ", true, false},
        {".", false, false},  {"+", false, false},   {"1.x", false, false}, {"1e5", false, false},
        {" 1", false, true},  {"1 2", false, true},  {"1,2", false, false}, {"", false, false},
        {"1\t", false, false}, {"1  ,", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_number_only(c.text), c.numberOnly);
        EXPECT_EQ(contains_non_trailing_space(c.text), c.innerSpace);
    }
    // True for "a.b", so the answer does not show that the text is a number at all.
    EXPECT_TRUE(is_number_float("a.b"));
    EXPECT_FALSE(is_number_float("12"));
}

TEST(NumberText, NextTokenSplitsInPlace) {
    // Has to be a writable array, because next_token ends tokens inside the buffer and returns
    // pointers into it. The cursor is passed by reference and moves on with each call. Leading,
    // repeated and trailing separators produce no empty tokens.
    char text[] = ",, one  two,three ,";
    char* cursor = text;
    std::vector<std::string> tokens;
    while (char* token = next_token(cursor, ", ")) {
        tokens.emplace_back(token);
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
    char empty[] = "";
    cursor = empty;
    EXPECT_EQ(next_token(cursor, ", "), nullptr);
    char last[] = "end";
    cursor = last;
    EXPECT_STREQ(next_token(cursor, " "), "end");
    // After the last token the cursor rests on the terminating zero, so a further call returns
    // null instead of reading past the buffer.
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(next_token(cursor, " "), nullptr);
}

} // namespace
} // namespace zr
