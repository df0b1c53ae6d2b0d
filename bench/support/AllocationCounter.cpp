// The counting replacement of the global allocation functions.
#include "bench/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// Every operator new increments this counter and no delete decrements it, so it only grows.
uint64_t bench::g_allocations = 0;

void* operator new(std::size_t size) {
    ++bench::g_allocations;
    // A size of 0 is requested as 1 byte, so a zero-size allocation still gets a distinct non-null
    // block.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Array forms forward to the scalar forms, so each allocation is counted exactly once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++bench::g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// The deletes only free memory and leave the counter unchanged.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
