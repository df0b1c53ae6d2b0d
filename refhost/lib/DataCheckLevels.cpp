// The level definition file check: reads the file with CIniFile and the
// level table's rules, and puts a line number on everything the module would
// drop, misread or stop at.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Utility/IniFile.h"
#include "Utility/TextBasics.h"
#include "module/LevelDefineFile.h"
#include "refhost/lib/DataCheck.h"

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
// Marks a section index that was not found. No real index reaches the largest size_t.
constexpr size_t kNone = static_cast<size_t>(-1);


// The level table finds its section with strcmp on the reader's C string.
bool IsUpgradeName(const std::string& name) {
    // The match is exact and case-sensitive, unlike the define section, which MapItemLines and
    // ReportHeader match ignoring case.
    return std::strcmp(name.c_str(), kUpgradeSection) == 0;
}

std::string Number(int64_t value) { return std::to_string(value); }

// How a text reads under IniParseInteger: exactly as written, as another
// number (junk after the digits, or clamped to 32 bits), or as no number.
enum class Reading { Exact, Other, NotNumber };

struct NumberText {
    int32_t value;
    Reading reading;
};

// The value is whatever IniParseInteger returns. The scan below only decides whether the text
// shows that value. Examples: "007" is Exact (7), "+5" is Exact, " 5" and "5x" are Other, "abc" is
// NotNumber.
NumberText ReadNumber(const std::string& text) {
    const int32_t value = IniParseInteger(text.c_str());
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const size_t signAt = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = i;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // When no digit follows the optional sign, the text is NotNumber, whatever IniParseInteger
    // returned.
    if (digits == i) return {value, Reading::NotNumber};
    // Leading blanks or anything after the digits mean the text does not read exactly as written,
    // even if the value matches.
    if (signAt != 0 || digits != text.size()) return {value, Reading::Other};
    size_t first = i;
    while (first + 1 < digits && text[first] == '0') ++first;
    std::string canonical = text.substr(first, digits - first);
    // The sign is kept only for a nonzero number, so "-0" compares equal to the value 0.
    if (text[signAt] == '-' && canonical != "0") canonical.insert(0, "-");
    // A value clamped to 32 bits no longer equals the written digits, so it reads as Other.
    return {value, canonical == Number(value) ? Reading::Exact : Reading::Other};
}

class LevelDefineChecker {
public:
    LevelDefineChecker(const std::string& file, const CIniFile& ini, const IniScan& scan,
                       LevelDefineCheck& result)
        : file_(file), ini_(ini), scan_(scan), result_(result) {}

    // The order of the steps matters. MapItemLines builds the section indices and item lines every
    // later step uses. ReadMaxLevel sets maxLevel_ before ReadUpgradeLevels checks ranges against
    // it. ReadUpgradeLevels fills listed_ and result_.levels, which the last two steps read.
    void Run() {
        if (!MapItemLines()) return;
        ReportIgnoredLines();
        ReportHeaders();
        ReadMaxLevel();
        ReadUpgradeLevels();
        ReportMissingLevels();
        ReportFallingCurve();
        std::stable_sort(result_.findings.begin(), result_.findings.end(),
                         [](const DataFinding& a, const DataFinding& b) { return a.line < b.line; });
    }

private:
    struct Listed {
        int line;
        std::string text;  // the value as written
    };

    // Returns a reference so that a caller can raise the severity (as ReportHeader does). The
    // reference is good only until the next Add.
    DataFinding& Add(int line, const char* code, const std::string& message) {
        result_.findings.emplace_back(file_, line, code, message);
        return result_.findings.back();
    }

    // Item j of the reader's section i is the j-th item line the scanner put
    // in section i. The two must agree on sections and items alike.
    bool MapItemLines();
    void ReportIgnoredLines();
    bool ReportByteOrderMark(const IniScanLine& line);
    void ReportHeaders();
    void ReportHeader(const IniScanLine& line);
    void ReadMaxLevel();
    void ReportMaxLevelValue(int line, const std::string& text, int32_t value);
    void ReadUpgradeLevels();
    void ReadUpgradeItem(size_t item);
    void ReportValue(int32_t level, const Listed& winner);
    void ReportMissingLevels();
    void ReportFallingCurve();

    // Gives the line of the last listing, which is the one that wins, or 0 when the level is not
    // listed at all.
    int LineOfLevel(int32_t level) const {
        const auto found = listed_.find(level);
        return found != listed_.end() ? found->second.back().line : 0;
    }

