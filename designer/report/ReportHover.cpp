// The numbers behind the hover box, by level, from the whole curves and
// runs (a summarised chart still shows a drawn level's own numbers).
#include "designer/pace/PaceReport.h"
#include "designer/report/ReportSections.h"

namespace refhost {
namespace {

const CurveLevel* CurveAt(const LevelCurve& curve, int32_t level) {
    return level >= 1 && static_cast<size_t>(level) <= curve.levels.size() ? &curve.levels[level - 1]
                                                                           : nullptr;
}

// A run records every level it passes, in order, from the one above its start.
const PaceLevel* PaceAt(const PaceResult& pace, int32_t level) {
    const int64_t index = int64_t{level} - pace.startLevel - 1;
    return index >= 0 && index < static_cast<int64_t>(pace.levels.size()) ? &pace.levels[index] : nullptr;
}

std::string Cost(const CurveLevel* at) { return at && at->level >= 2 ? std::to_string(at->cost) : "null"; }
std::string Total(const CurveLevel* at) { return at && at->reachable ? std::to_string(at->total) : "null"; }
std::string Hours(const PaceLevel* at, double PaceLevel::*hours) {
    return at ? PaceHours(at->*hours, 4) : "null";
}

std::string LevelRow(const ReportInputs& in, int32_t level) {
    const CurveLevel* now = CurveAt(in.curve, level);
    const CurveLevel* old = in.compare ? CurveAt(in.oldCurve, level) : nullptr;
    const PaceLevel* paced = in.withPace ? PaceAt(in.pace, level) : nullptr;
    const PaceLevel* oldPaced = in.withPace && in.compare ? PaceAt(in.oldPace, level) : nullptr;
    return "[" + std::to_string(level) + "," + Cost(now) + "," + Total(now) + "," +
           Hours(paced, &PaceLevel::hours) + "," + Hours(paced, &PaceLevel::totalHours) + "," + Cost(old) +
           "," + Total(old) + "," + Hours(oldPaced, &PaceLevel::totalHours) + "]";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string HoverData(const ReportInputs& in, const std::vector<double>& levels) {
    std::string rows;
    for (const double level : levels)
        rows += (rows.empty() ? "" : ",\n") + LevelRow(in, static_cast<int32_t>(level));
    return std::string("<script type=\"application/json\" id=\"report-data\">{\"pace\":") +
           Bool(in.withPace) + ",\"compare\":" + Bool(in.compare) + ",\"levels\":[\n" + rows +
           "]}</script>\n";
}

}  // namespace refhost
