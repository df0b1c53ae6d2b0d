/*
 * Opens a game-logic shared library, resolves its two exported entry points, checks its interface
 * version and walks its linked list of module creators for the name asked for, then creates that
 * module. Every failure stores a message in error_ and unloads the library, so Module() and
 * Creator() are null afterwards.
 */
#include "refhost/lib/ModuleLoader.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "module/Exports.h"

namespace refhost {

namespace {
std::string Hex(uint32_t value) {
    char text[16];
    // For example, 42 is formatted as "0x0000002A".
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}
// dlopen searches the library path for a name without a slash; a module a
// user names that is in the current folder is meant instead.
std::string OpenablePath(const std::string& path) {
    // Only a name with no slash that exists in the current folder is prefixed, for example
    // "mod.so" becomes "./mod.so". Other names reach dlopen unchanged, so the library search path
    // still applies to them.
    if (path.find('/') == std::string::npos && access(path.c_str(), F_OK) == 0) return "./" + path;
    return path;
}

}  // namespace

bool ModuleLoader::Load(const std::string& path, const char* moduleName) {
    // A library left from an earlier Load is released first, even if this Load then fails.
    Unload();
    if (!library_.Load(OpenablePath(path))) {
        error_ = "cannot load module '" + path + "': " + library_.Error();
        return false;
    }
    auto getVersion = reinterpret_cast<ZoGetVersionFn>(library_.Symbol("ZoGameLogic_GetVersion"));
    auto getCreator =
        reinterpret_cast<ZoGetModuleCreatorFn>(library_.Symbol("ZoGameLogic_GetModuleCreator"));
    if (getVersion == nullptr || getCreator == nullptr) {
        error_ = "'" + path + "' is not a game-logic module: " + library_.Error();
        Unload();
        return false;
    }
    // The version is checked before any creator is touched, so a library built against another
    // interface never has its creator list walked or a module created.
    if (getVersion() != kZoGameLogicVersion) {
        error_ = "'" + path + "' has interface version " + Hex(getVersion()) + ", expected " +
                 Hex(kZoGameLogicVersion);
        Unload();
        return false;
    }
    for (IModuleCreator* creator = getCreator(); creator != nullptr; creator = creator->next) {
        // The first creator in the chain whose name matches exactly is the one used.
        if (std::strcmp(creator->GetName(), moduleName) == 0) {
            creator_ = creator;
            module_ = creator->Create();
            return true;
        }
    }
    error_ = "'" + path + "' has no module named " + moduleName;
    Unload();
    return false;
}

}  // namespace refhost
