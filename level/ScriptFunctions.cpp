/*
 * Each exported Script* function passes its body to RunScriptFunction, which takes the kernel from
 * the script context and runs the body under Guarded with the script-facing name. Every body
 * checks its argument count and types first, then checks g_levelSystem, and only then reads the
 * arguments and calls the module. Results go back through ReturnBool or ReturnInt. Argument
 * indexes start at 1. Because the module pointer is checked after the arguments, a malformed call
 * is reported even before the module is initialised.
 */
#include "host/IKernel.h"
#include "level/EntryGuard.h"
#include "level/LevelCallbacks.h"
#include "level/LevelGlobals.h"
#include "level/LevelSystem.h"

// The script functions: checked bridges from a script call to the module's
// ILevelSystem operations. Only the first argument fault is reported; after
// a fault, or while the module is not initialised, no result is set.

namespace level {

namespace {

// A null context yields a null kernel, and RunScriptFunction then returns 1 without running the
// body.
IKernel* KernelOf(IScriptContext* context) {
    return context != nullptr ? context->GetKernel() : nullptr;
}

// True for a call without arguments; reports `fault` for any other.
bool HasNoArguments(IKernel* kernel, IScriptContext* context, const char* fault) {
    if (kernel->GetArgCount(context) == 0) return true;
    kernel->ScriptError(context, fault);
    return false;
}

using ScriptBody = int (*)(IKernel* kernel, IScriptContext* context);

// A script function: its body with the kernel of its context, guarded.
int RunScriptFunction(IScriptContext* context, const char* name, ScriptBody body) {
    IKernel* kernel = KernelOf(context);
    if (kernel == nullptr) return 1;
    // Every path returns 1, so the host sees the same status after success, a fault or a missing
    // module; the outcome reaches the script only through the value it returns.
    return Guarded(kernel, name, 1, [&] { return body(kernel, context); });
}

int AddExpBody(IKernel* kernel, IScriptContext* context) {
    const char* fault = nullptr;
    // The checks form one else-if chain, so the count is tested before any argument type: a call
    // with two arguments reports the number error and never inspects argument 1.
    if (kernel->GetArgCount(context) != 3)
        fault = "zo_addexp argument number error";
    else if (!kernel->IsArgObject(context, 1))
        fault = "zo_addexp argument 1 not object";
    else if (!kernel->IsArgInt(context, 2))
        fault = "zo_addexp argument 2 not int";
    else if (!kernel->IsArgInt(context, 3))
        fault = "zo_addexp argument 3 not int";
    if (fault != nullptr) {
        kernel->ScriptError(context, fault);
        return 1;
    }
    if (g_levelSystem == nullptr) return 1;
    const ObjectId player = kernel->ArgObject(context, 1);
    const int32_t amount = kernel->ArgInt(context, 2);
    const ExpReason reason = static_cast<ExpReason>(kernel->ArgInt(context, 3));
    ILevelSystem& module = *g_levelSystem;
    kernel->ReturnBool(context, module.AddExp(kernel, player, amount, reason));
    return 1;
}

int RoleMaxLevelBody(IKernel* kernel, IScriptContext* context) {
    if (!HasNoArguments(kernel, context, "zo_role_max_level argument number error")) return 1;
    if (g_levelSystem == nullptr) return 1;
    ILevelSystem& module = *g_levelSystem;
    kernel->ReturnInt(context, module.GetMaxLevel());
    return 1;
}

int RoleUpgradeExpBody(IKernel* kernel, IScriptContext* context) {
    const char* fault = nullptr;
    if (kernel->GetArgCount(context) != 1)
        fault = "zo_role_upgrade_exp argument number error";
    else if (!kernel->IsArgInt(context, 1))
        fault = "zo_role_upgrade_exp argument 1 not int";
    if (fault != nullptr) {
        kernel->ScriptError(context, fault);
        return 1;
    }
    if (g_levelSystem == nullptr) return 1;
    ILevelSystem& module = *g_levelSystem;
    // The level is passed on unchecked: LevelSystem::GetUpgradeExp answers 0 outside
    // 1..MaxLevel-1. The unsigned cost is cast to int32, so a cost above 2147483647 would reach
    // the script as a negative number.
    kernel->ReturnInt(context, static_cast<int32_t>(module.GetUpgradeExp(kernel->ArgInt(context, 1))));
    return 1;
}

int ReloadLevelTableBody(IKernel* kernel, IScriptContext* context) {
    // One optional argument, true (or a non-zero int) to force the reload.
    const char* fault = nullptr;
    const int count = kernel->GetArgCount(context);
    // The flag is read as an int, so zo_reload_level_table(1) forces the reload, while no argument
    // or 0 does not.
    if (count > 1)
        fault = "zo_reload_level_table argument number error";
    else if (count == 1 && !kernel->IsArgInt(context, 1))
        fault = "zo_reload_level_table argument 1 not bool";
    if (fault != nullptr) {
        kernel->ScriptError(context, fault);
        return 1;
    }
    if (g_levelSystem == nullptr) return 1;
    const bool force = count == 1 && kernel->ArgInt(context, 1) != 0;
    // The script gets false when the file is missing, MaxLevel is refused, or the reload rules
    // keep an unforced file out; each case also echoes its reason.
    kernel->ReturnBool(context, g_levelSystem->ReloadLevelTable(kernel, force));
    return 1;
}

}  // namespace

int ScriptAddExp(IScriptContext* context) {
    return RunScriptFunction(context, "zo_addexp", AddExpBody);
}

int ScriptRoleMaxLevel(IScriptContext* context) {
    return RunScriptFunction(context, "zo_role_max_level", RoleMaxLevelBody);
}

int ScriptRoleUpgradeExp(IScriptContext* context) {
    return RunScriptFunction(context, "zo_role_upgrade_exp", RoleUpgradeExpBody);
}

int ScriptReloadLevelTable(IScriptContext* context) {
    return RunScriptFunction(context, "zo_reload_level_table", ReloadLevelTableBody);
}

}  // namespace level
