// TableText: the cells of the designer commands' text tables.
#pragma once

#include <cstddef>
#include <string>

namespace refhost {

// `text` padded with blanks on the left to `width` characters.
std::string RightAligned(const std::string& text, size_t width);

// Hours as the reports print them: two decimals in the table ("2.50"),
// four in CSV and JSON.
std::string PaceHours(double hours, int decimals = 2);

}  // namespace refhost