    const std::string& file_;
    const CIniFile& ini_;
    const IniScan& scan_;
    LevelDefineCheck& result_;
    // These are pointers into scan_.lines, which must outlive the checker and stay unchanged.
    std::vector<std::vector<const IniScanLine*>> itemLines_;  // by section
    std::vector<int> headerLines_;                        // first header, by section
    size_t defineSection_ = kNone;
    size_t upgradeSection_ = kNone;
    bool headerHidden_ = false;  // a byte-order mark hides the first header
    int32_t maxLevel_ = kDefaultMaxLevel;
    // Each level keeps every line that listed it, in file order, so back() is the listing that
    // wins.
    std::map<int32_t, std::vector<Listed>> listed_;  // levels 1..M, file order
};

bool LevelDefineChecker::MapItemLines() {
    const size_t sections = ini_.GetSectionCount();
    // The reader and the scanner must find the same number of sections. After that, each section
    // must match in name, item count and every key and value.
    bool agree = sections == scan_.sections.size();
    itemLines_.assign(scan_.sections.size(), {});
    headerLines_.assign(scan_.sections.size(), 0);
    for (const IniScanLine& line : scan_.lines) {
        if (line.kind == IniLineKind::Item) itemLines_[line.section].push_back(&line);
        if (line.kind == IniLineKind::Header && !line.reopens) headerLines_[line.section] = line.number;
    }
    // The loop stops at the first mismatch. In that case the two section indices may stay kNone,
    // but Run stops anyway.
    for (size_t i = 0; agree && i < sections; ++i) {
        agree = std::strcmp(scan_.sections[i].c_str(), ini_.GetSectionByIndex(i)) == 0 &&
                itemLines_[i].size() == ini_.GetItemCount(i);
        for (size_t j = 0; agree && j < itemLines_[i].size(); ++j) {
            const char* key = nullptr;
            const char* value = nullptr;
            ini_.GetItemByIndex(i, j, key, value);
            agree = std::strcmp(itemLines_[i][j]->key.c_str(), key) == 0 &&
                    std::strcmp(itemLines_[i][j]->value.c_str(), value) == 0;
        }
        // The define section is matched ignoring case, and the upgrade section only by its exact
        // spelling.
        if (EqualsIgnoreAsciiCase(scan_.sections[i], kDefineSection)) defineSection_ = i;
        if (IsUpgradeName(scan_.sections[i])) upgradeSection_ = i;
    }
    // On a mismatch no line can be trusted, so this is the only finding the checker adds and Run
    // stops.
    if (!agree) {
        Add(0, "scanner-disagrees",
            "internal fault of the checker: its line scanner and the INI reader read this file "
            "differently, so no line can be named; please report it with the file");
    }
    return agree;
}

void LevelDefineChecker::ReportIgnoredLines() {
    for (const IniScanLine& line : scan_.lines) {
        if (line.number == 1 && scan_.byteOrderMark && ReportByteOrderMark(line)) continue;
        const std::string shown = QuoteForMessage(line.text);
        switch (line.kind) {
        case IniLineKind::TooShort:
            Add(line.number, "ignored-line", shown + " is ignored: a line of one character");
            break;
        case IniLineKind::BeforeSection:
            Add(line.number, "ignored-line",
                shown + " is ignored: no section header above it" +
                    (headerHidden_ ? " (the header on line 1 is hidden by the byte-order mark)"
                                   : ""));
            break;
        case IniLineKind::NoEquals:
            // A header the parser does not accept shows up as a line with no "=". These branches
            // tell that case apart from a plain item with its "=" missing.
            if (line.text == "[]") {
                Add(line.number, "ignored-line",
                    "\"[]\" is ignored: a section header needs a name between the brackets");
            } else if (line.text[0] == '[') {
                Add(line.number, "ignored-line",
                    shown + " is ignored: a section header must end with \"]\"");
            } else {
                Add(line.number, "ignored-line",
                    shown + " is ignored: it has no \"=\" between a key and a value");
            }
            break;
        case IniLineKind::NoKey:
            Add(line.number, "ignored-line", shown + " is ignored: nothing before the \"=\"");
            break;
        case IniLineKind::EmptyValue:
            Add(line.number, "ignored-line",
                shown + " is ignored: nothing after the \"=\" (a key without a value is not loaded)");
            break;
        default:
            break;
        }
    }
}

