// PaceFile: how fast a player earns experience, as a game designer writes it
// down for `levelhost pace` and `levelhost impact --pace`.
//
// A pace file is an INI file read with CIniFile. Section [Pace] holds the
// start level and the hour limit; the optional section [Multipliers] the
// bonuses in force during the whole run; one section per level range
// ("[Levels 1-9]", "[Levels 50+]") the base experience per hour at those
// levels, the share of each kind of grant and the size of one grant:
//
//     [Levels 1-9]
//     ExpPerHour=1200
//     NpcShare=70
//     NpcGrant=12
//     TaskShare=30
//     TaskGrant=150
//
// Every value is checked: a number that does not read whole, a share total
// other than 100, overlapping ranges or an unknown key is an error naming the
// section and key. The plan owns all its values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CIniFile;

namespace refhost {

// The kinds of grant a pace file knows, with the reason code each is granted
// under. ORDER: kPaceSources in PaceFile.cpp follows this order.
enum class PaceSource { Npc, Task, Activity, Afk };
constexpr size_t kPaceSourceCount = 4;

struct PaceSourceInfo {
    const char* name;    // "Npc": the prefix of the keys NpcShare and NpcGrant
    uint32_t reason;     // the ExpReason the game grants this kind under
    const char* what;    // "NPC kills", for reports
};
const PaceSourceInfo& PaceSourceOf(size_t index);

// One source within a range: its share of the hour's base experience (in
// percent) and the base experience of one grant.
struct PaceShare {
    double percent = 0.0;
    int32_t grant = 0;
};

// The pace at levels from..to (to = INT32_MAX for "[Levels N+]").
struct PaceRange {
    int32_t from = 0;
    int32_t to = 0;
    std::string section;      // as written, for messages
    double expPerHour = 0.0;  // base experience per hour, before multipliers
    std::array<PaceShare, kPaceSourceCount> shares{};
};

// The bonuses in force, as the host sets them up; all default to none.
struct PaceMultipliers {
    std::string worldExpMulNpc;   // the world setting "ExpMulNpc" ("" for none)
    float prize = 0.0f;           // prize multiplier kind 5001
    float sceneExpMulNpc = 0.0f;  // the scene's "AddExpMulNpc"
    int32_t sceneCanAddExp = 0;   // the scene's "CanAddExp"
    float playerExpMulNpc = 0.0f;
    float playerExpMulTask = 0.0f;
    float playerExpMulActivity = 0.0f;
    int32_t guildRate = 0;        // area bonus rate of the player's guild, tenths of a percent
    int32_t antiAddiction = 0;    // the player's anti-addiction state (2 halves, 3 stops)
};

struct PacePlan {
    std::string file;  // the pace file, for messages
    int32_t startLevel = 1;
    double maxHours = 10000.0;
    PaceMultipliers multipliers;
    std::vector<PaceRange> ranges;  // sorted by `from`, no overlap

    // The range holding `level`; null when none does.
    const PaceRange* RangeOf(int32_t level) const;
};

// The numbers of a designer's INI file: the whole value must be the number,
// nothing may follow it. ParseNumber takes a plain number (digits, an
// optional sign, one decimal point: "0.25", "-3"; not "1e3", "0x10" or
// "inf"), ParseWhole a whole number within 32 bits.
bool ParseNumber(const std::string& text, double& value);
bool ParseWhole(const std::string& text, int32_t& value);

// Loads a designer's INI file (the pace file, the design target) into `ini`,
// made on `path`, and its bytes into `bytes`, and checks that the reader
// reads every line that could hold a setting: a line it drops (no '=',
// nothing before or after the '=', above the first section, hidden behind a
// byte order mark) would take its setting with it unnoticed. False with
// `error` set: "cannot read the WHAT file PATH", or the first such line
// ("PATH:7: \"MaxHours 100\" is not read: it has no '='").
bool LoadDesignerIni(const std::string& path, const char* what, CIniFile& ini, std::string& bytes,
                     std::string& error);

// Reads and checks a pace file. False with `error` set ("PACE.ini: [Levels
// 1-9] NpcShare: \"7O\" is not a number") when the file cannot be read or a
// value is wrong.
bool LoadPaceFile(const std::string& path, PacePlan& plan, std::string& error);

// The first run of levels from the start level to `maxLevel` (the module's)
// that no range covers, as an error line naming it ("PACE.ini: no [Levels
// a-b] range covers levels 10..14"); "" when every level has a pace. A gap
// is a typo in a range, found before anything is played.
std::string PaceRangeGap(const PacePlan& plan, int32_t maxLevel);

}  // namespace refhost
