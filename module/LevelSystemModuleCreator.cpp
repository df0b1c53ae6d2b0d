#include "module/LevelSystemModuleCreator.h"

#include "level/LevelSystem.h"

IModule* LevelSystemModuleCreator::Create() {
    if (module == nullptr) module = new LevelSystem();
    return module;
}

namespace {
// Linked into the factory list during the library's static initialisation;
// its destructor shuts down and frees the module at unload.
LevelSystemModuleCreator g_levelSystemCreator;
}
