#pragma once

#include <exception>
#include <string>

namespace zr::async::test {

// The message of the exception e holds; "?" when it is not a std::exception.
inline std::string messageOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "?";
    }
}

} // namespace zr::async::test
