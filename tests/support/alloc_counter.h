#pragma once

#include <cstdint>

namespace zr::test {

// Counts global operator new calls made on the calling thread while a
// counting scope is open, and the bytes they asked for. Linking this library replaces the program's
// operator new and delete, so only test executables that want the count
// link it (zr_alloc_counter).
class AllocCounter {
public:
    AllocCounter();
    ~AllocCounter();
    AllocCounter(const AllocCounter&) = delete;
    AllocCounter& operator=(const AllocCounter&) = delete;

    // Allocations on this thread since the scope opened.
    uint64_t count() const;
    uint64_t bytes() const;

private:
    uint64_t start_;
    uint64_t startBytes_;
    bool wasActive_;
};

} // namespace zr::test
