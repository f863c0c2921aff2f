#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qk/container/small_vector.h"
#include "qk/string/immutable_string.h"

namespace qk {

// Gathers text segments and concatenates them in one pass into a string
// allocated at the final size. Views point at the caller's text,
// which must stay alive and unchanged until the last build; standard
// strings are copied or taken over; shared strings are shared.
//
// Threads: a builder belongs to one thread.
class StringBuilder {
public:
    class Segment {
    public:
        enum Kind : uint32_t { kOwned = 0, kView = 1, kShared = 2 };

        explicit Segment(const std::string& text);
        explicit Segment(std::string&& text);
        explicit Segment(std::string_view text);
        explicit Segment(const ImmutableString& text);
        Segment(const Segment& other);
        Segment(Segment&& other) noexcept;
        Segment& operator=(const Segment& other);
        Segment& operator=(Segment&& other) noexcept;
        ~Segment();

        Kind kind() const { return kind_; }
        std::string_view text() const;

    private:
        void destroyActive();
        void constructFrom(const Segment& other);
        void constructFrom(Segment&& other);

        Kind kind_;
        union {
            std::string owned_;
            struct {
                const char* data;
                size_t length;
            } view_;
            ImmutableString shared_;
        };
    };

    StringBuilder() = default;

    StringBuilder& append(std::string_view text);
    // A null or empty C string appends nothing.
    StringBuilder& append(const char* text);
    StringBuilder& append(const std::string& text);
    // Takes the text over; the argument is left empty.
    StringBuilder& append(std::string&& text);
    StringBuilder& append(const ImmutableString& text);

    template <class T>
    StringBuilder& operator+=(T&& text) {
        return append(std::forward<T>(text));
    }

    // One new string of exactly totalLength() bytes; the empty string when
    // nothing was appended. The builder is unchanged.
    ImmutableString build() const;
    std::string buildStdString() const;

    uint64_t totalLength() const { return totalLength_; }
    size_t segmentCount() const { return segments_.size(); }
    const Segment& segment(size_t index) const { return segments_[index]; }

private:
    SmallVector<Segment, 8> segments_;
    uint64_t totalLength_ = 0;
};

} // namespace qk
