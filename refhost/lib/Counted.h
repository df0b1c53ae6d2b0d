// Counts in the reports of the levelhost commands: "1 grant", "2 grants".
#pragma once

#include <cstdint>
#include <string>

namespace refhost {

// `one` for a count of 1, else `many`: the word that agrees with a count.
inline const char* OneOrMany(int64_t count, const char* one, const char* many) {
    return count == 1 ? one : many;
}

// The count and the noun, with an "s" unless the count is 1.
inline std::string Counted(int64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + OneOrMany(count, "", "s");
}

}  // namespace refhost
