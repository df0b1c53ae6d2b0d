#include <cstdio>
#include <cstring>
#include <string>

#include "Utility/IniFile.h"
#include "host/IKernel.h"
#include "level/EntryGuard.h"
#include "level/LevelSystem.h"
#include "module/LevelDefineFile.h"

// The level table: E[0..M] from the level definition file, and the two level
// queries that read it.

namespace {

using level_define::kDefaultMaxLevel;
using level_define::kUpgradeSection;

// Applies every item of each section spelled exactly like the upgrade
// section, in file order, so the last line for a level wins. Levels outside
// 1..M and keys that are no number (level 0) are dropped.
void ApplyUpgradeExp(const CIniFile& ini, int32_t maxLevel, std::vector<uint32_t>& table) {
    for (size_t section = 0; section < ini.GetSectionCount(); ++section) {
        if (std::strcmp(ini.GetSectionByIndex(section), kUpgradeSection) != 0) continue;
        ini.ForEachItem(section, [&](const char* key, const char* value) {
            const int32_t level = IniParseInteger(key);
            if (level >= 1 && level <= maxLevel)
                table[level] = static_cast<uint32_t>(IniParseInteger(value));
        });
    }
}

// What one reading of the level definition file gives.
struct LevelFileRead {
    std::string path;         // as composed, with its backslash
    bool found = false;       // the file was read
    int32_t readMaxLevel = 0; // "MaxLevel" as read (the refused value when refused)
    bool refused = false;     // readMaxLevel is no table size; maxLevel is the default
    std::string maxLevelText; // "MaxLevel" as written (empty when missing)
    bool plainMaxLevel = true;  // missing, or an integer as written (IsPlainInteger)
    int32_t maxLevel = 0;
    std::vector<uint32_t> table;  // E[0..maxLevel]
};

// Reads the level definition file below the kernel's resource path. A file
// that cannot be read is an empty reader, so every read yields its default;
// a refused "MaxLevel" counts as a missing key: the default size, the items
// applied.
LevelFileRead ReadLevelFile(IKernel* kernel) {
    LevelFileRead read;
    const char* resourcePath = kernel->GetResourcePath();
    read.path = std::string(resourcePath ? resourcePath : "") + level_define::kFile;
    CIniFile ini(read.path.c_str());
    read.found = ini.LoadFromFile();
    read.readMaxLevel =
        ini.ReadInteger(level_define::kDefineSection, level_define::kMaxLevelKey, kDefaultMaxLevel);
    read.refused = !level_define::IsUsableMaxLevel(read.readMaxLevel);
    const char* text = ini.ReadString(level_define::kDefineSection, level_define::kMaxLevelKey);
    read.maxLevelText = text ? text : "";
    read.plainMaxLevel = text == nullptr || level_define::IsPlainInteger(read.maxLevelText);
    read.maxLevel = read.refused ? kDefaultMaxLevel : read.readMaxLevel;
    read.table.assign(static_cast<size_t>(read.maxLevel + 1), 0);
    ApplyUpgradeExp(ini, read.maxLevel, read.table);
    return read;
}

}  // namespace

bool LevelSystem::LoadResource(IKernel* kernel) {
    levelTable_.clear();
    LevelFileRead read = ReadLevelFile(kernel);
    if (!read.found) {
        kernel->Echo("[Error]LevelSystem::LoadResource: No found file:");
        kernel->Echo(read.path.c_str());
    }
    if (read.refused) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "[Error]LevelSystem::LoadResource: MaxLevel %d refused, using %d",
                      read.readMaxLevel, kDefaultMaxLevel);
        kernel->Echo(line);
    }
    maxLevel_ = read.maxLevel;
    levelTable_.swap(read.table);
    return true;
}

bool LevelSystem::ReloadLevelTable(IKernel* kernel) {
    // The new table is built aside and swapped in whole: a failure on the
    // way leaves the one in force.
    return level::Guarded(kernel, "LevelSystem::ReloadLevelTable", false, [&] { return Reload(kernel); });
}

bool LevelSystem::Reload(IKernel* kernel) {
    if (kernel == nullptr) return false;
    LevelFileRead read = ReadLevelFile(kernel);
    if (!read.found || read.refused || !read.plainMaxLevel) {
        // A text that is no plain integer is shown as written: what it reads
        // as (often 0) would not tell the designer which line to fix.
        const std::string shown =
            read.plainMaxLevel ? std::to_string(read.readMaxLevel) : read.maxLevelText;
        const std::string why =
            !read.found ? "No found file: " + read.path : "MaxLevel " + shown + " refused";
        const std::string line =
            "[Error]LevelSystem::ReloadLevelTable: " + why + "; the level table is kept";
        kernel->Echo(line.c_str());
        return false;
    }
    maxLevel_ = read.maxLevel;
    levelTable_.swap(read.table);
    tableReloaded_ = true;
    return true;
}

int32_t LevelSystem::GetMaxLevel() { return maxLevel_; }

// U(L) = E[L + 1] for 1 <= L < M, else 0.
uint32_t LevelSystem::GetUpgradeExp(int32_t level) {
    if (level < 1 || level >= maxLevel_) return 0;
    const size_t next = static_cast<size_t>(level) + 1;
    return next < levelTable_.size() ? levelTable_[next] : 0;
}
