// ScenarioRun: `levelhost [--module PATH] [--resources DIR] [--json]
// [SCENARIO.lua]`. Loads the module like a game server (version check,
// factory list, Create, Init, AfterInit), creates the classes "player" and
// "BaseScene" and one scene, runs the Lua scenario and prints every effect
// of the module (messages, commands, system messages, script runs, property
// and data writes), as text with a closing summary or as JSON Lines.
#pragma once

#include <string>

#include "refhost/lib/ExitStatus.h"

namespace refhost {

// A scenario runs at most this many Lua instructions (a few seconds) unless
// told otherwise: a scenario that never ends must not hang the host.
constexpr int kDefaultMaxInstructions = 1000000000;

struct ScenarioOptions {
    std::string module;     // the module library
    std::string resources;  // the resource folder, with its trailing '/'
    std::string scenario;   // "": resources + "demo.lua"
    bool json = false;      // events as JSON Lines; print() output to standard error
    int maxInstructions = kDefaultMaxInstructions;  // 0: no limit
};

// Runs it on standard output and standard error: kExitFailure when the
// folder or the scenario is missing, the module fails to load or start, or
// the scenario fails (running past its instruction limit included).
ExitStatus RunScenario(const ScenarioOptions& options);

}  // namespace refhost
