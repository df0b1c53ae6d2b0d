// CommandTable: the commands levelhost knows besides the scenario run, in
// the order the general help lists them.
#pragma once

#include <vector>

#include "designer/shared/Command.h"

namespace refhost {

const std::vector<Command>& Commands();

}  // namespace refhost
