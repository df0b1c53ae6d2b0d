// Command: one row of levelhost's command table (CommandTable.h), what a
// command brings to the front: its name, a one-line summary for the general
// help, its own usage text for `levelhost NAME --help` and usage errors, the
// options it takes, and the function that runs it on parsed arguments.
//
// A new command is a folder of its own under designer/ whose header offers
// `Command NameCommand()`, and one row in CommandTable.cpp.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "designer/shared/CommandArgs.h"
#include "refhost/lib/ExitStatus.h"

namespace refhost {

struct Command;

// Where a command prints, and its one-line error forms: "levelhost NAME:
// message" on standard error.
struct CommandOutput {
    FILE* out;
    FILE* err;
    const Command& command;

    // The message, then the command's usage text; kExitUsage.
    ExitStatus UsageError(const std::string& message) const;
    // The message alone; `status`.
    ExitStatus Fail(const std::string& message, ExitStatus status = kExitFailure) const;
};

struct Command {
    const char* name;     // the command word; "" for the scenario run
    const char* summary;  // one line for the general help
    const char* usage;    // its own help: "usage: levelhost NAME ..." and what it does
    CommandOptions options;
    // Runs the command; `args.plain` holds its arguments without the word.
    ExitStatus (*run)(const CommandArgs& args, const CommandOutput& output);
};

}  // namespace refhost
