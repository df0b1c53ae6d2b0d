// Reading and checking a pace file.
#include "designer/shared/PaceFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "Utility/IniFile.h"
#include "Utility/IniLines.h"
#include "Utility/TextBasics.h"
#include "designer/shared/LevelCurve.h"
#include "designer/shared/QuotedText.h"
#include "designer/shared/TextEncoding.h"
#include "module/ILevelSystem.h"
#include "platform/Files.h"

namespace refhost {
namespace {

// ORDER PaceSource.
const PaceSourceInfo kPaceSources[kPaceSourceCount] = {
    {"Npc", exp_reason::kNpc, "NPC kills"},
    {"Task", exp_reason::kTask, "tasks"},
    {"Activity", exp_reason::kActivity, "activities"},
    {"Afk", exp_reason::kFarmAfk, "AFK farming"},
};

// It is matched ignoring case with its trailing space, so "Levels1-9" is not a range name.
constexpr const char* kLevelsPrefix = "levels ";
// More grants than this in an hour is no game anyone plays, and would make
// a run crawl.
constexpr int kMaxGrantsPerHour = 100000;

// Only spaces and tabs are stripped, at both ends; an all-blank text gives "".
std::string Trimmed(const char* text) {
    std::string value = text;
    const size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

// Digits with an optional sign and one decimal point ("-0.5", "12."):
// the number a designer writes, not the hexadecimal, exponent or "inf"
// forms a C reader would also take.
bool IsPlainNumber(const std::string& text) {
    // A leading sign is skipped. "+", "." and "-." have no digit and fail, and a second point
    // fails, so "1.2.3" is refused.
    size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii<char>);
    return text;
}

// Where each setting stands in the file, for messages: the header line of
// each section and the lines of each key in it, names compared ignoring
// case as the INI reader merges them.
class SettingLines {
public:
    // The raw bytes are parsed a second time, separately from CIniFile, only to record line
    // numbers. Each key is filed under its lowered section and key joined by '\n', which a single
    // line cannot hold, so no two section and key pairs collide. A repeated key collects all its
    // line numbers in file order.
    explicit SettingLines(const std::string& bytes) {
        std::string section;
        ParseIniText(bytes.data(), bytes.size(), [&](const IniLine& line) {
            if (line.kind == IniLineKind::Header) {
                section = Lowered(Trimmed(std::string(line.name, line.nameLength).c_str()));
                // emplace keeps the first line of a section header given twice.
                headers_.emplace(section, static_cast<int>(line.number));
            } else if (line.kind == IniLineKind::Item) {
                const std::string key = Trimmed(std::string(line.key, line.keyLength).c_str());
                items_[section + '\n' + Lowered(key)].push_back(static_cast<int>(line.number));
            }
        });
    }
    // 0 when not found.
    int Header(const std::string& section) const {
        const auto found = headers_.find(Lowered(section));
        return found == headers_.end() ? 0 : found->second;
    }
    int Item(const std::string& section, const std::string& key, size_t occurrence) const {
        const auto found = items_.find(Lowered(section) + '\n' + Lowered(key));
        // A key the file never wrote, such as a missing grant reported by CheckRange, falls back
        // to the section's header line. An occurrence past the recorded lines is clamped to the
        // last of them.
        if (found == items_.end() || found->second.empty()) return Header(section);
        return found->second[std::min(occurrence, found->second.size() - 1)];
    }

private:
    std::map<std::string, int> headers_;
    std::map<std::string, std::vector<int>> items_;
};

// "FILE:LINE: " ("FILE: " when the line is not known).
std::string Where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

// "Levels 1-9" or "Levels 50+" (the word in any letter case).
bool ParseRangeName(const std::string& name, int32_t& from, int32_t& to) {
    const size_t prefix = std::strlen(kLevelsPrefix);
    // Examples: "Levels 1-9" gives 1..9, "Levels 50+" gives 50..INT32_MAX and "Levels 7" gives
    // 7..7. "Levels 9-1" and any level below 1 are refused.
    if (name.size() <= prefix || !EqualsIgnoreAsciiCase(std::string_view(name).substr(0, prefix), kLevelsPrefix))
        return false;
    const std::string rest = Trimmed(name.c_str() + prefix);
    if (!rest.empty() && rest.back() == '+') {
        to = INT32_MAX;
        return ParseWhole(Trimmed(rest.substr(0, rest.size() - 1).c_str()), from) && from >= 1;
    }
    // The dash is searched from the second character so a sign on the first number is not taken
    // for the separator. "Levels -3" then parses -3 and fails the test from >= 1.
    const size_t dash = rest.find('-', 1);
    if (dash == std::string::npos) {
        to = from = 0;
        if (!ParseWhole(rest, from)) return false;
        to = from;
        return from >= 1;
    }
    return ParseWhole(Trimmed(rest.substr(0, dash).c_str()), from) &&
           ParseWhole(Trimmed(rest.substr(dash + 1).c_str()), to) && from >= 1 && to >= from;
}

// Reads the items of one section; each key at most once, each known.
class SectionReader {
public:
    // The reader holds only references: the file name, line map, section name and error string
    // must outlive it.
    SectionReader(const std::string& file, const SettingLines& lines, const std::string& section,
                  std::string& error)
        : file_(file), lines_(lines), section_(section), error_(error) {}

