// The counting replacement of the global allocation functions. A program
// links it as soon as it names anything of AllocationCounter.h.
#include "tests/support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Initial-exec: no lazy set-up, so counting works inside any allocation.
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_allocations = 0;
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_deallocations = 0;
// The count at which an allocation fails (0: none), and whether it did.
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_failAt = 0;
__attribute__((tls_model("initial-exec"))) thread_local bool t_failed = false;

void* Allocate(std::size_t size) noexcept {
    if (++t_allocations == t_failAt) {
        t_failAt = 0;
        t_failed = true;
        return nullptr;
    }
    return std::malloc(size ? size : 1);
}

void Release(void* p) noexcept {
    if (p != nullptr) ++t_deallocations;
    std::free(p);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

uint64_t testsupport::ThreadAllocations() { return t_allocations; }
uint64_t testsupport::ThreadDeallocations() { return t_deallocations; }

testsupport::AllocationFailure::AllocationFailure(uint64_t n) {
    t_failed = false;
    t_failAt = t_allocations + n;
}
testsupport::AllocationFailure::~AllocationFailure() { t_failAt = 0; }
bool testsupport::AllocationFailure::Happened() const { return t_failed; }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
