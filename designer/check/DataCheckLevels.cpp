// The level definition file check: reads the file with the INI reader's line
// parser and the level table's rules, and puts a line number on everything
// the module would drop, misread or stop at.
//
// Two passes over the lines, each keeping only what the next step needs:
// the first learns the sections, MaxLevel and, per level, the line that
// wins; the second reports line by line, in line order, and hands each
// finding on at once. Findings about the whole curve (missing levels, a
// falling curve) are worked out between the passes and handed on when the
// second pass reaches their line.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Utility/IniFile.h"
#include "Utility/IniLines.h"
#include "Utility/LevelFileRules.h"
#include "Utility/TextBasics.h"
#include "designer/check/DataCheck.h"
#include "module/LevelDefineFile.h"
#include "platform/Files.h"

namespace refhost {
namespace {

using level_define::kDefaultMaxLevel;
using level_define::kDefineSection;
using level_define::kLargestMaxLevel;
using level_define::kMaxLevelKey;
using level_define::kUpgradeSection;
// The module accepts more, but a curve this long is almost surely a typo
// (a digit too many), and each level costs the server memory.
constexpr int32_t kLargestSensibleMaxLevel = 100000;
constexpr uint32_t kNone = UINT32_MAX;


// The level table finds its section with strcmp on the reader's C string.
bool IsUpgradeName(const std::string& name) {
    return std::strcmp(name.c_str(), kUpgradeSection) == 0;
}

std::string Number(int64_t value) { return std::to_string(value); }

// How a text reads under the INI reader's integer rule.
IniNumber ReadNumber(const std::string& text) { return ReadIniNumber(text.c_str()); }

bool IsMisread(IniNumberReading reading) { return reading != IniNumberReading::AsWritten; }

// What the first pass learns. The sections are the INI reader's own (the
// file loaded into it), so headers merge as the module's reader merges them.
struct FileMap {
    explicit FileMap(const std::string& bytes) : bytes(bytes) {
        ini.LoadFromText(bytes.data(), bytes.size());
        firstLine.assign(ini.GetSectionCount(), 0);
        defineSection = Found(ini.GetSectionIndex(kDefineSection, std::strlen(kDefineSection)));
        const size_t upgrade = ini.GetSectionIndex(kUpgradeSection, std::strlen(kUpgradeSection));
        if (upgrade < ini.GetSectionCount() && IsUpgradeName(ini.GetSectionByIndex(upgrade)))
            upgradeSection = static_cast<uint32_t>(upgrade);
    }

    const std::string& bytes;
    CIniFile ini;
    std::vector<int> firstLine;            // by section: the line of its first header
    std::vector<uint32_t> headerSections;  // the section of each header line, in order
    uint32_t defineSection = kNone;
    uint32_t upgradeSection = kNone;
    int maxLevelLine = 0;  // the first MaxLevel of the define section
    std::string maxLevelText;
    // By level (1..the largest usable MaxLevel), the last line listing it in
    // the upgrade section and its value as read; line 0 when none.
    std::vector<int> winnerLine;
    std::vector<int32_t> winnerValue;

    uint32_t Found(size_t section) const {
        return section < ini.GetSectionCount() ? static_cast<uint32_t>(section) : kNone;
    }
    std::string Name(uint32_t section) const { return ini.GetSectionByIndex(section); }

    // The section a header line opens or reopens.
    uint32_t Open(const IniLine& line) {
        const uint32_t found = Found(ini.GetSectionIndex(line.name, line.nameLength));
        if (found != kNone && firstLine[found] == 0) firstLine[found] = static_cast<int>(line.number);
        headerSections.push_back(found);
        return found;
    }

    int LineOfLevel(int32_t level) const {
        return level >= 1 && static_cast<size_t>(level) < winnerLine.size() ? winnerLine[level] : 0;
    }
};

class FirstPass {
public:
    explicit FirstPass(FileMap& map) : map_(map) {}

    void operator()(const IniLine& line) {
        if (line.kind == IniLineKind::Header) {
            current_ = map_.Open(line);
        } else if (line.kind == IniLineKind::Item) {
            if (current_ == map_.defineSection) Define(line);
            if (current_ == map_.upgradeSection) Upgrade(line);
        }
    }

private:
    void Define(const IniLine& line) {
        if (map_.maxLevelLine != 0) return;
        if (!EqualsIgnoreAsciiCase(std::string(line.key, line.keyLength), kMaxLevelKey)) return;
        map_.maxLevelLine = static_cast<int>(line.number);
        map_.maxLevelText.assign(line.value, line.valueLength);
    }

