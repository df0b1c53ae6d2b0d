/*
 * Keeps the factory list as a stack that each factory constructor pushes onto; each factory
 * destructor shuts its module.
 */
#include "module/IModuleCreator.h"
#include "module/FactoryList.h"

namespace {
IModuleCreator* g_factoryListHead = nullptr;  // written only by static initialisation
}

IModuleCreator* FactoryListHead() { return g_factoryListHead; }

IModuleCreator::IModuleCreator() : next(g_factoryListHead), module(nullptr) {
    g_factoryListHead = this;
}

IModuleCreator::~IModuleCreator() {
    // Nothing to shut down when Create was never called.
    if (module == nullptr) return;
    module->Shut();
    delete module;
    module = nullptr;
}
