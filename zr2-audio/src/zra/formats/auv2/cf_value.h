#pragma once

// A small reference-counted value layer in the manner of the platform's
// property values: strings, numbers, data, arrays, dictionaries and file
// URLs. Every make* returns a new value with one reference; get* functions
// borrow. Counts are atomic, so values may be released on any thread, but a
// mutable dictionary or array is changed by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zra::cf {

enum class Kind : uint8_t { String, Number, Data, Array, Dictionary, Url };

struct Value;
using Ref = const Value*;

Ref retain(Ref value);       // null stays null
void release(Ref value);     // null is ignored
Kind kindOf(Ref value);      // value must not be null
bool isKind(Ref value, Kind kind); // false for null
int32_t retainCount(Ref value);

bool isUtf8(std::string_view bytes);

// Strings hold UTF-8; makeString refuses (null) bytes that are not UTF-8.
Ref makeString(std::string_view utf8);
// The text of a string, or an empty view for anything else.
std::string_view stringText(Ref value);

Ref makeInt(int64_t v);
Ref makeDouble(double v);
// False for a value that is not a number.
bool numberInt(Ref value, int64_t& out);
bool numberDouble(Ref value, double& out);

Ref makeData(const void* bytes, size_t size);
const uint8_t* dataBytes(Ref value);
size_t dataSize(Ref value);

// Arrays either retain their items (values of this layer) or hold plain
// pointers they never touch.
Ref makeArray(bool retainsItems);
void arrayAppend(Ref array, const void* item);
size_t arrayCount(Ref array);
const void* arrayItem(Ref array, size_t index);

// Dictionaries keyed by text; set retains the value and replaces an old one.
Ref makeDictionary();
void dictionarySet(Ref dictionary, std::string_view key, Ref value);
Ref dictionaryGet(Ref dictionary, std::string_view key);
size_t dictionaryCount(Ref dictionary);
// Key and value of entry i in insertion order (null past the end).
Ref dictionaryKeyAt(Ref dictionary, size_t index);
Ref dictionaryValueAt(Ref dictionary, size_t index);

// A file URL of an absolute path.
Ref makeFileUrl(std::string_view path);
std::string_view urlPath(Ref value);

// Deep comparison of two values (same kinds, same contents).
bool equal(Ref a, Ref b);

// Values alive in the process; tests use it to find leaks of the layer.
int64_t liveValues();

} // namespace zra::cf
