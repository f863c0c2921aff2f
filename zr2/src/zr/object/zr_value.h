#pragma once

#include <cstdint>
#include <string_view>

#include "qk/container/list_backend.h"
#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "qk/string/number_text.h"

namespace zr {

class TypedObject;
class ZRValueArray;

// Tagged union over the Type enum below, used wherever the framework passes
// untyped data around (resources, properties, widget and model values).
// Not thread-safe; use it on the UI thread.
//
// Ownership: an Object value deletes its object when released; an
// ObjectReference never does; an Array value deletes its array only when it
// owns it. A String value shares its text's buffer.
class ZRValue {
public:
    // The numbers are stored and compared across the system.
    enum Type : int8_t {
        Null = 0,
        String = 1,
        Double = 2,
        Bool = 3,
        Int = 4,
        Uint64 = 5,
        Color = 6,
        Id = 7,
        Object = 8,
        ObjectReference = 9,
        Array = 10,
    };

    enum SetPolicy : int32_t {
        Copy = 0,          // store a deep copy, owned by the value
        TakeOwnership = 1, // store the given array; the value deletes it
        Reference = 2,     // borrow the array; the caller keeps ownership
    };

    ZRValue() {}
    // The empty value of the kind; Bool gives an Int 0, numbers outside 1..10
    // give Null.
    explicit ZRValue(Type kind);
    // Takes the text by move; the argument is left empty.
    explicit ZRValue(qk::ImmutableString&& text);
    ZRValue(const ZRValue& other) { copy(other); }
    ZRValue(ZRValue&& other) noexcept { *this = static_cast<ZRValue&&>(other); }
    ZRValue& operator=(const ZRValue& other) { return copy(other); }
    ZRValue& operator=(ZRValue&& other) noexcept;
    ~ZRValue() { release(); }

    Type getType() const { return m_type; }
    bool isOwned() const { return m_owned; }
    bool isNull() const { return m_type == Null; }

    ZRValue& setNull();
    ZRValue& setString(qk::ImmutableString&& text);
    ZRValue& setString(const qk::ImmutableString& text);
    ZRValue& setDouble(double v);
    ZRValue& setInt(int v);
    ZRValue& setUint64(uint64_t v);
    ZRValue& setBool(bool v);
    ZRValue& setColor(qk::Color color);
    ZRValue& setId(uint32_t id);
    ZRValue& setObject(TypedObject* object);
    ZRValue& setObjectReference(TypedObject* object);
    ZRValue& setArray(ZRValueArray* array, SetPolicy policy);
    // Reads an unquoted resource value: Null, Bool, Int, Double, a list of
    // values, or the text itself.
    ZRValue& setFromStringAuto(const qk::ImmutableString& text);
    // Deep copy; an owned object is never duplicated (the copy holds null).
    ZRValue& copy(const ZRValue& other);
    // Moves other's content in; other ends Null. A non-owned array becomes an
    // owned deep copy.
    ZRValue& takeOver(ZRValue& other);

    int getInt() const;
    uint64_t getUint64() const;
    bool getBool() const;
    double getDouble() const;
    float getFloat() const { return float(getDouble()); }
    qk::Color getColor() const;
    // A new text form of the value; the value is unchanged.
    qk::ImmutableString getAsString() const;
    // Converts numbers, colours and ids to a String in place and returns it.
    qk::ImmutableString getString();

    // The stored payloads, for readers that already checked the kind. The
    // text is empty and the pointers null for other kinds.
    const qk::ImmutableString& stringValue() const;
    TypedObject* getObject() const;
    ZRValueArray* getArray() const;

    bool operator<(const ZRValue& other) const;

private:
    void release();
    void copyInto(const ZRValue& other);
    void takeOverInto(ZRValue& other);
    void storeArray(ZRValueArray* array, bool owned);

    union Payload {
        qk::ImmutableString text;
        double d;
        int32_t i;
        uint32_t word;
        uint64_t u64;
        TypedObject* object;
        ZRValueArray* array;

        Payload() : u64(0) {}
        ~Payload() {}
    } m_payload;
    Type m_type = Null;
    bool m_owned : 1 = false;
};

// Owning list of heap-allocated values; destroying it destroys every element.
class ZRValueArray : public qk::ListAutoDeleteOf<ZRValue> {
public:
    // A new Null element, or null when the list cannot grow.
    ZRValue* addValue();
    // Null when the index is out of range.
    ZRValue* getValue(int index) const;
    int count() const { return getCount(); }
    // A deep copy, or null when an element cannot be added.
    static ZRValueArray* clone(const ZRValueArray* source);
};

// Number-text helpers of the resource parser and the dimension converter, on
// byte strings without locale.

// Splits a terminated, writable string in place: skips leading delimiters,
// returns the token start (null at the end), terminates the token and leaves
// cursor behind it.
char* next_token(char*& cursor, const char* delimiters);
using qk::is_start_of_number;
// A ' ' followed, after more spaces, by anything else.
bool contains_non_trailing_space(std::string_view text);
// [+-] digits [. digits] then only spaces, with a digit on one side of the
// point.
bool is_number_only(std::string_view text);
bool is_number_float(std::string_view text);

} // namespace zr
