// ScenarioCommand: the scenario run (refhost/lib/ScenarioRun.h) as a row
// like the commands', chosen when the command line names no command; its
// usage text opens the general help.
#pragma once

#include "designer/shared/Command.h"

namespace refhost {

Command ScenarioCommand();

}  // namespace refhost