// The reader takes the three bytes of a UTF-8 byte-order mark as part of the
// first line. Harmless before a comment; fatal before a header.
bool LevelDefineChecker::ReportByteOrderMark(const IniScanLine& line) {
    if (line.text.compare(0, 3, "\xEF\xBB\xBF") != 0) return false;
    std::string rest = line.text.substr(3);
    rest.erase(0, rest.find_first_not_of(" \t"));
    // A size above 2 with both brackets means there is at least one character of name, for example
    // "[x]".
    if (rest.size() > 2 && rest.front() == '[' && rest.back() == ']') {
        headerHidden_ = true;
        Add(line.number, "bom-hides-header",
            "the file starts with a byte-order mark (EF BB BF), so the reader does not see the "
            "header " + QuoteForMessage(rest) +
                " and ignores every line up to the next header; save the file without it "
                "(\"UTF-8 without BOM\" or plain ASCII)");
        return true;
    }
    // Returns true, so no other finding is made, when what follows the mark is very short or a
    // comment. Anything else returns false and is reported like a normal line.
    return rest.size() < 2 || rest[0] == ';' || rest.compare(0, 2, "//") == 0;
}

void LevelDefineChecker::ReportHeaders() {
    for (const IniScanLine& line : scan_.lines)
        if (line.kind == IniLineKind::Header) ReportHeader(line);
}

void LevelDefineChecker::ReportHeader(const IniScanLine& line) {
    // A Header line's trimmed text is "[" name "]", so this strips the brackets.
    const std::string name = line.text.substr(1, line.text.size() - 2);
    // This is the spelling the section keeps, taken from its first header.
    const std::string& first = scan_.sections[line.section];
    const std::string shown = QuoteForMessage("[" + name + "]");
    const std::string opened = " opened at line " + Number(headerLines_[line.section]);
    if (EqualsIgnoreAsciiCase(name, kDefineSection)) {
        // The exact spelling needs no finding, even when the header reopens the section.
        if (name == kDefineSection) return;
        Add(line.number, "header-case",
            shown + " differs from [PlayerLevelDefine] only in letter case; MaxLevel is still "
                    "found (that lookup ignores case), but spell it exactly");
    } else if (EqualsIgnoreAsciiCase(name, kUpgradeSection)) {
        // No finding when both this header and the section's first spelling are exact.
        if (IsUpgradeName(name) && IsUpgradeName(first)) return;
        // The section was opened with the exact spelling, so the lines under this case variant
        // still join the upgrade section.
        if (IsUpgradeName(first)) {
            Add(line.number, "header-case",
                shown + " differs from [PlayerLevelUpgradeExp] only in letter case; it joins the "
                        "section" + opened + ", so its levels are read, but spell it exactly");
        } else if (IsUpgradeName(name)) {
            Add(line.number, "header-merged",
                shown + " reopens the section first written " + QuoteForMessage("[" + first + "]") +
                    " at line " + Number(headerLines_[line.section]) +
                    "; the reader keeps the first spelling, so none of the levels below is read");
        } else {
            // With neither spelling exact, the whole level table is lost, so this finding is
            // raised to an error.
            Add(line.number, "header-case",
                shown + " differs from [PlayerLevelUpgradeExp] only in letter case; the level "
                        "table takes only the exact spelling, so none of its levels is read")
                .severity = Severity::Error;
        }
    } else if (!line.reopens) {
        std::string hint;
        const size_t from = name.find_first_not_of(" \t");
        const size_t to = name.find_last_not_of(" \t");
        // A name made only of blanks becomes empty, and empty matches neither known section.
        const std::string inner = from == std::string::npos ? "" : name.substr(from, to - from + 1);
        if (inner != name && (EqualsIgnoreAsciiCase(inner, kDefineSection) ||
                              EqualsIgnoreAsciiCase(inner, kUpgradeSection)))
            hint = " (blanks inside the brackets are part of the name)";
        Add(line.number, "unknown-section",
            shown + " is not a section the level system reads" + hint +
                "; it reads [PlayerLevelDefine] and [PlayerLevelUpgradeExp], so its lines are "
                "ignored");
    }
}

