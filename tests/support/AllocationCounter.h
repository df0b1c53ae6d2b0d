// AllocationCounter: the support library replaces the global operator
// new/delete of every test, benchmark or fuzz program that uses this header
// (AllocationCounter.cpp) and counts the calls per thread. One plain increment
// per call, so a benchmark pays the same for the module and its baseline, and
// allocations of other threads never blur a measurement. Aligned allocations
// are not counted. An AllocationFailure makes one of them fail on purpose.
#pragma once

#include <cstdint>

namespace testsupport {

// Allocations and deallocations made by the calling thread so far.
uint64_t ThreadAllocations();
uint64_t ThreadDeallocations();

// Counts the allocations and deallocations that the calling thread makes
// during its lifetime.
class AllocationScope {
public:
    AllocationScope() : startNew_(ThreadAllocations()), startDelete_(ThreadDeallocations()) {}
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    long Allocations() const { return static_cast<long>(ThreadAllocations() - startNew_); }
    long Deallocations() const { return static_cast<long>(ThreadDeallocations() - startDelete_); }

private:
    uint64_t startNew_;
    uint64_t startDelete_;
};

// Makes the calling thread's n-th allocation (n >= 1) from now on fail once,
// as an exhausted heap would: operator new throws std::bad_alloc, the
// nothrow forms answer null. Disarmed when it goes out of scope.
class AllocationFailure {
public:
    explicit AllocationFailure(uint64_t n);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // Whether the allocation came and failed.
    bool Happened() const;
};

}  // namespace testsupport
