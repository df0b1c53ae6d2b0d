// AllocationTally: reports a benchmark's heap allocations per iteration next
// to its time, counted by the support library's allocation counter.
#pragma once

#include <benchmark/benchmark.h>

#include "tests/support/AllocationCounter.h"

namespace bench {

// Reports the allocations made since construction as "allocs", averaged
// over the benchmark's iterations. Construct it just before the timed loop.
class AllocationTally {
public:
    explicit AllocationTally(benchmark::State& state) : state_(state) {}
    ~AllocationTally() {
        state_.counters["allocs"] = benchmark::Counter(static_cast<double>(scope_.Allocations()),
                                                       benchmark::Counter::kAvgIterations);
    }
    AllocationTally(const AllocationTally&) = delete;
    AllocationTally& operator=(const AllocationTally&) = delete;

private:
    benchmark::State& state_;
    testsupport::AllocationScope scope_;
};

}  // namespace bench
