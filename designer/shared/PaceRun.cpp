// Playing a pace plan through a running level module.
#include "designer/shared/PaceRun.h"

#include <algorithm>
#include <cmath>

#include "designer/shared/StartModule.h"
#include "designer/shared/TableText.h"
#include "module/LevelVocabulary.h"
#include "refhost/lib/Counted.h"
#include "refhost/lib/Transcript.h"

namespace refhost {
namespace {

using level_vocabulary::kPrizeKindExp;
// The one guild name shared by the host's area row and the player's GuildName. The guild bonus
// reaches the player only when both are set, which both sites do only for a non-zero guildRate.
constexpr const char* kPaceGuild = "Pacers";

// Whether every kind with a share in the range has been tried.
bool EveryKindTried(const PaceRange& range, const std::array<bool, kPaceSourceCount>& tried) {
    // A kind with no share is never granted, so it counts as tried. A range whose shares are all
    // zero returns true at once.
    for (size_t s = 0; s < kPaceSourceCount; ++s)
        if (range.shares[s].percent > 0.0 && !tried[s]) return false;
    return true;
}

// Drives one player through the module. Create makes the player and seeds the result, then Play or
// Measure makes grants; level_ holds the module's answer for the player's level after each grant,
// so rises can be told from the previous value.
class PacePlayer {
public:
    // host.LevelSystem() is dereferenced here, so it must not be null when a player is built.
    PacePlayer(Host& host, const PacePlan& plan, PaceResult& result)
        : host_(host), kernel_(&host.kernel()), levels_(*host.LevelSystem()), plan_(plan),
          result_(result) {}

    bool Create(std::string& error);
    // Each call replaces player_ with a newly created player and resets the result's start, end
    // and top levels.
    bool Create(int32_t level, std::string& error);
    void Play();
    // The experience one grant of the kind brings a new player of `level`,
    // as the module credits it ("PlayerExp" gained: the curve must not let
    // the player rise).
    bool Measure(size_t source, int32_t base, int32_t level, int64_t& credited, std::string& error);

private:
    void Grant(const PlannedGrant& grant);
    void RecordRise(int32_t level, double at);
    // Whether the module leaves the player nothing more to gain; sets the end.
    bool AtEnd();
    int32_t PlayerExp() { return host_.kernel().HostGet(player_, "PlayerExp").AsInt(); }

