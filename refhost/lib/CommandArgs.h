// CommandArgs: the arguments of one levelhost subcommand, split into
// options with a value ("--svg FILE" or "--svg=FILE"), flags ("--json") and
// plain arguments, against the options the subcommand knows.
//
// The result owns its texts.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace refhost {

// Exit statuses of the designer commands: done, a failure of the module or
// of an output, bad usage or input.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct CommandArgs {
    std::map<std::string, std::string> values;  // "--svg" -> "chart.svg"
    std::set<std::string> flags;                // "--json"
    std::vector<std::string> plain;

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    // The option's value, or `fallback` when it was not given.
    std::string Value(const std::string& option, const std::string& fallback = "") const;
};

// Splits argv[0..argc) ("--help" and "-h" count as the flag "--help"). False
// with `error` set for an unknown option or an option without its value.
bool ParseCommandArgs(int argc, char** argv, const std::set<std::string>& valueOptions,
                      const std::set<std::string>& flagOptions, CommandArgs& args,
                      std::string& error);

}  // namespace refhost
