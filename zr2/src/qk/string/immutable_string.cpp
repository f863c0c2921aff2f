/*
 * Implements the string as a window (data_, length_) over either a counted StringBuffer or text
 * with no buffer, such as a literal or the shared empty text. An object with a buffer_ holds one
 * count on it; construction, assignment and destruction pass, add or release that count. Mutators
 * ask ownsSolely() first: a sole owner reuses its buffer, and otherwise the text is released or
 * rebuilt in a fresh string that is then moved in. Searches and code-point queries run over the
 * window alone.
 */
#include "qk/string/immutable_string.h"

#include "qk/string/text_ops.h"

#include <cstring>
#include <string>
#include <utility>

namespace qk {

namespace {

// Shared by empty strings that have no buffer, so data_ still points at a readable NUL.
constexpr char kEmptyText[1] = {'\0'};

using textops::CaseMode;

CaseMode caseModeOf(bool title, bool upper) {
    if (title) return CaseMode::Title;
    return upper ? CaseMode::Upper : CaseMode::Lower;
}

// Address comparison that is defined for unrelated objects.
bool liesWithin(char const* p, char const* first, char const* last) {
    auto const address = reinterpret_cast<uintptr_t>(p);
    return address >= reinterpret_cast<uintptr_t>(first) && address < reinterpret_cast<uintptr_t>(last);
}

} // namespace

ImmutableString::ImmutableString() noexcept : buffer_(nullptr), data_(kEmptyText), length_(0) {}

// Delegating to the default constructor sets buffer_ to null before allocate() runs. allocate()
// releases whatever buffer_ holds, so an unset pointer would be treated as a buffer.
ImmutableString::ImmutableString(std::string_view text) : ImmutableString() {
    if (text.empty()) return;
    std::memcpy(allocate(text.size()), text.data(), text.size());
}

ImmutableString::ImmutableString(char const* text)
    : ImmutableString(text ? std::string_view(text) : std::string_view()) {}

ImmutableString::ImmutableString(char const* text, size_t length)
    : ImmutableString(text ? std::string_view(text, length) : std::string_view()) {}

ImmutableString::ImmutableString(std::string const& text) : ImmutableString(std::string_view(text)) {}

// The window is copied as it stands, so a copy of a trimmed string starts at the same offset in
// the shared buffer.
ImmutableString::ImmutableString(ImmutableString const& other) noexcept
    : buffer_(other.buffer_), data_(other.data_), length_(other.length_) {
    if (buffer_) buffer_->retain();
}

// The count passes over with the pointer, so nothing is retained; resetting other keeps its
// destructor from releasing that count too.
ImmutableString::ImmutableString(ImmutableString&& other) noexcept
    : buffer_(other.buffer_), data_(other.data_), length_(other.length_) {
    other.reset();
}

ImmutableString& ImmutableString::operator=(ImmutableString const& other) noexcept {
    // Self-assignment must stop here: releaseBuffer() would reset other as well, and the text
    // would be lost.
    if (this == &other) return *this;
    // Counting the new buffer first keeps it alive when both share it.
    if (other.buffer_) other.buffer_->retain();
    releaseBuffer();
    buffer_ = other.buffer_;
    data_ = other.data_;
    length_ = other.length_;
    return *this;
}

ImmutableString& ImmutableString::operator=(ImmutableString&& other) noexcept {
    if (this == &other) return *this;
    releaseBuffer();
    buffer_ = other.buffer_;
    data_ = other.data_;
    length_ = other.length_;
    other.reset();
    return *this;
}

ImmutableString::~ImmutableString() {
    releaseBuffer();
}

// With buffer_ left null, ownsSolely() is false, so mutators never write into the static text.
// Empty input keeps kEmptyText, so a null view does not reach data_.
ImmutableString ImmutableString::borrowStatic(std::string_view staticText) noexcept {
    ImmutableString result;
    if (staticText.empty()) return result;
    result.data_ = staticText.data();
    result.length_ = staticText.size();
    return result;
}

// There is no retain() here: the caller's count becomes this string's, and the caller must not
// release it as well.
ImmutableString ImmutableString::adopt(StringBuffer* buffer, char const* data, size_t length) noexcept {
    ImmutableString result;
    result.buffer_ = buffer;
    // data is never null, so readers need no check.
    if (data) result.data_ = data;
    result.length_ = length;
    return result;
}

// The old text may be gone once this returns, so a caller that still needs it must allocate into a
// separate string, as appendView() does. length_ is n at once, so all n characters must be filled
// in.
char* ImmutableString::allocate(size_t n) {
    releaseBuffer();
    buffer_ = StringBuffer::create(n);
    data_ = buffer_->chars();
    length_ = n;
    return buffer_->chars();
}

// Forgets the buffer without releasing it. This is right only when the count has been released or
// handed to another object, as in the moves.
void ImmutableString::reset() noexcept {
    buffer_ = nullptr;
    data_ = kEmptyText;
    length_ = 0;
}

void ImmutableString::releaseBuffer() noexcept {
    if (buffer_) buffer_->release();
    reset();
}

void ImmutableString::clear() {
    if (!ownsSolely()) {
        releaseBuffer();
        return;
    }
    // The window also goes back to the start of the buffer, so room given up by an earlier
    // trimStartInPlace() is usable again.
    buffer_->chars()[0] = '\0';
    data_ = buffer_->chars();
    length_ = 0;
}

ImmutableString& ImmutableString::assignFromView(std::string_view text) {
    if (text.empty()) {
        releaseBuffer();
        return *this;
    }
    if (ownsSolely() && buffer_->capacity >= text.size()) {
        char* chars = buffer_->chars();
        // text may be a view into this same buffer and overlap the target, as when "abcdef" is
        // assigned its own "bcdef"; memcpy would not allow that.
        std::memmove(chars, text.data(), text.size());
        chars[text.size()] = '\0';
        data_ = chars;
        length_ = text.size();
        return *this;
    }
    // Filling the new buffer before releasing the old one keeps a view into
    // our own text valid while it is copied.
    ImmutableString fresh(text);
    *this = std::move(fresh);
    return *this;
}

ImmutableString& ImmutableString::appendView(std::string_view text) {
    if (text.empty()) return *this;
    size_t const newLength = length_ + text.size();
    if (ownsSolely() && buffer_->capacity >= newLength) {
        char* chars = buffer_->chars();
        // Moving our text down could overwrite the bytes being appended.
        std::string aliasCopy;
        // The range includes the terminator's byte. aliasCopy is declared outside this block
        // because text refers to it until the append is done.
        if (liesWithin(text.data(), chars, chars + buffer_->capacity + 1)) {
            aliasCopy.assign(text.data(), text.size());
            text = aliasCopy;
        }
        // Room counts from the window's start. With capacity 16, 5 characters at offset 6 and 7 to
        // append, room is 10 but 12 are needed, so the text slides to offset 0, the new bytes land
        // at 5 to 11 and the NUL at 12.
        size_t const room = buffer_->capacity - static_cast<size_t>(data_ - chars);
        if (room < newLength) {
            std::memmove(chars, data_, length_);
            data_ = chars;
        }
        char* out = writableData();
        std::memcpy(out + length_, text.data(), text.size());
        out[newLength] = '\0';
        length_ = newLength;
        return *this;
    }
    // text may still point into the old buffer; building in a separate object keeps that buffer
    // alive until the move below.
    ImmutableString fresh;
    char* out = fresh.allocate(newLength);
    std::memcpy(out, data_, length_);
    std::memcpy(out + length_, text.data(), text.size());
    *this = std::move(fresh);
    return *this;
}

int ImmutableString::compare(std::string_view other) const {
    return textops::compareBytes(view(), other);
}

bool ImmutableString::starts_with(std::string_view prefix) const {
    return view().starts_with(prefix);
}
bool ImmutableString::ends_with(std::string_view suffix) const {
    return view().ends_with(suffix);
}

// Positions in this and the following searches count bytes from the window's start, so after a
// trim 0 is the first byte kept.
size_t ImmutableString::find(std::string_view needle, size_t pos) const {
    return view().find(needle, pos);
}
size_t ImmutableString::find(char ch, size_t pos) const {
    return view().find(ch, pos);
}
size_t ImmutableString::rfind(std::string_view needle, size_t pos) const {
    return view().rfind(needle, pos);
}
size_t ImmutableString::rfind(char ch, size_t pos) const {
    return view().rfind(ch, pos);
}
size_t ImmutableString::find_first_of(std::string_view set, size_t pos) const {
    return view().find_first_of(set, pos);
}
size_t ImmutableString::find_first_not_of(std::string_view set, size_t pos) const {
    return view().find_first_not_of(set, pos);
}
size_t ImmutableString::find_last_of(std::string_view set, size_t pos) const {
    return view().find_last_of(set, pos);
}
size_t ImmutableString::find_last_not_of(std::string_view set, size_t pos) const {
    return view().find_last_not_of(set, pos);
}
bool ImmutableString::contains(std::string_view needle) const {
    return view().find(needle) != npos;
}
bool ImmutableString::contains(char ch) const {
    return view().find(ch) != npos;
}

// Tests pos first because std::string_view::substr throws when pos is past the end; here that
// gives an empty string.
ImmutableString ImmutableString::substrCopy(size_t pos, size_t n) const {
    if (pos >= length_) return {};
    return ImmutableString(view().substr(pos, n));
}

// Copies the string, which takes a count, then shifts the window: "  ab " with start 2 and end 4
// gives "ab" at data_ + 2. Needs start <= end <= length_. An empty result returns early so that it
// does not keep the buffer alive.
ImmutableString ImmutableString::narrowed(size_t start, size_t end) const {
    if (start == end) return {};
    ImmutableString result(*this);
    result.data_ += start;
    result.length_ = end - start;
    return result;
}

ImmutableString ImmutableString::trim() const {
    auto const b = textops::trimBounds(view(), true, true);
    return narrowed(b.start, b.end);
}
ImmutableString ImmutableString::trimStart() const {
    auto const b = textops::trimBounds(view(), true, false);
    return narrowed(b.start, b.end);
}
ImmutableString ImmutableString::trimEnd() const {
    auto const b = textops::trimBounds(view(), false, true);
    return narrowed(b.start, b.end);
}
// Unlike trim(), the result does not hold on to the original's buffer, and a NUL follows its text.
ImmutableString ImmutableString::trimCopy() const {
    auto const b = textops::trimBounds(view(), true, true);
    return ImmutableString(view().substr(b.start, b.end - b.start));
}
ImmutableString ImmutableString::trimStartCopy() const {
    auto const b = textops::trimBounds(view(), true, false);
    return ImmutableString(view().substr(b.start, b.end - b.start));
}
ImmutableString ImmutableString::trimEndCopy() const {
    auto const b = textops::trimBounds(view(), false, true);
    return ImmutableString(view().substr(b.start, b.end - b.start));
}

// Despite the name, utf8 selects between both rule sets. The case change runs over a buffer of the
// input's size, so the result has as many bytes as text.
ImmutableString ImmutableString::makeAsciiTransformed(std::string_view text, bool utf8, bool title,
                                                      bool upper) {
    if (text.empty()) return {};
    ImmutableString result;
    char* out = result.allocate(text.size());
    std::memcpy(out, text.data(), text.size());
    textops::transformCase(out, text.size(), utf8, caseModeOf(title, upper));
    return result;
}

ImmutableString ImmutableString::toLower() const {
    return makeAsciiTransformed(view(), false, false, false);
}
ImmutableString ImmutableString::toUpper() const {
    return makeAsciiTransformed(view(), false, false, true);
}
ImmutableString ImmutableString::toTitleCase() const {
    return makeAsciiTransformed(view(), false, true, false);
}
ImmutableString ImmutableString::toLowerUtf8() const {
    return makeAsciiTransformed(view(), true, false, false);
}
ImmutableString ImmutableString::toUpperUtf8() const {
    return makeAsciiTransformed(view(), true, false, true);
}
ImmutableString ImmutableString::toTitleCaseUtf8() const {
    return makeAsciiTransformed(view(), true, true, false);
}

ImmutableString ImmutableString::substrUtf8(size_t start, size_t count) const {
    return ImmutableString(textops::substrUtf8(view(), start, count));
}

ImmutableString& ImmutableString::transformInPlace(bool utf8, bool title, bool upper) {
    if (length_ == 0) return *this;
    // Borrowed text comes this way too, as it has no buffer to write into. The copy is complete
    // before the assignment releases what view() points at.
    if (!ownsSolely()) {
        *this = makeAsciiTransformed(view(), utf8, title, upper);
        return *this;
    }
    char* text = writableData();
    textops::transformCase(text, length_, utf8, caseModeOf(title, upper));
    // After a trim this byte may be a leftover of the cut text rather than a NUL; as the sole
    // owner we may overwrite it.
    text[length_] = '\0';
    return *this;
}

ImmutableString& ImmutableString::toLowerInPlace() {
    return transformInPlace(false, false, false);
}
ImmutableString& ImmutableString::toUpperInPlace() {
    return transformInPlace(false, false, true);
}
ImmutableString& ImmutableString::toTitleCaseInPlace() {
    return transformInPlace(false, true, false);
}
ImmutableString& ImmutableString::toLowerUtf8InPlace() {
    return transformInPlace(true, false, false);
}
ImmutableString& ImmutableString::toUpperUtf8InPlace() {
    return transformInPlace(true, false, true);
}
ImmutableString& ImmutableString::toTitleCaseUtf8InPlace() {
    return transformInPlace(true, true, false);
}

// trim() returns a second handle on the buffer and the move releases the first, so the count ends
// where it started. If nothing is left after trimming, the buffer is let go along with its
// capacity.
ImmutableString& ImmutableString::trimInPlace() {
    return *this = trim();
}
ImmutableString& ImmutableString::trimStartInPlace() {
    return *this = trimStart();
}
ImmutableString& ImmutableString::trimEndInPlace() {
    return *this = trimEnd();
}

size_t ImmutableString::lengthUtf8() const {
    return textops::lengthUtf8(view());
}
unsigned int ImmutableString::atUtf8(size_t n) const {
    return textops::atUtf8(view(), n);
}
size_t ImmutableString::findUtf8(unsigned int codePoint, size_t from) const {
    return textops::findUtf8(view(), codePoint, from);
}
size_t ImmutableString::utf8ToByteIndex(size_t n) const {
    return textops::utf8ToByteIndex(view(), n);
}
size_t ImmutableString::byteToUtf8Index(size_t offset) const {
    return textops::byteToUtf8Index(view(), offset);
}

} // namespace qk
