/*
 * Replaces the global operator new and delete and counts what each thread allocates while an
 * AllocCounter is open on it. Each form of new goes through allocate or allocateAligned, which
 * call note before taking memory from the C heap. The totals only grow; a counter remembers where
 * they stood when it opened and reports the difference.
 */
#include "support/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {

// Thread-local, so counting needs no locks and other threads' allocations stay out. The constant
// initial values also mean that operator new can run early in a thread without any set-up code.
thread_local bool gCounting = false;
thread_local uint64_t gAllocations = 0;
thread_local uint64_t gBytes = 0;

// Must not allocate, since it runs inside operator new and would call itself. It records the size
// asked for, before any rounding, and counts requests that then fail.
void note(std::size_t size) {
    if (!gCounting) return;
    ++gAllocations;
    gBytes += size;
}

void* allocate(std::size_t size) {
    note(size);
    // malloc(0) may return null, which allocateOrThrow would take for a failure.
    if (size == 0) size = 1;
    return std::malloc(size);
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    note(size);
    std::size_t a = static_cast<std::size_t>(align);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64 become
    // 163 / 64 * 64 = 128. A size of 0 stays 0 here and is given one full alignment unit below.
    std::size_t rounded = (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded == 0 ? a : rounded);
}

void* allocateOrThrow(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t align) {
    void* p = allocateAligned(size, align);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

namespace zr::test {

AllocCounter::AllocCounter() : start_(gAllocations), startBytes_(gBytes), wasActive_(gCounting) { gCounting = true; }

// Puts back the earlier flag instead of clearing it, so an outer counter goes on counting after an
// inner one ends. Counters must close in reverse order of opening.
AllocCounter::~AllocCounter() { gCounting = wasActive_; }

// Reads the calling thread's total, so it is only meaningful on the thread that opened the
// counter.
uint64_t AllocCounter::count() const { return gAllocations - start_; }

uint64_t AllocCounter::bytes() const { return gBytes - startBytes_; }

} // namespace zr::test

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return allocateAlignedOrThrow(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAlignedOrThrow(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocateAligned(size, align);
}

// All forms can share free, because memory from malloc and from aligned_alloc is released the same
// way. Replacing only some forms could pair this heap with another allocator.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
