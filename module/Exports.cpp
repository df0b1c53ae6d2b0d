/*
 * Exposes the C entry points answering the interface version and the factory list's head.
 */
#include "module/Exports.h"

#include "module/FactoryList.h"
#include "platform/Export.h"

extern "C" {

LEVELMODULE_EXPORT uint32_t ZoGameLogic_GetVersion() { return kZoGameLogicVersion; }

LEVELMODULE_EXPORT IModuleCreator* ZoGameLogic_GetModuleCreator() { return FactoryListHead(); }
}
