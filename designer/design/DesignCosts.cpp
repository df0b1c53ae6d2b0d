// The walk from target hours to level costs along the pace's grants.
#include "designer/design/DesignCosts.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "designer/shared/TableText.h"

namespace refhost {
namespace {

constexpr int64_t kMostCost = INT32_MAX;

int64_t DigitUnit(int64_t value, int digits) {
    int64_t unit = 1;
    for (int64_t limit = 1; limit <= value; limit *= 10)
        if (--digits < 0) unit *= 10;
    return unit;
}

// The experience an hour of the range brings, as the module credits it.
double HourlyExperience(const PaceRange& range, const PaceCredits& credits) {
    double perHour = 0.0;
    for (size_t s = 0; s < kPaceSourceCount; ++s)
        if (range.shares[s].percent > 0.0)
            perHour += range.expPerHour * range.shares[s].percent / 100.0 / range.shares[s].grant *
                       static_cast<double>(credits[s]);
    return perHour;
}

// The experience of one grant of each kind the range grants: the grants come
// whole, so they lag the hours' average by up to two of each.
double OneOfEach(const PaceRange& range, const PaceCredits& credits) {
    double sum = 0.0;
    for (size_t s = 0; s < kPaceSourceCount; ++s)
        if (range.shares[s].percent > 0.0) sum += static_cast<double>(std::max<int64_t>(credits[s], 0));
    return sum;
}

class CostWalk {
public:
    CostWalk(const DesignTarget& target, const PacePlan& plan, const std::vector<PaceCredits>& credits,
             DesignedCurve& curve, std::string& error)
        : target_(target), plan_(plan), credits_(credits), curve_(curve), error_(error) {}

    bool Run();

private:
    // The pace of the player's level: its range's experience an hour and
    // one grant of each kind, as the module credits them.
    void PaceOfLevel(double& rate, double& grant) const {
        const PaceRange* range = plan_.RangeOf(level_);
        const PaceCredits& credits = credits_[static_cast<size_t>(range - plan_.ranges.data())];
        rate = HourlyExperience(*range, credits);
        grant = OneOfEach(*range, credits);
    }
    // What the hours' average brings from `from` to `to` (`hours` apart) on
    // the target's clock: this hour at its rate, the hours after it at the
    // rate of the player's level, which holds until the next level is
    // reached. A level wholly in one of the two costs its hours times the
    // rate, so levels of equal hours cost alike.
    double AverageBetween(double from, double to, double hours) const {
        const double end = hour_ + 1.0;
        if (to <= end) return hours * hourRate_;
        if (from >= end) return hours * levelRate_;
        return (end - from) * hourRate_ + (to - end) * levelRate_;
    }
    // Sets the next level's cost to what the average brings over its hours.
    bool FixNextCost();
    // Raises the level while the gathered experience pays for the next one.
    bool Rise(double time);
    bool Fail(const std::string& message) {
        error_ = message;
        return false;
    }

    const DesignTarget& target_;
    const PacePlan& plan_;
    const std::vector<PaceCredits>& credits_;
    DesignedCurve& curve_;
    std::string& error_;

