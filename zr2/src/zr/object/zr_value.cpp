/*
 * Stores one value of varying type as a tagged union: m_type tells which member of m_payload is
 * live, and m_owned whether a held array or object is deleted with it. Setters release the old
 * content before storing the new, so input that may live inside the old content is secured first.
 * Copies and take-overs are built in a temporary and moved in. Getters convert on reading, and
 * setFromStringAuto picks a type from a text with the helpers at the end.
 */
#include "zr/object/zr_value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "qk/math/saturate.h"
#include "qk/string/format.h"
#include "qk/string/number_text.h"
#include "zr/object/typed_object.h"

namespace zr {

namespace {

// The C conversions need a terminated text, and a shared string may be a
// narrowed view of a longer buffer. Short texts are copied on the stack.
class TerminatedText {
public:
    // Up to 63 characters fit m_small together with the terminator; a text of 64 goes to m_large.
    explicit TerminatedText(std::string_view text) {
        if (text.size() < sizeof(m_small)) {
            std::memcpy(m_small, text.data(), text.size());
            m_small[text.size()] = '\0';
            m_text = m_small;
        } else {
            m_large.assign(text.data(), text.size());
            m_text = m_large.c_str();
        }
    }
    const char* c_str() const { return m_text; }

private:
    char m_small[64];
    std::string m_large;
    const char* m_text = nullptr;
};

// atoi through strtol, so that out-of-range texts have a defined result.
int textToInt(std::string_view text) {
    TerminatedText t(text);
    return int(std::strtol(t.c_str(), nullptr, 10));
}

double textToDouble(std::string_view text) {
    double v = 0;
    qk::readNumber(text, v);
    return v;
}

uint64_t textToUint64(std::string_view text) {
    TerminatedText t(text);
    return std::strtoull(t.c_str(), nullptr, 10);
}

// Folds ASCII capitals in text only, so word must be given in lower case.
bool equalsIgnoreCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

// Casting a double that is out of the target's range is undefined in C++, so those cases are
// settled first: NaN gives 0, and 2^64 or more gives the maximum. Negatives pass through int64_t,
// so -1.0 becomes 18446744073709551615 and -0.5 becomes 0.
uint64_t doubleToUint64(double d) {
    if (!(d == d)) {
        return 0;
    }
    if (d >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    if (d < 0.0) {
        // Negative values wrap as a signed conversion would.
        return d <= -9223372036854775808.0 ? uint64_t(std::numeric_limits<int64_t>::min())
                                            : uint64_t(int64_t(d));
    }
    return uint64_t(d);
}

const qk::ImmutableString& emptyText() {
    static const qk::ImmutableString empty;
    return empty;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// An Array starts as an empty array that this value owns, not as null. The setters call release,
// so m_type must already be valid when the body runs.
ZRValue::ZRValue(Type kind) {
    switch (kind) {
    case String: new (&m_payload.text) qk::ImmutableString(); m_type = String; break;
    case Double: setDouble(0.0); break;
    case Bool:
    case Int: setInt(0); break;
    case Uint64: setUint64(0); break;
    case Color: setColor(qk::Color()); break;
    case Id: setId(0); break;
    case Object: setObject(nullptr); break;
    case ObjectReference: setObjectReference(nullptr); break;
    case Array: storeArray(new ZRValueArray(), true); break;
    default: break;
    }
}

ZRValue::ZRValue(qk::ImmutableString&& text) {
    new (&m_payload.text) qk::ImmutableString(std::move(text));
    m_type = String;
}

// The string sits in a union, so its destructor has to be called by hand. An ObjectReference or a
// borrowed array is merely forgotten. The value ends as Null, so a second call has no effect.
void ZRValue::release() {
    if (m_type == String) {
        m_payload.text.~ImmutableString();
    } else if (m_type == Array && m_owned) {
        delete m_payload.array;
    } else if (m_type == Object && m_owned) {
        delete m_payload.object;
    }
    m_payload.u64 = 0;
    m_type = Null;
    m_owned = false;
}

ZRValue& ZRValue::operator=(ZRValue&& other) noexcept {
    if (&other == this) {
        return *this;
    }
    // The content leaves other before this value lets go of its own, which
    // may be the array that holds other.
    Type type = other.m_type;
    bool owned = other.m_owned;
    // A string must be moved by its constructor, while any other payload travels as the raw bits
    // of u64 together with its ownership flag. As other is Null afterwards, only one of the two
    // values deletes the content.
    if (type == String) {
        qk::ImmutableString text(std::move(other.m_payload.text));
        other.release();
        release();
        new (&m_payload.text) qk::ImmutableString(std::move(text));
    } else {
        uint64_t raw = other.m_payload.u64;
        other.m_payload.u64 = 0;
        other.m_type = Null;
        other.m_owned = false;
        release();
        m_payload.u64 = raw;
    }
    m_type = type;
    m_owned = owned;
    return *this;
}

ZRValue& ZRValue::setNull() {
    release();
    return *this;
}

ZRValue& ZRValue::setString(qk::ImmutableString&& text) {
    if (m_type == String && &text == &m_payload.text) {
        return *this;
    }
    // Moved out before the release, which would destroy text if it lives in this value's own
    // array.
    qk::ImmutableString taken(std::move(text));
    release();
    new (&m_payload.text) qk::ImmutableString(std::move(taken));
    m_type = String;
    return *this;
}

ZRValue& ZRValue::setString(const qk::ImmutableString& text) {
    if (m_type == String && &text == &m_payload.text) {
        return *this;
    }
    // Shared before the release: the text may live inside this value's array.
    qk::ImmutableString shared(text);
    release();
    new (&m_payload.text) qk::ImmutableString(std::move(shared));
    m_type = String;
    return *this;
}

ZRValue& ZRValue::setDouble(double v) {
    release();
    m_payload.d = v;
    m_type = Double;
    return *this;
}

ZRValue& ZRValue::setInt(int v) {
    release();
    m_payload.i = v;
    m_type = Int;
    return *this;
}

ZRValue& ZRValue::setUint64(uint64_t v) {
    release();
    m_payload.u64 = v;
    m_type = Uint64;
    return *this;
}

ZRValue& ZRValue::setBool(bool v) {
    release();
    m_payload.i = v ? 1 : 0;
    m_type = Bool;
    return *this;
}

ZRValue& ZRValue::setColor(qk::Color color) {
    release();
    m_payload.word = color.value;
    m_type = Color;
    return *this;
}

ZRValue& ZRValue::setId(uint32_t id) {
    release();
    m_payload.word = id;
    m_type = Id;
    return *this;
}

// Takes ownership, so the object is deleted on release unless it is moved on first. Setting the
// object already held returns early, since release could delete it just before it is stored again.
ZRValue& ZRValue::setObject(TypedObject* object) {
    if (m_type == Object && m_payload.object == object) {
        return *this;
    }
    release();
    m_payload.object = object;
    m_type = Object;
    m_owned = true;
    return *this;
}

ZRValue& ZRValue::setObjectReference(TypedObject* object) {
    release();
    m_payload.object = object;
    m_type = ObjectReference;
    return *this;
}

// Overwrites the payload without releasing it, so the value must hold nothing when this is called.
void ZRValue::storeArray(ZRValueArray* array, bool owned) {
    m_payload.array = array;
    m_type = Array;
    m_owned = owned;
}

// Copy stores a clone, TakeOwnership makes this value delete the array later, and any other policy
// borrows it, so the caller must keep it alive. A null array leaves the value Null.
ZRValue& ZRValue::setArray(ZRValueArray* array, SetPolicy policy) {
    if (policy == Copy) {
        // Copied before the release, which may delete the source.
        ZRValueArray* copied = array ? ZRValueArray::clone(array) : nullptr;
        release();
        if (copied) {
            storeArray(copied, true);
        }
        return *this;
    }
    if (m_type == Array && array == m_payload.array) {
        // Handing a value its own array must not free it under itself; taking
        // ownership of it is the only change that makes sense.
        if (policy == TakeOwnership) {
            m_owned = true;
        }
        return *this;
    }
    release();
    if (array) {
        storeArray(array, policy == TakeOwnership);
    }
    return *this;
}

// Expects an empty receiver, since the Array case stores without a release.
void ZRValue::copyInto(const ZRValue& other) {
    switch (other.m_type) {
    case String: setString(other.m_payload.text); break;
    case Double: setDouble(other.m_payload.d); break;
    case Bool: setBool(other.m_payload.i != 0); break;
    case Int: setInt(other.m_payload.i); break;
    case Uint64: setUint64(other.m_payload.u64); break;
    case Color: setColor(qk::Color(other.m_payload.word)); break;
    case Id: setId(other.m_payload.word); break;
    // The source stays the owner of its object. Copying the pointer as owned would delete it
    // twice, so the copy is an Object holding null.
    case Object: setObject(nullptr); break;
    case ObjectReference: setObjectReference(other.m_payload.object); break;
    case Array: {
        ZRValueArray* copied = ZRValueArray::clone(other.m_payload.array);
        if (copied) {
            storeArray(copied, true);
        }
        break;
    }
    default: break;
    }
}

ZRValue& ZRValue::copy(const ZRValue& other) {
    if (&other == this) {
        return *this;
    }
    // Built aside first: other may live inside the array this value releases.
    ZRValue built;
    built.copyInto(other);
    return *this = std::move(built);
}

// Expects an empty receiver and leaves other as Null. An owned array or object changes hands by
// pointer, and other's claim is cleared first so that the release at the end does not delete it. A
// borrowed array is cloned instead, because it belongs to someone else.
void ZRValue::takeOverInto(ZRValue& other) {
    switch (other.m_type) {
    case Array:
        if (other.m_owned) {
            storeArray(other.m_payload.array, true);
            other.m_payload.array = nullptr;
            other.m_owned = false;
        } else {
            setArray(other.m_payload.array, Copy);
        }
        break;
    case Object:
        m_payload.object = other.m_payload.object;
        m_type = Object;
        m_owned = other.m_owned;
        other.m_payload.object = nullptr;
        other.m_owned = false;
        break;
    default: copyInto(other); break;
    }
    other.release();
}

ZRValue& ZRValue::takeOver(ZRValue& other) {
    if (&other == this) {
        return *this;
    }
    ZRValue taken;
    taken.takeOverInto(other);
    return *this = std::move(taken);
}

// Empty text gives Null, the four lower-case words give Bool, and a lone number gives Int or
// Double; the rest is a String unless it looks like a list. So "12" becomes Int 12, "1.5" becomes
// Double 1.5, and "True" stays a String.
ZRValue& ZRValue::setFromStringAuto(const qk::ImmutableString& text) {
    std::string_view view = text.view();
    if (view.empty()) {
        return setNull();
    }
    if (view == "no" || view == "false") {
        return setBool(false);
    }
    if (view == "yes" || view == "true") {
        return setBool(true);
    }
    if (is_number_only(view)) {
        if (is_number_float(view)) {
            return setDouble(textToDouble(view));
        }
        return setInt(textToInt(view));
    }
    // Text after a space is what marks a list: "10,20" has no space and stays a String.
    if (!is_start_of_number(view) || !contains_non_trailing_space(view)) {
        return setString(text);
    }
    // A list such as "1 2 3" or "10, 20": each token is read on its own.
    auto* array = new ZRValueArray();
    std::string scratch(view);
    char* cursor = scratch.data();
    while (char* token = next_token(cursor, ", ")) {
        if (ZRValue* element = array->addValue()) {
            // Tokens contain no spaces, so this recursion goes one level deep and arrays do not
            // nest.
            element->setFromStringAuto(qk::ImmutableString(std::string_view(token)));
        }
    }
    release();
    storeArray(array, true);
    return *this;
}

// Each type narrows in its own way. A Double saturates, a Uint64 keeps its low 32 bits, so
// 4294967297 gives 1, and a Color or Id keeps its bit pattern, so 0xFFFFFFFF gives -1.
int ZRValue::getInt() const {
    switch (m_type) {
    case String: return textToInt(m_payload.text.view());
    case Double: return qk::saturateToInt(m_payload.d);
    case Bool:
    case Int: return m_payload.i;
    case Color:
    case Id: return int32_t(m_payload.word);
    case Uint64: return int32_t(uint32_t(m_payload.u64));
    default: return 0;
    }
}

uint64_t ZRValue::getUint64() const {
    switch (m_type) {
    case String: return textToUint64(m_payload.text.view());
    case Double: return doubleToUint64(m_payload.d);
    case Bool:
    case Int: return uint64_t(int64_t(m_payload.i));
    case Uint64: return m_payload.u64;
    case Color:
    case Id: return m_payload.word;
    default: return 0;
    }
}

bool ZRValue::getBool() const {
    switch (m_type) {
    case String: {
        std::string_view view = m_payload.text.view();
        if (view.empty()) {
            return false;
        }
        if (equalsIgnoreCase(view, "true") || equalsIgnoreCase(view, "yes")) {
            return true;
        }
        if (equalsIgnoreCase(view, "false") || equalsIgnoreCase(view, "no")) {
            return false;
        }
        // Other texts count by their leading whole number: "2" is true, while "0.5" and "abc" are
        // false.
        return textToInt(view) != 0;
    }
    case Double: return m_payload.d != 0.0;
    case Bool:
    case Int: return m_payload.i != 0;
    case Uint64: return m_payload.u64 != 0;
    default: return false;
    }
}

double ZRValue::getDouble() const {
    switch (m_type) {
    case String: return textToDouble(m_payload.text.view());
    case Double: return m_payload.d;
    case Bool:
    case Int: return double(m_payload.i);
    case Uint64: return double(m_payload.u64);
    default: return 0.0;
    }
}

qk::Color ZRValue::getColor() const {
    switch (m_type) {
    case String: return qk::Color::fromString(m_payload.text.view());
    case Int: return qk::Color(uint32_t(m_payload.i));
    case Color: return qk::Color(m_payload.word);
    case Uint64: return qk::Color(uint32_t(m_payload.u64));
    default: return qk::Color();
    }
}

qk::ImmutableString ZRValue::getAsString() const {
    switch (m_type) {
    case String: return m_payload.text;
    case Double: return qk::toString(m_payload.d);
    case Bool: return qk::ImmutableString::borrowStatic(m_payload.i != 0 ? "true" : "false");
    case Int: return qk::toString(m_payload.i);
    case Uint64: return qk::toString(static_cast<unsigned long long>(m_payload.u64));
    case Color: {
        qk::ImmutableString out;
        qk::Color(m_payload.word).toString(out);
        return out;
    }
    case Id: return qk::toString(static_cast<unsigned int>(m_payload.word));
    case Object:
        return m_payload.object ? qk::ImmutableString(std::string_view(m_payload.object->className()))
                                : qk::ImmutableString();
    default: return qk::ImmutableString();
    }
}

// Converts in place, unlike getAsString: an Int 7 becomes the String "7", and getType changes with
// it. An Object keeps its type, because setString would release it and delete what it owns.
qk::ImmutableString ZRValue::getString() {
    switch (m_type) {
    case String: return m_payload.text;
    case Double:
    case Bool:
    case Int:
    case Uint64:
    case Color:
    case Id: setString(getAsString()); return m_payload.text;
    case Object: return getAsString();
    default: return qk::ImmutableString();
    }
}

// Converts nothing. The reference to a held string is good only until this value next changes.
const qk::ImmutableString& ZRValue::stringValue() const {
    return m_type == String ? m_payload.text : emptyText();
}

TypedObject* ZRValue::getObject() const {
    return (m_type == Object || m_type == ObjectReference) ? m_payload.object : nullptr;
}

ZRValueArray* ZRValue::getArray() const {
    return m_type == Array ? m_payload.array : nullptr;
}

// Orders by type first and by content within a type. Strings compare bytewise over their common
// length, and on a tie the shorter comes first, so "ab" precedes "abc".
bool ZRValue::operator<(const ZRValue& other) const {
    if (m_type != other.m_type) {
        return m_type < other.m_type;
    }
    switch (m_type) {
    case String: {
        std::string_view a = m_payload.text.view();
        std::string_view b = other.m_payload.text.view();
        size_t n = a.size() < b.size() ? a.size() : b.size();
        int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
        return c != 0 ? c < 0 : a.size() < b.size();
    }
    case Double: return !(m_payload.d >= other.m_payload.d);
    case Bool:
    case Int: return m_payload.i < other.m_payload.i;
    case Color:
    case Id: return m_payload.word < other.m_payload.word;
    // Objects and arrays order by address, not by content, so two arrays with equal elements still
    // differ.
    case Uint64:
    case Object:
    case ObjectReference:
    case Array: return m_payload.u64 < other.m_payload.u64;
    default: return false;
    }
}

ZRValue* ZRValueArray::addValue() {
    auto* value = new ZRValue();
    if (!add(value)) {
        delete value;
        return nullptr;
    }
    return value;
}

ZRValue* ZRValueArray::getValue(int index) const {
    if (index < 0 || index >= getCount()) {
        return nullptr;
    }
    return get(index);
}

// Nested arrays are cloned as well, through copy and copyInto. A null source gives an empty array;
// null comes back only when an element cannot be added, after the partial copy is freed. The
// caller owns the result.
ZRValueArray* ZRValueArray::clone(const ZRValueArray* source) {
    auto* copied = new ZRValueArray();
    for (int i = 0; source && i < source->getCount(); ++i) {
        ZRValue* element = copied->addValue();
        if (!element) {
            delete copied;
            return nullptr;
        }
        element->copy(*source->get(i));
    }
    return copied;
}

// Cuts tokens out of a writable, terminated buffer by overwriting the delimiter behind each. With
// "10, 20" the first call returns "10" and leaves cursor at " 20", the second skips the space and
// returns "20", and the third returns null.
char* next_token(char*& cursor, const char* delimiters) {
    char* p = cursor + std::strspn(cursor, delimiters);
    if (*p == '\0') {
        cursor = p;
        return nullptr;
    }
    char* end = p + std::strcspn(p, delimiters);
    if (*end != '\0') {
        *end = '\0';
        cursor = end + 1;
    } else {
        cursor = end;
    }
    return p;
}

// Looks onward from the first space, so "1 2" and " 12" give true and "12 " gives false.
bool contains_non_trailing_space(std::string_view text) {
    size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    return text.find_first_not_of(' ', space) != std::string_view::npos;
}

// Takes an optional sign, digits with at most one point, and trailing spaces, but needs at least
// one digit: "-.5" and "5. " pass, while ".", " 5" and "1e5" do not.
bool is_number_only(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    return i == text.size();
}

// Looks for a point and nothing else, so it is meaningful only after is_number_only has passed;
// "5." counts as a float.
bool is_number_float(std::string_view text) {
    return text.find('.') != std::string_view::npos;
}

} // namespace zr
