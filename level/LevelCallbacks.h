// The handlers that LevelSystem::AfterInit registers with the host: the class
// callbacks of "player" and "BaseScene" and the four script functions. Each
// returns the int 1 on every path. They reach the module only through
// level::g_levelSystem and do nothing that needs it while it is null.
#pragma once

#include "host/IKernel.h"
#include "module/LevelVocabulary.h"

namespace level {

// The schema every class of this module is declared from.
constexpr const char* kSchemaPath = level_vocabulary::kSchemaFile;
// The name under which the experience-change handler is registered with the
// critical manager and attached to each player's "PlayerExp".
constexpr const char* kExpChangedName = "LevelSystem::C_OnExpChanged";

// "OnCreateClass" of "player" and "BaseScene": declares the class from the
// schema; the class index is the first int of args.
int OnCreateClass(IKernel* kernel, const ObjectId& self, const ObjectId& sender,
                  const IVarList& args);
// "OnCreate" of "player": nothing to do.
int OnCreate(IKernel* kernel, const ObjectId& self, const ObjectId& sender, const IVarList& args);
// "OnLoad" of "player": sets "PlayerUpgradeExp" for the player's level and
// attaches the experience-change handler to "PlayerExp".
int OnLoad(IKernel* kernel, const ObjectId& self, const ObjectId& sender, const IVarList& args);

// "zo_addexp" (player, amount, reason) -> bool.
int ScriptAddExp(IScriptContext* context);
// "zo_role_max_level" () -> int.
int ScriptRoleMaxLevel(IScriptContext* context);
// "zo_role_upgrade_exp" (level) -> int.
int ScriptRoleUpgradeExp(IScriptContext* context);
// "zo_reload_level_table" ([force]) -> bool: LevelSystem::ReloadLevelTable.
int ScriptReloadLevelTable(IScriptContext* context);

}  // namespace level
