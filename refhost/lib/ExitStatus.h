// How levelhost ends, for the scenario run and every designer command.
#pragma once

namespace refhost {

// A plain enumeration, so that a status is also the process's exit code.
enum ExitStatus : int {
    kExitOk = 0,       // done (for check: no error that is not accepted)
    kExitFailure = 1,  // the module, a scenario or an output failed; check found errors
    kExitUsage = 2,    // bad usage, or an input file missing or unreadable
};

}  // namespace refhost
