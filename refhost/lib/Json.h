// Json: the one JSON string writer of the reference host's outputs.
#pragma once

#include <string>

namespace refhost {

// Appends `utf8` as a JSON string: quotes, backslashes and control
// characters escaped; other bytes as they are (the caller gives UTF-8).
void AppendJsonString(std::string& out, const std::string& utf8);
std::string JsonString(const std::string& utf8);

}  // namespace refhost
