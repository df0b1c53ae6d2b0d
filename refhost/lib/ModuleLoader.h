// ModuleLoader: loads a game-logic module library the way a game server does.
// dlopen, version check, factory list walk, Create. Unloading (destruction)
// runs the library's static destructors, which shut down and free the module.
#pragma once

#include <string>

#include "module/IModule.h"
#include "module/IModuleCreator.h"
#include "platform/SharedLibrary.h"

namespace refhost {

class ModuleLoader {
public:
    // Loads `path`, checks the version, finds the factory named `moduleName`
    // and creates its module. False with Error() set on any failure.
    bool Load(const std::string& path, const char* moduleName);
    void Unload() { library_.Unload(); module_ = nullptr; creator_ = nullptr; }

    IModule* Module() const { return module_; }
    IModuleCreator* Creator() const { return creator_; }
    const std::string& Error() const { return error_; }

private:
    platform::SharedLibrary library_;
    IModuleCreator* creator_ = nullptr;
    IModule* module_ = nullptr;
    std::string error_;
};

}  // namespace refhost
