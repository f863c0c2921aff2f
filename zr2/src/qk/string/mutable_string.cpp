/*
 * Growable byte string whose block stays NUL-terminated through every edit made here. Edits funnel
 * into a few primitives: insertBytes, insertFill and removeBytes shift the tail, growTo and
 * moveToBlock replace the block, and setLength records the new length. The order is to make room
 * first, then write the bytes, then call setLength, because growing may free the block that
 * earlier pointers refer to. Text taken from the string itself is therefore turned into an offset
 * or copied before anything moves. A string without a block has length and capacity 0, and
 * freeze() returns the string to that state.
 */
#include "qk/string/mutable_string.h"

#include "qk/string/text_ops.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qk {

namespace {

using textops::CaseMode;

constexpr size_t kMinGrowth = 16;

// Null becomes an empty view, since building a string_view from a null pointer is undefined.
std::string_view viewOf(char const* text) {
    return text ? std::string_view(text) : std::string_view();
}

// Borrows the list's storage, so the view is good only while the caller's list lives. NUL
// characters in the list count as text.
std::string_view viewOf(std::initializer_list<char> chars) {
    return {chars.begin(), chars.size()};
}

} // namespace

MutableString::MutableString(size_t n) {
    // No block is made for zero bytes; data() creates one later if a writable pointer is asked
    // for.
    if (n == 0) return;
    allocate(n, n);
    std::memset(buffer_->chars(), 0, n);
}

MutableString::MutableString(size_t n, char ch) {
    assign(n, ch);
}
MutableString::MutableString(std::string_view text) {
    assign(text);
}
MutableString::MutableString(ImmutableString const& text) {
    assign(text.view());
}
MutableString::MutableString(char const* text) {
    assign(text);
}
MutableString::MutableString(char const* text, size_t n) {
    assign(text, n);
}
MutableString::MutableString(std::initializer_list<char> chars) {
    assign(chars);
}
// Sizes the block to the other string's length; its spare capacity is not carried over.
MutableString::MutableString(MutableString const& other) {
    assign(other.view());
}

MutableString::MutableString(MutableString&& other) noexcept
    : buffer_(other.buffer_), length_(other.length_), capacity_(other.capacity_) {
    // Both objects would otherwise free the same block in their destructors.
    other.buffer_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
}

MutableString::~MutableString() {
    release();
}

MutableString& MutableString::operator=(MutableString const& other) {
    if (this != &other) assign(other.view());
    return *this;
}

MutableString& MutableString::operator=(MutableString&& other) noexcept {
    // Must come before release(), which would throw away the text being moved.
    if (this == &other) return *this;
    release();
    // This string is empty after release(), so the swap also leaves the source empty without a
    // block.
    swap(other);
    return *this;
}

MutableString& MutableString::operator=(char ch) {
    return assign(std::string_view(&ch, 1));
}

MutableString& MutableString::assign(std::string_view text) {
    // The new block is filled before the old one is freed, so assigning a
    // part of this string's own text is safe.
    StringBuffer* old = buffer_;
    // Detaches the old block without freeing it, because text may point into it. The block is not
    // reused even when the new text would fit, so capacity becomes exactly the new size, and empty
    // text leaves no block.
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    if (!text.empty()) {
        allocate(text.size(), text.size());
        std::memcpy(buffer_->chars(), text.data(), text.size());
    }
    StringBuffer::destroy(old);
    return *this;
}

MutableString& MutableString::assign(char const* text) {
    return assign(viewOf(text));
}

MutableString& MutableString::assign(char const* text, size_t n) {
    return assign(text ? std::string_view(text, n) : std::string_view());
}

MutableString& MutableString::assign(std::initializer_list<char> chars) {
    return assign(viewOf(chars));
}

MutableString& MutableString::assign(size_t n, char ch) {
    // Releasing first is fine here: the fill character was passed by value, so nothing still needs
    // the old text.
    release();
    if (n == 0) return *this;
    allocate(n, n);
    std::memset(buffer_->chars(), static_cast<unsigned char>(ch), n);
    return *this;
}

