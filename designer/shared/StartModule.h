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
    ExitStatus status = kExitOk;     // kExitUsage: the level file; kExitFailure: the module
    std::string error;               // why it did not start

    bool Started() const { return host != nullptr; }
};

// What keeps the level file under `resources` from being used, "" when
// nothing does. Every command asks it before the module is started, so a
// file the module would read wrong is refused in this one place. Today it
// refuses a file the module's INI reader cannot load at all ("cannot read
// .../Rule/LevelDefine.ini"), for which the module would silently fall back
// to defaults that are no curve of the designer's.
std::string LevelFileProblem(const std::string& resources);

// Diagnoses the level file, loads `modulePath` and starts it on
// `resources` (a trailing '/' is optional). The scripts' print() output is
// dropped.
StartedModule StartModuleOn(const std::string& modulePath, const std::string& resources);

}  // namespace refhost
