// StartModule: the module library started on a resource folder for a
// designer command, the one way every command does it: the level file is
// diagnosed first, then the library is loaded and started as the host starts
// it (Host::Start: Init, then AfterInit). A command starts each folder's
// module once and asks it everything it needs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "refhost/lib/ExitStatus.h"
#include "refhost/lib/Host.h"

namespace refhost {

struct StartedModule {
    std::unique_ptr<Host> host;      // started; null when the start failed
    std::vector<std::string> notes;  // what the module said (Echo) while starting
    // kExitUsage: no level file; kExitFailure: a level file the module
    // cannot read as meant (levelFileRefused), or the module failed.
    ExitStatus status = kExitOk;
    bool levelFileRefused = false;
    std::string error;  // why it did not start

    bool Started() const { return host != nullptr; }
};

// What keeps the level file under `resources` from being used: the status
// and one line naming the file (and line) and the cause; kExitOk when
// nothing does. Every command asks it before the module is started, so a
// file the module would read otherwise than meant is refused in this one
// place: a file the INI reader cannot load (kExitUsage), and one saved as
// UTF-16 or UTF-32, holding NUL bytes, without a section spelled exactly
// [PlayerLevelUpgradeExp] or without a level in it (kExitFailure), for
// which the module would silently draw a curve of stops.
struct LevelFileCheck {
    ExitStatus status = kExitOk;
    std::string error;
};
LevelFileCheck LevelFileProblem(const std::string& resources);

// Diagnoses the level file, loads `modulePath` and starts it on
// `resources` (a trailing '/' is optional). The scripts' print() output is
// dropped.
StartedModule StartModuleOn(const std::string& modulePath, const std::string& resources);

}  // namespace refhost