void MutableString::release() {
    StringBuffer::destroy(buffer_);
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

char* MutableString::data() {
    if (!buffer_) allocate(1, 0);
    return buffer_->chars();
}

// Copies at most n bytes, writes no NUL and returns the number copied. With length 5, pos 3 and n
// 10 the result is 2; a null dst or a pos at or past the end gives 0.
size_t MutableString::copy(char* dst, size_t n, size_t pos) const {
    if (!dst || pos >= length_) return 0;
    size_t const count = std::min<size_t>(n, length_ - pos);
    std::memcpy(dst, data() + pos, count);
    return count;
}

void MutableString::swap(MutableString& other) noexcept {
    std::swap(buffer_, other.buffer_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
}

void MutableString::allocate(size_t capacity, size_t length) {
    buffer_ = StringBuffer::create(capacity);
    capacity_ = capacity;
    // The length may equal the capacity, so the terminator can land at index `capacity`: the block
    // needs one byte more than the capacity asked for.
    setLength(length);
}

// Needs a block and n no greater than capacity_. The header's capacity field receives the length,
// so the real room is known only from capacity_.
void MutableString::setLength(size_t n) {
    length_ = n;
    buffer_->capacity = n;
    buffer_->chars()[n] = '\0';
}

// Keeps the text and its length and changes only the room; capacity must be at least length_.
// Pointers and iterators into the old block are dead afterwards.
void MutableString::moveToBlock(size_t capacity) {
    StringBuffer* old = buffer_;
    size_t const length = length_;
    allocate(capacity, length);
    if (old) std::memcpy(buffer_->chars(), old->chars(), length);
    StringBuffer::destroy(old);
}

void MutableString::reserve(size_t n) {
    if (capacity_ < n) moveToBlock(n);
}

// The factor of 1.5 keeps repeated appends from reallocating each time. Needing 1 byte with no
// block gives 16; needing 21 with capacity 20 gives max(21, 30, 16) = 30.
void MutableString::growTo(size_t n) {
    if (capacity_ >= n) return;
    moveToBlock(std::max({n, static_cast<size_t>(capacity_ + capacity_ / 2), kMinGrowth}));
}

void MutableString::growForExtra(size_t extra) {
    growTo(length_ + extra);
}

void MutableString::shrink_to_fit() {
    if (!buffer_ || length_ == capacity_) return;
    // An empty string gives up its block altogether instead of moving to one of capacity 0.
    if (length_ == 0) {
        release();
        return;
    }
    moveToBlock(length_);
}

// Keeps the block and its capacity for reuse, unlike release().
void MutableString::clear() {
    if (buffer_) setLength(0);
}

void MutableString::resize(size_t n, char ch) {
    // Lengthening goes through insertFill and so follows the growth policy; shortening only moves
    // the terminator and keeps the capacity.
    if (n > length_) {
        insertFill(length_, n - length_, ch);
        return;
    }
    if (buffer_) setLength(n);
}

// Compares as integers, since ordering pointers into unrelated blocks is not defined by the
// language. The terminator's address counts as inside, so a pointer to the end is also handled as
// own text.
bool MutableString::overlapsText(char const* p) const {
    if (!buffer_) return false;
    auto const address = reinterpret_cast<uintptr_t>(p);
    auto const first = reinterpret_cast<uintptr_t>(buffer_->chars());
    return address >= first && address <= first + length_;
}

MutableString& MutableString::append(std::string_view text) {
    if (text.empty()) return *this;
    if (overlapsText(text.data())) {
        // Growing frees the block; the same bytes sit at the same offset of
        // the new one.
        size_t const offset = static_cast<size_t>(text.data() - buffer_->chars());
        // Clips the source to the current text. The source then ends at or before length_, where
        // the copy starts, so memcpy never sees overlapping ranges.
        size_t const n = std::min(text.size(), static_cast<size_t>(length_) - offset);
        growForExtra(n);
        std::memcpy(buffer_->chars() + length_, buffer_->chars() + offset, n);
        setLength(length_ + n);
        return *this;
    }
    growForExtra(text.size());
    std::memcpy(buffer_->chars() + length_, text.data(), text.size());
    setLength(length_ + text.size());
    return *this;
}

MutableString& MutableString::append(char const* text) {
    return append(viewOf(text));
}

MutableString& MutableString::append(char const* text, size_t n) {
    if (!text) return *this;
    return append(std::string_view(text, n));
}

MutableString& MutableString::append(ImmutableString const& text, size_t pos, size_t n) {
    // string_view::substr throws when pos is past the end; this returns early instead and appends
    // nothing.
    if (pos >= text.size()) return *this;
    return append(text.view().substr(pos, n));
}

MutableString& MutableString::append(std::initializer_list<char> chars) {
    return append(viewOf(chars));
}

MutableString& MutableString::append(size_t n, char ch) {
    insertFill(length_, n, ch);
    return *this;
}

// The character arrives by value, so pushing one of the string's own characters survives a
// reallocation.
void MutableString::push_back(char ch) {
    growForExtra(1);
    buffer_->chars()[length_] = ch;
    setLength(length_ + 1);
}

void MutableString::pop_back() {
    if (length_ > 0) setLength(length_ - 1);
}

// A position past the end is pulled back to the end, which makes the call an append.
void MutableString::insertBytes(size_t pos, char const* bytes, size_t n) {
    if (n == 0) return;
    pos = std::min<size_t>(pos, length_);
    // An offset, as append() uses, would not do here: opening the gap may shift part of the
    // source, so own text is copied out first.
    std::string aliasCopy;
    if (overlapsText(bytes)) {
        size_t const offset = static_cast<size_t>(bytes - buffer_->chars());
        aliasCopy.assign(bytes, std::min(n, static_cast<size_t>(length_) - offset));
        bytes = aliasCopy.data();
        n = aliasCopy.size();
        if (n == 0) return;
    }
    growForExtra(n);
    char* chars = buffer_->chars();
    // The tail may overlap its destination, hence memmove. With length 5, pos 2 and n 3, the 3
    // bytes at offset 2 go to offset 5. The old terminator is not moved; setLength writes a new
    // one.
    std::memmove(chars + pos + n, chars + pos, length_ - pos);
    std::memcpy(chars + pos, bytes, n);
    setLength(length_ + n);
}

void MutableString::insertFill(size_t pos, size_t n, char ch) {
    if (n == 0) return;
    pos = std::min<size_t>(pos, length_);
    growForExtra(n);
    char* chars = buffer_->chars();
    std::memmove(chars + pos + n, chars + pos, length_ - pos);
    std::memset(chars + pos, static_cast<unsigned char>(ch), n);
    setLength(length_ + n);
}

void MutableString::removeBytes(size_t pos, size_t n) {
    if (pos >= length_ || n == 0) return;
    // Clips by subtracting from the length rather than computing pos + n, which would wrap for
    // npos. With length 5, pos 1 and n npos, 4 bytes go.
    n = std::min<size_t>(n, length_ - pos);
    char* chars = buffer_->chars();
    std::memmove(chars + pos, chars + pos + n, length_ - pos - n);
    setLength(length_ - n);
}

MutableString& MutableString::insert(size_t pos, std::string_view text) {
    insertBytes(pos, text.data(), text.size());
    return *this;
}

MutableString& MutableString::insert(size_t pos, std::initializer_list<char> chars) {
    return insert(pos, viewOf(chars));
}

MutableString& MutableString::insert(size_t pos, char const* text) {
    return insert(pos, viewOf(text));
}

MutableString& MutableString::insert(size_t pos, char const* text, size_t n) {
    if (text) insertBytes(pos, text, n);
    return *this;
}

MutableString& MutableString::insert(size_t pos, size_t n, char ch) {
    insertFill(pos, n, ch);
    return *this;
}

MutableString::iterator MutableString::insert(iterator where, char ch) {
    return insert(where, 1, ch);
}

MutableString::iterator MutableString::insert(iterator where, size_t n, char ch) {
    // Taken as an index before the fill, because growing may free the block that `where` points
    // into; the returned iterator is rebuilt from the current block.
    size_t const pos = static_cast<size_t>(where - data());
    insertFill(pos, n, ch);
    return data() + pos;
}

MutableString::iterator MutableString::insert(iterator where, std::initializer_list<char> chars) {
    size_t const pos = static_cast<size_t>(where - data());
    insert(pos, chars);
    return data() + pos;
}

MutableString& MutableString::erase(size_t pos, size_t n) {
    removeBytes(pos, n);
    return *this;
}

MutableString::iterator MutableString::erase(iterator where) {
    size_t const pos = static_cast<size_t>(where - data());
    removeBytes(pos, 1);
    // Designates the character that followed the erased one, or the end.
    return data() + pos;
}

MutableString::iterator MutableString::erase(iterator first, iterator last) {
    size_t const pos = static_cast<size_t>(first - data());
    removeBytes(pos, static_cast<size_t>(last - first));
    return data() + pos;
}

MutableString& MutableString::replace(size_t pos, size_t n, std::string_view text) {
    // Own text is copied first because removeBytes shifts the characters before insertBytes reads
    // them. The copy also keeps the same-length memcpy free of overlap.
    std::string aliasCopy;
    if (overlapsText(text.data()) && !text.empty()) {
        size_t const offset = static_cast<size_t>(text.data() - buffer_->chars());
        aliasCopy.assign(text.data(), std::min(text.size(), static_cast<size_t>(length_) - offset));
        text = aliasCopy;
    }
    // Counts only characters that exist: with length 5, pos 4 and n 9 it is 1. A pos past the end
    // removes nothing, and insertBytes then appends the text.
    size_t const removed = pos > length_ ? 0 : std::min<size_t>(n, length_ - pos);
    if (removed == text.size()) {
        // Same length: no move, no allocation.
        if (removed) std::memcpy(buffer_->chars() + pos, text.data(), removed);
        return *this;
    }
    removeBytes(pos, removed);
    insertBytes(pos, text.data(), text.size());
    return *this;
}

MutableString& MutableString::replace(size_t pos, size_t n, char const* text, size_t count) {
    return replace(pos, n, text ? std::string_view(text, count) : std::string_view());
}

MutableString& MutableString::replace(size_t pos, size_t n, char const* text) {
    return replace(pos, n, viewOf(text));
}

MutableString& MutableString::replace(size_t pos, size_t n, size_t count, char ch) {
    removeBytes(pos, n);
    insertFill(pos, count, ch);
    return *this;
}

MutableString& MutableString::replace(iterator first, iterator last, std::string_view text) {
    size_t const pos = static_cast<size_t>(first - data());
    return replace(pos, static_cast<size_t>(last - first), text);
}

MutableString& MutableString::replace(iterator first, iterator last, size_t count, char ch) {
    size_t const pos = static_cast<size_t>(first - data());
    return replace(pos, static_cast<size_t>(last - first), count, ch);
}

ImmutableString MutableString::freeze() {
    if (!buffer_) return {};
    // Writable accessors let callers overwrite the terminator, so it and the header length are
    // written again before the block is handed over. Spare capacity is not trimmed.
    setLength(length_);
    ImmutableString result = ImmutableString::adopt(buffer_, buffer_->chars(), length_);
    // The block now belongs to the result; keeping the pointer would make the destructor free it
    // too.
    buffer_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    return result;
}

MutableString MutableString::substr(size_t pos, size_t n) const {
    if (pos >= length_) return {};
    return MutableString(view().substr(pos, n));
}

int MutableString::compare(std::string_view other) const {
    return textops::compareBytes(view(), other);
}

size_t MutableString::lengthUtf8() const {
    return textops::lengthUtf8(view());
}
unsigned int MutableString::atUtf8(size_t n) const {
    return textops::atUtf8(view(), n);
}
size_t MutableString::findUtf8(unsigned int codePoint, size_t from) const {
    return textops::findUtf8(view(), codePoint, from);
}
size_t MutableString::utf8ToByteIndex(size_t n) const {
    return textops::utf8ToByteIndex(view(), n);
}
size_t MutableString::byteToUtf8Index(size_t offset) const {
    return textops::byteToUtf8Index(view(), offset);
}
MutableString MutableString::substrUtf8(size_t start, size_t count) const {
    return MutableString(textops::substrUtf8(view(), start, count));
}

namespace {

MutableString& transformCase(MutableString& s, bool utf8, CaseMode mode) {
    // The empty check keeps the writable data() from allocating a block just to transform nothing.
    // The length is not updated afterwards, so the transformation has to work within the existing
    // byte count.
    if (!s.empty()) textops::transformCase(s.data(), s.size(), utf8, mode);
    return s;
}

} // namespace

MutableString& MutableString::toLowerInPlace() {
    return transformCase(*this, false, CaseMode::Lower);
}
MutableString& MutableString::toUpperInPlace() {
    return transformCase(*this, false, CaseMode::Upper);
}
MutableString& MutableString::toTitleCaseInPlace() {
    return transformCase(*this, false, CaseMode::Title);
}
MutableString& MutableString::toLowerUtf8InPlace() {
    return transformCase(*this, true, CaseMode::Lower);
}
MutableString& MutableString::toUpperUtf8InPlace() {
    return transformCase(*this, true, CaseMode::Upper);
}
MutableString& MutableString::toTitleCaseUtf8InPlace() {
    return transformCase(*this, true, CaseMode::Title);
}

MutableString& MutableString::trimInPlace() {
    // Cutting the end first costs only a new terminator and leaves less to shift. With 6 bytes and
    // bounds 2 to 4, 2 bytes move instead of 4.
    return trimEndInPlace().trimStartInPlace();
}

MutableString& MutableString::trimStartInPlace() {
    auto const bounds = textops::trimBounds(view(), true, false);
    removeBytes(0, bounds.start);
    return *this;
}

MutableString& MutableString::trimEndInPlace() {
    auto const bounds = textops::trimBounds(view(), false, true);
    if (buffer_ && bounds.end < length_) setLength(bounds.end);
    return *this;
}

} // namespace qk
