#pragma once

#include <cstddef>

// Raw memory operations. The system calls these instead of the C library so
// that the one place to instrument or replace them is here.

namespace qk {

// Regions must not overlap; returns dst.
void* memCopy(void* dst, void const* src, size_t n);
// Regions may overlap; returns dst.
void* memMove(void* dst, void const* src, size_t n);
void* memSet(void* dst, unsigned char value, size_t n);
// Negative, 0 or positive by the first differing byte taken as unsigned.
int memCmp(void const* a, void const* b, size_t n);

} // namespace qk