void LevelDefineChecker::ReadMaxLevel() {
    // The value actually used comes from the reader. The scan below only picks which line to point
    // at.
    const int32_t read = ini_.ReadInteger(kDefineSection, kMaxLevelKey, kDefaultMaxLevel);
    const IniScanLine* used = nullptr;
    if (defineSection_ != kNone) {
        for (const IniScanLine* line : itemLines_[defineSection_]) {
            // Keys are compared ignoring case. The first MaxLevel line in the section is the one
            // treated as used.
            if (!EqualsIgnoreAsciiCase(line->key, kMaxLevelKey)) {
                Add(line->number, "unknown-key",
                    "key " + QuoteForMessage(line->key) +
                        " in [PlayerLevelDefine] is not read; only MaxLevel is");
            } else if (used != nullptr) {
                Add(line->number, "maxlevel-repeated",
                    "MaxLevel is set again; the first one (line " + Number(used->number) +
                        ") is used and this line is ignored");
            } else {
                used = line;
            }
        }
    }
    if (used == nullptr) {
        // The finding points at the section's first header, or at the whole file when the section
        // is missing.
        const int line = defineSection_ != kNone ? headerLines_[defineSection_] : 0;
        Add(line, "maxlevel-missing",
            defineSection_ != kNone
                ? "[PlayerLevelDefine] does not set MaxLevel: the module uses 100"
                : "no [PlayerLevelDefine] section sets MaxLevel: the module uses 100");
    } else {
        // The line's text is passed for ReadNumber, and the reader's value for the range checks.
        ReportMaxLevelValue(used->number, used->value, read);
    }
    // A refused value counts as a missing key: 100, the levels still read.
    maxLevel_ = level_define::IsUsableMaxLevel(read) ? read : kDefaultMaxLevel;
    result_.maxLevel = maxLevel_;
}

void LevelDefineChecker::ReportMaxLevelValue(int line, const std::string& text, int32_t value) {
    const NumberText number = ReadNumber(text);
    // The first two findings describe how the text reads. The range checks that follow are
    // independent of them.
    if (number.reading == Reading::NotNumber) {
        Add(line, "maxlevel-not-number",
            "MaxLevel " + QuoteForMessage(text) + " is not a number: it reads as 0");
    } else if (number.reading == Reading::Other) {
        Add(line, "maxlevel-reads-as",
            "MaxLevel " + QuoteForMessage(text) + " reads as " + Number(value));
    }
    // A refused value takes the first branch, so the absurd checks only see values the module
    // accepts.
    if (!level_define::IsUsableMaxLevel(value)) {
        Add(line, "maxlevel-refused",
            "MaxLevel " + Number(value) + " is refused: the module takes " +
                Number(level_define::kLowestMaxLevel) + " to " +
                Number(kLargestMaxLevel) + "; it uses 100 instead, as if the key were missing");
    } else if (value < 2) {
        Add(line, "maxlevel-absurd",
            "MaxLevel " + Number(value) + " leaves no level to rise to: no player ever levels up");
    } else if (value > kLargestSensibleMaxLevel) {
        Add(line, "maxlevel-absurd",
            "MaxLevel " + Number(value) + " is far beyond any level curve (more than " +
                Number(kLargestSensibleMaxLevel) + " levels); check for a digit too many");
    }
}

void LevelDefineChecker::ReadUpgradeLevels() {
    if (upgradeSection_ == kNone) {
        Add(0, "no-upgrade-section",
            "no section is spelled exactly [PlayerLevelUpgradeExp]: every level costs 0, so no "
            "player rises above level 1");
        return;
    }
    // Items are taken in file order, which makes the last line of a repeated level the back of its
    // list.
    for (size_t item = 0; item < itemLines_[upgradeSection_].size(); ++item) ReadUpgradeItem(item);
    for (const auto& [level, lines] : listed_) {
        const Listed& winner = lines.back();
        // Every listing except the last one is reported as ignored.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            Add(lines[i].line, "level-repeated",
                "level " + Number(level) + " is listed again at line " + Number(winner.line) +
                    "; the last one wins, so this line is ignored");
        }
        // The stored cost comes from the winning text, read the way the module reads it.
        result_.levels[level] = IniParseInteger(winner.text.c_str());
        // Level 1 costs nothing to reach, so its value is not checked.
        if (level >= 2) ReportValue(level, winner);
    }
}

void LevelDefineChecker::ReadUpgradeItem(size_t item) {
    const IniScanLine& line = *itemLines_[upgradeSection_][item];
    const NumberText key = ReadNumber(line.key);
    const std::string shown = QuoteForMessage(line.key);
    if (key.reading == Reading::NotNumber) {
        Add(line.number, "level-not-number",
            "level " + shown + " is not a number: the line is ignored");
        return;
    }
    if (key.reading == Reading::Other) {
        Add(line.number, "level-reads-as",
            "level " + shown + " reads as level " + Number(key.value));
    }
    // Uses the MaxLevel the module settles on. With MaxLevel 50, key "51" or "0" is ignored.
    if (key.value < 1 || key.value > maxLevel_) {
        Add(line.number, "level-out-of-range",
            "level " + Number(key.value) + " is outside 1.." + Number(maxLevel_) +
                " (MaxLevel): the line is ignored");
        return;
    }
    listed_[key.value].push_back(Listed{line.number, line.value});
}

