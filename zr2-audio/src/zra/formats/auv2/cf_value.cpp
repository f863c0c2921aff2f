/*
 * Implements reference-counted property values as one plain struct whose kind tells which fields
 * count. The make functions hand out a value with one reference, containers add their own
 * reference to what they hold, and the last release frees a value along with its hold on its
 * children. Accessors check the kind first and answer null, zero, false or an empty view on a
 * mismatch; kindOf alone reads its argument unchecked. Text passes the UTF-8 check before it is
 * stored.
 */
#include "zra/formats/auv2/cf_value.h"

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace zra::cf {

namespace {
// Raised and lowered by the constructor and destructor of Value. It is only a tally that orders no
// other memory, so relaxed access is enough.
std::atomic<int64_t> gLive{0};
}

struct Value {
    explicit Value(Kind k) : kind(k) { gLive.fetch_add(1, std::memory_order_relaxed); }
    ~Value() { gLive.fetch_sub(1, std::memory_order_relaxed); }

    mutable std::atomic<int32_t> refs{1};
    Kind kind;
    // One body for every kind keeps the layer free of virtual dispatch.
    std::string text;                  // string text, URL path
    int64_t intValue = 0;              // number
    double doubleValue = 0.0;
    bool isFloat = false;
    std::vector<uint8_t> bytes;        // data
    // Mutable because a Ref points to const, yet arrayAppend and dictionarySet change the
    // containers through it. In a dictionary, items[i] belongs to keys[i], so both vectors must
    // grow together.
    mutable std::vector<const void*> items; // array items; dictionary values
    mutable std::vector<Ref> keys;     // dictionary keys
    bool retainsItems = true;
};

namespace {

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = uint8_t(s[i]);
        // n is the number of continuation bytes that the lead byte announces; 9 marks a byte that
        // cannot start a character.
        const size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        // Lead bytes 0xC0 and 0xC1 could only begin overlong forms. The length test fails a
        // sequence cut off by the end of the text; the added 1 keeps it from ever failing plain
        // ASCII.
        if (n == 9 || (n == 1 && c < 0xC2) || i + n >= s.size() + (n == 0)) return false;
        // The mask keeps the payload bits of the lead byte, and each further byte adds six: E2 82
        // AC gives 2, then 0x82, then 0x20AC.
        uint32_t cp = n == 0 ? c : c & (0x3Fu >> n);
        for (size_t k = 1; k <= n; ++k) {
            const auto d = uint8_t(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last plane.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

bool is(Ref v, Kind k) {
    return v != nullptr && v->kind == k;
}

} // namespace

bool isUtf8(std::string_view bytes) {
    return validUtf8(bytes);
}

Ref retain(Ref v) {
    if (v) v->refs.fetch_add(1, std::memory_order_relaxed);
    return v;
}

void release(Ref v) {
    // Only the thread that takes the count from 1 to 0 goes on. The acquire-release order lets it
    // see the other threads' writes before it deletes.
    if (!v || v->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Children are released recursively. An array made without retaining may hold pointers that
    // are not values at all, so its items must not be touched.
    if (v->retainsItems)
        for (const void* item : v->items) release(static_cast<Ref>(item));
    for (Ref k : v->keys) release(k);
    delete v;
}

Kind kindOf(Ref v) {
    return v->kind;
}

bool isKind(Ref v, Kind k) {
    return is(v, k);
}

int32_t retainCount(Ref v) {
    return v ? v->refs.load(std::memory_order_relaxed) : 0;
}

Ref makeString(std::string_view utf8) {
    if (!validUtf8(utf8)) return nullptr;
    auto* v = new Value(Kind::String);
    v->text.assign(utf8);
    return v;
}

std::string_view stringText(Ref v) {
    return is(v, Kind::String) ? std::string_view(v->text) : std::string_view();
}

Ref makeInt(int64_t n) {
    auto* v = new Value(Kind::Number);
    v->intValue = n;
    // Both forms are stored so that either getter works; the double is rounded for integers beyond
    // 2^53.
    v->doubleValue = double(n);
    return v;
}

Ref makeDouble(double d) {
    auto* v = new Value(Kind::Number);
    v->doubleValue = d;
    v->isFloat = true;
    // The bounds lie just inside the int64 range, outside which the conversion is undefined. NaN
    // fails both comparisons and gives 0; 2.7 gives 2.
    v->intValue = d > -9.2e18 && d < 9.2e18 ? int64_t(d) : 0;
    return v;
}

bool numberInt(Ref v, int64_t& out) {
    if (!is(v, Kind::Number)) return false;
    out = v->intValue;
    return true;
}

bool numberDouble(Ref v, double& out) {
    if (!is(v, Kind::Number)) return false;
    out = v->doubleValue;
    return true;
}

Ref makeData(const void* bytes, size_t size) {
    auto* v = new Value(Kind::Data);
    // With size 0 the pointer is not used, so it may be null.
    if (size) v->bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    return v;
}

const uint8_t* dataBytes(Ref v) {
    return is(v, Kind::Data) ? v->bytes.data() : nullptr;
}

size_t dataSize(Ref v) {
    return is(v, Kind::Data) ? v->bytes.size() : 0;
}

Ref makeArray(bool retainsItems) {
    auto* v = new Value(Kind::Array);
    v->retainsItems = retainsItems;
    return v;
}

void arrayAppend(Ref a, const void* item) {
    if (!is(a, Kind::Array)) return;
    if (a->retainsItems) retain(static_cast<Ref>(item));
    a->items.push_back(item);
}

size_t arrayCount(Ref a) {
    return is(a, Kind::Array) ? a->items.size() : 0;
}

const void* arrayItem(Ref a, size_t i) {
    return is(a, Kind::Array) && i < a->items.size() ? a->items[i] : nullptr;
}

Ref makeDictionary() {
    return new Value(Kind::Dictionary);
}

void dictionarySet(Ref d, std::string_view key, Ref value) {
    if (!is(d, Kind::Dictionary) || !value) return;
    // Retained before the old value is released: setting a key again to the value it already holds
    // could otherwise free that value.
    retain(value);
    for (size_t i = 0; i < d->keys.size(); ++i) {
        if (stringText(d->keys[i]) == key) {
            // Replacing keeps the entry's position and its key object.
            release(static_cast<Ref>(d->items[i]));
            d->items[i] = value;
            return;
        }
    }
    Ref k = makeString(key);
    // The key was not UTF-8: nothing is stored, and the reference taken above is given back.
    if (!k) {
        release(value);
        return;
    }
    d->keys.push_back(k);
    d->items.push_back(value);
}

Ref dictionaryGet(Ref d, std::string_view key) {
    if (!is(d, Kind::Dictionary)) return nullptr;
    for (size_t i = 0; i < d->keys.size(); ++i)
        if (stringText(d->keys[i]) == key) return static_cast<Ref>(d->items[i]);
    return nullptr;
}

size_t dictionaryCount(Ref d) {
    return is(d, Kind::Dictionary) ? d->keys.size() : 0;
}

Ref dictionaryKeyAt(Ref d, size_t i) {
    return i < dictionaryCount(d) ? d->keys[i] : nullptr;
}

Ref dictionaryValueAt(Ref d, size_t i) {
    return i < dictionaryCount(d) ? static_cast<Ref>(d->items[i]) : nullptr;
}

Ref makeFileUrl(std::string_view path) {
    if (path.empty() || path[0] != '/' || !validUtf8(path)) return nullptr;
    auto* v = new Value(Kind::Url);
    v->text.assign(path);
    return v;
}

std::string_view urlPath(Ref v) {
    return is(v, Kind::Url) ? std::string_view(v->text) : std::string_view();
}

bool equal(Ref a, Ref b) {
    if (a == b) return true;
    if (!a || !b || a->kind != b->kind) return false;
    switch (a->kind) {
    case Kind::String:
    case Kind::Url: return a->text == b->text;
    // If either side is a float, the doubles decide, so 3 equals 3.0. Two integers are compared
    // exactly, without rounding.
    case Kind::Number: return a->isFloat || b->isFloat ? a->doubleValue == b->doubleValue : a->intValue == b->intValue;
    case Kind::Data: return a->bytes == b->bytes;
    case Kind::Array:
        // Arrays that do not retain hold opaque pointers that cannot be compared by content, so
        // they equal only themselves.
        if (a->items.size() != b->items.size() || !a->retainsItems || !b->retainsItems) return false;
        for (size_t i = 0; i < a->items.size(); ++i)
            if (!equal(static_cast<Ref>(a->items[i]), static_cast<Ref>(b->items[i]))) return false;
        return true;
    case Kind::Dictionary:
        // Keys are unique within a dictionary, so equal counts plus a match for each key of a
        // prove the same key set in any order. A key that b lacks yields null, which equals no
        // stored value.
        if (a->keys.size() != b->keys.size()) return false;
        for (size_t i = 0; i < a->keys.size(); ++i)
            if (!equal(static_cast<Ref>(a->items[i]), dictionaryGet(b, stringText(a->keys[i])))) return false;
        return true;
    }
    return false;
}

int64_t liveValues() {
    return gLive.load(std::memory_order_relaxed);
}

} // namespace zra::cf
