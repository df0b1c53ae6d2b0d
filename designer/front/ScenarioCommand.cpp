/*
 * Presents the scenario run as a command row with an empty name, a usage text that also opens the
 * general help, its options, and RunScenarioArgs as its run function. RunScenarioArgs answers
 * --version before anything else. It then allows at most one plain word, fills ScenarioOptions
 * from the parsed arguments, and validates the instruction limit before handing over to
 * RunScenario.
 */
#include "designer/front/ScenarioCommand.h"

#include <climits>
#include <string>

#include "module/Exports.h"
#include "platform/Files.h"
#include "refhost/lib/ScenarioRun.h"

namespace refhost {
namespace {

// The default paths are macros joined into the text at compile time.
const char kScenarioUsage[] =
    "usage: levelhost [--module PATH] [--resources DIR] [--json] [--max-instructions N]\n"
    "                 [SCENARIO.lua]\n"
    "       levelhost COMMAND [options]   (levelhost COMMAND --help for its own)\n"
    "\n"
    "Loads the level module like a game server (version check, factory list,\n"
    "Create, Init, AfterInit), creates the classes \"player\" and \"BaseScene\"\n"
    "and one scene, runs the Lua scenario, and prints every effect of the module\n"
    "(messages, commands, system messages, script runs, property and data writes).\n"
    "\n"
    "options (--module and --resources also serve the commands, before or after\n"
    "the command word):\n"
    "  --module PATH     the module library (default: " LEVELHOST_MODULE_FROM_EXE "\n"
    "                    from levelhost's folder, as installed and as built); a bare\n"
    "                    name of a file in the current folder is that file\n"
    "  --resources DIR   the resource directory the kernel reports (default: the sample\n"
    "                    resources, " LEVELHOST_RESOURCES_FROM_EXE " from levelhost's folder);\n"
    "                    Rule/, Struct/, Player/, FarmAFK/ live here\n"
    "  --json            print the events as JSON Lines, one object per line; the\n"
    "                    scenario's print() output then goes to standard error\n"
    "  --max-instructions N\n"
    "                    stop the scenario, exit status 1, once it has run N Lua\n"
    "                    instructions, the scripts it makes the module run included\n"
    "                    (default 1000000000, a few seconds; 0 for no limit)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and the module interface version and exit\n"
    "  SCENARIO.lua      the scenario to run (default: DIR/demo.lua)\n"
    "\n"
    "exit status: 0 success, 1 the resource folder or the scenario is missing, the\n"
    "module failed to load or initialise or the scenario failed, 2 bad usage.\n"
    "See docs/refhost.md for the scenario API.\n";

// Digits only, within an int.
bool ParseInstructionLimit(const std::string& text, int& limit) {
    // Ten digits at most keeps std::stoll far from overflow, and no sign, space or empty text gets
    // through. "2147483648" passes this test but fails the INT_MAX check; "0" gives 0.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long value = std::stoll(text);
    if (value > INT_MAX) return false;
    limit = static_cast<int>(value);
    return true;
}

ExitStatus RunScenarioArgs(const CommandArgs& args, const CommandOutput& output) {
    // Checked first, so --version answers even with extra plain words or a bad limit.
    if (args.Has("--version")) {
        std::fprintf(output.out, "levelhost %s (module interface 0x%08X)\n", LEVELHOST_VERSION,
                     kZoGameLogicVersion);
        return kExitOk;
    }
    // None is allowed; the scenario is then left empty.
    if (args.plain.size() > 1) return output.UsageError("only one scenario can be run");
    ScenarioOptions options;
    options.module = args.Module();
    // The resource directory is normalised to end with a slash.
    options.resources = platform::WithTrailingSlash(args.Resources());
    options.scenario = args.plain.empty() ? "" : args.plain[0];
    options.json = args.Has("--json");
    // The default goes through the same text parser as a given value, so both meet the same range
    // check.
    const std::string limit = args.Value("--max-instructions", std::to_string(kDefaultMaxInstructions));
    if (!ParseInstructionLimit(limit, options.maxInstructions))
        return output.UsageError("--max-instructions takes a whole number from 0 to 2147483647, not " +
                                 limit);
    return RunScenario(options);
}

}  // namespace

Command ScenarioCommand() {
    // The first set holds the options that take a value, which CommandWordAt skips over. The
    // second holds the flags.
    return {"", "run a Lua scenario", kScenarioUsage,
            {{"--module", "--resources", "--max-instructions"}, {"--json", "--version"}},
            &RunScenarioArgs};
}

}  // namespace refhost
