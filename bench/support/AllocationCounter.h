// AllocationCounter: every benchmark program replaces the global operator
// new/delete (AllocationCounter.cpp, compiled into each program) and counts
// each allocation, so a benchmark can report heap allocations per iteration
// next to its time. One plain increment per allocation: the cost is the same
// for the module and for its baseline. Single-threaded, like the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace bench {

// Allocations made by the program so far.
extern uint64_t g_allocations;

// Reports the allocations made since construction as "allocs", averaged
// over the benchmark's iterations. Construct it just before the timed loop.
class AllocationTally {
public:
    explicit AllocationTally(benchmark::State& state) : state_(state), start_(g_allocations) {}
    ~AllocationTally() {
        state_.counters["allocs"] = benchmark::Counter(
            static_cast<double>(g_allocations - start_), benchmark::Counter::kAvgIterations);
    }
    AllocationTally(const AllocationTally&) = delete;
    AllocationTally& operator=(const AllocationTally&) = delete;

private:
    benchmark::State& state_;
    uint64_t start_;
};

}  // namespace bench
