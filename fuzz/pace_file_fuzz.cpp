// Fuzz target: the pace file reader on any file content. A file it takes
// must be a plan a run can use: ranges sorted and apart, shares adding up to
// 100 with a grant for each share, finite non-negative paces, and RangeOf
// finding each range's own levels.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "designer/shared/PaceFile.h"
#include "fuzz/FuzzFiles.h"

namespace {

void CheckRange(const refhost::PacePlan& plan, const refhost::PaceRange& range) {
    if (range.from > range.to || !std::isfinite(range.expPerHour) || range.expPerHour < 0)
        std::abort();
    double total = 0.0;
    for (const refhost::PaceShare& share : range.shares) {
        if (!std::isfinite(share.percent) || share.percent < 0) std::abort();
        if (share.percent > 0 && share.grant <= 0) std::abort();
        total += share.percent;
    }
    if (std::fabs(total - 100.0) > 1e-6) std::abort();
    if (plan.RangeOf(range.from) != &range || plan.RangeOf(range.to) != &range) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Scratch().Write("Pace/fuzz.ini", data, size);
    refhost::PacePlan plan;
    std::string error;
    if (!refhost::LoadPaceFile(path, plan, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (plan.ranges.empty() || !(plan.maxHours > 0)) std::abort();
    for (size_t k = 0; k < plan.ranges.size(); ++k) {
        CheckRange(plan, plan.ranges[k]);
        if (k > 0 && plan.ranges[k - 1].to >= plan.ranges[k].from) std::abort();
    }
    return 0;
}
