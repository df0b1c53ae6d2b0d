#include "Utility/IVarList.h"
#include "Utility/KernelWrapper.h"
#include "host/ISiblingModules.h"
#include "level/EntryGuard.h"
#include "level/LevelCallbacks.h"
#include "level/LevelGlobals.h"
#include "level/LevelSystem.h"

// Class callbacks of "player" and "BaseScene".

namespace level {

int OnCreateClass(IKernel* kernel, const ObjectId& /*self*/, const ObjectId& /*sender*/,
                  const IVarList& args) {
    return Guarded(kernel, "LevelSystem::OnCreateClass", 1, [&] {
        // The loader reports what the kernel refuses; its result tells nothing more.
        if (kernel != nullptr) OnCreateClassFromXml(kernel, args.IntVal(0), kSchemaPath);
        return 1;
    });
}

int OnCreate(IKernel* /*kernel*/, const ObjectId& /*self*/, const ObjectId& /*sender*/,
             const IVarList& /*args*/) {
    return 1;
}

int OnLoad(IKernel* kernel, const ObjectId& self, const ObjectId& /*sender*/,
           const IVarList& /*args*/) {
    return Guarded(kernel, "LevelSystem::OnLoad", 1, [&] {
        if (kernel == nullptr || g_levelSystem == nullptr) return 1;
        ILevelSystem& module = *g_levelSystem;
        const int32_t level = kernel->QueryInt(self, "Level");
        kernel->SetInt(self, "PlayerUpgradeExp", static_cast<int32_t>(module.GetUpgradeExp(level)));
        if (g_criticalManager != nullptr)
            g_criticalManager->AddCritical(kernel, self, "PlayerExp", kExpChangedName);
        return 1;
    });
}

}  // namespace level
