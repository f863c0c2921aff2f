#pragma once

#include <string>
#include <string_view>

namespace zr {

// NUL-terminated copy of a path view for the native calls: on the stack for
// ordinary lengths, on the heap beyond. Lives for the duration of one call.
// A view with a NUL inside becomes the empty text, which names nothing.
class TerminatedPath {
public:
    explicit TerminatedPath(std::string_view text);
    TerminatedPath(TerminatedPath const&) = delete;
    TerminatedPath& operator=(TerminatedPath const&) = delete;

    char const* c_str() const { return data_; }

private:
    char stack_[512];
    std::string heap_;
    char const* data_;
};

} // namespace zr
