#include "level/LevelSystem.h"

#include <string>

#include "Utility/KernelWrapper.h"
#include "Utility/TextConvert.h"
#include "host/ISiblingModules.h"
#include "level/EntryGuard.h"
#include "level/LevelCallbacks.h"
#include "level/LevelGlobals.h"

// Life cycle: binding to the sibling modules, loading the table, registering
// the handlers.

namespace {

// Reports a sibling module that the host does not offer. The line numbers
// are fixed per module; the game's operators search logs for them.
void ReportMissingModule(IKernel* kernel, const char* name, int line) {
    const std::string message = std::string("Not exist ") + name + " module!";
    const std::string location = ".\\LevelSystem (" + IntToString(line) + ")";
    KernelTrace(kernel, message);
    KernelTrace(kernel, location);
    KernelEcho(kernel, message);
    KernelEcho(kernel, location);
}

// Looks `name` up, stores the answer (null included) in `slot`, and reports
// it when missing. True when found.
template <typename Module>
bool FindSibling(IKernel* kernel, const char* name, int line, Module*& slot) {
    slot = static_cast<Module*>(kernel->FindLogicModule(name));
    if (slot != nullptr) return true;
    ReportMissingModule(kernel, name, line);
    return false;
}

}  // namespace

bool LevelSystem::Init(IKernel* kernel) {
    return level::Guarded(kernel, "LevelSystem::Init", false, [&] { return BindAndLoad(kernel); });
}

bool LevelSystem::BindAndLoad(IKernel* kernel) {
    level::g_levelSystem = this;
    maxLevel_ = 0;
    if (kernel == nullptr) return false;
    // ORDER: the lookups stop at the first missing module.
    const bool found = FindSibling(kernel, "GameWorldSystem", 91, gameWorld_) &&
                       FindSibling(kernel, "GuildSystem", 92, guild_) &&
                       FindSibling(kernel, "UnenthrallSystem", 93, unenthrall_) &&
                       FindSibling(kernel, "SysInfoSystem", 94, level::g_sysInfo) &&
                       FindSibling(kernel, "AreaPublicSystem", 96, level::g_areaPublic) &&
                       FindSibling(kernel, "MultiPrizeSystem", 97, level::g_multiPrize) &&
                       FindSibling(kernel, "CriticalManagerSystem", 98, level::g_criticalManager);
    if (!found) return false;
    LoadResource(kernel);
    return true;
}

bool LevelSystem::AfterInit(IKernel* kernel) {
    return level::Guarded(kernel, "LevelSystem::AfterInit", false, [&] { return Register(kernel); });
}

bool LevelSystem::Register(IKernel* kernel) {
    if (kernel == nullptr) return true;
    // ORDER: the registrations are made in this order.
    kernel->AddClassCallback("player", "OnCreateClass", level::OnCreateClass, 3);
    kernel->AddClassCallback("player", "OnCreate", level::OnCreate, 3);
    kernel->AddClassCallback("player", "OnLoad", level::OnLoad, 3);
    kernel->AddClassCallback("BaseScene", "OnCreateClass", level::OnCreateClass, 3);
    kernel->DeclareFunction("zo_addexp", level::ScriptAddExp);
    kernel->DeclareFunction("zo_role_max_level", level::ScriptRoleMaxLevel);
    kernel->DeclareFunction("zo_role_upgrade_exp", level::ScriptRoleUpgradeExp);
    // Missing after a failed Init: the handler then stays unregistered.
    if (level::g_criticalManager != nullptr)
        level::g_criticalManager->RegisterCriticalFunc(kernel, C_OnExpChanged,
                                                       level::kExpChangedName);
    // Added after the registrations above, which stay as they were.
    kernel->DeclareFunction("zo_reload_level_table", level::ScriptReloadLevelTable);
    return true;
}

bool LevelSystem::Shut() { return true; }
