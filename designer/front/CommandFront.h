// CommandFront: levelhost's command line. The first plain word names a
// command of the table (CommandTable.h); without one, the words are a
// scenario run (ScenarioCommand.h). The options may stand before or after
// the command word and are parsed once, by CommandArgs, against the options
// of the command. A word that names no command and no file is refused with
// the command it most likely means.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "refhost/lib/ExitStatus.h"

namespace refhost {

// Runs the command line `words` (argv without the program name).
ExitStatus RunCommandLine(const std::vector<std::string>& words, FILE* out, FILE* err);

// The command whose name is at most two edits from `word` (the nearest),
// "" when none is.
std::string ClosestCommand(const std::string& word);

}  // namespace refhost
