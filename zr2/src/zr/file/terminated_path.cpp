#include "zr/file/terminated_path.h"

#include <cstring>

namespace zr {

TerminatedPath::TerminatedPath(std::string_view text) {
    // The native calls would stop at an inner NUL and act on a shorter path,
    // another item than the one named. The empty text makes them fail instead.
    if (text.find('\0') != std::string_view::npos) text = {};
    if (text.size() < sizeof stack_) {
        if (!text.empty()) std::memcpy(stack_, text.data(), text.size());
        stack_[text.size()] = '\0';
        data_ = stack_;
    } else {
        heap_.assign(text);
        data_ = heap_.c_str();
    }
}

} // namespace zr
