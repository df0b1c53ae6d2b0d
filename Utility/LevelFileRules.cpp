/*
 * Checks a level file through two readings of the same text. The loaded CIniFile answers what the
 * level table sees, and a ParseIniText pass over the raw bytes only locates lines for reports.
 * DiagnoseLevelFile runs its checks in a fixed order and returns the first defect found.
 */
#include "Utility/LevelFileRules.h"

#include <utility>

#include "Utility/IniLines.h"

namespace {

using level_define::kUpgradeSection;

// The length is passed explicitly because the byte order marks contain NUL bytes, where a C-string
// comparison would stop.
bool StartsWith(const std::string& bytes, const char* prefix, size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

// Line numbers as the INI line parser counts them: CR LF, LF and a lone CR
// each end one line.
size_t LineAt(const std::string& bytes, size_t offset) {
    size_t line = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n')))
            ++line;
    }
    return line;
}

// A header line that opens or reopens the section the level table reads: the
// reader merges the header into a section, whose first spelling must be exact.
bool IsUpgradeHeader(const CIniFile& ini, const IniLine& line) {
    if (line.kind != IniLineKind::Header) return false;
    // The header is looked up by its own spelling but judged by the stored section name. A
    // reopening header in other letter case still counts, once the first one was exact.
    const size_t section = ini.GetSectionIndex(line.name, line.nameLength);
    return std::strcmp(ini.GetSectionByIndex(section), kUpgradeSection) == 0;
}

size_t FirstUpgradeHeaderLine(const std::string& bytes, const CIniFile& ini) {
    size_t found = 0;
    ParseIniText(bytes.data(), bytes.size(), [&](const IniLine& line) {
        if (found == 0 && IsUpgradeHeader(ini, line)) found = line.number;
    });
    return found;
}

LevelFileDiagnosis Defect(LevelFileDefect defect, size_t line, std::string cause) {
    return LevelFileDiagnosis{defect, line, std::move(cause)};
}

const char* const kSaveAs = "; save it as UTF-8 without BOM or ASCII";

}  // namespace

int32_t LevelFileMaxLevel(const CIniFile& ini) {
    const int32_t read = ini.ReadInteger(level_define::kDefineSection, level_define::kMaxLevelKey,
                                         level_define::kDefaultMaxLevel);
    return level_define::IsUsableMaxLevel(read) ? read : level_define::kDefaultMaxLevel;
}

LevelFileDiagnosis DiagnoseLevelFile(const std::string& bytes, const CIniFile& ini) {
    // UTF-32 is tested first because its little-endian mark begins with the UTF-16 little-endian
    // mark; the other order would report UTF-32 files as UTF-16.
    if (StartsWith(bytes, "\xFF\xFE\0\0", 4) || StartsWith(bytes, "\0\0\xFE\xFF", 4))
        return Defect(LevelFileDefect::Utf32, 1,
                      std::string("the file is saved as UTF-32 (it starts with a byte order mark): "
                                  "the module reads no line of it") + kSaveAs);
    if (StartsWith(bytes, "\xFF\xFE", 2) || StartsWith(bytes, "\xFE\xFF", 2))
        return Defect(LevelFileDefect::Utf16, 1,
                      std::string("the file is saved as UTF-16 (it starts with a byte order mark): "
                                  "the module reads no line of it") + kSaveAs);
    // Gives the line of the first NUL, counted the way the parser counts lines.
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        return Defect(LevelFileDefect::NulBytes, LineAt(bytes, nul),
                      std::string("the file holds NUL bytes (UTF-16 or UTF-32 text?): the module "
                                  "reads no line past them as written") + kSaveAs);
    // Below MaxLevel 2 no level has a cost to read.
    const int32_t maxLevel = LevelFileMaxLevel(ini);
    if (maxLevel < 2) return {};
    bool section = false;
    for (size_t s = 0; s < ini.GetSectionCount() && !section; ++s)
        section = std::strcmp(ini.GetSectionByIndex(s), kUpgradeSection) == 0;
    if (!section)
        return Defect(LevelFileDefect::NoUpgradeSection, 0,
                      "no section is spelled exactly [PlayerLevelUpgradeExp] (letter case "
                      "included): every level would cost 0 and no player would rise");
    bool entry = false;
    ForEachLevelEntry(ini, maxLevel, [&](int32_t, const char*) { entry = true; });
    if (!entry)
        return Defect(LevelFileDefect::NoLevelEntry, FirstUpgradeHeaderLine(bytes, ini),
                      "[PlayerLevelUpgradeExp] lists no level from 1 to MaxLevel " +
                          std::to_string(maxLevel) +
                          ": every level would cost 0 and no player would rise");
    return {};
}

size_t LineOfLevelEntry(const std::string& bytes, const CIniFile& ini, int32_t level) {
    size_t found = 0;
    bool inUpgrade = false;
    std::string key;
    ParseIniText(bytes.data(), bytes.size(), [&](const IniLine& line) {
        // inUpgrade is reset at every header, so only items inside upgrade sections count,
        // reopened ones included. Items before any header are skipped.
        if (line.kind == IniLineKind::Header) inUpgrade = IsUpgradeHeader(ini, line);
        if (line.kind != IniLineKind::Item || !inUpgrade) return;
        // The key is copied to give IniParseInteger NUL-terminated text. A later line for the same
        // level overwrites found, which matches the table's last-wins rule.
        key.assign(line.key, line.keyLength);
        if (IniParseInteger(key.c_str()) == level) found = line.number;
    });
    return found;
}