void LevelDefineChecker::ReportValue(int32_t level, const Listed& winner) {
    const NumberText value = ReadNumber(winner.text);
    // Example: a zero cost for level 5 gives "players stop at level 4".
    const std::string stop = "players stop at level " + Number(level - 1);
    const std::string what = "experience " + QuoteForMessage(winner.text) + " for level " +
                             Number(level);
    if (value.reading == Reading::NotNumber) {
        Add(winner.line, "value-not-number", what + " is not a number: it reads as 0, so " + stop);
        return;
    }
    // The value reads as a different number, so it is reported, and then the number it reads as is
    // checked for zero or a negative cost.
    if (value.reading == Reading::Other)
        Add(winner.line, "value-reads-as", what + " reads as " + Number(value.value));
    if (value.value == 0) {
        Add(winner.line, "value-zero", "level " + Number(level) + " costs 0 experience: " + stop);
    } else if (value.value < 0) {
        Add(winner.line, "value-negative",
            "level " + Number(level) + " costs " + Number(value.value) + " experience: " + stop);
    }
}

// Levels 2..M with no line at all. Reported as ranges, at the line after
// which the missing entries belong.
void LevelDefineChecker::ReportMissingLevels() {
    if (upgradeSection_ == kNone) return;
    // A gap is reported at the line of the level just before it, or at the section header when
    // that level has no line.
    auto report = [this](int32_t from, int32_t to) {
        int line = LineOfLevel(from - 1);
        if (line == 0) line = headerLines_[upgradeSection_];
        const std::string stop = ": players stop at level " + Number(from - 1);
        if (from == to)
            Add(line, "level-missing", "level " + Number(from) + " has no entry" + stop);
        else
            Add(line, "level-missing",
                "levels " + Number(from) + ".." + Number(to) + " have no entry" + stop);
    };
    // Level 1 needs no entry, so gaps are counted from 2. Example: levels {2, 5} with MaxLevel 7
    // report 3..4 at level 2's line, then 6..7 at level 5's line.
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
        // Level 1 and costs that are zero or negative are left out here, because ReportValue
        // already reports them. They do not count as the previous level.
        if (level < 2 || cost <= 0) continue;
        // Example: level 2 costs 100 and level 3 costs 80, so "curve-falls" is reported on level
        // 3's line.
        if (previous != 0 && cost < previousCost) {
            Add(LineOfLevel(level), "curve-falls",
                "level " + Number(level) + " costs " + Number(cost) + ", less than level " +
                    Number(previous) + " (" + Number(previousCost) + " at line " +
                    Number(LineOfLevel(previous)) + "): the curve falls");
        }
        previous = level;
        previousCost = cost;
    }
}

}  // namespace

LevelDefineCheck CheckLevelDefine(const std::string& path) {
    LevelDefineCheck result;
    std::string bytes;
    CIniFile ini(path.c_str());
    // The raw bytes feed the line scan, while CIniFile gives the module's reading. Both must
    // succeed before anything is checked.
    if (!ReadDataFile(path, bytes) || !ini.LoadFromFile()) {
        result.findings.push_back(DataFinding{
            path, 0, "missing-file",
            "the file is missing or unreadable: the module reports it, then uses MaxLevel 100 "
            "and every level costs 0"});
        return result;
    }
    result.read = true;
    const TextEncoding encoding = DetectEncoding(bytes);
    DataFinding unreadable;
    const bool flagged = EncodingFinding(path, encoding, unreadable);
    // An encoding error stands alone. maxLevel is set to the default, and levels stays empty.
    if (flagged && unreadable.severity == Severity::Error) {
        // Every line would be a finding of its own; the encoding is the one.
        result.findings.push_back(unreadable);
        result.maxLevel = level_define::kDefaultMaxLevel;
        return result;
    }
    if (flagged) result.findings.push_back(unreadable);
    const IniScan scan = ScanIniText(bytes);
    // The checker is a temporary, and Run writes everything it finds into `result`.
    LevelDefineChecker(path, ini, scan, result).Run();
    // Every finding carries the file's encoding, so the printers know how to decode the bytes in
    // its message.
    for (DataFinding& finding : result.findings) finding.encoding = encoding;
    return result;
}

}  // namespace refhost
