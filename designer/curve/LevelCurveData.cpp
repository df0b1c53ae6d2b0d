// The level curve for spreadsheets and tools: every level as CSV or JSON.
#include <string>

#include "designer/curve/CurveCommand.h"
#include "refhost/lib/Json.h"

namespace refhost {
namespace {

const char* Status(const CurveLevel& entry) {
    return entry.stop ? "stop" : entry.reachable ? "reachable" : "unreachable";
}

// Calls `visit` with every level 1..maxLevel, the cut tail included.
template <typename Visit>
void ForEachLevel(const LevelCurve& curve, Visit visit) {
    for (const CurveLevel& entry : curve.levels) visit(entry);
    if (curve.unlistedFrom <= 0) return;
    for (int32_t level = curve.unlistedFrom; level <= curve.maxLevel && level > 0; ++level) {
        CurveLevel entry;
        entry.level = level;
        entry.stop = true;
        visit(entry);
    }
}

}  // namespace

std::string FormatCurveCsv(const LevelCurve& curve) {
    std::string csv = "level,experience,total_from_level_1,status\n";
    ForEachLevel(curve, [&csv](const CurveLevel& entry) {
        csv += std::to_string(entry.level) + ",";
        if (entry.level >= 2) csv += std::to_string(entry.cost);
        csv += ",";
        if (entry.reachable) csv += std::to_string(entry.total);
        csv += std::string(",") + Status(entry) + "\n";
    });
    return csv;
}

std::string FormatCurveJson(const LevelCurve& curve) {
    std::string json = "{\"max_level\":" + std::to_string(curve.maxLevel) + ",\"notes\":[";
    for (size_t i = 0; i < curve.notes.size(); ++i) {
        if (i > 0) json += ",";
        AppendJsonString(json, curve.notes[i]);
    }
    json += "],\"levels\":[";
    bool first = true;
    ForEachLevel(curve, [&](const CurveLevel& entry) {
        json += first ? "\n  " : ",\n  ";
        first = false;
        json += "{\"level\":" + std::to_string(entry.level) + ",\"experience\":" +
                (entry.level >= 2 ? std::to_string(entry.cost) : "null") +
                ",\"total\":" + (entry.reachable ? std::to_string(entry.total) : "null") +
                ",\"status\":\"" + Status(entry) + "\"}";
    });
    return json + (first ? "]}\n" : "\n]}\n");
}

}  // namespace refhost
