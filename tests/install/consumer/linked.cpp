// Linked with libLevelModule: calls the version export directly.
#include <cstdio>

#include "module/Exports.h"

int main() {
    const uint32_t version = ZoGameLogic_GetVersion();
    std::printf("interface 0x%08X\n", version);
    return version == kZoGameLogicVersion && ZoGameLogic_GetModuleCreator() != nullptr ? 0 : 1;
}