    int32_t level_ = 1;         // the player's level
    int64_t gathered_ = 0;      // experience credited from the start
    int64_t spent_ = 0;         // what the levels up to level_ cost
    double targetAt_ = 0.0;     // the hours from the start at which the next level is due
    double reachedAt_ = 0.0;    // when the player reached level_
    double hour_ = 0.0;         // the hour being played
    double hourRate_ = 0.0;     // its experience an hour (the range at its start)
    double levelRate_ = 0.0;    // the experience an hour at the player's level
    double levelGrant_ = 0.0;   // one grant of each kind at the player's level
    double hourGrant_ = 0.0;    // one grant of each kind in the hour being played
};

bool CostWalk::FixNextCost() {
    const int32_t next = level_ + 1;
    const double from = targetAt_;
    targetAt_ += target_.HoursOf(next);
    PaceOfLevel(levelRate_, levelGrant_);
    const double due = AverageBetween(from, targetAt_, target_.HoursOf(next));
    const double average = std::max(due, 1.0);
    if (average > static_cast<double>(kMostCost))
        return Fail("level " + std::to_string(next) + " would cost " + PaceHours(average, 0) +
                    " experience, more than the module holds (2147483647): give it fewer hours");
    const int64_t whole = std::llround(average);
    const int64_t cost = target_.significantDigits > 0 ? RoundToDigits(whole, target_.significantDigits) : whole;
    if (cost > kMostCost)
        return Fail("level " + std::to_string(next) + " would cost " + std::to_string(cost) +
                    " experience once rounded, more than the module holds (2147483647)");
    DesignedLevel entry;
    entry.level = next;
    entry.cost = cost;
    entry.targetHours = target_.HoursOf(next);
    // The grants lag the average by less than two of each kind (one carried
    // over, one not yet due), never run ahead of it: each end of the level
    // falls that much late at most, so its hours are off by less than that.
    const double rounded = std::fabs(static_cast<double>(cost) - due) / levelRate_;
    entry.allowedHours = 2.0 * std::max(levelGrant_, hourGrant_) / levelRate_ + rounded;
    curve_.levels.push_back(entry);
    return true;
}

bool CostWalk::Rise(double time) {
    while (level_ < target_.maxLevel && gathered_ - spent_ >= curve_.levels.back().cost) {
        DesignedLevel& entry = curve_.levels.back();
        spent_ += entry.cost;
        entry.expectedHours = time - reachedAt_;
        reachedAt_ = time;
        ++level_;
        if (level_ < target_.maxLevel && !FixNextCost()) return false;
    }
    return true;
}

bool CostWalk::Run() {
    curve_ = DesignedCurve{};
    curve_.maxLevel = target_.maxLevel;
    curve_.levels.reserve(static_cast<size_t>(target_.maxLevel) - 1);
    PaceOfLevel(hourRate_, hourGrant_);
    if (!FixNextCost()) return false;
    PaceCarry carry{};
    uint64_t grants = 0;
    for (; level_ < target_.maxLevel; hour_ += 1.0) {
        if (hour_ >= plan_.maxHours || grants >= kMaxPaceGrants)
            return Fail("the pace ends after " + PaceHours(hour_) + " hours at level " + std::to_string(level_) +
                        " (MaxHours, or " + std::to_string(kMaxPaceGrants) +
                        " grants) before the target's top: raise MaxHours or give fewer hours");
        const PaceRange* range = plan_.RangeOf(level_);
        const PaceCredits& credits = credits_[static_cast<size_t>(range - plan_.ranges.data())];
        hourRate_ = HourlyExperience(*range, credits);
        hourGrant_ = OneOfEach(*range, credits);
        for (const PlannedGrant& grant : PlanPaceHour(*range, carry)) {
            gathered_ += std::max<int64_t>(credits[grant.source], 0);
            ++grants;
            if (!Rise(hour_ + grant.at)) return false;
            if (level_ >= target_.maxLevel) break;
        }
    }
    return true;
}

// Whether the pace can play levels 1..maxLevel-1: a range for each, from
// level 1, and experience in each.
bool CheckPace(const DesignTarget& target, const PacePlan& plan, const std::vector<PaceCredits>& credits,
               std::string& error) {
    if (plan.startLevel != 1) {
        error = "the pace file starts the player at level " + std::to_string(plan.startLevel) +
                ": a design plays every level from 1 (StartLevel=1)";
        return false;
    }
    if (target.TotalHours() > plan.maxHours) {
        error = "the target takes " + PaceHours(target.TotalHours()) + " hours, more than the pace file's MaxHours " +
                PaceHours(plan.maxHours);
        return false;
    }
    for (int64_t level = 1; level < target.maxLevel;) {
        const PaceRange* range = plan.RangeOf(static_cast<int32_t>(level));
        if (range == nullptr) {
            error = "the pace file gives no pace for level " + std::to_string(level);
            return false;
        }
        if (!(HourlyExperience(*range, credits[static_cast<size_t>(range - plan.ranges.data())]) > 0.0)) {
            error = "[" + range->section + "] of the pace file brings no experience through the module "
                    "(its multipliers or the anti-addiction state take it all)";
            return false;
        }
        level = int64_t{range->to} + 1;
    }
    return true;
}

}  // namespace

int64_t RoundToDigits(int64_t value, int digits) {
    const int64_t unit = DigitUnit(value, digits);
    return std::max<int64_t>((value + unit / 2) / unit * unit, 1);
}

bool DesignCosts(const DesignTarget& target, const PacePlan& plan, const std::vector<PaceCredits>& credits,
                 DesignedCurve& curve, std::string& error) {
    if (!CheckPace(target, plan, credits, error)) return false;
    return CostWalk(target, plan, credits, curve, error).Run();
}

}  // namespace refhost
