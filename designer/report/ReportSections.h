// The sections of a report page below its header, each a unit of its own:
// the players and the numbers the hover box reads. ReportPage.cpp writes
// the rest and puts them in order.
#pragma once

#include <string>
#include <vector>

#include "designer/report/ReportInputs.h"

namespace refhost {

// The outcome counts and a histogram of the levels each player moves.
std::string PlayersSection(const ReportInputs& in);

// The JSON block the page's script reads: one row per level hovered,
// [level, cost, total, hours, hours from the start, old cost, old total,
// old hours from the start], null where there is none.
std::string HoverData(const ReportInputs& in, const std::vector<double>& levels);

}  // namespace refhost
