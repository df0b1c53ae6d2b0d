// DesignTarget: the level curve a designer asks for in hours of play, as
// `levelhost design` reads it from a target file.
//
// The target file is an INI file read with CIniFile. Section [Design] holds
// MaxLevel and either a shape, the hours from level 1 to MaxLevel spread
// over the levels by a rule,
//
//     [Design]
//     MaxLevel=60
//     TotalHours=180
//     Shape=geometric      ; linear, geometric (Growth=1.08) or power (Exponent=1.5)
//     Growth=1.08
//     Round=2              ; optional: costs to two significant digits
//
// or a section [Hours] that gives each level's hours ("2-10=0.25": each of
// levels 2..10 takes a quarter hour; "11=0.5"). Every value is checked; an
// error names the file and the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

struct DesignTarget {
    int32_t maxLevel = 0;
    // The hours each level takes from the level below: hours[0] is level 2's,
    // hours.back() MaxLevel's. Every one is above 0.
    std::vector<double> hours;
    // Costs rounded to this many significant digits; 0 keeps them exact.
    int significantDigits = 0;

    double TotalHours() const;
    // The hours `level` (2..maxLevel) takes.
    double HoursOf(int32_t level) const { return hours[static_cast<size_t>(level) - 2]; }
};

// Reads and checks the target file. False with `error` set ("T.ini:7:
// Growth: \"1,08\" is not a number") when the file cannot be read or a value
// is wrong or missing.
bool LoadDesignTarget(const std::string& path, DesignTarget& target, std::string& error);

}  // namespace refhost
