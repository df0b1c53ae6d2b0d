// PaceRun: one simulated player played through a running level module, hour
// by hour, with the grants a pace file describes.
//
// Nothing of the level rules lives here. Each hour is planned from the
// player's level at its start: for each kind of grant, as many grants of the
// range's grant size as the hour's share pays for (fractions carry over to the
// next hour), spread evenly over the hour and interleaved. Each grant is
// granted as a game module grants it: the base amount times the module's own
// multiplier (ILevelSystem::GetExpMul for the grant's reason), rounded down,
// handed to ILevelSystem::AddExp. The module then applies its bonuses, clamps,
// level rises, caps and stops; the run only reads back the player's level
// (GetLevel) and what the module wrote into "PlayerExp" and
// "PlayerUpgradeExp".
//
// The run ends when the module answers the player's level as the top
// (GetMaxLevel), when the module leaves the player no experience to gather
// ("PlayerUpgradeExp" below 1 under the top: a stop in the curve), when no
// range of the pace file holds the level, when every kind of grant has been
// tried since the player last gained anything and none changed the level or
// the experience, at the plan's hour limit, or after kMaxPaceGrants grants
// (a bound on absurd pace files, so that a run always ends).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "designer/shared/PaceFile.h"
#include "refhost/lib/Host.h"

namespace refhost {

// A level the player reached: the experience it cost (the module's
// GetUpgradeExp of the level below), the hours from the level below and
// from the start. Levels reached by one grant share their time.
struct PaceLevel {
    int32_t level = 0;
    int64_t cost = 0;
    double hours = 0.0;
    double totalHours = 0.0;
};

enum class PaceEnd { Cap, Stop, NoRange, NoProgress, HourLimit, GrantLimit };

constexpr uint64_t kMaxPaceGrants = 20000000;

struct PaceResult {
    int32_t startLevel = 0;
    int32_t maxLevel = 0;            // GetMaxLevel
    std::vector<PaceLevel> levels;   // in order of level
    int32_t endLevel = 0;
    double endHours = 0.0;           // hours played when the run ended
    PaceEnd end = PaceEnd::Cap;
    uint64_t grants = 0;             // AddExp calls made
    std::vector<std::string> notes;  // what the module reported while loading

    // One sentence: "the player reaches the top level 60 after 412.50 hours".
    std::string EndText() const;
};

// One grant of an hour: when it falls (a fraction of the hour, up to 1 at
// its end), its kind (an index of PaceSourceOf) and its base amount before
// the multiplier.
struct PlannedGrant {
    double at = 0.0;
    size_t source = 0;
    int32_t base = 0;
};
// Each kind's base experience left over from the hours before.
using PaceCarry = std::array<double, kPaceSourceCount>;

// The grants of one hour played at `range`, in the order they are made:
// each kind gets its share of the hour's experience plus its carry, buys as
// many grants as that pays for and carries the rest; the grants of a kind
// are spread evenly over the hour, the kinds interleaved.
std::vector<PlannedGrant> PlanPaceHour(const PaceRange& range, PaceCarry& carry);

// The experience one grant brings under each range, by kind, as the module
// credits it: 0 for a kind without a share.
using PaceCredits = std::array<int64_t, kPaceSourceCount>;

// Grants one grant of each kind of each range of the plan to a new player of
// that range's first level (at most `level`) on a host whose module has
// started, with the plan's bonuses set up as PlayPace sets them, and reads
// back what the module credited; `credits` follows plan.ranges. The host's
// curve must keep these players from rising (every level a stop), or a rise
// spends what is measured. False with `error` set when a player cannot be
// created.
bool MeasurePaceGrants(Host& host, const PacePlan& plan, int32_t level,
                       std::vector<PaceCredits>& credits, std::string& error);

// Plays the plan on a host whose module has started (Host::Start). Creates
// one player; sets the world, prize, scene and guild settings of the plan on
// the host. Turns the host's transcript, message recording and script print
// output off. False with `error` set when the player cannot be created.
bool PlayPace(Host& host, const PacePlan& plan, PaceResult& result, std::string& error);

// Starts `modulePath` on `resources` (StartModuleOn) and plays the plan.
// False with `error` set when the level file is refused, the module fails
// to load or start, or the plan leaves a level without a pace
// (PaceRangeGap); `badInput` tells the missing level file and the gap (the
// command line's inputs) from the rest.
bool SimulatePace(const std::string& modulePath, const std::string& resources,
                  const PacePlan& plan, PaceResult& result, std::string& error,
                  bool* badInput = nullptr);

}  // namespace refhost
