/*
 * Collects pieces of text as segments and joins them only when a result is asked for. Each segment
 * holds an owned std::string, a borrowed view or an ImmutableString, with kind_ telling which one
 * is live, and text() reads all three alike. The append overloads skip empty input and add each
 * length to totalLength_, which build and buildStdString use to size their result once.
 */
#include "qk/string/string_builder.h"

#include <cstring>
#include <new>
#include <utility>

#include "qk/string/string_buffer.h"

namespace qk {

StringBuilder::Segment::Segment(const std::string& text) : kind_(kOwned) { ::new (&owned_) std::string(text); }

StringBuilder::Segment::Segment(std::string&& text) : kind_(kOwned) { ::new (&owned_) std::string(std::move(text)); }

// Keeps only the pointer and length, so the characters must stay alive and unchanged until the
// last build that reads them.
StringBuilder::Segment::Segment(std::string_view text) : kind_(kView) {
    view_.data = text.data();
    view_.length = text.size();
}

StringBuilder::Segment::Segment(const ImmutableString& text) : kind_(kShared) {
    ::new (&shared_) ImmutableString(text);
}

StringBuilder::Segment::Segment(const Segment& other) { constructFrom(other); }

StringBuilder::Segment::Segment(Segment&& other) noexcept { constructFrom(std::move(other)); }

StringBuilder::Segment& StringBuilder::Segment::operator=(const Segment& other) {
    if (this == &other) return *this;
    // Must run before constructFrom overwrites kind_, which selects the destructor. The self-check
    // above keeps a segment from destroying its own source.
    destroyActive();
    constructFrom(other);
    return *this;
}

StringBuilder::Segment& StringBuilder::Segment::operator=(Segment&& other) noexcept {
    if (this == &other) return *this;
    destroyActive();
    constructFrom(std::move(other));
    return *this;
}

StringBuilder::Segment::~Segment() { destroyActive(); }

void StringBuilder::Segment::destroyActive() {
    if (kind_ == kOwned) owned_.~basic_string();
    else if (kind_ == kShared) shared_.~ImmutableString();
}

void StringBuilder::Segment::constructFrom(const Segment& other) {
    kind_ = other.kind_;
    if (kind_ == kOwned) ::new (&owned_) std::string(other.owned_);
    else if (kind_ == kShared) ::new (&shared_) ImmutableString(other.shared_);
    else view_ = other.view_;
}

// Expects no live member here, as the new one is built over raw storage. The source keeps its
// kind_, so its moved-from member is still destroyed by its own destructor.
void StringBuilder::Segment::constructFrom(Segment&& other) {
    kind_ = other.kind_;
    if (kind_ == kOwned) ::new (&owned_) std::string(std::move(other.owned_));
    else if (kind_ == kShared) ::new (&shared_) ImmutableString(std::move(other.shared_));
    else view_ = other.view_;
}

std::string_view StringBuilder::Segment::text() const {
    switch (kind_) {
    case kOwned: return owned_;
    case kView: return {view_.data, view_.length};
    case kShared: return shared_.view();
    }
    return {};
}

StringBuilder& StringBuilder::append(std::string_view text) {
    if (text.empty()) return *this;
    segments_.emplace_back(text);
    totalLength_ += text.size();
    return *this;
}

// Borrows the characters as the view overload does; null adds nothing.
StringBuilder& StringBuilder::append(const char* text) {
    if (text == nullptr) return *this;
    return append(std::string_view(text));
}

StringBuilder& StringBuilder::append(const std::string& text) {
    if (text.empty()) return *this;
    segments_.emplace_back(text);
    totalLength_ += text.size();
    return *this;
}

StringBuilder& StringBuilder::append(std::string&& text) {
    if (text.empty()) return *this;
    // Read before the move, which may empty the text: "abc" must still add 3 to the total.
    const size_t length = text.size();
    segments_.emplace_back(std::move(text));
    text.clear(); // a moved-from string is only promised to be valid
    totalLength_ += length;
    return *this;
}

StringBuilder& StringBuilder::append(const ImmutableString& text) {
    if (text.empty()) return *this;
    segments_.emplace_back(text);
    totalLength_ += text.size();
    return *this;
}

// With "ab" and "cde" the block gets capacity 5, the copies land at offsets 0 and 2, and the NUL
// at 5. The segments are left as they are, so a later call can build again.
ImmutableString StringBuilder::build() const {
    if (totalLength_ == 0) return ImmutableString();
    StringBuffer* buffer = StringBuffer::create(totalLength_);
    char* out = buffer->chars();
    for (const Segment& segment : segments_) {
        const std::string_view text = segment.text();
        memcpy(out, text.data(), text.size());
        out += text.size();
    }
    *out = '\0';
    return ImmutableString::adopt(buffer, buffer->chars(), totalLength_);
}

std::string StringBuilder::buildStdString() const {
    std::string result;
    result.reserve(totalLength_);
    for (const Segment& segment : segments_) result.append(segment.text());
    return result;
}

} // namespace qk
