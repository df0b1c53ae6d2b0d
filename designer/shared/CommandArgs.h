// CommandArgs: the arguments of one levelhost command, split into options
// with a value ("--svg FILE" or "--svg=FILE"), flags ("--json") and plain
// arguments, against the options the command knows. The same parse serves
// every command and the scenario run, so an option means the same before and
// after the command word.
//
// The result owns its texts.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace refhost {

// The options a command takes ("--help" and "-h" are always taken).
struct CommandOptions {
    std::set<std::string> values;  // "--module", "--svg", ...
    std::set<std::string> flags;   // "--json", "--csv", ...
};

struct CommandArgs {
    std::map<std::string, std::string> values;  // "--svg" -> "chart.svg"
    std::set<std::string> flags;                // "--json"
    std::vector<std::string> plain;

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    // The option's value, or `fallback` when it was not given.
    std::string Value(const std::string& option, const std::string& fallback = "") const;
    // --module and --resources, or levelhost's defaults (DefaultPaths.h).
    std::string Module() const;
    std::string Resources() const;
};

// Splits `words` ("--help" and "-h" count as the flag "--help"). False with
// `error` set for an unknown option or an option without its value.
bool ParseCommandArgs(const std::vector<std::string>& words, const CommandOptions& options,
                      CommandArgs& args, std::string& error);

}  // namespace refhost
