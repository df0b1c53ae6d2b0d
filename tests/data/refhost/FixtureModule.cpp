// Stand-in module libraries for the levelhost command-line tests, built
// three times: with another interface version (FIXTURE_VERSION); with the
// right version and a module whose Init reports a missing sibling and fails;
// and (FIXTURE_FIXED_CURVE) a level system whose curve ignores the resources:
// MaxLevel 4, levels 2..4 costing 1000, 2000, 3000.
#include <cstdint>

#include "host/IKernel.h"
#include "module/ILevelSystem.h"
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

class FixedCurveModule final : public ILevelSystem {
public:
    bool AddExp(IKernel*, const ObjectId&, int32_t, ExpReason) override { return false; }
    int32_t GetLevel(IKernel*, const ObjectId&) override { return 1; }
    int32_t GetMaxLevel() override { return 4; }
    float GetExpMul(IKernel*, const ObjectId&, ExpReason) override { return 1.0f; }
    uint32_t GetUpgradeExp(int32_t level) override {
        return level >= 1 && level < 4 ? 1000u * static_cast<uint32_t>(level) : 0u;
    }
};

#ifdef FIXTURE_FIXED_CURVE
using FixtureModule = FixedCurveModule;
#else
using FixtureModule = FailingModule;
#endif

class FixtureCreator final : public IModuleCreator {
public:
    const char* GetName() override { return "LevelSystem"; }
    IModule* Create() override {
        if (module == nullptr) module = new FixtureModule();
        return module;
    }
};

FixtureCreator g_creator;

}  // namespace

extern "C" {
LEVELMODULE_EXPORT uint32_t ZoGameLogic_GetVersion() { return FIXTURE_VERSION; }
LEVELMODULE_EXPORT IModuleCreator* ZoGameLogic_GetModuleCreator() { return FactoryListHead(); }
}
