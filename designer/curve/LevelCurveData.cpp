// The level curve for spreadsheets and tools: every level as CSV or JSON.
#include <string>

#include "designer/curve/CurveCommand.h"
#include "designer/shared/QuotedText.h"
#include "designer/shared/TableText.h"
#include "refhost/lib/Json.h"

namespace refhost {
namespace {

// A stop reads "stop" whatever `reachable` holds; only a level that is neither a stop nor
// reachable reads "unreachable".
const char* Status(const CurveLevel& entry) {
    return entry.stop ? "stop" : entry.reachable ? "reachable" : "unreachable";
}

// Calls `visit` with every level 1..maxLevel, the cut tail included.
template <typename Visit>
void ForEachLevel(const LevelCurve& curve, Visit visit) {
    for (const CurveLevel& entry : curve.levels) visit(entry);
    // Zero or less in unlistedFrom means the curve has no cut tail, so only the listed levels are
    // visited.
    if (curve.unlistedFrom <= 0) return;
    for (int32_t level = curve.unlistedFrom; level <= curve.maxLevel && level > 0; ++level) {
        // Each tail level carries only its number and the stop mark, so Status gives it "stop".
        CurveLevel entry;
        entry.level = level;
        entry.stop = true;
        visit(entry);
    }
}

}  // namespace

void WriteCurveCsv(const LevelCurve& curve, ReportOut& out) {
    out << "level,experience,total_from_level_1,status\n";
    ForEachLevel(curve, [&out](const CurveLevel& entry) {
        // Level 1 gets an empty experience cell and an unreachable level an empty total, so the
        // row for level 1 starts "1,,".
        out << std::to_string(entry.level) + "," + (entry.level >= 2 ? std::to_string(entry.cost) : "") + "," +
                   (entry.reachable ? std::to_string(entry.total) : "") + "," + Status(entry) + "\n";
    });
}

void WriteCurveJson(const LevelCurve& curve, ReportOut& out) {
    std::string head = "{\"max_level\":" + std::to_string(curve.maxLevel) + ",\"notes\":[";
    for (size_t i = 0; i < curve.notes.size(); ++i) {
        if (i > 0) head += ",";
        AppendJsonString(head, DesignerUtf8(curve.notes[i]));
    }
    out << head + "],\"levels\":[";
    bool first = true;
    // `first` tells whether a row has been written yet, so every row after the first is led by a
    // comma and a new line.
    ForEachLevel(curve, [&](const CurveLevel& entry) {
        out << std::string(first ? "\n  " : ",\n  ") + "{\"level\":" + std::to_string(entry.level) +
                   ",\"experience\":" + (entry.level >= 2 ? std::to_string(entry.cost) : "null") +
                   ",\"total\":" + (entry.reachable ? std::to_string(entry.total) : "null") +
                   ",\"status\":\"" + Status(entry) + "\"}";
        first = false;
    });
    // With no rows the array closes at once as "[]}".
    out << (first ? "]}\n" : "\n]}\n");
}

std::string FormatCurveCsv(const LevelCurve& curve) {
    // Gathered runs the writer and returns everything it put out as one string.
    return Gathered([&](ReportOut& out) { WriteCurveCsv(curve, out); });
}

std::string FormatCurveJson(const LevelCurve& curve) {
    return Gathered([&](ReportOut& out) { WriteCurveJson(curve, out); });
}

}  // namespace refhost
