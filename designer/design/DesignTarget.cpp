// Reading and checking a target file.
#include "designer/design/DesignTarget.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "Utility/IniFile.h"
#include "Utility/IniLines.h"
#include "Utility/TextBasics.h"
#include "designer/shared/PaceFile.h"
#include "designer/shared/QuotedText.h"
#include "module/LevelDefineFile.h"

namespace refhost {
namespace {

// Round is accepted from 1 to this limit.
constexpr int kMostDigits = 9;  // a cost has at most ten digits: ten would be no rounding

std::string Lower(std::string text) {
    // Letters are lowered one char at a time by LowerAscii, so section names can be compared
    // without letter case.
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii<char>);
    return text;
}

// Where the headers and items of the file stand. CIniFile keeps no line
// numbers, so its own line parser runs over the bytes; headers that differ
// only in letter case are one section, as the reader merges them.
class LineIndex {
public:
    // Items are filed under the last header seen, lowercased, and items before any header go under
    // "". emplace keeps the first line of a repeated header. The items of all headers with the
    // same lowered name go into one list, so the i-th item of a merged section maps to its i-th
    // line in file order.
    explicit LineIndex(const std::string& bytes) {
        std::string section;
        ParseIniText(bytes.data(), bytes.size(), [&](const IniLine& line) {
            if (line.kind == IniLineKind::Header) {
                section = Lower(std::string(line.name, line.nameLength));
                headers_.emplace(section, line.number);
            } else if (line.kind == IniLineKind::Item) {
                items_[section].push_back(line.number);
            }
        });
    }
    size_t Header(const std::string& section) const {
        const auto found = headers_.find(Lower(section));
        // 0 means the header is unknown. Fail then leaves the line number out of the message.
        return found == headers_.end() ? 0 : found->second;
    }
    size_t Item(const std::string& section, size_t item) const {
        const auto found = items_.find(Lower(section));
        // 0 when the section or the item index is unknown, which again drops the line from the
        // message.
        return found == items_.end() || item >= found->second.size() ? 0 : found->second[item];
    }

private:
    std::map<std::string, size_t> headers_;
    std::map<std::string, std::vector<size_t>> items_;
};

struct Setting {
    std::string text;
    size_t line = 0;  // 0: not given

    bool Given() const { return line != 0; }
};

struct HoursItem {
    std::string key, value;
    size_t line = 0;
};

// What the file says, before it is checked.
struct TargetText {
    // 0 for a section the file lacks. CheckTarget uses this to tell which sections exist.
    size_t designLine = 0, hoursLine = 0;
    Setting maxLevel, totalHours, shape, growth, exponent, round;
    std::vector<HoursItem> hours;
};

class TargetReader {
public:
    // Keeps references to the path and to the caller's error string, so it must not outlive them.
    TargetReader(const std::string& path, std::string& error) : path_(path), error_(error) {}

