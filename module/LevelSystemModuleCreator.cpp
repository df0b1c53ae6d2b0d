#include "module/LevelSystemModuleCreator.h"

#include "level/EntryGuard.h"
#include "level/LevelSystem.h"

IModule* LevelSystemModuleCreator::Create() {
    // No kernel yet: a failure is said on standard error and answered null.
    IModule* const failed = nullptr;
    return level::Guarded(nullptr, "LevelSystemModuleCreator::Create", failed, [this] {
        if (module == nullptr) module = new LevelSystem();
        return module;
    });
}

namespace {
// Linked into the factory list during the library's static initialisation;
// its destructor shuts down and frees the module at unload.
LevelSystemModuleCreator g_levelSystemCreator;
}