    void Upgrade(const IniLine& line) {
        const IniNumber key = ReadNumber(std::string(line.key, line.keyLength));
        if (key.reading == IniNumberReading::NotNumber || key.value < 1 || key.value > kLargestMaxLevel)
            return;
        const size_t level = static_cast<size_t>(key.value);
        if (level >= map_.winnerLine.size()) {
            map_.winnerLine.resize(level + 1, 0);
            map_.winnerValue.resize(level + 1, 0);
        }
        map_.winnerLine[level] = static_cast<int>(line.number);
        map_.winnerValue[level] = IniParseInteger(std::string(line.value, line.valueLength).c_str());
    }

    FileMap& map_;
    uint32_t current_ = kNone;
};

class LevelDefineChecker {
public:
    LevelDefineChecker(const std::string& file, const std::string& bytes, TextEncoding encoding,
                       const FindingSink& sink, LevelDefineCheck& result)
        : file_(file), bytes_(bytes), encoding_(encoding), sink_(sink), result_(result) {}

    void Run() {
        ParseIniText(bytes_.data(), bytes_.size(), FirstPass(map_));
        ReadMaxLevel();
        ReadUpgradeLevels();
        ReportMissingLevels();
        ReportFallingCurve();
        ReportNulBytes();
        std::stable_sort(whole_.begin(), whole_.end(),
                         [](const DataFinding& a, const DataFinding& b) { return a.line < b.line; });
        byteOrderMark_ = bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0;
        ParseIniText(bytes_.data(), bytes_.size(), [this](const IniLine& line) { ReportLine(line); });
        PassWholeFindingsUpTo(INT32_MAX);
    }

private:
    // Findings about the whole file, kept until the second pass reaches
    // their line.
    void AddWhole(int line, const char* code, const std::string& message) {
        whole_.emplace_back(file_, line, code, message);
        whole_.back().encoding = encoding_;
    }
    void Add(int line, const char* code, const std::string& message) {
        DataFinding finding(file_, line, code, message);
        finding.encoding = encoding_;
        sink_(finding);
    }
    // A finding whose severity is not its code's usual one.
    void Add(int line, const char* code, const std::string& message, Severity severity) {
        DataFinding finding(file_, line, code, message);
        finding.severity = severity;
        finding.encoding = encoding_;
        sink_(finding);
    }
    void PassWholeFindingsUpTo(int line) {
        for (; nextWhole_ < whole_.size() && whole_[nextWhole_].line <= line; ++nextWhole_)
            sink_(whole_[nextWhole_]);
    }

    void ReadMaxLevel();
    void ReportLevelsAboveMisreadMaxLevel();
    void ReadUpgradeLevels();
    void ReportMissingLevels();
    void ReportFallingCurve();
    void ReportNulBytes();

    void ReportLine(const IniLine& line);
    void ReportIgnoredLine(int number, IniLineKind kind, const std::string& text);
    bool ReportByteOrderMark(int number, const std::string& text);
    void ReportHeader(int number, const std::string& name);
    void ReportDefineItem(int number, const std::string& key, const std::string& value);
    void ReportMaxLevelValue(int line, const std::string& text, int32_t value);
    void ReportUpgradeItem(int number, const std::string& key, const std::string& value);
    void ReportValue(int32_t level, int line, const std::string& text);