    // Always returns false, so callers can write `return reader.Fail(...)`.
    bool Fail(size_t line, const std::string& message) {
        // Produces "T.ini:7: message", or "T.ini: message" when the line is 0.
        error_ = path_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
        return false;
    }
    bool Whole(const Setting& s, const char* key, int32_t low, int32_t high, int32_t& value) {
        if (!ParseWhole(s.text, value)) return Fail(s.line, std::string(key) + ": " + QuoteForMessage(s.text) + " is not a whole number");
        // Both bounds are inclusive: MaxLevel with bounds 2 and kLargestMaxLevel accepts either
        // end.
        if (value < low || value > high)
            return Fail(s.line, std::string(key) + ": " + s.text + " is out of range (" +
                                    std::to_string(low) + " to " + std::to_string(high) + ")");
        return true;
    }
    bool Number(const Setting& s, const char* key, double& value) {
        if (!ParseNumber(s.text, value)) return Fail(s.line, std::string(key) + ": " + QuoteForMessage(s.text) + " is not a number");
        return true;
    }
    bool Positive(const Setting& s, const char* key, double& value) {
        if (!Number(s, key, value)) return false;
        // `value > 0.0` fails for 0, for negatives and for NaN, so each of these reaches Fail.
        return value > 0.0 || Fail(s.line, std::string(key) + ": " + s.text + " is not above 0");
    }

private:
    const std::string& path_;
    std::string& error_;
};

bool ReadDesignItem(TargetReader& reader, const std::string& key, const std::string& value,
                    size_t line, TargetText& text) {
    const struct {
        const char* key;
        Setting* setting;
    } keys[] = {{"MaxLevel", &text.maxLevel}, {"TotalHours", &text.totalHours}, {"Shape", &text.shape},
                {"Growth", &text.growth},     {"Exponent", &text.exponent},     {"Round", &text.round}};
    for (const auto& entry : keys) {
        if (!EqualsIgnoreAsciiCase(key, entry.key)) continue;
        if (entry.setting->Given())
            return reader.Fail(line, key + " is given again (first at line " +
                                         std::to_string(entry.setting->line) + ")");
        *entry.setting = {value, line};
        return true;
    }
    return reader.Fail(line, QuoteForMessage(key) +
                                 " is not a key of [Design] (MaxLevel, TotalHours, Shape, Growth, "
                                 "Exponent, Round)");
}

bool ReadSections(const CIniFile& ini, const LineIndex& lines, TargetReader& reader, TargetText& text) {
    // Any section other than [Design] or [Hours] stops the read. [Hours] items are kept raw until
    // MaxLevel is known, and [Design] items go through ReadDesignItem.
    for (size_t index = 0; index < ini.GetSectionCount(); ++index) {
        const std::string name = ini.GetSectionByIndex(index);
        const bool design = EqualsIgnoreAsciiCase(name, "Design");
        if (!design && !EqualsIgnoreAsciiCase(name, "Hours"))
            return reader.Fail(lines.Header(name), QuoteForMessage("[" + name + "]") +
                                                       " is not a section of a target file ([Design], [Hours])");
        (design ? text.designLine : text.hoursLine) = lines.Header(name);
        for (size_t item = 0; item < ini.GetItemCount(index); ++item) {
            const char* key = nullptr;
            const char* value = nullptr;
            ini.GetItemByIndex(index, item, key, value);
            // The item's line comes from its position in the section, as LineIndex numbered the
            // items in the bytes.
            const size_t line = lines.Item(name, item);
            if (!design)
                text.hours.push_back({key, value, line});
            else if (!ReadDesignItem(reader, key, value, line, text))
                return false;
        }
    }
    return true;
}

// "2-10" or "11": the levels an item of [Hours] gives.
bool ParseLevels(const std::string& key, int32_t& from, int32_t& to) {
    // The dash is searched for from index 1, so a leading '-' as in "-3" is not taken as a range.
    // The key is then parsed as one number, and from and to both get it.
    const size_t dash = key.find('-', 1);
    if (dash == std::string::npos) return ParseWhole(key, from) && ParseWhole(key, to);
    std::string first = key.substr(0, dash), last = key.substr(dash + 1);
    const auto trim = [](std::string& s) {
        s.erase(0, s.find_first_not_of(" \t"));
        // Spaces and tabs around each side of the dash are removed, so "2 - 10" reads like "2-10".
        s.erase(s.find_last_not_of(" \t") + 1);
    };
    trim(first);
    trim(last);
    return ParseWhole(first, from) && ParseWhole(last, to);
}

// The hours of [Hours], level by level; every level from 2 to MaxLevel once.
bool ReadHours(TargetReader& reader, const TargetText& text, DesignTarget& target) {
    // givenAt[i] holds the line that gave level i+2, and 0 means not yet given. Its size comes
    // from target.hours, which CheckTarget sized to MaxLevel-1 before this call.
    std::vector<size_t> givenAt(target.hours.size(), 0);
    for (const HoursItem& item : text.hours) {
        int32_t from = 0, to = 0;
        if (!ParseLevels(item.key, from, to) || from > to)
            return reader.Fail(item.line, QuoteForMessage(item.key) +
                                              " is not a level (11) or a range of levels (2-10)");
        if (from < 2) return reader.Fail(item.line, "level " + std::to_string(from) +
                                                        ": hours start at level 2 (level 1 is where players begin)");
        if (to > target.maxLevel)
            return reader.Fail(item.line, "level " + std::to_string(to) + " is above MaxLevel " +
                                              std::to_string(target.maxLevel));
        double hours = 0.0;
        // The value is parsed once per item and then stored for every level of the item's range.
        if (!reader.Positive({item.value, item.line}, ("[Hours] " + item.key).c_str(), hours)) return false;
        for (int32_t level = from; level <= to; ++level) {
            size_t& at = givenAt[static_cast<size_t>(level) - 2];
            if (at != 0)
                return reader.Fail(item.line, "level " + std::to_string(level) + " is given again (first at line " +
                                                  std::to_string(at) + ")");
            at = item.line;
            target.hours[static_cast<size_t>(level) - 2] = hours;
        }
    }
    // Only the first gap is reported. With levels 5..7 missing, `missing` is at index 3, giving
    // first = 5. find_if stops at index 6 (level 8), giving last = 7, so the message reads "levels
    // 5..7". A gap reaching the end gives last = MaxLevel.
    const auto missing = std::find(givenAt.begin(), givenAt.end(), 0);
    if (missing == givenAt.end()) return true;
    const auto first = static_cast<int32_t>(missing - givenAt.begin()) + 2;
    const auto last = static_cast<int32_t>(std::find_if(missing, givenAt.end(), [](size_t at) { return at != 0; }) -
                                           givenAt.begin()) + 1;
    return reader.Fail(text.hoursLine, "[Hours] gives no hours for level" +
                                           (first == last ? " " + std::to_string(first)
                                                          : "s " + std::to_string(first) + ".." + std::to_string(last)));
}

// The weight of each level under the shape, as a logarithm (a steep
// geometric curve over many levels overflows a double).
bool ShapeWeights(TargetReader& reader, const TargetText& text, int32_t maxLevel, std::vector<double>& logs) {
    // Without a Shape the shape is linear. The name matches without letter case.
    const std::string shape = Lower(text.shape.Given() ? text.shape.text : "linear");
    const bool geometric = shape == "geometric", power = shape == "power";
    if (!geometric && !power && shape != "linear")
        return reader.Fail(text.shape.line, "Shape: " + QuoteForMessage(text.shape.text) +
                                                " is not a shape (linear, geometric, power)");
    // Growth and Exponent are each allowed only with their own shape. The shape that needs one
    // cannot run without it.
    if (text.growth.Given() && !geometric) return reader.Fail(text.growth.line, "Growth belongs to Shape=geometric");
    if (text.exponent.Given() && !power) return reader.Fail(text.exponent.line, "Exponent belongs to Shape=power");
    if (geometric && !text.growth.Given())
        return reader.Fail(text.shape.line, "Shape=geometric needs Growth (1.08: each level takes 8 % longer than the one before)");
    if (power && !text.exponent.Given())
        return reader.Fail(text.shape.line, "Shape=power needs Exponent (level L takes (L-1)^Exponent parts of the total)");
    double parameter = 0.0;
    if (geometric && !reader.Positive(text.growth, "Growth", parameter)) return false;
    if (power && !reader.Number(text.exponent, "Exponent", parameter)) return false;
    // There is one weight per level from 2 to MaxLevel, where index i is level i+2. Geometric
    // gives log g^i, so level 2 weighs 1. Power gives e·ln(i+1), which is (L-1)^e for level L.
    // Linear gives 0 for every level, so all levels weigh the same.
    logs.resize(static_cast<size_t>(maxLevel) - 1);
    for (size_t i = 0; i < logs.size(); ++i)
        logs[i] = geometric ? static_cast<double>(i) * std::log(parameter)
                  : power   ? parameter * std::log(static_cast<double>(i) + 1.0)
                            : 0.0;
    return true;
}

bool ShapeHours(TargetReader& reader, const TargetText& text, DesignTarget& target) {
    if (!text.totalHours.Given()) {
        const size_t line = text.shape.Given() ? text.shape.line : std::max(text.growth.line, text.exponent.line);
        return reader.Fail(line, "a shape needs TotalHours, the hours from level 1 to MaxLevel");
    }
    double total = 0.0;
    std::vector<double> logs;
    if (!reader.Positive(text.totalHours, "TotalHours", total) ||
        !ShapeWeights(reader, text, target.maxLevel, logs))
        return false;
    // The largest log is subtracted before exp, so the largest weight becomes 1 and none can
    // overflow. For example, with MaxLevel 3, Growth 1.08 and TotalHours 180, the weights are
    // {0.926, 1} and their sum is 1.926, giving hours ≈ {86.54, 93.46}.
    const double top = *std::max_element(logs.begin(), logs.end());
    double sum = 0.0;
    for (double& weight : logs) sum += (weight = std::exp(weight - top));
    for (size_t i = 0; i < logs.size(); ++i) {
        target.hours[i] = total * logs[i] / sum;
        // `!(x > 0.0)` catches zero, from a weight that underflowed, and NaN. isfinite catches
        // infinity. The error blames Growth, then Exponent, and otherwise TotalHours.
        if (!(target.hours[i] > 0.0) || !std::isfinite(target.hours[i])) {
            const Setting& blamed = text.growth.Given() ? text.growth : text.exponent.Given() ? text.exponent : text.totalHours;
            return reader.Fail(blamed.line, "this shape cannot spread TotalHours=" + text.totalHours.text +
                                                " over levels 2.." + std::to_string(target.maxLevel) + ": level " +
                                                std::to_string(i + 2) + " would take no time");
        }
    }
    return true;
}

bool CheckTarget(TargetReader& reader, const TargetText& text, DesignTarget& target) {
    // The checks run in order: [Design], then MaxLevel and its range, then Round. Only after these
    // are the hours read.
    if (text.designLine == 0) return reader.Fail(0, "no section [Design] with MaxLevel");
    if (!text.maxLevel.Given()) return reader.Fail(text.designLine, "[Design] has no MaxLevel");
    if (!reader.Whole(text.maxLevel, "MaxLevel", 2, level_define::kLargestMaxLevel, target.maxLevel)) return false;
    if (text.round.Given()) {
        int32_t digits = 0;
        if (!reader.Whole(text.round, "Round", 1, kMostDigits, digits)) return false;
        target.significantDigits = digits;
    }
    // Every hours slot starts at 0 and is sized for levels 2..MaxLevel, before either ReadHours or
    // ShapeHours fills it.
    target.hours.assign(static_cast<size_t>(target.maxLevel) - 1, 0.0);
    // Any of the four keys makes the target shaped. Growth alone therefore counts, and ShapeHours
    // later rejects it for lacking TotalHours.
    const bool shaped = text.shape.Given() || text.totalHours.Given() || text.growth.Given() || text.exponent.Given();
    if (shaped && text.hoursLine != 0) {
        // The conflict is reported at the first given shape key, in the order Shape, TotalHours,
        // Growth, Exponent.
        const size_t line = text.shape.Given() ? text.shape.line : text.totalHours.Given() ? text.totalHours.line
                                                                   : text.growth.Given() ? text.growth.line : text.exponent.line;
        return reader.Fail(line, "give either a shape (TotalHours, Shape) or a section [Hours] (at line " +
                                     std::to_string(text.hoursLine) + "), not both");
    }
    if (text.hoursLine != 0) return ReadHours(reader, text, target);
    if (!shaped)
        return reader.Fail(text.designLine, "no hours: give TotalHours and a Shape in [Design], or a section [Hours]");
    return ShapeHours(reader, text, target);
}

}  // namespace

// The sum over levels 2..MaxLevel, the hours from level 1 to the top.
double DesignTarget::TotalHours() const { return std::accumulate(hours.begin(), hours.end(), 0.0); }

bool LoadDesignTarget(const std::string& path, DesignTarget& target, std::string& error) {
    // The target is reset first, so no value from an earlier call can remain.
    target = DesignTarget{};
    std::string bytes;
    CIniFile ini(path.c_str());
    if (!LoadDesignerIni(path, "target", ini, bytes, error)) return false;
    TargetReader reader(path, error);
    TargetText text;
    // The raw bytes that LoadDesignerIni also read are indexed here, so errors can name lines.
    const LineIndex lines(bytes);
    // All sections are collected before any value is checked. Unknown sections and keys, and
    // repeated keys, are reported before values are judged.
    return ReadSections(ini, lines, reader, text) && CheckTarget(reader, text, target);
}

}  // namespace refhost
