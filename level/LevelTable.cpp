#include <cstdio>
#include <cstring>
#include <string>

#include "Utility/IniFile.h"
#include "Utility/LevelFileRules.h"
#include "host/IKernel.h"
#include "level/EntryGuard.h"
#include "level/LevelSystem.h"
#include "level/ReloadRules.h"
#include "module/LevelDefineFile.h"
#include "platform/Files.h"

// The level table: E[0..M] from the level definition file, and the two level
// queries that read it.

namespace {

using level_define::kDefaultMaxLevel;

// What one reading of the level definition file gives.
struct LevelFileRead {
    std::string path;         // as composed, with its backslash
    bool found = false;       // the file was read
    int32_t readMaxLevel = 0; // "MaxLevel" as read (the refused value when refused)
    bool refused = false;     // readMaxLevel is no table size; maxLevel is the default
    std::string maxLevelText; // "MaxLevel" as written (empty when missing)
    bool plainMaxLevel = true;  // missing, or an integer as written
    int32_t maxLevel = 0;
    std::vector<uint32_t> table;  // E[0..maxLevel]
    std::string bytes;        // the file's bytes (a reload reads them to judge the file)
    CIniFile ini;
};

// Reads the level definition file below the kernel's resource path; with
// `keepBytes`, through its bytes, kept for the reload's rules. A file that
// cannot be read is an empty reader, so every read yields its default; a
// refused "MaxLevel" counts as a missing key: the default size, the items
// applied.
LevelFileRead ReadLevelFile(IKernel* kernel, bool keepBytes) {
    LevelFileRead read;
    const char* resourcePath = kernel->GetResourcePath();
    read.path = std::string(resourcePath ? resourcePath : "") + level_define::kFile;
    CIniFile& ini = read.ini;
    if (keepBytes) {
        read.found = platform::ReadWholeFile(read.path.c_str(), read.bytes) &&
                     ini.LoadFromText(read.bytes.data(), read.bytes.size());
    } else {
        ini = CIniFile(read.path.c_str());
        read.found = ini.LoadFromFile();
    }
    read.readMaxLevel =
        ini.ReadInteger(level_define::kDefineSection, level_define::kMaxLevelKey, kDefaultMaxLevel);
    read.refused = !level_define::IsUsableMaxLevel(read.readMaxLevel);
    const char* text = ini.ReadString(level_define::kDefineSection, level_define::kMaxLevelKey);
    read.maxLevelText = text ? text : "";
    read.plainMaxLevel = text == nullptr || ReadIniNumber(text).reading == IniNumberReading::AsWritten;
    read.maxLevel = LevelFileMaxLevel(ini);
    read.table.assign(static_cast<size_t>(read.maxLevel + 1), 0);
    ForEachLevelEntry(ini, read.maxLevel, [&read](int32_t level, const char* value) {
        read.table[static_cast<size_t>(level)] = static_cast<uint32_t>(IniParseInteger(value));
    });
    return read;
}

// Why the reload's rules keep the file out, "" when they do not.
std::string RuleRefusal(const LevelFileRead& read, const std::vector<uint32_t>& current,
                        int32_t currentMax) {
    // A text that is no plain integer is shown as written: what it reads
    // as (often 0) would not tell the designer which line to fix.
    if (!read.plainMaxLevel) return "MaxLevel " + read.maxLevelText + " refused";
    return level::ReloadRefusal({read.path, read.bytes, read.ini, read.maxLevel, read.table}, current,
                                currentMax);
}

void EchoReload(IKernel* kernel, const char* kind, const std::string& text) {
    const std::string line = std::string(kind) + "LevelSystem::ReloadLevelTable: " + text;
    kernel->Echo(line.c_str());
}

}  // namespace

bool LevelSystem::LoadResource(IKernel* kernel) {
    levelTable_.clear();
    LevelFileRead read = ReadLevelFile(kernel, false);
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

bool LevelSystem::ReloadLevelTable(IKernel* kernel, bool force) {
    // The new table is built aside and swapped in whole: a failure on the
    // way leaves the one in force.
    return level::Guarded(kernel, "LevelSystem::ReloadLevelTable", false,
                          [&] { return Reload(kernel, force); });
}

bool LevelSystem::Reload(IKernel* kernel, bool force) {
    if (kernel == nullptr) return false;
    LevelFileRead read = ReadLevelFile(kernel, true);
    // No table can be built from these, forced or not.
    if (!read.found || read.refused) {
        const std::string shown =
            read.plainMaxLevel ? std::to_string(read.readMaxLevel) : read.maxLevelText;
        const std::string why =
            !read.found ? "No found file: " + read.path : "MaxLevel " + shown + " refused";
        EchoReload(kernel, "[Error]", why + "; the level table is kept");
        return false;
    }
    const std::string refusal = RuleRefusal(read, levelTable_, maxLevel_);
    if (!refusal.empty() && !force) {
        EchoReload(kernel, "[Error]", refusal + "; the level table is kept");
        return false;
    }
    if (force)
        EchoReload(kernel, "[Warning]",
                   "forced: " + (refusal.empty() ? read.path + ": nothing refused" : refusal) +
                       "; the new level table is in force");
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