    // Names the key's line, or the section's for a key it does not hold.
    bool Fail(const std::string& key, const std::string& why) {
        const auto seen = seen_.find(Lowered(key));
        // Once counts a key before its value is read, so the count minus 1 is the current
        // occurrence. Example: on the second "MaxHours", Fail names the second line. A key never
        // passed to Once, such as "the shares", uses occurrence 0.
        const size_t occurrence = seen == seen_.end() ? 0 : seen->second - 1;
        error_ = Where(file_, lines_.Item(section_, key, occurrence)) + "[" + ShownText(section_) + "] " +
                 ShownText(key) + ": " + why;
        return false;
    }
    bool Once(const std::string& key) {
        // A duplicate is reported at the line of its second occurrence.
        return ++seen_[Lowered(key)] == 1 || Fail(key, "is given twice");
    }
    bool Number(const std::string& key, const std::string& text, double low, double high,
                double& value) {
        // ParseNumber refuses exponent, hexadecimal and infinite forms; both bounds of the range
        // are inclusive.
        if (!ParseNumber(text, value))
            return Fail(key, "\"" + ShownText(text) + "\" is not a number: write digits, with a sign or a "
                             "decimal point if needed");
        if (value < low || value > high) return Fail(key, ShownText(text) + " is out of range");
        return true;
    }
    bool Whole(const std::string& key, const std::string& text, int32_t low, int32_t high,
               int32_t& value) {
        if (!ParseWhole(text, value)) return Fail(key, "\"" + ShownText(text) + "\" is not a whole number");
        if (value < low || value > high) return Fail(key, ShownText(text) + " is out of range");
        return true;
    }
    bool Float(const std::string& key, const std::string& text, float& value) {
        // Every float setting is limited to -1e6..1e6 before narrowing, well within float's range.
        double number = 0.0;
        if (!Number(key, text, -1e6, 1e6, number)) return false;
        value = static_cast<float>(number);
        return true;
    }

private:
    const std::string& file_;
    const SettingLines& lines_;
    const std::string& section_;
    std::string& error_;
    std::map<std::string, size_t> seen_;  // lowered key -> times given
};

bool ReadPaceItem(SectionReader& reader, const std::string& key, const std::string& value,
                  PacePlan& plan) {
    if (EqualsIgnoreAsciiCase(key, "StartLevel"))
        return reader.Whole(key, value, 1, INT32_MAX, plan.startLevel);
    if (EqualsIgnoreAsciiCase(key, "MaxHours"))
        return reader.Number(key, value, 1.0, 1e6, plan.maxHours);
    return reader.Fail(key, "is not a key of [Pace] (StartLevel, MaxHours)");
}

bool ReadMultiplierItem(SectionReader& reader, const std::string& key, const std::string& value,
                        PaceMultipliers& m) {
    if (EqualsIgnoreAsciiCase(key, "WorldExpMulNpc")) {
        // This key keeps its text as written. It is still parsed as a float so that a value that
        // is not a number fails, but the parsed number is dropped.
        float unused = 0.0f;
        m.worldExpMulNpc = value;
        return reader.Float(key, value, unused);
    }
    // One table of float keys and their targets lets a single loop read all of them.
    const struct {
        const char* key;
        float* value;
    } floats[] = {{"Prize", &m.prize},
                  {"SceneExpMulNpc", &m.sceneExpMulNpc},
                  {"PlayerExpMulNpc", &m.playerExpMulNpc},
                  {"PlayerExpMulTask", &m.playerExpMulTask},
                  {"PlayerExpMulActivity", &m.playerExpMulActivity}};
    for (const auto& entry : floats)
        if (EqualsIgnoreAsciiCase(key, entry.key)) return reader.Float(key, value, *entry.value);
    if (EqualsIgnoreAsciiCase(key, "SceneCanAddExp"))
        return reader.Whole(key, value, INT32_MIN, INT32_MAX, m.sceneCanAddExp);
    if (EqualsIgnoreAsciiCase(key, "GuildRate"))
        return reader.Whole(key, value, -1000, 100000, m.guildRate);
    if (EqualsIgnoreAsciiCase(key, "AntiAddiction"))
        return reader.Whole(key, value, 0, 3, m.antiAddiction);
    return reader.Fail(key, "is not a key of [Multipliers]");
}

bool ReadRangeItem(SectionReader& reader, const std::string& key, const std::string& value,
                   PaceRange& range) {
    if (EqualsIgnoreAsciiCase(key, "ExpPerHour"))
        return reader.Number(key, value, 0.0, 1e9, range.expPerHour);
    // Each source takes two keys built from its name: "NpcShare", a percent from 0 to 100, and
    // "NpcGrant", the size of one grant, at least 1.
    for (size_t s = 0; s < kPaceSourceCount; ++s) {
        const std::string name = kPaceSources[s].name;
        if (EqualsIgnoreAsciiCase(key, (name + "Share").c_str()))
            return reader.Number(key, value, 0.0, 100.0, range.shares[s].percent);
        if (EqualsIgnoreAsciiCase(key, (name + "Grant").c_str()))
            return reader.Whole(key, value, 1, INT32_MAX, range.shares[s].grant);
    }
    return reader.Fail(key, "is not a key of a level range (ExpPerHour, NpcShare, NpcGrant, "
                            "TaskShare, TaskGrant, ActivityShare, ActivityGrant, AfkShare, "
                            "AfkGrant)");
}

// The shares of a range add up to 100 and each kind with a share has a grant.
bool CheckRange(SectionReader& reader, const PaceRange& range) {
    double total = 0.0;
    for (size_t s = 0; s < kPaceSourceCount; ++s) {
        const PaceShare& share = range.shares[s];
        total += share.percent;
        const std::string grantKey = std::string(kPaceSources[s].name) + "Grant";
        // A share above 0 whose grant is still below 1 (no grant read) fails here.
        if (share.percent > 0.0 && share.grant < 1)
            return reader.Fail(grantKey, "is missing: the size of one grant is needed for a share above 0");
        // Grants an hour = ExpPerHour × share% / grant. Example: 5,000,000 an hour at 50% with
        // grant 10 is 250,000, over the cap. max(grant, 1) keeps a share of 0 with no grant from
        // dividing by 0.
        if (range.expPerHour * share.percent / 100.0 / std::max(share.grant, 1) > kMaxGrantsPerHour)
            return reader.Fail(grantKey, "makes more than " + std::to_string(kMaxGrantsPerHour) +
                                             " grants an hour: give a larger grant");
    }
    // This is checked after the loop, so a missing grant is reported before a missing ExpPerHour.
    if (range.expPerHour <= 0.0) return reader.Fail("ExpPerHour", "is missing or 0");
    // The 1e-6 tolerance lets sums such as 33.3 + 33.3 + 33.4 pass despite binary rounding.
    if (std::fabs(total - 100.0) > 1e-6) {
        // Fifteen digits drop the binary noise of the sum (33.3 * 3 is 99.9,
        // not 99.89999999999999) and still tell any refused sum from 100.
        char sum[32];
        std::snprintf(sum, sizeof sum, "%.15g", total);
        return reader.Fail("the shares", "add up to " + std::string(sum) + ", not 100");
    }
    return true;
}

bool ReadSection(const CIniFile& ini, size_t index, const std::string& file,
                 const SettingLines& lines, PacePlan& plan, std::string& error) {
    const std::string name = ini.GetSectionByIndex(index);
    SectionReader reader(file, lines, name, error);
    // [Pace] and [Multipliers] write straight into the plan. A level range fills this local range,
    // which joins the plan only after CheckRange passes.
    PaceRange range;
    const bool isPace = EqualsIgnoreAsciiCase(name, "Pace");
    const bool isMultipliers = EqualsIgnoreAsciiCase(name, "Multipliers");
    // An unknown section name fails before any of its items are read.
    if (!isPace && !isMultipliers && !ParseRangeName(name, range.from, range.to)) {
        error = Where(file, lines.Header(name)) + "[" + ShownText(name) + "] is not a section of a pace file ([Pace], [Multipliers], "
                       "[Levels 1-9], [Levels 50+])";
        return false;
    }
    for (size_t item = 0; item < ini.GetItemCount(index); ++item) {
        const char* key = nullptr;
        const char* value = nullptr;
        ini.GetItemByIndex(index, item, key, value);
        const std::string keyText = Trimmed(key), valueText = Trimmed(value);
        // Keys and values are trimmed before matching. Once runs before the value is parsed, so a
        // duplicate is reported even when its value is also bad.
        if (!reader.Once(keyText)) return false;
        const bool ok = isPace          ? ReadPaceItem(reader, keyText, valueText, plan)
                        : isMultipliers ? ReadMultiplierItem(reader, keyText, valueText, plan.multipliers)
                                        : ReadRangeItem(reader, keyText, valueText, range);
        if (!ok) return false;
    }
    if (isPace || isMultipliers) return true;
    if (!CheckRange(reader, range)) return false;
    // The range keeps its section name for overlap and gap messages.
    range.section = name;
    plan.ranges.push_back(range);
    return true;
}

bool CheckRanges(const std::string& file, PacePlan& plan, std::string& error) {
    if (plan.ranges.empty()) {
        error = file + ": no level range ([Levels 1-9], [Levels 50+]) gives a pace";
        return false;
    }
    // Sorting by start makes overlap a check of neighbours. Example: 1-9 and 5-20 sorted give 5 <=
    // 9, an overlap. Gaps are not refused here; PaceRangeGap reports them against a MaxLevel.
    std::sort(plan.ranges.begin(), plan.ranges.end(),
              [](const PaceRange& a, const PaceRange& b) { return a.from < b.from; });
    for (size_t i = 1; i < plan.ranges.size(); ++i) {
        if (plan.ranges[i].from <= plan.ranges[i - 1].to) {
            error = file + ": [" + plan.ranges[i].section + "] overlaps [" +
                    plan.ranges[i - 1].section + "]";
            return false;
        }
    }
    return true;
}

// Why the INI reader drops a line that could have held a setting.
const char* DroppedBecause(IniLineKind kind) {
    switch (kind) {
    case IniLineKind::BeforeSection: return "it stands before the first section";
    case IniLineKind::NoEquals: return "it has no '='";
    case IniLineKind::NoKey: return "it has no key before '='";
    case IniLineKind::EmptyValue: return "it has no value after '='";
    case IniLineKind::Header:
    case IniLineKind::Item:
    case IniLineKind::Comment:
    case IniLineKind::TooShort: break;  // one character holds no setting (a lone ";" is common)
    }
    // nullptr means the line did not drop a setting, so CheckEveryLineRead passes over it.
    return nullptr;
}

}  // namespace

bool ParseNumber(const std::string& text, double& value) {
    // IsPlainNumber checks the form first. strtod must then use every character, leave errno unset
    // (a digit string too large for a double sets it) and give a finite value.
    if (!IsPlainNumber(text)) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == 0 && std::isfinite(value);
}

bool ParseWhole(const std::string& text, int32_t& value) {
    // strtoll in base 10 skips leading whitespace and takes a sign. The whole text must be used
    // and fit int32, so "12abc" and "3000000000" fail. On failure `value` is left unchanged.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

namespace {

// A line the reader drops would take its setting with it unnoticed (a
// header behind a byte order mark, "MaxHours 100"): the first one stops the
// command instead.
bool CheckEveryLineRead(const std::string& path, const std::string& bytes, std::string& error) {
    // Marks whether the bytes start with the three-byte UTF-8 byte order mark.
    const bool byteOrderMark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    ParseIniText(bytes.data(), bytes.size(), [&](const IniLine& line) {
        const char* why = DroppedBecause(line.kind);
        // Only the first dropped line is reported; later callbacks return once `error` is set.
        // `error` must be empty on entry.
        if (why == nullptr || !error.empty()) return;
        const bool hidden = line.number == 1 && byteOrderMark;
        const std::string_view behindMark = std::string_view(line.text, line.length).substr(hidden ? 3 : 0);
        if (hidden && (behindMark.rfind(";", 0) == 0 || behindMark.rfind("//", 0) == 0)) return;
        error = path + ":" + std::to_string(line.number) + ": ";
        if (hidden)
            error += "the file starts with a byte order mark, which hides this line from the reader; "
                     "save it as UTF-8 without BOM";
        else
            error += QuoteForMessage(DesignerUtf8(std::string_view(line.text, line.length))) + " is not read: " + why;
    });
    return error.empty();
}

}  // namespace

bool LoadDesignerIni(const std::string& path, const char* what, CIniFile& ini, std::string& bytes,
                     std::string& error) {
    const std::string shown = ShownText(path);
    // The file is read twice: as raw bytes for the encoding check, the dropped-line check and
    // later the line numbers, and through CIniFile for the settings.
    if (!platform::ReadWholeFile(path.c_str(), bytes) || !ini.LoadFromFile()) {
        error = std::string("cannot read the ") + what + " file " + shown;
        return false;
    }
    // UTF-16 and UTF-32 are told as `check` tells them of the level file;
    // other bytes are read, and shown decoded in messages.
    std::string code, message;
    if (EncodingProblem(DetectEncoding(bytes), code, message) && code != "encoding-unknown") {
        error = shown + ": " + message;
        return false;
    }
    return CheckEveryLineRead(shown, bytes, error);
}

// `index` must be below kPaceSourceCount; it is not checked.
const PaceSourceInfo& PaceSourceOf(size_t index) { return kPaceSources[index]; }

const PaceRange* PacePlan::RangeOf(int32_t level) const {
    // This is a linear search returning the first range that holds the level, or nullptr for a
    // level in a gap or above every range. After CheckRanges no two ranges overlap, so at most one
    // matches.
    for (const PaceRange& range : ranges)
        if (level >= range.from && level <= range.to) return &range;
    return nullptr;
}

// Walks the ranges in start order from StartLevel, moving `level` past each range that covers it,
// and reports the first uncovered stretch; "" means levels StartLevel..maxLevel are all covered.
// It relies on the sort that CheckRanges leaves.
std::string PaceRangeGap(const PacePlan& plan, int32_t maxLevel) {
    const auto uncovered = [&plan](int64_t from, int64_t to, const std::string& where) {
        return plan.file + ": no [Levels a-b] range covers level" + (from == to ? " " : "s ") +
               LevelRange(static_cast<int32_t>(from), static_cast<int32_t>(to)) + " (" + where + ")";
    };
    // The level is kept as int64 so that one past a "50+" range, INT32_MAX + 1, does not overflow.
    int64_t level = plan.startLevel;  // the first level not yet covered
    for (const PaceRange& range : plan.ranges) {
        if (level > maxLevel) return "";
        // Ranges wholly below the current level, such as those below StartLevel, are skipped.
        if (range.to < level) continue;
        // Example: StartLevel 1, ranges 1-9 and 20+, MaxLevel 60. After 1-9 the level is 10, and
        // 20 > 10 reports levels 10..19 below [Levels 20+].
        if (range.from > level)
            return uncovered(level, std::min<int64_t>(range.from - 1, maxLevel), "below [" + range.section + "]");
        level = static_cast<int64_t>(range.to) + 1;
    }
    // Past the last range, the rest up to MaxLevel is uncovered. Example: ranges ending at 50 with
    // MaxLevel 60 report levels 51..60.
    return level > maxLevel ? "" : uncovered(level, maxLevel, "MaxLevel " + std::to_string(maxLevel));
}

bool LoadPaceFile(const std::string& path, PacePlan& plan, std::string& error) {
    // The plan is reset first, so a failed load leaves no settings from an earlier file. plan.file
    // keeps the path as given, while messages use its shown form.
    plan = PacePlan{};
    plan.file = path;
    std::string bytes;
    CIniFile ini(path.c_str());
    if (!LoadDesignerIni(path, "pace", ini, bytes, error)) return false;
    const std::string shown = ShownText(path);
    const SettingLines lines(bytes);
    // Sections are read in file order and the first error stops the load. Ranges are sorted and
    // checked for overlap only after every section has parsed.
    for (size_t index = 0; index < ini.GetSectionCount(); ++index)
        if (!ReadSection(ini, index, shown, lines, plan, error)) return false;
    return CheckRanges(shown, plan, error);
}

}  // namespace refhost
