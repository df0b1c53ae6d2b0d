// `levelhost report`: one HTML page with everything the designer tools say
// about a resource folder and, with --compare, a change to it.
#pragma once

#include "designer/shared/Command.h"

namespace refhost {

// The row of the command table. Exit status: 0 the page is written, 1 the
// module failed, the page cannot be written or lines of the players file
// were skipped (the page is written and names them), 2 bad usage or a
// missing or unreadable level, pace or players file.
Command ReportCommand();

}  // namespace refhost