    const std::string& file_;
    const std::string& bytes_;
    const TextEncoding encoding_;  // given to every finding
    const FindingSink& sink_;
    LevelDefineCheck& result_;
    FileMap map_{bytes_};
    size_t nextHeader_ = 0;
    std::vector<DataFinding> whole_;  // by line
    size_t nextWhole_ = 0;
    int32_t maxLevel_ = kDefaultMaxLevel;
    bool maxLevelMisread_ = false;  // its levels above are one finding
    bool byteOrderMark_ = false;
    bool headerHidden_ = false;  // a byte-order mark hides the first header
    uint32_t current_ = kNone;   // second pass: the section of the line
};

void LevelDefineChecker::ReadMaxLevel() {
    const bool found = map_.maxLevelLine != 0;
    if (!found) {
        const bool section = map_.defineSection != kNone;
        AddWhole(section ? map_.firstLine[map_.defineSection] : 0, "maxlevel-missing",
                 section ? "[PlayerLevelDefine] does not set MaxLevel: the module uses 100"
                         : "no [PlayerLevelDefine] section sets MaxLevel: the module uses 100");
    }
    // A refused value counts as a missing key: 100, the levels still read.
    maxLevel_ = LevelFileMaxLevel(map_.ini);
    result_.maxLevel = maxLevel_;
    maxLevelMisread_ = found && IsMisread(ReadNumber(map_.maxLevelText).reading);
    if (maxLevelMisread_) ReportLevelsAboveMisreadMaxLevel();
}

// Every level above a misread MaxLevel is dropped for that one cause: one
// finding names the range of levels and lines, at the first of them.
void LevelDefineChecker::ReportLevelsAboveMisreadMaxLevel() {
    int32_t lowest = 0, highest = 0;
    int firstLine = 0, lastLine = 0;
    for (size_t level = static_cast<size_t>(std::max(maxLevel_, 0)) + 1; level < map_.winnerLine.size(); ++level) {
        const int line = map_.winnerLine[level];
        if (line == 0) continue;
        if (lowest == 0) lowest = static_cast<int32_t>(level);
        highest = static_cast<int32_t>(level);
        firstLine = firstLine == 0 ? line : std::min(firstLine, line);
        lastLine = std::max(lastLine, line);
    }
    if (lowest == 0) return;
    AddWhole(firstLine, "level-out-of-range",
             "levels " + Number(lowest) + ".." + Number(highest) + " (lines " + Number(firstLine) + ".." +
                 Number(lastLine) + ") are above MaxLevel " + Number(maxLevel_) + ", which " +
                 QuoteForMessage(map_.maxLevelText) + " at line " + Number(map_.maxLevelLine) +
                 " reads as: the module ignores them; write MaxLevel as digits");
}

void LevelDefineChecker::ReadUpgradeLevels() {
    if (map_.upgradeSection == kNone) {
        AddWhole(0, "no-upgrade-section",
                 std::string("no section is spelled exactly [PlayerLevelUpgradeExp]: every level costs 0, "
                             "so no player rises above level 1") +
                     (maxLevel_ >= 2 ? "; a reload on a live game refuses it" : ""));
        return;
    }
    // The table as the module builds it, from the reader holding the file.
    ForEachLevelEntry(map_.ini, maxLevel_, [this](int32_t level, const char* value) {
        result_.levels[level] = IniParseInteger(value);
    });
}

// Levels 2..M with no line at all. Reported as ranges, at the line after
// which the missing entries belong.
void LevelDefineChecker::ReportMissingLevels() {
    if (map_.upgradeSection == kNone) return;
    auto report = [this](int32_t from, int32_t to) {
        int line = map_.LineOfLevel(from - 1);
        if (line == 0) line = map_.firstLine[map_.upgradeSection];
        const std::string stop = ": players stop at level " + Number(from - 1);
        if (from == to)
            AddWhole(line, "level-missing", "level " + Number(from) + " has no entry" + stop);
        else
            AddWhole(line, "level-missing",
                     "levels " + Number(from) + ".." + Number(to) + " have no entry" + stop);
    };
    if (result_.levels.empty() && maxLevel_ >= 2) {
        AddWhole(map_.firstLine[map_.upgradeSection], "level-missing",
                 "[PlayerLevelUpgradeExp] lists no level from 1 to " + Number(maxLevel_) +
                     ": players stop at level 1; a reload on a live game refuses it");
        return;
    }
    int32_t below = 1;
    for (const auto& [level, value] : result_.levels) {
        if (level > below + 1) report(below + 1, level - 1);
        below = std::max(below, level);
    }
    if (maxLevel_ > below) report(below + 1, maxLevel_);
}

void LevelDefineChecker::ReportFallingCurve() {
    int32_t previous = 0;
    int32_t previousCost = 0;
    for (const auto& [level, cost] : result_.levels) {
        if (level < 2 || cost <= 0) continue;
        if (previous != 0 && cost < previousCost) {
            AddWhole(map_.LineOfLevel(level), "curve-falls",
                     "level " + Number(level) + " costs " + Number(cost) + ", less than level " +
                         Number(previous) + " (" + Number(previousCost) + " at line " +
                         Number(map_.LineOfLevel(previous)) + "): the curve falls");
        }
        previous = level;
        previousCost = cost;
    }
}

// The module's reader ends a key or value at a NUL; the shared diagnosis
// (which the reload and the other tools apply) refuses such a file.
void LevelDefineChecker::ReportNulBytes() {
    const LevelFileDiagnosis diagnosis = DiagnoseLevelFile(bytes_, map_.ini);
    if (diagnosis.defect == LevelFileDefect::NulBytes)
        AddWhole(static_cast<int>(diagnosis.line), "nul-bytes",
                 diagnosis.cause + "; a reload on a live game refuses it");
}

// One line of the second pass: what the line itself tells, then the
// findings about the whole file that belong at it.
void LevelDefineChecker::ReportLine(const IniLine& line) {
    const int number = static_cast<int>(line.number);
    PassWholeFindingsUpTo(number - 1);
    if (line.kind == IniLineKind::Header) {
        current_ = map_.headerSections[nextHeader_++];
        ReportHeader(number, std::string(line.name, line.nameLength));
    } else if (line.kind == IniLineKind::Item) {
        const std::string key(line.key, line.keyLength);
        const std::string value(line.value, line.valueLength);
        if (current_ == map_.defineSection) ReportDefineItem(number, key, value);
        if (current_ == map_.upgradeSection) ReportUpgradeItem(number, key, value);
    } else {
        const std::string text(line.text, line.length);
        if (!(number == 1 && byteOrderMark_ && ReportByteOrderMark(number, text)))
            ReportIgnoredLine(number, line.kind, text);
    }
    PassWholeFindingsUpTo(number);
}

void LevelDefineChecker::ReportIgnoredLine(int number, IniLineKind kind, const std::string& text) {
    const std::string shown = QuoteForMessage(text);
    switch (kind) {
    case IniLineKind::TooShort:
        Add(number, "ignored-line", shown + " is ignored: a line of one character");
        break;
    case IniLineKind::BeforeSection:
        Add(number, "ignored-line",
            shown + " is ignored: no section header above it" +
                (headerHidden_ ? " (the header on line 1 is hidden by the byte-order mark)" : ""));
        break;
    case IniLineKind::NoEquals:
        if (text == "[]") {
            Add(number, "ignored-line",
                "\"[]\" is ignored: a section header needs a name between the brackets");
        } else if (text[0] == '[') {
            Add(number, "ignored-line", shown + " is ignored: a section header must end with \"]\"");
        } else {
            Add(number, "ignored-line",
                shown + " is ignored: it has no \"=\" between a key and a value");
        }
        break;
    case IniLineKind::NoKey:
        Add(number, "ignored-line", shown + " is ignored: nothing before the \"=\"");
        break;
    case IniLineKind::EmptyValue:
        Add(number, "ignored-line",
            shown + " is ignored: nothing after the \"=\" (a key without a value is not loaded)");
        break;
    default:
        break;
    }
}

// The reader takes the three bytes of a UTF-8 byte-order mark as part of the
// first line. Harmless before a comment; fatal before a header.
bool LevelDefineChecker::ReportByteOrderMark(int number, const std::string& text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) return false;
    std::string rest = text.substr(3);
    rest.erase(0, rest.find_first_not_of(" \t"));
    if (rest.size() > 2 && rest.front() == '[' && rest.back() == ']') {
        headerHidden_ = true;
        Add(number, "bom-hides-header",
            "the file starts with a byte-order mark (EF BB BF), so the reader does not see the "
            "header " + QuoteForMessage(rest) +
                " and ignores every line up to the next header; save the file without it "
                "(\"UTF-8 without BOM\" or plain ASCII)");
        return true;
    }
    return rest.size() < 2 || rest[0] == ';' || rest.compare(0, 2, "//") == 0;
}

// Each text is built in the branch that uses it: a file of millions of
// sections comes here millions of times.
void LevelDefineChecker::ReportHeader(int number, const std::string& name) {
    const int firstLine = map_.firstLine[current_];
    const bool reopens = number != firstLine;
    const std::string shown = QuoteForMessage("[" + name + "]");
    if (EqualsIgnoreAsciiCase(name, kDefineSection)) {
        if (name == kDefineSection) return;
        Add(number, "header-case",
            shown + " differs from [PlayerLevelDefine] only in letter case; MaxLevel is still "
                    "found (that lookup ignores case), but spell it exactly");
    } else if (EqualsIgnoreAsciiCase(name, kUpgradeSection)) {
        const std::string first = map_.Name(current_);
        const std::string opened = " opened at line " + Number(firstLine);
        if (IsUpgradeName(name) && IsUpgradeName(first)) return;
        if (IsUpgradeName(first)) {
            Add(number, "header-case",
                shown + " differs from [PlayerLevelUpgradeExp] only in letter case; it joins the "
                        "section" + opened + ", so its levels are read, but spell it exactly");
        } else if (IsUpgradeName(name)) {
            Add(number, "header-merged",
                shown + " reopens the section first written " + QuoteForMessage("[" + first + "]") +
                    " at line " + Number(firstLine) +
                    "; the reader keeps the first spelling, so none of the levels below is read");
        } else {
            Add(number, "header-case",
                shown + " differs from [PlayerLevelUpgradeExp] only in letter case; the level "
                        "table takes only the exact spelling, so none of its levels is read",
                Severity::Error);
        }
    } else if (!reopens) {
        std::string hint;
        const size_t from = name.find_first_not_of(" \t");
        const size_t to = name.find_last_not_of(" \t");
        const std::string inner = from == std::string::npos ? "" : name.substr(from, to - from + 1);
        if (inner != name && (EqualsIgnoreAsciiCase(inner, kDefineSection) ||
                              EqualsIgnoreAsciiCase(inner, kUpgradeSection)))
            hint = " (blanks inside the brackets are part of the name)";
        Add(number, "unknown-section",
            shown + " is not a section the level system reads" + hint +
                "; it reads [PlayerLevelDefine] and [PlayerLevelUpgradeExp], so its lines are "
                "ignored");
    }
}

void LevelDefineChecker::ReportDefineItem(int number, const std::string& key, const std::string& value) {
    if (!EqualsIgnoreAsciiCase(key, kMaxLevelKey)) {
        Add(number, "unknown-key",
            "key " + QuoteForMessage(key) + " in [PlayerLevelDefine] is not read; only MaxLevel is");
    } else if (number != map_.maxLevelLine) {
        const bool same = ReadNumber(value).value == ReadNumber(map_.maxLevelText).value;
        Add(number, same ? "maxlevel-duplicate" : "maxlevel-repeated",
            "MaxLevel is set again" + std::string(same ? " to the same value" : "") +
                "; the first one (line " + Number(map_.maxLevelLine) +
                ") is used and this line is ignored");
    } else {
        ReportMaxLevelValue(number, value, IniParseInteger(value.c_str()));
    }
}

void LevelDefineChecker::ReportMaxLevelValue(int line, const std::string& text, int32_t value) {
    const IniNumber number = ReadNumber(text);
    const char* const reloadRefuses = "; a reload on a live game refuses it and keeps the level table";
    const std::string reload = IsMisread(number.reading) ? reloadRefuses : "";
    if (number.reading == IniNumberReading::NotNumber) {
        Add(line, "maxlevel-not-number",
            "MaxLevel " + QuoteForMessage(text) + " is not a number: it reads as 0 at start-up" + reload);
    } else if (IsMisread(number.reading)) {
        Add(line, "maxlevel-reads-as",
            "MaxLevel " + QuoteForMessage(text) + " reads as " + Number(value) + reload);
    }
    if (!level_define::IsUsableMaxLevel(value)) {
        Add(line, "maxlevel-refused",
            "MaxLevel " + Number(value) + " is refused: the module takes " +
                Number(level_define::kLowestMaxLevel) + " to " + Number(kLargestMaxLevel) +
                "; it uses 100 instead at start-up, as if the key were missing" +
                (reload.empty() ? reloadRefuses : ""));
    } else if (value < 2) {
        Add(line, "maxlevel-absurd",
            "MaxLevel " + Number(value) + " leaves no level to rise to: no player ever levels up");
    } else if (value > kLargestSensibleMaxLevel) {
        Add(line, "maxlevel-absurd",
            "MaxLevel " + Number(value) + " is far beyond any level curve (more than " +
                Number(kLargestSensibleMaxLevel) + " levels); check for a digit too many");
    }
}

// An item of the upgrade section: its level, then, for the line that wins
// its level, its value, or for an earlier one, that it loses.
void LevelDefineChecker::ReportUpgradeItem(int number, const std::string& keyText,
                                           const std::string& value) {
    const IniNumber key = ReadNumber(keyText);
    const std::string shown = QuoteForMessage(keyText);
    if (key.reading == IniNumberReading::NotNumber) {
        Add(number, "level-not-number", "level " + shown + " is not a number: the line is ignored");
        return;
    }
    if (key.reading == IniNumberReading::RestIgnored)
        Add(number, "level-reads-as", "level " + shown + " reads as level " + Number(key.value));
    if (key.reading == IniNumberReading::DigitsDropped)
        Add(number, "level-digits-dropped",
            "level " + shown + " reads as level " + Number(key.value) + ": digits are thrown away");
    if (key.value < 1 || key.value > maxLevel_) {
        if (maxLevelMisread_ && key.value > maxLevel_) return;  // one finding for all
        Add(number, "level-out-of-range",
            "level " + Number(key.value) + " is outside 1.." + Number(maxLevel_) +
                " (MaxLevel): the line is ignored");
        return;
    }
    const int winner = map_.LineOfLevel(key.value);
    if (winner != number) {
        const bool same = ReadNumber(value).value == map_.winnerValue[static_cast<size_t>(key.value)];
        Add(number, same ? "level-duplicate" : "level-repeated",
            "level " + Number(key.value) + " is listed again at line " + Number(winner) +
                (same ? " with the same value" : "") + "; the last one wins, so this line is ignored");
    } else if (key.value >= 2) {
        ReportValue(key.value, number, value);
    }
}

void LevelDefineChecker::ReportValue(int32_t level, int line, const std::string& text) {
    const IniNumber value = ReadNumber(text);
    const std::string stop = "players stop at level " + Number(level - 1);
    const std::string what = "experience " + QuoteForMessage(text) + " for level " + Number(level);
    if (value.reading == IniNumberReading::NotNumber) {
        Add(line, "value-not-number", what + " is not a number: it reads as 0, so " + stop);
        return;
    }
    if (value.reading == IniNumberReading::RestIgnored)
        Add(line, "value-reads-as", what + " reads as " + Number(value.value));
    if (value.reading == IniNumberReading::DigitsDropped)
        Add(line, "value-digits-dropped",
            what + " reads as " + Number(value.value) + ": digits are thrown away");
    if (value.value == 0) {
        Add(line, "value-zero", "level " + Number(level) + " costs 0 experience: " + stop);
    } else if (value.value < 0) {
        Add(line, "value-negative",
            "level " + Number(level) + " costs " + Number(value.value) + " experience: " + stop);
    }
}

}  // namespace

