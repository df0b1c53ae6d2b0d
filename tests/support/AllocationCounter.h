// AllocationCounter: replaces the global operator new/delete of the test
// program that includes it, counting allocations made while counting is on.
// Include it in exactly one source file of a test program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport {

inline std::atomic<bool> g_countAllocations{false};
inline std::atomic<long> g_allocations{0};
inline std::atomic<long> g_deallocations{0};

// Counts the allocations made during its lifetime.
class AllocationScope {
public:
    AllocationScope() : startNew_(g_allocations), startDelete_(g_deallocations) {
        g_countAllocations = true;
    }
    ~AllocationScope() { g_countAllocations = false; }
    long Allocations() const { return g_allocations - startNew_; }
    long Deallocations() const { return g_deallocations - startDelete_; }

private:
    long startNew_;
    long startDelete_;
};

}  // namespace testsupport

namespace testsupport {
inline void* CountedAllocate(std::size_t size) {
    if (g_countAllocations) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
inline void CountedRelease(void* p) noexcept {
    if (p && g_countAllocations) ++g_deallocations;
    std::free(p);
}
}  // namespace testsupport

void* operator new(std::size_t size) { return testsupport::CountedAllocate(size); }
void* operator new[](std::size_t size) { return testsupport::CountedAllocate(size); }
void operator delete(void* p) noexcept { testsupport::CountedRelease(p); }
void operator delete[](void* p) noexcept { testsupport::CountedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { testsupport::CountedRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { testsupport::CountedRelease(p); }
