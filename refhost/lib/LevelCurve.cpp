// The level curve: reading it from a loaded level module, the text table
// and `levelhost curve` itself. The chart is in LevelCurveSvg.cpp.
#include "refhost/lib/LevelCurve.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "Utility/IniFile.h"
#include "module/LevelDefineFile.h"
#include "platform/Files.h"
#include "refhost/lib/DataCheck.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/Transcript.h"

namespace refhost {
namespace {

// E[L] for 2 <= L <= M: what a player of level L - 1 needs for the next.
int32_t Cost(ILevelSystem& levels, int32_t level) {
    // E[L] is what leaving level L - 1 costs, so the module is asked about level - 1. The answer
    // is narrowed to int32_t, and FillLevels then tests its sign.
    return static_cast<int32_t>(levels.GetUpgradeExp(level - 1));
}

// Levels 1..M from the module's answers; a tail of zeros after the last
// level that costs something is kept up to its first level only.
void FillLevels(ILevelSystem& levels, LevelCurve& curve) {
    const int32_t maxLevel = curve.maxLevel;
    // This loop scans down from maxLevel for the highest level whose cost is nonzero. A negative
    // cost counts as nonzero, so only a trailing run of zeros is cut. With maxLevel 10 and levels
    // 7..10 at 0, lastCosted is 6, shown is 7 (level 7 listed as the stop) and unlistedFrom is 8.
    // When every cost is 0, lastCosted stays 1 and at most levels 1 and 2 are listed.
    int32_t lastCosted = 1;
    for (int32_t level = maxLevel; level >= 2; --level) {
        if (Cost(levels, level) != 0) {
            lastCosted = level;
            break;
        }
    }
    const int32_t shown = std::min(maxLevel, lastCosted + 1);
    if (shown < maxLevel) curve.unlistedFrom = shown + 1;
    // Once a stop is met, reachable stays false for every later level, so totals only grow along
    // an unbroken prefix. Costs 100 and 200 at levels 2 and 3 give totals 0, 100 and 300. A stop
    // at level 4 then gives it and every level above it a total of 0.
    bool reachable = true;
    int64_t total = 0;
    for (int32_t level = 1; level <= shown; ++level) {
        CurveLevel entry;
        entry.level = level;
        entry.cost = level >= 2 ? Cost(levels, level) : 0;
        entry.stop = level >= 2 && entry.cost <= 0;
        if (entry.stop) reachable = false;
        if (level >= 2 && reachable) total += entry.cost;
        entry.reachable = reachable;
        entry.total = reachable ? total : 0;
        curve.levels.push_back(entry);
    }
}

int CannotWrite(const std::string& path, FILE* err) {
    chart::ReportCannotWrite("curve", path, err);
    return 1;
}

// Right-aligns text in a column of `width`. Longer text is kept whole and pushes the later columns
// to the right.
std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Row(const std::string& level, const std::string& cost, const std::string& total,
                const std::string& note) {
    // The heading row goes through the same widths (9, 14, 20) as the data rows, so headings line
    // up with the numbers.
    std::string row = Padded(level, 9) + Padded(cost, 14) + Padded(total, 20);
    if (!note.empty()) row += "   " + note;
    return row + "\n";
}

}  // namespace

std::string LevelRange(int32_t from, int32_t to) {
    return from == to ? std::to_string(from) : std::to_string(from) + ".." + std::to_string(to);
}

LevelCurve ReadLevelCurve(ILevelSystem& levels) {
    LevelCurve curve;
    curve.maxLevel = levels.GetMaxLevel();
    // A MaxLevel below 1 leaves `levels` empty, which both the table and the chart report instead
    // of drawing rows.
    if (curve.maxLevel >= 1) FillLevels(levels, curve);
    return curve;
}

std::string LevelDefinePath(const std::string& resources) {
    return WithSlash(resources) + level_define::kFile;
}

bool LevelDefineReadable(const std::string& resources) {
    CIniFile reader(LevelDefinePath(resources).c_str());
    return reader.LoadFromFile();
}

CurveLoad LoadLevelCurve(const std::string& modulePath, const std::string& resources,
                         LevelCurve& curve, std::string& error) {
    // The curve is reset first, so each failure path hands back an empty curve rather than
    // whatever the caller passed in.
    curve = LevelCurve{};
    // The level file is checked before the library is loaded, so a missing file gives NoFile (exit
    // 2) without running any module code.
    if (!LevelDefineReadable(resources)) {
        error = "cannot read " + platform::NativePath(LevelDefinePath(resources).c_str());
        return CurveLoad::NoFile;
    }
    Host host(WithSlash(resources));
    if (!host.LoadModuleLibrary(modulePath) || !host.InitModule()) {
        error = host.Error();
        return CurveLoad::ModuleFailed;
    }
    curve = ReadLevelCurve(*host.LevelSystem());
    // The notes are read after InitModule, so they include what the module echoed while loading
    // its resources.
    curve.notes = host.kernel().GetTranscript().Texts(EventKind::Echo);
    return CurveLoad::Loaded;
}

std::string FormatCurveTable(const LevelCurve& curve) {
    std::string text = "level curve: MaxLevel " + std::to_string(curve.maxLevel) + "\n";
    for (const std::string& note : curve.notes) text += "note: the module said: " + note + "\n";
    text += Row("level", "experience", "total from level 1", "");
    const std::vector<CurveLevel>& levels = curve.levels;
    for (size_t i = 0; i < levels.size(); ++i) {
        const CurveLevel& entry = levels[i];
        std::string label = std::to_string(entry.level);
        // A level that is not a stop gets a note only when it is unreachable. A stop names level L
        // - 1, where players remain, and tells a 0 cost apart from a negative one.
        std::string note = !entry.stop      ? (entry.reachable ? "" : "unreachable")
                           : entry.cost == 0 ? "no entry or 0: players stop at level "
                                             : "negative: players stop at level ";
        if (entry.stop) note += std::to_string(entry.level - 1);
        // Consecutive stops of cost 0 share one row. The index from RunEnd is used as the run's
        // last row: the label spans up to it, and the loop continues after it. Negative stops keep
        // one row each.
        if (entry.stop && entry.cost == 0) {
            const size_t last = RunEnd(i, levels.size(), [&levels](size_t k) {
                return levels[k].stop && levels[k].cost == 0;
            });
            label = LevelRange(entry.level, levels[last].level);
            i = last;
        }
        // Level 1 costs nothing to reach, so its cost column shows "-" rather than 0.
        const std::string cost = entry.level == 1 ? "-" : std::to_string(entry.cost);
        const std::string total = entry.reachable ? std::to_string(entry.total) : "-";
        text += Row(label, cost, total, note);
    }
    // The zero tail that FillLevels cut off is summarised here as one final row, with no total.
    if (curve.unlistedFrom > 0) {
        text += Row(LevelRange(curve.unlistedFrom, curve.maxLevel), "0", "-", "no entry");
    }
    if (curve.levels.empty()) text += "(no levels: MaxLevel is below 1)\n";
    return text;
}

int RunLevelCurve(const CurveOptions& options, FILE* out, FILE* err) {
    LevelCurve curve;
    std::string error;
    const CurveLoad loaded = LoadLevelCurve(options.module, options.resources, curve, error);
    if (loaded != CurveLoad::Loaded) {
        std::fprintf(err, "levelhost curve: %s\n", error.c_str());
        // A missing level file maps to exit 2; a module that fails to load or initialise maps to
        // 1.
        return loaded == CurveLoad::NoFile ? 2 : 1;
    }
    chart::ChartFile chart;
    // The chart file is opened before anything is printed, so an unwritable chart path fails with
    // nothing written to `out`.
    if (!chart.Open(options.svg)) return CannotWrite(options.svg, err);
    const std::string text = options.format == CurveFormat::Csv    ? FormatCurveCsv(curve)
                             : options.format == CurveFormat::Json ? FormatCurveJson(curve)
                                                                   : FormatCurveTable(curve);
    std::fputs(text.c_str(), out);
    // When Open left no file open, the text already printed is the whole output.
    if (!chart.IsOpen()) return 0;
    const auto scale = options.log ? chart::AxisScale::Log : chart::AxisScale::Linear;
    if (!chart.WriteAndClose(RenderCurveSvg(curve, scale))) return CannotWrite(options.svg, err);
    // This confirmation is printed only for the table format, so CSV and JSON output carry nothing
    // but their data.
    if (options.format == CurveFormat::Table)
        std::fprintf(out, "chart written to %s\n", options.svg.c_str());
    return 0;
}

}  // namespace refhost
