/*
 * Forwards a level message to the SysInfoSystem sibling and drops it while no sibling is bound.
 */
#include "level/LevelMessages.h"

#include "host/ISiblingModules.h"
#include "level/LevelGlobals.h"

namespace level {

void SendSysInfo(IKernel* kernel, const ObjectId& player, MessageKind kind, const char* id,
                 const IVarList& args) {
    if (g_sysInfo != nullptr) g_sysInfo->SendSysInfo(kernel, player, static_cast<int>(kind), id, args);
}

}  // namespace level