    Host& host_;
    IKernel* kernel_;
    ILevelSystem& levels_;
    const PacePlan& plan_;
    PaceResult& result_;
    ObjectId player_;
    int32_t level_ = 0;
    // Hours at which the last level was reached; each recorded level's hours are measured from it.
    double lastRise_ = 0.0;
    // Kept across hours so each kind's leftover experience adds up until it pays for a grant.
    PaceCarry carry_{};
};

// The world setting is written only when given, so an empty one leaves the world's own. The prize,
// scene multiplier and CanAddExp are always written, so their zero defaults are set too.
void SetUpWorld(Host& host, const PaceMultipliers& m) {
    if (!m.worldExpMulNpc.empty()) host.siblings().gameWorld.SetWorldConfig("ExpMulNpc", m.worldExpMulNpc);
    host.siblings().multiPrize.SetPrizeMul(kPrizeKindExp, m.prize);
    const ObjectId scene = host.Scene();
    host.kernel().HostSet(scene, "AddExpMulNpc", Value::Float(m.sceneExpMulNpc));
    host.kernel().HostSet(scene, "CanAddExp", Value::Int(m.sceneCanAddExp));
    // Matches Create, which names the player's guild only under the same condition.
    if (m.guildRate != 0) host.AddAreaRow(kPaceGuild, m.guildRate);
}

// Quiets the host and sets the plan's world, prize, scene and guild up.
void PrepareHost(Host& host, const PacePlan& plan) {
    host.kernel().GetTranscript().SetEnabled(false);
    host.siblings().sysInfo.SetRecording(false);
    host.SetPrintSink([](const std::string&) {});
    SetUpWorld(host, plan.multipliers);
}

bool PacePlayer::Create(std::string& error) { return Create(plan_.startLevel, error); }

bool PacePlayer::Create(int32_t level, std::string& error) {
    const PaceMultipliers& m = plan_.multipliers;
    // Level is the only property always set; any other property is added only when its value is
    // set.
    std::vector<std::pair<std::string, Value>> properties = {{"Level", Value::Int(level)}};
    // Only the bonuses in force, so a schema without them still serves.
    const std::pair<const char*, float> bonuses[] = {{"AddExpMulNpc", m.playerExpMulNpc},
                                                     {"AddExpMulTask", m.playerExpMulTask},
                                                     {"AddExpMulActivity", m.playerExpMulActivity}};
    // An exact compare: a bonus of exactly 0 is left out of the properties.
    for (const auto& bonus : bonuses)
        if (bonus.second != 0.0f) properties.emplace_back(bonus.first, Value::Float(bonus.second));
    if (m.guildRate != 0) properties.emplace_back("GuildName", Value::Wide(Utf8ToUtf16(kPaceGuild)));
    player_ = host_.CreatePlayer(properties);
    if (player_.IsNull()) {
        error = "cannot create the player: " + host_.Error();
        return false;
    }
    // Set after creation because it needs the new player's id.
    host_.siblings().unenthrall.SetState(player_, m.antiAddiction);
    // The level is read back from the module rather than taken from `level`. EndText handles a
    // start above the top level.
    level_ = levels_.GetLevel(kernel_, player_);
    result_.startLevel = level_;
    result_.endLevel = level_;
    result_.maxLevel = levels_.GetMaxLevel();
    return true;
}

// A fresh player per measurement keeps earlier grants out of the difference. Example: PlayerExp
// 100 before and 250 after gives credited 150; the 64-bit subtraction cannot overflow.
bool PacePlayer::Measure(size_t source, int32_t base, int32_t level, int64_t& credited,
                         std::string& error) {
    if (!Create(level, error)) return false;
    const int32_t before = PlayerExp();
    Grant({1.0, source, base});
    credited = int64_t{PlayerExp()} - before;
    return true;
}

void PacePlayer::Grant(const PlannedGrant& grant) {
    const ExpReason reason = PaceSourceOf(grant.source).reason;
    // The base times the module's multiplier for the reason, rounded down. Example: base 12 at 1.5
    // gives 18; at 0.3 it gives floor(3.6) = 3.
    const double amount = std::floor(grant.base * static_cast<double>(levels_.GetExpMul(kernel_, player_, reason)));
    // A multiplier the module answers as NaN grants nothing, as a game would.
    const double bounded = std::isnan(amount) ? 0.0 : std::clamp(amount, -2147483648.0, 2147483647.0);
    levels_.AddExp(kernel_, player_, static_cast<int32_t>(bounded), reason);
    // Zero grants are counted too, so kMaxPaceGrants bounds even a run whose grants all come to
    // nothing.
    ++result_.grants;
}

void PacePlayer::RecordRise(int32_t level, double at) {
    // Counting in 64 bits keeps reached from overflowing when level is INT32_MAX. Each level from
    // level_+1 to level gets an entry, and every entry is stamped with the same `at`, so only the
    // first carries the gap. Example: level_ 4, level 6 at 2.5 h, lastRise_ 1.0: level 5 gets 1.5
    // h and level 6 gets 0.
    for (int64_t reached = int64_t{level_} + 1; reached <= level; ++reached) {
        PaceLevel entry;
        entry.level = static_cast<int32_t>(reached);
        entry.cost = static_cast<int32_t>(levels_.GetUpgradeExp(entry.level - 1));
        entry.hours = at - lastRise_;
        entry.totalHours = at;
        result_.levels.push_back(entry);
        lastRise_ = at;
    }
    result_.endLevel = level;
}

// The top is checked first, so a player at the top whose PlayerUpgradeExp is 0 ends as Cap, not
// Stop.
bool PacePlayer::AtEnd() {
    if (level_ >= result_.maxLevel) {
        result_.end = PaceEnd::Cap;
        return true;
    }
    if (host_.kernel().HostGet(player_, "PlayerUpgradeExp").AsInt() < 1) {
        result_.end = PaceEnd::Stop;
        return true;
    }
    return false;
}

void PacePlayer::Play() {
    double hour = 0.0;
    int32_t lastExp = PlayerExp();
    // The kinds tried since the player last gained anything.
    std::array<bool, kPaceSourceCount> tried{};
    while (!AtEnd()) {
        const PaceRange* range = plan_.RangeOf(level_);
        // Priority runs grant limit, then hour limit, then a missing range. Cap here only means
        // "go on", since AtEnd has already handled the top.
        const PaceEnd limit = result_.grants >= kMaxPaceGrants ? PaceEnd::GrantLimit
                              : hour >= plan_.maxHours        ? PaceEnd::HourLimit
                              : range == nullptr              ? PaceEnd::NoRange
                                                              : PaceEnd::Cap;
        if (limit != PaceEnd::Cap) {
            result_.end = limit;
            break;
        }
        // The hour is planned from the range at its start; a rise during the hour keeps the old
        // range until the next hour.
        for (const PlannedGrant& grant : PlanPaceHour(*range, carry_)) {
            Grant(grant);
            tried[grant.source] = true;
            const int32_t level = levels_.GetLevel(kernel_, player_);
            const int32_t exp = PlayerExp();
            if (level > level_) RecordRise(level, hour + grant.at);
            // Compared before level_ and lastExp are updated, so any change since the previous
            // grant resets tried.
            if (level != level_ || exp != lastExp) tried.fill(false);
            level_ = level;
            lastExp = exp;
            if (AtEnd()) {  // seen after the grant that ends it, so the time is exact
                result_.endHours = hour + grant.at;
                return;
            }
        }
        hour += 1.0;
        result_.endHours = hour;
        // A kind whose carry bought no grant this hour stays untried, so a slow kind postpones
        // NoProgress until it has been granted once.
        if (EveryKindTried(*range, tried)) {
            result_.end = PaceEnd::NoProgress;
            break;
        }
    }
}


}  // namespace

// Example: ExpPerHour 1200 with NpcShare 70 adds 840; NpcGrant 12 buys 70 grants with 0 left.
// TaskShare 30 adds 360; TaskGrant 150 buys 2 and carries 60. The next hour has 420, buys 2 and
// carries 120.
std::vector<PlannedGrant> PlanPaceHour(const PaceRange& range, PaceCarry& carry) {
    std::vector<PlannedGrant> grants;
    for (size_t s = 0; s < kPaceSourceCount; ++s) {
        const PaceShare& share = range.shares[s];
        if (share.percent <= 0.0) continue;
        carry[s] += range.expPerHour * share.percent / 100.0;
        const double count = std::floor(carry[s] / share.grant);
        carry[s] -= count * share.grant;
        const auto n = static_cast<size_t>(count);
        for (size_t k = 0; k < n; ++k)
            grants.push_back({static_cast<double>(k + 1) / static_cast<double>(n), s, share.grant});
    }
    // The stable sort interleaves kinds by time; at equal times, as at 1.0, kinds keep their
    // PaceSource order.
    std::stable_sort(grants.begin(), grants.end(),
                     [](const PlannedGrant& a, const PlannedGrant& b) { return a.at < b.at; });
    return grants;
}

std::string PaceResult::EndText() const {
    const std::string at = std::to_string(endLevel);
    switch (end) {
    case PaceEnd::Cap:
        // A start above the top is the only way here, since the module never lowers a level.
        if (endLevel > maxLevel)  // only a start above the top: the module never lowers a level
            return "the player starts at level " + at + ", above the top level " +
                   std::to_string(maxLevel) + ", and gains no level";
        return "the player reaches the top level " + std::to_string(maxLevel) + " after " +
               PaceHours(endHours) + " hours";
    case PaceEnd::Stop:
        return "the curve stops the player at level " + at + " after " + PaceHours(endHours) +
               " hours: the module asks no experience to leave level " + at +
               ", so no grant leads on";
    case PaceEnd::NoRange:
        return "the pace file gives no pace for level " + at + ", " +
               (levels.empty() ? std::string("where the player starts")
                               : "reached after " + PaceHours(levels.back().totalHours) + " hours") +
               " (the run ends after " + PaceHours(endHours) + " hours)";
    case PaceEnd::NoProgress:
        return "after " + PaceHours(endHours) + " hours at level " + at +
               " no kind of grant changes the player's level or experience any more";
    case PaceEnd::HourLimit:
        return "the player is at level " + at + " when the limit of " + PaceHours(endHours) +
               " hours is reached";
    case PaceEnd::GrantLimit:
        return "the run stops after " + Counted(grants, "grant") + " at level " + at +
               " (" + PaceHours(endHours) + " hours)";
    }
    // Reached only for a value outside the enum.
    return "";
}

bool PlayPace(Host& host, const PacePlan& plan, PaceResult& result, std::string& error) {
    // The host is prepared before the player exists, so the player is created into the plan's
    // world, scene and guild.
    PrepareHost(host, plan);
    PacePlayer player(host, plan, result);
    if (!player.Create(error)) return false;
    player.Play();
    return true;
}

bool MeasurePaceGrants(Host& host, const PacePlan& plan, int32_t level,
                       std::vector<PaceCredits>& credits, std::string& error) {
    PaceResult unused;
    PrepareHost(host, plan);
    PacePlayer player(host, plan, unused);
    // Sized to the ranges and zeroed, so a kind without a share reads 0.
    credits.assign(plan.ranges.size(), PaceCredits{});
    for (size_t r = 0; r < plan.ranges.size(); ++r) {
        const PaceRange& range = plan.ranges[r];
        for (size_t s = 0; s < kPaceSourceCount; ++s) {
            if (range.shares[s].percent <= 0.0) continue;
            // The range's first level, raised to the start level and capped at `level`. Example:
            // from 1, start 5, level 60 gives 5; from 50, level 40 gives 40.
            const int32_t at = std::min(std::max(range.from, plan.startLevel), level);
            if (!player.Measure(s, range.shares[s].grant, at, credits[r][s], error)) return false;
        }
    }
    return true;
}

bool SimulatePace(const std::string& modulePath, const std::string& resources,
                  const PacePlan& plan, PaceResult& result, std::string& error, bool* badInput) {
    // Reset first so a failed start leaves an empty result.
    result = PaceResult{};
    const StartedModule started = StartModuleOn(modulePath, resources);
    // Set from the status before the start is checked; kExitUsage marks a missing level file.
    if (badInput != nullptr) *badInput = started.status == kExitUsage;
    if (!started.Started()) {
        error = started.error;
        return false;
    }
    // The gap is checked against the started module's top level before anything is played, and it
    // counts as bad input.
    error = PaceRangeGap(plan, started.host->LevelSystem()->GetMaxLevel());
    if (!error.empty()) {
        if (badInput != nullptr) *badInput = true;
        return false;
    }
    // Notes are copied only when play goes ahead.
    result.notes = started.notes;
    return PlayPace(*started.host, plan, result, error);
}

}  // namespace refhost