LevelDefineCheck CheckLevelDefine(const std::string& path, const FindingSink& sink) {
    LevelDefineCheck result;
    std::string bytes;
    if (!platform::ReadWholeFile(path.c_str(), bytes)) {
        sink(DataFinding(path, 0, "missing-file",
                         "the file is missing or unreadable: the module reports it, then uses "
                         "MaxLevel 100 and every level costs 0"));
        return result;
    }
    result.read = true;
    const TextEncoding encoding = DetectEncoding(bytes);
    DataFinding unreadable;
    const bool flagged = EncodingFinding(path, encoding, unreadable);
    if (flagged && unreadable.severity == Severity::Error) {
        // Every line would be a finding of its own; the encoding is the one.
        sink(unreadable);
        result.maxLevel = level_define::kDefaultMaxLevel;
        return result;
    }
    if (flagged) {
        unreadable.encoding = encoding;
        sink(unreadable);
    }
    LevelDefineChecker(path, bytes, encoding, sink, result).Run();
    return result;
}

LevelDefineCheck CheckLevelDefine(const std::string& path) {
    std::vector<DataFinding> findings;
    LevelDefineCheck result =
        CheckLevelDefine(path, [&findings](const DataFinding& finding) { findings.push_back(finding); });
    result.findings = std::move(findings);
    return result;
}

}  // namespace refhost
