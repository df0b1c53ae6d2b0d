// The library's two exported entry points, the only symbols it exports.
//
// ZoGameLogic_GetVersion answers the interface version the library was built
// for; a host refuses a library whose version differs from its own.
// ZoGameLogic_GetModuleCreator answers the head of the factory list (never
// null once the library is loaded); it creates nothing.
#pragma once

#include <cstdint>

class IModuleCreator;

constexpr uint32_t kZoGameLogicVersion = 0x20010011;

extern "C" {
uint32_t ZoGameLogic_GetVersion();
IModuleCreator* ZoGameLogic_GetModuleCreator();
}

// Function pointer types for hosts that resolve the exports with dlsym.
using ZoGetVersionFn = uint32_t (*)();
using ZoGetModuleCreatorFn = IModuleCreator* (*)();
