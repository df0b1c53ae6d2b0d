// Stand-in module libraries for the levelhost command-line tests, built
// twice: with another interface version (FIXTURE_VERSION), and with the
// right version and a module whose Init reports a missing sibling and fails.
#include <cstdint>

#include "host/IKernel.h"
#include "module/FactoryList.h"
#include "module/IModuleCreator.h"
#include "platform/Export.h"

namespace {

class FailingModule final : public IModule {
public:
    bool Init(IKernel* kernel) override {
        kernel->Trace("Not exist FixtureSystem module!");
        kernel->Echo("Not exist FixtureSystem module!");
        return false;
    }
};

class FixtureCreator final : public IModuleCreator {
public:
    const char* GetName() override { return "LevelSystem"; }
    IModule* Create() override {
        if (module == nullptr) module = new FailingModule();
        return module;
    }
};

FixtureCreator g_creator;

}  // namespace

extern "C" {
LEVELMODULE_EXPORT uint32_t ZoGameLogic_GetVersion() { return FIXTURE_VERSION; }
LEVELMODULE_EXPORT IModuleCreator* ZoGameLogic_GetModuleCreator() { return FactoryListHead(); }
}
